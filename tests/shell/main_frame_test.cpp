// The program's start and its Main frame, driven headless as a user meets
// them: the data directory made and seeded on a first start, the settings
// read, the login's answer, the register menus and the title, and the
// actions that close the other windows (Tools > Backup, the register
// operations, File Management, the toolbar's Open), which do so only when
// none holds a change or a print going out, and the program's end, which
// waits for a print.
#include "shell/main_frame.h"
#include "shell/program_start.h"
#include "security/security_files.h"

#include "model/company.h"
#include "model/globals.h"
#include "model/methods.h"
#include "model/record_buffer.h"
#include "platform/files/keyed_file.h"
#include "platform/reports/page_print_request.h"
#include "platform/system/ini.h"
#include "platform/system/paths.h"
#include "platform/values/dates.h"
#include "platform/values/errors.h"
#include "platform/values/text.h"
#include "platform/windows/headless_driver.h"
#include "platform/windows/message_box.h"
#include "platform/windows/session_end.h"
#include "platform/values/time_slice.h"
#include "platform/windows/window_input.h"
#include "reports/print_pages.h"
#include "tests/support/counted_print_job.h"
#include "tests/support/main_program.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

using namespace platform;
namespace fs = std::filesystem;

namespace {

struct ProgramFixture : testsupport::MainProgram {
    ProgramFixture() : MainProgram("tarvel-shell") {}

