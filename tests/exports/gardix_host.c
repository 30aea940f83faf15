/* A host program in plain C that uses libgardix.so as another program's
 * developer would: loaded by path at run time, its members found by name.
 * It links only the C library (and libdl); gardix.h gives each member's
 * type, so the header is checked as C too.
 *
 *   gardix_host LIBRARY STORE AREA calls PASSWORD NEW-PASSWORD STATION
 *       the members without a window, the login with its password given,
 *       and the login window with no display; exits 0 when every check held
 *       (each failed check is printed). STATION is the store maker, run as
 *       another station that changes a user's level. Ends with a wrong
 *       password for the Supervisor, which the caller finds counted in the
 *       store.
 *   gardix_host LIBRARY STORE AREA window
 *       ds_login on the display: prints "logged in APP level LEVEL" and
 *       exits 0 when it returned the area's number for a Supervisor.
 *   gardix_host LIBRARY STORE AREA windows PASSWORD NEW-PASSWORD
 *       logged in with the password given, the windows in turn on the
 *       display, each line printed before its window opens ("message",
 *       "password change", "access editor", "monitor", "forced change"),
 *       with what they left printed after them; from the access editor on
 *       each window's native id is printed as it is styled ("native ID");
 *       exits 0 when every check held.
 *   gardix_host LIBRARY DIRECTORY upgrade-abort
 *       a history in DIRECTORY that does not open: its stop box is shown on
 *       the display, and once the user chose Abort the host goes on; prints
 *       "went on" then.
 *   gardix_host LIBRARY DIRECTORY upgrade-history | upgrade-no-display |
 *               upgrade
 *       the upgrade entries on the files the store maker made in DIRECTORY
 *       (its "structures" and "items"), the history in DIRECTORY/history:
 *       the items' first declaration registered; then the second, and the
 *       upgrade of data/ITEMS.DAT and of data/NEWITEMS.DAT (once
 *       OLDITEMS), without a display (which does nothing) and with one.
 *       Exits 0 when every check held.
 */
#include "gardix.h"

#include <ctype.h>
#include <dirent.h>
#include <dlfcn.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

static void* library;
static int failures;

static void* find(const char* name)
{
    void* found = dlsym(library, name);
    if (!found) {
        fprintf(stderr, "no member %s: %s\n", name, dlerror());
        exit(1);
    }
    return found;
}
/* The member of that name, with the type gardix.h declares. */
#define MEMBER(name) ((__typeof__(&name))find(#name))

#define CHECK_INT(what, got, expected)                                                               \
    do {                                                                                             \
        long got_ = (long)(got), expected_ = (long)(expected);                                       \
        if (got_ != expected_) {                                                                     \
            fprintf(stderr, "%s:%d: %s: %ld, expected %ld\n", __FILE__, __LINE__, what, got_, expected_); \
            ++failures;                                                                              \
        }                                                                                            \
    } while (0)
#define CHECK_TEXT(what, got, expected)                                                              \
    do {                                                                                             \
        const char* got_ = (got);                                                                    \
        if (strcmp(got_, expected) != 0) {                                                           \
            fprintf(stderr, "%s:%d: %s: \"%s\", expected \"%s\"\n", __FILE__, __LINE__, what, got_,    \
                    expected);                                                                       \
            ++failures;                                                                              \
        }                                                                                            \
    } while (0)

enum { Preset = 0x100, HiddenFailureRefuses = 0x8000, Quiet = 0x10000, AllAccess = 2147483647 };

/* Entries in a directory besides "." and "..". */
static int entries(const char* path)
{
    DIR* dir = opendir(path);
    if (!dir) return -1;
    int count = 0;
    for (struct dirent* e; (e = readdir(dir));)
        if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) ++count;
    closedir(dir);
    return count;
}

/* The operator number of a login, from the session's list of users. */
static int32_t numberOf(int32_t app, const char* login)
{
    unsigned char rows[8 * DS_USERSEX_ROW];
    ds_UserList list = {rows, 0, 8, 0};
    MEMBER(ds_UsersEx)(app, &list);
    for (int i = 0; i < list.count; ++i) {
        const unsigned char* row = rows + i * DS_USERSEX_ROW;
        if (strncmp((const char*)row + 80, login, strlen(login)) == 0 && row[80 + strlen(login)] == ' ') {
            int32_t number;
            memcpy(&number, row + 212, 4);
            return number;
        }
    }
    return 0;
}

