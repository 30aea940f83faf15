// The classification tables reached from Main's menu, headless: the three
// browses opened from the Edit menu and the group codes re-numbered from the
// Tools menu.
#include "shell/main_frame.h"
#include "shell/program_start.h"

#include "data/file_use.h"
#include "model/asset_master.h"
#include "model/code_tables.h"
#include "model/globals.h"
#include "model/movements.h"
#include "model/record_buffer.h"
#include "model/register_settings.h"
#include "platform/files/keyed_file.h"
#include "platform/system/ini.h"
#include "platform/system/paths.h"
#include "platform/values/errors.h"
#include "platform/values/text.h"
#include "platform/windows/headless_driver.h"
#include "platform/windows/message_box.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Runs the real program start headless against a scratch home, with the register directory and the
// data directory kept inside it.
struct FromMain : ::testing::Test {
    testsupport::ScratchDir home{"tarvel-reg-main"};
    testsupport::WindowsDirectory windir{home.file("win")};
    HeadlessDisplay display;
    Runtime runtime{display};
    Driver user{runtime, display};
    // The working directory at construction, put back in TearDown.
    std::string startDirectory = PATH();

    void SetUp() override
    {
        // The Windows and register directories are created before the program looks in them.
        fs::create_directories(home.file("win"));
        fs::create_directories(home.file("reg"));
        ::setenv("XDG_DATA_HOME", home.file("xdg").c_str(), 1);
        model::GLO_RegisterPath = home.file("reg");   // Main names the register's files from it
        // The group-sort flag starts clear; the test sets it after adding a group.
        model::GLO_SortGrp = 0;
    }
    void TearDown() override
    {
        // The main procedure, the security hooks, the working directory, the environment and the
        // register globals are all put back, so the next test starts as this one did.
        shell::setMainProcedure(nullptr);
        shell::setMainSecurity({});
        SETPATH(startDirectory);
        ::unsetenv("XDG_DATA_HOME");
        model::GLO_RegisterOpen.clear();
        model::GLO_RegisterName.clear();
        model::GLO_RegisterPath.clear();
    }
    std::vector<std::string> groups()
    {
        std::vector<std::string> out;
        // The read runs on the runtime's thread, and user.run waits for it to finish before out is
        // returned. Rows come in GRP:GRP_NO order as "code description".
        runtime.START([&] {
            data::FileUse use(model::Group());
            model::Group().SET(model::Group().KEY("GRP:GRP_NO"));
            for (model::Group().NEXT(); ERRORCODE() == 0; model::Group().NEXT())
                out.push_back(std::to_string(int(model::GRP().GRP_CODE())) + " " + CLIP(std::string(model::GRP().GRP_DESC())));
        });
        user.run();
        return out;
    }
};

TEST_F(FromMain, AddRenumberAndRemoveAGroupFromTheMenus)
{
    shell::MainSecurity s;
    // Login always returns user 7, and logout does nothing.
    s.login = [](const std::string&) { return 7L; };
    s.logout = [](long) {};
    shell::setMainSecurity(s);
    shell::setMainProcedure(shell::Main);
    runtime.START(shell::ProgramStart);
    user.run();
    ASSERT_TRUE(user.hasWindow("TARVEL"));
    auto frame = user.window("TARVEL");
    // The register is marked open under a name before the frame is activated, so the menus treat a
    // register as open.
    model::GLO_RegisterOpen = "Y";
    model::GLO_RegisterName = "DEMO";
    frame.activate();

    runtime.START([] {
        data::FileUse use(model::Group());
        model::Group().CLEAR();
        model::GRP().GRP_CODE() = 1;
        model::GRP().GRP_DESC() = "Vehicles";
        model::Group().ADD();
    });
    user.run();
    // The flag is raised by hand so the sort can be seen clearing it.
    model::GLO_SortGrp = 1;

    frame.menu("?BrowseGroups");
    ASSERT_TRUE(user.hasWindow("Browse Groups"));
    auto browse = user.window("Browse Groups");
    ASSERT_EQ(browse.rows("?Browse:1").size(), 1u);
    EXPECT_EQ(CLIP(browse.rows("?Browse:1")[0]), "Vehicles");

    // A group added through the browse and its form.
    browse.press("?Insert");
    ASSERT_TRUE(user.hasWindow("Adding a Group"));
    auto form = user.window("Adding a Group");
    form.type("?GRP:GRP_DESC", "Plant");
    form.pickRow("?Loc:Depr", 2);   // Reducing balance, in name order
    form.pickTab("?CurrentTab", 2);
    form.pickRow("?Loc:Tax", 2);
    form.press("?OK");
    ASSERT_FALSE(user.hasWindow("Adding a Group"));
    // The form gives the new group the next code, 2.
    EXPECT_EQ(groups(), (std::vector<std::string>{"1 Vehicles", "2 Plant"}));

    frame.menu("?SortGroups");
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_EQ(user.message().text, "The groups are sorted.") << "the sort says it is done";
    user.answer(Button::OK);
    user.run();
    EXPECT_FALSE(user.messageWaiting());
    // In description order Plant comes before Vehicles. The highest code is 2, so they become 7
    // and 8.
    EXPECT_EQ(groups(), (std::vector<std::string>{"7 Plant", "8 Vehicles"}));
    EXPECT_EQ(model::GLO_SortGrp, 0);
    EXPECT_EQ(GETINI("tarvel", "SortGrp", "1", "Tarvel.ini"), "0");

    // Removed again.
    browse.activate();
    // Row 1 is Plant, code 7, so Vehicles 8 is left.
    browse.pickRow("?Browse:1", 1);
    browse.press("?Delete");
    ASSERT_TRUE(user.messageWaiting());
    user.answer(Button::OK);
    EXPECT_EQ(groups(), (std::vector<std::string>{"8 Vehicles"}));

    frame.menu("?BrowseDepartments");
    EXPECT_TRUE(user.hasWindow("Browse Departments"));
    frame.menu("?BrowseCostCentres");
    EXPECT_TRUE(user.hasWindow("Browse Cost Centres"));
    // Closing the browse is checked after the other two browses have opened.
    browse.press("?Close");
    EXPECT_FALSE(user.hasWindow("Browse Groups"));
}

}  // namespace
