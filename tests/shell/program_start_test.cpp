// The first hour of a site through the real start-up and the real login:
// the first Supervisor is offered only while the site is new (nobody may
// log in, no register on disk), a cancelled first start is offered again,
// a site whose security files went missing refuses to start with a failure
// status, and three failed logins say why the program closes.
#include "shell/program_start.h"

#include "data/key_rebuild.h"
#include "data/owner_passwords_refused.h"
#include "data/program_halt.h"
#include "data/registers_on_disk.h"
#include "model/globals.h"
#include "security/login_windows.h"
#include "security/security_files.h"
#include "platform/files/keyed_file.h"
#include "platform/system/ini.h"
#include "platform/values/errors.h"
#include "tests/support/file_bytes.h"
#include "tests/support/main_program.h"
#include "tests/support/watched_pipe.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
namespace fs = std::filesystem;

namespace {

struct ProgramEnded : std::runtime_error {
    int status;
    explicit ProgramEnded(int s) : std::runtime_error("program ended"), status(s) {}
};

struct FirstHour : testsupport::MainProgram {
    FirstHour() : MainProgram("tarvel-first-hour") {}
    std::string data() const { return home.file("xdg") + "/tarvel"; }
    const std::string form = "Update Users - TARVEL | MAIN";
    int status = -1;   // the status the program ended with, -1 while it has not

    void SetUp() override
    {
        MainProgram::SetUp();
        data::setProgramEndHandler([](int s) { throw ProgramEnded(s); });
    }
    void TearDown() override
    {
        MainProgram::TearDown();
        data::setProgramEndHandler(nullptr);
    }

    // A new run of the real program, with the real login.
    void startProgram()
    {
        security::resetSecurityState();
        shell::setMainSecurity({});
        shell::setMainProcedure([] { shell::Main(); });
        status = -1;
        runtime.START([this] {
            try {
                shell::ProgramStart();
            } catch (const ProgramEnded& e) {
                status = e.status;
            }
        });
        user.run();
    }

    // Every file below a directory (by default the data directory, where
    // the security files lie too), by name, with its size and a hash of its
    // bytes: a file rewritten in place with bytes of the same length differs.
    std::map<std::string, std::string> listing(const std::string& below = {}) const
    {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::recursive_directory_iterator(below.empty() ? data() : below)) {
            if (!e.is_regular_file()) {
                files[e.path().string()] = "directory";
                continue;
            }
            std::ifstream in(e.path(), std::ios::binary);
            const std::string bytes{std::istreambuf_iterator<char>(in), {}};
            files[e.path().string()] =
                std::to_string(bytes.size()) + " bytes, hash " + std::to_string(std::hash<std::string>{}(bytes));
        }
        return files;
    }

    std::string answerMessage()
    {
        if (!user.messageWaiting()) return "(none)";
        const std::string text = user.message().text;
        user.answer(user.message().buttonValues().front());
        user.run();
        return text;
    }

    // The first start made whole: the Supervisor and his own password.
    void makeSupervisor(const std::string& password)
    {
        auto f = user.window(form);
        f.type("?OPE:FIRSTNAME", "Anna");
        f.type("?OPE:SURNAME", "Smith");
        f.type("?Login", "super");
        f.press("?OK");
        user.window("Password Change Required").press("?Button1");
        auto change = user.window("Change User Password");
        change.type("?OldPassword", "super");
        change.type("?NewPassword", password);
        change.type("?NewPasswordAgain", password);
        change.press("?Ok");
    }
};

TEST_F(FirstHour, ACancelledFirstStartIsOfferedAgainAndMadeWhole)
{
    startProgram();
    ASSERT_TRUE(user.hasWindow(form)) << (user.messageWaiting() ? user.message().text : "");
    EXPECT_TRUE(user.window(form).visible("?FirstUser"));
    user.window(form).press("?Cancel");
    EXPECT_EQ(answerMessage(), "Access Denied");
    EXPECT_FALSE(user.hasWindow("TARVEL"));
    EXPECT_EQ(status, -1) << "a cancel ends the program normally";

    startProgram();
    ASSERT_TRUE(user.hasWindow(form)) << (user.messageWaiting() ? user.message().text : "");
    makeSupervisor("Walk#2026x");
    EXPECT_TRUE(user.hasWindow("TARVEL"));
}

TEST_F(FirstHour, MissingSecurityFilesOnASiteWithARegisterRefuseTheStart)
{
    // A register on disk, though the list was emptied and the security
    // files deleted: nobody is handed a new Supervisor.
    fs::create_directories(data() + "/ACME");
    std::ofstream(data() + "/ACME/CNTRL.DAT") << "x";
    startProgram();
    EXPECT_FALSE(user.hasWindow(form));
    ASSERT_TRUE(user.messageWaiting());
    const std::string refusal = answerMessage();
    EXPECT_NE(refusal.find("Restore the security files"), std::string::npos) << refusal;
    EXPECT_NE(refusal.find(data()), std::string::npos) << "names where they belong: " << refusal;
    EXPECT_EQ(answerMessage(), "Access Denied");
    EXPECT_FALSE(user.hasWindow(form));
    EXPECT_FALSE(user.hasWindow("TARVEL"));
    EXPECT_EQ(status, data::FatalExitStatus);
    for (const auto& [file, size] : listing())
        EXPECT_EQ(fs::path(file).filename().string().rfind("DsGd2.Tps", 0), std::string::npos)
            << "no empty store is left on the share: " << file;
}

