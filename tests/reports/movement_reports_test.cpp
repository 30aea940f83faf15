// The movement reports printed into pages and read back as rows: purchases
// within purchase dates, disposals by period and between dates, transfers
// in and out; hand-worked figures, the selection rules and totals that
// equal their lines.
#include "tests/reports/report_register.h"
#include "tests/reports/report_pages.h"

#include "model/globals.h"
#include "platform/reports/page_queue.h"
#include "platform/reports/page_text.h"
#include "reports/asset_queue.h"
#include "reports/movement_reports.h"
#include "reports/report_run.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace reports;
using namespace reports_test;

namespace {

// The test register's financial year runs from 1 March 2025 to 28 February 2026.
struct MovementPages : ReportRegister {
    // Filled by print: the printed pages, the rows read back from them, and the company values and
    // title that printRequest fills.
    std::vector<Page> pages;
    std::vector<Row> rows;
    ReportValues company;
    std::string title;

    // Two groups, the cost centres Stores and Workshop, and one department; the report ranges
    // cover cost centres 1 to 2 and department 1.
    void SetUp() override
    {
        ReportRegister::SetUp();
        onThread([] {
            group(1, "Plant");
            group(2, "Vehicles");
            costCentre(1, "Stores");
            costCentre(2, "Workshop");
            department(1, "Works");
        });
        GLO_RepFromCc = 1;
        GLO_RepToCc = 2;
        GLO_RepFromDep = 1;
        GLO_RepToDep = 1;
    }

    // Rebuilds the asset queue with sort1 and byDates, overrides the current request's
    // detail/summary and subtotal choices, and prints def with salesIndicator into fresh pages.
    // Clearing first keeps a second print from adding to the first.
    void print(const ReportDefinition& def, const char* detSum = "d", const char* subTot = "N",
               const std::string& salesIndicator = "", bool byDates = false, const char* sort1 = "1")
    {
        pages.clear();
        onThread([&] {
            BuildAssetQueue(sort1, "0", "0", "", "", "", "ZZ", "ZZ", "ZZ", byDates);
            ReportRequest request = currentReportRequest();
            request.detSum = detSum;
            request.subTot = subTot;
            printRequest(def, request, testSetting(salesIndicator), pages, company, title);
        });
        rows = readRows(pages);
    }

    // The rows whose first column holds an asset code (not headings or totals).
    std::vector<Row> lines() const
    {
        std::vector<Row> out;
        for (const Row& r : rows) {
            // Headings start with '*', as the "* Cost Centre" rows do, and totals rows contain
            // TOTAL.
            const std::string first = r[7];
            if (!first.empty() && first[0] != '*' && first.find("TOTAL") == std::string::npos) out.push_back(r);
        }
        return out;
    }

