// The access model: sessions, areas, procedure keys and access values.
//
// ds_Allowed(key, app, flags):
//
//   no session of app ------------------------------> 0
//   session level 3 (Supervisor) -------------------> 2147483647
//   flag bit 0 (Supervisor only) -------------------> 0
//   procedure number (cached; added when new) fails -> 0
//   group := value(app, op, -9)          fails -----> 0
//   mask  := value(app, group or op, number) fails -> 0
//   audit (actions 4 and 5 when switched on) -------> mask
#include "security/sessions.h"

#include "security/audit.h"
#include "security/security_files.h"
#include "security/security_open.h"
#include "security/state.h"
#include "security/supervisor_change.h"

#include "platform/files/keyed_file.h"
#include "platform/files/transaction.h"
#include "platform/system/machine.h"
#include "platform/values/errors.h"
#include "platform/values/text.h"
#include "platform/windows/message_box.h"

#include <algorithm>
#include <map>

namespace security {

namespace {

using platform::ERRORCODE;
using platform::KeyedFile;
namespace err = platform::err;

// Each area number in `sessions` has at most one session. `procedures` is keyed by area and by the
// clipped, upper-cased, truncated key name, and only cachedProcedureNumber fills it, and only with
// positive numbers.
struct SessionState {
    std::map<long, Session> sessions;
    std::map<long, std::string> areaNames;                     // REG
    std::vector<PinEntry> pins;                                // PIN, by name
    std::vector<UserGroupEntry> groups;                        // UGQ, by number
    std::map<std::pair<long, std::string>, long> procedures;   // numbers never change once given
};

// The state is a function-local static built on first use; resetSessionState replaces it whole
// rather than member by member.
SessionState& st()
{
    static SessionState s;
    return s;
}

// Missing (RecordNotFound) is kept apart from every other read error. On Missing a caller may
// create the value; on Failed it must give up.
enum class Stored { Found, Missing, Failed };

struct AccessRead {
    Stored state = Stored::Failed;
    long value = 0;
};

// Every access read goes through here, so ds_Access is kept open for the rest of the run. keepOpen
// returns at once when the table is already kept and open.
KeyedFile& accessFile()
{
    KeyedFile& acc = ds_Access();
    keepOpen(acc);
    return acc;
}

// The key is looked up once per process and reused, which assumes ds_Access always answers the
// same table.
platform::KeyId accessKey()
{
    static const platform::KeyId key = ds_Access().KEY("ACC:KEY");
    return key;
}

// The key fields are set in the record buffer and then read with GET. On Found the buffer holds
// the stored record, and writeStored's PUT depends on that.
AccessRead readStored(long app, long op, long kind)
{
    KeyedFile& acc = accessFile();
    AccessRecord::View a(acc.record(), acc.buffer().memos);
    a.APPLICATION() = app;
    a.OPERATOR() = op;
    a.HASHNUMBER() = kind;
    acc.GET(accessKey());
    if (ERRORCODE() == 0) return {Stored::Found, long(a.ACCESS())};
    if (ERRORCODE() == err::RecordNotFound) return {Stored::Missing, 0};
    return {Stored::Failed, 0};
}

// Adds or rewrites one value; false when it was not stored.
bool writeStored(long app, long op, long kind, long value)
{
    KeyedFile& acc = accessFile();
    AccessRecord::View a(acc.record(), acc.buffer().memos);
    // The read comes first so that, when the value exists, the buffer holds that very record for
    // the PUT below.
    const AccessRead r = readStored(app, op, kind);
    if (r.state == Stored::Failed) {
        debugStop("Error Accessing file:Access " + platform::ERROR());
        return false;
    }
    if (r.state == Stored::Missing) {
        // CLEAR drops whatever the failed read left in the buffer before the new record's fields
        // are set.
        acc.CLEAR();
        a.APPLICATION() = app;
        a.OPERATOR() = op;
        a.HASHNUMBER() = kind;
        a.ACCESS() = value;
        acc.ADD();
        if (ERRORCODE() != 0) {
            platform::MESSAGE("Unable to Write modified access : " + platform::ERROR(), "Security",
                              platform::Icon::Exclamation);
            return false;
        }
        return true;
    }
    // An unchanged value writes nothing and still counts as stored.
    if (r.value == value) return true;
    a.ACCESS() = value;
    acc.PUT();
    if (ERRORCODE() != 0) {
        platform::MESSAGE("Unable to write modified access : " + platform::ERROR(), "Security",
                          platform::Icon::Exclamation);
        return false;
    }
    return true;
}

// Names are upper-cased and cut to their first 43 characters, so two keys that agree on those 43
// characters share one number.
std::string upperName(std::string_view name) { return platform::SUB(platform::UPPER(name), 1, 43); }

}  // namespace

// Drops sessions, area names, PINs, groups and cached procedure numbers. Table use counts and open
// tables are left alone; resetUseCounts handles those.
void resetSessionState() { st() = SessionState{}; }

// --- sessions ---

std::optional<Session> sessionOf(long app)
{
    // The answer is a copy, so later logins and logouts do not change a Session a caller already
    // holds.
    const auto it = st().sessions.find(app);
    if (it == st().sessions.end()) return std::nullopt;
    return it->second;
}

bool isSupervisorSession(long app)
{
    const auto s = sessionOf(app);
    return s && s->level == Level::Supervisor;
}

bool storeHoldsSupervisor(long app)
{
    const auto session = sessionOf(app);
    if (!session || session->level != Level::Supervisor) return false;   // a level is never gained meanwhile
    KeyedFile& ope = ds_Operators();
    // `use` keeps ds_Operators open for this call and releases it on every return.
    SecurityUse use(ope);
    keepOpen(ds_Access());
    // The guard restores both buffers on every return. A caller in the middle of a change
    // therefore keeps its current records, for example the one RIUpdateOperators is about to PUT,
    // despite the GET below.
    const OperatorBuffersKept kept;
    // Still a user (a record of that number, the session's login, not a group)...
    OperatorRecord::View o(ope.record(), ope.buffer().memos);
    ope.CLEAR();
    o.NUMBER() = session->op;
    ope.GET(ope.KEY("OPE:NUMBERKEY"));
    // The login is compared clipped and case-insensitively. A record that is now a group, or whose
    // login has been renamed, no longer counts as the session's user.
    if (ERRORCODE() != 0 || o.USERGROUP() == -1 ||
        platform::UPPER(platform::CLIP(o.LOGIN().toText())) != platform::UPPER(session->login))
        return false;
    // ...whose stored level in the area is Supervisor (a missing one is none).
    const AccessRead level = readStored(app, session->op, Kind::UserLevel);
    return level.state == Stored::Found && level.value == Level::Supervisor;
}

// The areas come out in ascending order because `sessions` is a std::map.
std::vector<long> sessionAreas()
{
    std::vector<long> areas;
    for (const auto& entry : st().sessions) areas.push_back(entry.first);
    return areas;
}

// Any earlier session is dropped before the credentials are checked, so a failed login leaves the
// area with no session at all.
void beginLogin(long app) { st().sessions.erase(app); }

bool completeLogin(long app, long operatorNumber, long loginOptions)
{
    st().sessions.erase(app);
    // A non-positive operator number or area 0 is refused without reading anything, and the old
    // session stays erased.
    if (operatorNumber <= 0 || app == 0) return false;
    KeyedFile& ope = ds_Operators();
    SecurityUse use(ope);
    OperatorRecord::View o(ope.record(), ope.buffer().memos);
    o.NUMBER() = operatorNumber;
    ope.GET(ope.KEY("OPE:NUMBERKEY"));
    if (ERRORCODE() != 0 || o.USERGROUP() == -1) return false;
    const std::string login = platform::CLIP(o.LOGIN().toText());
    const AccessRead level = readStored(app, operatorNumber, Kind::UserLevel);
    // Only a stored level above NoAccess and at most Supervisor admits the user. A missing level
    // refuses the login.
    if (level.state != Stored::Found || level.value <= Level::NoAccess || level.value > Level::Supervisor)
        return false;
    // The session keeps the level read at login. storeHoldsSupervisor checks the store again
    // before any change.
    st().sessions[app] = Session{app, operatorNumber, level.value, loginOptions, login};
    return true;
}

// Answers 0 when a session was removed and 1 when the area had none.
int ds_Logout(long app) { return st().sessions.erase(app) ? 0 : 1; }

// --- access values ---

std::optional<long> readAccessValue(long app, long op, long kind)
{
    // Operator 0 stands for the session's own operator. Its level is answered from the session
    // without reading the store.
    if (op == 0) {
        const auto s = sessionOf(app);
        if (!s) return std::nullopt;
        if (kind == Kind::UserLevel) return s->level;
        op = s->op;
    }
    const AccessRead r = readStored(app, op, kind);
    if (r.state == Stored::Found) return r.value;
    if (r.state == Stored::Failed) return std::nullopt;
    // A missing value is created. Procedure kinds (1 and up) of an ordinary operator start from
    // the default access, with DefaultAllAccess widened to AllAccess; every other kind starts at
    // 0. For example, a missing kind 17 whose default is DefaultAllAccess is stored and returned
    // as AllAccess.
    long value = 0;
    if (kind >= 1 && op != PinOperator) {
        // A procedure's value comes from the default access.
        const auto def = readAccessValue(app, op, Kind::DefaultAccess);
        if (!def) return std::nullopt;
        value = *def == DefaultAllAccess ? AllAccess : *def;
    }
    // When the new value cannot be stored nothing is answered, so ds_GetAccessValue reads it as 0.
    if (!writeStored(app, op, kind, value)) return std::nullopt;
    return value;
}

long ds_GetAccessValue(long app, long op, long kind) { return readAccessValue(app, op, kind).value_or(0); }

bool ds_PutAccessValue(long app, long op, long kind, long value)
{
    // Operator 0 is refused here rather than mapped to the session's operator as it is on reads.
    if (op == 0) return false;
    return writeStored(app, op, kind, value);
}

// --- numbers ---

long nextNumber(std::string_view counter, const std::function<long()>& highestInUse)
{
    KeyedFile& seq = ds_Sequences();
    SequenceRecord::View s(seq.record(), seq.buffer().memos);
    seq.CLEAR();
    s.NAME() = counter;
    seq.GET(seq.KEY("SEQ:KEY"));
    long next = 0;
    if (ERRORCODE() == 0) {
        next = long(s.VALUE()) + 1;
        if (next > HighestNumber) return 0;
        s.VALUE() = next;
        seq.PUT();
    } else if (ERRORCODE() == err::RecordNotFound) {
        const long highest = highestInUse();
        if (highest < 0) return 0;
        next = highest + 1;
        if (next > HighestNumber) return 0;
        seq.CLEAR();
        s.NAME() = counter;
        s.VALUE() = next;
        seq.ADD();
    } else {
        return 0;
    }
    return ERRORCODE() == 0 ? next : 0;
}

// The scan ends on RecordNotAvailable. Any other error answers -1. An empty table answers 0, which
// makes the first number 1.
long highestOperatorNumber()
{
    KeyedFile& ope = ds_Operators();
    OperatorRecord::View o(ope.record(), ope.buffer().memos);
    long highest = 0;
    ope.SET();
    for (ope.NEXT(); ERRORCODE() == 0; ope.NEXT()) highest = std::max(highest, long(o.NUMBER()));
    return ERRORCODE() == err::RecordNotAvailable ? highest : -1;
}

long DS_GETNEWOPENUMBER(long app)
{
    // The number is drawn only under a SupervisorChange that also holds ds_Sequences. When the
    // change is refused the counter is not touched.
    SupervisorChange t(app, {&ds_Sequences()});
    if (!t.allowed()) return 0;
    const long number = nextNumber("operator", highestOperatorNumber);
    // The scan left its last record in the buffer. Clearing it lets the caller start a new
    // operator from an empty record.
    ds_Operators().CLEAR();
    return t.commitWhen(number != 0) ? number : 0;
}

namespace {

// The number of a procedure key of the area as stored: 0 when it has none
// yet, -1 when the table could not be read.
long storedProcedureNumber(long app, const std::string& name)
{
    KeyedFile& names = ds_Names();
    keepOpen(names);
    NamesRecord::View n(names.record(), names.buffer().memos);
    names.CLEAR();
    n.APPNUMBER() = app;
    n.NAME() = name;
    names.GET(names.KEY("NAM:KEY"));
    if (ERRORCODE() == 0) return n.HASHNUMBER();
    return ERRORCODE() == err::RecordNotFound ? 0 : -1;
}

// The same, adding the key when it is new, inside a transaction the caller
// holds on ds_Names and ds_Sequences (another station may have added it
// since a read outside); 0 when it could not be read or added.
long addedProcedureNumber(long app, const std::string& name)
{
    const long stored = storedProcedureNumber(app, name);
    // A positive stored number is returned as it is. A read failure (-1) becomes 0, and nothing is
    // added.
    if (stored != 0) return std::max(stored, 0L);
    KeyedFile& names = ds_Names();
    NamesRecord::View n(names.record(), names.buffer().memos);
    // The counter is shared by every area, and it is seeded from the highest number across all
    // name records. Area records add 0 to that maximum.
    const long number = nextNumber("procedure", [&] {
        long highest = 0;
        names.SET();
        for (names.NEXT(); ERRORCODE() == 0; names.NEXT()) highest = std::max(highest, long(n.HASHNUMBER()));
        return ERRORCODE() == err::RecordNotAvailable ? highest : -1L;
    });
    if (number == 0) return 0;
    names.CLEAR();
    n.APPNUMBER() = app;
    n.NAME() = name;
    n.HASHNUMBER() = number;
    names.ADD();
    return ERRORCODE() == 0 ? number : 0;
}

// A number is kept only once it is committed: one added inside a change
// that was then rolled back was never given.
long cachedProcedureNumber(long app, const std::string& name, long number)
{
    // Zero is not cached, so a failed lookup or add is tried again on the next call.
    if (number > 0) st().procedures[{app, name}] = number;
    return std::max(number, 0L);
}

// The number of a procedure key from the cache or the store; a key the store
// has not met is given to `added`, which adds it inside a transaction of its
// own framing (addedProcedureNumber) and answers the committed number or 0.
template <typename Added> long knownOrAdded(long app, std::string_view key, Added added)
{
    // Name normalisation happens before the cache lookup, so "Print " and "PRINT" find the same
    // entry.
    const std::string name = upperName(platform::CLIP(key));
    if (const auto it = st().procedures.find({app, name}); it != st().procedures.end()) return it->second;
    long number = storedProcedureNumber(app, name);
    // Only a key the store does not hold (0) is added. A read failure (-1) falls through to the
    // cache step, which answers 0.
    if (number == 0) number = added(name);
    return cachedProcedureNumber(app, name, number);
}

}  // namespace

long procedureNumber(long app, std::string_view key)
{
    return knownOrAdded(app, key, [app](const std::string& name) -> long {
        // ds_Sequences is opened for good before the transaction, so that the transaction can
        // include it.
        keepOpen(ds_Sequences());
        platform::TransactionGuard t(2, {&ds_Names(), &ds_Sequences()});
        if (!t.ok()) return 0;
        const long number = addedProcedureNumber(app, name);
        if (number == 0) return 0;
        t.commit();
        // The commit's outcome is checked here: a failed commit answers 0, so the number is
        // neither cached nor used.
        return ERRORCODE() == 0 ? number : 0;
    });
}

long procedureNumberForChange(long app, std::string_view key)
{
    return knownOrAdded(app, key, [app](const std::string& name) -> long {
        // Unlike procedureNumber, the key is added only when the session's user is still the
        // area's Supervisor. Otherwise the answer is 0.
        SupervisorChange t(app, {&ds_Names(), &ds_Sequences()});
        if (!t.allowed()) return 0;
        const long number = addedProcedureNumber(app, name);
        return t.commitWhen(number > 0) ? number : 0;
    });
}

// --- the check ---

long ds_Allowed(std::string_view key, long app, long flags)
{
    const auto session = sessionOf(app);
    if (!session) return 0;
    const bool supervisor = session->level == Level::Supervisor;
    const bool auditing = refusedAccessAuditing() || procedureUseAuditing();
    // A Supervisor may use everything; his checks are audited too, under
    // the procedure key's own number.
    long number = 0, mask = supervisor ? AllAccess : 0;
    // The number is looked up only when something will use it: auditing, or a non-Supervisor check
    // without flag bit 0. A Supervisor who is not being audited touches no table.
    if (auditing || (!supervisor && !(flags & 1))) number = procedureNumber(app, key);
    if (!supervisor && !(flags & 1)) {
        if (number > 0) {
            const auto group = readAccessValue(app, session->op, Kind::UserGroup);
            // A nonzero group makes the group's values count instead of the operator's own. For
            // example, operator 12 in group 5 gets value(app, 5, number). A failed group read
            // leaves the mask at 0.
            if (group) mask = readAccessValue(app, *group != 0 ? *group : session->op, number).value_or(0);
        }
    }
    // A refusal is logged whenever bit 0 of the mask is clear. The number may be 0 when the
    // procedure lookup failed.
    if (refusedAccessAuditing() && !(mask & 1)) ds_AddAuditRecord(app, number, Action::Refused, key);
    if (procedureUseAuditing()) ds_AddAuditRecord(app, number, Action::Used, key);
    return mask;
}

std::function<long(const std::string&, long)> accessCheckFor(long app)
{
    // The lambda captures only the area, so each call checks the current session afresh.
    return [app](const std::string& key, long flags) { return ds_Allowed(key, app, flags); };
}

long ds_GetAccessEx(std::string_view key, long app, long op)
{
    // The session's own values; another operator's only for a Supervisor.
    const auto session = sessionOf(app);
    if (!session || (op != 0 && op != session->op && session->level != Level::Supervisor)) return 0;
    // "LEVEL" is answered as the user level rather than as a procedure key. Operator 0 means the
    // session's operator.
    if (platform::UPPER(platform::CLIP(key)) == "LEVEL") return ds_GetAccessValue(app, op, Kind::UserLevel);
    const long number = procedureNumber(app, key);
    return number > 0 ? ds_GetAccessValue(app, op, number) : 0;
}

bool ds_SetAccessEx(std::string_view key, long app, long op, long value)
{
    if (!isSupervisorSession(app)) return false;   // names no key for anyone else
    // A key the store has not met is added inside the change: a refused
    // change writes neither its name nor the procedure counter.
    SupervisorChange t(app, {&ds_Names(), &ds_Sequences()});
    if (!t.allowed()) return false;
    const std::string name = upperName(platform::CLIP(key));
    // The name is looked up or added directly inside the change, not through the cache. A refused
    // or failed change therefore leaves neither the name nor a cached number behind.
    const long number = addedProcedureNumber(app, name);
    if (!t.commitWhen(number > 0 && ds_PutAccessValue(app, op, number, value))) return false;
    // The number is cached only after the commit succeeded.
    cachedProcedureNumber(app, name, number);
    return true;
}

bool copyValuesInTransaction(long app, long target, long source)
{
    if (target == 0 || source == 0) return false;
    KeyedFile& acc = accessFile();
    AccessRecord::View a(acc.record(), acc.buffer().memos);
    // The source's values in kind order: -10, -9, -1, 0, then procedures.
    std::vector<std::pair<long, long>> values;
    acc.CLEAR();
    a.APPLICATION() = app;
    a.OPERATOR() = source;
    // -32768 serves as the lowest kind, so the SET starts at the source's first record. The loop
    // stops at the first record of another area or operator.
    a.HASHNUMBER() = -32768;
    acc.SET(accessKey(), accessKey());
    for (acc.NEXT(); ERRORCODE() == 0 && a.APPLICATION() == app && a.OPERATOR() == source; acc.NEXT())
        values.emplace_back(long(a.HASHNUMBER()), long(a.ACCESS()));
    if (ERRORCODE() != 0 && ERRORCODE() != err::RecordNotAvailable) return false;
    for (const auto& [kind, value] : values) {
        const AccessRead r = readStored(app, target, kind);
        if (r.state == Stored::Failed) return false;
        // Values the target already holds are kept; only missing kinds are copied. For example, if
        // the source has -9 and 17 and the target has 17, only -9 is written.
        if (r.state == Stored::Found) continue;
        if (!writeStored(app, target, kind, value)) return false;
    }
    return true;
}

bool ds_CopyAccess(long app, long target, long source)
{
    SupervisorChange t(app);
    // The commit happens only when every copy succeeded and the session's user is still Supervisor
    // of the area.
    return t.allowed() && t.commitWhen(copyValuesInTransaction(app, target, source));
}

// --- PINs ---

bool ds_SetPin(std::string_view area, long pin)
{
    // The lookup adds an area the names table does not yet hold. The PIN is then stored as kind 0
    // under PinOperator.
    const long app = ds_AppNumberFromName(area);
    if (app == 0) return false;
    SupervisorChange t(app);
    return t.allowed() && t.commitWhen(writeStored(app, PinOperator, 0, pin));
}

void ds_UsePin(std::string_view area, long pin)
{
    PinEntry e{upperName(platform::CLIP(area)), pin, ds_AppNumberFromName(area)};
    auto& pins = st().pins;
    // upper_bound inserts after equal names, so the list stays sorted by area, and repeats are
    // kept in the order they arrived. firstPin answers the alphabetically first area.
    const auto at = std::upper_bound(pins.begin(), pins.end(), e,
                                     [](const PinEntry& a, const PinEntry& b) { return a.area < b.area; });
    pins.insert(at, e);
}

std::optional<PinEntry> firstPin()
{
    if (st().pins.empty()) return std::nullopt;
    return st().pins.front();
}

long storedPin(long app)
{
    const AccessRead r = readStored(app, PinOperator, 0);
    // A missing PIN and a read error both answer 0.
    return r.state == Stored::Found ? r.value : 0;
}

// --- areas ---

long ds_AppNumberFromName(std::string_view areaName)
{
    ds_EnsurePath();
    const std::string name = upperName(platform::CLIP(areaName));
    KeyedFile& names = ds_Names();
    keepOpen(names);
    NamesRecord::View n(names.record(), names.buffer().memos);
    // The area's number, 0 when missing, nothing on a read error. used:
    // every area number in the table.
    std::vector<long> used;
    // Area records are name records with HASHNUMBER 0. Every one of them is scanned, collecting
    // the numbers in use so that a new area can avoid them.
    auto find = [&]() -> std::optional<long> {
        used.clear();
        names.SET();
        for (names.NEXT(); ERRORCODE() == 0; names.NEXT()) {
            if (n.HASHNUMBER() != 0) continue;
            if (platform::CLIP(n.NAME().toText()) == platform::CLIP(name)) return long(n.APPNUMBER());
            used.push_back(n.APPNUMBER());
        }
        if (ERRORCODE() == err::RecordNotAvailable) return 0L;
        return std::nullopt;
    };
    std::optional<long> found = find();
    if (!found) return 0;
    long number = *found;
    // The first scan ran outside any transaction. A missing area is searched for again inside one,
    // because another station may have added it in the meantime.
    if (number == 0) {
        platform::TransactionGuard t(2, {&names});
        if (!t.ok()) return 0;
        found = find();
        if (!found) return 0;
        number = *found;
        if (number == 0) {
            // At most 100 draws are made from -32000 to 32000, skipping 0 and every number already
            // in use. If all of them miss, the answer is 0.
            for (int draw = 0; draw < 100 && number == 0; ++draw) {
                const long candidate = platform::RANDOM(-32000, 32000);
                if (candidate != 0 && std::find(used.begin(), used.end(), candidate) == used.end())
                    number = candidate;
            }
            if (number == 0) return 0;   // never a number another area holds
            names.CLEAR();
            n.APPNUMBER() = number;
            n.NAME() = name;
            n.HASHNUMBER() = 0;
            names.ADD();
            if (ERRORCODE() != 0) return 0;
        }
        t.commit();
        if (ERRORCODE() != 0) return 0;
    }
    // emplace keeps an entry that already exists, so the first name cached for a number stays.
    st().areaNames.emplace(number, platform::CLIP(name));
    return number;
}

std::string ds_AppNameFromNumber(long number)
{
    const auto it = st().areaNames.find(number);
    return it == st().areaNames.end() ? "Not Registered" : it->second;
}

// --- user groups ---

void ds_LoadUserGroups()
{
    auto& groups = st().groups;
    groups.clear();
    KeyedFile& ope = ds_Operators();
    SecurityUse use(ope);
    OperatorRecord::View o(ope.record(), ope.buffer().memos);
    ope.SET();
    for (ope.NEXT(); ERRORCODE() == 0; ope.NEXT())
        if (o.USERGROUP() == -1) groups.push_back({platform::CLIP(o.FIRSTNAME().toText()), long(o.NUMBER())});
    std::sort(groups.begin(), groups.end(),
              [](const UserGroupEntry& a, const UserGroupEntry& b) { return a.number < b.number; });
}

const std::vector<UserGroupEntry>& userGroups() { return st().groups; }

std::string userGroupName(long number, int width)
{
    // Answers "None" for 0 and "Unknown" for any number not loaded by ds_LoadUserGroups. A name is
    // cut to `width` characters and then clipped.
    if (number == 0) return "None";
    for (const UserGroupEntry& g : st().groups)
        if (g.number == number) return platform::CLIP(platform::SUB(g.name, 1, width));
    return "Unknown";
}

}  // namespace security