/* The store maker run with ARGS (its own name first), as another station
 * or as a reader of the store: what it printed, in ANSWER; 0, or -100 when
 * it did not run to its end. */
static int runMaker(char* const args[], char* answer, size_t size)
{
    memset(answer, 0, size);
    int out[2];
    if (pipe(out) != 0) return -100;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        execv(args[0], args);
        _exit(127);
    }
    close(out[1]);
    size_t got = 0;
    for (ssize_t n; got < size - 1 && (n = read(out[0], answer + got, size - 1 - got)) > 0;) got += (size_t)n;
    close(out[0]);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || got == 0)
        return -100;
    return 0;
}

/* Another station: the store maker, run as the Supervisor ACTOR there, sets
 * LOGIN's level; ds_ChangeUser's result there, or -100 when it did not run. */
static int otherStationSets(const char* maker, const char* store, const char* area, const char* actor,
                            const char* login, int level)
{
    char levelText[16], answer[32];
    snprintf(levelText, sizeof levelText, "%d", level);
    char* const args[] = {(char*)maker, (char*)"set-level", (char*)store, (char*)area, (char*)actor,
                          (char*)login, levelText, NULL};
    return runMaker(args, answer, sizeof answer) == 0 ? atoi(answer) : -100;
}

/* The users another program sees running on the store, one a line, as
 * the store maker prints them (ended by "end"); "" when it did not run. */
static void runningSeen(const char* maker, const char* store, char* seen, size_t size)
{
    char* const args[] = {(char*)maker, (char*)"running", (char*)store, NULL};
    if (runMaker(args, seen, size) != 0) seen[0] = 0;
}

/* A digest of every record of the store's users, rights, names and
 * counters, read by the store maker; "" when it could not be read. */
static void storeImage(const char* maker, const char* store, char* image, size_t size)
{
    char* const args[] = {(char*)maker, (char*)"image", (char*)store, NULL};
    if (runMaker(args, image, size) != 0) image[0] = 0;
}

/* Rights that rest on the store, with the boss logged in (app) beside the
 * clerk, an Operator: a user's group is none or a user group, and a session
 * whose Supervisor another station demoted changes nothing more. Ends with
 * the boss a Supervisor again. */