    // The pointer is into rows, so it is only valid until the next print replaces rows.
    const Row* companyRow() const
    {
        for (const Row& r : rows)
            if (r[7] == "COMPANY TOTALS") return &r;
        return nullptr;
    }
};

// Sets the current asset record's tax fields: the same monthly tax in all 12 periods, tax type 1
// and rate 25. Called from asset()'s callback while that record is being filled.
void taxFields(const char* taxCost, const char* priorTax, const char* monthlyTax, const char* initRate,
               DayNumber taxStart)
{
    auto a = model::ASS();
    a.TAX_COST() = D(taxCost);
    a.PR_YR_TAX() = D(priorTax);
    for (int p = 1; p <= 12; ++p) a.TAX(p) = D(monthlyTax);
    a.INITRATE() = D(initRate);
    a.TAXBEGDT() = taxStart;
    a.TAX_TYPE() = 1;
    a.TAX_RATE() = D("25.00");
}

// ---- Purchases -----------------------------------------------------------------------

struct Purchases : MovementPages {
    // A1 and A2 fall inside 1 March to 31 August. A3 and A4 fall one day outside, A5 is a history
    // copy and A6 had one of its items sold in period 3.
    void SetUp() override
    {
        MovementPages::SetUp();
        onThread([] {
            asset({.number = "A1", .cost = "1000.00", .bought = DATE(3, 1, 2025), .depStart = DATE(3, 1, 2025)},
                  [] {
                      model::ASS().LOCATION() = "YARD";
                      taxFields("800.00", "0", "8.00", "0", DATE(3, 1, 2025));
                  });
            // The last day of the range; rate 33.33 loses its "%".
            asset({.number = "A2", .cost = "300.00", .bought = DATE(8, 31, 2025), .depStart = DATE(9, 1, 2025),
                   .rate = "33.33", .monthly = "0"});
            asset({.number = "A3", .bought = DATE(2, 28, 2025)});      // a day before
            asset({.number = "A4", .bought = DATE(9, 1, 2025)});       // a day after
            asset({.number = "A5", .indicator = "T", .bought = DATE(4, 1, 2025)});   // history copy
            // Part sold in period 3: listed whole, as before the sale.
            asset({.number = "A6", .cost = "1000.00", .quantity = 2, .salInd = "S", .bought = DATE(5, 1, 2025),
                   .method = 3},
                  [] {
                      model::ASS().NO_YEARS() = 5;
                      taxFields("1000.00", "0", "10.00", "0", DATE(5, 1, 2025));
                  });
            sale("A6", 3, DATE(5, 20, 2025), 1, "500.00", "5.00");
        });
        DATE_BEG = DATE(3, 1, 2025);
        DATE_END = DATE(8, 31, 2025);   // period 6
    }
};

TEST_F(Purchases, BookLinesCarryTheHandWorkedFigures)
{
    // The last date, 31 August, gives report period 6.
    print(purchasesDefinition(PurchaseLayout::PortraitBook));
    EXPECT_EQ(title, "Purchases Report (Book Values) For 1/03/2025 To 31/08/2025");
    EXPECT_EQ(GLO_RepPeriod, 6);
    const auto l = lines();
    // A3, A4 and A5 are left out, leaving A1, A2 and A6.
    ASSERT_EQ(l.size(), 3u);
    struct Expected {
        const char *code, *location, *type, *qty, *cost, *ytd, *net;
    } expected[] = {
        {"A1", "YARD", "SL 20%", "1", "1000", "60", "940"},
        {"A2", "", "SL 33.33", "1", "300", "0", "300"},
        // 6 x 10 of its own and 3 x 5 of the part sold; cost and quantity before the sale.
        {"A6", "", "SD 5YR", "3", "1500", "75", "1425"},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].code);
        EXPECT_EQ(l[i][7].substr(0, 2), expected[i].code);
        EXPECT_EQ(l[i][65], expected[i].location);
        EXPECT_EQ(l[i][121], expected[i].type);
        EXPECT_EQ(l[i].amount(132), D(expected[i].qty));
        EXPECT_EQ(l[i].amount(139), D(expected[i].cost));
        EXPECT_EQ(l[i].amount(158), D(expected[i].ytd));
        EXPECT_EQ(l[i].amount(178), D(expected[i].net));
    }
    EXPECT_FALSE(l[1][93].empty());
    EXPECT_FALSE(l[1][108].empty());
    const Row* total = companyRow();
    ASSERT_NE(total, nullptr);
    // A totals line carries no texts or dates of the line before it.
    EXPECT_EQ((*total)[65], "");
    EXPECT_EQ((*total)[108], "");
    // Totals are the sums of the lines: quantity 1+1+3=5, cost 1000+300+1500=2800, year to date
    // 60+0+75=135, net 940+300+1425=2665.
    EXPECT_EQ(total->amount(132), D("5"));
    EXPECT_EQ(total->amount(139), D("2800"));
    EXPECT_EQ(total->amount(158), D("135"));
    EXPECT_EQ(total->amount(178), D("2665"));
}

TEST_F(Purchases, TaxLinesReadTheTaxFieldsAndSummaryKeepsTheTotals)
{
    print(purchasesDefinition(PurchaseLayout::PortraitTax));
    EXPECT_EQ(title, "Purchases Report (Tax Values) For 1/03/2025 To 31/08/2025");
    const auto l = lines();
    ASSERT_EQ(l.size(), 3u);
    // A1's tax cost is 800, and six periods at 8 give 48; type 1 with rate 25 reads "SL 25%".
    EXPECT_EQ(l[0].amount(139), D("800"));
    EXPECT_EQ(l[0].amount(158), D("48"));
    EXPECT_EQ(l[0][121], "SL 25%");
    // The tax cost of the sale is not in the sale record: only the monthly tax is added back.
    EXPECT_EQ(l[2].amount(139), D("1000"));
    // Six periods at A6's own 10.
    EXPECT_EQ(l[2].amount(158), D("60"));
    const Decimal detailCost = companyRow()->amount(139);

    // A summary prints no asset lines but keeps the same company cost total.
    print(purchasesDefinition(PurchaseLayout::PortraitTax), "s");
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(companyRow()->amount(139), detailCost);
}

