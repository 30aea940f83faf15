// The signals that ask the program to end (SIGTERM, and SIGHUP when its
// terminal goes), taken between the logical threads instead of wherever
// the process stands.
//
// By default either signal ends the process at once, in the middle of a
// commit as readily as anywhere. Caught (catchEndSignals), its handler only
// writes the signal's number into a pipe whose reading end the display's
// event loop watches. There, between the logical threads, where every
// commit has run to its end, the caller ends what the program holds (the
// stores' end, platform/files/store_exit.h) and endBySignal() raises the
// signal again with its default action: the process ends as it would have
// without the catch, killed by that signal (a shell's status 128 + its
// number), the same whether it was busy or idle.
//
//   signal --handler--> pipe --event loop: takeEndSignal()--> the program's
//   end --endBySignal()--> the default action, the process ends
#pragma once

#include <csignal>

namespace platform {

// The signals caught.
inline constexpr int EndSignals[] = {SIGTERM, SIGHUP};

// Catches the end signals (until releaseEndSignals); the descriptor to
// watch for reading, the same every time, -1 when the pipe could not be
// made (nothing caught).
int catchEndSignals();
// The signal waiting on the descriptor, 0 when none.
int takeEndSignal(int fd);
// Once nothing watches the descriptor any more (the event loop has
// returned): the signals end the process by their default action again, at
// once; returns one caught meanwhile and not yet taken (0: none), for the
// caller to end by as the event loop would have.
int releaseEndSignals(int fd);
// Flushes what is buffered and ends the process by `signal`'s default action.
[[noreturn]] void endBySignal(int signal);

}  // namespace platform
