// Where every window of the frames meets the window styling and the help
// tips: the one place the styler and the tips are called from.
//
// A frame calls dressWindow once its window is open, dressEvent first for
// every event, showTip when the user asks for a control's tip (the popup's
// "What's This?") and undressWindow before it closes the window. The styler
// and the tips themselves arrive later; until then these do nothing and
// dressEvent consumes no event.
#pragma once

#include <string>
#include <vector>

namespace platform {
class Window;
}

namespace ui {

namespace WindowType {
inline constexpr int Other = 0;
inline constexpr int Browse = 1;
inline constexpr int Form = 2;
}  // namespace WindowType

// One row of a window's help-tip table: "LIST", "?Browse:1".
struct TipEntry {
    int control = 0;
    std::string type;
    std::string name;
};

struct Dressing {
    std::string procedureName;
    int windowType = WindowType::Other;
    std::vector<TipEntry> tips;
};

inline constexpr const char* TipFile = "TARVEL.oxt";

// Styles the open window, colours its sheet's tabs, aligns its buttons and
// starts its tips.
void dressWindow(platform::Window& window, const Dressing& dressing);
// Passes the current event to the styling and the tips; true when they
// consumed it (a tip was shown and the key code cleared).
bool dressEvent(platform::Window& window, const Dressing& dressing);
// Shows the tip of one control from the window's table.
void showTip(platform::Window& window, const Dressing& dressing, int control);
// Ends the window's tips.
void undressWindow(platform::Window& window, const Dressing& dressing);

}  // namespace ui
