// The asset browse and form reached from Main's Edit menu in the Qt
// program, offscreen, saved as PNG screenshots in the build directory.
#include "tests/support/classification_rows.h"
#include "tests/support/main_qt.h"

#include "data/file_use.h"
#include "model/globals.h"
#include "model/record_buffer.h"
#include "platform/qt/qt_display.h"
#include "platform/windows/threads.h"
#include "platform/windows/window.h"
#include "platform/windows/window_input.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <string>

using namespace platform;

namespace {

struct AssetsFromMainQt : testsupport::MainOnQt {
    AssetsFromMainQt() : MainOnQt("tarvel-assets-main-qt") {}
};

// The browse and the form reached from Main's Edit menu in the Qt program.
TEST_F(AssetsFromMainQt, EditAssetsOpensTheBrowseAndItsForm)
{
    // Returns the first open window whose title begins with start, or nullptr when none does; if
    // several match, the earliest in openWindows() wins.
    const auto titled = [&](const std::string& start) -> Window* {
        for (Window* w : runtime.openWindows())
            if (w->data().title.starts_with(start)) return w;
        return nullptr;
    };
    ASSERT_NO_FATAL_FAILURE(start([] {
        // These three file uses last until the lambda returns, so they stay in force while
        // addClassificationRows adds its rows.
        data::FileUse groups(model::Group()), centres(model::CostCentre()), departments(model::Department());
        testsupport::addClassificationRows(1);
    }));
    registerShown();
    const auto settle = [&] { testsupport::settle(runtime, 40); };

    WindowInput(*frame).press(frame->FEQ("?BrowseAssets"));
    settle();
    Window* browse = titled("Browse Assets");
    std::string open;
    // Gathers every open title, each in brackets, so a failure to find the browse prints what was
    // open instead.
    for (Window* w : runtime.openWindows()) open += "[" + w->data().title + "]";
    ASSERT_NE(browse, nullptr) << open;
    WindowInput(*browse).press(browse->FEQ("?Insert"));
    settle();
    Window* form = titled("Adding an Asset");
    ASSERT_NE(form, nullptr);
    // saveScreenshot gives an empty string when it succeeds; the frame is shot while the form is
    // still open, so the browse inside Main is captured with it.
    EXPECT_EQ(testsupport::saveScreenshot(display, *frame, TARVEL_TEST_BINARY_DIR "/asset_browse_in_main.png"), "");
    EXPECT_EQ(testsupport::saveScreenshot(display, *form, TARVEL_TEST_BINARY_DIR "/asset_form_from_main.png"), "");
    // The form is cancelled before the browse is closed, so the browse's Close is pressed with
    // nothing open above it.
    WindowInput(*form).press(form->FEQ("?Cancel"));
    settle();
    WindowInput(*browse).press(browse->FEQ("?Close"));
    settle();
    EXPECT_EQ(titled("Browse Assets"), nullptr);
}

}  // namespace
