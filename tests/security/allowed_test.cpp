// The rights check: levels, default access, groups and procedure values,
// and the cases where it must answer "not allowed".
#include "tests/security/security_fixture.h"

#include "security/audit.h"
#include "security/security_open.h"

#include "platform/files/keyed_file.h"
#include "platform/values/errors.h"

namespace security_test {
namespace {

using namespace security;

struct Allowed : SecurityFixture {
    // Scans the area's user rows and returns the number of the first whose first name matches and
    // whose userGroup is -1, which marks a group row; returns 0 when no group has the name.
    long groupNumber(const std::string& name)
    {
        std::vector<UserRowEx> rows;
        ds_UsersEx(app, rows);
        for (const auto& r : rows)
            if (r.firstName == name && r.userGroup == -1) return r.number;
        return 0;
    }

    // The last argument -1 makes the new row a group, and defaultAccessFlag gives its default
    // access: the table below expects 1 to give All Access and 0 none. With two groups of one
    // name, the lookup returns whichever ds_UsersEx lists first.
    long addGroup(const std::string& name, long level, long defaultAccessFlag)
    {
        EXPECT_EQ(ds_InsertUserEx(name, " " + name, "", app, defaultAccessFlag, 0, level, -1), 0);
        return groupNumber(name);
    }

