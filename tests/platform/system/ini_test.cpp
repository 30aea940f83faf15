// INI files: one-line edits that keep the rest of the file, case-free names,
// defaults, damaged and unreadable files, the Windows directory, and writers
// in two processes at once.
#include "platform/system/ini.h"

#include "platform/values/errors.h"
#include "platform/system/paths.h"
#include "platform/system/temporary_files.h"

#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/hang_limit.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;
namespace fs = std::filesystem;

namespace {

using testsupport::readBytes;
using testsupport::writeBytes;

// Each test gets its own Windows directory under a fresh temporary folder.
fs::path madeDirectory(const fs::path& p)
{
    // Makes every missing parent and returns the path, so a member initializer can both make the
    // directory and keep its path.
    fs::create_directories(p);
    return p;
}

// Members are initialized in the order declared: the scratch folder, then root taken from it, then
// windir under root, then the setting that points the Windows directory there; a reordering would
// read root before it is set.
class IniTest : public ::testing::Test {
protected:
    testsupport::ScratchDir scratch{"tarvel_ini"};
    fs::path root = scratch.path();
    fs::path windir = madeDirectory(root / "windows");
    testsupport::WindowsDirectory windirSetting{windir.string()};
};

// An empty before means no file exists when the write starts; after is the exact bytes expected on
// disk.
struct EditCase {
    const char* name;
    std::string before;
    const char* section;
    const char* key;
    const char* value;
    std::string after;
};

TEST_F(IniTest, WriteChangesOneLineAndKeepsEverythingElse)
{
    // The file uses CRLF, so the cases check that a changed or added line takes the file's own
    // line end and that comments and blank lines survive.
    const std::string file =
        "; settings\r\n"
        "\r\n"
        "[tarvel]\r\n"
        "datadir=C:\\DATA\r\n"
        "  SortGrp = 0  \r\n"
        "\r\n"
        "[Other]\r\n"
        "x=1\r\n"
        "; last words\r\n";
    // Only the changed line loses its spaces ("  SortGrp = 0  " becomes "SortGrp=1"); a new key
    // goes after the section's last entry, before the blank line; an empty value writes "x=" and
    // does not remove the key.
    const EditCase cases[] = {
        {"existing key, other case", file, "TARVEL", "sortgrp", "1",
         "; settings\r\n\r\n[tarvel]\r\ndatadir=C:\\DATA\r\nSortGrp=1\r\n\r\n[Other]\r\nx=1\r\n; last words\r\n"},
        {"new key goes after the section's last entry", file, "tarvel", "SortDep", "1",
         "; settings\r\n\r\n[tarvel]\r\ndatadir=C:\\DATA\r\n  SortGrp = 0  \r\nSortDep=1\r\n\r\n[Other]\r\nx=1\r\n; last words\r\n"},
        {"new section at the end", file, "setup", "lastbackup", "01/02/2026",
         file + "[setup]\r\nlastbackup=01/02/2026\r\n"},
        {"empty value keeps the key", file, "Other", "X", "",
         "; settings\r\n\r\n[tarvel]\r\ndatadir=C:\\DATA\r\n  SortGrp = 0  \r\n\r\n[Other]\r\nx=\r\n; last words\r\n"},
        {"last line without a line break", "[a]\nk=1", "a", "j", "2", "[a]\nk=1\nj=2"},
        {"new section after a last line without a break", "[a]\nk=1", "b", "j", "2", "[a]\nk=1\n[b]\nj=2\n"},
        {"first of two equal keys", "[a]\nk=1\nk=2\n", "A", "K", "3", "[a]\nk=3\nk=2\n"},
        {"a commented-out key is not the key", "[a]\n;k=1\n", "a", "k", "2", "[a]\n;k=1\nk=2\n"},
        {"after a byte-order mark", "\xEF\xBB\xBF[a]\nk=1\n", "a", "k", "2", "\xEF\xBB\xBF[a]\nk=2\n"},
        {"new file", "", "PREFERENCES", "Style", "1", "[PREFERENCES]\nStyle=1\n"},
        {"Windows-1252 bytes stored as given", "[a]\n", "a", "name", "Caf\xe9 \x80", "[a]\nname=Caf\xe9 \x80\n"},
    };
    // The file is removed before each case, and nothing is written for an empty before, so the
    // new-file case really starts with no file.
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path p = root / "edit.ini";
        fs::remove(p);
        if (!c.before.empty()) writeBytes(p, c.before);
        PUTINI(c.section, c.key, c.value, p.string());
        EXPECT_EQ(ERRORCODE(), 0);
        EXPECT_EQ(readBytes(p), c.after);
        // Reading back must give exactly the value written, so an empty value reads as empty and
        // not as the default.
        EXPECT_EQ(GETINI(c.section, c.key, "default", p.string()), c.value);
    }
}

