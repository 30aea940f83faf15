// A window dressed with a shipped style on the Qt back end offscreen: its
// screenshot is saved in the build directory and differs from the plain one.
#include "tests/support/qt_screens.h"
#include "platform/qt/qt_display.h"
#include "platform/system/ini.h"
#include "platform/windows/threads.h"
#include "platform/windows/window.h"
#include "tests/support/scratch_dir.h"
#include "ui/window_dressing.h"
#include "ui/window_styler.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QWidget>

namespace {

using namespace platform;

// The Windows directory is pointed at the scratch directory, so the settings PUTINI writes land
// there.
struct StyledQt : ::testing::Test {
    StyledQt() { testsupport::qtApplication(); }
    testsupport::ScratchDir dir{"tarvel-style-qt"};
    testsupport::WindowsDirectory windows{dir.path()};
    qt::QtDisplay display;
    Runtime runtime{display};

    void settle() { testsupport::settle(runtime, 30); }
    // Captures the most recently opened window; if none is open, it records a failure and returns
    // a null image, which the later isNull check catches.
    QImage shoot(const char* file)
    {
        Window* w = runtime.openWindows().empty() ? nullptr : runtime.openWindows().back();
        EXPECT_NE(w, nullptr);
        if (!w) return {};
        QWidget* widget = display.widgetOf(*w);
        QImage image = widget->grab().toImage();
        const QString path = QString::fromStdString(std::string(TARVEL_TEST_BINARY_DIR "/") + file);
        EXPECT_TRUE(image.save(path, "PNG"));
        return image;
    }
    void openDemo()
    {
        runtime.START([] {
            // The sheet, tabs, group, required entry, list and default button give the styler
            // several kinds of control to dress.
            Window w(WINDOW("Styled Demonstration").at(0, 0, 260, 160).controls({
                SHEET({TAB("General", {PROMPT("&Code:").at(10, 24, 40, 10), ENTRY("@s10").at(60, 24, 60, 10).name("?Code"),
                                       PROMPT("&Name:").at(10, 38, 40, 10), ENTRY("@s20").at(60, 38, 100, 10).required().name("?Name"),
                                       GROUP("On the tab", {CHECK("Active").at(16, 66, 50, 10)}).at(10, 54, 150, 30)}),
                       TAB("List", {LIST().at(10, 24, 230, 80).format("60L(2)|M~Code~@s10@").name("?List")})})
                    .at(4, 4, 252, 120).name("?Sheet"),
                BUTTON("&OK").at(150, 134, 46, 16).isDefault().name("?OK"),
                BUTTON("&Cancel").at(204, 134, 46, 16).name("?Cancel"),
            }));
            w.OPEN();
            // Dressing applies only once the window is open; each event passes through dressEvent
            // until ACCEPT ends, then the window is undressed.
            const ui::Dressing dressing{"StyledDemo", ui::WindowType::Form, {}};
            ui::dressWindow(w, dressing);
            while (w.ACCEPT()) ui::dressEvent(w, dressing);
            ui::undressWindow(w, dressing);
        });
        settle();
    }
    void closeAll()
    {
        // Posts a close to every window and settles once so they can all finish.
        for (Window* w : runtime.openWindows()) w->POST(Event::CloseWindow);
        settle();
    }
};

TEST_F(StyledQt, ShippedStyleChangesTheWindow)
{
    const std::string resources = TARVEL_TEST_BINARY_DIR "/../app/resources/";
    ASSERT_TRUE(QFileInfo(QString::fromStdString(resources + "stylepas.ini")).isFile());

    // With styling disabled, startStyling gives the plain baseline from the same style file.
    PUTINI("tarvel", "Enabled", "0");
    ui::startStyling("stylepas.ini", 24, resources);
    openDemo();
    const QImage plain = shoot("window_plain.png");
    closeAll();

    PUTINI("tarvel", "Enabled", "1");
    ui::startStyling("stylepas.ini", 24, resources);
    // Shows the file was read with styling on before the demo opens.
    ASSERT_EQ(ui::windowStyler().COOLBUTTONS[2], 1);
    openDemo();
    const QImage styled = shoot("window_styled.png");
    closeAll();
    // Resets the styler so nothing later inherits this style.
    ui::windowStyler() = ui::WindowStyler{};

    ASSERT_FALSE(plain.isNull());
    // Equal sizes mean any difference comes from the styling's pixels, not a change of dimensions.
    ASSERT_EQ(plain.size(), styled.size());
    EXPECT_NE(plain, styled);
}

}  // namespace
