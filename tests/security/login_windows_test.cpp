// The login, the password change, change of user, the screen lock, the
// access editor and the logged-in users, driven as their users would.
#include "tests/security/security_fixture.h"

#include "security/audit.h"
#include "security/logged_in.h"
#include "security/login_windows.h"
#include "security/passwords.h"
#include "security/security_open.h"
#include "security/site_memory.h"
#include "security/user_windows.h"

#include "data/backup_archive.h"
#include "platform/files/keyed_file.h"
#include "platform/system/os_lock.h"
#include "platform/files/transaction.h"
#include "platform/values/errors.h"
#include "platform/windows/keycodes.h"

#include "tests/support/child_process.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <fstream>
#include <tuple>

namespace security_test {
namespace {

using namespace security;

// The option value each plain start of the login passes to ds_LoginText. Tests that must not run
// into the attempt limit pass 0x20 instead.
constexpr long Options = 0x65;

// Each test starts with one Supervisor, boss, whose password is secret1, and with no session open,
// so the login window is the only way in. The helpers drive that window, read the audit trail and
// the stored passwords, and answer messages for the simulated user.
struct Login : SecurityFixture {
    // Stays -1 while ds_LoginText has not returned. The tests then see 0 for a refused login and
    // the area number app for one that opened a session.
    long result = -1;
    long boss = 0;

    void SetUp() override
    {
        SecurityFixture::SetUp();
        // The Supervisor is made and given his password while the fixture's own session exists.
        // The logout then leaves a known user in the store and no session.
        boss = addFirstSupervisor();
        ASSERT_EQ(setPassword(boss, "secret1"), 0);
        ds_Logout(app);
    }

    void startLogin(long options = Options)
    {
        // ds_LoginText runs on the runtime while the test plays the user, and user.run lets it
        // reach its window before the assertion looks for it. The login does not end in this call,
        // so result is read later.
        runtime.START([this, options] { result = ds_LoginText(Area, "", "", options); });
        user.run();
        ASSERT_TRUE(user.hasWindow("User Login"));
    }

    void attempt(const std::string& login, const std::string& password)
    {
        // Only types and presses Ok. Any message the attempt raises is left waiting for
        // answerMessage, so the caller decides what to check between steps.
        auto w = user.window("User Login");
        w.type("?Login", login);
        w.type("?Password", password);
        w.press("?Ok");
    }

    // The audit trail as (action, operator, login recorded) rows.
    std::vector<std::tuple<long, long, std::string>> auditRows()
    {
        // The use keeps the audit file open for the scan, and the view lies over the file's record
        // buffer, so each NEXT refreshes r in place. SET starts at the beginning, and the loop
        // ends at the first NEXT that sets ERRORCODE.
        SecurityUse use(ds_AuditLog());
        AuditRecord::View r(ds_AuditLog().record(), ds_AuditLog().buffer().memos);
        std::vector<std::tuple<long, long, std::string>> rows;
        ds_AuditLog().SET();
        for (ds_AuditLog().NEXT(); ERRORCODE() == 0; ds_AuditLog().NEXT())
            rows.emplace_back(long(r.ACTION()), long(r.OPERATOR()), CLIP(r.OPERATORCODE().toText()));
        return rows;
    }

    // The first-start form filled in for Sue Visor, login "sue".
    void fillFirstSupervisor(const std::string& form)
    {
        // The login typed is "sue", and the forced change that follows in the tests expects "sue"
        // as the old password.
        auto f = user.window(form);
        f.type("?OPE:FIRSTNAME", "Sue");
        f.type("?OPE:SURNAME", "Visor");
        f.type("?Login", "sue");
        f.press("?OK");
    }

    // The password change window filled in: the old password, the new one twice.
    void typeNewPassword(const std::string& old, const std::string& fresh)
    {
        // Leaves Ok unpressed, so a test can hold the store or check fields before the change is
        // sent.
        auto change = user.window("Change User Password");
        change.type("?OldPassword", old);
        change.type("?NewPassword", fresh);
        change.type("?NewPasswordAgain", fresh);
    }

    // Whether `password` opens the user with `login`, as stored now.
    bool passwordOpens(const std::string& login, const std::string& password)
    {
        SecurityUse use(ds_Operators());
        OperatorRecord::View o(ds_Operators().record(), ds_Operators().buffer().memos);
        // CLEAR first, so no field of an earlier record takes part in the lookup. Only LOGIN is
        // set before the GET on the login key.
        ds_Operators().CLEAR();
        o.LOGIN() = login;
        ds_Operators().GET(ds_Operators().KEY("OPE:LOGINKEY"));
        // A login that is not stored sets ERRORCODE and gives false without any password being
        // verified.
        return ERRORCODE() == 0 && verifyPassword(o.snapshot(), password);
    }

