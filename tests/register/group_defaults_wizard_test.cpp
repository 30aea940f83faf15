// The group-defaults wizard driven as a user would, and the reset's
// progress window: completed, cancelled.
#include "model/code_tables.h"
#include "platform/values/time_slice.h"
#include "model/methods.h"
#include "register/group_defaults_wizard.h"
#include "tests/engine/register_fixture.h"
#include "ui/access.h"
#include "ui/unsaved_changes.h"

#include <set>
#include <ostream>
#include <string>
#include <vector>

using namespace platform;

namespace ui {
// A failed check shows the held work by its kind and name.
inline void PrintTo(const WorkHeld& w, std::ostream* os)
{
    *os << (w.kind == HeldWork::TypedChange ? "typed change " : "under way ") << '"' << w.name << '"';
}
}  // namespace ui
using namespace engine_test;

namespace {

// The fixture gives the wizard three book and tax types, one group and that group's assets, with
// the clock and the last backup both set to today.
struct GroupWizard : RegisterFixture {
    // One step per timer event, as on the slowest machine: the test sees
    // the run between its steps.
    platform::FixedSliceSteps oneStepPerEvent{1};

    // Keeps the group, depreciation and tax files in use for the whole test. They are released on
    // the program thread in TearDown.
    std::vector<data::FileUse> more;
    // DATE takes month, day, year: 15 December 2023.
    const DayNumber today = DATE(12, 15, 2023);

