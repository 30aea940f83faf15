// A register's year played through Main as a new user plays it: a register
// created with its company settings and financial year, its code tables and
// a dozen assets entered through the Edit menu's windows, the depreciation
// recalculated from the menu, part of an asset sold and another transferred,
// the book value and disposals reports printed, the asset file and the
// journal exported, and the year closed. Every figure the user is shown is
// checked against figures worked by hand, written beside them.
//
// The financial year ends on 30 June 2024 and the working date, typed at
// the register's password prompt, is 31 December 2023: period 6 of 12. The
// clock is fixed, so nothing compared depends on the day the test runs.
#include "platform/values/time_slice.h"
#include "model/globals.h"
#include "platform/reports/page_print_request.h"
#include "platform/reports/page_queue.h"
#include "platform/reports/page_text.h"
#include "platform/values/text.h"
#include "platform/windows/headless_driver.h"
#include "platform/windows/keycodes.h"
#include "platform/windows/message_box.h"
#include "platform/windows/window_input.h"
#include "reports/report_run.h"
#include "tests/support/main_program.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace platform;

namespace {

constexpr const char* Code = "YEAR";
constexpr const char* WorkingDate = "31/12/2023";
constexpr const char* Password = "ledger";
// The computer's clock in the scenario: a month after the year end, when the
// user comes back to close the year. It is also the day of the last backup.
const platform::DayNumber Today = platform::DATE(7, 31, 2024);
constexpr const char* TodayText = "31/07/2024";

// ---- What the user enters -----------------------------------------------------

struct GroupEntry {
    const char* name;
    const char* book;      // the book method, as its list shows it
    const char* bookRate;  // a rate, or the life in years for sum of digits
    const char* tax;
    const char* taxRate;   // "" where the method takes no rate
    const char* expenseAccount;
    const char* accumulatedAccount;
};
const GroupEntry groups[] = {
    {"Buildings", "Straight line", "10", "Straight Line", "10", "7100", "1100"},
    {"Vehicles", "Reducing balance", "25", "Reducing balance", "30", "7200", "1200"},
    {"Computers", "Sum of digits", "3", "Immediate write-off", "", "7300", "1300"},
    {"Tools", "Immediate write-off", "", "Write-off by year end", "", "7400", "1400"},
    {"Furniture", "Variable write-off", "", "Straight Line", "20", "7500", "1500"},
    {"Fittings", "Write-off by year end", "", "Reducing balance", "20", "7600", "1600"},
};
const char* const costCentres[] = {"Head office", "Workshop"};
const char* const departments[] = {"Admin", "Operations"};

struct AssetEntry {
    const char* code;
    const char* description;
    const char* group;
    const char* costCentre;
    const char* department;
    const char* bought;
    const char* quantity;
    const char* cost;
};
const AssetEntry assets[] = {
    {"A01", "Office building", "Buildings", "Head office", "Admin", "1/07/2023", "1", "120000"},
    {"A02", "Warehouse", "Buildings", "Workshop", "Operations", "1/10/2023", "1", "60000"},
    {"A03", "Delivery van", "Vehicles", "Workshop", "Operations", "1/07/2023", "1", "24000"},
    {"A04", "Forklift", "Vehicles", "Workshop", "Operations", "1/09/2023", "1", "36000"},
    {"A05", "Server", "Computers", "Head office", "Admin", "1/07/2023", "1", "12000"},
    {"A06", "Laptops", "Computers", "Head office", "Admin", "1/08/2023", "4", "4800"},
    {"A07", "Drill press", "Tools", "Workshop", "Operations", "1/11/2023", "1", "3000"},
    {"A08", "Hand tools", "Tools", "Workshop", "Operations", "1/12/2023", "1", "1400"},
    {"A09", "Desks", "Furniture", "Head office", "Admin", "1/07/2023", "1", "12000"},
    {"A10", "Chairs", "Furniture", "Head office", "Admin", "1/10/2023", "1", "6000"},
    {"A11", "Shop fittings", "Fittings", "Workshop", "Operations", "1/07/2023", "1", "6000"},
    {"A12", "Signage", "Fittings", "Workshop", "Operations", "1/12/2023", "1", "2100"},
};
// The variable write-off schedule of the furniture, rates per life year.
const char* const schedule[] = {"50", "30", "20"};

// ---- What the user should see after the recalculation ----------------------
// Period 6 of the year (December). Monthly is period 6's charge, to date the
// sum of periods 1 to 6. No residual values; a start on the 1st of a month
// charges from that month's period.
struct Figures {
    const char* code;
    const char* bookMonthly;
    const char* bookToDate;
    const char* taxMonthly;
    const char* taxToDate;
};
const Figures afterRecalculation[] = {
    // SL 10 % of 120,000 = 12,000 a year, 1,000 a period from period 1; tax the same.
    {"A01", "1,000.00", "6,000.00", "1,000.00", "6,000.00"},
    // SL 10 % of 60,000 = 500 a period from period 4 (October): 3 periods.
    {"A02", "500.00", "1,500.00", "500.00", "1,500.00"},
    // RB 25 % of 24,000 = 6,000 a year, 500 a period; tax RB 30 % = 7,200, 600.
    {"A03", "500.00", "3,000.00", "600.00", "3,600.00"},
    // RB 25 % of 36,000 = 9,000, 750 a period from period 3: 4 periods;
    // tax RB 30 % = 10,800, 900 a period.
    {"A04", "750.00", "3,000.00", "900.00", "3,600.00"},
    // SOD 3 years, life year 1 = 3/6 of 12,000 = 6,000, 500 a period;
    // tax immediate write-off: all 12,000 in period 1.
    {"A05", "500.00", "3,000.00", "0.00", "12,000.00"},
    // SOD 3/6 of 4,800 = 2,400, 200 a period from period 2: 5 periods;
    // tax immediate: 4,800 in period 2.
    {"A06", "200.00", "1,000.00", "0.00", "4,800.00"},
    // Immediate: 3,000 in period 5; tax write-off by year end over
    // periods 5 to 12: 3,000 / 8 = 375.
    {"A07", "0.00", "3,000.00", "375.00", "750.00"},
    // Immediate: 1,400 in period 6; tax by year end: 1,400 / 7 = 200.
    {"A08", "1,400.00", "1,400.00", "200.00", "200.00"},
    // Variable, life year 1 at 50 %: 6,000 a year, 500 a period; tax SL
    // 20 % = 2,400, 200 a period.
    {"A09", "500.00", "3,000.00", "200.00", "1,200.00"},
    // Variable 50 % of 6,000 = 3,000, 250 a period from period 4; tax SL
    // 20 % = 1,200, 100 a period.
    {"A10", "250.00", "750.00", "100.00", "300.00"},
    // Write-off by year end from period 1: 6,000 / 12 = 500; tax RB 20 % =
    // 1,200, 100 a period.
    {"A11", "500.00", "3,000.00", "100.00", "600.00"},
    // By year end from period 6: 2,100 / 7 = 300; tax RB 20 % = 420, 35.
    {"A12", "300.00", "300.00", "35.00", "35.00"},
};

// ---- The sale and the transfer ------------------------------------------------
// One of the four laptops (A06) is sold in period 6 for 900.00. Disposals
// take effect at the beginning of their period: the sold part is
// depreciated in periods 1 to 5. Its share of the cost is 4,800 - 4,800 x
// 3/4 = 1,200; the three left cost 3,600, sum of digits 3/6 x 3,600 =
// 1,800 a year, 150 a period from period 2. The sold part's book
// depreciation is 200 - 150 = 50 in each of periods 2 to 5: 200; its tax
// depreciation the 4,800 - 3,600 = 1,200 written off in period 2.
const char* const saleSummary[][2] = {
    {"?BookCost", "1,200.00"}, {"?BookAccDep", "200.00"},   {"?NetBookValue", "1,000.00"},
    {"?TaxCost", "1,200.00"},  {"?TaxAccDep", "1,200.00"}, {"?TaxValue", "0.00"},
};
// The forklift (A04) moves whole from the workshop's operations to head
// office's admin in period 6: its figures stay as they were.
const Figures afterMovements[] = {
    {"A06", "150.00", "750.00", "0.00", "3,600.00"},
    {"A04", "750.00", "3,000.00", "900.00", "3,600.00"},
};

// ---- The reports and the export, as at the end of period 6 ----------------
// The book value report: the laptops show the three left (cost 3,600, 150 a
// period from period 2: 750) with the sold one's 200 of periods 2 to 5 in
// the year to date but not in the accumulated depreciation, which left with
// it. The forklift shows once, in its new places.
const char* const bookValuePage[] = {
    "Year Ltd",
    "Book Value Report as at End of December 2023",
    "Asset No. Description Purch. Type Qty Cost Pr Yr Depr. MTD Depr. YTD Depr. Acc Depr. N.B.V.",
    "A01 Office building  1/07/2023 SL 10% 1 120,000.00 0.00 1,000.00 6,000.00 6,000.00 114,000.00",
    "A02 Warehouse  1/10/2023 SL 10% 1 60,000.00 0.00 500.00 1,500.00 1,500.00 58,500.00",
    "A03 Delivery van  1/07/2023 RB 25% 1 24,000.00 0.00 500.00 3,000.00 3,000.00 21,000.00",
    "A04 Forklift  1/09/2023 RB 25% 1 36,000.00 0.00 750.00 3,000.00 3,000.00 33,000.00",
    "A05 Server  1/07/2023 SD 3YR 1 12,000.00 0.00 500.00 3,000.00 3,000.00 9,000.00",
    "A06 Laptops  1/08/2023 SD 3YR 3 3,600.00 0.00 150.00 950.00 750.00 2,850.00",
    "A07 Drill press  1/11/2023 IMM W/O 1 3,000.00 0.00 0.00 3,000.00 3,000.00 0.00",
    "A08 Hand tools  1/12/2023 IMM W/O 1 1,400.00 0.00 1,400.00 1,400.00 1,400.00 0.00",
    "A09 Desks  1/07/2023 VAR 3YR 1 12,000.00 0.00 500.00 3,000.00 3,000.00 9,000.00",
    "A10 Chairs  1/10/2023 VAR 3YR 1 6,000.00 0.00 250.00 750.00 750.00 5,250.00",
    "A11 Shop fittings  1/07/2023 W/O YEND 1 6,000.00 0.00 500.00 3,000.00 3,000.00 3,000.00",
    "A12 Signage  1/12/2023 W/O YEND 1 2,100.00 0.00 300.00 300.00 300.00 1,800.00",
    // 11 + 3 items; the column sums of the rows above.
    "COMPANY TOTALS 14 286,100.00 0.00 6,350.00 28,900.00 28,700.00 257,400.00",
};
// The disposals report: the sold laptop's 1,200 less its 200 is 1,000, sold
// for 900: a loss of 100.
const char* const salesPage[] = {
    "Year Ltd",
    "Disposals Report (Book Values) For July 2023 to December 2023",
    "Asset No. Description Type Prd Date Qty Cost Acc. Depr Net Bk Val Proceeds Profit",
    "A06 Laptops SOLD 6 15/12/2023 1 1,200.00 200.00 1,000.00 900.00 -100.00",
    "COMPANY TOTALS 1 1,200.00 200.00 1,000.00 900.00 -100.00",
};

// The journal for the accounting package: per group in description order,
// period 6's book depreciation of its assets against its two accounts (the
// laptops' sold part had none in period 6).
struct JournalGroup {
    const char* group;
    const char* expense;
    const char* accumulated;
    const char* value;
};
const JournalGroup journal[] = {
    {"Buildings", "7100", "1100", "1500.00"},   // 1,000 + 500
    {"Computers", "7300", "1300", "650.00"},    // 500 + 150
    {"Fittings", "7600", "1600", "800.00"},     // 500 + 300
    {"Furniture", "7500", "1500", "750.00"},    // 500 + 250
    {"Tools", "7400", "1400", "1400.00"},       // 0 + 1,400
    {"Vehicles", "7200", "1200", "1250.00"},    // 500 + 750
};

std::string journalLines(const JournalGroup& g)
{
    const auto line = [&g](const char* account, const char* contra, const std::string& value) {
        return std::string("\"DEP6\",\"31/12/23\",\"") + g.group + "\",\"" + account + "\",\"" + contra + "\",0," + value +
               "\r\n";
    };
    return line(g.expense, g.accumulated, g.value) + line(g.accumulated, g.expense, std::string("-") + g.value);
}

// ---- The new year -----------------------------------------------------------
// The year end adds each asset's twelve amounts of the closed year to its
// prior-year depreciation; the report for period 1 (July 2024) of the new
// year shows them and period 1's charge.
const char* const newYearPage[] = {
    "Year Ltd",
    "Book Value Report as at End of July 2024",
    "Asset No. Description Purch. Type Qty Cost Pr Yr Depr. MTD Depr. YTD Depr. Acc Depr. N.B.V.",
    // 12 x 1,000; SL goes on at 1,000.
    "A01 Office building  1/07/2023 SL 10% 1 120,000.00 12,000.00 1,000.00 1,000.00 13,000.00 107,000.00",
    // 9 x 500.
    "A02 Warehouse  1/10/2023 SL 10% 1 60,000.00 4,500.00 500.00 500.00 5,000.00 55,000.00",
    // 6,000; 25 % of 18,000 = 4,500 a year, 375 a period.
    "A03 Delivery van  1/07/2023 RB 25% 1 24,000.00 6,000.00 375.00 375.00 6,375.00 17,625.00",
    // 10 x 750 = 7,500; 25 % of 28,500 = 7,125, 593.75 a period.
    "A04 Forklift  1/09/2023 RB 25% 1 36,000.00 7,500.00 593.75 593.75 8,093.75 27,906.25",
    // Life year 2: 2/6 of 12,000 = 4,000, 333.33 a period (cents cut).
    "A05 Server  1/07/2023 SD 3YR 1 12,000.00 6,000.00 333.33 333.33 6,333.33 5,666.67",
    // The three left: 11 x 150 = 1,650; life year 1 runs to July: 150.
    "A06 Laptops  1/08/2023 SD 3YR 3 3,600.00 1,650.00 150.00 150.00 1,800.00 1,800.00",
    // Written off: nothing more.
    "A07 Drill press  1/11/2023 IMM W/O 1 3,000.00 3,000.00 0.00 0.00 3,000.00 0.00",
    "A08 Hand tools  1/12/2023 IMM W/O 1 1,400.00 1,400.00 0.00 0.00 1,400.00 0.00",
    // Life year 2 at 30 % of 12,000 = 3,600, 300 a period.
    "A09 Desks  1/07/2023 VAR 3YR 1 12,000.00 6,000.00 300.00 300.00 6,300.00 5,700.00",
    // 9 x 250 = 2,250; life year 1 runs to September: 250.
    "A10 Chairs  1/10/2023 VAR 3YR 1 6,000.00 2,250.00 250.00 250.00 2,500.00 3,500.00",
    // Written off by the last year end.
    "A11 Shop fittings  1/07/2023 W/O YEND 1 6,000.00 6,000.00 0.00 0.00 6,000.00 0.00",
    "A12 Signage  1/12/2023 W/O YEND 1 2,100.00 2,100.00 0.00 0.00 2,100.00 0.00",
    "COMPANY TOTALS 14 286,100.00 58,400.00 3,502.08 3,502.08 61,902.08 224,197.92",
};
// Period 1's tax charges: the closed year's tax is now prior-year tax.
const Figures newYear[] = {
    {"A01", "1,000.00", "1,000.00", "1,000.00", "1,000.00"},
    // Tax RB 30 % of 36,000 - 10 x 900 = 27,000: 8,100, 675 a period.
    {"A04", "593.75", "593.75", "675.00", "675.00"},
    {"A05", "333.33", "333.33", "0.00", "0.00"},
    // Tax SL 20 % of 6,000 = 1,200, 100 a period.
    {"A10", "250.00", "250.00", "100.00", "100.00"},
    // Tax RB 20 % of 2,100 - 7 x 35 = 1,855: 371, 30.91 a period (cents cut).
    {"A12", "0.00", "0.00", "30.91", "30.91"},
};

// One asset line of the export file: the stored values, the laptops with the
// sold one's depreciation up to its sale added back into periods 2 to 5.
struct ExportRow {
    const char* code;
    const char* description;
    const char* group;
    const char* costCentre;
    const char* department;
    const char* location;
    int quantity;
    const char* bought;   // also the depreciation and tax start
    const char* bookType;
    const char* taxType;
    const char* cost;     // also the tax cost
    const char* book;     // the twelve amounts, "0x3,500x9"
    const char* tax;
};
const ExportRow exported[] = {
    {"A01", "Office building", "Buildings", "Head office", "Admin", "", 1, " 1/07/2023", "SL 10%", "SL 10%", "120000",
     "1000x12", "1000x12"},
    {"A02", "Warehouse", "Buildings", "Workshop", "Operations", "", 1, " 1/10/2023", "SL 10%", "SL 10%", "60000",
     "0x3,500x9", "0x3,500x9"},
    {"A03", "Delivery van", "Vehicles", "Workshop", "Operations", "", 1, " 1/07/2023", "RB 25%", "RB 30%", "24000",
     "500x12", "600x12"},
    {"A04", "Forklift", "Vehicles", "Head office", "Admin", "Yard", 1, " 1/09/2023", "RB 25%", "RB 30%", "36000",
     "0x2,750x10", "0x2,900x10"},
    {"A05", "Server", "Computers", "Head office", "Admin", "", 1, " 1/07/2023", "SD 3YR", "IMM W/O", "12000",
     "500x12", "12000,0x11"},
    {"A06", "Laptops", "Computers", "Head office", "Admin", "", 3, " 1/08/2023", "SD 3YR", "IMM W/O", "3600",
     "0,200x4,150x7", "0,4800,0x10"},
    {"A07", "Drill press", "Tools", "Workshop", "Operations", "", 1, " 1/11/2023", "IMM W/O", "W/O YEND", "3000",
     "0x4,3000,0x7", "0x4,375x8"},
    {"A08", "Hand tools", "Tools", "Workshop", "Operations", "", 1, " 1/12/2023", "IMM W/O", "W/O YEND", "1400",
     "0x5,1400,0x6", "0x5,200x7"},
    {"A09", "Desks", "Furniture", "Head office", "Admin", "", 1, " 1/07/2023", "VAR 3YR", "SL 20%", "12000",
     "500x12", "200x12"},
    {"A10", "Chairs", "Furniture", "Head office", "Admin", "", 1, " 1/10/2023", "VAR 3YR", "SL 20%", "6000",
     "0x3,250x9", "0x3,100x9"},
    {"A11", "Shop fittings", "Fittings", "Workshop", "Operations", "", 1, " 1/07/2023", "W/O YEND", "RB 20%", "6000",
     "500x12", "100x12"},
    {"A12", "Signage", "Fittings", "Workshop", "Operations", "", 1, " 1/12/2023", "W/O YEND", "RB 20%", "2100",
     "0x5,300x7", "0x5,35x7"},
};

// "0x3,500x9" -> the twelve amounts as the file writes them.
std::string amounts(const std::string& pattern)
{
    std::string out;
    std::size_t count = 0, at = 0;
    while (at <= pattern.size()) {
        const std::size_t end = std::min(pattern.find(',', at), pattern.size());
        const std::string item = pattern.substr(at, end - at);
        const std::size_t x = item.find('x');
        const int times = x == std::string::npos ? 1 : std::stoi(item.substr(x + 1));
        for (int i = 0; i < times; ++i, ++count) out += ",\"" + item.substr(0, x) + "\"";
        at = end + 1;
    }
    EXPECT_EQ(count, 12u) << pattern;
    return out;
}

std::string exportLine(const ExportRow& r)
{
    const auto q = [](const std::string& text) { return "\"" + text + "\""; };
    std::string line = q(r.code) + "," + q("") + "," + q(r.description) + "," + q(r.group) + "," + q(r.costCentre) +
                       "," + q(r.department) + "," + q("") + "," + q(r.location) + "," + q("    " + std::to_string(r.quantity));
    for (int i = 0; i < 3; ++i) line += "," + q(r.bought);
    line += "," + q(r.bookType) + "," + q(r.taxType) + "," + q("0") + "," + q(r.cost) + "," + q("0") + "," +
            q(r.cost) + "," + q("0") + "," + q("0") + "," + q("0");
    return line + amounts(r.book) + amounts(r.tax) + "\r\n";
}

std::string exportHeading()
{
    std::string line = "\"ASSETNO\",\"SUBCO\",\"DESCRIPTION\",\"GROUP\",\"COST CENTRE\",\"DEPARTMENT\",\"SERIAL NUMBER\","
                       "\"LOCATION\",\"QTY\",\"PUR DATE\",\"DEP DATE\",\"TAX DATE\",\"DEP TYPE\",\"TAX TYPE\",\"INIT\","
                       "\"COST PRICE\",\"RES VALUE\",\"TAX COST\",\"TAX RES VALUE\",\"PR YR DEPR\",\"PR YR TAX\"";
    for (const char* kind : {"DEPR", "TAX"})
        for (int p = 1; p <= 12; ++p) line += ",\"" + std::string(kind) + " (" + std::to_string(p) + ")\"";
    return line + "\r\n";
}

struct YearScenario : testsupport::MainProgram {
    RecordingPagePrinter printer;

