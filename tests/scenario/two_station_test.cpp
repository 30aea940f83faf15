// Two stations on one register: this process is station 1, the headless
// program with Main driven by its Driver; station 2 is a forked child
// running the same program code headless, driven by its own Driver through
// its own Main's menus and windows. The child is forked before this process
// opens any data file, so the two share nothing but the directories. The
// stations take turns by lines over pipes: station 1 asks for a step, the
// child does it and answers; every wait is bounded.
#include "platform/values/time_slice.h"
#include "data/file_use.h"
#include "engine/calc_dep.h"
#include "model/asset_master.h"
#include "model/code_tables.h"
#include "model/control.h"
#include "model/globals.h"
#include "model/movements.h"
#include "model/record_buffer.h"
#include "model/write_offs.h"
#include "platform/files/keyed_file.h"
#include "platform/reports/page_print_request.h"
#include "platform/reports/page_queue.h"
#include "platform/reports/page_text.h"
#include "platform/values/dates.h"
#include "platform/values/errors.h"
#include "platform/values/text.h"
#include "platform/windows/headless_driver.h"
#include "platform/windows/message_box.h"
#include "reports/report_run.h"
#include "tests/support/other_station.h"
#include "tests/support/file_bytes.h"
#include "tests/support/main_program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace platform;
namespace fs = std::filesystem;

namespace {

Decimal D(const char* text) { return *Decimal::parse(text); }

struct TwoStations : testsupport::MainProgram {
    TwoStations() : MainProgram("tarvel-two-stations") {}

    std::unique_ptr<testsupport::OtherStation> other;
    RecordingPagePrinter printer;

    void SetUp() override
    {
        MainProgram::SetUp();
        model::Cur_Date = DATE(12, 15, 2023);   // period 6 of the year to 30 June 2024
        platform::TimeSlice::setFixedSteps(1);   // one asset per timer event
        other = std::make_unique<testsupport::OtherStation>([this](const std::string& step) { return stationTwo(step); },
                                                            [this] { leaveMain(); });
        ASSERT_TRUE(other->started());
        startWithScratchRegister();
        seed();
        setPagePrinter(&printer);
    }
    void TearDown() override
    {
        if (other) other->end();
        other.reset();
        setPagePrinter(nullptr);
        platform::TimeSlice::setFixedSteps(0);
        setTestClock(0, 0);
        MainProgram::TearDown();
    }

    // ---- both stations -----------------------------------------------------