TEST_F(IniTest, ReadsWithDefaultsAndWithoutRegardToCase)
{
    // The spaces around "datadir = /srv/data  " are trimmed on reading, so it reads as
    // "/srv/data".
    writeBytes(windir / "Tarvel.ini", "[tarvel]\ndatadir = /srv/data  \nEmpty=\n[Gardix]\nPATH=HERE\n");
    struct ReadCase {
        const char* section;
        const char* key;
        const char* file;
        const char* expected;
    } cases[] = {
        {"tarvel", "datadir", "Tarvel.ini", "/srv/data"},
        {"TARVEL", "DATADIR", "TARVEL.INI", "/srv/data"},
        {"Tarvel", "empty", "tarvel.ini", ""},   // present but empty: not the default
        {"gardix", "path", "Tarvel.ini", "HERE"},
        {"tarvel", "missing", "Tarvel.ini", "dflt"},
        {"nosection", "datadir", "Tarvel.ini", "dflt"},
        {"tarvel", "datadir", "NoSuchFile.ini", "dflt"},
    };
    // A missing file, section or key gives the default; the file, section and key names match in
    // any case.
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " [" + c.section + "] " + c.key);
        EXPECT_EQ(GETINI(c.section, c.key, "dflt", c.file), c.expected);
    }
}

TEST_F(IniTest, FileNamesInAnyCaseAreOneFile)
{
    // Three writes, each naming the file in another case, must all land in one file, which keeps
    // the case the first write gave it.
    PUTINI("Program", "Name", "tarvel", "Tandor.log");
    PUTINI("Trigger", "1", "line", "tandor.Log");
    PUTINI("Request", "TargetOS", "32", "TanDor.Log");
    int files = 0;
    for (const auto& e : fs::directory_iterator(windir)) {
        ++files;
        EXPECT_EQ(e.path().filename(), "Tandor.log");   // a new file keeps the case given
    }
    EXPECT_EQ(files, 1);
    EXPECT_EQ(GETINI("request", "targetos", "", "TANDOR.LOG"), "32");
    EXPECT_EQ(GETINI("program", "name", "", "tandor.log"), "tarvel");
}

TEST_F(IniTest, FileWithADirectoryIsUsedWhereItPoints)
{
    fs::create_directories(root / "Data");
    writeBytes(root / "Data" / "GarDix.ini", "[setup]\nlastbackup=05/06/2026\n");
    // The backslashes and the upper-case DATA still lead to root/Data/GarDix.ini, so the directory
    // and the file name are both found without regard to case.
    std::string withBackslashes = root.string() + "\\DATA\\gardix.ini";
    EXPECT_EQ(GETINI("SETUP", "LastBackup", "", withBackslashes), "05/06/2026");
    PUTINI("setup", "BuildRequired", "0", withBackslashes);
    EXPECT_EQ(readBytes(root / "Data" / "GarDix.ini"),
              "[setup]\nlastbackup=05/06/2026\nBuildRequired=0\n");
    // A name with a directory in it is used there and never copied into the Windows directory.
    EXPECT_FALSE(fs::exists(windir / "gardix.ini"));
}

