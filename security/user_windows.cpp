// The user-maintenance windows on one frame.
//
// Every window:
//
//   entry:   Supervisor session of the area? no -> "AccessRestricted", cancelled
//            (the login's own doors to the picker and the insert excepted)
//   opening: count ds_Operators; prepare (forms: record and lists; a delete
//            asks and removes here, without a window); OPEN; title + " - " +
//            area; logo, fonts, language, styling
//   events:  open -> first fill / display; gain focus -> re-read;
//            rejected -> beep, redisplay, focus; the hot spot over the
//            logo -> About; sheet -> order; own controls
//   closing: uncount ds_Operators; the response
//
// A form's OK: required fields, then insert (addOperator: the whole record
// and its access values in one transaction) or change (RIUpdateOperators
// with the access values in the same transaction, which also asks the
// last-Supervisor rule). A delete asks that rule before its question, to
// spare a question that cannot be granted, and RIRemoveOperators asks it
// again inside its transaction, at the answer.
#include "security/user_windows.h"

#include "security/audit.h"
#include "security/login_windows.h"
#include "security/paged_list.h"
#include "security/security_files.h"
#include "security/security_open.h"
#include "security/sessions.h"
#include "security/supervisor_change.h"
#include "security/texts.h"
#include "security/users.h"

#include "data/warnings.h"

#include "platform/files/keyed_file.h"
#include "platform/system/command.h"
#include "platform/values/errors.h"
#include "platform/values/text.h"
#include "platform/windows/rejected.h"
#include "platform/windows/message_box.h"
#include "platform/windows/popup.h"
#include "platform/windows/window.h"

#include <algorithm>