    // The message waiting, answered with OK.
    std::string answerMessage()
    {
        // "(none)" lets a test assert that no message came. Otherwise the message is answered OK,
        // and user.run lets the flow go on past it.
        if (!user.messageWaiting()) return "(none)";
        const std::string text = user.message().text;
        user.answer(Button::OK);
        user.run();
        return text;
    }
};

// A wrong password and an unknown login must get the same answer and empty fields. A right
// password typed in capitals must then open boss's session and reset his failure count to zero.
TEST_F(Login, UnknownLoginAndWrongPasswordGetOneMessageAndTheRightOneOpensTheSession)
{
    startLogin();
    attempt("boss", "wrong");
    EXPECT_EQ(answerMessage(), "Invalid Login");
    // After a wrong password the login is still running, so neither a session nor a result exists
    // yet.
    EXPECT_FALSE(sessionOf(app)) << "no session while the login runs";
    attempt("nobody", "secret1");
    EXPECT_EQ(answerMessage(), "Invalid Login") << "the same message for an unknown login";
    EXPECT_EQ(user.window("User Login").read("?Login"), "") << "both fields blanked";
    // Both the login and the password are typed in capitals here, so the comparison ignores case
    // in each.
    attempt("BOSS", "SECRET1");   // case is ignored
    EXPECT_FALSE(user.hasWindow("User Login"));
    EXPECT_EQ(result, app);
    ASSERT_TRUE(sessionOf(app));
    EXPECT_EQ(sessionOf(app)->op, boss);
    EXPECT_EQ(failedAttempts("boss"), 0) << "a success clears the count";
}

// With Options, the third wrong password ends the login: its "Invalid Login" is followed by
// "Access Denied" and result 0. Cancel ends a second login the same way.
TEST_F(Login, ThreeFailuresOrCancelRefuseAndLeaveNoSession)
{
    startLogin();
    for (int i = 0; i < 3; ++i) {
        attempt("boss", "wrong" + std::to_string(i));
        EXPECT_EQ(answerMessage(), "Invalid Login");
    }
    EXPECT_EQ(answerMessage(), "Access Denied");
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(sessionOf(app));
    // Without a session, ds_Allowed grants nothing.
    EXPECT_EQ(ds_Allowed("SomeWindow", app, 0), 0);

    startLogin();
    user.window("User Login").press("?Cancel");
    EXPECT_EQ(answerMessage(), "Access Denied");
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(sessionOf(app));
}

TEST_F(Login, ACorrectPasswordWithNoAccessIsRefused)
{
    // A Supervisor's session is needed to add a user. It is closed again before the login under
    // test.
    ASSERT_TRUE(completeLogin(app, boss, 0));
    // The password is right but the level is NoAccess, so the refusal comes after the password
    // check, with the same "Access Denied" as a failed login.
    const long idle = addUser("idle", Level::NoAccess);
    ASSERT_EQ(setPassword(idle, "idlepass"), 0);
    ds_Logout(app);
    startLogin();
    attempt("idle", "idlepass");
    EXPECT_EQ(answerMessage(), "Access Denied");
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(sessionOf(app));
}

// A first login records the store's identity and its path in Tarvel.ini under windir. Once the
// store's files are deleted, ds_CreSec must not make a new store there, and the login must refuse
// with a message naming the files and the path.
TEST_F(Login, AStationRecordsItsSiteAtTheFirstLoginAndRefusesAnyOtherStoreThere)
{
    const std::string identity = storeIdentity();
    ASSERT_EQ(identity.size(), 32u) << "a new store has its identity";
    EXPECT_EQ(checkSite(), SiteCheck::NeverUsed);
    startLogin();
    attempt("boss", "secret1");
    ASSERT_EQ(result, app);
    EXPECT_EQ(rememberedIdentity(), identity);
    const std::string ini = std::filesystem::path(windir) / "Tarvel.ini";
    std::ifstream in(ini);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The line sought is the identity, a blank, then the store directory.
    EXPECT_NE(text.find(identity + " " + store), std::string::npos) << text;
    ds_Logout(app);

    // The store deleted: no new one is made, and the login refuses.
    security::resetSecurityState();
    // The state is reset before the files are removed and again after, so the ds_SetPath and
    // ds_CreSec that follow start as a new run would.
    for (const auto& e : std::filesystem::directory_iterator(store)) std::filesystem::remove(e.path());
    security::resetSecurityState();
    ds_SetPath(store, "", "", 0, 1, 1);
    ds_CreSec();
    // The station remembers an identity for this path, so the empty directory counts neither as a
    // store made this run nor as a first start.
    EXPECT_FALSE(storeCreatedThisRun());
    EXPECT_FALSE(firstStart());
    runtime.START([this] { result = ds_LoginText(Area, "", "", Options); });
    user.run();
    // Neither the login window nor the first-user form opens. The refusal message comes first,
    // then "Access Denied".
    EXPECT_FALSE(user.hasWindow("User Login"));
    EXPECT_FALSE(user.hasWindow("Update Users - " + std::string(Area)));
    const std::string refusal = answerMessage();
    EXPECT_NE(refusal.find("not the ones this station used here before"), std::string::npos) << refusal;
    EXPECT_NE(refusal.find("DsGd2.Tps*"), std::string::npos) << refusal;
    EXPECT_NE(refusal.find(store), std::string::npos) << refusal;
    EXPECT_EQ(answerMessage(), "Access Denied");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(lastLoginEnd(), LoginEnd::StoreRefused);
    // The refusal made no new store file.
    EXPECT_FALSE(std::filesystem::exists(store + "/DsGd2.Tps"));
}

// A store without the identity table, as an earlier version left it, gets an identity only when a
// Supervisor logs in. An Operator's login leaves both the store and the station's memory empty.
TEST_F(Login, AStoreOfAnEarlierVersionGetsItsIdentityAtASupervisorsLogin)
{
    ASSERT_TRUE(completeLogin(app, boss, 0));
    const long clerk = addUser("clerk", Level::Operator);
    ASSERT_EQ(setPassword(clerk, "clerkpw1"), 0);
    ds_Logout(app);
    // An earlier version's store: no identity table at all.
    {
        // The site table is closed if open and then removed, so the store looks like one made
        // before that table existed.
        KeyedFile& site = ds_Site();
        if (site.isOpen()) site.CLOSE();
        site.REMOVE();
        ASSERT_EQ(ERRORCODE(), 0);
    }
    // A new run, so nothing about the identity is kept in memory from the fixture's run.
    startRun();
    EXPECT_EQ(storeIdentity(), "");
    startLogin();
    attempt("clerk", "clerkpw1");
    ASSERT_EQ(result, app);
    EXPECT_EQ(storeIdentity(), "") << "only a Supervisor's login gives it";
    EXPECT_EQ(rememberedIdentity(), "");
    ds_Logout(app);
    startLogin();
    attempt("boss", "secret1");
    ASSERT_EQ(result, app);
    EXPECT_EQ(storeIdentity().size(), 32u);
    EXPECT_EQ(rememberedIdentity(), storeIdentity());
    // After the Supervisor's login, the station's memory and the store agree.
    EXPECT_EQ(checkSite(), SiteCheck::Same);
}

// The wait before an attempt grows with the failures stored for its login. As pinned here, there
// is none at two, one second at three, four seconds at five, and at most sixty from nine on.
TEST_F(Login, RepeatedFailuresWaitOnATimerWithOkDisabled)
{
    EXPECT_EQ(backoffSeconds(2), 0);
    EXPECT_EQ(backoffSeconds(3), 1);
    EXPECT_EQ(backoffSeconds(5), 4);
    EXPECT_EQ(backoffSeconds(9), 60);
    EXPECT_EQ(backoffSeconds(500), 60);
    startLogin(0x20);   // no attempt limit
    // Three failures would end the login under Options. Here they leave the window open and set
    // the stored count to three.
    for (int i = 0; i < 3; ++i) {
        attempt("boss", "wrong");
        EXPECT_EQ(answerMessage(), "Invalid Login");
    }
    EXPECT_EQ(failedAttempts("BOSS"), 3) << "kept in the store, for the typed login";
    // The right password now waits: no message comes, the window stays and Ok is disabled until
    // the timer fires. The attempt is made then and succeeds.
    attempt("boss", "secret1");
    EXPECT_FALSE(user.messageWaiting());
    EXPECT_TRUE(user.hasWindow("User Login")) << "the attempt waits";
    EXPECT_FALSE(user.window("User Login").enabled("?Ok"));
    // The timer is 100 after three stored failures and 200 after four.
    EXPECT_EQ(user.window("User Login").window().propInt(0, Prop::Timer), 100);
    user.fireTimers();
    user.run();
    EXPECT_EQ(result, app) << "the attempt was made when the wait ended";
    EXPECT_EQ(failedAttempts("boss"), 0);

    // Another run (another station) sees the count of an unknown login too.
    for (int i = 0; i < 4; ++i) recordAttempt("ghost", true);
    // recordAttempt writes four failures for a login no user has. The new run reads them from the
    // store, so the first attempt for that login already waits.
    startRun();
    startLogin(0x20);
    attempt("ghost", "x");
    EXPECT_FALSE(user.window("User Login").enabled("?Ok"));
    EXPECT_EQ(user.window("User Login").window().propInt(0, Prop::Timer), 200);
    user.fireTimers();
    user.run();
    // The attempt made when the timer ends fails too, so the count reaches five.
    EXPECT_EQ(answerMessage(), "Invalid Login");
    EXPECT_EQ(failedAttempts("ghost"), 5);
    // Cancel ends the login, and its "Access Denied" is answered so no message is left behind.
    user.window("User Login").press("?Cancel");
    answerMessage();
}

// A user whose password is still the first one must change it before his session opens. A
// cancelled change refuses the login. A completed change stores the new password, clears the
// must-change mark and is audited under his number.
TEST_F(Login, AFirstPasswordMustBeChangedBeforeTheLoginCompletes)
{
    ASSERT_TRUE(completeLogin(app, boss, 0));
    const long clerk = addUser("clerk", Level::Operator);   // first password: the login
    ds_Logout(app);

    // A cancelled change refuses the login.
    startLogin();
    attempt("clerk", "clerk");
    // The right first password opens the notice, not a session.
    ASSERT_TRUE(user.hasWindow("Password Change Required"));
    EXPECT_FALSE(sessionOf(app));
    user.window("Password Change Required").press("?Button1");
    ASSERT_TRUE(user.hasWindow("Change User Password"));
    user.window("Change User Password").press("?Cancel");
    EXPECT_EQ(answerMessage(), "Access Denied");
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(sessionOf(app));

    startLogin();
    attempt("clerk", "clerk");
    user.window("Password Change Required").press("?Button1");
    auto change = user.window("Change User Password");
    // The new password field stays disabled until the old password is typed and checked.
    EXPECT_FALSE(change.enabled("?NewPassword"));
    typeNewPassword("clerk", "fresh9");
    // Ok on the change completes the login itself, so result and the session both come from this
    // press.
    change.press("?Ok");
    EXPECT_EQ(result, app);
    ASSERT_TRUE(sessionOf(app));
    EXPECT_EQ(sessionOf(app)->op, clerk);
    SecurityUse use(ds_Operators());
    ds_Operators().CLEAR();
    OperatorRecord::View o(ds_Operators().record(), ds_Operators().buffer().memos);
    o.LOGIN() = "clerk";
    ds_Operators().GET(ds_Operators().KEY("OPE:LOGINKEY"));
    ASSERT_EQ(ERRORCODE(), 0);
    EXPECT_TRUE(verifyPassword(o.snapshot(), "fresh9"));
    EXPECT_FALSE(mustChangePassword(o.snapshot()));
    // The change made before his session existed still names him.
    const auto rows = auditRows();
    EXPECT_NE(std::find(rows.begin(), rows.end(), std::make_tuple(Action::PasswordChanged, clerk, std::string("clerk"))),
              rows.end());
    // No PasswordChanged row may carry operator 0, whichever user made the change.
    for (const auto& [action, op, code] : rows) {
        if (action == Action::PasswordChanged) {
            EXPECT_NE(op, 0) << "a password change without its user";
        }
    }
}

// A password typed into the login field must be counted as a failure without its text reaching any
// store record, audit row or byte of the store's files.
TEST_F(Login, APasswordTypedAsTheLoginLeavesNoTraceInTheStore)
{
    const std::string typed = "Tr0ub4dor-XYZ";
    startLogin();
    // Only the first 12 characters are typed. The text searched for below is part of those, in
    // capitals.
    attempt(typed.substr(0, 12), "x");
    EXPECT_EQ(answerMessage(), "Invalid Login");
    attempt("boss", "wrong");
    EXPECT_EQ(answerMessage(), "Invalid Login");
    EXPECT_EQ(failedAttempts(typed.substr(0, 12)), 1) << "still counted, under a digest";
    user.window("User Login").press("?Cancel");
    answerMessage();

    const auto rows = auditRows();
    using Row = std::tuple<long, long, std::string>;
    // The unknown login is audited with operator 0 and the code "unknown" in place of what was
    // typed.
    EXPECT_NE(std::find(rows.begin(), rows.end(), Row{Action::FailedLogin, 0, "unknown"}), rows.end());
    EXPECT_NE(std::find(rows.begin(), rows.end(), Row{Action::FailedLogin, boss, "boss"}), rows.end())
        << "a login that names a user is recorded as his";
    // Not in any record of the store...
    {
        SecurityUse use(ds_Sequences());
        SequenceRecord::View q(ds_Sequences().record(), ds_Sequences().buffer().memos);
        // Every name in the sequences file is upper-cased and searched for the typed text.
        ds_Sequences().SET();
        for (ds_Sequences().NEXT(); ERRORCODE() == 0; ds_Sequences().NEXT())
            EXPECT_EQ(UPPER(q.NAME().toText()).find("TR0UB4"), std::string::npos) << q.NAME().toText();
    }
    for (const auto& row : rows) EXPECT_EQ(UPPER(std::get<2>(row)).find("TR0UB4"), std::string::npos);
    // ...nor in any byte of its files.
    resetSecurityState();
    // After the state is reset, every regular file under the store is read as raw bytes and
    // searched upper-cased, so a copy in any letter case is found.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(store)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(UPPER(bytes).find("TR0UB4"), std::string::npos) << entry.path();
    }
}

// ds_ChangePasswordEx gives one code per check: 1 for a wrong old password, 2 for a new one equal
// to the old ignoring case, 3 when the two new ones differ, 4 for an empty one, PasswordTooLong
// past the limit, and 0 once the change is stored.
TEST_F(Login, PasswordChangeChecksAndLengthLimit)
{
    ASSERT_TRUE(completeLogin(app, boss, 0));
    const std::string tooLong(PasswordMaxLength + 1, 'm');
    struct Case {
        std::string old, fresh, again;
        int result;
    } cases[] = {
        {"wrong", "newpass1", "newpass1", 1},
        {"secret1", "SECRET1", "SECRET1", 2},
        {"secret1", "newpass1", "newpass2", 3},
        {"secret1", "", "", 4},
        {"secret1", tooLong, tooLong, PasswordTooLong},
        {"secret1", "newpass1", "newpass1", 0},
    };
    // The cases run in order on one session. The successful change comes last, because after it
    // "secret1" is no longer the old password.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fresh);
        EXPECT_EQ(ds_ChangePasswordEx(c.old, c.fresh, c.again, app, 1), c.result);
    }
    // app + 1 names an area without a session, and after the logout app has none either. Both
    // calls give 1 even with the right old password, newpass1.
    EXPECT_EQ(ds_ChangePasswordEx("newpass1", "x", "x", app + 1, 1), 1) << "no session";
    ds_Logout(app);
    EXPECT_EQ(ds_ChangePasswordEx("newpass1", "other1", "other1", app, 1), 1) << "no session";
}