TEST_F(Purchases, LandscapePrintsTheSameLinesAndALastDateInTheYearEndMonthCoversTwelvePeriods)
{
    // A last date in the year-end month gives period 12 and brings A4, bought 1 September, into
    // the range; A1 then has 12 x 10 = 120 and net 1000 - 120 = 880.
    DATE_END = DATE(2, 28, 2026);
    print(purchasesDefinition(PurchaseLayout::LandscapeBook));
    EXPECT_EQ(GLO_RepPeriod, 12);
    const auto l = lines();
    ASSERT_EQ(l.size(), 4u);   // A4 is now in the range
    EXPECT_EQ(l[0].amount(229), D("120"));
    EXPECT_EQ(l[0].amount(253), D("880"));
    // A March date gives period 1, here in a later year than the last date.
    EXPECT_EQ(purchasesPeriod(DATE(3, 10, 2027), DATE(2, 28, 2026)), 1);
}

// ---- Disposals -----------------------------------------------------------------------

struct Disposals : MovementPages {
    // Adds a sale of one item with cost 1000, prior-year depreciation 300, tax cost 1000,
    // prior-year tax 200, and 10 depreciation and 20 tax in each period up to the disposal's own.
    // A scrapped disposal gets indicator X.
    static void disposal(const char* number, int period, DayNumber date, const char* proceeds, bool scrapped = false)
    {
        model::Sales().CLEAR();
        auto s = model::SAL();
        s.ASSETNO() = number;
        s.PERIOD() = period;
        s.DATE() = date;
        s.QTY() = Decimal(1);
        s.INDICATOR() = scrapped ? "X" : "S";
        s.PROCEEDS() = D(proceeds);
        s.COST_PRICE() = D("1000.00");
        s.PR_YR_DEPR() = D("300.00");
        s.TAX_COST() = D("1000.00");
        s.PR_YR_TAX() = D("200.00");
        for (int p = 1; p <= period; ++p) {
            s.DEPREC(p) = D("10.00");
            s.TAX(p) = D("20.00");
        }
        add(model::Sales());
    }
};

TEST_F(Disposals, RecoupmentAndCapitalGainFollowTheProceeds)
{
    onThread([] {
        asset({.number = "S1", .salInd = "S"}, [] { taxFields("0", "0", "0", "10.00", DATE(1, 1, 2025)); });
        const char* proceeds[] = {"0", "500", "600", "800", "1000", "1200"};
        // Six disposals in period 5 on successive July days with rising proceeds; only the first,
        // at 0, is scrapped.
        for (int i = 0; i < 6; ++i) disposal("S1", 5, DATE(7, 1 + i, 2025), proceeds[i], i == 0);
    });
    PER_BEG = 1;
    PER_END = 12;
    // 'E': the disposal carries its own period, TaxDep 5 x 20 = 100, allowance 100, tax value 600.
    print(disposalsByPeriodDefinition(true), "d", "N", "E");
    EXPECT_EQ(title, "Disposals Report (Tax Values) For March 2025 to February 2026");
    struct {
        const char *recoup, *gain;
    } expected[] = {{"-600", "0"}, {"-100", "0"}, {"0", "0"}, {"200", "0"}, {"400", "0"}, {"400", "200"}};
    auto l = lines();
    ASSERT_EQ(l.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(l[i][64], i == 0 ? "SCRAPPED" : "SOLD");
        EXPECT_EQ(l[i][79], "5");
        EXPECT_EQ(l[i].amount(124), D("600"));
        EXPECT_EQ(l[i].amount(162), D(expected[i].recoup));
        EXPECT_EQ(l[i].amount(177), D(expected[i].gain));
    }
    const Row* total = companyRow();
    ASSERT_NE(total, nullptr);
    // Six disposals; recoupment -600-100+0+200+400+400 = 300.
    EXPECT_EQ(total->amount(96), D("6"));
    EXPECT_EQ(total->amount(162), D("300"));
    EXPECT_EQ(total->amount(177), D("200"));

    // Any other indicator: the disposal period's own month is left out (4 x 20).
    print(disposalsByPeriodDefinition(true), "d", "N", "B");
    l = lines();
    ASSERT_EQ(l.size(), 6u);
    // Tax value 1000 - 200 - 80 - 100 = 620.
    EXPECT_EQ(l[0].amount(124), D("620"));

    // Book: 300 + 5 x 10 accumulated, net 650, profit proceeds - 650.
    print(disposalsByPeriodDefinition(false), "d", "N", "E");
    l = lines();
    ASSERT_EQ(l.size(), 6u);
    EXPECT_EQ(l[0].amount(124), D("350"));
    EXPECT_EQ(l[0].amount(140), D("650"));
    EXPECT_EQ(l[0].amount(177), D("-650"));
    EXPECT_EQ(l[5].amount(177), D("550"));
    // The book profits are -650, -150, -50, 150, 350 and 550, adding to 200.
    EXPECT_EQ(companyRow()->amount(177), D("-650") - D("150") - D("50") + D("150") + D("350") + D("550"));
}

