// The login, password change, screen lock, change login, access editor and
// About windows.
//
// An attempt at any of the three doors (login, change login, lock):
//
//   OK --> failures of the typed login >= 3? --yes--> OK disabled, window
//     |                                               timer = the wait --.
//     v                                      <-- timer: OK enabled, again'
//   look the user up (groups are not users) and verify the password (an
//   unknown login against a hash of its own)
//     ok: failures cleared, the login        wrong: failure counted + audited,
//         audited, then the session                 then one message
//
// Each write of that trace may wait for a backup's hold, told by its notice;
// its user's Cancel there gives up the attempt itself: nothing is answered,
// the window keeps what was typed, and nobody is logged in.
#include "security/login_windows.h"

#include "security/audit.h"
#include "security/logged_in.h"
#include "security/passwords.h"
#include "security/security_files.h"
#include "security/security_open.h"
#include "security/sessions.h"
#include "security/site_memory.h"
#include "security/state.h"
#include "security/supervisor_change.h"
#include "security/texts.h"
#include "security/user_windows.h"
#include "security/users.h"

#include "platform/files/keyed_file.h"
#include "platform/files/transaction.h"
#include "platform/system/command.h"
#include "platform/system/machine.h"
#include "platform/values/dates.h"
#include "platform/values/errors.h"
#include "platform/values/text.h"
#include "platform/windows/rejected.h"
#include "platform/windows/message_box.h"
#include "platform/windows/window.h"

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace security {

namespace {

using namespace platform;

struct LoginState {
    bool simpleRule = false;
    LoginEnd lastEnd = LoginEnd::None;
};

LoginState& loginState()
{
    static LoginState s;
    return s;
}

OperatorRecord::View ope()
{
    KeyedFile& f = ds_Operators();
    return OperatorRecord::View(f.record(), f.buffer().memos);
}

// A user (never a group) by login, case ignored.
std::optional<OperatorRecord> userByLogin(std::string_view login)
{
    KeyedFile& f = ds_Operators();
    SecurityUse use(f);
    OperatorRecord::View o = ope();
    f.CLEAR();
    o.LOGIN() = CLIP(login);
    f.GET(f.KEY("OPE:LOGINKEY"));
    std::optional<OperatorRecord> found;
    if (ERRORCODE() == 0 && o.USERGROUP() != -1) found = o.snapshot();
    f.CLEAR();
    return found;
}

std::optional<OperatorRecord> userByNumber(long number)
{
    KeyedFile& f = ds_Operators();
    SecurityUse use(f);
    OperatorRecord::View o = ope();
    f.CLEAR();
    o.NUMBER() = number;
    f.GET(f.KEY("OPE:NUMBERKEY"));
    std::optional<OperatorRecord> found;
    if (ERRORCODE() == 0 && o.USERGROUP() != -1) found = o.snapshot();
    f.CLEAR();
    return found;
}

// Verifies against the user, or (unknown login) against a hash of its own,
// so that both answers take the same time.
bool checkPassword(const std::optional<OperatorRecord>& user, std::string_view typed)
{
    return user ? verifyPassword(*user, typed) : verifyUnknownLogin(typed);
}

// A failed attempt in the audit trail: the user it was for, or "unknown".
AuditAdd auditFailure(long app, const std::optional<OperatorRecord>& user)
{
    if (user) return auditFailedLogin(app, user->NUMBER(), CLIP(user->LOGIN().toText()));
    return auditFailedLogin(app, 0, "");
}

// --- failed attempts, kept in the store's counters ---

// Named by a digest of the login typed, never by its text.
std::string failureCounter(std::string_view login) { return "F" + loginDigest(login); }

// The failure count of a login cleared, inside its caller's transaction
// over the counters; false when a read or the write failed.
bool clearFailures(KeyedFile& seq, std::string_view login)
{
    SequenceRecord::View s(seq.record(), seq.buffer().memos);
    seq.CLEAR();
    s.NAME() = failureCounter(login);
    seq.GET(seq.KEY("SEQ:KEY"));
    if (ERRORCODE() == err::RecordNotFound) return true;
    if (ERRORCODE() != 0) return false;
    if (s.VALUE() == 0) return true;
    s.VALUE() = 0;
    seq.PUT();
    return ERRORCODE() == 0;
}

}  // namespace

Trace recordAttempt(std::string_view login, bool failed)
{
    // A write that failed: the user's Cancel at a backup's wait, or the file.
    const auto notLeft = [] { return waitGivenUp() ? Trace::GivenUp : Trace::Failed; };
    KeyedFile& seq = ds_Sequences();
    keepOpen(seq);
    TransactionGuard t(2, {&seq});
    if (!t.ok()) return notLeft();
    SequenceRecord::View s(seq.record(), seq.buffer().memos);
    seq.CLEAR();
    s.NAME() = failureCounter(login);
    seq.GET(seq.KEY("SEQ:KEY"));
    if (ERRORCODE() == 0) {
        if (!failed && s.VALUE() == 0) return Trace::Left;
        s.VALUE() = failed ? std::min<long>(long(s.VALUE()) + 1, 1000) : 0;
        seq.PUT();
    } else if (ERRORCODE() == err::RecordNotFound) {
        if (!failed) return Trace::Left;
        seq.CLEAR();
        s.NAME() = failureCounter(login);
        s.VALUE() = 1;
        seq.ADD();
    } else {
        return Trace::Failed;
    }
    if (ERRORCODE() != 0) return notLeft();
    t.commit();
    return ERRORCODE() != 0 ? notLeft() : Trace::Left;
}

void removeOldFailureCounters()
{
    KeyedFile& seq = ds_Sequences();
    const bool wasOpen = seq.isOpen();
    if (!wasOpen) {
        seq.OPEN(AccessMode::Shared);
        if (ERRORCODE() != 0) return;
    }
    {
        SequenceRecord::View s(seq.record(), seq.buffer().memos);
        TransactionGuard t(2, {&seq});
        std::vector<std::string> old;
        if (t.ok()) {
            seq.SET();
            for (seq.NEXT(); ERRORCODE() == 0; seq.NEXT())
                if (UPPER(SUB(s.NAME().toText(), 1, 5)) == OldFailureCounterPrefix) old.push_back(seq.POSITION());
            bool removed = ERRORCODE() == err::RecordNotAvailable;
            for (const std::string& at : old) {
                if (!removed) break;
                seq.GET(at);
                if (ERRORCODE() == 0) seq.DELETE();
                removed = ERRORCODE() == 0;
            }
            if (removed && !old.empty()) t.commit();
        }
    }
    if (!wasOpen) seq.CLOSE();
}

namespace {

// Holds an attempt back while the typed login must wait.
class AttemptGate {
public:
    AttemptGate(Window& w, int ok, int normalTimer) : w_(w), ok_(ok), normalTimer_(normalTimer) {}
    // True when the attempt may be made now; false when a wait started (the
    // caller makes the attempt when timerEnded() says so).
    bool mayTry(std::string_view login)
    {
        if (released_) {
            released_ = false;
            return true;
        }
        const int wait = backoffSeconds(failedAttempts(login));
        if (wait == 0) return true;
        w_.DISABLE(ok_);
        w_.setProp(0, Prop::Timer, wait * 100);
        waiting_ = true;
        return false;
    }
    bool waiting() const { return waiting_; }
    // On a Timer event: true when a wait ended (OK is usable again).
    bool timerEnded()
    {
        if (!waiting_) return false;
        waiting_ = false;
        released_ = true;
        w_.setProp(0, Prop::Timer, normalTimer_);
        w_.ENABLE(ok_);
        return true;
    }

private:
    Window& w_;
    int ok_, normalTimer_;
    bool waiting_ = false, released_ = false;
};

bool isRefusedCloseKey(int key)
{
    return key == Key::Esc || key == Key::ShiftEsc || key == Key::CtrlBreak || key == Key::CtrlAltBreak ||
           key == Key::AltF4;
}

bool commonEvent(Window& w)
{
    return helpEvent(w) || tellRejected(w);
}

// A wrong password's trace, before it is answered: counted, then audited.
// False when its user gave up a backup's wait on the way: the attempt did
// not happen (nothing is answered; a failure counted before the Cancel
// stays counted).
bool failureTraced(long app, const std::optional<OperatorRecord>& user, std::string_view login)
{
    if (recordAttempt(login, true) == Trace::GivenUp) return false;
    return auditFailure(app, user) != AuditAdd::GivenUp;
}

// A right password refused (no access to the area, a forced change not
// made, its new password not stored): its failure count goes, and the
// refusal is recorded as a failed login. False when its user gave up a
// backup's wait on the way.
bool refusalTraced(long app, const OperatorRecord& user, std::string_view login)
{
    if (recordAttempt(login, false) == Trace::GivenUp) return false;
    return auditFailure(app, user) != AuditAdd::GivenUp;
}

void message(std::string_view key, Icon icon, bool withTitle = true)
{
    MESSAGE(messageText(key), withTitle ? ds_TranslateText("Messages", "Security", "Security") : std::string(), icon);
}

long usersWithAccess(long app)
{
    KeyedFile& f = ds_Operators();
    SecurityUse use(f);
    OperatorRecord::View o = ope();
    std::vector<long> numbers;
    f.SET();
    for (f.NEXT(); ERRORCODE() == 0; f.NEXT())
        if (o.USERGROUP() != -1) numbers.push_back(o.NUMBER());
    long count = 0;
    for (long n : numbers)
        if (ds_GetAccessValue(app, n, Kind::UserLevel) != Level::NoAccess) ++count;
    f.CLEAR();
    return count;
}

// The change window for one user; true when a new password was stored.
// With `chosen`, the new password is checked and handed back there instead
// of stored: a login stores it with the rest of its writes (writeLogin).
bool changeWindow(long app, long number, std::string* chosen = nullptr);

// Why a user must choose a new password before a session is his.
enum class ChangeDue { No, FirstPassword, Old };

ChangeDue passwordChangeDue(const OperatorRecord& user, long options)
{
    if (mustChangePassword(user)) return ChangeDue::FirstPassword;
    if ((options & LoginOption::ForceAfter30Days) && long(TODAY()) - long(user.LASTPASSWORDCHANGEDATE()) > 30)
        return ChangeDue::Old;
    return ChangeDue::No;
}

// "Password Change Required", whose OK leads to the change window; true
// when a new password was stored (or, with `chosen`, chosen). A user who
// never chose his password is told so, not that 30 days have passed since
// a change he never made.
bool noticeThenChange(long app, long number, ChangeDue why, std::string* chosen = nullptr)
{
    const bool first = why == ChangeDue::FirstPassword;
    Window w(WINDOW("Password Change Required").at(0, 0, 250, 80).center().controls({
        STRING(first ? "You are still using the first password you were given."
                     : "It has been 30 days (or more) since your last password change.")
            .at(8, 8, 236, 10)
            .name(first ? "?FirstPassword" : "?String1"),
        STRING("It is necessary for you to change your password now.").at(8, 20, 236, 10).name("?String2"),
        STRING("Click on OK to change your password.").at(8, 32, 236, 10).name("?String3"),
        IMAGE("~GarDix2.Ico").at(8, 56, 16, 16).name("?Logo"),
        BUTTON("&Ok").at(190, 58, 50, 14).name("?Button1").isDefault(),
    }));
    w.OPEN();
    dressWindow(w, "ds_ForcePasswordChange", "window", 4,
                {first ? "FirstPassword" : "String1", "String2", "String3", "Button1"});
    bool stored = false;
    while (w.ACCEPT()) {
        if (commonEvent(w)) continue;
        if (FIELD() == w.FEQ("?Button1") && EVENT() == Event::Accepted) {
            stored = changeWindow(app, number, chosen);
            w.POST(Event::CloseWindow);
        }
    }
    return stored;
}

// How a user whose password checked out fared.
enum class Admission {
    Admitted,   // his session is made
    Refused,    // no access, or a forced change not made
    GivenUp,    // its user gave up a backup's wait for the login's record
};

// What a login whose password checked out stores, as one transaction: the
// new password its forced change chose (with its record), its record in
// the audit trail (when `recorded`), and the failure count of the login
// typed cleared. All of it, or none: where a write fails, or its user
// gives up a backup's wait, nothing of the login is stored, so the old
// password still opens and the count stands.
//
// The audit trail answers for its own records only: where it alone
// refuses them, the new password and the count are stored without them,
// "Error adding to Audit Trail :" is shown once and the login goes on.
// Only a new password that cannot be stored refuses the login
// ("PasswordNotStored"). A login that changes no password and cannot clear
// its count goes on too, its record added on its own.
Admission writeLogin(long app, const OperatorRecord& user, std::string_view typed, std::string& newPassword,
                     bool recorded)
{
    const long number = user.NUMBER();
    const std::string login = CLIP(user.LOGIN().toText());
    const bool changing = !newPassword.empty();
    const std::string hash = changing ? hashPassword(CLIP(newPassword)) : std::string();   // slow: before the transaction
    newPassword.assign(newPassword.size(), ' ');
    KeyedFile& seq = ds_Sequences();
    keepOpen(seq);
    SecurityUse operators(ds_Operators());
    const AuditLogUse audit;
    // One transaction, with the login's records or without them; the error
    // that stopped it is kept for the message.
    std::string refusal;
    const auto store = [&](bool withRecords) {
        std::vector<KeyedFile*> files{&seq, &ds_Operators()};
        if (withRecords) files.push_back(&audit.log());
        TransactionGuard t(2, files);
        bool written = t.ok() && (!changing || putPasswordHash(number, hash) == 0) &&
                       (!withRecords || addLoginRecordInTransaction(app, number, login, changing, recorded)) &&
                       (typed.empty() || clearFailures(seq, typed));
        if (written) {
            t.commit();
            written = ERRORCODE() == 0;
        }
        if (!written) refusal = ERROR();
        return written;
    };
    if (store(audit.open())) return Admission::Admitted;
    if (waitGivenUp()) return Admission::GivenUp;
    if (audit.open()) {
        const std::string trailRefusal = refusal;
        if (store(false)) {
            MESSAGE("Error adding to Audit Trail :" + trailRefusal, "Warning");
            return Admission::Admitted;
        }
        if (waitGivenUp()) return Admission::GivenUp;
    }
    if (changing) {
        message("PasswordNotStored", Icon::Exclamation);
        return Admission::Refused;
    }
    if (recorded && auditLogin(app, number, login) == AuditAdd::GivenUp) return Admission::GivenUp;
    return Admission::Admitted;
}

// A login that found its user: the forced change when due, its writes
// (writeLogin), then the session. `typed`: the login typed, whose failure
// count the login clears ("" for one that typed none).
Admission finishLogin(long app, const OperatorRecord& user, long options, std::string_view typed = {})
{
    const long number = user.NUMBER();
    if (ds_GetAccessValue(app, number, Kind::UserLevel) == Level::NoAccess) return Admission::Refused;
    std::string newPassword;
    if (const ChangeDue due = passwordChangeDue(user, options);
        due != ChangeDue::No && !noticeThenChange(app, number, due, &newPassword))
        return Admission::Refused;
    if (const Admission written = writeLogin(app, user, typed, newPassword, true); written != Admission::Admitted)
        return written;
    if (!completeLogin(app, number, options)) return Admission::Refused;
    loginState().simpleRule = (options & LoginOption::SimplePasswords) != 0;
    announceSession(app);
    return Admission::Admitted;
}

// The first user of a new store makes the first Supervisor, who then
// chooses his password; true when the login completed.
bool firstUserLogin(long app, long options)
{
    if (ds_operatorform(app, Request::Insert) != Response::Completed) return false;
    const long number = ope().NUMBER();
    const auto user = userByNumber(number);
    return user && finishLogin(app, *user, options) == Admission::Admitted;
}

}  // namespace

bool simplePasswordRule() { return loginState().simpleRule; }

void resetLoginState()
{
    loginState() = LoginState{};
    setFirstUserGate({});
}

LoginEnd lastLoginEnd() { return loginState().lastEnd; }

long failedAttempts(std::string_view login)
{
    KeyedFile& seq = ds_Sequences();
    keepOpen(seq);
    SequenceRecord::View s(seq.record(), seq.buffer().memos);
    seq.CLEAR();
    s.NAME() = failureCounter(login);
    seq.GET(seq.KEY("SEQ:KEY"));
    return ERRORCODE() == 0 ? long(s.VALUE()) : 0;
}

int backoffSeconds(long failures)
{
    if (failures < 3) return 0;
    if (failures - 3 >= 6) return 60;
    return std::min(60, 1 << (failures - 3));
}

// --- the login ---

namespace {

// One showing of the login window: who it admits once his password checked
// out, and the login and password a caller gave (Preset).
struct LoginAsk {
    long app = 0;
    long options = 0;
    std::string presetLogin, presetPassword;
    // Admits a user whose password checked out (the login typed beside it).
    std::function<Admission(const OperatorRecord&, std::string_view typed)> admit;
};

// The login window; true when a user whose password checked out was admitted.
bool loginWindow(const LoginAsk& ask, LoginEnd& end)
{
    const long app = ask.app, options = ask.options;
    const bool quiet = (options & LoginOption::Quiet) != 0;
    std::string login, password;
    int attempts = 0;
    bool success = false;
    const std::string section = "ds_LoginText";
    Window w(WINDOW("User Login").at(0, 0, 154, 66).center().controls({
        REGION().at(136, 50, 18, 16).name("?About"),
        PROMPT("Login").at(8, 8, 50, 10).name("?pLogin"),
        ENTRY("@s12").at(60, 8, 80, 10).name("?Login").use(USE(login)),
        PROMPT("Password").at(8, 24, 50, 10).name("?pPassword"),
        ENTRY("@s12").at(60, 24, 80, 10).name("?Password").use(USE(password)).password(),
        BUTTON("OK").at(30, 46, 45, 14).name("?Ok").isDefault(),
        BUTTON("Cancel").at(80, 46, 45, 14).name("?Cancel").isCancel(),
        IMAGE("~GarDix2.Ico").at(136, 50, 16, 16).name("?Logo"),
    }));
    const int about = w.FEQ("?About"), loginEntry = w.FEQ("?Login"), ok = w.FEQ("?Ok"), cancel = w.FEQ("?Cancel");
    w.OPEN();
    dressWindow(w, section, "window", 4, {"pLogin", "pPassword", "Ok", "Cancel"});
    AttemptGate gate(w, ok, 0);
    bool silent = false;
    if ((options & LoginOption::Preset) && !CLIP(ask.presetLogin).empty()) {
        login = SUB(CLIP(ask.presetLogin), 1, 12);
        password = ask.presetPassword;
        silent = true;
        w.POST(Event::Accepted, ok);
    }
    w.DISPLAY();
    while (w.ACCEPT()) {
        if (commonEvent(w)) continue;
        const int event = EVENT(), field = FIELD();
        if (event == Event::OpenWindow) {
            w.SELECT(loginEntry);
        } else if (event == Event::GainFocus) {
            w.DISPLAY();
        } else if (event == Event::Timer) {
            if (gate.timerEnded()) w.POST(Event::Accepted, ok);
        } else if (field == about && event == Event::Accepted) {
            ds_AboutWindow();
        } else if (field == cancel && event == Event::Accepted) {
            w.POST(Event::CloseWindow);
        } else if (field == ok && event == Event::Accepted) {
            w.UPDATE();
            if (CLIP(login).empty()) {
                BEEP();
                w.SELECT(loginEntry);
                continue;
            }
            if (!gate.mayTry(login)) continue;
            // Given up at a backup's wait: the attempt did not happen, and
            // the window stays as typed, to be tried again.
            auto givenUp = [&] { silent = false; };
            const auto user = userByLogin(login);
            if (checkPassword(user, password)) {
                const Admission admitted = ask.admit(*user, login);
                if (admitted == Admission::GivenUp) {
                    givenUp();
                    continue;
                }
                if (admitted == Admission::Admitted) success = true;
                else (void)refusalTraced(app, *user, login);
                w.POST(Event::CloseWindow);
                continue;
            }
            if (!failureTraced(app, user, login)) {
                givenUp();
                continue;
            }
            ++attempts;
            if (silent) {
                silent = false;
                if (options & (LoginOption::HiddenFailureRefuses | LoginOption::SimplePasswords))
                    w.POST(Event::CloseWindow);
                w.SELECT(loginEntry);
                continue;
            }
            if (!quiet) message("InvalidLogin", Icon::Exclamation);
            if ((options & LoginOption::ThreeAttempts) && attempts >= 3) {
                end = LoginEnd::TooManyAttempts;
                w.POST(Event::CloseWindow);
                continue;
            }
            login.clear();
            password.clear();
            w.DISPLAY();
            w.SELECT(loginEntry);
        }
    }
    password.assign(password.size(), ' ');
    return success;
}

bool askYes(std::string_view key)
{
    return MESSAGE(messageText(key), ds_TranslateText("Messages", "Security", "Security"), Icon::Question,
                   Button::Yes + Button::No, Button::Yes) == Button::Yes;
}

// Grant access to an existing user through the picker, or add a user: each
// makes a Supervisor of the area. A cancelled picker or form asks again;
// true once one completed.
bool grantFirstAccess(long app)
{
    for (;;) {
        if (askYes("NoUsersExistGrant")) {
            if (grantFirstAccessByPicker(app) == Response::Completed) return true;
        } else if (askYes("NoUsersExistAdd")) {
            if (grantFirstAccessByNewUser(app) == Response::Completed) return true;
        } else {
            return false;
        }
    }
}

enum class FirstAccess {
    LoggedIn,       // the first Supervisor of a new site was made and logged in
    Granted,        // a Supervisor of the area was made: the login goes on
    Refused,
    StoreRefused,   // nobody may grant it: the security files are to be restored
};

// Nobody may log in to the area. Its first access is granted only where
// that hands nothing away: on a new site, or by a Supervisor of another
// area who first proves it here with his password.
FirstAccess firstAccess(long app, long options, LoginEnd& end)
{
    if (firstStart()) {
        if (!storeHasUsers()) return firstUserLogin(app, options) ? FirstAccess::LoggedIn : FirstAccess::Refused;
    } else {
        const std::vector<long> supervisors = supervisorsOutside(app);
        if (supervisors.empty()) {
            reportStoreRefused(StoreRefusal::NoUsers);
            return FirstAccess::StoreRefused;
        }
        if (!askYes("NoUsersExistSupervisor")) return FirstAccess::Refused;
        LoginAsk ask;
        ask.app = app;
        ask.options = options & ~(LoginOption::Preset | LoginOption::AutoLogin);
        ask.admit = [&](const OperatorRecord& user, std::string_view typed) {
            if (std::find(supervisors.begin(), supervisors.end(), long(user.NUMBER())) == supervisors.end())
                return Admission::Refused;
            // His proof stores what his login would: a forced change, his
            // count cleared (the grant's own records follow it).
            std::string newPassword;
            const ChangeDue due = passwordChangeDue(user, options);
            if (due != ChangeDue::No && !noticeThenChange(app, user.NUMBER(), due, &newPassword))
                return Admission::Refused;
            return writeLogin(app, user, typed, newPassword, false);
        };
        if (!loginWindow(ask, end)) return FirstAccess::Refused;
    }
    return grantFirstAccess(app) ? FirstAccess::Granted : FirstAccess::Refused;
}

}  // namespace

long ds_LoginText(std::string_view area, std::string_view presetLogin, std::string_view presetPassword, long options)
{
    ds_EnsurePath();
    LoginEnd& end = loginState().lastEnd;
    end = LoginEnd::StoreRefused;   // until the store has given the area's number
    const bool quiet = (options & LoginOption::Quiet) != 0;
    SiteCheck site = checkSite();
    if (site == SiteCheck::Unreadable) {
        // A damaged or unreadable store is told by its file error (once,
        // then the program ends), never taken for another installation's.
        SecurityUse names(ds_Names());
        SecurityUse identity(ds_Site());
        site = checkSite();
    }
    // Not the store this station used here: nothing of it is trusted.
    if (site == SiteCheck::Other || site == SiteCheck::Unreadable) {
        reportStoreRefused(StoreRefusal::OtherStore);
        if (!quiet) message("AccessDenied", Icon::Exclamation, false);
        return 0;
    }
    // No store, and none was made, as the site is not new: to be restored.
    if (storeMissing()) {
        reportStoreRefused(StoreRefusal::NoUsers);
        if (!quiet) message("AccessDenied", Icon::Exclamation, false);
        return 0;
    }
    const long app = ds_AppNumberFromName(area);
    if (app == 0) return 0;
    end = LoginEnd::Refused;
    beginLogin(app);
    withdrawSession();
    SecurityUse use(ds_Operators());
    ds_LoadUserGroups();
    auto refuse = [&]() -> long {
        ds_Logout(app);
        if (!quiet) message("AccessDenied", Icon::Exclamation, false);
        return 0;
    };
    auto succeed = [&]() -> long {
        end = LoginEnd::Succeeded;
        rememberSiteAfterLogin(app);
        return app;
    };

    if (const auto pin = firstPin(); pin && storedPin(pin->app) != pin->pin) {
        if (!quiet) message("InvalidPIN", Icon::Exclamation);
        end = LoginEnd::StoreRefused;
        return refuse();
    }
    if (usersWithAccess(app) == 0) {
        switch (firstAccess(app, options, end)) {
        case FirstAccess::LoggedIn: return succeed();
        case FirstAccess::Granted: break;
        case FirstAccess::Refused: return refuse();
        case FirstAccess::StoreRefused: end = LoginEnd::StoreRefused; return refuse();
        }
    }

    if (options & LoginOption::AutoLogin) {
        if (const auto token = takeAutoLoginToken(commandTail()); token && token->app == app)
            if (const auto user = userByNumber(token->op);
                user && finishLogin(app, *user, options) == Admission::Admitted)
                return succeed();
    }

    LoginAsk ask;
    ask.app = app;
    ask.options = options;
    ask.presetLogin = std::string(presetLogin);
    ask.presetPassword = std::string(presetPassword);
    ask.admit = [&](const OperatorRecord& user, std::string_view typed) {
        return finishLogin(app, user, options, typed);
    };
    return loginWindow(ask, end) ? succeed() : refuse();
}

// --- the password change ---

namespace {

bool tooSimple(std::string_view password)
{
    const std::string p = CLIP(password);
    int letters = 0, others = 0;
    for (unsigned char c : p) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) ++letters;
        else ++others;
    }
    return letters < 6 || others < 3;
}

