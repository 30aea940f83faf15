// The exported functions' entry points on the runtime: called with C strings
// and 32-bit integers, answering from the security code the fixture set up.
// (gardix_host.c meets libgardix.so itself as a plain C program does.)
#include "tests/security/security_fixture.h"

#include "exports/gardix.h"

#include "security/audit.h"
#include "security/login_windows.h"
#include "security/passwords.h"
#include "security/security_open.h"
#include "security/texts.h"

#include "data/owner_passwords_refused.h"
#include "data/program_halt.h"

#include "platform/files/keyed_file.h"
#include "platform/values/errors.h"

#include "tests/support/watched_pipe.h"

#include <dlfcn.h>

#include <cstdint>
#include <cstring>

namespace security_test {
namespace {

// Every member the library exports.
const char* const Members[] = {
    "ds_CurrentLogin", "ds_CurrentLevel", "ds_CurrentName", "ds_CurrentOperatorNumber",
    "ds_CurrentLastPasswordChange", "ds_CurrentUserGroup", "ds_CurrentWorkGroup", "ds_CurrentWorkGroupEx",
    "ds_GetWorkGroup", "ds_GetWorkGroupEx", "ds_Users", "ds_UsersEx", "ds_InsertUser", "ds_InsertUserEx",
    "ds_ChangeUser", "ds_DeleteUser", "ds_InsertFirstUser", "ds_CountUsers", "ds_NumUsers", "ds_SetSuperUser",
    "ds_Crypt", "ds_login", "ds_LoginOpt", "ds_Logout", "ds_Run", "ds_LockScreen", "ds_ChangeLoginEx",
    "ds_ChangeLogin", "ds_Security", "ds_CreSec", "ds_GarDixMessage", "ds_SetDefaultFont", "ds_GarDixVestique",
    "ds_GarDixVestiqueEx", "ds_changepassword", "ds_ForcePasswordChange", "ds_SetAccess", "ds_CurrentlyLoggedIn",
    "ds_CurrentlyLoggedInEx",
    "ds_UsingFile", "ds_SetUPGPath", "ds_AddDriver", "ds_AlternateFileName", "ds_SetOption", "ds_AppName",
    "ds_UpgradeLocalMachine", "ds_UpgradeFile", "ds_UpgradeFileEx", "ds_MakeTPE"};

struct Library : SecurityFixture {
    // The entry point, linked into this test.
#define MEMBER(name) (&::name)