TEST_F(Disposals, PeriodOneAndTheTaxStartAfterTheYearEnd)
{
    onThread([] {
        // The tax start falls after the year end, and the disposal, with the "B" indicator, is in
        // period 1.
        asset({.number = "P1", .salInd = "S"}, [] { taxFields("0", "0", "0", "10.00", DATE(3, 1, 2026)); });
        disposal("P1", 1, DATE(3, 15, 2025), "100");
    });
    PER_BEG = 1;
    PER_END = 1;
    print(disposalsByPeriodDefinition(true), "d", "N", "B");
    const auto l = lines();
    ASSERT_EQ(l.size(), 1u);
    // No month of the year and no allowance: 1000 - 200.
    EXPECT_EQ(l[0].amount(124), D("800"));
    // Recoupment is the proceeds less the tax value: 100 - 800.
    EXPECT_EQ(l[0].amount(162), D("-700"));
}

TEST_F(Disposals, AHalfCentAllowanceRoundsAwayFromZero)
{
    onThread([] {
        // The default indicator leaves out period 1's own month. 100.20 less the allowance 12.525,
        // rounded to 12.53, gives 87.67.
        asset({.number = "H1", .salInd = "S"}, [] { taxFields("0", "0", "0", "12.50", 0); });
        disposal("H1", 1, DATE(3, 15, 2025), "0");
        model::SAL().TAX_COST() = D("100.20");   // 12.5% of it is 12.525
        model::SAL().PR_YR_TAX() = D("0");
        // Writes the changed tax figures back into the sale record already added.
        model::Sales().PUT();
    });
    PER_BEG = 1;
    PER_END = 12;
    print(disposalsByPeriodDefinition(true));
    const auto l = lines();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].amount(124), D("87.67"));
    EXPECT_EQ(l[0].amount(162), D("-87.67"));
}

TEST_F(Disposals, ATransferSplitsTheDisposalsBetweenTheHistoryCopyAndTheActiveRecord)
{
    onThread([] {
        // The history copy stays in Stores and the active record is in Workshop, with the transfer
        // in period 6.
        asset({.number = "T1", .indicator = "T", .costCentre = 1, .transfer = 6, .salInd = "S"});
        asset({.number = "T1", .costCentre = 2, .transfer = 6, .salInd = "S"});
        transfer("T1", 6, 1, 1, 2);
        disposal("T1", 3, DATE(5, 10, 2025), "100");
        disposal("T1", 8, DATE(10, 10, 2025), "200");
    });
    struct {
        int first, last;
        std::vector<std::string> periods;
    } cases[] = {{1, 12, {"3", "8"}}, {1, 4, {"3"}}, {7, 12, {"8"}}, {9, 4, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + "-" + std::to_string(c.last));
        PER_BEG = static_cast<std::uint8_t>(c.first);
        PER_END = static_cast<std::uint8_t>(c.last);
        print(disposalsByPeriodDefinition(false), "d", "N", "", false, "3");
        std::vector<std::string> periods;
        for (const Row& r : lines()) periods.push_back(r[79]);
        EXPECT_EQ(periods, c.periods);
    }
    // Under cost centres: the period-3 disposal under Stores, period 8 under Workshop.
    PER_BEG = 1;
    PER_END = 12;
    print(disposalsByPeriodDefinition(false), "d", "N", "", false, "3");
    std::string under;
    // Remembers the last cost-centre heading so each disposal row is checked against the heading
    // it falls under.
    for (const Row& r : rows) {
        if (r[7].rfind("* Cost Centre", 0) == 0) under = r[7];
        if (r[79] == "3") {
            EXPECT_NE(under.find("Stores"), std::string::npos);
        }
        if (r[79] == "8") {
            EXPECT_NE(under.find("Workshop"), std::string::npos);
        }
    }
}