// A settings file that is there but cannot be read is no first start: the
// station says which file and why, and stops, having made nothing in any
// data directory and offered no first Supervisor.
TEST_F(FirstHour, AStationWhoseSettingsFileCannotBeReadIsToldAndMakesNothing)
{
    const std::string ini = iniFilePath(TarvelIni).string();
    const struct {
        const char* what;
        std::function<bool()> make;
        const char* why;
    } cases[] = {
        {"a directory", [&] { return fs::create_directory(ini); }, "it is a directory"},
        {"a named pipe", [&] { return ::mkfifo(ini.c_str(), 0600) == 0; }, "it is a named pipe"},
        // Its settings on a disk not mounted today.
        {"a link to nothing", [&] { return ::symlink(home.file("unmounted/Tarvel.ini").c_str(), ini.c_str()) == 0; },
         "it is a link to /unmounted/Tarvel.ini, which is not there"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(ini);
        ASSERT_TRUE(c.make());
        startProgram();
        EXPECT_FALSE(user.hasWindow(form));
        ASSERT_TRUE(user.messageWaiting());
        EXPECT_EQ(user.message().caption, "Halt");
        const std::string told = answerMessage();
        std::string why = c.why;
        if (const auto at = why.find("/unmounted"); at != std::string::npos) why.insert(at, home.path());
        EXPECT_NE(told.find(ini + " cannot be read: " + why), std::string::npos) << told;
        EXPECT_NE(told.find("start the program again"), std::string::npos) << "says what to do: " << told;
        EXPECT_FALSE(user.messageWaiting()) << user.message().text;
        EXPECT_EQ(status, data::FatalExitStatus);
        EXPECT_FALSE(fs::exists(home.file("xdg"))) << "nothing made in the default data directory";
    }
}

// A data directory named in the settings that is not there (a mistyped
// one, a share not mounted) or is a file is told with its path, and is
// never made, though the stop box's Ignore goes on and the login follows.
TEST_F(FirstHour, ADataDirectoryThatIsNotThereIsToldWithItsPathAndNeverMade)
{
    const std::string file = home.file("data-file");
    std::ofstream(file) << "x";
    const struct {
        std::string directory;
        std::string what;
    } cases[] = {
        {home.file("srv/tarvel"), " does not exist"},
        {file, " is not a directory"},
    };
    // The directory the program was started in, which Ignore keeps as its
    // current one: nothing may be written there either.
    const std::string started = home.file("started");
    fs::create_directories(started);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.directory);
        PUTINI("tarvel", "datadir", c.directory, "Tarvel.ini");
        SETPATH(started);
        startProgram();
        ASSERT_TRUE(user.messageWaiting());
        EXPECT_EQ(user.message().caption, "Stop");
        const std::string told = user.message().text;
        EXPECT_EQ(told.rfind("Warning : Error in Tarvel.Ini (In windows directory). Item Datadir is invalid. Error is ", 0),
                  0u)
            << told;
        EXPECT_NE(told.find(": " + c.directory + c.what), std::string::npos) << told;
        user.answer(Button::Ignore);
        user.run();
        // Whatever the start asks next is answered no, until it ends.
        for (int i = 0; i < 10 && (user.messageWaiting() || user.hasWindow(form)); ++i) {
            if (user.hasWindow(form)) user.window(form).press("?Cancel");
            else answerMessage();
        }
        leaveMain();
        EXPECT_FALSE(fs::exists(home.file("srv"))) << "a named data directory is never made";
        EXPECT_TRUE(fs::is_regular_file(file));
        EXPECT_FALSE(fs::exists(home.file("xdg"))) << "nor the default one";
        EXPECT_EQ(listing(started), (std::map<std::string, std::string>{})) << "nothing is written where the program started";
        for (const auto& [name, what] : listing(home.file("win")))
            EXPECT_EQ(fs::path(name).filename().string().rfind("Upg.Tps", 0), std::string::npos)
                << name << ": no structure history among the station's settings";
    }
}

TEST_F(FirstHour, ThreeFailedLoginsSayWhyTheProgramCloses)
{
    startProgram();
    makeSupervisor("Walk#2026x");
    ASSERT_TRUE(user.hasWindow("TARVEL"));
    leaveMain();

    startProgram();
    for (int i = 0; i < 3; ++i) {
        auto w = user.window("User Login");
        w.type("?Login", "super");
        w.type("?Password", "wrong" + std::to_string(i));
        w.press("?Ok");
        EXPECT_EQ(answerMessage(), "Invalid Login");
    }
    EXPECT_EQ(answerMessage(), "Access Denied");
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_EQ(user.message().caption, "TARVEL");
    EXPECT_EQ(answerMessage(), "The login failed three times, so TARVEL closes now.|Start it again to log in.");
    EXPECT_FALSE(user.hasWindow("TARVEL"));
    EXPECT_EQ(status, -1);
}

// The takeover from the share: the security files deleted, the register
// list emptied, the register moved down the tree. No station hands out a
// first Supervisor: one that logged in before knows the site, one that
// never did finds the register wherever it lies.
struct Takeover : FirstHour {
    std::string registerFile;   // where the register's control file lies now

    // A site in use: its Supervisor logged in once on this station, and a
    // register on disk.
    void siteInUse()
    {
        startProgram();
        makeSupervisor("Walk#2026x");
        ASSERT_TRUE(user.hasWindow("TARVEL"));
        leaveMain();
        fs::create_directories(data() + "/ACME");
        registerFile = data() + "/ACME/CNTRL.DAT";
        std::ofstream(registerFile) << "x";
    }

    void removeSecurityFiles()
    {
        for (const auto& e : fs::directory_iterator(data()))
            if (e.path().filename().string().rfind("DsGd2.Tps", 0) == 0) fs::remove(e.path());
    }

    // The register's directory moved `levels` directories further down.
    void moveRegisterDown(int levels)
    {
        std::string to = data();
        for (int i = 0; i < levels; ++i) to += "/stash" + std::to_string(i);
        fs::create_directories(to);
        const fs::path from = fs::path(registerFile).parent_path();
        fs::rename(from, to + "/ACME");
        registerFile = to + "/ACME/CNTRL.DAT";
        std::ofstream(data() + "/COMPANY.DAT", std::ios::trunc).flush();
    }