// The checks on a new password for a user, in order; 0 when it may be stored.
int newPasswordCheck(const OperatorRecord& user, std::string_view newPassword)
{
    if (CLIP(newPassword).empty()) return 4;
    if (CLIP(newPassword).size() > std::size_t(PasswordMaxLength)) return PasswordTooLong;
    if (verifyPassword(user, CLIP(newPassword))) return 5;
    if (loginState().simpleRule && tooSimple(newPassword)) return 6;
    return 0;
}

const char* resultKey(int result)
{
    switch (result) {
    case 1: return "BadOldPassword";
    case 2: case 5: return "CantBeSame";
    case 3: return "PasswordsMustMatch";
    case 4: return "CantBeBlank";
    case 6: return "CantBeSimple";
    case PasswordTooLong: return "PasswordLimit";
    case PasswordNotStored: return "PasswordNotStored";
    default: return "";
    }
}

int storeNewPassword(long app, long number, std::string_view newPassword)
{
    if (setPassword(number, CLIP(newPassword)) != 0) return PasswordNotStored;
    const auto user = userByNumber(number);
    auditPasswordChange(app, number, user ? CLIP(user->LOGIN().toText()) : std::string());
    return 0;
}

bool changeWindow(long app, long number, std::string* chosen)
{
    const auto user = userByNumber(number);
    std::string oldPassword, newPassword, again;
    bool stored = false;
    const std::string section = "ds_changepassword";
    Window w(WINDOW("Change User Password").at(0, 0, 180, 90).center().controls({
        BUTTON("OK").at(70, 70, 45, 14).name("?Ok").isDefault(),
        PROMPT("Old password").at(8, 8, 84, 10).name("?pOldPassword"),
        ENTRY("@s12").at(94, 8, 80, 10).name("?OldPassword").use(USE(oldPassword)).password(),
        REGION().at(8, 68, 18, 16).name("?About"),
        BUTTON("Cancel").at(120, 70, 45, 14).name("?Cancel").isCancel(),
        IMAGE("~GarDix2.Ico").at(8, 68, 16, 16).name("?Logo"),
        PROMPT("New password").at(8, 26, 84, 10).name("?pNewPassword"),
        ENTRY("@s12").at(94, 26, 80, 10).name("?NewPassword").use(USE(newPassword)).password(),
        PROMPT("New password again").at(8, 42, 84, 10).name("?pNewPasswordAgain"),
        ENTRY("@s12").at(94, 42, 80, 10).name("?NewPasswordAgain").use(USE(again)).password(),
    }));
    const int ok = w.FEQ("?Ok"), oldPrompt = w.FEQ("?pOldPassword"), oldEntry = w.FEQ("?OldPassword"),
              about = w.FEQ("?About"), cancel = w.FEQ("?Cancel"), newPrompt = w.FEQ("?pNewPassword"),
              newEntry = w.FEQ("?NewPassword"), againEntry = w.FEQ("?NewPasswordAgain");
    w.OPEN();
    dressWindow(w, section, "window", 4,
                {"Ok", "pOldPassword", "Cancel", "pNewPassword", "pNewPasswordAgain"});
    if (procedureUseAuditing()) ds_AddAuditRecord(app, 0, Action::Used, "ds_ChangePassword");
    for (int c = newPrompt; c <= againEntry; ++c) w.DISABLE(c);
    w.DISABLE(ok);
    auto show = [&](int result) { MESSAGE(messageText(resultKey(result)), ds_TranslateText("Messages", "Security", "Security")); };
    while (w.ACCEPT()) {
        if (commonEvent(w)) continue;
        const int event = EVENT(), field = FIELD();
        if (event == Event::OpenWindow) {
            w.SELECT(oldEntry);
        } else if (field == oldEntry && event == Event::Accepted) {
            if (!user || !verifyPassword(*user, CLIP(oldPassword))) {
                oldPassword.clear();
                w.DISPLAY(oldEntry);
                message("BadOldPassword", Icon::Exclamation);
                w.SELECT(oldEntry);
                continue;
            }
            for (int c = newPrompt; c <= againEntry; ++c) w.ENABLE(c);
            w.DISABLE(oldPrompt);
            w.DISABLE(oldEntry);
            w.SELECT(newEntry);
        } else if (field == newEntry && event == Event::Accepted) {
            if (UPPER(CLIP(newPassword)) == UPPER(CLIP(oldPassword))) {
                show(2);
                newPassword.clear();
                w.DISPLAY(newEntry);
                w.SELECT(newEntry);
            } else {
                w.DISABLE(ok);
            }
        } else if (field == againEntry && event == Event::Accepted) {
            if (CLIP(again) != CLIP(newPassword)) {
                message("PasswordsMustMatch", Icon::Exclamation);
                newPassword.clear();
                again.clear();
                w.DISPLAY();
                w.DISABLE(ok);
                w.SELECT(newEntry);
            } else {
                w.ENABLE(ok);
                w.SELECT(ok);
            }
        } else if (field == ok && event == Event::Accepted) {
            w.UPDATE();
            int r = newPasswordCheck(*user, newPassword);
            if (r == 0 && chosen) *chosen = CLIP(newPassword);
            else if (r == 0) r = storeNewPassword(app, number, newPassword);
            if (r != 0) {
                show(r);
                w.SELECT(newEntry);
                continue;
            }
            stored = true;
            w.POST(Event::CloseWindow);
        } else if (field == cancel && event == Event::Accepted) {
            w.POST(Event::CloseWindow);
        } else if (field == about && event == Event::Accepted) {
            ds_AboutWindow();
        }
    }
    oldPassword.assign(oldPassword.size(), ' ');
    newPassword.assign(newPassword.size(), ' ');
    again.assign(again.size(), ' ');
    return stored;
}

}  // namespace

