// Style files as loaded, and windows as the style dresses them.
#include "ui/window_styler.h"

#include "platform/system/ini.h"
#include "platform/windows/headless_driver.h"
#include "tests/support/scratch_dir.h"
#include "ui/window_dressing.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace platform;
using ui::WindowStyler;

namespace {

// Each StyleFile test gets its own scratch directory, a WindowsDirectory built on that same path,
// and a fresh WindowStyler that has not yet loaded anything.
struct StyleFile : ::testing::Test {
    testsupport::ScratchDir dir{"tarvel-style"};
    testsupport::WindowsDirectory windows{dir.path()};
    WindowStyler s;

    // The temporary ofstream is flushed and closed at the end of its statement, so the file is
    // complete before ININAME points at it and LoadStyle reads it.
    void write(const std::string& text)
    {
        std::ofstream(dir.path() + "/style.ini") << text;
        s.ININAME = dir.path() + "/style.ini";
    }
};

// With the style file missing, LoadStyle still fills every field: GRAPHICSPATH "/pics" gains a
// trailing slash to become "/pics/", and each blank picture resolves to that path. SETNAME keeps
// the name it was asked for, and the numeric fields fall to the defaults checked below.
TEST_F(StyleFile, NoFileGivesEveryDefault)
{
    s.ININAME = dir.path() + "/missing.ini";
    s.GRAPHICSPATH = "/pics";
    s.LoadStyle("Basic3");
    EXPECT_EQ(s.GRAPHICSPATH, "/pics/");
    EXPECT_EQ(s.SETNAME, "Basic3");
    // Style types are indexed from 1 up to and including StyleTypes, so every per-type array is
    // read starting at index 1.
    for (int t = 1; t <= ui::StyleTypes; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(s.WALLPAPER[t], "/pics/") << "a blank picture is the graphics path itself";
        EXPECT_EQ(s.COOLBUTTON[t], "/pics/");
        EXPECT_EQ(s.COOLBUTTONSELECTED[t], "/pics/");
        EXPECT_EQ(s.BUTTONCURSOR[t], "");
        EXPECT_EQ(s.BACKGROUNDCOLOR[t], 12632256);
        EXPECT_EQ(s.ACTIVETABCOLOR[t], 12632256);
        EXPECT_EQ(s.INACTIVETABCOLOR[t], 12632256);
        for (long v : {s.ENTRYCOLOR[t], s.READONLYCOLOR[t], s.REQUIREDENTRYCOLOR[t], s.LISTCOLOR[t],
                       s.ACTIVETABFONTCOLOR[t], s.INACTIVETABFONTCOLOR[t], s.BUTTONFONTCOLOR[t], s.TEXTFONTCOLOR[t],
                       s.ONTABFONTCOLOR[t]})
            EXPECT_EQ(v, -1);
        EXPECT_EQ(s.FLATBUTTONS[t] + s.COOLBUTTONS[t] + s.TRANSPARENTSHEET[t] + s.WALLPAPERTYPE[t], 0);
    }
    EXPECT_EQ(s.TOOLBARBACKGROUND, "/pics/");
    EXPECT_EQ(s.TOOLBARFONTCOLOR, 0);
    EXPECT_EQ(s.XP, 0) << "no manifest ships";
}

// Sections are named as the set followed by a type word. Going by the indices checked here,
// Browse, Form, Frame and Window fill types 1 to 4. The Basic2 section is ignored while Basic3
// loads, and no section fills type 5.
TEST_F(StyleFile, PictureAndCursorRules)
{
    write("[Basic3 Browse]\nWallPaper=pics\\a.bmp\nCoolButton=cool.bmp\nButtonCursor=hand.cur\n"
          "[Basic3 Form]\nWallPaper=C:\\w.bmp\nCoolButton=~linked.bmp\nCoolButtonSelected=.\\sel.bmp\nButtonCursor=~hand.cur\n"
          "[Basic3 Frame]\nWallPaper=\\root.bmp\nCoolButton=/abs.png\nButtonCursor=!x\n"
          "ToolBarBackground=bar.bmp\nToolBarBackgroundType=2\nToolBarBeveled=1\n"
          "[Basic3 Window]\nWallPaper=w.bmp\nWallPaperType=258\nBackGroundColor= 255xyz\nFlatButtons=1\n"
          "EntryColor=abc\nInActiveTabColor=7\nInactiveTabFontColor=8\nCoolButtons=1\nTransparentSheet=1\n"
          "[Basic2 Browse]\nWallPaper=other.bmp\n");
    // The path is given without a trailing slash, so every relative picture name below shows the
    // slash being added.
    s.GRAPHICSPATH = "/g";
    s.LoadStyle("Basic3");
    // A bare relative picture gets GRAPHICSPATH and a slash in front. Names starting with a drive
    // letter and colon, a backslash, a slash, a tilde or ".\" are kept as written. A missing
    // CoolButtonSelected copies the resolved CoolButton. A bare cursor name such as hand.cur gains
    // a leading tilde, while ones already starting with ~ or ! stay as they are. The toolbar keys
    // are read from the Frame section.
    struct Case { std::string got, want; } cases[] = {
        {s.WALLPAPER[1], "/g/pics\\a.bmp"},            // relative: the graphics path in front
        {s.COOLBUTTON[1], "/g/cool.bmp"},
        {s.COOLBUTTONSELECTED[1], "/g/cool.bmp"},      // left out: the cool button's picture
        {s.BUTTONCURSOR[1], "~hand.cur"},
        {s.WALLPAPER[2], "C:\\w.bmp"},                 // drive letter and colon
        {s.COOLBUTTON[2], "~linked.bmp"},
        {s.COOLBUTTONSELECTED[2], ".\\sel.bmp"},
        {s.BUTTONCURSOR[2], "~hand.cur"},
        {s.WALLPAPER[3], "\\root.bmp"},
        {s.COOLBUTTON[3], "/abs.png"},
        {s.COOLBUTTONSELECTED[3], "/abs.png"},
        {s.BUTTONCURSOR[3], "!x"},
        {s.TOOLBARBACKGROUND, "/g/bar.bmp"},
        {s.WALLPAPER[5], "/g/"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
    EXPECT_EQ(s.TOOLBARBACKGROUNDTYPE, 2);
    EXPECT_EQ(s.TOOLBARBEVELED, 1);
    // 258 is 256 + 2, so keeping the low eight bits leaves 2.
    EXPECT_EQ(s.WALLPAPERTYPE[4], 2) << "a byte keeps the low eight bits";
    // The value " 255xyz" reads as 255: the leading space is passed over and reading stops at the
    // x.
    EXPECT_EQ(s.BACKGROUNDCOLOR[4], 255) << "a number stops at the first character that is not part of it";
    EXPECT_EQ(s.ENTRYCOLOR[4], 0) << "no digits read as 0";
    EXPECT_EQ(s.INACTIVETABCOLOR[4], 7);
    EXPECT_EQ(s.INACTIVETABFONTCOLOR[4], 8);
    EXPECT_EQ(s.FLATBUTTONS[4], 1);
    EXPECT_EQ(s.COOLBUTTONS[4], 1);
    EXPECT_EQ(s.TRANSPARENTSHEET[4], 1);

    // A second load replaces every per-type field.
    s.LoadStyle("Basic2");
    // Basic2 sets only the Browse wallpaper, yet the cursor and the toolbar type fall back to
    // their defaults instead of keeping the values Basic3 gave them.
    EXPECT_EQ(s.WALLPAPER[1], "/g/other.bmp");
    EXPECT_EQ(s.BUTTONCURSOR[1], "");
    EXPECT_EQ(s.TOOLBARBACKGROUNDTYPE, 0);
}

// With no graphics path at all, no slash is appended, so a blank picture stays "" rather than
// becoming "/".
TEST_F(StyleFile, BlankGraphicsPathStaysBlank)
{
    s.ININAME = dir.path() + "/missing.ini";
    s.LoadStyle("Basic3");
    EXPECT_EQ(s.GRAPHICSPATH, "");
    EXPECT_EQ(s.WALLPAPER[1], "");
}

// A nonzero Vestique ColorDepth value wins: "2" gives 2, and "-2" also gives 2. A blank or "0"
// value falls back to the bit count: 24 bits give 3, 8 give 2, and 4 or 1 give 1.
TEST_F(StyleFile, ColourDepthOverrideAndEnabled)
{
    struct Case { std::string colorDepth; int bits; long want; } cases[] = {
        {"", 24, 3}, {"0", 24, 3}, {"2", 24, 2}, {"-2", 24, 2}, {"", 8, 2}, {"", 4, 1}, {"", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colorDepth + "/" + std::to_string(c.bits));
        PUTINI("Vestique", "ColorDepth", c.colorDepth);
        s.ProbeColorDepth(c.bits);
        EXPECT_EQ(s.COLORDEPTH, c.want);
    }
    // The key is cleared so that later steps and tests see no override.
    PUTINI("Vestique", "ColorDepth", "");

    std::ofstream(dir.path() + "/styledef.ini") << "[Basic0 Browse]\nWallPaper=zero.bmp\n[Basic3 Browse]\nWallPaper=three.bmp\n";
    // Enabled "0", or a value with no digits, turns styling off and leaves COLORDEPTH at 0. In
    // both cases shown, SETNAME is "Basic" followed by COLORDEPTH, so the file's Basic0 and Basic3
    // sections are the ones picked.
    PUTINI("tarvel", "Enabled", "0");
    ui::startStyling("styledef.ini", 24, dir.path() + "/");
    EXPECT_EQ(ui::windowStyler().COLORDEPTH, 0);
    EXPECT_EQ(ui::windowStyler().SETNAME, "Basic0");
    PUTINI("tarvel", "Enabled", "yes");   // no digits: 0, styling off
    ui::startStyling("styledef.ini", 24, dir.path() + "/");
    EXPECT_EQ(ui::windowStyler().COLORDEPTH, 0);
    PUTINI("tarvel", "Enabled", "1");
    ui::startStyling("styledef.ini", 24, dir.path() + "/");
    EXPECT_EQ(ui::windowStyler().COLORDEPTH, 3);
    EXPECT_EQ(ui::windowStyler().SETNAME, "Basic3");
    // startStyling changes the shared windowStyler(), so it is reset here to keep other tests from
    // inheriting this state.
    ui::windowStyler() = WindowStyler{};
}

// PathDirectory keeps everything up to and including the last separator, whether it is a backslash
// or a slash. A name with no separator gives "".
TEST(PathDirectory, LastSeparator)
{
    EXPECT_EQ(WindowStyler::PathDirectory("C:\\prog\\tarvel.exe"), "C:\\prog\\");
    EXPECT_EQ(WindowStyler::PathDirectory("/opt/tarvel/tarvel"), "/opt/tarvel/");
    EXPECT_EQ(WindowStyler::PathDirectory("tarvel"), "");
}

}  // namespace

namespace {

// A window with one of each kind the style treats, dressed as `type`.
struct Dressed : ::testing::Test {
    HeadlessDisplay display;
    Runtime runtime{display};
    Driver user{runtime, display};
    // The shared styler is copied before the constructor overwrites it, and the destructor puts
    // that copy back.
    WindowStyler saved = ui::windowStyler();

    // COLORDEPTH 3 turns styling on; StylingOffAndNoCoolButtons shows that 0 turns it off. Each
    // role gets its own number so a control's property shows which field it took, and only type 2
    // has cool buttons.
    Dressed()
    {
        WindowStyler& s = ui::windowStyler();
        s = WindowStyler{};
        s.COLORDEPTH = 3;
        for (int t = 1; t <= ui::StyleTypes; ++t) {
            s.WALLPAPER[t] = "/res/wall" + std::to_string(t) + ".png";
            s.WALLPAPERTYPE[t] = 2;
            s.BACKGROUNDCOLOR[t] = 100;
            s.ACTIVETABCOLOR[t] = 200;
            s.INACTIVETABCOLOR[t] = 300;
            s.ENTRYCOLOR[t] = 400;
            s.REQUIREDENTRYCOLOR[t] = 0;     // black is never applied
            s.READONLYCOLOR[t] = 600;
            s.LISTCOLOR[t] = -1;             // "no colour" is
            s.FLATBUTTONS[t] = 1;
            s.BUTTONCURSOR[t] = "~hand.cur";
            s.COOLBUTTONS[t] = t == 2;
            s.COOLBUTTON[t] = "/res/cool.png";
            s.COOLBUTTONSELECTED[t] = "/res/coolsel.png";
            s.ACTIVETABFONTCOLOR[t] = 11;
            s.INACTIVETABFONTCOLOR[t] = 12;
            s.BUTTONFONTCOLOR[t] = 13;
            s.TEXTFONTCOLOR[t] = 14;
            s.ONTABFONTCOLOR[t] = 15;
        }
        s.TOOLBARBACKGROUND = "/res/bar.png";
        s.TOOLBARBACKGROUNDTYPE = 1;
    }
    ~Dressed() override { ui::windowStyler() = saved; }

    // The window runs on its own runtime thread. It is dressed after OPEN, and each event goes to
    // dressEvent, where true means handled and skips the rest of the loop. It is undressed after
    // ACCEPT ends. user.run lets that thread run until it waits for input.
    void open(int type)
    {
        runtime.START([type] {
            Window w(WINDOW("Styled").at(0, 0, 300, 200).controls({
                TOOLBAR({BUTTON("Tool").at(0, 0, 20, 10).name("?Tool")}),
                STRING("Plain").at(4, 4, 40, 10).name("?Plain"),
                STRING("Own").at(4, 16, 40, 10).color(0xFF).name("?Own"),
                ENTRY("@s8").at(50, 4, 40, 10).name("?Entry"),
                ENTRY("@s8").at(50, 16, 40, 10).readOnly().name("?ReadOnly"),
                ENTRY("@s8").at(50, 28, 40, 10).required().name("?Required"),
                LIST().at(100, 4, 60, 40).name("?List"),
                BUTTON("OK").at(4, 150, 40, 14).isDefault().name("?OK"),
                BUTTON("Cancel").at(50, 150, 40, 14).name("?Cancel"),
                GROUP("Outside", {CHECK("Tick").at(8, 60, 40, 10).name("?Tick")}).at(4, 50, 80, 30).name("?GroupOut"),
                SHEET({TAB("One", {GROUP("Inside", {}).at(110, 60, 40, 20).name("?GroupIn")}).name("?Tab1"),
                       TAB("Two", {}).name("?Tab2")}).at(100, 50, 150, 80).name("?Sheet"),
            }));
            w.OPEN();
            const ui::Dressing dressing{"Styled", type, {}};
            ui::dressWindow(w, dressing);
            while (w.ACCEPT())
                if (ui::dressEvent(w, dressing)) continue;
            ui::undressWindow(w, dressing);
        });
        user.run();
    }
    Window& w() { return user.window("Styled").window(); }
    int feq(const char* name) { return user.window("Styled").feq(name); }
    int color(const char* name) { return w().propInt(feq(name), Prop::Color); }
    int fontColor(const char* name) { return w().propInt(feq(name), Prop::FontColor); }
};

// A Form is type 2, so the window takes WALLPAPER[2]. WALLPAPERTYPE 2 shows as tiled and not
// centred, while the Frame test shows type 1 as centred.
TEST_F(Dressed, EveryKindAsItsTypeSays)
{
    open(ui::WindowType::Form);
    EXPECT_EQ(w().prop(0, Prop::Wallpaper), "/res/wall2.png");
    EXPECT_EQ(w().prop(0, Prop::Tiled), "1");
    EXPECT_EQ(w().prop(0, Prop::Centered), "");
    EXPECT_EQ(w().propInt(0, Prop::Color), 100);

    // A control with no colour reports -1. Each pair below names which style field the control
    // took, or -1 where the style left it alone.
    struct Case { const char* name; int color, fontColor; } cases[] = {
        {"?Plain", -1, 14},        // no colour of its own: transparent, text font colour
        {"?Own", 0xFF, -1},        // a colour of its own: left alone
        {"?Entry", 400, -1},
        {"?ReadOnly", 600, -1},
        {"?Required", -1, -1},     // black is not applied
        {"?List", -1, -1},
        {"?GroupOut", 100, 14},    // not on a tab: background colour
        {"?GroupIn", 200, 15},     // on a tab: active tab colour
        {"?Tick", -1, 14},
        {"?OK", -1, 13},
        {"?Sheet", 300, 12},
        {"?Tab2", 300, 12},
        {"?Tab1", 200, 11},        // the selected tab, coloured as active
        {"?Tool", -1, -1},         // the toolbar is a type-3 window's only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(color(c.name), c.color);
        EXPECT_EQ(fontColor(c.name), c.fontColor);
    }
    EXPECT_EQ(w().prop(feq("?Plain"), Prop::Transparent), "1");
    EXPECT_EQ(w().prop(feq("?Own"), Prop::Transparent), "");
    EXPECT_EQ(w().prop(feq("?Tick"), Prop::Transparent), "1") << "no manifest: plain check boxes transparent";
    EXPECT_EQ(w().prop(feq("?OK"), Prop::Flat), "1");
    EXPECT_EQ(w().prop(feq("?OK"), Prop::Cursor), "~hand.cur");
    EXPECT_EQ(w().prop(feq("?Tool"), Prop::Flat), "");

    // Cool buttons: an image under each button, the default one selected.
    const int ok = feq("?OK"), cancel = feq("?Cancel");
    // Each cool button's image is a separate control numbered button plus 1000, placed at the
    // button's x and given its width. The button itself is made transparent over the image.
    ASSERT_NE(w().control(ok + 1000), nullptr);
    EXPECT_EQ(w().control(ok + 1000)->type(), ControlType::Image);
    EXPECT_EQ(w().propInt(ok + 1000, Prop::Xpos), 4);
    EXPECT_EQ(w().propInt(ok + 1000, Prop::Width), 40);
    EXPECT_EQ(w().prop(ok + 1000, Prop::Hide), "");
    EXPECT_EQ(w().prop(ok, Prop::Transparent), "1");
    EXPECT_EQ(w().prop(cancel + 1000, Prop::Text), "/res/cool.png");

    // Activating the window shows the default button's image as selected. Focusing another button
    // moves the selection to it, and focusing a non-button brings the selection back to the
    // default.
    user.window("Styled").activate();
    EXPECT_EQ(w().prop(ok + 1000, Prop::Text), "/res/coolsel.png");
    user.window("Styled").focus("?Cancel");
    EXPECT_EQ(w().prop(cancel + 1000, Prop::Text), "/res/coolsel.png");
    EXPECT_EQ(w().prop(ok + 1000, Prop::Text), "/res/cool.png");
    user.window("Styled").focus("?Entry");   // from a button to an entry: back to the default
    EXPECT_EQ(w().prop(cancel + 1000, Prop::Text), "/res/cool.png");
    EXPECT_EQ(w().prop(ok + 1000, Prop::Text), "/res/coolsel.png");

    // The tab colours follow the selection.
    user.window("Styled").pickTab("?Sheet", 2);
    // Choosing tab 2 swaps the tab colours: tab 2 now takes the active colour 200 with font colour
    // 11, and tab 1 takes the inactive colour 300 with font colour 12.
    EXPECT_EQ(color("?Tab2"), 200);
    EXPECT_EQ(fontColor("?Tab2"), 11);
    EXPECT_EQ(color("?Tab1"), 300);
    EXPECT_EQ(fontColor("?Tab1"), 12);

    // Buttons follow a move.
    w().setProp(ok, Prop::Xpos, 70);
    // AlignCoolButtons copies the button's new Xpos, 70, to its image.
    ui::windowStyler().AlignCoolButtons(w());
    EXPECT_EQ(w().propInt(ok + 1000, Prop::Xpos), 70);
    user.window("Styled").close();
}

// For a Frame, the toolbar button takes the flat style and the button font colour, 13. The toolbar
// itself gets TOOLBARBACKGROUND, centred because TOOLBARBACKGROUNDTYPE is 1. Because COOLBUTTONS
// is false for type 3, no images are made.
TEST_F(Dressed, FrameStylesItsToolbarOthersDoNot)
{
    open(ui::WindowType::Frame);
    EXPECT_EQ(w().prop(feq("?Tool"), Prop::Flat), "1");
    EXPECT_EQ(fontColor("?Tool"), 13);
    EXPECT_EQ(w().propInt(0, Prop::Color), -1) << "a frame keeps its own colour";
    // The toolbar is found as the parent of its button's control.
    int toolbar = w().control(feq("?Tool"))->parent;
    EXPECT_EQ(w().prop(toolbar, Prop::Wallpaper), "/res/bar.png");
    EXPECT_EQ(w().prop(toolbar, Prop::Centered), "1");
    EXPECT_EQ(w().control(feq("?OK") + 1000), nullptr) << "no cool buttons for this type";
    EXPECT_EQ(w().prop(feq("?OK"), Prop::Transparent), "1") << "without cool buttons a flat button is transparent";
    user.window("Styled").close();
}

TEST_F(Dressed, StylingOffAndNoCoolButtons)
{
    ui::windowStyler().COLORDEPTH = 0;
    open(ui::WindowType::Form);
    EXPECT_EQ(w().prop(0, Prop::Wallpaper), "");
    EXPECT_EQ(w().propInt(0, Prop::Color), -1);
    EXPECT_EQ(color("?Entry"), -1);
    EXPECT_EQ(w().control(feq("?OK") + 1000), nullptr);
    // With styling off, activation does not create the cool button images either.
    user.window("Styled").activate();   // the images that do not exist stay so
    EXPECT_EQ(w().control(feq("?OK") + 1000), nullptr);
    user.window("Styled").close();

    ui::windowStyler().COLORDEPTH = 3;
    // Adding NoCoolButtons to the type keeps the colours, as the entry's 400 shows, but makes no
    // images and leaves the button opaque.
    open(ui::WindowType::Form + ui::NoCoolButtons);
    EXPECT_EQ(color("?Entry"), 400);
    EXPECT_EQ(w().control(feq("?OK") + 1000), nullptr);
    EXPECT_EQ(w().prop(feq("?OK"), Prop::Transparent), "");
    user.window("Styled").close();

    // Type 99 lies outside the style types, so nothing is dressed.
    open(99);   // outside the types: left alone
    EXPECT_EQ(w().prop(0, Prop::Wallpaper), "");
    EXPECT_EQ(color("?Entry"), -1);
    user.window("Styled").close();
}

// On a wizard sheet, both tabs take the active tab colour 200, even after tab 2 is selected before
// the event loop starts.
TEST_F(Dressed, WizardTabsAllActive)
{
    runtime.START([] {
        Window w(WINDOW("Wizard").at(0, 0, 200, 100).controls({
            SHEET({TAB("A", {}).name("?A"), TAB("B", {}).name("?B")}).wizard().at(0, 0, 200, 100).name("?Sheet")}));
        w.OPEN();
        const ui::Dressing dressing{"Wizard", ui::WindowType::Other, {}};
        ui::dressWindow(w, dressing);
        w.SELECT(w.FEQ("?Sheet"), 2);
        while (w.ACCEPT()) ui::dressEvent(w, dressing);
        ui::undressWindow(w, dressing);
    });
    user.run();
    Window& wz = user.window("Wizard").window();
    EXPECT_EQ(wz.propInt(wz.FEQ("?A"), Prop::Color), 200);
    EXPECT_EQ(wz.propInt(wz.FEQ("?B"), Prop::Color), 200);
    user.window("Wizard").close();
}

}  // namespace
