// The user-maintenance windows driven as a Supervisor would use them.
#include "tests/security/security_fixture.h"

#include "security/login_windows.h"
#include "security/passwords.h"
#include "security/security_open.h"
#include "security/supervisor_change.h"
#include "security/user_windows.h"

#include "platform/files/keyed_file.h"
#include "platform/system/command.h"
#include "platform/system/os_lock.h"
#include "platform/values/errors.h"

#include "tests/support/child_process.h"

#include <functional>
#include <memory>
#include <thread>

namespace security_test {
namespace {

using namespace security;

struct UserWindows : SecurityFixture {
    int response = -1;
    std::string browseTitle() { return "Browse Users - " + ds_AppNameFromNumber(app); }
    std::string formTitle() { return "Update Users - " + ds_AppNameFromNumber(app); }

    void start(std::function<int()> window)
    {
        runtime.START([this, window] { response = window(); });
        user.run();
    }

    void openBrowse()
    {
        start([this] { return ds_operatorbrowse(app); });
        ASSERT_TRUE(user.hasWindow(browseTitle()));
    }

    std::vector<std::string> rows() { return user.window(browseTitle()).rows("?List"); }

    int rowOf(const std::string& login)
    {
        const auto r = rows();
        for (std::size_t i = 0; i < r.size(); ++i)
            if (r[i].find("|" + login + "|") != std::string::npos) return int(i) + 1;
        return 0;
    }
};

TEST_F(UserWindows, BrowseIsForSupervisorsOnly)
{
    addFirstSupervisor();
    const long clerk = addUser("clerk", Level::Operator);
    ASSERT_TRUE(completeLogin(app, clerk, 0));
    start([this] { return ds_operatorbrowse(app); });
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_EQ(user.message().text, "Your access to this part of the program has been restricted.");
    user.answer(Button::OK);
    EXPECT_EQ(response, Response::Cancelled);
    EXPECT_FALSE(user.hasWindow(browseTitle()));
    ds_Logout(app);
    start([this] { return ds_operatorform(app, Request::Insert); });   // no session, not a new store
    ASSERT_TRUE(user.messageWaiting());
    user.answer(Button::OK);
    EXPECT_EQ(response, Response::Cancelled);
}

TEST_F(UserWindows, BrowseListsUsersWithLevelGroupAndWorkGroup)
{
    addFirstSupervisor();
    ASSERT_EQ(ds_InsertUserEx("Night Shift Supervisors", " Night Shift Supervisors", "", app, 1, 0, 2, -1), 0);
    std::vector<UserRowEx> all;
    ds_UsersEx(app, all);
    const long group = all.back().number;
    ASSERT_EQ(ds_InsertUserEx("Ann", "Able", "ann", app, 1, 12, Level::Operator, group), 0);
    ASSERT_EQ(ds_InsertUserEx("Carl", "Cole", "carl", app, 0, 0, Level::Inquirer, 0), 0);
    openBrowse();
    const std::vector<std::string> expected{
        "Ann Able|ann|Operator|Night Shift|12|",
        "Bea Boss|boss|Supervisor|None|0|",
        "Carl Cole|carl|Inquirer|None|0|",
    };
    EXPECT_EQ(rows(), expected);
    EXPECT_FALSE(user.window(browseTitle()).visible("?Select"));
    user.window(browseTitle()).pickTab("?Sheet1", 2);   // by login
    EXPECT_EQ(rows().front().substr(0, 8), "Ann Able");
    user.window(browseTitle()).press("?Close");
    EXPECT_EQ(response, Response::Cancelled);
}

TEST_F(UserWindows, InsertedUserStartsWithNoRightsAndMustChangeTheLoginPassword)
{
    addFirstSupervisor();
    openBrowse();
    user.window(browseTitle()).press("?Insert");
    ASSERT_TRUE(user.hasWindow(formTitle()));
    auto form = user.window(formTitle());
    EXPECT_TRUE(form.enabled("?level"));
    form.type("?OPE:FIRSTNAME", "Dora");
    form.type("?OPE:SURNAME", "Dent");
    form.type("?Login", "dora");
    form.press("?OK");
    EXPECT_FALSE(user.hasWindow(formTitle()));
    EXPECT_NE(rowOf("dora"), 0);
    EXPECT_EQ(rows()[std::size_t(rowOf("dora") - 1)], "Dora Dent|dora|No Access|None|0|");
    const OperatorRecord rec = stored("dora");
    const long number = rec.NUMBER();
    EXPECT_GT(number, 0);
    EXPECT_TRUE(verifyPassword(rec, "dora"));
    EXPECT_TRUE(mustChangePassword(rec));
    EXPECT_EQ(ds_GetAccessValue(app, number, Kind::DefaultAccess), 0);
    EXPECT_EQ(ds_GetAccessValue(app, number, Kind::UserGroup), 0);
    user.window(browseTitle()).press("?Close");
}

// With /debuggardix each entry shows its stop as it is built from its
// record: once per user on the first fill, once per user on the page read
// again after an insert, and never for a record read only to stand on it.
TEST_F(UserWindows, DebugStopsComeOncePerEntryBuilt)
{
    addFirstSupervisor();
    addUser("clerk", Level::Operator, 1, 0, "Clerk");
    struct DebugSwitch {
        DebugSwitch() { platform::setCommandLine({"tarvel", "/debuggardix"}); }
        ~DebugSwitch() { platform::setCommandLine({"tarvel"}); }
    } debugSwitch;
    std::vector<std::string> stops;
    auto answerStops = [&] {
        stops.clear();
        while (user.messageWaiting() && user.message().caption == "Stop") {
            stops.push_back(user.message().text);
            user.answer(Button::Ignore);
        }
    };
    start([this] { return ds_operatorbrowse(app); });
    answerStops();
    EXPECT_EQ(stops.size(), 2u) << ::testing::PrintToString(stops);
    ASSERT_TRUE(user.hasWindow(browseTitle()));
    user.window(browseTitle()).press("?Insert");
    auto form = user.window(formTitle());
    form.type("?OPE:FIRSTNAME", "Dora");
    form.type("?OPE:SURNAME", "Dent");
    form.type("?Login", "dora");
    form.press("?OK");
    answerStops();
    EXPECT_EQ(stops.size(), 3u) << ::testing::PrintToString(stops);
    EXPECT_EQ(rows().size(), 3u);
    user.window(browseTitle()).press("?Close");
}

TEST_F(UserWindows, ChangeWritesLevelAndDefaultAccess)
{
    addFirstSupervisor();
    addUser("clerk", Level::NoAccess, 0);
    openBrowse();
    user.window(browseTitle()).pickRow("?List", rowOf("clerk"));
    user.window(browseTitle()).press("?Change");
    auto form = user.window(formTitle());
    EXPECT_FALSE(form.enabled("?Login"));
    form.pickRadio("?Operator");
    EXPECT_TRUE(form.enabled("?InitialAccess"));
    form.pickRow("?InitialAccess", 1);   // All Access
    form.type("?OPE:FIRSTNAME", "Clara");
    form.press("?OK");
    EXPECT_FALSE(user.hasWindow(formTitle()));
    const long number = stored("clerk").NUMBER();
    EXPECT_EQ(ds_GetAccessValue(app, number, Kind::UserLevel), Level::Operator);
    EXPECT_EQ(ds_GetAccessValue(app, number, Kind::DefaultAccess), DefaultAllAccess);
    EXPECT_EQ(CLIP(stored("clerk").FIRSTNAME().toText()), "Clara");
    user.window(browseTitle()).press("?Close");
}

TEST_F(UserWindows, DuplicateNamesAreRefusedAndTheFormStaysOpen)
{
    addFirstSupervisor();
    openBrowse();
    user.window(browseTitle()).press("?Insert");
    auto form = user.window(formTitle());
    form.type("?OPE:FIRSTNAME", "Bea");
    form.type("?OPE:SURNAME", "Boss");
    form.type("?Login", "bea2");
    form.press("?OK");
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_EQ(user.message().caption, "Duplicate Key Error");
    EXPECT_EQ(user.message().text, "Adding this record creates a duplicate entry for the key:ope:Key");
    user.answer(Button::OK);
    form.type("?OPE:SURNAME", "Other");
    form.type("?Login", "BOSS");
    form.press("?OK");
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_EQ(user.message().text, "Adding this record creates a duplicate entry for the key:ope:LoginKey");
    user.answer(Button::OK);
    EXPECT_TRUE(user.hasWindow(formTitle()));
    form.press("?Cancel");
    EXPECT_EQ(rows().size(), 1u);
    user.window(browseTitle()).press("?Close");
}

TEST_F(UserWindows, DeleteAsksRemovesTheRightsAndGuardsSupervisorsAndSuperUsers)
{
    addFirstSupervisor();
    const long clerk = addUser("clerk", Level::Operator);
    addUser("special", Level::Operator);
    ASSERT_EQ(ds_SetSuperUser("special", app), 0);
    openBrowse();
    auto browse = user.window(browseTitle());

    browse.pickRow("?List", rowOf("special"));
    browse.press("?Delete");
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_EQ(user.message().text, "This is a super user created by the developer and cannot be deleted.");
    user.answer(Button::OK);

    browse.pickRow("?List", rowOf("boss"));
    browse.press("?Delete");
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_EQ(user.message().text.substr(0, 36), "You cannot delete the last superviso");
    user.answer(Button::OK);

    browse.pickRow("?List", rowOf("clerk"));
    browse.press("?Delete");
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_EQ(user.message().text, "Do you want to delete the record ?");
    user.answer(1);
    EXPECT_EQ(rowOf("clerk"), 0);
    EXPECT_EQ(rows().size(), 2u);
    EXPECT_EQ(ds_GetAccessValue(app, clerk, Kind::UserLevel), 0);   // no record left: the missing level is 0
    browse.press("?Close");
}

TEST_F(UserWindows, TheLastSupervisorIsNeitherDeletedNorDemotedAloneOrBesideUsersWithoutAccess)
{
    const long boss = addFirstSupervisor();
    const char* refusal = "You cannot delete the last supervisor of an area, lower his level or set him to 'No "
                          "Access': nobody could log in to it as Supervisor. |Make another user Supervisor of that "
                          "area first, then change this one.";
    for (const bool besideIdle : {false, true}) {
        if (besideIdle) addUser("idle", Level::NoAccess);
        openBrowse();
        auto browse = user.window(browseTitle());
        browse.pickRow("?List", rowOf("boss"));
        browse.press("?Delete");
        ASSERT_TRUE(user.messageWaiting());
        EXPECT_EQ(user.message().text, refusal);
        user.answer(Button::OK);
        user.run();
        EXPECT_NE(rowOf("boss"), 0);

        browse.pickRow("?List", rowOf("boss"));
        browse.press("?Change");
        auto form = user.window(formTitle());
        EXPECT_FALSE(form.enabled("?level")) << "the level stays Supervisor";
        form.press("?Cancel");
        browse.press("?Close");
        EXPECT_EQ(ds_GetAccessValue(app, boss, Kind::UserLevel), Level::Supervisor);
    }
}

TEST_F(UserWindows, TheFormHandsOverThroughASecondSupervisorAndAsksAgainAtOk)
{
    const long boss = addFirstSupervisor();
    const long second = addUser("second", Level::Supervisor);
    openBrowse();
    auto browse = user.window(browseTitle());
    browse.pickRow("?List", rowOf("boss"));
    browse.press("?Change");
    auto form = user.window(formTitle());
    ASSERT_TRUE(form.enabled("?level"));
    form.pickRadio("?NoAccess");
    // Meanwhile another station takes the second Supervisor's level away.
    ASSERT_TRUE(ds_PutAccessValue(app, second, Kind::UserLevel, Level::Operator));
    form.press("?OK");
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_EQ(user.message().text.substr(0, 36), "You cannot delete the last superviso");
    user.answer(Button::OK);
    user.run();
    ASSERT_TRUE(user.hasWindow(formTitle()));
    EXPECT_EQ(ds_GetAccessValue(app, boss, Kind::UserLevel), Level::Supervisor);

    // With a second Supervisor again, the first steps down.
    ASSERT_TRUE(ds_PutAccessValue(app, second, Kind::UserLevel, Level::Supervisor));
    form.pickRadio("?Operator");
    form.press("?OK");
    EXPECT_FALSE(user.hasWindow(formTitle()));
    EXPECT_EQ(ds_GetAccessValue(app, boss, Kind::UserLevel), Level::Operator);
    // Stepped down, he changes no user any more, the last Supervisor least.
    browse.pickRow("?List", rowOf("second"));
    browse.press("?Delete");
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_EQ(user.message().text, "Your access to this part of the program has been restricted.");
    user.answer(Button::OK);
    user.run();
    EXPECT_NE(rowOf("second"), 0);
    EXPECT_EQ(ds_GetAccessValue(app, second, Kind::UserLevel), Level::Supervisor);
    browse.press("?Close");
}

// Station A's Supervisor (this run's session) is demoted by station B's
// Supervisor: from B's commit on, A's windows and functions change nothing,
// though his session was a Supervisor's at login, and the store keeps B's
// change.
TEST_F(UserWindows, ASupervisorDemotedFromAnotherStationChangesNothingMore)
{
    const long boss = addFirstSupervisor();
    const long bob = addUser("bob", Level::Supervisor);
    const long clerk = addUser("clerk", Level::Operator);
    const std::string storeDir = store;
    // Station B: its own run, Bob logged in, sets the boss's level.
    auto stationBSetsTheBoss = [&](long level) {
        testsupport::Child b([&](testsupport::Child&) {
            resetSecurityState();
            ds_SetPath(storeDir, "", "", 0, 1, 1);
            const long area = ds_AppNumberFromName(Area);
            if (!completeLogin(area, bob, 0)) return 99;
            return ds_ChangeUser("Bea", "Boss", "boss", area, 0, level, 0);
        });
        ASSERT_EQ(b.wait(), 0);
        ASSERT_EQ(ds_GetAccessValue(app, boss, Kind::UserLevel), level);
    };
    auto refused = [&] {
        ASSERT_TRUE(user.messageWaiting());
        EXPECT_EQ(user.message().text, "Your access to this part of the program has been restricted.");
        user.answer(Button::OK);
        user.run();
        EXPECT_FALSE(user.messageWaiting());
    };

    // The user form, opened while he was Supervisor: its OK.
    openBrowse();
    auto browse = user.window(browseTitle());
    browse.pickRow("?List", rowOf("clerk"));
    browse.press("?Change");
    user.window(formTitle()).pickRadio("?Supervisor");
    stationBSetsTheBoss(Level::NoAccess);
    user.window(formTitle()).press("?OK");
    refused();
    EXPECT_FALSE(user.hasWindow(formTitle()));
    EXPECT_EQ(ds_GetAccessValue(app, clerk, Kind::UserLevel), Level::Operator);
    // The browse's Insert no longer opens the form, nor does the menu the browse.
    browse.press("?Insert");
    refused();
    EXPECT_FALSE(user.hasWindow(formTitle()));
    browse.press("?Close");
    start([this] { return ds_operatorbrowse(app); });
    refused();
    EXPECT_EQ(response, Response::Cancelled);

    // Set User Access, opened while he was Supervisor: a right changed.
    stationBSetsTheBoss(Level::Supervisor);
    ASSERT_TRUE(ds_SetAccessEx("BrowseThings", app, clerk, 0));
    const std::string rights = "Access|Ok" + std::string(30, '|');
    runtime.START([&] { ds_SetAccess(rights, "BrowseThings", app); });
    user.run();
    ASSERT_TRUE(user.hasWindow("Set User Access"));
    auto editor = user.window("Set User Access");
    stationBSetsTheBoss(Level::Operator);
    editor.pickRow("?List", 1);
    editor.window().setProp(editor.feq("?List"), Prop::Column, 2);
    editor.key(Key::Space);
    refused();
    EXPECT_FALSE(user.hasWindow("Set User Access"));
    EXPECT_EQ(ds_GetAccessValue(app, clerk, procedureNumber(app, "BrowseThings")), 0);

    // The exported functions.
    EXPECT_EQ(ds_ChangeUser("First", "clerk", "clerk", app, 0, Level::Supervisor, 0), NotAllowed);
    EXPECT_EQ(ds_ChangeUser("Bea", "Boss", "boss", app, 0, Level::Supervisor, 0), NotAllowed);
    EXPECT_EQ(ds_ChangeUser("First", "bob", "bob", app, 0, Level::NoAccess, 0), NotAllowed);
    EXPECT_EQ(ds_GetAccessValue(app, clerk, Kind::UserLevel), Level::Operator);
    EXPECT_EQ(ds_GetAccessValue(app, boss, Kind::UserLevel), Level::Operator) << "the store keeps the demotion";
    EXPECT_EQ(ds_GetAccessValue(app, bob, Kind::UserLevel), Level::Supervisor);
}

// Two Supervisors remove themselves from two stations at once: station A
// (this run, the boss) deletes himself or sets himself to No Access while
// station B's Supervisor sets himself to No Access. Each alone keeps a way
// in; together they would shut the area out. A's change asks the rule
// inside its own transaction, after B's commit: refused, the boss kept.
struct LastSupervisorRace : UserWindows {
    const std::string keepLast = "You cannot delete the last supervisor of an area, lower his level or set him to "
                                 "'No Access': nobody could log in to it as Supervisor. |Make another user "
                                 "Supervisor of that area first, then change this one.";
    long boss = 0, super = 0;