    // Another installation (its own station, a copy of the program with no
    // [owners] of its own) makes its own store and Supervisor "super" with
    // this password; its store's files replace this site's, all of them or
    // all but the site's identity table.
    enum class Identity { Theirs, TheSites };
    void replaceStoreWithAnotherInstallations(const std::string& password, Identity identity)
    {
        const std::string elsewhere = home.file("xdg2") + "/tarvel";
        {
            testsupport::WindowsDirectory otherStation(home.file("win2"));
            fs::create_directories(home.file("win2"));
            ::setenv("XDG_DATA_HOME", home.file("xdg2").c_str(), 1);
            startProgram();
            makeSupervisor(password);
            ASSERT_TRUE(user.hasWindow("TARVEL"));
            leaveMain();
            security::resetSecurityState();
            ::setenv("XDG_DATA_HOME", home.file("xdg").c_str(), 1);
        }
        auto storeFile = [](const fs::path& p) { return p.filename().string().rfind("DsGd2.Tps", 0) == 0; };
        for (const auto& e : fs::directory_iterator(data())) {
            const bool identityTable = e.path().filename().string().find("~site") != std::string::npos;
            if (storeFile(e.path()) && (identity == Identity::Theirs || !identityTable)) fs::remove(e.path());
        }
        for (const auto& e : fs::directory_iterator(elsewhere)) {
            const std::string to = data() + "/" + e.path().filename().string();
            if (storeFile(e.path()) && !fs::exists(to)) fs::copy_file(e.path(), to);
        }
    }

    // The start is refused: no form, no login, the restore message naming
    // the files, their directory and what it says, and status 1.
    void expectRefused(const std::string& says)
    {
        EXPECT_FALSE(user.hasWindow(form));
        EXPECT_FALSE(user.hasWindow("User Login"));
        ASSERT_TRUE(user.messageWaiting());
        const std::string refusal = answerMessage();
        EXPECT_NE(refusal.find("Restore the security files (DsGd2.Tps*)"), std::string::npos) << refusal;
        EXPECT_NE(refusal.find(data()), std::string::npos) << refusal;
        EXPECT_NE(refusal.find(says), std::string::npos) << refusal;
        EXPECT_EQ(answerMessage(), "Access Denied");
        EXPECT_FALSE(user.hasWindow(form));
        EXPECT_FALSE(user.hasWindow("TARVEL"));
        EXPECT_EQ(status, data::FatalExitStatus);
    }

    // A start of the real program that is refused and leaves every file
    // below the data directory as it was.
    void expectRefusedStart(const std::string& says)
    {
        const auto before = listing();
        startProgram();
        ASSERT_NO_FATAL_FAILURE(expectRefused(says));
        EXPECT_EQ(listing(), before) << "a refused start writes nothing";
    }
};

TEST_F(Takeover, AStationThatLoggedInBeforeRefusesWhereverTheRegisterWasMoved)
{
    ASSERT_NO_FATAL_FAILURE(siteInUse());
    removeSecurityFiles();
    for (const int levels : {1, 3}) {
        moveRegisterDown(levels);
        ASSERT_NO_FATAL_FAILURE(expectRefusedStart("not the ones this station used here before")) << levels;
        EXPECT_FALSE(fs::exists(data() + "/DsGd2.Tps")) << "no new store is made for a site the station knows";
    }
}

TEST_F(Takeover, AStationThatNeverLoggedInFindsTheRegisterBelowAndNamesIt)
{
    ASSERT_NO_FATAL_FAILURE(siteInUse());
    removeSecurityFiles();
    testsupport::WindowsDirectory otherStation(home.file("win2"));
    fs::create_directories(home.file("win2"));
    for (const int levels : {1, 3}) {
        moveRegisterDown(levels);
        ASSERT_NO_FATAL_FAILURE(expectRefusedStart(registerFile)) << levels;
    }
}

TEST_F(Takeover, AStoreFromAnotherInstallationIsRefusedByAStationThatKnowsTheSite)
{
    ASSERT_NO_FATAL_FAILURE(siteInUse());
    // With the same owner passwords (the shipped ones) its files open here.
    ASSERT_NO_FATAL_FAILURE(replaceStoreWithAnotherInstallations("Other#2026x", Identity::Theirs));
    expectRefusedStart("not the ones this station used here before");
}

// As shipped, the owner passwords are the program's own, the same in every
// copy: a share writer with a copy of the program makes a store with a
// Supervisor of his own, keeps the site's identity table, and a station
// that knows the site lets him in. With the site's own owner passwords on
// its stations, the same store is refused, clearly, and nothing is written.
TEST_F(Takeover, AStoreMadeByAnotherCopyIsTakenOnlyWhileTheOwnerPasswordsAreTheShippedOnes)
{
    ASSERT_NO_FATAL_FAILURE(siteInUse());
    ASSERT_NO_FATAL_FAILURE(replaceStoreWithAnotherInstallations("Other#2026x", Identity::TheSites));
    startProgram();
    ASSERT_TRUE(user.hasWindow("User Login")) << (user.messageWaiting() ? user.message().text : "");
    auto w = user.window("User Login");
    w.type("?Login", "super");
    w.type("?Password", "Other#2026x");
    w.press("?Ok");
    EXPECT_TRUE(user.hasWindow("TARVEL")) << "the shipped owner passwords let the forged store in";
}

TEST_F(Takeover, AStoreMadeByAnotherCopyIsRefusedWhereTheSiteHasItsOwnOwnerPasswords)
{
    PUTINI("owners", "Security", "Site#Own#2026", "Tarvel.ini");
    ASSERT_NO_FATAL_FAILURE(siteInUse());
    ASSERT_NO_FATAL_FAILURE(replaceStoreWithAnotherInstallations("Other#2026x", Identity::TheSites));
    const auto before = listing();
    startProgram();
    EXPECT_FALSE(user.hasWindow("User Login"));
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_EQ(user.message().caption, "Owner Passwords");
    EXPECT_NE(answerMessage().find("[owners] do not open"), std::string::npos);
    EXPECT_EQ(status, data::FatalExitStatus);
    EXPECT_EQ(listing(), before);
}

