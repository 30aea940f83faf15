// Disposals: the split of the eight values, the disposed part's depreciation,
// the posting and the removal, each all or nothing.
#include "engine/sale.h"

#include "model/movements.h"
#include "platform/files/transaction.h"
#include "tests/engine/register_fixture.h"

#include <random>

namespace engine_test {
namespace {

// One case of splitValue: value v of q items, sold of them disposed, and the expected share for
// the disposed part and rest for the items kept.
struct SplitCase {
    const char* v;
    int q, sold;
    const char* share;
    const char* rest;
};

TEST(SaleSplit, ShareAndRestOfOneValue)
{
    // Share and rest always add back to v; where a cent cannot be split evenly the table gives it
    // to the share: 0.01 over 2 items with 1 sold is share 0.01 and rest 0.00, and -999999999.99
    // halved is share -500000000.00 and rest -499999999.99. Selling every item leaves rest 0.00.
    const SplitCase cases[] = {
        {"100.00", 3, 1, "33.33", "66.67"},
        {"100.00", 3, 2, "66.67", "33.33"},
        {"0.01", 2, 1, "0.01", "0.00"},
        {"-0.01", 2, 1, "-0.01", "0.00"},
        {"0.03", 6, 1, "0.01", "0.02"},
        {"0.03", 6, 5, "0.03", "0.00"},
        {"10.00", 7, 1, "1.43", "8.57"},
        {"999999999.99", 99999, 1, "10000.10", "999989999.89"},
        {"999999999.99", 99999, 99998, "999989999.89", "10000.10"},
        {"-999999999.99", 99998, 49999, "-500000000.00", "-499999999.99"},
        {"1234.56", 5, 5, "1234.56", "0.00"},
        {"0.00", 4, 1, "0.00", "0.00"},
    };
    for (const auto& c : cases) {
        // The second argument is the quantity kept, q - sold, not the quantity sold.
        const engine::SplitShare s = engine::splitValue(D(c.v), c.q - c.sold, c.q);
        EXPECT_EQ(s.share, D(c.share)) << c.v << " " << c.sold << " of " << c.q;
        EXPECT_EQ(s.rest, D(c.rest)) << c.v << " " << c.sold << " of " << c.q;
        EXPECT_EQ(s.share + s.rest, D(c.v));
    }
}

TEST(SaleSplit, PeriodsAndMonths)
{
    const DayNumber yearEnd = DATE(6, 30, 2024);
    // With the year ending 30 June, period 1 is July and 15 January falls in period 7; a date
    // after the year end, 1 July 2024, stays in period 12.
    EXPECT_EQ(engine::currentSalePeriod(DATE(7, 1, 2023), yearEnd), 1);
    EXPECT_EQ(engine::currentSalePeriod(DATE(6, 15, 2024), yearEnd), 12);
    EXPECT_EQ(engine::currentSalePeriod(DATE(1, 15, 2024), yearEnd), 7);
    EXPECT_EQ(engine::currentSalePeriod(DATE(7, 1, 2024), yearEnd), 12);
    // disposalMonth turns a period back into its calendar month: period 1 is July (7), 6 is
    // December (12), 7 is January (1).
    EXPECT_EQ(engine::disposalMonth(yearEnd, 1), 7);
    EXPECT_EQ(engine::disposalMonth(yearEnd, 6), 12);
    EXPECT_EQ(engine::disposalMonth(yearEnd, 7), 1);
    // With 'B' the disposal period itself is not counted (period 5 gives 4, period 1 gives 0);
    // with 'E' it is (period 12 gives 12).
    EXPECT_EQ(engine::disposalPeriods(1, 'B'), 0);
    EXPECT_EQ(engine::disposalPeriods(5, 'B'), 4);
    EXPECT_EQ(engine::disposalPeriods(12, 'E'), 12);
}

struct SaleFixture : RegisterFixture {
    // Holds the Sales file open for each test; cleared in TearDown before the base fixture's own
    // uses.
    std::vector<data::FileUse> saleUses;

