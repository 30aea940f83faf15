// Links: what reaches the opener, and what is refused before it.
#include "ui/links.h"

#include "platform/system/ini.h"
#include "platform/windows/headless_driver.h"
#include "tests/support/recording_opener.h"
#include "tests/support/scratch_dir.h"
#include "ui/window_styler.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>

#include <sys/stat.h>

using namespace platform;
namespace fs = std::filesystem;

namespace {

TEST(LinkTarget, OnlyWebAndMailAddressesGoOut)
{
    struct Case { const char* address; const char* target; int refused; } cases[] = {
        {"http://tarvel.example.org/a b", "http://tarvel.example.org/a b", 0},
        {"HTTPS://example.org", "HTTPS://example.org", 0},
        {"www.example.org", "http://www.example.org", 0},             // bare: a web address
        {"example.org/x;touch x", "http://example.org/x;touch x", 0},
        {"sales@example.org", "mailto:sales@example.org", 0},
        {"mailto:sales@example.org", "mailto:sales@example.org", 0},
        {"http://user@example.org", "mailto:http://user@example.org", 0},   // '@' is mail, as before
        {"  www.example.org  ", "http://www.example.org", 0},
        {"-x", "", 5},                                                   // an option for the opener
        {"--help", "", 5},
        {"file:///etc/passwd", "", 5},
        {"javascript:alert(1)", "", 5},
        {"smb://server/share", "", 5},
        {"http://a\nb", "", 5},
        {"", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        const ui::LinkTarget t = ui::linkTarget(c.address);
        EXPECT_EQ(t.target, c.target);
        EXPECT_EQ(t.refused, c.refused);
    }
    // linkErrorText gives the message text for a code, ending in "File:|". A code it does not know
    // gets the generic text.
    EXPECT_EQ(ui::linkErrorText(31), "There is no application associated with the given file name extension. File:|");
    EXPECT_EQ(ui::linkErrorText(99), "Unknown ShellExecute Error occured. File:|");
}

struct RecordingOpener : testsupport::RecordingOpener {
    RecordingOpener() : testsupport::RecordingOpener("tarvel-links") {}

    // open runs OpenLink through runtime.START, lets user.run drive it, and hands back what
    // OpenLink returned. It returns -1 if OpenLink never ran.
    int open(const std::string& address)
    {
        int r = -1;
        runtime.START([&] { r = ui::OpenLink(address); });
        user.run();
        return r;
    }
};

TEST_F(RecordingOpener, OneArgumentNeverAShell)
{
    // The whole address reaches xdg-open as one argument, ';' and 'touch' included. No file x
    // appears, so nothing split or ran it. 33 is the result these tests expect when the opener
    // ran.
    EXPECT_EQ(open("www.example.org/a b;touch " + dir.path() + "/x"), 33);
    EXPECT_EQ(arguments(), std::vector<std::string>{"http://www.example.org/a b;touch " + dir.path() + "/x"});
    EXPECT_FALSE(fs::exists(dir.path() + "/x")) << "the text reached no shell";

    EXPECT_EQ(open("sales@example.org"), 33);
    EXPECT_EQ(arguments(), std::vector<std::string>{"mailto:sales@example.org"});
}

TEST_F(RecordingOpener, RefusedAddressesShowTheBoxAndNeverStartTheOpener)
{
    int r = -1;
    // A refused address shows a box captioned with the code, and its text holds the same code in
    // parentheses. After OK, OpenLink returns that code, and the opener never ran.
    runtime.START([&] { r = ui::OpenLink("-x"); });
    user.run();
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_EQ(user.message().caption, "Shell Execute Error:5");
    EXPECT_NE(user.message().text.find("(5) The operating system denied access"), std::string::npos);
    user.answer(Button::OK);
    EXPECT_EQ(r, 5);
    EXPECT_TRUE(nothingOpened());
}

TEST_F(RecordingOpener, HelpPagesOnlyFromTheResourceDirectory)
{
    // The test program's resource directory: made for the test, removed after.
    const std::string resources = ui::resourceDirectory();
    // This records whether the directory was missing, so the cleanup at the end removes only what
    // this test made.
    const bool made = !fs::exists(resources);
    fs::create_directories(resources);
    // resourceDirectory ends in a separator, so the page name is joined to it directly.
    std::ofstream(resources + "tips-test-page.htm") << "<html></html>";
    int r = -1;
    runtime.START([&] { r = ui::openHelpPage("tips-test-page.htm"); });
    user.run();
    EXPECT_EQ(r, 33);
    EXPECT_EQ(arguments(), std::vector<std::string>{resources + "tips-test-page.htm"});

    // A page that climbs out with ".." or names an absolute path is refused with the box and 5,
    // not opened.
    for (const char* page : {"../secret.htm", "/etc/passwd"}) {
        SCOPED_TRACE(page);
        runtime.START([&] { r = ui::openHelpPage(page); });
        user.run();
        ASSERT_TRUE(user.messageWaiting());
        user.answer(Button::OK);
        EXPECT_EQ(r, 5);
    }
    fs::remove(resources + "tips-test-page.htm");
    if (made) fs::remove_all(resources);
}

TEST_F(RecordingOpener, AddressesAreSettingsAndAMissingOneIsSaidSo)
{
    testsupport::ScratchDir windir{"tarvel-links-windir"};
    testsupport::WindowsDirectory useWindir{windir.path()};
    // Each setting is tried twice: first with no value stored, then after PUTINI has stored one.
    struct Case { const ui::AddressSetting& setting; const char* address; const char* opened; };
    const Case cases[] = {
        {ui::WebSite, "www.assets.test", "http://www.assets.test"},
        {ui::SupportEmail, "help@assets.test", "mailto:help@assets.test"},
        {ui::OnlineHelp, "https://assets.test/faq.htm", "https://assets.test/faq.htm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting.key);
        int r = -1;
        runtime.START([&] { r = ui::openAddressSetting(c.setting); });
        user.run();
        ASSERT_TRUE(user.messageWaiting()) << "none set: said so";
        // With nothing set, the box names the missing key, openAddressSetting returns 2, and the
        // opener leaves no record.
        EXPECT_NE(user.message().text.find(std::string("key ") + c.setting.key), std::string::npos)
            << user.message().text;
        user.answer(Button::OK);
        EXPECT_EQ(r, 2);
        EXPECT_FALSE(fs::exists(record)) << "nothing opened";

        PUTINI("tarvel", c.setting.key, c.address, "Tarvel.ini");
        EXPECT_EQ(ui::addressSetting(c.setting), c.address);
        runtime.START([&] { r = ui::openAddressSetting(c.setting); });
        user.run();
        EXPECT_FALSE(user.messageWaiting());
        EXPECT_EQ(r, 33);
        EXPECT_EQ(arguments(), std::vector<std::string>{c.opened});
    }
}

TEST_F(RecordingOpener, AnOpenerThatFindsNothingToOpenWithIsSaidSo)
{
    // As the desktop's opener does with no browser or mail program.
    std::ofstream(dir.path() + "/xdg-open") << "#!/bin/sh\necho 'no method available' >&2\nexit 3\n";
    // xdg-open here prints an error and exits 3. Links, an existing file and a missing file must
    // each still end in an error box.
    const std::string document = dir.path() + "/faq.htm";
    std::ofstream(document) << "<html></html>";
    struct Case { const char* what; std::function<int()> open; };
    const Case cases[] = {
        {"an address", [] { return ui::OpenLink("www.example.org"); }},
        {"a file", [&] { return ui::openFile(document); }},
        {"a missing file", [&] { return ui::openFile(dir.path() + "/none.htm"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int r = -1;
        runtime.START([&] { r = c.open(); });
        user.run();
        ASSERT_TRUE(user.messageWaiting()) << "a failure is never silent";
        // rfind with position 0 succeeds only when the caption starts with "Shell Execute Error:",
        // whatever code follows.
        EXPECT_EQ(user.message().caption.rfind("Shell Execute Error:", 0), 0u) << user.message().caption;
        user.answer(Button::OK);
        EXPECT_NE(r, 33);
    }
}

}  // namespace
