// The tip window through the driver: F1 on a control shows its tip beside
// it; a Supervisor edits the text and the settings of its controls; tip
// links navigate; nobody else edits.
#include "ui/tip_window.h"

#include "model/globals.h"
#include "platform/system/ini.h"
#include "platform/values/errors.h"
#include "platform/windows/headless_driver.h"
#include "platform/windows/units.h"
#include "tests/support/hang_limit.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/started_programs.h"
#include "ui/access.h"
#include "ui/window_dressing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

using namespace platform;

namespace {

// Alt+E opens the edit sheet and Alt+C the formatting mode.
const int AltE = Key::Alt | 'E';
const int AltC = Key::Alt | 'C';

// The data directory is pointed at the scratch directory, so the tip file TARVEL.oxt lives there.
// The destructor clears the global hooks so that the next test does not inherit them.
struct TipWindowTest : ::testing::Test {
    testsupport::ScratchDir dir{"tarvel-tipwindow"};
    HeadlessDisplay display;
    Runtime runtime{display};
    Driver user{runtime, display};
    std::vector<int> callerEvents;

    TipWindowTest()
    {
        model::GLO_DataDir = dir.path();
        ui::TipSetEditMode(0);
        ui::TipSetMenuText("&What's This?");
        ui::installTipWindow();
        supervisor(true);
    }
    ~TipWindowTest() override
    {
        ui::setTipWindow(nullptr);
        ui::setAccessCheck(nullptr);
        model::GLO_DataDir.clear();
    }
    void supervisor(bool yes)
    {
        // Without supervisor rights, a request with flag bit 1 gets 0 and any other gets
        // AllRights. For example, flags 1 with yes false gives 0.
        ui::setAccessCheck([yes](const std::string&, long flags) -> long { return (flags & 1) && !yes ? 0 : ui::AllRights; });
    }
    // Seeds the tip file with tips (keys, text, settings).
    void seed(const std::vector<std::pair<ui::TipKeys, std::string>>& tips, const std::string& settings = "")
    {
        // Every seeded tip gets the same settings. The results of saveTip are not checked.
        KeyedFile file(ui::tipDeclaration(), dir.file("TARVEL.oxt"));
        file.CREATE();
        file.OPEN(AccessMode::Shared);
        for (const auto& [k, text] : tips) {
            ui::Tip t;
            t.keys = k;
            t.text = text;
            t.settings = settings;
            ui::saveTip(file, t);
        }
        file.CLOSE();
    }
    ui::Tip stored(const ui::TipKeys& k)
    {
        // A separate handle reads what the tip window has stored.
        KeyedFile file(ui::tipDeclaration(), dir.file("TARVEL.oxt"));
        file.OPEN(AccessMode::Shared);
        ui::Tip t = ui::findTip(file, k);
        file.CLOSE();
        return t;
    }
    void openCaller()
    {
        // The caller window has three controls. Its dressing names the procedure UpdateAsset but
        // lists only ?ASS:ASSETNO in its table.
        runtime.START([this] {
            Window w(WINDOW("Asset Form").at(40, 40, 300, 200).controls({
                ENTRY("@s8").at(60, 10, 40, 10).name("?ASS:ASSETNO"),
                ENTRY("@s20").at(60, 24, 80, 10).name("?ASS:DESCRIPTION"),
                BUTTON("&Close").at(240, 170, 50, 14).name("?Close"),
            }));
            w.OPEN();
            const ui::Dressing dressing{"UpdateAsset", ui::WindowType::Form, {{1, "ENTRY", "?ASS:ASSETNO"}}};
            ui::dressWindow(w, dressing);
            while (w.ACCEPT()) {
                // Events that dressEvent handles are not recorded. The rest go to callerEvents so
                // tests can look for the tip window's notices.
                if (ui::dressEvent(w, dressing)) continue;
                callerEvents.push_back(w.EVENT());
                // An accepted Close button posts CloseWindow, which ends the ACCEPT loop so the
                // window can be undressed.
                if (w.EVENT() == Event::Accepted && w.FIELD() == w.FEQ("?Close")) w.POST(Event::CloseWindow);
            }
            ui::undressWindow(w, dressing);
        });
        user.run();
    }
    void askTip(const char* control)
    {
        user.window("Asset Form").focus(control);
        user.window("Asset Form").key(Key::F1);
    }
    // The tip window is the one with an empty caption.
    Window& tip() { return user.window("").window(); }
    // The texts of the controls the tip made, in order.
    std::vector<std::string> shown()
    {
        std::vector<std::string> out;
        // The tip's pieces are numbered upward from 300. Collection stops at the first number that
        // has no control.
        for (int feq = 300; tip().control(feq); ++feq) out.push_back(tip().control(feq)->d.text);
        return out;
    }
};

TEST_F(TipWindowTest, F1ShowsTheTipBesideTheControl)
{
    // The first line splits into two text pieces and <HR> gives an empty control. <T1> gives its
    // own piece before Ask. The link gives its text and then an empty control.
    seed({{{"UpdateAsset", "?ASS:ASSETNO", "ENTRY"}, "The asset's code.|Unique.\n<HR>\n<T1>Ask <www.example.org>"}});
    openCaller();
    askTip("?ASS:ASSETNO");
    ASSERT_TRUE(user.hasWindow(""));
    EXPECT_EQ(shown(), (std::vector<std::string>{"The asset's code.", "Unique.", "", "\x95", "Ask", "www.example.org", ""}));
    // Pieces of one line share a y position and follow each other left to right.
    EXPECT_EQ(tip().control(301)->d.at.y, tip().control(300)->d.at.y) << "pieces of one line side by side";
    EXPECT_GT(tip().control(301)->d.at.x, tip().control(300)->d.at.x);
    EXPECT_EQ(tip().control(305)->d.fontColor, 0xFF0000) << "a link is blue";
    EXPECT_EQ(tip().control(306)->type(), ControlType::Region) << "an area over the link";
    EXPECT_TRUE(tip().visible(300));
    EXPECT_FALSE(tip().visible(6)) << "the edit sheet waits hidden";
    // F1 in the tip window is aliased to Alt+H.
    EXPECT_EQ(tip().keyAlias(Key::F1), Key::Alt | 'H') << "F1 asks for the tip window's help";

    // A click on the background closes the tip.
    user.window("").press("#201");
    EXPECT_FALSE(user.hasWindow(""));
    user.window("Asset Form").close();
}

TEST_F(TipWindowTest, AControlMissingFromTheTableGetsItsOwnTip)
{
    seed({{{"UpdateAsset", "?ASS:DESCRIPTION", "ENTRY"}, "What the asset is."}});
    openCaller();
    // ?ASS:DESCRIPTION is missing from the dressing table, yet F1 still finds its tip by
    // procedure, control and type.
    askTip("?ASS:DESCRIPTION");
    EXPECT_EQ(shown(), std::vector<std::string>{"What the asset is."});
    user.window("").close();
    // No tip stored: the no-help text.
    askTip("?Close");
    EXPECT_EQ(shown(), std::vector<std::string>{"No Help for This Topic"});
    user.window("").close();
    user.window("Asset Form").close();
}

TEST_F(TipWindowTest, OnlyASupervisorEditsAndTheEditIsStored)
{
    seed({});   // a tip file of no tips (a new one holds the shipped tips): this tip is new
    openCaller();
    // The rights are checked at the moment of each key, so a switch in rights takes effect in the
    // tip window already open.
    supervisor(false);
    askTip("?ASS:ASSETNO");
    DriverWindow t = user.window("");   // found by its handle while its caption changes
    t.key(AltE);
    // Control 6 is the edit sheet and control 200 the formatting canvas. For a user without
    // rights, neither appears.
    EXPECT_FALSE(t.window().visible(6)) << "Alt+E does nothing for a user";
    t.key(AltC);
    EXPECT_FALSE(t.window().control(200));

    supervisor(true);
    t.key(AltE);
    // With rights, Alt+E shows the edit sheet (control 9 becomes visible), filled with the asked
    // control's name.
    ASSERT_TRUE(t.window().visible(9));
    EXPECT_EQ(t.read("?OXT:ControlName"), "?ASS:ASSETNO");
    // Both names blank: refused with the message.
    t.type("?OXT:ControlName", "");
    t.type("?OXT:ControlType", "");
    t.press("?Ok");
    ASSERT_TRUE(user.messageWaiting());
    // With both names blank the tip is refused, and nothing is saved.
    EXPECT_EQ(user.message().text, "Either the Control name or the Control Type must be entered.");
    user.answer(Button::OK);
    t.type("?OXT:ControlName", "?ASS:ASSETNO");
    t.type("?OXT:ControlType", "ENTRY");
    t.type("?OXT:HelpTip", "Type the code.\r\nSecond line");
    t.press("?Ok");
    EXPECT_FALSE(t.window().visible(6));
    // The shown tip splits into lines at \r\n, while the stored text keeps the \r\n.
    EXPECT_EQ(shown(), (std::vector<std::string>{"Type the code.", "Second line"}));
    EXPECT_EQ(stored({"UpdateAsset", "?ASS:ASSETNO", "ENTRY"}).text, "Type the code.\r\nSecond line");
    t.close();
    // Closing the tip window told the caller of the new tip with TipAddedEvent.
    EXPECT_NE(std::find(callerEvents.begin(), callerEvents.end(), ui::TipAddedEvent), callerEvents.end())
        << "the caller heard of the new tip";
    EXPECT_FALSE(user.hasWindow(""));
    user.window("Asset Form").close();
}

TEST_F(TipWindowTest, TipLinksAndPrevious)
{
    seed({{{"UpdateAsset", "?ASS:ASSETNO", "ENTRY"}, "See <LINK:Asset Codes>"}, {{"", "AssetCodes", ""}, "Codes are unique."}});
    openCaller();
    askTip("?ASS:ASSETNO");
    // Control 302 is the region over the link. Pressing it shows the tip whose control is
    // AssetCodes, with the procedure and type both blank.
    user.window("").press("#302");   // the area over the link
    EXPECT_EQ(shown(), std::vector<std::string>{"Codes are unique."});
    EXPECT_TRUE(tip().visible(4)) << "previous";
    // The link's target is saved in the first tip's settings under LNK1 as LINKTIPCTL, with its
    // blanks removed.
    EXPECT_EQ(ui::tipSetting(ui::readTipSettings(stored({"UpdateAsset", "?ASS:ASSETNO", "ENTRY"}).settings), "LNK1",
                             "LINKTIPCTL"),
              "AssetCodes")
        << "the link's target, blanks removed, stored";
    // Control 4 goes back to the previous tip and control 5 forward again.
    user.window("").press("#4");
    EXPECT_EQ(shown(), (std::vector<std::string>{"See", "Asset Codes", ""}));
    EXPECT_TRUE(tip().visible(5)) << "next";
    user.window("").press("#5");
    EXPECT_EQ(shown(), std::vector<std::string>{"Codes are unique."});
    user.window("").close();
    user.window("Asset Form").close();
}

TEST_F(TipWindowTest, FormattingSetsAButtonsCall)
{
    seed({{{"UpdateAsset", "?ASS:ASSETNO", "ENTRY"}, "Press <BOK> to go."}});
    openCaller();
    askTip("?ASS:ASSETNO");
    // Formatting mode adds the canvas control 200 and a status bar of one section.
    user.window("").key(AltC);
    ASSERT_TRUE(tip().control(200));
    EXPECT_EQ(tip().data().statusWidths, std::vector<int>{-1}) << "a status bar of one section";
    EXPECT_EQ(tip().statusText(1), "Left click to select! Right Click to Change / Exit.");
    const Control* button = tip().control(301);
    ASSERT_EQ(button->type(), ControlType::Button);
    // A mouse-down one point inside the button's rectangle selects the button. Item 1 of the
    // right-click menu then opens its editor.
    user.window("").mouse("#200", Event::MouseDown, button->d.at.x + 1, button->d.at.y + 1);
    user.window("").rightClick("#200");
    ASSERT_TRUE(user.popupWaiting());
    EXPECT_FALSE(user.popup().items[0].disabled) << "a control is selected";
    user.choose(1);
    ASSERT_TRUE(user.hasWindow("Update Control Settings"));
    DriverWindow editor = user.window("Update Control Settings");
    // A new button's tooltip field shows Click here.... The EXE command row is shown and the MSG
    // rows are hidden.
    EXPECT_EQ(editor.read("#202"), "Click here...");
    EXPECT_TRUE(editor.visible("#207")) << "EXE's command";
    EXPECT_FALSE(editor.visible("#209")) << "MSG's rows hidden";
    // Picking radio 206 switches to the file and topic rows, 213 and 215.
    editor.pickRadio("#206");
    EXPECT_TRUE(editor.visible("#213"));
    EXPECT_FALSE(editor.visible("#207"));
    editor.type("#202", "Open the page");
    editor.type("#213", "tips.htm");
    editor.type("#215", "codes");
    editor.press("?Ok");
    user.window("").rightClick("#200");
    user.choose(2);   // Save and Exit
    EXPECT_FALSE(tip().control(200));
    EXPECT_TRUE(tip().data().statusWidths.empty()) << "the status bar hides again";
    const ui::TipSettings s = ui::readTipSettings(stored({"UpdateAsset", "?ASS:ASSETNO", "ENTRY"}).settings);
    // The call is stored as HLP followed by the file and topic joined by a comma, giving
    // HLPtips.htm,codes.
    EXPECT_EQ(ui::tipSetting(s, "BOK", "CALL"), "HLPtips.htm,codes");
    EXPECT_EQ(ui::tipSetting(s, "BOK", "TOOLTIP"), "Open the page");
    // The tooltip is both stored and applied to the button shown.
    EXPECT_EQ(tip().control(301)->d.tip, "Open the page");
    user.window("").close();
    user.window("Asset Form").close();
}

TEST_F(TipWindowTest, TheFontDialogSetsATextPiecesFont)
{
    seed({{{"UpdateAsset", "?ASS:ASSETNO", "ENTRY"}, "Plain words"}});
    openCaller();
    askTip("?ASS:ASSETNO");
    user.window("").key(AltC);
    const Control* piece = tip().control(300);
    user.window("").mouse("#200", Event::MouseDown, piece->d.at.x + 1, piece->d.at.y + 1);
    user.window("").rightClick("#200");
    user.choose(1);
    DriverWindow editor = user.window("Update Control Settings");
    // A text piece with no font of its own shows four empty fields.
    EXPECT_EQ(editor.read("#202"), ",,,");

    // Cancelled: the value stays; chosen: the value is the font picked.
    editor.press("?FontButton");
    ASSERT_TRUE(user.fontDialogWaiting());
    EXPECT_EQ(user.fontDialog().title, "Select the Font for this String");
    // The editor stays blocked until the font dialog is answered.
    EXPECT_TRUE(display.isBlocked(editor.window())) << "the editor waits for the dialog";
    user.cancelFont();
    EXPECT_EQ(editor.read("#202"), ",,,");
    editor.press("?FontButton");
    // The style passed is 0x1000 + 700, which is 4096 + 700 = 4796. The editor shows it as a
    // decimal number.
    user.pickFont("Arial", 12, 255, 0x1000 + 700);
    EXPECT_EQ(editor.read("#202"), "Arial,12,255,4796");
    // The dialog opens on the value shown.
    editor.press("?FontButton");
    EXPECT_EQ(user.fontDialog().name, "Arial");
    EXPECT_EQ(user.fontDialog().size, 12);
    EXPECT_EQ(user.fontDialog().color, 255);
    EXPECT_EQ(user.fontDialog().style, 4796);
    user.cancelFont();

    editor.press("?Ok");
    user.window("").rightClick("#200");
    user.choose(2);   // Save and Exit
    const ui::TipSettings s = ui::readTipSettings(stored({"UpdateAsset", "?ASS:ASSETNO", "ENTRY"}).settings);
    EXPECT_EQ(ui::tipSetting(s, "S  1", "FONT"), "Arial,12,255,4796");
    // After Save and Exit, the piece is drawn in the stored font.
    EXPECT_EQ(tip().control(300)->d.fontName, "Arial") << "the piece is shown in it";
    EXPECT_EQ(tip().control(300)->d.fontSize, 12);
    user.window("").close();
    user.window("Asset Form").close();
}

TEST_F(TipWindowTest, ATallTipScrollsAtItsGreatestHeight)
{
    std::string text;
    // Thirty lines of text give pieces 300 to 329.
    for (int line = 1; line <= 30; ++line) text += "Line " + std::to_string(line) + "\n";
    seed({{{"UpdateAsset", "?ASS:ASSETNO", "ENTRY"}, text}, {{"UpdateAsset", "?ASS:DESCRIPTION", "ENTRY"}, "Short."}});
    openCaller();
    askTip("?ASS:ASSETNO");
    EXPECT_EQ(tip().prop(0, Prop::VScroll), "1");
    // The tip is capped at tipUnits(235) points converted to dialog units, and it gains a vertical
    // scroll bar.
    EXPECT_EQ(tip().propInt(0, Prop::Height), dluFromPointsY(ui::tipUnits(235)));
    const Control* last = tip().control(329);
    ASSERT_TRUE(last);
    EXPECT_GT(last->d.at.y, tip().propInt(0, Prop::Height)) << "the last lines lie below, reached by scrolling";
    // Alt+E changes the caption to Edit Help Tip..., and the window is then found under that
    // caption. In edit mode it has no scroll bar.
    user.window("").key(AltE);
    EXPECT_EQ(user.window("Edit Help Tip...").window().prop(0, Prop::VScroll), "") << "editing shows no scroll bar";
    user.window("Edit Help Tip...").close();
    // A short tip opened next has no scroll bar, so nothing is left over from the tall one.
    askTip("?ASS:DESCRIPTION");
    EXPECT_EQ(tip().prop(0, Prop::VScroll), "");
    user.window("").close();
    user.window("Asset Form").close();
}

// A tip's program button runs only a program the station's Tarvel.ini
// allows, by its full path with an argument list; anything else runs
// nothing and says which program and which setting.
TEST_F(TipWindowTest, AButtonRunsOnlyAProgramTheStationAllows)
{
    // The guard is held for the whole test, so every case runs with the scratch directory as the
    // Windows directory.
    testsupport::WindowsDirectory windir{dir.path()};
    // The program writes its first argument into "marker" beside itself (a
    // setting's value holds 60 characters: the call stays short).
    const std::string marker = dir.path() + "/marker", script = dir.path() + "/mark.sh";
    // The script writes its first argument, with no newline, into marker in its own directory.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s' \"$1\" > \"$(dirname \"$0\")/marker\"\n";
    ::chmod(script.c_str(), 0755);
    struct Case {
        const char* what;
        std::string allowed;   // Tarvel.ini [tarvel] tipprograms
        std::string call;
        const char* refusedProgram;   // null: it runs
    };
    // Only an absolute path that is listed in tipprograms runs. A bare name, a relative path or a
    // program not on the list each yield a message naming what was refused. The list here is
    // separated by a semicolon and a blank.
    const Case cases[] = {
        {"nothing allowed by default", "", "EXE" + script + " x", "mark.sh"},
        {"another program than the one allowed", script, "EXE/bin/sh -c \"touch " + marker + "\"", "/bin/sh"},
        {"a bare name of an allowed program", script, "EXEmark.sh x", "mark.sh"},
        {"a relative path", script, "EXE./mark.sh x", "./mark.sh"},
        {"the allowed program, arguments as a list", "/bin/true; " + script, "EXE" + script + " \"a b $(id)\"",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The marker from an earlier case is removed so that it cannot count as a run.
        std::filesystem::remove(marker);
        PUTINI("tarvel", "tipprograms", c.allowed, TarvelIni);
        // The button's call comes from the seeded settings as BOK CALL, and the tip text gives
        // control 301 as the button.
        seed({{{"UpdateAsset", "?ASS:ASSETNO", "ENTRY"}, "Press <BOK> now"}}, "[BOK]CALL;" + c.call + "\xAB");
        openCaller();
        askTip("?ASS:ASSETNO");
        ASSERT_EQ(tip().control(301)->type(), ControlType::Button);
        user.window("").press("#301");
        if (c.refusedProgram) {
            ASSERT_TRUE(user.messageWaiting());
            EXPECT_NE(user.message().text.find(c.refusedProgram), std::string::npos) << user.message().text;
            EXPECT_NE(user.message().text.find("Tarvel.ini [tarvel] tipprograms"), std::string::npos);
            user.answer(Button::OK);
            // A refused call must leave no started program still running and no marker.
            EXPECT_TRUE(testsupport::startedProgramsEnded());
            EXPECT_FALSE(std::filesystem::exists(marker)) << "nothing ran";
        } else {
            EXPECT_FALSE(user.messageWaiting());
            // The program runs on its own: wait for what it writes.
            std::string written;
            // waitUntil polls until the marker holds text, because the program runs apart from the
            // test.
            testsupport::waitUntil([&] {
                std::ifstream in(marker);
                written.assign(std::istreambuf_iterator<char>(in), {});
                return !written.empty();
            });
            // The blanks and $(id) arrive unchanged as one argument, so no shell split or expanded
            // them.
            EXPECT_EQ(written, "a b $(id)") << "one argument, no shell";
        }
        // A refused case may have left the tip window open, so it is closed before the next case.
        if (user.hasWindow("")) user.window("").close();
        user.window("Asset Form").close();
    }
}

// Case 1 places the tip left of and above the control: x = 600 - 270 - 2 = 328, and y = 400 - 100
// - 2 = 298. With a caption it goes 10 points higher, to 288. In case 3 there is no room above or
// to the left, so x = 100 + 40 + 2 = 142, level with the control at 50. In case 5 the
// 400-point-tall tip is pulled up to 576 - 400 = 176. In case 6 the 100-point width becomes 270,
// so x = 300 - 272 = 28.
TEST(TipPlacement, BesideTheControlsScreenRectangle)
{
    // Points: the control's rectangle, the window now (x, y, width,
    // height), a caption, and where the window goes on a screen of 768 by
    // 576 points.
    struct Case {
        const char* name;
        ui::TipRequest control;
        int x, y, width, height;
        bool caption;
        ui::TipPlacement expected;
    } cases[] = {
        {"room above and to the left", {.x = 600, .y = 400}, 1, 1, 270, 100, false, {328, 298, 270}},
        {"with a caption, higher", {.x = 600, .y = 400}, 1, 1, 270, 100, true, {328, 288, 270}},
        {"no room above nor left: right of it, level with it", {.x = 100, .y = 50, .width = 40}, 1, 1, 270, 100, false,
         {142, 50, 270}},
        {"no room on either side: at its own left, on the screen", {.x = 200, .y = 400, .width = 500}, 1, 1, 270, 100,
         false, {200, 298, 270}},
        {"a tall tip beside a wide control: kept on the screen", {.x = 250, .y = 300, .width = 500}, 1, 1, 270, 400,
         false, {250, 176, 270}},
        {"a narrow window takes the default width", {.x = 300, .y = 400}, 1, 1, 100, 100, false, {28, 298, 270}},
        {"the window lower down, the control taller than it", {.x = 600, .y = 400}, 1, 500, 270, 100, false, {328, 298, 270}},
        {"the window lower down and little room above", {.x = 600, .y = 110}, 1, 500, 270, 100, false, {328, 110, 270}},
        {"the window to the right, the control just within its width", {.x = 260, .y = 400}, 500, 1, 270, 100, false, {262, 298, 270}},
        {"a toolbar button above the client area", {.x = 600, .y = -20}, 1, 1, 270, 100, false, {328, -20, 270}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The expected placement holds x, y and the width to use.
        EXPECT_EQ(ui::placeTipWindow(c.control, c.x, c.y, c.width, c.height, c.caption), c.expected);
    }
}

}  // namespace
