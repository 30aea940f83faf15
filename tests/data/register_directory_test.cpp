// Removing a register's directory: every file the program makes goes, and
// a file it did not make stops the removal before anything is removed; a
// register directory that is a link, or leads out of the data directory,
// is refused and the removal never follows a link.
#include "data/register_directory.h"

#include "platform/files/vfs_file.h"
#include "platform/system/backup_wait.h"
#include "tests/platform/files/held_by_backup.h"
#include "tests/platform/files/keyed_test_support.h"
#include "tests/support/child_process.h"
#include "tests/support/hang_limit.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

void touch(const std::string& path) { std::ofstream(path) << "x"; }

TEST(RegisterDirectory, NamesTheProgramMakes)
{
    const struct {
        const char* name;
        bool ours;
    } cases[] = {
        {"ASS_MAST.DAT", true},   {"ass_mast.dat", true},    {"ASS_MAST.DAT.lck", true},
        {"SALES.DAT-journal", true}, {"ERRORS.DAT", true},   {"@VTR686P.VTO", true},
        {"TCASH.DEL", true},      {"EXPORT.TXT", true},      {"Upg.Tps", true},
        {"Upg.Tps~1a2b3c4d", true}, {".tarvel.anchor", true}, {".tarvel.anchor-mj01", true},
        {"ASS_MAST.DAT.bak", false}, {"notes.txt", false},   {"COMPANY.DAT", false},
        {"gardix.ini", false},    {".tarvel.newyear", true}, {"..tarvel.newyear.0123456789abcdef01234567.tmp", true},
        {".tarvel.newyear.bak", false},
    };
    for (const auto& c : cases) EXPECT_EQ(data::isRegisterFileName(c.name), c.ours) << c.name;
}

TEST(RegisterDirectory, RemovesEverythingTheProgramMade)
{
    testsupport::ScratchDir scratch;
    const std::string dir = scratch.file("DEMO");
    fs::create_directory(dir);
    for (const char* name : {"ASS_MAST.DAT", "ASS_MAST.DAT.lck", "ERRORS.DAT", "TCASH.DEL", "Upg.Tps~00ff00ff",
                             ".tarvel.anchor", ".tarvel.newyear"})
        touch(dir + "/" + name);
    const data::RegisterRemoval r = data::removeRegisterDirectory(dir);
    EXPECT_TRUE(r.removed) << r.error;
    EXPECT_FALSE(fs::exists(dir));
    EXPECT_TRUE(data::removeRegisterDirectory(dir).removed) << "a directory already gone counts as removed";
}

TEST(RegisterDirectory, AFileOfSomeoneElseStopsTheRemovalBeforeAnythingGoes)
{
    testsupport::ScratchDir scratch;
    const std::string dir = scratch.file("DEMO");
    fs::create_directories(dir + "/old");
    touch(dir + "/ASS_MAST.DAT");
    touch(dir + "/notes.txt");
    const data::RegisterRemoval r = data::removeRegisterDirectory(dir);
    EXPECT_FALSE(r.removed);
    EXPECT_EQ(r.unknown.size(), 2u);
    EXPECT_TRUE(fs::exists(dir + "/ASS_MAST.DAT")) << "nothing removed";
}

