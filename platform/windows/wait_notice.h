// A notice for a logical thread that waits for something outside the
// program (a backup that holds the site's files, backup_wait.h): shown over
// the thread's top window, changed while the wait goes on, and taken down
// when it ends. Unlike a message box it asks nothing: the thread does not
// wait for it, it keeps waiting in its own loop and looks at `cancelled`
// between rounds. Its one button, Cancel, gives the wait up.
//
// While the notice is up, the thread's top window takes no input (its
// thread is busy), as under a message box; it takes input again when the
// notice comes down.
#pragma once

#include <string>

namespace platform {

struct NoticeRequest {
    std::string title;
    std::string text;        // "|" breaks the line
    int thread = 0;          // the logical thread that waits
    bool cancelled = false;

    // The text with "|" turned into line breaks.
    std::string lines() const;
    // Called by the back end when the user presses Cancel (or closes it).
    void cancel();
};

// The scheduler's notice hook (backup_wait.h: setWaitNoticeHook): the
// running logical thread's notice, shown by the runtime's display. Installed
// while a Runtime exists.
void installWaitNotices();
void removeWaitNotices();

}  // namespace platform
