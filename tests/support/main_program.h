// The program as a user starts it, headless: a scratch home holding the
// Windows directory ("win"), the data directory (under "xdg") and a
// register directory ("reg"), a runtime with a driver acting as the user,
// and the register globals cleared before and after. startLoggedIn() runs
// ProgramStart into Main with a login that answers 1 (or the one given);
// registerList() reads the register list as it is stored; tear-down leaves
// Main (answering what is still waiting) and ends the security session.
#pragma once

#include "model/company.h"
#include "model/globals.h"
#include "platform/files/keyed_file.h"
#include "platform/values/errors.h"
#include "platform/values/text.h"
#include "platform/system/paths.h"
#include "platform/windows/headless_driver.h"
#include "platform/windows/message_box.h"
#include "security/security_files.h"
#include "shell/main_frame.h"
#include "shell/program_start.h"
#include "tests/support/logged_in_main.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testsupport {

struct MainProgram : ::testing::Test {
    ScratchDir home;
    WindowsDirectory windir;
    platform::HeadlessDisplay display;
    platform::Runtime runtime{display};
    platform::Driver user{runtime, display};
    std::string startDirectory = platform::PATH();

    explicit MainProgram(std::string_view prefix) : home(prefix), windir(home.file("win")) {}

    void SetUp() override
    {
        std::filesystem::create_directories(home.file("win"));
        ::setenv("XDG_DATA_HOME", home.file("xdg").c_str(), 1);
        clearRegister();
    }
    void TearDown() override
    {
        leaveMain();
        shell::setMainProcedure(nullptr);
        shell::setMainSecurity({});
        security::resetSecurityState();
        platform::SETPATH(startDirectory);
        ::unsetenv("XDG_DATA_HOME");
        clearRegister();
    }
    static void clearRegister()
    {
        model::GLO_RegisterOpen.clear();
        model::GLO_RegisterName.clear();
        model::GLO_RegisterPath.clear();
    }
    // The data directory the program makes (XDG_DATA_HOME's tarvel).
    std::string dataDirectory() const { return home.file("xdg") + "/tarvel"; }
    // The codes in the register list, sorted.
    std::vector<std::string> registerList()
    {
        std::vector<std::string> rows;
        platform::KeyedFile& file = model::Company();
        const std::string saved = platform::PATH();
        platform::SETPATH(dataDirectory());
        file.OPEN(platform::AccessMode::ReadOnly | platform::AccessMode::DenyNone);
        file.SET();
        for (file.NEXT(); platform::ERRORCODE() == 0; file.NEXT())
            rows.push_back(platform::CLIP(std::string(file.record())));
        file.CLOSE();
        platform::SETPATH(saved);
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    // Main's frame, whatever register its title names.
    platform::DriverWindow frame()
    {
        for (const std::string& t : user.titles())
            if (t.rfind("TARVEL", 0) == 0) return user.window(t);
        return user.window("TARVEL");
    }
    // Main started through ProgramStart with `security`'s login (by
    // default one that answers 1).
    void startLoggedIn(shell::MainSecurity security = loggedInMain())
    {
        shell::setMainSecurity(std::move(security));
        shell::setMainProcedure([] { shell::Main(); });
        runtime.START(shell::ProgramStart);
        user.run();
        ASSERT_TRUE(user.hasWindow("TARVEL"));
    }
    // Main with a register taken as open: its files in the scratch home's
    // "reg" directory, its title naming `name`. The test fills the files.
    platform::DriverWindow startWithScratchRegister(const std::string& name = "DEMO")
    {
        std::filesystem::create_directories(home.file("reg"));
        model::GLO_RegisterPath = home.file("reg");
        startLoggedIn();
        model::GLO_RegisterOpen = "Y";
        model::GLO_RegisterName = name;
        auto main = frame();
        main.activate();
        return frame();
    }
    // A new register made through Main's menu as a user makes one: its
    // code, the default date as offered, the company settings it insists on.
    void createRegister(const std::string& code, const std::string& companyName, const std::string& yearEnd = "")
    {
        frame().menu("?CreateAssetRegister");
        auto form = user.window("Create an Asset Register");
        form.type("?COM:COMPANY", code);
        form.press("?OK");
        ASSERT_TRUE(user.hasWindow("Set Default Date")) << ::testing::PrintToString(user.titles());
        user.window("Set Default Date").press("?Button2");
        completeSettings(companyName, yearEnd);
    }
    // Fills in the company settings form that insists on being completed.
    void completeSettings(const std::string& name, const std::string& yearEnd = "")
    {
        ASSERT_TRUE(user.hasWindow("Company Settings Will Be Added")) << ::testing::PrintToString(user.titles());
        auto form = user.window("Company Settings Will Be Added");
        form.type("?CNT:COY_NAME", name);
        if (!yearEnd.empty()) form.type("?CNT:YEAR_END", yearEnd);
        form.pickTab("?CurrentTab", 2);
        form.type("?CNT:TAX_RATE", "28");
        form.press("?OK");
        for (int i = 0; i < 4 && !user.hasWindow("TARVEL"); ++i) user.fireTimers();
        for (int i = 0; i < 4; ++i) user.fireTimers();
    }
    // Runs `code` on a logical thread of its own until it ends.
    void onThread(std::function<void()> code)
    {
        runtime.START(std::move(code));
        user.run();
    }
    // Starts `procedure` on a thread of its own with the request it is
    // called with.
    void startWith(int request, std::function<void()> procedure)
    {
        onThread([request, procedure] {
            model::GLO_Request = request;
            procedure();
        });
    }
    // Closes every window but Main's, the latest first, answering what asks.
    void closeAllButMain()
    {
        for (int i = 0; i < 20; ++i) {
            while (user.messageWaiting()) user.answer(user.message().buttonValues().back());
            std::string last;
            for (const std::string& t : user.titles())
                if (t.rfind("TARVEL", 0) != 0) last = t;
            if (last.empty()) return;
            user.window(last).close();
        }
        FAIL() << "windows left open: " << ::testing::PrintToString(user.titles());
    }
    void leaveMain()
    {
        while (user.messageWaiting()) user.answer(platform::Button::OK);
        bool open = false;
        for (const std::string& t : user.titles()) open = open || t.rfind("TARVEL", 0) == 0;
        if (!open) return;
        frame().menu("?Exit");
        if (user.hasWindow("")) user.window("").press("?Accept");
    }
};

}  // namespace testsupport
