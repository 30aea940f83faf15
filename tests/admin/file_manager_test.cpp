// The file manager windows as a user reaches them: Main > File > File
// Management, the list, marking rows, actions under the progress window
// with Cancel, and the crash-marker question before the window.
#include "admin/file_manager.h"
#include "platform/values/time_slice.h"
#include "data/crash_marker.h"
#include "model/company.h"
#include "model/file_table.h"
#include "model/methods.h"
#include "platform/system/paths.h"
#include "model/globals.h"
#include "platform/files/keyed_file.h"
#include "platform/system/ini.h"
#include "platform/values/errors.h"
#include "platform/windows/headless_driver.h"
#include "platform/windows/keycodes.h"
#include "platform/windows/message_box.h"
#include "tests/support/main_program.h"
#include "ui/access.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace platform;

namespace {

struct FileManagerWindow : testsupport::MainProgram {
    // One step per timer event, as on the slowest machine: the test sees
    // the run between its steps.
    platform::FixedSliceSteps oneStepPerEvent{1};

    FileManagerWindow() : MainProgram("tarvel-file-manager") {}

    void SetUp() override
    {
        MainProgram::SetUp();
        std::filesystem::create_directories(home.file("reg"));
        model::GLO_RegisterPath = home.file("reg");
        startLoggedIn();
    }
    void TearDown() override
    {
        if (user.hasWindow("File Manager")) user.window("File Manager").press("?Done");
        MainProgram::TearDown();
    }
    DriverWindow manager() { return user.window("File Manager"); }
    std::vector<std::string> shown() { return manager().rows("?ListQueue"); }
    // Steps the progress window until it closes.
    void finishRun()
    {
        for (int i = 0; i < 100 && user.hasWindow("Progress..."); ++i) user.fireTimers();
        ASSERT_FALSE(user.hasWindow("Progress..."));
    }
};

TEST_F(FileManagerWindow, MainOpensTheListAndActionsWorkOnTheMarkedOrHighlightedRows)
{
    user.window("TARVEL").menu("?FileManagement");
    ASSERT_TRUE(user.hasWindow("File Manager"));
    EXPECT_TRUE(manager().visible("?OpenRegisterFirst"));
    EXPECT_FALSE(manager().window().FEQ("?Create")) << "Create belongs to the start-up manager";
    EXPECT_EQ(shown(), (std::vector<std::string>{"|Company|?|", "|Depreciation|?|", "|Labels|?|", "|Suggest|?|",
                                                  "|Tax|?|", "|TaxOverides|?|"}));

    // A click marks its row alone; Ctrl+click adds rows; Untag All clears
    // the marks and leaves the highlight, where an action then works.
    manager().pickRow("?ListQueue", 1);
    EXPECT_EQ(shown()[0], "1|Company|?|");
    manager().markRow("?ListQueue", 5, Key::Ctrl);
    manager().markRow("?ListQueue", 2, Key::Ctrl);
    manager().markRow("?ListQueue", 1, Key::Ctrl);   // unmarked again
    EXPECT_EQ(shown()[0], "|Company|?|");
    manager().press("?Info");
    finishRun();
    const std::string data = home.file("xdg") + "/tarvel";
    EXPECT_EQ(shown()[0], "|Company|?|");
    EXPECT_EQ(shown()[1], "1|Depreciation|6|" + model::Depreciation().pathOnDisk());
    EXPECT_EQ(shown()[4], "1|Tax|5|" + model::Tax().pathOnDisk());

    manager().press("?Untagall");
    manager().pickRow("?ListQueue", 1);
    manager().press("?Untagall");
    manager().press("?Info");
    ASSERT_FALSE(user.hasWindow("Progress..."));
    EXPECT_EQ(shown()[0], "|Company|1|" + model::Company().pathOnDisk());
    EXPECT_EQ(shown()[2], "|Labels|?|") << "not highlighted, not tagged";

    // Shift+click marks a range; the list accepted shows their ticks.
    manager().pickRow("?ListQueue", 2);
    manager().markRow("?ListQueue", 4, Key::Shift);
    EXPECT_EQ(shown()[3], "1|Suggest|?|");
    EXPECT_EQ(shown()[4], "|Tax|5|" + model::Tax().pathOnDisk());
}

TEST_F(FileManagerWindow, BuildShowsEachKeyAndCancelAbandonsOnlyTheFileInHand)
{
    user.window("TARVEL").menu("?FileManagement");
    manager().press("?tagall");
    manager().press("?Build");
    ASSERT_TRUE(user.hasWindow("Progress..."));
    auto progress = user.window("Progress...");
    EXPECT_EQ(progress.read("?Loc:CurrentFile"), "Company");
    EXPECT_EQ(progress.read("?Loc:ActionText"), "Building File");
    EXPECT_EQ(progress.read("?Loc:FilesLeft"), "6");
    progress.press("?Cancel");
    EXPECT_EQ(progress.read("?Loc:FilesLeft"), "5");
    user.fireTimers();   // Depreciation: opened, then its keys
    EXPECT_EQ(progress.read("?Loc:CurrentFile"), "Depreciation");
    user.fireTimers();
    EXPECT_EQ(progress.read("?Loc:ActionText").rfind("Key :", 0), 0u) << progress.read("?Loc:ActionText");
    finishRun();
    EXPECT_EQ(shown()[0], "1|Company|?|BUILD Cancelled");
    EXPECT_EQ(shown()[1], "1|Depreciation|6|" + model::Depreciation().pathOnDisk());
    EXPECT_EQ(shown()[4], "1|Tax|5|" + model::Tax().pathOnDisk());
    manager().press("?Done");
    EXPECT_FALSE(user.hasWindow("File Manager"));
    EXPECT_EQ(model::GLO_Response, 2);
}

TEST_F(FileManagerWindow, TheCrashMarkerIsOfferedFirstAndNoLeavesItAndNoWindow)
{
    PUTINI(data::crashMarkerSection(), "BadFile", "/nowhere/COMPANY.DAT");
    user.window("TARVEL").menu("?FileManagement");
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_EQ(user.message().caption, "Warning");
    EXPECT_NE(user.message().text.find("/nowhere/COMPANY.DAT. Do you wish"), std::string::npos);
    user.answer(Button::No);
    EXPECT_FALSE(user.hasWindow("File Manager"));
    EXPECT_EQ(data::readCrashMarker(), "/nowhere/COMPANY.DAT");
    PUTINI(data::crashMarkerSection(), "BadFile", "");
}

}  // namespace

