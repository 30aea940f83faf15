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
 */
#include "gardix.h"

#include <ctype.h>
#include <dirent.h>
#include <dlfcn.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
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

    CHECK_INT("password change, wrong old", MEMBER(ds_ChangePasswordEx)("wrong", newPassword, newPassword, app, 1), 1);
    CHECK_INT("password change", MEMBER(ds_ChangePasswordEx)(password, newPassword, newPassword, app, 1), 0);

    CHECK_INT("log-out", MEMBER(ds_Logout)(app), 0);
    CHECK_INT("log-out again", MEMBER(ds_Logout)(app), 1);
    CHECK_INT("level after log-out", MEMBER(ds_CurrentLevel)(app), 0);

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

int main(int argc, char** argv)
{
    if (argc < 5) {
        fprintf(stderr, "usage: %s LIBRARY STORE AREA calls PASSWORD NEW-PASSWORD STATION | window\n", argv[0]);
        return 2;
    }
    library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    if (strcmp(argv[4], "window") == 0) return window(argv[2], argv[3]);
    if (strcmp(argv[4], "calls") == 0 && argc == 8) {
        calls(argv[2], argv[3], argv[5], argv[6], argv[7]);
        return failures == 0 ? 0 : 1;
    }
    return 2;
}