    void SetUp() override
    {
        RegisterFixture::SetUp();
        setTestClock(today, 0);
        // A backup dated today lets the wizard past its backup page; the test that sets it a day
        // earlier sees only Cancel left.
        model::GLO_LastBackupDate = today;
        onThread([this] {
            point(model::Group(), "GROUPS.DAT");
            point(model::Depreciation(), "DEPRTYPE.DAT");
            point(model::Tax(), "TAXTYPE.DAT");
            for (KeyedFile* f : {&model::Group(), &model::Depreciation(), &model::Tax()}) more.emplace_back(*f);
            // Both type tables get types 1 to 3 under the same names, so a group with D_TYPE 1
            // shows "Straight Line".
            const char* books[] = {"Straight Line", "Reducing Balance", "Sum of Digits"};
            for (int i = 0; i < 3; ++i) {
                model::Depreciation().CLEAR();
                model::DPR().DEPR_TYPE() = i + 1;
                model::DPR().DEPR_DESC() = books[i];
                model::Depreciation().ADD();
                model::Tax().CLEAR();
                model::TAX().TAX_TYPE() = i + 1;
                model::TAX().TAX_DESC() = books[i];
                model::Tax().ADD();
            }
            model::Group().CLEAR();
            // Group 4 is the only group, with book rate 15.5 and tax rate 20 on type 1.
            model::GRP().GRP_CODE() = 4;
            model::GRP().GRP_DESC() = "Vehicles";
            model::GRP().D_TYPE() = 1;
            model::GRP().D_RATE() = D("15.5");
            model::GRP().T_TYPE() = 1;
            model::GRP().T_RATE() = D("20");
            model::Group().ADD();
            for (int i = 0; i < 40; ++i) {
                addAsset("V" + std::to_string(i), " ", DATE(9, 20, 2022));
                // addAsset leaves the new asset in the buffer, so the group code is set there and
                // written back with PUT.
                model::ASS().GROUP() = 4;
                model::AssetMaster().PUT();
            }
        });
    }
    void TearDown() override
    {
        // The FileUse objects are dropped on the program thread before the base fixture tears
        // down, and the clock goes back to 0.
        onThread([this] { more.clear(); });
        setTestClock(0, 0);
        RegisterFixture::TearDown();
    }
    DriverWindow wizard() { return user.window("Reset Group defaults process ..."); }
    void toBookPage()
    {
        start(reg::GroupDefaultsWizard);
        wizard().press("?NextButton");
        // Next stays disabled on the group page until a group is chosen.
        EXPECT_FALSE(wizard().enabled("?NextButton"));
        wizard().press("?GroupSelect");
        DriverWindow picker = user.window("Select a Group");
        // Row 1 is the only group, Vehicles.
        picker.pickRow("?Browse:1", 1);
        picker.press("?Select");
        EXPECT_EQ(wizard().read("?GRP:GRP_DESC"), "Vehicles");
        wizard().press("?NextButton");
        // The group's 15.5 shows as "15.50" through the entry's picture.
        EXPECT_EQ(wizard().read("?NEW:D_Rate"), "15.50");
        EXPECT_EQ(wizard().read("?BookName"), "Straight Line");
    }
    // The rates of every asset of the group, as one text.
    std::string rates()
    {
        std::string out;
        onThread([&] {
            // With no key, SET reads in file order. Each rate is followed by a space, so forty
            // rates of 25 read "25 " forty times.
            model::AssetMaster().SET();
            for (model::AssetMaster().NEXT(); ERRORCODE() == 0; model::AssetMaster().NEXT())
                out += Decimal(model::ASS().DEP_RATE()).toString() + " ";
        });
        return out;
    }
    void runProgress()
    {
        // The cap of 100 timer events ends the loop even if the window never closes.
        for (int i = 0; i < 100 && user.hasWindow("Processing Records") && !user.messageWaiting(); ++i)
            user.fireTimers();
    }
};

TEST_F(GroupWizard, NewRatesReachTheGroupAndItsAssetsThenTheRegisterIsRecalculated)
{
    toBookPage();
    // 150 is refused with a message, then 25 is typed in its place.
    wizard().type("?NEW:D_Rate", "150");
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_EQ(user.message().text, "Depreciation Rates may not exceed 100 %");
    user.answer(Button::OK);
    wizard().type("?NEW:D_Rate", "25");
    wizard().press("?Ok");
    EXPECT_FALSE(user.hasWindow("Reset Group defaults process ..."));
    // One piece of work under the reset's name, through its own window and
    // the register's recalculation after it.
    const std::vector<ui::WorkHeld> reset{{ui::HeldWork::UnderWay, "Resetting Group values for Assets"}};
    std::set<std::string> phases;
    // Every step checks that exactly one piece of work is held under the reset's name, whichever
    // phase the window shows.
    for (int i = 0; i < 100 && user.hasWindow("Processing Records") && !user.messageWaiting(); ++i) {
        const std::string phase = user.window("Processing Records").read("?ProgressUserString");
        phases.insert(phase);
        EXPECT_EQ(ui::workHeld(), reset) << phase;
        user.fireTimers();
    }
    EXPECT_EQ(phases, (std::set<std::string>{"Resetting Group values for Assets", "Recalculating Depreciation Values"}));
    EXPECT_TRUE(ui::workHeld().empty());
    EXPECT_FALSE(user.messageWaiting());
    std::string expected;
    for (int i = 0; i < 40; ++i) expected += "25 ";
    EXPECT_EQ(rates(), expected);
    onThread([this] {
        readAsset("V1");
        Decimal year;
        // V1's twelve period values are summed.
        for (int p = 1; p <= 12; ++p) year += model::ASS().DEPREC(p);
        EXPECT_FALSE(year.isZero()) << "recalculated after the commit";
        model::Group().CLEAR();
        model::GRP().GRP_CODE() = 4;
        // Group 4 is read again by its GRP:GRP_NO key to see the stored rate.
        model::Group().GET(model::Group().KEY("GRP:GRP_NO"));
        EXPECT_EQ(Decimal(model::GRP().D_RATE()), D("25"));
    });
}

TEST_F(GroupWizard, CancelInTheProgressWindowChangesNothing)
{
    // The rates are taken before the wizard opens, to compare after the cancel.
    const std::string before = rates();
    toBookPage();
    wizard().type("?NEW:D_Rate", "30");
    wizard().press("?Ok");
    ASSERT_TRUE(user.hasWindow("Processing Records"));
    // One timer event starts the run before Cancel is pressed.
    user.fireTimers();
    user.window("Processing Records").press("?ProgressCancel");
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_EQ(user.message().text, "Resetting the group defaults was cancelled.|Nothing was changed.");
    user.answer(Button::OK);
    user.run();
    EXPECT_EQ(rates(), before);
    onThread([] {
        model::Group().CLEAR();
        model::GRP().GRP_CODE() = 4;
        model::Group().GET(model::Group().KEY("GRP:GRP_NO"));
        EXPECT_EQ(Decimal(model::GRP().D_RATE()), D("15.5"));
    });
}

TEST_F(GroupWizard, WithoutTodaysBackupOnlyCancelIsLeft)
{
    // A backup one day old blocks the wizard past its first page.
    model::GLO_LastBackupDate = today - 1;
    start(reg::GroupDefaultsWizard);
    wizard().press("?NextButton");
    EXPECT_TRUE(wizard().visible("?BackupText"));
    EXPECT_FALSE(wizard().enabled("?NextButton"));
    EXPECT_FALSE(wizard().enabled("?PreviousButton"));
    EXPECT_FALSE(wizard().enabled("?Ok"));
    wizard().press("?Cancel");
    EXPECT_FALSE(user.hasWindow("Reset Group defaults process ..."));
}

// Ctrl+F8 opens the access editor for the wizard's key from any page and
// control, and a withdrawn Ok disables Finish once the wizard is back.
TEST_F(GroupWizard, CtrlF8EditsTheRightsAndAWithdrawnOkDisablesFinishOnceBack)
{
    // The wizard's rights start full. The access check hands out whatever rights holds for the
    // wizard's key and full rights for any other key.
    long rights = ui::AllRights;
    bool withdraw = false;
    std::vector<std::string> edited;
    ui::setAccessCheck([&rights](const std::string& key, long) {
        return key == "GroupDefaultsWizard" ? rights : ui::AllRights;
    });
    ui::setAccessEditor([&](const std::string& names, const std::string& key) {
        edited.push_back(key + " " + names);
        // The editor logs each call as the key then the names. Once withdraw is set, it drops the
        // wizard's rights to 1.
        if (withdraw) rights = 1;   // "Access" only
    });
    toBookPage();
    wizard().focus("?NEW:D_Rate");
    wizard().key(Key::CtrlF8);   // in an entry
    // The first Ctrl+F8 comes while withdraw is false, so Ok stays enabled.
    EXPECT_TRUE(wizard().enabled("?Ok"));
    wizard().press("?NextButton");
    withdraw = true;
    wizard().key(Key::CtrlF8);
    // The wizard checks its rights again when it is activated, so Ok is disabled only after this.
    wizard().activate();
    EXPECT_FALSE(wizard().enabled("?Ok"));
    wizard().press("?NextButton");
    EXPECT_FALSE(wizard().enabled("?Ok")) << "no page gives it back";
    // Both calls pass the same key and names: "Access|Ok" followed by thirty more '|'.
    EXPECT_EQ(edited, std::vector<std::string>(2, "GroupDefaultsWizard Access|Ok" + std::string(30, '|')));
    const std::string before = rates();
    wizard().press("?Cancel");
    // Cancel runs any progress left to its end, and the rates must be unchanged.
    runProgress();
    EXPECT_EQ(rates(), before);
    // Both hooks are cleared so later tests get the default access check and editor.
    ui::setAccessEditor(nullptr);
    ui::setAccessCheck(nullptr);
}

}  // namespace