namespace security {

namespace {

using namespace platform;

// Each call builds a fresh view of whatever record ds_Operators holds now, so a value read after
// NEXT or GET reflects that record.
OperatorRecord::View ope()
{
    KeyedFile& f = ds_Operators();
    return OperatorRecord::View(f.record(), f.buffer().memos);
}

// Operator fields are read as text with trailing padding clipped, e.g. for comparing logins.
std::string clip(const FieldRef& f) { return CLIP(f.toText()); }

// The windows open for the area's Supervisor as the store holds him now,
// not as his login found him: a Supervisor demoted from another station
// opens none of them.
bool supervisorOnly(long app)
{
    // The check asks the store each time, not the session, so the same call can succeed for one
    // window and fail for the next.
    if (storeHoldsSupervisor(app)) return true;
    // Callers that get false return Response::Cancelled without opening anything.
    ds_GarDixMessage("AccessRestricted");
    return false;
}

// The name of a level, as the user form's level buttons show it.
std::string levelText(long level, std::string_view section = "ds_operatorform", bool keyIsText = false)
{
    const char* text = level == Level::Supervisor ? "Supervisor"
                       : level == Level::Operator ? "Operator"
                       : level == Level::Inquirer ? "Inquirer"
                       : level == Level::NoAccess ? "No Access"
                                                  : "";
    if (!*text) return {};
    // When keyIsText is set, the English name itself is the key, e.g. "No Access". Otherwise the
    // key is "?" + name, e.g. "?Supervisor", or "?NoAccess" for level 0. Those are the names of
    // the user form's radio buttons, so a browse column and a radio share one translation in
    // "ds_operatorform".
    const std::string key = keyIsText ? std::string(text) : std::string("?") + (level == 0 ? "NoAccess" : text);
    return ds_TranslateText(section, text, key);
}

std::string header(std::string_view section, int n, const char* text)
{
    // Headings are keyed by 1-based column, e.g. n = 3 looks up "?ListFormat3" with its English
    // text as the default.
    return ds_TranslateText(section, text, "?ListFormat" + std::to_string(n));
}

// The window's title completed with the area's name, then translated.
void openAndDress(Window& w, long app, bool withArea, std::string_view section, std::string_view titleKey,
                  int windowType, std::initializer_list<std::string_view> names)
{
    w.OPEN();
    // The area name is appended before dressWindow runs. The text handed to ds_TranslateText as
    // the title's default therefore already ends in " - " plus the area.
    if (withArea) w.setProp(0, Prop::Text, w.prop(0, Prop::Text) + " - " + ds_AppNameFromNumber(app));
    dressWindow(w, section, titleKey, windowType, names);
}

// Every window of the frame shows the library's logo at (x, y), with the
// hot spot over it that opens the About window (commonEvent).
WindowSpec withLogo(WindowSpec window, int x, int y)
{
    // A 16×16 picture named "?Logo", which dressWindow hides or replaces, sits under an 18-wide
    // region named "?About" that commonEvent answers.
    window.d.controls.push_back(IMAGE("~GarDix2.Ico").at(x, y, 16, 16).name("?Logo"));
    window.d.controls.push_back(REGION().at(x, y, 18, 16).name("?About"));
    return window;
}

// The common events of every window; true when the event was one of them.
bool commonEvent(Window& w)
{
    // The help and rejected-entry events are handled first, so they never reach a window's own
    // event code.
    if (helpEvent(w) || tellRejected(w)) return true;
    // FIELD() == 0 is excluded because FEQ gives 0 for a missing control, so a window without
    // "?About" never matches.
    if (EVENT() != Event::Accepted || FIELD() == 0 || FIELD() != w.FEQ("?About")) return false;
    ds_AboutWindow();
    return true;
}

// --- the list windows ---

struct ListButtons {
    // Each field holds a control's field equate. 0 means the window has no such button, and
    // listEvent's post ignores it.
    int insert = 0, change = 0, remove = 0, select = 0;
};

// These keys reach the window as AlertKey events for listEvent: Insert, Delete and Ctrl+Enter act
// on the buttons, while 26 letters in each case and 10 digits feed the locator.
void alertListKeys(Window& w, int list)
{
    w.ALERT(Key::Insert);
    w.ALERT(Key::Delete);
    w.ALERT(Key::Ctrl + Key::Enter);
    w.ALERT(Key::LetterA, Key::LetterA + 25);
    w.ALERT(Key::Shift + Key::LetterA, Key::Shift + Key::LetterA + 25);
    w.ALERT(Key::Digit0, Key::Digit0 + 9);
    (void)list;
}

// The list's own events (scrolling, keys, selection, popup menu).
bool listEvent(Window& w, PagedList& list, int feq, const ListButtons& b, int request)
{
    // Only events of the list control itself are handled; anything else returns false for the
    // window's own code.
    if (FIELD() != feq) return false;
    auto post = [&](int button) {
        // A button is posted only if it exists and is enabled. For example, Select is hidden and
        // disabled outside a Select request, so its menu entry and double click do nothing.
        if (button && w.enabled(button)) w.POST(Event::Accepted, button);
    };
    switch (EVENT()) {
    case Event::NewSelection:
        if (KEYCODE() == Key::MouseRight) {
            // With neither an Insert nor a Change button, as in the picker, the popup is shown
            // with no entries and nothing is posted.
            if (!b.insert && !b.change) {
                POPUP("");
                return true;
            }
            const bool selecting = request == Request::Select;
            // A "~" prefix marks an entry that cannot be chosen. Select is available only in a
            // Select request with rows present, and an empty list offers only Insert. The
            // separator is not numbered, so results 1–4 map to the four entries.
            const std::string menu = list.size() > 0
                                         ? std::string("&Insert|&Change|&Delete|-|") + (selecting ? "&Select" : "~&Select")
                                         : "&Insert|~&Change|~&Delete|-|~&Select";
            switch (POPUP(menu)) {
            case 1: post(b.insert); break;
            case 2: post(b.change); break;
            case 3: post(b.remove); break;
            case 4: post(b.select); break;
            default: break;
            }
        } else {
            // A plain click moves the list's highlight to the clicked row.
            list.select(w.CHOICE(feq));
        }
        return true;
    case Event::ScrollUp:
    case Event::ScrollDown:
    case Event::PageUp:
    case Event::PageDown:
    case Event::ScrollTop:
    case Event::ScrollBottom:
        list.scroll(EVENT());
        return true;
    case Event::ScrollDrag: {
        // The scroll thumb is read as a position from 1 to 100. Only the ends jump, to the top or
        // the bottom. A drag that stops in between changes nothing here.
        const int at = w.propInt(feq, Prop::VScrollPos);
        if (at <= 1) list.scroll(Event::ScrollTop);
        else if (at >= 100) list.scroll(Event::ScrollBottom);
        return true;
    }
    case Event::Accepted:   // a double click
        // Only a left double click counts. It highlights the row, then posts Select in a Select
        // request and Change otherwise.
        if (KEYCODE() == Key::MouseLeft2) {
            list.select(w.CHOICE(feq));
            post(request == Request::Select ? b.select : b.change);
        }
        return true;
    case Event::AlertKey:
        if (KEYCODE() == Key::Insert) post(b.insert);
        else if (KEYCODE() == Key::Delete) post(b.remove);
        else if (KEYCODE() == Key::Ctrl + Key::Enter) post(b.change);
        else if (KEYCHAR() > ' ') list.locator(KEYCHAR());
        return true;
    default:
        return false;
    }
}

// A browse's Insert, Change or Delete: the form, then the list re-read.
void callForm(Window& w, PagedList& list, int listFeq, int (*form)(long, int), long app, int request)
{
    // Change and Delete first re-read the highlighted record into the buffer. If that fails, the
    // page is refilled and no form opens.
    if (request != Request::Insert && !list.rereadHighlighted()) {
        list.refillCurrent();
        return;
    }
    // For an Insert the buffer is cleared, so the form reads a blank login and names.
    if (request == Request::Insert) ds_Operators().CLEAR();
    const int response = form(app, request);
    // A completed Delete drops the row, a completed Insert or Change locates the row, and anything
    // else refills the current page.
    if (response == Response::Completed && request == Request::Delete) list.removeHighlighted();
    else if (response == Response::Completed) list.locate();
    else list.refillCurrent();
    w.SELECT(listFeq);
}

// One browse: the users' or the groups'.
struct BrowseSpec {
    std::string title, section, format, firstTab, secondTab;
    // Set for the group browse. It changes the Close label, leaves the "User Group Details" button
    // hidden and skips the super-user check before a delete.
    bool groups;
    int (*form)(long, int);
};

int runBrowse(long app, int request, const BrowseSpec& windowSpec, PagedList& list)
{
    int response = Response::Cancelled;
    // There is one tab per order, and the second appears only when secondTab is set. The group
    // browse therefore has a single tab.
    std::vector<ControlSpec> tabs{TAB(windowSpec.firstTab, {}).name("?Tab1")};
    if (!windowSpec.secondTab.empty()) tabs.push_back(TAB(windowSpec.secondTab, {}).name("?Tab2"));
    Window w(withLogo(WINDOW(windowSpec.title).at(0, 0, 372, 196).center().controls({
        SHEET(tabs).at(4, 4, 364, 16).name("?Sheet1"),
        LIST().at(8, 22, 356, 142).name("?List").format(windowSpec.format).from(list.source()).imm().vscroll(),
        BUTTON("&Insert").at(8, 172, 44, 14).name("?Insert"),
        BUTTON("&Change").at(56, 172, 44, 14).name("?Change"),
        BUTTON("&Delete").at(104, 172, 44, 14).name("?Delete"),
        BUTTON("&Select").at(152, 172, 44, 14).name("?Select"),
        BUTTON(windowSpec.groups ? "Cl&ose" : "&Close").at(200, 172, 44, 14).name("?Close"),
        BUTTON("&User Group Details").at(248, 172, 84, 14).name("?Button6").hide(),
    }), 344, 170));
    const int sheet = w.FEQ("?Sheet1"), listFeq = w.FEQ("?List"), insert = w.FEQ("?Insert"),
              change = w.FEQ("?Change"), remove = w.FEQ("?Delete"), select = w.FEQ("?Select"),
              close = w.FEQ("?Close"), groupsButton = w.FEQ("?Button6");
    // Window type 1 (browse) goes to the styling and help hooks, with section as the help's
    // procedure name.
    openAndDress(w, app, true, windowSpec.section, "BrowseWindow", 1,
                 {"Sheet1", "Tab1", "Tab2", "Insert", "Change", "Delete", "Select", "Close", "Button6"});
    if (!windowSpec.groups) w.UNHIDE(groupsButton);
    // Outside a Select request, Select is both hidden and disabled, so listEvent's post ignores it
    // too.
    if (request != Request::Select) {
        w.HIDE(select);
        w.DISABLE(select);
    }
    list.attach(w, listFeq, change, remove);
    alertListKeys(w, listFeq);
    const ListButtons buttons{insert, change, remove, select};
    // Only the first OpenWindow fills the list. A later one falls through to the remaining
    // handlers.
    bool opened = false;
    while (w.ACCEPT()) {
        if (commonEvent(w)) continue;
        if (EVENT() == Event::OpenWindow && !opened) {
            opened = true;
            list.fill(request == Request::Select);
            w.SELECT(listFeq);
            continue;
        }
        // Regaining focus re-reads the current page, so changes made in another window show.
        if (EVENT() == Event::GainFocus) {
            list.refillCurrent();
            continue;
        }
        if (listEvent(w, list, listFeq, buttons, request)) continue;
        if (FIELD() == sheet && EVENT() == Event::NewSelection) {
            // The chosen tab selects the PagedList order at the same position, e.g. for users tab
            // 2 is the login-key order.
            list.setOrder(w.CHOICE(sheet));
            continue;
        }
        if (EVENT() != Event::Accepted) continue;
        const int field = FIELD();
        if (field == insert) callForm(w, list, listFeq, windowSpec.form, app, Request::Insert);
        else if (field == change) callForm(w, list, listFeq, windowSpec.form, app, Request::Change);
        else if (field == remove) {
            // A Delete on a vanished row is ignored here. The fresh record is then what HOOK1 is
            // read from.
            if (!list.rereadHighlighted()) continue;
            // A user with a non-zero HOOK1 is refused before the form, so no confirmation is
            // asked.
            if (!windowSpec.groups && ope().HOOK1() != 0) {
                ds_GarDixMessage("CantDeleteSuperUser");
                continue;
            }
            callForm(w, list, listFeq, windowSpec.form, app, Request::Delete);
        } else if (field == select) {
            response = Response::Completed;
            w.POST(Event::CloseWindow);
        } else if (field == close) {
            response = Response::Cancelled;
            w.POST(Event::CloseWindow);
        } else if (field == groupsButton) {
            // After the groups window closes, the groups are reloaded and the page is re-read, so
            // renamed or removed groups show in the User Group column.
            ds_BrowseUserGroups(app);
            ds_LoadUserGroups();
            list.refillCurrent();
        }
    }
    w.CLOSE();
    return response;
}

// --- the forms' shared steps ---

// The delete of a form: confirmation, then the removal with its retry.
int confirmAndRemove(long app, Icon icon)
{
    // The question and its button labels are translatable. Only answer 1, the first label, goes on
    // to remove.
    const std::string text = ds_TranslateText("Messages", "Do you want to delete the record ?", "DeleteRecord");
    const std::string labels = ds_TranslateText("Messages", "Yes|No", "DeleteRecordButtons");
    if (MESSAGE(text, "", icon, labels, 2) != 1) return Response::Cancelled;
    for (;;) {
        SETCURSOR(Cursor::Wait);
        const int removed = RIRemoveOperators(app);
        SETCURSOR();
        // Saved completes. Refused or LastSupervisor cancels. Any other result asks warning 18,
        // and only Yes loops to try the removal again.
        if (removed == RIResult::Saved) return Response::Completed;
        if (removed == RIResult::Refused || removed == RIResult::LastSupervisor) return Response::Cancelled;
        if (data::ShowWarningNoText(18) != Button::Yes) return Response::Cancelled;
    }
}

// An insert refused by addOperator: the message that says why. True when
// the form ends: its user may no longer change users.
bool insertRefused(int result)
{
    // NotAllowed ends the form, since its user can no longer change users. Every other refusal
    // returns false, so the form stays open for a correction.
    if (result == NotAllowed) {
        ds_GarDixMessage("AccessRestricted");
        return true;
    }
    // Each of the other refusals shows its own warning, naming the key or file involved. Anything
    // unlisted gets warning 14.
    if (result == 3) data::ShowWarningWithText(24, "ope:LoginKey");
    else if (result == err::DuplicateKey) data::ShowWarningWithText(24, "ope:Key");
    else if (result == UnknownUserGroup) data::ShowWarning(11, "User Group", "ds_operators");   // removed meanwhile
    else data::ShowWarningNoText(14);
    return false;
}

struct Choice {
    // The drop-list row text, with the operator number behind it. Fixed entries such as "All
    // Access", "No Access" and "None" carry 0.
    std::string text;
    long number = 0;
};

// Rows keep the vector's order, so a 1-based list selection n maps to choices[n - 1].
std::shared_ptr<VectorListSource> choicesSource(const std::vector<Choice>& choices)
{
    auto s = std::make_shared<VectorListSource>();
    for (const Choice& c : choices) s->rows.push_back({c.text});
    return s;
}

// A change through RIUpdateOperators; Yes of warning 16 tries again. The
// response, 0 to stay in the form, or KeepTheLevel to stay with the
// operator's level shown as stored (the last-Supervisor rule refused it).
constexpr int KeepTheLevel = -1;
int saveChange(long app, bool showLong, long levelAfter, const std::function<bool()>& accessValues)
{
    // The loop repeats only when the user answers Yes to warning 16.
    for (;;) {
        SETCURSOR(Cursor::Wait);
        const int r = RIUpdateOperators(app, showLong, levelAfter, accessValues);
        SETCURSOR();
        if (r == RIResult::Saved) return Response::Completed;
        // Changed keeps the form open, with 0, rather than closing it.
        if (r == RIResult::Changed) return 0;
        if (r == RIResult::LastSupervisor) return KeepTheLevel;
        if (r == RIResult::Refused) return Response::Cancelled;
        const int answer = data::ShowWarningNoText(16);
        if (answer == Button::Yes) continue;
        // Warning 16: No cancels the form, and any answer other than Yes or No keeps it open.
        return answer == Button::No ? Response::Cancelled : 0;
    }
}

}  // namespace

// --- the user browse ---

int ds_operatorbrowse(long app, int request)
{
    if (!supervisorOnly(app)) return Response::Cancelled;
    SecurityUse use(ds_Operators());
    // The groups are loaded before the list fills, so userGroupName can name each row's group.
    ds_LoadUserGroups();
    KeyedFile& file = ds_Operators();
    const std::string section = "ds_operatorbrowse";
    // Rows with USERGROUP -1 are group records and are left out; the group browse uses the
    // opposite test. The two orders match the browse's two tabs.
    PagedList list([] { return ope().USERGROUP() != -1; },
                   {{file.KEY("OPE:KEY"), "OPE:SURNAME", "OPE:FIRSTNAME"}, {file.KEY("OPE:LOGINKEY"), "OPE:LOGIN", ""}},
                   [app] {
                       OperatorRecord::View o = ope();
                       const long number = o.NUMBER();
                       // Level and group are read for this area per row, so one user can show
                       // different values in different areas.
                       const long level = ds_GetAccessValue(app, number, Kind::UserLevel);
                       // The "/debuggardix" switch on the command line stops on every row with the
                       // area and operator number.
                       if (COMMAND("/debuggardix"))
                           STOP("Browse Users : App=" + std::to_string(app) + " Ope:Number= " + std::to_string(number));
                       const long group = ds_GetAccessValue(app, number, Kind::UserGroup);
                       o.USERGROUP() = group;   // this area's group, in the buffer only
                       // There are six columns: name cut to 30 characters, login, level name,
                       // group name cut to 12, work group, and an empty sixth column.
                       return std::vector<std::string>{
                           SUB(clip(o.FIRSTNAME()) + " " + clip(o.SURNAME()), 1, 30), clip(o.LOGIN()),
                           levelText(level), userGroupName(group, 12),
                           std::to_string(ds_GetWorkGroup(app, number)), ""};
                   });
    // The format declares the same six columns in order, each heading translatable as
    // "?ListFormat1" to "?ListFormat6" in this section.
    const std::string format = "110L(2)~" + header(section, 1, "Operator") + "~@s30@60L(2)~" +
                               header(section, 2, "Login Code") + "~@s12@52L(2)~" + header(section, 3, "Level") +
                               "~@s10@70L(2)~" + header(section, 4, "User Group") + "~@s20@52R(2)~" +
                               header(section, 5, "Work Group") + "~@n-14@4L(2)~" + header(section, 6, " ") + "~@s1@";
    return runBrowse(app, request,
                     {"Browse Users", section, format, "Order by Operator", "Order by Login Code", false,
                      &ds_operatorform},
                     list);
}

// --- the user form ---

namespace {

// The user form; granted: the login lets the first user of the area in, so
// an insert opens without a session.
int operatorForm(long app, int request, bool granted)
{
    // A new site is an insert made outside a Supervisor session while firstStart() holds.
    const bool newSite = request == Request::Insert && !isSupervisorSession(app) && firstStart();
    const bool firstUser = newSite || (granted && request == Request::Insert && !isSupervisorSession(app));
    // Only a first user skips the Supervisor check; no Supervisor yet exists to pass it.
    if (!firstUser && !supervisorOnly(app)) return Response::Cancelled;
    KeyedFile& file = ds_Operators();
    SecurityUse use(file);
    OperatorRecord::View o = ope();
    const std::string section = "ds_operatorform";

    // 1. Preparation.
    const std::string rememberedLogin = clip(o.LOGIN());
    const std::string allAccess = ds_TranslateText(section, "All Access", "All Access");
    const std::string noAccess = ds_TranslateText(section, "No Access", "No Access");
    // Entries 1 and 2 are the fixed "All Access" and "No Access". From 3 on come users whose
    // access can be copied.
    std::vector<Choice> accessChoices{{allAccess, 0}, {noAccess, 0}}, groupChoices;
    long supervisors = 0;
    file.SET(file.KEY("OPE:KEY"));
    std::vector<std::tuple<long, std::string, std::string, bool>> records;   // number, login, name, group
    // Every record is collected first, and only then are the access values read for each one.
    for (file.NEXT(); ERRORCODE() == 0; file.NEXT())
        records.emplace_back(long(o.NUMBER()), clip(o.LOGIN()), clip(o.FIRSTNAME()), o.USERGROUP() == -1);
    for (const auto& [number, login, name, group] : records) {
        const long level = ds_GetAccessValue(app, number, Kind::UserLevel);
        // Groups become group choices (name cut to 20). Supervisors are only counted. Operators
        // and Inquirers other than the user being edited become copy sources, compared by login
        // without case.
        if (group) groupChoices.push_back({SUB(name, 1, 20), number});
        else if (level == Level::Supervisor) ++supervisors;
        else if ((level == Level::Inquirer || level == Level::Operator) && UPPER(login) != UPPER(rememberedLogin))
            accessChoices.push_back({login, number});
    }
    // The groups are sorted without case, then "None" (number 0) is put first, so selection 1
    // always means no group.
    std::sort(groupChoices.begin(), groupChoices.end(),
              [](const Choice& a, const Choice& b) { return compareTextNoCase(a.text, b.text) < 0; });
    groupChoices.insert(groupChoices.begin(), {ds_TranslateText(section, "None", "None"), 0});

    // Clearing leaves an Insert with blank fields rather than the last record scanned.
    file.CLEAR();
    long number = 0, level = Level::NoAccess, defaultAccess = 0, group = 0, workGroup = 0;
    int accessChoice = 2;   // a new user starts with no rights
    // The level is fixed at Supervisor for a first user, or for an insert into an area with no
    // Supervisor.
    bool levelFixed = firstUser || (request == Request::Insert && supervisors == 0);
    if (request != Request::Insert) {
        // The user is fetched again by the remembered login into a cleared buffer, so the form
        // starts from the stored record.
        o.LOGIN() = rememberedLogin;
        file.WATCH();
        file.GET(file.KEY("OPE:LOGINKEY"));
        if (ERRORCODE() != 0) {
            // A user who cannot be found again gets warning 35, and the form cancels.
            data::ShowWarningWithText(35, "ds_operators");
            return Response::Cancelled;
        }
        number = o.NUMBER();
        level = ds_GetAccessValue(app, number, Kind::UserLevel);
        defaultAccess = ds_GetAccessValue(app, number, Kind::DefaultAccess);
        // A stored default of 0 shows "No Access" (2), and anything else shows "All Access" (1).
        accessChoice = defaultAccess == 0 ? 2 : 1;
        group = ds_GetAccessValue(app, number, Kind::UserGroup);
        workGroup = ds_GetWorkGroup(app, number);
    }
    const bool superUser = o.HOOK1() == 1;
    // A delete opens no window. A super user is refused, then a user without whom no way in would
    // remain, before the question is asked.
    if (request == Request::Delete) {
        if (superUser) {
            ds_GarDixMessage("CantDeleteSuperUser");
            return Response::Cancelled;
        }
        if (!keepsAWayInWithout(number)) {
            ds_GarDixMessage("KeepLastSupervisor");
            return Response::Cancelled;
        }
        return confirmAndRemove(app, Icon::Question);
    }
    // The last Supervisor keeps his level: he hands over by making another
    // Supervisor first.
    const bool lastSupervisor = request == Request::Change && !keepsAWayIn(number, app, Level::NoAccess);
    if (lastSupervisor) levelFixed = true;
    if (levelFixed || superUser) level = Level::Supervisor;
    int groupChoice = 1;
    // With no group, the choice stays at 1, "None". A group missing from the list is appended as
    // "Unknown" so its number survives the save. Example: None, A (7), B (9) with group 9 gives
    // choice 3.
    if (group > 0) {
        const auto it = std::find_if(groupChoices.begin(), groupChoices.end(),
                                     [&](const Choice& c) { return c.number == group; });
        if (it == groupChoices.end()) groupChoices.push_back({"Unknown", group});   // a group since removed
        groupChoice = int(std::find_if(groupChoices.begin(), groupChoices.end(),
                                       [&](const Choice& c) { return c.number == group; }) -
                          groupChoices.begin()) + 1;
    }

    // 2. The window.
    std::string firstName = clip(o.FIRSTNAME()), surname = clip(o.SURNAME()), login = clip(o.LOGIN());
    // The level maps to radio 1–4. An unknown level shows "No Access" (4).
    long levelButton = level == Level::Supervisor ? 1 : level == Level::Operator ? 2 : level == Level::Inquirer ? 3 : 4;
    int response = Response::Cancelled;
    // On a new site the form makes the first Supervisor, and says so.
    const int firstLine = newSite ? 14 : 0;
    Window w(withLogo(WINDOW("Update Users").at(0, 0, 236, 178 + firstLine).center().controls({
        SHEET({TAB("General", {
                   PROMPT("&First Name:").at(10, 24, 60, 10).name("?pFirstName"),
                   ENTRY("@s20").at(74, 24, 90, 10).name("?OPE:FIRSTNAME").use(USE(firstName)),
                   PROMPT("&Surname:").at(10, 38, 60, 10).name("?pSurname"),
                   ENTRY("@s20").at(74, 38, 90, 10).name("?OPE:SURNAME").use(USE(surname)),
                   PROMPT("&Login:").at(10, 52, 60, 10).name("?pLogin"),
                   ENTRY("@s12").at(74, 52, 60, 10).name("?Login").use(USE(login)),
                   STRING("This is also the").at(140, 48, 80, 10).name("?String1"),
                   STRING("first password.").at(140, 58, 80, 10).name("?String2"),
                   PROMPT("&Default Access:").at(10, 68, 60, 10).name("?pInitialAccess"),
                   LIST().at(74, 68, 90, 12).name("?InitialAccess").drop()
                       .format("80L(2)~" + ds_TranslateText(section, "Default Access", "?listFormat1") + "~@s20@")
                       .from(choicesSource(accessChoices)),
                   PROMPT("&User Group:").at(10, 82, 60, 10).name("?UserGroupPrompt"),
                   LIST().at(74, 82, 90, 12).name("?UserGroup").drop()
                       .format("80L(2)~" + ds_TranslateText(section, "User Group", "?uq:nameFormat1") + "~@s20@")
                       .from(choicesSource(groupChoices)),
                   PROMPT("&Workgroup:").at(10, 96, 60, 10).name("?pWorkGroup"),
                   ENTRY("@n-14").at(74, 96, 60, 10).name("?WorkGroup").use(USE(workGroup)),
                   OPTION("Le&vel", {RADIO("Supervisor").at(16, 122, 60, 10).name("?Supervisor"),
                                     RADIO("Operator").at(80, 122, 60, 10).name("?Operator"),
                                     RADIO("Inquirer").at(16, 134, 60, 10).name("?Inquirer"),
                                     RADIO("No Access").at(80, 134, 60, 10).name("?NoAccess")})
                       .at(10, 110, 150, 38).name("?level").use(USE(levelButton)),
               }).name("?Tab1")}).at(4, 4, 228, 150).name("?Sheet1"),
        STRING("This creates the first Supervisor of this new site.").at(10, 158, 216, 10).name("?FirstUser"),
        BUTTON("&OK").at(120, 158 + firstLine, 50, 14).name("?OK").isDefault(),
        BUTTON("&Cancel").at(176, 158 + firstLine, 50, 14).name("?Cancel").isCancel(),
    }), 8, 158 + firstLine));
    const int firstEntry = w.FEQ("?OPE:FIRSTNAME"), surnameEntry = w.FEQ("?OPE:SURNAME"),
              loginEntry = w.FEQ("?Login"), accessList = w.FEQ("?InitialAccess"), groupList = w.FEQ("?UserGroup"),
              option = w.FEQ("?level"), supervisorRadio = w.FEQ("?Supervisor"), operatorRadio = w.FEQ("?Operator"),
              inquirerRadio = w.FEQ("?Inquirer"), ok = w.FEQ("?OK"), cancel = w.FEQ("?Cancel");
    openAndDress(w, app, true, section, "FormWindow", 2,
                 {"Sheet1", "Tab1", "pFirstName", "pSurname", "pLogin", "pInitialAccess", "UserGroupPrompt",
                  "pWorkGroup", "level", "Supervisor", "Operator", "Inquirer", "NoAccess", "String1", "String2", "OK",
                  "Cancel"});
    // Elsewhere the first-user line is hidden; with firstLine at 0 it overlaps the buttons' row.
    if (!newSite) w.HIDE(w.FEQ("?FirstUser"));
    // Operator enables the default-access list. Supervisor and No Access disable the group list.
    // Inquirer keeps the group with no default access.
    auto levelRules = [&] {
        // Supervisor: no group and no default access; Operator: both; others: no default access.
        const bool supervisor = levelButton == 1, operatorLevel = levelButton == 2, noAccessLevel = levelButton == 4;
        if (operatorLevel) w.ENABLE(accessList);
        else w.DISABLE(accessList);
        if (supervisor || noAccessLevel) w.DISABLE(groupList);
        else w.ENABLE(groupList);
    };
    w.setProp(accessList, Prop::Selected, accessChoice);
    w.setProp(groupList, Prop::Selected, groupChoice);
    if (levelFixed || superUser) w.DISABLE(option);
    // On a Change the login cannot be edited, since the form found the user by it.
    if (request == Request::Change) w.DISABLE(loginEntry);
    (void)supervisorRadio;
    (void)operatorRadio;
    (void)inquirerRadio;
    levelRules();
    w.DISPLAY();

    while (w.ACCEPT()) {
        if (commonEvent(w)) continue;
        const int field = FIELD(), event = EVENT();
        if (event == Event::OpenWindow) {
            w.SELECT(firstEntry);
        } else if (event == Event::GainFocus) {
            w.DISPLAY();
        } else if (field == option && event == Event::Accepted) {
            levelRules();
        } else if (field == accessList && (event == Event::NewSelection || event == Event::Accepted)) {
            // max(1, …) turns "no selection" (0) into the first entry.
            accessChoice = std::max(1, w.CHOICE(accessList));
        } else if (field == groupList && (event == Event::NewSelection || event == Event::Accepted)) {
            groupChoice = std::max(1, w.CHOICE(groupList));
        } else if (field == cancel && event == Event::Accepted) {
            response = Response::Cancelled;
            w.POST(Event::CloseWindow);
        } else if (field == ok && event == Event::Accepted) {
            w.UPDATE();
            // The first blank field in the order first name, surname, login gets the focus. For
            // example, a blank surname and login select the surname.
            const int missing = CLIP(firstName).empty() ? firstEntry
                                : CLIP(surname).empty() ? surnameEntry
                                : CLIP(login).empty()   ? loginEntry
                                                        : 0;
            if (missing) {
                BEEP();
                w.SELECT(missing);
                continue;
            }
            const long chosenLevel = levelButton == 1 ? Level::Supervisor
                                     : levelButton == 2 ? Level::Operator
                                     : levelButton == 3 ? Level::Inquirer
                                                        : Level::NoAccess;
            // A Supervisor is saved with no group. Otherwise the choice's number is saved, so
            // "None" saves 0.
            const long chosenGroup = chosenLevel == Level::Supervisor ? 0 : groupChoices[std::size_t(groupChoice - 1)].number;
            // Only choices from 3 copy another user's values. For example, choice 3 copies from
            // accessChoices[2].number.
            const long copyFrom = accessChoice > 2 ? accessChoices[std::size_t(accessChoice - 1)].number : 0;
            // "All Access" stores DefaultAllAccess. "No Access" and a copy store 0, and a copy
            // supplies its own values.
            const long chosenDefault = accessChoice == 1 ? DefaultAllAccess : 0;
            if (request == Request::Insert) {
                long added = 0;
                // A first user is added as FirstAccess, and anyone else as a Supervisor's insert.
                const int r = addOperator(firstUser ? AddedBy::FirstAccess : AddedBy::Supervisor, firstName,
                                          surname, login, app, chosenDefault, workGroup, chosenLevel, chosenGroup,
                                          added, copyFrom);
                if (r == 0) {
                    response = Response::Completed;
                    w.POST(Event::CloseWindow);
                } else if (insertRefused(r)) {
                    response = Response::Cancelled;
                    w.POST(Event::CloseWindow);
                } else {
                    w.SELECT(firstEntry);
                }
                continue;
            }
            // The names and group go into the buffer. The save below writes them along with the
            // access values.
            o.FIRSTNAME() = CLIP(firstName);
            o.SURNAME() = CLIP(surname);
            o.USERGROUP() = chosenGroup;
            // The last-Supervisor rule is asked inside the change's
            // transaction: another station may have changed the other
            // Supervisors since the form opened, or until the transaction
            // began.
            const int r = saveChange(app, false, chosenLevel, [&] {
                // The values are written in order and stop at the first failed write, since &&
                // short-circuits. A copy takes the place of the default-access write.
                return ds_PutAccessValue(app, number, Kind::UserLevel, chosenLevel) &&
                       (copyFrom ? copyValuesInTransaction(app, number, copyFrom)
                                 : ds_PutAccessValue(app, number, Kind::DefaultAccess, chosenDefault)) &&
                       ds_PutAccessValue(app, number, Kind::UserGroup, chosenGroup) &&
                       ds_PutAccessValue(app, number, Kind::WorkGroup, workGroup);
            });
            // The level buttons return to Supervisor and the rules are reapplied, so the stored
            // level is what the form shows.
            if (r == KeepTheLevel) {
                levelButton = 1;
                levelRules();
                w.DISPLAY();
                w.SELECT(option);
            } else if (r != 0) {
                response = r;
                w.POST(Event::CloseWindow);
            } else {
                // On 0 the form stays open and reloads the names from the buffer as the save left
                // them.
                firstName = clip(o.FIRSTNAME());
                surname = clip(o.SURNAME());
                w.DISPLAY();
                w.SELECT(firstEntry);
            }
        }
    }
    w.CLOSE();
    return response;
}

}  // namespace

// Used by the browse: a supervisor-only form, never the login's first-user door.
int ds_operatorform(long app, int request) { return operatorForm(app, request, false); }

// --- user groups ---

int ds_BrowseUserGroups(long app, int request)
{
    if (!supervisorOnly(app)) return Response::Cancelled;
    SecurityUse use(ds_Operators());
    const std::string section = "ds_BrowseUserGroups";
    // Only group records (USERGROUP -1) are listed, ordered by name.
    PagedList list([] { return ope().USERGROUP() == -1; },
                   {{ds_Operators().KEY("OPE:KEY"), "OPE:SURNAME", "OPE:FIRSTNAME"}},
                   [app, section] {
                       OperatorRecord::View o = ope();
                       const long number = o.NUMBER();
                       const long level = ds_GetAccessValue(app, number, Kind::UserLevel);
                       ds_GetWorkGroup(app, number);
                       // The level name is keyed by its English text in this section, e.g.
                       // "Operator", and not by a radio name.
                       return std::vector<std::string>{clip(o.FIRSTNAME()), levelText(level, section, true)};
                   });
    // Two columns are declared, matching the two row strings, with headings "?ListFormat1" and
    // "?ListFormat2".
    const std::string format = "120L(2)~" + header(section, 1, "User Group") + "~@s20@60L(2)~" +
                               header(section, 2, "Level") + "~@s10@";
    return runBrowse(app, request,
                     {"Browse User Groups", section, format, "Order by User Group", "", true, &ds_usergroupform},
                     list);
}

int ds_usergroupform(long app, int request)
{
    if (!supervisorOnly(app)) return Response::Cancelled;
    KeyedFile& file = ds_Operators();
    SecurityUse use(file);
    OperatorRecord::View o = ope();
    const std::string section = "ds_usergroupform";
    // A group delete asks and removes at once, without opening a window.
    if (request == Request::Delete) return confirmAndRemove(app, Icon::Asterisk);

    const std::string rememberedLogin = clip(o.LOGIN());
    // The number of the group being changed, or 0 for an insert. The scan skips it, so a group
    // cannot copy its own values.
    const long editing = request == Request::Change ? long(o.NUMBER()) : 0;
    const std::string allAccess = ds_TranslateText(section, "All Access", "All Access");
    const std::string noAccess = ds_TranslateText(section, "No Access", "No Access");
    std::vector<Choice> accessChoices{{allAccess, 0}, {noAccess, 0}};
    std::vector<std::pair<long, std::string>> groups;
    file.SET(file.KEY("OPE:KEY"));
    for (file.NEXT(); ERRORCODE() == 0; file.NEXT())
        if (o.USERGROUP() == -1 && o.NUMBER() != editing) groups.emplace_back(long(o.NUMBER()), clip(o.FIRSTNAME()));
    for (const auto& [n, name] : groups)
        if (ds_GetAccessValue(app, n, Kind::UserLevel) == Level::Operator) accessChoices.push_back({SUB(name, 1, 12), n});

    // A new group starts as an Operator with "All Access", unlike a new user, who starts with no
    // rights.
    int accessChoice = 1;
    long level = Level::Operator, workGroup = 0;
    std::string name;
    file.CLEAR();
    if (request == Request::Change) {
        // By its login ("UGP" and its number), as the user form reads a
        // user: found whatever surname a store of an earlier version gave it.
        o.LOGIN() = rememberedLogin;
        file.WATCH();
        file.GET(file.KEY("OPE:LOGINKEY"));
        if (ERRORCODE() != 0) {
            data::ShowWarningWithText(35, "ds_operators");
            return Response::Cancelled;
        }
        name = clip(o.FIRSTNAME());
        // A stored default of 0 shows "No Access". Anything else keeps "All Access".
        if (ds_GetAccessValue(app, editing, Kind::DefaultAccess) == 0) accessChoice = 2;
        level = ds_GetAccessValue(app, editing, Kind::UserLevel);
        workGroup = ds_GetWorkGroup(app, editing);
    }
    // When procedure-use auditing is on, each opening is recorded under "ds_OperatorForm".
    if (procedureUseAuditing()) ds_AddAuditRecord(app, 0, Action::Used, "ds_OperatorForm");
    // There are two buttons. Operator is 1, and every other level shows as "No Access".
    long levelButton = level == Level::Operator ? 1 : 2;
    int response = Response::Cancelled;
    Window w(withLogo(WINDOW("Update Users").at(0, 0, 220, 130).center().controls({
        SHEET({TAB("General", {
                   PROMPT("User Group Name").at(10, 24, 72, 10).name("?pSurname"),
                   ENTRY("@s20").at(84, 24, 90, 10).name("?OPE:FIRSTNAME").use(USE(name)),
                   PROMPT("&Default Access:").at(10, 38, 72, 10).name("?pInitialAccess"),
                   LIST().at(84, 38, 90, 12).name("?InitialAccess").drop()
                       .format("80L(2)~" + ds_TranslateText(section, "Default Access", "?listFormat1") + "~@s20@")
                       .from(choicesSource(accessChoices)),
                   PROMPT("&Workgroup:").at(10, 52, 72, 10).name("?pWorkGroup"),
                   ENTRY("@n-14").at(84, 52, 60, 10).name("?WorkGroup").use(USE(workGroup)),
                   OPTION("Level", {RADIO(ds_TranslateText(section, "Operator", "Operator")).at(16, 78, 60, 10)
                                        .name("?level:Radio1"),
                                    RADIO(ds_TranslateText(section, "No Access", "No Access")).at(80, 78, 60, 10)
                                        .name("?level:Radio2")})
                       .at(10, 66, 150, 26).name("?level").use(USE(levelButton)),
               }).name("?Tab1")}).at(4, 4, 212, 102).name("?Sheet1"),
        BUTTON("&OK").at(104, 110, 50, 14).name("?OK").isDefault(),
        BUTTON("&Cancel").at(160, 110, 50, 14).name("?Cancel").isCancel(),
    }), 8, 110));
    const int nameEntry = w.FEQ("?OPE:FIRSTNAME"), accessList = w.FEQ("?InitialAccess"), ok = w.FEQ("?OK"),
              cancel = w.FEQ("?Cancel");
    openAndDress(w, app, true, section, "FormWindow", 2,
                 {"Sheet1", "Tab1", "pSurname", "pInitialAccess", "pWorkGroup", "level", "level:Radio1",
                  "level:Radio2", "OK", "Cancel"});
    w.setProp(accessList, Prop::Selected, accessChoice);
    w.DISPLAY();
    while (w.ACCEPT()) {
        if (commonEvent(w)) continue;
        const int field = FIELD(), event = EVENT();
        if (event == Event::OpenWindow) w.SELECT(nameEntry);
        else if (field == accessList && (event == Event::NewSelection || event == Event::Accepted))
            accessChoice = std::max(1, w.CHOICE(accessList));
        else if (field == cancel && event == Event::Accepted) {
            response = Response::Cancelled;
            w.POST(Event::CloseWindow);
        } else if (field == ok && event == Event::Accepted) {
            w.UPDATE();
            if (CLIP(name).empty()) {
                BEEP();
                w.SELECT(nameEntry);
                continue;
            }
            const long chosenLevel = levelButton == 1 ? Level::Operator : Level::NoAccess;
            const long copyFrom = accessChoice > 2 ? accessChoices[std::size_t(accessChoice - 1)].number : 0;
            const long chosenDefault = accessChoice == 1 ? DefaultAllAccess : 0;
            if (request == Request::Insert) {
                long added = 0;
                // A group is inserted with no login and a group number of -1. Its surname is
                // derived from its name by groupSurname.
                const int r = addOperator(AddedBy::Supervisor, name, groupSurname(name), "", app, chosenDefault,
                                          workGroup, chosenLevel, -1, added, copyFrom);
                if (r == 0) {
                    response = Response::Completed;
                    w.POST(Event::CloseWindow);
                } else if (insertRefused(r)) {
                    response = Response::Cancelled;
                    w.POST(Event::CloseWindow);
                } else {
                    w.SELECT(nameEntry);
                }
                continue;
            }
            o.FIRSTNAME() = CLIP(name);
            // Renaming a group updates both the name and the surname derived from it.
            o.SURNAME() = groupSurname(name);
            // No user-group value is written for a group.
            const int r = saveChange(app, false, chosenLevel, [&] {
                return ds_PutAccessValue(app, editing, Kind::UserLevel, chosenLevel) &&
                       (copyFrom ? copyValuesInTransaction(app, editing, copyFrom)
                                 : ds_PutAccessValue(app, editing, Kind::DefaultAccess, chosenDefault)) &&
                       ds_PutAccessValue(app, editing, Kind::WorkGroup, workGroup);
            });
            if (r != 0 && r != KeepTheLevel) {   // a group is never an area's way in
                response = r;
                w.POST(Event::CloseWindow);
            } else {
                name = clip(o.FIRSTNAME());
                w.DISPLAY();
                w.SELECT(nameEntry);
            }
        }
    }
    w.CLOSE();
    return response;
}

// --- the operator picker ---

namespace {

// The picker's Select: the chosen user becomes the area's Supervisor. The
// login's door (granted) writes it as the login allowed; the Supervisor's
// picker as his change, which the store must still allow him. The
// response, or 0 to stay (a failed write was told where it happened).
int makeSupervisor(long app, long number, bool granted)
{
    // The login's door writes the level directly, without a SupervisorChange. A failed write keeps
    // the picker open.
    if (granted) return ds_PutAccessValue(app, number, Kind::UserLevel, Level::Supervisor) ? Response::Completed : 0;
    SupervisorChange t(app);
    // A change the store refuses closes the picker as cancelled. Any other failure keeps it open
    // with 0.
    if (!t.allowedOrTold()) return t.refused() ? Response::Cancelled : 0;
    return t.commitWhen(ds_PutAccessValue(app, number, Kind::UserLevel, Level::Supervisor)) ? Response::Completed : 0;
}

int pickOperator(long app, bool granted)
{
    // The login's door skips the Supervisor check, since the area has no Supervisor to pass it.
    if (!granted && !supervisorOnly(app)) return Response::Cancelled;
    SecurityUse use(ds_Operators());
    const std::string section = "ds_PickOperator";
    // Only users are listed; group records are left out.
    PagedList list([] { return ope().USERGROUP() != -1; },
                   {{ds_Operators().KEY("OPE:KEY"), "OPE:SURNAME", "OPE:FIRSTNAME"}}, [] {
                       OperatorRecord::View o = ope();
                       return std::vector<std::string>{clip(o.FIRSTNAME()), clip(o.SURNAME())};
                   });
    const std::string format = "90L(2)~" + header(section, 1, "First Name") + "~@s20@90L(2)~" +
                               header(section, 2, "Surname") + "~@s20@";
    int response = Response::Cancelled;
    Window w(withLogo(WINDOW("List of Users").at(0, 0, 220, 170).center().controls({
        SHEET({TAB("Ordered by Surname", {}).name("?Tab1")}).at(4, 4, 212, 16).name("?Sheet1"),
        LIST().at(8, 22, 204, 110).name("?List").format(format).from(list.source()).imm().vscroll(),
        STRING("Selected user will get Supervisor status").at(8, 136, 200, 10).name("?String1"),
        BUTTON("&Select").at(104, 150, 50, 14).name("?Select").isDefault(),
        BUTTON("Cancel").at(160, 150, 50, 14).name("?Cancel"),
    }), 8, 150));
    const int listFeq = w.FEQ("?List"), select = w.FEQ("?Select"), cancel = w.FEQ("?Cancel");
    // The title gets no area name. Window type 4 goes to the styling and help hooks.
    openAndDress(w, app, false, section, "window", 4,
                 {"Sheet1", "Tab1", "Select", "Cancel", "String1"});
    list.attach(w, listFeq, select);
    // Only letters are alerted, so Insert, Delete and Ctrl+Enter do nothing here.
    w.ALERT(Key::LetterA, Key::LetterA + 25);
    w.ALERT(Key::Shift + Key::LetterA, Key::Shift + Key::LetterA + 25);
    bool opened = false;
    while (w.ACCEPT()) {
        if (commonEvent(w)) continue;
        if (EVENT() == Event::OpenWindow && !opened) {
            opened = true;
            list.fill(true);
            w.SELECT(listFeq);
            continue;
        }
        if (EVENT() == Event::GainFocus) {
            list.refillCurrent();
            continue;
        }
        // Accepted events on the list are handled here, so listEvent's double-click branch is
        // never reached in the picker.
        if (FIELD() == listFeq && EVENT() == Event::Accepted) {
            // Enter in the list is the default button's; a double click does nothing.
            if (KEYCODE() == Key::Enter) w.POST(Event::Accepted, select);
            continue;
        }
        // Empty buttons: a right click shows an empty menu and posts nothing.
        if (listEvent(w, list, listFeq, ListButtons{}, Request::Select)) continue;
        if (EVENT() != Event::Accepted) continue;
        if (FIELD() == select) {
            // An empty list writes nothing.
            if (list.highlighted() == 0 || !list.rereadHighlighted()) continue;
            const long number = ope().NUMBER();
            // A record with a number of 0 or less is never made Supervisor.
            if (number <= 0) continue;
            const int made = makeSupervisor(app, number, granted);
            // On 0 the picker stays open for another choice.
            if (made == 0) continue;
            response = made;
            w.POST(Event::CloseWindow);
        } else if (FIELD() == cancel) {
            response = Response::Cancelled;
            w.POST(Event::CloseWindow);
        }
    }
    w.CLOSE();
    return response;
}

}  // namespace

// The Supervisor's picker, behind the Supervisor check.
int ds_PickOperator(long app) { return pickOperator(app, false); }

// The login's first-user door to the picker, without a session.
int grantFirstAccessByPicker(long app) { return pickOperator(app, true); }

// The login's first-user door to a new user's insert, opened without a session.
int grantFirstAccessByNewUser(long app) { return operatorForm(app, Request::Insert, true); }

}  // namespace security