// A new, empty store leads the first login to the user form, then to the forced change of the
// first password. The session then opens at Supervisor level.
TEST_F(Login, FirstStartLeadsThroughMakingTheSupervisor)
{
    // A new store of its own.
    security::resetSecurityState();
    std::filesystem::create_directories(scratch.path() + "/fresh");
    ds_SetPath(scratch.path() + "/fresh", "", "", 0, 1, 1);
    ds_CreSec();
    // The area number is looked up again in the new store.
    app = ds_AppNumberFromName(Area);
    runtime.START([this] { result = ds_LoginText(Area, "", "", Options); });
    user.run();
    const std::string form = "Update Users - " + ds_AppNameFromNumber(app);
    ASSERT_TRUE(user.hasWindow(form)) << (user.messageWaiting() ? user.message().text : "");
    fillFirstSupervisor(form);
    ASSERT_TRUE(user.hasWindow("Password Change Required"));
    user.window("Password Change Required").press("?Button1");
    auto change = user.window("Change User Password");
    // The first password is the login, "sue".
    typeNewPassword("sue", "strong7");
    change.press("?Ok");
    EXPECT_EQ(result, app);
    ASSERT_TRUE(sessionOf(app));
    EXPECT_EQ(sessionOf(app)->level, Level::Supervisor);
}

TEST_F(Login, AStoreWithoutUsersWhoMayLogInIsRefusedWhenNotNew)
{
    // The only user loses his access on a site that holds data: no way in,
    // and the refusal says how to restore the security files.
    ASSERT_TRUE(completeLogin(app, boss, 0));
    // boss, the only user, gets NoAccess in this area.
    ASSERT_TRUE(ds_PutAccessValue(app, boss, Kind::UserLevel, Level::NoAccess));
    ds_Logout(app);
    startRun();
    // The gate reports a data file, so the store counts as holding data and no first-user form may
    // open.
    setFirstUserGate([] { return std::string("ACME/CNTRL.DAT"); });   // a register on disk
    runtime.START([this] { result = ds_LoginText(Area, "", "", Options); });
    user.run();
    EXPECT_FALSE(user.hasWindow("User Login"));
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_NE(user.message().text.find("Restore the security files"), std::string::npos) << user.message().text;
    // Each message is answered with its first button until none is left, however many there are.
    while (user.messageWaiting()) {
        user.answer(user.message().buttonValues().front());
        user.run();
    }
    EXPECT_FALSE(user.hasWindow("Update Users - " + ds_AppNameFromNumber(app)));
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(sessionOf(app));
    // The end is StoreRefused, unlike a user's Cancel, which ends as Refused.
    EXPECT_EQ(lastLoginEnd(), LoginEnd::StoreRefused);
}

// Cancelling the first-user form ends the login as Refused, and the next start of the same store
// offers the form again. A cancelled forced change after that still refuses.
TEST_F(Login, ACancelledFirstStartOffersTheFormAgainAtTheNextStart)
{
    security::resetSecurityState();
    std::filesystem::create_directories(scratch.path() + "/fresh");
    // Each call resets the state, reopens the fresh store with a gate that reports no data, and
    // starts the login. The first call also makes the store.
    const auto startFresh = [this] {
        security::resetSecurityState();
        ds_SetPath(scratch.path() + "/fresh", "", "", 0, 1, 1);
        ds_CreSec();
        setFirstUserGate([] { return std::string(); });   // no register anywhere
        app = ds_AppNumberFromName(Area);
        runtime.START([this] { result = ds_LoginText(Area, "", "", Options); });
        user.run();
    };
    startFresh();
    const std::string form = "Update Users - " + ds_AppNameFromNumber(app);
    ASSERT_TRUE(user.hasWindow(form));
    EXPECT_EQ(user.window(form).read("?FirstUser"), "This creates the first Supervisor of this new site.");
    user.window(form).press("?Cancel");
    EXPECT_EQ(answerMessage(), "Access Denied");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(lastLoginEnd(), LoginEnd::Refused) << "a cancel is the user's choice, not a refused store";

    // The next start of the same store: a first start still.
    startFresh();
    // The store exists from the first call, so only the missing Supervisor makes this a first
    // start.
    EXPECT_FALSE(storeCreatedThisRun());
    ASSERT_TRUE(user.hasWindow(form)) << (user.messageWaiting() ? user.message().text : "");
    fillFirstSupervisor(form);
    ASSERT_TRUE(user.hasWindow("Password Change Required"));
    user.window("Password Change Required").press("?Button1");
    user.window("Change User Password").press("?Cancel");
    EXPECT_EQ(answerMessage(), "Access Denied");
}

