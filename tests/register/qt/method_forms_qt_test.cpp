// A method form, the variable write-off schedule and the tax-override list
// on the Qt back end offscreen, saved as PNG screenshots in the build
// directory.
#include "tests/support/qt_screens.h"
#include "tests/support/scratch_dir.h"

#include "data/data_file_open.h"
#include "data/file_use.h"
#include "engine/calc_dep.h"
#include "model/asset_master.h"
#include "model/control.h"
#include "model/globals.h"
#include "model/record_buffer.h"
#include "model/write_offs.h"
#include "platform/qt/qt_display.h"
#include "platform/windows/keycodes.h"
#include "platform/windows/threads.h"
#include "platform/windows/window.h"
#include "platform/windows/window_input.h"
#include "register/method_forms.h"
#include "register/tax_overrides.h"

#include <gtest/gtest.h>


using namespace platform;

namespace {

struct MethodFormsQt : ::testing::Test, testsupport::QtScreens {
    testsupport::ScratchDir dir{"tarvel-method-forms-qt"};

    void SetUp() override
    {
        // Installs a do-nothing upgrade hook for the whole test; TearDown puts nullptr back so the
        // hook does not outlive this fixture.
        data::setUpgradeFileFunction([](KeyedFile&) {});
        const std::pair<KeyedFile*, const char*> files[] = {
            {&model::AssetMaster(), "ASS_MAST.DAT"}, {&model::Control(), "CNTRL.DAT"},
            {&model::Variation(), "VAR_WRIT.DAT"},  {&model::TaxVariation(), "TXVAR_WR.DAT"},
            {&model::TaxOverides(), "TXOVR_WR.DAT"}};
        // A file left open by an earlier test is closed and its open count zeroed before it is
        // renamed, so each CREATE makes a new empty file in this test's scratch directory.
        for (auto [f, name] : files) {
            if (f->isOpen()) f->CLOSE();
            data::FileOpenCount(*f) = 0;
            f->setName(dir.file(name));
            f->CREATE();
        }
        // Only these three files are written below; Variation and TaxVariation stay empty after
        // CREATE.
        data::FileUse control(model::Control()), assets(model::AssetMaster()), overides(model::TaxOverides());
        model::Control().CLEAR();
        // DATE takes month, day, year here: 6, 30, 2024 is a year end of 30 June 2024.
        model::CNT().YEAR_END() = DATE(6, 30, 2024);
        model::CNT().RVAL_BDP() = 100;
        model::Control().ADD();
        // Each asset also gets a tax-override record with the same number and description, so the
        // override list has three rows to show.
        const char* rows[][2] = {{"BOAT01", "Work boat"}, {"VAN01", "Delivery van"}, {"LATHE2", "Lathe"}};
        for (auto& a : rows) {
            model::AssetMaster().CLEAR();
            model::ASS().ASSETNO() = a[0];
            model::ASS().DESC() = a[1];
            model::ASS().QTY() = 1;
            model::AssetMaster().ADD();
            model::TaxOverides().CLEAR();
            model::OVR().ASSETNO() = a[0];
            model::OVR().DESCRIPTION() = a[1];
            model::TaxOverides().ADD();
        }
    }
    void TearDown() override { data::setUpgradeFileFunction(nullptr); }

    // Runs a method form on an asset in the buffer.
    void startForm(void (*form)(), int request)
    {
        // The form runs on a runtime thread rather than the test thread; form and request are
        // captured by value so the thread never reaches back into this call's frame.
        runtime.START([form, request] {
            data::FileUse control(model::Control()), assets(model::AssetMaster());
            // SET then NEXT reads the one control record added in SetUp before the form starts.
            model::Control().SET();
            model::Control().NEXT();
            // The asset is built only in the buffer and never ADDed, so the form sees VAN01 at
            // 25000, bought 1 August 2023 at rate 20, without that record being stored.
            model::AssetMaster().CLEAR();
            auto ass = model::ASS();
            ass.ASSETNO() = "VAN01";
            ass.COST_PRICE() = 25000;
            ass.BUYDATE() = DATE(8, 1, 2023);
            ass.DEP_RATE() = 20;
            model::Variation().CLEAR();
            model::VAR().ASSETNO() = "VAN01";
            // The request is handed over through the global, set last, after the buffers are
            // ready; the tests use 0 and 1.
            model::GLO_Request = request;
            form();
        });
        // settle gives the thread time to open its window before only() looks for it by title.
        settle();
    }
};

TEST_F(MethodFormsQt, MethodFormAndScheduleAreShown)
{
    // The straight-line form is shot and cancelled first, so its thread is done before the
    // schedule is started.
    startForm(reg::StrLineDep, 0);
    Window* form = only("Straight line - (Book Value)");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(shoot(*form, "method_form_straight_line.png"), "");
    WindowInput(*form).press(form->FEQ("?CancelButton"));
    settle();

    startForm(reg::VarWODep, 1);
    Window* schedule = only("Variable Write-off - (Book Value)");
    ASSERT_NE(schedule, nullptr);
    // Years is set to 4 and accepted before the list is touched, so the schedule has rows to
    // choose from.
    WindowInput(*schedule).text(schedule->FEQ("?VAR:YEARS"), "4");
    WindowInput(*schedule).accept(schedule->FEQ("?VAR:YEARS"));
    settle();
    // Row 2 of the list is hit with the left mouse and a 4 typed after it; RateEdit must then be
    // shown (Hide 0) before the shot, or the picture would miss the rate editor.
    WindowInput(*schedule).row(schedule->FEQ("?List1"), 2, Key::MouseLeft, 2);
    settle();
    WindowInput(*schedule).key(Key::Digit0 + 4, '4');
    settle();
    ASSERT_EQ(schedule->propInt(schedule->FEQ("?RateEdit"), Prop::Hide), 0);
    EXPECT_EQ(shoot(*schedule, "variable_write_off_schedule.png"), "");
    WindowInput(*schedule).press(schedule->FEQ("?Cancel"));
    settle();
    // Zero threads means both forms' threads ended after their Cancel.
    EXPECT_EQ(runtime.threadCount(), 0);
}

TEST_F(MethodFormsQt, OverrideListIsShown)
{
    // The override browse is started directly and should list the three overrides from SetUp.
    runtime.START(reg::BrowseTaxOverides);
    settle();
    Window* list = only("Tax Depreciation Overides");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(shoot(*list, "tax_override_list.png"), "");
    // Insert opens the add form; it is cancelled so the list is left alone and InfoButton can be
    // pressed next.
    WindowInput(*list).press(list->FEQ("?Insert"));
    settle();
    Window* form = only("Adding a TaxOverides Record");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(shoot(*form, "tax_override_form.png"), "");
    WindowInput(*form).press(form->FEQ("?Cancel"));
    settle();
    WindowInput(*list).press(list->FEQ("?InfoButton"));
    settle();
    Window* info = only("Tax Depreciation Information");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(shoot(*info, "tax_override_info.png"), "");
    // Info and the list are closed in turn, with one settle after both.
    WindowInput(*info).press(info->FEQ("?Close"));
    WindowInput(*list).press(list->FEQ("?Close"));
    settle();
    EXPECT_EQ(runtime.threadCount(), 0);
}

}  // namespace