    void SetUp() override
    {
        RegisterFixture::SetUp();
        onThread([this] {
            point(model::Sales(), "SALES.DAT");
            saleUses.emplace_back(model::Sales());
        });
    }
    void TearDown() override
    {
        onThread([this] { saleUses.clear(); });
        RegisterFixture::TearDown();
    }

    // An asset of `qty` items with every value set and its amounts the engine's.
    void addFullAsset(const std::string& code, int qty, const char* indicator = " ", long long transfer = 0)
    {
        // Bought 1 September 2022, depreciated from 20 September 2022; every value the split
        // divides is set non-zero, most with odd cents so a lost cent would show, then the book
        // and tax amounts are computed and written.
        addAsset(code, indicator, DATE(9, 20, 2022), DATE(9, 1, 2022));
        auto ass = model::ASS();
        ass.QTY() = qty;
        // TRANSFER is the period of a transfer copy; 0 for ordinary records.
        ass.TRANSFER() = transfer;
        ass.PR_YR_DEPR() = D("1000.01");
        ass.PR_YR_TAX() = D("1500.03");
        ass.RES_VALUE() = D("100.00");
        ass.TAX_RVAL() = D("0.05");
        ass.REP_VAL() = D("8000.00");
        ass.INS_VAL() = D("8500.01");
        ass.INITRATE() = D("10");
        (void)engine::CalcBookDep();
        (void)engine::CalcTaxDep();
        model::AssetMaster().PUT();
        ASSERT_EQ(ERRORCODE(), 0);
    }

    void setSalesIndicator(const char* ind)
    {
        // The Control file's record is read with SET and NEXT, then rewritten with the new sales
        // indicator.
        model::Control().SET();
        model::Control().NEXT();
        model::CNT().SAL_IND() = ind;
        model::Control().PUT();
        ASSERT_EQ(ERRORCODE(), 0);
    }

    // The wizard's path: the asset read, split, its disposal filled; then posted.
    engine::MovementResult sell(const std::string& code, int sold, int period, char salInd = 'B')
    {
        // asRead is taken before splitAssetForSale, which rewrites the buffer to the kept part;
        // postSale gets it to compare with the stored asset. The period becomes a number of
        // disposal periods by salInd, 'B' unless given.
        readAsset(code);
        const std::string asRead = model::AssetMaster().record();
        const Decimal remaining = Decimal(model::ASS().QTY()) - sold;
        const engine::SaleSplit split = engine::splitAssetForSale(remaining);
        model::Sales().CLEAR();
        auto sal = model::SAL();
        sal.ASSET_NUM() = model::ASS().ASSET_NUM().str();
        sal.INDICATOR() = "S";
        sal.PERIOD() = period;
        sal.DATE() = DATE(12, 1, 2023);
        sal.QTY() = sold;
        engine::fillSoldPart(split, engine::disposalPeriods(period, salInd));
        return engine::postSale(asRead, remaining);
    }

    void readSale(const std::string& code, int nth = 0)
    {
        // Positions on the sale key from the asset number set in the buffer and reads forward nth
        // + 1 times, so nth 0 is the asset's first sale.
        model::Sales().CLEAR();
        model::SAL().ASSET_NUM() = code;
        const KeyId key = model::Sales().KEY("SAL:ASSET_KEY");
        model::Sales().SET(key, key);
        for (int i = 0; i <= nth; ++i) model::Sales().NEXT();
        ASSERT_EQ(ERRORCODE(), 0);
    }