    static std::vector<KeyedFile& (*)()> registerFiles()
    {
        return {&model::AssetMaster, &model::Control,   &model::Group,    &model::CostCentre,  &model::Department,
                &model::Sales,       &model::Transfer,  &model::Variation, &model::TaxVariation, &model::TaxOverides};
    }
    // Runs code on a thread of its own with the register's files open.
    void withFiles(std::function<void()> code)
    {
        onThread([code] {
            std::vector<data::FileUse> uses;
            for (auto f : registerFiles()) uses.emplace_back(f());
            code();
        });
    }
    DriverWindow browse()
    {
        if (!user.hasWindow("Browse Assets")) frame().menu("?BrowseAssets");
        return user.window("Browse Assets");
    }
    // The asset browse's row (1-based) of an asset code; 0 when not shown.
    static int rowOf(DriverWindow b, const std::string& code)
    {
        const auto rows = b.rows("?Browse:1");
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].rfind("|" + code + "|", 0) == 0) return static_cast<int>(i) + 1;
        return 0;
    }
    // The stored active record of a code: "description|reference|quantity".
    std::string stored(const char* code)
    {
        std::string out = "<none>";
        withFiles([&] {
            model::AssetMaster().CLEAR();
            model::ASS().ASSETNO() = code;
            model::ASS().INDICATOR() = " ";
            model::AssetMaster().GET(model::AssetMaster().KEY("ASS:ASS_NO"));
            if (ERRORCODE() == 0)
                out = CLIP(model::ASS().DESC().str()) + "|" + CLIP(model::ASS().REFERENCE().str()) + "|" +
                      Decimal(model::ASS().QTY()).toString();
        });
        return out;
    }
    DayNumber yearEnd()
    {
        DayNumber out = 0;
        withFiles([&] {
            model::Control().SET();
            model::Control().NEXT();
            if (ERRORCODE() == 0) out = static_cast<DayNumber>(model::CNT().YEAR_END());
        });
        return out;
    }
    long salesCount()
    {
        long n = -1;
        withFiles([&] { n = model::Sales().RECORDS(); });
        return n;
    }

    // ---- the register ------------------------------------------------------

    // Three groups, two cost centres, two departments and five assets of
    // the year to 30 June 2024, with their figures worked out.
    void seed()
    {
        withFiles([] {
            model::Control().CLEAR();
            model::CNT().COY_NAME() = "Two Station Ltd";
            model::CNT().YEAR_END() = DATE(6, 30, 2024);
            model::CNT().DEPR_IND() = "N";
            model::CNT().TAX_IND() = "N";
            model::CNT().REF_NAME() = "Tag No";
            model::CNT().EDIT_CCDEP() = "N";
            model::Control().ADD();
            const char* groups[] = {"Vehicles", "Plant", "Office"};
            for (int i = 0; i < 3; ++i) {
                model::Group().CLEAR();
                model::GRP().GRP_CODE() = i + 1;
                model::GRP().GRP_DESC() = groups[i];
                model::GRP().D_TYPE() = 1;
                model::GRP().D_RATE() = D("20");
                model::GRP().T_TYPE() = 1;
                model::GRP().T_RATE() = D("25");
                model::Group().ADD();
            }
            const char* centres[] = {"Head office", "Depot"};
            const char* departments[] = {"Sales", "Works"};
            for (int i = 0; i < 2; ++i) {
                model::CostCentre().CLEAR();
                model::COS().CC_CODE() = i + 1;
                model::COS().CC_DESC() = centres[i];
                model::CostCentre().ADD();
                model::Department().CLEAR();
                model::DEP().DP_CODE() = i + 1;
                model::DEP().DP_DESC() = departments[i];
                model::Department().ADD();
            }
            struct Seeded {
                const char *code, *desc;
                int qty, group, centre, department;
                const char* cost;
            };
            const Seeded assets[] = {
                {"A001", "Delivery vans", 3, 1, 1, 1, "36000.00"}, {"A002", "Loader", 1, 2, 2, 2, "18000.00"},
                {"A003", "Forklift", 1, 2, 2, 2, "9600.00"},       {"A004", "Desks", 4, 3, 1, 1, "2400.00"},
                {"A005", "Server", 1, 3, 1, 2, "7200.00"},
            };
            for (const Seeded& s : assets) {
                model::AssetMaster().CLEAR();
                auto a = model::ASS();
                a.ASSETNO() = s.code;
                a.INDICATOR() = " ";
                a.SAL_IND() = " ";
                a.DESC() = s.desc;
                a.QTY() = s.qty;
                a.GROUP() = s.group;
                a.COSTCNTRNO() = s.centre;
                a.DEPTNO() = s.department;
                a.DEP_TYPE() = 1;
                a.DEP_RATE() = D("20");
                a.TAX_TYPE() = 1;
                a.TAX_RATE() = D("25");
                a.COST_PRICE() = D(s.cost);
                a.TAX_COST() = D(s.cost);
                a.BUYDATE() = DATE(7, 1, 2023);
                a.DEPBEGDT() = DATE(7, 1, 2023);
                a.TAXBEGDT() = DATE(7, 1, 2023);
                (void)engine::CalcBookDep();
                (void)engine::CalcTaxDep();
                model::AssetMaster().ADD();
                ASSERT_EQ(ERRORCODE(), 0) << ERROR();
            }
        });
    }

    // ---- station 2 ---------------------------------------------------------

    // Asks station 2 for one step and gives its answer.
    std::string ask(const std::string& step) { return other->ask(step); }

    // What a message waiting for the user says, answered with its first
    // button; blank when none waits.
    std::string answerMessage()
    {
        if (!user.messageWaiting()) return {};
        const std::string text = user.message().caption + ": " + user.message().text;
        user.answer(user.message().buttonValues().front());
        return text;
    }

    std::string stationTwo(const std::string& step)
    {
        if (step == "open") {
            startWithScratchRegister();
            for (const std::string& t : user.titles())
                if (t.rfind("TARVEL", 0) == 0) return "open";
            return "no Main";
        }
        if (step == "browse") {
            DriverWindow b = browse();
            return rowOf(b, "A002") ? "browsing" : "A002 not shown";
        }
        if (step == "close browse") {
            if (user.hasWindow("Browse Assets")) user.window("Browse Assets").press("?Close");
            return user.hasWindow("Browse Assets") ? "still open" : "closed";
        }
        if (step == "rename A002") {
            DriverWindow b = browse();
            const int row = rowOf(b, "A002");
            if (!row) return "A002 not shown";
            b.pickRow("?Browse:1", row);
            b.press("?Change");
            if (!user.hasWindow("Changing an Asset")) return "no form: " + answerMessage();
            DriverWindow form = user.window("Changing an Asset");
            form.type("?ASS:DESC", "Loader, rebuilt");
            form.press("?OK");
            const std::string said = answerMessage();
            if (user.hasWindow("Changing an Asset")) return "form still open: " + said;
            b.press("?Close");
            return said.empty() ? "saved" : said;
        }
        // "remove <code>": the asset browse's Remove, confirmed.
        if (step.rfind("remove ", 0) == 0) {
            const std::string code = step.substr(7);
            DriverWindow b = browse();
            const int row = rowOf(b, code);
            if (!row) return code + " not shown";
            b.pickRow("?Browse:1", row);
            b.press("?Delete");
            if (!user.messageWaiting() || user.message().caption != "Confirm Delete") return "no confirmation";
            user.answer(Button::OK);
            const std::string said = answerMessage();
            const bool gone = rowOf(b, code) == 0;
            b.press("?Close");
            return said.empty() && gone ? "removed" : said;
        }
        // "sell <code> <quantity>": a sale in November at 9,000.00.
        if (step.rfind("sell ", 0) == 0) {
            const std::string code = step.substr(5, step.find(' ', 5) - 5);
            const std::string quantity = step.substr(step.find(' ', 5) + 1);
            frame().menu("?BrowseSell");
            if (!user.hasWindow("Browse Sales")) return "no sales browse";
            DriverWindow sales = user.window("Browse Sales");
            const std::size_t shown = sales.rows("?Browse:1").size();
            sales.press("?Insert");
            if (!user.hasWindow("Sell / Scrap an Asset")) return "no wizard: " + answerMessage();
            DriverWindow wizard = user.window("Sell / Scrap an Asset");
            wizard.press("?NextButton");
            if (!user.hasWindow("Select ..")) return "no picker";
            user.window("Select ..").type("?ASS:ASSETNO", code);
            user.window("Select ..").press("?Select");
            wizard.press("?NextButton");
            wizard.type("?SAL:QTY", quantity);
            wizard.type("?SAL:PERIOD", "5");
            wizard.type("?SAL:DATE", "20/11/2023");
            wizard.type("?SAL:PROCEEDS", "9000");
            wizard.press("?NextButton");
            wizard.press("?OK");
            const std::string said = answerMessage();
            if (user.hasWindow("Sell / Scrap an Asset")) return "wizard still open: " + said;
            const std::size_t rows = sales.rows("?Browse:1").size();
            sales.press("?Close");
            return said.empty() && rows == shown + 1 ? "sold" : said + " rows " + std::to_string(rows);
        }
        if (step == "sales browse") {
            frame().menu("?BrowseSell");
            return user.hasWindow("Browse Sales") ? "browsing sales" : "no sales browse";
        }
        if (step == "close sales") {
            if (user.hasWindow("Browse Sales")) user.window("Browse Sales").press("?Close");
            return user.hasWindow("Browse Sales") ? "still open" : "closed";
        }
        if (step == "A002") return stored("A002");
        return "unknown step " + step;
    }

    // ---- reports on station 1 ------------------------------------------------

    // The book value report from Main's menu, as far as its progress window.
    void startBookValueReport()
    {
        frame().menu("?ReportDepreciation");
        ASSERT_TRUE(user.hasWindow("Depreciation Reports"));
        user.window("Depreciation Reports").pickRadio("?Loc:Option:Radio1");
        user.window("Depreciation Reports").press("?OkButton");
        ASSERT_TRUE(user.hasWindow("Report Options"));
        user.window("Report Options").press("?OkButton");
        ASSERT_TRUE(user.hasWindow("Generating Report"));
    }
    // Runs the report to its preview, prints it and gives the printed
    // lines below the page header (whose date and time vary).
    std::vector<std::string> finishReport()
    {
        for (int i = 0; i < 100 && user.hasWindow("Generating Report"); ++i) user.fireTimers();
        EXPECT_FALSE(user.hasWindow("Generating Report"));
        if (!user.hasWindow("Report Preview")) return {"<no preview> " + answerMessage()};
        const std::size_t before = printer.requests().size();
        user.window("Report Preview").menu("?Print");
        if (printer.requests().size() != before + 1) return {"<nothing printed>"};
        const PagePrintRequest& request = *printer.requests().back();
        std::vector<std::string> lines;
        for (std::size_t i = 1; i <= request.pages.size(); ++i) {
            Page p;
            std::string error;
            EXPECT_TRUE(readQueuedPage(request.pages, i, p, error)) << error;
            for (const std::string& l : pageText(p))
                if (l.find("Time") == std::string::npos && l.find("Page") == std::string::npos) lines.push_back(l);
        }
        printer.requests().back()->answerWith(PrintOutcome::Printed, "");
        user.run();
        return lines;
    }
    std::vector<std::string> bookValueReport()
    {
        startBookValueReport();
        return finishReport();
    }
    static std::string companyLine(const std::vector<std::string>& lines)
    {
        for (const std::string& l : lines)
            if (l.rfind("COMPANY TOTALS", 0) == 0) return l;
        return "<no company line>";
    }
    static std::string joined(const std::vector<std::string>& lines)
    {
        std::string out;
        for (const std::string& l : lines) out += l + "\n";
        return out;
    }
};

