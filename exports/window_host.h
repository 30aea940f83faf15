// Where the members that open a window run: on a logical thread of the
// runtime. A program on the runtime calls them on one of its own threads;
// for a host without the runtime (a C program, a Qt program of its own) the
// library makes a runtime on the Qt display back end the first time a window
// is wanted, and runs the member on a logical thread of it until it returns.
#pragma once

#include <cstdint>
#include <functional>

namespace platform {
class Window;
}

namespace gardix {

// Runs body on a logical thread and returns true once it has ended; false,
// without running it, when there is no display to open a window on or the
// call comes from a thread that cannot show one (another thread than the
// host's Qt application's, or outside the threads of a runtime that is not
// the library's). An exception of body is caught and answers false.
bool runOnLogicalThread(const std::function<void()>& body);

// Whether a Qt application could be made here without aborting: a platform
// that needs no display (offscreen, minimal), an X display that answers, or
// a Wayland session's socket.
bool displayAvailable();

// The widget that shows an open window on the library's Qt display (a
// QWidget*); null on any other display or before the window has one.
void* widgetOf(const platform::Window& window);

// The native id of the top-level window that shows an open window, as any
// client of the display can use it: on X11 its X window id; 0 on another
// display (offscreen, Wayland) or where the window has no widget.
std::uint32_t nativeWindowOf(const platform::Window& window);

}  // namespace gardix