    YearScenario() : MainProgram("tarvel-year") {}

    void SetUp() override
    {
        MainProgram::SetUp();
        setTestClock(Today, makeTime(9, 30, 0));
        platform::TimeSlice::setFixedSteps(1);
        setPagePrinter(&printer);
    }
    void TearDown() override
    {
        MainProgram::TearDown();
        setPagePrinter(nullptr);
        platform::TimeSlice::setFixedSteps(0);
        setTestClock(0, 0);
    }

    std::string titles()
    {
        std::string out;
        for (const std::string& t : user.titles()) out += "[" + t + "]";
        if (user.messageWaiting()) out += " message: " + user.message().text;
        return out;
    }
    DriverWindow window(const char* title)
    {
        EXPECT_TRUE(user.hasWindow(title)) << title << " among " << titles();
        return user.window(title);
    }
    // The waiting message's text, answered with its first button.
    std::string answered()
    {
        EXPECT_TRUE(user.messageWaiting()) << titles();
        if (!user.messageWaiting()) return {};
        const std::string text = user.message().text;
        user.answer(user.message().buttonValues().front());
        return text;
    }
    std::string registerDirectory() { return home.file("xdg") + "/tarvel/" + Code; }
    static std::string fileBytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void expectQuiet() { ASSERT_FALSE(user.messageWaiting()) << user.message().text; }