// Station 1 shows an asset in its form; station 2 changes the same asset
// and saves. Station 1's save is refused with the changed-record warning,
// writes nothing and shows the stored record; a second OK, with its own
// change typed again, saves both.
TEST_F(TwoStations, ASaveOverAnotherStationsChangeIsRefusedAndNothingIsLost)
{
    ASSERT_EQ(ask("open"), "open");
    DriverWindow b = browse();
    const int row = rowOf(b, "A002");
    ASSERT_GT(row, 0);
    b.pickRow("?Browse:1", row);
    b.press("?Change");
    ASSERT_TRUE(user.hasWindow("Changing an Asset"));
    DriverWindow form = user.window("Changing an Asset");
    EXPECT_EQ(form.read("?ASS:DESC"), "Loader");

    ASSERT_EQ(ask("rename A002"), "saved");
    EXPECT_EQ(stored("A002"), "Loader, rebuilt||1");

    form.type("?ASS:REFERENCE", "TAG-77");
    form.press("?OK");
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_EQ(user.message().caption, "Update Operation Error");
    EXPECT_EQ(user.message().text, "This record was changed by another station.");
    user.answer(Button::OK);
    ASSERT_TRUE(user.hasWindow("Changing an Asset")) << "the form stays open";
    EXPECT_EQ(form.read("?ASS:DESC"), "Loader, rebuilt") << "the other station's values are shown";
    EXPECT_EQ(form.read("?ASS:REFERENCE"), "");
    EXPECT_EQ(stored("A002"), "Loader, rebuilt||1") << "the refused save wrote nothing";

    form.type("?ASS:REFERENCE", "TAG-77");
    form.press("?OK");
    EXPECT_FALSE(user.messageWaiting());
    EXPECT_FALSE(user.hasWindow("Changing an Asset"));
    EXPECT_EQ(stored("A002"), "Loader, rebuilt|TAG-77|1");
    EXPECT_EQ(ask("A002"), "Loader, rebuilt|TAG-77|1") << "station 2 reads the same record";
    b.press("?Close");
}