TEST(RegistersOnDisk, ARegisterFileAnywhereBelowIsFoundAndNamed)
{
    testsupport::ScratchDir dir("tarvel-registers");
    const std::string d = dir.path();
    EXPECT_EQ(data::registerFileBelow(d), "");
    // The program's own files beside the register list are no register.
    std::ofstream(d + "/COMPANY.DAT") << "x";
    std::ofstream(d + "/Upg.Tps") << "x";
    std::ofstream(d + "/.tarvel.anchor") << "x";
    fs::create_directories(d + "/a/b/c");
    EXPECT_EQ(data::registerFileBelow(d), "");
    std::ofstream(d + "/a/b/c/Var_Writ.Dat") << "x";   // three levels down, any case
    EXPECT_EQ(data::registerFileBelow(d), d + "/a/b/c/Var_Writ.Dat");
    fs::remove(d + "/a/b/c/Var_Writ.Dat");
    std::ofstream(d + "/ass_mast.dat") << "x";   // a register's file moved up into the data directory
    EXPECT_EQ(data::registerFileBelow(d), d + "/ass_mast.dat");
    fs::remove(d + "/ass_mast.dat");

    // A link is judged by its own name and never followed.
    testsupport::ScratchDir outside("tarvel-outside");
    std::ofstream(outside.path() + "/CNTRL.DAT") << "x";
    fs::create_directory_symlink(outside.path(), d + "/a/linked");
    EXPECT_EQ(data::registerFileBelow(d), "");
    fs::create_symlink(outside.path() + "/CNTRL.DAT", d + "/a/cntrl.dat");
    EXPECT_EQ(data::registerFileBelow(d), d + "/a/cntrl.dat");
    fs::remove(d + "/a/cntrl.dat");

    // What cannot be read may hold one.
    if (::geteuid() != 0) {
        fs::permissions(d + "/a/b", fs::perms::none);
        EXPECT_EQ(data::registerFileBelow(d), d + "/a/b");
        fs::permissions(d + "/a/b", fs::perms::owner_all);
    }
}

TEST(RegistersOnDisk, ADirectoryWithARegisterFileCounts)
{
    testsupport::ScratchDir dir("tarvel-registers");
    const std::string d = dir.path();
    EXPECT_FALSE(data::registersOnDisk(d + "/missing"));
    EXPECT_FALSE(data::registersOnDisk(d));
    fs::create_directories(d + "/EMPTY");
    fs::create_directories(d + "/OTHER");
    std::ofstream(d + "/OTHER/notes.txt") << "x";
    std::ofstream(d + "/COMPANY.DAT") << "x";   // the list itself is no register
    EXPECT_FALSE(data::registersOnDisk(d));
    fs::create_directories(d + "/acme");
    std::ofstream(d + "/acme/ass_mast.dat") << "x";   // any case
    EXPECT_TRUE(data::registersOnDisk(d));
}

}  // namespace

// The owner passwords are each station's own settings. A site that set its
// own before its first start is opened only by stations that have them too:
// a station without them is told so, clearly, and nothing is written.
TEST_F(Takeover, AStationWithoutTheSitesOwnerPasswordsIsToldSoAndWritesNothing)
{
    PUTINI("owners", "Security", "Site#Own#2026", "Tarvel.ini");
    ASSERT_NO_FATAL_FAILURE(siteInUse());
    testsupport::WindowsDirectory otherStation(home.file("win2"));
    fs::create_directories(home.file("win2"));
    const auto before = listing();
    startProgram();
    EXPECT_FALSE(user.hasWindow("User Login"));
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_EQ(user.message().caption, "Owner Passwords");
    const std::string told = answerMessage();
    EXPECT_NE(told.find("The owner passwords in this station's Tarvel.ini [owners] do not open"), std::string::npos)
        << told;
    EXPECT_NE(told.find(data()), std::string::npos) << "names the file: " << told;
    EXPECT_FALSE(user.messageWaiting()) << "told once: " << user.message().text;
    EXPECT_EQ(status, data::FatalExitStatus);
    EXPECT_EQ(listing(), before) << "nothing is made again or repaired";

    // The same station with the site's owner passwords is let in.
    PUTINI("owners", "Security", "Site#Own#2026", "Tarvel.ini");
    startProgram();
    EXPECT_TRUE(user.hasWindow("User Login")) << (user.messageWaiting() ? user.message().text : "");
}

namespace {

// A site made under its own six owner passwords, with a register whose
// files its station made: ACME's password file and asset file.
struct SiteOwnerPasswords : Takeover {
    static constexpr const char* Keys[] = {"AssetMaster", "Password", "Version", "Upg2", "Security", "LoggedIn"};
    static std::string sitesOwner(const std::string& key) { return "Site#" + key + "#2026"; }

    // Tarvel.ini [owners] of the station now in use: the site's six, but
    // `other` set to something else ("" : all six the site's; nullptr: no
    // [owners] at all, the program's own).
    static void ownersOfThisStation(const char* other)
    {
        if (!other) return;
        for (const char* key : Keys)
            PUTINI("owners", key, std::string(other) == key ? "Another#One" : sitesOwner(key), "Tarvel.ini");
    }

    std::string registerDirectory() const { return data() + "/ACME"; }

