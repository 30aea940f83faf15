// POPUP menus from the runtime's text form.
//
// The text lists the items separated by "|". An item "-" is a separator;
// a leading "~" greys an item out; a leading "+" shows it checked and a
// leading "-" (before a text) makes it a check item shown unchecked.
// POPUP returns the number of the item chosen, counting items but not
// separators, or 0 when the menu is dismissed:
//   POPUP("&Add|~&Change|-|&Select")  -> 1 Add, 2 Change (greyed), 3 Select
// The menu is modal to the logical thread that asked, like a message box.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct PopupItem {
    std::string text;        // with its "&" mnemonic
    int number = 0;          // 0 for a separator
    bool separator = false;
    bool disabled = false;
    bool checkable = false;
    bool checked = false;
};

struct PopupRequest {
    std::vector<PopupItem> items;
    int x = -1, y = -1;      // dialog units in the window; -1: at the mouse
    int thread = 0;
    int answer = 0;
    bool answered = false;

    // Called by the back end: the item number, or 0 when dismissed.
    void answerWith(int number);
};

std::vector<PopupItem> parsePopup(std::string_view text);
int POPUP(std::string_view text, int x = -1, int y = -1);

}  // namespace platform
