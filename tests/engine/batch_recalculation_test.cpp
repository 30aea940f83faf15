// The batch recalculation run step by step, without its window: the files it
// holds for the run and the tax-override list it keeps in memory.
#include "register_fixture.h"

#include "data/file_use.h"
#include "engine/batch_recalculation.h"
#include "model/asset_master.h"
#include "model/control.h"
#include "model/record_buffer.h"
#include "model/write_offs.h"
#include "platform/files/transaction.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>

using namespace platform;
using namespace engine_test;

namespace {

struct BatchRun : RegisterFixture {
    void addAssets(int count)
    {
        for (int i = 0; i < count; ++i) {
            char number[9];
            std::snprintf(number, sizeof number, "T%03d", i);
            addAsset(number, " ", DATE(10, 20, 2023));
        }
    }

    void list(const char* number)
    {
        model::TaxOverides().CLEAR();
        model::OVR().ASSETNO() = number;
        model::OVR().INDICATOR() = " ";
        model::TaxOverides().ADD();
        EXPECT_EQ(ERRORCODE(), 0);
    }

    // Dates the override file an hour back, as a list nobody has touched lately.
    void ageOverrideFile()
    {
        const timespec hourAgo{std::time(nullptr) - 3600, 0};
        const timespec times[2] = {hourAgo, hourAgo};
        ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "TXOVR_WR.DAT").c_str(), times, 0), 0);
    }

    Decimal tax(const char* number, int period)
    {
        readAsset(number);
        return model::ASS().TAX(period);
    }
};

// The files the calculations read stay open from the start of the run to its
// end, so no asset opens or closes them; the list is read again once its
// file changes, also by a station that lists an asset between two steps.
TEST_F(BatchRun, HoldsItsFilesAndFollowsTheOverrideList)
{
    onThread([this] {
        addAssets(40);
        list("T001");
        // As the menu starts the run: only AssetMaster is open.
        uses.clear();
        uses.emplace_back(model::AssetMaster());
        ageOverrideFile();

        auto run = std::make_unique<engine::RecalculationRun>(engine::RecalcJob::All);
        for (KeyedFile* f : {&model::Control(), &model::Variation(), &model::TaxVariation(), &model::TaxOverides()})
            EXPECT_EQ(data::FileOpenCount(*f), 1) << f->NAME();
        ASSERT_EQ(run->start(), engine::RecalculationRun::State::Reading);
        EXPECT_EQ(run->step(25), engine::RecalculationRun::State::Reading);
        EXPECT_FALSE(inTransaction()) << "no transaction between steps";

        list("T030");   // between steps
        while (run->step(25) == engine::RecalculationRun::State::Reading) {
        }
        EXPECT_EQ(run->state(), engine::RecalculationRun::State::Finished);
        run.reset();
        for (KeyedFile* f : {&model::Control(), &model::Variation(), &model::TaxVariation(), &model::TaxOverides()})
            EXPECT_EQ(data::FileOpenCount(*f), 0) << f->NAME();

        // Listed: the whole year from period 4 (no push for the 20th).
        EXPECT_EQ(tax("T001", 4), D("200.00"));
        EXPECT_EQ(tax("T030", 4), D("200.00")) << "listed between steps";
        EXPECT_EQ(tax("T031", 4), Decimal{});
        EXPECT_EQ(tax("T031", 5), D("150.00"));
    });
}

}  // namespace