static void rightsFromTheStore(const char* station, const char* store, const char* area, int32_t app,
                               const char* password)
{
    const int32_t boss = numberOf(app, "boss"), clerk = numberOf(app, "clerk");
    const int32_t noGroups[] = {-1, boss, clerk, 31999};   /* -1 would make a group of him */
    for (size_t i = 0; i < sizeof noGroups / sizeof noGroups[0]; ++i) {
        CHECK_INT("the last Supervisor's group that is none",
                  MEMBER(ds_ChangeUser)("Bea", "Boss", "boss", app, 0, 3, noGroups[i]), DS_UNKNOWN_USER_GROUP);
        CHECK_INT("a user's group that is none",
                  MEMBER(ds_ChangeUser)("Carl", "Clerk", "clerk", app, 0, 2, noGroups[i]), DS_UNKNOWN_USER_GROUP);
    }
    CHECK_INT("a new user's group that is none", MEMBER(ds_InsertUserEx)("Dan", "Doe", "dan", app, 0, 0, 2, clerk),
              DS_UNKNOWN_USER_GROUP);
    unsigned char rows[8 * DS_USERS_ROW];
    ds_UserList list = {rows, 0, 8, 0};
    MEMBER(ds_Users)(&list);
    CHECK_INT("users after the refused groups", list.count, 2);
    for (int i = 0; i < list.count; ++i) {
        int32_t group;
        memcpy(&group, rows + i * DS_USERS_ROW + 52, 4);
        CHECK_INT("a user's group after the refused groups", group, 0);
    }
    /* Still a user who logs in; his password in other letters, without option 0x20. */
    char shouted[64];
    snprintf(shouted, sizeof shouted, "%s", password);
    for (char* c = shouted; *c; ++c) *c = (char)toupper((unsigned char)*c);
    CHECK_INT("the boss logs in again, his password in capitals",
              MEMBER(ds_LoginText)(area, "boss", shouted, Preset | HiddenFailureRefuses | Quiet), app);

    /* Station B's Supervisor Bob sets the boss to No Access. */
    CHECK_INT("a second Supervisor", MEMBER(ds_InsertUserEx)("Bob", "Second", "bob", app, 1, 0, 3, 0), 0);
    const int32_t bob = numberOf(app, "bob");
    CHECK_INT("station B demotes the boss", otherStationSets(station, store, area, "bob", "boss", 0), 0);
    CHECK_INT("the demoted session's level, as at login", MEMBER(ds_CurrentLevel)(app), 3);
    CHECK_INT("the demoted session promotes", MEMBER(ds_ChangeUser)("Carl", "Clerk", "clerk", app, 0, 3, 0),
              DS_NOT_ALLOWED);
    CHECK_INT("the demoted session demotes Bob", MEMBER(ds_ChangeUser)("Bob", "Second", "bob", app, 0, 0, 0),
              DS_NOT_ALLOWED);
    CHECK_INT("the demoted session restores himself", MEMBER(ds_ChangeUser)("Bea", "Boss", "boss", app, 0, 3, 0),
              DS_NOT_ALLOWED);
    CHECK_INT("the demoted session adds", MEMBER(ds_InsertUserEx)("Dan", "Doe", "dan", app, 0, 0, 3, 0),
              DS_NOT_ALLOWED);
    CHECK_INT("the demoted session deletes", MEMBER(ds_DeleteUser)("clerk", app), DS_NOT_ALLOWED);
    CHECK_INT("the demoted session draws a number", MEMBER(DS_GETNEWOPENUMBER)(), 0);
    /* Refused changes write nothing at all: not even the name of a procedure
     * key the store has not met, nor its number from the counter. */
    char before[128], after[128];
    storeImage(station, store, before, sizeof before);
    MEMBER(ds_SetAccessEx)("NeverMetBefore", app, clerk, AllAccess);
    MEMBER(ds_SetAccessEx)("AssetDisposal", app, clerk, AllAccess);
    MEMBER(ds_SetSuperUser)("clerk");
    storeImage(station, store, after, sizeof after);
    CHECK_INT("the store was read", before[0] != 0, 1);
    CHECK_TEXT("the store after the demoted session's changes", after, before);
    CHECK_INT("the clerk's procedure after the demoted session",
              MEMBER(ds_GetAccessEx)("AssetDisposal", app, clerk), 1);
    CHECK_INT("the clerk's level after the demoted session", MEMBER(ds_GetAccessEx)("LEVEL", app, clerk), 2);
    CHECK_INT("Bob's level after the demoted session", MEMBER(ds_GetAccessEx)("LEVEL", app, bob), 3);
    CHECK_INT("the boss's stored level", MEMBER(ds_GetAccessEx)("LEVEL", app, boss), 0);

    CHECK_INT("station B makes the boss Supervisor again", otherStationSets(station, store, area, "bob", "boss", 3), 0);
}

static void withoutDisplay(void)
{
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("QT_QPA_PLATFORM");
}

static void beforeSetUp(const char* area)
{
    const char* dataHome = getenv("XDG_DATA_HOME");
    const int before = dataHome ? entries(dataHome) : -1;
    CHECK_INT("version", MEMBER(ds_GardixVersion)(), 25);
    CHECK_INT("users before set-up", MEMBER(ds_CountUsers)(area), 0);
    CHECK_INT("level before set-up", MEMBER(ds_CurrentLevel)(1), 0);
    CHECK_TEXT("login before set-up", MEMBER(ds_CurrentLogin)(1), "");
    CHECK_INT("allowed before set-up", MEMBER(ds_Allowed)("AssetDisposal", 1, 0), 0);
    CHECK_INT("new number before set-up", MEMBER(DS_GETNEWOPENUMBER)(), 0);
    CHECK_INT("log-out before set-up", MEMBER(ds_Logout)(1), 1);
    CHECK_INT("insert before set-up", MEMBER(ds_InsertUserEx)("A", "B", "ab", 1, 0, 0, 2, 0), -1);
    CHECK_INT("login before set-up", MEMBER(ds_LoginText)(area, "boss", "x", Preset | Quiet), 0);
    CHECK_INT("login window before set-up", MEMBER(ds_login)(area), 0);
    CHECK_TEXT("users running before set-up", MEMBER(ds_CurrentlyLoggedIn)(0x8000, 0), "");
    MEMBER(ds_CreSec)();   /* makes no store before the directory is named */
    /* The language may be named first: it settles no directory. */
    MEMBER(ds_SetLanguage)("Gardix.Irf");
    MEMBER(ds_BuildKeys)("", 1);
    ds_UserList list = {0, 0, 0, 7};
    MEMBER(ds_Users)(&list);
    CHECK_INT("users listed before set-up", list.wanted, 0);
    if (dataHome) CHECK_INT("files made before set-up", entries(dataHome), before);
}

