// The engine on real register files: CalcBookDep and CalcTaxDep on the
// thread's buffer, LoadFinancialYear, and the batch recalculations driven
// through their progress window as a user would.
#include "engine/batch_recalculation.h"
#include "engine/calc_dep.h"

#include "model/asset_master.h"
#include "model/control.h"
#include "model/globals.h"
#include "model/record_buffer.h"
#include "model/write_offs.h"
#include "platform/dates.h"
#include "platform/errors.h"
#include "platform/headless_driver.h"
#include "platform/message_box.h"
#include "shell/data_file_open.h"
#include "shell/file_use.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace platform;
namespace fs = std::filesystem;

namespace {

Decimal D(const char* text) { return *Decimal::parse(text); }

struct RegisterFixture : ::testing::Test {
    fs::path dir;
    std::vector<shell::FileUse> uses;
    HeadlessDisplay display;
    Runtime runtime{display};
    Driver user{runtime, display};

    // Runs code on a logical thread, as the program runs every procedure,
    // until every thread waits; a message box left waiting fails the test.
    void onThread(std::function<void()> code)
    {
        runtime.START(std::move(code));
        user.run();
        if (user.messageWaiting()) {
            ADD_FAILURE() << "unexpected message: " << user.message().caption << ": " << user.message().text;
            user.answer(user.message().buttonValues().front());
        }
    }

    void SetUp() override
    {
        // No structure history here: nothing is converted, missing files are created.
        shell::setUpgradeFileFunction([](KeyedFile&) {});
        onThread([this] { openRegister(); });
    }

    void openRegister()
    {
        dir = fs::temp_directory_path() /
              ("tarvel-engine-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        point(model::AssetMaster(), "ASS_MAST.DAT");
        point(model::Control(), "CNTRL.DAT");
        point(model::Variation(), "VAR_WRIT.DAT");
        point(model::TaxVariation(), "TXVAR_WR.DAT");
        point(model::TaxOverides(), "TXOVR_WR.DAT");
        for (KeyedFile* f : {&model::AssetMaster(), &model::Control(), &model::Variation(),
                             &model::TaxVariation(), &model::TaxOverides()})
            uses.emplace_back(*f);   // open for the whole test, as a procedure would

        model::Control().CLEAR();
        auto cnt = model::CNT();
        cnt.YEAR_END() = DATE(6, 30, 2024);
        cnt.DEPR_IND() = "N";
        cnt.TAX_IND() = "N";
        model::Control().ADD();
        EXPECT_EQ(ERRORCODE(), 0);
        engine::LoadFinancialYear();
    }

    void TearDown() override
    {
        onThread([this] { uses.clear(); });
        shell::setUpgradeFileFunction(nullptr);
        fs::remove_all(dir);
    }

    void point(KeyedFile& file, const char* name)
    {
        if (file.isOpen()) file.CLOSE();
        shell::FileOpenCount(file) = 0;
        file.setName((dir / name).string());
    }

    // Adds a straight-line asset; returns nothing, the record stays in the buffer.
    void addAsset(const std::string& number, const char* indicator, DayNumber start, DayNumber bought = 0)
    {
        model::AssetMaster().CLEAR();
        auto ass = model::ASS();
        ass.ASSETNO() = number;
        ass.INDICATOR() = indicator;
        ass.DEP_TYPE() = 1;
        ass.DEP_RATE() = D("15.50");
        ass.COST_PRICE() = D("7777.77");
        ass.TAX_TYPE() = 1;
        ass.TAX_RATE() = D("20");
        ass.TAX_COST() = D("9000");
        ass.DEPBEGDT() = start;
        ass.TAXBEGDT() = start;
        ass.BUYDATE() = bought;
        model::AssetMaster().ADD();
        EXPECT_EQ(ERRORCODE(), 0) << ERROR();
    }

    // Reads an asset by its number into the buffer.
    void readAsset(const std::string& number, const char* indicator = " ")
    {
        model::AssetMaster().CLEAR();
        model::ASS().ASSETNO() = number;
        model::ASS().INDICATOR() = indicator;
        model::AssetMaster().GET(model::AssetMaster().KEY("ASS:ASS_NO"));
        EXPECT_EQ(ERRORCODE(), 0) << number;
    }
};

using CalcDep = RegisterFixture;

TEST_F(CalcDep, WorksOnTheBufferAndReadsSettingsAfresh)
{
    onThread([this] {
    EXPECT_EQ(model::GLO_YearStart, DATE(7, 1, 2023));
    addAsset("A1", " ", DATE(9, 20, 2023));
    engine::CalcBookDep();
    auto ass = model::ASS();
    EXPECT_EQ(Decimal(ass.DEPREC(3)), Decimal{});
    EXPECT_EQ(Decimal(ass.DEPREC(4)), D("100.46"));
    EXPECT_EQ(Decimal(ass.DEPREC(12)), D("100.48"));
    EXPECT_EQ(static_cast<long long>(ass.DEPBEGDT()), DATE(9, 20, 2023)) << "start date given back";

    // The settings record is read on every call: a full first year now.
    model::Control().SET();
    model::Control().NEXT();
    model::CNT().DEPR_IND() = "Y";
    model::Control().PUT();
    readAsset("A1");
    engine::CalcBookDep();
    EXPECT_EQ(Decimal(model::ASS().DEPREC(4)), D("133.95"));
    });
}

TEST_F(CalcDep, TaxOverrideListAndMissingSchedule)
{
    onThread([this] {
    addAsset("A2", " ", DATE(10, 20, 2023));
    auto ovr = model::OVR();
    model::TaxOverides().CLEAR();
    ovr.ASSETNO() = "A2";
    ovr.INDICATOR() = " ";
    model::TaxOverides().ADD();
    ASSERT_EQ(ERRORCODE(), 0);

    readAsset("A2");
    engine::CalcTaxDep();
    EXPECT_EQ(Decimal(model::ASS().TAX(3)), Decimal{});
    EXPECT_EQ(Decimal(model::ASS().TAX(4)), D("200.00")) << "listed: full year from period 4";
    });

    // A variable write-off asset without its schedule: a warning, no amounts.
    runtime.START([this] {
        readAsset("A2");
        model::ASS().TAX_TYPE() = 3;
        engine::CalcTaxDep();
    });
    user.run();
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_EQ(user.message().caption, "Warning");
    EXPECT_EQ(user.message().text, "No matching TaxVariation Record for Asset (A2           )");
    user.answer(Button::OK);
}

struct Recalculation : RegisterFixture {
    int response = -1;

