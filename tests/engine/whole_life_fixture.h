// Assets followed over their whole lives through the register's own year
// ends (whole_life_test.cpp, whole_life_slow_test.cpp). Every year the
// register is recalculated and rolled over by the year-end code, and each
// asset's year is kept: its life year, its twelve amounts and what the
// roll-over folded into its prior-year totals; the checks read the years.
#pragma once

#include "engine/depreciation.h"
#include "engine/sale.h"
#include "engine/transfer.h"
#include "tests/engine/year_end_fixture.h"

#include "model/movements.h"
#include "model/write_offs.h"
#include "platform/files/transaction.h"

#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <vector>

namespace platform {
// Amounts in failure messages as text.
inline void PrintTo(const Decimal& d, std::ostream* os) { *os << d.toFixed(2); }
}  // namespace platform

namespace engine_test {

// One asset as the test makes it.
struct Plan {
    std::string code;
    int bookType = 1;          // 1 straight line, 3 sum of digits, 6 variable write-off
    int taxType = 1;           // 1 straight line, 3 variable write-off
    int life = 0;              // sum of digits
    std::vector<int> rates{};  // a variable write-off's schedule, on the side that uses it
    DayNumber start = 0;
    const char* cost = "1200.00";
    const char* residual = "0";
    const char* taxCost = "1200.00";
    const char* initialRate = "0";
    bool listed = false;
    int qty = 1;
};

// One financial year of one asset, as recalculated and then rolled.
struct Year {
    DayNumber yearEnd = 0;     // the year end of the year (before the roll)
    int periods = 12;          // the periods the year had
    int lifeYear = 0;          // CUR_YR after the recalculation
    Decimal book, tax;         // the year's twelve amounts, summed
    Decimal foldedBook, foldedTax;
    std::array<Decimal, 12> deprec{}, taxAmounts{};
};

struct WholeLife : YearEndFixture {
    std::map<std::string, std::vector<Year>> years;
    std::map<std::string, Plan> plans;
    DayNumber yearEnd = 0;

    void setYearEnd(DayNumber day, char indicator)
    {
        model::Control().SET();
        model::Control().NEXT();
        auto cnt = model::CNT();
        cnt.YEAR_END() = day;
        cnt.DEPR_IND() = std::string(1, indicator);
        cnt.TAX_IND() = std::string(1, indicator);
        model::Control().PUT();
        ASSERT_EQ(ERRORCODE(), 0);
        engine::setFinancialYearGlobals(day);
        yearEnd = day;
    }

    // An empty register whose year ends on the day given.
    void startRegister(DayNumber day, char indicator)
    {
        years.clear();
        plans.clear();
        model::AssetMaster().EMPTY();
        model::Variation().EMPTY();
        model::TaxVariation().EMPTY();
        model::TaxOverides().EMPTY();
        setYearEnd(day, indicator);
    }

    void make(const Plan& s)
    {
        plans[s.code] = s;
        model::AssetMaster().CLEAR();
        auto ass = model::ASS();
        ass.ASSET_NUM() = s.code;
        ass.INDICATOR() = " ";
        ass.SAL_IND() = " ";
        ass.QTY() = s.qty;
        ass.DEPTNO() = 1;
        ass.COSTCNTRNO() = 10;
        ass.DEP_TYPE() = s.bookType;
        ass.DEP_RATE() = D("20");
        ass.NO_YEARS() = s.life;
        ass.COST_PRICE() = D(s.cost);
        ass.RES_VALUE() = D(s.residual);
        ass.TAX_TYPE() = s.taxType;
        ass.TAX_RATE() = D("25");
        ass.TAX_COST() = D(s.taxCost);
        ass.INITRATE() = D(s.initialRate);
        ass.DEPBEGDT() = s.start;
        ass.TAXBEGDT() = s.start;
        ass.BUYDATE() = s.start;
        model::AssetMaster().ADD();
        ASSERT_EQ(ERRORCODE(), 0) << ERROR();
        if (!s.rates.empty()) {
            KeyedFile& file = s.bookType == 6 ? model::Variation() : model::TaxVariation();
            file.CLEAR();
            auto put = [&](auto rec) {
                rec.ASSET_NUM() = s.code;
                rec.YEARS() = static_cast<int>(s.rates.size());
                for (std::size_t k = 0; k < s.rates.size(); ++k) rec.RATE(static_cast<int>(k + 1)) = s.rates[k];
            };
            if (s.bookType == 6) put(model::VAR()); else put(model::TXV());
            file.ADD();
            ASSERT_EQ(ERRORCODE(), 0) << ERROR();
        }
        if (s.listed) {
            model::TaxOverides().CLEAR();
            model::OVR().ASSETS() = model::ASS().ASSETS();
            model::TaxOverides().ADD();
            ASSERT_EQ(ERRORCODE(), 0) << ERROR();
        }
    }

