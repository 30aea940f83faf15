// Two stations logged in to one site: this process is station 1, logged in
// as the Supervisor, with Main driven by its Driver; station 2 is a forked
// child running the same program code headless, logged in as a clerk once
// asked ("login <operator>"), driven through its own Main. Both are
// announced among the running copies as the program announces them, so
// each knows which register the other has open. The site's register WALK
// is made through station 1's menu.
//
// Station 2's steps: "login <operator>", "open" (WALK, through the menu and
// the password window), "close", "to password" (File > Open up to WALK's
// password window; "to password <row>" for another row of the list: demo,
// WALK, ...), "give up" (that password window cancelled), "company" (the
// open register's company name, read from it); a fixture adds its own in
// moreSteps().
#pragma once

#include "data/file_use.h"
#include "model/control.h"
#include "model/record_buffer.h"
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
#include <string_view>

namespace testsupport {

// Main's login as the program's own does it, without its window: the
// session completed and announced among the running copies.
inline shell::MainSecurity loggedInAs(std::function<long(long app)> user)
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

struct LoggedInStations : MainProgram {
    explicit LoggedInStations(std::string_view prefix, std::string yearEnd = {})
        : MainProgram(prefix), yearEnd_(std::move(yearEnd))
    {
    }

    std::unique_ptr<OtherStation> other;
    long clerk = 0;

    void SetUp() override
    {
        MainProgram::SetUp();
        other = std::make_unique<OtherStation>([this](const std::string& step) { return stationTwo(step); },
                                               [this] { leaveMain(); });
        ASSERT_TRUE(other->started());
        // The site's first login makes its Supervisor, who adds the clerk.
        startLoggedIn(loggedInAs([this](long app) {
            EXPECT_EQ(security::ds_InsertFirstUser("TARVEL | Main", "Bea", "Boss", "boss", 0), 0);
            const long boss = operatorNumber(app, "boss");
            EXPECT_TRUE(security::completeLogin(app, boss, 0));
            EXPECT_EQ(security::ds_InsertUserEx("First", "Clerk", "clerk", app, 1, 0, security::Level::Operator, 0), 0);
            clerk = operatorNumber(app, "clerk");
            return boss;
        }));
        ASSERT_NE(clerk, 0);
        createRegister("WALK", "Walk Ltd", yearEnd_);
    }
    void TearDown() override
    {
        if (other) other->end();
        other.reset();
        MainProgram::TearDown();
    }

    std::string ask(const std::string& step) { return other->ask(step); }

    // How station 2 names the clerk in a refusal.
    static std::string clerkAtStation() { return "First Clerk at station " + security::stationName(); }

    // ---- station 2 -----------------------------------------------------

    // WALK opened through the menu, as a user opens it (row 2 of the list:
    // demo, WALK).
    void openWalk()
    {
        frame().menu("?OpenAssetRegister");
        if (!user.hasWindow("Open an Asset Register")) return;
        auto browse = user.window("Open an Asset Register");
        browse.pickRow("?Browse:1", 2);
        browse.press("?Select");
        if (!user.hasWindow("Security")) return;
        user.window("Security").press("?OkButton");
        user.run();
        frame().activate();
    }

    virtual std::string moreSteps(const std::string& step) { return "unknown step " + step; }

    std::string stationTwo(const std::string& step)
    {
        // "login <operator>": the program started, logged in as that user.
        if (step.rfind("login ", 0) == 0) {
            const long op = std::stol(step.substr(6));
            startLoggedIn(loggedInAs([op](long) { return op; }));
            return user.hasWindow("TARVEL") ? "in" : "no Main";
        }
        if (step == "open") {
            openWalk();
            return model::GLO_RegisterName == "WALK" ? "open" : "not open";
        }
        if (step == "close") {
            frame().menu("?CloseAssetRegister");
            user.run();
            return model::GLO_RegisterOpen == "Y" ? "still open" : "closed";
        }
        if (step.rfind("to password", 0) == 0) {
            frame().menu("?OpenAssetRegister");
            if (!user.hasWindow("Open an Asset Register")) return "no picker";
            auto browse = user.window("Open an Asset Register");
            browse.pickRow("?Browse:1", step == "to password" ? 2 : std::stoi(step.substr(12)));
            browse.press("?Select");
            return user.hasWindow("Security") ? "asked" : "no password window";
        }
        if (step == "give up") {
            user.window("Security").press("?CancelButton");
            user.run();
            return model::GLO_RegisterOpen == "Y" ? "in " + model::GLO_RegisterName : "given up";
        }
        if (step == "company") {
            std::string company;
            onThread([&] {
                data::FileUse control(model::Control());
                model::Control().SET();
                model::Control().NEXT();
                company = platform::ERRORCODE() == 0 ? platform::CLIP(std::string(model::CNT().COY_NAME()))
                                                     : "unread: " + platform::ERROR();
            });
            return company;
        }
        return moreSteps(step);
    }

    // ---- station 1 -----------------------------------------------------

    // Every file of the register (WALK unless named) with its bytes.
    std::map<std::string, std::string> registerFiles(const std::string& code = "WALK")
    {
        std::map<std::string, std::string> files;
        for (const auto& e : std::filesystem::directory_iterator(dataDirectory() + "/" + code))
            files[e.path().filename().string()] = readBytes(e.path());
        return files;
    }
    // The text of the message waiting, answered with `button`.
    std::string answer(int button)
    {
        EXPECT_TRUE(user.messageWaiting());
        if (!user.messageWaiting()) return {};
        const std::string text = user.message().text;
        user.answer(button);
        return text;
    }

private:
    std::string yearEnd_;
};

}  // namespace testsupport
