// The message hook: a window asks to see messages its back end would
// otherwise handle alone (help asked for, the close box, the desktop ending
// the session, the mouse, the timer) and turns them into events.
//
// A table holds (window, message, action) rows; the back ends and the test
// driver report each such message through hookMessage() before their own
// handling. For a hooked row the action bits say what happens:
//   8  post the event the message maps to (MessageEvent below);
//   4  (when 8 is clear) post HelpEvent, carrying the control the message
//      is about;
//   2  then let the back end handle the message as usual ("pass on");
//   1  (when 2 is clear) the message counts as answered.
// A message with no row is passed on. With the help-only flag set (the
// tips set it) every message but Help is passed on at once.
//
// The control a help request is about is taken when the message arrives,
// so nothing of the message is read later. Windows are known by their
// handle; one lock guards the table, never held while events are queued.
#pragma once

namespace platform {

class Window;

namespace Msg {
inline constexpr long Close = 0x10;
inline constexpr long EndSession = 0x16;   // the desktop ends the session
inline constexpr long Help = 0x53;         // F1, Shift+F1 and a click, the help popup
inline constexpr long NcMouseMove = 0xA0;
inline constexpr long Timer = 0x113;
inline constexpr long MouseMove = 0x200;
inline constexpr long LeftDown = 0x201, LeftUp = 0x202, RightDown = 0x204, RightUp = 0x205;
inline constexpr long MiddleDown = 0x207, MiddleUp = 0x208;
}  // namespace Msg

// The message a mouse event (MouseDown, MouseUp, MouseMove) with the key
// code of its button stands for; 0 for any other event.
long mouseMessage(int event, int keycode);

inline constexpr int HelpEvent = 0x500;

// Hooks (or, with restore, single and passAndPost all set, unhooks) the
// window: messages first..last (first alone when single) get the action
// (6 when passAndPost). A range on a window not hooked yet enters the
// first message only.
void HookWindow(Window& w, long first, bool restore, long last, bool single, bool passAndPost, long action);
void HookHelpOnly();
// The handle of the window of the last hooked message, and what it was
// about (for Help: the control number).
int HookLastWindow();
long HookLastParam();
// Removes every row of the window.
void UnhookWindow(Window& w);

// The back end's side: a message arrived for the window about control
// (0: the window itself). True when the back end goes on with its own
// handling; false when the hook answered it.
bool hookMessage(Window& w, long message, int control, long wParam = 0);

}  // namespace platform
