// The year end with another station on the site, through both stations'
// menus: station 2 (a forked child, logged in as a clerk) has the register
// open, opens it while the roll-over runs, or stands at another register's
// password window with it open. A year end or short year end
// that another station's open register refuses changes nothing: no tick is
// cleared, nothing recalculated, no file made or brought up to date, every
// file byte for byte as it was; one that a
// station opening the register meets at its commit is rolled back whole.
#include "data/file_use.h"
#include "engine/calc_dep.h"
#include "model/asset_master.h"
#include "model/code_tables.h"
#include "model/control.h"
#include "model/file_table.h"
#include "model/movements.h"
#include "model/record_buffer.h"
#include "platform/values/dates.h"
#include "platform/values/picture.h"
#include "platform/values/time_slice.h"
#include "tests/support/year_asset.h"
#include "tests/support/logged_in_stations.h"
#include "ui/unsaved_changes.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace platform;

namespace {

struct YearEndUnderAStation : testsupport::LoggedInStations {
    YearEndUnderAStation() : LoggedInStations("tarvel-year-end-stations", "30/06/2024") {}

    static constexpr int Assets = 10;
    const DayNumber today = DATE(7, 2, 2024);   // the year to 30 June 2024 has ended

    void SetUp() override
    {
        LoggedInStations::SetUp();
        // One record a timer event: the test sees the runs between them.
        TimeSlice::setFixedSteps(1);
        openWalk();
        ASSERT_EQ(model::GLO_RegisterName, "WALK");
        seed();
        setTestClock(today, 0);
        model::Cur_Date = today;
        model::GLO_LastBackupDate = today;
    }
    void TearDown() override
    {
        TimeSlice::setFixedSteps(0);
        setTestClock(0, 0);
        LoggedInStations::TearDown();
    }

    // Two cost centres and departments, and assets bought in the year.
    void seed()
    {
        onThread([] {
            data::FileUse centres(model::CostCentre()), departments(model::Department()),
                assets(model::AssetMaster());
            for (int i = 1; i <= 2; ++i) {
                model::CostCentre().CLEAR();
                model::COS().CC_CODE() = i;
                model::COS().CC_DESC() = i == 1 ? "Head office" : "Depot";
                model::CostCentre().ADD();
                model::Department().CLEAR();
                model::DEP().DP_CODE() = i;
                model::DEP().DP_DESC() = i == 1 ? "Sales" : "Works";
                model::Department().ADD();
            }
            for (int i = 0; i < Assets; ++i) {
                testsupport::addYearAsset("W" + std::to_string(100 + i));
            }
        });
    }

