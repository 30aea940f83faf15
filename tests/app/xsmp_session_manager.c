/* A desktop session manager for tests: the smallest XSMP manager that ends
 * a session the way a desktop's does, so that a test can watch what a
 * program makes of it. It listens on a local ICE socket only, takes every
 * client that connects from this machine, and tells on standard output, a
 * line each, what the clients say; it acts on commands read a line each
 * from standard input.
 *
 *   xsmp_session_manager
 *
 * First line out:  SESSION_MANAGER=<the network ids to give a client>
 * Then, as they come:
 *   registered                     a client registered (it is sent the save
 *                                  a new client gets: local, no shutdown)
 *   save-yourself-done <kind> <0|1>  a client's answer to a save (kind:
 *                                  local, or shutdown), 1 when it succeeded
 *   interact-request               a client asked to interact with the user:
 *                                  it is granted at once (interact-granted)
 *   interact-done <0|1>            a client's interaction ended, 1 when it
 *                                  cancels the shutdown: the clients are then
 *                                  told the shutdown is cancelled
 *                                  (shutdown-cancelled)
 *   closed                         a client closed its connection
 * Commands:
 *   shutdown <none|errors|any>     every client is asked to save for a
 *                                  shutdown with that interaction style
 *   die                            every client is told to die
 *   quit                           the manager ends
 *
 * Standard input at its end ends the manager too.
 */
#include <X11/ICE/ICElib.h>
#include <X11/ICE/ICEutil.h>
#include <X11/SM/SMlib.h>

#include <errno.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#define MAX_CLIENTS 8

struct client {
    SmsConn sms;
    IceConn ice;
    const char *saving; /* the kind of the save it was asked for; NULL when none */
};

static struct client clients[MAX_CLIENTS];
static int client_count;
/* Every open ICE connection, registered as a client or not yet. */
static IceConn conns[MAX_CLIENTS];
static int conn_count;
static int next_id = 1;

static void say(const char *line)
{
    printf("%s\n", line);
    fflush(stdout);
}

static struct client *client_of(SmsConn sms)
{
    for (int i = 0; i < client_count; ++i)
        if (clients[i].sms == sms) return &clients[i];
    return NULL;
}

static void forget(IceConn ice)
{
    for (int i = 0; i < client_count; ++i)
        if (clients[i].ice == ice) {
            clients[i] = clients[--client_count];
            break;
        }
    for (int i = 0; i < conn_count; ++i)
        if (conns[i] == ice) {
            conns[i] = conns[--conn_count];
            break;
        }
}

/* Only clients on this machine: the manager listens on a local socket, and
 * a connection from anywhere else is refused. */
static Bool local_only(char *host_name) { return host_name != NULL && strncmp(host_name, "local/", 6) == 0; }

static void save_yourself(SmsConn sms, const char *kind, Bool shutdown, int style)
{
    struct client *c = client_of(sms);
    if (c) c->saving = kind;
    SmsSaveYourself(sms, shutdown ? SmSaveBoth : SmSaveLocal, shutdown, style, False);
}

static Status register_client(SmsConn sms, SmPointer data, char *previous_id)
{
    (void)data;
    (void)previous_id;
    char *id = SmsGenerateClientID(sms);
    if (!id) {
        /* No address to build one from: a made-up id of the right form. */
        id = malloc(64);
        if (!id) return 0;
        snprintf(id, 64, "1%s%013d%010d%04d", "17f000001", 0, (int)getpid(), next_id++);
    }
    SmsRegisterClientReply(sms, id);
    free(id);
    say("registered");
    /* What a manager sends a new client, so that its state is saved once. */
    save_yourself(sms, "local", False, SmInteractStyleNone);
    return 1;
}

static void interact_request(SmsConn sms, SmPointer data, int dialog_type)
{
    (void)data;
    (void)dialog_type;
    say("interact-request");
    SmsInteract(sms);
    say("interact-granted");
}