// The first access of an area nobody may log in to: the questions, the
// picker and the user form, and who may answer them.
struct FirstAccess : Login {
    // An area other than Area, where no user has any level.
    static constexpr const char* Payroll = "PAYROLL | Main";
    static constexpr const char* Grant =
        "No users exist for this Application / Security Area. Do you want to grant access to an existing user ?";
    static constexpr const char* Add =
        "No users exist for this Application / Security Area. Do you want to add a new user ?";
    static constexpr const char* BySupervisor =
        "No users exist for this Application / Security Area. A Supervisor of another area may grant access to "
        "it. Do you want to log in as that Supervisor ?";
    // An Operator in Area with his own password, beside boss. The picker finds him by the surname
    // "Clerk".
    long clerk = 0;

    void SetUp() override
    {
        Login::SetUp();
        ASSERT_TRUE(completeLogin(app, boss, 0));
        clerk = addUser("clerk", Level::Operator, 1, 0, "Clerk");
        ASSERT_EQ(setPassword(clerk, "clerkpw1"), 0);
        ds_Logout(app);
    }

    void loginTo(const std::string& area)
    {
        runtime.START([this, area] { result = ds_LoginText(area, "", "", Options); });
        user.run();
    }

    // A new site where every user lost his access: a login to the area asks
    // the no-users questions.
    void loginWhereNobodyMayOnANewSite()
    {
        // Both users lose their level in Area, and a new run starts with a gate that reports no
        // data. The login therefore asks the no-users questions instead of opening its window.
        ASSERT_TRUE(ds_PutAccessValue(app, boss, Kind::UserLevel, Level::NoAccess));
        ASSERT_TRUE(ds_PutAccessValue(app, clerk, Kind::UserLevel, Level::NoAccess));
        startRun();
        setFirstUserGate([] { return std::string(); });
        loginTo(Area);
    }

    // The question waiting, answered Yes or No.
    void answer(const char* question, bool yes)
    {
        // The question must be waiting, with exactly this text and the caption "Security". The
        // window titles are printed when it is not.
        ASSERT_TRUE(user.messageWaiting()) << question << " " << ::testing::PrintToString(user.titles());
        EXPECT_EQ(user.message().text, question);
        EXPECT_EQ(user.message().caption, "Security");
        user.answer(yes ? Button::Yes : Button::No);
        user.run();
    }

    // Returns the 1-based row of the first picker row holding "|" followed by the surname, or 0
    // when no row does. The picker's choices count from 1.
    int pickerRow(const std::string& surname)
    {
        const auto rows = user.window("List of Users").rows("?List");
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].find("|" + surname) != std::string::npos) return int(i) + 1;
        return 0;
    }
};

TEST_F(FirstAccess, ANewSiteWithUsersButNoAccessGrantsThroughThePickerThenLogsIn)
{
    // Every user lost his access on a site that holds no data yet.
    ASSERT_NO_FATAL_FAILURE(loginWhereNobodyMayOnANewSite());
    // Yes to the grant question opens the picker, whose text says the chosen user becomes
    // Supervisor.
    answer(Grant, true);
    ASSERT_TRUE(user.hasWindow("List of Users")) << ::testing::PrintToString(user.titles());
    auto picker = user.window("List of Users");
    EXPECT_EQ(picker.read("?String1"), "Selected user will get Supervisor status");
    picker.press("?Cancel");   // the questions come again
    answer(Grant, true);
    ASSERT_NE(pickerRow("Clerk"), 0);
    user.window("List of Users").pickRow("?List", pickerRow("Clerk"));
    user.window("List of Users").press("?Select");
    // Selecting a row writes Supervisor for that user alone and brings the login window back.
    EXPECT_EQ(ds_GetAccessValue(app, clerk, Kind::UserLevel), Level::Supervisor);
    EXPECT_EQ(ds_GetAccessValue(app, boss, Kind::UserLevel), Level::NoAccess) << "only the chosen user";
    // The chosen user still logs in with his own password.
    ASSERT_TRUE(user.hasWindow("User Login"));
    attempt("clerk", "clerkpw1");
    EXPECT_EQ(result, app);
    ASSERT_TRUE(sessionOf(app));
    EXPECT_EQ(sessionOf(app)->op, clerk);
}

TEST_F(FirstAccess, ANewSiteAddsThroughTheFormOrRefusesWhenBothQuestionsAreDeclined)
{
    ASSERT_NO_FATAL_FAILURE(loginWhereNobodyMayOnANewSite());
    // Declining both questions refuses the login as Refused, not StoreRefused.
    answer(Grant, false);
    answer(Add, false);
    EXPECT_EQ(answerMessage(), "Access Denied");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(lastLoginEnd(), LoginEnd::Refused);

    // The same run asks again at the next login. This time the form adds a Supervisor.
    loginTo(Area);
    answer(Grant, false);
    answer(Add, true);
    const std::string form = "Update Users - " + ds_AppNameFromNumber(app);
    ASSERT_TRUE(user.hasWindow(form)) << ::testing::PrintToString(user.titles());
    // The level field is disabled on this form.
    EXPECT_FALSE(user.window(form).enabled("?level")) << "the level is Supervisor";
    fillFirstSupervisor(form);
    // numberOf finds the new user by login, and a nonzero number means the form stored him.
    const long sue = numberOf("sue");
    ASSERT_NE(sue, 0);
    EXPECT_EQ(ds_GetAccessValue(app, sue, Kind::UserLevel), Level::Supervisor);
    ASSERT_TRUE(user.hasWindow("User Login"));
    user.window("User Login").press("?Cancel");
    EXPECT_EQ(answerMessage(), "Access Denied");
    EXPECT_EQ(result, 0);
}

// In another area, the question is whether a Supervisor of another area will log in. Only such a
// login with the right password leads to the grant question and the picker, and proving it opens
// no session.
TEST_F(FirstAccess, ElsewhereOnlyASupervisorOfAnotherAreaWhoLogsInMayGrant)
{
    const long payroll = ds_AppNumberFromName(Payroll);
    // Declined, or proved by a user who is no Supervisor anywhere else:
    // refused, and nothing is granted.
    loginTo(Payroll);
    answer(BySupervisor, false);
    EXPECT_EQ(answerMessage(), "Access Denied");
    EXPECT_EQ(result, 0);
    loginTo(Payroll);
    // The clerk's password is right, but he is Supervisor nowhere, so the proof is refused and
    // nothing is granted.
    answer(BySupervisor, true);
    ASSERT_TRUE(user.hasWindow("User Login"));
    attempt("clerk", "clerkpw1");
    EXPECT_EQ(answerMessage(), "Access Denied");
    EXPECT_EQ(result, 0);
    loginTo(Payroll);
    answer(BySupervisor, true);
    // A wrong password answers "Invalid Login" and leaves the window open for another try.
    attempt("boss", "wrong");
    EXPECT_EQ(answerMessage(), "Invalid Login");
    EXPECT_EQ(ds_GetAccessValue(payroll, clerk, Kind::UserLevel), Level::NoAccess);
    user.window("User Login").press("?Cancel");
    EXPECT_EQ(answerMessage(), "Access Denied");

    // The Supervisor of Main proves it, then grants the clerk, who logs in.
    loginTo(Payroll);
    answer(BySupervisor, true);
    attempt("boss", "secret1");
    answer(Grant, true);
    ASSERT_TRUE(user.hasWindow("List of Users")) << ::testing::PrintToString(user.titles());
    // From the keyboard: a letter locates the surname, Enter selects; a
    // double click does nothing.
    auto picker = user.window("List of Users");
    // The double click leaves the picker open and grants nothing.
    picker.doubleClickRow("?List", 1);
    EXPECT_TRUE(user.hasWindow("List of Users"));
    EXPECT_EQ(ds_GetAccessValue(payroll, boss, Kind::UserLevel), Level::NoAccess);
    picker.focus("?List");
    // Typing C moves the list's choice to the row whose surname starts with it, the clerk's.
    picker.typeChar('C');
    EXPECT_EQ(picker.window().CHOICE(picker.feq("?List")), pickerRow("Clerk"));
    // Enter selects the chosen row, closes the picker and grants Payroll to the clerk.
    picker.key(Key::Enter);
    user.run();
    EXPECT_FALSE(user.hasWindow("List of Users"));
    EXPECT_EQ(ds_GetAccessValue(payroll, clerk, Kind::UserLevel), Level::Supervisor);
    EXPECT_EQ(ds_GetAccessValue(payroll, boss, Kind::UserLevel), Level::NoAccess) << "only the chosen user";
    EXPECT_EQ(ds_GetAccessValue(app, clerk, Kind::UserLevel), Level::Operator) << "other areas stay";
    EXPECT_FALSE(sessionOf(payroll)) << "proving a right opens no session";
    // The login window is back, and the clerk logs in to Payroll with his own password.
    attempt("clerk", "clerkpw1");
    EXPECT_EQ(result, payroll);
    ASSERT_TRUE(sessionOf(payroll));
    EXPECT_EQ(sessionOf(payroll)->op, clerk);
}

