// The backup archive: what tar restores is the data directory, byte for
// byte; an entry that is neither file nor directory, or a backup directory
// inside the data directory, refuses the backup and leaves nothing behind;
// a second backup in the same second never replaces the first. Names
// longer than a plain tar header holds are archived whole (GNU tar lists
// and restores them); an entry changed between the listing and the copy
// (a directory swapped for a link, a file replaced) refuses the backup,
// naming it, and nothing from outside the data directory is copied. The
// reader parses what GNU tar writes as GNU tar lists it, and tells a
// damaged archive. The archive damaged on the disk between its write and
// its read-back is caught; it is synced, named and its directory synced,
// in that order. Two backups at once into one directory leave each other's
// archive alone; the program's own temporaries are left out, and so are the
// files of the directories named as describing running processes. The
// databases are held only while they are copied to this station's disk
// (which must have room for them first), never while the archive is
// written, and a cancel returns at once even while a write hangs.
#include "data/backup_archive.h"

#include "data/backup_partials.h"
#include "data/backup_spool.h"
#include "data/tar_format.h"
#include "platform/system/temporary_files.h"
#include "tests/data/backup_archive_support.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

using testsupport::backup;
using testsupport::readBytes;
using testsupport::WriteHook;

// A data directory with REG1 and a backup directory (backup_archive_support.h).
struct BackupArchive : ::testing::Test, testsupport::BackupDirectories {};

TEST_F(BackupArchive, TarRestoresTheDataDirectoryByteForByte)
{
    fs::create_directories(data + "/REG1/empty");
    std::ofstream(data + "/gardix.ini") << "[setup]\n";
    std::string big(300000, '\0');
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = char(i * 7919 % 251);
    std::ofstream(data + "/REG1/ASS_MAST.DAT", std::ios::binary) << big;
    std::ofstream(data + "/REG1/EXACT.DAT", std::ios::binary) << std::string(512, 'x');
    const std::string longName = std::string(60, 'd') + "/" + std::string(60, 'e') + "/file.txt";
    fs::create_directories(data + "/" + fs::path(longName).parent_path().string());
    std::ofstream(data + "/" + longName) << "far down";

    std::string archive, problem;
    ASSERT_TRUE(backup(data, target, archive, problem)) << problem;
    EXPECT_EQ(fs::path(archive).parent_path(), fs::path(target));
    EXPECT_EQ(std::distance(fs::directory_iterator(target), fs::directory_iterator{}), 1) << "no temporary left";
    const std::string back = extracted(archive);
    ASSERT_FALSE(back.empty());
    for (const char* name : {"gardix.ini", "REG1/ASS_MAST.DAT", "REG1/EXACT.DAT"})
        EXPECT_EQ(readBytes(back + "/" + name), readBytes(data + "/" + name)) << name;
    EXPECT_EQ(readBytes(back + "/" + longName), "far down");
    EXPECT_TRUE(fs::is_directory(back + "/REG1/empty"));

    std::string second;
    ASSERT_TRUE(backup(data, target, second, problem)) << problem;
    EXPECT_NE(second, archive);
    EXPECT_TRUE(fs::exists(archive));
}

TEST_F(BackupArchive, RefusedBackupsLeaveNothing)
{
    std::ofstream(data + "/REG1/ASS_MAST.DAT") << "x";
    std::string archive, problem;

    fs::create_symlink("/etc/passwd", data + "/REG1/planted");
    EXPECT_FALSE(backup(data, target, archive, problem));
    EXPECT_NE(problem.find("planted"), std::string::npos) << problem;
    EXPECT_NE(problem.find("symbolic link"), std::string::npos) << problem;
    fs::remove(data + "/REG1/planted");

    fs::create_directories(data + "/inside");
    EXPECT_FALSE(backup(data, data + "/inside", archive, problem));
    EXPECT_NE(problem.find("inside the data directory"), std::string::npos) << problem;
    EXPECT_TRUE(fs::is_empty(data + "/inside"));
    EXPECT_FALSE(backup(data, dir.file("missing"), archive, problem));
    EXPECT_TRUE(fs::is_empty(target));

    // Abandoned halfway (a cancel): the temporary goes.
    {
        data::BackupArchive a;
        ASSERT_TRUE(a.start(data, target)) << a.problem();
        ASSERT_TRUE(a.step(10));
    }
    ASSERT_TRUE(testsupport::backupThreadsEnded());
    EXPECT_TRUE(fs::is_empty(target));
}