int ds_ChangePasswordEx(std::string_view oldPassword, std::string_view newPassword, std::string_view again,
                        long app, long flags)
{
    const auto session = sessionOf(app);
    const auto user = session ? userByNumber(session->op) : std::nullopt;
    int r = 0;
    if (!user || UPPER(CLIP(user->LOGIN().toText())) != UPPER(CLIP(session->login)) ||
        !verifyPassword(*user, CLIP(oldPassword)))
        r = 1;
    else if (UPPER(CLIP(newPassword)) == UPPER(CLIP(oldPassword))) r = 2;
    else if (CLIP(newPassword) != CLIP(again)) r = 3;
    else r = newPasswordCheck(*user, newPassword);
    if (r == 0) r = storeNewPassword(app, session->op, newPassword);
    if (r != 0 && !(flags & 1)) ds_GarDixMessage(resultKey(r));
    return r;
}

bool ds_changepassword(long app)
{
    const auto session = sessionOf(app);
    if (!session) {
        message("BadOldPassword", Icon::Exclamation);
        return false;
    }
    return changeWindow(app, session->op);
}

bool ds_ForcePasswordChange(long app)
{
    const auto session = sessionOf(app);
    const auto user = session ? userByNumber(session->op) : std::nullopt;
    return user && noticeThenChange(app, user->NUMBER(),
                                    mustChangePassword(*user) ? ChangeDue::FirstPassword : ChangeDue::Old);
}