TEST_F(FirstAccess, ThePickerAndTheInsertOpenWithoutASessionOnlyThroughTheLogin)
{
    // Without a session, the picker and the user form in insert mode each answer with the
    // restricted message and Cancelled, and leave no window open.
    for (const auto& open : std::vector<std::function<int()>>{
             [this] { return ds_PickOperator(app); },
             [this] { return ds_operatorform(app, Request::Insert); },
         }) {
        int r = -1;
        runtime.START([&] { r = open(); });
        user.run();
        EXPECT_EQ(answerMessage(), "Your access to this part of the program has been restricted.");
        EXPECT_EQ(r, Response::Cancelled);
        EXPECT_TRUE(user.titles().empty()) << ::testing::PrintToString(user.titles());
    }
}

TEST_F(Login, ChangeLoginRefusesAGroupAndKeepsTheSession)
{
    ASSERT_TRUE(completeLogin(app, boss, 0x20));
    // With -1 as its last argument, ds_InsertUserEx makes a row that ds_UsersEx reports with
    // userGroup -1. The login is taken from that list.
    ASSERT_EQ(ds_InsertUserEx("Night", " Night", "", app, 1, 0, Level::Operator, -1), 0);
    std::vector<UserRowEx> rows;
    ds_UsersEx(app, rows);
    std::string groupLogin;
    // The last such row wins; the test needs only one.
    for (const auto& r : rows)
        if (r.userGroup == -1) groupLogin = r.login;
    ASSERT_FALSE(groupLogin.empty());
    const long clerk = addUser("clerk", Level::Operator);
    ASSERT_EQ(setPassword(clerk, "clerkpw"), 0);

    long r = -1;
    // Typing the group's login as both login and password is refused with "Invalid Login" and code
    // 1, and boss's session stays.
    runtime.START([&] { r = ds_ChangeLoginEx(groupLogin, groupLogin, app, 0, 0, 1, 0); });
    user.run();
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_EQ(user.message().text, "Invalid Login");
    user.answer(Button::OK);
    user.run();
    EXPECT_EQ(r, 1);
    EXPECT_EQ(sessionOf(app)->op, boss);

    // A right change shows no message and returns 0. The session now belongs to clerk.
    runtime.START([&] { r = ds_ChangeLoginEx("clerk", "clerkpw", app, 0, 0, 1, 0); });
    user.run();
    EXPECT_EQ(r, 0);
    EXPECT_EQ(sessionOf(app)->op, clerk);
    EXPECT_EQ(sessionOf(app)->loginOptions, 0x20) << "the session's options stay";
}

TEST_F(Login, ChangeLoginToAUserWithNoAccessIsRestrictedAndKeepsTheSession)
{
    ASSERT_TRUE(completeLogin(app, boss, 0));
    const long idle = addUser("idle", Level::NoAccess);
    ASSERT_EQ(setPassword(idle, "idlepw1"), 0);
    long r = -1;
    // A right password for a NoAccess user gets the restricted message and code 1. The session,
    // its user and its level all stay boss's.
    runtime.START([&] { r = ds_ChangeLoginEx("idle", "idlepw1", app, 0, 0, 1, 0); });
    user.run();
    EXPECT_EQ(answerMessage(), "Your access to this part of the program has been restricted.");
    EXPECT_EQ(r, 1);
    ASSERT_TRUE(sessionOf(app));
    EXPECT_EQ(sessionOf(app)->op, boss);
    EXPECT_EQ(sessionOf(app)->level, Level::Supervisor);
}

TEST_F(Login, ChangeLoginForcesTheFirstPasswordChangeBeforeTheSessionChangesHands)
{
    ASSERT_TRUE(completeLogin(app, boss, 0x20));
    const long clerk = addUser("clerk", Level::Operator);   // first password: the login
    long r = -1;
    // Each run starts the change and gets past the notice to the change window. The notice names
    // the first password as the reason.
    auto changeLogin = [&] {
        runtime.START([&] { r = ds_ChangeLoginEx("clerk", "clerk", app, 0, 0, 1, 0); });
        user.run();
        ASSERT_TRUE(user.hasWindow("Password Change Required"));
        auto notice = user.window("Password Change Required");
        // A new user is told why: not "30 days since a change" he never made.
        EXPECT_EQ(notice.read("?FirstPassword"), "You are still using the first password you were given.");
        notice.press("?Button1");
    };

    // A cancelled change: the session stays the Supervisor's.
    changeLogin();
    // Cancel leaves r at 1 and the session with boss.
    user.window("Change User Password").press("?Cancel");
    EXPECT_EQ(r, 1);
    EXPECT_EQ(sessionOf(app)->op, boss);

    changeLogin();
    auto change = user.window("Change User Password");
    typeNewPassword("clerk", "fresh9");
    // Only once the new password is stored does the session pass to clerk, keeping its options,
    // 0x20.
    change.press("?Ok");
    EXPECT_EQ(r, 0);
    EXPECT_EQ(sessionOf(app)->op, clerk);
    EXPECT_EQ(sessionOf(app)->loginOptions, 0x20);
}

// A right password whose forced change is cancelled is refused alike at
// both doors: the login's failure count goes, and the refusal is recorded.
TEST_F(Login, BothDoorsClearTheCountOfARightPasswordWhoseForcedChangeIsCancelled)
{
    ASSERT_TRUE(completeLogin(app, boss, 0));
    const long clerk = addUser("clerk", Level::Operator);   // first password: the login
    // Each door holds how to reach the forced change with clerk's right first password, and the
    // message that follows its cancel: none for change login, "Access Denied" for the login
    // window.
    struct Door {
        const char* name;
        std::function<void()> tryRightPassword;
        const char* told;   // after the cancel
    };
    long r = -1;
    const Door doors[] = {
        {"change login",
         [&] {
             // The first door needs boss's session to run change login from. The second door logs
             // that session out before its login.
             ASSERT_TRUE(completeLogin(app, boss, 0));
             runtime.START([&] { r = ds_ChangeLoginEx("clerk", "clerk", app, 0, 0, 1, 0); });
             user.run();
         },
         "(none)"},
        {"login window",
         [&] {
             ds_Logout(app);
             startLogin();
             attempt("clerk", "clerk");
         },
         "Access Denied"},
    };
    for (const Door& door : doors) {
        SCOPED_TRACE(door.name);
        // Two failures are stored before each door, so a zero count afterwards shows that the
        // right password cleared it.
        recordAttempt("clerk", true);
        recordAttempt("clerk", true);
        ASSERT_EQ(failedAttempts("clerk"), 2);
        // The audit rows before the door. After it, exactly one FailedLogin row for clerk must
        // have been added.
        const auto before = auditRows();
        door.tryRightPassword();
        ASSERT_TRUE(user.hasWindow("Password Change Required"));
        user.window("Password Change Required").press("?Button1");
        user.window("Change User Password").press("?Cancel");
        EXPECT_EQ(answerMessage(), door.told);
        // At the change-login door boss's session remains, and at the login window none exists. In
        // neither case is clerk its user.
        EXPECT_FALSE(sessionOf(app) && sessionOf(app)->op == clerk) << "not his session";
        EXPECT_EQ(failedAttempts("clerk"), 0) << "a right password is never a failure";
        auto expected = before;
        expected.emplace_back(Action::FailedLogin, clerk, "clerk");
        EXPECT_EQ(auditRows(), expected) << "the refusal is recorded";
    }
}

