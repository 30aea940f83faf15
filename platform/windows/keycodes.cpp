// Key names for messages and test failures, and the key of a typed character.
#include "platform/windows/keycodes.h"

#include <array>
#include <cstdio>
#include <utility>

namespace platform {

namespace {
// Keys whose names are not their own character.
constexpr std::array<std::pair<int, const char*>, 26> kNamedKeys{{
    {Key::MouseLeft, "MouseLeft"}, {Key::MouseRight, "MouseRight"}, {Key::Break, "Break"},
    {Key::MouseCenter, "MouseCenter"}, {Key::Backspace, "Backspace"}, {Key::Tab, "Tab"},
    {Key::Enter, "Enter"}, {Key::Pause, "Pause"}, {Key::Esc, "Esc"}, {Key::Space, "Space"},
    {Key::PgUp, "PgUp"}, {Key::PgDn, "PgDn"}, {Key::End, "End"}, {Key::Home, "Home"},
    {Key::Left, "Left"}, {Key::Up, "Up"}, {Key::Right, "Right"}, {Key::Down, "Down"},
    {Key::Insert, "Insert"}, {Key::Delete, "Delete"}, {Key::KeypadMultiply, "Keypad*"},
    {Key::KeypadPlus, "Keypad+"}, {Key::KeypadSeparator, "KeypadSeparator"},
    {Key::KeypadMinus, "Keypad-"}, {Key::KeypadPoint, "Keypad."}, {Key::Quote, "'"},
}};
}  // namespace

// Lowercase letters map to their capital, because a key code names the key and not the case: 'q'
// gives 0x51, as 'Q' does. Any other char is widened through unsigned char, so a byte such as 0xE9
// gives 233 rather than a negative code.
int keyOfChar(char c)
{
    if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
    return static_cast<unsigned char>(c);
}

// Modifiers are always written in the order Ctrl, Alt, Shift, then the base key, then "2" for a
// double click. Ctrl+F8 (0x277) has base 0x77, which falls in the F range as 0x77-0x70+1 = 8,
// giving "Ctrl+F8"; 0x801 gives "MouseLeft2".
std::string keyName(int code)
{
    std::string out;
    if (code & Key::Ctrl) out += "Ctrl+";
    if (code & Key::Alt) out += "Alt+";
    if (code & Key::Shift) out += "Shift+";
    int base = keyBase(code);
    const char* name = nullptr;
    for (auto& [k, n] : kNamedKeys)
        if (k == base) name = n;
    if (name) out += name;
    else if (base >= Key::F1 && base <= Key::F12) out += "F" + std::to_string(base - Key::F1 + 1);
    else if (base >= Key::Keypad0 && base <= Key::Keypad0 + 9) out += "Keypad" + std::to_string(base - Key::Keypad0);
    else if ((base >= '0' && base <= '9') || (base >= 'A' && base <= 'Z')) out += static_cast<char>(base);
    else {
        // The base is masked to 0..255, so "0x", two hex digits and the terminator fit in the
        // buffer.
        char buf[8];
        std::snprintf(buf, sizeof buf, "0x%02X", base);
        out += buf;
    }
    if (code & Key::DoubleClick) out += "2";
    return out;
}

}  // namespace platform
