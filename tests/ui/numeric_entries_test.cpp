// Every entry that edits a number, in every window that has one, typed
// over with letters through the headless driver: the entry refuses the text
// in the words a numeric picture uses, keeps the keyboard and the text, and
// none of the window's buttons that go on with what it shows (OK, Next,
// Finish, a page turn) goes on while the refusal stands: each tells it
// again instead. One table says how each window is reached and which of its
// buttons go on; the entries are found in the window itself, so an entry
// added to a listed window is tested without a change here. Cancel, Escape
// and the close box, on the other hand, go on at their first press after
// letters, telling nothing and saving nothing.
#include "data/file_use.h"
#include "model/asset_master.h"
#include "model/code_tables.h"
#include "model/control.h"
#include "model/globals.h"
#include "model/record_buffer.h"
#include "model/write_offs.h"
#include "platform/values/dates.h"
#include "platform/values/picture.h"
#include "platform/windows/message_box.h"
#include "register/group_defaults_wizard.h"
#include "register/method_forms.h"
#include "reports/export_window.h"
#include "reports/preview_dialogs.h"
#include "reports/report_options.h"
#include "reports/report_request.h"
#include "security/logged_in.h"
#include "security/security_files.h"
#include "security/sessions.h"
#include "security/user_windows.h"
#include "security/users.h"
#include "shell/register_operations.h"
#include "tests/support/classification_rows.h"
#include "tests/support/main_program.h"
#include "tests/support/main_reaches.h"
#include "ui/calendar.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace platform;

namespace {

constexpr const char* Area = "TARVEL | Main";
constexpr const char* Letters = "777xyz";

struct NumericEntries : testsupport::MainProgram {
    NumericEntries() : MainProgram("tarvel-numeric-entries") {}

    long app = 0;

