// The typed locator of the asset lists (see typed_locator.h).
#include "register/typed_locator.h"

#include "platform/windows/keycodes.h"
#include "platform/windows/window.h"
#include "ui/browse_frame.h"

namespace reg {

using namespace platform;

// Slots are numbered one by one from slot: Space, Backspace, 26 shifted letters, 10 shifted
// digits, then each keypad code from Keypad0 to KeypadDivide.
void TypedLocator::alertKeys(Window& w, int list, int slot)
{
    // The frame alerts the plain letters and digits already.
    w.setProp(list, Prop::Alrt, Key::Space, slot++);
    w.setProp(list, Prop::Alrt, Key::Backspace, slot++);
    for (int k = Key::LetterA; k <= Key::LetterA + 25; ++k) w.setProp(list, Prop::Alrt, Key::Shift + k, slot++);
    for (int k = Key::Digit0; k <= Key::Digit0 + 9; ++k) w.setProp(list, Prop::Alrt, Key::Shift + k, slot++);
    for (int k = Key::Keypad0; k <= Key::KeypadDivide; ++k) w.setProp(list, Prop::Alrt, k, slot++);
}

bool TypedLocator::key(int keycode, char character)
{
    // Backspace always counts as a change, even on empty text.
    if (keycode == Key::Backspace) {
        if (!text_.empty()) text_.pop_back();
        return true;
    }
    char c = keycode == Key::Space ? ' ' : character;
    // A letter key maps to its own base code as the character. A keypad digit maps to '0' to '9';
    // for example, Keypad0 + 3 gives '3'.
    if (c == 0) {
        // A key that brought no character: its letter or digit.
        const int base = keyBase(keycode);
        if (base >= Key::LetterA && base <= Key::LetterA + 25) c = static_cast<char>(base);
        else if (base >= Key::Digit0 && base <= Key::Digit0 + 9) c = static_cast<char>(base);
        else if (base >= Key::Keypad0 && base <= Key::Keypad0 + 9) c = static_cast<char>('0' + base - Key::Keypad0);
    }
    // A key left without a printable character (below 0x20, including 0) is not taken.
    if (static_cast<unsigned char>(c) < 0x20) return false;
    // Once the text holds 30 characters, further keys are still taken but add nothing.
    if (text_.size() < Length) text_ += c;
    return true;
}

void locateOn(ui::BrowseFrame& f, const std::string& text)
{
    // The list is positioned first and then given focus.
    f.page().locateTyped(text);
    f.window().SELECT(f.window().FEQ("?Browse:1"));
}

}  // namespace reg