// A share writer replaced the register's directory with a link to a folder
// of register-named files elsewhere: it is refused, and the removal itself
// leaves the folder untouched.
TEST(RegisterDirectory, ALinkOrAPathOutOfTheDataDirectoryIsRefused)
{
    testsupport::ScratchDir scratch;
    const std::string data = scratch.file("data"), elsewhere = scratch.file("elsewhere");
    fs::create_directories(data + "/REAL");
    fs::create_directories(elsewhere);
    touch(elsewhere + "/ASS_MAST.DAT");
    touch(elsewhere + "/@VTR686P.VTO");
    fs::create_directory_symlink(elsewhere, data + "/LINKED");
    fs::create_directory_symlink(data + "/REAL", data + "/ALIAS");
    touch(data + "/PLAIN");
    const struct {
        const char* code;
        const char* problem;   // empty: may be used
    } cases[] = {
        {"REAL", ""},
        {"NEW", ""},   // not made yet
        {"LINKED", "is a symbolic link"},
        {"ALIAS", "is a symbolic link"},   // inside, but a link all the same
        {"PLAIN", "is not a directory"},
    };
    for (const auto& c : cases) {
        const std::string problem = data::registerDirectoryProblem(data, data + "\\" + c.code);
        if (*c.problem == 0)
            EXPECT_EQ(problem, "") << c.code;
        else
            EXPECT_NE(problem.find(c.problem), std::string::npos) << c.code << ": " << problem;
    }
    // The data directory reached through a link of its own is still home.
    fs::create_directory_symlink(data, scratch.file("datalink"));
    EXPECT_EQ(data::registerDirectoryProblem(scratch.file("datalink"), scratch.file("datalink") + "/REAL"), "");
    EXPECT_NE(data::registerDirectoryProblem(scratch.file("elsewhere"), data + "/REAL"), "")
        << "a directory of another data directory lies outside";

    const data::RegisterRemoval r = data::removeRegisterDirectory(data + "/LINKED");
    EXPECT_FALSE(r.removed);
    EXPECT_TRUE(fs::is_symlink(data + "/LINKED"));
    EXPECT_TRUE(fs::exists(elsewhere + "/ASS_MAST.DAT"));
    EXPECT_TRUE(fs::exists(elsewhere + "/@VTR686P.VTO"));
}

// A register's database that another station uses is not removed: the
// removal is refused, naming it, before anything goes. One a backup holds
// waits for the hold, told as a write's wait is, and is removed after it;
// until then it stays as it was.
testsupport::Child* holder = nullptr;
bool told = false;

struct Told : platform::WaitNotice {
    void change(const std::string&) override {}
    bool cancelled() const override { return false; }
};

TEST(RegisterDirectory, ADatabaseInUseOrHeldByABackupIsNotRemovedMeanwhile)
{
    testsupport::ScratchDir scratch;
    const std::string dir = scratch.file("DEMO"), assets = dir + "/ASS_MAST.DAT";
    fs::create_directory(dir);
    {
        platform::KeyedFile f(keyedtest::testDeclaration(), assets);
        f.CREATE();
        ASSERT_EQ(platform::ERRORCODE(), 0) << platform::ERROR();
    }

    {
        testsupport::Child station([&](testsupport::Child& c) {
            platform::KeyedFile f(keyedtest::testDeclaration(), assets);
            f.OPEN(platform::AccessMode::Shared);
            c.send(platform::ERRORCODE() == 0 ? 'o' : 'x');
            c.receive();
            return 0;
        });
        ASSERT_EQ(station.receive(), 'o');
        const data::RegisterRemoval r = data::removeRegisterDirectory(dir);
        EXPECT_FALSE(r.removed);
        EXPECT_NE(r.error.find("ASS_MAST.DAT is in use on another station"), std::string::npos) << r.error;
        EXPECT_TRUE(fs::exists(assets)) << "nothing removed";
        EXPECT_TRUE(fs::exists(assets + ".lck"));
        station.send('q');
    }

    testsupport::Child backup([&](testsupport::Child& c) {
        keyedtest::HeldByBackup hold(assets);
        std::string before, after;
        const bool read = platform::readFileStart(assets, 1 << 20, before);
        c.send(hold.ok() && read ? 'h' : 'x');
        c.receive();   // the removal waits for the hold
        const bool same = platform::readFileStart(assets, 1 << 20, after) && after == before;
        hold.letGo();
        c.send(same ? 's' : 'c');
        return 0;
    });
    ASSERT_EQ(backup.receive(), 'h');
    holder = &backup;
    told = false;
    platform::setWaitNoticeHook([](const std::string&, const std::string&) -> std::unique_ptr<platform::WaitNotice> {
        if (!told) holder->send('W');
        told = true;
        return std::make_unique<Told>();
    });
    const data::RegisterRemoval r = data::removeRegisterDirectory(dir);
    platform::setWaitNoticeHook(nullptr);
    EXPECT_TRUE(told) << "removed under the hold";
    if (!told) backup.send('W');
    char unchanged = 0;
    EXPECT_TRUE(backup.receive(unchanged, testsupport::hangLimit()) && unchanged == 's') << "changed during the hold";
    EXPECT_TRUE(r.removed) << r.error;
    EXPECT_FALSE(fs::exists(dir));
}