/* A member that should answer at once and did not: the host says so. */
static const char* waitingFor;
static void tooLong(int signal)
{
    (void)signal;
    static const char said[] = " did not return\n";
    if (write(2, waitingFor, strlen(waitingFor)) < 0 || write(2, said, sizeof said - 1) < 0) _exit(1);
    _exit(1);
}
static void answersAtOnce(const char* what)
{
    waitingFor = what;
    signal(SIGALRM, tooLong);
    alarm(60);
}
static void answered(void) { alarm(0); }

static void calls(const char* store, const char* area, const char* password, const char* newPassword,
                  const char* station)
{
    withoutDisplay();
    beforeSetUp(area);

    MEMBER(ds_SetPath)(store, "", "", 0, 1, 1);
    /* The directory named, though the language came first: its one user. */
    if (MEMBER(ds_CountUsers)(area) != 1) {
        fprintf(stderr, "ds_SetPath did not set up the store it named\n");
        exit(1);
    }
    CHECK_INT("login window without a display", MEMBER(ds_login)(area), 0);
    /* Nor does any other window open: each member returns at once. */
    answersAtOnce("the windows without a display");
    MEMBER(ds_GarDixMessage)("AccessRestricted");
    MEMBER(ds_changepassword)(1);
    MEMBER(ds_SetDefaultFont)("", 1, 0, 1, 0, 1, 0, 1);
    CHECK_TEXT("the monitor without a display", MEMBER(ds_CurrentlyLoggedIn)(0, 1), "");
    answered();

    /* No window to see: the login is tried with the password given. */
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const int32_t options = Preset | HiddenFailureRefuses | Quiet;
    const int32_t app = MEMBER(ds_LoginText)(area, "boss", password, options);
    if (app == 0) {
        fprintf(stderr, "the Supervisor's login was refused\n");
        exit(1);
    }
    CHECK_INT("level", MEMBER(ds_CurrentLevel)(app), 3);
    CHECK_TEXT("login", MEMBER(ds_CurrentLogin)(app), "boss");
    CHECK_INT("a Supervisor may", MEMBER(ds_Allowed)("AssetDisposal", app, 0), AllAccess);
    CHECK_INT("a Supervisors' procedure", MEMBER(ds_Allowed)("AssetDisposal", app, 1), AllAccess);
    CHECK_INT("own level", MEMBER(ds_GetAccessEx)("LEVEL", app, 0), 3);

    CHECK_INT("insert as the Supervisor", MEMBER(ds_InsertUserEx)("Carl", "Clerk", "clerk", app, 0, 0, 2, 0), 0);
    CHECK_INT("users", MEMBER(ds_CountUsers)(area), 2);
    const int32_t clerk = numberOf(app, "clerk");
    MEMBER(ds_SetAccessEx)("AssetDisposal", app, clerk, 1);
    CHECK_INT("the clerk's procedure", MEMBER(ds_GetAccessEx)("AssetDisposal", app, clerk), 1);
    CHECK_INT("the clerk's level", MEMBER(ds_GetAccessEx)("LEVEL", app, clerk), 2);

    /* The users running: this program's, which another program sees too. */
    char seen[256];
    CHECK_TEXT("users running", MEMBER(ds_CurrentlyLoggedIn)(0x8000, 0), "Bea Boss");
    unsigned char names[2 * DS_LOGGEDIN_ROW];
    memset(names, 'x', sizeof names);
    ds_UserList running = {names, 1, 2, 0};   /* the caller's row goes: the list is emptied */
    CHECK_TEXT("users running, listed", MEMBER(ds_CurrentlyLoggedInEx)(&running), "Bea Boss");
    CHECK_INT("rows of the users running", running.count, 1);
    CHECK_INT("users running wanted", running.wanted, 1);
    CHECK_INT("the running user's row, blank-padded",
              memcmp(names, "Bea Boss ", 9) == 0 && names[DS_LOGGEDIN_ROW - 1] == ' ' &&
                  names[DS_LOGGEDIN_ROW] == 'x',
              1);
    runningSeen(station, store, seen, sizeof seen);
    CHECK_TEXT("another program sees the user running", seen, "Bea Boss\nend\n");

    CHECK_INT("password change, wrong old", MEMBER(ds_ChangePasswordEx)("wrong", newPassword, newPassword, app, 1), 1);
    CHECK_INT("password change", MEMBER(ds_ChangePasswordEx)(password, newPassword, newPassword, app, 1), 0);

    CHECK_INT("log-out", MEMBER(ds_Logout)(app), 0);
    CHECK_INT("log-out again", MEMBER(ds_Logout)(app), 1);
    CHECK_INT("level after log-out", MEMBER(ds_CurrentLevel)(app), 0);
    CHECK_TEXT("users running after the log-out", MEMBER(ds_CurrentlyLoggedIn)(0x8000, 0), "");
    CHECK_TEXT("users running listed after the log-out", MEMBER(ds_CurrentlyLoggedInEx)(&running), "");
    CHECK_INT("rows after the log-out", running.count, 0);
    runningSeen(station, store, seen, sizeof seen);
    CHECK_TEXT("another program after the log-out", seen, "end\n");

    /* Without a session nothing is done, whatever number is passed. */
    CHECK_INT("insert without a session", MEMBER(ds_InsertUserEx)("Dan", "Doe", "dan", app, 0, 0, 3, 0), -1);
    CHECK_INT("users", MEMBER(ds_CountUsers)(area), 2);
    CHECK_INT("allowed without a session", MEMBER(ds_Allowed)("AssetDisposal", app, 0), 0);
    CHECK_INT("another's value without a session", MEMBER(ds_GetAccessEx)("AssetDisposal", app, clerk), 0);
    CHECK_INT("another's level without a session", MEMBER(ds_GetAccessEx)("LEVEL", app, clerk), 0);
    CHECK_INT("new number without a Supervisor", MEMBER(DS_GETNEWOPENUMBER)(), 0);
    /* No session: no password could open a screen lock, so none is shown. */
    answersAtOnce("ds_LockScreen without a session");
    MEMBER(ds_LockScreen)(app);
    answered();
    answersAtOnce("the forced password change, the access editor and the monitor without a session");
    MEMBER(ds_ForcePasswordChange)(app);
    MEMBER(ds_SetAccess)("Access|Ok", "HostWindow", app);
    CHECK_TEXT("the monitor without a session", MEMBER(ds_CurrentlyLoggedIn)(0, 1), "");
    answered();

    /* The old password no longer opens; the new one does. */
    CHECK_INT("login, old password", MEMBER(ds_LoginText)(area, "boss", password, options), 0);
    CHECK_INT("login, new password", MEMBER(ds_LoginText)(area, "boss", newPassword, options), app);
    rightsFromTheStore(station, store, area, app, newPassword);
    CHECK_INT("log-out", MEMBER(ds_Logout)(app), 0);
    /* Last: a failure the caller finds counted in the store. */
    CHECK_INT("login, wrong password", MEMBER(ds_LoginText)(area, "boss", "wrong", options), 0);
}

