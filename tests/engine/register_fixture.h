// A register of the engine's files in a scratch directory, open on a
// headless runtime, with a driver acting as the user: for the engine's
// tests and for the windows that start it.
#pragma once

#include "engine/calc_dep.h"

#include "model/asset_master.h"
#include "model/control.h"
#include "model/globals.h"
#include "model/record_buffer.h"
#include "model/write_offs.h"
#include "platform/values/dates.h"
#include "platform/values/errors.h"
#include "platform/windows/headless_driver.h"
#include "platform/windows/message_box.h"
#include "data/data_file_open.h"
#include "data/file_use.h"

#include "tests/support/started_bodies.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <source_location>
#include <string>

namespace engine_test {

using namespace platform;
namespace fs = std::filesystem;

inline Decimal D(const char* text) { return *Decimal::parse(text); }

struct RegisterFixture : ::testing::Test {
    fs::path dir;
    std::vector<data::FileUse> uses;
    HeadlessDisplay display;
    Runtime runtime{display};
    Driver user{runtime, display};

    testsupport::StartedBodies bodies;

    // Runs code on a logical thread, as the program runs every procedure,
    // until every thread waits. The code must run to its end: a message box
    // it shows fails the test (and is answered with its first button), and
    // so does code still waiting afterwards, its later checks never run.
    void onThread(std::function<void()> code, std::source_location where = std::source_location::current())
    {
        const std::size_t first = bodies.count();
        runtime.START(bodies.track(std::move(code), testsupport::BodyEnd::Finishes, where));
        user.run();
        for (int boxes = 0; user.messageWaiting() && boxes < 10; ++boxes) {
            ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
                << "unexpected message: " << user.message().caption << ": " << user.message().text;
            user.answer(user.message().buttonValues().front());
        }
        bodies.expectAllFinished(first);
    }

    // Starts code on a logical thread and runs until every thread waits;
    // the test then acts as the user. Unless said otherwise, the code must
    // have finished by the end of the test.
    void start(std::function<void()> code, testsupport::BodyEnd end = testsupport::BodyEnd::Finishes,
               std::source_location where = std::source_location::current())
    {
        runtime.START(bodies.track(std::move(code), end, where));
        user.run();
    }

    void SetUp() override
    {
        // No structure history here: nothing is converted, missing files are created.
        data::setUpgradeFileFunction([](KeyedFile&) {});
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
        bodies.expectAllFinished();
        onThread([this] { uses.clear(); });
        data::setUpgradeFileFunction(nullptr);
        fs::remove_all(dir);
    }

    void point(KeyedFile& file, const char* name)
    {
        if (file.isOpen()) file.CLOSE();
        data::FileOpenCount(file) = 0;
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

}  // namespace engine_test