TEST_F(Login, TheScreenLockOpensForTheRightPasswordEvenAfterA)
{
    ASSERT_TRUE(completeLogin(app, boss, 0x20));
    bool returned = false;
    runtime.START([&] {
        ds_LockScreen(app);
        returned = true;
    });
    user.run();
    ASSERT_TRUE(user.hasWindow("User Screen Lock"));
    auto lock = user.window("User Screen Lock");
    // Neither Esc nor Alt+F4 closes the lock.
    lock.key(Key::Esc);
    lock.key(Key::AltF4);
    EXPECT_TRUE(user.hasWindow("User Screen Lock"));
    // Button3 shows the field ?kc. After that, even the window's close leaves the lock open.
    lock.press("?Button3");
    EXPECT_TRUE(lock.visible("?kc"));
    lock.close();
    EXPECT_TRUE(user.hasWindow("User Screen Lock")) << "after &A nothing closes it";
    lock.type("?Password", "wrong");
    lock.press("?Ok");
    // A wrong password is answered and the lock stays. ds_LockScreen returns only for the right
    // one.
    EXPECT_EQ(answerMessage(), "Invalid Password");
    EXPECT_FALSE(returned);
    lock.type("?Password", "secret1");
    lock.press("?Ok");
    EXPECT_TRUE(returned);
    EXPECT_FALSE(user.hasWindow("User Screen Lock"));
}

// Every entry that takes a password compares the whole text: one that
// shares its first 12 characters with the real one is refused at each.
TEST_F(Login, PasswordsAreComparedWholeAtEveryEntry)
{
    const std::string real = "abcdefghijkl-Real";
    const std::string near = "abcdefghijkl-Fake";   // the same first 12 characters
    // twelve is the prefix alone, the second near miss.
    const std::string twelve = real.substr(0, 12);
    ASSERT_EQ(setPassword(boss, real), 0);
    // recordAttempt with false resets boss's count, so failures at one entry do not carry over to
    // the next.
    auto clearFailures = [] { recordAttempt("boss", false); };

    // The login.
    startLogin(0x20);
    // Both the near password and the bare prefix fail at the login.
    for (const std::string& wrong : {near, twelve}) {
        attempt("boss", wrong);
        EXPECT_EQ(answerMessage(), "Invalid Login") << wrong;
    }
    clearFailures();
    attempt("boss", real);
    EXPECT_EQ(result, app);

    // The screen lock.
    bool unlocked = false;
    runtime.START([&] {
        ds_LockScreen(app);
        unlocked = true;
    });
    user.run();
    auto lock = user.window("User Screen Lock");
    lock.type("?Password", near);
    lock.press("?Ok");
    EXPECT_EQ(answerMessage(), "Invalid Password");
    EXPECT_FALSE(unlocked);
    clearFailures();
    lock.type("?Password", real);
    lock.press("?Ok");
    EXPECT_TRUE(unlocked);

    // Change login, silent and through its window.
    long r = -1;
    // Given the near password, the change login answers "Invalid Login" and then shows its window,
    // where the next tries are typed.
    runtime.START([&] { r = ds_ChangeLoginEx("boss", near, app, 0, 0, 0, 1); });
    user.run();
    EXPECT_EQ(answerMessage(), "Invalid Login");
    auto change = user.window("Change User Login");
    change.type("?Login", "boss");
    change.type("?Password", twelve);
    change.press("?Ok");
    EXPECT_EQ(answerMessage(), "Invalid Login");
    clearFailures();
    change.type("?Login", "boss");
    change.type("?Password", real);
    change.press("?Ok");
    EXPECT_EQ(r, 0);

    // The password change: the function and the window's old password.
    EXPECT_EQ(ds_ChangePasswordEx(near, "whatever99", "whatever99", app, 1), 1);
    // The window checks the old password as it is typed. The near password is answered with
    // "Incorrect Old Password", and the new fields stay disabled.
    runtime.START([&] { ds_changepassword(app); });
    user.run();
    auto window = user.window("Change User Password");
    window.type("?OldPassword", near);
    EXPECT_EQ(answerMessage(), "Incorrect Old Password");
    EXPECT_FALSE(window.enabled("?NewPassword"));

    // A long new password is kept whole (not cut to the entry's width)...
    const std::string longer(70, 'q');
    // The record read back by number after the window closes verifies only with all 70 characters,
    // not with the first 69.
    window.type("?OldPassword", real);
    window.type("?NewPassword", longer);
    window.type("?NewPasswordAgain", longer);
    window.press("?Ok");
    EXPECT_FALSE(user.hasWindow("Change User Password"));
    OperatorRecord stored;
    {
        SecurityUse use(ds_Operators());
        ds_Operators().CLEAR();
        OperatorRecord::View o(ds_Operators().record(), ds_Operators().buffer().memos);
        o.NUMBER() = boss;
        ds_Operators().GET(ds_Operators().KEY("OPE:NUMBERKEY"));
        ASSERT_EQ(ERRORCODE(), 0);
        stored = o.snapshot();
    }
    EXPECT_TRUE(verifyPassword(stored, longer));
    EXPECT_FALSE(verifyPassword(stored, longer.substr(0, 69)));
    // ...and one past the limit is refused, never cut.
    const std::string tooLong(PasswordMaxLength + 1, 'z');
    // One character past PasswordMaxLength gives PasswordTooLong, while exactly PasswordMaxLength
    // characters are stored.
    EXPECT_EQ(ds_ChangePasswordEx(longer, tooLong, tooLong, app, 1), PasswordTooLong);
    EXPECT_EQ(ds_ChangePasswordEx(longer, tooLong.substr(1), tooLong.substr(1), app, 1), 0);
}

// Another station's backup holds the store while a user logs in: the wait
// is told over the login window, naming the backup's user and station, and
// the login completes by itself once the backup lets the store go.
struct LoginDuringBackup : Login {
    // Where holdStore writes its backup archives.
    testsupport::ScratchDir backups{"tarvel-login-backups"};
    // Holds the store while it has a value; reset lets the store go.
    std::optional<data::BackupArchive> backup;
    // The backup entry file, kept locked for writing for the whole test.
    platform::OsLockFile backupEntry;

    void SetUp() override
    {
        Login::SetUp();
        // The backup's entry, as the station FRONTDESK keeps it while it runs.
        const std::string run = securityDirectory() + "DsGd2.Run";
        std::filesystem::create_directories(run);
        std::ofstream(run + "/frontdesk-4242.backup") << "Clara Clerk\nFRONTDESK\n";
        ASSERT_EQ(backupEntry.open(run + "/frontdesk-4242.backup"), 0);
        ASSERT_TRUE(backupEntry.lockWrite(0));
    }
    void TearDown() override
    {
        // The tests lower the keyed-write wait to 300; this puts back 10000 for what follows.
        setKeyedWriteWait(10000);
        Login::TearDown();
    }
    // Another station writes the audit trail in a transaction it keeps open
    // until releaseAuditTrail: every add there waits, and fails once the
    // wait runs out.
    std::optional<testsupport::Child> auditHolder;
    void holdAuditTrail()
    {
        const std::string storeDir = store;
        // The child opens the audit trail shared in the store's directory, starts a transaction on
        // it with LOGOUT, adds an empty record and reports 'w' or 'f'. It then waits for any byte
        // and rolls back, so nothing of its add stays.
        auditHolder.emplace([storeDir](testsupport::Child& c) {
            security::resetSecurityState();
            ds_SetPath(storeDir, "", "", 0, 1, 1);
            KeyedFile& log = ds_AuditLog();
            log.OPEN(AccessMode::Shared);
            LOGOUT(5, {&log});
            log.CLEAR();
            log.ADD();
            c.send(ERRORCODE() == 0 ? 'w' : 'f');
            c.receive();
            ROLLBACK();
            return 0;
        });
        // Only a successful add holds the trail; anything other than 'w' stops the test.
        ASSERT_EQ(auditHolder->receive(), 'w');
    }
    void releaseAuditTrail()
    {
        // Any byte ends the child's wait, and wait joins it after its rollback.
        auditHolder->send('x');
        auditHolder->wait();
    }
    void holdStore()
    {
        // The archive is started on the store, and held() must be true before an attempt is made.
        backup.emplace();
        ASSERT_TRUE(backup->start(store, backups.path())) << backup->problem();
        ASSERT_TRUE(backup->held());
    }
};

