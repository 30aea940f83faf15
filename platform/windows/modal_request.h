// Waiting for a request the back end answers later (a message box, the font
// dialog): it is put up, the asking logical thread waits for the answer
// while the others run, and the thread's top window takes no input
// meanwhile. The request comes down again however the wait ends.
#pragma once

#include "platform/windows/display.h"
#include "platform/windows/threads.h"
#include "platform/windows/window.h"

namespace platform {

template <class Request>
void waitForAnswer(Runtime& rt, Request& request, void (Display::*show)(Request&), void (Display::*hide)(Request&))
{
    Display& display = rt.display();
    request.thread = rt.running();
    Window* top = rt.topWindow(request.thread);
    struct Shown {
        Display& display;
        Request& request;
        Window* top;
        void (Display::*hide)(Request&);
        ~Shown()
        {
            (display.*hide)(request);
            if (top && top->isOpen()) top->holdInput(false);
        }
    } shown{display, request, top, hide};
    if (top) top->holdInput(true);
    (display.*show)(request);
    rt.waitUntil([&request] { return request.answered; });
}

}  // namespace platform
