// A register for the year end's tests: the engine's files plus Sales and
// Transfer, with setters for the records a roll-over looks at.
#pragma once

#include "tests/engine/register_fixture.h"

#include "engine/year_end.h"
#include "model/movements.h"
#include "platform/files/transaction.h"

#include <functional>
#include <string>

namespace engine_test {

struct YearEndFixture : RegisterFixture {
    void SetUp() override
    {
        RegisterFixture::SetUp();
        onThread([this] {
            point(model::Sales(), "SALES.DAT");
            point(model::Transfer(), "TRANSFER.DAT");
            for (KeyedFile* f : {&model::Sales(), &model::Transfer()}) {
                f->CREATE();
                EXPECT_EQ(ERRORCODE(), 0) << ERROR();
            }
        });
    }

    void TearDown() override
    {
        onThread([] {
            for (KeyedFile* f : {&model::Sales(), &model::Transfer()})
                if (f->isOpen()) f->CLOSE();
        });
        RegisterFixture::TearDown();
    }

    // An active asset with a year of amounts: book 10.00 and tax 20.00 in
    // each period, prior-year totals 100.00 and 200.00.
    void addRolled(const std::string& number, const char* indicator = " ", const char* sold = " ", int qty = 1)
    {
        addAsset(number, indicator, DATE(9, 20, 2023));
        auto ass = model::ASS();
        ass.SAL_IND() = sold;
        ass.QTY() = qty;
        ass.TRANSFER() = 1;
        ass.PR_YR_DEPR() = D("100");
        ass.PR_YR_TAX() = D("200");
        for (int p = 1; p <= 12; ++p) {
            ass.DEPREC(p) = D("10");
            ass.TAX(p) = D("20");
        }
        model::AssetMaster().PUT();
        EXPECT_EQ(ERRORCODE(), 0) << ERROR();
    }

    // The register emptied back to the year ending 30 June 2024, with the
    // assets `add` adds (in one transaction), and one sale and one transfer
    // of `moved`. On a logical thread.
    void seedOldYear(const std::function<void()>& add, const std::string& moved)
    {
        model::AssetMaster().EMPTY();
        model::Control().SET();
        model::Control().NEXT();
        model::CNT().YEAR_END() = DATE(6, 30, 2024);
        model::Control().PUT();
        LOGOUT(5, {&model::AssetMaster()});
        add();
        COMMIT();
        ASSERT_EQ(ERRORCODE(), 0);
        for (KeyedFile* f : {&model::Sales(), &model::Transfer()}) {
            f->OPEN(AccessMode::Shared);
            f->EMPTY();
            f->CLOSE();
        }
        addMovements(moved, 3, 3);
    }

    // A posted sale and a transfer of `number` in `period`.
    void addMovements(const std::string& number, int salePeriod, int transferPeriod)
    {
        for (KeyedFile* f : {&model::Sales(), &model::Transfer()}) f->OPEN(AccessMode::Shared);
        model::Sales().CLEAR();
        model::SAL().ASSETNO() = number;
        model::SAL().PERIOD() = salePeriod;
        model::Sales().ADD();
        EXPECT_EQ(ERRORCODE(), 0) << ERROR();
        model::Transfer().CLEAR();
        model::TRN().ASSETNO() = number;
        model::TRN().PERIOD() = transferPeriod;
        model::Transfer().ADD();
        EXPECT_EQ(ERRORCODE(), 0) << ERROR();
        for (KeyedFile* f : {&model::Sales(), &model::Transfer()}) f->CLOSE();
    }

    long recordsOf(KeyedFile& f)
    {
        const bool open = f.isOpen();
        if (!open) f.OPEN(AccessMode::Shared);
        const long n = f.RECORDS();
        if (!open) f.CLOSE();
        return n;
    }

    DayNumber storedYearEnd()
    {
        model::Control().SET();
        model::Control().NEXT();
        return static_cast<long long>(model::CNT().YEAR_END());
    }

    // Whether a record of the code with that indicator is stored.
    bool assetStored(const std::string& number, const char* indicator = " ")
    {
        model::AssetMaster().CLEAR();
        model::ASS().ASSETNO() = number;
        model::ASS().INDICATOR() = indicator;
        model::AssetMaster().GET(model::AssetMaster().KEY("ASS:ASS_NO"));
        return ERRORCODE() == 0;
    }

    // Runs a roll-over to its end, step after step.
    engine::YearEndRun::State runToEnd(engine::YearEndRun& run)
    {
        run.start();
        while (run.state() == engine::YearEndRun::State::Reading) run.step();
        return run.state();
    }
};

}  // namespace engine_test