TEST_F(LoginDuringBackup, TheWaitIsToldWhoBacksUpAndTheLoginCompletesAfterIt)
{
    startLogin();
    // The store is held after the login window opens and before the attempt, so the attempt's
    // writes are the ones that wait.
    holdStore();
    attempt("boss", "secret1");
    ASSERT_TRUE(user.noticeWaiting()) << ::testing::PrintToString(user.titles());
    EXPECT_EQ(user.notice().title, "Waiting for a Backup");
    // Only the beginning of the notice is fixed. The user and the station come from the entry file
    // made in SetUp.
    EXPECT_EQ(user.notice().text.rfind("A backup by Clara Clerk on station FRONTDESK holds the site's files.|", 0),
              0u) << user.notice().text;
    EXPECT_TRUE(display.isBlocked(user.window("User Login").window()));
    // While the notice shows, the login window is blocked and ds_LoginText has not returned.
    EXPECT_EQ(result, -1);
    // Resetting the backup lets the store go. runPastNotices then runs until the notice is gone
    // and the login ends.
    backup.reset();
    user.runPastNotices();
    EXPECT_FALSE(user.messageWaiting()) << user.message().text;
    EXPECT_FALSE(user.hasWindow("User Login"));
    EXPECT_EQ(result, app);
    // The last audit row is boss's Login, written once the store was free.
    EXPECT_EQ(auditRows().back(), std::make_tuple(Action::Login, boss, std::string("boss"))) << "with its record";
}

// The login's wait is its audit record's add. Running out behind another
// station's transaction on the audit trail, it ends as any failed add to
// the audit trail: the warning, "File Is Already Locked", and the login
// goes on.
TEST_F(LoginDuringBackup, AWaitThatRanOutBehindATransactionLetsTheLoginGoOn)
{
    // Adds now give up after a wait of 300, and TearDown puts back 10000.
    setKeyedWriteWait(300);
    ds_Logout(app);
    startLogin();
    // The child's transaction holds the trail from before the attempt.
    holdAuditTrail();
    attempt("boss", "secret1");
    // A transaction's hold shows no notice; only the backup's entry gives one.
    EXPECT_EQ(user.noticesShown(), 0) << "only a backup's wait is told";
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_EQ(user.message().caption, "Warning");
    EXPECT_EQ(user.message().text, "Error adding to Audit Trail :File Is Already Locked");
    user.answer(Button::OK);
    EXPECT_FALSE(user.noticeWaiting());
    EXPECT_FALSE(user.messageWaiting());
    EXPECT_FALSE(user.hasWindow("User Login"));
    EXPECT_EQ(result, app);
    // The child rolls back only now, so the trail stays held through the whole login.
    releaseAuditTrail();
}

// An audit trail that refuses adds (here another station's transaction
// holds it past the wait) never refuses a right password: at either door a
// first login's forced change is stored with its count cleared, the trail's
// failure is told once, naming the trail, and the login goes on without
// its records. Nothing blames the password.
TEST_F(LoginDuringBackup, AnAuditTrailThatRefusesAddsIsToldOnceAndTheForcedChangeIsStored)
{
    ASSERT_TRUE(completeLogin(app, boss, 0));
    // anna's and ben's first passwords are their logins.
    const long anna = addUser("anna", Level::Operator);   // first passwords: the logins
    const long ben = addUser("ben", Level::Operator);
    setKeyedWriteWait(300);
    // The trail stays held for both doors.
    holdAuditTrail();

    struct Door {
        const char* name;
        long op;
        const char* login;
        std::function<void()> tryRightPassword;
        std::function<bool()> admitted;
    };
    long r = -1;
    const Door doors[] = {
        {"login window", anna, "anna",
         [&] {
             ds_Logout(app);
             startLogin();
             attempt("anna", "anna");
         },
         [&] { return result == app; }},
        {"change login", ben, "ben",
         [&] {
             ASSERT_TRUE(completeLogin(app, boss, 0));
             runtime.START([&] { r = ds_ChangeLoginEx("ben", "ben", app, 0, 0, 1, 0); });
             user.run();
         },
         [&] { return r == 0; }},
    };
    for (const Door& door : doors) {
        SCOPED_TRACE(door.name);
        // One failure is stored before each door, and it must be zero afterwards.
        recordAttempt(door.login, true);
        door.tryRightPassword();
        ASSERT_TRUE(user.hasWindow("Password Change Required"));
        user.window("Password Change Required").press("?Button1");
        auto change = user.window("Change User Password");
        typeNewPassword(door.login, "fresh9");
        // Ok stores the change. The add of its audit record fails behind the child's transaction
        // and brings up the warning.
        change.press("?Ok");
        ASSERT_TRUE(user.messageWaiting());
        EXPECT_EQ(user.message().caption, "Warning");
        EXPECT_EQ(user.message().text, "Error adding to Audit Trail :File Is Already Locked");
        user.answer(Button::OK);
        user.run();
        // After the warning, no second message comes.
        EXPECT_EQ(answerMessage(), "(none)") << "told once, and nothing blames the password";
        EXPECT_TRUE(door.admitted());
        ASSERT_TRUE(sessionOf(app));
        EXPECT_EQ(sessionOf(app)->op, door.op);
        // The new password opens and the old one does not, even though the audit record was not
        // written.
        EXPECT_TRUE(passwordOpens(door.login, "fresh9")) << "the forced change is stored";
        EXPECT_FALSE(passwordOpens(door.login, door.login));
        EXPECT_EQ(failedAttempts(door.login), 0) << "and its count cleared with it";
    }
    releaseAuditTrail();
}

// Given up at the notice's Cancel, the attempt itself is given up: a right
// password logs nobody in and leaves no record, a wrong one is neither
// counted nor audited nor answered (and is no attempt of the three); the
// window keeps what was typed. Tried again once the backup lets go, each
// leaves its trace as without a backup.
TEST_F(LoginDuringBackup, GivenUpTheAttemptDoesNotHappen)
{
    startLogin();
    const auto before = auditRows();
    // Each given-up attempt holds the store, makes its attempt and cancels the notice. It then
    // checks that nothing of the attempt stayed, and lets the store go for the next one.
    auto givenUp = [&](const std::string& password) {
        holdStore();
        attempt("boss", password);
        ASSERT_TRUE(user.noticeWaiting()) << "the trace's write waits for the backup";
        user.cancelNotice();
        EXPECT_FALSE(user.noticeWaiting());
        EXPECT_FALSE(user.messageWaiting()) << "no answer: " << user.message().text;
        ASSERT_TRUE(user.hasWindow("User Login"));
        EXPECT_EQ(CLIP(user.window("User Login").read("?Login")), "boss") << "as typed";
        EXPECT_EQ(CLIP(user.window("User Login").read("?Password")), password) << "as typed";
        EXPECT_EQ(result, -1);
        EXPECT_FALSE(sessionOf(app)) << "nobody is logged in";
        EXPECT_EQ(failedAttempts("boss"), 0) << "not counted";
        EXPECT_EQ(auditRows(), before) << "nothing recorded";
        backup.reset();
    };
    // Wrong, right, then wrong again: none is counted, and the right one opens no session.
    givenUp("wrong1");
    givenUp("secret1");
    givenUp("wrong2");

    // Two wrong passwords without a backup: counted and answered, and the
    // window stays (the given-up attempts were none of the three).
    for (const char* wrong : {"wrong3", "wrong4"}) {
        // Had the three given-up attempts counted, these two wrong passwords would reach the
        // limit. Instead the window stays after both.
        attempt("boss", wrong);
        EXPECT_EQ(answerMessage(), "Invalid Login");
        ASSERT_TRUE(user.hasWindow("User Login"));
    }
    EXPECT_EQ(failedAttempts("boss"), 2);
    attempt("boss", "secret1");
    EXPECT_FALSE(user.messageWaiting()) << user.message().text;
    EXPECT_EQ(result, app);
    // The audit gains exactly these three rows beyond what was there before.
    auto expected = before;
    expected.emplace_back(Action::FailedLogin, boss, "boss");
    expected.emplace_back(Action::FailedLogin, boss, "boss");
    expected.emplace_back(Action::Login, boss, "boss");
    EXPECT_EQ(auditRows(), expected);
}

