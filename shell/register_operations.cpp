#include "shell/register_operations.h"

#include "data/file_use.h"
#include "data/new_year_mark.h"
#include "data/register_directory.h"
#include "data/register_names.h"
#include "data/register_password.h"
#include "data/warnings.h"
#include "engine/calc_dep.h"
#include "model/company.h"
#include "model/file_table.h"
#include "model/globals.h"
#include "model/record_buffer.h"
#include "model/register_settings.h"
#include "platform/files/file_users.h"
#include "platform/system/paths.h"
#include "platform/values/dates.h"
#include "platform/values/errors.h"
#include "platform/values/picture.h"
#include "platform/values/text.h"
#include "platform/windows/message_box.h"
#include "platform/windows/threads.h"
#include "platform/windows/window.h"
#include "security/logged_in.h"
#include "shell/company_settings.h"
#include "ui/secured_windows.h"
#include "ui/browse_frame.h"
#include "ui/calendar.h"
#include "ui/frame_events.h"
#include "ui/unsaved_changes.h"
#include "upgrade/upgrade.h"

#include <optional>
#include <utility>
#include <vector>

namespace shell {

using namespace platform;

namespace {

constexpr const char* PasswordFileName = "@VTR686P.VTO";

// Everything a register operation may change of the register state, to put
// back when it fails or is abandoned.
struct RegisterState {
    std::string programDir, registerPath, registerName, registerOpen;
    std::vector<std::pair<KeyedFile*, std::string>> names;
    std::string exportJournal, exportAsset;
    std::int32_t yearStart = 0, prevYearEndYear = 0, yearEndMonth = 0, yearEndDay = 0;

    static RegisterState save()
    {
        RegisterState s;
        s.programDir = model::GLO_ProgramDir;
        s.registerPath = model::GLO_RegisterPath;
        s.registerName = model::GLO_RegisterName;
        s.registerOpen = model::GLO_RegisterOpen;
        for (const model::FileEntry& entry : model::fileTable())
            if (entry.home == model::FileHome::RegisterDirectory && !entry.diskName.empty())
                s.names.emplace_back(&entry.file(), entry.file().NAME());
        s.exportJournal = data::ExportJournalFileName;
        s.exportAsset = data::ExportAssetFileName;
        s.yearStart = model::GLO_YearStart;
        s.prevYearEndYear = model::GLO_PrevYearEndYear;
        s.yearEndMonth = model::GLO_YearEndMonth;
        s.yearEndDay = model::GLO_YearEndDay;
        return s;
    }

