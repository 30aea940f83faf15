// The asset browse and form reached from Main's Edit menu in the Qt
// program, offscreen, saved as PNG screenshots in the build directory.
#include "tests/support/logged_in_main.h"
#include "tests/support/qt_screens.h"
#include "tests/support/scratch_dir.h"

#include "data/file_use.h"
#include "model/globals.h"
#include "model/record_buffer.h"
#include "platform/qt/qt_display.h"
#include "platform/windows/threads.h"
#include "platform/windows/window.h"
#include "platform/windows/window_input.h"
#include "security/security_files.h"
#include "shell/main_frame.h"
#include "shell/program_start.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <cstdlib>
#include <filesystem>

using namespace platform;

namespace {

// The browse and the form reached from Main's Edit menu in the Qt program.
TEST(AssetsFromMainQt, EditAssetsOpensTheBrowseAndItsForm)
{
    testsupport::qtApplication();
    testsupport::ScratchDir home{"tarvel-assets-main-qt"};
    std::filesystem::create_directories(home.file("win"));
    std::filesystem::create_directories(home.file("reg"));
    testsupport::WindowsDirectory windir{home.file("win")};
    ::setenv("XDG_DATA_HOME", home.file("xdg").c_str(), 1);
    model::GLO_RegisterPath = home.file("reg");
    qt::QtDisplay display;
    Runtime runtime{display};
    const auto settle = [&] { testsupport::settle(runtime, 40); };
    const auto titled = [&](const std::string& start) -> Window* {
        for (Window* w : runtime.openWindows())
            if (w->data().title.starts_with(start)) return w;
        return nullptr;
    };
    shell::setMainSecurity(testsupport::loggedInMain());
    shell::setMainProcedure(shell::Main);
    runtime.START(shell::ProgramStart);
    settle();
    Window* frame = titled("TARVEL");
    ASSERT_NE(frame, nullptr);
    model::GLO_RegisterOpen = "Y";
    model::GLO_RegisterName = "DEMO";
    runtime.START([] {
        data::FileUse groups(model::Group()), centres(model::CostCentre()), departments(model::Department());
        model::Group().CLEAR();
        model::GRP().GRP_CODE() = 1;
        model::GRP().GRP_DESC() = "Vehicles";
        model::Group().ADD();
        model::CostCentre().CLEAR();
        model::COS().CC_CODE() = 1;
        model::COS().CC_DESC() = "Head office";
        model::CostCentre().ADD();
        model::Department().CLEAR();
        model::DEP().DP_CODE() = 1;
        model::DEP().DP_DESC() = "Transport";
        model::Department().ADD();
    });
    settle();
    WindowInput(*frame).raise(Event::GainFocus);   // the menus follow the open register
    settle();

    WindowInput(*frame).press(frame->FEQ("?BrowseAssets"));
    settle();
    Window* browse = titled("Browse Assets");
    std::string open;
    for (Window* w : runtime.openWindows()) open += "[" + w->data().title + "]";
    ASSERT_NE(browse, nullptr) << open;
    WindowInput(*browse).press(browse->FEQ("?Insert"));
    settle();
    Window* form = titled("Adding an Asset");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(testsupport::saveScreenshot(display, *frame, TARVEL_TEST_BINARY_DIR "/asset_browse_in_main.png"), "");
    EXPECT_EQ(testsupport::saveScreenshot(display, *form, TARVEL_TEST_BINARY_DIR "/asset_form_from_main.png"), "");
    WindowInput(*form).press(form->FEQ("?Cancel"));
    settle();
    WindowInput(*browse).press(browse->FEQ("?Close"));
    settle();
    EXPECT_EQ(titled("Browse Assets"), nullptr);

    shell::setMainProcedure(nullptr);
    shell::setMainSecurity({});
    security::resetSecurityState();
    ::unsetenv("XDG_DATA_HOME");
    model::GLO_RegisterOpen.clear();
    model::GLO_RegisterName.clear();
    model::GLO_RegisterPath.clear();
}

}  // namespace