    void typeLogin()
    {
        ASSERT_TRUE(user.hasWindow("User Login")) << (user.messageWaiting() ? user.message().text : "");
        auto w = user.window("User Login");
        w.type("?Login", "super");
        w.type("?Password", "Walk#2026x");
        w.press("?Ok");
    }
    void login()
    {
        ASSERT_NO_FATAL_FAILURE(typeLogin());
        ASSERT_TRUE(user.hasWindow("TARVEL"))
            << (user.messageWaiting() ? user.message().text : "") << ::testing::PrintToString(user.titles());
    }
    void openAcme() { openRegister("ACME"); }
    void openRegister(const std::string& code)
    {
        frame().menu("?OpenAssetRegister");
        ASSERT_TRUE(user.hasWindow("Open an Asset Register")) << ::testing::PrintToString(user.titles());
        auto browse = user.window("Open an Asset Register");
        const std::vector<std::string> rows = browse.rows("?Browse:1");
        int row = 0;
        for (std::size_t i = 0; i < rows.size() && row == 0; ++i)
            if (rows[i].find(code) != std::string::npos) row = int(i) + 1;
        ASSERT_NE(row, 0) << code << " in " << ::testing::PrintToString(rows);
        browse.pickRow("?Browse:1", row);
        browse.press("?Select");
    }
    void browseAssets()
    {
        frame().activate();
        frame().menu("?BrowseAssets");
    }
    void enterSecurity()
    {
        ASSERT_TRUE(user.hasWindow("Security")) << (user.messageWaiting() ? user.message().text : "");
        user.window("Security").press("?OkButton");
        user.run();
    }

    // The site's first station: the Supervisor, the register ACME made and
    // opened, its assets browsed (which makes its asset file).
    void makeSite()
    {
        ownersOfThisStation("");
        startProgram();
        makeSupervisor("Walk#2026x");
        ASSERT_TRUE(user.hasWindow("TARVEL"));
        ASSERT_NO_FATAL_FAILURE(makeRegister("ACME", "Acme Ltd"));
    }

    // A second register, BETA, made and opened on the site's first station
    // as ACME was: its password and asset files under the site's own.
    void addBeta()
    {
        ownersOfThisStation("");
        clearRegister();
        startProgram();
        ASSERT_NO_FATAL_FAILURE(login());
        ASSERT_NO_FATAL_FAILURE(makeRegister("BETA", "Beta Ltd"));
    }

    // A register made and opened by the logged-in station, its assets
    // browsed (which makes its asset file); then the program is left.
    void makeRegister(const std::string& code, const std::string& name)
    {
        ASSERT_NO_FATAL_FAILURE(createRegister(code, name));
        ASSERT_NO_FATAL_FAILURE(openRegister(code));
        ASSERT_NO_FATAL_FAILURE(enterSecurity());
        ASSERT_EQ(model::GLO_RegisterName, code) << ::testing::PrintToString(user.titles());
        browseAssets();
        ASSERT_FALSE(user.messageWaiting()) << user.message().text;
        leaveMain();
        ASSERT_TRUE(fs::exists(data() + "/" + code + "/ASS_MAST.DAT"));
        ASSERT_TRUE(fs::exists(data() + "/" + code + "/@VTR686P.VTO"));
    }

    // The next station of the site, a Windows directory of its own (in use
    // while the answer lives), holding another value of `other` ("": none);
    // ACME's asset file's salt, the first 16 bytes its key is derived from,
    // overwritten first when asked.
    std::unique_ptr<testsupport::WindowsDirectory> nextStation(const char* other, bool damageAcmesSalt)
    {
        const std::string windows = home.file("station" + std::to_string(++stations));
        fs::create_directories(windows);
        auto station = std::make_unique<testsupport::WindowsDirectory>(windows);
        ownersOfThisStation(other);
        if (damageAcmesSalt) {
            std::fstream io(registerDirectory() + "/ASS_MAST.DAT", std::ios::binary | std::ios::in | std::ios::out);
            io.write("sixteen bytes!!!", 16);
        }
        clearRegister();
        return station;
    }
    int stations = 0;

    // The running users' entries this process left in the security store.
    std::vector<std::string> ownRunningEntries() const
    {
        std::vector<std::string> left;
        const std::string own = "-" + std::to_string(::getpid()) + ".usr";
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(data() + "/DsGd2.Run", ec)) {
            const std::string name = e.path().filename().string();
            if (name.size() >= own.size() && name.compare(name.size() - own.size(), own.size(), own) == 0)
                left.push_back(name);
        }
        return left;
    }

    // Answers every box until the program ends: each as "caption: text".
    std::vector<std::string> answerAllUntilTheEnd()
    {
        std::vector<std::string> told;
        while (user.messageWaiting() && status < 0 && told.size() < 10) {
            told.push_back(user.message().caption + ": " + user.message().text);
            status = answerEnds();
        }
        return told;
    }

    // Answers the waiting box; the status the program ended with (-1: it
    // did not end).
    int answerEnds()
    {
        try {
            user.answer(user.message().buttonValues().front());
            user.run();
        } catch (const ProgramEnded& e) {
            return e.status;
        }
        return status;
    }

    // A new run, a new process: logged in, ACME opened.
    void startOnAcme()
    {
        clearRegister();
        startProgram();
        ASSERT_NO_FATAL_FAILURE(login());
        ASSERT_NO_FATAL_FAILURE(openAcme());
        ASSERT_NO_FATAL_FAILURE(enterSecurity());
    }
    // The same, then Edit > Assets.
    void browseAcmesAssets()
    {
        ASSERT_NO_FATAL_FAILURE(startOnAcme());
        browseAssets();
    }
    // The same, then File > File Management: File Manager 2.
    void openFileManagerOnAcme()
    {
        ASSERT_NO_FATAL_FAILURE(startOnAcme());
        frame().menu("?FileManagement");
        ASSERT_TRUE(user.hasWindow("File Manager 2")) << ::testing::PrintToString(user.titles());
    }
    // The box waiting is the open routine's "File Access Error" with `text`,
    // and the program ends after it with the "Disk Error" halt.
    void expectFileAccessErrorThenTheHalt(const std::string& text)
    {
        ASSERT_TRUE(user.messageWaiting()) << ::testing::PrintToString(user.titles());
        EXPECT_EQ(user.message().caption, "File Access Error");
        EXPECT_EQ(user.message().text, text);
        const std::vector<std::string> told = answerAllUntilTheEnd();
        ASSERT_FALSE(told.empty());
        EXPECT_EQ(told.back(), "Halt: Disk Error") << ::testing::PrintToString(told);
        EXPECT_EQ(status, data::FatalExitStatus);
    }

