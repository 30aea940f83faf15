// The roll-over into the next financial year: what happens to each record,
// the indexing, the dates, the short year, and that a run that does not
// complete leaves the whole old year.
#include "tests/engine/year_end_fixture.h"

#include "data/file_use.h"
#include "engine/year_end.h"
#include "model/globals.h"
#include "platform/files/keyed_file_bytes.h"
#include "platform/values/picture.h"
#include "platform/values/logical_thread.h"
#include "engine/batch_recalculation.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <cstdio>
#include <vector>

using namespace platform;
using namespace engine_test;
using engine::YearEndFailure;
using engine::YearEndRun;

namespace {

// Each case pairs a year end with the one after it. The day and month carry over, except that 29
// February 2024 becomes 28 February 2025, and that date then stays the 28th in 2026, so the lost
// day is not won back.
TEST(YearEndDates, NextYearEndKeepsDayAndMonthAndLeavesLeapDay)
{
    struct Case {
        DayNumber from, to;
    } cases[] = {
        {DATE(2, 29, 2024), DATE(2, 28, 2025)},
        {DATE(2, 28, 2025), DATE(2, 28, 2026)},
        {DATE(6, 30, 2024), DATE(6, 30, 2025)},
        {DATE(12, 31, 2023), DATE(12, 31, 2024)},
    };
    for (const auto& c : cases) EXPECT_EQ(engine::nextYearEnd(c.from), c.to) << FORMAT(c.from, "@D6");
}

// Replacement becomes its value times its index over 100. Insurance is then indexed from the new
// replacement value, or from its own value when replacement is zero, and an index of 0 leaves a
// value as it was. Worked: 1000 at 110 gives 1100, and 1100 at 120 gives 1320. A replacement of 0
// stays 0, so insurance 900 at 120 gives 1080. 1000 at -10 gives -100, and -100 at 120 gives -120.
TEST(YearEndIndexing, ExactAndRoundedOnceHalfAwayFromZero)
{
    struct Case {
        const char *rep, *repIndex, *ins, *insIndex, *newRep, *newIns;
    } cases[] = {
        {"1000.00", "110", "900.00", "120", "1100.00", "1320.00"},
        {"999.99", "110.50", "0", "0", "1104.99", "0"},
        {"0.05", "50", "0", "0", "0.03", "0"},           // 0.025: half a cent up
        {"-0.05", "50", "0", "0", "-0.03", "0"},         // and away from zero below it
        {"1000.00", "0", "900.00", "0", "1000.00", "900.00"},
        {"1000.00", "-10", "900.00", "120", "-100.00", "-120.00"},
        {"1000.00", "0", "900.00", "120", "1000.00", "1200.00"},   // insurance index alone
        {"0", "110", "900.00", "120", "0", "1080.00"},             // insured, no replacement value
        {"333.33", "33.33", "0", "0", "111.10", "0"},              // 111.098889
    };
    for (const auto& c : cases) {
        // The arguments run replacement, its index, insurance, its index; the result holds both
        // new values and whether they fit.
        const auto v = engine::indexValues(D(c.rep), D(c.repIndex), D(c.ins), D(c.insIndex));
        EXPECT_TRUE(v.fits);
        EXPECT_EQ(v.replacement, D(c.newRep)) << c.rep << " at " << c.repIndex;
        EXPECT_EQ(v.insurance, D(c.newIns)) << c.ins << " at " << c.insIndex;
    }
    // 999999999.99 at 200 comes to 1999999999.98, which does not fit, and the result names the
    // field that overflowed.
    const auto big = engine::indexValues(D("999999999.99"), D("200"), D("0"), D("0"));
    EXPECT_FALSE(big.fits);
    EXPECT_STREQ(big.field, "REP_VAL");
    // Replacement 600000000 at 100 is unchanged and fits; insurance, indexed from it at 200, would
    // be 1200000000, so insurance is the field named.
    const auto bigIns = engine::indexValues(D("600000000"), D("100"), D("0"), D("200"));
    EXPECT_FALSE(bigIns.fits);
    EXPECT_STREQ(bigIns.field, "INS_VAL");
}

// Periods are months counted from the year's start, 1 July 2023 for this year end, and a month
// begun counts whole. So 31 December 2023 closes six, 31 March 2024 closes nine, 15 June 2024
// falls in the twelfth, and 5 July 2023 falls in the first.
TEST(YearEndDates, ShortYearPeriods)
{
    const DayNumber ye = DATE(6, 30, 2024);
    EXPECT_EQ(engine::shortYearPeriods(ye, DATE(12, 31, 2023)), 6);
    EXPECT_EQ(engine::shortYearPeriods(ye, DATE(3, 31, 2024)), 9);
    EXPECT_EQ(engine::shortYearPeriods(ye, DATE(6, 15, 2024)), 12);
    EXPECT_EQ(engine::shortYearPeriods(ye, DATE(7, 5, 2023)), 1);
}

using YearEnd = YearEndFixture;

// A record flagged D or T, or one marked sold (S) with a quantity of 0, is removed. One sold in
// part with 3 left is kept. Each record that remains has its periods folded into the prior-year
// totals and then zeroed.
TEST_F(YearEnd, EachRecordIsRemovedOrRolledAndTheMovementsAreEmptied)
{
    onThread([this] {
        addRolled("ACTIVE");
        addRolled("PART", " ", "S", 3);
        addRolled("SOLD", " ", "S", 0);
        addRolled("GONE", "D");
        addRolled("GONESOLD", "D", "S", 0);
        addRolled("PART", "T");   // history copy of the transferred asset
        // These movements of PART leave the Sales and Transfer files non-empty, so the run has
        // something to empty in both.
        addMovements("PART", 4, 5);
    });
    onThread([this] {
        YearEndRun run(DATE(6, 30, 2024));
        ASSERT_EQ(runToEnd(run), YearEndRun::State::Committed);
        EXPECT_EQ(run.percent(), 100);
        // The new year start is the day after the new year end less one year: 30 June 2025 goes
        // back to 30 June 2024, and the next day is 1 July 2024.
        EXPECT_EQ(storedYearEnd(), DATE(6, 30, 2025));
        EXPECT_EQ(model::GLO_YearStart, DATE(7, 1, 2024));
        EXPECT_EQ(recordsOf(model::Sales()), 0);
        EXPECT_EQ(recordsOf(model::Transfer()), 0);
        // Of the six records added, only ACTIVE and PART are left.
        EXPECT_EQ(model::AssetMaster().RECORDS(), 2);

        for (const char* kept : {"ACTIVE", "PART"}) {
            ASSERT_TRUE(assetStored(kept)) << kept;
            auto ass = model::ASS();
            // 220 is the prior-year total of 100 with twelve periods of 10 folded in, and 440 is
            // the tax total after the same fold.
            EXPECT_EQ(Decimal(ass.PR_YR_DEPR()), D("220")) << kept;
            EXPECT_EQ(Decimal(ass.PR_YR_TAX()), D("440")) << kept;
            // On each kept asset the sale indicator goes back to blank and the transfer number to
            // 0.
            EXPECT_EQ(ass.SAL_IND().str().substr(0, 1), " ") << kept;
            EXPECT_EQ(static_cast<long long>(ass.TRANSFER()), 0) << kept;
            for (int p = 1; p <= 12; ++p) {
                EXPECT_EQ(Decimal(ass.DEPREC(p)), Decimal{}) << kept << p;
                EXPECT_EQ(Decimal(ass.TAX(p)), Decimal{}) << kept << p;
            }
        }
        // model::ASS() still holds PART, the loop's last read, so it is PART's quantity of 3 that
        // is checked.
        EXPECT_EQ(Decimal(model::ASS().QTY()), Decimal(3)) << "the part left is kept";
        EXPECT_FALSE(assetStored("SOLD"));
        EXPECT_FALSE(assetStored("GONE", "D"));
        EXPECT_FALSE(assetStored("GONESOLD", "D"));
        EXPECT_FALSE(assetStored("PART", "T"));
    });
}

// A TAX_TYPE with 128 added carries the transfer mark, and clearing it leaves 2 on HELD and 1 on
// PLAIN. The call must work whether the caller has the asset file open or closed, and leave it in
// the state it found it.
TEST_F(YearEnd, TransferMarksAreClearedWhetherOrNotTheCallerHoldsTheAssetFile)
{
    onThread([this] {
        addRolled("HELD");
        model::ASS().TAX_TYPE() = 2 + 128;
        model::AssetMaster().PUT();
        addRolled("PLAIN");
        model::ASS().TAX_TYPE() = 1;
        model::AssetMaster().PUT();
    });
    for (const bool held : {true, false}) {
        SCOPED_TRACE(held ? "held" : "not held");
        onThread([this, held] {
            if (held) {
                model::AssetMaster().CLEAR();
                ASSERT_TRUE(assetStored("HELD"));
                // HELD is written with the mark set, so the call meets an open file and a marked
                // record.
                model::ASS().TAX_TYPE() = 2 + 128;
                model::AssetMaster().PUT();
            } else {
                // As the year-end wizard calls it: its own use released.
                uses.front().release();
                ASSERT_FALSE(model::AssetMaster().isOpen());
            }
            const YearEndFailure result = engine::clearTransferMarks();
            EXPECT_EQ(result.reason, YearEndFailure::Reason::None) << result.file << " " << result.error;
            // A file that was closed before the call is closed again after it, and one the caller
            // held stays open.
            EXPECT_EQ(model::AssetMaster().isOpen(), held) << "the run's own use ends with it";
            // This use opens the asset file for the reads below in the case where the call left it
            // closed.
            data::FileUse reading(model::AssetMaster());
            ASSERT_TRUE(assetStored("HELD"));
            EXPECT_EQ(static_cast<long long>(model::ASS().TAX_TYPE()), 2);
            ASSERT_TRUE(assetStored("PLAIN"));
            EXPECT_EQ(static_cast<long long>(model::ASS().TAX_TYPE()), 1);
        });
    }
}

// Replacement 999.99 at 110.50 comes to 1104.988…, rounded once to 1104.99. Insurance at 100 is
// indexed from that new replacement, so it too becomes 1104.99 rather than staying 900.
TEST_F(YearEnd, IndexesTheStoredValues)
{
    onThread([this] {
        addRolled("IDX");
        auto ass = model::ASS();
        ass.REP_VAL() = D("999.99");
        ass.REPINDEX() = D("110.50");
        ass.INS_VAL() = D("900");
        ass.INSINDEX() = D("100");
        model::AssetMaster().PUT();
        YearEndRun run(DATE(6, 30, 2024));
        ASSERT_EQ(runToEnd(run), YearEndRun::State::Committed);
        ASSERT_TRUE(assetStored("IDX"));
        EXPECT_EQ(Decimal(model::ASS().REP_VAL()), D("1104.99"));
        EXPECT_EQ(Decimal(model::ASS().INS_VAL()), D("1104.99"));
    });
}

TEST_F(YearEnd, LeapDayYearEndRollsTwiceToTheTwentyEighth)
{
    onThread([this] {
        // The control record is set to a 29 February year end to match the date the first run
        // confirms.
        model::Control().SET();
        model::Control().NEXT();
        model::CNT().YEAR_END() = DATE(2, 29, 2024);
        model::Control().PUT();
        addRolled("A1");
        YearEndRun first(DATE(2, 29, 2024));
        ASSERT_EQ(runToEnd(first), YearEndRun::State::Committed);
        EXPECT_EQ(storedYearEnd(), DATE(2, 28, 2025));
        // The year start follows from the new end: 28 February 2025 less a year is 28 February
        // 2024, and the next day is 29 February 2024.
        EXPECT_EQ(model::GLO_YearStart, DATE(2, 29, 2024)) << "the day after 28 February 2024";
        YearEndRun second(DATE(2, 28, 2025));
        ASSERT_EQ(runToEnd(second), YearEndRun::State::Committed);
        EXPECT_EQ(storedYearEnd(), DATE(2, 28, 2026));
        ASSERT_TRUE(assetStored("A1"));
        // The first roll zeroed the periods, so the second adds nothing and the total stays at
        // 220.
        EXPECT_EQ(Decimal(model::ASS().PR_YR_DEPR()), D("220")) << "the second year had nothing to fold";
    });
}

// A short year end folds the periods the short year charged. A listed asset
// in its first tax year (no prior tax) had its full first year charged in
// the short year and folds all of it; in a later year it folds the short
// year's periods like any other.
TEST_F(YearEnd, ShortYearFoldsItsPeriodsAndAListedAssetItsWholeFirstTaxYear)
{
    // Book totals grow from 100 by 10 for each period folded: 6 periods give 160, 9 give 190 and
    // 12 give 220. Tax grows from 200 by 20 a period: 320, 380 and 440. A listed asset in its
    // first tax year starts from 0 and folds all twelve periods, giving 240.
    struct Case {
        DayNumber date;
        int periods;
        DayNumber next;
        const char* book;
        const char* tax;        // not listed, and listed in a later tax year
        const char* listedTax;  // listed, in its first tax year
    } cases[] = {
        {DATE(12, 31, 2023), 6, DATE(12, 31, 2024), "160", "320", "240"},
        {DATE(3, 31, 2024), 9, DATE(3, 31, 2025), "190", "380", "240"},
        {DATE(6, 15, 2024), 12, DATE(6, 15, 2025), "220", "440", "440"},
    };
    for (const auto& c : cases) {
        onThread([&] {
            // Each case resets the stored year end to 30 June 2024 and empties the asset and
            // override files, because the case before rolled them.
            model::Control().SET();
            model::Control().NEXT();
            model::CNT().YEAR_END() = DATE(6, 30, 2024);
            model::Control().PUT();
            model::AssetMaster().EMPTY();
            model::TaxOverides().EMPTY();
            addRolled("PLAIN");
            addRolled("LISTED");
            // Zero prior tax is what marks LISTED as in its first tax year. At twelve periods the
            // year is not short, so the total keeps the fixture's value.
            if (c.periods < 12) {
                model::ASS().PR_YR_TAX() = Decimal{};
                model::AssetMaster().PUT();
            }
            addRolled("LATER");
            // An override record carrying an asset's code makes that asset listed.
            for (const char* listed : {"LISTED", "LATER"}) {
                model::TaxOverides().CLEAR();
                model::OVR().ASSETNO() = listed;
                model::TaxOverides().ADD();
            }

            // The second date is the short year's end, and the next year end becomes one year
            // after it.
            YearEndRun run(DATE(6, 30, 2024), c.date);
            ASSERT_EQ(runToEnd(run), YearEndRun::State::Committed) << FORMAT(c.date, "@D6");
            EXPECT_EQ(run.periods(), c.periods);
            EXPECT_EQ(storedYearEnd(), c.next);
            ASSERT_TRUE(assetStored("PLAIN"));
            EXPECT_EQ(Decimal(model::ASS().PR_YR_DEPR()), D(c.book)) << c.periods;
            EXPECT_EQ(Decimal(model::ASS().PR_YR_TAX()), D(c.tax)) << c.periods;
            EXPECT_EQ(Decimal(model::ASS().TAX(12)), Decimal{});
            ASSERT_TRUE(assetStored("LISTED"));
            EXPECT_EQ(Decimal(model::ASS().PR_YR_DEPR()), D(c.book)) << c.periods;
            EXPECT_EQ(Decimal(model::ASS().PR_YR_TAX()), D(c.listedTax)) << c.periods;
            ASSERT_TRUE(assetStored("LATER"));
            EXPECT_EQ(Decimal(model::ASS().PR_YR_TAX()), D(c.tax)) << "a later tax year: " << c.periods;
        });
    }
    // After the last case the new end is 15 June 2025, so the year start is 16 June 2024.
    EXPECT_EQ(model::GLO_YearStart, DATE(6, 16, 2024));
}

// An asset whose start follows the short year's end starts in the new year:
// nothing of it is folded, listed or not, book or tax.
TEST_F(YearEnd, ShortYearFoldsNothingOfAnAssetStartedAfterIt)
{
    // The asset's book and tax depreciation start on 10 March 2024, after the short year's end of
    // 31 December 2023. Both totals therefore stay at zero, even though the asset is listed and
    // has no prior tax.
    onThread([this] {
        addRolled("BOUGHTLATE");
        auto ass = model::ASS();
        ass.DEPBEGDT() = DATE(3, 10, 2024);
        ass.TAXBEGDT() = DATE(3, 10, 2024);
        ass.PR_YR_DEPR() = Decimal{};
        ass.PR_YR_TAX() = Decimal{};
        model::AssetMaster().PUT();
        model::TaxOverides().CLEAR();
        model::OVR().ASSETNO() = "BOUGHTLATE";
        model::TaxOverides().ADD();
        YearEndRun run(DATE(6, 30, 2024), DATE(12, 31, 2023));
        ASSERT_EQ(runToEnd(run), YearEndRun::State::Committed);
        ASSERT_TRUE(assetStored("BOUGHTLATE"));
        EXPECT_EQ(Decimal(model::ASS().PR_YR_DEPR()), Decimal{});
        EXPECT_EQ(Decimal(model::ASS().PR_YR_TAX()), Decimal{});
    });
}

TEST_F(YearEnd, ShortYearEndOutsideTheYearOrBeforeAMovementIsRefused)
{
    onThread([this] {
        addRolled("A1");
        addMovements("MOVED", 8, 2);
        const DayNumber ye = DATE(6, 30, 2024);
        // The year runs from 1 July 2023 to 30 June 2024. Its previous end, a date before it, a
        // date after it and a zero date all fall outside it.
        for (DayNumber outside : {DATE(6, 30, 2023), DATE(6, 15, 2023), DATE(7, 31, 2024), DayNumber(0)}) {
            EXPECT_EQ(engine::checkShortYearEnd(ye, outside).reason, YearEndFailure::Reason::OutsideYear)
                << FORMAT(outside, "@D6");
            YearEndRun run(ye, outside);
            EXPECT_EQ(runToEnd(run), YearEndRun::State::Refused);
        }
        // Here checkShortYearEnd is called with the movement files already open for sharing; the
        // next test covers them closed.
        for (KeyedFile* f : {&model::Sales(), &model::Transfer()}) f->OPEN(AccessMode::Shared);
        // MOVED's movement sits in period 8, February 2024, after a short end of 31 December 2023
        // (period 6). It is refused and reported with its file, asset and period. 29 February 2024
        // lies within period 8 and passes.
        const auto late = engine::checkShortYearEnd(ye, DATE(12, 31, 2023));
        EXPECT_EQ(late.reason, YearEndFailure::Reason::MovementAfter);
        EXPECT_EQ(late.file, "Sales");
        EXPECT_EQ(late.asset.substr(0, 5), "MOVED");
        EXPECT_EQ(late.period, 8);
        EXPECT_EQ(engine::checkShortYearEnd(ye, DATE(2, 29, 2024)).reason, YearEndFailure::Reason::None);
        for (KeyedFile* f : {&model::Sales(), &model::Transfer()}) f->CLOSE();

        // The same refusal made by a run leaves the stored year end and the sales record
        // untouched.
        YearEndRun run(ye, DATE(12, 31, 2023));
        EXPECT_EQ(runToEnd(run), YearEndRun::State::Refused);
        EXPECT_EQ(run.failure().reason, YearEndFailure::Reason::MovementAfter);
        EXPECT_EQ(storedYearEnd(), ye);
        EXPECT_EQ(recordsOf(model::Sales()), 1);

        YearEndRun leap(ye, DATE(2, 29, 2024));
        ASSERT_EQ(runToEnd(leap), YearEndRun::State::Committed);
        // A short end of 29 February 2024 rolls to 28 February 2025, just as a leap-day year end
        // does.
        EXPECT_EQ(storedYearEnd(), DATE(2, 28, 2025));
    });
}

// The checks made before the run opens anything for writing read the
// movement files as they are: a closed one is looked at and closed again,
// a missing one holds nothing and is not made.
TEST_F(YearEnd, ChecksBeforeTheRunReadTheMovementsAsTheyAreAndMakeNoFile)
{
    onThread([this] {
        addRolled("A1");
        addMovements("MOVED", 8, 2);
        const DayNumber ye = DATE(6, 30, 2024);
        YearEndRun late(ye, DATE(12, 31, 2023));
        // check() alone refuses as a run would, and leaves both movement files closed as it found
        // them.
        EXPECT_EQ(late.check(), YearEndRun::State::Refused);
        EXPECT_EQ(late.failure().reason, YearEndFailure::Reason::MovementAfter);
        EXPECT_EQ(late.failure().file, "Sales");
        for (KeyedFile* f : {&model::Sales(), &model::Transfer()}) EXPECT_FALSE(f->isOpen()) << f->NAME();

        const std::string transfers = model::Transfer().pathOnDisk();
        // With the transfer file and its lock file gone, the check must read the transfers as
        // empty and create neither file.
        ASSERT_TRUE(std::filesystem::remove(transfers));
        std::filesystem::remove(transfers + ".lck");
        YearEndRun passes(ye, DATE(2, 29, 2024));
        EXPECT_EQ(passes.check(), YearEndRun::State::Idle);
        EXPECT_EQ(passes.failure().reason, YearEndFailure::Reason::None);
        // The stored year end is 30 June 2024, so a run confirmed for 30 June 2023 finds the year
        // already rolled.
        YearEndRun rolled(DATE(6, 30, 2023));
        EXPECT_EQ(rolled.check(), YearEndRun::State::Refused);
        EXPECT_EQ(rolled.failure().reason, YearEndFailure::Reason::AlreadyRolled);
        EXPECT_FALSE(std::filesystem::exists(transfers));
        EXPECT_FALSE(std::filesystem::exists(transfers + ".lck"));
        EXPECT_FALSE(model::Sales().isOpen());
    });
}

// GONE has only a D record, which the run removes, so its variation, tax-variation and override
// records go. MOVED keeps an active record beside its T copy, so its three schedules stay.
TEST_F(YearEnd, SchedulesOfACodeLeftWithoutAnyRecordGo)
{
    onThread([this] {
        addRolled("GONE", "D");
        addRolled("MOVED", "T");
        addRolled("MOVED");
        for (const char* code : {"GONE", "MOVED"}) {
            model::Variation().CLEAR();
            model::VAR().ASSETNO() = code;
            model::Variation().ADD();
            model::TaxVariation().CLEAR();
            model::TXV().ASSETNO() = code;
            model::TaxVariation().ADD();
            model::TaxOverides().CLEAR();
            model::OVR().ASSETNO() = code;
            model::TaxOverides().ADD();
            ASSERT_EQ(ERRORCODE(), 0) << ERROR();
        }
        YearEndRun run(DATE(6, 30, 2024));
        ASSERT_EQ(runToEnd(run), YearEndRun::State::Committed);
        for (KeyedFile* f : {&model::Variation(), &model::TaxVariation(), &model::TaxOverides()}) {
            EXPECT_EQ(f->RECORDS(), 1) << f->NAME();
            f->SET();
            f->NEXT();
            EXPECT_EQ(f->record().substr(0, 5), "MOVED") << "an active asset of the code keeps its schedules";
        }
    });
}

TEST_F(YearEnd, HeldMovementFileOrAnotherYearEndRefusesAndChangesNothing)
{
    onThread([this] {
        addRolled("A1");
        addMovements("A1", 3, 3);
        {
            // While this use holds the Transfer file the run is refused, and the failure names
            // that file.
            data::FileUse window(model::Transfer());   // a window of this program reads it
            YearEndRun run(DATE(6, 30, 2024));
            EXPECT_EQ(runToEnd(run), YearEndRun::State::Refused);
            EXPECT_EQ(run.failure().reason, YearEndFailure::Reason::FileInUse);
            EXPECT_EQ(run.failure().file, "Transfer");
        }
        // After the refusal the year end and the movements are as they were.
        EXPECT_EQ(storedYearEnd(), DATE(6, 30, 2024));
        EXPECT_EQ(recordsOf(model::Sales()), 1);

        YearEndRun first(DATE(6, 30, 2024));
        ASSERT_EQ(runToEnd(first), YearEndRun::State::Committed);
        // Both runs confirm 30 June 2024, but by the time the second starts the stored year end is
        // 30 June 2025, which its failure reports.
        YearEndRun again(DATE(6, 30, 2024));   // confirmed before the first one ran
        EXPECT_EQ(runToEnd(again), YearEndRun::State::Refused);
        EXPECT_EQ(again.failure().reason, YearEndFailure::Reason::AlreadyRolled);
        EXPECT_EQ(again.failure().yearEnd, DATE(6, 30, 2025));
        EXPECT_EQ(storedYearEnd(), DATE(6, 30, 2025));
        ASSERT_TRUE(assetStored("A1"));
        EXPECT_EQ(Decimal(model::ASS().PR_YR_DEPR()), D("220")) << "folded once";
    });
}

// The register as it stood before any run: every record and file unchanged.
struct OldYear {
    // The 21 records are GONE plus N000 to N019, each still with a prior-year total of 100 and a
    // first period of 10.
    static void expect(YearEndFixture& f)
    {
        EXPECT_EQ(f.storedYearEnd(), DATE(6, 30, 2024));
        EXPECT_EQ(f.recordsOf(model::Sales()), 1);
        EXPECT_EQ(f.recordsOf(model::Transfer()), 1);
        EXPECT_EQ(model::AssetMaster().RECORDS(), 21);
        EXPECT_TRUE(f.assetStored("GONE", "D"));
        for (int i = 0; i < 20; ++i) {
            char number[9];
            std::snprintf(number, sizeof number, "N%03d", i);
            ASSERT_TRUE(f.assetStored(number)) << number;
            EXPECT_EQ(Decimal(model::ASS().PR_YR_DEPR()), D("100")) << number;
            EXPECT_EQ(Decimal(model::ASS().DEPREC(1)), D("10")) << number;
        }
    }
};

TEST_F(YearEnd, CancelOrAFailedWriteMidwayLeavesTheWholeOldYear)
{
    onThread([this] {
        addRolled("GONE", "D");
        for (int i = 0; i < 20; ++i) {
            char number[9];
            std::snprintf(number, sizeof number, "N%03d", i);
            addRolled(number);
        }
        addMovements("N001", 3, 3);
        // Each asset record takes 376 bytes, so 21 records make 7896.
        EXPECT_EQ(BYTES(model::AssetMaster()), 21 * 376);

        YearEndRun cancelled(DATE(6, 30, 2024));
        ASSERT_EQ(cancelled.start(), YearEndRun::State::Reading);
        cancelled.step();
        cancelled.step();
        // Progress after start and two steps is six records' bytes out of 21: 600 / 21 is 28 by
        // integer division.
        EXPECT_EQ(cancelled.percent(), 6 * 376 * 100 / (21 * 376));
        cancelled.cancel();
        EXPECT_EQ(cancelled.state(), YearEndRun::State::Cancelled);
        OldYear::expect(*this);
        // Cancelling leaves this station's year start at 1 July 2023, the start of the year that
        // ends 30 June 2024.
        EXPECT_EQ(model::GLO_YearStart, DATE(7, 1, 2023)) << "this station stays in the old year";

        // The fifteenth asset cannot take its new replacement value.
        ASSERT_TRUE(assetStored("N014"));
        // 999999999 at 150 comes to 1499999998.50, which does not fit. The run fails on N014, and
        // the check below shows that nothing it did before is kept.
        model::ASS().REP_VAL() = D("999999999");
        model::ASS().REPINDEX() = D("150");
        model::AssetMaster().PUT();
        YearEndRun failed(DATE(6, 30, 2024));
        EXPECT_EQ(runToEnd(failed), YearEndRun::State::Failed);
        EXPECT_EQ(failed.failure().reason, YearEndFailure::Reason::ValueTooLarge);
        EXPECT_EQ(failed.failure().file, "REP_VAL");
        EXPECT_EQ(failed.failure().asset.substr(0, 4), "N014");
        OldYear::expect(*this);
    });
}

}  // namespace

