// A list's in-place editor: an entry placed over one cell of a list, which
// edits that column of the selected row (the runtime's edit-in-place list).
//
// The entry is declared hidden and in place (ENTRY(...).inPlace().hide()),
// the editor is made once the window is open, and the window passes it
// every event first:
//
//     ListCellEditor rates(w, w.FEQ("?List1"), w.FEQ("?RateEdit"), 2,
//                          [&](int row) { edited = rate[row]; },               // load
//                          [&](int row) { rate[row] = edited; showTotal(); }); // store
//     while (w.ACCEPT()) {
//         if (rates.take()) continue;
//         ...
//     }
//
// States (each arrow names what makes it):
//
//   [idle] --Enter, a digit or a keypad key on the list, or a double
//            click, with the edited column selected: start()--> [editing row r]
//   [editing r] --the entry accepted (Enter, Tab, leaving it), Up or Down
//            in it, another control selected, or finish()--> [idle]
//
// Guarantees:
//   1. Every edit that starts ends exactly once, however it ends, and its
//      store is called then: whatever the window shows of its rows (a
//      total) is worked out in the store, so it follows every edit.
//   2. Enter in the entry ends the edit alone; the window's default button
//      is not pressed (window_input.cpp).
//   3. Once an edit ends the entry is hidden and the list has the focus;
//      after Up or Down its selection moves to the row before or after.
//   4. A key that started an edit is the entry's first character.
#pragma once

#include <functional>

namespace platform {

class Window;

class ListCellEditor {
public:
    // row: 1-based. Alerts the start keys on the list (alert slots 1 to 21)
    // and Up and Down on the entry (slots 1 and 2).
    ListCellEditor(Window& w, int list, int entry, int column, std::function<void(int row)> load,
                   std::function<void(int row)> store);

    // The current event, when it starts, ends or belongs to an edit; true
    // when the editor consumed it.
    bool take();
    // Ends an edit under way (a window's OK asks for its rows whole).
    void finish();
    bool editing() const { return row_ != 0; }

private:
    void start(char first);
    void end(int key);

    Window& w_;
    int list_, entry_, column_;
    std::function<void(int row)> load_, store_;
    int row_ = 0;   // the row being edited; 0 none
};

}  // namespace platform