    std::string imageOf(const std::string& code, const char* indicator = " ")
    {
        // The raw record image, for byte-for-byte comparisons.
        readAsset(code, indicator);
        return model::AssetMaster().record();
    }
};

TEST_F(SaleFixture, SoldPartAndAssetAddUpToTheAmountsBeforeForEveryPeriodUpToN)
{
    onThread([this] {
        // Fixed seed; rounds alternate between 'B' and 'E', with random quantity, a sold count
        // from 1 to the whole, period, types, rates, values and start dates in 2021 to 2023.
        std::mt19937 rng(20231201);
        for (int round = 0; round < 60; ++round) {
            const char salInd = round % 2 ? 'E' : 'B';
            const int qty = 1 + int(rng() % 9);
            const int sold = 1 + int(rng() % qty);
            const int period = 1 + int(rng() % 12);
            model::AssetMaster().CLEAR();
            auto ass = model::ASS();
            ass.ASSETNO() = "R" + std::to_string(round);
            ass.DEP_TYPE() = 1 + int(rng() % 2);
            ass.DEP_RATE() = Decimal(int(rng() % 3000)) / 100;
            ass.TAX_TYPE() = 1 + int(rng() % 2);
            ass.TAX_RATE() = Decimal(int(rng() % 4000)) / 100;
            ass.COST_PRICE() = Decimal(int(rng() % 100000000)) / 100;
            ass.TAX_COST() = Decimal(int(rng() % 100000000)) / 100;
            ass.RES_VALUE() = Decimal(int(rng() % 10000)) / 100;
            ass.PR_YR_DEPR() = Decimal(int(rng() % 1000000)) / 100;
            ass.PR_YR_TAX() = Decimal(int(rng() % 1000000)) / 100;
            // Replacement value runs from -5000 to 4999.99, so negative values are split too.
            ass.REP_VAL() = Decimal(int(rng() % 1000000)) / 100 - 5000;
            ass.QTY() = qty;
            ass.DEPBEGDT() = DATE(1 + int(rng() % 12), 1 + int(rng() % 28), 2021 + int(rng() % 3));
            ass.TAXBEGDT() = ass.DEPBEGDT();
            (void)engine::CalcBookDep();
            (void)engine::CalcTaxDep();
            // assetValues is read before the split and again after, since splitAssetForSale leaves
            // the buffer holding the kept part.
            const engine::SplitValues before = engine::assetValues();
            const engine::SaleSplit split = engine::splitAssetForSale(qty - sold);
            const engine::SplitValues rest = engine::assetValues();
            const int n = engine::disposalPeriods(period, salInd);
            model::Sales().CLEAR();
            engine::fillSoldPart(split, n);
            // For each of the SplitFieldCount values, share plus kept part equals the value
            // before.
            for (int i = 0; i < engine::SplitFieldCount; ++i)
                EXPECT_EQ(split.shares[std::size_t(i)] + rest[std::size_t(i)], before[std::size_t(i)]) << round;
            for (int p = 1; p <= 12; ++p) {
                const Decimal saleDep = model::SAL().DEPREC(p);
                const Decimal saleTax = model::SAL().TAX(p);
                // ass reads the same buffer, so ass.DEPREC(p) is the kept part's amount; for the
                // first n periods the sale's amount plus the asset's equals the amount before the
                // split, and later periods stay zero in the sale.
                if (p <= n) {
                    EXPECT_EQ(saleDep + Decimal(ass.DEPREC(p)), split.deprecBefore[std::size_t(p - 1)]) << round;
                    EXPECT_EQ(saleTax + Decimal(ass.TAX(p)), split.taxBefore[std::size_t(p - 1)]) << round;
                } else {
                    EXPECT_TRUE(saleDep.isZero() && saleTax.isZero()) << round << " period " << p;
                }
            }
            // Selling every item leaves every kept value zero.
            if (sold == qty) {
                for (const Decimal& r : rest) EXPECT_TRUE(r.isZero()) << round;
            }
        }
    });
}

// The sale summary takes the initial allowance off the tax value by the
// disposals report's rule (disposalAllowance, which that report uses too):
// only when the asset's tax depreciation starts on or before the year end.
TEST_F(SaleFixture, SummaryTakesTheAllowanceByTheDisposalsReportsRule)
{
    onThread([] {
        // A sale with tax cost 1000, prior years' tax 200 and 50 in each of periods 1 to 3.
        model::Sales().CLEAR();
        auto sal = model::SAL();
        sal.TAX_COST() = D("1000");
        sal.PR_YR_TAX() = D("200");
        sal.TAX(1) = D("50");
        sal.TAX(2) = D("50");
        sal.TAX(3) = D("50");
        const DayNumber yearEnd = DATE(6, 30, 2024);
        struct Case {
            DayNumber taxStart;
            const char* allowance;
        } cases[] = {{DATE(6, 1, 2020), "100"}, {DATE(6, 30, 2024), "100"}, {DATE(7, 1, 2024), "0"}, {0, "100"}};
        for (const auto& c : cases) {
            // With 2 as the first argument the accumulated tax is 200 + 50 + 50 = 300, periods 1
            // and 2 only; the tax value is 1000 - 300 = 700 less 10 % of 1000, that is 100, when
            // tax depreciation starts on or before the year end or has no start (0), and less
            // nothing from 1 July 2024.
            const engine::SaleSummary s = engine::saleSummary(2, D("10"), c.taxStart, yearEnd);
            EXPECT_EQ(s.accTax, D("300"));
            EXPECT_EQ(s.taxValue, D("700") - D(c.allowance)) << c.taxStart;
            EXPECT_EQ(engine::disposalAllowance(D("10"), D("1000"), c.taxStart, yearEnd), D(c.allowance));
        }
    });
}

TEST_F(SaleFixture, SellOneOfThreeThenRemoveGivesTheAssetBackByteForByte)
{
    onThread([this] {
        // Selling 1 of 3 splits cost 7777.77 into 2592.59 for the sale and 5185.18 kept, and tax
        // cost 9000 into 3000.00; removing the sale must restore every byte and leave Sales empty.
        addFullAsset("A1", 3);
        const std::string before = imageOf("A1");
        ASSERT_EQ(sell("A1", 1, 5).outcome, engine::MovementResult::Outcome::Done);
        readAsset("A1");
        EXPECT_EQ(Decimal(model::ASS().QTY()), Decimal(2));
        EXPECT_EQ(model::ASS().SAL_IND().str(), "S");
        EXPECT_EQ(Decimal(model::ASS().COST_PRICE()), D("5185.18"));
        readSale("A1");
        EXPECT_EQ(Decimal(model::SAL().COST_PRICE()), D("2592.59"));
        EXPECT_EQ(Decimal(model::SAL().TAX_COST()), D("3000.00"));
        ASSERT_EQ(engine::removeSale().outcome, engine::MovementResult::Outcome::Done);
        EXPECT_EQ(imageOf("A1"), before);
        EXPECT_EQ(model::Sales().RECORDS(), 0);
    });
}

TEST_F(SaleFixture, WholeQuantityLeavesNothingAndRemovalRestoresIt)
{
    onThread([this] {
        addFullAsset("W1", 4);
        const std::string before = imageOf("W1");
        // Period 12 with 'E' gives 12 disposal periods, so all the year's depreciation goes with
        // the sale and the asset keeps nothing.
        ASSERT_EQ(sell("W1", 4, 12, 'E').outcome, engine::MovementResult::Outcome::Done);
        readAsset("W1");
        EXPECT_EQ(Decimal(model::ASS().QTY()), Decimal(0));
        for (const Decimal& v : engine::assetValues()) EXPECT_TRUE(v.isZero());
        for (int p = 1; p <= 12; ++p) EXPECT_TRUE(Decimal(model::ASS().DEPREC(p)).isZero());
        readSale("W1");
        ASSERT_EQ(engine::removeSale().outcome, engine::MovementResult::Outcome::Done);
        EXPECT_EQ(imageOf("W1"), before);
    });
}

TEST_F(SaleFixture, RemovalRestoresOnlyTheRecordsTheDisposalReduced)
{
    onThread([this] {
        // A copy taken by a transfer in period 3, before the sale in period 5,
        // and a deleted record: neither is touched.
        addFullAsset("T1", 3, "T", 3);
        addFullAsset("T1", 3, "D");
        addFullAsset("T1", 3);
        // Three records now share the number T1: the transfer copy from period 3, the deleted one
        // and the active one.
        const std::string active = imageOf("T1");
        const std::string early = imageOf("T1", "T");
        const std::string deleted = imageOf("T1", "D");
        ASSERT_EQ(sell("T1", 1, 5).outcome, engine::MovementResult::Outcome::Done);
        // The sale in period 5 leaves the earlier transfer copy exactly as it was.
        EXPECT_EQ(imageOf("T1", "T"), early);

        // A transfer in period 8 after the sale: its copy holds the reduced
        // asset (the fixture stands in for the transfer posting).
        readAsset("T1", "T");
        // Replaces the period 3 copy with one made from the reduced active, transfer period 8,
        // later than the sale; the removal has to restore that copy along with the active while
        // leaving the deleted record alone.
        model::AssetMaster().DELETE();
        readAsset("T1");
        model::ASS().INDICATOR() = "T";
        model::ASS().TRANSFER() = 8;
        model::AssetMaster().ADD();
        ASSERT_EQ(ERRORCODE(), 0);
        readSale("T1");
        ASSERT_EQ(engine::removeSale().outcome, engine::MovementResult::Outcome::Done);
        EXPECT_EQ(imageOf("T1"), active);
        EXPECT_EQ(imageOf("T1", "D"), deleted);
        readAsset("T1", "T");
        // The later copy is back to 3 items, the full cost and no sale mark.
        EXPECT_EQ(Decimal(model::ASS().QTY()), Decimal(3));
        EXPECT_EQ(Decimal(model::ASS().COST_PRICE()), D("7777.77"));
        EXPECT_EQ(model::ASS().SAL_IND().str(), " ");
    });
}

TEST_F(SaleFixture, RemovingOneOfTwoDisposalsKeepsTheAssetMarkedDisposed)
{
    onThread([this] {
        addFullAsset("S2", 5);
        // Sales of 1 and 2 items leave 2 of 5; removing the first gives back 1 item (3 in all)
        // while the other sale keeps "S", and removing that one restores all 5 and clears the
        // mark.
        ASSERT_EQ(sell("S2", 1, 3).outcome, engine::MovementResult::Outcome::Done);
        ASSERT_EQ(sell("S2", 2, 4).outcome, engine::MovementResult::Outcome::Done);
        readSale("S2", 0);
        ASSERT_EQ(engine::removeSale().outcome, engine::MovementResult::Outcome::Done);
        readAsset("S2");
        EXPECT_EQ(model::ASS().SAL_IND().str(), "S");
        EXPECT_EQ(Decimal(model::ASS().QTY()), Decimal(3));
        readSale("S2", 0);
        ASSERT_EQ(engine::removeSale().outcome, engine::MovementResult::Outcome::Done);
        readAsset("S2");
        EXPECT_EQ(model::ASS().SAL_IND().str(), " ");
        EXPECT_EQ(Decimal(model::ASS().QTY()), Decimal(5));
    });
}

TEST_F(SaleFixture, MarkedAssetSoldInPartKeepsItsOwnTax)
{
    onThread([this] {
        addFullAsset("M1", 2);
        readAsset("M1");
        // Tax per period computed without the mark, before the mark bit (128) is set and the tax
        // recalculated.
        std::array<Decimal, 12> unmarkedTax;
        for (int p = 1; p <= 12; ++p) unmarkedTax[std::size_t(p - 1)] = model::ASS().TAX(p);
        model::ASS().TAX_TYPE() = 1 + 128;
        (void)engine::CalcTaxDep();
        model::AssetMaster().PUT();
        ASSERT_EQ(ERRORCODE(), 0);
        ASSERT_EQ(sell("M1", 1, 12, 'E').outcome, engine::MovementResult::Outcome::Done);
        readAsset("M1");
        // After the partial sale the kept asset's tax type is back to 1, without the mark.
        EXPECT_EQ(static_cast<long long>(model::ASS().TAX_TYPE()), 1);
        readSale("M1");
        Decimal saleTax, assetTax, before;
        for (int p = 1; p <= 12; ++p) {
            saleTax += model::SAL().TAX(p);
            before += unmarkedTax[std::size_t(p - 1)];
        }
        readAsset("M1");
        for (int p = 1; p <= 12; ++p) assetTax += model::ASS().TAX(p);
        EXPECT_FALSE(assetTax.isZero());
        // The sale's and the kept asset's tax together equal the unmarked amounts; the asset keeps
        // a non-zero part and the sale less than the whole.
        EXPECT_EQ(saleTax + assetTax, before);
        EXPECT_LT(saleTax, before);
    });
}

TEST_F(SaleFixture, AnAssetChangedElsewhereBeforeFinishIsNotWritten)
{
    onThread([this] {
        addFullAsset("C1", 3);
        // Reproduces a change made elsewhere between reading and posting: the split image is
        // saved, the stored asset is changed and rewritten, and the buffer is set back to the
        // split image before posting.
        readAsset("C1");
        const std::string asRead = model::AssetMaster().record();
        const engine::SaleSplit split = engine::splitAssetForSale(2);
        const std::string splitImage = model::AssetMaster().record();
        // Another station changes the asset meanwhile.
        readAsset("C1");
        model::ASS().LOCATION() = "Moved";
        model::AssetMaster().PUT();
        const std::string changed = model::AssetMaster().record();
        model::AssetMaster().record() = splitImage;
        model::Sales().CLEAR();
        model::SAL().ASSET_NUM() = "C1";
        model::SAL().QTY() = 1;
        model::SAL().PERIOD() = 2;
        engine::fillSoldPart(split, 1);
        const engine::MovementResult r = engine::postSale(asRead, 2);
        // postSale finds the stored record different from asRead, writes nothing, returns Changed
        // with error 89 and leaves the stored record in the buffer; no transaction stays open and
        // no sale is added.
        EXPECT_EQ(r.outcome, engine::MovementResult::Outcome::Changed);
        EXPECT_EQ(r.error, 89);
        EXPECT_EQ(model::AssetMaster().record(), changed);   // the stored asset, read again
        EXPECT_EQ(imageOf("C1"), changed);
        EXPECT_EQ(model::Sales().RECORDS(), 0);
        EXPECT_FALSE(platform::inTransaction());
    });
}

TEST_F(SaleFixture, AFailedWriteLeavesBothFilesAsTheyWere)
{
    onThread([this] {
        addFullAsset("F1", 3);
        const std::string before = imageOf("F1");
        // The sale cannot be added: the asset's write is rolled back with it.
        saleUses.clear();
        // With Sales read-only, adding the sale fails after the asset's write, which must be
        // rolled back with it.
        model::Sales().OPEN(AccessMode::ReadOnly | AccessMode::DenyNone);
        const engine::MovementResult r = sell("F1", 1, 2);
        EXPECT_NE(r.outcome, engine::MovementResult::Outcome::Done);
        EXPECT_FALSE(platform::inTransaction());
        EXPECT_EQ(imageOf("F1"), before);
        model::Sales().CLOSE();
        saleUses.emplace_back(model::Sales());
        EXPECT_EQ(model::Sales().RECORDS(), 0);

        // The removal cannot write the asset: the sale stays, the asset too.
        ASSERT_EQ(sell("F1", 1, 2).outcome, engine::MovementResult::Outcome::Done);
        const std::string sold = imageOf("F1");
        // AssetMaster is the first entry because openRegister adds it first; it goes back at the
        // front afterwards.
        uses.erase(uses.begin());   // AssetMaster
        model::AssetMaster().OPEN(AccessMode::ReadOnly | AccessMode::DenyNone);
        readSale("F1");
        const engine::MovementResult removal = engine::removeSale();
        // The read-only asset cannot be rewritten, so the removal fails and the sale record stays
        // as well.
        EXPECT_NE(removal.outcome, engine::MovementResult::Outcome::Done);
        EXPECT_FALSE(platform::inTransaction());
        EXPECT_EQ(model::Sales().RECORDS(), 1);
        EXPECT_EQ(imageOf("F1"), sold);
        model::AssetMaster().CLOSE();
        uses.emplace(uses.begin(), model::AssetMaster());
    });
}

}  // namespace
}  // namespace engine_test
