// Links on a window: how items are registered and look, list link columns
// moved, and what a click hands the opener (a recording xdg-open and
// xdg-mime first on PATH), the About window's links included.
#include "ui/link_control.h"

#include "platform/windows/headless_driver.h"
#include "platform/system/ini.h"
#include "tests/support/recording_opener.h"
#include "tests/support/scratch_dir.h"
#include "ui/about_links.h"
#include "ui/small_windows.h"
#include "security/about_window.h"
#include "security/login_windows.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>

#include <sys/stat.h>

using namespace platform;
namespace fs = std::filesystem;

namespace {

TEST(FormatAnchor, SchemesAndFrames)
{
    Window w(WINDOW("x"));
    ui::LinkControl l(w);
    struct Case { long mode; const char* text; const char* result; } cases[] = {
        {0, "www.example.org", "<a href=\"http://www.example.org\">"},
        {0, "sales@example.org", "<a href=\"mailto:sales@example.org\">"},
        {0, "mailto:sales@example.org", "<a href=\"mailto:sales@example.org\">"},
        {0, "http://example.org", "<a href=\"http://example.org\">"},
        {0, "<a href=\"x\">  ", "<a href=\"x\">"},
        {1, "example.org", "\"http://example.org\""},
        {2, "example.org", "http://example.org"},
    };
    for (const Case& c : cases) EXPECT_EQ(l.FormatAnchor(c.mode, c.text), c.result) << c.text;
}

// The recording xdg-open, and an xdg-mime that names a program for web
// pages, mail and plain text.
struct Links : testsupport::RecordingOpener {
    Links() : testsupport::RecordingOpener("tarvel-linkcontrol")
    {
        const std::string mime = dir.path() + "/xdg-mime";
        std::ofstream(mime) << "#!/bin/sh\ncase \"$3\" in text/html) echo web.desktop;; x-scheme-handler/mailto) echo "
                               "mail.desktop;; text/plain) echo editor.desktop;; /*) echo text/plain;; esac\n";
        ::chmod(mime.c_str(), 0755);
    }
};

TEST_F(Links, ProgramsFoundThroughXdgMime)
{
    Window w(WINDOW("x"));
    ui::LinkControl l(w);
    l.Init();
    EXPECT_EQ(l.hyperBrowser, "web.desktop");
    EXPECT_EQ(l.hyperEmail, "mail.desktop");
    EXPECT_EQ(l.FindOpenProgram("www.example.org"), 1);
    EXPECT_EQ(l.openProgram, "web.desktop");
    EXPECT_EQ(l.FindOpenProgram("http://a@b.org"), 1) << "www and http first";
    EXPECT_EQ(l.FindOpenProgram("sales@example.org"), 1);
    EXPECT_EQ(l.openProgram, "mail.desktop");
    std::ofstream(dir.file("notes.txt")) << "x";
    EXPECT_EQ(l.FindOpenProgram(dir.file("notes.txt")), 1);
    EXPECT_EQ(l.openProgram, "editor.desktop");
    EXPECT_EQ(l.FindOpenProgram(dir.file("missing.txt")), 0);
    EXPECT_EQ(l.FindOpenProgram("-x"), 0);
    EXPECT_EQ(l.FindOpenProgram(""), 0);
}

TEST_F(Links, ListLinkColumnsTheirStylesAndMoves)
{
    runtime.START([&] {
        // A list with three columns, each in list style 10. List links create no region controls,
        // unlike the text links in the later tests.
        Window w(WINDOW("Lists").at(0, 0, 200, 100).controls({
            LIST().at(4, 4, 150, 60).format("40L~A~@s10@40L~B~@s10@40L~C~@s10@").name("?List"),
        }));
        w.OPEN();
        ui::LinkControl l(w);
        const int list = w.FEQ("?List");
        // AddItem takes the control, the column number as text, the normal colour and the hover
        // colour, then an optional style. The first item gets style 2. The third item, with no
        // colours, lands on 8, above the 6 given to the second.
        l.AddItem(list, "2", 0x800000, 0xFF0000);
        l.AddItem(list, "3", 0x800000, -1, -6);
        l.AddItem(list, "1", -1, -1);
        ASSERT_EQ(l.items().size(), 3u);
        EXPECT_EQ(l.items()[0].style, 2);
        EXPECT_EQ(l.items()[1].style, 6) << "a given style above the one worked out";
        EXPECT_TRUE(l.items()[1].handCursor) << "a negative style asks for the hand";
        EXPECT_EQ(l.items()[2].style, 8);
        EXPECT_EQ(l.items()[2].normal, 0) << "-1 leaves the colour unset";
        // RemapColumns moves each link from a column in the first vector to the column at the same
        // place in the second. Here that swaps the links on columns 2 and 3, and 0 comes back
        // because each old column had a link.
        EXPECT_EQ(l.RemapColumns(list, std::vector<int>{2, 3}, std::vector<int>{3, 2}), 0);
        EXPECT_EQ(l.items()[0].column, 3);
        EXPECT_EQ(l.items()[1].column, 2);
        EXPECT_EQ(l.RemapColumns(list, std::vector<int>{5}, std::vector<int>{1}), 2) << "no link at 5";
        EXPECT_FALSE(w.control(list + ui::LinkRegionOffset)) << "a list gets no region";
        // Each link column is drawn in its own list style, underlined in
        // its colour; a link without a colour keeps the list's look.
        EXPECT_EQ(w.propInt(list, Prop::ColumnStyle, 3), 2);
        EXPECT_EQ(w.propInt(list, Prop::ColumnStyle, 2), 6);
        EXPECT_EQ(w.propInt(list, Prop::ColumnStyle, 1), 0);
        // Style 2 takes the first item's normal colour, and style 6 is underlined with
        // LinkUnderline.
        EXPECT_EQ(w.propInt(list, Prop::StyleFontColor, 2), 0x800000);
        EXPECT_EQ(w.propInt(list, Prop::StyleFontStyle, 6), ui::LinkUnderline);
    });
    user.run();
}

// A list whose link column's cells hold their own addresses.
class CellLinks final : public ui::LinkControl {
public:
    // The same row source is handed to the list and kept here, so GetCellLink reads exactly the
    // rows the list shows.
    CellLinks(Window& w, std::shared_ptr<VectorListSource> rows) : LinkControl(w), rows_(std::move(rows)) {}
    std::string GetCellLink(int list, std::string_view column) override
    {
        // The column arrives as text ("2" here), and atoi turns it into the cell index; the row is
        // the list's current choice.
        return rows_->cell(window().CHOICE(list), std::atoi(std::string(column).c_str()));
    }
private:
    std::shared_ptr<VectorListSource> rows_;
};

TEST_F(Links, AListLinkColumnShowsTheHandAndOpensItsCell)
{
    runtime.START([&] {
        auto rows = std::make_shared<VectorListSource>(std::vector<std::vector<std::string>>{
            {"Web", "www.example.org"}, {"None", "0"}});
        Window w(WINDOW("Sites").at(0, 0, 200, 100).controls({
            LIST().at(10, 10, 160, 60).format("60L~Name~@s10@100L~Site~@s30@").from(rows).name("?List"),
        }));
        w.OPEN();
        CellLinks l(w, rows);
        // The hand-cursor checks below are driven by mouse moves, so Init is given
        // Event::MouseMove.
        l.Init(Event::MouseMove);
        // listUrl is the address opened when a cell holds "0", as the second row's does.
        l.listUrl = "www.example.com";
        // Column 2 is the link column; the negative style -2 also asks for the hand cursor.
        l.AddItem(w.FEQ("?List"), "2", 0x800000, 0xFF0000, -2);
        while (w.ACCEPT()) l.TakeEvent();
    });
    user.run();
    DriverWindow sites = user.window("Sites");
    const Control& list = *sites.window().control(sites.feq("?List"));
    // Rows at y 20..39 under the header; the link column from x 70.
    struct Move { int x, y; const char* cursor; };
    const Move moves[] = {
        {100, 25, "~hand2.cur"},   // over a link cell
        {100, 15, ""},             // over the header
        {100, 30, "~hand2.cur"},
        {40, 30, ""},              // over the other column
        {100, 50, ""},             // below the rows
    };
    for (const Move& m : moves) {
        sites.mouse("?List", Event::MouseMove, m.x, m.y);
        EXPECT_EQ(list.d.cursor, m.cursor) << m.x << "," << m.y;
    }
    sites.doubleClickRow("?List", 1, 2);
    EXPECT_EQ(arguments(), std::vector<std::string>{"http://www.example.org"});
    sites.doubleClickRow("?List", 2, 2);
    EXPECT_EQ(arguments(), std::vector<std::string>{"http://www.example.com"}) << "a cell of 0: the list's address";
    sites.close();
}

TEST_F(Links, TextLinksLookAndOpen)
{
    runtime.START([&] {
        Window w(WINDOW("Links").at(0, 0, 200, 100).controls({
            STRING("sales@example.org").at(4, 4, 100, 10).name("?Mail"),
            GROUP("g", {STRING("www.example.org").at(4, 30, 100, 10).name("?Web")}).at(2, 24, 150, 30).name("?Group"),
            BUTTON("Close").at(4, 70, 40, 14).name("?Close"),
        }));
        w.OPEN();
        ui::LinkControl l(w);
        l.Init(0);
        // An empty address makes the control's own text the link's address. The last two numbers
        // are passed through as they stand.
        l.AddTextItem(w.FEQ("?Mail"), "", 0x800000, 0xFF0000, 8592, 8592);
        l.AddTextItem(w.FEQ("?Web"), {}, 0x800000, 0xFF0000, 8592, 700);
        l.Refresh(0);
        EXPECT_EQ(l.item(w.FEQ("?Mail"))->url, "sales@example.org") << "its own text is the address";
        EXPECT_EQ(w.control(w.FEQ("?Mail"))->d.fontColor, 0x800000);
        EXPECT_EQ(w.control(w.FEQ("?Mail"))->d.fontStyle, 8592);
        // Each text link gets a region control numbered at its control plus LinkRegionOffset.
        ASSERT_TRUE(w.control(w.FEQ("?Mail") + ui::LinkRegionOffset));
        // The region of a text inside a group is parented to that group, so it sits where the text
        // does.
        EXPECT_EQ(w.control(w.FEQ("?Web") + ui::LinkRegionOffset)->parent, w.FEQ("?Group"));
        while (w.ACCEPT()) {
            l.TakeEvent();
            // Pressing Close disables the group and recolours it, then refreshes. The link text
            // then takes the disabled parent's colour rather than its own link colour.
            if (w.EVENT() == Event::Accepted && w.FIELD() == w.FEQ("?Close")) {
                w.DISABLE(w.FEQ("?Group"));
                w.setProp(w.FEQ("?Group"), Prop::FontColor, 0x123456);
                l.Refresh(0);
                EXPECT_EQ(w.control(w.FEQ("?Web"))->d.fontColor, 0x123456) << "a disabled parent's colour";
                // Posting CloseWindow ends the ACCEPT loop once the checks above have run.
                w.POST(Event::CloseWindow);
            }
        }
    });
    user.run();
    DriverWindow links = user.window("Links");
    // A region has no name, so the driver reaches it by "#" followed by its number.
    const std::string mailRegion = "#" + std::to_string(links.feq("?Mail") + ui::LinkRegionOffset);
    links.mouseIn(mailRegion);
    EXPECT_EQ(links.window().control(links.feq("?Mail"))->d.fontColor, 0xFF0000) << "hovered";
    links.mouseOut(mailRegion);
    EXPECT_EQ(links.window().control(links.feq("?Mail"))->d.fontColor, 0x800000);
    // Pressing the region passes the stored address to the opener with mailto: in front.
    links.press(mailRegion);
    EXPECT_EQ(arguments(), std::vector<std::string>{"mailto:sales@example.org"});
    links.press("?Close");
}

TEST_F(Links, AnInactiveLinkOpensNothing)
{
    runtime.START([&] {
        Window w(WINDOW("Off").at(0, 0, 200, 60).controls({STRING("www.example.org").at(4, 4, 100, 10).name("?Web")}));
        w.OPEN();
        ui::LinkControl l(w);
        // Only the control is given here, so the colours, style and address take their defaults.
        l.AddTextItem(w.FEQ("?Web"));
        // SetActive returns 1 when an item exists for the control, and 0 for a number with no
        // item, such as 99.
        EXPECT_EQ(l.SetActive(w.FEQ("?Web"), false), 1);
        EXPECT_EQ(l.SetActive(99, false), 0);
        while (w.ACCEPT()) l.TakeEvent();
    });
    user.run();
    // The inactive link's region is pressed, and the opener must not start.
    user.window("Off").press("#" + std::to_string(user.window("Off").feq("?Web") + ui::LinkRegionOffset));
    EXPECT_TRUE(nothingOpened());
    user.window("Off").close();
}

TEST_F(Links, TheAboutWindowsLabelsOpenTheirAddresses)
{
    // Tarvel.ini is written under this scratch directory, standing as the windows directory. The
    // About windows therefore read only the addresses set here.
    testsupport::ScratchDir windir{"tarvel-linkcontrol-windir"};
    testsupport::WindowsDirectory useWindir{windir.path()};
    PUTINI("tarvel", "WebSite", "https://assets.test", "Tarvel.ini");
    PUTINI("tarvel", "SupportEmail", "support@assets.test", "Tarvel.ini");
    // Help_AboutScreen reads WebSite and SupportEmail. Its mail label, web label and logo each
    // open one of them.
    runtime.START(ui::Help_AboutScreen);
    user.run();
    // The plain About window is looked up by an empty title.
    DriverWindow about = user.window("");
    auto region = [&](const char* name) { return "#" + std::to_string(about.feq(name) + ui::LinkRegionOffset); };
    about.press(region("?MailAddress"));
    EXPECT_EQ(arguments(), std::vector<std::string>{"mailto:support@assets.test"});
    about.press(region("?WebAddress"));
    EXPECT_EQ(arguments(), std::vector<std::string>{"https://assets.test"});
    about.press(region("?Image2"));
    EXPECT_EQ(arguments(), std::vector<std::string>{"https://assets.test"}) << "the logo";
    about.press("?Ok");
    EXPECT_FALSE(user.hasWindow(""));
}

TEST_F(Links, TheSecurityAboutWindowShowsTheContactsAndOpensTheAddresses)
{
    testsupport::ScratchDir windir{"tarvel-linkcontrol-windir"};
    testsupport::WindowsDirectory useWindir{windir.path()};
    PUTINI("tarvel", "WebSite", "https://assets.test", "Tarvel.ini");
    PUTINI("tarvel", "SupportEmail", "support@assets.test", "Tarvel.ini");
    // This gives the security About window its links. setAboutLinks({}) at the end clears them so
    // later tests start without them.
    ui::installSecurityAbout();
    runtime.START(security::ds_AboutWindow);
    user.run();
    ASSERT_TRUE(user.hasWindow("About Gardix"));
    DriverWindow about = user.window("About Gardix");
    EXPECT_EQ(about.read("?Web"), "https://assets.test");
    EXPECT_EQ(about.read("?Mail"), "support@assets.test");
    EXPECT_EQ(about.read("?Telephone"), "(none set)") << "a contact line that is not set says so";
    auto region = [&](const char* name) { return "#" + std::to_string(about.feq(name) + ui::LinkRegionOffset); };
    about.press(region("?Mail"));
    EXPECT_EQ(arguments(), std::vector<std::string>{"mailto:support@assets.test"});
    about.press(region("?Web"));
    EXPECT_EQ(arguments(), std::vector<std::string>{"https://assets.test"});
    about.press(region("?MakerLogo"));
    EXPECT_EQ(arguments(), std::vector<std::string>{"https://assets.test"}) << "the logo opens the web site";
    about.press("?Ok");
    EXPECT_FALSE(user.hasWindow("About Gardix"));
    security::setAboutLinks({});
}

}  // namespace