static void interact_done(SmsConn sms, SmPointer data, Bool cancel_shutdown)
{
    (void)sms;
    (void)data;
    say(cancel_shutdown ? "interact-done 1" : "interact-done 0");
    if (!cancel_shutdown) return;
    for (int i = 0; i < client_count; ++i) SmsShutdownCancelled(clients[i].sms);
    say("shutdown-cancelled");
}

static void save_yourself_request(SmsConn sms, SmPointer data, int type, Bool shutdown, int style, Bool fast,
                                  Bool global)
{
    (void)data;
    (void)type;
    (void)shutdown;
    (void)style;
    (void)fast;
    (void)global;
    /* A client that asks to save itself is told to, locally. */
    save_yourself(sms, "local", False, SmInteractStyleNone);
}

static void phase2_request(SmsConn sms, SmPointer data)
{
    (void)data;
    SmsSaveYourselfPhase2(sms);
}

static void save_yourself_done(SmsConn sms, SmPointer data, Bool success)
{
    (void)data;
    struct client *c = client_of(sms);
    char line[64];
    snprintf(line, sizeof line, "save-yourself-done %s %d", c && c->saving ? c->saving : "unasked", success ? 1 : 0);
    if (c) c->saving = NULL;
    say(line);
    SmsSaveComplete(sms);
}

static void close_connection(SmsConn sms, SmPointer data, int count, char **reasons)
{
    (void)data;
    struct client *c = client_of(sms);
    IceConn ice = c ? c->ice : SmsGetIceConnection(sms);
    SmFreeReasons(count, reasons);
    forget(ice);
    SmsCleanUp(sms);
    IceSetShutdownNegotiation(ice, False);
    IceCloseConnection(ice);
    say("closed");
}

static void set_properties(SmsConn sms, SmPointer data, int count, SmProp **props)
{
    (void)sms;
    (void)data;
    for (int i = 0; i < count; ++i) SmFreeProperty(props[i]);
    free(props);
}

static void delete_properties(SmsConn sms, SmPointer data, int count, char **names)
{
    (void)sms;
    (void)data;
    for (int i = 0; i < count; ++i) free(names[i]);
    free(names);
}

static void get_properties(SmsConn sms, SmPointer data)
{
    (void)data;
    SmsReturnProperties(sms, 0, NULL);
}

static Status new_client(SmsConn sms, SmPointer data, unsigned long *mask, SmsCallbacks *cb, char **failure)
{
    (void)data;
    if (client_count == MAX_CLIENTS) {
        *failure = strdup("too many clients");
        return 0;
    }
    clients[client_count++] = (struct client){sms, SmsGetIceConnection(sms), NULL};
    memset(cb, 0, sizeof *cb);
    cb->register_client.callback = register_client;
    cb->interact_request.callback = interact_request;
    cb->interact_done.callback = interact_done;
    cb->save_yourself_request.callback = save_yourself_request;
    cb->save_yourself_phase2_request.callback = phase2_request;
    cb->save_yourself_done.callback = save_yourself_done;
    cb->close_connection.callback = close_connection;
    cb->set_properties.callback = set_properties;
    cb->delete_properties.callback = delete_properties;
    cb->get_properties.callback = get_properties;
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
            SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask |
            SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask |
            SmsGetPropertiesProcMask;
    return 1;
}

/* A connection that broke (the client ended without closing it). */
static void connection_lost(IceConn ice)
{
    for (int i = 0; i < client_count; ++i)
        if (clients[i].ice == ice) {
            SmsCleanUp(clients[i].sms);
            break;
        }
    forget(ice);
    IceSetShutdownNegotiation(ice, False);
    IceCloseConnection(ice);
    say("closed");
}

static int command(const char *line)
{
    int style = -1;
    if (strcmp(line, "shutdown none") == 0) style = SmInteractStyleNone;
    else if (strcmp(line, "shutdown errors") == 0) style = SmInteractStyleErrors;
    else if (strcmp(line, "shutdown any") == 0) style = SmInteractStyleAny;
    if (style >= 0) {
        for (int i = 0; i < client_count; ++i) save_yourself(clients[i].sms, "shutdown", True, style);
    } else if (strcmp(line, "die") == 0) {
        for (int i = 0; i < client_count; ++i) SmsDie(clients[i].sms);
    } else if (strcmp(line, "quit") == 0) {
        return 0;
    } else {
        fprintf(stderr, "xsmp_session_manager: unknown command \"%s\"\n", line);
    }
    for (int i = 0; i < client_count; ++i) IceFlush(clients[i].ice);
    return 1;
}