TEST_F(Disposals, BetweenDatesIncludesBothEndsAndFindsEachEntrysOwnDisposal)
{
    onThread([] {
        asset({.number = "D1", .salInd = "S"});
        disposal("D1", 4, DATE(6, 1, 2025), "100");
        // Two disposals of one asset on one date must each print with their own proceeds.
        disposal("D1", 4, DATE(6, 1, 2025), "150");   // same asset, same date
        disposal("D1", 5, DATE(7, 31, 2025), "200");
        disposal("D1", 6, DATE(8, 1, 2025), "300");   // after the range
        asset({.number = "D2"});                      // no 'S': the book report leaves it out
        disposal("D2", 5, DATE(7, 1, 2025), "400");
    });
    GLO_DateFrom = DATE(6, 1, 2025);
    GLO_DateTo = DATE(7, 31, 2025);
    print(disposalsBetweenDatesDefinition(false), "s", "Y", "", true);
    EXPECT_EQ(title, "Disposals Report (Book Values) between 1/06/2025 and 31/07/2025");
    std::vector<Decimal> proceeds;
    for (const Row& r : lines()) proceeds.push_back(r.amount(161));
    // Both end dates are included, the 1 August disposal is not, and D2 has no 'S'. The total is
    // 100+150+200 = 450.
    EXPECT_EQ(proceeds, (std::vector<Decimal>{D("100"), D("150"), D("200")}));
    EXPECT_EQ(companyRow()->amount(161), D("450"));

    print(disposalsBetweenDatesDefinition(true), "d", "N", "", true);
    // The tax report also lists D2: 100+150+200+400 = 850.
    EXPECT_EQ(lines().size(), 4u);
    EXPECT_EQ(companyRow()->amount(144), D("850"));
}

TEST_F(Disposals, ADisposalGoneSinceTheQueueWasBuiltStopsThePass)
{
    bool failed = false, ended = false;
    onThread([&] {
        asset({.number = "G1", .salInd = "S"});
        disposal("G1", 4, DATE(6, 1, 2025), "100");
        // The queue is built while the sale exists; the only sale is then deleted before the run.
        BuildAssetQueue("1", "0", "0", "", "", "", "ZZ", "ZZ", "ZZ", true);
        model::Sales().SET();
        model::Sales().NEXT();
        model::Sales().DELETE();
        GLO_DateFrom = DATE(3, 1, 2025);
        GLO_DateTo = DATE(2, 28, 2026);
        ReportRun run(disposalsBetweenDatesDefinition(false), currentReportRequest(), testSetting());
        PageQueue queue;
        ASSERT_TRUE(run.open(queue));
        // Steps until the run stops; both failed and ended must then be reported.
        while (run.step()) {
        }
        failed = run.failed();
        ended = run.ended();
        // Closes the run before its page queue is freed.
        run.close();
        freePageQueue(queue);
    });
    EXPECT_TRUE(failed);
    EXPECT_TRUE(ended);
}

// ---- Transfers -----------------------------------------------------------------------