TEST_F(IniTest, WindowsDirectoryComesFromTheEnvironmentAndIsCreated)
{
    fs::path nested = root / "a" / "b" / "windows";
    // TARVEL_WINDIR wins when it is set; without it the directory is HOME/.config/tarvel. Either
    // one is made on first use.
    setenv("TARVEL_WINDIR", nested.c_str(), 1);
    EXPECT_EQ(windowsDirectory(), nested.string());
    EXPECT_TRUE(fs::is_directory(nested));
    // With no file named, the write goes to WIN.INI in the Windows directory.
    PUTINI("tarvel", "Enabled", "1");   // WIN.INI when no file is named
    EXPECT_EQ(readBytes(nested / "WIN.INI"), "[tarvel]\nEnabled=1\n");

    unsetenv("TARVEL_WINDIR");
    std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", root.c_str(), 1);
    EXPECT_EQ(windowsDirectory(), (root / ".config" / "tarvel").string());
    EXPECT_TRUE(fs::is_directory(root / ".config" / "tarvel"));
    setenv("HOME", savedHome.c_str(), 1);
}

TEST_F(IniTest, DamagedFileReadsAsDefaultsAndIsNeverRewritten)
{
    // The explicit length of 25 keeps the NUL bytes; without it the string would end at the first
    // NUL and the file would not be damaged.
    const std::string damaged = std::string("[tarvel]\ndatadir=/x\n\0\0\xff garbage", 25);
    fs::path p = windir / "WIN.INI";
    writeBytes(p, damaged);
    // The key before the NULs is not read: the whole file counts as damaged and gives defaults.
    EXPECT_EQ(GETINI("tarvel", "datadir", "dflt"), "dflt");
    PUTINI("tarvel", "BadFile", "ASS_MAST.DAT");
    // The write is refused with InvalidDataFile and the damaged bytes stay as they were.
    EXPECT_EQ(ERRORCODE(), err::InvalidDataFile);
    EXPECT_EQ(readBytes(p), damaged);
}