namespace {

// File Management obeys the user's rights as every secured window does.
TEST_F(FileManagerWindow, TheUsersRightsGuardTheWindowAndEachAction)
{
    std::vector<std::string> messages;
    ui::setAccessMessage([&](const std::string& key) { messages.push_back(key); });
    long rights = 0;
    ui::setAccessCheck([&rights](const std::string& key, long) -> long { return key == "FileManager" ? rights : ui::AllRights; });

    user.window("TARVEL").menu("?FileManagement");
    EXPECT_FALSE(user.hasWindow("File Manager")) << "no access: no window";
    EXPECT_EQ(messages, std::vector<std::string>{"AccessRestricted"});

    rights = 1 | 64;   // Access and Info only
    user.window("TARVEL").menu("?FileManagement");
    ASSERT_TRUE(user.hasWindow("File Manager"));
    for (const char* name : {"?Build", "?Pack", "?Release", "?Fix", "?Freshen"})
        EXPECT_FALSE(manager().enabled(name)) << name;
    EXPECT_TRUE(manager().enabled("?Info"));
    EXPECT_TRUE(manager().enabled("?tagall"));
    // A Build posted some other way does nothing either.
    manager().window().POST(Event::Accepted, manager().feq("?Build"));
    user.run();
    EXPECT_FALSE(user.hasWindow("Progress..."));

    // Rights given while the window is open count when it gains the focus.
    rights = 1 | 2;
    manager().activate();
    EXPECT_TRUE(manager().enabled("?Build"));
    EXPECT_FALSE(manager().enabled("?Info"));
    ui::setAccessCheck(nullptr);
    ui::setAccessMessage(nullptr);
}

}  // namespace
