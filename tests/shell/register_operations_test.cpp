// Opening, creating, deleting and closing asset registers, driven headless
// from Main's menu as a user meets them; the company settings and the
// financial year they give.
#include "shell/company_info_report.h"
#include "shell/main_frame.h"
#include "shell/program_start.h"

#include "data/file_use.h"
#include "data/new_year_mark.h"
#include "data/register_names.h"
#include "data/register_password.h"
#include "model/company.h"
#include "model/globals.h"
#include "model/record_buffer.h"
#include "model/register_settings.h"
#include "platform/files/keyed_file.h"
#include "platform/system/paths.h"
#include "platform/values/dates.h"
#include "platform/values/errors.h"
#include "platform/values/picture.h"
#include "platform/values/text.h"
#include "platform/windows/headless_driver.h"
#include "platform/windows/message_box.h"
#include "platform/windows/window_input.h"
#include "security/logged_in.h"
#include "tests/support/logged_in_main.h"
#include "tests/support/scratch_dir.h"
#include "ui/access.h"

#include <gtest/gtest.h>

#include "tests/support/main_program.h"

#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

using namespace platform;
namespace fs = std::filesystem;

namespace {

struct Registers : testsupport::MainProgram {
    std::string data;
    Registers() : MainProgram("tarvel-registers") {}