TEST_F(IniTest, SomethingOtherThanAFileIsNeitherReadNorReplaced)
{
    fs::path fifo = windir / "Pipe.ini";
    // Opening a fifo for reading blocks until a writer comes, so the read must find the default
    // without opening it.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(GETINI("a", "b", "dflt", "pipe.ini"), "dflt");   // and does not hang
    PUTINI("a", "b", "1", "Pipe.ini");
    EXPECT_EQ(ERRORCODE(), err::AccessDenied);
    EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST_F(IniTest, UnreadableFileIsLeftAlone)
{
    // Root reads through any permission, so the file would not be unreadable.
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    fs::path p = windir / "WIN.INI";
    writeBytes(p, "[tarvel]\nnetpath=/net\n");
    fs::permissions(p, fs::perms::none);
    EXPECT_EQ(GETINI("tarvel", "netpath", "dflt"), "dflt");
    PUTINI("tarvel", "netpath", "/other");
    EXPECT_EQ(ERRORCODE(), err::AccessDenied);
    // Gives the owner read and write back so that readBytes and the scratch folder's cleanup can
    // reach the file.
    fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(readBytes(p), "[tarvel]\nnetpath=/net\n");
}

// What lies at a settings file's name and cannot be read is told in words;
// a missing file and a readable one are nothing to tell.
TEST_F(IniTest, AFileThatCannotBeReadSaysWhy)
{
    fs::create_directory(windir / "Dir.ini");
    ASSERT_EQ(::mkfifo((windir / "Pipe.ini").c_str(), 0600), 0);
    writeBytes(windir / "Nul.ini", std::string("[a]\nb=1\0\n", 10));
    writeBytes(windir / "Good.ini", "[a]\nb=1\n");
    writeBytes(windir / "Closed.ini", "[a]\nb=1\n");
    fs::permissions(windir / "Closed.ini", fs::perms::none);
    // Links: to a file that is there, to nothing (a disk not mounted today),
    // and to a directory that is gone on the way to the file.
    fs::create_symlink(windir / "Good.ini", windir / "Linked.ini");
    // The link's target directory does not exist, so the link leads to nothing.
    fs::create_symlink(root / "unmounted" / "Tarvel.ini", windir / "Dangling.ini");
    fs::create_symlink(root / "unmounted", windir / "share");
    // A chain: the link named is the one that leads to nothing, not the
    // first; and a loop of links.
    fs::create_symlink("Middle.ini", windir / "Chained.ini");
    fs::create_symlink(root / "unmounted" / "Tarvel.ini", windir / "Middle.ini");
    fs::create_symlink("LoopB.ini", windir / "LoopA.ini");
    fs::create_symlink("LoopA.ini", windir / "LoopB.ini");
    // An empty why means nothing to tell: a good file, a link to one and a missing file all give
    // it. A chain names the last link, the one leading to nothing, and a loop gives the system's
    // ELOOP text.
    const struct {
        std::string file;
        std::string why;
    } cases[] = {
        {"Dir.ini", "it is a directory"},
        {"Pipe.ini", "it is a named pipe"},
        {"Nul.ini", "it holds bytes that are no text (NUL)"},
        {"Good.ini", ""},
        {"Linked.ini", ""},
        {"Missing.ini", ""},
        {"Dangling.ini", "it is a link to " + (root / "unmounted" / "Tarvel.ini").string() + ", which is not there"},
        {"Chained.ini", "it is a link to " + (windir / "Middle.ini").string() + ", which is a link to " +
                            (root / "unmounted" / "Tarvel.ini").string() + ", which is not there"},
        {"LoopA.ini", std::strerror(ELOOP)},
        {(windir / "share" / "Tarvel.ini").string(), "the directory " + (windir / "share").string() + " on its way is a link to " +
                                 (root / "unmounted").string() + ", which is not there"},
    };
    for (const auto& c : cases) EXPECT_EQ(iniUnreadable(c.file), c.why) << c.file;
    // A link to a readable file is read through.
    EXPECT_EQ(GETINI("a", "b", "dflt", "Linked.ini"), "1");

    // A link to nothing is never written through nor replaced.
    PUTINI("a", "b", "2", "Dangling.ini");
    // Writing through the dangling link fails, the link is still a link, and no directory is made
    // on the way to its target.
    EXPECT_NE(ERRORCODE(), 0);
    EXPECT_TRUE(fs::is_symlink(windir / "Dangling.ini"));
    EXPECT_FALSE(fs::exists(root / "unmounted"));

    // Permissions bind only another user than root: as one, in a child.
    const std::string why = [&] {
        testsupport::Child child([&](testsupport::Child& parent) {
            // As root the child takes another user id first, the group before the user, because
            // once the user id is dropped the group can no longer be changed; it gives 1 if either
            // call fails.
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 1;
            parent.sendLine(iniUnreadable("Closed.ini"));
            return 0;
        });
        // Waits at most the hang limit for the child's line.
        return child.receiveLine(testsupport::hangLimit());
    }();
    EXPECT_EQ(why, std::strerror(EACCES));
}

// A file server's write lease on a settings file (as another process on
// the server holds one, let go at the first break) is waited for as any
// open waits for it, never taken for a file that cannot be read.
TEST_F(IniTest, ASettingsFileUnderAWriteLeaseIsWaitedForAndRead)
{
    const fs::path p = windir / "Leased.ini";
    writeBytes(p, "[tarvel]\ndatadir=/srv/tarvel\n");
    testsupport::Child holder([&](testsupport::Child& parent) {
        // The handler is a lambda that captures nothing, so it can reach the flag only as a
        // static; a handler may only safely write a volatile sig_atomic_t.
        static volatile sig_atomic_t broken = 0;
        ::signal(SIGIO, [](int) { broken = 1; });
        const int fd = ::open(p.c_str(), O_RDWR);
        // The system allows a write lease only to the file's owner or a privileged process; the
        // lease's holder is told by SIGIO when another process opens the file.
        if (fd < 0 || ::fcntl(fd, F_SETLEASE, F_WRLCK) != 0) return 1;
        // 'L' tells the parent the lease is held, so the reads below meet it.
        parent.send('L');
        while (!broken) ::usleep(1000);
        ::fcntl(fd, F_SETLEASE, F_UNLCK);
        // Waits for the parent's '.', so the child does not exit before the reads are done.
        parent.receive();
        return 0;
    });
    char step = 0;
    ASSERT_TRUE(holder.receive(step) && step == 'L') << "no lease taken (needs root or the file's owner)";
    // A held lease does not make the file unreadable.
    EXPECT_EQ(iniUnreadable("Leased.ini"), "");
    EXPECT_EQ(GETINI("tarvel", "datadir", "", "Leased.ini"), "/srv/tarvel");
    holder.send('.');
    EXPECT_EQ(holder.wait(), 0);
}

TEST_F(IniTest, FailedWritesSetTheErrorAndGoodWritesClearIt)
{
    // A directory on the way that does not exist gives PathNotFound; a directory at the file's
    // name gives AccessDenied.
    PUTINI("setup", "x", "1", (root / "missing" / "gardix.ini").string());
    EXPECT_EQ(ERRORCODE(), err::PathNotFound);
    fs::create_directory(windir / "Dir.ini");
    PUTINI("setup", "x", "1", "Dir.ini");
    EXPECT_EQ(ERRORCODE(), err::AccessDenied);
    // Good.ini is new and written without fault, which clears the error the previous write left.
    PUTINI("setup", "x", "1", "Good.ini");
    EXPECT_EQ(ERRORCODE(), 0);
}

TEST_F(IniTest, TextThatWouldChangeTheFileStructureIsRefused)
{
    fs::path p = windir / "WIN.INI";
    writeBytes(p, "[tarvel]\nk=1\n");
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"tarvel", "k", "1\n[Injected]\nx=y"},
        {"tarvel", "k", "1\rz=2"},
        {"tarvel]\n[x", "k", "1"},
        {"tarvel", "k=evil", "1"},
        {"tarvel", ";k", "1"},
        {"tarvel", "", "1"},
        {"", "k", "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key + "/" + c.value);
        PUTINI(c.section, c.key, c.value);
        EXPECT_EQ(ERRORCODE(), err::FileSystemError);
        EXPECT_EQ(readBytes(p), "[tarvel]\nk=1\n");
    }
}