// A login given up at the backup's wait stores nothing of itself: not the
// new password its forced change chose (the old one still opens, and the
// change is asked again), not its records, and a right password's failure
// count stands until its login is recorded.
TEST_F(LoginDuringBackup, AGivenUpLoginStoresNothingOfItselfNotEvenItsForcedChange)
{
    ASSERT_TRUE(completeLogin(app, boss, 0));
    const long clerk = addUser("clerk", Level::Operator);   // first password: the login
    ds_Logout(app);
    startLogin();
    // Two failures are stored before the right password, so their count shows whether the login
    // was recorded.
    for (const char* wrong : {"wrong1", "wrong2"}) {
        attempt("clerk", wrong);
        EXPECT_EQ(answerMessage(), "Invalid Login");
    }
    ASSERT_EQ(failedAttempts("clerk"), 2);
    const auto before = auditRows();

    attempt("clerk", "clerk");
    user.window("Password Change Required").press("?Button1");
    auto change = user.window("Change User Password");
    typeNewPassword("clerk", "fresh9");
    // The store is held only after the new password is typed, so Ok's writes are the ones that
    // wait.
    holdStore();
    change.press("?Ok");
    ASSERT_TRUE(user.noticeWaiting()) << "the login's writes wait for the backup";
    // Cancelling the notice drops the whole login, back to the login window with result still -1.
    user.cancelNotice();
    EXPECT_FALSE(user.messageWaiting()) << "no answer: " << user.message().text;
    ASSERT_TRUE(user.hasWindow("User Login")) << "the attempt did not happen";
    EXPECT_EQ(result, -1);
    EXPECT_FALSE(sessionOf(app));
    backup.reset();
    // The old password still opens and the new one does not; the count is still two, and no audit
    // row was added.
    EXPECT_TRUE(passwordOpens("clerk", "clerk")) << "the forced change was stored";
    EXPECT_FALSE(passwordOpens("clerk", "fresh9"));
    EXPECT_EQ(failedAttempts("clerk"), 2) << "cleared without the login's record";
    EXPECT_EQ(auditRows(), before) << "nothing recorded";

    // Tried again, the old password leads to the change again, and all of
    // the login is stored at once.
    attempt("clerk", "clerk");
    ASSERT_TRUE(user.hasWindow("Password Change Required"));
    user.window("Password Change Required").press("?Button1");
    auto again = user.window("Change User Password");
    typeNewPassword("clerk", "fresh9");
    again.press("?Ok");
    EXPECT_EQ(result, app);
    EXPECT_TRUE(passwordOpens("clerk", "fresh9"));
    EXPECT_EQ(failedAttempts("clerk"), 0);
    auto expected = before;
    expected.emplace_back(Action::PasswordChanged, clerk, "clerk");
    expected.emplace_back(Action::Login, clerk, "clerk");
    EXPECT_EQ(auditRows(), expected);
}

// Waited for without a Cancel, a wrong password is counted, audited and
// answered once the backup lets go.
TEST_F(LoginDuringBackup, AWrongPasswordWaitedForIsCountedAuditedAndAnswered)
{
    startLogin();
    const auto before = auditRows();
    holdStore();
    // The wrong password's count, audit row and answer all wait behind the backup.
    attempt("boss", "wrong");
    ASSERT_TRUE(user.noticeWaiting());
    EXPECT_FALSE(user.messageWaiting()) << "not answered before its trace is written";
    backup.reset();
    // Once the store is free, the answer comes, the count is one and one FailedLogin row is added.
    // The window stays, so result is -1.
    user.runPastNotices();
    EXPECT_EQ(answerMessage(), "Invalid Login");
    EXPECT_EQ(failedAttempts("boss"), 1);
    auto expected = before;
    expected.emplace_back(Action::FailedLogin, boss, "boss");
    EXPECT_EQ(auditRows(), expected);
    EXPECT_EQ(result, -1);
}

TEST_F(Login, AStationThatIsKilledDropsOutOfTheLoggedInUsers)
{
    ASSERT_TRUE(completeLogin(app, boss, 0));
    // announceSession announces this run's session, which is why the list below names two users.
    announceSession(app);
    const long clerk = addUser("clerk", Level::Operator, 1, 0, "Clerk");
    // Each child runs a station for its user and sends 'r' once it is running.
    testsupport::Child first(runningStation(clerk));
    ASSERT_EQ(first.receive(), 'r');
    {
        testsupport::Child second(runningStation(boss));
        ASSERT_EQ(second.receive(), 'r');
        // This run sees both children as other users.
        EXPECT_EQ(otherRunningUsers().size(), 2u);
        // Killed, the second child ends without logging out, and it must still drop out of the
        // list.
        second.kill();
        second.wait();
    }
    const auto others = otherRunningUsers();
    ASSERT_EQ(others.size(), 1u);
    EXPECT_EQ(others.front(), "First Clerk");
    std::vector<std::string> list;
    // The list names this run's user and the remaining clerk, joined with ", ", as two entries.
    EXPECT_EQ(ds_CurrentlyLoggedInEx(list), "Bea Boss, First Clerk");
    EXPECT_EQ(list.size(), 2u);
    // Any byte ends the first child; once it exits, no other station is left.
    first.send('x');
    first.wait();
    EXPECT_TRUE(otherRunningUsers().empty());
}

TEST_F(Login, TheAccessEditorShowsOnlyWhatIsStored)
{
    ASSERT_TRUE(completeLogin(app, boss, 0));
    const long clerk = addUser("clerk", Level::Operator, 0);
    // The rights text names the columns Access and Ok, followed by 30 empty names.
    const std::string rights = "Access|Ok" + std::string(30, '|');
    const std::string title = "Set User Access";
    runtime.START([&] { ds_SetAccess(rights, "BrowseThings", app); });
    user.run();
    ASSERT_TRUE(user.hasWindow(title));
    auto editor = user.window(title);
    // The single row is the clerk's, with both rights No.
    ASSERT_EQ(editor.rows("?List").size(), 1u);
    EXPECT_EQ(editor.rows("?List").front().rfind("First clerk|No|No", 0), 0u) << editor.rows("?List").front();
    const int list = editor.feq("?List");
    // Picks the row, sets the list's column and presses Space, which toggles that cell.
    auto toggle = [&](int column) {
        editor.pickRow("?List", 1);
        editor.window().setProp(list, Prop::Column, column);
        editor.key(Key::Space);
    };
    toggle(3);   // "Ok"
    EXPECT_EQ(editor.rows("?List").front().rfind("First clerk|No|Yes", 0), 0u) << editor.rows("?List").front();
    const long key = procedureNumber(app, "BrowseThings");
    // The value stored once Ok is Yes is 2, under the procedure number of BrowseThings.
    EXPECT_EQ(ds_GetAccessValue(app, clerk, key), 2);
    toggle(5);   // a column without a name: nothing
    EXPECT_EQ(ds_GetAccessValue(app, clerk, key), 2);

    // Another station holds the store: the write fails, the grid stays.
    const std::string storeDir = store;
    // The child holds the access file in a transaction until it gets a byte, so the editor's next
    // write fails.
    testsupport::Child other([&](testsupport::Child& c) {
        security::resetSecurityState();
        ds_SetPath(storeDir, "", "", 0, 1, 1);
        SecurityUse use(ds_Access());
        LOGOUT(1, {&ds_Access()});
        c.send('r');
        c.receive();
        return 0;
    });
    ASSERT_EQ(other.receive(), 'r');
    toggle(2);   // "Access"
    ASSERT_TRUE(user.messageWaiting());
    // The message starts with this text, and no message is left after it.
    EXPECT_EQ(user.message().text.rfind("Unable to write modified access", 0), 0u) << user.message().text;
    user.answer(Button::OK);
    user.run();
    EXPECT_FALSE(user.messageWaiting());
    other.send('x');
    other.wait();
    // After the failed write, the grid still shows Access No and Ok Yes, and the stored value is
    // still 2.
    EXPECT_EQ(editor.rows("?List").front().rfind("First clerk|No|Yes", 0), 0u) << editor.rows("?List").front();
    EXPECT_EQ(ds_GetAccessValue(app, clerk, key), 2);
    editor.press("?Ok");
    EXPECT_FALSE(user.hasWindow(title));
}

TEST_F(Login, TheAccessEditorOpensOnlyForASupervisor)
{
    ASSERT_TRUE(completeLogin(app, boss, 0));
    const long clerk = addUser("clerk", Level::Operator);
    // The session is now clerk's, an Operator's, and ds_SetAccess on its own thread opens no
    // editor.
    ASSERT_TRUE(completeLogin(app, clerk, 0));
    onThread([&] { ds_SetAccess("Access|Ok", "BrowseThings", app); });
    EXPECT_FALSE(user.hasWindow("Set User Access"));
}

}  // namespace
}  // namespace security_test
