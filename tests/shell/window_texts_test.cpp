// The titles and button texts of the windows as their users read them, one
// table for every group of windows checked: each row opens its window the
// way the user does (a menu item of Main, the procedure another program
// calls, or a button of the window it is reached from) and reads the texts
// declared on it. No letter (Alt+letter) of any of them is lost between a
// tab and a control.
#include "tests/support/main_program.h"
#include "tests/support/shadowed_letters.h"

#include "security/about_window.h"
#include "security/login_windows.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

using namespace platform;

namespace {

// Fixture and three table-driven tests that open the program's windows through a simulated user
// and compare the texts their controls carry. SetUp leaves each test logged in; the second and
// third tests first create and open a fresh register with openNewRegister, and the third also runs
// addTableRows so the asset form has a group, cost centre and department to use. Each row opens
// its window, runs the user until it appears, reads the listed controls, checks for shadowed
// letters, closes it and checks it is gone. In the third test later rows act on windows that
// earlier rows left open, so the order of its rows matters.
struct WindowTexts : testsupport::MainProgram {
    WindowTexts() : MainProgram("tarvel-window-texts") {}
    void SetUp() override
    {
        // The base setup has to run before startLoggedIn, which drives the program that setup
        // prepares.
        MainProgram::SetUp();
        startLoggedIn();
    }

    // A register of its own, created and opened from the File menu.
    void openNewRegister()
    {
        frame().menu("?CreateAssetRegister");
        user.window("Create an Asset Register").type("?COM:COMPANY", "TEXTS");
        user.window("Create an Asset Register").press("?OK");
        // Printing the open titles on failure shows which window came up instead, since every
        // later step looks windows up by title.
        ASSERT_TRUE(user.hasWindow("Set Default Date")) << ::testing::PrintToString(user.titles());
        // The date window's texts are checked here on the way, because it is reached only while a
        // register is being created.
        EXPECT_EQ(user.window("Set Default Date").read("?Button2"), "&Ok");
        user.window("Set Default Date").press("?Button2");
        ASSERT_TRUE(user.hasWindow("Company Settings Will Be Added")) << ::testing::PrintToString(user.titles());
        auto settings = user.window("Company Settings Will Be Added");
        settings.type("?CNT:COY_NAME", "Texts Ltd");
        // Tab 2 is picked before the tax rate is typed, so the field is typed while that tab is
        // showing.
        settings.pickTab("?CurrentTab", 2);
        settings.type("?CNT:TAX_RATE", "28");
        settings.press("?OK");
        // Fires the pending timers eight times so that work scheduled on timers after OK has run
        // before the register list is read.
        for (int i = 0; i < 8; ++i) user.fireTimers();
        frame().menu("?OpenAssetRegister");
        auto pick = user.window("Open an Asset Register");
        const auto rows = pick.rows("?Browse:1");
        // rfind with position 0 only matches at the start, so this is a prefix test: it finds the
        // first row beginning with TEXTS, the company code typed above.
        const auto at = std::find_if(rows.begin(), rows.end(), [](const std::string& r) { return r.rfind("TEXTS", 0) == 0; });
        ASSERT_NE(at, rows.end());
        // Rows are picked counting from 1, so an iterator at index 0 selects row 1.
        pick.pickRow("?Browse:1", static_cast<int>(at - rows.begin()) + 1);
        pick.press("?Select");
        ASSERT_TRUE(user.hasWindow("Security")) << ::testing::PrintToString(user.titles());
        EXPECT_EQ(user.window("Security").read("?OkButton"), "&Ok");
        EXPECT_EQ(user.window("Security").read("?CancelButton"), "&Cancel");
        user.window("Security").press("?OkButton");
        user.run();
        // The global flag is read only after run(), once the Security window's OK has been fully
        // processed.
        ASSERT_EQ(model::GLO_RegisterOpen, "Y");
        frame().activate();   // Main takes the open register as it gains the focus
        // Lets Main handle the activation before the caller uses its register menu items.
        user.run();
    }