    // Station 2's transfer wizard with the first asset ticked (the tick is
    // stored in the asset), and the wizard given up again.
    std::string moreSteps(const std::string& step) override
    {
        if (step == "tick") {
            frame().menu("?BrowseTransfers");
            if (!user.hasWindow("Browse Transfers")) return "no browse";
            user.window("Browse Transfers").press("?AddWizard");
            if (!user.hasWindow("Transfer an Asset/s")) return "no wizard";
            auto wizard = user.window("Transfer an Asset/s");
            wizard.press("?NextButton");
            wizard.pickRow("?Loc:FrmDept", 1);
            wizard.pickRow("?Loc:FrmCc", 1);
            wizard.pickRow("?Loc:ToDept", 2);
            wizard.pickRow("?Loc:ToCc", 2);
            wizard.press("?NextButton");
            wizard.press("?SelectMultiple");
            if (!user.hasWindow("Select Asset/s ...")) return "no ticking list";
            auto list = user.window("Select Asset/s ...");
            list.pickRow("?Browse:1", 1);
            list.press("?Select");
            return user.hasWindow("Select Asset/s ...") ? "list still open" : "ticked";
        }
        if (step == "give up transfer") {
            user.window("Transfer an Asset/s").press("?Cancel");
            while (user.messageWaiting()) user.answer(user.message().buttonValues().front());
            user.window("Browse Transfers").press("?Close");
            user.run();
            return user.hasWindow("Browse Transfers") ? "still open" : "given up";
        }
        // A program of the site that has the asset file open (a file
        // manager, say) without having the register open.
        if (step == "hold assets") {
            model::AssetMaster().setName(dataDirectory() + "/WALK/ASS_MAST.DAT");
            model::AssetMaster().OPEN(AccessMode::Shared);
            return ERRORCODE() == 0 ? "held" : "not held: " + ERROR();
        }
        if (step == "let go") {
            model::AssetMaster().CLOSE();
            return "let go";
        }
        // The year end through the menu, from Finish through the closing
        // year's recalculation and the roll-over, into the new year's
        // recalculation: one batch of it done, the rest to come.
        if (step == "roll into the new year's recalculation") {
            TimeSlice::setFixedSteps(1);
            setTestClock(today, 0);
            model::Cur_Date = today;
            model::GLO_LastBackupDate = today;
            frame().menu("?YearEnd");
            if (!user.hasWindow("Year end process ...")) return "no wizard";
            auto wizard = user.window("Year end process ...");
            wizard.press("?NextButton");
            wizard.press("?Ok");
            user.run();
            const auto text = [this] { return user.window("Processing Records").read("?ProgressUserString"); };
            bool rolled = false;
            // Through the roll-over and the pack that follows it.
            for (int i = 0; i < 1000 && user.hasWindow("Processing Records") && !user.messageWaiting(); ++i) {
                if (text() == "Processing Year End") rolled = true;
                else if (rolled && text() != "Packing the asset file") break;
                user.fireTimers();
            }
            if (!rolled || !user.hasWindow("Processing Records") || user.messageWaiting()) return "not recalculating";
            user.fireTimers();
            return text() == "Recalculating Depreciation Values" ? "recalculating" : "not recalculating";
        }
        // WALK opened through the menu: what its open told ("" for nothing).
        if (step == "open told") {
            const std::string told = openWalkTold();
            return told.empty() ? "nothing" : told;
        }
        // Tools > Recalculate Depreciation through the menu, one batch of it
        // done; then the rest of it, to its word.
        if (step == "recalculate a batch") {
            TimeSlice::setFixedSteps(1);
            frame().activate();
            if (!frame().enabled("?RecalculateDepreciation")) return "not offered";
            frame().menu("?RecalculateDepreciation");
            if (!user.hasWindow("Processing Records")) return "no progress window";
            user.fireTimers();
            if (user.messageWaiting()) return "told: " + user.message().text;
            return user.hasWindow("Processing Records") ? "recalculating" : "ended";
        }
        if (step == "recalculate the rest") return runToItsMessage();
        return LoggedInStations::moreSteps(step);
    }