    // Picks the row of a list whose first cell is `text`.
    void pickText(DriverWindow w, const char* list, const std::string& text)
    {
        const std::vector<std::string> rows = w.rows(list);
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (CLIP(rows[i].substr(0, rows[i].find('|'))) == text) return w.pickRow(list, int(i) + 1);
        ADD_FAILURE() << text << " is not in " << list << ": " << ::testing::PrintToString(rows);
    }


    // Edit > Cost Centres or Departments: one entry added through the form.
    void addCodeEntry(const char* menu, const char* browseTitle, const char* formTitle, const char* field,
                      const char* name)
    {
        if (!user.hasWindow(browseTitle)) {
            frame().activate();
            frame().menu(menu);
        }
        DriverWindow browse = window(browseTitle);
        browse.press("?Insert");
        DriverWindow form = window(formTitle);
        form.type(field, name);
        form.press("?OK");
        expectQuiet();
        EXPECT_FALSE(user.hasWindow(formTitle)) << titles();
    }
    void addGroup(const GroupEntry& g)
    {
        SCOPED_TRACE(g.name);
        DriverWindow browse = window("Browse Groups");
        browse.press("?Insert");
        DriverWindow form = window("Adding a Group");
        form.type("?GRP:GRP_DESC", g.name);
        pickText(form, "?Loc:Depr", g.book);
        if (std::string(g.book) == "Sum of digits") form.type("?GRP:NO_YEARS", g.bookRate);
        else if (*g.bookRate) form.type("?GRP:D_RATE", g.bookRate);
        form.pickTab("?CurrentTab", 2);
        pickText(form, "?Loc:Tax", g.tax);
        if (*g.taxRate) form.type("?GRP:T_RATE", g.taxRate);
        form.type("?GRP:INIT_RATE", "0");
        form.pickTab("?CurrentTab", 4);
        form.type("?GRP:DEPR_AC", g.expenseAccount);
        form.type("?GRP:ACC_DEP_AC", g.accumulatedAccount);
        form.press("?OK");
        expectQuiet();
        EXPECT_FALSE(user.hasWindow("Adding a Group")) << titles();
    }
    // The furniture's schedule, typed rate by rate in its list.
    void typeSchedule()
    {
        const char* title = "Variable Write-off - (Book Value)";
        DriverWindow w = window(title);
        w.type("?VAR:YEARS", std::to_string(std::size(schedule)));
        for (std::size_t i = 0; i < std::size(schedule); ++i) {
            const std::string rate = schedule[i];
            // A click on the row's rate cell, then the rate typed there.
            WindowInput(w.window()).row(w.feq("?List1"), int(i) + 1, Key::MouseLeft, 2);
            user.run();
            w.key(Key::Digit0 + (rate[0] - '0'), rate[0]);
            w.type("?RateEdit", rate);
        }
        w.press("?OK");
        expectQuiet();
        EXPECT_FALSE(user.hasWindow(title)) << titles();
    }
    void addAsset(const AssetEntry& a)
    {
        SCOPED_TRACE(a.code);
        DriverWindow browse = window("Browse Assets");
        browse.press("?Insert");
        DriverWindow form = window("Adding an Asset");
        form.type("?ASS:ASSETNO", a.code);
        form.type("?ASS:DESC", a.description);
        pickText(form, "?Loc:GrpDesc", a.group);
        pickText(form, "?Loc:CCDesc", a.costCentre);
        pickText(form, "?Loc:DeptDesc", a.department);
        form.type("?ASS:BUYDATE", a.bought);
        form.type("?ASS:QTY", a.quantity);
        form.pickTab("?CurrentTab", 2);
        form.type("?ASS:COST_PRICE", a.cost);
        if (std::string(a.group) == "Furniture") {
            form.press("?BVDeprButton");
            typeSchedule();
        }
        form.press("?OK");
        expectQuiet();
        EXPECT_FALSE(user.hasWindow("Adding an Asset")) << titles();
    }
    // The asset's figures on its form against the expected ones.
    void expectFigures(const Figures& want, const std::string& notice = "")
    {
        SCOPED_TRACE(want.code);
        const Shown shown = shownFigures(want.code);
        EXPECT_EQ(shown.bookMonthly, want.bookMonthly);
        EXPECT_EQ(shown.bookToDate, want.bookToDate);
        EXPECT_EQ(shown.taxMonthly, want.taxMonthly);
        EXPECT_EQ(shown.taxToDate, want.taxToDate);
        EXPECT_EQ(shown.notice.substr(0, notice.size()), notice);
        if (notice.empty()) {
            EXPECT_EQ(shown.notice, "");
        }
    }
    // The asset's form opened from the browse, read, and left with Cancel.
    struct Shown {
        std::string bookMonthly, bookToDate, taxMonthly, taxToDate;
        std::string notice;   // a message shown as the form opens
    };
    Shown shownFigures(const char* code)
    {
        DriverWindow browse = window("Browse Assets");
        const std::vector<std::string> rows = browse.rows("?Browse:1");
        int row = 0;
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].find("|" + std::string(code) + "|") != std::string::npos) row = int(i) + 1;
        EXPECT_NE(row, 0) << code;
        if (row == 0) return {};
        browse.pickRow("?Browse:1", row);
        browse.press("?Change");
        const std::string notice = user.messageWaiting() ? answered() : "";
        DriverWindow form = window("Changing an Asset");
        const Shown shown{CLIP(form.read("?Loc:BookMonthly")), CLIP(form.read("?Loc:BookToDate")),
                          CLIP(form.read("?Loc:TaxMonthly")), CLIP(form.read("?Loc:TaxToDate")), notice};
        form.press("?Cancel");
        expectQuiet();
        return shown;
    }


    // A printed page against the expected lines and the line of the run's
    // working date and clock time.
    template <std::size_t N>
    void expectPage(const std::vector<std::string>& printed, const char* const (&expected)[N],
                    const char* date = "31/12/2023")
    {
        ASSERT_EQ(printed.size(), N + 1) << ::testing::PrintToString(printed);
        EXPECT_EQ(printed[0], expected[0]);
        EXPECT_EQ(printed[1], "Date : " + std::string(date) + " Time :  9:30 Page :   1");
        for (std::size_t i = 1; i < N; ++i) EXPECT_EQ(printed[i + 1], expected[i]);
    }

    // The report run to its preview, printed there: the text lines of the
    // pages the printer is handed, the print answered and the preview left.
    std::vector<std::string> printedPreview()
    {
        for (int i = 0; i < 200 && user.hasWindow("Generating Report"); ++i) user.fireTimers();
        expectQuiet();
        std::vector<std::string> lines;
        if (!user.hasWindow("Report Preview")) {
            ADD_FAILURE() << "no preview among " << titles();
            return lines;
        }
        const std::size_t before = printer.requests().size();
        window("Report Preview").menu("?Print");
        if (printer.requests().size() != before + 1) {
            ADD_FAILURE() << "nothing printed";
            return lines;
        }
        PagePrintRequest& request = *printer.requests().back();
        for (std::size_t i = 1; i <= request.pages.size(); ++i) {
            Page page;
            std::string error;
            EXPECT_TRUE(readQueuedPage(request.pages, i, page, error)) << error;
            for (const std::string& line : pageText(page)) lines.push_back(line);
        }
        request.answerWith(PrintOutcome::Printed, "");
        user.run();
        if (user.hasWindow("Report Preview")) window("Report Preview").close();
        user.run();
        return lines;
    }

    void openRegister(bool withPassword, const char* workingDate = WorkingDate)
    {
        frame().activate();
        frame().menu("?OpenAssetRegister");
        DriverWindow picker = window("Open an Asset Register");
        pickText(picker, "?Browse:1", Code);
        picker.press("?Select");
        // The password (empty while the register has none) and the working date.
        DriverWindow prompt = window("Security");
        if (withPassword) prompt.type("?Pwd", Password);
        prompt.type("?Cur_Date", workingDate);
        prompt.press("?OkButton");
        user.run();
        expectQuiet();
        ASSERT_EQ(model::GLO_RegisterName, Code);
    }
};

