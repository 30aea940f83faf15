// How a push button shows that it has the keyboard. The application's
// style may draw a button with the keyboard no differently from the
// window's default button (the Fusion style outlines both alike), so a
// user who tabs onto Ok or Cancel cannot tell where the keyboard went. A
// button given this style draws a dotted rectangle inside its face while
// it has the keyboard, as window layouts expect; all else is the
// application's style.
#pragma once

class QPushButton;

namespace platform::qt {

// Gives the button the keyboard's mark.
void showsKeyboard(QPushButton* button);

}  // namespace platform::qt