// Names of 250 characters and more: a last part longer than the plain
// header's 100 bytes, and a deep path longer than prefix and name together.
TEST_F(BackupArchive, LongNamesAreArchivedWholeAndRestoredByTar)
{
    const std::string longLast = std::string(140, 'a') + "/" + std::string(109, 'b');   // 250 characters
    const std::string deep = std::string(90, 'c') + "/" + std::string(90, 'd') + "/" + std::string(90, 'e') + "/" +
                             std::string(60, 'f');                                          // 333 characters
    ASSERT_EQ(longLast.size(), 250u);
    const std::map<std::string, std::string> files{{longLast, "long last part"}, {deep, "deep"}, {"REG1/A", "a"}};
    for (const auto& [name, bytes] : files) {
        fs::create_directories(fs::path(data + "/" + name).parent_path());
        testsupport::writeBytes(data + "/" + name, bytes);
    }

    std::string archive, problem;
    ASSERT_TRUE(backup(data, target, archive, problem)) << problem;
    const auto listing = testsupport::tarListing(archive);
    for (const auto& [name, bytes] : files) {
        ASSERT_EQ(listing.count(name), 1u) << name;
        EXPECT_EQ(listing.at(name), bytes.size()) << name;
    }
    EXPECT_EQ(listing.count(std::string(140, 'a') + "/"), 1u);
    const std::string back = extracted(archive);
    ASSERT_FALSE(back.empty());
    for (const auto& [name, bytes] : files) EXPECT_EQ(readBytes(back + "/" + name), bytes) << name;
}