    void SetUp() override
    {
        UserWindows::SetUp();
        boss = addFirstSupervisor();
        super = addUser("super", Level::Supervisor);
    }

    // Station B: its own run, the second Supervisor logged in, sets himself
    // to No Access in his own transaction (the store holds the boss, so it
    // is his to do). With holdUntilAWaits, B commits only once station A
    // waits for the store: A's change began before B's commit and gets the
    // store after it.
    std::unique_ptr<testsupport::Child> stationBStepsDown(bool holdUntilAWaits)
    {
        const std::string storeDir = store;
        const long b = super;
        auto station = std::make_unique<testsupport::Child>([storeDir, b, holdUntilAWaits](testsupport::Child& self) {
            resetSecurityState();
            ds_SetPath(storeDir, "", "", 0, 1, 1);
            const long area = ds_AppNumberFromName(Area);
            if (!completeLogin(area, b, 0)) return 99;
            SupervisorChange change(area);
            if (!change.allowed() || !keepsAWayIn(b, area, Level::NoAccess) ||
                !ds_PutAccessValue(area, b, Kind::UserLevel, Level::NoAccess))
                return 98;
            if (holdUntilAWaits) {
                self.send('h');
                // A waits in the store's line behind this transaction's place.
                OsLockFile line;
                if (line.open(ds_Access().lockPath()) != 0) return 97;
                while (!line.othersHold(LineBase + 1, LinePlaces - 1, true)) std::this_thread::yield();
            }
            change.commit();
            return ERRORCODE();
        });
        if (holdUntilAWaits) {
            EXPECT_EQ(station->receive(), 'h');
        }
        return station;
    }