struct Transfers : MovementPages {
    void SetUp() override
    {
        MovementPages::SetUp();
        onThread([] {
            // Moved in period 4 from Stores to Workshop; a part sold in period 9.
            auto values = [] { taxFields("1000.00", "100.00", "20.00", "10.00", DATE(1, 1, 2025)); };
            // The history copy holds cost 1000. The active record holds 800 after a 200-cost sale
            // in period 9, whose quantity is 0.
            asset({.number = "M1", .indicator = "T", .costCentre = 1, .cost = "1000.00", .priorYear = "100.00",
                   .transfer = 4},
                  values);
            asset({.number = "M1", .costCentre = 2, .cost = "800.00", .priorYear = "80.00", .transfer = 4,
                   .salInd = "S", .monthly = "8.00"},
                  [] { taxFields("800.00", "80.00", "16.00", "10.00", DATE(1, 1, 2025)); });
            transfer("M1", 4, 1, 1, 2);
            model::Sales().CLEAR();
            auto s = model::SAL();
            s.ASSETNO() = "M1";
            s.PERIOD() = 9;
            s.DATE() = DATE(11, 5, 2025);
            s.QTY() = Decimal(0);
            s.COST_PRICE() = D("200.00");
            s.PR_YR_DEPR() = D("20.00");
            s.TAX_COST() = D("200.00");
            s.PR_YR_TAX() = D("20.00");
            for (int p = 1; p <= 9; ++p) {
                s.DEPREC(p) = D("2.00");
                s.TAX(p) = D("4.00");
            }
            add(model::Sales());
        });
        PER_BEG = 1;
        PER_END = 12;
    }
};

TEST_F(Transfers, InAndOutShowTheOtherSideAndTheValuesAtTheTransferPeriod)
{
    print(transfersDefinition(false));
    EXPECT_EQ(title, "Transfers In Report For March 2025 to February 2026");
    auto l = lines();
    ASSERT_EQ(l.size(), 1u);
    // Transferred in period 4 from Stores.
    EXPECT_EQ(l[0][66], "4");
    EXPECT_EQ(l[0][136], "Stores");
    // The sold part added back: cost 1000, 100 before the year and 3 x 10 of
    // the year (8 + 2 a month): NBV 870; tax 1000 - (100 + 3 x 20 + 100) = 740.
    EXPECT_EQ(l[0].amount(80), D("1000"));
    EXPECT_EQ(l[0].amount(99), D("870"));
    EXPECT_EQ(l[0].amount(117), D("740"));

    print(transfersDefinition(true));
    l = lines();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0][136], "Workshop");
    // The out report names Workshop and gives the same net value.
    EXPECT_EQ(l[0].amount(99), D("870"));
    EXPECT_EQ(companyRow()->amount(80), D("1000"));

    // A first period after the transfer period 4 leaves both reports empty.
    PER_BEG = 5;
    print(transfersDefinition(false));
    EXPECT_TRUE(lines().empty());
    print(transfersDefinition(true));
    EXPECT_TRUE(lines().empty());
}

TEST_F(Transfers, AFormerCodeIsNotedAboveTheLineInDetailOnly)
{
    onThread([] {
        // N1's transfer record carries its former code OLD1 and subcode X.
        asset({.number = "N1", .costCentre = 2, .transfer = 2});
        model::Transfer().CLEAR();
        auto t = model::TRN();
        t.ASSETNO() = "N1";
        t.PERIOD() = 2;
        t.TIME() = 1;
        t.FROM_CC() = 1;
        t.TO_CC() = 2;
        t.FROM_DEP() = 1;
        t.TO_DEP() = 1;
        t.FRM_ASSETNO() = "OLD1";
        t.FRM_SUBCODE() = "X";
        add(model::Transfer());
    });
    print(transfersDefinition(false));
    bool noted = false;
    // Stops one short so that rows[i + 1] is always a row.
    for (std::size_t i = 0; i + 1 < rows.size(); ++i)
        if (rows[i][112] == "Original Asset Code :") {
            noted = true;
            EXPECT_EQ(rows[i][155], "OLD1");
            EXPECT_EQ(rows[i][176], "X");
            EXPECT_EQ(rows[i + 1][7], "N1");
        }
    EXPECT_TRUE(noted);
    // The summary prints no note line.
    print(transfersDefinition(false), "s");
    for (const Row& r : rows) EXPECT_NE(r[112], "Original Asset Code :");
}

TEST_F(Transfers, AMissingTransferRecordStopsThePassWithoutAPreview)
{
    bool failed = false;
    onThread([&] {
        // Transfer period 7 is set, but no transfer record is added for it.
        asset({.number = "X1", .costCentre = 2, .transfer = 7});
        BuildAssetQueue("1", "0", "0", "", "", "", "ZZ", "ZZ", "ZZ");
        ReportRun run(transfersDefinition(false), currentReportRequest(), testSetting());
        PageQueue queue;
        ASSERT_TRUE(run.open(queue));
        while (run.step()) {
        }
        failed = run.failed();
        run.close();
        freePageQueue(queue);
    });
    EXPECT_TRUE(failed);
}

}  // namespace