    // Runs ProgramStart with `main` in place of the frame, until every thread waits.
    void start(std::function<void()> main)
    {
        shell::setMainProcedure(std::move(main));
        runtime.START(shell::ProgramStart);
        user.run();
    }
    // Every record of a data-directory file, as text without trailing blanks.
    std::vector<std::string> records(KeyedFile& file)
    {
        std::vector<std::string> rows;
        file.OPEN(AccessMode::Shared);
        file.SET();
        for (file.NEXT(); ERRORCODE() == 0; file.NEXT()) rows.push_back(CLIP(std::string(file.record())));
        file.CLOSE();
        return rows;
    }
};

using ProgramStart = ProgramFixture;

TEST_F(ProgramStart, FirstStartMakesTheDataDirectoryAndReadsTheSettings)
{
    bool ran = false;
    start([&] { ran = true; });
    ASSERT_TRUE(ran);
    const std::string data = home.file("xdg") + "/tarvel";
    EXPECT_EQ(model::GLO_DataDir, data);
    EXPECT_TRUE(fs::is_directory(data));
    EXPECT_EQ(PATH(), data);
    EXPECT_EQ(model::GLO_SortGrp, 0);
    EXPECT_EQ(model::GLO_StyleFile, "styledef.ini");
    EXPECT_EQ(model::GLO_VersionText, "Version 1.38");
    EXPECT_EQ(model::GLO_AppName, "TARVEL");
}

TEST_F(ProgramStart, SettingsAreReadAsTheyStand)
{
    struct Case {
        const char* style;
        const char* sortGrp;
        const char* styleFile;
        int sortFlag;
    };
    const Case cases[] = {
        {"1", "1", "stylepas.ini", 1}, {"2", "0", "styletur.ini", 0}, {"3", "2.9", "styledef.ini", 2},
        {"", "x", "styledef.ini", 0},  {"abc", "257", "styledef.ini", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        PUTINI("PREFERENCES", "Style", c.style, "STYLESET.INI");
        PUTINI("tarvel", "SortGrp", c.sortGrp, "Tarvel.ini");
        start([] {});
        EXPECT_EQ(model::GLO_StyleFile, c.styleFile);
        EXPECT_EQ(model::GLO_SortGrp, c.sortFlag);
    }
}

TEST_F(ProgramStart, AnUnusableDataDirectoryIsReportedAndIgnoreGoesOn)
{
    PUTINI("tarvel", "datadir", home.file("missing"), "Tarvel.ini");
    bool ran = false;
    start([&] { ran = true; });
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_EQ(user.message().text.rfind("Warning : Error in Tarvel.Ini (In windows directory). Item Datadir is invalid. "
                                        "Error is ",
                                        0),
              0u)
        << user.message().text;
    user.answer(Button::Ignore);
    user.run();
    EXPECT_TRUE(ran);
    EXPECT_FALSE(fs::exists(home.file("missing"))) << "a configured directory is never made";
    EXPECT_EQ(PATH(), startDirectory);
}

struct MainFrame : ProgramFixture {
    std::vector<long> loggedOut;
    void login(long answer)
    {
        shell::MainSecurity s;
        s.login = [answer](const std::string& area) {
            EXPECT_EQ(area, "TARVEL | Main");
            return answer;
        };
        s.logout = [this](long application) { loggedOut.push_back(application); };
        shell::setMainSecurity(s);
    }
};

TEST_F(MainFrame, ARefusedLoginEndsWithoutAFrame)
{
    login(0);
    bool returned = false;
    start([&] {
        shell::Main();
        returned = true;
    });
    EXPECT_TRUE(returned);
    EXPECT_FALSE(user.hasWindow("TARVEL"));
    EXPECT_EQ(model::GLO_Response, 2);
    EXPECT_EQ(loggedOut, std::vector<long>{0});
}

TEST_F(MainFrame, OpensSeededWithTheRegisterMenusFollowingTheOpenRegister)
{
    login(7);
    bool returned = false;
    start([&] {
        shell::Main();
        returned = true;
    });
    ASSERT_TRUE(user.hasWindow("TARVEL"));
    auto frame = user.window("TARVEL");
    EXPECT_TRUE(frame.enabled("?OpenAssetRegister"));
    EXPECT_TRUE(frame.enabled("?Button1"));
    EXPECT_FALSE(frame.enabled("?BrowseAssets"));
    EXPECT_FALSE(frame.enabled("?Button2"));
    EXPECT_FALSE(frame.visible("?ChangePassword")) << "no users: hidden";
    EXPECT_TRUE(frame.enabled("?AboutTarvel"));

    // The lookup files of the data directory, made and filled.
    const auto book = records(model::Depreciation());
    ASSERT_EQ(book.size(), 6u);
    EXPECT_EQ(book[0], std::string("\x01Straight line"));
    EXPECT_EQ(book[4], std::string("\x06Variable write-off"));
    const auto tax = records(model::Tax());
    ASSERT_EQ(tax.size(), 5u);
    EXPECT_EQ(tax[0], std::string("\x01Straight Line"));
    EXPECT_EQ(records(model::Company()), std::vector<std::string>{"demo"});

    // A register opened elsewhere shows on the next event.
    model::GLO_RegisterOpen = "Y";
    model::GLO_RegisterName = "DEMO";
    frame.activate();
    EXPECT_EQ(frame.window().prop(0, Prop::Text), "TARVEL - DEMO");
    EXPECT_TRUE(frame.enabled("?BrowseAssets"));
    EXPECT_TRUE(frame.enabled("?Button2"));

    // The asset browse, from the menu and from its toolbar button.
    for (const char* item : {"?BrowseAssets", "?Button2"}) {
        frame.menu(item);
        ASSERT_TRUE(user.hasWindow("Browse Assets")) << item;
        user.window("Browse Assets").press("?Close");
        EXPECT_FALSE(user.hasWindow("Browse Assets")) << item;
    }

    // Closing the register: title and menus follow at once; a second close says there is none.
    frame.menu("?CloseAssetRegister");
    EXPECT_EQ(model::GLO_RegisterOpen, "N");
    EXPECT_EQ(frame.window().prop(0, Prop::Text), "TARVEL");
    EXPECT_FALSE(frame.enabled("?BrowseAssets"));
    frame.menu("?CloseAssetRegister");
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_EQ(user.message().text, "There are no Open Asset Registers to Close");
    EXPECT_EQ(user.message().caption, "Administrator");
    user.answer(Button::OK);

    // Leaving: the backup reminder, then the frame closes and the session ends.
    frame.menu("?Exit");
    ASSERT_TRUE(user.hasWindow(""));
    user.window("").press("?Accept");
    EXPECT_TRUE(returned);
    EXPECT_EQ(model::GLO_Response, 2);
    EXPECT_EQ(loggedOut, std::vector<long>{7});
}

TEST_F(MainFrame, TheLowResolutionHintShowsAtMostOnceInFifteenDays)
{
    login(1);
    struct Case {
        int width, height;
        long daysSinceLast;   // < 0: never shown
        bool hint;
    };
    const Case cases[] = {
        {1024, 768, -1, false}, {800, 600, -1, false}, {800, 599, -1, true},
        {799, 600, -1, true},   {640, 480, 14, false}, {640, 480, 15, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " " + std::to_string(c.daysSinceLast));
        display.setScreen(c.width, c.height);
        const std::string last = c.daysSinceLast < 0 ? "" : std::to_string(TODAY() - c.daysSinceLast);
        PUTINI("tarvel", "DateLastScreenResWarning", last, "Tarvel.ini");
        start([] { shell::Main(); });
        EXPECT_EQ(user.hasWindow("Hint"), c.hint);
        if (c.hint) {
            user.window("Hint").press("?OK");
            EXPECT_EQ(GETINI("tarvel", "DateLastScreenResWarning", "", "Tarvel.ini"), std::to_string(TODAY()));
        } else {
            EXPECT_EQ(GETINI("tarvel", "DateLastScreenResWarning", "", "Tarvel.ini"), last);
        }
        user.window("TARVEL").menu("?Exit");
        user.window("").press("?Accept");
    }
}

TEST_F(MainFrame, SeedingLeavesAFilledListAlone)
{
    login(1);
    start([] {});   // data directory made and current
    KeyedFile& company = model::Company();
    company.CREATE();
    company.OPEN(AccessMode::Shared);
    company.CLEAR();
    model::COM().COMPANY() = "ACME";
    company.ADD();
    company.CLOSE();

    start([] { shell::Main(); });
    user.window("TARVEL").menu("?Exit");
    user.window("").press("?Accept");
    EXPECT_EQ(records(company), std::vector<std::string>{"ACME"});
}

TEST_F(MainFrame, PrintSetupAsksForThePrinterAndSaysWhenThereIsNone)
{
    login(1);
    start([] { shell::Main(); });
    // Without a printer of the desktop: said so.
    user.window("TARVEL").menu("?PrintSetup");
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_EQ(user.message().caption, "Print Setup");
    EXPECT_NE(user.message().text.find("no printer is available"), std::string::npos) << user.message().text;
    user.answer(Button::OK);
    user.run();

    // With one: the set-up is asked for, nothing printed.
    RecordingPagePrinter printer;
    setPagePrinter(&printer);
    user.window("TARVEL").menu("?PrintSetup");
    ASSERT_EQ(printer.requests().size(), 1u);
    EXPECT_TRUE(printer.requests().front()->setup);
    EXPECT_TRUE(printer.requests().front()->pages.empty());
    printer.requests().front()->answerWith(PrintOutcome::Printed);
    user.run();
    EXPECT_TRUE(printer.requests().empty());
    EXPECT_FALSE(user.messageWaiting());
    setPagePrinter(nullptr);
    user.window("TARVEL").menu("?Exit");
    user.window("").press("?Accept");
}

// A toolbar button is the mouse's alone: once it was clicked, Return or
// Space on Main presses nothing.
TEST_F(MainFrame, ReturnOrSpaceOnMainStartNothingAfterAToolbarClick)
{
    login(1);
    start([] { shell::Main(); });
    auto frame = user.window("TARVEL");
    frame.menu("?Button1");
    ASSERT_TRUE(user.hasWindow("Open an Asset Register")) << ::testing::PrintToString(user.titles());
    user.window("Open an Asset Register").close();
    user.run();
    const std::vector<std::string> before = user.titles();
    for (const int key : {Key::Enter, Key::Space}) {
        frame.key(key);
        user.run();
        EXPECT_FALSE(user.messageWaiting());
        EXPECT_EQ(user.titles(), before) << keyName(key);
    }
    EXPECT_EQ(frame.window().FOCUS(), 0);
}

// Escape reaching Main closes nothing; the close box and Alt+F4 end the
// program as File > Exit does, through the backup reminder.
TEST_F(MainFrame, EscapeClosesNothingTheCloseBoxAndAltF4RemindOfTheBackup)
{
    login(1);
    for (const bool closeBox : {true, false}) {
        SCOPED_TRACE(closeBox ? "close box" : "Alt+F4");
        bool returned = false;
        start([&] {
            shell::Main();
            returned = true;
        });
        for (const int escape : {Key::Esc, Key::ShiftEsc}) {
            user.window("TARVEL").key(escape);
            user.run();
            EXPECT_FALSE(user.hasWindow("")) << "no backup reminder";
            ASSERT_TRUE(user.hasWindow("TARVEL"));
        }
        if (closeBox) user.window("TARVEL").close();
        else user.window("TARVEL").key(Key::AltF4);
        ASSERT_TRUE(user.hasWindow(""));
        user.window("").press("?Accept");
        EXPECT_TRUE(returned);
    }
}

// Tools > Backup closes this station's other windows before it starts. A
// window that holds a typed change (a form of the frame, a hand-written
// edit window, the name typed for a new register) keeps it: the user is
// told which window, nothing is closed and no backup directory asked. The
// same window without a change is closed as before, and once the change is
// cancelled the backup starts.
struct BackupFromMain : testsupport::MainProgram {
    BackupFromMain() : MainProgram("tarvel-backup-changes") {}

    // A register open with its settings, and a new cost centre's form
    // holding "Bank" typed into it.
    void bankTypedIntoANewCostCentre()
    {
        startWithScratchRegister("MINE");
        frame().menu("?CompanySettings");
        completeSettings("Mine Ltd");
        frame().menu("?BrowseCostCentres");
        user.window("Browse Cost Centres").press("?Insert");
        user.window("Adding a Cost Centre").type("?COS:CC_DESC", "Bank");
    }
};

TEST_F(BackupFromMain, AWindowHoldingATypedChangeKeepsItAndNothingIsClosed)
{
    startWithScratchRegister("MINE");
    frame().menu("?CompanySettings");
    completeSettings("Mine Ltd");
    struct Case {
        const char* window;
        const char* item;     // Main's menu item that opens it, or its browse
        const char* insert;   // the browse's button that opens it; empty: the item opens it
        std::function<void(DriverWindow)> change;
        std::function<std::string(DriverWindow)> shown;   // what the change left in the window
        std::string expected;
        const char* cancel;
    };
    const auto editOption = [](DriverWindow w) {
        return std::to_string(w.window().control(w.feq("?EditCcDep"))->selected);
    };
    const Case cases[] = {
        {"Adding a Cost Centre", "?BrowseCostCentres", "?Insert", [](DriverWindow w) { w.type("?COS:CC_DESC", "Bank"); },
         [](DriverWindow w) { return CLIP(w.read("?COS:CC_DESC")); }, "Bank", "?Cancel"},
        {"Company Settings Will Be Changed", "?CompanySettings", "",
         [](DriverWindow w) { w.type("?CNT:COY_NAME", "Typed Ltd"); },
         [](DriverWindow w) { return CLIP(w.read("?CNT:COY_NAME")); }, "Typed Ltd", "?Cancel"},
        {"Setup Preferences...", "?Preferences", "", [](DriverWindow w) { w.pickRadio("?EditYes"); }, editOption, "1",
         "?CancelButton"},
        {"Create an Asset Register", "?CreateAssetRegister", "", [](DriverWindow w) { w.type("?COM:COMPANY", "NEWREG"); },
         [](DriverWindow w) { return CLIP(w.read("?COM:COMPANY")); }, "NEWREG", "?Cancel"},
    };
    const auto open = [&](const Case& c) {
        if (!*c.insert) {
            frame().menu(c.item);
        } else {
            if (!user.hasWindow("Browse Cost Centres")) frame().menu(c.item);
            user.window("Browse Cost Centres").press(c.insert);
        }
        user.run();
        EXPECT_TRUE(user.hasWindow(c.window)) << ::testing::PrintToString(user.titles());
    };
    const auto backupAsksForItsDirectory = [&] {
        frame().menu("?Backup");
        user.run();
        EXPECT_FALSE(user.messageWaiting()) << user.message().text;
        EXPECT_TRUE(user.hasWindow("Backup")) << ::testing::PrintToString(user.titles());
        if (user.hasWindow("Backup")) user.window("Backup").press("?Cancel");
        user.run();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        open(c);
        ASSERT_TRUE(user.hasWindow(c.window));
        backupAsksForItsDirectory();
        EXPECT_FALSE(user.hasWindow(c.window)) << "without a change: closed by the backup";

        open(c);
        ASSERT_TRUE(user.hasWindow(c.window));
        c.change(user.window(c.window));
        const std::vector<std::string> before = user.titles();
        frame().menu("?Backup");
        user.run();
        ASSERT_TRUE(user.messageWaiting());
        EXPECT_EQ(user.message().caption, "Backup");
        EXPECT_EQ(user.message().text, std::string("A change that is not saved is held in:|") + c.window +
                                           "|Save or cancel it there first: Backup closes this station's other "
                                           "windows.");
        user.answer(Button::OK);
        user.run();
        EXPECT_EQ(user.titles(), before) << "nothing closed, no backup directory asked";
        ASSERT_TRUE(user.hasWindow(c.window));
        EXPECT_EQ(c.shown(user.window(c.window)), c.expected) << "the typed change is still there";

        user.window(c.window).press(c.cancel);
        user.run();
        ASSERT_FALSE(user.hasWindow(c.window));
        backupAsksForItsDirectory();
    }
}

// Backup closes the other threads whole: a browse under its form closes
// with the form, on every thread, and the backup then asks for its
// directory.
TEST_F(BackupFromMain, TheOtherThreadsCloseWholeBrowsesWithTheirForms)
{
    startWithScratchRegister("MINE");
    frame().menu("?CompanySettings");
    completeSettings("Mine Ltd");
    for (const char* browse : {"?BrowseCostCentres", "?BrowseDepartments"}) frame().menu(browse);
    user.window("Browse Cost Centres").press("?Insert");
    user.window("Browse Departments").press("?Insert");
    ASSERT_TRUE(user.hasWindow("Adding a Cost Centre"));
    ASSERT_TRUE(user.hasWindow("Adding a Department"));
    frame().menu("?Backup");
    user.run();
    EXPECT_FALSE(user.messageWaiting()) << user.message().text;
    for (const char* gone : {"Adding a Cost Centre", "Browse Cost Centres", "Adding a Department", "Browse Departments"})
        EXPECT_FALSE(user.hasWindow(gone)) << gone;
    ASSERT_TRUE(user.hasWindow("Backup")) << ::testing::PrintToString(user.titles());
    user.window("Backup").press("?Cancel");
    user.run();
}

// Every other action of Main that closes the other windows keeps a typed
// change as the backup does: the form is named, nothing closes, and the
// action does not run (no register window opens, the open register stays
// open).
TEST_F(BackupFromMain, EveryActionClosingTheOthersKeepsATypedChange)
{
    bankTypedIntoANewCostCentre();
    const struct {
        const char* item;
        const char* named;   // the action's name in the message
    } actions[] = {{"?OpenAssetRegister", "Open Asset Register"},     {"?CreateAssetRegister", "Create Asset Register"},
                   {"?DeleteAssetRegister", "Delete Asset Register"}, {"?CloseAssetRegister", "Close Asset Register"},
                   {"?FileManagement", "File Management"},           {"?Button1", "Open Asset Register"}};
    for (const auto& a : actions) {
        SCOPED_TRACE(a.item);
        const std::vector<std::string> before = user.titles();
        frame().menu(a.item);
        user.run();
        ASSERT_TRUE(user.messageWaiting());
        EXPECT_EQ(user.message().caption, a.named);
        EXPECT_EQ(user.message().text, std::string("A change that is not saved is held in:|Adding a Cost Centre|Save or "
                                                    "cancel it there first: ") +
                                           a.named + " closes this station's other windows.");
        user.answer(Button::OK);
        user.run();
        EXPECT_EQ(user.titles(), before) << "nothing closed, nothing opened";
        EXPECT_EQ(model::GLO_RegisterOpen, "Y");
        ASSERT_TRUE(user.hasWindow("Adding a Cost Centre"));
        EXPECT_EQ(CLIP(user.window("Adding a Cost Centre").read("?COS:CC_DESC")), "Bank");
    }
    user.window("Adding a Cost Centre").press("?Cancel");
    user.run();
    frame().menu("?CloseAssetRegister");
    user.run();
    EXPECT_FALSE(user.hasWindow("Browse Cost Centres")) << "without a change the others close";
    EXPECT_EQ(model::GLO_RegisterOpen, "N");
}

// Text typed and not yet accepted is a change the backup keeps: the form
// redisplaying as it regains the focus after the backup's box still shows
// it, and a second Backup names the form again.
TEST_F(BackupFromMain, TextTypedAndNotYetAcceptedOutlivesTheBackupsBox)
{
    startWithScratchRegister("MINE");
    frame().menu("?CompanySettings");
    completeSettings("Mine Ltd");
    frame().menu("?BrowseCostCentres");
    user.window("Browse Cost Centres").press("?Insert");
    DriverWindow form = user.window("Adding a Cost Centre");
    form.focus("?COS:CC_DESC");
    WindowInput(form.window()).text(form.feq("?COS:CC_DESC"), "Bank");   // typed, the keyboard still there
    user.run();
    for (int backup = 1; backup <= 2; ++backup) {
        SCOPED_TRACE(backup);
        frame().menu("?Backup");
        user.run();
        ASSERT_TRUE(user.messageWaiting());
        EXPECT_EQ(user.message().text, "A change that is not saved is held in:|Adding a Cost Centre|Save or cancel it "
                                       "there first: Backup closes this station's other windows.");
        user.answer(Button::OK);
        form.activate();   // back in the form: it redisplays
        ASSERT_TRUE(user.hasWindow("Adding a Cost Centre"));
        EXPECT_EQ(form.read("?COS:CC_DESC"), "Bank");
    }
    form.press("?Cancel");
    user.run();
}

// A print going out from its progress window is work held, as a typed
// change is: each action of Main that closes the other windows, and each
// way the program ends, names it, closes nothing and does not run; the
// print goes on and ends whole, printed. With a typed change held too, the
// box names both.
TEST_F(BackupFromMain, APrintGoingOutKeepsEveryActionClosingTheOthersAndTheEnd)
{
    startWithScratchRegister("MINE");
    frame().menu("?CompanySettings");
    completeSettings("Mine Ltd");
    RecordingPagePrinter printer;
    setPagePrinter(&printer);
    const FixedSliceSteps onePage(1);   // a page per tick: the print lasts while the test acts
    const std::string file = home.file("Asset Listing.pdf");
    std::ofstream(file) << "the last print";
    PageQueue pages{home.file("page1.wmf")};
    bool printed = false, printEnded = false;
    runtime.START([&] {
        printed = reports::PrintPages(pages, "Asset Listing");
        printEnded = true;
    });
    user.run();
    ASSERT_EQ(printer.requests().size(), 1u);
    printer.requests().front()->answerWith(PrintOutcome::Printed, {},
                                           std::make_unique<testsupport::CountedPrintJob>(20, file));
    user.run();
    ASSERT_TRUE(user.hasWindow("Printing"));
    const std::string named = "Work that has not ended is under way:|Printing Asset Listing to " + file + "|";
    const std::string ends = named + "Let it end or cancel it there first: TARVEL closes every window as it ends.";
    const auto closes = [&named](const char* item) {
        return named + "Let it end or cancel it there first: " + item + " closes this station's other windows.";
    };
    const struct {
        const char* what;
        std::function<void()> take;
        std::string caption, told;
    } actions[] = {
        {"File > Open", [this] { frame().menu("?OpenAssetRegister"); }, "Open Asset Register", closes("Open Asset Register")},
        {"File > Create", [this] { frame().menu("?CreateAssetRegister"); }, "Create Asset Register",
         closes("Create Asset Register")},
        {"File > Delete", [this] { frame().menu("?DeleteAssetRegister"); }, "Delete Asset Register",
         closes("Delete Asset Register")},
        {"File > Close", [this] { frame().menu("?CloseAssetRegister"); }, "Close Asset Register",
         closes("Close Asset Register")},
        {"File Management", [this] { frame().menu("?FileManagement"); }, "File Management", closes("File Management")},
        {"the toolbar's Open", [this] { frame().menu("?Button1"); }, "Open Asset Register", closes("Open Asset Register")},
        {"Tools > Backup", [this] { frame().menu("?Backup"); }, "Backup", closes("Backup")},
        {"File > Exit", [this] { frame().menu("?Exit"); }, "TARVEL", ends},
        {"the close box", [this] { frame().close(); }, "TARVEL", ends},
        {"Alt+F4", [this] { frame().key(Key::AltF4); }, "TARVEL", ends},
        {"the desktop session ending", [] { endSession(); }, "TARVEL", ends},
        {"the session manager asking, with leave to tell the user",
         [] { EXPECT_FALSE(sessionMayEnd([] { return true; })) << "the shutdown is refused"; }, "TARVEL", ends},
    };
    for (const auto& a : actions) {
        SCOPED_TRACE(a.what);
        const std::vector<std::string> before = user.titles();
        a.take();
        user.run();
        ASSERT_TRUE(user.messageWaiting());
        EXPECT_EQ(user.message().caption, a.caption);
        EXPECT_EQ(user.message().text, a.told);
        user.answer(Button::OK);
        user.run();
        EXPECT_FALSE(user.messageWaiting()) << "no backup reminder, no more boxes: " << user.message().text;
        EXPECT_EQ(user.titles(), before) << "nothing closed, nothing opened";
        EXPECT_EQ(model::GLO_RegisterOpen, "Y");
        EXPECT_FALSE(printEnded);
    }
    // Without leave to tell the user, the session manager hears the refusal
    // alone.
    EXPECT_FALSE(sessionMayEnd([] { return false; }));
    user.run();
    EXPECT_FALSE(user.messageWaiting()) << user.message().text;

    // A typed change held beside it: both are named.
    frame().menu("?BrowseCostCentres");
    user.window("Browse Cost Centres").press("?Insert");
    user.window("Adding a Cost Centre").type("?COS:CC_DESC", "Bank");
    frame().menu("?Backup");
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_EQ(user.message().text, "A change that is not saved is held in:|Adding a Cost Centre|" + named +
                                       "Save or cancel the change, and let the work end or cancel it, first: Backup "
                                       "closes this station's other windows.");
    user.answer(Button::OK);
    user.run();
    EXPECT_FALSE(sessionMayEnd([] { return true; }));
    user.run();
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_EQ(user.message().text, "A change that is not saved is held in:|Adding a Cost Centre|" + named +
                                       "Save or cancel the change, and let the work end or cancel it, first: TARVEL "
                                       "closes every window as it ends.");
    user.answer(Button::OK);
    user.run();
    user.window("Adding a Cost Centre").press("?Cancel");
    user.window("Browse Cost Centres").press("?Close");
    user.run();

    for (int tick = 0; tick < 40 && !printEnded; ++tick) user.fireTimers();
    ASSERT_TRUE(printEnded);
    EXPECT_FALSE(user.messageWaiting()) << user.message().text;
    EXPECT_TRUE(printed);
    std::stringstream written;
    written << std::ifstream(file).rdbuf();
    EXPECT_EQ(written.str(), testsupport::CountedPrintJob::printed(20)) << "the print ended whole";
    setPagePrinter(nullptr);

    // With the print done, the actions run again, and the session may end
    // without the user being asked.
    bool leaveAsked = false;
    EXPECT_TRUE(sessionMayEnd([&leaveAsked] { return leaveAsked = true; }));
    EXPECT_FALSE(leaveAsked);
    frame().menu("?CloseAssetRegister");
    user.run();
    EXPECT_FALSE(user.messageWaiting()) << user.message().text;
    EXPECT_EQ(model::GLO_RegisterOpen, "N");
}

// The desktop session's end asked again while a form's question about its
// change is up (a second "die") is answered by that question: it is asked
// once, and Cancel keeps the change and the program, with no question
// after it.
TEST_F(BackupFromMain, ASecondEndOfTheSessionWhileAFormAsksIsAnsweredByThatQuestion)
{
    bankTypedIntoANewCostCentre();
    const std::vector<std::string> before = user.titles();

    endSession();
    user.run();
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_EQ(user.message().text, "Save the changes to this record?");
    for (int die = 0; die < 2; ++die) {
        endSession();
        user.run();
    }
    user.answer(Button::Cancel);
    user.run();
    EXPECT_FALSE(user.messageWaiting()) << "asked again: " << user.message().text;
    EXPECT_EQ(user.titles(), before) << "nothing closed: the program stays open";
    ASSERT_TRUE(user.hasWindow("Adding a Cost Centre"));
    EXPECT_EQ(CLIP(user.window("Adding a Cost Centre").read("?COS:CC_DESC")), "Bank");

    // Once the change is given up, the session's end ends the program.
    user.window("Adding a Cost Centre").press("?Cancel");
    user.run();
    endSession();
    user.run();
    EXPECT_FALSE(user.messageWaiting()) << user.message().text;
    EXPECT_TRUE(user.titles().empty()) << ::testing::PrintToString(user.titles());
}

}  // namespace
