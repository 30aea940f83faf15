// The display back end: one abstract class that the headless back end (for
// tests) and the Qt back end (for people) both implement.
//
// The core (windows, controls, ACCEPT, threads) owns every piece of state;
// a back end only mirrors it on a screen and reports what the user does by
// calling the Window input functions (Window::input...). The core tells the
// back end what changed through the calls below, always on the GUI thread.
// An input function may tell the back end of a change at once (an accepted
// entry shows its formatted value), so a back end applies changes under a
// guard that keeps its own signals from being reported as input again. The
// program itself never runs inside a back end's callback: input only queues
// events, and the program runs when the back end calls Runtime::pump().
//
// Message boxes and popup menus are shown without blocking: the back end
// shows them and returns at once; when the user answers, it calls answer()
// on the request and wake(). The logical thread that asked waits meanwhile.
// A notice (wait_notice.h) is shown the same way, but asks nothing: the
// thread goes on waiting for what it waits for, and the notice's Cancel
// only sets its request's flag.
//
// Extension point: a control of type Custom carries a CustomControl whose
// kind() names a renderer the back end was given (a page view, say); the
// core treats it as any other control (number, position, hide, events).
#pragma once

#include "platform/windows/control.h"

#include <string>
#include <vector>

namespace platform {

class Window;
struct FontRequest;
struct MessageRequest;
struct NoticeRequest;
struct PopupRequest;

class Display {
public:
    virtual ~Display() = default;

    // START made logical thread `thread` while thread `starter` ran (0:
    // from outside every thread, as the back end or a test does): a back
    // end may give the new thread's first window what its starter had
    // (the keyboard, qt_keyboard_owner.cpp).
    virtual void threadStarted(int /*thread*/, int /*starter*/) {}

    virtual void windowOpened(Window& w) = 0;
    virtual void windowClosed(Window& w) = 0;
    // A property of the window itself changed (Text, Timer, position, ...).
    virtual void windowChanged(Window& w, Prop what) = 0;
    // A window of a logical thread takes no input while a window opened
    // later on the same thread (modal to that thread) or a message box is up.
    enum class Blocking { Blocked, Released };
    virtual void windowBlocked(Window& w, Blocking state) = 0;

    virtual void controlCreated(Window& w, Control& c) = 0;
    virtual void controlDestroyed(Window& w, Control& c) = 0;
    // What changed: a property, or Prop::ScreenText for the shown value, or
    // Prop::Items for a list whose rows must be read again.
    virtual void controlChanged(Window& w, Control& c, Prop what) = 0;
    virtual void focusChanged(Window& w, int feq) = 0;

    virtual void showMessage(MessageRequest& m) = 0;
    virtual void hideMessage(MessageRequest& m) = 0;
    virtual void showPopup(PopupRequest& p) = 0;
    virtual void hidePopup(PopupRequest& p) = 0;
    // The keyboard opens a menu of a window's menu bar (its letter typed
    // with Alt): the back end drops it down, and the user goes on in it.
    virtual void openMenu(Window&, int /*menu*/) {}
    // The font dialog (font_dialog.h), shown and answered as a message box
    // is. A back end without one answers at once as if cancelled.
    virtual void showFontDialog(FontRequest& f);
    virtual void hideFontDialog(FontRequest&) {}
    // A waiting thread's notice: shown, its text changed, taken down. A back
    // end without notices shows nothing (and nothing is ever cancelled).
    virtual void showNotice(NoticeRequest&) {}
    virtual void noticeChanged(NoticeRequest&) {}
    virtual void hideNotice(NoticeRequest&) {}

    // "" restores the normal cursor.
    virtual void cursorChanged(const std::string& cursor) = 0;
    virtual void beep() = 0;
    // Something became ready to run: the back end arranges for
    // Runtime::pump() to be called soon from its main loop.
    virtual void wake() = 0;
    // Screen size in pixels and colour depth in bits.
    virtual int screenWidth() const { return 1024; }
    virtual int screenHeight() const { return 768; }
    virtual int colorDepth() const { return 24; }
    // The width in dialog units of `text` in the control's font (the
    // window's when the control names none). The fixed metrics: a character
    // cell of 4 dialog units at 8 points, in proportion to the size.
    virtual int textWidth(const Window& w, const Control& c, const std::string& text) const;
    // Where a control is on the screen, in dialog units: where the window
    // is now (moved by the user or not) plus where the control is in it.
    // The fixed metrics: the window's position plus the control's.
    virtual Rect controlScreenRect(const Window& w, const Control& c) const;
    // Where the window's client area (where its controls lie) is on the
    // screen, in dialog units. The fixed metrics: the window's own rectangle.
    virtual Rect clientScreenRect(const Window& w) const;
};

// The screen rectangle of a window's control (dialog units; all 0 when
// there is no such control), as the running display knows it.
Rect screenRect(const Window& w, int feq);
// The screen rectangle of the window's client area (dialog units).
Rect clientScreenRect(const Window& w);

// A back end that shows nothing: windows opened with no runtime use it.
class NullDisplay final : public Display {
public:
    void windowOpened(Window&) override {}
    void windowClosed(Window&) override {}
    void windowChanged(Window&, Prop) override {}
    void windowBlocked(Window&, Blocking) override {}
    void controlCreated(Window&, Control&) override {}
    void controlDestroyed(Window&, Control&) override {}
    void controlChanged(Window&, Control&, Prop) override {}
    void focusChanged(Window&, int) override {}
    void showMessage(MessageRequest&) override {}
    void hideMessage(MessageRequest&) override {}
    void showPopup(PopupRequest&) override {}
    void hidePopup(PopupRequest&) override {}
    void cursorChanged(const std::string&) override {}
    void beep() override {}
    void wake() override {}
};

}  // namespace platform
