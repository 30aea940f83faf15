// The user functions.
//
// addOperator (every insert goes through it):
//
//   hash the first password (the login; none for a group)    -- outside the lock
//   LOGOUT(2, ds_Operators, ds_Sequences, ds_Access)          -- fails: error code
//     by the Supervisor, and the store no longer holds him ----> NotAllowed
//     login used (any case)? ----------------------------------> 3
//     a user's group neither 0 nor a user group ---------------> UnknownUserGroup
//     number := next of the "operator" counter -- none -------> NoNumberLeft
//     ADD the whole record -- fails (40 names exist) ----------> its code
//     level, default access, group, work group -- fails ------> 90
//   COMMIT                                                    -- fails: its code
#include "security/users.h"

#include "security/passwords.h"
#include "security/security_files.h"
#include "security/security_open.h"
#include "security/sessions.h"
#include "security/site_memory.h"
#include "security/supervisor_change.h"
#include "security/texts.h"

#include "platform/files/keyed_file.h"
#include "platform/files/transaction.h"
#include "platform/system/ini.h"
#include "platform/values/errors.h"
#include "platform/values/text.h"
#include "platform/windows/message_box.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>

namespace security {

namespace {

using platform::ERRORCODE;
using platform::KeyedFile;
namespace err = platform::err;

// Returns a view over the Operators buffer's current record and memos, so fields set through it
// are what the next GET, ADD or PUT of that file uses, and fields read through it follow each
// NEXT.
OperatorRecord::View opeView()
{
    KeyedFile& ope = ds_Operators();
    return OperatorRecord::View(ope.record(), ope.buffer().memos);
}

// Wraps platform::CLIP so fixed-width field text can be joined with other strings.
std::string clipped(std::string_view s) { return platform::CLIP(s); }

// Reads the operator with that number into the buffer; false when missing.
bool readOperator(long number)
{
    KeyedFile& ope = ds_Operators();
    // The buffer is cleared before the key is set, so after a miss it holds no fields of an
    // earlier record.
    ope.CLEAR();
    opeView().NUMBER() = number;
    ope.GET(ope.KEY("OPE:NUMBERKEY"));
    // Any error of the GET gives false, not only a missing record. Callers such as ds_ChangeUser
    // read ERRORCODE afterwards to tell "not found" from a failed read.
    return ERRORCODE() == 0;
}

// Finds the operator of a login (case ignored; a group by "UGP" and its
// number) into the buffer.
bool findLogin(std::string_view login)
{
    KeyedFile& ope = ds_Operators();
    ope.CLEAR();
    // The login is clipped so padded input still matches the key.
    opeView().LOGIN() = platform::CLIP(login);
    ope.GET(ope.KEY("OPE:LOGINKEY"));
    return ERRORCODE() == 0;
}

// Whether a user may be put in that group: none (0) or a user group of the
// store. The caller's records stay in the buffers.
bool userGroupAllowed(long group)
{
    // Zero means no group. A negative number, including the group marker -1, is refused, so a user
    // can never be put in the "group" -1.
    if (group == 0) return true;
    if (group < 0) return false;
    // readOperator overwrites the Operators buffer; the kept object leaves the caller's record in
    // place. For example, group 7 passes only if operator 7 exists and its USERGROUP is -1.
    const OperatorBuffersKept kept;
    return readOperator(group) && opeView().USERGROUP() == -1;
}

}  // namespace

// --- the session's user ---

std::string ds_CurrentLogin(long app)
{
    // Without a session of the area every "current" value is empty or 0.
    const auto s = sessionOf(app);
    return s ? s->login : std::string();
}

long ds_CurrentLevel(long app)
{
    const auto s = sessionOf(app);
    return s ? s->level : 0;
}

std::string ds_CurrentName(long app)
{
    const auto s = sessionOf(app);
    if (!s) return {};
    SecurityUse use(ds_Operators());
    // A session whose operator record is gone yields an empty name after a debug stop.
    if (!readOperator(s->op)) {
        debugStop("Current operator not found");
        return {};
    }
    // Joined as first name, one space, surname, each clipped: "Ann" and "Lee" give "Ann Lee".
    return clipped(opeView().FIRSTNAME().toText()) + " " + clipped(opeView().SURNAME().toText());
}

long ds_CurrentOperatorNumber(long app)
{
    const auto s = sessionOf(app);
    if (!s) return 0;
    SecurityUse use(ds_Operators());
    // The session's number is returned only while its record still exists; a deleted user gives 0.
    return readOperator(s->op) ? s->op : 0;
}

long ds_CurrentLastPasswordChange(long app)
{
    const auto s = sessionOf(app);
    if (!s) return 0;
    SecurityUse use(ds_Operators());
    return readOperator(s->op) ? long(opeView().LASTPASSWORDCHANGEDATE()) : 0;
}

std::string ds_CurrentUserGroup(long app)
{
    if (!sessionOf(app)) return {};
    // Operator 0 is passed for the session's user, as in ds_CurrentWorkGroup; the stored group
    // number is turned into its name by userGroupName.
    return userGroupName(ds_GetAccessValue(app, 0, Kind::UserGroup));
}

long ds_CurrentWorkGroup(long app) { return sessionOf(app) ? ds_GetAccessValue(app, 0, Kind::WorkGroup) : 0; }
// The Ex forms forward unchanged.
long ds_CurrentWorkGroupEx(long app) { return ds_CurrentWorkGroup(app); }
long ds_GetWorkGroup(long app, long op) { return ds_GetAccessValue(app, op, Kind::WorkGroup); }
long ds_GetWorkGroupEx(long app, long op) { return ds_GetWorkGroup(app, op); }

// --- lists ---

void ds_Users(std::vector<UserRow>& list)
{
    KeyedFile& ope = ds_Operators();
    SecurityUse use(ope);
    // The scan overwrites the buffer; the copy is put back at the end so the caller's record
    // survives.
    const std::string saved = ope.record();
    OperatorRecord::View o = opeView();
    // The view o stays bound to the buffer, so each NEXT refreshes it. The loop stops at the first
    // nonzero error, whether end of file or a failed read. Rows are appended to the list, which is
    // not cleared.
    ope.SET();
    for (ope.NEXT(); ERRORCODE() == 0; ope.NEXT()) {
        // For a group the second column holds its number instead of its surname. Group 12 named
        // "Sales" gives ("Sales", "12", "UGP12", -1).
        const bool group = o.USERGROUP() == -1;
        list.push_back({clipped(o.FIRSTNAME().toText()),
                        group ? std::to_string(long(o.NUMBER())) : clipped(o.SURNAME().toText()),
                        clipped(o.LOGIN().toText()), long(o.USERGROUP())});
    }
    ope.record() = saved;   // the caller's record is back in the buffer
}

void ds_UsersEx(long app, std::vector<UserRowEx>& list)
{
    KeyedFile& ope = ds_Operators();
    SecurityUse use(ope);
    const std::string saved = ope.record();
    OperatorRecord::View o = opeView();
    // Rows are gathered before any access value is read. Afterwards, for a user, the group column
    // is replaced by the stored UserGroup access value of this area instead of the record's field,
    // while groups keep -1.
    std::vector<UserRowEx> rows;
    ope.SET();
    for (ope.NEXT(); ERRORCODE() == 0; ope.NEXT())
        rows.push_back({clipped(o.FIRSTNAME().toText()), clipped(o.SURNAME().toText()), clipped(o.LOGIN().toText()),
                        long(o.USERGROUP()), long(o.NUMBER()), long(o.LASTPASSWORDCHANGEDATE())});
    for (UserRowEx& r : rows)
        if (r.userGroup != -1) r.userGroup = ds_GetAccessValue(app, r.number, Kind::UserGroup);
    list.insert(list.end(), rows.begin(), rows.end());
    ope.record() = saved;
}

// --- adding ---

int addOperator(AddedBy by, std::string_view firstName, std::string_view surname, std::string_view login, long app,
                long defaultAccess, long workGroup, long level, long userGroup, long& number, long copyFrom)
{
    // Cleared first, so every failing return leaves number at 0.
    number = 0;
    const bool group = userGroup == -1;
    const std::string typedLogin = platform::CLIP(login);
    // A user's first password is the login (changed at the first login).
    const std::string hash = group ? std::string() : hashPassword(typedLogin);
    // An empty hash is treated as a failure to hash.
    if (!group && hash.empty()) return err::FileSystemError;

    KeyedFile& ope = ds_Operators();
    SecurityUse opeUse(ope);
    keepOpen(ds_Access());
    keepOpen(ds_Sequences());
    // Operators, Sequences and Access share one transaction, so the record, its number and its
    // access values are written together or not committed at all.
    platform::TransactionGuard t(2, {&ope, &ds_Sequences(), &ds_Access()});
    if (!t.ok()) return ERRORCODE();
    // The adding Supervisor is checked again inside the lock, since another station may have
    // removed him meanwhile.
    if (by == AddedBy::Supervisor && !storeHoldsSupervisor(app)) return NotAllowed;
    // Groups skip the duplicate check because their login is generated from the number.
    if (!group && findLogin(typedLogin)) return 3;
    // After a miss, RecordNotFound is the expected code; any other error aborts with that code.
    if (ERRORCODE() != 0 && ERRORCODE() != err::RecordNotFound) return ERRORCODE();
    if (!group && !userGroupAllowed(userGroup)) return UnknownUserGroup;

    // A return of 0 means the counter has no number left.
    number = nextNumber("operator", highestOperatorNumber);
    if (number == 0) return NoNumberLeft;
    OperatorRecord::View o = opeView();
    ope.CLEAR();
    o.FIRSTNAME() = platform::CLIP(firstName);
    // A group gets groupSurname of its name and the login "UGP" plus its number, for example
    // "UGP15". Its password stays empty.
    o.SURNAME() = group ? groupSurname(firstName) : platform::CLIP(surname);
    o.LOGIN() = group ? "UGP" + std::to_string(number) : typedLogin;
    o.PASSWORD() = hash;
    o.NUMBER() = number;
    o.USERGROUP() = group ? -1 : userGroup;
    ope.ADD();
    if (ERRORCODE() != 0) {
        // The code is taken before number is reset, so the caller gets the ADD's own error.
        const int code = ERRORCODE();
        number = 0;
        return code;
    }
    // Copied so the buffer can be set back to the added user once the access writes and the commit
    // are done.
    const std::string added = ope.record();
    // The level is always written. Then either the default access value, or, when copyFrom is
    // nonzero, that operator's values. Next the group value (users only) and the work group. The
    // first failure returns FileSystemError before the commit.
    if (!ds_PutAccessValue(app, number, Kind::UserLevel, level) ||
        (copyFrom == 0 && !ds_PutAccessValue(app, number, Kind::DefaultAccess, defaultAccess)) ||
        (copyFrom != 0 && !copyValuesInTransaction(app, number, copyFrom)) ||
        (!group && !ds_PutAccessValue(app, number, Kind::UserGroup, userGroup)) ||
        !ds_PutAccessValue(app, number, Kind::WorkGroup, workGroup)) {
        number = 0;
        return err::FileSystemError;
    }
    t.commit();
    if (ERRORCODE() != 0) {
        number = 0;
        return ERRORCODE();
    }
    ope.record() = added;   // the buffer holds the user added
    return 0;
}

int ds_InsertUserEx(std::string_view firstName, std::string_view surname, std::string_view login, long app,
                    long defaultAccessFlag, long workGroup, long level, long userGroup)
{
    ds_EnsurePath();
    // Only a Supervisor session of the area may insert.
    if (!isSupervisorSession(app)) return NotAllowed;
    const bool group = userGroup == -1;
    {
        SecurityUse use(ds_Operators());
        // This early duplicate check runs before field validation, so a taken login returns 3 even
        // when other fields are invalid. addOperator checks again under the lock.
        if (!group && !platform::CLIP(login).empty() && findLogin(login)) return 3;
    }
    // The validation returns 1 for any of these: an empty first name or surname (groups included),
    // an empty login for a user, a flag other than 0 or 1, or a level outside No
    // Access..Supervisor.
    if (platform::CLIP(firstName).empty() || platform::CLIP(surname).empty() ||
        (platform::CLIP(login).empty() && !group) || (defaultAccessFlag != 0 && defaultAccessFlag != 1) ||
        level < Level::NoAccess || level > Level::Supervisor)
        return 1;
    long number = 0;
    // A flag of 1 becomes DefaultAllAccess; a flag of 0 becomes 0.
    return addOperator(AddedBy::Supervisor, firstName, surname, login, app,
                       defaultAccessFlag == 1 ? DefaultAllAccess : 0, workGroup, level, userGroup, number);
}

int ds_InsertUser(std::string_view firstName, std::string_view surname, std::string_view login, long app,
                  long defaultAccessFlag, long workGroup, long level)
{
    // Group 0 inserts a user in no group.
    return ds_InsertUserEx(firstName, surname, login, app, defaultAccessFlag, workGroup, level, 0);
}

std::function<std::string()>& firstUserGate()
{
    // Shared for the whole process; empty until setFirstUserGate is called.
    static std::function<std::string()> gate;
    return gate;
}

void setFirstUserGate(std::function<std::string()> dataFound) { firstUserGate() = std::move(dataFound); }

namespace {

// The operator numbers of the store's users (groups never log in); nothing
// when the store could not be read to its end.
std::optional<std::vector<long>> storeUsers()
{
    std::vector<long> users;
    KeyedFile& ope = ds_Operators();
    SecurityUse use(ope);
    OperatorRecord::View o = opeView();
    ope.SET();
    // Groups, marked by USERGROUP -1, are left out.
    for (ope.NEXT(); ERRORCODE() == 0; ope.NEXT())
        if (o.USERGROUP() != -1) users.push_back(o.NUMBER());
    // Only RecordNotAvailable counts as reaching the end; any other stop means an unreadable
    // store.
    if (ERRORCODE() != err::RecordNotAvailable) return std::nullopt;
    ope.CLEAR();
    return users;
}

// Calls `each` with (area, operator, level) for every stored level of a
// user; false when the access values could not be read to their end.
bool forEachUserLevel(const std::vector<long>& users, const std::function<void(long, long, long)>& each)
{
    KeyedFile& acc = ds_Access();
    SecurityUse use(acc);
    AccessRecord::View a(acc.record(), acc.buffer().memos);
    acc.SET();
    // Only UserLevel records of the listed operators reach `each`, in file order.
    for (acc.NEXT(); ERRORCODE() == 0; acc.NEXT())
        if (a.HASHNUMBER() == Kind::UserLevel &&
            std::find(users.begin(), users.end(), long(a.OPERATOR())) != users.end())
            each(long(a.APPLICATION()), long(a.OPERATOR()), long(a.ACCESS()));
    return ERRORCODE() == err::RecordNotAvailable;
}

}  // namespace

// With no gate set, no site data is ever found.
std::string siteDataFound() { return firstUserGate() ? firstUserGate()() : std::string(); }

namespace {

// Per area, the users (never groups) whose stored level there is
// Supervisor; nothing when the store could not be read to its end.
std::optional<std::map<long, std::vector<long>>> supervisorsByArea()
{
    // Asked in the middle of a change: the caller's records, positions and
    // watched reads are back in the buffers afterwards.
    KeyedFile& ope = ds_Operators();
    KeyedFile& acc = ds_Access();
    SecurityUse opeUse(ope);
    SecurityUse accUse(acc);
    // Both buffers are copied before the reads. Restore holds references to these copies, which
    // are declared before it and so outlive it, and puts them back on every return, the nullopt
    // ones included.
    const platform::FileBuffer opeBuffer = ope.buffer(), accBuffer = acc.buffer();
    struct Restore {
        KeyedFile& ope;
        KeyedFile& acc;
        const platform::FileBuffer& opeBuffer;
        const platform::FileBuffer& accBuffer;
        ~Restore()
        {
            ope.buffer() = opeBuffer;
            acc.buffer() = accBuffer;
        }
    } restore{ope, acc, opeBuffer, accBuffer};
    const auto users = storeUsers();
    if (!users) return std::nullopt;
    std::map<long, std::vector<long>> areas;
    if (!forEachUserLevel(*users, [&](long area, long op, long level) {
            // An area with no stored Supervisor has no entry in the map.
            if (level == Level::Supervisor) areas[area].push_back(op);
        }))
        return std::nullopt;
    return areas;
}

bool onlySupervisor(const std::vector<long>& supervisors, long op)
{
    // The op is the only Supervisor only when the list has exactly one entry and it is op.
    return supervisors.size() == 1 && supervisors.front() == op;
}

}  // namespace

bool keepsAWayIn(long op, long app, long newLevel)
{
    // Setting the level to Supervisor can never remove a way in.
    if (newLevel == Level::Supervisor) return true;
    const auto areas = supervisorsByArea();
    // An unreadable store refuses the change.
    if (!areas) return false;
    const auto it = areas->find(app);
    // Area 3 with Supervisors {5}: demoting 5 gives false. With {5, 8} it gives true. An area
    // without a stored Supervisor also gives true.
    return it == areas->end() || !onlySupervisor(it->second, op);
}

bool keepsAWayInWithout(long op)
{
    const auto areas = supervisorsByArea();
    if (!areas) return false;
    // For a deletion, every area is checked, not only the caller's.
    for (const auto& [area, supervisors] : *areas)
        if (onlySupervisor(supervisors, op)) return false;
    return true;
}

bool firstStart()
{
    // A station that used this site never starts it anew (site_memory.h).
    if (!rememberedIdentity().empty()) return false;
    const auto users = storeUsers();
    // Each refusal here stops a first Supervisor from being made.
    if (!users) return false;   // unreadable: not new
    // Any level above No Access, in any area, is a user who may log in.
    if (!users->empty()) {
        bool someoneMayLogIn = false;
        // A failed read of the access values also means "not new".
        if (!forEachUserLevel(*users, [&](long, long, long level) { someoneMayLogIn |= level != Level::NoAccess; }))
            return false;
        if (someoneMayLogIn) return false;
    }
    // Even an empty store is new only when the gate reports no site data.
    return siteDataFound().empty();
}

bool storeHasUsers()
{
    const auto users = storeUsers();
    // An unreadable store counts as having users.
    return !users || !users->empty();
}

std::vector<long> supervisorsOutside(long app)
{
    std::vector<long> found;
    const auto users = storeUsers();
    if (!users) return found;
    const bool read = forEachUserLevel(*users, [&](long area, long op, long level) {
        if (area != app && level == Level::Supervisor && std::find(found.begin(), found.end(), op) == found.end())
            found.push_back(op);
    });
    // A partial list is dropped, so a failed read leaves nobody who may grant.
    if (!read) found.clear();   // unreadable: nobody may grant
    return found;
}

int ds_InsertFirstUser(std::string_view area, std::string_view firstName, std::string_view surname,
                       std::string_view login, long operatorNumber)
{
    // Only Operator and Supervisor levels count (ds_CountUsers), so any such user refuses with
    // AreaHasUsers.
    const long count = ds_CountUsers(area);
    debugStop("just counted " + std::to_string(count) + " users.");
    if (count > 0) return AreaHasUsers;
    const long app = ds_AppNumberFromName(area);
    int result = 1;
    // With no operator number on a first start, a new Supervisor is added with all access, work
    // group 0 and no group. With a number and a Supervisor session, that operator's level becomes
    // Supervisor inside a SupervisorChange. Every other case gives NotAllowed. In the change, 2
    // means it could not start or the write failed.
    if (app != 0 && operatorNumber == 0 && firstStart()) {
        long number = 0;
        result = addOperator(AddedBy::FirstAccess, firstName, surname, login, app, DefaultAllAccess, 0,
                             Level::Supervisor, 0, number);
    } else if (app != 0 && operatorNumber != 0 && isSupervisorSession(app)) {
        SupervisorChange t(app);
        if (!t.started()) result = 2;
        else if (!t.allowed()) result = NotAllowed;
        else result = t.commitWhen(ds_PutAccessValue(app, operatorNumber, Kind::UserLevel, Level::Supervisor)) ? 0 : 2;
    } else {
        result = NotAllowed;
    }
    debugStop("Just added first user - result was " + std::to_string(result) + " " + platform::ERROR());
    return result;
}

void reportStoreRefused(StoreRefusal why)
{
    // The reason picks the text; each text is looked up by its key in the "Messages" section.
    std::string text =
        why == StoreRefusal::NoUsers
            ? ds_TranslateText("Messages",
                               "No user may log in to this area, so the program cannot start. "
                               "|Restore the security files (DsGd2.Tps*) from your latest backup "
                               "into the directory below, or ask your administrator. |The "
                               "security files are DsGd2.Tps* in:",
                               "NoUsers")
            : ds_TranslateText("Messages",
                               "The security files are not the ones this station used here before (they were "
                               "removed, replaced or made by another installation), so the program cannot start. "
                               "|Restore the security files (DsGd2.Tps*) from your latest backup into the directory "
                               "below, or ask your administrator. |The security files are DsGd2.Tps* in:",
                               "OtherStore");
    // The directory follows the text after the same " |" separator the texts use.
    text += " |" + securityDirectory();
    // Why no new Supervisor is made instead.
    if (why == StoreRefusal::NoUsers) {
        // A known station is reported before any site data, as firstStart checks it first.
        if (!rememberedIdentity().empty())
            text += " |" + ds_TranslateText("Messages",
                                            "This station has logged in to this site before, so it never makes "
                                            "a first Supervisor here.",
                                            "KnownSite");
        else if (const std::string found = siteDataFound(); !found.empty())
            text += " |" + ds_TranslateText("Messages",
                                            "This site holds data, so it is not new and no first Supervisor is "
                                            "made here. Found:",
                                            "SiteHasData") +
                    " |" + found;
    }
    platform::MESSAGE(text, ds_TranslateText("Messages", "Security", "Security"), platform::Icon::Exclamation);
}

// --- changing and deleting ---

int ds_ChangeUser(std::string_view firstName, std::string_view surname, std::string_view login, long app,
                  long workGroup, long level, long userGroup)
{
    if (!isSupervisorSession(app)) return NotAllowed;
    KeyedFile& ope = ds_Operators();
    SupervisorChange t(app);
    // The codes returned are 2 for a failed start, read or write, NotAllowed for refusals, and 1
    // for an unknown login.
    if (!t.started()) return 2;
    if (!t.allowed()) return NotAllowed;
    // A missing login gives 1; any other read error gives 2.
    if (!findLogin(login)) return ERRORCODE() == err::RecordNotFound ? 1 : 2;
    OperatorRecord::View o = opeView();
    const long number = o.NUMBER();
    const bool group = o.USERGROUP() == -1;
    if (!group && !userGroupAllowed(userGroup)) return UnknownUserGroup;
    // The last-way-in check runs before anything is written.
    if (!group && !keepsAWayIn(number, app, level)) return LastSupervisor;
    // The login itself never changes. A group's surname is rebuilt from the new first name, and
    // its USERGROUP stays -1.
    o.FIRSTNAME() = platform::CLIP(firstName);
    o.SURNAME() = group ? groupSurname(firstName) : platform::CLIP(surname);
    if (!group) o.USERGROUP() = userGroup;
    ope.PUT();
    if (ERRORCODE() != 0) return 2;
    // The record PUT and the access values are committed only if all access writes succeed.
    return t.commitWhen(ds_PutAccessValue(app, number, Kind::UserLevel, level) &&
                        (group || ds_PutAccessValue(app, number, Kind::UserGroup, userGroup)) &&
                        ds_PutAccessValue(app, number, Kind::WorkGroup, workGroup))
               ? 0
               : 2;
}

int ds_DeleteUser(std::string_view login, long app)
{
    if (!isSupervisorSession(app)) return NotAllowed;
    KeyedFile& ope = ds_Operators();
    KeyedFile& acc = ds_Access();
    SupervisorChange t(app);
    // The codes returned are 4 for a failed start, read or write, 1 for an unknown login, 5 for a
    // super user (HOOK1 nonzero), 2 for the last Supervisor, and 3 for a nonzero level in another
    // area.
    if (!t.started()) return 4;
    if (!t.allowed()) return NotAllowed;
    if (!findLogin(login)) return 1;
    OperatorRecord::View o = opeView();
    const long number = o.NUMBER();
    if (o.HOOK1() != 0) return 5;
    const bool group = o.USERGROUP() == -1;
    // Asked inside the transaction: no other station hands over meanwhile.
    if (!group && !keepsAWayInWithout(number)) return 2;
    // A level in another area keeps the user.
    AccessRecord::View a(acc.record(), acc.buffer().memos);
    acc.SET();
    for (acc.NEXT(); ERRORCODE() == 0; acc.NEXT())
        if (a.OPERATOR() == number && a.HASHNUMBER() == Kind::UserLevel && a.APPLICATION() != app && a.ACCESS() != 0)
            return 3;
    if (ERRORCODE() != err::RecordNotAvailable) return 4;
    // Read again so the record to delete is the Operators file's current one before DELETE.
    if (!findLogin(login)) return 4;
    ope.DELETE();
    if (ERRORCODE() != 0) return 4;
    // The access records go in the same transaction as the record.
    return t.commitWhen(removeAccessRecords(number)) ? 0 : 4;
}

// "Sales" gives " Sales".
std::string groupSurname(std::string_view name) { return " " + platform::CLIP(name); }

int ds_SetSuperUser(std::string_view login, long app)
{
    if (!isSupervisorSession(app)) return NotAllowed;
    KeyedFile& ope = ds_Operators();
    SupervisorChange t(app);
    if (!t.started()) return 2;
    if (!t.allowed()) return NotAllowed;
    if (!findLogin(login)) return 1;
    // The areas the mark acts in: wherever he has a level.
    std::vector<long> areas;
    // The scan covers only this user's number.
    if (!forEachUserLevel({long(opeView().NUMBER())}, [&](long area, long, long level) {
            if (level != Level::NoAccess) areas.push_back(area);
        }))
        return 2;
    for (const long area : areas)
        if (!storeHoldsSupervisor(area)) return NotAllowed;
    // Read again before PUT so the mark is written on this user's record.
    if (!findLogin(login)) return 2;
    opeView().HOOK1() = 1;
    ope.PUT();
    return t.commitWhen(ERRORCODE() == 0) ? 0 : 2;
}

// --- counting ---

long ds_CountUsers(std::string_view area)
{
    const long app = ds_AppNumberFromName(area);
    std::vector<UserRowEx> rows;
    ds_UsersEx(app, rows);
    long count = 0;
    for (const UserRowEx& r : rows) {
        // Groups are skipped. Only Operator and Supervisor levels count here, while ds_NumUsers
        // counts every level other than No Access.
        if (r.userGroup == -1) continue;
        const long level = ds_GetAccessValue(app, r.number, Kind::UserLevel);
        if (level == Level::Operator || level == Level::Supervisor) ++count;
    }
    debugStop("Counted " + std::to_string(count) + " users for " + std::string(area));
    return count;
}

long ds_NumUsers(std::string_view area)
{
    const long app = ds_AppNumberFromName(area);
    std::vector<UserRowEx> rows;
    ds_UsersEx(app, rows);
    long count = 0;
    for (const UserRowEx& r : rows)
        if (r.userGroup != -1 && ds_GetAccessValue(app, r.number, Kind::UserLevel) != Level::NoAccess) ++count;
    return count;
}

std::string ds_Crypt(std::string_view text)
{
    // The key comes from the "CryptKey" setting in the "owners" section.
    const std::string setting = platform::GETINI("owners", "CryptKey", "", "Tarvel.ini");
    // An empty setting uses the fixed key. Otherwise strtoul with base 0 reads decimal, "0x"
    // hexadecimal or leading-zero octal, and a setting with no leading digits gives 0.
    const std::uint32_t key = setting.empty() ? 0x5A3C96E1u : std::uint32_t(std::strtoul(setting.c_str(), nullptr, 0));
    return scrambleText(text, key);
}

}  // namespace security
