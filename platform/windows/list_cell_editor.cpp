// A list's in-place editor (see the states in list_cell_editor.h).
#include "platform/windows/list_cell_editor.h"

#include "platform/windows/control.h"
#include "platform/windows/event.h"
#include "platform/windows/keycodes.h"
#include "platform/windows/window.h"

#include <stdexcept>
#include <string>

namespace platform {

namespace {

// A key on the list that starts an edit, and the character it passes on
// (0 for Enter, which starts it empty-handed).
bool startKey(int key, char& first)
{
    // Keypad digits pass on the same character as the row digits, so Keypad7 and 7 both start the
    // edit with '7'.
    first = 0;
    if (key == Key::Enter) return true;
    if (key >= Key::Digit0 && key <= Key::Digit0 + 9) {
        first = static_cast<char>('0' + key - Key::Digit0);
        return true;
    }
    if (key >= Key::Keypad0 && key <= Key::Keypad0 + 9) {
        first = static_cast<char>('0' + key - Key::Keypad0);
        return true;
    }
    switch (key) {
    case Key::KeypadMultiply: first = '*'; return true;
    case Key::KeypadPlus: first = '+'; return true;
    case Key::KeypadSeparator: first = ','; return true;
    case Key::KeypadMinus: first = '-'; return true;
    case Key::KeypadPoint: first = '.'; return true;
    default: return false;
    }
}

// A missing control, or one without a row source, counts as having no rows, so start() refuses
// every row.
int rowCount(const Window& w, int list)
{
    const Control* c = w.control(list);
    return c && c->d.from ? c->d.from->rowCount() : 0;
}

}  // namespace

// Both controls are checked before any property is set, so a bad declaration throws with nothing
// alerted. Each start key takes the next alert slot counting from 1, in the order Enter, the ten
// digits, then the keypad keys from Keypad0 up to KeypadPoint.
ListCellEditor::ListCellEditor(Window& w, int list, int entry, int column, std::function<void(int row)> load,
                               std::function<void(int row)> store)
    : w_(w), list_(list), entry_(entry), column_(column), load_(std::move(load)), store_(std::move(store))
{
    const Control* e = w.control(entry);
    if (!w.control(list) || !e || !e->d.inPlace)
        throw std::logic_error("an in-place editor needs a list and an entry declared inPlace()");
    int slot = 1;
    w.setProp(list, Prop::Alrt, Key::Enter, slot++);
    for (int k = Key::Digit0; k <= Key::Digit0 + 9; ++k) w.setProp(list, Prop::Alrt, k, slot++);
    for (int k = Key::Keypad0; k < Key::KeypadDivide; ++k) w.setProp(list, Prop::Alrt, k, slot++);
    w.setProp(entry, Prop::Alrt, Key::Up, 1);
    w.setProp(entry, Prop::Alrt, Key::Down, 2);
}

bool ListCellEditor::take()
{
    const int event = w_.EVENT(), field = w_.FIELD();
    // While an edit is open, the ways it can end are tested before the list's start keys, so an
    // event that ends an edit returns before it could start another.
    if (row_) {
        if (field == entry_ && event == Event::Accepted) {
            end(0);
            return true;
        }
        if (field == entry_ && event == Event::AlertKey && (KEYCODE() == Key::Up || KEYCODE() == Key::Down)) {
            end(KEYCODE());
            return true;
        }
        // Another control took the focus (a click on another row, a
        // button, a field) with the entry unchanged: the edit ends too.
        if (event == Event::Selected && field && field != entry_) {
            end(0);
            return true;
        }
    }
    if (field != list_) return false;
    if (event == Event::AlertKey) {
        char first = 0;
        if (!startKey(KEYCODE(), first)) return false;
        start(first);
        return true;
    }
    // Accepted on the list starts an edit with no first character; take() reports it consumed even
    // when start() declines.
    if (event == Event::Accepted) {
        start(0);
        return true;
    }
    return false;
}

void ListCellEditor::finish()
{
    if (row_) end(0);
}

void ListCellEditor::start(char first)
{
    const int row = w_.CHOICE(list_);
    if (row_ || w_.propInt(list_, Prop::Column) != column_ || row < 1 || row > rowCount(w_, list_)) return;
    const Rect cell = listCellRect(*w_.control(list_), row, column_);
    if (cell.width == 0) return;
    w_.setProp(entry_, Prop::Xpos, cell.x);
    w_.setProp(entry_, Prop::Ypos, cell.y);
    w_.setProp(entry_, Prop::Width, cell.width);
    w_.setProp(entry_, Prop::Height, cell.height);
    // row_ is set before load_ runs, so editing() is already true inside it. The entry is shown
    // after the load so it appears with the loaded value, and the typed key replaces its text
    // last.
    row_ = row;
    load_(row);
    w_.UNHIDE(entry_);
    w_.DISPLAY(entry_);
    w_.SELECT(entry_);
    if (first) w_.setProp(entry_, Prop::ScreenText, std::string(1, first));
}

void ListCellEditor::end(int key)
{
    // row_ is cleared before anything is called, so a finish() or take() reached from store_ finds
    // no edit and cannot end this one twice. UPDATE runs before HIDE and store_, so the entry's
    // text is already in its variable when the store reads it.
    const int row = row_;
    row_ = 0;
    w_.UPDATE(entry_);
    w_.HIDE(entry_);
    store_(row);
    w_.DISPLAY(list_);
    // The list keeps the row the user clicked, or moves on from the row
    // edited with Up or Down.
    int next = key ? row : w_.CHOICE(list_);
    // Up on row 1 and Down on the last row leave the selection on the edited row.
    if (key == Key::Up && row > 1) --next;
    if (key == Key::Down && row < rowCount(w_, list_)) ++next;
    w_.SELECT(list_, next);
}

}  // namespace platform