    // A start that a key rebuild was asked for: the pass run to its end,
    // every box of it answered; their texts.
    std::vector<std::string> rebuildKeysAtStart()
    {
        PUTINI("setup", "BuildRequired", "1", data() + "/gardix.ini");
        startProgram();
        typeLogin();
        std::vector<std::string> told;
        EXPECT_TRUE(user.hasWindow("Processing Records")) << ::testing::PrintToString(user.titles());
        for (int ticks = 0; ticks < 100 && status < 0; ++ticks) {
            if (!user.messageWaiting()) {
                user.fireTimers();
                continue;
            }
            told.push_back(user.message().text);
            status = answerEnds();
        }
        return told;
    }

    // File Manager 2's row of `label` (from 1; 0: none).
    static int managerRow(platform::DriverWindow& manager, const std::string& label)
    {
        const std::vector<std::string> rows = manager.rows("?ListQueue");
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].find("|" + label + "|") != std::string::npos) return int(i) + 1;
        return 0;
    }
    // Runs the file manager's action to its end or to its first box.
    void finishManagerRun()
    {
        for (int i = 0; i < 100 && user.hasWindow("Progress...") && !user.messageWaiting(); ++i) user.fireTimers();
    }
    // Build of the marked rows (or the highlighted one): the one box it
    // shows, answered; the window and the program go on.
    std::string buildsOnlyBox(platform::DriverWindow& manager)
    {
        manager.press("?Build");
        finishManagerRun();
        if (!user.messageWaiting()) {
            ADD_FAILURE() << "no box";
            return {};
        }
        EXPECT_EQ(user.message().caption, "File Access Error");
        const std::string text = user.message().text;
        user.answer(Button::OK);
        user.run();
        finishManagerRun();
        EXPECT_FALSE(user.messageWaiting()) << user.message().caption << ": " << user.message().text;
        EXPECT_TRUE(user.hasWindow("File Manager 2"));
        EXPECT_EQ(status, -1) << "the program goes on";
        return text;
    }
};

// Whichever file a station meets first under owner passwords it does not
// hold, the first and only thing it shows is the owner passwords' box,
// naming that file; then the program ends, and nothing of the site was
// written: no conversion, repair, new store or structure-history record.
TEST_F(SiteOwnerPasswords, AStationWithoutOneOfThemIsToldOnceAtTheFirstFileItMeets)
{
    ASSERT_NO_FATAL_FAILURE(makeSite());
    enum class Met { AtStart, AtTheRegistersOpen, AtItsAssets, Nothing };
    struct Row {
        const char* other;    // the key this station holds another value of (nullptr: no [owners])
        Met met;
        const char* file;     // the file the box names
    } rows[] = {
        {nullptr, Met::AtStart, "Upg.Tps"},   // the program's own six: the structure history first
        {"Upg2", Met::AtStart, "Upg.Tps"},
        {"Security", Met::AtStart, "DsGd2.Tps"},
        {"Password", Met::AtTheRegistersOpen, "@VTR686P.VTO"},
        {"AssetMaster", Met::AtItsAssets, "ASS_MAST.DAT"},
        // Nothing of the site is kept under these two: the version file is
        // declared only, and the logged-in users are lock files.
        {"Version", Met::Nothing, ""},
        {"LoggedIn", Met::Nothing, ""},
    };
    int station = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.other ? r.other : "no [owners]");
        testsupport::WindowsDirectory otherStation(home.file("station" + std::to_string(++station)));
        fs::create_directories(home.file("station" + std::to_string(station)));
        ownersOfThisStation(r.other);
        const auto site = listing();
        const auto acme = listing(registerDirectory());
        clearRegister();   // a new process: no register open yet
        startProgram();
        if (r.met != Met::AtStart) {
            ASSERT_NO_FATAL_FAILURE(login());
            ASSERT_NO_FATAL_FAILURE(openAcme());
            if (r.met != Met::AtTheRegistersOpen) {
                ASSERT_NO_FATAL_FAILURE(enterSecurity());
            }
            if (r.met != Met::AtTheRegistersOpen) browseAssets();
        }
        if (r.met == Met::Nothing) {
            EXPECT_FALSE(user.messageWaiting()) << user.message().caption << ": " << user.message().text;
            EXPECT_EQ(model::GLO_RegisterName, "ACME");
            leaveMain();
            continue;
        }
        ASSERT_TRUE(user.messageWaiting()) << ::testing::PrintToString(user.titles());
        EXPECT_EQ(user.message().caption, "Owner Passwords") << user.message().text;
        const std::string told = user.message().text;
        EXPECT_NE(told.find("The owner passwords in this station's Tarvel.ini [owners] do not open"), std::string::npos)
            << told;
        EXPECT_NE(told.find(r.file), std::string::npos) << "names the file: " << told;
        EXPECT_EQ(answerEnds(), data::FatalExitStatus);
        EXPECT_FALSE(user.messageWaiting()) << "told once: " << user.message().text;
        if (r.met == Met::AtStart) {
            EXPECT_FALSE(user.hasWindow("User Login"));
            EXPECT_FALSE(user.hasWindow("TARVEL"));
            EXPECT_EQ(listing(), site) << "a refused start writes nothing";
        } else {
            // The login before it wrote its own records; the register is untouched.
            EXPECT_EQ(listing(registerDirectory()), acme) << "nothing of the register is written";
        }
        leaveMain();
    }
}