    // Puts the state back; the structure history follows the open register
    // (the data directory when none is open).
    void restore() const
    {
        model::GLO_ProgramDir = programDir;
        model::GLO_RegisterPath = registerPath;
        model::GLO_RegisterName = registerName;
        model::GLO_RegisterOpen = registerOpen;
        for (const auto& [file, name] : names)
            if (!file->isOpen()) file->setName(name);
        data::ExportJournalFileName = exportJournal;
        data::ExportAssetFileName = exportAsset;
        model::GLO_YearStart = yearStart;
        model::GLO_PrevYearEndYear = prevYearEndYear;
        model::GLO_YearEndMonth = yearEndMonth;
        model::GLO_YearEndDay = yearEndDay;
        if (registerOpen == "Y" && !CLIP(registerPath).empty()) upgrade::ds_SetUPGPath(registerPath, false);
        else upgrade::ds_SetUPGPath("", true);
    }
};

// The register list as a picker: the chosen register's record is left in
// the Company buffer; true when one was chosen.
bool pickRegister(const char* procedureName, const char* title, const char* chooseText, const char* closeText)
{
    ui::BrowseDeclaration b;
    b.selectText = chooseText;
    b.closeText = closeText;
    b.procedureName = procedureName;
    b.title = title;
    b.mdi = false;
    b.width = 120;
    b.secured = ui::securedAs(procedureName);
    b.primary = &model::Company;
    b.columns = {{"Company", "COM:COMPANY", "@s8", 60}};
    b.orders = {{"by Code", "COM:COY_DESC", "COM:COMPANY", true, true, ui::StepFlags::Letters}};
    b.insertButton = b.changeButton = b.deleteButton = false;
    b.tips = {{1, "LIST", "?Browse:1"}, {2, "BUTTON", "?Select"}, {3, "SHEET", "?CurrentTab"},
              {4, "BUTTON", "?Close"}};
    model::GLO_Request = 4;
    ui::runBrowse(b);
    return model::GLO_Response == 1;
}

// Lets the other logical threads close their windows (Main has asked them
// to); true when none but Main and this one is left.
bool othersClosed()
{
    Runtime* runtime = Runtime::current();
    if (!runtime) return true;
    const auto others = [runtime] {
        for (int thread = 2; thread <= MaxLogicalThreads; ++thread)
            if (thread != runtime->running() && runtime->alive(thread)) return true;
        return false;
    };
    for (int round = 0; round < 50 && others(); ++round) runtime->YIELD();
    if (!others()) return true;
    MESSAGE("Other windows are still open.|Close them and choose this menu item again.", "Administrator",
            Icon::Exclamation, Button::OK);
    return false;
}

void closeUncounted(KeyedFile& file)
{
    if (file.isOpen() && data::FileOpenCount(file) <= 0) file.CLOSE();
}

// The company settings of a register that has none yet, until given.
void insistOnCompanySettings()
{
    data::FileUse control(model::Control());
    KeyedFile& file = model::Control();
    file.SET();
    file.NEXT();
    const bool missing = ERRORCODE() != 0;
    clearError();
    if (!missing) return;
    for (;;) {
        model::GLO_Request = 1;
        SetupCompanyInfo();
        if (model::GLO_Response == 1) break;
        MESSAGE("You must Enter Company information before you can continue !", "Administrator", Icon::Exclamation,
                Button::OK);
    }
}

// A year end whose new year's recalculation did not end (cancelled by its
// user, stopped by an error, or the program stopped during it: a crash, a
// power cut) left the new year's period figures zero or half done. Told,
// as the mark says it ended, at every open until a whole recalculation
// has been run; one still under way (the year end's own, or Tools >
// Recalculate Depreciation) is told as such, naming the station that runs
// it.
void tellNewYearRecalculation(const std::string& directory)
{
    DayNumber yearEnd = 0;
    {
        data::FileUse control(model::Control());
        model::Control().SET();
        model::Control().NEXT();
        if (ERRORCODE() == 0) yearEnd = static_cast<long long>(model::CNT().YEAR_END());
        clearError();
    }
    const std::string ending = "the year ending " + CLIP(LEFT(FORMAT(static_cast<long long>(yearEnd), "@D6")));
    std::string holder;
    data::NewYearCutShort cutShort = data::NewYearCutShort::Stopped;
    switch (data::newYearRecalculation(directory, yearEnd, &holder, &cutShort)) {
    case data::NewYearRecalculation::Done: return;
    case data::NewYearRecalculation::UnderWay:
        MESSAGE("The year end into " + ending + " is stored, and the new year's depreciation is still being "
                    "recalculated by " + (holder.empty() ? std::string("another station") : holder) +
                    ".|Until it ends, the new year's depreciation figures may be incomplete.",
                "ADMINISTRATOR", Icon::Exclamation, Button::OK);
        return;
    case data::NewYearRecalculation::Due: {
        const char* why = cutShort == data::NewYearCutShort::Cancelled ? "it was cancelled before it reached every asset"
                          : cutShort == data::NewYearCutShort::Failed  ? "an error stopped it before it reached every asset"
                                                                       : "the program stopped during it";
        MESSAGE("The year end into " + ending + " is stored, but the recalculation of the new year did not end: " +
                    why +
                    ".|Until every asset is recalculated, the new year's depreciation figures are missing or "
                    "incomplete.|Run Tools > Recalculate Depreciation.",
                "ADMINISTRATOR", Icon::Exclamation, Button::OK);
        return;
    }
    }
}

// The register's password file opened for the open's password window;
// "" when open, else what the open tells before it gives up.
//
// The open holds the file against writing while its window is up. Another
// station opening the same register holds it so at its own password
// window, and one changing the register's password has it open for
// writing: the file is then read beside them (the window only reads it)
// and this open goes on to its own window. Only a file that is not there
// is missing; one that cannot be opened even for reading is held by an
// operation of the whole file (a removal, a rebuild), named as far as the
// site knows it; any other failure is told with its error.
std::string openPasswordFile(KeyedFile& password, const std::string& code)
{
    password.OPEN(AccessMode::ReadWrite | AccessMode::DenyWrite);
    if (ERRORCODE() == err::FileLocked) password.OPEN(AccessMode::ReadOnly | AccessMode::DenyNone);
    switch (ERRORCODE()) {
    case err::NoError: return {};
    case err::FileNotFound:
    case err::PathNotFound: return "There are data files missing |from this asset register.|Press any key to continue.";
    case err::FileLocked:
        return "The asset register " + code + " cannot be opened now: its password file is in use by " +
               platform::inUseBy(password.pathOnDisk()) + ".|Open it again once that has ended.";
    default:
        return "The asset register " + code + " cannot be opened: its password file " + password.pathOnDisk() +
               " cannot be read (" + ERROR() + ").";
    }
}

}  // namespace

void Inp_PassWd()
{
    model::Cur_Date = TODAY();
    if (!data::ReadRegisterPassword()) {
        data::ShowWarningWithText(35, model::Password().declaration().label());
        model::GLO_Response = 2;
        return;
    }
    // The window opens for a register without a password too: it is where
    // the user chooses the working date (an empty password is then right).
    std::string typed;
    // The fields sit below the sheet's tab, which would otherwise cover the
    // first prompt.
    Window w(WINDOW("Security").at(0, 0, 170, 86).center().controls({
        SHEET({TAB("", {
                   PROMPT("Password :").at(10, 20, 50, 10),
                   ENTRY("@s8").at(70, 19, 60, 12).name("?Pwd").password().use(USE(typed)),
                   PROMPT("Default Date:").at(10, 37, 50, 10),
                   ENTRY("@d6").at(70, 36, 60, 12).name("?Cur_Date").use(USE(model::Cur_Date)),
                   BUTTON("...").at(134, 36, 14, 12).name("?Button3"),
               }).name("?Tab1")})
            .at(2, 2, 166, 58)
            .name("?Sheet1"),
        BUTTON("&Ok").at(60, 66, 44, 14).name("?OkButton").isDefault(),
        BUTTON("&Cancel").at(110, 66, 44, 14).name("?CancelButton").isCancel(),
    }));
    const ui::Dressing dressing{"Inp_PassWd", ui::WindowType::Other, {}};
    w.OPEN();
    ui::dressWindow(w, dressing);
    const int pwd = w.FEQ("?Pwd"), calendar = w.FEQ("?Button3"), ok = w.FEQ("?OkButton"),
              cancel = w.FEQ("?CancelButton");
    model::GLO_Response = 2;
    w.DISPLAY();
    w.SELECT(pwd);
    while (w.ACCEPT()) {
        if (ui::frameEvent(w, dressing) || ui::redisplayRejected(w)) continue;
        if (w.EVENT() != Event::Accepted) continue;
        const int field = w.FIELD();
        if (field == calendar) {
            model::Cur_Date = ui::SelectDate(model::Cur_Date);
            w.DISPLAY();
        } else if (field == ok) {
            if (data::registerPasswordMatches(typed)) {
                model::GLO_Response = 1;
                w.POST(Event::CloseWindow);
                continue;
            }
            BEEP();
            const int answer = MESSAGE("Incorrect password entered!|Press Cancel to return to the main menu|or Ok to "
                                       "re-enter the password.",
                                       "SECURITY", Icon::Hand, Button::OK + Button::Cancel, Button::OK);
            if (answer == Button::OK) w.SELECT(pwd);
            else w.POST(Event::CloseWindow);
        } else if (field == cancel) {
            w.POST(Event::CloseWindow);
        }
    }
    ui::undressWindow(w, dressing);
    w.CLOSE();
}

void Inp_Date()
{
    model::Cur_Date = TODAY();
    Window w(WINDOW("Set Default Date").at(0, 0, 150, 50).center().controls({
        PROMPT("Default Date :").at(8, 10, 50, 10),
        ENTRY("@d6").at(60, 9, 60, 12).name("?Cur_Date").use(USE(model::Cur_Date)),
        BUTTON("...").at(124, 9, 14, 12).name("?Button1"),
        BUTTON("&Ok").at(53, 30, 44, 14).name("?Button2").isDefault(),
    }));
    const ui::Dressing dressing{"Inp_Date", ui::WindowType::Other, {}};
    w.OPEN();
    ui::dressWindow(w, dressing);
    const int calendar = w.FEQ("?Button1"), ok = w.FEQ("?Button2");
    w.DISPLAY();
    while (w.ACCEPT()) {
        if (ui::frameEvent(w, dressing) || ui::redisplayRejected(w)) continue;
        if (w.EVENT() != Event::Accepted) continue;
        if (w.FIELD() == calendar) {
            model::Cur_Date = ui::SelectDate(model::Cur_Date);
            w.DISPLAY();
        } else if (w.FIELD() == ok) {
            w.POST(Event::CloseWindow);
        }
    }
    ui::undressWindow(w, dressing);
    w.CLOSE();
}

namespace {

std::string& registerBeingOpened()
{
    static std::string code;
    return code;
}

// The register being opened, made known while this lives (beside the open
// one, whose announcement it never replaces).
class Opening {
public:
    explicit Opening(const std::string& code)
    {
        registerBeingOpened() = code;
        announceRegisterInUse();
    }
    ~Opening()
    {
        registerBeingOpened().clear();
        announceRegisterInUse();
    }
    Opening(const Opening&) = delete;
    Opening& operator=(const Opening&) = delete;
};

}  // namespace

RegistersInUse registersInUseHere()
{
    RegistersInUse inUse{{}, registerBeingOpened()};
    if (model::GLO_RegisterOpen == "Y")
        inUse.open = model::GLO_RegisterName.empty() ? std::string("?") : model::GLO_RegisterName;
    return inUse;
}

void announceRegisterInUse()
{
    const RegistersInUse inUse = registersInUseHere();
    security::announceRegister(inUse.open, inUse.opening);
}

void OpenAssetRegister()
{
    if (!(ui::allowed(ui::securedAs("OpenAssetRegister")) & 1)) {
        ui::accessMessage("AccessRestricted");
        model::GLO_Response = 2;
        return;
    }
    data::FileUse company(model::Company());
    if (model::Company().RECORDS() == 0) {
        MESSAGE("There are no asset registers to open. |Choose menu item 'CREATE ASSET REGISTER'.");
        model::GLO_Response = 2;
        return;
    }
    if (!pickRegister("OpenAssetRegister", "Open an Asset Register", "&Open", "&Close")) return;
    model::GLO_Response = 1;

    const RegisterState before = RegisterState::save();
    const std::string code = CLIP(std::string(model::COM().COMPANY()));
    const std::string dataDir = SHORTPATH(PATH());
    const auto leave = [&](const std::string& message) {
        MESSAGE(message);
        SETPATH(dataDir);
        before.restore();
        model::COM().COMPANY() = "";
    };
    const std::optional<std::string> directory = data::RegisterDirectory(dataDir, code);
    if (!directory) return leave("There is no data in this asset register.|Press Ok key to continue.");
    if (const std::string problem = data::registerDirectoryProblem(dataDir, *directory); !problem.empty()) {
        BEEP();
        return leave("The asset register " + code + " cannot be opened: " + problem + ".");
    }
    SETPATH(*directory);
    if (ERRORCODE() != 0) return leave("There is no data in this asset register.|Press Ok key to continue.");
    if (!othersClosed()) {
        SETPATH(dataDir);
        before.restore();
        return;
    }
    // Known to the other stations before any of its files is read, beside
    // the register open now, which stays announced until this open
    // succeeds; given up, as it was before.
    const Opening opening(code);
    KeyedFile& password = model::Password();
    password.setName(*directory + "\\" + PasswordFileName);
    model::Control().setName(*directory + "\\CNTRL.DAT");
    if (const std::string refused = openPasswordFile(password, code); !refused.empty()) return leave(refused);
    Inp_PassWd();
    closeUncounted(password);
    SETPATH(dataDir);
    if (model::GLO_Response != 1) {
        // Nothing of the register is touched: the state is as it was.
        before.restore();
        model::COM().COMPANY() = "";
        model::GLO_Response = 1;
        return;
    }
    model::GLO_ProgramDir = dataDir;
    model::GLO_RegisterPath = *directory;
    upgrade::ds_SetUPGPath(*directory, false);
    data::SetRegisterFileNames();
    engine::LoadFinancialYear();
    model::GLO_RegisterOpen = "Y";
    model::GLO_RegisterName = code;
    insistOnCompanySettings();
    // The year end the settings hold now, as stored.
    engine::LoadFinancialYear();
    tellNewYearRecalculation(*directory);
    model::GLO_Response = 1;
}

void CreateAssetRegister()
{
    const ui::Secured secured = ui::securedAs("CreateAssetRegister");
    long rights = ui::allowed(secured);
    if (!(rights & 1)) {
        ui::accessMessage("AccessRestricted");
        model::GLO_Response = 2;
        return;
    }
    // The new register's files take over the register names: the windows
    // of the open register must have closed theirs first.
    if (!othersClosed()) {
        model::GLO_Response = 2;
        return;
    }
    data::FileUse company(model::Company());
    KeyedFile& list = model::Company();
    const std::string dataDir = SHORTPATH(PATH());
    std::string code;
    Window w(WINDOW("Create an Asset Register").at(0, 0, 170, 60).center().controls({
        PROMPT("Enter a name for the Register :").at(8, 10, 110, 10).number(2),
        ENTRY("@s8").at(118, 9, 44, 12).name("?COM:COMPANY").number(3).use(USE(code)),
        BUTTON("&Ok").at(60, 36, 44, 14).name("?OK").number(4).isDefault(),
        BUTTON("&Cancel").at(110, 36, 44, 14).name("?Cancel").number(5).isCancel(),
    }));
    const ui::Dressing dressing{"CreateAssetRegister", ui::WindowType::Other, {}};
    w.OPEN();
    ui::dressWindow(w, dressing);
    w.ALERT(Key::CtrlF8);
    // OK only with the Ok right, asked again whenever the window comes back.
    const auto okRight = [&] { rights & 2 ? w.ENABLE(4) : w.DISABLE(4); };
    okRight();
    model::GLO_Response = 2;
    std::string directory;
    // Only digits and capital letters are typed into a new code.
    const auto codeTyped = [&] {
        if (code.size() > 8) code.resize(8);   // the list's code is STRING(8)
        const std::string clipped = CLIP(code);
        for (char c : clipped)
            if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))) {
                BEEP();
                MESSAGE("Asset register name may only contain letters |and numbers.|Press Ok to re-enter register name.");
                w.SELECT(3);
                return false;
            }
        return true;
    };
    w.SELECT(3);
    ui::TypedValues typed(w);   // a name typed is held until the register is made
    while (w.ACCEPT()) {
        if (ui::frameEvent(w, dressing, secured) || ui::redisplayRejected(w)) continue;
        if (w.EVENT() == Event::GainFocus) {
            rights = ui::allowed(secured);
            okRight();
        }
        if (w.EVENT() != Event::Accepted) continue;
        if (w.FIELD() == 3) {
            codeTyped();
        } else if (w.FIELD() == 4 && (rights & 2)) {
            if (!codeTyped()) continue;
            if (CLIP(code).empty()) {
                // A blank name is no name at all, not one that exists.
                BEEP();
                MESSAGE("An asset register needs a name.|Press Ok to enter the register name.");
                w.SELECT(3);
                continue;
            }
            const std::optional<std::string> dir = data::RegisterDirectory(dataDir, code);
            if (!dir) {
                BEEP();
                MESSAGE("Asset register already exists |Press Ok to continue ");
                w.SELECT(3);
                continue;
            }
            MKDIR(*dir);
            if (ERRORCODE() != 0) {
                BEEP();
                MESSAGE("Asset register already exists |Press Ok to continue " + ERROR());
                w.SELECT(3);
                continue;
            }
            list.CLEAR();
            model::COM().COMPANY() = CLIP(code);
            list.ADD();
            if (ERRORCODE() != 0) {
                const int error = ERRORCODE();
                const std::string saved = ERROR();
                RMDIR(*dir);   // made just now: nothing else is in it
                setError(error, saved);
                if (error == err::DuplicateKey) data::ShowWarningWithText(24, "COM:COY_DESC");
                else data::ShowWarningNoText(14);
                w.SELECT(3);
                continue;
            }
            directory = *dir;
            model::GLO_Response = 1;
            typed.taken();
            w.POST(Event::CloseWindow);
        } else if (w.FIELD() == 5) {
            w.POST(Event::CloseWindow);
        }
    }
    ui::undressWindow(w, dressing);
    w.CLOSE();
    if (model::GLO_Response != 1) return;

    // The new register: its password file (empty: no password until one is
    // set), its names, the working date and its company settings. The open
    // register's names and financial year come back afterwards.
    const RegisterState before = RegisterState::save();
    model::GLO_ProgramDir = dataDir;
    model::GLO_RegisterPath = directory;
    upgrade::ds_SetUPGPath(directory, false);
    KeyedFile& password = model::Password();
    password.setName(directory + "\\" + PasswordFileName);
    password.CREATE();
    if (ERRORCODE() != 0) STOP("Error: " + ERROR() + " COPYING PASSWORD");
    data::SetRegisterFileNames();
    Inp_Date();
    for (;;) {
        model::GLO_Request = 1;
        SetupCompanyInfo();
        if (model::GLO_Response == 1) break;
        MESSAGE("You must Enter Company information before you can continue !", "Administrator", Icon::Exclamation,
                Button::OK);
    }
    before.restore();
    model::GLO_Response = 1;
}

