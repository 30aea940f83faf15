// The first hour of a site through the real start-up and the real login:
// the first Supervisor is offered only while the site is new (nobody may
// log in, no register on disk), a cancelled first start is offered again,
// a site whose security files went missing refuses to start with a failure
// status, and three failed logins say why the program closes.
#include "shell/program_start.h"

#include "data/program_halt.h"
#include "data/registers_on_disk.h"
#include "security/login_windows.h"
#include "security/security_files.h"
#include "tests/support/main_program.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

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