    // Setup > Year End from Main's menu to Finish (the year has ended:
    // straight to the last page).
    void finishYearEnd()
    {
        frame().menu("?YearEnd");
        ASSERT_TRUE(user.hasWindow("Year end process ...")) << ::testing::PrintToString(user.titles());
        auto wizard = user.window("Year end process ...");
        wizard.press("?NextButton");
        wizard.press("?Ok");
        user.run();
    }
    // Ticks the progress windows until a message waits; answers it.
    std::string runToItsMessage()
    {
        for (int i = 0; i < 1000 && !user.messageWaiting() && user.hasWindow("Processing Records"); ++i)
            user.fireTimers();
        user.run();
        const std::string said = answer(Button::OK);
        user.run();
        return said;
    }
    // The refusal of `run` ("The year end", "The short year end") naming who.
    std::string refusedFor(const std::string& who, const std::string& run = "The year end") const
    {
        return run + " was not run: the register is open at another station: " + who +
               ".|Nothing was changed. Run it again once the register is closed there.";
    }
    // What a transaction keeps beside the files: its anchor, the lock files
    // and journals.
    static bool transactionsOwn(const std::string& name)
    {
        return name == ".tarvel.anchor" || name.ends_with(".lck") || name.ends_with("-journal");
    }
    // Only the anchor, which any run's transaction makes: a lock file made
    // counts as a file made.
    static bool anchorOnly(const std::string& name) { return name == ".tarvel.anchor"; }
    // The names of the files of a register (WALK unless named) whose bytes
    // differ from `before`'s, or that came or went, those `leftOut` names
    // aside.
    std::vector<std::string> changedSince(const std::map<std::string, std::string>& before,
                                          bool (*leftOut)(const std::string&) = transactionsOwn,
                                          const std::string& code = "WALK")
    {
        const auto now = registerFiles(code);
        std::vector<std::string> changed;
        for (const auto& [name, bytes] : now)
            if (!leftOut(name) && (!before.count(name) || before.at(name) != bytes)) changed.push_back(name);
        for (const auto& [name, bytes] : before)
            if (!leftOut(name) && !now.count(name)) changed.push_back(name + " (gone)");
        return changed;
    }
    // The register's plain file `name` as an earlier build left it: its
    // removal trigger in the earlier text, which the first open for writing
    // replaces (the file's one upgrade). False when it has no such trigger.
    bool asAnEarlierBuildLeftIt(const std::string& name)
    {
        const std::string path = dataDirectory() + "/WALK/" + name;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            return false;
        }
        std::string table;
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "SELECT tbl_name FROM sqlite_master WHERE type = 'trigger' AND name LIKE '%_gone'", -1,
                           &s, nullptr);
        if (s && sqlite3_step(s) == SQLITE_ROW) table = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        sqlite3_finalize(s);
        const std::string earlier = "DROP TRIGGER " + table + "_gone; CREATE TRIGGER " + table +
                                    "_gone AFTER DELETE ON " + table +
                                    " BEGIN UPDATE tarvel_ids SET last = OLD.id WHERE tbl = '' AND last < OLD.id; END";
        const bool done = !table.empty() && sqlite3_exec(db, earlier.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(db);
        return done;
    }
    // Setup > Short Year End from Main's menu to Finish, closing the year
    // on `date`.
    void finishShortYearEnd(const std::string& date)
    {
        frame().menu("?ShortYearEnd");
        ASSERT_TRUE(user.hasWindow("Short Year end process ...")) << ::testing::PrintToString(user.titles());
        auto wizard = user.window("Short Year end process ...");
        wizard.press("?NextButton");
        wizard.type("?YE_DATE", date);
        wizard.press("?NextButton");
        ASSERT_FALSE(user.messageWaiting()) << user.message().text;
        wizard.press("?Ok");
        user.run();
    }
    // WALK opened through the menu; the text of the box its open tells
    // (answered), "" when none.
    std::string openWalkTold()
    {
        frame().menu("?OpenAssetRegister");
        auto browse = user.window("Open an Asset Register");
        browse.pickRow("?Browse:1", 2);
        browse.press("?Select");
        user.window("Security").press("?OkButton");
        user.run();
        if (!user.messageWaiting()) return {};
        const std::string told = user.message().text;
        user.answer(Button::OK);
        user.run();
        return told;
    }
    // What an open is told while `who` still recalculates the new year.
    static std::string underWayAt(const std::string& who)
    {
        return "The year end into the year ending 30/06/2025 is stored, and the new year's depreciation is still "
               "being recalculated by " +
               who + ".|Until it ends, the new year's depreciation figures may be incomplete.";
    }
    // The new year's depreciation of the asset `code` in its last period.
    Decimal lastPeriod(const std::string& code)
    {
        Decimal amount;
        onThread([&] {
            data::FileUse assets(model::AssetMaster());
            model::AssetMaster().CLEAR();
            model::ASS().ASSETNO() = code;
            model::ASS().INDICATOR() = " ";
            model::AssetMaster().GET(model::AssetMaster().KEY("ASS:ASS_NO"));
            EXPECT_EQ(ERRORCODE(), 0) << code;
            amount = model::ASS().DEPREC(12);
        });
        return amount;
    }
    std::string storedYearEnd()
    {
        std::string text;
        onThread([&] {
            data::FileUse control(model::Control());
            model::Control().SET();
            model::Control().NEXT();
            text = FORMAT(static_cast<long long>(model::CNT().YEAR_END()), "@D6");
        });
        return text;
    }
};

TEST_F(YearEndUnderAStation, RefusedForAStationTickingATransferAndEveryFileStaysAsItWas)
{
    ASSERT_EQ(ask("login " + std::to_string(clerk)), "in");
    ASSERT_EQ(ask("open"), "open");
    ASSERT_EQ(ask("tick"), "ticked");
    const auto before = registerFiles();
    ASSERT_TRUE(before.count("ASS_MAST.DAT"));

    finishYearEnd();
    EXPECT_EQ(runToItsMessage(), refusedFor(clerkAtStation()));
    EXPECT_FALSE(user.hasWindow("Processing Records")) << "nothing recalculated";
    EXPECT_EQ(changedSince(before), std::vector<std::string>{}) << "the tick kept, nothing recalculated or rolled";
    EXPECT_EQ(storedYearEnd(), "30/06/2024");

    ASSERT_EQ(ask("give up transfer"), "given up");
}

