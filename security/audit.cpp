// Audit records: switches, the log's use, and the records themselves.
#include "security/audit.h"

#include "security/security_files.h"
#include "security/security_open.h"
#include "security/state.h"

#include "platform/files/keyed_file.h"
#include "platform/system/machine.h"
#include "platform/values/dates.h"
#include "platform/values/errors.h"
#include "platform/values/text.h"
#include "platform/windows/message_box.h"

namespace security {

namespace {

struct AuditState {
    bool refused = false;
    bool used = false;
};

AuditState& audit()
{
    static AuditState s;
    return s;
}

// Opens the log (creating it when missing) by its use counter.
void ds_OpenAuditLog()
{
    platform::KeyedFile& log = ds_AuditLog();
    long& n = securityUseCount(log);
    if (n <= 0) {
        n = 0;
        ds_EnsurePath();
        log.OPEN(platform::AccessMode::Shared);
        if (platform::ERRORCODE() == platform::err::FileNotFound) {
            log.CREATE();
            log.OPEN(platform::AccessMode::Shared);
        }
        if (platform::ERRORCODE() != 0 && platform::ERRORCODE() != platform::err::FileAlreadyOpen)
            platform::MESSAGE("AuditLog " + platform::ERROR());
    }
    ++n;
}

void ds_CloseAuditLog() { releaseSecurityFile(ds_AuditLog()); }

// What a caller does when its user gives up the add's wait for a backup:
// goes on, as after any failed add (which is then shown), or gives up its
// own work (nothing shown: the caller answers for it).
enum class OnGiveUp { GoOn, GiveUp };

// One record into the open log's buffer, then its ADD.
void putRecord(long app, long op, std::string_view login, long windowNumber, long action,
               std::string_view description)
{
    platform::KeyedFile& log = ds_AuditLog();
    AuditRecord::View r(log.record(), log.buffer().memos);
    log.CLEAR();
    r.OPERATORCODE() = login;
    r.OPERATOR() = op;
    r.APPLICATION() = app;
    r.WINDOWNUMBER() = windowNumber;
    r.ACTION() = action;
    r.DATE() = platform::TODAY();
    r.TIME() = platform::CLOCK();
    r.MACHINENAME() = platform::machineName();
    r.DESCRIPTION() = platform::SUB(description, 1, 40);
    log.ADD();
}

// Adds one record; a failed add is shown (but see OnGiveUp).
AuditAdd addRecord(OnGiveUp onGiveUp, long app, long op, std::string_view login, long windowNumber, long action,
                   std::string_view description)
{
    AuditAdd added = AuditAdd::Added;
    ds_OpenAuditLog();
    if (ds_AuditLog().isOpen()) {
        putRecord(app, op, login, windowNumber, action, description);
        if (platform::ERRORCODE() != 0 && platform::waitGivenUp() && onGiveUp == OnGiveUp::GiveUp) {
            added = AuditAdd::GivenUp;
        } else if (platform::ERRORCODE() != 0) {
            added = AuditAdd::Failed;
            platform::MESSAGE("Error adding to Audit Trail :" + platform::ERROR(), "Warning");
        }
    } else {
        added = AuditAdd::Failed;
    }
    ds_CloseAuditLog();
    return added;
}

}  // namespace

void resetAuditState() { audit() = AuditState{}; }

void switchAuditing(long switchValue)
{
    AuditState& a = audit();
    auto turn = [](bool& on, bool want) {
        if (on == want) return;   // a surplus switch changes nothing
        on = want;
        if (want) ds_OpenAuditLog();
        else ds_CloseAuditLog();
    };
    switch (switchValue) {
    case 3: turn(a.refused, true); break;
    case 4: turn(a.refused, false); break;
    case 7: turn(a.used, true); break;
    case 8: turn(a.used, false); break;
    default: break;   // 1, 2, 5 and 6 are accepted and do nothing
    }
}

bool refusedAccessAuditing() { return audit().refused; }
bool procedureUseAuditing() { return audit().used; }

void addAuditRecordOf(long app, long op, std::string_view login, long windowNumber, long action,
                      std::string_view description)
{
    addRecord(OnGiveUp::GoOn, app, op, login, windowNumber, action, description);
}

AuditAdd auditLogin(long app, long op, std::string_view login)
{
    return addRecord(OnGiveUp::GiveUp, app, op, platform::SUB(login, 1, 12), 0, Action::Login, "Login");
}

AuditAdd auditFailedLogin(long app, long op, std::string_view login)
{
    return addRecord(OnGiveUp::GiveUp, app, op, op != 0 ? platform::SUB(login, 1, 12) : std::string(UnknownLogin),
                     0, Action::FailedLogin, "Failed login");
}

void auditPasswordChange(long app, long op, std::string_view login)
{
    addRecord(OnGiveUp::GoOn, app, op, platform::SUB(login, 1, 12), 0, Action::PasswordChanged, "Password changed");
}

AuditLogUse::AuditLogUse() { ds_OpenAuditLog(); }
AuditLogUse::~AuditLogUse() { ds_CloseAuditLog(); }
bool AuditLogUse::open() const { return ds_AuditLog().isOpen(); }
platform::KeyedFile& AuditLogUse::log() const { return ds_AuditLog(); }

bool addLoginRecordInTransaction(long app, long op, std::string_view login, bool passwordChanged, bool loggedIn)
{
    const std::string stored = platform::SUB(login, 1, 12);
    platform::clearError();
    if (passwordChanged) putRecord(app, op, stored, 0, Action::PasswordChanged, "Password changed");
    if (platform::ERRORCODE() == 0 && loggedIn) putRecord(app, op, stored, 0, Action::Login, "Login");
    return platform::ERRORCODE() == 0;
}

}  // namespace security