int main(void)
{
    char error[256] = "";
    if (!SmsInitialize("tarvel-tests", "1.0", new_client, NULL, local_only, sizeof error, error)) {
        fprintf(stderr, "xsmp_session_manager: %s\n", error);
        return 1;
    }
    int listen_count = 0;
    IceListenObj *listening = NULL;
    if (!IceListenForConnections(&listen_count, &listening, sizeof error, error)) {
        fprintf(stderr, "xsmp_session_manager: cannot listen: %s\n", error);
        return 1;
    }
    /* Only the local socket is named to clients; any other transport
     * refuses whoever connects (local_only). */
    IceListenObj local[8];
    int locals = 0;
    for (int i = 0; i < listen_count; ++i) {
        IceSetHostBasedAuthProc(listening[i], local_only);
        char *id = IceGetListenConnectionString(listening[i]);
        if (id && strncmp(id, "local/", 6) == 0 && locals < 8) local[locals++] = listening[i];
        free(id);
    }
    if (locals == 0) {
        fprintf(stderr, "xsmp_session_manager: no local socket to listen on\n");
        return 1;
    }
    char *ids = IceComposeNetworkIdList(locals, local);
    printf("SESSION_MANAGER=%s\n", ids);
    fflush(stdout);
    free(ids);

    char line[256];
    size_t used = 0;
    for (;;) {
        struct pollfd fds[1 + 8 + MAX_CLIENTS];
        int n = 0;
        fds[n++] = (struct pollfd){STDIN_FILENO, POLLIN, 0};
        for (int i = 0; i < listen_count; ++i) fds[n++] = (struct pollfd){IceGetListenConnectionNumber(listening[i]), POLLIN, 0};
        const int first_conn = n;
        IceConn polled[MAX_CLIENTS];
        const int conns_polled = conn_count;
        for (int i = 0; i < conn_count; ++i) {
            polled[i] = conns[i];
            fds[n++] = (struct pollfd){IceConnectionNumber(conns[i]), POLLIN, 0};
        }
        if (poll(fds, (nfds_t)n, -1) < 0) {
            if (errno == EINTR) continue;
            perror("xsmp_session_manager: poll");
            return 1;
        }
        if (fds[0].revents) {
            const ssize_t got = read(STDIN_FILENO, line + used, sizeof line - 1 - used);
            if (got <= 0) return 0;
            used += (size_t)got;
            line[used] = '\0';
            char *end;
            while ((end = strchr(line, '\n')) != NULL) {
                *end = '\0';
                if (!command(line)) return 0;
                used -= (size_t)(end + 1 - line);
                memmove(line, end + 1, used + 1);
            }
            if (used == sizeof line - 1) used = 0; /* a line too long to be a command */
        }
        for (int i = 0; i < listen_count; ++i) {
            if (!fds[1 + i].revents) continue;
            IceAcceptStatus accepted;
            IceConn ice = IceAcceptConnection(listening[i], &accepted);
            if (!ice) continue;
            IceConnectStatus status;
            while ((status = IceConnectionStatus(ice)) == IceConnectPending)
                if (IceProcessMessages(ice, NULL, NULL) == IceProcessMessagesIOError) break;
            if (status != IceConnectAccepted || conn_count == MAX_CLIENTS) IceCloseConnection(ice);
            else conns[conn_count++] = ice;
        }
        for (int i = 0; i < conns_polled; ++i) {
            if (!fds[first_conn + i].revents) continue;
            IceConn ice = polled[i];
            int open = 0;
            for (int k = 0; k < conn_count; ++k) open |= conns[k] == ice;
            if (!open) continue; /* closed while an earlier one was handled */
            if (IceProcessMessages(ice, NULL, NULL) == IceProcessMessagesIOError) connection_lost(ice);
        }
    }
}