    void bossIsKept()
    {
        ASSERT_TRUE(user.messageWaiting());
        EXPECT_EQ(user.message().text, keepLast);
        user.answer(Button::OK);
        user.run();
        EXPECT_EQ(ds_GetAccessValue(app, boss, Kind::UserLevel), Level::Supervisor);
        EXPECT_EQ(ds_GetAccessValue(app, super, Kind::UserLevel), Level::NoAccess);
    }
};

TEST_F(LastSupervisorRace, BStepsDownBetweenDeletesQuestionAndYes)
{
    openBrowse();
    auto browse = user.window(browseTitle());
    browse.pickRow("?List", rowOf("boss"));
    browse.press("?Delete");
    ASSERT_TRUE(user.messageWaiting());
    ASSERT_EQ(user.message().text, "Do you want to delete the record ?");
    EXPECT_EQ(stationBStepsDown(false)->wait(), 0);
    user.answer(1);   // Yes
    bossIsKept();
    EXPECT_NE(rowOf("boss"), 0);
    browse.press("?Close");
}

TEST_F(LastSupervisorRace, BStepsDownWhileTheFormsOkWaitsForTheStore)
{
    for (const char* level : {"?NoAccess", "?Operator"}) {
        ASSERT_TRUE(ds_PutAccessValue(app, super, Kind::UserLevel, Level::Supervisor));
        openBrowse();
        auto browse = user.window(browseTitle());
        browse.pickRow("?List", rowOf("boss"));
        browse.press("?Change");
        auto form = user.window(formTitle());
        ASSERT_TRUE(form.enabled("?level")) << "two Supervisors: the boss may step down";
        form.pickRadio(level);
        const auto stationB = stationBStepsDown(true);
        form.press("?OK");   // waits in the store's line until B has committed
        EXPECT_EQ(stationB->wait(), 0);
        bossIsKept();
        ASSERT_TRUE(user.hasWindow(formTitle())) << level;
        form.press("?OK");   // the form shows Supervisor again: that OK keeps it
        EXPECT_FALSE(user.hasWindow(formTitle())) << level;
        EXPECT_EQ(ds_GetAccessValue(app, boss, Kind::UserLevel), Level::Supervisor) << level;
        browse.press("?Close");
    }
}

// Set User Access open while another station demotes its Supervisor and
// adds a user whose rights in the procedure are not stored yet: the Users
// button is refused by the browse, and the editor closes without reading
// its rows again (a read would write the new user's derived value).
TEST_F(UserWindows, SetUserAccessRefusedAtItsUsersButtonWritesNothing)
{
    const long boss = addFirstSupervisor();
    const long bob = addUser("bob", Level::Supervisor);
    addUser("clerk", Level::Operator);
    const std::string rights = "Access|Ok" + std::string(30, '|');
    runtime.START([&] { ds_SetAccess(rights, "BrowseThings", app); });
    user.run();
    ASSERT_TRUE(user.hasWindow("Set User Access"));
    {
        const std::string storeDir = store;
        testsupport::Child b([&](testsupport::Child&) {
            resetSecurityState();
            ds_SetPath(storeDir, "", "", 0, 1, 1);
            const long area = ds_AppNumberFromName(Area);
            if (!completeLogin(area, bob, 0)) return 99;
            if (ds_ChangeUser("Bea", "Boss", "boss", area, 0, Level::Operator, 0) != 0) return 98;
            return ds_InsertUserEx("New", "Comer", "newcomer", area, 1, 0, Level::Operator, 0);
        });
        ASSERT_EQ(b.wait(), 0);
    }
    const std::string before = storeImage();
    user.window("Set User Access").press("?Users");
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_EQ(user.message().text, "Your access to this part of the program has been restricted.");
    user.answer(Button::OK);
    user.run();
    EXPECT_FALSE(user.messageWaiting());
    EXPECT_FALSE(user.hasWindow("Set User Access"));
    EXPECT_EQ(storeImage(), before) << "nothing written";
    EXPECT_EQ(ds_GetAccessValue(app, boss, Kind::UserLevel), Level::Operator);
}

// Ctrl+F8 on a procedure key the store has not met, while another station
// demotes the Supervisor: the key is named inside his change, which waits
// for the other station's commit and is then refused, so no name and no
// number of it are written.
TEST_F(UserWindows, SetUserAccessNamesNoKeyForASupervisorDemotedMeanwhile)
{
    const long boss = addFirstSupervisor();
    const long bob = addUser("bob", Level::Supervisor);
    const std::string storeDir = store;
    testsupport::Child b([&](testsupport::Child& self) {
        resetSecurityState();
        ds_SetPath(storeDir, "", "", 0, 1, 1);
        const long area = ds_AppNumberFromName(Area);
        if (!completeLogin(area, bob, 0)) return 99;
        SupervisorChange change(area);
        if (!change.allowed() || !ds_PutAccessValue(area, boss, Kind::UserLevel, Level::Operator)) return 98;
        self.send('h');
        // Commits once station A waits in the store's line behind it (or
        // when told to, should A not wait at all).
        OsLockFile line;
        if (line.open(ds_Access().lockPath()) != 0) return 97;
        char told = 0;
        while (!line.othersHold(LineBase + 1, LinePlaces - 1, true) && !self.receive(told, std::chrono::milliseconds(0)))
            std::this_thread::yield();
        change.commit();
        const int committed = ERRORCODE();
        if (told == 0) self.receive(told);   // the test's word, read before the end
        return committed;
    });
    ASSERT_EQ(b.receive(), 'h');
    const std::string rights = "Access|Ok" + std::string(30, '|');
    runtime.START([&] { ds_SetAccess(rights, "NeverMetBefore", app); });
    user.run();
    b.send('c');
    EXPECT_EQ(b.wait(), 0);
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_EQ(user.message().text, "Your access to this part of the program has been restricted.");
    user.answer(Button::OK);
    user.run();
    EXPECT_FALSE(user.hasWindow("Set User Access"));
    EXPECT_EQ(storeImage().find("NEVERMETBEFORE"), std::string::npos) << "no name written";
    EXPECT_EQ(ds_GetAccessValue(app, boss, Kind::UserLevel), Level::Operator);
}

// A user group added through the library (ds_InsertUserEx with group -1,
// any surname) is the same record the group form makes: it opens in Browse
// User Groups' form, its name changes there, and its name is taken for
// another group whichever way that one is added.
TEST_F(UserWindows, AGroupAddedThroughTheLibraryOpensInTheGroupForm)
{
    addFirstSupervisor();
    ASSERT_EQ(ds_InsertUserEx("Clerks", "Back Office", "", app, 1, 0, Level::Operator, -1), 0);
    openBrowse();
    user.window(browseTitle()).press("?Button6");
    const std::string groupsTitle = "Browse User Groups - " + ds_AppNameFromNumber(app);
    auto groups = user.window(groupsTitle);
    ASSERT_EQ(groups.rows("?List"), std::vector<std::string>{"Clerks|Operator"});
    groups.pickRow("?List", 1);
    groups.press("?Change");
    ASSERT_FALSE(user.messageWaiting()) << user.message().caption << ": " << user.message().text;
    auto form = user.window(formTitle());
    EXPECT_EQ(form.read("?OPE:FIRSTNAME"), "Clerks");
    form.type("?OPE:FIRSTNAME", "Tellers");
    form.press("?OK");
    EXPECT_FALSE(user.hasWindow(formTitle()));
    EXPECT_EQ(groups.rows("?List"), std::vector<std::string>{"Tellers|Operator"});
    groups.press("?Close");
    user.window(browseTitle()).press("?Close");
    EXPECT_EQ(ds_InsertUserEx("Tellers", "Front Desk", "", app, 1, 0, Level::Operator, -1), err::DuplicateKey);
    std::vector<UserRowEx> rows;
    ds_UsersEx(app, rows);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows.back().surname, " Tellers") << "a blank and the group's name";
}

TEST_F(UserWindows, DeletingInOneAreaKeepsAnotherAreasLastSupervisor)
{
    addFirstSupervisor();
    const long payrollChief = addUser("chief", Level::Operator);
    const long payroll = ds_AppNumberFromName("PAYROLL | Main");
    ASSERT_TRUE(ds_PutAccessValue(payroll, payrollChief, Kind::UserLevel, Level::Supervisor));
    openBrowse();
    auto browse = user.window(browseTitle());
    browse.pickRow("?List", rowOf("chief"));
    browse.press("?Delete");
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_EQ(user.message().text.substr(0, 36), "You cannot delete the last superviso");
    user.answer(Button::OK);
    user.run();
    EXPECT_NE(rowOf("chief"), 0);
    browse.press("?Close");
    EXPECT_EQ(ds_GetAccessValue(payroll, payrollChief, Kind::UserLevel), Level::Supervisor);
}

TEST_F(UserWindows, FirstStartAddsTheFirstSupervisorWithoutASession)
{
    EXPECT_TRUE(firstStart());
    start([this] { return ds_operatorform(app, Request::Insert); });
    auto form = user.window(formTitle());
    EXPECT_FALSE(form.enabled("?level"));   // fixed at Supervisor
    form.type("?OPE:FIRSTNAME", "First");
    form.type("?OPE:SURNAME", "Admin");
    form.type("?Login", "admin");
    form.press("?OK");
    EXPECT_EQ(response, Response::Completed);
    const long number = stored("admin").NUMBER();
    EXPECT_EQ(ds_GetAccessValue(app, number, Kind::UserLevel), Level::Supervisor);
    EXPECT_TRUE(mustChangePassword(stored("admin")));
    EXPECT_FALSE(firstStart());
    EXPECT_FALSE(sessionOf(app));
}

TEST_F(UserWindows, GroupsAreMaintainedFromTheUserBrowse)
{
    addFirstSupervisor();
    openBrowse();
    user.window(browseTitle()).press("?Button6");
    const std::string groupsTitle = "Browse User Groups - " + ds_AppNameFromNumber(app);
    ASSERT_TRUE(user.hasWindow(groupsTitle));
    user.window(groupsTitle).press("?Insert");
    auto form = user.window(formTitle());
    form.type("?OPE:FIRSTNAME", "Clerks");
    form.press("?OK");
    EXPECT_EQ(user.window(groupsTitle).rows("?List"), std::vector<std::string>{"Clerks|Operator"});
    user.window(groupsTitle).press("?Close");
    EXPECT_EQ(rows().size(), 1u);   // groups are not users
    std::vector<UserRow> list;
    ds_Users(list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.back().login, "UGP" + list.back().surname);
    user.window(browseTitle()).press("?Close");
}

TEST_F(UserWindows, PagedListScrollsAndLocates)
{
    addFirstSupervisor();
    for (char c = 'a'; c <= 't'; ++c) addUser(std::string("user_") + c, Level::Operator, 1, 0, std::string("S") + c);
    openBrowse();
    auto browse = user.window(browseTitle());
    const int shown = int(rows().size());
    ASSERT_LT(shown, 21);
    EXPECT_EQ(rows().front().substr(0, 14), "Bea Boss|boss|");
    browse.scroll("?List", Event::ScrollBottom);
    EXPECT_EQ(rows().back().substr(0, 9), "First St|");
    EXPECT_EQ(int(rows().size()), shown);
    browse.scroll("?List", Event::ScrollTop);
    EXPECT_EQ(rows().front().substr(0, 14), "Bea Boss|boss|");
    browse.scroll("?List", Event::PageDown);
    EXPECT_NE(rows().front().substr(0, 14), "Bea Boss|boss|");
    browse.scroll("?List", Event::ScrollTop);
    browse.typeChar('S');   // to the first surname at or after "S"
    EXPECT_EQ(rows().front().substr(0, 16), "First Sa|user_a|");
    EXPECT_EQ(browse.window().CHOICE(browse.feq("?List")), 1);
    browse.typeChar('s');   // the same letter again: one line down
    EXPECT_EQ(browse.window().CHOICE(browse.feq("?List")), 2);
    browse.press("?Close");
}

// Each window's logo opens the About window, and the window goes on after
// it closes: nothing answered, nothing changed.
TEST_F(UserWindows, TheLogoOfEveryWindowOpensAbout)
{
    addFirstSupervisor();
    const std::string area = " - " + ds_AppNameFromNumber(app);
    struct Case {
        const char* title;   // the area's name follows where the window adds it
        bool withArea;
        std::function<int(long)> open;
        const char* close;
    };
    const Case cases[] = {
        {"Browse Users", true, [](long a) { return ds_operatorbrowse(a); }, "?Close"},
        {"Update Users", true, [](long a) { return ds_operatorform(a, Request::Insert); }, "?Cancel"},
        {"Browse User Groups", true, [](long a) { return ds_BrowseUserGroups(a); }, "?Close"},
        {"Update Users", true, [](long a) { return ds_usergroupform(a, Request::Insert); }, "?Cancel"},
        {"List of Users", false, [](long a) { return ds_PickOperator(a); }, "?Cancel"},
    };
    for (const Case& c : cases) {
        const std::string title = c.title + (c.withArea ? area : "");
        SCOPED_TRACE(title);
        response = -1;
        start([&] { return c.open(app); });
        ASSERT_TRUE(user.hasWindow(title)) << ::testing::PrintToString(user.titles());
        user.window(title).press("?About");
        ASSERT_TRUE(user.hasWindow("About Gardix")) << ::testing::PrintToString(user.titles());
        user.window("About Gardix").press("?Ok");
        EXPECT_FALSE(user.hasWindow("About Gardix"));
        ASSERT_TRUE(user.hasWindow(title));
        EXPECT_EQ(response, -1) << "the window is still open";
        user.window(title).press(c.close);
        EXPECT_FALSE(user.hasWindow(title));
        EXPECT_EQ(response, Response::Cancelled);
    }
}

TEST_F(UserWindows, PickerMakesTheChosenUserSupervisorAndAnEmptyListWritesNothing)
{
    addFirstSupervisor();
    const long clerk = addUser("clerk", Level::NoAccess, 0, 0, "Clerk");
    start([this] { return ds_PickOperator(app); });
    auto picker = user.window("List of Users");
    picker.pickRow("?List", 2);   // Boss, then Clerk
    picker.press("?Select");
    EXPECT_EQ(response, Response::Completed);
    EXPECT_EQ(ds_GetAccessValue(app, clerk, Kind::UserLevel), Level::Supervisor);
}

}  // namespace
}  // namespace security_test