    void SetUp() override
    {
        MainProgram::SetUp();
        // The login is the security tests' subject: here Main starts logged in.
        startLoggedIn();
        data = dataDirectory();
    }
    std::string title() { return frame().window().prop(0, Prop::Text); }
    std::string answerMessage(int button = Button::OK)
    {
        EXPECT_TRUE(user.messageWaiting());
        if (!user.messageWaiting()) return {};
        const std::string text = user.message().text;
        user.answer(button);
        return text;
    }
    void create(const std::string& code, const std::string& yearEnd = "")
    {
        createRegister(code, code + " Ltd", yearEnd);
    }
    // Picks `row` in a register picker.
    void pick(const char* title, int row)
    {
        ASSERT_TRUE(user.hasWindow(title)) << ::testing::PrintToString(user.titles());
        auto browse = user.window(title);
        browse.pickRow("?Browse:1", row);
        browse.press("?Select");
    }
    // The Security window of an open: the password (empty for a register
    // without one) and, when given, the working date; then OK.
    void enterSecurity(const std::string& password = "", const std::string& workingDate = "")
    {
        ASSERT_TRUE(user.hasWindow("Security")) << ::testing::PrintToString(user.titles());
        auto w = user.window("Security");
        if (!password.empty()) w.type("?Pwd", password);
        if (!workingDate.empty()) w.type("?Cur_Date", workingDate);
        w.press("?OkButton");
        user.run();
    }
    void setPassword(const std::string& code, const std::string& password)
    {
        KeyedFile& file = model::Password();
        const std::string saved = file.NAME();
        file.setName(data + "/" + code + "/@VTR686P.VTO");
        file.OPEN();
        ASSERT_EQ(ERRORCODE(), 0) << ERROR();
        ASSERT_TRUE(data::ReadRegisterPassword());
        ASSERT_EQ(data::StoreRegisterPassword(password), 0);
        file.CLOSE();
        file.setName(saved);
    }
};

TEST_F(Registers, CreateOpenCloseWithoutAndWithAPassword)
{
    create("ACME");
    EXPECT_TRUE(fs::exists(data + "/ACME/@VTR686P.VTO"));
    EXPECT_TRUE(fs::exists(data + "/ACME/CNTRL.DAT"));
    EXPECT_EQ(registerList(), (std::vector<std::string>{"ACME", "demo"}));
    EXPECT_NE(model::GLO_RegisterOpen, "Y") << "a created register is not opened";
    EXPECT_EQ(title(), "TARVEL");

    // No password yet: the Security window still asks for the working date,
    // which decides the current period; an empty password is right.
    frame().menu("?OpenAssetRegister");
    pick("Open an Asset Register", 1);
    ASSERT_TRUE(user.hasWindow("Security"));
    EXPECT_EQ(user.window("Security").read("?Cur_Date"), FORMAT(TODAY(), "@d6")) << "today to start with";
    user.window("Security").type("?Pwd", "not the password");
    user.window("Security").press("?OkButton");
    EXPECT_EQ(answerMessage(Button::OK).rfind("Incorrect password entered!", 0), 0u);
    user.run();
    user.window("Security").type("?Pwd", "");
    enterSecurity("", "15/08/2026");
    EXPECT_EQ(model::GLO_RegisterOpen, "Y");
    // The working date typed, from which the windows take the current period.
    EXPECT_EQ(model::Cur_Date, DATE(8, 15, 2026));
    frame().activate();
    EXPECT_EQ(title(), "TARVEL - ACME");
    EXPECT_TRUE(frame().enabled("?BrowseAssets"));
    EXPECT_EQ(PATH(), data) << "Main's current directory never moves";

    frame().menu("?CloseAssetRegister");
    EXPECT_EQ(title(), "TARVEL");

    // With a password: the wrong one, then Cancel, leaves nothing open.
    setPassword("ACME", "Secret");
    frame().menu("?OpenAssetRegister");
    pick("Open an Asset Register", 1);
    ASSERT_TRUE(user.hasWindow("Security"));
    user.window("Security").type("?Pwd", "wrong");
    user.window("Security").press("?OkButton");
    EXPECT_EQ(user.message().caption, "SECURITY");
    user.answer(Button::Cancel);
    user.run();
    EXPECT_NE(model::GLO_RegisterOpen, "Y");
    frame().activate();
    EXPECT_EQ(title(), "TARVEL");

    // The right one, in another case with trailing blanks.
    frame().menu("?OpenAssetRegister");
    pick("Open an Asset Register", 1);
    user.window("Security").type("?Pwd", "SECRET  ");
    user.window("Security").press("?OkButton");
    user.run();
    EXPECT_EQ(model::GLO_RegisterOpen, "Y");
    EXPECT_EQ(model::GLO_RegisterName, "ACME");
    EXPECT_EQ(CLIP(model::Control().NAME()), data + "\\ACME\\CNTRL.DAT");
}

TEST_F(Registers, AFailedOrCancelledOpenLeavesTheOpenRegisterWhole)
{
    create("ONE");
    create("TWO");
    setPassword("TWO", "pw");
    frame().menu("?OpenAssetRegister");
    pick("Open an Asset Register", 2);   // ONE
    enterSecurity();
    ASSERT_EQ(model::GLO_RegisterName, "ONE");
    const std::string path = model::GLO_RegisterPath, control = model::Control().NAME();
    const auto yearStart = model::GLO_YearStart;

    // Cancelled password for TWO.
    frame().menu("?OpenAssetRegister");
    pick("Open an Asset Register", 3);
    user.window("Security").press("?CancelButton");
    user.run();
    EXPECT_EQ(model::GLO_RegisterOpen, "Y");
    EXPECT_EQ(model::GLO_RegisterName, "ONE");
    EXPECT_EQ(model::GLO_RegisterPath, path);
    EXPECT_EQ(model::Control().NAME(), control);
    EXPECT_EQ(model::GLO_YearStart, yearStart);

    // TWO's password file gone: "data files missing", state whole.
    fs::remove(data + "/TWO/@VTR686P.VTO");
    frame().menu("?OpenAssetRegister");
    pick("Open an Asset Register", 3);
    EXPECT_EQ(answerMessage(), "There are data files missing |from this asset register.|Press any key to continue.");
    user.run();
    EXPECT_EQ(model::GLO_RegisterName, "ONE");
    EXPECT_EQ(model::Control().NAME(), control);
    EXPECT_EQ(CLIP(model::Password().NAME()), data + "\\ONE\\@VTR686P.VTO");

    // The list's seeded "demo" entry has no directory: said so, state whole.
    frame().menu("?OpenAssetRegister");
    pick("Open an Asset Register", 1);
    EXPECT_EQ(answerMessage(), "There is no data in this asset register.|Press Ok key to continue.");
    user.run();
    EXPECT_EQ(model::GLO_RegisterName, "ONE");
    EXPECT_EQ(model::Control().NAME(), control);

    // Creating another register while ONE is open keeps ONE's names.
    create("THREE");
    EXPECT_EQ(model::GLO_RegisterName, "ONE");
    EXPECT_EQ(model::GLO_RegisterPath, path);
    EXPECT_EQ(model::Control().NAME(), control);
    EXPECT_EQ(model::GLO_YearStart, yearStart);
}

// A password file that is there is never called missing. Held against
// writing, as another station's open holds it at its password window, it
// is read beside that hold and the open goes on; held whole (an operation
// on the whole file), the open is refused saying so.
TEST_F(Registers, APasswordFileThatIsThereIsNeverCalledMissing)
{
    create("ONE");
    setPassword("ONE", "pw");
    const std::string path = data + "/ONE/@VTR686P.VTO";
    for (const int mode : {AccessMode::ReadWrite | AccessMode::DenyWrite, AccessMode::Exclusive}) {
        SCOPED_TRACE(mode);
        KeyedFile held(model::Password().declaration(), path);
        held.OPEN(mode);
        ASSERT_EQ(ERRORCODE(), 0) << ERROR();
        frame().menu("?OpenAssetRegister");
        pick("Open an Asset Register", 2);
        if (mode == AccessMode::Exclusive) {
            EXPECT_EQ(answerMessage(), "The asset register ONE cannot be opened now: its password file is in use by "
                                       "another station or window.|Open it again once that has ended.");
            user.run();
            EXPECT_NE(model::GLO_RegisterOpen, "Y");
            continue;
        }
        enterSecurity("PW");
        EXPECT_FALSE(user.messageWaiting()) << user.message().text;
        EXPECT_EQ(model::GLO_RegisterName, "ONE");
        frame().menu("?CloseAssetRegister");
        user.run();
    }
}

// A new year's recalculation under way is told naming the station that
// holds the new year's mark, as the mark names it: not whoever else has the
// register open. Given up, the mark is due and the open says what to run,
// and how the recalculation ended where its station said so.
TEST_F(Registers, ANewYearsRecalculationUnderWayIsToldNamingTheMarksHolder)
{
    create("ONE", "30/06/2025");
    std::string directory;
    frame().menu("?OpenAssetRegister");
    pick("Open an Asset Register", 2);
    enterSecurity();
    ASSERT_EQ(model::GLO_RegisterName, "ONE");
    onThread([&] { directory = data::openRegisterDirectory(); });
    data::setNewYearMarkHolderHook([] { return std::string("Second Clerk at station BETA"); });
    ASSERT_EQ(data::makeNewYearMark(directory, DATE(6, 30, 2025)), 0);
    data::setNewYearMarkHolderHook(security::thisCopyNamed);

    const auto openTold = [&] {
        frame().menu("?OpenAssetRegister");
        pick("Open an Asset Register", 2);
        enterSecurity();
        return answerMessage();
    };
    EXPECT_EQ(openTold(), "The year end into the year ending 30/06/2025 is stored, and the new year's depreciation "
                          "is still being recalculated by Second Clerk at station BETA.|Until it ends, the new "
                          "year's depreciation figures may be incomplete.");
    data::letGoOfNewYearMark(directory);
    EXPECT_EQ(openTold().rfind("The year end into the year ending 30/06/2025 is stored, but the recalculation of the "
                               "new year did not end: the program stopped during it.|",
                               0),
              0u);

    // Cut short by its user or by an error, it is told as such.
    const struct {
        data::NewYearCutShort how;
        const char* told;
    } cutShort[] = {
        {data::NewYearCutShort::Cancelled, "it was cancelled before it reached every asset"},
        {data::NewYearCutShort::Failed, "an error stopped it before it reached every asset"},
    };
    for (const auto& c : cutShort) {
        SCOPED_TRACE(c.told);
        ASSERT_TRUE(data::holdDueNewYearMark(directory, DATE(6, 30, 2025)));
        data::newYearRecalculationCutShort(directory, DATE(6, 30, 2025), c.how);
        data::letGoOfNewYearMark(directory);
        EXPECT_EQ(openTold(), std::string("The year end into the year ending 30/06/2025 is stored, but the "
                                          "recalculation of the new year did not end: ") +
                                  c.told +
                                  ".|Until every asset is recalculated, the new year's depreciation figures are "
                                  "missing or incomplete.|Run Tools > Recalculate Depreciation.");
    }
    fs::remove(directory + "/.tarvel.newyear");
}

TEST_F(Registers, RegisterCodes)
{
    struct Case {
        const char* typed;
        bool made;
        const char* message;   // the start of the refusal
    };
    const Case cases[] = {
        {"AB12", true, ""},
        {"ab12", false, "Asset register name may only contain letters"},
        {"..", false, "Asset register name may only contain letters"},
        {"A/B", false, "Asset register name may only contain letters"},
        {"", false, "An asset register needs a name."},
        {"ABCDEFGHI", true, ""},   // the entry keeps 8 characters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        frame().menu("?CreateAssetRegister");
        auto form = user.window("Create an Asset Register");
        form.type("?COM:COMPANY", c.typed);
        if (!c.made) {
            if (std::string(c.typed).empty()) form.press("?OK");
            EXPECT_EQ(answerMessage().rfind(c.message, 0), 0u);
            form.press("?Cancel");
            user.run();
            continue;
        }
        form.press("?OK");
        ASSERT_FALSE(user.messageWaiting()) << user.message().text;
        user.window("Set Default Date").press("?Button2");
        completeSettings("Co");
    }
    EXPECT_EQ(registerList(), (std::vector<std::string>{"AB12", "ABCDEFGH", "demo"}));
    std::vector<std::string> dirs;
    for (const auto& entry : fs::directory_iterator(data))
        if (entry.is_directory()) dirs.push_back(entry.path().filename().string());
    std::sort(dirs.begin(), dirs.end());
    EXPECT_EQ(dirs, (std::vector<std::string>{"AB12", "ABCDEFGH"})) << "a refused code leaves no directory";

    // A code already listed: no second directory, the list unchanged.
    fs::remove_all(data + "/AB12");
    frame().menu("?CreateAssetRegister");
    user.window("Create an Asset Register").type("?COM:COMPANY", "AB12");
    user.window("Create an Asset Register").press("?OK");
    ASSERT_TRUE(user.messageWaiting());
    user.answer(Button::OK);
    user.window("Create an Asset Register").press("?Cancel");
    user.run();
    EXPECT_FALSE(fs::exists(data + "/AB12")) << "the refused create removed what it made";

    // Codes read back from the list are checked before they name a path.
    EXPECT_TRUE(data::isRegisterCode("demo"));
    EXPECT_TRUE(data::isRegisterCode("AB12"));
    EXPECT_FALSE(data::isRegisterCode(".."));
    EXPECT_FALSE(data::isRegisterCode(""));
    EXPECT_FALSE(data::isRegisterCode("A/B"));
    EXPECT_FALSE(data::isRegisterCode("ABCDEFGHI"));
}

// Return in the name entry accepts it and presses Ok: a name refused there
// (a lower-case letter) or by Ok (none at all) is told once, and the
// window stays for another.
TEST_F(Registers, ReturnOnARefusedNameTellsItOnce)
{
    const struct {
        const char* typed;
        const char* message;
    } cases[] = {{"ab12", "Asset register name may only contain letters"}, {"", "An asset register needs a name."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        frame().menu("?CreateAssetRegister");
        auto form = user.window("Create an Asset Register");
        WindowInput(form.window()).text(form.feq("?COM:COMPANY"), c.typed);
        form.key(Key::Enter);
        EXPECT_EQ(answerMessage().rfind(c.message, 0), 0u);
        user.run();
        EXPECT_FALSE(user.messageWaiting()) << "told again: " << user.message().text;
        ASSERT_TRUE(user.hasWindow("Create an Asset Register"));
        form.press("?Cancel");
        user.run();
    }
    EXPECT_EQ(registerList(), (std::vector<std::string>{"demo"}));
}

TEST_F(Registers, DeleteRemovesEverythingOrRefusesNamingStrangers)
{
    create("GONE");
    setPassword("GONE", "pw");
    frame().menu("?OpenAssetRegister");
    pick("Open an Asset Register", 2);
    user.window("Security").type("?Pwd", "pw");
    user.window("Security").press("?OkButton");
    user.run();
    ASSERT_EQ(model::GLO_RegisterName, "GONE");
    std::ofstream(data + "/GONE/ERRORS.DAT") << "x";
    std::ofstream(data + "/GONE/EXPORT.TXT") << "x";
    std::ofstream(data + "/GONE/notes.txt") << "mine";

    // A stranger stops the delete before anything goes; the title stays.
    frame().menu("?DeleteAssetRegister");
    pick("Delete an Asset Register", 2);
    user.window("Security").type("?Pwd", "pw");
    user.window("Security").press("?OkButton");
    const std::string refusal = answerMessage();
    EXPECT_NE(refusal.find("unknown files present !"), std::string::npos);
    EXPECT_NE(refusal.find("notes.txt"), std::string::npos);
    EXPECT_EQ(refusal.rfind("Unable to remove directory " + data + "/GONE unknown", 0), 0u)
        << "the path as it lies on disk: " << refusal;
    user.run();
    EXPECT_TRUE(fs::exists(data + "/GONE/CNTRL.DAT"));
    EXPECT_EQ(registerList(), (std::vector<std::string>{"GONE", "demo"}));
    frame().activate();
    EXPECT_EQ(title(), "TARVEL - GONE");

    // A password file that exists but cannot be read (damaged: no whole
    // number of pages, so not a file of other owner passwords) refuses the
    // delete before any password is asked.
    fs::remove(data + "/GONE/notes.txt");
    fs::rename(data + "/GONE/@VTR686P.VTO", data + "/GONE/password.keep");
    std::ofstream(data + "/GONE/@VTR686P.VTO", std::ios::binary) << std::string(4000, '\x5a');
    frame().menu("?DeleteAssetRegister");
    pick("Delete an Asset Register", 2);
    EXPECT_FALSE(user.hasWindow("Security"));
    EXPECT_EQ(answerMessage().rfind("The password of this asset register cannot be read", 0), 0u);
    user.run();
    EXPECT_TRUE(fs::exists(data + "/GONE/CNTRL.DAT"));
    EXPECT_EQ(registerList(), (std::vector<std::string>{"GONE", "demo"}));
    fs::remove(data + "/GONE/@VTR686P.VTO");
    fs::rename(data + "/GONE/password.keep", data + "/GONE/@VTR686P.VTO");

    // A wrong password deletes nothing.
    frame().menu("?DeleteAssetRegister");
    pick("Delete an Asset Register", 2);
    user.window("Security").type("?Pwd", "nope");
    user.window("Security").press("?OkButton");
    user.answer(Button::Cancel);
    user.run();
    EXPECT_TRUE(fs::exists(data + "/GONE"));

    // The right one and two Yes: every file the program made goes.
    frame().menu("?DeleteAssetRegister");
    pick("Delete an Asset Register", 2);
    user.window("Security").type("?Pwd", "PW");
    user.window("Security").press("?OkButton");
    EXPECT_EQ(user.message().caption, "ADMINISTRATOR");
    user.answer(Button::Yes);
    EXPECT_EQ(answerMessage(Button::Yes), "You are about to delete an Asset Register.|Are you sure you want to do this ?");
    user.run();
    EXPECT_FALSE(fs::exists(data + "/GONE"));
    EXPECT_EQ(registerList(), std::vector<std::string>{"demo"});
    EXPECT_NE(model::GLO_RegisterOpen, "Y");
    frame().activate();
    EXPECT_EQ(title(), "TARVEL");
}

// A share writer replaced a register's directory with a link to a folder of
// register-named files: the delete and the open touch nothing there, not
// even a lock file, and the register stays in the list.
TEST_F(Registers, ARegisterDirectoryReplacedByALinkIsNeitherDeletedNorOpened)
{
    create("LINKED");
    const std::string elsewhere = home.file("elsewhere");
    fs::rename(data + "/LINKED", elsewhere);
    fs::create_directory_symlink(elsewhere, data + "/LINKED");
    const auto listing = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(elsewhere)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> before = listing();
    ASSERT_FALSE(before.empty());

    frame().menu("?DeleteAssetRegister");
    pick("Delete an Asset Register", 2);
    EXPECT_FALSE(user.hasWindow("Security")) << "no password file opened there";
    const std::string refusal = answerMessage();
    EXPECT_NE(refusal.find("is a symbolic link"), std::string::npos) << refusal;
    EXPECT_NE(refusal.find("Nothing was deleted."), std::string::npos) << refusal;
    user.run();
    EXPECT_EQ(listing(), before) << "nothing removed or made in the link's target";
    EXPECT_TRUE(fs::is_symlink(data + "/LINKED"));
    EXPECT_EQ(registerList(), (std::vector<std::string>{"LINKED", "demo"}));

    frame().menu("?OpenAssetRegister");
    pick("Open an Asset Register", 2);
    EXPECT_NE(answerMessage().find("is a symbolic link"), std::string::npos);
    user.run();
    EXPECT_EQ(listing(), before);
    EXPECT_NE(model::GLO_RegisterName, "LINKED");
}

TEST_F(Registers, CompanySettingsAndTheFinancialYearOfALeapYearEnd)
{
    create("LEAP", "29/02/2008");
    frame().menu("?OpenAssetRegister");
    pick("Open an Asset Register", 2);
    enterSecurity();
    ASSERT_EQ(model::GLO_RegisterName, "LEAP");
    EXPECT_EQ(model::GLO_YearStart, DATE(3, 2, 2007));
    EXPECT_EQ(model::GLO_PrevYearEndYear, 2007);
    EXPECT_EQ(model::GLO_YearEndMonth, 2);
    EXPECT_EQ(model::GLO_YearEndDay, 29);

    // A year end changed and confirmed, then cancelled: nothing moves.
    frame().activate();
    frame().menu("?CompanySettings");
    user.run();
    ASSERT_TRUE(user.hasWindow("Company Settings Will Be Changed"));
    auto form = user.window("Company Settings Will Be Changed");
    EXPECT_EQ(form.read("?CNT:COY_NAME"), "LEAP Ltd");
    form.type("?CNT:YEAR_END", "30/06/2009");
    EXPECT_EQ(user.message().caption, "WARNING");
    user.answer(Button::Yes);
    form.press("?Cancel");
    user.run();
    EXPECT_EQ(model::GLO_YearStart, DATE(3, 2, 2007)) << "only a stored year end moves the financial year";

    // Changed and saved: the globals follow the stored year end.
    frame().menu("?CompanySettings");
    user.run();
    auto again = user.window("Company Settings Will Be Changed");
    again.type("?CNT:YEAR_END", "30/06/2009");
    user.answer(Button::Yes);
    again.press("?OK");
    for (int i = 0; i < 4; ++i) user.fireTimers();
    user.run();
    EXPECT_EQ(model::GLO_YearStart, DATE(7, 1, 2008));
    EXPECT_EQ(model::GLO_YearEndMonth, 6);

    // OK checks every field and, reaching the year end, completes without
    // asking about it again: the name typed before it is saved.
    frame().menu("?CompanySettings");
    user.run();
    auto third = user.window("Company Settings Will Be Changed");
    third.type("?CNT:COY_NAME", "Leap Two Ltd");
    third.press("?OK");
    EXPECT_FALSE(user.messageWaiting()) << user.message().text;
    user.run();
    EXPECT_FALSE(user.hasWindow("Company Settings Will Be Changed"));
    data::FileUse control(model::Control());
    model::Control().SET();
    model::Control().NEXT();
    EXPECT_EQ(CLIP(std::string(model::CNT().COY_NAME())), "Leap Two Ltd");
    EXPECT_EQ(model::CNT().YEAR_END().toInteger(), DATE(6, 30, 2009));
}

TEST_F(Registers, CtrlF8InTheCompanySettingsOpensTheAccessEditor)
{
    create("KEYS");
    frame().menu("?OpenAssetRegister");
    pick("Open an Asset Register", 2);
    enterSecurity();
    std::vector<std::string> edited;
    ui::setAccessEditor([&edited](const std::string& rights, const std::string& key) {
        edited.push_back(key);
        edited.push_back(rights);
    });
    frame().activate();
    frame().menu("?CompanySettings");
    user.run();
    user.window("Company Settings Will Be Changed").key(Key::CtrlF8);
    ui::setAccessEditor(nullptr);
    ASSERT_EQ(edited.size(), 2u);
    EXPECT_EQ(edited[0], "CompanyInfo");
    EXPECT_EQ(edited[1], "Access|Ok" + std::string(30, '|'));
    user.window("Company Settings Will Be Changed").press("?Cancel");
    user.run();
}

// Ctrl+F8 in Create Asset Register opens the access editor for its own key
// and rights; a withdrawn Ok disables OK as soon as the window is back, and
// given back enables it again.
TEST_F(Registers, CtrlF8InCreateAssetRegisterEditsItsRightsWhichCountOnceBack)
{
    long rights = ui::AllRights;
    long afterEdit = 1;   // "Access" only
    std::vector<std::string> edited;
    ui::setAccessCheck([&rights](const std::string& key, long) { return key == "CreateRegister" ? rights : ui::AllRights; });
    ui::setAccessEditor([&](const std::string& names, const std::string& key) {
        edited.push_back(key + " " + names);
        rights = afterEdit;
    });
    frame().menu("?CreateAssetRegister");
    auto form = user.window("Create an Asset Register");
    form.type("?COM:COMPANY", "NOPE");
    form.focus("?COM:COMPANY");
    form.key(Key::CtrlF8);
    form.activate();
    EXPECT_FALSE(form.enabled("?OK"));
    afterEdit = ui::AllRights;
    form.key(Key::CtrlF8);
    form.activate();
    EXPECT_TRUE(form.enabled("?OK"));
    EXPECT_EQ(edited, std::vector<std::string>(2, "CreateRegister Access|Ok" + std::string(30, '|')));
    form.press("?Cancel");
    ui::setAccessEditor(nullptr);
    ui::setAccessCheck(nullptr);
    EXPECT_EQ(registerList(), std::vector<std::string>{"demo"}) << "nothing was created";
}

TEST_F(Registers, CompanyInformationReportFromTheMenu)
{
    create("REP");
    frame().menu("?OpenAssetRegister");
    pick("Open an Asset Register", 2);
    enterSecurity();
    ASSERT_EQ(model::GLO_RegisterName, "REP");
    frame().activate();
    frame().menu("?ReportCompanyInfo");
    user.run();
    ASSERT_TRUE(user.hasWindow("Generating Report")) << ::testing::PrintToString(user.titles());
    EXPECT_EQ(user.window("Generating Report").read("?ProgressPctText"), "0% Completed");
    user.fireTimers();
    user.run();
    EXPECT_FALSE(user.hasWindow("Generating Report"));
    ASSERT_TRUE(user.hasWindow("Report Preview")) << ::testing::PrintToString(user.titles());
    user.window("Report Preview").press("?ExitButton");
    user.run();
    EXPECT_FALSE(user.hasWindow("Report Preview"));
    EXPECT_EQ(model::GLO_Response, 1);

    // Cancel before the pages are printed: no preview, and said so.
    frame().menu("?ReportCompanyInfo");
    user.run();
    user.window("Generating Report").press("?ProgressCancel");
    user.run();
    EXPECT_EQ(answerMessage(), "Company Information Report was cancelled: nothing was previewed or printed.");
    user.run();
    EXPECT_FALSE(user.hasWindow("Generating Report"));
    EXPECT_FALSE(user.hasWindow("Report Preview"));
    EXPECT_EQ(model::GLO_Response, 2);

    // A register without settings: only the message.
    fs::remove(data + "/REP/CNTRL.DAT");
    frame().menu("?ReportCompanyInfo");
    user.run();
    EXPECT_EQ(answerMessage(), "No records found within specified range.");
    user.run();
    EXPECT_FALSE(user.hasWindow("Report Preview"));
}

TEST(CompanyInfoReport, MethodTexts)
{
    // Every method a group can carry has its text, immediate write-off
    // included; a code that is no method of its side stays blank.
    struct Case { int method; const char* rate; int years; bool tax; const char* text; };
    const Case cases[] = {
        {1, "20", 0, false, "STR.L 20%"},   {2, "12.5", 0, true, "RED.B 12.5%"},
        {6, "0", 5, false, "VAR W/O 5YR"},  {3, "0", 4, true, "VAR W/O 4YR"},
        {3, "10", 4, false, "SUM DIG 4YR"}, {4, "10", 0, false, "IMM W/O"},
        {4, "10", 0, true, "IMM W/O"},      {7, "0", 0, false, "W/O BY Y.END"},
        {5, "0", 0, true, "W/O BY Y.END"},  {5, "0", 0, false, ""},
        {6, "0", 5, true, ""},              {7, "0", 0, true, ""},
        {0, "0", 0, false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shell::groupMethodText(c.method, c.rate, c.years, c.tax), c.text) << c.method << (c.tax ? " tax" : " book");
}

}  // namespace
