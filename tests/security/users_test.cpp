// Users and groups: passwords, the Supervisor's functions, numbering and
// deletion, the session queries, and the auto-login token.
#include "tests/security/security_fixture.h"

#include "security/audit.h"
#include "security/login_windows.h"
#include "security/passwords.h"
#include "security/security_open.h"

#include "platform/files/keyed_file.h"
#include "platform/values/errors.h"

#include <sys/stat.h>

#include <fstream>

namespace security_test {
namespace {

using namespace security;

struct Users : SecurityFixture {
    // Reads a user's operator record by number through OPE:NUMBERKEY and returns a snapshot of it,
    // so callers can inspect it after the file is released.
    OperatorRecord stored(long number)
    {
        SecurityUse use(ds_Operators());
        OperatorRecord::View o(ds_Operators().record(), ds_Operators().buffer().memos);
        ds_Operators().CLEAR();
        o.NUMBER() = number;
        ds_Operators().GET(ds_Operators().KEY("OPE:NUMBERKEY"));
        return o.snapshot();
    }

    // Every function that changes users or rights, by the session of the
    // area, on the clerk (or the boss himself).
    std::vector<int> everyChange(long boss, long clerk, std::string_view firstUserArea = Area,
                                 long firstUserNumber = 0)
    {
        // Returns eight results in a fixed order. Calls that return a bool are mapped to 0 or
        // NotAllowed, so the whole vector can be compared with one expected code per call. The
        // last call uses the given area and number.
        return {
            ds_InsertUserEx("A", "B", "ab", app, 1, 0, Level::Supervisor, 0),
            ds_ChangeUser("First", "clerk", "clerk", app, 0, Level::Supervisor, 0),
            ds_DeleteUser("boss", app),
            ds_SetSuperUser("clerk", app),
            ds_SetAccessEx("AssetBrowse", app, clerk, AllAccess) ? 0 : NotAllowed,
            ds_CopyAccess(app, clerk, boss) ? 0 : NotAllowed,
            ds_SetPin(Area, 1234) ? 0 : NotAllowed,
            ds_InsertFirstUser(firstUserArea, "C", "D", "cd", firstUserNumber),
        };
    }

    // Scans the whole access file from SET, over every application, and counts the records whose
    // OPERATOR is the given number. The loop ends on the first NEXT that sets a nonzero ERRORCODE.
    long accessRecordsOf(long number)
    {
        SecurityUse use(ds_Access());
        AccessRecord::View a(ds_Access().record(), ds_Access().buffer().memos);
        long count = 0;
        ds_Access().SET();
        for (ds_Access().NEXT(); ERRORCODE() == 0; ds_Access().NEXT()) count += a.OPERATOR() == number;
        return count;
    }
};

TEST_F(Users, FirstPasswordIsTheLoginHashedAndMustBeChanged)
{
    addFirstSupervisor();
    const long clerk = addUser("Clerk1", Level::Operator);
    OperatorRecord rec = stored(clerk);
    const std::string hash = CLIP(rec.PASSWORD().toText());
    // The stored value is an argon2id hash that holds the login in neither case.
    EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u) << hash;
    EXPECT_EQ(hash.find("Clerk1"), std::string::npos);
    EXPECT_EQ(hash.find("CLERK1"), std::string::npos);
    EXPECT_TRUE(verifyPassword(rec, "Clerk1"));
    EXPECT_TRUE(verifyPassword(rec, "clerk1"));   // passwords ignore case
    EXPECT_FALSE(verifyPassword(rec, "Clerk2"));
    EXPECT_FALSE(verifyPassword(rec, ""));
    // A password still equal to the login must be changed; after setPassword it need not be.
    EXPECT_TRUE(mustChangePassword(rec));

