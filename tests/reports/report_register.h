// A register of the report files in a scratch directory, open on a
// headless runtime with a driver acting as the user: code tables, assets,
// sales and transfers made in a few lines.
#pragma once

#include "data/data_file_open.h"
#include "data/file_use.h"
#include "model/asset_master.h"
#include "model/code_tables.h"
#include "model/control.h"
#include "model/globals.h"
#include "model/movements.h"
#include "model/record_buffer.h"
#include "model/register_settings.h"
#include "model/write_offs.h"
#include "platform/values/dates.h"
#include "platform/values/errors.h"
#include "platform/windows/headless_driver.h"
#include "platform/windows/message_box.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace reports_test {

using namespace platform;
namespace fs = std::filesystem;

// Dereferences the parse result directly, so every text passed in must be a valid decimal such as
// "1000.00".
inline Decimal D(const char* text) { return *Decimal::parse(text); }

// One asset as the tests give it; the rest of the record is blank.
struct AssetSpec {
    std::string number{};
    std::string subCode{};
    // A single blank; the valuation register uses "T" for the copy left behind by a transfer and
    // "D" for a deleted asset.
    std::string indicator = " ";
    int group = 1, costCentre = 1, department = 1;
    // Amounts are kept as text and parsed with D only when asset() fills the record.
    const char* cost = "1000.00";
    const char* priorYear = "0";
    const char* residual = "0";
    int quantity = 1;
    // The valuation register sets this to the period of the asset's transfer, for example 4 for
    // 1005.
    int transfer = 0;
    std::string salInd = " ";
    DayNumber bought = 0, depStart = 0;
    int method = 1;
    const char* rate = "20.00";
    const char* monthly = "10.00";   // every DEPREC[i]
    // Left empty, asset() writes "Asset " followed by the number and sub-code, so "1009" with "01"
    // becomes "Asset 100901".
    std::string desc = "";
};

// Members are built in declaration order: runtime is made from display, and user from runtime and
// display, so these three lines must keep their order.
struct ReportRegister : ::testing::Test {
    fs::path dir;
    // Holds one FileUse for each model file, added in openRegister and cleared on the runtime
    // thread in TearDown.
    std::vector<data::FileUse> uses;
    HeadlessDisplay display;
    Runtime runtime{display};
    Driver user{runtime, display};

    // Runs code on the runtime thread and lets the driver work until it is idle. A message box
    // still waiting fails the test and is answered with its first button, so it does not block the
    // calls that follow.
    void onThread(std::function<void()> code)
    {
        runtime.START(std::move(code));
        user.run();
        if (user.messageWaiting()) {
            ADD_FAILURE() << "unexpected message: " << user.message().caption << ": " << user.message().text;
            user.answer(user.message().buttonValues().front());
        }
    }

    // Files are paired by index with the names in openRegister, so the two lists must stay in the
    // same order.
    static std::vector<KeyedFile*> files()
    {
        return {&model::AssetMaster(), &model::Control(), &model::CostCentre(), &model::Department(),
                &model::Group(), &model::Sales(), &model::Transfer(), &model::Variation(),
                &model::TaxVariation(), &model::Defaults()};
    }

    void SetUp() override
    {
        // A do-nothing upgrade function is set before any file is opened, and TearDown resets it
        // to nullptr.
        data::setUpgradeFileFunction([](KeyedFile&) {});
        onThread([this] { openRegister(); });
    }

    void openRegister()
    {
        // The process id and the test name keep parallel processes and different tests out of each
        // other's files; remove_all clears anything left by an earlier run.
        dir = fs::temp_directory_path() /
              ("tarvel-reports-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        const char* names[] = {"ASS_MAST.DAT", "CNTRL.DAT",    "COSTCNTR.DAT", "DEPTMENT.DAT", "GROUPS.DAT",
                               "SALES.DAT",    "TRANSFER.DAT", "VAR_WRIT.DAT", "TXVAR_WR.DAT", "DEFAULTS.DAT"};
        std::size_t i = 0;
        for (KeyedFile* f : files()) {
            // The model files persist across tests, so each one is closed and its open count reset
            // before it is pointed at this test's directory.
            if (f->isOpen()) f->CLOSE();
            data::FileOpenCount(*f) = 0;
            f->setName((dir / names[i++]).string());
            uses.emplace_back(*f);
        }
        // Every test starts with one Control record, whose year end is 28 February 2026. A test
        // that deletes it gets a register without settings.
        model::Control().CLEAR();
        model::CNT().COY_NAME() = "Tarvel Test Company";
        model::CNT().YEAR_END() = DATE(2, 28, 2026);
        model::Control().ADD();
        EXPECT_EQ(ERRORCODE(), 0) << ERROR();
    }

    void TearDown() override
    {
        // Uses are dropped on the runtime thread before the upgrade hook is reset and the
        // directory is removed.
        onThread([this] { uses.clear(); });
        data::setUpgradeFileFunction(nullptr);
        fs::remove_all(dir);
    }

    // A procedure started on a thread of its own as Main starts one; its
    // GLO_Response is kept in response when it returns.
    int response = -1;
    // Unlike onThread, this does not check for a waiting message. response keeps -1 until the
    // procedure returns, so it stays -1 while the procedure is still waiting on a window.
    void start(std::function<void()> procedure)
    {
        // procedure is captured by value because the runtime runs it after start has returned.
        runtime.START([this, procedure] {
            procedure();
            response = model::GLO_Response;
        });
        user.run();
    }