// Station 1 holds an asset in its form while station 2 removes it, and
// another while station 2 sells all of it. Each refused save says what
// happened: nothing lands in the removed asset, and OK cannot put the sold
// asset back on hand.
TEST_F(TwoStations, ASaveOverAnotherStationsRemovalOrSaleSaysSoAndSavesNothingUnsound)
{
    ASSERT_EQ(ask("open"), "open");
    DriverWindow b = browse();
    const auto change = [&](const char* code) {
        const int row = rowOf(b, code);
        EXPECT_GT(row, 0) << code;
        b.pickRow("?Browse:1", row);
        b.press("?Change");
        DriverWindow form = user.window("Changing an Asset");
        form.type("?ASS:REFERENCE", "TAG-9");
        return form;
    };

    DriverWindow form = change("A003");
    ASSERT_EQ(ask("remove A003"), "removed");
    for (int ok = 0; ok < 2; ++ok) {
        form.press("?OK");
        ASSERT_TRUE(user.messageWaiting());
        EXPECT_EQ(user.message().text, "This record was removed by another station.");
        user.answer(Button::OK);
        ASSERT_TRUE(user.hasWindow("Changing an Asset")) << "the form stays with what was typed";
        EXPECT_EQ(form.read("?ASS:REFERENCE"), "TAG-9");
    }
    form.press("?Cancel");
    EXPECT_EQ(stored("A003"), "<none>") << "still removed";
    std::string deleted;
    withFiles([&] {
        model::AssetMaster().CLEAR();
        model::ASS().ASSETNO() = "A003";
        model::ASS().INDICATOR() = "D";
        model::AssetMaster().GET(model::AssetMaster().KEY("ASS:ASS_NO"));
        if (ERRORCODE() == 0) deleted = CLIP(model::ASS().REFERENCE().str()) + "|" + CLIP(model::ASS().DESC().str());
    });
    EXPECT_EQ(deleted, "|Forklift") << "the deleted record is unchanged";

    DriverWindow sold = change("A005");
    ASSERT_EQ(ask("sell A005 1"), "sold");
    sold.press("?OK");
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_EQ(user.message().text, "This record was changed by another station.");
    user.answer(Button::OK);
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_EQ(user.message().text, "All of this asset was sold or scrapped by another station: none of it is left "
                                   "on hand, so it can no longer be changed.");
    user.answer(Button::OK);
    EXPECT_FALSE(sold.enabled("?ASS:QTY"));
    EXPECT_FALSE(sold.enabled("?ASS:COST_PRICE"));
    sold.press("?OK");
    EXPECT_FALSE(user.messageWaiting());
    ASSERT_TRUE(user.hasWindow("Changing an Asset")) << "OK refused: nothing on hand";
    sold.press("?Cancel");
    EXPECT_EQ(stored("A005"), "Server||0");
    EXPECT_EQ(ask("A002"), "Loader||1") << "station 2 still answers";
    b.press("?Close");
}

