// The group-defaults reset: the group and all its records together, or none.
#include "engine/group_defaults.h"

#include "model/code_tables.h"
#include "platform/files/transaction.h"
#include "tests/engine/register_fixture.h"

namespace engine_test {
namespace {

// Fixture that adds the Group file and two groups, 4 and 5, both at book type 1 and rate 10, then
// 62 assets: 61 in group 4 (sixty numbered ones plus MARKED) and one in group 5. Some of the sixty
// are deleted records and some are transfer copies, so the reset has to reach every kind of
// record, not only actives.
struct GroupReset : RegisterFixture {
    // Keeps the Group file open for the whole test; cleared in TearDown before the base fixture
    // clears its own uses.
    std::vector<data::FileUse> more;

    void SetUp() override
    {
        RegisterFixture::SetUp();
        onThread([this] {
            // point closes the file and renames it into the scratch directory, so it has to come
            // before the FileUse that opens it.
            point(model::Group(), "GROUPS.DAT");
            more.emplace_back(model::Group());
            for (int code : {4, 5}) {
                model::Group().CLEAR();
                model::GRP().GRP_CODE() = code;
                model::GRP().GRP_DESC() = "Group " + std::to_string(code);
                model::GRP().D_TYPE() = 1;
                model::GRP().D_RATE() = D("10");
                model::Group().ADD();
            }
            // For i from 0 to 59 this gives 6 "D" (i ending in 3), 6 "T" (i ending in 7) and 48
            // blank indicators, all in group 4.
            for (int i = 0; i < 60; ++i) addInGroup("G" + std::to_string(i), i % 10 == 3 ? "D" : i % 10 == 7 ? "T" : " ", 4);
            addInGroup("OTHER", " ", 5);
            addInGroup("MARKED", " ", 4);
            // addInGroup leaves MARKED in the buffer, so setting the mark bit (128) over tax type
            // 1 and writing again stores it; the reset test expects that record's tax type to
            // become plain 3.
            model::ASS().TAX_TYPE() = 1 + 128;
            model::AssetMaster().PUT();
        });
    }
    void TearDown() override
    {
        onThread([this] { more.clear(); });
        RegisterFixture::TearDown();
    }
    void addInGroup(const std::string& code, const char* indicator, int group)
    {
        addAsset(code, indicator, DATE(9, 20, 2022));
        model::ASS().GROUP() = group;
        model::AssetMaster().PUT();
        ASSERT_EQ(ERRORCODE(), 0);
    }
    static engine::GroupDefaults newValues()
    {
        // Every value differs from the groups' (type 1, rate 10) and the assets' (type 1, rate
        // 15.50), so each written field shows in the checks.
        engine::GroupDefaults v;
        v.bookType = 2;
        v.bookRate = D("25.5");
        v.taxType = 3;
        v.taxRate = D("12");
        v.years = 7;
        v.initialRate = D("50");
        v.investmentRate = D("5");
        v.insuranceIndex = D("101.5");
        v.replacementIndex = D("102");
        v.depreciationAccount = "6100   ";
        v.accumulatedAccount = "1900";
        return v;
    }
    // Every record of the file, in file order.
    std::vector<std::string> images()
    {
        // Group records first, then AssetMaster, each read from the start until NEXT sets an
        // error, so whole files can be compared before and after a run.
        std::vector<std::string> out;
        for (KeyedFile* f : {&model::Group(), &model::AssetMaster()}) {
            f->SET();
            for (f->NEXT(); ERRORCODE() == 0; f->NEXT()) out.push_back(f->record());
        }
        return out;
    }
};

TEST_F(GroupReset, WritesTheGroupAndEveryRecordOfItAcrossSteps)
{
    onThread([this] {
        // With 61 records and 25 per step, the first two steps bring the count to 25 and 50 and
        // stay Writing, and the third writes the last 11 and commits, so the loop counts 2 steps
        // with the transaction open throughout.
        engine::GroupResetRun run(4, newValues());
        ASSERT_EQ(run.start(), engine::GroupResetRun::State::Writing);
        EXPECT_EQ(run.total(), 61);
        int steps = 0;
        while (run.step(25) == engine::GroupResetRun::State::Writing) {
            ++steps;
            EXPECT_TRUE(platform::inTransaction());
        }
        EXPECT_EQ(steps, 2);
        EXPECT_EQ(run.state(), engine::GroupResetRun::State::Committed);
        EXPECT_EQ(run.percent(), 100);
        EXPECT_FALSE(platform::inTransaction());

        model::Group().CLEAR();
        model::GRP().GRP_CODE() = 4;
        model::Group().GET(model::Group().KEY("GRP:GRP_NO"));
        EXPECT_EQ(static_cast<long long>(model::GRP().D_TYPE()), 2);
        // The account is read back as 16 characters, "6100" and twelve spaces, whatever trailing
        // spaces the value had.
        EXPECT_EQ(model::GRP().DEPR_AC().str(), std::string("6100").append(12, ' '));
        EXPECT_EQ(Decimal(model::GRP().INS_INDEX()), D("101.5"));
        model::AssetMaster().SET();
        int reset = 0;
        for (model::AssetMaster().NEXT(); ERRORCODE() == 0; model::AssetMaster().NEXT()) {
            auto ass = model::ASS();
            // Every group 4 record counts whatever its indicator, so the 61 includes deleted
            // records, transfer copies and MARKED.
            const bool inGroup = static_cast<long long>(ass.GROUP()) == 4;
            EXPECT_EQ(static_cast<long long>(ass.DEP_TYPE()), inGroup ? 2 : 1) << ass.ASSET_NUM().str();
            if (!inGroup) continue;
            ++reset;
            EXPECT_EQ(static_cast<long long>(ass.TAX_TYPE()), 3) << "the mark is gone too";
            EXPECT_EQ(Decimal(ass.DEP_RATE()), D("25.5"));
            EXPECT_EQ(static_cast<long long>(ass.NO_YEARS()), 7);
            EXPECT_EQ(Decimal(ass.REPINDEX()), D("102"));
            EXPECT_EQ(Decimal(ass.COST_PRICE()), D("7777.77")) << "nothing else changes";
        }
        EXPECT_EQ(reset, 61);
    });
}

TEST_F(GroupReset, CancelOrAFailedWriteLeavesEverythingAsItWas)
{
    onThread([this] {
        const std::vector<std::string> before = images();
        {
            engine::GroupResetRun run(4, newValues());
            run.start();
            // One step of 25 records is written inside the open transaction before cancel rolls it
            // back.
            run.step(25);
            run.cancel();
            EXPECT_EQ(run.state(), engine::GroupResetRun::State::Cancelled);
        }
        EXPECT_FALSE(platform::inTransaction());
        EXPECT_EQ(images(), before);
        {
            engine::GroupResetRun run(4, newValues());
            run.start();
            run.step(30);
            // Ended without a commit (the window closed): rolled back.
        }
        EXPECT_EQ(images(), before);
        {
            // Group 99 was never added, so start fails before any write and names the Group file.
            engine::GroupResetRun missing(99, newValues());
            EXPECT_EQ(missing.start(), engine::GroupResetRun::State::Failed);
            EXPECT_EQ(missing.failure().file, "Group");
        }
        // AssetMaster is the first FileUse because openRegister adds it first; it goes back at the
        // front afterwards so TearDown's order is unchanged.
        uses.erase(uses.begin());   // AssetMaster, opened read-only: its writes fail
        model::AssetMaster().OPEN(AccessMode::ReadOnly | AccessMode::DenyNone);
        {
            engine::GroupResetRun run(4, newValues());
            if (run.start() == engine::GroupResetRun::State::Writing)
                while (run.step(25) == engine::GroupResetRun::State::Writing) {}
            EXPECT_EQ(run.state(), engine::GroupResetRun::State::Failed);
        }
        EXPECT_FALSE(platform::inTransaction());
        EXPECT_EQ(images(), before);
        model::AssetMaster().CLOSE();
        uses.emplace(uses.begin(), model::AssetMaster());
    });
}

TEST(GroupRates, AboveOneHundredIsRefusedWithTheGroupFormsMessages)
{
    engine::GroupDefaults v;
    // A default GroupDefaults passes; each rate is put back to 0 before the next is raised, so
    // each message comes from one rate alone. Exactly 100 passes, 100.01 does not.
    EXPECT_EQ(engine::checkRates(v), "");
    v.bookRate = 100;
    EXPECT_EQ(engine::checkRates(v), "");
    v.taxRate = D("100.01");
    EXPECT_EQ(engine::checkRates(v), "Depreciation Rates may not exceed 100 %");
    v.taxRate = 0;
    v.initialRate = 101;
    EXPECT_EQ(engine::checkRates(v), "Initial Allowance may not exceed 100 %");
    v.initialRate = 0;
    v.investmentRate = 200;
    EXPECT_EQ(engine::checkRates(v), "Investment Allowance may not exceed 100 %");
}

}  // namespace
}  // namespace engine_test