    void start(void (*procedure)())
    {
        runtime.START([this, procedure] {
            procedure();
            response = model::GLO_Response;
        });
        user.run();
    }
};

TEST_F(Recalculation, RecalculatesActiveAssetsAndFillsEmptyStartDates)
{
    onThread([this] {
        addAsset("B1", " ", DATE(9, 20, 2023));
        addAsset("B2", " ", 0, DATE(9, 20, 2023));
        addAsset("B3", "D", DATE(9, 20, 2023));
        addAsset("B4", "T", DATE(9, 20, 2023));
    });

    start(engine::RecalcAllDep);
    ASSERT_TRUE(user.hasWindow("Processing Records"));
    EXPECT_EQ(user.window("Processing Records").read("?ProgressUserString"), "Recalculating Depreciation Values");
    user.fireTimers();
    EXPECT_FALSE(user.hasWindow("Processing Records"));
    EXPECT_EQ(response, 1);

    onThread([this] {
        readAsset("B1");
        EXPECT_EQ(Decimal(model::ASS().DEPREC(12)), D("100.48"));
        readAsset("B2");
        EXPECT_EQ(static_cast<long long>(model::ASS().DEPBEGDT()), DATE(9, 20, 2023));
        EXPECT_EQ(static_cast<long long>(model::ASS().TAXBEGDT()), DATE(9, 20, 2023));
        EXPECT_EQ(Decimal(model::ASS().DEPREC(12)), D("100.48"));
        readAsset("B3", "D");
        EXPECT_EQ(Decimal(model::ASS().DEPREC(12)), Decimal{}) << "removed assets are left alone";
        readAsset("B4", "T");
        EXPECT_EQ(Decimal(model::ASS().DEPREC(12)), Decimal{}) << "history copies are left alone by the full run";
    });

    // The book-only run takes the history copies too.
    start(engine::RecalcBookDep);
    user.fireTimers();
    EXPECT_EQ(response, 1);
    onThread([this] {
        readAsset("B4", "T");
        EXPECT_EQ(Decimal(model::ASS().DEPREC(12)), D("100.48"));
        EXPECT_EQ(Decimal(model::ASS().TAX(12)), Decimal{}) << "the book run leaves tax alone";
    });
}

TEST_F(Recalculation, CancelStopsBetweenBatches)
{
    onThread([this] {
        for (int i = 0; i < 60; ++i) {
            char number[9];
            std::snprintf(number, sizeof number, "C%03d", i);
            addAsset(number, " ", DATE(9, 20, 2023));
        }
    });
    start(engine::RecalcAllDep);
    user.fireTimers();   // one batch of 25
    EXPECT_EQ(user.window("Processing Records").read("?ProgressPctText"), " 43% Completed");
    user.window("Processing Records").press("?ProgressCancel");
    EXPECT_FALSE(user.hasWindow("Processing Records"));
    EXPECT_EQ(response, 2);

    onThread([this] {
        readAsset("C024");
        EXPECT_EQ(Decimal(model::ASS().DEPREC(12)), D("100.48")) << "written before the cancel";
        readAsset("C025");
        EXPECT_EQ(Decimal(model::ASS().DEPREC(12)), Decimal{}) << "not reached";
    });
}

TEST_F(Recalculation, EmptyRegisterClosesAtOnceAsCancelled)
{
    start(engine::RecalcTaxDep);
    EXPECT_FALSE(user.hasWindow("Processing Records"));
    EXPECT_EQ(response, 2);
}

}  // namespace
