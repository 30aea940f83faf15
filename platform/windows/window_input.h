// The user's side of a window: what a user's action does to it.
//
// A Window serves procedures (OPEN, ACCEPT, DISPLAY, properties); the input
// a user gives it arrives here instead, from the display back ends and the
// test driver only, so procedure code has no call that fakes a user:
//
//     WindowInput(window).press(feq);       // a button clicked
//     WindowInput(window).key(Key::Enter);  // a key with its default action
//
// Each call queues the events the action raises (and updates the control's
// state as the user left it); none runs the program. Input to a window that
// is not open, or to a control that is missing or disabled, is ignored; so
// is a click, key or choice on a window whose input is held
// (Window::inputHeld): it is not kept to run when the window is free.
// A WindowInput is a light handle: make one where the input arrives. While
// it lives, the window's own logical thread is the current one
// (window_thread.h), so a variable that finds its storage by thread finds
// the window's, whichever thread or none the input came from.
#pragma once

#include "platform/windows/keycodes.h"
#include "platform/windows/window.h"
#include "platform/windows/window_thread.h"

#include <string>

namespace platform {

class WindowInput {
public:
    explicit WindowInput(Window& window) : w_(window), asThread_(window) {}

    void text(int feq, const std::string& screen);   // typed, not yet accepted
    // Leaving a changed field, or Enter; false when the text was refused.
    // keycode: the key that left it (Tab, Shift+Tab, Enter), the mouse
    // button whose click did, 0 for neither; the Accepted event carries it
    // (KEYCODE()).
    bool accept(int feq, int keycode = 0);
    // The user moved the focus; keycode: the key that moved it (Tab,
    // Shift+Tab), which a changed or touched control left takes with it.
    void focus(int feq, int keycode = 0);
    // A button, region, menu item. The window's Cancel (isCancel) goes on
    // at once, whatever its fields hold: nothing typed is taken, and a
    // refusal not yet told is dropped (window.h, invariant 9).
    void press(int feq, int keycode = Key::MouseLeft);
    // A mouse click on a button. On a disabled button while an entry has
    // the focus, the click accepts the entry first and presses the button
    // once the window has taken the entry, when that has enabled it (OK
    // enabled by the last field: one click accepts and presses).
    void click(int feq);
    void check(int feq, bool on);    // a check box ticked (on) or cleared
    void radio(int radio);           // the radio's number
    void row(int feq, int row, int keycode = Key::MouseLeft, int column = 0);   // click on a list row
    // A sheet's page chosen (the tab's index, 1-based): by a click or an
    // arrow on its strip (the keyboard goes to the strip), or by a key that
    // names the page (the tab's letter, Ctrl+Tab, Ctrl+PgDn...: the keyboard
    // goes to the page's first control).
    void tab(int sheet, int tab, int keycode = Key::MouseLeft);
    void spin(int feq, const std::string& screen);   // an arrow of a spin
    void thumb(int feq, int position);   // thumb dragged (0..100)
    void scroll(int feq, int event, int keycode = 0);   // ScrollUp .. ScrollBottom
    // A key with its default action (after the window's aliases): alert keys raise AlertKey; a menu
    // item's key presses it; F1 and Shift+F1 raise ContextHelp; Enter, Esc,
    // Tab and the list keys do what the control does with them.
    void key(int keycode, char character = 0);
    // The close box, Alt+F4 (and Escape): asks the program to close,
    // dropping a refusal not yet told, as Cancel does.
    void close(int keycode = 0);
    void help(int feq);              // help asked for on a control (a click after Shift+F1)
    void rightClick(int feq);        // the right mouse button on a control
    // The desktop ends the session (session_end.h): the window's hook sees
    // it first, as a close. False when the hook answered it; true when it
    // goes on to the program's end.
    bool endSession();
    // The user resized the window to width x height dialog units (window_resize.cpp).
    void resize(int width, int height);
    // A mouse event on an immediate (imm) control at x, y in dialog units.
    // A hooked window sees it first (mouse messages, message_hook.h).
    void mouse(int event, int feq, int x, int y, int keycode = Key::MouseLeft);
    // The mouse on a control that raises no mouse events of its own: the
    // window keeps where it is (and a list the cell under it) and a hooked
    // window sees it. False when the hook answered it, so the back end
    // leaves its own handling of it.
    bool mouseOver(int event, int feq, int x, int y, int keycode = Key::MouseLeft);
    // An event the display raises as it is: Timer, GainFocus, Sized, MouseIn...
    void raise(int event, int feq = 0, int keycode = 0, char character = 0);

private:
    bool acting() const;   // open, and its input not held
    // The keyboard goes to feq: the text typed in the field it leaves is
    // taken (accepted) with keycode, except on the way to the window's
    // Cancel other than by Tab, where it waits (Window::leftForCancel_).
    void moveFocus(int feq, int keycode = 0);
    // Takes the text typed and not yet taken in the field the keyboard is
    // leaving, and in one left waiting for Cancel.
    void takeLeftText(int keycode);
    // A refusal queued and not yet told is dropped: the window's values are
    // being thrown away.
    void dropUntoldRefusals();
    // The keyboard moved by the program's rules (a key): the window's focus
    // and the display's both go to feq.
    void giveKeyboard(int feq, int keycode);
    // Ctrl+Tab, Ctrl+PgDn, the arrows on a strip, a letter: true when the key
    // changed a page or went to a control (sheet_keys.cpp).
    bool keyOnSheet(int keycode);
    bool letterKey(int keycode);
    // An Alt+letter that names no control: the menu of that letter on the
    // window's own menu bar, else on the frame's when the window is its
    // child; else a beep (sheet_keys.cpp). Never text.
    void menuLetter(int keycode);
    // A Rejected event of the control (0: of any control) is queued, not
    // yet handled.
    bool refusalPending(int feq) const;
    void keyOnList(Control& c, int keycode);
    bool track(int event, int feq, int x, int y, int keycode);

    Window& w_;
    AsWindowThread asThread_;
};

// A letter key with Alt held (Shift too, not Ctrl): it names a control or
// a menu, and is never typed into a field.
bool altLetter(int keycode);

// The click a window keeps until its events are handled (accept.cpp).
void holdClick(Window& window, int feq);

// A control that can hold the keyboard: one of a type that takes it, other
// than a toolbar's button, which the mouse presses and which never holds
// the keyboard (Enter or Space there would press it unseen).
bool takesKeyboard(const Window& window, int feq);

}  // namespace platform