    // Holds a SecurityUse over the read so the names table stays open. The tests compare counts
    // before and after a check to see whether a key was given a number.
    long namesRecords()
    {
        SecurityUse use(ds_Names());
        return ds_Names().RECORDS();
    }
};

TEST_F(Allowed, TableOfLevelsDefaultsGroupsAndProcedureValues)
{
    const long boss = addFirstSupervisor();
    const long allGroup = addGroup("Clerks", Level::Operator, 1);
    const long noneGroup = addGroup("Guests", Level::Operator, 0);
    const long opAll = addUser("opall", Level::Operator, 1);
    const long opNone = addUser("opnone", Level::Operator, 0);
    const long inquirer = addUser("inq", Level::Inquirer, 1);
    const long inAll = addUser("inall", Level::Operator, 0, allGroup);
    const long inNone = addUser("innone", Level::Operator, 1, noneGroup);
    const long own = addUser("own", Level::Operator, 0);
    // The stored value 0b1011 (11) is expected back unchanged, even though this operator's own
    // default is No Access.
    ASSERT_TRUE(ds_PutAccessValue(app, own, procedureNumber(app, "AssetBrowse"), 0b1011));
    ASSERT_TRUE(ds_PutAccessValue(app, own, Kind::DefaultAccess, 5));   // copied rights

    struct Row {
        const char* who;
        long op;
        const char* key;
        long flags;
        long expected;
    };
    // Flags of 1 mark a Supervisor-only procedure. The Supervisor still gets AllAccess, but the
    // All Access operator gets 0.
    const Row rows[] = {
        {"Supervisor", boss, "AssetBrowse", 0, AllAccess},
        {"Supervisor, Supervisor-only procedure", boss, "Anything", 1, AllAccess},
        {"Operator with All Access", opAll, "AssetBrowse", 0, AllAccess},
        {"Operator with All Access, Supervisor-only", opAll, "AssetBrowse", 1, 0},
        {"Operator with No Access", opNone, "AssetBrowse", 0, 0},
        {"Inquirer with All Access (no restriction of its own)", inquirer, "AssetBrowse", 0, AllAccess},
        {"member of an All Access group, own No Access", inAll, "AssetBrowse", 0, AllAccess},
        {"member of a No Access group, own All Access", inNone, "AssetBrowse", 0, 0},
        {"own procedure value", own, "AssetBrowse", 0, 0b1011},
        {"value from a copied default access", own, "GroupBrowse", 0, 5},
    };
    // Each row logs its operator in afresh before the check. The who text names the failing row in
    // any assertion message.
    for (const Row& r : rows) {
        ASSERT_TRUE(completeLogin(app, r.op, 0)) << r.who;
        EXPECT_EQ(ds_Allowed(r.key, app, r.flags), r.expected) << r.who;
    }
}

TEST_F(Allowed, DerivedValueIsWrittenOnceAndKeptAfterTheDefaultChanges)
{
    addFirstSupervisor();
    const long op = addUser("clerk", Level::Operator, 1);
    ASSERT_TRUE(completeLogin(app, op, 0));
    const long before = namesRecords();
    // The first check of an unseen key by an All Access operator adds exactly one names record and
    // stores the value it derived.
    EXPECT_EQ(ds_Allowed("NewWindow", app, 0), AllAccess);
    EXPECT_EQ(namesRecords(), before + 1);   // the key was numbered
    // Now the default changes to No Access. NewWindow keeps its stored AllAccess, but OtherWindow
    // was never checked, so it derives 0 from the new default.
    ASSERT_TRUE(ds_PutAccessValue(app, op, Kind::DefaultAccess, 0));
    EXPECT_EQ(ds_Allowed("NewWindow", app, 0), AllAccess);
    EXPECT_EQ(ds_Allowed("OtherWindow", app, 0), 0);
}

TEST_F(Allowed, SupervisorCheckReadsAndWritesNothing)
{
    addFirstSupervisor();
    const long before = namesRecords();
    // Even with flags 1 and a key never checked, the Supervisor gets AllAccess and the names count
    // does not move.
    EXPECT_EQ(ds_Allowed("NeverSeen", app, 1), AllAccess);
    EXPECT_EQ(namesRecords(), before);
}

TEST_F(Allowed, NoSessionMeansNoRights)
{
    const long boss = addFirstSupervisor();
    const long op = addUser("clerk", Level::Operator, 1);
    ASSERT_TRUE(completeLogin(app, op, 0));
    EXPECT_EQ(ds_Logout(app), 0);
    EXPECT_EQ(ds_Logout(app), 1);   // nothing left to log out
    EXPECT_EQ(ds_Allowed("AssetBrowse", app, 0), 0);
    // A different area number has no session of its own either.
    EXPECT_EQ(ds_Allowed("AssetBrowse", app + 1, 0), 0);
    // With no session, the level reads as 0.
    EXPECT_EQ(ds_GetAccessValue(app, 0, Kind::UserLevel), 0);
    EXPECT_EQ(ds_CurrentLogin(app), "");
    // A login that starts leaves no session until it completes.
    ASSERT_TRUE(completeLogin(app, boss, 0));
    beginLogin(app);
    EXPECT_EQ(ds_Allowed("AssetBrowse", app, 0), 0);
    // The seam's check answers for its own area only.
    ASSERT_TRUE(completeLogin(app, op, 0));
    // The operator was created with All Access, so its own area's check answers AllAccess.
    EXPECT_EQ(accessCheckFor(app)("AssetBrowse", 0), AllAccess);
    EXPECT_EQ(accessCheckFor(app + 1)("AssetBrowse", 0), 0);
}

TEST_F(Allowed, LoginRefusedForNoAccessMissingLevelGroupsAndUnknownNumbers)
{
    addFirstSupervisor();
    const long noAccess = addUser("nobody", Level::NoAccess, 1);
    // Team is the only group inserted, so the first row with userGroup -1 is its number. Its
    // Supervisor level shows that even a top-level group cannot log in.
    const long group = [&] {
        EXPECT_EQ(ds_InsertUserEx("Team", " Team", "", app, 1, 0, Level::Supervisor, -1), 0);
        std::vector<UserRowEx> rows;
        ds_UsersEx(app, rows);
        for (const auto& r : rows)
            if (r.userGroup == -1) return r.number;
        return 0L;
    }();
    // A user with no level record in another area: a missing level is No Access.
    const long otherArea = ds_AppNumberFromName("OTHER | Main");
    EXPECT_FALSE(completeLogin(app, noAccess, 0));
    EXPECT_FALSE(completeLogin(app, group, 0));           // groups never log in
    EXPECT_FALSE(completeLogin(otherArea, noAccess, 0));
    // 31999 is used as a number no user was given.
    EXPECT_FALSE(completeLogin(app, 31999, 0));
    // After every refused login, no session exists in the area.
    EXPECT_FALSE(sessionOf(app));
}

TEST_F(Allowed, DeletedGroupPassesItsRightsToNobody)
{
    addFirstSupervisor();
    ASSERT_EQ(ds_InsertUserEx("Clerks", " Clerks", "", app, 1, 0, Level::Operator, -1), 0);
    std::vector<UserRowEx> rows;
    ds_UsersEx(app, rows);
    // Takes the last row listed as the newly inserted group.
    const long group = rows.back().number;
    const long member = addUser("member", Level::Operator, 0, group);
    // The key for ds_DeleteUser is "UGP" followed by the group's number.
    ASSERT_EQ(ds_DeleteUser("UGP" + std::to_string(group), app), 0);
    ASSERT_TRUE(completeLogin(app, member, 0));
    // The member's own default is No Access, and the deleted group contributes nothing, so the
    // check answers 0.
    EXPECT_EQ(ds_Allowed("AssetBrowse", app, 0), 0);
}

TEST_F(Allowed, AuditRecordsRefusedAndUsedChecksWhenSwitchedOn)
{
    const long boss = addFirstSupervisor();
    const long op = addUser("clerk", Level::Operator, 0);
    ds_Security(app, 3);
    ds_Security(app, 7);
    ASSERT_TRUE(completeLogin(app, op, 0));
    ds_Security(app, 4);   // not a Supervisor: nothing changes
    EXPECT_TRUE(refusedAccessAuditing());
    // The clerk was created with No Access, so this check is refused.
    EXPECT_EQ(ds_Allowed("AssetBrowse", app, 0), 0);

    SecurityUse use(ds_AuditLog());
    AuditRecord::View r(ds_AuditLog().record(), ds_AuditLog().buffer().memos);
    std::vector<std::pair<long, std::string>> actions;
    // SET followed by NEXT until ERRORCODE is nonzero walks every audit record from the start of
    // the log.
    ds_AuditLog().SET();
    for (ds_AuditLog().NEXT(); ERRORCODE() == 0; ds_AuditLog().NEXT()) {
        actions.emplace_back(r.ACTION(), CLIP(r.OPERATORCODE().toText()));
        EXPECT_EQ(long(r.OPERATOR()), op);
        EXPECT_EQ(long(r.APPLICATION()), app);
        EXPECT_EQ(CLIP(r.DESCRIPTION().toText()), "AssetBrowse");
        EXPECT_GT(long(r.WINDOWNUMBER()), 0);
    }
    // The single refused check leaves exactly two records, Refused then Used, both naming the
    // clerk.
    const std::vector<std::pair<long, std::string>> expected{{Action::Refused, "clerk"}, {Action::Used, "clerk"}};
    EXPECT_EQ(actions, expected);
    ASSERT_TRUE(completeLogin(app, boss, 0));
}

TEST_F(Allowed, MissingTableIsReportedNotRecreated)
{
    addFirstSupervisor();
    resetSecurityState();
    // Lose the encrypted part of the store (users, access, names).
    for (const auto& entry : std::filesystem::directory_iterator(store))
        if (entry.path().filename().string().find('~') != std::string::npos) std::filesystem::remove(entry.path());
    ds_SetPath(store, "", "", 0, 1, 1);
    ds_CreSec();
    // ds_CreSec must not build a new store when only its encrypted files are gone.
    EXPECT_FALSE(storeCreatedThisRun());
    int status = -1;
    // The open runs under runtime.START so the test can answer the message it raises. The status
    // is taken from the ProgramEnded it throws.
    runtime.START([&] {
        try {
            ds_AppNumberFromName(Area);
        } catch (const ProgramEnded& e) {
            status = e.status;
        }
    });
    user.run();
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_EQ(user.message().caption, "Security");
    EXPECT_EQ(user.message().text, "Unable to open Security Access file. | Consult your application supplier. ");
    user.answer(Button::OK);
    EXPECT_EQ(status, NoFileExitStatus);   // a refused start is a failure
}

}  // namespace
}  // namespace security_test
