// The key map: one table from Qt's key numbers to the program's codes.
#include "platform/qt/qt_keys.h"

#include "platform/windows/keycodes.h"
#include "platform/qt/qt_text.h"

#include <array>
#include <utility>

namespace platform::qt {

namespace {
// Backtab maps to Tab, its Shift added below with the other modifiers; the keypad punctuation
// entries are taken back for keys typed off the keypad.
constexpr std::array<std::pair<int, int>, 27> kKeys{{
    {Qt::Key_Backspace, Key::Backspace}, {Qt::Key_Tab, Key::Tab}, {Qt::Key_Backtab, Key::Tab},
    {Qt::Key_Return, Key::Enter}, {Qt::Key_Enter, Key::Enter}, {Qt::Key_Pause, Key::Pause},
    {Qt::Key_Escape, Key::Esc}, {Qt::Key_Space, Key::Space}, {Qt::Key_PageUp, Key::PgUp},
    {Qt::Key_PageDown, Key::PgDn}, {Qt::Key_End, Key::End}, {Qt::Key_Home, Key::Home},
    {Qt::Key_Left, Key::Left}, {Qt::Key_Up, Key::Up}, {Qt::Key_Right, Key::Right},
    {Qt::Key_Down, Key::Down}, {Qt::Key_Insert, Key::Insert}, {Qt::Key_Delete, Key::Delete},
    {Qt::Key_Cancel, Key::Break}, {Qt::Key_Apostrophe, Key::Quote}, {Qt::Key_Asterisk, Key::KeypadMultiply},
    {Qt::Key_Plus, Key::KeypadPlus}, {Qt::Key_Minus, Key::KeypadMinus}, {Qt::Key_Period, Key::KeypadPoint},
    {Qt::Key_Slash, Key::KeypadDivide}, {Qt::Key_Comma, Key::KeypadSeparator}, {Qt::Key_Help, Key::F1},
}};
}  // namespace

// Function keys, letters and digits come from their offset into a contiguous range, e.g.
// Qt::Key_F3 gives Key::F1 + 2; other keys come from the table.
int keyCodeOf(const QKeyEvent& e)
{
    int k = e.key();
    int code = 0;
    // Only digits and the punctuation below read this flag: keypad 5 gives Key::Keypad0 + 5, the
    // top-row 5 gives Key::Digit0 + 5.
    bool keypad = e.modifiers() & Qt::KeypadModifier;
    if (k >= Qt::Key_F1 && k <= Qt::Key_F12) code = Key::F1 + (k - Qt::Key_F1);
    else if (k >= Qt::Key_A && k <= Qt::Key_Z) code = Key::LetterA + (k - Qt::Key_A);
    else if (k >= Qt::Key_0 && k <= Qt::Key_9) code = (keypad ? Key::Keypad0 : Key::Digit0) + (k - Qt::Key_0);
    else {
        // No Qt key appears twice in the table, so the scan finds at most one match.
        for (auto& [q, c] : kKeys)
            if (q == k) code = c;
        // Punctuation typed off the keypad keeps its own character code.
        if (!keypad && (k == Qt::Key_Asterisk || k == Qt::Key_Plus || k == Qt::Key_Minus || k == Qt::Key_Period ||
                        k == Qt::Key_Slash || k == Qt::Key_Comma))
            code = k;
    }
    // An unmapped key returns 0 before any modifier is added, so a lone Shift never becomes a bare
    // Key::Shift code.
    if (code == 0) return 0;
    if (e.modifiers() & Qt::ShiftModifier) code += Key::Shift;
    if (e.modifiers() & Qt::ControlModifier) code += Key::Ctrl;
    if (e.modifiers() & Qt::AltModifier) code += Key::Alt;
    return code;
}

int keyCodeOf(Qt::MouseButton button, Clicks clicks)
{
    // Any button other than right or middle counts as the left one.
    int code = button == Qt::RightButton ? Key::MouseRight : button == Qt::MiddleButton ? Key::MouseCenter : Key::MouseLeft;
    return clicks == Clicks::Double ? code + Key::DoubleClick : code;
}

char keyCharOf(const QKeyEvent& e)
{
    // Empty text or a first character that cannot be printed, such as a control character, gives
    // 0.
    if (e.text().isEmpty() || !e.text().at(0).isPrint()) return 0;
    std::string s = fromQString(e.text().left(1));
    // Only the first byte of the converted character is kept.
    return s.empty() ? 0 : s[0];
}

}  // namespace platform::qt
