#include "shell/main_frame.h"

#include "data/program_halt.h"

#include "data/key_rebuild.h"
#include "data/register_names.h"
#include "model/globals.h"
#include "platform/reports/page_print_request.h"
#include "platform/system/dde_server.h"
#include "platform/system/ini.h"
#include "platform/system/paths.h"
#include "platform/system/run.h"
#include "platform/values/dates.h"
#include "platform/values/picture.h"
#include "platform/values/text.h"
#include "platform/windows/rejected.h"
#include "platform/windows/message_box.h"
#include "platform/windows/session_end.h"
#include "platform/windows/threads.h"
#include "platform/windows/window.h"
#include "security/logged_in.h"
#include "shell/main_menu.h"
#include "shell/register_operations.h"
#include "shell/seed_lookup_files.h"
#include "ui/about_links.h"
#include "ui/small_windows.h"
#include "ui/unsaved_changes.h"
#include "ui/window_dressing.h"

#include <vector>

namespace shell {

using namespace platform;

namespace {

// The help tips of the toolbar's controls (the text beside the pictures has none).
std::vector<ui::TipEntry> mainTips()
{
    return {{-53, "BUTTON", "?Button1"}, {-54, "BUTTON", "?Button2"}, {-55, "BUTTON", "?Button3"},
            {-56, "BUTTON", "?Button4"}, {-57, "IMAGE", "?Image6"},   {-59, "IMAGE", "?Image1:2"},
            {-60, "IMAGE", "?Image1"},   {-61, "BUTTON", "?Button7"}, {-62, "BUTTON", "?Button6"}};
}

// The product's web site (the Help menu's last item).

MainSecurity& security()
{
    static MainSecurity services;
    return services;
}

// The APPNUM queue: the application number of each login, newest first.
std::vector<long>& applicationNumbers()
{
    static std::vector<long> numbers;
    return numbers;
}

// Closes every other thread whole: CloseWindow to each of its windows, top
// first (a browse under its form closes after the form); windows that are
// busy or refuse stay open, with those beneath them. Main does not wait.
void closeOtherThreads()
{
    Runtime* runtime = Runtime::current();
    if (!runtime) return;
    for (int thread = 2; thread <= MaxLogicalThreads; ++thread) runtime->closeThread(thread);
}

// The register menus and their toolbar controls, enabled while a register is open.
void enableRegisterControls(Window& frame)
{
    const bool open = model::GLO_RegisterOpen == "Y";
    // Other stations (a backup, a delete, a year end) learn from this
    // copy's running entry which register it has in use.
    announceRegisterInUse();
    for (int feq = MainFeq::LastRegisterMenu; feq <= MainFeq::EditMenu; ++feq)
        open ? frame.ENABLE(feq) : frame.DISABLE(feq);
    for (int feq = MainFeq::LastRegisterButton; feq <= MainFeq::FirstRegisterButton; ++feq)
        open ? frame.ENABLE(feq) : frame.DISABLE(feq);
}

void showSecurityItems(Window& frame, bool show)
{
    for (int feq = MainFeq::WhosLoggedOn; feq <= MainFeq::ChangePassword; ++feq)
        show ? frame.UNHIDE(feq) : frame.HIDE(feq);
}

// The menu item an action is, or runs (a toolbar button's).
const MainAction& menuItemOf(const MainAction& action)
{
    return action.sameAs ? *mainAction(action.sameAs) : action;
}

// Tells `held` as the reason why the action does not run, `because` after
// the item's text ("Backup" " closes this station's other windows."), in a
// box captioned with that text.
void refusedNaming(Window& frame, const MainAction& action, const std::vector<ui::WorkHeld>& held,
                   const std::string& because)
{
    std::string item = frame.prop(menuItemOf(action).feq, Prop::Text);
    std::erase(item, '&');
    MESSAGE(ui::heldWorkMessage(held, item + because), item, Icon::Exclamation);
}

// The work the other windows hold (a typed change, a run in a progress
// window: a print, a year end), told to the user, when the action would
// close them; true when it must not run.
bool refusedForHeldWork(Window& frame, const MainAction& action)
{
    if (action.others != OtherWindows::ClosedUnlessAChangeIsHeld) return false;
    const std::vector<ui::WorkHeld> held = ui::workHeld();
    if (held.empty()) return false;
    refusedNaming(frame, action, held, " closes this station's other windows.");
    return true;
}

// A run that holds the register (a year end, a group-defaults reset), told
// to the user when the action would change the register under it; true
// when it must not run. Asked before anything starts: a recalculation on
// Main's own thread would otherwise wait for the run's transaction with
// Main answering nothing.
bool refusedForAHeldRegister(Window& frame, const MainAction& action)
{
    if (menuItemOf(action).registerUse != RegisterUse::Changes) return false;
    const std::vector<ui::WorkHeld> runs = ui::runsHoldingTheRegister();
    if (runs.empty()) return false;
    refusedNaming(frame, action, runs, " changes the register, which that work holds until it ends.");
    return true;
}

// Work held that the program's end would give up, named; true when any is.
bool namedAsTheEndWouldGiveItUp(const std::vector<ui::WorkHeld>& held)
{
    if (held.empty()) return false;
    MESSAGE(ui::heldWorkMessage(held, "TARVEL closes every window as it ends."), "TARVEL", Icon::Exclamation);
    return true;
}

// The program's end (File > Exit, the close box, Alt+F4, the desktop
// session ending) closes every window: work under way in one of them (a
// run in a progress window) is named and the program stays open with it;
// true when so. A typed change is asked for by its own form as the windows
// close.
bool endRefusedForWorkUnderWay()
{
    std::vector<ui::WorkHeld> underWay = ui::workHeld();
    std::erase_if(underWay, [](const ui::WorkHeld& w) { return w.kind != ui::HeldWork::UnderWay; });
    return namedAsTheEndWouldGiveItUp(underWay);
}

void runAction(Window& frame, const MainAction& action)
{
    if (refusedForHeldWork(frame, action) || refusedForAHeldRegister(frame, action)) return;
    if (action.others != OtherWindows::Kept) closeOtherThreads();
    switch (action.runsOn) {
    case RunsOn::NewThread:
        // The report window reads the flag as it opens: set it first.
        if (action.feq == MainFeq::ReplacementReport) model::GLO_ShowReportIn = 1;
        START(procedureOf(action), 25000);
        break;
    case RunsOn::MainThread:
        procedureOf(action)();
        if (action.afterRegister) {
            enableRegisterControls(frame);
            // An abandoned delete leaves the open register open, titled.
            if (model::GLO_RegisterOpen != "Y") model::GLO_RegisterName.clear();
            frame.POST(Event::GainFocus);
            frame.DISPLAY();
        }
        if (action.feq == MainFeq::BrowseOperators) {
            showSecurityItems(frame, security().userCount() > 0);
            frame.DISPLAY();
        }
        break;
    case RunsOn::Frame:
        if (action.feq == -9) {
            frame.POST(Event::CloseWindow);
        } else if (action.feq == -52) {
            ui::openAddressSetting(ui::WebSite);
            frame.DISPLAY();
        } else if (std::string error; PRINTERSETUP(error) == PrintOutcome::Failed) {
            MESSAGE("The printer set-up is not available: " + error + ".", "Print Setup", Icon::Exclamation);
        }
        break;
    }
}

// GLO:LastBackupDate and the key-rebuild request, from gardix.ini in the data directory.
void readBackupSettings()
{
    const std::string gardix = SHORTPATH(PATH()) + "\\gardix.ini";
    const std::string last = CLIP(GETINI("setup", "lastbackup", "", gardix));
    model::GLO_LastBackupDate = last.empty() ? 0 : static_cast<DayNumber>(DEFORMAT(last, "@d6").toInteger());
    if (textToNumber(GETINI("setup", "BuildRequired", "0", gardix)) != Decimal(0)) data::RebuildKeys();
}

// The hint for a screen smaller than 800 by 600 pixels, at most once in 15 days.
void screenResolutionHint()
{
    Runtime* runtime = Runtime::current();
    if (!runtime) return;
    const Display& screen = runtime->display();
    if (screen.screenWidth() >= 800 && screen.screenHeight() >= 600) return;
    const Decimal last = textToNumber(GETINI("tarvel", "DateLastScreenResWarning", "0", TarvelIni));
    if (Decimal(TODAY()) - last <= Decimal(14)) return;
    ui::ScreenResWarning();
    PUTINI("tarvel", "DateLastScreenResWarning", std::to_string(TODAY()), TarvelIni);
}

}  // namespace

std::string mainTitle()
{
    return model::GLO_RegisterName.empty() ? "TARVEL" : "TARVEL - " + model::GLO_RegisterName;
}

void setMainSecurity(MainSecurity services) { security() = std::move(services); }

void Main()
{
    Window frame(APPLICATION("TARVEL")
                     .at(0, 0, 560, 380)   // room for the widest child window, the sales browse
                     .icon("TARVEL.ICO")
                     .font("MS Sans Serif", 8)
                     .maxBox()
                     .resize()
                     .controls({mainMenuBar(), mainToolbar()}));

    // The security windows' About shows the program's addresses as links.
    ui::installSecurityAbout();
    const long application = security().login(CLIP(model::GLO_AppName) + " | Main");
    if (application == 0) {
        security().logout(0);
        model::GLO_Response = 2;
        switch (security().loginEnd ? security().loginEnd() : security::LoginEnd::Refused) {
        case security::LoginEnd::TooManyAttempts:
            // Otherwise the program would vanish as if it had crashed.
            MESSAGE("The login failed three times, so TARVEL closes now.|Start it again to log in.", "TARVEL",
                    Icon::Exclamation, Button::OK);
            break;
        case security::LoginEnd::StoreRefused:
            data::EndProgram(data::FatalExitStatus);   // a refused start is a failure for whoever started it
        default:
            break;
        }
        return;
    }
    applicationNumbers().insert(applicationNumbers().begin(), application);
    model::GLO_Request = 0;
    model::GLO_Response = 0;
    readBackupSettings();

    frame.OPEN();
    screenResolutionHint();
    const ui::Dressing dressing{"Main", ui::WindowType::Frame, mainTips()};
    ui::dressWindow(frame, dressing);
    showSecurityItems(frame, security().userCount() > 0);
    frame.setProp(0, Prop::Text, mainTitle());
    frame.setProp(MainFeq::VersionText, Prop::Text, model::GLO_VersionText);
    data::SetRegisterFileNames();
    SeedLookupFiles();
    DdeServer rudize("RUDIZE");   // answers nothing; held while the frame lives
    // Before a shutdown the desktop's session manager asks whether the
    // program may end: not while a window holds work (a typed change, a
    // run in a progress window), which is named, as it was held when asked,
    // where the manager lets it; on a thread of its own, so that a run on
    // Main's own thread (Tools > Recalculate Depreciation) is no reason to
    // say nothing.
    const SessionEndAnswer sessionEnd([]() -> std::function<void()> {
        std::vector<ui::WorkHeld> held = ui::workHeld();
        if (held.empty()) return {};
        return [held = std::move(held)] { namedAsTheEndWouldGiveItUp(held); };
    });

    bool initialised = false;
    const auto refreshOnce = [&] {
        if (initialised) return;
        initialised = true;
        frame.DISPLAY();
    };
    while (frame.ACCEPT()) {
        if (ui::dressEvent(frame, dressing)) continue;
        rudize.poll();
        const int event = frame.EVENT();
        const int field = frame.FIELD();
        if (field == MainFeq::ReplacementReport) model::GLO_ShowReportIn = 1;
        switch (event) {
        case Event::CloseWindow:
            // Escape closes a dialog, never the program: Main ends by File >
            // Exit, its close box or Alt+F4, each with the backup reminder.
            if (const int key = frame.eventKeyCode(); key == Key::Esc || key == Key::ShiftEsc) {
                frame.CYCLE();
                break;
            }
            if (endRefusedForWorkUnderWay()) {
                frame.CYCLE();
                break;
            }
            ui::BackupReminder();
            break;
        case Event::CloseDown:
            // The desktop session ending, or the last window the end waited
            // for gone: a run under way meanwhile still keeps the program.
            if (endRefusedForWorkUnderWay()) frame.CYCLE();
            break;
        case Event::OpenWindow: refreshOnce(); break;
        case Event::GainFocus:
            frame.setProp(0, Prop::Text, mainTitle());
            SETKEYCODE(0);
            refreshOnce();
            frame.DISPLAY();
            break;
        case Event::Sized: frame.DISPLAY(); break;
        case Event::Maximized: frame.setProp(0, Prop::Text, mainTitle()); break;
        case Event::Iconized:
            frame.setProp(0, Prop::Text, model::GLO_RegisterName.empty() ? "TARVEL" : model::GLO_RegisterName);
            break;
        case Event::Rejected:
            tellRejected(frame);
            break;
        case Event::Accepted:
            if (const MainAction* action = mainAction(field)) runAction(frame, *action);
            break;
        default: break;
        }
        enableRegisterControls(frame);
    }

    ui::undressWindow(frame, dressing);
    security().logout(application);
    applicationNumbers().erase(applicationNumbers().begin());
    model::GLO_Response = 2;
}

}  // namespace shell