// A register file whose salt is damaged fails every page under the site's
// own password, as a file of other owner passwords does. Where the
// station's password opens another register's copy, it is the site's: the
// file gets the open routine's damage handling, naming it, never the owner
// box. Where no copy opens, the owner box names the file as it lies on disk
// and gives both causes and both ways out. Either way the program ends after
// a login, and its running user's entry goes with it.
TEST_F(SiteOwnerPasswords, ADamagedSaltIsDamageWhereAnotherRegistersCopyOpens)
{
    ASSERT_NO_FATAL_FAILURE(makeSite());
    ASSERT_NO_FATAL_FAILURE(addBeta());
    const std::string assets = registerDirectory() + "/ASS_MAST.DAT";
    struct Row {
        const char* other;   // the key this station holds another value of ("": none)
        bool damaged;        // ACME's asset file's salt overwritten
        std::string caption;
    } rows[] = {
        {"AssetMaster", false, "Owner Passwords"},
        {"", true, "File Access Error"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.damaged ? "a damaged salt" : "other owner passwords");
        const auto station = nextStation(r.other, r.damaged);
        startProgram();
        ASSERT_NO_FATAL_FAILURE(login());
        EXPECT_EQ(ownRunningEntries().size(), 1u) << "logged in";
        ASSERT_NO_FATAL_FAILURE(openAcme());
        ASSERT_NO_FATAL_FAILURE(enterSecurity());
        browseAssets();
        ASSERT_TRUE(user.messageWaiting()) << ::testing::PrintToString(user.titles());
        EXPECT_EQ(user.message().caption, r.caption) << user.message().text;
        const std::string first = user.message().text;
        if (r.damaged) {
            EXPECT_NE(first.find("ASS_MAST.DAT"), std::string::npos) << "names the file: " << first;
        } else {
            EXPECT_NE(first.find(" do not open " + assets + "."), std::string::npos)
                << "names the file as it is on disk: " << first;
            EXPECT_EQ(first.find('\\'), std::string::npos) << "one kind of separator: " << first;
            EXPECT_NE(first.find("Copy it from a station that uses this site"), std::string::npos) << first;
            EXPECT_NE(first.find("restore the file from a backup"), std::string::npos) << first;
        }
        const std::vector<std::string> told = answerAllUntilTheEnd();
        EXPECT_EQ(status, data::FatalExitStatus) << ::testing::PrintToString(told);
        for (const std::string& box : told) EXPECT_EQ(box.rfind("Owner Passwords", 0) == 0, !r.damaged) << box;
        EXPECT_TRUE(ownRunningEntries().empty()) << "the ended session's entry goes";
        leaveMain();
    }
}

// A key rebuild asked for at the start meets register files that do not
// open: under other owner passwords (every copy), or with a damaged salt
// while the other register's copy opens. Each is told in its own box as a
// file that does not open, the pass goes on with the other registers, the
// request is cleared, and the next start is a normal one.
TEST_F(SiteOwnerPasswords, AKeyRebuildReportsTheFilesThatDoNotOpenAndTheNextStartIsNormal)
{
    ASSERT_NO_FATAL_FAILURE(makeSite());
    ASSERT_NO_FATAL_FAILURE(addBeta());
    const std::string gardix = data() + "/gardix.ini";
    struct Row {
        const char* other;
        bool damaged;                     // ACME's asset file's salt overwritten
        std::vector<std::string> told;    // the pass's boxes of files that do not open
    };
    // Each box names the file on disk and its register.
    const auto assetsOf = [&](const std::string& code) {
        return "|File: " + data() + "/" + code + "/ASS_MAST.DAT (register " + code + ")";
    };
    const Row rows[] = {
        {"AssetMaster", false,
         {"Could not Open AssetMaster :47 " + data::everyPageFailsHereText() + assetsOf("ACME"),
          "Could not Open AssetMaster :47 " + data::everyPageFailsHereText() + assetsOf("BETA")}},
        {"", true, {"Could not Open AssetMaster :36 " + data::everyPageFailsHereText() + assetsOf("ACME")}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.damaged ? "a damaged salt" : "other owner passwords");
        const auto station = nextStation(r.other, r.damaged);
        const std::vector<std::string> told = rebuildKeysAtStart();
        ASSERT_FALSE(told.empty());
        EXPECT_EQ(told.back(), data::KeyRebuildFailedText);
        std::vector<std::string> notOpened;
        for (const std::string& text : told)
            if (text.rfind("Could not Open", 0) == 0) notOpened.push_back(text);
        EXPECT_EQ(notOpened, r.told) << ::testing::PrintToString(told);
        EXPECT_EQ(status, data::FatalExitStatus);
        EXPECT_EQ(GETINI("setup", "BuildRequired", "?", gardix), "0");

        startProgram();
        ASSERT_NO_FATAL_FAILURE(login());
        EXPECT_FALSE(user.hasWindow("Processing Records"));
        EXPECT_FALSE(user.messageWaiting()) << user.message().caption << ": " << user.message().text;
        leaveMain();
    }
}

// The File Manager's refresh of a file under other owner passwords: its
// row says so, the other rows are refreshed, and the window stays; a build
// of it is told as a file that does not open, and the window stays.
TEST_F(SiteOwnerPasswords, TheFileManagerShowsAFileOfOtherOwnerPasswordsInItsRowAndStays)
{
    ASSERT_NO_FATAL_FAILURE(makeSite());
    const auto station = nextStation("AssetMaster", false);
    ASSERT_NO_FATAL_FAILURE(openFileManagerOnAcme());
    auto manager = user.window("File Manager 2");
    auto rowOf = [&](const std::string& label) { return managerRow(manager, label); };
    manager.press("?tagall");
    manager.press("?Info");
    finishManagerRun();
    EXPECT_FALSE(user.messageWaiting()) << user.message().caption << ": " << user.message().text;
    ASSERT_FALSE(user.hasWindow("Progress..."));
    const std::vector<std::string> rows = manager.rows("?ListQueue");
    ASSERT_NE(rowOf("AssetMaster"), 0);
    EXPECT_EQ(rows[std::size_t(rowOf("AssetMaster") - 1)],
              "1|AssetMaster|?|Error 47 : " + data::everyPageFailsHereText());
    const std::string password = rows[std::size_t(rowOf("Password") - 1)];
    EXPECT_EQ(password.find("|?|"), std::string::npos) << "the run went on: " << password;

    manager.press("?Untagall");
    manager.pickRow("?ListQueue", rowOf("AssetMaster"));
    manager.press("?Untagall");
    const std::string told = buildsOnlyBox(manager);
    EXPECT_NE(told.find(data::everyPageFailsHereText()), std::string::npos) << told;
    manager.press("?Done");
    leaveMain();
}