    EXPECT_EQ(setPassword(clerk, "Better Secret 9"), 0);
    rec = stored(clerk);
    EXPECT_TRUE(verifyPassword(rec, "better secret 9"));
    EXPECT_FALSE(verifyPassword(rec, "Clerk1"));
    EXPECT_FALSE(mustChangePassword(rec));
    // A number the store does not hold is refused with 1.
    EXPECT_EQ(setPassword(31000, "x"), 1);
}

TEST_F(Users, GroupsHaveNoPasswordAndCannotBeGivenOne)
{
    addFirstSupervisor();
    // A group argument of -1 adds a user group rather than a user.
    ASSERT_EQ(ds_InsertUserEx("Clerks", " Clerks", "", app, 1, 0, Level::Operator, -1), 0);
    std::vector<UserRow> rows;
    ds_Users(rows);
    const UserRow& group = rows.back();
    EXPECT_EQ(group.login, "UGP" + group.surname);   // a group's row: its number as surname
    EXPECT_EQ(group.userGroup, -1);
    const long number = std::stol(group.surname);
    const OperatorRecord rec = stored(number);
    // A group's record stores an empty password, and no text, the empty one included, verifies
    // against it.
    EXPECT_EQ(CLIP(rec.PASSWORD().toText()), "");
    EXPECT_FALSE(verifyPassword(rec, group.login));
    EXPECT_FALSE(verifyPassword(rec, ""));
    // setPassword refuses a group with 1, just as it refuses an unknown number.
    EXPECT_EQ(setPassword(number, "anything"), 1);
}

TEST_F(Users, ChangingSecurityDataNeedsASupervisorSession)
{
    const long boss = addFirstSupervisor();
    const long clerk = addUser("clerk", Level::Operator);
    const std::vector<int> refused(8, NotAllowed);
    // A clerk's session is refused every change, even the first user of an area that has none.
    ASSERT_TRUE(completeLogin(app, clerk, 0));
    // The first user of a new area, not of a new store.
    EXPECT_EQ(everyChange(boss, clerk, "OTHER | Main"), refused);
    ds_Logout(app);
    EXPECT_EQ(everyChange(boss, clerk), std::vector<int>({NotAllowed, NotAllowed, NotAllowed, NotAllowed, NotAllowed,
                                                          NotAllowed, NotAllowed, AreaHasUsers}));   // nobody added
    EXPECT_EQ(ds_CurrentLevel(app), 0);
    // The refused calls left the clerk's stored level as it was.
    EXPECT_EQ(ds_GetAccessValue(app, clerk, Kind::UserLevel), Level::Operator);
}

// Another station demotes, shuts out, regroups or deletes the logged-in
// Supervisor (its commit, written here behind this session's back): from
// then on his session changes nothing, though it still says Supervisor.
TEST_F(Users, ASupervisorTheStoreNoLongerHoldsChangesNothing)
{
    const long boss = addFirstSupervisor();
    // ds_CountUsers counts only Supervisors and Operators, so once the boss is changed Area can
    // count no user. The first-user call at the end of everyChange must still be refused.
    const long clerk = addUser("clerk", Level::Inquirer);   // the area then counts no user
    // Writes USERGROUP straight into the boss's operator record, going round every check
    // ds_ChangeUser makes.
    auto setGroupMark = [&](long mark) {
        SecurityUse use(ds_Operators());
        OperatorRecord::View o(ds_Operators().record(), ds_Operators().buffer().memos);
        ds_Operators().CLEAR();
        o.NUMBER() = boss;
        ds_Operators().GET(ds_Operators().KEY("OPE:NUMBERKEY"));
        ASSERT_EQ(ERRORCODE(), 0);
        o.USERGROUP() = mark;
        ds_Operators().PUT();
        ASSERT_EQ(ERRORCODE(), 0);
    };
    // The changes run in order, and deletion comes last because it removes the record setGroupMark
    // and the next round's restore rely on.
    const std::vector<std::pair<std::string, std::function<void()>>> elsewhere{
        {"demoted", [&] { ASSERT_TRUE(ds_PutAccessValue(app, boss, Kind::UserLevel, Level::Inquirer)); }},
        {"set to No Access", [&] { ASSERT_TRUE(ds_PutAccessValue(app, boss, Kind::UserLevel, Level::NoAccess)); }},
        {"made a user group", [&] { setGroupMark(-1); }},
        {"deleted", [&] {   // last: he does not come back
             SecurityUse use(ds_Operators());
             ds_Operators().CLEAR();
             OperatorRecord::View(ds_Operators().record(), ds_Operators().buffer().memos).NUMBER() = boss;
             ds_Operators().GET(ds_Operators().KEY("OPE:NUMBERKEY"));
             ds_Operators().DELETE();
             ASSERT_EQ(ERRORCODE(), 0);
         }},
    };
    for (const auto& [what, change] : elsewhere) {
        // Each round first restores the boss to a Supervisor with no group and logs him in again,
        // so each change meets a fresh Supervisor session.
        ASSERT_TRUE(ds_PutAccessValue(app, boss, Kind::UserLevel, Level::Supervisor));
        setGroupMark(0);
        ASSERT_TRUE(completeLogin(app, boss, 0)) << what;
        EXPECT_TRUE(storeHoldsSupervisor(app)) << what;
        change();
        EXPECT_EQ(ds_CurrentLevel(app), Level::Supervisor) << "the session's level is the login's";
        EXPECT_FALSE(storeHoldsSupervisor(app)) << what;
        // The store's image is compared before and after to show that refused calls wrote nothing.
        const std::string before = storeImage();
        EXPECT_EQ(everyChange(boss, clerk, Area, clerk), std::vector<int>(8, NotAllowed)) << what;
        // No new operator number is handed out.
        EXPECT_EQ(DS_GETNEWOPENUMBER(app), 0) << what;
        EXPECT_EQ(storeImage(), before) << what << ": nothing written";
        // The refused ds_SetPin left no PIN stored.
        EXPECT_EQ(storedPin(app), 0) << what;
    }
}

// A user's group is none or a user group: never -1 (which would make him a
// group, and could take the last Supervisor out), another user or a number
// the store does not hold.
TEST_F(Users, AUsersGroupIsNoneOrAUserGroup)
{
    const long boss = addFirstSupervisor();
    const long clerk = addUser("clerk", Level::Operator);
    ASSERT_EQ(ds_InsertUserEx("Clerks", " Clerks", "", app, 1, 0, Level::Operator, -1), 0);
    std::vector<UserRow> rows;
    ds_Users(rows);
    const long group = std::stol(rows.back().surname);
    const std::string before = storeImage();
    // Two negative values, the boss, the clerk and a number the store does not hold: each must be
    // refused as a group.
    for (const long wrong : {-1L, -9L, boss, clerk, 31999L}) {
        // The last Supervisor himself, and any user.
        EXPECT_EQ(ds_ChangeUser("Bea", "Boss", "boss", app, 0, Level::Supervisor, wrong), UnknownUserGroup) << wrong;
        EXPECT_EQ(ds_ChangeUser("First", "clerk", "clerk", app, 0, Level::Operator, wrong), UnknownUserGroup)
            << wrong;
        if (wrong != -1) {   // -1 adds a user group
            EXPECT_EQ(ds_InsertUserEx("New", "User", "newuser", app, 1, 0, Level::Operator, wrong), UnknownUserGroup)
                << wrong;
        }
    }
    // Every refused call in the loop left the store's image unchanged.
    EXPECT_EQ(storeImage(), before) << "nothing written";
    ds_Logout(app);
    EXPECT_TRUE(completeLogin(app, boss, 0)) << "the last Supervisor still logs in";

    // A real user group is accepted, read back as the clerk's UserGroup, and then cleared with 0.
    EXPECT_EQ(ds_ChangeUser("First", "clerk", "clerk", app, 0, Level::Operator, group), 0);
    EXPECT_EQ(ds_GetAccessValue(app, clerk, Kind::UserGroup), group);
    EXPECT_EQ(ds_InsertUserEx("New", "User", "newuser", app, 1, 0, Level::Operator, group), 0);
    EXPECT_EQ(ds_ChangeUser("First", "clerk", "clerk", app, 0, Level::Operator, 0), 0);
    // A group's own record takes no group: the argument is not used for it.
    EXPECT_EQ(ds_ChangeUser("Clerks", " Clerks", "UGP" + std::to_string(group), app, 0, Level::Operator, boss), 0);
    rows.clear();
    ds_Users(rows);
    int checked = 0;
    for (const UserRow& r : rows) {
        // The boss's row must still show group 0, and the group's row -1, although its change
        // above passed the boss's number.
        if (r.login == "boss" || r.login.rfind("UGP", 0) == 0) {
            EXPECT_EQ(r.userGroup, r.login == "boss" ? 0 : -1) << r.login;
            ++checked;
        }
    }
    EXPECT_EQ(checked, 2) << "the boss's row and the group's";
}

TEST_F(Users, FirstSupervisorOnlyOnTheFirstStartOfANewStore)
{
    // firstStart is true only before any user exists on a store made this run.
    EXPECT_TRUE(firstStart());
    const long boss = addFirstSupervisor();
    EXPECT_FALSE(firstStart());
    EXPECT_EQ(ds_GetAccessValue(app, boss, Kind::UserLevel), Level::Supervisor);
    // 2: the last Supervisor is not deleted.
    EXPECT_EQ(ds_DeleteUser("boss", app), 2);   // the last Supervisor stays
    // The user base emptied behind the program's back.
    ASSERT_TRUE(ds_PutAccessValue(app, boss, Kind::UserLevel, Level::NoAccess));
    // A new run on the same store, which this run did not create.
    startRun();
    EXPECT_FALSE(storeCreatedThisRun());
    // An emptied user base on a site that holds data is not a new site.
    setFirstUserGate([] { return std::string("ACME/CNTRL.DAT"); });   // a register on disk
    EXPECT_FALSE(firstStart());
    EXPECT_EQ(ds_InsertFirstUser(Area, "Eve", "Intruder", "eve", 0), NotAllowed);
    // The refused insert added nobody to the count.
    EXPECT_EQ(ds_CountUsers(Area), 0);
    // Without data (a first start that never finished) it still is.
    setFirstUserGate([] { return std::string(); });
    // With the gate reporting no data, firstStart is true again.
    EXPECT_TRUE(firstStart());
}

TEST_F(Users, InsertResults)
{
    addFirstSupervisor();
    addUser("Admin", Level::Operator, 1, 0, "Admin");
    // A login equal to an existing one but for case is refused with 3.
    EXPECT_EQ(ds_InsertUserEx("X", "Y", "ADMIN", app, 1, 0, 2, 0), 3);    // a login in another case
    // An empty first name, surname or login, or the value 2 in place of 1, is refused with 1.
    EXPECT_EQ(ds_InsertUserEx("", "Y", "new1", app, 1, 0, 2, 0), 1);
    EXPECT_EQ(ds_InsertUserEx("X", "", "new1", app, 1, 0, 2, 0), 1);
    EXPECT_EQ(ds_InsertUserEx("X", "Y", "", app, 1, 0, 2, 0), 1);
    EXPECT_EQ(ds_InsertUserEx("X", "Y", "new1", app, 2, 0, 2, 0), 1);
    // DuplicateKey is passed on from the operator file itself.
    EXPECT_EQ(ds_InsertUserEx("First", "Admin", "new2", app, 1, 0, 2, 0), err::DuplicateKey);
    // None of the refused inserts left a user behind.
    EXPECT_EQ(numberOf("new1"), 0);
    EXPECT_EQ(numberOf("new2"), 0);
    const long n = addUser("new3", Level::Operator, 0);
    EXPECT_EQ(accessRecordsOf(n), 4);   // level, default access, group, work group
    EXPECT_EQ(ds_GetAccessValue(app, n, Kind::DefaultAccess), 0);
}

TEST_F(Users, NumbersAreNeverReusedAndDeletingRemovesTheRights)
{
    addFirstSupervisor();
    const long first = addUser("temp", Level::Supervisor);
    ASSERT_TRUE(ds_SetAccessEx("AssetBrowse", app, first, AllAccess));
    // Deleting a user removes every access record naming his number, and the AssetBrowse right
    // given here is one of them.
    EXPECT_GT(accessRecordsOf(first), 0);
    ASSERT_EQ(ds_DeleteUser("temp", app), 0);
    EXPECT_EQ(accessRecordsOf(first), 0);
    const long next = addUser("newcomer", Level::Operator, 0);
    // The next user gets a number above the deleted one, never the freed one.
    EXPECT_GT(next, first);
    ASSERT_TRUE(completeLogin(app, next, 0));
    // The newcomer does not inherit the deleted user's AssetBrowse right.
    EXPECT_EQ(ds_Allowed("AssetBrowse", app, 0), 0);
}

TEST_F(Users, DeleteResults)
{
    const long boss = addFirstSupervisor();
    addUser("clerk", Level::Operator);
    // Delete codes: 1 an unknown login, 2 the last Supervisor (found whatever the case of the
    // login), 3 a user with access in another area, 5 the super user.
    EXPECT_EQ(ds_DeleteUser("nobody", app), 1);
    EXPECT_EQ(ds_DeleteUser("BOSS", app), 2);   // the last Supervisor while a clerk has access
    const long elsewhere = addUser("roamer", Level::NoAccess);
    const long other = ds_AppNumberFromName("OTHER | Main");
    ASSERT_TRUE(ds_PutAccessValue(other, elsewhere, Kind::UserLevel, Level::Operator));
    EXPECT_EQ(ds_DeleteUser("roamer", app), 3);
    addUser("special", Level::Operator);
    EXPECT_EQ(ds_SetSuperUser("special", app), 0);
    EXPECT_EQ(ds_DeleteUser("special", app), 5);
    // The refused delete kept the super user.
    EXPECT_NE(numberOf("special"), 0);
    // Changing the logged-in user updates the session too: the name, work group and number it
    // reports.
    EXPECT_EQ(ds_ChangeUser("Chief", "Boss", "boss", app, 7, Level::Supervisor, 0), 0);
    EXPECT_EQ(ds_CurrentName(app), "Chief Boss");
    EXPECT_EQ(ds_CurrentWorkGroup(app), 7);
    EXPECT_EQ(ds_CurrentOperatorNumber(app), boss);
    // A user with no group reports "None".
    EXPECT_EQ(ds_CurrentUserGroup(app), "None");
    // An unknown login is refused with 1.
    EXPECT_EQ(ds_ChangeUser("A", "B", "ghost", app, 0, 2, 0), 1);
}

TEST_F(Users, TheLastSupervisorOfAnAreaIsNeverDeletedDemotedOrShutOut)
{
    const long boss = addFirstSupervisor();
    const long payroll = ds_AppNumberFromName("PAYROLL | Main");
    // Neither users without access nor a Supervisor group are a way in.
    const std::vector<std::function<void()>> beside{
        [] {},
        [this] { addUser("idle", Level::NoAccess); },
        [this] { ASSERT_EQ(ds_InsertUserEx("Chiefs", " Chiefs", "", app, 1, 0, Level::Supervisor, -1), 0); },
    };
    for (const auto& add : beside) {
        add();
        EXPECT_EQ(ds_DeleteUser("boss", app), 2);
        EXPECT_EQ(ds_ChangeUser("Bea", "Boss", "boss", app, 0, Level::Operator, 0), LastSupervisor);
        EXPECT_EQ(ds_ChangeUser("Bea", "Boss", "boss", app, 0, Level::NoAccess, 0), LastSupervisor);
        EXPECT_EQ(ds_GetAccessValue(app, boss, Kind::UserLevel), Level::Supervisor);
        EXPECT_NE(numberOf("boss"), 0);
    }
    // Changes that keep the Supervisor level still go through.
    EXPECT_EQ(ds_ChangeUser("Beatrice", "Boss", "boss", app, 3, Level::Supervisor, 0), 0) << "other changes go on";

    // The hand-over: another Supervisor first, then the first may step down.
    const long second = addUser("second", Level::Supervisor);
    // With a second Supervisor stored, the boss may step down to No Access.
    EXPECT_EQ(ds_ChangeUser("Beatrice", "Boss", "boss", app, 0, Level::NoAccess, 0), 0);
    EXPECT_EQ(ds_GetAccessValue(app, boss, Kind::UserLevel), Level::NoAccess);
    // The session passes to the second, now the only Supervisor of Area, so he in turn cannot step
    // down or be deleted.
    ASSERT_TRUE(completeLogin(app, second, 0));
    EXPECT_EQ(ds_ChangeUser("First", "second", "second", app, 0, Level::Inquirer, 0), LastSupervisor);
    EXPECT_EQ(ds_DeleteUser("second", app), 2);
    // The boss, now at No Access, is no longer the last Supervisor and can be deleted.
    EXPECT_EQ(ds_DeleteUser("boss", app), 0);

    // The last Supervisor of another area keeps that area's way in.
    ASSERT_TRUE(ds_PutAccessValue(payroll, second, Kind::UserLevel, Level::Supervisor));
    addUser("third", Level::Supervisor);
    // Area keeps a way in through third, but PAYROLL has no Supervisor other than second.
    EXPECT_TRUE(keepsAWayIn(second, app, Level::NoAccess));
    EXPECT_FALSE(keepsAWayIn(second, payroll, Level::NoAccess));
    // Without second some area loses its way in, so deleting him is refused below.
    EXPECT_FALSE(keepsAWayInWithout(second));
    EXPECT_EQ(ds_DeleteUser("second", app), 2) << "the last Supervisor of PAYROLL";
}

TEST_F(Users, OpeningAStoreRemovesTheFailureCountersNamedByTheLoginTyped)
{
    addFirstSupervisor();
    // The counter this writes is named by a digest of the login, not the login itself.
    recordAttempt("boss", true);   // today's counter: a digest of the login
    {
        KeyedFile& seq = ds_Sequences();
        SecurityUse use(seq);
        SequenceRecord::View s(seq.record(), seq.buffer().memos);
        // Two counters whose names carry the typed text in plain form: one the login in capitals,
        // one a text shaped like a password.
        for (const char* name : {"FAIL BOSS", "fail Secret#Pw1"}) {
            seq.CLEAR();
            s.NAME() = name;
            s.VALUE() = 2;
            seq.ADD();
            ASSERT_EQ(ERRORCODE(), 0);
        }
    }
    // Opening the store on a new run removes them.
    startRun();
    std::vector<std::string> names;
    {
        KeyedFile& seq = ds_Sequences();
        SecurityUse use(seq);
        SequenceRecord::View s(seq.record(), seq.buffer().memos);
        seq.SET();
        for (seq.NEXT(); ERRORCODE() == 0; seq.NEXT()) names.push_back(CLIP(s.NAME().toText()));
    }
    // No counter name starts with FAIL, in any case.
    for (const std::string& n : names) EXPECT_NE(UPPER(n).rfind("FAIL ", 0), 0u) << n;
    // The digest-named counter recorded above survives with its count of 1.
    EXPECT_EQ(failedAttempts("boss"), 1) << "the counters of this version stay";
}

TEST_F(Users, ListsAppendAndCountsDiffer)
{
    addFirstSupervisor();
    addUser("op", Level::Operator);
    addUser("inq", Level::Inquirer);
    addUser("none", Level::NoAccess);
    // ds_Users appends to the vector: the kept row plus the boss and three users gives 5.
    std::vector<UserRow> rows{{"kept", "row", "x", 0}};
    ds_Users(rows);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows.front().firstName, "kept");
    // Supervisors and Operators are counted here, not Inquirers or No Access users.
    EXPECT_EQ(ds_CountUsers(Area), 2);   // Supervisors and Operators
    EXPECT_EQ(ds_NumUsers(Area), 3);     // every level but No Access
    // ds_Crypt applied twice gives back the text. CLIP trims the padding, and only the first nine
    // characters are compared.
    EXPECT_EQ(ds_Crypt(CLIP(ds_Crypt("Some text"))).substr(0, 9), "Some text");
}