// A refused year end makes and changes nothing, not even what opening a
// file for writing would: no movement file or lock file made where there
// was none, no file given the current structure. The wizard's own checks of
// the short year end's date read the movement files as they are.
TEST_F(YearEndUnderAStation, AShortYearEndRefusedForAStationIdleOnMainMakesAndChangesNoFile)
{
    ASSERT_EQ(ask("login " + std::to_string(clerk)), "in");
    ASSERT_EQ(ask("open"), "open");
    const auto before = registerFiles();
    ASSERT_FALSE(before.count("SALES.DAT")) << "no sale or transfer was ever made";
    ASSERT_FALSE(before.count("TRANSFER.DAT"));

    finishShortYearEnd("31/12/2023");
    EXPECT_EQ(runToItsMessage(), refusedFor(clerkAtStation(), "The short year end"));
    EXPECT_EQ(changedSince(before, anchorOnly), std::vector<std::string>{});
    EXPECT_EQ(storedYearEnd(), "30/06/2024");
}

// On a register an earlier build made, the files the run opens for writing
// would be upgraded by that open: a refusal, of either run, comes first and
// leaves them as the earlier build left them.
TEST_F(YearEndUnderAStation, ARefusalLeavesTheFilesOfAnEarlierBuildAsTheyWere)
{
    onThread([] { data::FileUse sales(model::Sales()), transfers(model::Transfer()); });
    for (const char* label : {"Variation", "TaxVariation", "TaxOverides", "Sales", "Transfer"}) {
        const model::FileEntry* entry = model::findFile(label);
        ASSERT_TRUE(entry);
        ASSERT_FALSE(entry->file().isOpen()) << label << " is open here";
        EXPECT_TRUE(asAnEarlierBuildLeftIt(std::string(entry->diskName))) << label;
    }
    ASSERT_EQ(ask("login " + std::to_string(clerk)), "in");
    ASSERT_EQ(ask("open"), "open");
    const auto before = registerFiles();
    for (const bool isShort : {false, true}) {
        SCOPED_TRACE(isShort ? "short year end" : "year end");
        if (isShort) finishShortYearEnd("31/12/2023");
        else finishYearEnd();
        EXPECT_EQ(runToItsMessage(), refusedFor(clerkAtStation(), isShort ? "The short year end" : "The year end"));
        EXPECT_EQ(changedSince(before, anchorOnly), std::vector<std::string>{});
    }
}

TEST_F(YearEndUnderAStation, AStationOpeningTheRegisterDuringTheRollOverMakesItRollBackNamingIt)
{
    ASSERT_EQ(ask("login " + std::to_string(clerk)), "in");
    const auto before = registerFiles();

    finishYearEnd();
    // Through the recalculation into the roll-over, a few assets rolled.
    for (int i = 0; i < 100 && user.hasWindow("Processing Records") &&
                    user.window("Processing Records").read("?ProgressUserString") != "Processing Year End";
         ++i)
        user.fireTimers();
    ASSERT_TRUE(user.hasWindow("Processing Records"));
    user.fireTimers();
    ASSERT_TRUE(user.hasWindow("Processing Records")) << "still rolling";

    ASSERT_EQ(ask("open"), "open") << "the old year is read meanwhile";
    EXPECT_EQ(runToItsMessage(), refusedFor(clerkAtStation()));
    EXPECT_EQ(storedYearEnd(), "30/06/2024");
    EXPECT_EQ(changedSince(before), std::vector<std::string>{}) << "rolled back whole";

    // With the register closed there, the same year end runs.
    ASSERT_EQ(ask("close"), "closed");
    finishYearEnd();
    EXPECT_EQ(runToItsMessage(), "Year End Processing Complete !");
    EXPECT_EQ(storedYearEnd(), "30/06/2025");
}

