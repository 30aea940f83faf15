// A wizard page's picture on the Qt back end offscreen, in the program's
// style: the page (a tab of the wizard's sheet) takes a colour of its own,
// and the picture on it must still be drawn. The screenshot is saved in the
// build directory.
#include "tests/support/qt_screens.h"
#include "tests/support/scratch_dir.h"

#include "platform/system/ini.h"
#include "platform/windows/window.h"
#include "platform/windows/window_input.h"
#include "ui/window_dressing.h"
#include "ui/window_styler.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QWidget>

using namespace platform;

namespace {

struct WizardPicture : ::testing::Test, testsupport::QtScreens {
    testsupport::ScratchDir dir{"tarvel-wizard-picture"};
    testsupport::WindowsDirectory windows{dir.path()};
    void TearDown() override { ui::windowStyler() = ui::WindowStyler{}; }
};

const std::string resources = TARVEL_TEST_BINARY_DIR "/../app/resources/";

// A wizard declared as the program's wizards are: pages on a sheet without
// tabs, the first with the worried face beside its text (named by its full
// path: the shipped pictures lie beside the program, not the tests).
void Wizard()
{
    Window w(WINDOW("Wizard").at(0, 0, 290, 150).center().font("Arial", 8).controls({
        SHEET({TAB("1", {IMAGE(resources + "WORRIED.WMF").at(8, 8, 40, 40).name("?Image1"),
                         STRING("This wizard will guide you through the process.").at(60, 10, 220, 10)})
                   .name("?Tab1"),
               TAB("2", {STRING("The second page.").at(10, 6, 160, 10)}).name("?Tab2")})
            .at(0, 0, 290, 126)
            .name("?CurrentTab")
            .wizard(),
        BUTTON("&Next").at(118, 132, 50, 14).name("?NextButton").isDefault(),
        BUTTON("&Cancel").at(174, 132, 50, 14).name("?Cancel"),
    }));
    w.OPEN();
    const ui::Dressing dressing{"PictureWizard", ui::WindowType::Form, {}};
    ui::dressWindow(w, dressing);
    while (w.ACCEPT()) {
        ui::dressEvent(w, dressing);
        if (EVENT() == Event::Accepted && FIELD() == w.FEQ("?Cancel")) POST(Event::CloseWindow);
    }
    ui::undressWindow(w, dressing);
}

// The share of the picture's place on screen that shows the yellow face.
double yellowShare(const QImage& shot, const QRect& place)
{
    int yellow = 0;
    for (int y = place.top(); y <= place.bottom(); ++y)
        for (int x = place.left(); x <= place.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (c.red() > 180 && c.green() > 130 && c.blue() < 100) ++yellow;
        }
    return place.isEmpty() ? 0 : double(yellow) / (place.width() * place.height());
}

TEST_F(WizardPicture, APictureOnAColouredWizardPageIsDrawn)
{
    ASSERT_TRUE(QFileInfo(QString::fromStdString(resources + "stylepas.ini")).isFile());
    PUTINI("tarvel", "Enabled", "1");
    ui::startStyling("stylepas.ini", 24, resources);

    runtime.START(Wizard);
    settle(30);
    Window* wizard = only("Wizard");
    ASSERT_NE(wizard, nullptr);
    ASSERT_GE(wizard->propInt(wizard->FEQ("?CurrentTab"), Prop::Color), 0) << "the style colours the page";
    EXPECT_EQ(shoot(*wizard, "wizard_page_picture.png"), "");
    QWidget* top = display.widgetOf(*wizard);
    QWidget* picture = display.controlWidget(*wizard, wizard->FEQ("?Image1"));
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(picture->isVisible());
    const QImage shot = top->grab().toImage();
    EXPECT_GT(yellowShare(shot, QRect(picture->mapTo(top, QPoint(0, 0)), picture->size())), 0.25)
        << "the picture is hidden under its page";
    auto* label = qobject_cast<QLabel*>(picture);
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->hasScaledContents()) << "a metafile fills its control, never cut at its edge";

    WindowInput(*wizard).press(wizard->FEQ("?Cancel"));
    settle();
    EXPECT_EQ(only("Wizard"), nullptr);
}

}  // namespace