TEST_F(Users, AuditTrailRecordsLoginsFailuresAndPasswordChanges)
{
    const long boss = addFirstSupervisor();
    auditLogin(app, boss, "boss");
    auditFailedLogin(app, 0, "mallory");
    auditFailedLogin(app, boss, "boss");
    ASSERT_EQ(setPassword(boss, "n3w-secret"), 0);
    auditPasswordChange(app, boss, "boss");

    SecurityUse use(ds_AuditLog());
    AuditRecord::View r(ds_AuditLog().record(), ds_AuditLog().buffer().memos);
    std::vector<std::tuple<long, long, std::string>> rows;
    ds_AuditLog().SET();
    for (ds_AuditLog().NEXT(); ERRORCODE() == 0; ds_AuditLog().NEXT()) {
        // Rows come back in the order the events were written, each with its app, machine name and
        // date.
        rows.emplace_back(long(r.ACTION()), long(r.OPERATOR()), CLIP(r.OPERATORCODE().toText()));
        EXPECT_EQ(long(r.APPLICATION()), app);
        EXPECT_NE(CLIP(r.MACHINENAME().toText()), "");
        EXPECT_GT(long(r.DATE()), 0);
        // No description holds the word from the new password.
        EXPECT_EQ(CLIP(r.DESCRIPTION().toText()).find("secret"), std::string::npos);
    }
    const std::vector<std::tuple<long, long, std::string>> expected{
        {Action::Login, boss, "boss"},
        {Action::FailedLogin, 0, "unknown"},   // a login that names nobody may be a password
        {Action::FailedLogin, boss, "boss"},
        {Action::PasswordChanged, boss, "boss"}};
    EXPECT_EQ(rows, expected);
}