void DeleteAssetRegister()
{
    if (!(ui::allowed(ui::securedAs("DeleteAssetRegister")) & 1)) {
        ui::accessMessage("AccessRestricted");
        model::GLO_Response = 2;
        return;
    }
    data::FileUse company(model::Company());
    KeyedFile& list = model::Company();
    if (list.RECORDS() == 0) {
        MESSAGE("There are no asset registers to delete. |Choose menu item 'CREATE ASSET REGISTER'.");
        model::GLO_Response = 2;
        return;
    }
    if (!pickRegister("DeleteAssetRegister", "Delete an Asset Register", "&Delete", "Cl&ose")) return;
    const std::string code = CLIP(std::string(model::COM().COMPANY()));
    const std::string dataDir = SHORTPATH(PATH());
    const std::optional<std::string> directory = data::RegisterDirectory(dataDir, code);
    if (!directory) {
        BEEP();
        MESSAGE("\"" + code + "\" in the register list is not an asset register name.|Nothing was deleted.");
        return;
    }
    const auto refuse = [&code](const std::string& problem) {
        BEEP();
        MESSAGE("The asset register " + code + " cannot be deleted: " + problem + ".|Nothing was deleted.");
    };
    // A directory replaced by a link, or leading out of the data directory,
    // is not touched: not even a lock file is made there.
    if (const std::string problem = data::registerDirectoryProblem(dataDir, *directory); !problem.empty())
        return refuse(problem);
    // Nor is a register that another station has open, idle on Main as it
    // may be (it holds none of the files then): its next window would find
    // them gone. Asked again once the files are taken.
    if (const std::string who = registerOpenBy(*directory); !who.empty()) return refuse("it is in use by " + who);
    if (!othersClosed()) return;

    // The password, when the register has one; a password file that exists
    // but cannot be read stops the delete.
    KeyedFile& password = model::Password();
    const std::string passwordName = password.NAME();
    const std::string passwordPath = *directory + "\\" + PasswordFileName;
    if (EXISTS(passwordPath)) {
        if (password.isOpen()) {
            MESSAGE("The password of this asset register is in use.|Nothing was deleted.");
            return;
        }
        password.setName(passwordPath);
        password.OPEN(AccessMode::ReadWrite | AccessMode::DenyWrite);
        if (ERRORCODE() != 0) {
            const std::string why = ERROR();
            password.setName(passwordName);
            BEEP();
            MESSAGE("The password of this asset register cannot be read: " + why + "|Nothing was deleted.");
            return;
        }
        Inp_PassWd();
        password.CLOSE();
        password.setName(passwordName);
        if (model::GLO_Response != 1) {
            model::COM().COMPANY() = "";
            return;
        }
    }

    // Files the program did not make stop the delete before anything goes.
    std::vector<std::string> unknown;
    for (const DirectoryEntry& entry : listDirectory(*directory))
        if (!data::isRegisterFileName(entry.name)) unknown.push_back(entry.name);
    // The directory as it lies on disk, in the boxes.
    const std::string shown = pathOnDisk(*directory);
    const auto refuseUnknown = [&](const std::vector<std::string>& names) {
        std::string text = "Unable to remove directory " + shown + " unknown files present !";
        for (const std::string& name : names) text += "|" + name;
        BEEP();
        MESSAGE(text);
    };
    if (!unknown.empty()) return refuseUnknown(unknown);

    const std::string backup = model::GLO_LastBackupDate ? FORMAT(model::GLO_LastBackupDate, "@d6") : "";
    if (MESSAGE("Your last backup of this Asset Register was on " + backup +
                    "|Are you sure that you want to Permanently remove this Asset Register ?",
                "ADMINISTRATOR", Icon::Question, Button::Yes + Button::No, Button::No, true) != Button::Yes ||
        MESSAGE("You are about to delete an Asset Register.|Are you sure you want to do this ?", "ADMINISTRATOR",
                Icon::Question, Button::Yes + Button::No, Button::No, true) != Button::Yes) {
        model::COM().COMPANY() = "";
        return;
    }

    // The register's files are closed: every window of the register has.
    for (const model::FileEntry& entry : model::fileTable())
        if (entry.home == model::FileHome::RegisterDirectory && !entry.diskName.empty() &&
            CLIP(entry.file().NAME()).rfind(*directory, 0) == 0)
            closeUncounted(entry.file());
    upgrade::ds_SetUPGPath("", true);
    const data::RegisterRemoval removal = data::removeRegisterDirectory(*directory);
    if (!removal.databasesGone) {
        // Its data is still there: the register stays, listed.
        if (model::GLO_RegisterOpen == "Y") upgrade::ds_SetUPGPath(model::GLO_RegisterPath, false);
        if (!removal.unknown.empty()) return refuseUnknown(removal.unknown);
        if (!removal.openBy.empty()) return refuse("it is in use by " + removal.openBy);
        BEEP();
        MESSAGE("Unable to remove directory " + shown + " " + removal.error + "|The asset register " + code +
                " stays in the list: not all of its files could be removed.");
        return;
    }
    // Its databases are gone: so is the register, whatever stayed in its
    // directory (named below).
    model::COM().COMPANY() = code;
    list.GET(list.KEY("COM:COY_DESC"));
    if (ERRORCODE() == 0) list.DELETE();
    if (ERRORCODE() != 0) data::ShowWarningWithText(35, list.declaration().label());
    model::GLO_RegisterOpen = "N";
    model::GLO_RegisterName.clear();
    model::GLO_ProgramDir = dataDir;
    model::GLO_RegisterPath = dataDir;
    model::COM().COMPANY() = "";
    if (!removal.removed) {
        BEEP();
        MESSAGE("The asset register " + code + " was deleted, but its directory " + shown +
                " could not be removed: " + removal.error);
    }
}

void CloseAssetRegister()
{
    if (model::GLO_RegisterOpen != "Y") {
        MESSAGE("There are no Open Asset Registers to Close", "Administrator", Icon::Exclamation, Button::OK);
        return;
    }
    model::GLO_RegisterOpen = "N";
    upgrade::ds_SetUPGPath("", true);
    model::GLO_RegisterPath = SHORTPATH(PATH());
}

}  // namespace shell
