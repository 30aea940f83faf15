/*
 * Keeps one process-wide table of (window handle, message, action) rows under one mutex, and
 * decides for each message a back end reports whether to post an event to the window and whether
 * the back end still handles it. HookWindow and UnhookWindow add and remove rows. hookMessage
 * looks the message up, records the window and the help control for HookLastWindow and
 * HookLastParam, and posts only after the lock is released. A set of every message ever hooked
 * lets a message no window hooked return at once.
 */
#include "platform/windows/message_hook.h"

#include "platform/windows/event.h"
#include "platform/windows/window.h"

#include "platform/windows/keycodes.h"

#include <array>
#include <mutex>
#include <set>
#include <vector>

namespace platform {

namespace {

struct Row {
    int window;
    long message, action;
};

struct HookTables {
    std::mutex lock;
    std::vector<Row> rows;          // in order of window handle
    std::set<long> messages;        // every message ever hooked; only grows
    bool helpOnly = false;
    int lastWindow = 0;
    long lastParam = 0;
};

HookTables& tables()
{
    static HookTables t;
    return t;
}

// Only close, mouse move, timer and the listed button messages map to an event: a press becomes
// Accepted and a release MouseUp.
int mappedEvent(long message)
{
    switch (message) {
    case Msg::Close: return Event::CloseWindow;
    case Msg::MouseMove: case Msg::NcMouseMove: return Event::MouseMove;
    case Msg::Timer: return Event::Timer;
    case Msg::LeftDown: case Msg::RightDown: case Msg::MiddleDown: case 0xA1: case 0xA4: case 0xA7: return Event::Accepted;
    case Msg::LeftUp: case Msg::RightUp: case Msg::MiddleUp: case 0xA2: case 0xA5: case 0xA8: return Event::MouseUp;
    default: return 0;   // unmapped messages post nothing
    }
}

// A row already held for this window and message has its action replaced. A new row goes after
// every row with the same or a lower handle, which keeps rows sorted by handle and in arrival
// order within a window.
void enter(HookTables& t, int window, long message, long action)
{
    for (Row& r : t.rows)
        if (r.window == window && r.message == message) {
            r.action = action;
            return;
        }
    auto at = t.rows.begin();
    while (at != t.rows.end() && at->window <= window) ++at;
    t.rows.insert(at, Row{window, message, action});
    t.messages.insert(message);
}

}  // namespace

long mouseMessage(int event, int keycode)
{
    const int button = keyBase(keycode);
    // Right picks index 1, center index 2 and anything else the left message, so MouseDown with
    // MouseRight gives RightDown.
    const int which = button == Key::MouseRight ? 1 : button == Key::MouseCenter ? 2 : 0;
    switch (event) {
    case Event::MouseMove: return Msg::MouseMove;
    case Event::MouseDown: return std::array{Msg::LeftDown, Msg::RightDown, Msg::MiddleDown}[which];
    case Event::MouseUp: return std::array{Msg::LeftUp, Msg::RightUp, Msg::MiddleUp}[which];
    default: return 0;
    }
}

void HookWindow(Window& w, long first, bool restore, long last, bool single, bool passAndPost, long action)
{
    if (restore) {
        if (single && passAndPost) UnhookWindow(w);
        return;
    }
    const long to = single ? first : last;
    const long act = passAndPost ? 6 : action;
    HookTables& t = tables();
    std::lock_guard guard(t.lock);
    bool hooked = false;
    // For example, first 0x200 and last 0x202 on an unhooked window enter only 0x200; once the
    // window is hooked, the same call enters all three.
    for (const Row& r : t.rows) hooked = hooked || r.window == w.handle();
    if (!hooked) {
        enter(t, w.handle(), first, act);
        return;
    }
    for (long m = first; m <= to; ++m) enter(t, w.handle(), m, act);
}

void HookHelpOnly()
{
    std::lock_guard guard(tables().lock);
    tables().helpOnly = true;
}

int HookLastWindow()
{
    std::lock_guard guard(tables().lock);
    return tables().lastWindow;
}

long HookLastParam()
{
    std::lock_guard guard(tables().lock);
    return tables().lastParam;
}

void UnhookWindow(Window& w)
{
    HookTables& t = tables();
    std::lock_guard guard(t.lock);
    std::erase_if(t.rows, [&](const Row& r) { return r.window == w.handle(); });
}

bool hookMessage(Window& w, long message, int control, long wParam)
{
    long action = 0;
    {
        HookTables& t = tables();
        std::lock_guard guard(t.lock);
        if (t.helpOnly && message != Msg::Help) return true;
        // The end of the session is a close from here on.
        if (message == Msg::EndSession && wParam != 0) message = Msg::Close;
        // A message never hooked, or hooked only for other windows, returns true and the back end
        // handles it.
        if (!t.messages.count(message)) return true;
        const Row* found = nullptr;
        for (auto r = t.rows.rbegin(); r != t.rows.rend() && !found; ++r)
            if (r->window == w.handle() && r->message == message) found = &*r;
        if (!found) return true;
        action = found->action;
        t.lastWindow = w.handle();
        t.lastParam = message == Msg::Help ? control : 0;
    }
    // Posted straight to the window: what the hook posts is no message of
    // its own (a Timer posted is not another tick for the hook).
    if (action & 8) {
        if (const int event = mappedEvent(message)) w.POST(event);
    } else if (action & 4) {
        w.POST(HelpEvent, control);
    }
    // The result is bit 2 alone. Action 6 posts HelpEvent and passes the message on; action 8
    // posts the mapped event and reports the message answered.
    return (action & 2) != 0;
}

}  // namespace platform