// --- the screen lock ---

void ds_LockScreen(long app)
{
    // Without a session no password could ever open the lock: nothing to lock.
    const auto session = sessionOf(app);
    if (!session) return;
    const std::string currentLogin = session ? session->login : std::string();
    Window cover(WINDOW("").at(0, 0, 3000, 1500).color(0).noFrame());
    cover.OPEN();
    std::string password;
    long keycode = 0;
    bool codeShown = false, unlocked = false;
    const std::string section = "ds_LockScreen";
    constexpr int MoveTimer = 6000;
    Window w(WINDOW("User Screen Lock").at(0, 0, 145, 67).center().timer(MoveTimer).controls({
        REGION().at(124, 46, 18, 16).name("?About"),
        ENTRY("@n10").at(100, 4, 40, 10).name("?kc").use(USE(keycode)).hide().readOnly(),
        STRING("Current Login").at(8, 8, 56, 10).name("?pCurrentLogin"),
        STRING(currentLogin).at(66, 8, 60, 10).name("?currentlogin"),
        PROMPT("Password").at(8, 24, 56, 10).name("?pPassword"),
        ENTRY("@s12").at(66, 24, 60, 10).name("?Password").use(USE(password)).password(),
        BUTTON("&A").at(4, 46, 20, 14).name("?Button3"),
        BUTTON("End Task").at(28, 46, 45, 14).name("?Button2"),
        BUTTON("OK").at(76, 46, 45, 14).name("?Ok").isDefault(),
        IMAGE("~GarDix2.Ico").at(124, 46, 16, 16).name("?Logo"),
    }));
    const int about = w.FEQ("?About"), kc = w.FEQ("?kc"), entry = w.FEQ("?Password"), showCodes = w.FEQ("?Button3"),
              ok = w.FEQ("?Ok");
    w.OPEN();
    dressWindow(w, section, "window", 4, {"pCurrentLogin", "pPassword", "Button3", "Button2", "Ok"});
    AttemptGate gate(w, ok, MoveTimer);
    while (w.ACCEPT()) {
        if (commonEvent(w)) continue;
        const int event = EVENT(), field = FIELD();
        if (event == Event::OpenWindow) {
            w.SELECT(entry);
        } else if (event == Event::Timer) {
            if (gate.timerEnded()) {
                w.POST(Event::Accepted, ok);
                continue;
            }
            w.setProp(0, Prop::Xpos, int(RANDOM(1, 185)));
            w.setProp(0, Prop::Ypos, int(RANDOM(1, 140)));
            w.DISPLAY();
        } else if (event == Event::CloseWindow || event == Event::CloseDown) {
            if (unlocked) continue;   // the right password: always let go
            keycode = KEYCODE();
            if (codeShown) w.DISPLAY(kc);
            w.CYCLE();
        } else if (field == showCodes && event == Event::Accepted) {
            w.UNHIDE(kc);
            codeShown = true;
        } else if (field == about && event == Event::Accepted) {
            ds_AboutWindow();
        } else if (field == ok && event == Event::Accepted) {
            w.UPDATE();
            if (!gate.mayTry(currentLogin)) continue;
            const auto user = session ? userByNumber(session->op) : std::nullopt;
            // Given up at a backup's wait: the attempt did not happen, and
            // the lock stays as typed.
            if (user && checkPassword(user, CLIP(password))) {
                if (recordAttempt(currentLogin, false) == Trace::GivenUp) continue;
                unlocked = true;
                w.POST(Event::CloseWindow);
            } else {
                if (!failureTraced(app, user, currentLogin)) continue;
                ds_GarDixMessage("InvalidPassword");
                password.clear();
                w.DISPLAY();
                w.SELECT(entry);
            }
        }
    }
    password.assign(password.size(), ' ');
    w.CLOSE();
    cover.CLOSE();
}

