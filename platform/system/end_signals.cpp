// The end signals through a pipe (see end_signals.h).
#include "platform/system/end_signals.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <iostream>
#include <unistd.h>

namespace platform {

namespace {

int writeEnd = -1;

// Only what is safe in a handler: one write, errno kept. A full pipe
// already holds a signal to end by.
void onEndSignal(int signal)
{
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    (void)!::write(writeEnd, &number, 1);
    errno = saved;
}

}  // namespace

int catchEndSignals()
{
    static int readEnd = -1;
    if (readEnd < 0) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
        readEnd = fds[0];
        writeEnd = fds[1];
    }
    struct sigaction action {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : EndSignals) ::sigaction(signal, &action, nullptr);
    return readEnd;
}

int takeEndSignal(int fd)
{
    unsigned char number = 0;
    return ::read(fd, &number, 1) == 1 ? number : 0;
}

int releaseEndSignals(int fd)
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int signal : EndSignals) ::sigaction(signal, &action, nullptr);
    return takeEndSignal(fd);
}

void endBySignal(int signal)
{
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
    std::_Exit(128 + signal);   // not reached: the default action ends the process
}

}  // namespace platform