namespace {

// Another station's form during the roll-over: its write waits and fails
// while the run is open, and after the commit the record it read before is
// refused as changed.
TEST_F(YearEnd, AnotherStationsWriteFailsWhileTheRunIsOpenAndThenFindsTheRecordChanged)
{
    onThread([this] {
        addRolled("A1");
        addRolled("A2");
        // The other station is the logical thread numbered MaxLogicalThreads, and the test
        // switches back to its own thread after each of that station's actions.
        const int self = THREAD();
        const int station = MaxLogicalThreads;
        const int wait = keyedWriteWait();
        // A short write wait makes the blocked write give up with FileLocked instead of waiting
        // long; the saved wait is put back at the end.
        setKeyedWriteWait(200);
        setCurrentLogicalThread(station);
        // WATCH on the other station's read lets its later write detect that the run changed A1.
        model::AssetMaster().WATCH();
        readAsset("A1");
        setCurrentLogicalThread(self);

        YearEndRun run(DATE(6, 30, 2024));
        ASSERT_EQ(run.start(), YearEndRun::State::Reading);
        setCurrentLogicalThread(station);
        model::ASS().DESC() = "Changed";
        // While the run is open this write waits and fails with FileLocked.
        model::AssetMaster().PUT();
        EXPECT_EQ(ERRORCODE(), err::FileLocked);
        setCurrentLogicalThread(self);
        // Steps run until the state leaves Reading, and the assert requires that state to be a
        // commit.
        while (run.step() == YearEndRun::State::Reading) {
        }
        ASSERT_EQ(run.state(), YearEndRun::State::Committed);

        setCurrentLogicalThread(station);
        // The buffer still holds A1 as read before the roll, so the write is refused as
        // RecordChanged and the folded 220 survives.
        model::AssetMaster().PUT();
        EXPECT_EQ(ERRORCODE(), err::RecordChanged);
        setCurrentLogicalThread(self);
        setKeyedWriteWait(wait);
        ASSERT_TRUE(assetStored("A1"));
        EXPECT_EQ(Decimal(model::ASS().PR_YR_DEPR()), D("220"));
    });
}

// Another station (a logical thread of its own: its own buffers and
// transaction) recalculating while the year end runs. Disabled while the
// recalculation writes, a step later, the record it read ahead in the step
// before (it then writes back the record as it was before the year end).
TEST_F(YearEnd, ARecalculationAcrossAYearEndWritesBackNoOldRecord)
{
    onThread([this] {
        // Sixty assets give the recalculation, started with a step of 25, records still to write
        // when the year end commits.
        for (int i = 0; i < 60; ++i) {
            char number[9];
            std::snprintf(number, sizeof number, "S%03d", i);
            addRolled(number);
        }
        const int self = THREAD();
        const int station = MaxLogicalThreads;
        setCurrentLogicalThread(station);
        engine::RecalculationRun recalc(engine::RecalcJob::All);
        recalc.start();
        recalc.step(25);
        setCurrentLogicalThread(self);

        YearEndRun run(DATE(6, 30, 2024));
        ASSERT_EQ(runToEnd(run), YearEndRun::State::Committed);
        // A recalculation never changes the prior-year totals: only an old
        // record written back would.
        std::vector<Decimal> folded;
        // The totals read right after the commit are what the rest of the recalculation must leave
        // in place.
        for (int i = 0; i < 60; ++i) {
            char number[9];
            std::snprintf(number, sizeof number, "S%03d", i);
            ASSERT_TRUE(assetStored(number));
            folded.push_back(model::ASS().PR_YR_DEPR());
        }

        setCurrentLogicalThread(station);
        // The recalculation is stepped on its own thread until it leaves Reading.
        while (recalc.step(25) == engine::RecalculationRun::State::Reading) {
        }
        setCurrentLogicalThread(self);
        for (int i = 0; i < 60; ++i) {
            char number[9];
            std::snprintf(number, sizeof number, "S%03d", i);
            ASSERT_TRUE(assetStored(number));
            EXPECT_EQ(Decimal(model::ASS().PR_YR_DEPR()), folded[std::size_t(i)]) << number << ": an old record came back";
        }
    });
}

// A station that loaded the financial year before another station's year
// end calculates as one that loads it afresh. Disabled while the
// calculations take the year start from the globals loaded at open.
TEST_F(YearEnd, AStationWithTheOldYearsGlobalsCalculatesTheNewYear)
{
    onThread([this] {
        // The asset starts on 20 September 2023, in the old year. Its first period is computed
        // once with the globals the run set, then again after loading the globals of the year
        // ending 30 June 2024, and the two results must agree.
        addAsset("OLD", " ", DATE(9, 20, 2023));
        YearEndRun run(DATE(6, 30, 2024));
        ASSERT_EQ(runToEnd(run), YearEndRun::State::Committed);
        readAsset("OLD");
        (void)engine::CalcBookDep();
        const Decimal fresh = model::ASS().DEPREC(1);
        engine::setFinancialYearGlobals(DATE(6, 30, 2024));   // as loaded before the year end
        readAsset("OLD");
        (void)engine::CalcBookDep();
        EXPECT_EQ(Decimal(model::ASS().DEPREC(1)), fresh);
    });
}

}  // namespace