// --- change login ---

long ds_ChangeLoginEx(std::string_view login, std::string_view password, long app, int blankLogin,
                      int blankPassword, long giveUp, int ignoreGiveUp)
{
    std::string loginField = blankLogin ? std::string() : SUB(CLIP(login), 1, 12);
    std::string passwordField = blankPassword ? std::string() : std::string(password);
    long result = 0;
    auto attempt = [&]() -> bool {
        if (CLIP(loginField).empty()) {
            BEEP();
            result = 1;
            return false;
        }
        const auto session = sessionOf(app);
        const auto user = userByLogin(loginField);
        auto fail = [&] {
            loginField.clear();
            passwordField.clear();
            result = 1;
            return false;
        };
        // Given up at a backup's wait: the attempt did not happen; nothing
        // is answered and the fields stay as typed.
        auto givenUp = [&] {
            result = 1;
            return false;
        };
        auto refuse = [&] {
            if (!failureTraced(app, user, loginField)) return givenUp();
            ds_GarDixMessage("invalidlogin");
            return fail();
        };
        if (!checkPassword(user, CLIP(passwordField)) || !session) return refuse();
        // The right password, refused: as at the login window, its count
        // goes and the refusal is recorded.
        auto refusedRight = [&](const char* messageKey) {
            if (!refusalTraced(app, *user, loginField)) return givenUp();
            if (messageKey) ds_GarDixMessage(messageKey);
            return fail();
        };
        if (ds_GetAccessValue(app, user->NUMBER(), Kind::UserLevel) == Level::NoAccess)
            return refusedRight("AccessRestricted");
        // The change a login would force comes before the session changes
        // hands; without it the session stays as it was.
        std::string newPassword;
        if (const ChangeDue due = passwordChangeDue(*user, session->loginOptions);
            due != ChangeDue::No && !noticeThenChange(app, user->NUMBER(), due, &newPassword))
            return refusedRight(nullptr);
        // Stored, and recorded, before the session changes hands.
        switch (writeLogin(app, *user, loginField, newPassword, true)) {
        case Admission::Admitted: break;
        case Admission::GivenUp: return givenUp();
        case Admission::Refused: return refusedRight(nullptr);   // its message was shown
        }
        if (!completeLogin(app, user->NUMBER(), session->loginOptions)) return refusedRight("AccessRestricted");
        announceSession(app);
        result = 0;
        return true;
    };
    // A silent first attempt waits for no one: with failures behind it, it
    // goes through the window (and its wait) instead.
    if (!CLIP(loginField).empty() && !CLIP(passwordField).empty() &&
        backoffSeconds(failedAttempts(loginField)) == 0) {
        if (attempt()) return 0;
        if (giveUp == 1 && !ignoreGiveUp) return 1;
    }
    const std::string section = "ds_ChangeLoginEx";
    Window w(WINDOW("Change User Login").at(0, 0, 160, 66).center().controls({
        REGION().at(140, 50, 18, 16).name("?About"),
        PROMPT("Login").at(8, 8, 50, 10).name("?pLogin"),
        ENTRY("@s12").at(60, 8, 80, 10).name("?Login").use(USE(loginField)),
        PROMPT("Password").at(8, 24, 50, 10).name("?pPassword"),
        ENTRY("@s12").at(60, 24, 80, 10).name("?Password").use(USE(passwordField)).password(),
        BUTTON("OK").at(56, 46, 45, 14).name("?Ok").isDefault(),
        IMAGE("~GarDix2.Ico").at(140, 50, 16, 16).name("?Logo"),
    }));
    const int about = w.FEQ("?About"), loginEntry = w.FEQ("?Login"), ok = w.FEQ("?Ok");
    w.OPEN();
    dressWindow(w, section, "window", 4, {"pLogin", "pPassword", "Ok"});
    AttemptGate gate(w, ok, 0);
    while (w.ACCEPT()) {
        if (commonEvent(w)) continue;
        const int event = EVENT(), field = FIELD();
        if (event == Event::OpenWindow) {
            w.DISPLAY();
            w.SELECT(loginEntry);
        } else if (event == Event::GainFocus) {
            w.DISPLAY();
        } else if (event == Event::Timer) {
            if (gate.timerEnded()) w.POST(Event::Accepted, ok);
        } else if ((event == Event::CloseWindow || event == Event::CloseDown) && isRefusedCloseKey(KEYCODE())) {
            w.CYCLE();
        } else if (field == about && event == Event::Accepted) {
            ds_AboutWindow();
        } else if (field == ok && event == Event::Accepted) {
            w.UPDATE();
            if (!CLIP(loginField).empty() && !gate.mayTry(loginField)) continue;
            if (attempt()) {
                w.POST(Event::CloseWindow);
            } else {
                w.DISPLAY();
                w.SELECT(loginEntry);
            }
        }
    }
    passwordField.assign(passwordField.size(), ' ');
    return result;
}