    // A stored Defaults record's sort codes, sub-asset totals and detail.
    std::string storedSorts(int number)
    {
        // The result joins the three sort codes and the two flags, for example SORT1 3, SORT2 0,
        // SORT3 0, "N" and "d" give "300Nd".
        std::string sorts;
        onThread([&] {
            model::Defaults().CLEAR();
            model::DEF().REP_NO() = number;
            model::Defaults().GET(model::Defaults().KEY("DEF:REP_KEY"));
            ASSERT_EQ(ERRORCODE(), 0);
            sorts = std::to_string(model::DEF().SORT1()) + std::to_string(model::DEF().SORT2()) +
                    std::to_string(model::DEF().SORT3()) + model::DEF().SUB_TOT().str() + model::DEF().DET_SUM().str();
        });
        return sorts;
    }

    // Another station renames the first record of a code table (a code,
    // then a 25-character description) on its own connection to the file.
    static void renamedElsewhere(KeyedFile& table, const FileDeclaration& declaration, const char* desc)
    {
        // A second KeyedFile on the same file name, opened shared, so the change arrives through a
        // connection other than the model's own.
        KeyedFile other(declaration);
        other.setName(table.NAME());
        other.OPEN(AccessMode::Shared);
        ASSERT_EQ(ERRORCODE(), 0) << ERROR();
        // SET followed by NEXT reads the first record in the file's order.
        other.SET();
        other.NEXT();
        ASSERT_EQ(ERRORCODE(), 0) << ERROR();
        std::string text = desc;
        // resize pads a short text with blanks and cuts a long one to 25 characters. replace then
        // writes those 25 characters from offset 2, just after the code.
        text.resize(25, ' ');
        other.record().replace(2, 25, text);
        other.PUT();
        ASSERT_EQ(ERRORCODE(), 0) << ERROR();
        other.CLOSE();
    }

    // EXPECT rather than ASSERT, so a failed add is reported but the setup goes on.
    static void add(KeyedFile& f)
    {
        f.ADD();
        EXPECT_EQ(ERRORCODE(), 0) << ERROR();
    }

    static void group(int code, const char* desc)
    {
        // CLEAR first, so no field of the previous record carries over into the new one.
        model::Group().CLEAR();
        model::GRP().GRP_CODE() = code;
        model::GRP().GRP_DESC() = desc;
        add(model::Group());
    }
    static void costCentre(int code, const char* desc)
    {
        model::CostCentre().CLEAR();
        model::COS().CC_CODE() = code;
        model::COS().CC_DESC() = desc;
        add(model::CostCentre());
    }
    static void department(int code, const char* desc)
    {
        model::Department().CLEAR();
        model::DEP().DP_CODE() = code;
        model::DEP().DP_DESC() = desc;
        add(model::Department());
    }

    // extra, when given, sets more of the record before it is added.
    static void asset(const AssetSpec& s, const std::function<void()>& extra = {})
    {
        model::AssetMaster().CLEAR();
        auto a = model::ASS();
        a.ASSETNO() = s.number;
        a.SUBCODE() = s.subCode;
        a.INDICATOR() = s.indicator;
        a.GROUP() = s.group;
        a.COSTCNTRNO() = s.costCentre;
        a.DEPTNO() = s.department;
        a.COST_PRICE() = D(s.cost);
        a.PR_YR_DEPR() = D(s.priorYear);
        a.RES_VALUE() = D(s.residual);
        a.QTY() = Decimal(s.quantity);
        a.TRANSFER() = s.transfer;
        a.SAL_IND() = s.salInd;
        a.BUYDATE() = s.bought;
        a.DEPBEGDT() = s.depStart;
        a.DEP_TYPE() = s.method;
        a.DEP_RATE() = D(s.rate);
        a.DESC() = s.desc.empty() ? "Asset " + s.number + s.subCode : s.desc;
        // The same monthly depreciation goes into all twelve periods.
        for (int p = 1; p <= 12; ++p) a.DEPREC(p) = D(s.monthly);
        // extra runs after every spec field is set, so it can override any of them before the add.
        if (extra) extra();
        add(model::AssetMaster());
    }

    static void transfer(const std::string& number, int period, int time, int fromCc, int toCc, int fromDep = 1,
                         int toDep = 1)
    {
        model::Transfer().CLEAR();
        auto t = model::TRN();
        t.ASSETNO() = number;
        t.PERIOD() = period;
        t.TIME() = time;
        t.FROM_CC() = fromCc;
        t.TO_CC() = toCc;
        t.FROM_DEP() = fromDep;
        t.TO_DEP() = toDep;
        add(model::Transfer());
    }

    // A disposal of qty parts costing cost, with depreciation monthly for
    // periods 1 to period.
    static void sale(const std::string& number, int period, DayNumber date, int qty, const char* cost,
                     const char* monthly, const char* priorYear = "0")
    {
        model::Sales().CLEAR();
        auto s = model::SAL();
        s.ASSETNO() = number;
        s.PERIOD() = period;
        s.DATE() = date;
        s.QTY() = Decimal(qty);
        s.COST_PRICE() = D(cost);
        s.PR_YR_DEPR() = D(priorYear);
        // Only periods 1 to period are filled; later periods keep what CLEAR left. For example,
        // period 3 with "5.00" sets DEPREC(1) to DEPREC(3).
        for (int p = 1; p <= period; ++p) s.DEPREC(p) = D(monthly);
        add(model::Sales());
    }
};

}  // namespace reports_test