TEST_F(IniTest, WriteKeepsTheModeAndLeavesNoTemporaryFile)
{
    fs::path p = windir / "STYLESET.INI";
    writeBytes(p, "[PREFERENCES]\nStyle=0\n");
    fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    PUTINI("preferences", "style", "2", "styleset.ini");
    // The rewritten file keeps its 0640 mode, not one made fresh.
    EXPECT_EQ(fs::status(p).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(windir)) ++files;
    // Only the file itself is left, so the temporary it was written through is gone.
    EXPECT_EQ(files, 1);
}

TEST_F(IniTest, TheSettingsFileThatHoldsSecretsIsTheOwnersOnly)
{
    const fs::perms ownerOnly = fs::perms::owner_read | fs::perms::owner_write;
    PUTINI("owners", "AssetMaster", "secret", "Tarvel.ini");  // a new file
    // A new file holding the owners section is made read and write for its owner only.
    EXPECT_EQ(fs::status(windir / "Tarvel.ini").permissions(), ownerOnly);
    fs::permissions(windir / "Tarvel.ini", fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    PUTINI("owners", "Password", "other", "TARVEL.INI");  // an existing one, named in another case
    // An existing one opened to others is brought back to owner only when written, even when named
    // in another case.
    EXPECT_EQ(fs::status(windir / "Tarvel.ini").permissions(), ownerOnly);
    EXPECT_EQ(GETINI("owners", "AssetMaster", "", "Tarvel.ini"), "secret");
}

TEST_F(IniTest, WritersInTwoProcessesLoseNothing)
{
    constexpr int perProcess = 40;
    // Both processes run the same loop after the fork, each writing its own 40 keys to WIN.INI;
    // all 80 must be there at the end, so no write may be lost between reading the file and
    // replacing it.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    const char* who = child == 0 ? "child" : "parent";
    for (int i = 0; i < perProcess; ++i)
        PUTINI("keys", std::string(who) + std::to_string(i), "1");
    // _exit keeps the child from running the test framework's exit handlers and teardown.
    if (child == 0) _exit(0);
    int status = 0;
    // The child must be done before the keys are read.
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    for (const char* name : {"child", "parent"})
        for (int i = 0; i < perProcess; ++i)
            EXPECT_EQ(GETINI("keys", std::string(name) + std::to_string(i), "lost"), "1")
                << name << i;
}

// A write killed between making its temporary and renaming it leaves the
// temporary: the next write of that file removes it. Kept: a temporary of
// that file another process is writing now (locked), another file's
// temporary, and a name that only looks like one.
TEST_F(IniTest, AWriteRemovesTheTemporaryAKilledWriteOfThatFileLeft)
{
    writeBytes(windir / "STYLESET.INI", "[PREFERENCES]\nStyle=0\n");
    // 24 hex digits between the file's name and .tmp make the name a temporary of that file; the
    // look-alike adds .old and must not count as one.
    const std::string hex = "0123456789abcdef01234567";
    const fs::path killed = windir / (".STYLESET.INI." + hex + ".tmp");
    const fs::path otherFile = windir / (".WIN.INI." + hex + ".tmp");
    const fs::path lookAlike = windir / (".STYLESET.INI." + hex + ".tmp.old");
    for (const fs::path& p : {killed, otherFile, lookAlike}) writeBytes(p, "[PREFERENCES]\nSt");
    // Another process in the middle of its write of the same file.
    testsupport::Child writer([&](testsupport::Child& parent) {
        fs::path temp;
        const int fd = createBeside(windir / "STYLESET.INI", temp);
        if (fd < 0) return 1;
        // Sends its temporary's name a character at a time, ending with a line break.
        for (char c : temp.filename().string()) parent.send(c);
        parent.send('\n');
        // Keeps its temporary open until the parent sends, so that write is still live during the
        // parent's write.
        parent.receive();   // until the parent is done
        return 0;
    });
    std::string live;
    // Reads up to the line break, each character within the hang limit.
    for (char c = 0; writer.receive(c, testsupport::hangLimit()) && c != '\n';) live.push_back(c);
    // Checks that the live name follows the same pattern as the hand-made ones, so keeping it is
    // not only a mismatch of names.
    ASSERT_TRUE(isTemporaryOf(live, "STYLESET.INI")) << live;

    PUTINI("preferences", "style", "2", "styleset.ini");
    EXPECT_EQ(ERRORCODE(), 0);
    EXPECT_EQ(readBytes(windir / "STYLESET.INI"), "[PREFERENCES]\nStyle=2\n");
    EXPECT_FALSE(fs::exists(killed)) << "the killed write's temporary is removed";
    EXPECT_TRUE(fs::exists(windir / live)) << "the live write's temporary stays";
    EXPECT_TRUE(fs::exists(otherFile)) << "another file's: removed by its own next write";
    EXPECT_TRUE(fs::exists(lookAlike));
}

}  // namespace