// Station 2 posts a sale while station 1's book value report is part-way
// through its assets (A001 and A002 printed): first part of an asset the
// report has passed, then the whole of one it has not reached. Each time
// the printed report is the register before the sale or after it, line for
// line, never a mix.
TEST_F(TwoStations, AReportRunningWhileASaleIsPostedShowsOneStateOfTheRegister)
{
    // Worked by hand: cost, 20% a year straight line from July, six months
    // to December. A van of A001 sold in November carries four months
    // (periods 1 to 4) of its 200.00 a month into the year's depreciation
    // but not into the accumulated; an asset sold whole holds nothing, but
    // its four months of 40.00 (160.00) stay in the year's depreciation.
    struct Sale {
        const char* step;
        const char* code;
        const char* storedAfter;
        const char* totalsAfter;
    };
    const Sale sales[] = {
        {"sell A001 1", "A001", "Delivery vans||2",
         "COMPANY TOTALS 9 61,200.00 0.00 1,020.00 6,920.00 6,120.00 55,080.00"},
        {"sell A004 4", "A004", "Desks||0", "COMPANY TOTALS 5 58,800.00 0.00 980.00 6,840.00 5,880.00 52,920.00"},
    };
    std::vector<std::string> before = bookValueReport();
    ASSERT_EQ(companyLine(before), "COMPANY TOTALS 10 73,200.00 0.00 1,220.00 7,320.00 7,320.00 65,880.00")
        << joined(before);
    ASSERT_EQ(ask("open"), "open");
    long posted = 0;
    for (const Sale& sale : sales) {
        SCOPED_TRACE(sale.step);
        startBookValueReport();
        user.fireTimers();
        user.fireTimers();   // A001 and A002 printed as they stand
        ASSERT_TRUE(user.hasWindow("Generating Report"));
        ASSERT_EQ(ask(sale.step), "sold");
        const std::vector<std::string> during = finishReport();

        EXPECT_EQ(salesCount(), ++posted);
        EXPECT_EQ(stored(sale.code), sale.storedAfter);
        const std::vector<std::string> after = bookValueReport();
        ASSERT_EQ(companyLine(after), sale.totalsAfter) << joined(after);
        EXPECT_TRUE(companyLine(during) == companyLine(before) || companyLine(during) == sale.totalsAfter)
            << joined(during);
        EXPECT_TRUE(during == before || during == after) << "during:\n"
                                                         << joined(during) << "before:\n"
                                                         << joined(before) << "after:\n"
                                                         << joined(after);
        before = after;
    }
}

