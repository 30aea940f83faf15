// Main on the Qt back end offscreen, logged in, with a register taken as
// open in a scratch home ("reg"), for the tests of windows reached from
// Main's menu in the Qt program. start() runs ProgramStart into Main,
// fills the register on a thread of its own and lets Main take the open
// register's menus; tear-down clears what start() set.
#pragma once

#include "tests/support/logged_in_main.h"
#include "tests/support/qt_screens.h"
#include "tests/support/scratch_dir.h"

#include "model/globals.h"
#include "platform/windows/threads.h"
#include "platform/windows/window.h"
#include "platform/windows/window_input.h"
#include "security/security_files.h"
#include "shell/main_frame.h"
#include "shell/program_start.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string_view>

namespace testsupport {

struct MainOnQt : ::testing::Test, QtScreens {
    ScratchDir home;
    WindowsDirectory windir;
    platform::Window* frame = nullptr;

    explicit MainOnQt(std::string_view prefix) : home(prefix), windir(home.file("win")) {}

    // Main started, the register "DEMO" taken as open and filled by `fill`.
    void start(const std::function<void()>& fill)
    {
        std::filesystem::create_directories(home.file("win"));
        std::filesystem::create_directories(home.file("reg"));
        ::setenv("XDG_DATA_HOME", home.file("xdg").c_str(), 1);
        model::GLO_RegisterPath = home.file("reg");
        shell::setMainSecurity(loggedInMain());
        shell::setMainProcedure(shell::Main);
        runtime.START(shell::ProgramStart);
        settle(40);
        for (platform::Window* w : runtime.openWindows())
            if (w->data().title.starts_with("TARVEL")) frame = w;
        ASSERT_NE(frame, nullptr);
        model::GLO_RegisterOpen = "Y";
        model::GLO_RegisterName = "DEMO";
        runtime.START(fill);
        settle(40);
    }
    // Main hears of the open register as it gains the focus: its menus follow.
    void registerShown()
    {
        platform::WindowInput(*frame).raise(platform::Event::GainFocus);
        settle(40);
    }
    // The item of Main's real menu bar whose text (without its '&') is
    // `text`; nullptr when there is none.
    QAction* menuItem(const QString& text) const
    {
        auto* main = qobject_cast<QMainWindow*>(display.widgetOf(*frame));
        if (!main) return nullptr;
        for (QAction* menu : main->menuBar()->actions())
            if (menu->menu())
                for (QAction* a : menu->menu()->actions())
                    if (a->text().remove(QLatin1Char('&')) == text) return a;
        return nullptr;
    }
    void TearDown() override
    {
        shell::setMainProcedure(nullptr);
        shell::setMainSecurity({});
        security::resetSecurityState();
        ::unsetenv("XDG_DATA_HOME");
        model::GLO_RegisterOpen.clear();
        model::GLO_RegisterName.clear();
        model::GLO_RegisterPath.clear();
    }
};

}  // namespace testsupport
