// Event numbers: what EVENT() returns inside an ACCEPT loop.
//
// Events below 0x200 concern one control (FIELD() names it); events from
// 0x200 to 0x3FF concern the window; numbers from 0x400 up are the
// program's own, posted with POST and handed back unchanged.
//
// Scroll events 3 to 8 are the list events that a page-loaded list sends to
// the program instead of scrolling itself.
#pragma once

#include <string>

namespace platform {

namespace Event {
// Control events.
inline constexpr int Accepted = 0x01;
inline constexpr int NewSelection = 0x02;
inline constexpr int ScrollUp = 0x03;
inline constexpr int ScrollDown = 0x04;
inline constexpr int PageUp = 0x05;
inline constexpr int PageDown = 0x06;
inline constexpr int ScrollTop = 0x07;
inline constexpr int ScrollBottom = 0x08;
inline constexpr int MouseDown = 0x09;
inline constexpr int MouseUp = 0x0A;
inline constexpr int MouseIn = 0x0B;
inline constexpr int MouseOut = 0x0C;
inline constexpr int MouseMove = 0x0D;
inline constexpr int AlertKey = 0x0F;
inline constexpr int PreAlertKey = 0x10;
inline constexpr int ScrollDrag = 0x11;
inline constexpr int TabChanging = 0x12;
inline constexpr int Rejected = 0x13;
inline constexpr int Selected = 0x101;
// Window events.
inline constexpr int CloseWindow = 0x201;
inline constexpr int CloseDown = 0x202;
inline constexpr int OpenWindow = 0x203;
inline constexpr int LoseFocus = 0x205;
inline constexpr int GainFocus = 0x206;
inline constexpr int Timer = 0x20B;
inline constexpr int ContextHelp = 0x20C;   // the caption help button, then a click on a control
inline constexpr int Completed = 0x212;
inline constexpr int Moved = 0x220;
inline constexpr int Sized = 0x221;
inline constexpr int Restored = 0x222;
inline constexpr int Maximized = 0x223;
inline constexpr int Iconized = 0x224;
inline constexpr int BuildFile = 0x230;
inline constexpr int BuildKey = 0x231;
inline constexpr int BuildDone = 0x232;
// The first of the program's own event numbers.
inline constexpr int User = 0x400;
}  // namespace Event

constexpr bool isControlEvent(int event) { return event > 0 && event < 0x200; }
constexpr bool isCloseEvent(int event) { return event == Event::CloseWindow || event == Event::CloseDown; }
// "Accepted", "CloseWindow", "0x400": for messages and test failures.
std::string eventName(int event);

}  // namespace platform