    static std::string field(const unsigned char* row, int offset, int width)
    {
        return std::string(reinterpret_cast<const char*>(row) + offset, width);
    }
    static long longAt(const unsigned char* row, int offset)
    {
        int32_t v = 0;
        std::memcpy(&v, row + offset, 4);
        return v;
    }
};

TEST_F(Library, ExportsEveryMemberByItsName)
{
    // The library beside the runtime this test links: its own copy, which
    // clashes with nothing here.
    void* handle = dlopen(GARDIX_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    for (const char* name : Members) {
        void* found = dlsym(handle, name);
        ASSERT_NE(found, nullptr) << name;
        Dl_info where{};
        ASSERT_NE(dladdr(found, &where), 0) << name;
        EXPECT_NE(std::string(where.dli_fname).find("libgardix.so"), std::string::npos)
            << name << " is the library's own, not the program's";
    }
    dlclose(handle);
}

TEST_F(Library, BeforeSetUpEveryMemberAnswersNothing)
{
    addFirstSupervisor();
    security::resetSecurityState();   // a new run that has not named its directory
    EXPECT_EQ(ds_CountUsers(Area), 0);
    EXPECT_EQ(ds_CurrentLevel(app), 0);
    EXPECT_EQ(ds_Logout(app), 1);
    EXPECT_EQ(ds_InsertUserEx("A", "B", "ab", app, 0, 0, 2, 0), security::NotAllowed);
    EXPECT_STREQ(ds_Crypt("x"), "");
    EXPECT_EQ(ds_LoginText(Area, "boss", "boss", security::LoginOption::Preset), 0);
    EXPECT_FALSE(user.hasWindow("User Login"));
    EXPECT_EQ(security::securityDirectory(), "") << "no member named a directory of its own";
}

TEST_F(Library, QueriesAnswerForTheSessionAndNothingWithoutOne)
{
    auto level = MEMBER(ds_CurrentLevel);
    auto login = MEMBER(ds_CurrentLogin);
    auto name = MEMBER(ds_CurrentName);
    auto crypt = MEMBER(ds_Crypt);
    EXPECT_EQ(level(app), 0);
    EXPECT_STREQ(login(app), "");
    addFirstSupervisor();
    EXPECT_EQ(level(app), 3);
    EXPECT_STREQ(login(app), "boss");
    EXPECT_STREQ(name(app), "Bea Boss");
    const std::string once = crypt("Ledger 2027");
    EXPECT_NE(once, "Ledger 2027");
    EXPECT_EQ(once.size(), 256u) << "a 256-character text";
    EXPECT_EQ(CLIP(std::string(crypt(once.c_str()))), "Ledger 2027") << "scrambling twice gives the text back";
}

TEST_F(Library, UsersAppendsFixedRowsToTheCallersList)
{
    addFirstSupervisor();
    addUser("clerk", security::Level::Operator);
    auto users = MEMBER(ds_Users);
    unsigned char rows[3 * DS_USERS_ROW];
    std::memset(rows, 'x', sizeof rows);
    ds_UserList list{rows, 1, 3, 0};   // one row of the caller's already
    users(&list);
    EXPECT_EQ(list.wanted, 2);
    ASSERT_EQ(list.count, 3);
    EXPECT_EQ(field(rows, 0, 4), "xxxx") << "the caller's row stays";
    const unsigned char* boss = rows + DS_USERS_ROW;
    EXPECT_EQ(field(boss, 0, 20), "Bea                 ");
    EXPECT_EQ(field(boss, 20, 20), "Boss                ");
    EXPECT_EQ(field(boss, 40, 12), "boss        ");
    EXPECT_EQ(longAt(boss, 52), 0);
    EXPECT_EQ(field(rows + 2 * DS_USERS_ROW, 40, 12), "clerk       ");

    ds_UserList small{rows, 0, 1, 0};
    users(&small);
    EXPECT_EQ(small.count, 1) << "never past the list's end";
    EXPECT_EQ(small.wanted, 2) << "and the caller learns how many there were";

    auto usersEx = MEMBER(ds_UsersEx);
    std::vector<unsigned char> wide(2 * DS_USERSEX_ROW);
    ds_UserList ex{wide.data(), 0, 2, 0};
    usersEx(app, &ex);
    ASSERT_EQ(ex.count, 2);
    EXPECT_EQ(field(wide.data(), 80, 4), "boss");
    EXPECT_GT(longAt(wide.data(), 212), 0) << "the operator number";
    EXPECT_EQ(field(wide.data(), 236, 2), "0 ");
}

TEST_F(Library, LoginOpensTheLoginWindowAndGivesTheAreasNumber)
{
    const long boss = addFirstSupervisor();
    ASSERT_EQ(security::setPassword(boss, "secret1"), 0);
    security::ds_Logout(app);
    auto login = MEMBER(ds_login);
    auto level = MEMBER(ds_CurrentLevel);
    long result = -1;
    runtime.START([&] { result = login(Area); });
    user.run();
    ASSERT_TRUE(user.hasWindow("User Login"));
    auto w = user.window("User Login");
    w.type("?Login", "boss");
    w.type("?Password", "secret1");
    w.press("?Ok");
    EXPECT_FALSE(user.hasWindow("User Login"));
    EXPECT_EQ(result, app);
    EXPECT_EQ(level(app), 3);

    // Cancelled: refused, no session.
    MEMBER(ds_Logout)(app);
    runtime.START([&] { result = login(Area); });
    user.run();
    ASSERT_TRUE(user.hasWindow("User Login"));
    user.window("User Login").press("?Cancel");
    if (user.messageWaiting()) {
        user.answer(Button::OK);
        user.run();
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(level(app), 0);
}

TEST_F(Library, TheChangeOfUserAndTheScreenLockAreReachedThroughTheLibrary)
{
    const long boss = addFirstSupervisor();
    ASSERT_EQ(security::setPassword(boss, "secret1"), 0);
    const long clerk = addUser("clerk", security::Level::Operator);
    ASSERT_EQ(security::setPassword(clerk, "clerkpw"), 0);
    auto changeLogin = MEMBER(ds_ChangeLoginEx);
    auto current = MEMBER(ds_CurrentOperatorNumber);
    long r = -1;
    runtime.START([&] { r = changeLogin("clerk", "clerkpw", static_cast<int32_t>(app), 0, 0, 1, 0); });
    user.run();
    EXPECT_EQ(r, 0);
    EXPECT_EQ(current(app), clerk) << "the clerk took over the session";

    auto lock = MEMBER(ds_LockScreen);
    bool unlocked = false;
    runtime.START([&] {
        lock(static_cast<int32_t>(app));
        unlocked = true;
    });
    user.run();
    ASSERT_TRUE(user.hasWindow("User Screen Lock"));
    user.window("User Screen Lock").type("?Password", "clerkpw");
    user.window("User Screen Lock").press("?Ok");
    EXPECT_TRUE(unlocked);
    EXPECT_FALSE(user.hasWindow("User Screen Lock"));
}

TEST_F(Library, SecuritySwitchesTheAuditOfEveryCheckASupervisorsToo)
{
    addFirstSupervisor();
    auto security = MEMBER(ds_Security);
    security(app, 7);
    EXPECT_TRUE(security::procedureUseAuditing());
    EXPECT_EQ(security::ds_Allowed("AssetBrowse", app, 0), security::AllAccess);
    security(app, 8);
    EXPECT_FALSE(security::procedureUseAuditing());
    EXPECT_EQ(security::ds_Allowed("AssetBrowse", app, 0), security::AllAccess);

    security::SecurityUse use(security::ds_AuditLog());
    KeyedFile& log = security::ds_AuditLog();
    security::AuditRecord::View r(log.record(), log.buffer().memos);
    long used = 0;
    log.SET();
    for (log.NEXT(); ERRORCODE() == 0; log.NEXT()) {
        if (long(r.ACTION()) != security::Action::Used) continue;
        ++used;
        EXPECT_EQ(CLIP(r.DESCRIPTION().toText()), "AssetBrowse");
        EXPECT_GT(long(r.WINDOWNUMBER()), 0) << "the procedure key's own number";
    }
    EXPECT_EQ(used, 1) << "the check while the switch was on, and only that one";
}

TEST_F(Library, TheLastSupervisorIsKeptAndHandsOverThroughASecondOne)
{
    addFirstSupervisor();
    auto change = MEMBER(ds_ChangeUser);
    auto remove = MEMBER(ds_DeleteUser);
    addUser("idle", security::Level::NoAccess);
    EXPECT_EQ(remove("boss", app), 2);
    EXPECT_EQ(change("Bea", "Boss", "boss", app, 0, security::Level::NoAccess, 0), security::LastSupervisor);
    EXPECT_EQ(change("Bea", "Boss", "boss", app, 0, security::Level::Operator, 0), security::LastSupervisor);
    EXPECT_EQ(security::ds_GetAccessValue(app, numberOf("boss"), security::Kind::UserLevel), security::Level::Supervisor);
    const long heir = addUser("heir", security::Level::Supervisor);
    EXPECT_EQ(change("Bea", "Boss", "boss", app, 0, security::Level::Operator, 0), 0);
    // Stepped down, the boss changes no user any more; the heir, now the
    // last Supervisor, is kept by the rule, even from himself.
    EXPECT_EQ(remove("heir", app), security::NotAllowed);
    ASSERT_TRUE(security::completeLogin(app, heir, 0));
    EXPECT_EQ(remove("heir", app), 2);
}

// The access editor through the library: a Supervisor's toggle is stored at
// once; for an Operator's session nothing opens and nothing is said.
TEST_F(Library, TheAccessEditorOpensForASupervisorOnly)
{
    addFirstSupervisor();
    const long clerk = addUser("clerk", security::Level::Operator, 0);
    auto editor = MEMBER(ds_SetAccess);
    runtime.START([&] { editor("Access|Ok", "HostWindow", static_cast<int32_t>(app)); });
    user.run();
    ASSERT_TRUE(user.hasWindow("Set User Access"));
    auto w = user.window("Set User Access");
    ASSERT_EQ(w.rows("?List").size(), 1u) << "the clerk, an Operator of no group";
    w.pickRow("?List", 1);
    w.window().setProp(w.feq("?List"), Prop::Column, 2);
    w.key(Key::Space);
    w.press("?Ok");
    EXPECT_FALSE(user.hasWindow("Set User Access"));
    EXPECT_EQ(security::ds_GetAccessEx("HostWindow", app, clerk), 1) << "the right to use the window, stored";

    ASSERT_TRUE(security::completeLogin(app, clerk, 0));
    runtime.START([&] { editor("Access|Ok", "HostWindow", static_cast<int32_t>(app)); });
    user.run();
    EXPECT_FALSE(user.hasWindow("Set User Access"));
    EXPECT_FALSE(user.messageWaiting());
}

// The password change window through the library stores what the user
// confirms; the notice of a forced change opens nothing without a session.
TEST_F(Library, ThePasswordWindowsChangeOnlyTheSessionUsersPassword)
{
    const long boss = addFirstSupervisor();
    ASSERT_EQ(security::setPassword(boss, "secret1"), 0);
    runtime.START([&] { MEMBER(ds_changepassword)(static_cast<int32_t>(app)); });
    user.run();
    ASSERT_TRUE(user.hasWindow("Change User Password"));
    auto w = user.window("Change User Password");
    w.type("?OldPassword", "secret1");
    w.type("?NewPassword", "ledger22");
    w.type("?NewPasswordAgain", "ledger22");
    w.press("?Ok");
    EXPECT_FALSE(user.hasWindow("Change User Password"));
    EXPECT_TRUE(security::verifyPassword(stored("boss"), "ledger22"));

    EXPECT_EQ(MEMBER(ds_Logout)(static_cast<int32_t>(app)), 0);
    runtime.START([&] { MEMBER(ds_ForcePasswordChange)(static_cast<int32_t>(app)); });
    user.run();
    EXPECT_TRUE(user.titles().empty()) << "no window without a session";
    EXPECT_FALSE(user.messageWaiting());
}

// The look of the windows from the host: the font it gives, the font the
// user picks when it gives none (a cancelled dialog changes nothing), and
// its styling called for each window with the window's type.
TEST_F(Library, TheFontAndTheStylingReachTheWindows)
{
    MEMBER(ds_SetDefaultFont)("Liberation Serif", 0, 11, 0, 255, 0, 700, 0);
    EXPECT_EQ(security::defaultFont().typeface, "Liberation Serif");
    EXPECT_EQ(security::defaultFont().size, 11);
    auto choose = [&] {
        runtime.START([&] { MEMBER(ds_SetDefaultFont)("", 1, 0, 1, 0, 1, 0, 1); });
        user.run();
    };
    choose();
    ASSERT_TRUE(user.fontDialogWaiting());
    EXPECT_EQ(user.fontDialog().title, "Choose Font");
    EXPECT_EQ(user.fontDialog().name, "Liberation Serif") << "the dialog opens on the font set";
    user.cancelFont();
    EXPECT_EQ(security::defaultFont().size, 11);
    choose();
    user.pickFont("Liberation Sans", 9, 0, 400);
    EXPECT_EQ(security::defaultFont().typeface, "Liberation Sans");
    EXPECT_EQ(security::defaultFont().size, 9);

    struct Seen {
        std::vector<int> types;
        int widgets = 0;
    } seen;
    MEMBER(ds_GarDixVestique)(
        [](void* context, void* window, int32_t windowType) {
            auto* s = static_cast<Seen*>(context);
            s->types.push_back(windowType);
            if (window) ++s->widgets;
        },
        &seen);
    addFirstSupervisor();
    runtime.START([&] { MEMBER(ds_CurrentlyLoggedIn)(0, 1); });
    user.run();
    ASSERT_TRUE(user.hasWindow("System Monitor Window"));
    auto w = user.window("System Monitor Window");
    EXPECT_EQ(seen.types, std::vector<int>{4});
    EXPECT_EQ(seen.widgets, 0) << "a headless window has no widget";
    EXPECT_EQ(w.window().prop(w.feq("?Ok"), Prop::FontName), "Liberation Sans");
    w.press("?Ok");
    user.run();

    // The form for a host that is no Qt program replaces it, with the
    // window's native id: none for a window without a widget.
    struct SeenNative {
        std::vector<int> types;
        std::vector<std::uint32_t> ids;
    } native;
    MEMBER(ds_GarDixVestiqueEx)(
        [](void* context, void* window, std::uint32_t id, int32_t windowType) {
            auto* s = static_cast<SeenNative*>(context);
            s->types.push_back(windowType);
            s->ids.push_back(id);
            if (window) s->ids.push_back(99);
        },
        &native);
    runtime.START([&] { MEMBER(ds_CurrentlyLoggedIn)(0, 1); });
    user.run();
    ASSERT_TRUE(user.hasWindow("System Monitor Window"));
    EXPECT_EQ(native.types, std::vector<int>{4});
    EXPECT_EQ(native.ids, std::vector<std::uint32_t>{0}) << "a headless window has no widget, nor a native id";
    EXPECT_EQ(seen.types, std::vector<int>{4}) << "the earlier styling is replaced";
    user.window("System Monitor Window").press("?Ok");
    MEMBER(ds_GarDixVestiqueEx)(nullptr, nullptr);
    EXPECT_FALSE(security::styling()) << "the windows keep their own look";
    MEMBER(ds_GarDixVestique)(nullptr, nullptr);
    EXPECT_FALSE(security::styling());
}

// A message by its key, whatever its letters' case.
TEST_F(Library, AMessageIsShownByItsKey)
{
    runtime.START([&] { MEMBER(ds_GarDixMessage)("accessrestricted"); });
    user.run();
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_EQ(user.message().caption, "Security");
    EXPECT_EQ(user.message().text, "Your access to this part of the program has been restricted.");
    user.answer(Button::OK);
}

// The two members that name no area act for a Supervisor session whose user
// the store holds as that area's Supervisor now, in the areas they act in:
// a session demoted from another station neither hides a good one nor
// lends its rights. The boss is logged in to two areas; the first of them
// (by number, the order the sessions are kept in) or the second is the one
// demoted.
TEST_F(Library, TheMembersThatNameNoAreaJudgeTheAreasTheyActIn)
{
    using namespace security;
    const long boss = addFirstSupervisor();
    const long other = security::ds_AppNumberFromName("OTHER | Main");
    ASSERT_TRUE(ds_PutAccessValue(other, boss, Kind::UserLevel, Level::Supervisor));
    ASSERT_TRUE(completeLogin(other, boss, 0));
    const long first = std::min(app, other), second = std::max(app, other);
    auto userIn = [&](const std::string& login, std::vector<long> areas) {
        EXPECT_EQ(security::ds_InsertUserEx("First", login, login, areas.front(), 1, 0, Level::Operator, 0), 0);
        for (const long area : areas)
            EXPECT_TRUE(ds_PutAccessValue(area, numberOf(login), Kind::UserLevel, Level::Operator));
    };
    userIn("infirst", {first});
    userIn("insecond", {second});
    userIn("inboth", {first, second});
    auto superUser = [&](const std::string& login) { return long(stored(login).HOOK1()) == 1; };
    auto demoteIn = [&](long area) {   // another station's commit
        for (const long a : {first, second})
            ASSERT_TRUE(ds_PutAccessValue(a, boss, Kind::UserLevel, a == area ? Level::Operator : Level::Supervisor));
    };

    demoteIn(first);
    EXPECT_GT(MEMBER(DS_GETNEWOPENUMBER)(), 0) << "drawn for the second area's session";
    std::string before = storeImage();
    MEMBER(ds_SetSuperUser)("infirst");
    MEMBER(ds_SetSuperUser)("inboth");
    EXPECT_EQ(storeImage(), before) << "nothing marked in the area he lost";
    MEMBER(ds_SetSuperUser)("insecond");
    EXPECT_TRUE(superUser("insecond"));

    demoteIn(second);
    before = storeImage();
    MEMBER(ds_SetSuperUser)("inboth");
    EXPECT_EQ(storeImage(), before) << "the first area's session lends no rights in the second";
    MEMBER(ds_SetSuperUser)("infirst");
    EXPECT_TRUE(superUser("infirst"));
    EXPECT_FALSE(superUser("inboth"));

    demoteIn(0);
    MEMBER(ds_SetSuperUser)("inboth");
    EXPECT_TRUE(superUser("inboth")) << "a Supervisor of both areas";
}

// Loaded into a host, as the library's load sets it up: the security
// code's end only ends the member's call, and a table the owner passwords
// open no page of is told at whichever open meets it.
struct InAHost : Library {
    void SetUp() override
    {
        Library::SetUp();
        data::setProgramEndHandler([](int status) { throw ProgramEnded(status); }, data::ProgramEnd::EndsTheCall);
        data::refuseOwnerPasswordsAtEveryOpen();
    }
    void TearDown() override
    {
        platform::setOwnerRefusal(nullptr);
        platform::setEveryPageFailsText("");
        Library::TearDown();
    }
    // ds_login run as the host calls it, which must answer 0: the boxes it
    // showed (each answered with its first button).
    std::vector<platform::MessageRequest> boxesOfAFailedLogin()
    {
        long result = -1;
        std::vector<platform::MessageRequest> boxes;
        runtime.START([&] { result = MEMBER(ds_login)(Area); });
        user.run();
        while (user.messageWaiting() && boxes.size() < 5) {
            boxes.push_back(user.message());
            user.answer(user.message().buttonValues().front());
            user.run();
        }
        EXPECT_EQ(result, 0) << "the host's call answers its failure";
        return boxes;
    }
    // The same, which must show one box titled `caption`: the box's text, ""
    // otherwise.
    std::string onlyBoxOfALogin(const std::string& caption)
    {
        const std::vector<platform::MessageRequest> boxes = boxesOfAFailedLogin();
        std::string shown;
        for (const auto& b : boxes) shown += "[" + b.caption + ": " + b.text + "] ";
        if (boxes.size() != 1 || boxes[0].caption != caption) {
            ADD_FAILURE() << "not one box titled " << caption << ": " << shown;
            return {};
        }
        return boxes[0].text;
    }
};

// A store directory that does not exist: told with its path and what to do,
// once, in a box that does not say the host halts; the member answers 0 and
// the host goes on. Nothing is made there.
TEST_F(InAHost, AStoreDirectoryThatDoesNotExistIsToldWithItsPath)
{
    security::resetSecurityState();
    const std::string missing = scratch.path() + "/no/such/store";
    MEMBER(ds_SetPath)(missing.c_str(), "", "", 0, 1, 1);
    const std::string text = onlyBoxOfALogin("Security");
    EXPECT_NE(text.find("The directory of the security files, " + missing), std::string::npos) << text;
    EXPECT_NE(text.find("does not exist"), std::string::npos) << text;
    EXPECT_NE(text.find("passes to ds_SetPath"), std::string::npos) << "what to do: " << text;
    for (const char* never : {"Disk Error", "Halt", "halt", "end this application"})
        EXPECT_EQ(text.find(never), std::string::npos) << never << ": " << text;
    EXPECT_FALSE(std::filesystem::exists(scratch.path() + "/no"));
}

// A store made under other owner passwords than the host passes: the owner
// passwords' box says they come from the host (ds_SetOwner), not from
// Tarvel.ini, once; no box is titled "Halt"; the member answers 0.
TEST_F(InAHost, AStoreUnderOtherOwnerPasswordsIsToldAsTheHostsOwnerPasswords)
{
    addFirstSupervisor();
    security::resetSecurityState();
    MEMBER(ds_SetOwner)("Host#Own#1", "Host#Own#2");
    MEMBER(ds_SetPath)(store.c_str(), "", "", 0, 1, 1);
    const std::string text = onlyBoxOfALogin("Owner Passwords");
    EXPECT_NE(text.find("that this program gives the security library (ds_SetOwner) do not open"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("Tarvel.ini"), std::string::npos) << text;
}

// A named pipe put in place of one of the store's files by a writer of the
// share: the host's login is told what is there, by its path on disk, in a
// box that does not say the host halts; the member answers 0 and nothing
// waited on the pipe.
TEST_F(InAHost, ANamedPipeInPlaceOfAStoreFileIsToldAndWaitsOnNothing)
{
    addFirstSupervisor();
    security::resetSecurityState();
    const std::string users = store + "/DsGd2.Tps~ope";
    ASSERT_TRUE(std::filesystem::remove(users));
    testsupport::WatchedPipe pipe(users);
    ASSERT_TRUE(pipe.made());
    MEMBER(ds_SetPath)(store.c_str(), "", "", 0, 1, 1);
    const std::vector<platform::MessageRequest> boxes = boxesOfAFailedLogin();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0].caption, "File Access Error");
    EXPECT_NE(boxes[0].text.find("File (" + users + ") could not be opened.  Error: " + users +
                                 " is a named pipe, not a file: it is not opened (5)."),
              std::string::npos)
        << boxes[0].text;
    EXPECT_EQ(boxes.back().text, "Disk Error") << "the request is given up";
    for (const auto& b : boxes) EXPECT_NE(b.caption, "Halt") << b.text;
    EXPECT_FALSE(pipe.opened()) << "nothing opened the pipe";
}

}  // namespace
}  // namespace security_test
