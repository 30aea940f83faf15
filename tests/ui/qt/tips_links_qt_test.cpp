// The tip window, its text editing, the settings editor and the About
// window's links on the Qt back end offscreen: screenshots saved in the
// build directory.
#include "model/globals.h"
#include "platform/qt/qt_display.h"
#include "platform/windows/threads.h"
#include "platform/windows/window.h"
#include "platform/windows/window_input.h"
#include "tests/support/scratch_dir.h"
#include "ui/access.h"
#include "ui/link_control.h"
#include "ui/shipped_tips.h"
#include "ui/small_windows.h"
#include "ui/tip_window.h"

#include <gtest/gtest.h>

#include <QFontDialog>
#include <QScrollArea>
#include <QScrollBar>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QWidget>

namespace {

using namespace platform;

// Returns the one QApplication for the whole test process, built on its first call and never
// deleted. Its argc and argv are static because Qt requires them to stay valid for as long as the
// application lives.
QApplication& app()
{
    static int argc = 1;
    static char name[] = "tips_links_qt_test";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// Each test gets a fresh scratch directory as its data directory, with tip edit mode set to 0.
// Members are built in the order they are declared, so runtime is built after the display it is
// given and destroyed before it.
struct TipsQt : ::testing::Test {
    TipsQt()
    {
        app();
        // The tip requests name TARVEL.oxt without a directory, while seed writes it into the
        // scratch directory. Pointing the data directory there is what ties the two together.
        model::GLO_DataDir = dir.path();
        ui::TipSetEditMode(0);
    }
    ~TipsQt() override
    {
        // Process-wide state is reset here so it cannot leak into the next test run in the same
        // process.
        ui::setAccessCheck(nullptr);
        model::GLO_DataDir.clear();
    }
    testsupport::ScratchDir dir{"tarvel-tips-qt"};
    testsupport::WindowsDirectory windows{dir.path()};
    qt::QtDisplay display;
    Runtime runtime{display};

    // Runs 40 rounds, each handling Qt's events and then pumping the runtime whenever it is ready.
    // The alternation lets a window opened on a runtime thread get its widget, and lets a widget's
    // event reach the runtime. A step that takes more than 40 rounds is not waited for.
    void settle()
    {
        for (int i = 0; i < 40; ++i) {
            QApplication::processEvents();
            if (runtime.ready()) runtime.pump();
        }
    }
    // Returns the first open window whose title matches exactly, or null when there is none. Both
    // the tip window and the About window have an empty title.
    Window* find(const std::string& title)
    {
        for (Window* w : runtime.openWindows())
            if (w->data().title == title) return w;
        return nullptr;
    }
    // An ASSERT failure here returns from this helper only, not from the calling test. A width
    // above 50 rejects an empty grab.
    void shoot(Window* w, const char* file)
    {
        ASSERT_NE(w, nullptr) << file;
        QWidget* widget = display.widgetOf(*w);
        ASSERT_NE(widget, nullptr);
        const QImage image = widget->grab().toImage();
        EXPECT_GT(image.width(), 50);
        EXPECT_TRUE(image.save(QString::fromStdString(std::string(TARVEL_TEST_BINARY_DIR "/") + file), "PNG"));
    }
    // Creates the tip file from scratch and writes one tip under three keys. Its text carries the
    // tip's markers: the separators, the rule, the titled lines, the link and the button. Each
    // settings entry ends with the same terminator byte.
    void seed()
    {
        KeyedFile file(ui::tipDeclaration(), dir.file("TARVEL.oxt"));
        file.CREATE();
        file.OPEN(AccessMode::Shared);
        ui::Tip t;
        t.keys = {"UpdateAsset", "?ASS:ASSETNO", "ENTRY"};
        t.text = "The asset's code: up to 8 letters or digits.|It is unique.\n<HR>\n<T1>Codes:|<LINK:Asset Codes>\n"
                 "<T2>On the web:|<www.example.org>\n<BOK>Press for the help page.";
        t.settings = "[BOK]TOOLTIP;Open the help page\xAB[S  1]FONT;Arial,9,128,700\xAB";
        ui::saveTip(file, t);
        file.CLOSE();
    }
    // The asset code's tip, in its window.
    Window* openTip()
    {
        seed();
        ui::TipRequest r{"UpdateAsset", "?ASS:ASSETNO", "ENTRY", "TARVEL.oxt", 400, 300, 60, 12};
        // The request is captured by value, so the lambda keeps its own copy whatever thread it
        // runs on.
        runtime.START([r] { ui::TipWindow(r); });
        settle();
        // The tip window is the one with an empty title.
        return find("");
    }
};

TEST_F(TipsQt, TipWindowEditingAndTheSettingsEditor)
{
    Window* tip = openTip();
    shoot(tip, "tip_window.png");
    WindowInput(*tip).key(Key::Alt | 'E');
    settle();
    shoot(find("Edit Help Tip..."), "tip_window_editing.png");
    // The height while editing is kept so it can be compared once editing is cancelled.
    const int editingHeight = display.widgetOf(*tip)->height();
    WindowInput(*tip).press(17);   // Cancel
    settle();
    EXPECT_LT(display.widgetOf(*tip)->height(), editingHeight) << "the window shrinks back to the tip";
    WindowInput(*tip).close();
    settle();

    // The settings editor runs as a procedure of its own. It opens the tip file by its bare name,
    // which the data directory resolves.
    runtime.START([] {
        ui::TipSettings s = ui::readTipSettings("[BOK]TOOLTIP;Run it\xAB" "CALL;MSG1025,2\xAB");
        KeyedFile file(ui::tipDeclaration(), "TARVEL.oxt");
        ui::UpdateControlSettings({"BOK", "BUTTON", "BOK"}, s, file);
    });
    settle();
    Window* editor = find("Update Control Settings");
    shoot(editor, "tip_settings_editor.png");
    WindowInput(*editor).close();
    settle();
}

TEST_F(TipsQt, AboutWindowWithLinks)
{
    runtime.START(ui::Help_AboutScreen);
    settle();
    Window* about = find("");
    ASSERT_NE(about, nullptr);
    // The link's hover region is addressed as the control's number plus LinkRegionOffset. The
    // screenshot is taken with the link hovered.
    WindowInput(*about).raise(Event::MouseIn, about->FEQ("?WebAddress") + ui::LinkRegionOffset);
    settle();
    shoot(about, "about_links.png");
    WindowInput(*about).press(about->FEQ("?Ok"));
    settle();
}

// Control formatting (Alt+C) shows its hint in a status bar section of its
// own, which hides again when the formatting ends.
TEST_F(TipsQt, TipWindowFormattingShowsItsHintInTheStatusBar)
{
    Window* tip = openTip();
    ASSERT_NE(tip, nullptr);
    WindowInput(*tip).key(Key::Alt | 'C');
    settle();
    shoot(tip, "tip_window_formatting.png");
    auto* bar = display.widgetOf(*tip)->findChild<QStatusBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    const auto zones = bar->findChildren<QLabel*>();
    ASSERT_EQ(zones.size(), 1);
    EXPECT_EQ(zones.front()->text(), QStringLiteral("Left click to select! Right Click to Change / Exit."));
    // The right click opens a popup menu. Popups are top-level widgets, so the test searches those
    // for a visible menu holding an Exit action.
    WindowInput(*tip).rightClick(200);
    settle();
    QAction* exit = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<QMenu*>(w); menu && menu->isVisible())
            for (QAction* a : menu->actions())
                if (a->text() == QStringLiteral("Exit")) exit = a;
    ASSERT_NE(exit, nullptr);
    exit->trigger();
    settle();
    EXPECT_FALSE(bar->isVisible()) << "formatting left: no status bar";
    WindowInput(*tip).close();
    settle();
}

TEST_F(TipsQt, ATallTipScrollsAndTheFontDialogLeavesOtherWindowsAlive)
{
    {
        // A tip of 40 lines with no settings, taller than the window can grow.
        KeyedFile file(ui::tipDeclaration(), dir.file("TARVEL.oxt"));
        file.CREATE();
        file.OPEN(AccessMode::Shared);
        ui::Tip t;
        t.keys = {"UpdateAsset", "?ASS:ASSETNO", "ENTRY"};
        for (int line = 1; line <= 40; ++line) t.text += "Line " + std::to_string(line) + " of a long tip.\n";
        ui::saveTip(file, t);
        file.CLOSE();
    }
    ui::TipRequest r{"UpdateAsset", "?ASS:ASSETNO", "ENTRY", "TARVEL.oxt", 400, 500, 60, 12};
    runtime.START([r] { ui::TipWindow(r); });
    settle();
    Window* tip = find("");
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->prop(0, Prop::VScroll), "1");
    QScrollArea* scroll = display.widgetOf(*tip)->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr) << "the window scrolls";
    EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0) << "the cut-off lines can be reached";
    // The content must be more than half as tall again as the viewport. The window stops growing
    // and the content runs on below it, rather than the window stretching to fit.
    EXPECT_GT(scroll->widget()->height(), scroll->viewport()->height() * 3 / 2)
        << "the window stays at its greatest height, its lines run on below";
    shoot(tip, "tip_window_tall.png");
    WindowInput(*tip).close();
    settle();

    std::string font = "Arial,10,0,400";
    // The lambda writes font after the editor returns. The test reads it only after the editor is
    // closed and settled.
    runtime.START([&font] {
        ui::TipSettings s = ui::readTipSettings("[S  1]FONT;Arial,10,0,400\xAB");
        KeyedFile file(ui::tipDeclaration(), "TARVEL.oxt");
        ui::UpdateControlSettings({"S  1", "String", "Words"}, s, file);
        font = ui::tipSetting(s, "S  1", "FONT");
    });
    settle();
    Window* editor = find("Update Control Settings");
    ASSERT_NE(editor, nullptr);
    WindowInput(*editor).press(editor->FEQ("?FontButton"));
    settle();
    QFontDialog* dialog = nullptr;
    // The font dialog is not modal, so it is found among the visible top-level widgets rather than
    // waited on.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QFontDialog*>(w); d && d->isVisible()) dialog = d;
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Select the Font for this String");
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(dialog->currentFont().pointSize(), 10);
    QFont chosen = dialog->currentFont();
    chosen.setPointSize(14);
    dialog->setCurrentFont(chosen);
    dialog->accept();
    settle();
    WindowInput(*editor).press(editor->FEQ("?Ok"));
    settle();
    // Only the part from the first comma on is compared, so the check does not depend on the
    // family name. For example, "Arial,14,0,400" gives ",14,0,400".
    EXPECT_EQ(font.substr(font.find(',')), ",14,0,400") << font;
}