static int window(const char* store, const char* area)
{
    MEMBER(ds_SetPath)(store, "", "", 0, 1, 1);
    const int32_t app = MEMBER(ds_login)(area);
    const int32_t level = MEMBER(ds_CurrentLevel)(app);
    printf("logged in %d level %d\n", (int)app, (int)level);
    fflush(stdout);
    return app != 0 && level == 3 ? 0 : 1;
}

/* Each window the library opens, counted by its type; whether each came
 * with its widget. */
struct Styled {
    int windows, withWidget, byType[5];
};
static void styleWindow(void* context, void* window, int32_t windowType)
{
    struct Styled* styled = context;
    ++styled->windows;
    if (window) ++styled->withWidget;
    if (windowType >= 0 && windowType < 5) ++styled->byType[windowType];
}
/* The form for a host that is no Qt program: the window's native id is
 * printed ("native ID", decimal), for the driver of the display to find
 * the window by it. */
static void styleWindowEx(void* context, void* window, uint32_t nativeWindow, int32_t windowType)
{
    styleWindow(context, window, windowType);
    printf("native %lu\n", (unsigned long)nativeWindow);
    fflush(stdout);
}

/* Says what comes next, so the driver of the display knows. */
static void next(const char* what)
{
    printf("%s\n", what);
    fflush(stdout);
}

