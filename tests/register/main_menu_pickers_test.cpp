// The windows that pick assets, reached from Main's menu headless: a part
// of an asset sold through Edit > Sell/Scrap and its picker, and an asset
// put on the tax-override list and taken off again.
#include "shell/main_frame.h"
#include "shell/program_start.h"

#include "data/file_use.h"
#include "engine/calc_dep.h"
#include "model/asset_master.h"
#include "model/control.h"
#include "model/globals.h"
#include "model/movements.h"
#include "model/record_buffer.h"
#include "model/write_offs.h"
#include "platform/files/keyed_file.h"
#include "platform/system/paths.h"
#include "platform/values/dates.h"
#include "platform/values/errors.h"
#include "platform/values/text.h"
#include "platform/windows/headless_driver.h"
#include "platform/windows/message_box.h"
#include "security/security_files.h"
#include "tests/support/main_program.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Starts the main program over a scratch register, then adds one control record and one asset
// through the model files.
struct PickersFromMain : testsupport::MainProgram {
    PickersFromMain() : MainProgram("tarvel-pickers-main") {}

    DriverWindow startMain()
    {
        auto frame = startWithScratchRegister();
        // A register with a year to 30 June 2024 and two vans.
        onThread([] {
            // Control and AssetMaster stay in use for the whole block.
            data::FileUse control(model::Control()), assets(model::AssetMaster());
            model::Control().CLEAR();
            model::CNT().YEAR_END() = DATE(6, 30, 2024);
            model::Control().ADD();
            // The financial year is loaded only after the control record holding the year end is
            // added.
            engine::LoadFinancialYear();
            model::AssetMaster().CLEAR();
            // ass is a view on the AssetMaster buffer, so each field set through it lands in the
            // record that ADD stores.
            auto ass = model::ASS();
            ass.ASSETNO() = "VAN01";
            ass.DESC() = "Delivery vans";
            ass.QTY() = 2;
            ass.DEP_TYPE() = 1;
            ass.DEP_RATE() = 20;
            ass.COST_PRICE() = 5000;
            ass.TAX_TYPE() = 1;
            ass.TAX_RATE() = 20;
            ass.TAX_COST() = 5000;
            ass.BUYDATE() = DATE(7, 1, 2023);
            ass.DEPBEGDT() = DATE(7, 1, 2023);
            // Book and tax depreciation are worked out before ADD, so the stored record carries
            // those values.
            ass.TAXBEGDT() = DATE(7, 1, 2023);
            (void)engine::CalcBookDep();
            (void)engine::CalcTaxDep();
            model::AssetMaster().ADD();
            EXPECT_EQ(ERRORCODE(), 0);
        });
        return frame;
    }
    // Reads VAN01 again by its ASS:ASS_NO key and returns its quantity as text; two vans less one
    // sold reads "1".
    std::string quantityLeft()
    {
        std::string q;
        onThread([&] {
            data::FileUse assets(model::AssetMaster());
            model::AssetMaster().CLEAR();
            model::ASS().ASSETNO() = "VAN01";
            model::AssetMaster().GET(model::AssetMaster().KEY("ASS:ASS_NO"));
            q = Decimal(model::ASS().QTY()).toString();
        });
        return q;
    }
    // The file is passed as its accessor. n stays -1 if the thread body never ran.
    long records(KeyedFile& (*file)())
    {
        long n = -1;
        onThread([&] {
            data::FileUse use(file());
            n = file().RECORDS();
        });
        return n;
    }
};

TEST_F(PickersFromMain, SellPartOfAnAssetPickedFromTheList)
{
    auto frame = startMain();
    // The sale is dated 15 December 2023, after the vans were bought on 1 July 2023.
    model::Cur_Date = DATE(12, 15, 2023);
    frame.menu("?BrowseSell");
    ASSERT_TRUE(user.hasWindow("Browse Sales"));
    auto browse = user.window("Browse Sales");
    browse.press("?Insert");
    ASSERT_TRUE(user.hasWindow("Sell / Scrap an Asset"));
    auto wizard = user.window("Sell / Scrap an Asset");
    wizard.press("?NextButton");
    ASSERT_TRUE(user.hasWindow("Select .."));
    auto picker = user.window("Select ..");
    // The picker lists exactly one asset, VAN01.
    ASSERT_EQ(picker.rows("?Browse:1").size(), 1u);
    picker.doubleClickRow("?Browse:1", 1);
    EXPECT_FALSE(user.hasWindow("Select .."));
    EXPECT_EQ(CLIP(wizard.read("?Description")), "Delivery vans");
    wizard.press("?NextButton");
    // One of the two vans is sold, for 1000.
    wizard.type("?SAL:QTY", "1");
    wizard.type("?SAL:PROCEEDS", "1000");
    wizard.press("?NextButton");
    wizard.press("?OK");
    EXPECT_FALSE(user.hasWindow("Sell / Scrap an Asset"));
    EXPECT_EQ(records(&model::Sales), 1);
    EXPECT_EQ(quantityLeft(), "1");
    browse.press("?Close");
}

TEST_F(PickersFromMain, PutAnAssetOnTheTaxOverrideListAndTakeItOff)
{
    auto frame = startMain();
    frame.menu("?TaxOverides");
    ASSERT_TRUE(user.hasWindow("Tax Depreciation Overides"));
    auto list = user.window("Tax Depreciation Overides");
    list.press("?Insert");
    ASSERT_TRUE(user.hasWindow("Adding a TaxOverides Record"));
    auto form = user.window("Adding a TaxOverides Record");
    form.press("?SelectButton");
    ASSERT_TRUE(user.hasWindow("Select .."));
    // Select takes the picker's current row, which is the only asset.
    user.window("Select ..").press("?Select");
    EXPECT_EQ(CLIP(form.read("?OVR:DESCRIPTION")), "Delivery vans");
    form.press("?OK");
    EXPECT_FALSE(user.hasWindow("Adding a TaxOverides Record"));
    ASSERT_EQ(list.rows("?Browse:1").size(), 1u);
    EXPECT_EQ(records(&model::TaxOverides), 1);

    list.pickRow("?Browse:1", 1);
    list.press("?Delete");
    ASSERT_TRUE(user.messageWaiting());
    // OK answers the delete's confirmation, and user.run lets the delete finish.
    user.answer(Button::OK);
    user.run();
    EXPECT_EQ(records(&model::TaxOverides), 0);
    EXPECT_TRUE(list.rows("?Browse:1").empty());
    list.press("?Close");
    EXPECT_FALSE(user.hasWindow("Tax Depreciation Overides"));
}

}  // namespace