// Every tip the program ships fits the tip window's width: a tip's lines
// are never wrapped, so a line wider than the window would be cut.
TEST_F(TipsQt, EveryShippedTipFitsTheTipWindow)
{
    // Each shipped tip is opened in turn, and the trace names its source line in any failure.
    for (const ui::ShippedTip& shipped : ui::parseShippedTips(ui::shippedTipsText())) {
        SCOPED_TRACE("the tip of line " + std::to_string(shipped.line));
        const ui::TipRequest r{shipped.keys.procedure, shipped.keys.control, shipped.keys.type, "TARVEL.oxt",
                               400, 300, 60, 12};
        runtime.START([r] { ui::TipWindow(r); });
        settle();
        Window* tip = find("");
        ASSERT_NE(tip, nullptr);
        const int width = tip->propInt(0, Prop::Width);
        int pieces = 0;
        // The tip's pieces are controls numbered upward from 300 until a number has no control.
        // Each piece's right edge, its x plus its width, must lie within the window's width.
        for (int feq = 300; tip->control(feq); ++feq, ++pieces)
            EXPECT_LE(tip->propInt(feq, Prop::Xpos) + tip->propInt(feq, Prop::Width), width)
                << "piece " << feq - 300 << ": " << tip->prop(feq, Prop::Text);
        EXPECT_GT(pieces, 0) << "the tip was found and shown";
        WindowInput(*tip).close();
        settle();
        // The window must be gone before the next tip opens, or find("") would return the old one.
        ASSERT_EQ(find(""), nullptr);
    }
}

}  // namespace