// An action that needs a file to itself, while station 2 has the file open,
// is refused with the file manager's message and changes nothing; once
// station 2 lets the file go, the same action runs.
TEST_F(TwoStations, PackingAFileAnotherStationHasOpenIsRefused)
{
    ASSERT_EQ(ask("open"), "open");
    ASSERT_EQ(ask("browse"), "browsing");
    const fs::path assets = fs::path(home.file("reg")) / "ASS_MAST.DAT";
    ASSERT_TRUE(fs::exists(assets));
    const std::string bytes = testsupport::readBytes(assets);

    frame().menu("?FileManagement");
    ASSERT_TRUE(user.hasWindow("File Manager 2"));
    DriverWindow manager = user.window("File Manager 2");
    const auto rows = manager.rows("?ListQueue");
    int row = 0;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].find("|AssetMaster|") != std::string::npos) row = static_cast<int>(i) + 1;
    ASSERT_GT(row, 0);
    const auto pack = [&] {
        manager.pickRow("?ListQueue", row);
        manager.press("?Pack");
        std::string said;
        for (int i = 0; i < 100 && (user.hasWindow("Progress...") || user.messageWaiting()); ++i) {
            if (user.messageWaiting()) said += answerMessage();
            else user.fireTimers();
        }
        EXPECT_FALSE(user.hasWindow("Progress..."));
        return said;
    };

    const std::string refused = pack();
    EXPECT_EQ(refused.rfind("File Access Error: This option requires exclusive file access.", 0), 0u) << refused;
    EXPECT_NE(refused.find("Please ensure no other users are in the system."), std::string::npos) << refused;
    EXPECT_EQ(testsupport::readBytes(assets), bytes) << "the file is untouched";
    EXPECT_EQ(stored("A002"), "Loader||1");

    ASSERT_EQ(ask("close browse"), "closed");
    EXPECT_EQ(pack(), "") << "with the file free the pack runs";
    manager.press("?Done");
    EXPECT_EQ(stored("A002"), "Loader||1");
    EXPECT_EQ(ask("A002"), "Loader||1");
}

// The year end empties the year's sales, so it needs the sales file to
// itself: while station 2 shows its sales browse the roll-over is refused
// with its message and the year, the sale and the asset stay as they were;
// with the browse closed the same year end runs.
TEST_F(TwoStations, AYearEndWhileAnotherStationShowsItsSalesIsRefused)
{
    ASSERT_EQ(ask("open"), "open");
    ASSERT_EQ(ask("sell A001 1"), "sold");
    ASSERT_EQ(ask("sales browse"), "browsing sales");

    const DayNumber today = DATE(7, 2, 2024);   // the year to 30 June 2024 has ended
    setTestClock(today, 0);
    model::Cur_Date = today;
    model::GLO_LastBackupDate = today;
    const auto yearEndRun = [&] {
        frame().menu("?YearEnd");
        EXPECT_TRUE(user.hasWindow("Year end process ..."));
        if (!user.hasWindow("Year end process ...")) return std::string("<no wizard>");
        DriverWindow wizard = user.window("Year end process ...");
        wizard.press("?NextButton");   // the year end has passed: straight to the last page
        wizard.press("?Ok");
        std::string said;
        for (int i = 0; i < 1000 && said.empty() && user.hasWindow("Processing Records"); ++i) {
            if (user.messageWaiting()) said = answerMessage();
            else user.fireTimers();
        }
        if (said.empty()) said = answerMessage();
        user.run();
        if (user.hasWindow("Year end process ...")) user.window("Year end process ...").press("?Cancel");
        return said;
    };

    EXPECT_EQ(yearEndRun(), "ADMINISTRATOR: The year end was not run: Sales is in use by another station or "
                            "window.|Nothing was changed. Run it again when the file is free.");
    EXPECT_EQ(yearEnd(), DATE(6, 30, 2024));
    EXPECT_EQ(salesCount(), 1);
    EXPECT_EQ(stored("A001"), "Delivery vans||2");

    ASSERT_EQ(ask("close sales"), "closed");
    EXPECT_EQ(yearEndRun(), "ADMINISTRATOR: Year End Processing Complete !");
    EXPECT_EQ(yearEnd(), DATE(6, 30, 2025));
    EXPECT_EQ(salesCount(), 0);
    EXPECT_EQ(stored("A001"), "Delivery vans||2");
}

}  // namespace
