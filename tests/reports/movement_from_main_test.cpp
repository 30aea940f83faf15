// Labels and the printed suggestion form reached from Main's menu, headless:
// the labels' window, its information window, the run to the preview; a
// suggestion printed from its form.
#include "platform/values/time_slice.h"
#include "shell/main_frame.h"
#include "shell/program_start.h"

#include "data/file_use.h"
#include "model/asset_master.h"
#include "model/code_tables.h"
#include "model/control.h"
#include "model/globals.h"
#include "model/record_buffer.h"
#include "platform/system/paths.h"
#include "platform/values/dates.h"
#include "platform/values/errors.h"
#include "platform/windows/headless_driver.h"
#include "platform/windows/message_box.h"
#include "reports/report_run.h"
#include "security/security_files.h"
#include "tests/support/main_program.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace platform;
namespace fs = std::filesystem;

namespace {

struct FromMain : testsupport::MainProgram {
    FromMain() : MainProgram("tarvel-movement-main") {}

    void SetUp() override
    {
        MainProgram::SetUp();
        platform::TimeSlice::setFixedSteps(1);
        startWithScratchRegister();
        runtime.START([] {
            data::FileUse control(model::Control()), assets(model::AssetMaster()), centres(model::CostCentre()),
                departments(model::Department()), groups(model::Group());
            model::Control().CLEAR();
            model::CNT().COY_NAME() = "Demo Company";
            model::CNT().YEAR_END() = DATE(2, 28, 2026);
            model::Control().ADD();
            model::Group().CLEAR();
            model::GRP().GRP_CODE() = 1;
            model::GRP().GRP_DESC() = "Plant";
            model::Group().ADD();
            model::CostCentre().CLEAR();
            model::COS().CC_CODE() = 1;
            model::COS().CC_DESC() = "Head Office";
            model::CostCentre().ADD();
            model::Department().CLEAR();
            model::DEP().DP_CODE() = 1;
            model::DEP().DP_DESC() = "Works";
            model::Department().ADD();
            for (int i = 1; i <= 3; ++i) {
                model::AssetMaster().CLEAR();
                model::ASS().ASSETNO() = "L" + std::to_string(i);
                model::ASS().DESC() = "Label asset";
                model::ASS().GROUP() = 1;
                model::ASS().COSTCNTRNO() = 1;
                model::ASS().DEPTNO() = 1;
                model::ASS().QTY() = Decimal(1);
                model::ASS().BUYDATE() = DATE(4, 1, 2025);
                model::AssetMaster().ADD();
            }
        });
        user.run();
        model::Cur_Date = DATE(8, 10, 2025);
        model::GLO_YearStart = DATE(3, 1, 2025);
    }
    void TearDown() override
    {
        MainProgram::TearDown();
        platform::TimeSlice::setFixedSteps(0);
    }

    void runToPreview()
    {
        ASSERT_TRUE(user.hasWindow("Generating Report"));
        for (int i = 0; i < 20 && user.hasWindow("Generating Report"); ++i) user.fireTimers();
        ASSERT_TRUE(user.hasWindow("Report Preview"));
        user.window("Report Preview").close();
        user.run();
        EXPECT_FALSE(user.hasWindow("Report Preview"));
    }
};

TEST_F(FromMain, LabelsRunFromTheReportsMenuToThePreview)
{
    user.window("TARVEL - DEMO").menu("?ReportLabels");
    ASSERT_TRUE(user.hasWindow("Report Options"));
    auto w = user.window("Report Options");
    EXPECT_EQ(w.read("?DATE_BEG"), "1/03/2025");
    w.press("?AveryInfo");
    ASSERT_TRUE(user.hasWindow("Recommended Label Information"));
    user.window("Recommended Label Information").press("?CloseButton");
    EXPECT_FALSE(user.hasWindow("Recommended Label Information"));
    w.press("?OkButton");
    runToPreview();
    EXPECT_FALSE(user.hasWindow("Report Options"));
}

TEST_F(FromMain, ASuggestionIsPrintedFromItsForm)
{
    user.window("TARVEL - DEMO").menu("?Suggestions");
    ASSERT_TRUE(user.hasWindow("TARVEL Suggestions"));
    user.window("TARVEL Suggestions").press("?Insert");
    ASSERT_TRUE(user.hasWindow("Add Suggestions"));
    auto form = user.window("Add Suggestions");
    form.type("?SUG:CONTACT", "Ann Lee");
    form.press("?Button4");
    runToPreview();
    ASSERT_TRUE(user.hasWindow("Add Suggestions"));
    EXPECT_EQ(form.read("?SUG:CONTACT"), "Ann Lee");
    form.press("?Cancel");
    user.run();
}

}  // namespace