    // As the wizards do before a roll-over: every active record recalculated.
    void recalculate()
    {
        KeyedFile& assets = model::AssetMaster();
        std::vector<std::string> positions;
        assets.SET();
        for (assets.NEXT(); ERRORCODE() == 0; assets.NEXT())
            if (model::ASS().INDICATOR().str() == " ") positions.push_back(assets.POSITION());
        // One transaction: the test's time goes into the year ends.
        LOGOUT(5, {&assets});
        ASSERT_EQ(ERRORCODE(), 0);
        for (const std::string& at : positions) {
            assets.GET(at);
            (void)engine::CalcBookDep();
            (void)engine::CalcTaxDep();
            assets.PUT();
            ASSERT_EQ(ERRORCODE(), 0);
        }
        COMMIT();
        ASSERT_EQ(ERRORCODE(), 0);
    }

    // The active record of every code: its year so far.
    std::map<std::string, Year> current(int periods)
    {
        std::map<std::string, Year> out;
        KeyedFile& assets = model::AssetMaster();
        assets.SET();
        for (assets.NEXT(); ERRORCODE() == 0; assets.NEXT()) {
            auto ass = model::ASS();
            if (ass.INDICATOR().str() != " ") continue;
            Year y;
            y.yearEnd = yearEnd;
            y.periods = periods;
            y.lifeYear = static_cast<int>(ass.CUR_YR());
            for (int p = 1; p <= 12; ++p) {
                y.deprec[std::size_t(p - 1)] = ass.DEPREC(p);
                y.taxAmounts[std::size_t(p - 1)] = ass.TAX(p);
                y.book += Decimal(ass.DEPREC(p));
                y.tax += Decimal(ass.TAX(p));
            }
            y.foldedBook = -Decimal(ass.PR_YR_DEPR());
            y.foldedTax = -Decimal(ass.PR_YR_TAX());
            out[CLIP(ass.ASSET_NUM().str())] = y;
        }
        return out;
    }

    // One year: recalculated, kept, rolled over (a short year when
    // `shortEnd` is set) and recalculated for the new year.
    void year(DayNumber shortEnd = 0, const std::function<void()>& during = {})
    {
        recalculate();
        if (during) {
            // The postings' files, closed again for the roll-over, which
            // takes them for itself.
            for (KeyedFile* f : {&model::Sales(), &model::Transfer()}) f->OPEN(AccessMode::Shared);
            during();
            for (KeyedFile* f : {&model::Sales(), &model::Transfer()}) f->CLOSE();
        }
        const int periods = shortEnd ? engine::shortYearPeriods(yearEnd, shortEnd) : 12;
        std::map<std::string, Year> before = current(periods);
        engine::YearEndRun run = shortEnd ? engine::YearEndRun(yearEnd, shortEnd) : engine::YearEndRun(yearEnd);
        ASSERT_EQ(runToEnd(run), engine::YearEndRun::State::Committed) << int(run.failure().reason);
        yearEnd = run.newYearEnd();
        for (auto& [code, y] : before) {
            readAsset(code);
            y.foldedBook += Decimal(model::ASS().PR_YR_DEPR());
            y.foldedTax += Decimal(model::ASS().PR_YR_TAX());
            years[code].push_back(y);
        }
        recalculate();
    }

    std::string story(const std::string& code)
    {
        std::ostringstream os;
        os << code << ":";
        for (const Year& y : years[code])
            os << " [" << platform::YEAR(y.yearEnd) << "-" << platform::MONTH(y.yearEnd) << "/" << y.periods
               << " ly " << y.lifeYear << " book " << y.book.toFixed(2) << " folded " << y.foldedBook.toFixed(2)
               << " tax " << y.tax.toFixed(2) << " folded " << y.foldedTax.toFixed(2) << "]";
        return os.str();
    }