    // A group, a cost centre and a department, added through their forms:
    // an asset needs one of each.
    void addTableRows()
    {
        // Opens a browse from Main, adds one record through its form, and closes the browse again.
        // A failing ASSERT inside the lambda leaves only the lambda, so the later calls still run;
        // the tests wrap addTableRows in ASSERT_NO_FATAL_FAILURE to stop there.
        const auto addThrough = [this](const char* item, const char* browse, const char* form,
                                       const std::function<void(DriverWindow&)>& fill) {
            frame().menu(item);
            user.run();
            ASSERT_TRUE(user.hasWindow(browse)) << ::testing::PrintToString(user.titles());
            user.window(browse).press("?Insert");
            ASSERT_TRUE(user.hasWindow(form)) << ::testing::PrintToString(user.titles());
            auto f = user.window(form);
            fill(f);
            f.press("?OK");
            // The form is gone only if OK accepted what was filled in, so this catches a form that
            // refused the record.
            ASSERT_FALSE(user.hasWindow(form));
            user.window(browse).press("?Close");
        };
        addThrough("?BrowseGroups", "Browse Groups", "Adding a Group", [](DriverWindow& f) {
            f.type("?GRP:GRP_DESC", "Plant");
            // Row 2 is picked in both lists, the second on tab 2, so the group gets a choice in
            // each one.
            f.pickRow("?Loc:Depr", 2);
            f.pickTab("?CurrentTab", 2);
            f.pickRow("?Loc:Tax", 2);
        });
        addThrough("?BrowseCostCentres", "Browse Cost Centres", "Adding a Cost Centre",
                   [](DriverWindow& f) { f.type("?COS:CC_DESC", "Head office"); });
        addThrough("?BrowseDepartments", "Browse Departments", "Adding a Department",
                   [](DriverWindow& f) { f.type("?DEP:DP_DESC", "Sales"); });
    }
};

// One window reached straight from Main; when menuItem is non-null it is used and procedure is
// ignored.
struct Case {
    const char* menuItem;                 // Main's item that opens it, or
    std::function<void()> procedure;      // the procedure another program calls
    const char* title;
    std::vector<std::pair<const char*, const char*>> texts;   // control name, text
    // A null closeWith means the window is shut with its close box instead of a button.
    const char* closeWith;                // the button that closes it; none: the close box
};

TEST_F(WindowTexts, TitlesAndButtonTextsAreThoseTheWindowsDeclare)
{
    // Kept apart only to keep the table row short.
    const std::vector<std::pair<const char*, const char*>> fileManager{
        {"?tagall", "&Tag All"}, {"?Untagall", "&Untag All"}, {"?Build", "&Build"}, {"?Pack", "&Pack"},
        {"?Release", "&Release"}, {"?Fix", "&Fix"}, {"?Freshen", "Fre&shen"}, {"?Info", "&Info"}, {"?Done", "&Done"}};
    // Rows run in this order against one program, and each must leave no window behind for the
    // next.
    const std::vector<Case> cases{
        {"?OpenAssetRegister", {}, "Open an Asset Register", {{"?Select", "&Open"}, {"?Close", "&Close"}}, "?Close"},
        {"?DeleteAssetRegister", {}, "Delete an Asset Register", {{"?Select", "&Delete"}, {"?Close", "Cl&ose"}},
         "?Close"},
        {"?CreateAssetRegister", {}, "Create an Asset Register", {{"?OK", "&Ok"}, {"?Cancel", "&Cancel"}}, "?Cancel"},
        {"?AboutTarvel", {}, "", {{"?Ok", "Ok"}}, "?Ok"},
        {"?DebugInfo", {}, "Tarvel Debug Info", {{"?OK", "OK"}, {"?Print", "Print"}}, "?OK"},
        {"?FileManagement", {}, "File Manager", fileManager, "?Done"},
        {"?Support", {}, "Support", {{"?FromComputer", "From my computer"}, {"?FromInternet", "From the Internet"}},
         nullptr},
        {nullptr, security::ds_AboutWindow, "About Gardix", {{"?Ok", "OK"}}, "?Ok"},
        {nullptr, [] { security::ds_ChangeLogin(1); }, "Change User Login", {{"?Ok", "OK"}}, nullptr},
    };
    for (const Case& c : cases) {
        // Tags every failure below with the window's title, so a mismatch can be traced to its
        // row.
        SCOPED_TRACE(c.title);
        if (c.menuItem) frame().menu(c.menuItem);
        else runtime.START(c.procedure);
        user.run();
        // ASSERT rather than EXPECT: later rows would otherwise run with an unexpected window
        // still up.
        ASSERT_TRUE(user.hasWindow(c.title)) << ::testing::PrintToString(user.titles());
        auto w = user.window(c.title);
        // The control name is appended so a mismatch says which control failed, not just the two
        // texts.
        for (const auto& [name, text] : c.texts) EXPECT_EQ(w.read(name), text) << name;
        // An empty result means no Alt+letter on this window is lost between a tab and a control.
        EXPECT_EQ(testsupport::shadowedLetters(w.window()), "");
        if (c.closeWith) w.press(c.closeWith);
        else w.close();
        // Closing is only complete after run(), so the window is checked for only after it.
        user.run();
        EXPECT_FALSE(user.hasWindow(c.title));
    }
}

// These menu items are tried only after openNewRegister has left a register open.
TEST_F(WindowTexts, TheRegistersWindowsToo)
{
    ASSERT_NO_FATAL_FAILURE(openNewRegister());

    const std::vector<std::pair<const char*, const char*>> browse{
        {"?Insert", "&Add"}, {"?Change", "&Change"}, {"?Delete", "&Remove"}, {"?Close", "Cl&ose"}};
    const std::vector<std::pair<const char*, const char*>> okCancel{{"?OkButton", "&Ok"}, {"?CancelButton", "&Cancel"}};
    // Every row here has a menu item and a closing button, so the loop below uses neither the
    // procedure nor the close box.
    const std::vector<Case> cases{
        {"?BrowseGroups", {}, "Browse Groups", browse, "?Close"},
        {"?BrowseCostCentres", {}, "Browse Cost Centres", browse, "?Close"},
        {"?BrowseDepartments", {}, "Browse Departments", browse, "?Close"},
        {"?ReportDepreciation", {}, "Depreciation Reports", okCancel, "?CancelButton"},
        {"?ReportMovements", {}, "Movements Reports ...", okCancel, "?CancelButton"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        frame().menu(c.menuItem);
        user.run();
        ASSERT_TRUE(user.hasWindow(c.title)) << ::testing::PrintToString(user.titles());
        auto w = user.window(c.title);
        for (const auto& [name, text] : c.texts) EXPECT_EQ(w.read(name), text) << name;
        EXPECT_EQ(testsupport::shadowedLetters(w.window()), "");
        // Pressed without a null check, which holds only because each row above names a button.
        w.press(c.closeWith);
        user.run();
        EXPECT_FALSE(user.hasWindow(c.title));
    }
}

// Windows reached through others: each row opens its window from what the
// rows before it left open, reads its texts, closes it with its button
// (none: it stays open for the next rows), then closes the windows named
// after it with theirs.
struct Reached {
    // Called with no arguments; it must act on Main or on a window an earlier row left open.
    std::function<void()> open;
    const char* title;
    std::vector<std::pair<const char*, const char*>> texts;   // control name, text
    // Null leaves the window open for the rows that follow.
    const char* closeWith;
    // Run in order after the window itself is closed or left open, each followed by user.run().
    std::vector<std::pair<const char*, const char*>> thenClose;   // window, button (none: the close box)
};

TEST_F(WindowTexts, TheMaintenanceMovementAndYearEndWindows)
{
    // A fatal failure here ends the test, since no later row can work without the register.
    ASSERT_NO_FATAL_FAILURE(openNewRegister());
    ASSERT_NO_FATAL_FAILURE(addTableRows());

    // Returns a callable rather than acting at once, so the table can be built before any row
    // runs.
    const auto menu = [this](const char* item) { return [this, item] { frame().menu(item); }; };
    const auto press = [this](const char* window, const char* button) {
        return [this, window, button] { user.window(window).press(button); };
    };
    // A method chosen on the asset form; a book method's form opens with its
    // button, a tax method's at once.
    const auto bookMethod = [this](int row) {
        // Needs "Adding an Asset" open: the Browse Assets insert row leaves it open by giving no
        // closing button.
        return [this, row] {
            auto form = user.window("Adding an Asset");
            form.pickTab("?CurrentTab", 2);
            // Tab 2 is picked first so the book method list is reached before the row is picked
            // and the button pressed.
            form.pickRow("?Loc:DeprDesc", row);
            form.press("?BVDeprButton");
        };
    };
    const auto taxMethod = [this](int row) {
        return [this, row] {
            auto form = user.window("Adding an Asset");
            // Tab 3 holds the tax method list; no button is pressed, as picking the row alone
            // opens its window.
            form.pickTab("?CurrentTab", 3);
            form.pickRow("?Loc:TaxDesc", row);
        };
    };
    const std::vector<std::pair<const char*, const char*>> okCancel{{"?OK", "&Ok"}, {"?Cancel", "&Cancel"}};
    const std::vector<std::pair<const char*, const char*>> methodButtons{
        {"?Tab1", "Tab 1"}, {"?OkButton", "&Ok"}, {"?CancelButton", "&Cancel"}};
    const std::vector<std::pair<const char*, const char*>> wizard{
        {"?PreviousButton", "&Previous"}, {"?NextButton", "&Next"}, {"?Cancel", "&Cancel"}, {"?OK", "&Finish"}};
    const std::vector<std::pair<const char*, const char*>> yearEnd{
        {"?PreviousButton", "&Previous"}, {"?NextButton", "&Next"}, {"?Ok", "&Finish"}, {"?Cancel", "Cancel"}};
    // For example, the first row opens Browse Groups and leaves it open; the second presses its
    // Insert, reads Adding a Group, cancels it, then closes Browse Groups with its Close button.
    const std::vector<Reached> rows{
        {menu("?BrowseGroups"), "Browse Groups", {}, nullptr, {}},
        {press("Browse Groups", "?Insert"), "Adding a Group", okCancel, "?Cancel", {{"Browse Groups", "?Close"}}},
        {menu("?BrowseCostCentres"), "Browse Cost Centres", {}, nullptr, {}},
        {press("Browse Cost Centres", "?Insert"), "Adding a Cost Centre", okCancel, "?Cancel",
         {{"Browse Cost Centres", "?Close"}}},
        {menu("?BrowseDepartments"), "Browse Departments", {}, nullptr, {}},
        {press("Browse Departments", "?Insert"), "Adding a Department", okCancel, "?Cancel",
         {{"Browse Departments", "?Close"}}},
        {menu("?BrowseAssets"), "Browse Assets",
         {{"?Insert", "&Add"}, {"?Change", "&Change"}, {"?Delete", "&Remove"}, {"?Close", "Cl&ose"}}, nullptr, {}},
        {press("Browse Assets", "?Insert"), "Adding an Asset",
         {{"?OK", "&Ok"}, {"?Cancel", "&Cancel"}, {"?BVDeprButton", "Depreciation &Information"},
          {"?TVDeprButton", "Depreciation &Information"}},
         nullptr, {}},
        {press("Adding an Asset", "?BuyDateButton"), "Calendar", {{"?Cancel", "Cancel"}}, "?Cancel", {}},
        {bookMethod(1), "Immediate write - off - (Book Value)", methodButtons, "?CancelButton", {}},
        {bookMethod(2), "Reducing balance - (Book Value)", methodButtons, "?CancelButton", {}},
        {bookMethod(3), "Straight line - (Book Value)", methodButtons, "?CancelButton", {}},
        {bookMethod(4), "Sum of Digits - (Book Value)", methodButtons, "?CancelButton", {}},
        {bookMethod(5), "Variable Write-off - (Book Value)", okCancel, "?Cancel", {}},
        {bookMethod(6), "Write - off by Year End - (Book Value)", methodButtons, "?CancelButton", {}},
        {taxMethod(1), "Immediate Write - off - (Tax Value)", methodButtons, "?CancelButton", {}},
        {taxMethod(2), "Reducing Balance - (Tax Value)", methodButtons, "?CancelButton", {}},
        {taxMethod(3), "Straight line - (Tax Value)", methodButtons, "?CancelButton", {}},
        {taxMethod(4), "Variable Write - off - (Tax Value)", okCancel, "?Cancel", {}},
        {taxMethod(5), "Write - off by Year End - (Tax Value)", methodButtons, "?CancelButton",
         {{"Adding an Asset", nullptr}, {"Browse Assets", "?Close"}}},
        {menu("?BrowseSell"), "Browse Sales",
         {{"?Insert", "&Add"}, {"?Change", "&View"}, {"?Delete", "&Remove"}, {"?Close", "Cl&ose"}}, nullptr, {}},
        {press("Browse Sales", "?Insert"), "Sell / Scrap an Asset",
         [&] {
             // Copies the shared wizard texts and appends this window's own, inside a lambda
             // called at once so the row can hold the result.
             auto texts = wizard;
             texts.insert(texts.end(), {{"?Button5", "Press here to select an alternative asset"},
                                        {"?SAL:INDICATOR:Radio1", "&Sell"},
                                        {"?SAL:INDICATOR:Radio2", "S&crap"}});
             return texts;
         }(),
         "?Cancel", {{"Browse Sales", "?Close"}}},
        {menu("?BrowseTransfers"), "Browse Transfers",
         {{"?AddWizard", "&Add"}, {"?Change", "&Change"}, {"?Delete", "&Remove"}, {"?Close", "Cl&ose"}}, nullptr,
         {}},
        {press("Browse Transfers", "?AddWizard"), "Transfer an Asset/s",
         [&] {
             auto texts = wizard;
             texts.insert(texts.end(), {{"?SelectSingle", "Press here to select a SINGLE asset"},
                                        {"?SelectMultiple", "Press here to select MULTIPLE assets"}});
             return texts;
         }(),
         "?Cancel", {{"Browse Transfers", "?Close"}}},
        {menu("?TaxOverides"), "Tax Depreciation Overides",
         {{"?Insert", "&Insert"}, {"?Delete", "&Delete"}, {"?InfoButton", "&Info"}, {"?Close", "Cl&ose"}}, nullptr,
         {}},
        {press("Tax Depreciation Overides", "?Insert"), "Adding a TaxOverides Record",
         {{"?OK", "&OK"}, {"?Cancel", "&Cancel"}}, "?Cancel", {{"Tax Depreciation Overides", "?Close"}}},
        {menu("?YearEnd"), "Year end process ...", yearEnd, "?Cancel", {}},
        {menu("?ShortYearEnd"), "Short Year end process ...", yearEnd, "?Cancel", {}},
        {menu("?GroupDefaults"), "Reset Group defaults process ...",
         {{"?PreviousButton", "&Previous"}, {"?NextButton", "&Next"}, {"?Ok", "&Finish"}, {"?Cancel", "Cancel"},
          {"?GroupSelect", "Select &Group"}},
         "?Cancel", {}},
        {menu("?CompanySettings"), "Company Settings Will Be Changed", {{"?OK", "&Ok"}, {"?Cancel", "&Cancel"}},
         "?Cancel", {}},
        {menu("?Preferences"), "Setup Preferences...", {{"?OkButton", "&Ok"}, {"?CancelButton", "&Cancel"}},
         "?CancelButton", {}},
        {menu("?ReportAssetListing"), "Asset Listing Report Options",
         {{"?OkButton", "&Ok"}, {"?CancelButton", "&Cancel"}, {"?Button3", "Change &Defaults"}}, "?CancelButton", {}},
        {menu("?ReportLabels"), "Report Options",
         {{"?OkButton", "&Ok"}, {"?CancelButton", "&Cancel"}, {"?Button3", "Change &Defaults"},
          {"?AveryInfo", "Labels We Recommend"}},
         "?CancelButton", {}},
        {menu("?FileManagement"), "File Manager 2",
         {{"?tagall", "&Tag All"}, {"?Untagall", "&Untag All"}, {"?Build", "&Build"}, {"?Pack", "&Pack"},
          {"?Release", "&Release"}, {"?Fix", "&Fix"}, {"?Freshen", "Fre&shen"}, {"?Info", "&Info"},
          {"?Done", "&Done"}},
         "?Done", {}},
    };
    for (const Reached& r : rows) {
        SCOPED_TRACE(r.title);
        r.open();
        user.run();
        // A waiting message would block the window being checked; its text is printed to show what
        // came up.
        ASSERT_FALSE(user.messageWaiting()) << user.message().text;
        ASSERT_TRUE(user.hasWindow(r.title)) << ::testing::PrintToString(user.titles());
        auto w = user.window(r.title);
        for (const auto& [name, text] : r.texts) EXPECT_EQ(w.read(name), text) << name;
        EXPECT_EQ(testsupport::shadowedLetters(w.window()), "");
        // Only a window closed by its row is checked as gone; one left open must still exist for
        // later rows.
        if (r.closeWith) {
            w.press(r.closeWith);
            user.run();
            EXPECT_FALSE(user.hasWindow(r.title));
        }
        for (const auto& [window, button] : r.thenClose) {
            // A null button closes the window with its close box, as the asset form is closed
            // after the last tax method row.
            if (button) user.window(window).press(button);
            else user.window(window).close();
            user.run();
            // Each window in thenClose must be gone before the next row opens anything.
            EXPECT_FALSE(user.hasWindow(window));
        }
    }
}

}  // namespace