void ds_ChangeLogin(long app) { (void)ds_ChangeLoginEx("", "", app, 1, 1, 0, 1); }

// --- the access editor ---

namespace {

struct AccessRow {
    long number = 0;
    bool group = false;
    std::string login, name;
    long rights = 0;
};

std::vector<AccessRow> accessRows(long app, long keyNumber)
{
    KeyedFile& f = ds_Operators();
    OperatorRecord::View o = ope();
    std::vector<AccessRow> all;
    f.SET(f.KEY("OPE:KEY"));
    for (f.NEXT(); ERRORCODE() == 0; f.NEXT()) {
        AccessRow r;
        r.number = o.NUMBER();
        r.group = o.USERGROUP() == -1;
        r.login = CLIP(o.LOGIN().toText());
        r.name = r.group ? CLIP(o.FIRSTNAME().toText()) + " " + ds_TranslateText("ds_SetAccess", "(Group)", "~Group")
                         : CLIP(o.FIRSTNAME().toText()) + " " + CLIP(o.SURNAME().toText());
        all.push_back(std::move(r));
    }
    f.CLEAR();
    std::vector<AccessRow> rows;
    for (AccessRow& r : all) {
        if (ds_GetAccessValue(app, r.number, Kind::UserLevel) != Level::Operator) continue;
        if (ds_GetAccessValue(app, r.number, Kind::UserGroup) > 0) continue;
        r.rights = ds_GetAccessValue(app, r.number, keyNumber);
        rows.push_back(std::move(r));
    }
    return rows;
}

}  // namespace

