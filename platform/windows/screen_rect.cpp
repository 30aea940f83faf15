// Where a control is on the screen.
#include "platform/windows/display.h"
#include "platform/windows/threads.h"
#include "platform/windows/window.h"

namespace platform {

Rect Display::controlScreenRect(const Window& w, const Control& c) const
{
    return {w.data().at.x + c.d.at.x, w.data().at.y + c.d.at.y, c.d.at.width, c.d.at.height};
}

Rect screenRect(const Window& w, int feq)
{
    const Control* c = w.control(feq);
    if (!c) return {};
    static NullDisplay none;
    Runtime* rt = Runtime::current();
    const Display& display = rt ? rt->display() : static_cast<const Display&>(none);
    return display.controlScreenRect(w, *c);
}

}  // namespace platform
