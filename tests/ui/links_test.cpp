// Links: what reaches the opener, and what is refused before it.
#include "ui/links.h"

#include "platform/windows/headless_driver.h"
#include "tests/support/recording_opener.h"
#include "ui/window_styler.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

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
    EXPECT_EQ(ui::linkErrorText(31), "There is no application associated with the given file name extension. File:|");
    EXPECT_EQ(ui::linkErrorText(99), "Unknown ShellExecute Error occured. File:|");
}

struct RecordingOpener : testsupport::RecordingOpener {
    RecordingOpener() : testsupport::RecordingOpener("tarvel-links") {}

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
    EXPECT_EQ(open("www.example.org/a b;touch " + dir.path() + "/x"), 33);
    EXPECT_EQ(arguments(), std::vector<std::string>{"http://www.example.org/a b;touch " + dir.path() + "/x"});
    EXPECT_FALSE(fs::exists(dir.path() + "/x")) << "the text reached no shell";

    EXPECT_EQ(open("sales@example.org"), 33);
    EXPECT_EQ(arguments(), std::vector<std::string>{"mailto:sales@example.org"});
}

TEST_F(RecordingOpener, RefusedAddressesShowTheBoxAndNeverStartTheOpener)
{
    int r = -1;
    runtime.START([&] { r = ui::OpenLink("-x"); });
    user.run();
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_EQ(user.message().caption, "Shell Execute Error:5");
    EXPECT_NE(user.message().text.find("(5) The operating system denied access"), std::string::npos);
    user.answer(Button::OK);
    EXPECT_EQ(r, 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(fs::exists(record));
}

TEST_F(RecordingOpener, HelpPagesOnlyFromTheResourceDirectory)
{
    // The test program's resource directory: made for the test, removed after.
    const std::string resources = ui::resourceDirectory();
    const bool made = !fs::exists(resources);
    fs::create_directories(resources);
    std::ofstream(resources + "tips-test-page.htm") << "<html></html>";
    int r = -1;
    runtime.START([&] { r = ui::openHelpPage("tips-test-page.htm"); });
    user.run();
    EXPECT_EQ(r, 33);
    EXPECT_EQ(arguments(), std::vector<std::string>{resources + "tips-test-page.htm"});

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

}  // namespace
