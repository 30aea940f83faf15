// The font dialog: FONTDIALOG asks the user for a font, shown and answered
// as a message box is (message_box.h): the back end shows the dialog and
// returns at once; when the user confirms or cancels it answers the request
// and the logical thread that asked, waiting meanwhile, goes on. The
// asking thread's window takes no input while the dialog is up.
//
//     std::string name = "Arial"; int size = 10, color = 0, style = 400;
//     if (FONTDIALOG("Select the Font", name, size, color, style)) ...
//
// Style: the weight (400 normal, 700 bold) plus 0x1000 italic, 0x2000
// underline and 0x4000 strike-through. A colour is a BGR value.
#pragma once

#include <string>

namespace platform {

struct FontRequest {
    std::string title;
    // The font shown first; on a confirmed answer, the font chosen.
    std::string name;
    int size = 0, color = 0, style = 0;
    int thread = 0;              // the logical thread that waits
    bool answered = false, chosen = false;

    // Called by the back end when the user answers.
    void choose(std::string fontName, int fontSize, int fontColor, int fontStyle);
    void cancel();
};

// True, with the chosen font in the four values, when the user confirms;
// false, the values unchanged, when the user cancels.
bool FONTDIALOG(const std::string& title, std::string& name, int& size, int& color, int& style);

}  // namespace platform
