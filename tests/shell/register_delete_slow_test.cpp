// File > Delete Asset Register while another station has the register
// open: this process is station 1, logged in as the Supervisor, with Main
// driven by its Driver; station 2 is a forked child running the same
// program code headless, logged in as a clerk, driven through its own
// Main. Station 2 opens the register and stays idle on Main, holding none
// of its files: station 1's delete is refused, naming the clerk and the
// station, before its password and confirmations, and again when station
// 2 opened the register during the confirmations; every file stays as it
// was. Once station 2 closed the register (still logged in), the delete
// goes through.
#include "security/logged_in.h"
#include "security/sessions.h"
#include "security/users.h"
#include "tests/support/file_bytes.h"
#include "tests/support/main_program.h"
#include "tests/support/operator_number.h"
#include "tests/support/other_station.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Main's login as the program's own does it, without its window: the
// session completed and announced among the running copies.
shell::MainSecurity loggedInAs(std::function<long(long app)> user)
{
    shell::MainSecurity s;
    s.login = [user](const std::string& area) {
        const long app = security::ds_AppNumberFromName(area);
        const long op = user(app);
        if (!security::completeLogin(app, op, 0)) return 0L;
        security::announceSession(app);
        return app;
    };
    s.logout = [](long app) {
        security::ds_Logout(app);
        security::withdrawSession();
    };
    s.userCount = [] { return 0; };
    return s;
}

struct DeleteUnderAStation : testsupport::MainProgram {
    DeleteUnderAStation() : MainProgram("tarvel-delete-station") {}

    std::unique_ptr<testsupport::OtherStation> other;
    long clerk = 0;

    void SetUp() override
    {
        MainProgram::SetUp();
        other = std::make_unique<testsupport::OtherStation>([this](const std::string& step) { return stationTwo(step); },
                                                            [this] { leaveMain(); });
        ASSERT_TRUE(other->started());
        // The site's first login makes its Supervisor, who adds the clerk.
        startLoggedIn(loggedInAs([this](long app) {
            EXPECT_EQ(security::ds_InsertFirstUser("TARVEL | Main", "Bea", "Boss", "boss", 0), 0);
            const long boss = testsupport::operatorNumber(app, "boss");
            EXPECT_TRUE(security::completeLogin(app, boss, 0));
            EXPECT_EQ(security::ds_InsertUserEx("First", "Clerk", "clerk", app, 1, 0, security::Level::Operator, 0), 0);
            clerk = testsupport::operatorNumber(app, "clerk");
            return boss;
        }));
        ASSERT_NE(clerk, 0);
        createRegister("WALK", "Walk Ltd");
    }
    void TearDown() override
    {
        if (other) other->end();
        other.reset();
        MainProgram::TearDown();
    }

    std::string ask(const std::string& step) { return other->ask(step); }

    // ---- station 2 -----------------------------------------------------

    std::string stationTwo(const std::string& step)
    {
        // "login <operator>": the program started, logged in as that user.
        if (step.rfind("login ", 0) == 0) {
            const long op = std::stol(step.substr(6));
            startLoggedIn(loggedInAs([op](long) { return op; }));
            return user.hasWindow("TARVEL") ? "in" : "no Main";
        }
        if (step == "open") {
            frame().menu("?OpenAssetRegister");
            if (!user.hasWindow("Open an Asset Register")) return "no picker";
            auto browse = user.window("Open an Asset Register");
            browse.pickRow("?Browse:1", 2);   // demo, WALK
            browse.press("?Select");
            if (!user.hasWindow("Security")) return "no password window";
            user.window("Security").press("?OkButton");
            user.run();
            frame().activate();
            return model::GLO_RegisterName == "WALK" ? "open" : "not open";
        }
        if (step == "close") {
            frame().menu("?CloseAssetRegister");
            user.run();
            return model::GLO_RegisterOpen == "Y" ? "still open" : "closed";
        }
        return "unknown step " + step;
    }

    // ---- station 1 -----------------------------------------------------

    // Every file of the register with its bytes.
    std::map<std::string, std::string> registerFiles()
    {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::directory_iterator(dataDirectory() + "/WALK"))
            files[e.path().filename().string()] = testsupport::readBytes(e.path());
        return files;
    }
    // File > Delete Asset Register on WALK, up to its first message.
    void startDelete()
    {
        frame().menu("?DeleteAssetRegister");
        ASSERT_TRUE(user.hasWindow("Delete an Asset Register")) << ::testing::PrintToString(user.titles());
        auto browse = user.window("Delete an Asset Register");
        browse.pickRow("?Browse:1", 2);
        browse.press("?Select");
    }
    void enterPassword()
    {
        ASSERT_TRUE(user.hasWindow("Security")) << ::testing::PrintToString(user.titles());
        user.window("Security").press("?OkButton");
    }
    std::string answer(int button)
    {
        EXPECT_TRUE(user.messageWaiting());
        if (!user.messageWaiting()) return {};
        const std::string text = user.message().text;
        user.answer(button);
        return text;
    }
};

TEST_F(DeleteUnderAStation, RefusedNamingTheStationWhileItHasTheRegisterOpenDoneOnceItClosedIt)
{
    ASSERT_EQ(ask("login " + std::to_string(clerk)), "in");
    ASSERT_EQ(ask("open"), "open");
    const std::map<std::string, std::string> before = registerFiles();
    ASSERT_TRUE(before.count("CNTRL.DAT"));
    // The refusal waiting, answered: said once, and nothing changed.
    const auto refused = [&] {
        EXPECT_EQ(answer(Button::OK), "The asset register WALK cannot be deleted: it is in use by First Clerk at "
                                      "station " + security::stationName() + ".|Nothing was deleted.");
        user.run();
        EXPECT_FALSE(user.messageWaiting()) << user.message().text;
        EXPECT_EQ(registerFiles(), before);
        EXPECT_EQ(registerList(), (std::vector<std::string>{"WALK", "demo"}));
    };

    // Idle on Main, station 2 holds none of the files: refused all the
    // same, before the password and the confirmations.
    startDelete();
    EXPECT_FALSE(user.hasWindow("Security")) << "no password asked";
    refused();

    // Station 2 closes the register, and opens it again while station 1
    // confirms: the delete finds it once it holds the files, and nothing
    // goes.
    ASSERT_EQ(ask("close"), "closed");
    startDelete();
    enterPassword();
    ASSERT_TRUE(user.messageWaiting()) << "the first confirmation";
    ASSERT_EQ(ask("open"), "open");
    EXPECT_EQ(user.message().caption, "ADMINISTRATOR");
    user.answer(Button::Yes);
    EXPECT_EQ(answer(Button::Yes), "You are about to delete an Asset Register.|Are you sure you want to do this ?");
    refused();

    // Logged in with no register open, station 2 stops nothing.
    ASSERT_EQ(ask("close"), "closed");
    startDelete();
    enterPassword();
    user.answer(Button::Yes);
    user.answer(Button::Yes);
    user.run();
    EXPECT_FALSE(user.messageWaiting()) << user.message().text;
    EXPECT_FALSE(fs::exists(dataDirectory() + "/WALK"));
    EXPECT_EQ(registerList(), std::vector<std::string>{"demo"});
}

}  // namespace