TEST_F(Users, AutoLoginTokenIsAPrivateSingleUseFile)
{
    ::unsetenv("XDG_RUNTIME_DIR");   // token files then lie in the Windows directory
    const long boss = addFirstSupervisor();
    // There is no session on app + 1, so no token file is made.
    EXPECT_EQ(ds_Run(app + 1), "");   // no session, no token
    const std::string tail = ds_Run(app);
    ASSERT_EQ(tail.rfind(" AL=al-", 0), 0u) << tail;
    // The token is found inside a longer command line.
    const auto taken = takeAutoLoginToken("/x" + tail + " /y");
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->app, app);
    EXPECT_EQ(taken->op, boss);
    // Taking the token removes it, so a second take fails.
    EXPECT_FALSE(takeAutoLoginToken(tail));   // used once
    // A value that is not a token name is refused.
    EXPECT_FALSE(takeAutoLoginToken(" AL=../../etc/passwd"));

    // A token file others could read is refused (and gone).
    const std::string second = ds_Run(app);
    // substr(4) drops the leading " AL=" to leave the file name under the Windows directory's al
    // folder.
    const std::string path = windir + "/al/" + second.substr(4);
    ASSERT_TRUE(std::filesystem::exists(path));
    ::chmod(path.c_str(), 0644);
    EXPECT_FALSE(takeAutoLoginToken(second));
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace security_test