    // No calendar month is charged in two financial years. A year's folded
    // charge is the amounts of its periods 1 to k (k is found from the sum);
    // those periods are its charged months. Only a listed asset's full first
    // year of tax, which belongs wholly to its first year, may fold periods
    // after a short year's end; they count as the short year's.
    void expectEachMonthOnce(const std::string& code, bool tax)
    {
        const bool listed = tax && plans[code].listed;
        std::set<std::pair<int, int>> charged;
        bool first = true;
        for (const Year& y : years[code]) {
            const auto& amounts = tax ? y.taxAmounts : y.deprec;
            const Decimal folded = tax ? y.foldedTax : y.foldedBook;
            if (folded.isZero()) continue;
            int k = 0;
            Decimal sum;
            for (int p = 1; p <= 12 && k == 0; ++p) {
                sum += amounts[std::size_t(p - 1)];
                if (sum == folded && (p == y.periods || p == 12)) k = p;
            }
            ASSERT_NE(k, 0) << (tax ? "tax" : "book") << " folded " << folded.toFixed(2)
                            << " is not what the year charged: " << story(code);
            if (k > y.periods) {
                EXPECT_TRUE(listed && first) << "periods after the short year folded: " << story(code);
                k = y.periods;
            }
            first = false;
            const int em = platform::MONTH(y.yearEnd), ey = platform::YEAR(y.yearEnd);
            for (int p = 1; p <= k; ++p) {
                if (amounts[std::size_t(p - 1)].isZero()) continue;
                const int month = (em + p - 1) % 12 + 1;
                const int calendarYear = p <= 12 - em ? ey - 1 : ey;
                EXPECT_TRUE(charged.insert({calendarYear, month}).second)
                    << (tax ? "tax" : "book") << " month " << month << "/" << calendarYear
                    << " charged twice: " << story(code);
            }
        }
    }

    // The folded charges of the life add up to the cap, exactly.
    void expectEndsOnTheCap(const std::string& code)
    {
        readAsset(code);
        auto ass = model::ASS();
        const Decimal bookCap = Decimal(ass.COST_PRICE()) - Decimal(ass.RES_VALUE());
        const Decimal taxCap = Decimal(ass.TAX_COST()) - Decimal(ass.TAX_RVAL()) -
                               engine::initialAllowance(ass.INITRATE(), ass.TAX_COST());
        EXPECT_EQ(Decimal(ass.PR_YR_DEPR()), bookCap) << story(code);
        EXPECT_EQ(Decimal(ass.PR_YR_TAX()), taxCap) << story(code);
    }

    // Life years 1, 2, 3, ... in the years that keep a charge, until the
    // asset is done; in whole years of twelve periods each charges its own
    // share, the last the rest. A year that keeps nothing charges no life
    // year (a short year whose life year the next year charges whole).
    void expectLifeYearsInOrder(const std::string& code, bool wholeYears)
    {
        const Plan& s = plans[code];
        const bool taxSide = s.taxType == 3;
        const int life = s.bookType == 3 ? s.life : static_cast<int>(s.rates.size());
        const Decimal cap = D(taxSide ? s.taxCost : s.cost) - (taxSide ? Decimal{} : D(s.residual)) -
                            (taxSide ? engine::initialAllowance(D(s.initialRate), D(s.taxCost)) : Decimal{});
        int expected = 0;
        Decimal charged;
        for (const Year& y : years[code]) {
            const Decimal amount = taxSide ? y.foldedTax : y.foldedBook;
            if (charged == cap && expected > 0) break;   // done: later years charge nothing
            if (amount.isZero()) continue;
            ++expected;
            EXPECT_EQ(y.lifeYear, expected) << story(code);
            if (wholeYears && expected <= life && y.periods == 12) {
                const Decimal share =
                    s.bookType == 3 && !taxSide
                        ? (cap * (life - expected + 1) / (life * (life + 1) / 2)).roundTo(2)
                        : (cap * s.rates[std::size_t(expected - 1)] / 100).roundTo(2);
                EXPECT_EQ(amount, expected == life ? cap - charged : share)
                    << "life year " << expected << ": " << story(code);
            }
            charged += amount;
        }
        EXPECT_GE(expected, life) << story(code);
    }
};

}  // namespace engine_test