TEST_F(YearScenario, AYearOfARegister)
{
    // The day's backup, as the backup program notes it (Main reads it when
    // it starts).
    std::filesystem::create_directories(home.file("xdg") + "/tarvel");
    std::ofstream(home.file("xdg") + "/tarvel/gardix.ini") << "[setup]\r\nlastbackup=" << TodayText << "\r\n";
    startLoggedIn();

    // ---- 1. A new register, its company settings and financial year ----
    frame().menu("?CreateAssetRegister");
    DriverWindow create = window("Create an Asset Register");
    create.type("?COM:COMPANY", Code);
    create.press("?OK");
    DriverWindow date = window("Set Default Date");
    date.type("?Cur_Date", WorkingDate);
    date.press("?Button2");
    DriverWindow settings = window("Company Settings Will Be Added");
    settings.type("?CNT:COY_NAME", "Year Ltd");
    settings.type("?CNT:YEAR_END", "30/06/2024");
    settings.pickTab("?CurrentTab", 2);
    settings.type("?CNT:TAX_RATE", "28");
    settings.press("?OK");
    for (int i = 0; i < 8; ++i) user.fireTimers();
    expectQuiet();
    ASSERT_FALSE(user.hasWindow("Company Settings Will Be Added")) << titles();

    // Opened without a password, one is set; opened again with it, the
    // working date is typed at its prompt.
    openRegister(false);
    frame().activate();
    frame().menu("?AccessControl");
    DriverWindow change = window("Security - Change Password");
    change.type("?NewPassword", Password);
    change.press("?OkButton");
    expectQuiet();
    openRegister(true);
    frame().activate();
    EXPECT_EQ(frame().window().prop(0, Prop::Text), "TARVEL - YEAR");
    EXPECT_EQ(model::Cur_Date, DATE(12, 31, 2023));
    EXPECT_EQ(model::GLO_YearStart, DATE(7, 1, 2023));

    // ---- 2. Cost centres, departments and groups from the Edit menu ----
    for (const char* name : costCentres)
        addCodeEntry("?BrowseCostCentres", "Browse Cost Centres", "Adding a Cost Centre", "?COS:CC_DESC", name);
    EXPECT_EQ(window("Browse Cost Centres").rows("?Browse:1").size(), std::size(costCentres));
    window("Browse Cost Centres").press("?Close");
    for (const char* name : departments)
        addCodeEntry("?BrowseDepartments", "Browse Departments", "Adding a Department", "?DEP:DP_DESC", name);
    EXPECT_EQ(window("Browse Departments").rows("?Browse:1").size(), std::size(departments));
    window("Browse Departments").press("?Close");
    EXPECT_FALSE(user.hasWindow("Browse Cost Centres") || user.hasWindow("Browse Departments")) << titles();
    frame().activate();
    frame().menu("?BrowseGroups");
    for (const GroupEntry& g : groups) addGroup(g);
    std::vector<std::string> groupRows;
    for (const std::string& r : window("Browse Groups").rows("?Browse:1")) groupRows.push_back(CLIP(r));
    EXPECT_EQ(groupRows, (std::vector<std::string>{"Buildings", "Computers", "Fittings", "Furniture", "Tools",
                                                   "Vehicles"}));
    window("Browse Groups").press("?Close");

    // ---- 3. A dozen assets through the asset form ----
    frame().activate();
    frame().menu("?BrowseAssets");
    for (const AssetEntry& a : assets) addAsset(a);
    std::vector<std::string> assetRows = window("Browse Assets").rows("?Browse:1");
    ASSERT_EQ(assetRows.size(), std::size(assets));
    for (std::size_t i = 0; i < std::size(assets); ++i) {
        const AssetEntry& a = assets[i];
        EXPECT_EQ(assetRows[i].substr(0, assetRows[i].rfind('|')), std::string("|") + a.code + "||" + a.description +
                                                                       "|" + a.quantity + "|" + a.group + "|" +
                                                                       a.costCentre + "|" + a.department + "|");
    }

    // ---- 4. The recalculation, then each asset's figures on its form ----
    frame().activate();
    frame().menu("?RecalculateDepreciation");
    for (int i = 0; i < 8 && user.hasWindow("Processing Records"); ++i) user.fireTimers();
    EXPECT_EQ(answered(), "The depreciation of every asset is recalculated.") << "the run says it is done";
    expectQuiet();
    EXPECT_FALSE(user.hasWindow("Processing Records")) << titles();
    window("Browse Assets").activate();
    for (const Figures& want : afterRecalculation) expectFigures(want);
    // ---- 5. Part of an asset sold, another transferred ----
    frame().activate();
    frame().menu("?BrowseSell");
    window("Browse Sales").press("?Insert");
    DriverWindow sell = window("Sell / Scrap an Asset");
    sell.press("?NextButton");
    DriverWindow picker = window("Select ..");
    picker.type("?ASS:ASSETNO", "A06");
    picker.press("?Select");
    EXPECT_EQ(sell.read("?OnHand"), "4");
    sell.press("?NextButton");
    EXPECT_EQ(sell.read("?SAL:PERIOD"), "6");
    EXPECT_EQ(sell.read("?MonthName"), "December");
    sell.type("?SAL:QTY", "1");
    sell.type("?SAL:DATE", "15/12/2023");
    sell.type("?SAL:PROCEEDS", "900");
    sell.press("?NextButton");
    expectQuiet();
    for (const auto& [control, amount] : saleSummary) EXPECT_EQ(CLIP(sell.read(control)), amount) << control;
    sell.press("?OK");
    expectQuiet();
    EXPECT_FALSE(user.hasWindow("Sell / Scrap an Asset")) << titles();
    EXPECT_EQ(window("Browse Sales").rows("?Browse:1"),
              (std::vector<std::string>{"A06||Laptops|Sold|15/12/2023|6|1|1,200.00|1,200.00|900.00"}));
    window("Browse Sales").press("?Close");

    frame().activate();
    frame().menu("?BrowseTransfers");
    window("Browse Transfers").press("?AddWizard");
    DriverWindow transfer = window("Transfer an Asset/s");
    transfer.press("?NextButton");
    pickText(transfer, "?Loc:FrmDept", "Operations");
    pickText(transfer, "?Loc:FrmCc", "Workshop");
    pickText(transfer, "?Loc:ToDept", "Admin");
    pickText(transfer, "?Loc:ToCc", "Head office");
    transfer.press("?NextButton");
    transfer.press("?SelectSingle");
    DriverWindow single = window("Select ..");
    pickText(single, "?Browse:1", "A04");
    single.press("?Select");
    transfer.press("?NextButton");
    EXPECT_EQ(transfer.read("?ASS:QTY"), "1");
    transfer.type("?TRA_QTY", "1");
    transfer.type("?Loc:PERIOD", "6");
    transfer.type("?NEW_LOC", "Yard");
    transfer.press("?OK");
    EXPECT_EQ(answered(), "1 Assets Transferred");
    EXPECT_FALSE(user.hasWindow("Transfer an Asset/s")) << titles();
    EXPECT_EQ(window("Browse Transfers").rows("?Browse:1"),
              (std::vector<std::string>{"A04|Forklift|Operations|Workshop|Admin|Head office|6"}));
    window("Browse Transfers").press("?Close");

    // The asset browse: the laptops' quantity, the forklift's new places.
    window("Browse Assets").activate();
    assetRows = window("Browse Assets").rows("?Browse:1");
    ASSERT_EQ(assetRows.size(), std::size(assets));
    EXPECT_EQ(assetRows[5].substr(0, assetRows[5].rfind('|')), "|A06||Laptops|3|Computers|Head office|Admin|");
    EXPECT_EQ(assetRows[3].substr(0, assetRows[3].rfind('|')), "|A04||Forklift|1|Vehicles|Head office|Admin|Yard");
    // A partly sold asset's figures are shown, and said to be no longer changed.
    expectFigures(afterMovements[0], "This asset has been partially  |sold \\ scrapped;");
    expectFigures(afterMovements[1]);

    // ---- 6. The book value and disposals reports, the export ----
    frame().activate();
    frame().menu("?ReportDepreciation");
    DriverWindow chooser = window("Depreciation Reports");
    chooser.pickRadio("?Loc:Option:Radio1");
    chooser.press("?OkButton");
    DriverWindow options = window("Report Options");
    EXPECT_EQ(options.read("?Loc:Period"), "6");
    options.press("?OkButton");
    expectPage(printedPreview(), bookValuePage);

    frame().activate();
    frame().menu("?ReportMovements");
    DriverWindow movements = window("Movements Reports ...");
    movements.pickRadio("?Loc:Option:Radio4");
    movements.press("?OkButton");
    DriverWindow salesOptions = window("Sales Movements Report Options");
    salesOptions.check("?BVal", true);
    salesOptions.check("?TVal", false);
    salesOptions.press("?OkButton");
    expectPage(printedPreview(), salesPage);

    // The export as at period 6: a first export asks for its defaults, which
    // are saved as offered (every code, the asset file).
    frame().activate();
    frame().menu("?Export");
    window("Setting Defaults").press("?OK");
    EXPECT_EQ(answered(), "Do you want to save these changes ?");
    user.run();
    expectQuiet();
    DriverWindow exportOptions = window("Export Options");
    EXPECT_EQ(exportOptions.read("?Loc:Period"), "6");
    exportOptions.press("?OkButton");
    for (int i = 0; i < 50 && user.hasWindow("Export"); ++i) user.fireTimers();
    expectQuiet();
    std::string expectedExport = exportHeading();
    for (const ExportRow& r : exported) expectedExport += exportLine(r);
    EXPECT_EQ(fileBytes(registerDirectory() + "/EXPORT.TXT"), expectedExport);

    // The journal for the accounting package, chosen in the export's defaults.
    frame().activate();
    frame().menu("?Export");
    window("Export Options").press("?Button3");
    DriverWindow exportDefaults = window("Changing Defaults");
    exportDefaults.pickRadio("?Loc:Notes:Radio1");
    exportDefaults.press("?OK");
    EXPECT_EQ(answered(), "Do you want to save these changes ?");
    user.run();
    expectQuiet();
    EXPECT_FALSE(user.hasWindow("Changing Defaults")) << titles();
    EXPECT_EQ(window("Export Options").window().control(window("Export Options").feq("?File"))->selected, 1);
    window("Export Options").press("?OkButton");
    for (int i = 0; i < 50 && user.hasWindow("Export"); ++i) user.fireTimers();
    expectQuiet();
    std::string expectedJournal;
    for (const JournalGroup& g : journal) expectedJournal += journalLines(g);
    EXPECT_EQ(fileBytes(registerDirectory() + "/TCASH.DEL"), expectedJournal);
    // ---- 7. The year end, a month after it ----
    window("Browse Assets").close();
    openRegister(true, TodayText);
    EXPECT_EQ(model::Cur_Date, Today);
    frame().activate();
    frame().menu("?YearEnd");
    DriverWindow wizard = window("Year end process ...");
    wizard.press("?NextButton");
    EXPECT_TRUE(wizard.enabled("?Ok")) << "the year end has passed and today's backup is made";
    wizard.press("?Ok");
    for (int i = 0; i < 1000 && user.hasWindow("Processing Records") && !user.messageWaiting(); ++i)
        user.fireTimers();
    EXPECT_EQ(answered(), "Year End Processing Complete !");
    user.run();
    EXPECT_FALSE(user.hasWindow("Year end process ...")) << titles();

    // The movements of the closed year are gone with it.
    frame().activate();
    frame().menu("?BrowseSell");
    EXPECT_TRUE(window("Browse Sales").rows("?Browse:1").empty());
    window("Browse Sales").press("?Close");
    frame().activate();
    frame().menu("?BrowseTransfers");
    EXPECT_TRUE(window("Browse Transfers").rows("?Browse:1").empty());
    window("Browse Transfers").press("?Close");

    frame().activate();
    frame().menu("?ReportDepreciation");
    window("Depreciation Reports").pickRadio("?Loc:Option:Radio1");
    window("Depreciation Reports").press("?OkButton");
    EXPECT_EQ(window("Report Options").read("?Loc:Period"), "1");
    window("Report Options").press("?OkButton");
    expectPage(printedPreview(), newYearPage, TodayText);

    frame().activate();
    frame().menu("?BrowseAssets");
    for (const Figures& want : newYear) expectFigures(want);   // the sale went with the old year
}

}  // namespace
