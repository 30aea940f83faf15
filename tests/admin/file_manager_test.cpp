// The file manager windows as a user reaches them: Main > File > File
// Management, the list, marking rows, actions under the progress window
// with Cancel, the crash-marker question before the window, and a window
// that Main opens on the action's file while the action runs.
#include "admin/file_manager.h"
#include "data/file_use.h"
#include "engine/calc_dep.h"
#include "model/asset_master.h"
#include "model/control.h"
#include "model/record_buffer.h"
#include "platform/values/dates.h"
#include "tests/support/classification_rows.h"
#include "tests/support/held_pack.h"
#include "tests/support/year_asset.h"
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

namespace {

// File Management on an open register while Main opens a window on the
// same file during an action: the window shares the action's open of the
// file, and keeps the file open once the action has ended.
struct FileManagerBesideAWindow : testsupport::MainProgram {
    platform::FixedSliceSteps oneStepPerEvent{1};
    static constexpr std::size_t Assets = 3;

    FileManagerBesideAWindow() : MainProgram("tarvel-file-manager-shared") {}

    void SetUp() override
    {
        MainProgram::SetUp();
        startWithScratchRegister("DEMO");
        onThread([] {
            data::FileUse control(model::Control()), groups(model::Group()), centres(model::CostCentre()),
                departments(model::Department()), assets(model::AssetMaster());
            model::Control().CLEAR();
            model::CNT().YEAR_END() = DATE(6, 30, 2024);
            model::Control().ADD();
            engine::LoadFinancialYear();
            testsupport::addClassificationRows(1);
            for (std::size_t i = 0; i < Assets; ++i) testsupport::addYearAsset("R" + std::to_string(100 + i));
        });
    }
    void TearDown() override
    {
        while (user.messageWaiting()) user.answer(user.message().buttonValues().front());
        closeAllButMain();
        MainProgram::TearDown();
    }
    DriverWindow manager() { return user.window("File Manager 2"); }
    // File > File Management (Main closes its other windows first), the
    // asset file's row alone marked.
    void openTheManagerOnTheAssetFile()
    {
        frame().menu("?FileManagement");
        ASSERT_TRUE(user.hasWindow("File Manager 2")) << ::testing::PrintToString(user.titles());
        ASSERT_EQ(manager().rows("?ListQueue")[0], "|AssetMaster|?|");
        manager().pickRow("?ListQueue", 1);
    }
    void start(const char* action)
    {
        manager().press(action);
        ASSERT_TRUE(user.hasWindow("Progress..."));
    }
    bool browseOpen() const { return user.hasWindow("Browse Assets"); }
    // Steps the progress window to its end: no box on the way.
    void finishRun()
    {
        for (int i = 0; i < 100 && user.hasWindow("Progress...") && !user.messageWaiting(); ++i) user.fireTimers();
        ASSERT_FALSE(user.messageWaiting()) << user.message().text;
        ASSERT_FALSE(user.hasWindow("Progress..."));
    }
    // Edit > Assets on Main: the browse lists every asset, no box.
    void expectTheBrowseListsTheAssets()
    {
        ASSERT_FALSE(user.messageWaiting()) << user.message().text;
        ASSERT_TRUE(user.hasWindow("Browse Assets")) << ::testing::PrintToString(user.titles());
        EXPECT_EQ(user.window("Browse Assets").rows("?Browse:1").size(), Assets);
    }
    // Once the browse has gone, nothing of this program holds the file:
    // another station opens it for itself.
    void expectTheFileFreeOnceTheBrowseHasGone()
    {
        user.window("Browse Assets").press("?Close");
        ASSERT_FALSE(user.hasWindow("Browse Assets"));
        EXPECT_FALSE(model::AssetMaster().isOpen());
        KeyedFile station(model::AssetMaster().declaration(), model::AssetMaster().NAME());
        station.OPEN(AccessMode::Exclusive);
        EXPECT_EQ(ERRORCODE(), 0) << ERROR();
    }
};

TEST_F(FileManagerBesideAWindow, AnAssetBrowseOpenedDuringThePackListsTheAssetsAfterIt)
{
    // The pack waits inside its statement until the browse has opened its
    // window, having counted the asset file: its first read comes while
    // the pack runs, and waits for it.
    testsupport::HeldPack held([this] { return browseOpen(); });
    ASSERT_NO_FATAL_FAILURE(openTheManagerOnTheAssetFile());
    ASSERT_NO_FATAL_FAILURE(start("?Pack"));
    for (int i = 0; i < 100 && !held.reached(); ++i) user.fireTimers();
    ASSERT_TRUE(held.reached()) << "the pack runs, and waits";

    frame().menu("?BrowseAssets");
    ASSERT_NO_FATAL_FAILURE(finishRun());
    EXPECT_EQ(manager().rows("?ListQueue")[0], "1|AssetMaster|" + std::to_string(Assets) + "|" +
                                                   model::AssetMaster().pathOnDisk());
    ASSERT_NO_FATAL_FAILURE(expectTheBrowseListsTheAssets());
    // The browse keeps the file open, for others too: another station
    // opens it beside the browse.
    KeyedFile station(model::AssetMaster().declaration(), model::AssetMaster().NAME());
    station.OPEN(AccessMode::Shared);
    EXPECT_EQ(ERRORCODE(), 0) << ERROR();
    station.CLOSE();
    expectTheFileFreeOnceTheBrowseHasGone();
}

// A build holds the file across its steps, between which every window
// takes its events.
TEST_F(FileManagerBesideAWindow, AnAssetBrowseOpenedDuringTheBuildListsTheAssetsAfterIt)
{
    ASSERT_NO_FATAL_FAILURE(openTheManagerOnTheAssetFile());
    ASSERT_NO_FATAL_FAILURE(start("?Build"));
    ASSERT_EQ(user.window("Progress...").read("?Loc:ActionText"), "Building File");
    frame().menu("?BrowseAssets");
    ASSERT_NO_FATAL_FAILURE(expectTheBrowseListsTheAssets());
    ASSERT_NO_FATAL_FAILURE(finishRun());
    EXPECT_EQ(manager().rows("?ListQueue")[0], "1|AssetMaster|" + std::to_string(Assets) + "|" +
                                                   model::AssetMaster().pathOnDisk());
    user.window("Browse Assets").pickTab("?CurrentTab", 2);   // read again, in another order
    ASSERT_NO_FATAL_FAILURE(expectTheBrowseListsTheAssets());
    expectTheFileFreeOnceTheBrowseHasGone();
}

// A window of this station that has the file open keeps it: the actions
// that need the file to themselves are refused, saying where it is in use.
TEST_F(FileManagerBesideAWindow, AFileAWindowOfThisStationHasOpenIsRefusedSayingSo)
{
    ASSERT_NO_FATAL_FAILURE(openTheManagerOnTheAssetFile());
    frame().menu("?BrowseAssets");
    ASSERT_NO_FATAL_FAILURE(expectTheBrowseListsTheAssets());
    for (const char* action : {"?Pack", "?Build", "?Release"}) {
        SCOPED_TRACE(action);
        ASSERT_NO_FATAL_FAILURE(start(action));
        for (int i = 0; i < 10 && !user.messageWaiting(); ++i) user.fireTimers();
        ASSERT_TRUE(user.messageWaiting());
        EXPECT_EQ(user.message().caption, "File Access Error");
        EXPECT_NE(user.message().text.find("|AssetMaster is in use in another window of this station."),
                  std::string::npos)
            << user.message().text;
        user.answer(Button::OK);
        ASSERT_NO_FATAL_FAILURE(finishRun());
        EXPECT_EQ(manager().rows("?ListQueue")[0], "1|AssetMaster|?|") << "nothing done to it";
    }
    ASSERT_NO_FATAL_FAILURE(expectTheBrowseListsTheAssets());
    expectTheFileFreeOnceTheBrowseHasGone();
}

}  // namespace
