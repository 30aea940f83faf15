// Where a control is on the screen.
#include "platform/windows/display.h"
#include "platform/windows/threads.h"
#include "platform/windows/window.h"

namespace platform {

// Adds the window's origin to the control's offset and keeps its size: a window at (100,50) with a
// control at (10,20), 80x14, gives (110,70,80,14).
Rect Display::controlScreenRect(const Window& w, const Control& c) const
{
    return {w.data().at.x + c.d.at.x, w.data().at.y + c.d.at.y, c.d.at.width, c.d.at.height};
}

Rect Display::clientScreenRect(const Window& w) const { return w.data().at; }

namespace {

const Display& runningDisplay()
{
    // Answers when no Runtime is in use.
    static NullDisplay none;
    Runtime* rt = Runtime::current();
    return rt ? rt->display() : static_cast<const Display&>(none);
}

}  // namespace

Rect screenRect(const Window& w, int feq)
{
    const Control* c = w.control(feq);
    // An unknown feq gives an empty Rect.
    return c ? runningDisplay().controlScreenRect(w, *c) : Rect{};
}

Rect clientScreenRect(const Window& w) { return runningDisplay().clientScreenRect(w); }

}  // namespace platform