// A station killed after its year end committed, while it recalculates the
// new year: the register is in its new year with the period figures of the
// assets not yet reached at zero. Any station's next open tells it, and
// what to run; Tools > Recalculate Depreciation run whole ends the telling.
// While the year end's station still recalculates, an open says so.
TEST_F(YearEndUnderAStation, ANewYearWhoseRecalculationDidNotEndIsToldAtTheNextOpen)
{
    onThread([] {
        data::FileUse assets(model::AssetMaster());
        for (int i = 0; i < 60; ++i) testsupport::addYearAsset("X" + std::to_string(100 + i));
    });
    frame().menu("?CloseAssetRegister");
    user.run();
    ASSERT_EQ(model::GLO_RegisterOpen, "N");
    ASSERT_EQ(ask("login " + std::to_string(clerk)), "in");
    ASSERT_EQ(ask("open"), "open");
    ASSERT_EQ(ask("roll into the new year's recalculation"), "recalculating");
    EXPECT_EQ(storedYearEnd(), "30/06/2025");

    EXPECT_EQ(openWalkTold(), underWayAt(clerkAtStation()));

    other->kill();
    const std::string due = "The year end into the year ending 30/06/2025 is stored, but the recalculation of the "
                            "new year did not end: the program stopped during it.|Until every asset is "
                            "recalculated, the new year's depreciation figures are missing or incomplete.|Run "
                            "Tools > Recalculate Depreciation.";
    EXPECT_EQ(openWalkTold(), due);
    EXPECT_EQ(lastPeriod("X159"), Decimal{}) << "not reached before the kill";
    EXPECT_EQ(openWalkTold(), due) << "told at every open until it is run";

    frame().menu("?RecalculateDepreciation");
    for (int i = 0; i < 100 && user.hasWindow("Processing Records") && !user.messageWaiting(); ++i)
        user.fireTimers();
    EXPECT_EQ(answer(Button::OK), "The depreciation of every asset is recalculated.");
    user.run();
    EXPECT_GT(lastPeriod("X159"), Decimal{});
    EXPECT_EQ(openWalkTold(), "");
}

// A new year whose recalculation was given up is due; Tools > Recalculate
// Depreciation at another station holds it while it runs: an open meanwhile
// names that station as the one recalculating (not a stop of the program),
// and once it has run whole nothing is told.
TEST_F(YearEndUnderAStation, ToolsRecalculateDepreciationElsewhereIsNamedByAnOpenWhileItRuns)
{
    // More assets than a batch of the recalculation.
    onThread([] {
        data::FileUse assets(model::AssetMaster());
        for (int i = 0; i < 60; ++i) testsupport::addYearAsset("X" + std::to_string(100 + i));
    });
    ASSERT_EQ(ask("login " + std::to_string(clerk)), "in");
    finishYearEnd();
    const auto text = [this] { return user.window("Processing Records").read("?ProgressUserString"); };
    bool rolled = false;
    for (int i = 0; i < 1000 && user.hasWindow("Processing Records") && !user.messageWaiting(); ++i) {
        if (text() == "Processing Year End") rolled = true;
        else if (rolled && text() == "Recalculating Depreciation Values") break;
        user.fireTimers();
    }
    ASSERT_TRUE(rolled && user.hasWindow("Processing Records") && text() == "Recalculating Depreciation Values");
    user.window("Processing Records").press("?ProgressCancel");
    EXPECT_EQ(answer(Button::OK).rfind("The year end is complete: the register is in its new year.|", 0), 0u);
    user.run();
    frame().menu("?CloseAssetRegister");
    user.run();
    // Told as what it was: cancelled, not a stop of the program.
    const std::string due = "The year end into the year ending 30/06/2025 is stored, but the recalculation of the "
                            "new year did not end: it was cancelled before it reached every asset.|Until every "
                            "asset is recalculated, the new year's depreciation figures are missing or "
                            "incomplete.|Run Tools > Recalculate Depreciation.";
    ASSERT_EQ(ask("open told"), due);

    ASSERT_EQ(ask("recalculate a batch"), "recalculating");
    EXPECT_EQ(openWalkTold(), underWayAt(clerkAtStation()));
    EXPECT_EQ(ask("recalculate the rest"), "The depreciation of every asset is recalculated.");
    EXPECT_EQ(openWalkTold(), "");
    EXPECT_FALSE(std::filesystem::exists(dataDirectory() + "/WALK/.tarvel.newyear"));
}