// ---- No descriptor of a file open at its removal ---------------------------
//
// The removal's own unlinkat and rmdir calls are watched (this program's
// definitions stand in for the C library's): at each unlink no descriptor
// of this process may refer to the file unlinked, and at the directory's
// removal none may refer to anything in it. On a network file system
// either would leave a hidden file behind, and the directory with it.
namespace removal_watch {
bool on = false;
int unlinks = 0, rmdirs = 0;
std::vector<std::string> faults;
std::function<void(const char*)> beforeRmdir;

// Whether a descriptor of this process refers to the inode `st`, or (with
// `under`) to anything whose name lies under that directory.
std::string openDescriptor(const struct stat* st, const std::string& under)
{
    for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const std::string target = fs::read_symlink(fd.path(), ec).string();
        if (ec) continue;
        struct stat here {};
        if (st && ::stat(fd.path().c_str(), &here) == 0 && here.st_dev == st->st_dev && here.st_ino == st->st_ino)
            return target;
        if (!under.empty() && (target == under || target.rfind(under + "/", 0) == 0)) return target;
    }
    return {};
}
}  // namespace removal_watch

}  // namespace

extern "C" int unlinkat(int dirfd, const char* path, int flags) noexcept
{
    static const auto real = reinterpret_cast<int (*)(int, const char*, int)>(::dlsym(RTLD_NEXT, "unlinkat"));
    using namespace removal_watch;
    struct stat st {};
    if (on && ::fstatat(dirfd, path, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        ++unlinks;
        if (const std::string held = openDescriptor(&st, {}); !held.empty())
            faults.push_back(std::string(path) + " unlinked while open as " + held);
    }
    return real(dirfd, path, flags);
}

extern "C" int rmdir(const char* path) noexcept
{
    static const auto real = reinterpret_cast<int (*)(const char*)>(::dlsym(RTLD_NEXT, "rmdir"));
    using namespace removal_watch;
    if (on) {
        ++rmdirs;
        std::error_code ec;
        const std::string dir = fs::canonical(path, ec).string();
        if (const std::string held = openDescriptor(nullptr, dir); !held.empty())
            faults.push_back(std::string(path) + " removed while " + held + " is open");
        if (beforeRmdir) beforeRmdir(path);
    }
    return real(path);
}

namespace {

// A register as the program leaves it: databases that were opened (their
// lock files beside them), one with a journal left by a crashed writer,
// the export files and the structure history.
void makeRegister(const std::string& dir)
{
    fs::create_directory(dir);
    for (const char* name : {"ASS_MAST.DAT", "GROUP.DAT", "Upg.Tps"}) {
        platform::KeyedFile f(keyedtest::testDeclaration(), dir + "/" + name);
        f.CREATE();
        f.OPEN(platform::AccessMode::Shared);
        ASSERT_EQ(platform::ERRORCODE(), 0) << platform::ERROR();
    }
    touch(dir + "/GROUP.DAT-journal");
    touch(dir + "/TCASH.DEL");
    touch(dir + "/ERRORS.DAT");
}

TEST(RegisterDirectory, NoFileIsOpenWhenItOrItsDirectoryIsRemoved)
{
    using namespace removal_watch;
    testsupport::ScratchDir scratch;
    const std::string dir = scratch.file("DEMO");
    makeRegister(dir);
    unlinks = rmdirs = 0;
    faults.clear();
    on = true;
    const data::RegisterRemoval r = data::removeRegisterDirectory(dir);
    on = false;
    EXPECT_TRUE(r.removed) << r.error;
    EXPECT_TRUE(r.databasesGone);
    EXPECT_FALSE(fs::exists(dir));
    EXPECT_EQ(unlinks, 9) << "every file of the register was watched going";
    EXPECT_EQ(rmdirs, 1);
    EXPECT_EQ(faults, std::vector<std::string>{});

    // Something comes into the directory once the register's files are
    // gone (another station makes a file): the files are gone all the
    // same, and the directory's removal fails naming what is there now.
    makeRegister(dir);
    faults.clear();
    beforeRmdir = [](const char* path) { touch(std::string(path) + "/late.txt"); };
    on = true;
    const data::RegisterRemoval late = data::removeRegisterDirectory(dir);
    on = false;
    beforeRmdir = nullptr;
    EXPECT_FALSE(late.removed);
    EXPECT_TRUE(late.databasesGone);
    EXPECT_NE(late.error.find("late.txt"), std::string::npos) << late.error;
    EXPECT_EQ(faults, std::vector<std::string>{});
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"late.txt"});
}

}  // namespace
