// The export files: their lines byte for byte, the journal's groups, the
// asset file's rebuild, and what a failure leaves on disk.
#include "platform/files/transaction.h"
#include "platform/values/time_slice.h"
#include "reports/export.h"
#include "reports/export_window.h"
#include "reports/report_asset.h"
#include "ui/help_tips.h"
#include "ui/tip_file.h"

#include "report_register.h"
#include "tests/support/file_size_limit.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

namespace reports_test {
namespace {

using reports::ExportChoice;
using reports::ExportKind;
using reports::ExportStatus;

// Reads the file in binary mode, so the "\r\n" line ends the export writes come back unchanged and
// can be compared byte for byte. A path that cannot be opened reads as an empty string.
std::string contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Checks the three field writers one at a time. Text goes in double quotes, numbers are written
// bare, and dates come back fixed-width or empty.
TEST(ExportText, FieldsByteForByte)
{
    // Each case is the raw value, the widest it may be, and the whole quoted field expected back.
    struct Case {
        std::string value;
        std::size_t width;
        const char* expected;
    } cases[] = {
        {"Desk, \"oak\"", 35, R"("Desk, ""oak""")"},
        {"two\r\nlines\t", 35, "\"two  lines\""},
        {"  lead kept   ", 35, "\"  lead kept\""},
        {"", 8, "\"\""},
        {"SUBCODE", 5, "\"SUBCO\""},
        {"Caf\xe9", 8, "\"Caf\xe9\""},
        {"ABCDEFGHIJKLMNOPQRSTUVWXY", 20, "\"ABCDEFGHIJKLMNOPQRST\""},
    };
    // The cases show how a text field is built. Inner quotes are doubled. Each of "\r", "\n" and
    // the tab becomes a space, and trailing blanks are dropped, so "two\r\nlines\t" gives "two
    // lines". Leading blanks stay. A value longer than its width is cut, so 25 letters at width 20
    // keep the first 20. A byte above 127 passes through as it is.
    for (const auto& c : cases) EXPECT_EQ(reports::exportText(c.value, c.width), c.expected) << c.value;

    struct Number {
        const char* value;
        const char* expected;
    } numbers[] = {{"1500.00", "1500"}, {"1234.50", "1234.5"}, {"-0.05", "-0.05"}, {"0", "0"}, {"33.33", "33.33"}};
    // plainDecimal drops trailing zeros and then a bare point: "1500.00" gives "1500" and
    // "1234.50" gives "1234.5". A negative value keeps its sign and its digits: "-0.05" stays
    // "-0.05".
    for (const auto& n : numbers) EXPECT_EQ(reports::plainDecimal(D(n.value)), n.expected);

    // The day is padded with a space to two characters, the month with a zero, and the year has
    // four digits. A day number of 0 gives an empty field, not a date.
    EXPECT_EQ(reports::exportDate(DATE(3, 5, 2004)), " 5/03/2004");
    EXPECT_EQ(reports::exportDate(DATE(3, 15, 2004)), "15/03/2004");
    EXPECT_EQ(reports::exportDate(0), "");
}

TEST(ExportText, JournalPairs)
{
    const DayNumber yearEnd = DATE(2, 28, 2005);
    // Period 12 ends on the year end itself. With the year ending 28 February 2005, period 1 is
    // March 2004 and period 3 ends on 31 May 2004. Period 11 crosses into January 2005.
    EXPECT_EQ(reports::exportPeriodEnd(yearEnd, 3), DATE(5, 31, 2004));
    EXPECT_EQ(reports::exportPeriodEnd(yearEnd, 10), DATE(12, 31, 2004));
    EXPECT_EQ(reports::exportPeriodEnd(yearEnd, 11), DATE(1, 31, 2005));
    EXPECT_EQ(reports::exportPeriodEnd(yearEnd, 12), DATE(2, 28, 2005));
    // The default period is the date's month counted from the first month after the year end. 10
    // February 2005 is the twelfth month and gives 12; 10 March 2004 is the first and gives 1.
    EXPECT_EQ(reports::exportDefaultPeriod(DATE(2, 10, 2005), yearEnd), 12);
    EXPECT_EQ(reports::exportDefaultPeriod(DATE(3, 10, 2004), yearEnd), 1);

    // Each group is a description, an expense account, an accumulated account and an amount; the
    // expected text is the two lines of its pair.
    struct Case {
        reports::JournalGroup group;
        int period;
        const char* expected;
    } cases[] = {
        {{"OFFICE EQUIPMENT", "61000000001", "62000000001", D("150.50")}, 3,
         "\"DEP3\",\"31/05/04\",\"OFFICE EQUIPMENT\",\"61000000\",\"62000000\",0,150.50\r\n"
         "\"DEP3\",\"31/05/04\",\"OFFICE EQUIPMENT\",\"62000000\",\"61000000\",0,-150.50\r\n"},
        {{"IDLE", "6100", "6200", D("0")}, 12,
         "\"DEP12\",\"28/02/05\",\"IDLE\",\"6100\",\"6200\",0,0.00\r\n"
         "\"DEP12\",\"28/02/05\",\"IDLE\",\"6200\",\"6100\",0,0.00\r\n"},
        {{"Desk, \"oak\"", "A", "B", D("-0.5")}, 1,
         "\"DEP1\",\"31/03/04\",\"Desk, \"\"oak\"\"\",\"A\",\"B\",0,-0.50\r\n"
         "\"DEP1\",\"31/03/04\",\"Desk, \"\"oak\"\"\",\"B\",\"A\",0,0.50\r\n"},
        {{"TWENTY-FIVE CHARACTERS XY", "A", "B", D("9999999.99")}, 1,
         "\"DEP1\",\"31/03/04\",\"TWENTY-FIVE CHARACTERS XY\",\"A\",\"B\",0,9999999.99\r\n"
         "\"DEP1\",\"31/03/04\",\"TWENTY-FIVE CHARACTERS XY\",\"B\",\"A\",0,-9999999.99\r\n"},
    };
    // A pair is two lines with the same reference "DEP" plus the period, the period end as
    // dd/mm/yy, and the description. The second line swaps the two accounts and negates the
    // amount. Accounts are cut to 8 characters ("61000000001" gives "61000000"), and amounts show
    // two decimals, so -0.5 gives -0.50, then 0.50. A zero amount still gives a pair.
    for (const auto& c : cases) {
        const auto pair = reports::journalPair(c.period, reports::exportPeriodEnd(yearEnd, c.period), c.group);
        ASSERT_TRUE(pair) << c.group.description;
        EXPECT_EQ(*pair, c.expected);
    }
    // 9999999.99 is the widest amount written. At 10,000,000.00 or beyond, in either sign,
    // journalPair returns nothing, which the export reports as a value too wide.
    EXPECT_FALSE(reports::journalPair(1, yearEnd, {"BIG", "A", "B", D("10000000.00")}));
    EXPECT_FALSE(reports::journalPair(1, yearEnd, {"BIG", "A", "B", D("-10000000.00")}));
}

TEST(ExportText, HeadingAndAssetLine)
{
    // The heading is 45 quoted column names ending in "\r\n": 21 named columns, then DEPR (1) to
    // (12), then TAX (1) to (12).
    EXPECT_EQ(reports::exportHeading(),
              "\"ASSETNO\",\"SUBCO\",\"DESCRIPTION\",\"GROUP\",\"COST CENTRE\",\"DEPARTMENT\",\"SERIAL NUMBER\","
              "\"LOCATION\",\"QTY\",\"PUR DATE\",\"DEP DATE\",\"TAX DATE\",\"DEP TYPE\",\"TAX TYPE\",\"INIT\","
              "\"COST PRICE\",\"RES VALUE\",\"TAX COST\",\"TAX RES VALUE\",\"PR YR DEPR\",\"PR YR TAX\","
              "\"DEPR (1)\",\"DEPR (2)\",\"DEPR (3)\",\"DEPR (4)\",\"DEPR (5)\",\"DEPR (6)\",\"DEPR (7)\","
              "\"DEPR (8)\",\"DEPR (9)\",\"DEPR (10)\",\"DEPR (11)\",\"DEPR (12)\",\"TAX (1)\",\"TAX (2)\","
              "\"TAX (3)\",\"TAX (4)\",\"TAX (5)\",\"TAX (6)\",\"TAX (7)\",\"TAX (8)\",\"TAX (9)\",\"TAX (10)\","
              "\"TAX (11)\",\"TAX (12)\"\r\n");

    model::AssetMasterRecord a;
    a.ASSETNO() = "A0001";
    a.SUBCODE() = "01";
    a.DESC() = "Delivery van";
    a.SERNO() = "SN123";
    a.LOCATION() = "YARD\nBAY 2";
    a.QTY() = Decimal(12);
    a.BUYDATE() = DATE(3, 5, 2004);
    a.DEPBEGDT() = DATE(3, 15, 2004);
    a.TAXBEGDT() = 0;
    a.DEP_TYPE() = 1;
    a.DEP_RATE() = D("33.33");
    a.TAX_TYPE() = 2 + 128;   // marked for a range transfer
    a.TAX_RATE() = D("12.50");
    a.COST_PRICE() = D("1500.00");
    a.RES_VALUE() = D("1234.50");
    a.PR_YR_DEPR() = D("-0.05");
    a.DEPREC(1) = D("2500");
    a.TAX(12) = D("3125.25");
    // With no schedule years, method 1 gives "SL" and the rate as plainDecimal writes it. Tax type
    // 2 with the 128 mark added still gives "RB", with 12.50 written as 12.5.
    const std::string book = reports::bookMethodText(a, std::nullopt);
    const std::string tax = reports::taxMethodText(a, std::nullopt);
    EXPECT_EQ(book, "SL 33.33%");
    EXPECT_EQ(tax, "RB 12.5%");
    // In the asset line the group description is cut to 20 characters and the newline in the
    // location becomes a space. The quantity is right-aligned in five characters ("   12"), and a
    // zero tax date gives an empty field. The book method "SL 33.33%" is cut to "SL 33.33", which
    // shows the method fields are at most 8 wide. Empty periods show "0".
    EXPECT_EQ(reports::exportAssetLine(a, {"TWENTY-FIVE CHARACTERS XY", "HEAD OFFICE", ""}, book, tax),
              "\"A0001\",\"01\",\"Delivery van\",\"TWENTY-FIVE CHARACTE\",\"HEAD OFFICE\",\"\",\"SN123\","
              "\"YARD BAY 2\",\"   12\",\" 5/03/2004\",\"15/03/2004\",\"\",\"SL 33.33\",\"RB 12.5%\",\"0\","
              "\"1500\",\"1234.5\",\"0\",\"0\",\"-0.05\",\"0\","
              "\"2500\",\"0\",\"0\",\"0\",\"0\",\"0\",\"0\",\"0\",\"0\",\"0\",\"0\",\"0\","
              "\"0\",\"0\",\"0\",\"0\",\"0\",\"0\",\"0\",\"0\",\"0\",\"0\",\"0\",\"3125.25\"\r\n");

    // A zero quantity leaves its field empty rather than writing "    0". Method 6 then needs
    // schedule years to give any text.
    a.QTY() = Decimal(0);
    a.DEP_TYPE() = 6;
    a.TAX_TYPE() = 9;
    EXPECT_NE(reports::exportAssetLine(a, {}, "", "").find(",\"\",\" 5/03/2004\""), std::string::npos);
    EXPECT_EQ(reports::bookMethodText(a, 5), "VAR 5YR");
    EXPECT_EQ(reports::bookMethodText(a, std::nullopt), "");
    EXPECT_EQ(reports::taxMethodText(a, 3), "") << "an unknown code gives no text, never the one before";
}

// The fixture writes register records on the register's thread through helpers the tests share,
// and runs the export against its own directory.
struct ExportRun : ReportRegister {
    // Reads the control record, sets its year end and writes it back. A failing write shows as a
    // test failure carrying the error text.
    static void yearEnd(DayNumber day)
    {
        model::Control().SET();
        model::Control().NEXT();
        model::CNT().YEAR_END() = day;
        model::Control().PUT();
        EXPECT_EQ(ERRORCODE(), 0) << ERROR();
    }
    // Relies on group() leaving the new group record current, so the two account fields can be set
    // on it and written with one PUT.
    static void groupWithAccounts(int code, const char* desc, const char* expense, const char* accumulated)
    {
        group(code, desc);
        model::GRP().DEPR_AC() = expense;
        model::GRP().ACC_DEP_AC() = accumulated;
        model::Group().PUT();
        EXPECT_EQ(ERRORCODE(), 0) << ERROR();
    }
    // Builds a choice whose ranges take in groups 3 to 1, cost centre 1 and department 1. The
    // files go to the fixture's directory.
    ExportChoice choice(ExportKind kind, int period)
    {
        ExportChoice c;
        c.kind = kind;
        c.period = period;
        c.fromGroup = 3, c.toGroup = 1;   // "IDLE PLANT" to "OFFICE EQUIPMENT"
        c.fromCostCentre = c.toCostCentre = 1;
        c.fromDepartment = c.toDepartment = 1;
        c.directory = dir.string();
        return c;
    }
    // Runs the whole export on the register's thread and hands back its outcome.
    reports::ExportOutcome run(const ExportChoice& c)
    {
        reports::ExportOutcome out;
        onThread([&] { out = reports::runExport(c); });
        return out;
    }
    // What an export made a step at a time saw when `midway` (another
    // station's change) ran once, after `atDone` records were handled.
    struct ChangedMidway {
        // passes is how many passes over the register the export took; changed tells whether
        // midway ran at all.
        reports::ExportOutcome out;
        int passes = 0;
        bool changed = false;
    };
    // Drives the export one step per slice until slice reports nothing left. After each step, if
    // done() equals atDone and the change has not run yet, midway runs once, between two steps of
    // the same pass. An atDone never reached leaves changed false.
    ChangedMidway runWithChangeMidway(const ExportChoice& c, long atDone, const std::function<void()>& midway)
    {
        ChangedMidway r;
        onThread([&] {
            reports::ExportPasses run(c);
            for (auto one = platform::TimeSlice::ofSteps(1); run.slice(one); one = platform::TimeSlice::ofSteps(1)) {
                if (r.changed || run.done() != atDone) continue;
                midway();
                r.changed = true;
            }
            r.out = run.outcome();
            r.passes = run.passes();
        });
        return r;
    }
    // Every asset but F6 is in group 1, 2 or 3, cost centre 1 and department 1. Their period-3
    // amounts are 100.00 + 50.50 = 150.50 for group 1, 10.00 for group 2 and 0 for group 3. E5
    // starts in June, which is period 4, and F6 carries the indicator "D". Group 1's 11-digit
    // accounts exercise the 8-character cut.
    void twoGroupsOfAssets()
    {
        onThread([] {
            yearEnd(DATE(2, 28, 2005));
            groupWithAccounts(1, "OFFICE EQUIPMENT", "61000000001", "62000000001");
            groupWithAccounts(2, "MOTOR VEHICLES", "61100000", "62100000");
            groupWithAccounts(3, "IDLE PLANT", "61200000", "62200000");
            costCentre(1, "HEAD OFFICE");
            department(1, "ADMIN");
            AssetSpec a{"A1"};
            a.group = 1, a.monthly = "100.00", a.bought = DATE(3, 1, 2004);
            asset(a);
            AssetSpec b{"B2"};
            b.group = 1, b.monthly = "50.50", b.bought = DATE(3, 1, 2004);
            asset(b);
            AssetSpec c{"C3"};
            c.group = 2, c.monthly = "10.00", c.bought = DATE(3, 1, 2004);
            asset(c);
            AssetSpec d{"D4"};
            d.group = 3, d.monthly = "0", d.bought = DATE(3, 1, 2004);
            asset(d);
            AssetSpec later{"E5"};   // bought and depreciating after period 3
            later.group = 2, later.bought = DATE(6, 1, 2004), later.depStart = DATE(6, 1, 2004);
            asset(later);
            AssetSpec gone{"F6"};
            gone.group = 2, gone.indicator = "D";
            asset(gone);
        });
    }
};

// Expects one pair per group in description order, IDLE PLANT, MOTOR VEHICLES, OFFICE EQUIPMENT,
// whatever the sort asks. E5 adds nothing in period 3. out.lines counts the 6 journal lines.
TEST_F(ExportRun, JournalOnePairPerGroupInDescriptionOrder)
{
    twoGroupsOfAssets();
    ExportChoice c = choice(ExportKind::Journal, 3);
    c.sort1 = 1;   // asset number first: the journal still goes by group
    const auto out = run(c);
    ASSERT_EQ(out.status, ExportStatus::Completed) << out.message;
    EXPECT_EQ(contents(dir / "TCASH.DEL"),
              "\"DEP3\",\"31/05/04\",\"IDLE PLANT\",\"61200000\",\"62200000\",0,0.00\r\n"
              "\"DEP3\",\"31/05/04\",\"IDLE PLANT\",\"62200000\",\"61200000\",0,0.00\r\n"
              "\"DEP3\",\"31/05/04\",\"MOTOR VEHICLES\",\"61100000\",\"62100000\",0,10.00\r\n"
              "\"DEP3\",\"31/05/04\",\"MOTOR VEHICLES\",\"62100000\",\"61100000\",0,-10.00\r\n"
              "\"DEP3\",\"31/05/04\",\"OFFICE EQUIPMENT\",\"61000000\",\"62000000\",0,150.50\r\n"
              "\"DEP3\",\"31/05/04\",\"OFFICE EQUIPMENT\",\"62000000\",\"61000000\",0,-150.50\r\n");
    EXPECT_EQ(out.lines, 6);
}

TEST_F(ExportRun, AssetFileRebuiltAtThePeriod)
{
    twoGroupsOfAssets();
    onThread([] {
        // B2 sold in part after period 3 (back in), A1 in period 2 (its
        // depreciation up to the sale added into the months).
        model::AssetMaster().CLEAR();
        // Marks A1 and B2 with SAL_IND "S" before their sales are added, so the rebuild takes
        // their sales into account.
        for (const char* number : {"A1", "B2"}) {
            model::ASS().ASSETNO() = number;
            model::ASS().SUBCODE() = "";
            model::ASS().INDICATOR() = "";
            model::AssetMaster().GET(model::AssetMaster().KEY("ASS:ASS_NO"));
            ASSERT_EQ(ERRORCODE(), 0);
            model::ASS().SAL_IND() = "S";
            model::AssetMaster().PUT();
        }
        // A1's sale falls in period 2, before the export's period 3. B2's falls in period 5, after
        // it.
        sale("A1", 2, DATE(4, 20, 2004), 1, "500.00", "7.00");
        sale("B2", 5, DATE(7, 20, 2004), 2, "300.00", "3.00");
    });
    ExportChoice c = choice(ExportKind::AssetFile, 3);
    c.sort1 = 2, c.sort2 = 0, c.sort3 = 0;   // by group
    const auto out = run(c);
    ASSERT_EQ(out.status, ExportStatus::Completed) << out.message;
    const std::string text = contents(dir / "EXPORT.TXT");
    ASSERT_EQ(text.substr(0, reports::exportHeading().size()), reports::exportHeading());
    std::vector<std::string> lines;
    for (std::size_t at = reports::exportHeading().size(); at < text.size();) {
        const std::size_t end = text.find("\r\n", at);
        ASSERT_NE(end, std::string::npos);
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    // F6, marked deleted, and E5, which starts after period 3, give no line. The rest come in
    // group description order: D4, then C3, then A1 and B2 of OFFICE EQUIPMENT.
    ASSERT_EQ(lines.size(), 4u) << "deleted and later assets are left out";
    EXPECT_EQ(lines[0].substr(0, 5), "\"D4\",");
    EXPECT_EQ(lines[1].substr(0, 5), "\"C3\",");
    EXPECT_EQ(lines[2].substr(0, 5), "\"A1\",");
    EXPECT_EQ(lines[3].substr(0, 5), "\"B2\",");
    // For A1, months 1 and 2 show 107, the asset's 100 plus the sale's 7.00, and month 3 shows 100
    // alone.
    EXPECT_NE(lines[2].find("\"1000\",\"0\",\"0\",\"0\",\"0\",\"0\",\"107\",\"107\",\"100\""), std::string::npos)
        << lines[2];
    // The 2 items of B2's period-5 sale are back in the quantity, which is "    3" here.
    EXPECT_NE(lines[3].find("\"    3\""), std::string::npos) << "quantity with the part sold later: " << lines[3];
    // The 300.00 of B2's later sale is in the cost of 1300. Months 1 to 5 carry the sale's 3.00 on
    // top of 50.50, giving 53.5; month 6 shows 50.5 alone.
    EXPECT_NE(lines[3].find("\"1300\",\"0\",\"0\",\"0\",\"0\",\"0\",\"53.5\",\"53.5\",\"53.5\",\"53.5\",\"53.5\",\"50.5\""),
              std::string::npos)
        << lines[3];
}

// One of three items sold in period 5, split by hand: each share is
// v - v x 2/3 rounded half away from zero (cost 1000.00 -> 333.33, residual
// 100.00 -> 33.33, tax cost 900.00 -> 300.00, tax residual 90.00 -> 30.00,
// prior 300.00 -> 100.00, prior tax 200.00 -> 66.67), the asset keeping the
// rest. As at period 3 the line shows the whole asset again: quantity 3,
// every value the split divided back whole, and the months up to the sale
// with the sold part's amounts (20.00 + 10.00 book, 15.00 + 7.50 tax).
TEST_F(ExportRun, APartSoldAfterThePeriodIsAddedBackWhole)
{
    // Builds one asset already split by hand, as the comment above the test sets out: P1 keeps two
    // of three items and its sale record holds the third.
    onThread([] {
        yearEnd(DATE(2, 28, 2005));
        groupWithAccounts(1, "OFFICE EQUIPMENT", "61000000", "62000000");
        costCentre(1, "HEAD OFFICE");
        department(1, "ADMIN");
        AssetSpec a{"P1"};
        a.cost = "666.67", a.residual = "66.67", a.priorYear = "200.00", a.quantity = 2, a.salInd = "S";
        a.monthly = "20.00", a.bought = DATE(3, 1, 2003), a.depStart = DATE(3, 1, 2003);
        asset(a, [] {
            auto ass = model::ASS();
            ass.TAX_COST() = D("600.00");
            ass.TAX_RVAL() = D("60.00");
            ass.PR_YR_TAX() = D("133.33");
            ass.REP_VAL() = D("800.00");
            ass.INS_VAL() = D("866.67");
            for (int p = 1; p <= 12; ++p) ass.TAX(p) = D("15.00");
        });
        // The sale is of one item in period 5. The values the sale helper does not take are set on
        // the sale record it just wrote.
        sale("P1", 5, DATE(7, 20, 2004), 1, "333.33", "10.00", "100.00");
        // Reads back the sale at its current position so the remaining shares can be set on it and
        // written again.
        model::Sales().GET(model::Sales().POSITION());
        auto sal = model::SAL();
        sal.RES_VALUE() = D("33.33");
        sal.TAX_COST() = D("300.00");
        sal.TAX_RVAL() = D("30.00");
        sal.PR_YR_TAX() = D("66.67");
        sal.REP_VAL() = D("400.00");
        sal.INS_VAL() = D("433.33");
        // The sold part's tax amounts, 7.50, cover only months 1 to 5, up to the sale.
        for (int p = 1; p <= 5; ++p) sal.TAX(p) = D("7.50");
        model::Sales().PUT();
        ASSERT_EQ(ERRORCODE(), 0) << ERROR();
    });
    // Period 3 is before the sale, so the values add back whole. Cost is 666.67 + 333.33 = 1000
    // and residual 66.67 + 33.33 = 100; tax cost 900 and tax residual 90. Prior year depreciation
    // is 200 + 100 = 300 and prior tax 133.33 + 66.67 = 200. Book months 1 to 5 are 20 + 10 = 30,
    // tax months 1 to 5 are 15 + 7.50 = 22.5, and later months show the asset alone.
    for (const auto& [period, expected] :
         {std::pair{3, "\"    3\",\" 1/03/2003\",\" 1/03/2003\",\"\",\"SL 20%\",\"\",\"0\",\"1000\",\"100\",\"900\",\"90\","
                       "\"300\",\"200\",\"30\",\"30\",\"30\",\"30\",\"30\",\"20\",\"20\",\"20\",\"20\",\"20\",\"20\",\"20\","
                       "\"22.5\",\"22.5\",\"22.5\",\"22.5\",\"22.5\",\"15\",\"15\",\"15\",\"15\",\"15\",\"15\",\"15\"\r\n"},
          // In and after the sale's period the part is gone; its months stay in.
          std::pair{5, "\"    2\",\" 1/03/2003\",\" 1/03/2003\",\"\",\"SL 20%\",\"\",\"0\",\"666.67\",\"66.67\",\"600\",\"60\","
                       "\"200\",\"133.33\",\"30\",\"30\",\"30\",\"30\",\"30\",\"20\",\"20\",\"20\",\"20\",\"20\",\"20\",\"20\","
                       "\"22.5\",\"22.5\",\"22.5\",\"22.5\",\"22.5\",\"15\",\"15\",\"15\",\"15\",\"15\",\"15\",\"15\"\r\n"}}) {
        // The range is narrowed to group 1, so P1's line is the only one after the heading.
        ExportChoice c = choice(ExportKind::AssetFile, period);
        c.fromGroup = c.toGroup = 1;
        const auto out = run(c);
        ASSERT_EQ(out.status, ExportStatus::Completed) << out.message;
        const std::string text = contents(dir / "EXPORT.TXT");
        // Everything after the heading is compared at once, including the closing "\r\n".
        const std::string line = text.substr(reports::exportHeading().size());
        const std::string head = "\"P1\",\"\",\"Asset P1\",\"OFFICE EQUIPMENT\",\"HEAD OFFICE\",\"ADMIN\",\"\",\"\",";
        EXPECT_EQ(line, head + expected) << "period " << period;
    }
}

TEST_F(ExportRun, NothingDeliveredWritesNoFile)
{
    twoGroupsOfAssets();
    ExportChoice c = choice(ExportKind::Journal, 3);
    c.fromDepartment = c.toDepartment = 7;   // no such department: an empty range
    // The status and its message say no records fell in the range.
    auto out = run(c);
    EXPECT_EQ(out.status, ExportStatus::NoRecords);
    EXPECT_EQ(out.message, "No records found within specified range.");
    // With nothing to deliver, no journal file is created at all.
    EXPECT_FALSE(fs::exists(dir / "TCASH.DEL"));

    // An existing asset file is planted first, so the test can show an export with nothing to
    // write leaves it as it was.
    std::ofstream(dir / "EXPORT.TXT", std::ios::binary) << "old\r\n";
    c = choice(ExportKind::AssetFile, 3);
    c.fromGroup = c.toGroup = 2;   // only the asset bought later passes the ranges
    onThread([] {
        model::AssetMaster().CLEAR();
        model::ASS().ASSETNO() = "C3";
        model::AssetMaster().GET(model::AssetMaster().KEY("ASS:ASS_NO"));
        ASSERT_EQ(ERRORCODE(), 0);
        // With C3 gone, group 2 holds only E5, which starts after period 3, and F6, marked
        // deleted; neither passes.
        model::AssetMaster().DELETE();
    });
    out = run(c);
    EXPECT_EQ(out.status, ExportStatus::NoRecords);
    EXPECT_EQ(contents(dir / "EXPORT.TXT"), "old\r\n");
}

TEST_F(ExportRun, TooWideJournalValueStopsNamingTheGroup)
{
    twoGroupsOfAssets();
    onThread([] {
        AssetSpec big{"G7"};
        // G7's 9999999.00 plus C3's 10.00 makes MOTOR VEHICLES 10,000,009.00, past the
        // 9,999,999.99 a journal amount may hold.
        big.group = 2, big.cost = "999999999.00", big.monthly = "9999999.00", big.bought = DATE(3, 1, 2004);
        asset(big);
    });
    // The old journal must survive the failed export unchanged.
    std::ofstream(dir / "TCASH.DEL", std::ios::binary) << "old\r\n";
    const auto out = run(choice(ExportKind::Journal, 3));
    // The message names the group whose total would not fit.
    EXPECT_EQ(out.status, ExportStatus::ValueTooWide);
    EXPECT_NE(out.message.find("MOTOR VEHICLES"), std::string::npos) << out.message;
    EXPECT_EQ(contents(dir / "TCASH.DEL"), "old\r\n");
}

TEST_F(ExportRun, RefusedWriteAndPlantedLinkLeaveFilesAlone)
{
    twoGroupsOfAssets();
    // A planted link: its target is kept, the export file replaces the link.
    const fs::path victim = dir / "victim.txt";
    std::ofstream(victim, std::ios::binary) << "keep";
    // A symbolic link stands at the export's name, pointing at another file.
    fs::create_symlink(victim, dir / "EXPORT.TXT");
    auto out = run(choice(ExportKind::AssetFile, 3));
    ASSERT_EQ(out.status, ExportStatus::Completed) << out.message;
    // The export writes a regular file in the link's place; the file the link pointed at keeps its
    // "keep".
    EXPECT_EQ(contents(victim), "keep");
    EXPECT_FALSE(fs::is_symlink(dir / "EXPORT.TXT"));
    const std::string whole = contents(dir / "EXPORT.TXT");

    // A file-size limit refuses the write: the old file stays, whole.
    onThread([&] { model::AssetMaster().RECORDS(); });
    {
        // While the limit is in scope, the larger write of a complete asset file is refused. The
        // export reports WriteFailed and leaves the file from the run above as it was.
        testsupport::FileSizeLimit limit(600);
        onThread([&] { out = reports::runExport(choice(ExportKind::AssetFile, 3)); });
    }
    EXPECT_EQ(out.status, ExportStatus::WriteFailed);
    // The message starts with the failed step, "ADD(EXPORT) (". After a "|" it names the file and
    // says the old contents are kept.
    EXPECT_EQ(out.message.rfind("ADD(EXPORT) (", 0), 0u) << out.message;
    EXPECT_NE(out.message.find("|" + (dir / "EXPORT.TXT").string() + " was not written; what it held before is kept."),
              std::string::npos)
        << "names the file: " << out.message;
    EXPECT_EQ(contents(dir / "EXPORT.TXT"), whole);

    // A directory the file cannot be made in: the failure names the file too.
    auto elsewhere = choice(ExportKind::Journal, 3);
    // A directory that does not exist, so the file cannot be created in it.
    elsewhere.directory = (dir / "missing").string();
    out = run(elsewhere);
    EXPECT_EQ(out.status, ExportStatus::CreateFailed);
    // The message holds the error number and its strerror text, then the full path and the same
    // note about the old contents.
    EXPECT_EQ(out.message, "Create Export Failed ! (" + std::to_string(ENOENT) + ") " + std::strerror(ENOENT) + "|" +
                               (dir / "missing" / "TCASH.DEL").string() +
                               " was not written; what it held before is kept.");
    // No file whose name contains ".EXPORT.TXT" is left in the directory after the failures.
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find(".EXPORT.TXT"), std::string::npos) << e.path();
}

// Where the export file belongs lies something that is no file: the export
// is refused before anything is written, and what lies there stays.
TEST_F(ExportRun, AnExportNameThatIsNoFileIsRefused)
{
    twoGroupsOfAssets();
    // A named pipe stands at the journal's name and a directory at the asset file's name.
    ASSERT_EQ(::mkfifo((dir / "TCASH.DEL").c_str(), 0600), 0);
    fs::create_directory(dir / "EXPORT.TXT");
    const std::pair<ExportKind, std::string> cases[] = {
        {ExportKind::Journal, (dir / "TCASH.DEL").string() + " is a named pipe, not a file"},
        {ExportKind::AssetFile, (dir / "EXPORT.TXT").string() + " is a directory, not a file"},
    };
    for (const auto& [kind, said] : cases) {
        SCOPED_TRACE(said);
        // Each kind is refused with CreateFailed, and the message names what lies at the path.
        const auto out = run(choice(kind, 3));
        EXPECT_EQ(out.status, ExportStatus::CreateFailed);
        EXPECT_EQ(out.message, "Create Export Failed ! " + said);
    }
    // The pipe is still a pipe and the directory is still empty, so nothing was written through
    // either.
    EXPECT_TRUE(fs::is_fifo(dir / "TCASH.DEL"));
    EXPECT_TRUE(fs::is_empty(dir / "EXPORT.TXT"));
}

TEST_F(ExportRun, WindowExportsThePeriodTyped)
{
    twoGroupsOfAssets();
    onThread([] {
        // The saved options: the journal, groups "IDLE PLANT" to "OFFICE EQUIPMENT".
        model::Defaults().CLEAR();
        auto def = model::DEF();
        def.REP_NO() = 99;
        def.FROM_GRP() = 3, def.TO_GRP() = 1, def.FROM_CC() = 1, def.TO_CC() = 1, def.FROM_DEP() = 1, def.TO_DEP() = 1;
        def.SORT1() = 1;
        def.DET_SUM() = "T";
        add(model::Defaults());
    });
    // The export finds the register and writes its files under this path.
    model::GLO_RegisterPath = dir.string();
    model::Cur_Date = DATE(6, 10, 2004);   // period 4
    runtime.START(reports::Export);
    user.run();
    ASSERT_TRUE(user.hasWindow("Export Options"));
    auto w = user.window("Export Options");
    // 10 June 2004 falls in period 4 of the year ending 28 February 2005, so the period starts at
    // 4. The file choice is shown but cannot be changed.
    EXPECT_EQ(w.read("?Loc:Period"), "4");
    EXPECT_FALSE(w.enabled("?File"));
    // 13 is past the last period, so the entry is refused with a beep.
    w.type("?Loc:Period", "13");
    user.run();
    EXPECT_GE(user.beeps(), 1);
    w.type("?Loc:Period", "3");
    user.run();
    // Period 3 shows its month, May.
    EXPECT_EQ(w.read("?Month"), "May");
    w.press("?OkButton");
    user.run();
    // The export runs on a timer after OK, so the timers must fire before the completion window
    // appears.
    user.fireTimers();
    user.run();
    ASSERT_TRUE(user.hasWindow("Export"));
    // The completion names the file by its absolute, normalised path.
    EXPECT_EQ(user.window("Export").read("?Written"),
              "Written to " + std::filesystem::absolute(dir / "TCASH.DEL").lexically_normal().string())
        << "the completion names the file in full";
    const std::string journal = contents(dir / "TCASH.DEL");
    // The journal already holds its 6 lines while the completion window is still open.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), '\n'), 6) << "the file is in place before the completion";
    // The completion waits for the user, however long that takes.
    for (int i = 0; i < 3; ++i) user.fireTimers(), user.run();
    // Firing the timers again does not close the completion; only its OK does.
    ASSERT_TRUE(user.hasWindow("Export")) << "the completion stays until OK";
    // GLO_Response stays 0 until the completion's OK, which closes both windows and sets it to 1.
    EXPECT_EQ(model::GLO_Response, 0);
    user.window("Export").press("?Ok");
    user.run();
    EXPECT_FALSE(user.hasWindow("Export"));
    EXPECT_FALSE(user.hasWindow("Export Options"));
    EXPECT_EQ(model::GLO_Response, 1);
    EXPECT_NE(contents(dir / "TCASH.DEL").find("\"OFFICE EQUIPMENT\",\"61000000\",\"62000000\",0,150.50"),
              std::string::npos);
}

// Export Options offers help as every window does: F1 in its period shows
// the period's tip, What's This? on its background the window's own, and so
// does What's This? on the page of its sheet, which shows no tab; the File
// and Sort Sequence radios, which only show the export's defaults, answer
// with what they show, never "Choose this option"; each is a tip written
// for the export, found in a new tip file.
TEST_F(ExportRun, ExportOptionsHasItsWindowTipAndItsFieldsTips)
{
    // Stores defaults with DET_SUM "A" for the asset file, so the window opens without the
    // setting-defaults form.
    twoGroupsOfAssets();
    onThread([] {
        model::Defaults().CLEAR();
        model::DEF().REP_NO() = 99;
        model::DEF().DET_SUM() = "A";
        add(model::Defaults());
    });
    model::GLO_RegisterPath = dir.string();
    model::Cur_Date = DATE(6, 10, 2004);
    std::vector<ui::TipRequest> shown;
    // Every tip asked for is captured here instead of being shown, so the test can read which
    // procedure, control and type it was asked under.
    ui::setTipWindow([&](const ui::TipRequest& r) { shown.push_back(r); });
    runtime.START(reports::Export);
    user.run();
    ASSERT_TRUE(user.hasWindow("Export Options"));
    auto w = user.window("Export Options");
    // The sheet has exactly one page; its number is the control used for the "page" case.
    const Control* sheet = w.window().control(w.feq("?Sheet1"));
    ASSERT_EQ(sheet->children.size(), 1u);
    const std::string page = "#" + std::to_string(sheet->children.front());
    // A radio option's first child is the control of its first radio.
    const auto firstRadioOf = [&](const char* option) {
        return "#" + std::to_string(w.window().control(w.feq(option))->children.front());
    };
    struct Case {
        const char* how;
        std::function<void()> ask;
        const char *control, *type;
    } cases[] = {
        {"F1 in the period", [&] { w.focus("?Loc:Period"); w.key(Key::F1); }, "?Loc:Period", "ENTRY"},
        {"What's This? on the period", [&] { w.help("?Loc:Period"); }, "?Loc:Period", "ENTRY"},
        {"What's This? on the background", [&] { w.helpOnBackground(); }, ui::WindowTipName, ui::WindowTipType},
        {"What's This? on the sheet's page", [&] { w.help(page); }, ui::WindowTipName, ui::WindowTipType},
        {"What's This? on Change Defaults", [&] { w.help("?Button3"); }, "?Button3", "BUTTON"},
        {"What's This? on the TurboCash radio", [&] { w.help("?TurboCash"); }, "?TurboCash", "RADIO"},
        {"What's This? on the ASCII radio", [&] { w.help("?ASCII"); }, "?ASCII", "RADIO"},
        {"What's This? on a first-level radio", [&] { w.help(firstRadioOf("?Loc:Sort1")); }, "?Loc:Sort1", "OPTION"},
        {"What's This? on a second-level radio", [&] { w.help(firstRadioOf("?Loc:Sort2")); }, "?Loc:Sort2", "OPTION"},
        {"What's This? on a third-level radio", [&] { w.help(firstRadioOf("?Loc:Sort3")); }, "?Loc:Sort3", "OPTION"},
    };
    std::vector<ui::TipKeys> asked;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        shown.clear();
        c.ask();
        // Each way of asking shows exactly one tip, asked under the procedure "Export".
        ASSERT_EQ(shown.size(), 1u) << "one tip";
        EXPECT_EQ(shown[0].procedure, "Export");
        EXPECT_EQ(shown[0].control, c.control);
        EXPECT_EQ(shown[0].type, c.type);
        asked.push_back({shown[0].procedure, shown[0].control, shown[0].type});
    }
    // Takes the capture out again before the window is cancelled.
    ui::setTipWindow(nullptr);
    w.press("?CancelButton");
    user.run();
    EXPECT_FALSE(user.hasWindow("Export Options"));
    onThread([&] {
        // Opens the tip file in the test directory and looks up each key asked for above. Each key
        // must find a tip stored under "Export", not the no-help text, and without the word
        // "Choose".
        KeyedFile tips(ui::tipDeclaration(), (dir / "TARVEL.oxt").string());
        ui::TipFileUse use(tips);
        ASSERT_TRUE(use.open());
        for (const ui::TipKeys& k : asked) {
            const ui::Tip tip = ui::findTip(tips, k);
            EXPECT_EQ(tip.stored.procedure, "Export") << k.control << ": a tip of the export's own";
            EXPECT_NE(tip.text, ui::NoHelpText) << k.control;
            EXPECT_EQ(tip.text.find("Choose"), std::string::npos) << k.control << ": nothing here is chosen: " << tip.text;
        }
    });
}

TEST_F(ExportRun, ChangeDefaultsChoosesTheFileAndOnlyAStoredChoiceIsUsed)
{
    twoGroupsOfAssets();
    model::GLO_RegisterPath = dir.string();
    model::Cur_Date = DATE(6, 10, 2004);
    // Reads defaults record 99 by its key and returns the first character of DET_SUM. A failed
    // read returns "missing".
    const auto stored = [&] {
        std::string kind = "missing";
        onThread([&] {
            model::Defaults().CLEAR();
            model::DEF().REP_NO() = 99;
            model::Defaults().GET(model::Defaults().KEY("DEF:REP_KEY"));
            if (ERRORCODE() == 0) kind = model::DEF().DET_SUM().str().substr(0, 1);
        });
        return kind;
    };
    runtime.START(reports::Export);
    user.run();
    // A first export opens the form to set its defaults; a cancel stores nothing.
    ASSERT_TRUE(user.hasWindow("Setting Defaults"));
    // With no record 99 the export first opens the defaults form; a cancel there stores nothing.
    user.window("Setting Defaults").press("?Cancel");
    user.run();
    auto w = user.window("Export Options");
    // The selected option of the File radios: 1 is the journal, 2 the asset file.
    const auto shownFile = [&] { return w.window().control(w.feq("?File"))->selected; };
    EXPECT_EQ(shownFile(), 2) << "without stored defaults the window shows the asset file";
    EXPECT_EQ(stored(), "missing");
    struct Case {
        const char* form;    // the form's title
        int radio;           // the file chosen in the form
        int answer;          // to "save these changes ?"
        int shown;           // the option the window shows afterwards
        const char* stored;  // DET_SUM of record 99
    } cases[] = {
        {"Setting Defaults", 1, Button::No, 2, "missing"},   // not saved: nothing stored, the journal not used
        {"Setting Defaults", 1, Button::Yes, 1, "T"},
        {"Changing Defaults", 2, Button::No, 1, "T"},
        {"Changing Defaults", 2, Button::Yes, 2, "A"},
    };
    // The form is titled "Setting Defaults" until a record 99 is stored, then "Changing Defaults".
    // An answer of No stores nothing and leaves the shown file as it was. Yes stores "T" or "A"
    // and the window shows that choice.
    for (const Case& c : cases) {
        // The trace label joins the radio and the answer into one number, so a failing case can be
        // told apart.
        SCOPED_TRACE(std::string(c.form) + " " + std::to_string(c.radio * 10 + c.answer));
        w.press("?Button3");
        ASSERT_TRUE(user.hasWindow(c.form));
        auto form = user.window(c.form);
        EXPECT_TRUE(form.visible("?SortGroup"));
        EXPECT_EQ(form.read("?Loc:Notes:Radio1"), "TurboCash");
        EXPECT_EQ(form.read("?Loc:Notes:Radio2"), "ASCII");
        // The form's two radios are the journal, labelled "TurboCash", and the asset file,
        // labelled "ASCII".
        form.pickRadio(c.radio == 1 ? "?Loc:Notes:Radio1" : "?Loc:Notes:Radio2");
        form.press("?OK");
        ASSERT_TRUE(user.messageWaiting());
        EXPECT_EQ(user.message().text, "Do you want to save these changes ?");
        user.answer(c.answer);
        user.run();
        EXPECT_FALSE(user.hasWindow(c.form));
        // The window keeps its File radios disabled and only shows what record 99 holds.
        EXPECT_EQ(shownFile(), c.shown);
        EXPECT_FALSE(w.enabled("?File")) << "the window shows the defaults only";
        EXPECT_EQ(stored(), c.stored);
    }
    w.press("?CancelButton");
    user.run();
    EXPECT_FALSE(user.hasWindow("Export Options"));
}

TEST_F(ExportRun, CancelLeavesTheOldFileAndAChangeUnderThePassIsReadAgain)
{
    // A first complete run leaves a whole file, which the cancelled run must not touch.
    twoGroupsOfAssets();
    auto out = run(choice(ExportKind::AssetFile, 3));
    ASSERT_EQ(out.status, ExportStatus::Completed) << out.message;
    const std::string whole = contents(dir / "EXPORT.TXT");

    // The progress callback returns false once one record is done, and the export ends Cancelled.
    // The old file stays byte for byte, with nothing left beside it.
    onThread([&] { out = reports::runExport(choice(ExportKind::AssetFile, 3), [](long done, long) { return done < 1; }); });
    EXPECT_EQ(out.status, ExportStatus::Cancelled);
    EXPECT_EQ(contents(dir / "EXPORT.TXT"), whole);
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find(".EXPORT.TXT"), std::string::npos) << e.path();

    // Another station renames an asset while the pass reads: the file
    // written is that of the register after the change, whole.
    const auto renamed = runWithChangeMidway(choice(ExportKind::AssetFile, 3), 2, [] {
        // Runs between two steps, after 2 records are done, on the same thread as the export.
        model::AssetMaster().CLEAR();
        model::ASS().ASSETNO() = "A1";
        model::AssetMaster().GET(model::AssetMaster().KEY("ASS:ASS_NO"));
        ASSERT_EQ(ERRORCODE(), 0);
        model::ASS().DESC() = "Renamed meanwhile";
        model::AssetMaster().PUT();
        ASSERT_EQ(ERRORCODE(), 0);
    });
    out = renamed.out;
    ASSERT_EQ(out.status, ExportStatus::Completed) << out.message;
    // The change makes the export run a second pass. The file then holds the new description and
    // as many lines as before.
    EXPECT_EQ(renamed.passes, 2);
    const std::string after = contents(dir / "EXPORT.TXT");
    EXPECT_NE(after.find("\"Renamed meanwhile\""), std::string::npos);
    EXPECT_EQ(std::count(after.begin(), after.end(), '\n'), std::count(whole.begin(), whole.end(), '\n'));
}


// More assets than are read together, listed by group out of file order,
// one deleted meanwhile, after the list was made: every line is
// the one its asset gives read alone, in the list's order, and the pass
// that met the deletion is run again.
TEST_F(ExportRun, ManyAssetsOutOfFileOrderEachLineAsItsAssetReadAlone)
{
    // 700 assets, more than are read together, per the comment above the test.
    constexpr int Count = 700;
    onThread([] {
        yearEnd(DATE(2, 28, 2005));
        groupWithAccounts(1, "OFFICE EQUIPMENT", "61000000", "62000000");
        groupWithAccounts(2, "MOTOR VEHICLES", "61100000", "62100000");
        groupWithAccounts(3, "IDLE PLANT", "61200000", "62200000");
        costCentre(1, "HEAD OFFICE");
        department(1, "ADMIN");
        // The 700 adds are made between LOGOUT and COMMIT on the asset file.
        platform::LOGOUT(1, {&model::AssetMaster()});
        for (int i = 0; i < Count; ++i) {
            AssetSpec a{"N" + std::to_string(1000 + i)};
            // Since 7 leaves 1 over 3, the groups cycle 1, 2, 3 with i, so each group's assets are
            // spread through the asset numbers. Odd i get 12.34 a month and even i get 5.00.
            a.group = 1 + (i * 7) % 3;
            a.monthly = i % 2 ? "12.34" : "5.00";
            a.bought = DATE(3, 1, 2004);
            a.desc = "Asset " + std::to_string(i);
            asset(a);
        }
        platform::COMMIT();
    });
    ExportChoice c = choice(ExportKind::AssetFile, 3);
    c.sort1 = 2, c.sort2 = 0, c.sort3 = 0;   // by group
    // After 10 records are done, N1699 (i = 699, the last of its group and of the list) is
    // deleted.
    const auto [out, passes, deleted] = runWithChangeMidway(c, 10, [] {
        // The last asset of the list, already read ahead or not.
        model::AssetMaster().CLEAR();
        model::ASS().ASSETNO() = "N1699";
        model::AssetMaster().GET(model::AssetMaster().KEY("ASS:ASS_NO"));
        ASSERT_EQ(ERRORCODE(), 0);
        model::AssetMaster().DELETE();
        ASSERT_EQ(ERRORCODE(), 0);
    });
    // The deletion ran, and the export finished with a second pass.
    ASSERT_TRUE(deleted);
    ASSERT_EQ(out.status, ExportStatus::Completed) << out.message;
    EXPECT_EQ(passes, 2);

    // The expected file: by group description, then asset number, each
    // asset read by its key alone and rebuilt.
    std::string expected = reports::exportHeading();
    // Rebuilds each expected line by reading one asset by its key under the export's rules, with
    // the quantity test off, as at period 3.
    onThread([&] {
        const reports::ReportPeriod period = reports::reportPeriod(DATE(2, 28, 2005), 3);
        reports::AssetSelection rules;
        rules.quantityTest = false;
        rules.exportRules = true;
        // Groups go in description order, 3, 2, 1. i stops at Count - 2, leaving out the deleted
        // N1699.
        for (int group : {3, 2, 1})   // IDLE PLANT, MOTOR VEHICLES, OFFICE EQUIPMENT
            for (int i = 0; i < Count - 1; ++i) {
                if (1 + (i * 7) % 3 != group) continue;
                reports::AssetQueueEntry e;
                e.NO = "N" + std::to_string(1000 + i);
                auto a = reports::assetAsAt(e, period, rules);
                ASSERT_TRUE(a) << e.NO;
                const reports::ExportDescriptions d{
                    reports::describeCode(reports::Dimension::Group, a->asset.GROUP()), "HEAD OFFICE", "ADMIN"};
                expected += reports::exportAssetLine(a->asset, d, reports::bookMethodText(a->asset, std::nullopt),
                                                     reports::taxMethodText(a->asset, std::nullopt));
            }
    });
    // out.lines counts the heading too: 699 asset lines plus 1 makes 700.
    EXPECT_EQ(out.lines, Count);
    EXPECT_TRUE(contents(dir / "EXPORT.TXT") == expected) << "the file differs from the assets read alone";
}

// The variable methods' years come from the schedules of the asset's number
// and sub-code, matched as the schedules' key matches (case ignored); an
// asset without a schedule has a blank method.
TEST_F(ExportRun, VariableMethodsShowTheirScheduleYears)
{
    // Each asset has book method 6; the tax type is set by the second argument.
    onThread([] {
        yearEnd(DATE(2, 28, 2005));
        groupWithAccounts(1, "OFFICE EQUIPMENT", "61000000", "62000000");
        costCentre(1, "HEAD OFFICE");
        department(1, "ADMIN");
        const auto variable = [](const char* number, const char* subCode, int taxType) {
            AssetSpec a{number};
            a.subCode = subCode;
            a.method = 6;
            a.bought = DATE(3, 1, 2004);
            asset(a, [taxType] { model::ASS().TAX_TYPE() = taxType; });
        };
        // Two assets share the number V1 and differ only by sub-code.
        variable("V1", "", 3);
        variable("V1", "A", 1);
        // V2's tax type carries the 128 mark, which does not stop its tax schedule from being
        // found.
        variable("V2", "", 3 + 128);
        variable("V3", "", 3);
        // Adds one schedule record of the given number, sub-code and years to the file given.
        const auto schedule = [](platform::KeyedFile& file, auto rec, const char* number, const char* subCode,
                                 int years) {
            file.CLEAR();
            rec.ASSETNO() = number;
            rec.SUBCODE() = subCode;
            rec.YEARS() = years;
            file.ADD();
            ASSERT_EQ(ERRORCODE(), 0) << ERROR();
        };
        schedule(model::Variation(), model::VAR(), "V1", "", 5);
        // "v1" and "a" in lower case still match asset V1 with sub-code "A".
        schedule(model::Variation(), model::VAR(), "v1", "a", 7);
        schedule(model::Variation(), model::VAR(), "V2", "", 3);
        schedule(model::TaxVariation(), model::TXV(), "V2", "", 4);
        // The tax schedule for V3 is under sub-code "B", so V3 with no sub-code has neither
        // schedule.
        schedule(model::TaxVariation(), model::TXV(), "V3", "B", 9);
    });
    const auto out = run(choice(ExportKind::AssetFile, 3));
    ASSERT_EQ(out.status, ExportStatus::Completed) << out.message;
    const std::string text = contents(dir / "EXPORT.TXT");
    // Finds the line that begins with `start` just after a "\r\n", so the heading is never
    // matched. It skips 12 "\",\"" separators to reach the 13th field, then returns the 13th and
    // 14th joined by "|".
    const auto methodsOf = [&](const std::string& start) {
        const std::size_t at = text.find("\r\n" + start);
        if (at == std::string::npos) return std::string("missing");
        std::string line = text.substr(at + 2, text.find("\r\n", at + 2) - at - 2);
        // The 13th and 14th fields: the book and tax methods.
        std::size_t from = 0;
        for (int field = 0; field < 12; ++field) from = line.find("\",\"", from) + 3;
        const std::size_t mid = line.find("\",\"", from);
        const std::size_t end = line.find('"', mid + 3);
        return line.substr(from, mid - from) + "|" + line.substr(mid + 3, end - mid - 3);
    };
    // V1 has only a book schedule, so its tax type 3 gives a blank tax method. V1/A's tax type 1
    // gives "SL 0%". V3 matches no schedule and gives "|".
    EXPECT_EQ(methodsOf("\"V1\",\"\","), "VAR 5YR|");
    EXPECT_EQ(methodsOf("\"V1\",\"A\","), "VAR 7YR|SL 0%");
    EXPECT_EQ(methodsOf("\"V2\",\"\","), "VAR 3YR|VAR 4YR");
    EXPECT_EQ(methodsOf("\"V3\",\"\","), "|");
}

// Another station renames the cost centre while the export reads: the pass
// runs again and every line shows the new name, none the old.
TEST_F(ExportRun, ANameChangedByAnotherStationShowsFromTheNextPass)
{
    twoGroupsOfAssets();
    // The cost centre is renamed to "MAIN OFFICE" after 2 records are done.
    const auto [out, passes, changed] = runWithChangeMidway(choice(ExportKind::AssetFile, 3), 2, [] {
        renamedElsewhere(model::CostCentre(), model::costCentreDeclaration(), "MAIN OFFICE");
    });
    ASSERT_TRUE(changed);
    ASSERT_EQ(out.status, ExportStatus::Completed) << out.message;
    EXPECT_EQ(passes, 2);
    const std::string file = contents(dir / "EXPORT.TXT");
    // After the second pass no line still shows the old name.
    EXPECT_EQ(file.find("HEAD OFFICE"), std::string::npos);
    // The file's line count, heading included, matches out.lines.
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), out.lines);
    std::size_t shown = 0;
    for (std::size_t at = file.find("\"MAIN OFFICE\""); at != std::string::npos; at = file.find("\"MAIN OFFICE\"", at + 1))
        ++shown;
    // The heading has no "MAIN OFFICE", so out.lines - 1 is the number of asset lines, each naming
    // the new name once.
    EXPECT_EQ(long(shown), out.lines - 1) << "every asset line";
}

}  // namespace
}  // namespace reports_test