// A station switching registers has both in use at its password window:
// the one it has open (it works in its year until another open succeeds)
// and the one it opens. A year end, a short year end and a delete of
// either are refused naming it, and every file stays as it was; giving the
// password up leaves it in its register, whole.
TEST_F(YearEndUnderAStation, AStationAtAnotherRegistersPasswordWindowKeepsItsOwnFromARollOverAndADelete)
{
    createRegister("YARD", "Yard Ltd", "30/06/2024");
    ASSERT_EQ(model::GLO_RegisterName, "WALK") << "station 1 still in WALK";
    ASSERT_EQ(ask("login " + std::to_string(clerk)), "in");
    ASSERT_EQ(ask("open"), "open");
    ASSERT_EQ(ask("to password 3"), "asked") << "YARD's (demo, WALK, YARD)";
    const auto walk = registerFiles(), yard = registerFiles("YARD");
    ASSERT_TRUE(walk.count("ASS_MAST.DAT"));

    finishYearEnd();
    EXPECT_EQ(runToItsMessage(), refusedFor(clerkAtStation()));
    finishShortYearEnd("31/12/2023");
    EXPECT_EQ(runToItsMessage(), refusedFor(clerkAtStation(), "The short year end"));
    EXPECT_EQ(storedYearEnd(), "30/06/2024");
    for (const auto& [row, code] : {std::pair{2, "WALK"}, std::pair{3, "YARD"}}) {
        frame().menu("?DeleteAssetRegister");
        ASSERT_TRUE(user.hasWindow("Delete an Asset Register")) << ::testing::PrintToString(user.titles());
        auto browse = user.window("Delete an Asset Register");
        browse.pickRow("?Browse:1", row);
        browse.press("?Select");
        EXPECT_FALSE(user.hasWindow("Security")) << code << ": no password asked";
        EXPECT_EQ(answer(Button::OK), std::string("The asset register ") + code + " cannot be deleted: it is in use by " +
                                          clerkAtStation() + ".|Nothing was deleted.");
        user.run();
    }
    EXPECT_EQ(registerList(), (std::vector<std::string>{"WALK", "YARD", "demo"}));
    EXPECT_EQ(changedSince(walk, anchorOnly), std::vector<std::string>{});
    EXPECT_EQ(changedSince(yard, anchorOnly, "YARD"), std::vector<std::string>{});

    ASSERT_EQ(ask("give up"), "in WALK");
    EXPECT_EQ(ask("company"), "Walk Ltd") << "back in WALK, whole";
    EXPECT_EQ(security::registersOpenElsewhere(), std::vector<std::string>{clerkAtStation() + " (WALK)"});
    EXPECT_EQ(changedSince(walk, anchorOnly), std::vector<std::string>{});
    EXPECT_EQ(changedSince(yard, anchorOnly, "YARD"), std::vector<std::string>{});
}

// The year end is work under way from its checks to its end, between its
// windows too: while its pack is refused (another program has the asset
// file open) and that is told, the roll-over is stored and the new year's
// recalculation is still to come, so whatever would close the other
// windows names it.
TEST_F(YearEndUnderAStation, IsHeldBetweenItsWindowsWhileItsPackIsTold)
{
    ASSERT_EQ(ask("hold assets"), "held");
    finishYearEnd();
    for (int i = 0; i < 1000 && !user.messageWaiting() && user.hasWindow("Processing Records"); ++i)
        user.fireTimers();
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_NE(user.message().text.find("The year end is complete; the asset file was not packed."),
              std::string::npos)
        << user.message().text;
    EXPECT_FALSE(user.hasWindow("Processing Records"));
    EXPECT_EQ(ui::workHeld(), (std::vector<ui::WorkHeld>{{ui::HeldWork::UnderWay, "Processing Year End"}}));
    user.answer(Button::OK);
    ASSERT_EQ(ask("let go"), "let go");
    EXPECT_EQ(runToItsMessage(), "Year End Processing Complete !");
    EXPECT_TRUE(ui::workHeld().empty());
    EXPECT_EQ(storedYearEnd(), "30/06/2025");
}

}  // namespace