void ds_SetAccess(std::string_view rights, std::string_view procedureKey, long app)
{
    // Ctrl+F8 is a Supervisor's key: nothing for others. The Supervisor as
    // the store holds him now (a demotion from another station counts at
    // once): the editor changes rights.
    if (!isSupervisorSession(app)) return;
    if (!storeHoldsSupervisor(app)) {
        ds_GarDixMessage("AccessRestricted");
        return;
    }
    SecurityUse opeUse(ds_Operators());
    SecurityUse namesUse(ds_Names());
    const long keyNumber = procedureNumberForChange(app, procedureKey);
    if (keyNumber == 0) {
        ds_GarDixMessage("AccessRestricted");
        return;
    }
    std::array<std::string, 32> names;
    {
        std::size_t start = 0;
        for (int n = 0; n < 32; ++n) {
            const std::size_t bar = rights.find('|', start);
            if (start > rights.size()) break;
            names[std::size_t(n)] = SUB(CLIP(rights.substr(start, bar == std::string_view::npos ? bar : bar - start)), 1, 20);
            if (bar == std::string_view::npos) break;
            start = bar + 1;
        }
    }
    const std::string section = "ds_SetAccess";
    const std::string yes = ds_TranslateText(section, "Yes", "~Yes"), no = ds_TranslateText(section, "No", "~No");
    std::vector<AccessRow> rows = accessRows(app, keyNumber);
    auto cell = [&](int row, int field) -> std::string {
        const AccessRow& r = rows[std::size_t(row - 1)];
        if (field == 1) return r.name;
        const int n = field - 1;
        if (n < 1 || n > 32 || (n > 1 && names[std::size_t(n - 1)].empty())) return {};
        return (r.rights >> (n - 1)) & 1 ? yes : no;
    };
    std::string format = "110L(2)~" + ds_TranslateText(section, "Operator Name", "~Operator Name") + "~@s40@";
    for (int n = 1; n <= 32; ++n) {
        const std::string& name = names[std::size_t(n - 1)];
        format += (name.empty() ? "0C~" : "40C~") + (name.empty() ? std::string() : ds_TranslateText(section, name, "~" + name)) +
                  "~@s9@";
    }
    auto source = std::make_shared<FunctionListSource>([&] { return int(rows.size()); }, cell);
    Window w(WINDOW("Set User Access").at(0, 0, 347, 175).center().controls({
        SHEET({TAB("Ordered by Name", {
                   LIST().at(8, 20, 330, 120).name("?List").format(format).from(source).imm().vscroll(),
               }).name("?Tab2")}).at(4, 4, 339, 144).name("?Sheet1"),
        BUTTON("&Users").at(8, 154, 50, 14).name("?Users"),
        REGION().at(326, 154, 18, 16).name("?About"),
        BUTTON("OK").at(270, 154, 50, 14).name("?Ok").isDefault(),
        IMAGE("~GarDix2.Ico").at(326, 154, 16, 16).name("?Logo"),
    }));
    const int list = w.FEQ("?List"), users = w.FEQ("?Users"), about = w.FEQ("?About"), ok = w.FEQ("?Ok");
    w.OPEN();
    dressWindow(w, section, "window", 4, {"Sheet1", "Tab2", "Users", "Ok"});
    w.ALERT(Key::CtrlF8);
    w.ALERT(Key::Space);
    w.SELECT(list);
    auto toggle = [&] {
        const int row = w.CHOICE(list), column = w.propInt(list, Prop::Column);
        const int n = column - 1;
        if (row < 1 || row > int(rows.size()) || n < 1 || n > 32 || names[std::size_t(n - 1)].empty()) return;
        AccessRow& r = rows[std::size_t(row - 1)];
        SupervisorChange change(app);
        if (!change.allowedOrTold()) {
            if (change.refused()) w.POST(Event::CloseWindow);   // he may change no right any more
            return;
        }
        const auto stored = readAccessValue(app, r.number, keyNumber);
        const long bit = 1L << (n - 1);
        if (!(stored && change.commitWhen(ds_PutAccessValue(app, r.number, keyNumber, *stored ^ bit)))) {
            // The failed read or write was reported where it happened.
            if (stored) r.rights = *stored;
            w.DISPLAY(list);
            return;
        }
        r.rights = *stored ^ bit;
        const bool on = (r.rights & bit) != 0;
        if (refusedAccessAuditing())
            ds_AddAuditRecord(app, keyNumber, Action::AccessChanged,
                              SUB(r.login + " " + std::to_string(n) + "  " + (on ? "Yes" : "No "), 1, 40));
        w.DISPLAY(list);
    };
    while (w.ACCEPT()) {
        if (commonEvent(w)) continue;
        const int event = EVENT(), field = FIELD();
        if (field == list && event == Event::AlertKey) {
            toggle();
        } else if (field == list && event == Event::Accepted &&
                   (KEYCODE() == Key::MouseLeft2 || KEYCODE() == Key::Enter)) {
            toggle();
        } else if (field == users && event == Event::Accepted) {
            ds_operatorbrowse(app);
            // The browse refused him (and said so), or another station
            // demoted him meanwhile: he changes no right any more, and the
            // rows are not read again (a read writes the values a new user
            // lacks).
            if (!storeHoldsSupervisor(app)) {
                w.POST(Event::CloseWindow);
                continue;
            }
            rows = accessRows(app, keyNumber);
            w.DISPLAY(list);
        } else if (field == about && event == Event::Accepted) {
            ds_AboutWindow();
        } else if (field == ok && event == Event::Accepted) {
            w.POST(Event::CloseWindow);
        }
    }
}

}  // namespace security
