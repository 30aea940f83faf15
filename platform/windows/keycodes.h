// Key codes: the numbers KEYCODE() returns and ALERT() takes.
//
// A key code is a virtual key number (letters 'A'..'Z', digits '0'..'9',
// F1 0x70, ...) plus modifier bits: Shift 0x100, Ctrl 0x200, Alt 0x400.
// So Shift+Esc is 0x11B, Ctrl+Break 0x203 and Alt+F4 0x473. Mouse buttons
// have codes of their own below the keyboard's (MouseLeft 1, MouseRight 2)
// and a double click adds DoubleClick.
//
// Both display back ends map their input to these numbers, so a window
// procedure compares KEYCODE() with these names and never with a toolkit's.
#pragma once

#include <string>

namespace platform {

namespace Key {
// Modifier bits, added to a key's number.
inline constexpr int Shift = 0x100;
inline constexpr int Ctrl = 0x200;
inline constexpr int Alt = 0x400;
inline constexpr int DoubleClick = 0x800;   // added to a mouse button code

inline constexpr int MouseLeft = 0x01;
inline constexpr int MouseRight = 0x02;
inline constexpr int Break = 0x03;
inline constexpr int MouseCenter = 0x04;
inline constexpr int MouseLeft2 = MouseLeft + DoubleClick;   // double left click
inline constexpr int MouseRight2 = MouseRight + DoubleClick;
inline constexpr int Backspace = 0x08;
inline constexpr int Tab = 0x09;
inline constexpr int Enter = 0x0D;
inline constexpr int Pause = 0x13;
inline constexpr int Esc = 0x1B;
inline constexpr int Space = 0x20;
inline constexpr int PgUp = 0x21;
inline constexpr int PgDn = 0x22;
inline constexpr int End = 0x23;
inline constexpr int Home = 0x24;
inline constexpr int Left = 0x25;
inline constexpr int Up = 0x26;
inline constexpr int Right = 0x27;
inline constexpr int Down = 0x28;
inline constexpr int Insert = 0x2D;
inline constexpr int Delete = 0x2E;
inline constexpr int Digit0 = 0x30;        // '0'..'9' are 0x30..0x39
inline constexpr int LetterA = 0x41;       // 'A'..'Z' are 0x41..0x5A
inline constexpr int Keypad0 = 0x60;       // keypad digits 0x60..0x69
inline constexpr int KeypadMultiply = 0x6A;
inline constexpr int KeypadPlus = 0x6B;
inline constexpr int KeypadSeparator = 0x6C;
inline constexpr int KeypadMinus = 0x6D;
inline constexpr int KeypadPoint = 0x6E;
inline constexpr int KeypadDivide = 0x6F;
inline constexpr int F1 = 0x70;
inline constexpr int F2 = 0x71;
inline constexpr int F3 = 0x72;
inline constexpr int F4 = 0x73;
inline constexpr int F5 = 0x74;
inline constexpr int F6 = 0x75;
inline constexpr int F7 = 0x76;
inline constexpr int F8 = 0x77;
inline constexpr int F9 = 0x78;
inline constexpr int F10 = 0x79;
inline constexpr int F11 = 0x7A;
inline constexpr int F12 = 0x7B;
inline constexpr int Quote = 0xDE;         // the ' key

inline constexpr int CtrlEnter = Ctrl + Enter;
inline constexpr int CtrlF8 = Ctrl + F8;
inline constexpr int CtrlHome = Ctrl + Home;
inline constexpr int CtrlEnd = Ctrl + End;
inline constexpr int CtrlQuote = Ctrl + Quote;
inline constexpr int ShiftF1 = Shift + F1;
inline constexpr int ShiftEsc = Shift + Esc;
inline constexpr int AltF4 = Alt + F4;
inline constexpr int CtrlBreak = Ctrl + Break;
inline constexpr int CtrlAltBreak = Ctrl + Alt + Break;
}  // namespace Key

// The key without its modifier bits.
constexpr int keyBase(int code) { return code & 0xFF; }
constexpr bool isMouseKey(int code) { int b = keyBase(code); return b == Key::MouseLeft || b == Key::MouseRight || b == Key::MouseCenter; }
// The key code of a typed letter or digit ('a' and 'A' give the same code).
int keyOfChar(char c);
// A readable name for messages and test failures ("Ctrl+F8", "MouseLeft2").
std::string keyName(int code);

}  // namespace platform