// A site whose files lie under two owner passwords: ACME's asset file made
// under the site's first ones, BETA's under those this station holds now
// (files made before a site set its [owners] stay under the shipped ones).
// ACME's every page fails under this station's, while BETA's copy opens:
// in the work, the key rebuild and File Manager 2 alike, what is told
// names both causes (other owner passwords, damage) and both ways out
// ([owners], a backup), with the file as it lies on disk; the program ends
// only in the work, where damage ends it too.
TEST_F(SiteOwnerPasswords, ASiteWithFilesUnderTwoOwnerPasswordsIsToldBothCausesWhereverItMeetsThem)
{
    ASSERT_NO_FATAL_FAILURE(makeSite());
    const auto station = nextStation("AssetMaster", false);
    startProgram();
    ASSERT_NO_FATAL_FAILURE(login());
    ASSERT_NO_FATAL_FAILURE(makeRegister("BETA", "Beta Ltd"));
    const std::string bothCauses = data::everyPageFailsHereText();
    const std::string assets = registerDirectory() + "/ASS_MAST.DAT";

    // The work: Edit > Assets on ACME.
    ASSERT_NO_FATAL_FAILURE(browseAcmesAssets());
    expectFileAccessErrorThenTheHalt("File (" + assets + ") could not be opened.  Error: " + bothCauses + " (36).");
    leaveMain();

    // The key rebuild: told among the files that do not open; it goes on.
    clearRegister();
    const std::vector<std::string> told = rebuildKeysAtStart();
    ASSERT_FALSE(told.empty());
    EXPECT_NE(std::find(told.begin(), told.end(),
                        "Could not Open AssetMaster :36 " + bothCauses + "|File: " + assets + " (register ACME)"),
              told.end())
        << ::testing::PrintToString(told);
    EXPECT_EQ(told.back(), data::KeyRebuildFailedText);
    leaveMain();

    // File Manager 2 over ACME: Info's row and Build's box; the window stays.
    ASSERT_NO_FATAL_FAILURE(openFileManagerOnAcme());
    auto manager = user.window("File Manager 2");
    const int row = managerRow(manager, "AssetMaster");
    ASSERT_NE(row, 0);
    manager.pickRow("?ListQueue", row);
    manager.press("?Info");
    finishManagerRun();
    EXPECT_FALSE(user.messageWaiting()) << user.message().caption << ": " << user.message().text;
    EXPECT_EQ(manager.rows("?ListQueue")[std::size_t(row - 1)], "1|AssetMaster|?|Error 36 : " + bothCauses);
    const std::string built = buildsOnlyBox(manager);   // the row still marked
    EXPECT_NE(built.find("An error occured trying to open the file : Error " + bothCauses), std::string::npos)
        << built;
    EXPECT_NE(built.find("|File: " + assets + " (register ACME)"), std::string::npos) << built;
    manager.press("?Done");
    leaveMain();
}

// A named pipe put in place of a register's asset file by a writer of the
// share: Edit > Assets tells what is there, by its path on disk, and the
// program ends as for a file that cannot be opened; nothing waits on the
// pipe, so nothing freezes.
TEST_F(SiteOwnerPasswords, ANamedPipeInPlaceOfTheAssetFileIsToldAndFreezesNothing)
{
    ASSERT_NO_FATAL_FAILURE(makeSite());
    const std::string assets = registerDirectory() + "/ASS_MAST.DAT";
    fs::remove(assets);
    testsupport::WatchedPipe pipe(assets);
    ASSERT_TRUE(pipe.made());
    ASSERT_NO_FATAL_FAILURE(browseAcmesAssets());
    expectFileAccessErrorThenTheHalt("File (" + assets + ") could not be opened.  Error: " + assets +
                                     " is a named pipe, not a file: it is not opened (5).");
    EXPECT_FALSE(pipe.opened()) << "nothing opened the pipe";
    EXPECT_TRUE(fs::is_fifo(assets));
    leaveMain();
}

// The data directory's structure history with its salt overwritten fails
// every page under the site's owner password, as a history of other owner
// passwords would; the register's own structure history opens under it, so
// it is damage: the station is not shut out at its start (the user logs in
// and works), and the history is left as it was.
TEST_F(SiteOwnerPasswords, ADamagedSaltInTheDataDirectorysStructureHistoryLocksNobodyOut)
{
    ASSERT_NO_FATAL_FAILURE(makeSite());
    const std::string history = data() + "/Upg.Tps~Upg2";
    ASSERT_TRUE(fs::exists(registerDirectory() + "/Upg.Tps~Upg2")) << "the register's own history";
    {
        std::fstream io(history, std::ios::binary | std::ios::in | std::ios::out);
        io.write("sixteen bytes!!!", 16);
    }
    const std::string before = testsupport::readBytes(history);
    const auto station = nextStation("", false);
    startProgram();
    std::vector<std::string> told;
    while (user.messageWaiting() && status < 0 && told.size() < 40) {
        told.push_back(user.message().caption + ": " + user.message().text);
        user.answer(user.message().buttonValues().back());   // Ignore a stop box
        user.run();
    }
    for (const std::string& box : told) EXPECT_EQ(box.rfind("Owner Passwords", 0), std::string::npos) << box;
    for (const std::string& box : told) EXPECT_NE(box.find(" Name:" + history), std::string::npos) << box;
    ASSERT_NO_FATAL_FAILURE(login()) << ::testing::PrintToString(told);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(testsupport::readBytes(history), before) << "left as it was";
    leaveMain();
}

}  // namespace
