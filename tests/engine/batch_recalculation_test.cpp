// The batch recalculation run step by step, without its window: the files it
// holds for the run, the tax-override list and the write-off schedules it
// keeps in memory.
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
#include <string>
#include <vector>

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

// Variable write-off assets take their schedules as a look-up of each one
// finds them (letters in either case, none for a code without a record);
// a schedule another station adds between two steps is used from the next.
TEST_F(BatchRun, FindsTheSchedulesAsALookUpDoes)
{
    onThread([this] {
        const auto variable = [this](const char* number, DayNumber start = DATE(10, 20, 2023)) {
            addAsset(number, " ", start);
            model::ASS().DEP_TYPE() = 6;
            model::ASS().TAX_TYPE() = 3;
            model::AssetMaster().PUT();
            ASSERT_EQ(ERRORCODE(), 0) << ERROR();
        };
        // The schedule record of `number`: three years from a first-year
        // rate, in the thread's buffer of `file`.
        const auto schedule = [](KeyedFile& file, const char* number, int firstRate) {
            file.CLEAR();
            const int rates[] = {firstRate, (100 - firstRate) * 3 / 5, 100 - firstRate - (100 - firstRate) * 3 / 5};
            if (&file == &model::Variation()) {
                model::VAR().ASSETNO() = number;
                model::VAR().YEARS() = 3;
                for (int y = 1; y <= 3; ++y) model::VAR().RATE(y) = Decimal(rates[y - 1]);
            } else {
                model::TXV().ASSETNO() = number;
                model::TXV().YEARS() = 3;
                for (int y = 1; y <= 3; ++y) model::TXV().RATE(y) = Decimal(rates[y - 1]);
            }
        };
        for (const char* number : {"V1", "V2", "V3", "V4"}) variable(number);
        variable("V5", DATE(10, 20, 2021));   // in its third life year: the third rate
        for (KeyedFile* f : {&model::Variation(), &model::TaxVariation()}) {
            schedule(*f, "V1", 40);
            f->ADD();
            schedule(*f, "v4", 60);   // the key ignores letter case
            f->ADD();
            schedule(*f, "V5", 45);
            f->ADD();
            ASSERT_EQ(ERRORCODE(), 0) << ERROR();
        }
        uses.clear();
        uses.emplace_back(model::AssetMaster());

        engine::RecalculationRun run(engine::RecalcJob::All);
        ASSERT_EQ(run.start(), engine::RecalculationRun::State::Reading);
        EXPECT_EQ(run.step(1), engine::RecalculationRun::State::Reading);
        // Another station adds V3's schedules before V3's step.
        for (KeyedFile* f : {&model::Variation(), &model::TaxVariation()}) {
            KeyedFile station(f->declaration(), f->NAME());
            station.OPEN(AccessMode::Shared);
            ASSERT_EQ(ERRORCODE(), 0) << ERROR();
            schedule(*f, "V3", 50);
            station.record() = f->record();
            station.ADD();
            ASSERT_EQ(ERRORCODE(), 0) << ERROR();
            station.CLOSE();
        }
        engine::Notices notices = run.takeNotices();
        while (run.step(1) == engine::RecalculationRun::State::Reading) {
            for (auto& n : run.takeNotices()) notices.push_back(std::move(n));
        }
        for (auto& n : run.takeNotices()) notices.push_back(std::move(n));
        ASSERT_EQ(run.state(), engine::RecalculationRun::State::Finished);

        std::vector<std::string> missing;
        for (const engine::Notice& n : notices)
            if (n.kind == engine::Notice::Kind::ScheduleMissing)
                missing.push_back(n.file + " " + n.assetCode.substr(0, n.assetCode.find(' ')));
        EXPECT_EQ(missing, (std::vector<std::string>{"Variation V2", "TaxVariation V2"}));

        // The run's amounts are those of each asset's own calculation.
        data::FileUse variation(model::Variation()), taxVariation(model::TaxVariation()), control(model::Control()),
            overrides(model::TaxOverides());
        for (const char* number : {"V1", "V2", "V3", "V4", "V5"}) {
            readAsset(number);
            const std::string stored = model::AssetMaster().record();
            EXPECT_EQ(engine::CalcBookDep(), std::string(number) == "V2" ? engine::CalcResult::ScheduleMissing
                                                                          : engine::CalcResult::Calculated);
            (void)engine::CalcTaxDep();
            EXPECT_EQ(model::AssetMaster().record(), stored) << number;
            EXPECT_EQ(Decimal(model::ASS().DEPREC(12)).sign() != 0, std::string(number) != "V2") << number;
        }
    });
}

}  // namespace