static int windows(const char* store, const char* area, const char* password, const char* newPassword)
{
    struct Styled styled = {0, 0, {0}};
    MEMBER(ds_GarDixVestique)(styleWindow, &styled);
    MEMBER(ds_SetPath)(store, "", "", 0, 1, 1);
    const int32_t options = Preset | HiddenFailureRefuses | Quiet;
    const int32_t app = MEMBER(ds_LoginText)(area, "boss", password, options);
    if (app == 0) {
        fprintf(stderr, "the Supervisor's login was refused\n");
        return 1;
    }
    /* Each window the library opens is styled through the call back (a
     * message box is not one of its windows). */
    int before = styled.withWidget;
#define STYLED(what, count)                                                        \
    do {                                                                           \
        CHECK_INT(what " styled with its widget", styled.withWidget - before, count); \
        before = styled.withWidget;                                                \
    } while (0)
    next("message");
    MEMBER(ds_GarDixMessage)("AccessRestricted");
    STYLED("the message", 0);
    next("password change");
    MEMBER(ds_changepassword)(app);
    STYLED("the password change", 1);
    CHECK_INT("the password chosen in the window opens", MEMBER(ds_LoginText)(area, "boss", newPassword, options), app);
    CHECK_INT("the old password no longer opens", MEMBER(ds_LoginText)(area, "boss", password, options), 0);
    CHECK_INT("logged in again", MEMBER(ds_LoginText)(area, "boss", newPassword, options), app);
    /* From here on the styling with the windows' native ids replaces the
     * first form. */
    MEMBER(ds_GarDixVestiqueEx)(styleWindowEx, &styled);
    before = styled.withWidget;
    next("access editor");
    MEMBER(ds_SetAccess)("Access|Ok", "HostWindow", app);
    STYLED("the access editor", 1);
    next("monitor");
    const char* shown = MEMBER(ds_CurrentlyLoggedIn)(0, 1);
    STYLED("the monitor", 1);
    CHECK_TEXT("the monitor's users", shown, "Bea Boss");
    next("forced change");
    MEMBER(ds_ForcePasswordChange)(app);
    STYLED("the notice and the change it led to", 2);
    CHECK_INT("the cancelled change kept the password", MEMBER(ds_LoginText)(area, "boss", newPassword, options), app);
    CHECK_INT("windows other than browses and forms", styled.byType[4], styled.windows);
    next("done");
    return failures == 0 ? 0 : 1;
}

/* --- the upgrade entries --- */

static unsigned char* readAll(const char* path, int32_t* length)
{
    FILE* in = fopen(path, "rb");
    if (!in) {
        fprintf(stderr, "cannot read %s\n", path);
        exit(1);
    }
    unsigned char* bytes = malloc(1 << 16);
    *length = (int32_t)fread(bytes, 1, 1 << 16, in);
    fclose(in);
    return bytes;
}

/* A data file of the directory: the name under data/, the declaration
 * from the structure file the store maker wrote. */
static ds_File dataFile(const char* directory, const char* name, const char* structure, char* path, size_t size)
{
    char from[4096];
    snprintf(path, size, "%s/data/%s", directory, name);
    snprintf(from, sizeof from, "%s/%s", directory, structure);
    ds_File file = {path, NULL, 0};
    file.structure = readAll(from, &file.length);
    return file;
}

/* The bytes of the first items declaration, as gardix.h gives them. */
static const unsigned char workedExample[] = {
    0x31, 0x51, 0x6C, 0x6E, 0x00, 0x00, 0x14, 0x01, 0x00, 0x1E, 0x00, 0x00, 0x00,
    0x01, 0x04, 0x00, 0x00, 0x00, 0x00, 0x49, 0x54, 0x4D, 0x3A, 0x42, 0x59, 0x5F, 0x43, 0x4F,
    0x44, 0x45, 0x00, 0x01, 0x00, 0x00, 0x00,
    0x16, 0x00, 0x1E, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x26, 0x00, 0x00, 0x00,
    0x12, 0x02, 0x0A, 0x49, 0x54, 0x4D, 0x3A, 0x43, 0x4F, 0x44, 0x45, 0x00,
    0x12, 0x02, 0x14, 0x49, 0x54, 0x4D, 0x3A, 0x4E, 0x41, 0x4D, 0x45, 0x00,
};