// Between the listing and the copy (start() and the steps), an entry is
// put in another's place: the backup is refused, naming it; the archive
// holds nothing, so nothing from outside is copied.
TEST_F(BackupArchive, AnEntryChangedAfterTheListingIsRefusedAndNamed)
{
    struct Case {
        const char* what;
        const char* named;
        void (*change)(const std::string& data, const std::string& outside);
    };
    const Case cases[] = {
        {"a register directory swapped for a link", "REG1",
         [](const std::string& d, const std::string& o) {
             fs::rename(d + "/REG1", d + "/stash");
             fs::create_directory_symlink(o, d + "/REG1");
         }},
        {"a directory deeper down swapped for a link", "REG1/SUB",
         [](const std::string& d, const std::string& o) {
             fs::rename(d + "/REG1/SUB", d + "/stash");
             fs::create_directory_symlink(o, d + "/REG1/SUB");
         }},
        {"a directory swapped for another", "REG1",
         [](const std::string& d, const std::string& o) {
             fs::rename(d + "/REG1", d + "/stash");
             fs::create_directories(d + "/REG1/SUB");
             fs::copy_file(o + "/SECRET", d + "/REG1/SECRET");
         }},
        {"a file replaced by one of the same size", "REG1/SECRET",
         [](const std::string& d, const std::string& o) {
             fs::copy_file(o + "/SECRET", d + "/new");
             fs::rename(d + "/new", d + "/REG1/SECRET");
         }},
        {"a file replaced by a link", "REG1/SECRET",
         [](const std::string& d, const std::string& o) {
             fs::remove(d + "/REG1/SECRET");
             fs::create_symlink(o + "/SECRET", d + "/REG1/SECRET");
         }},
        {"a file grown", "REG1/SECRET",
         [](const std::string& d, const std::string&) { std::ofstream(d + "/REG1/SECRET", std::ios::app) << "more"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const testsupport::BackupDirectories d;
        const std::string &data = d.data, &target = d.target, outside = d.dir.file("outside");
        fs::create_directories(data + "/REG1/SUB");
        fs::create_directories(outside);
        testsupport::writeBytes(data + "/REG1/SECRET", "register");
        testsupport::writeBytes(data + "/REG1/SUB/SECRET", "register");
        testsupport::writeBytes(outside + "/SECRET", "outside!");

        data::BackupArchive a;
        ASSERT_TRUE(a.start(data, target)) << a.problem();
        c.change(data, outside);
        bool ok = true;
        while (ok && !a.written()) ok = a.step(1000);
        ok = ok && a.finish();
        EXPECT_FALSE(ok);
        EXPECT_NE(a.problem().find(std::string(c.named) + " in the data directory changed"), std::string::npos)
            << a.problem();
        ASSERT_TRUE(testsupport::backupThreadsEnded());
        EXPECT_TRUE(fs::is_empty(target)) << "the partial archive is removed";
    }
}

// A plain file written in place, at the same size, while it is copied
// (between two steps of the copy; its modification time moved on by each
// write): copied again and archived whole as it was after; written during
// every copy, the backup is refused, naming it. Never a mix of two moments.
TEST_F(BackupArchive, AFileWrittenDuringItsCopyIsCopiedAgainOrRefusedNeverMixed)
{
    struct Case {
        const char* what;
        int writes;   // one after each step of the copy, while any are left
    };
    const Case cases[] = {{"written once", 1}, {"written during every copy", 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const testsupport::BackupDirectories d;
        const std::string file = d.data + "/REG1/PLAIN.DAT";
        const std::size_t size = 1 << 20;
        // Each write: every byte the next letter, at a time of its own.
        int writes = 0;
        testsupport::writeBytes(file, std::string(size, '?'));
        auto write = [&] {
            const std::string bytes(size, char('A' + writes));
            const int fd = ::open(file.c_str(), O_WRONLY);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), ssize_t(size));
            ::close(fd);
            const timespec times[2] = {{1600000000 + writes, 0}, {1600000000 + writes, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
            ++writes;
        };
        write();

        // The file is copied once the archive's writes have begun.
        const auto archiveWrites = std::make_shared<std::atomic<int>>(0);
        const WriteHook counted([archiveWrites](std::size_t) { ++*archiveWrites; });
        data::BackupArchive a;
        ASSERT_TRUE(a.start(d.data, d.target)) << a.problem();
        bool ok = true;
        while (ok && !a.written()) {
            ok = a.step(64 << 10);
            if (ok && !a.written() && *archiveWrites > 0 && writes <= c.writes) write();
        }
        ok = ok && a.finish();
        if (c.writes == 1) {
            ASSERT_TRUE(ok) << a.problem();
            const std::string back = d.extracted(a.archivePath());
            ASSERT_FALSE(back.empty());
            EXPECT_EQ(readBytes(back + "/REG1/PLAIN.DAT"), std::string(size, 'B')) << "whole, as after the write";
        } else {
            EXPECT_FALSE(ok);
            EXPECT_NE(a.problem().find("REG1/PLAIN.DAT in the data directory was written during"), std::string::npos)
                << a.problem();
            ASSERT_TRUE(testsupport::backupThreadsEnded());
            EXPECT_TRUE(fs::is_empty(d.target)) << "nothing is left";
        }
    }
}

// The partial archive in the backup directory (its temporary name).
std::string partialIn(const std::string& target)
{
    for (const fs::directory_entry& e : fs::directory_iterator(target))
        if (data::isPartialArchiveName(e.path().filename().string())) return e.path().string();
    return {};
}

// Tells the probe's steps to `seen` for a scope.
struct Probe {
    explicit Probe(std::function<void(std::string_view)> f) { data::BackupArchive::setDurabilityProbe(std::move(f)); }
    ~Probe() { data::BackupArchive::setDurabilityProbe(nullptr); }
};

// The archive is damaged on the disk once it is written and synced, before
// it is read back (a bad write, or a read that would not give the bytes
// back): the read-back's checksum or its parse catches each damage, the
// backup is refused and nothing is left.
TEST_F(BackupArchive, DamageBetweenTheWriteAndTheReadBackIsCaught)
{
    struct Case {
        const char* what;
        std::size_t at;       // offset in the archive
        std::string bytes;    // written there
        const char* said;
    };
    // The archive: REG1/ (header 0), REG1/A.DAT (header 512, data 1024..),
    // its 300000 bytes then padding, gardix.ini.
    const Case cases[] = {
        {"a bit of a file's bytes flipped", 1024 + 150000, std::string(1, '\x01'), "the bytes of REG1/A.DAT differ"},
        {"a block of a file zeroed", 1024 + 65536, std::string(512, '\0'), "the bytes of REG1/A.DAT differ"},
        {"the last byte of a file changed", 1024 + 299999, "?", "the bytes of REG1/A.DAT differ"},
        {"a header's name changed", 512, "B", "checksum"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const testsupport::BackupDirectories d;
        const std::string &data = d.data, &target = d.target;
        std::string bytes(300000, 'x');
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = char('a' + i * 31 % 26);
        testsupport::writeBytes(data + "/REG1/A.DAT", bytes);
        testsupport::writeBytes(data + "/gardix.ini", "[setup]\n");

        bool damaged = false;
        Probe probe([&](std::string_view step) {
            if (step != "archive synced") return;
            const std::string partial = partialIn(target);
            const int fd = ::open(partial.c_str(), O_RDWR);
            ASSERT_GE(fd, 0) << partial;
            std::string was(c.bytes.size(), '\0');
            ASSERT_EQ(::pread(fd, was.data(), was.size(), off_t(c.at)), ssize_t(was.size()));
            std::string now = c.bytes;
            if (now.size() == 1 && now[0] == '\x01') now[0] = char(was[0] ^ 1);
            ASSERT_NE(now, was) << "a change";
            ASSERT_EQ(::pwrite(fd, now.data(), now.size(), off_t(c.at)), ssize_t(now.size()));
            ::close(fd);
            damaged = true;
        });
        std::string archive, problem;
        EXPECT_FALSE(backup(data, target, archive, problem, 1 << 20));
        EXPECT_TRUE(damaged);
        EXPECT_NE(problem.find("does not hold what was written"), std::string::npos) << problem;
        EXPECT_NE(problem.find(c.said), std::string::npos) << problem;
        EXPECT_TRUE(fs::is_empty(target)) << "nothing is left";
    }
}

// Synced, then read back, then named, then the directory synced: what the
// caller then records is never ahead of the archive on the disk.
TEST_F(BackupArchive, TheArchiveIsSyncedNamedAndItsDirectorySyncedInThatOrder)
{
    testsupport::writeBytes(data + "/REG1/A.DAT", std::string(20000, 'a'));

    // Each step with what the backup directory holds then: the partial
    // archive ("partial") or the named one ("named").
    std::vector<std::string> seen;
    data::BackupArchive a;
    Probe probe([&](std::string_view step) {
        std::string held;
        for (const fs::directory_entry& e : fs::directory_iterator(target))
            held += data::isPartialArchiveName(e.path().filename().string()) ? " partial" : " named";
        seen.push_back(std::string(step) + ":" + held);
    });
    ASSERT_TRUE(a.start(data, target)) << a.problem();
    while (!a.written()) ASSERT_TRUE(a.step(1000)) << a.problem();
    EXPECT_EQ(seen, (std::vector<std::string>{"archive made: partial", "archive synced: partial"}))
        << "synced before it is read back";
    ASSERT_TRUE(a.finish()) << a.problem();
    EXPECT_EQ(seen, (std::vector<std::string>{"archive made: partial", "archive synced: partial",
                                              "archive named: named", "directory synced: named"}));
}

// Two backups into one directory at once: the second one's sweep of partial
// archives comes while the first one's archive has just been made (the
// widest gap there is), and takes nothing of it. Both are written, read back
// and named, each whole.
TEST_F(BackupArchive, TwoBackupsAtOnceLeaveEachOthersArchiveAlone)
{
    struct Restore {
        ~Restore() { platform::setUnnamedFilesUnsupported(false); }
    } restore;
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "with unnamed files" : "on a file system without them");
        platform::setUnnamedFilesUnsupported(!unnamed);
        const testsupport::BackupDirectories d;
        const std::string &data = d.data, &target = d.target;
        testsupport::writeBytes(data + "/REG1/A.DAT", std::string(200000, 'a'));
        testsupport::writeBytes(data + "/gardix.ini", "[setup]\n");

        data::BackupArchive first, second;
        bool secondStarted = false, secondFailed = false;
        Probe probe([&](std::string_view step) {
            if (step != "archive made" || secondStarted) return;
            secondStarted = true;
            secondFailed = !second.start(data, target);
        });
        ASSERT_TRUE(first.start(data, target)) << first.problem();
        ASSERT_TRUE(secondStarted);
        ASSERT_FALSE(secondFailed) << second.problem();
        while (!first.written() || !second.written()) {
            if (!first.written()) {
                ASSERT_TRUE(first.step(20000)) << "first: " << first.problem();
            }
            if (!second.written()) {
                ASSERT_TRUE(second.step(20000)) << "second: " << second.problem();
            }
        }
        ASSERT_TRUE(first.finish()) << first.problem();
        ASSERT_TRUE(second.finish()) << second.problem();
        EXPECT_NE(first.archivePath(), second.archivePath());
        const std::map<std::string, unsigned long long> whole{{"REG1/", 0}, {"REG1/A.DAT", 200000}, {"gardix.ini", 8}};
        EXPECT_EQ(testsupport::tarListing(first.archivePath()), whole);
        EXPECT_EQ(testsupport::tarListing(second.archivePath()), whole);
        EXPECT_EQ(std::distance(fs::directory_iterator(target), fs::directory_iterator{}), 2) << "no temporary left";
    }
}

// The program's own temporaries in the data directory (an INI file's or a
// data file's write that a kill cut short) are left out of the archive;
// files that only look like them are archived.
TEST_F(BackupArchive, TheProgramsOwnTemporariesAreLeftOut)
{
    const std::string hex = "0123456789abcdef01234567";
    testsupport::writeBytes(data + "/gardix.ini", "[setup]\n");
    testsupport::writeBytes(data + "/.gardix.ini." + hex + ".tmp", "[setup]\nlastbackup=01/0");
    testsupport::writeBytes(data + "/REG1/.ASS_MAST.DAT." + hex + ".tmp", "half");
    testsupport::writeBytes(data + "/REG1/notes.tmp", "a user's");
    testsupport::writeBytes(data + "/REG1/.x." + std::string(24, 'A') + ".tmp", "upper case");

    std::string archive, problem;
    ASSERT_TRUE(backup(data, target, archive, problem)) << problem;
    EXPECT_EQ(testsupport::tarListing(archive),
              (std::map<std::string, unsigned long long>{{"REG1/", 0},
                                                         {"REG1/.x." + std::string(24, 'A') + ".tmp", 10},
                                                         {"REG1/notes.tmp", 8},
                                                         {"gardix.ini", 8}}));
}

// A database of the data directory as the backup sees one: its file, with
// its lock file beside it; `bytes` of a pattern of its own.
std::string makeDatabase(const std::string& path, std::size_t bytes, char seed)
{
    std::string content(bytes, '\0');
    for (std::size_t i = 0; i < bytes; i += 97) content[i] = char(seed + i / 97 % 23);
    testsupport::writeBytes(path, content);
    testsupport::writeBytes(path + ".lck", "");
    return content;
}

// The soft limit of open descriptors.
rlim_t openFilesAllowed()
{
    rlimit limit {};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    return limit.rlim_cur;
}

// The databases, and a hot journal beside one (a crashed writer's), are
// held from start() until the step that has copied them, and the archive
// is not written to before that step; then the holds are let go, the
// descriptor limit is put back, and the archive is written from the
// copies: what writers do to the files afterwards is not in it.
TEST_F(BackupArchive, TheDatabasesAreHeldOnlyWhileTheyAreCopied)
{
    const std::string held = makeDatabase(data + "/REG1/ASS_MAST.DAT", 300000, 'a');
    const std::string journal(5000, 'j');
    testsupport::writeBytes(data + "/REG1/ASS_MAST.DAT-journal", journal);
    const std::string other = makeDatabase(data + "/REG1/SALES.DAT", 70000, 'k');
    testsupport::writeBytes(data + "/gardix.ini", "[setup]\n");
    // A soft limit below the hard one, so that its raise shows.
    rlimit limit {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    const rlimit before = limit;
    struct PutBack {
        rlimit limit;
        ~PutBack() { ::setrlimit(RLIMIT_NOFILE, &limit); }
    } putBack{before};
    if (limit.rlim_cur == limit.rlim_max) {
        limit.rlim_cur = std::max<rlim_t>(limit.rlim_cur / 2, 256);
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    }
    const rlim_t lower = openFilesAllowed();
    ASSERT_LT(lower, limit.rlim_max);

    const auto archiveWrites = std::make_shared<std::atomic<int>>(0);
    const WriteHook counted([archiveWrites](std::size_t) { ++*archiveWrites; });
    data::BackupArchive a;
    ASSERT_TRUE(a.start(data, target)) << a.problem();
    EXPECT_TRUE(a.held());
    EXPECT_EQ(openFilesAllowed(), limit.rlim_max) << "raised while held";
    int steps = 0;
    for (; a.held(); ++steps) {
        ASSERT_TRUE(a.step(50000)) << a.problem();
        EXPECT_EQ(*archiveWrites, 0) << "nothing is written to the archive while the files are held";
    }
    EXPECT_GE(steps, 7) << "copied a budget at a time";
    EXPECT_EQ(openFilesAllowed(), lower) << "put back at the let-go";
    EXPECT_FALSE(a.written());

    // Writers go on: every byte of the databases and the journal changes.
    testsupport::writeBytes(data + "/REG1/ASS_MAST.DAT", std::string(held.size(), 'W'));
    testsupport::writeBytes(data + "/REG1/ASS_MAST.DAT-journal", std::string(journal.size(), 'W'));
    testsupport::writeBytes(data + "/REG1/SALES.DAT", std::string(other.size(), 'W'));
    bool ok = true;
    while (ok && !a.written()) ok = a.step(50000);
    ASSERT_TRUE(ok && a.finish()) << a.problem();
    EXPECT_GT(*archiveWrites, 0);
    const std::string back = extracted(a.archivePath());
    ASSERT_FALSE(back.empty());
    EXPECT_EQ(readBytes(back + "/REG1/ASS_MAST.DAT"), held) << "as held";
    EXPECT_EQ(readBytes(back + "/REG1/ASS_MAST.DAT-journal"), journal) << "the hot journal, as held";
    EXPECT_EQ(readBytes(back + "/REG1/SALES.DAT"), other);
}

// The environment variable `name` set to `value` for a scope.
struct Environment {
    Environment(const char* name, const std::string& value) : name(name)
    {
        if (const char* was = std::getenv(name)) before = was;
        ::setenv(name, value.c_str(), 1);
    }
    ~Environment()
    {
        if (before) ::setenv(name, before->c_str(), 1);
        else ::unsetenv(name);
    }
    const char* name;
    std::optional<std::string> before;
};

// Databases too large to copy in memory are copied to a file without a
// name in the station's temporary directory (TMPDIR): when it has not the
// room for them, the backup is refused before anything is copied, naming
// the space it needs, the directory, and TMPDIR; with the room, the backup
// is made and leaves nothing there.
TEST_F(BackupArchive, TheCopiesNeedRoomOnThisStationsDiskBeforeAnythingIsCopied)
{
    const std::string temporary = dir.file("station-tmp");
    fs::create_directories(temporary);
    const Environment tmpdir("TMPDIR", temporary);
    struct SpaceAsTold {
        ~SpaceAsTold() { data::BackupSpool::setFreeSpace(-1); }
    } spaceAsTold;
    const std::string big = makeDatabase(data + "/REG1/ASS_MAST.DAT", data::BackupSpool::MemoryBytes + 1000000, 'a');
    makeDatabase(data + "/REG1/SALES.DAT", 1000, 'k');
    const std::uint64_t needed = big.size() + 1000;

    data::BackupSpool::setFreeSpace(std::int64_t(needed) - 1);
    data::BackupArchive a;
    EXPECT_FALSE(a.start(data, target));
    EXPECT_NE(a.problem().find("needs " + std::to_string((needed + 999999) / 1000000) + " MB free in " + temporary),
              std::string::npos)
        << a.problem();
    EXPECT_NE(a.problem().find("TMPDIR"), std::string::npos) << a.problem();
    EXPECT_FALSE(a.held()) << "let go";
    ASSERT_TRUE(testsupport::backupThreadsEnded());
    EXPECT_TRUE(fs::is_empty(target)) << "nothing is left";

    data::BackupSpool::setFreeSpace(std::int64_t(needed));
    std::string archive, problem;
    ASSERT_TRUE(backup(data, target, archive, problem, 1 << 20)) << problem;
    const std::string back = extracted(archive);
    ASSERT_FALSE(back.empty());
    EXPECT_EQ(readBytes(back + "/REG1/ASS_MAST.DAT"), big);
    EXPECT_TRUE(fs::is_empty(temporary)) << "the copies had no name there";
}

// The running copies' entries (a directory the caller names) come and go
// during the backup: a logout removes one, a register's opening rewrites
// one at another size, a login adds one. The backup is made, and holds
// their directory empty.
TEST_F(BackupArchive, TheFilesOfProcessDirectoriesComeAndGoWithoutRefusingTheBackup)
{
    const std::string run = data + "/SEC/DsGd2.Run";
    fs::create_directories(run);
    testsupport::writeBytes(run + "/one-1.usr", "CLERK\n");
    testsupport::writeBytes(run + "/two-2.usr", "OWNER\n");
    testsupport::writeBytes(data + "/SEC/OPERATORS.DAT", "operators");

    data::BackupArchive a;
    ASSERT_TRUE(a.start(data, target, {"SEC/DsGd2.Run"})) << a.problem();
    fs::remove(run + "/one-1.usr");
    testsupport::writeBytes(run + "/two-2.usr", "OWNER\nREG1\n");
    testsupport::writeBytes(run + "/three-3.usr", "SUPERVISOR\n");
    bool ok = true;
    while (ok && !a.written()) ok = a.step(1000);
    ASSERT_TRUE(ok && a.finish()) << a.problem();
    EXPECT_EQ(testsupport::tarListing(a.archivePath()),
              (std::map<std::string, unsigned long long>{
                  {"REG1/", 0}, {"SEC/", 0}, {"SEC/DsGd2.Run/", 0}, {"SEC/OPERATORS.DAT", 9}}));
}

// Cancel while a write to the backup directory does not return: abandon()
// returns at once, and once the write returns the backup's own thread
// removes the archive; nothing is left.
TEST_F(BackupArchive, CancelWhileAWriteHangsReturnsAtOnceAndLeavesNoArchive)
{
    makeDatabase(data + "/REG1/ASS_MAST.DAT", 100000, 'a');
    testsupport::writeBytes(data + "/gardix.ini", "[setup]\n");
    testsupport::WriteGate gate;
    data::BackupArchive a;
    ASSERT_TRUE(a.start(data, target)) << a.problem();
    while (!gate.waiting(std::chrono::milliseconds(0))) ASSERT_TRUE(a.step(1 << 20)) << a.problem();
    EXPECT_FALSE(a.held()) << "the files were let go before the archive's first write";
    a.abandon();
    EXPECT_FALSE(gate.passed()) << "abandon() returned while the write hangs";
    gate.open();
    EXPECT_TRUE(testsupport::waitUntil([&] { return fs::is_empty(target); }))
        << "the archive is removed once the write returns";
    EXPECT_FALSE(a.step()) << "nothing goes on";
}

// A backup directory that stops answering at the archive's making, its
// name or the directory's sync: no step waits for it longer than a moment
// (a progress window goes on answering), and nothing is held meanwhile.
// Cancelled there, abandon() returns at once, and once the call returns the
// backup's thread removes the archive, named or not: nothing is left. Not
// cancelled, the backup goes on when the directory answers again.
TEST_F(BackupArchive, ABackupDirectoryThatStallsAtItsMakingNameOrSyncHoldsNoStep)
{
    makeDatabase(data + "/REG1/ASS_MAST.DAT", 100000, 'a');
    testsupport::writeBytes(data + "/gardix.ini", "[setup]\n");
    using Clock = std::chrono::steady_clock;
    for (const char* at : {"archive made", "archive named", "directory synced"}) {
        for (const bool cancel : {true, false}) {
            SCOPED_TRACE(std::string(at) + (cancel ? ", cancelled" : ", waited for"));
            testsupport::StepGate gate(at);
            data::BackupArchive a;
            ASSERT_TRUE(a.begin(data, target)) << a.problem();
            // Stepped as a window steps it until the call stalls, then on.
            auto longest = Clock::duration::zero();
            auto timedStep = [&] {
                const auto t0 = Clock::now();
                const bool ok = a.step(1 << 20);
                longest = std::max(longest, Clock::now() - t0);
                return ok;
            };
            for (int i = 0; i < 100000 && !gate.waiting(std::chrono::milliseconds(0)); ++i)
                ASSERT_TRUE(timedStep()) << a.problem();
            ASSERT_TRUE(gate.waiting(std::chrono::milliseconds(0)));
            for (int i = 0; i < 5; ++i) ASSERT_TRUE(timedStep()) << a.problem();
            EXPECT_FALSE(a.finished());
            EXPECT_FALSE(a.held()) << "nothing held while the backup directory stalls";
            EXPECT_EQ(a.named(), std::string_view(at) == "directory synced");
            EXPECT_LT(longest, std::chrono::seconds(2)) << "no step waits for the backup directory";
            if (cancel) {
                const auto t0 = Clock::now();
                a.abandon();
                EXPECT_LT(Clock::now() - t0, std::chrono::seconds(2)) << "abandon() returns at once";
                EXPECT_FALSE(gate.passed()) << "while the call still hangs";
                gate.open();
                ASSERT_TRUE(testsupport::backupThreadsEnded());
                EXPECT_TRUE(fs::is_empty(target)) << "the archive is removed once the call returns";
                EXPECT_FALSE(a.step()) << "nothing goes on";
                continue;
            }
            gate.open();
            bool ok = true;
            while (ok && !a.finished()) ok = a.step(1 << 20);
            ASSERT_TRUE(ok) << a.problem();
            EXPECT_EQ(testsupport::tarListing(a.archivePath()).count("REG1/ASS_MAST.DAT"), 1u);
            fs::remove(a.archivePath());
        }
    }
}

// The reader against archives GNU tar writes: pax and GNU long names,
// directories; the same names and sizes as tar lists, and the bytes.
TEST(TarReader, ReadsWhatGnuTarWritesAsTarListsIt)
{
    testsupport::ScratchDir dir("tarvel-tar");
    const std::string tree = dir.file("tree");
    const std::string longName = std::string(120, 'x') + "/" + std::string(130, 'y');
    fs::create_directories(tree + "/" + std::string(120, 'x'));
    testsupport::writeBytes(tree + "/" + longName, std::string(700, 'L'));
    testsupport::writeBytes(tree + "/short", "s");
    for (const char* format : {"pax", "gnu", "ustar"}) {
        SCOPED_TRACE(format);
        const std::string archive = dir.file(std::string(format) + ".tar");
        // ustar cannot hold the long name: that archive leaves it out.
        const std::string members = std::string(format) == "ustar" ? "short" : ".";
        ASSERT_EQ(std::system(("tar -C '" + tree + "' --format=" + format + " -cf '" + archive + "' " + members +
                               " 2>/dev/null")
                                  .c_str()),
                  0);
        const auto listing = testsupport::tarListing(archive);
        ASSERT_FALSE(listing.empty());
        const int fd = ::open(archive.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        data::TarReader reader(fd);
        std::map<std::string, unsigned long long> read;
        data::TarMember m;
        data::TarReader::Result r;
        std::string bytes;
        while ((r = reader.next(m)) == data::TarReader::Result::Member) {
            read[m.name] = m.size;
            std::string content(std::size_t(data::tarPadded(m.size)), '\0');
            ASSERT_TRUE(reader.read(content.data(), content.size()));
            if (m.name.size() > 200) bytes = content.substr(0, std::size_t(m.size));
        }
        ::close(fd);
        EXPECT_EQ(r, data::TarReader::Result::End) << reader.problem();
        EXPECT_EQ(read, listing);
        if (std::string(format) != "ustar") {
            EXPECT_EQ(bytes, std::string(700, 'L'));
        }
    }
}

// A damaged archive is never read as whole: each damage is told.
TEST(TarReader, RefusesADamagedArchive)
{
    testsupport::ScratchDir dir("tarvel-tar");
    const std::string tree = dir.file("tree"), archive = dir.file("a.tar");
    fs::create_directories(tree);
    testsupport::writeBytes(tree + "/" + std::string(150, 'n'), std::string(600, 'x'));
    ASSERT_EQ(std::system(("tar -C '" + tree + "' --format=pax -cf '" + archive + "' .").c_str()), 0);
    const std::string whole = readBytes(archive);
    struct Case {
        const char* what;
        std::string bytes;
        const char* said;
    };
    std::string flipped = whole, pastEnd = whole, cut = whole.substr(0, 3 * 512);
    flipped[101] ^= 1;   // a digit of the first header's mode
    pastEnd += std::string(512, 'g');
    const Case cases[] = {
        {"a header changed", flipped, "checksum"},
        {"cut short", cut, "ends"},
        {"bytes after the end", pastEnd, "after its end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::writeBytes(archive, c.bytes);
        const int fd = ::open(archive.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        data::TarReader reader(fd);
        data::TarMember m;
        data::TarReader::Result r;
        while ((r = reader.next(m)) == data::TarReader::Result::Member) {
            std::string content(std::size_t(data::tarPadded(m.size)), '\0');
            if (!reader.read(content.data(), content.size())) break;
        }
        ::close(fd);
        EXPECT_NE(r, data::TarReader::Result::End);
        EXPECT_NE(reader.problem().find(c.said), std::string::npos) << reader.problem();
    }
}

}  // namespace