    void SetUp() override
    {
        MainProgram::SetUp();
        // A security store with its first Supervisor logged in, for the
        // windows that keep users (made while the site is new).
        std::filesystem::create_directories(home.file("sec"));
        security::ds_SetPath(home.file("sec"), "", "", 0, 1, 1);
        security::ds_CreSec();
        app = security::ds_AppNumberFromName(Area);
        ASSERT_EQ(security::ds_InsertFirstUser(Area, "Bea", "Boss", "boss", 0), 0);
        std::vector<security::UserRowEx> users;
        security::ds_UsersEx(app, users);
        ASSERT_FALSE(users.empty());
        ASSERT_TRUE(security::completeLogin(app, users.front().number, 0));
        startWithScratchRegister("NUMBERS");
        // A year, a place for each table, two methods, one asset of three
        // items and a backup of today (the wizards that change a register
        // ask for one).
        onThread([] {
            data::FileUse control(model::Control()), assets(model::AssetMaster()), groups(model::Group()),
                centres(model::CostCentre()), departments(model::Department()), methods(model::Depreciation()),
                taxes(model::Tax());
            testsupport::addClassificationRows(1);
            testsupport::addMethodRows();
            model::Control().CLEAR();
            model::CNT().YEAR_END() = DATE(6, 30, 2024);
            model::CNT().COY_NAME() = "Numbers Ltd";
            model::CNT().TAX_RATE() = 28;
            model::Control().ADD();
            model::AssetMaster().CLEAR();
            auto ass = model::ASS();
            ass.ASSETNO() = "VAN01";
            ass.DESC() = "Delivery vans";
            ass.GROUP() = 1;
            ass.COSTCNTRNO() = 1;
            ass.DEPTNO() = 1;
            ass.QTY() = 3;
            ass.DEP_TYPE() = 1;
            ass.DEP_RATE() = 20;
            ass.TAX_TYPE() = 1;
            ass.TAX_RATE() = 25;
            ass.COST_PRICE() = 9000;
            ass.TAX_COST() = 9000;
            ass.BUYDATE() = DATE(9, 1, 2022);
            ass.DEPBEGDT() = DATE(9, 1, 2022);
            ass.TAXBEGDT() = DATE(9, 1, 2022);
            model::AssetMaster().ADD();
        });
        model::Cur_Date = DATE(12, 15, 2023);
        model::GLO_LastBackupDate = TODAY();
        frame().activate();
    }

};

// The sale wizard's disposal page, VAN01 picked.
void saleDisposal(NumericEntries& t)
{
    t.frame().menu("?BrowseSell");
    t.user.window("Browse Sales").press("?Insert");
    auto wizard = t.user.window("Sell / Scrap an Asset");
    wizard.press("?NextButton");
    t.user.window("Select ..").press("?Select");
    wizard.press("?NextButton");
}

// The transfer wizard's last page, VAN01 picked.
void transferDetails(NumericEntries& t)
{
    t.frame().menu("?BrowseTransfers");
    t.user.window("Browse Transfers").press("?AddWizard");
    auto wizard = t.user.window("Transfer an Asset/s");
    wizard.press("?NextButton");
    wizard.pickRow("?Loc:ToDept", 1);
    wizard.pickRow("?Loc:ToCc", 1);
    wizard.press("?NextButton");
    wizard.press("?SelectSingle");
    t.user.window("Select ..").press("?Select");
    wizard.press("?NextButton");
}

// An entry on a page of a sheet not shown: its tab clicked first.
void showPageOf(DriverWindow& w, int feq)
{
    if (w.window().visible(feq)) return;
    const Control& tab = *w.window().control(w.window().tabOf(feq));
    const Control& sheet = *w.window().control(tab.parent);
    const auto at = std::find(sheet.children.begin(), sheet.children.end(), tab.feq);
    w.pickTab("#" + std::to_string(sheet.feq), int(at - sheet.children.begin()) + 1);
}

// How the test reaches a window (on the page that holds its entries), its
// title, and its buttons that go on with what it shows.
struct Reach {
    std::string title;
    std::function<void(NumericEntries&)> open;
    std::vector<std::string> goOn;
};

std::vector<Reach> reaches()
{
    using T = NumericEntries;
    using testsupport::fromBrowse;
    const auto menu = testsupport::menuItem;
    const auto method = testsupport::methodForm;
    const auto started = [](std::function<void()> procedure) {
        return [procedure](T& t) { t.startWith(0, procedure); };
    };
    // The group defaults wizard with the group chosen, `pages` pages past it.
    const auto groupDefaults = [](int pages) {
        return [pages](T& t) {
            t.frame().menu("?GroupDefaults");
            auto wizard = t.user.window("Reset Group defaults process ...");
            wizard.press("?NextButton");
            wizard.press("?GroupSelect");
            t.user.window("Select a Group").press("?Select");
            for (int i = 0; i < pages; ++i) wizard.press("?NextButton");
        };
    };
    const auto shortYearEndDates = [](T& t) {
        t.frame().menu("?ShortYearEnd");
        t.user.window("Short Year end process ...").press("?NextButton");
    };
    const auto security = [](int (*window)(long, int)) {
        return [window](T& t) {
            const long app = t.app;
            t.onThread([window, app] { window(app, security::Request::Insert); });
        };
    };
    const std::vector<std::string> ok{"?OK"}, okButton{"?OkButton"};
    const std::vector<std::string> groupPage{"?NextButton", "?Ok", "?PreviousButton"};
    const std::string users = "Update Users - " + security::ds_AppNameFromNumber(security::ds_AppNumberFromName(Area));
    return {
        {"Changing an Asset", fromBrowse("?BrowseAssets", "Browse Assets", "?Change", 1), ok},
        {"Changing a Group", fromBrowse("?BrowseGroups", "Browse Groups", "?Change", 1), ok},
        {"Straight line - (Book Value)", method(reg::StrLineDep), okButton},
        {"Reducing balance - (Book Value)", method(reg::RedBalDep), okButton},
        {"Sum of Digits - (Book Value)", method(reg::SumODDep), okButton},
        {"Immediate write - off - (Book Value)", method(reg::ImmWODep), okButton},
        {"Write - off by Year End - (Book Value)", method(reg::WObYrEndDep), okButton},
        {"Straight line - (Tax Value)", method(reg::TaxStrLineDep), okButton},
        {"Reducing Balance - (Tax Value)", method(reg::TaxRedBalDep), okButton},
        {"Immediate Write - off - (Tax Value)", method(reg::TaxImmWODep), okButton},
        {"Write - off by Year End - (Tax Value)", method(reg::TaxWObYrEndDep), okButton},
        {"Variable Write-off - (Book Value)", method(reg::VarWODep), ok},
        {"Variable Write - off - (Tax Value)", method(reg::TaxVarWODep), ok},
        {"Sell / Scrap an Asset", saleDisposal, {"?NextButton", "?PreviousButton"}},
        {"Transfer an Asset/s", transferDetails, {"?OK", "?PreviousButton"}},
        {"Reset Group defaults process ...", groupDefaults(1), groupPage},
        {"Reset Group defaults process ...", groupDefaults(2), groupPage},
        {"Reset Group defaults process ...", groupDefaults(3), groupPage},
        {"Reset Group defaults process ...", groupDefaults(4), groupPage},
        {"Short Year end process ...", shortYearEndDates, {"?NextButton", "?PreviousButton"}},
        {"Company Settings Will Be Changed", menu("?CompanySettings"), ok},
        {"Set Default Date", started(shell::Inp_Date), {"?Button2"}},
        {"Report Options", started(reports::ReportOptions2), okButton},
        {"Asset Listing Report Options", started(reports::ReportOptions1), okButton},
        {"Summary Report Options", started(reports::ReportOptions9), okButton},
        {"Report Options 4", started(reports::ReportOptions4), okButton},
        {"Sales Movements Report Options", started(reports::ReportOptions6), okButton},
        {"Transfers Movements Report Options", started(reports::ReportOptions8), okButton},
        {"Export Options",
         [](T& t) {
             // A first export asks for its defaults first.
             t.startWith(0, reports::Export);
             t.user.window("Setting Defaults").close();
         },
         okButton},
        {"Jump to a Report Page", started([] { reports::JumpToPage(1, 5); }), ok},
        {"Change the Report Display", started([] {
             int across = 1, down = 1;
             reports::ChangeDisplay(across, down);
         }),
         ok},
        {"Calendar", started([] { ui::SelectDate(DATE(12, 15, 2023)); }), {"?Day:27"}},
        {users, security(security::ds_operatorform), ok},
        {users, security(security::ds_usergroupform), ok},
        {"System Monitor Window", started([] { security::ds_CurrentlyLoggedIn(0, 0); }), {"?Ok"}},
    };
}

// A control the user can reach: not hidden, and on the page shown of a
// wizard's sheet, or on any page of another sheet (brought forward by its tab).
bool reachable(const Window& w, int feq)
{
    for (const Control* c = w.control(feq); c; c = w.control(c->parent)) {
        if (c->d.hide) return false;
        if (c->type() == ControlType::Tab) {
            const Control* sheet = w.control(c->parent);
            const int shown = sheet->selected >= 1 ? sheet->children[std::size_t(sheet->selected - 1)] : 0;
            if (sheet->d.wizard && shown != c->feq) return false;
        }
    }
    return true;
}

// The entries of the window that edit a number and take typing now.
std::vector<int> numericEntries(const Window& w)
{
    std::vector<int> out;
    for (int feq : w.order()) {
        const Control& c = *w.control(feq);
        const bool typed = c.type() == ControlType::Entry || c.type() == ControlType::Spin ||
                           c.type() == ControlType::Combo;
        if (typed && c.d.use && c.d.use->numeric() && !c.d.readOnly && !c.d.inPlace && w.enabled(feq) &&
            reachable(w, feq))
            out.push_back(feq);
    }
    return out;
}

std::string nameOf(const Control& c) { return c.d.name.empty() ? "#" + std::to_string(c.feq) : c.d.name; }

// What the entry says of the text: its picture's refusal under a picture
// for numbers, dates or times, else a number's.
std::string refusalOf(const Control& c, const std::string& text)
{
    const Picture picture(c.d.picture);
    if (picture.kind() != PictureKind::String && picture.kind() != PictureKind::Invalid) return picture.refusal(text);
    return notANumber(text);
}

// The page each sheet of the window shows.
std::vector<int> pagesShown(const Window& w)
{
    std::vector<int> pages;
    for (int feq : w.order())
        if (w.control(feq)->type() == ControlType::Sheet) pages.push_back(w.CHOICE(feq));
    return pages;
}

TEST_F(NumericEntries, LettersInEveryNumericEntryAreRefusedAndNothingGoesOn)
{
    int tested = 0;
    for (const Reach& reach : reaches()) {
        SCOPED_TRACE(reach.title);
        reach.open(*this);
        ASSERT_FALSE(user.messageWaiting()) << user.message().text;
        ASSERT_TRUE(user.hasWindow(reach.title)) << ::testing::PrintToString(user.titles());
        const std::vector<int> entries = numericEntries(user.window(reach.title).window());
        EXPECT_FALSE(entries.empty()) << "no entry for a number here";
        closeAllButMain();
        for (int feq : entries) {
            reach.open(*this);
            DriverWindow w = user.window(reach.title);
            const Control& entry = *w.window().control(feq);
            const std::string name = nameOf(entry);
            SCOPED_TRACE(name);
            showPageOf(w, feq);
            const std::string refused = refusalOf(entry, Letters);
            const auto toldHere = [&] {
                ASSERT_TRUE(user.messageWaiting()) << "not refused";
                EXPECT_EQ(user.message().text, refused);
                user.answer(Button::OK);
                ASSERT_TRUE(user.hasWindow(reach.title));
                EXPECT_EQ(w.window().FOCUS(), feq) << "the keyboard left the entry";
                EXPECT_EQ(w.read(name), Letters);
            };
            w.type(name, Letters);
            toldHere();
            const std::vector<std::string> open = user.titles();
            const std::vector<int> pages = pagesShown(w.window());
            for (const std::string& button : reach.goOn) {
                SCOPED_TRACE(button);
                w.press(button);
                toldHere();
                EXPECT_EQ(user.titles(), open) << "went on";
                EXPECT_EQ(pagesShown(w.window()), pages) << "turned the page";
            }
            ++tested;
            closeAllButMain();
        }
    }
    EXPECT_GT(tested, 0);
}

// What throws a window's values away goes on at its first press just
// after a number was typed as letters (or as a number the window would
// refuse once taken): the window closes with no box and no beep, and
// what it would have saved is as it was. Cancel is clicked as the Qt
// display delivers a click, the keyboard there first.
TEST_F(NumericEntries, CancelEscapeAndTheCloseBoxGoOnAtTheirFirstPressAfterLetters)
{
    using T = NumericEntries;
    // The sales, the transfers and VAN01 as stored, and the report period.
    const auto stored = [](T& t) {
        std::string seen;
        t.onThread([&seen] {
            data::FileUse assets(model::AssetMaster()), sales(model::Sales()), transfers(model::Transfer());
            model::AssetMaster().CLEAR();
            model::ASS().ASSETNO() = "VAN01";
            model::AssetMaster().GET(model::AssetMaster().KEY("ASS:ASS_NO"));
            const auto& a = model::ASS();
            seen = std::to_string(model::Sales().RECORDS()) + " sales, " + std::to_string(model::Transfer().RECORDS()) +
                   " transfers; VAN01 " + a.QTY().value().toString() + " of " + a.COST_PRICE().value().toString() +
                   " in department " + std::to_string(static_cast<long long>(a.DEPTNO())) + "; period " +
                   std::to_string(int(reports::GLO_RepPeriod));
        });
        return seen;
    };
    const struct {
        std::string title;
        std::function<void(T&)> open;
        std::string entry, typed, cancel;
    } windows[] = {
        {"Sell / Scrap an Asset", saleDisposal, "?SAL:QTY", "two", "?Cancel"},
        // More than the three on hand: told only once the quantity is taken.
        {"Sell / Scrap an Asset", saleDisposal, "?SAL:QTY", "9", "?Cancel"},
        {"Changing an Asset", testsupport::fromBrowse("?BrowseAssets", "Browse Assets", "?Change", 1), "?ASS:COST_PRICE",
         "two", "?Cancel"},
        {"Transfer an Asset/s", transferDetails, "?TRA_QTY", "two", "?Cancel"},
        {"Summary Report Options", [](T& t) { t.startWith(0, reports::ReportOptions9); }, "?Loc:Period", "two",
         "?CancelButton"},
    };
    const struct {
        const char* way;
        std::function<void(DriverWindow&, const std::string& cancel)> take;
    } ways[] = {
        {"Cancel clicked", [](DriverWindow& w, const std::string& cancel) { w.click(cancel); }},
        {"Escape", [](DriverWindow& w, const std::string&) { w.key(Key::Esc); }},
        {"the close box", [](DriverWindow& w, const std::string&) { w.close(); }},
    };
    const std::string before = stored(*this);
    for (const auto& window : windows) {
        for (const auto& way : ways) {
            SCOPED_TRACE(window.title + ", " + window.typed + ", " + way.way);
            window.open(*this);
            ASSERT_TRUE(user.hasWindow(window.title)) << ::testing::PrintToString(user.titles());
            DriverWindow w = user.window(window.title);
            showPageOf(w, w.feq(window.entry));
            w.typeAndStay(window.entry, window.typed);
            ASSERT_FALSE(user.messageWaiting()) << user.message().text;
            const int beeps = user.beeps();
            way.take(w, window.cancel);
            EXPECT_FALSE(user.messageWaiting()) << user.message().text;
            if (user.messageWaiting()) user.answer(Button::OK);
            EXPECT_EQ(user.beeps(), beeps);
            EXPECT_FALSE(user.hasWindow(window.title)) << "still open";
            EXPECT_EQ(stored(*this), before);
            closeAllButMain();
        }
    }
}

}  // namespace