static int upgrades(const char* directory, const char* step)
{
    if (strcmp(step, "upgrade-abort") == 0) {
        MEMBER(ds_SetUPGPath)(directory, 0);
        next("went on");
        return 0;
    }
    char history[4096], items[4096], newItems[4096], multi[4096], expected[4096];
    snprintf(history, sizeof history, "%s/history", directory);
    const ds_File first = dataFile(directory, "ITEMS.DAT", "items0.str", items, sizeof items);
    const ds_File second = dataFile(directory, "ITEMS.DAT", "items1.str", items, sizeof items);
    const ds_File taken = dataFile(directory, "NEWITEMS.DAT", "items1.str", newItems, sizeof newItems);
    const ds_File tps = dataFile(directory, "MULTI.TPS", "multi.str", multi, sizeof multi);
    CHECK_INT("the worked example is the first declaration",
              first.length == (int32_t)sizeof workedExample && memcmp(first.structure, workedExample, sizeof workedExample) == 0,
              1);
    MEMBER(ds_AddDriver)("Qln", "Qln");
    MEMBER(ds_AddDriver)("Tps", "Tps");

    if (strcmp(step, "upgrade-no-display") == 0) {
        withoutDisplay();
        answersAtOnce("the upgrade entries without a display");
        MEMBER(ds_SetUPGPath)(history, 0);
        MEMBER(ds_UsingFile)(&second, 1, "Items", "ITM");
        MEMBER(ds_UpgradeFile)(&second);
        MEMBER(ds_UpgradeFileEx)(&second, 1);
        CHECK_TEXT("an example without a display", MEMBER(ds_MakeTPE)(&tps), "");
        CHECK_INT("the network copy without a display", MEMBER(ds_UpgradeLocalMachine)("tarvel", "Win.ini"), 0);
        answered();
        return failures == 0 ? 0 : 1;
    }

    /* No window to see: the upgrade's wait window comes and goes. */
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    MEMBER(ds_SetUPGPath)(history, 0);
    if (strcmp(step, "upgrade-history") == 0) {
        MEMBER(ds_UsingFile)(&first, 0, "Items", "ITM");
        return failures == 0 ? 0 : 1;
    }
    MEMBER(ds_SetOption)("Backup", "0");
    MEMBER(ds_AlternateFileName)("NEWITEMS.DAT", "OLDITEMS");
    MEMBER(ds_UsingFile)(&second, 1, "Items", "ITM");
    MEMBER(ds_UpgradeFile)(&second);
    MEMBER(ds_UpgradeFileEx)(&taken, 0);

    snprintf(expected, sizeof expected, "%s/data/multi.tpe", directory);
    CHECK_TEXT("the repair example", MEMBER(ds_MakeTPE)(&tps), expected);
    struct stat made;
    CHECK_INT("the repair example was made", stat(expected, &made), 0);
    CHECK_TEXT("no example of a file of another driver", MEMBER(ds_MakeTPE)(&second), "2");
    const ds_File damaged = {items, workedExample, 20};
    CHECK_TEXT("no example of a damaged declaration", MEMBER(ds_MakeTPE)(&damaged), "");
    const ds_File unnamed = {"", workedExample, (int32_t)sizeof workedExample};
    CHECK_TEXT("no example of a file without a name", MEMBER(ds_MakeTPE)(&unnamed), "");
    CHECK_TEXT("the program's name", MEMBER(ds_AppName)(), "exports_gardix_host");
    CHECK_INT("no network copy named", MEMBER(ds_UpgradeLocalMachine)("tarvel", "Win.ini"), 0);
    return failures == 0 ? 0 : 1;
}

int main(int argc, char** argv)
{
    if (argc < 4 || (argc < 5 && strncmp(argv[3], "upgrade", 7) != 0)) {
        fprintf(stderr,
                "usage: %s LIBRARY STORE AREA calls PASSWORD NEW-PASSWORD STATION | window | windows PASSWORD "
                "NEW-PASSWORD\n       %s LIBRARY DIRECTORY upgrade-history | upgrade-no-display | upgrade\n",
                argv[0], argv[0]);
        return 2;
    }
    library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    if (strncmp(argv[3], "upgrade", 7) == 0) return upgrades(argv[2], argv[3]);
    if (strcmp(argv[4], "window") == 0) return window(argv[2], argv[3]);
    if (strcmp(argv[4], "windows") == 0 && argc == 7) return windows(argv[2], argv[3], argv[5], argv[6]);
    if (strcmp(argv[4], "calls") == 0 && argc == 8) {
        calls(argv[2], argv[3], argv[5], argv[6], argv[7]);
        return failures == 0 ? 0 : 1;
    }
    return 2;
}
