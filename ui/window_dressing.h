// Where every window of the frames meets the window styling and the help
// tips: the one place the styler and the tips are called from.
//
// A frame calls dressWindow once its window is open, dressEvent first for
// every event, showTip when the user asks for a control's tip (the popup's
// "What's This?") and undressWindow before it closes the window.
//
// Order, for every window: its tips are set up, then the style of its
// type is applied, its sheet's tabs coloured and its cool-button images
// laid over their buttons. On every event the styler sees it first (the
// selected picture follows the focus), then the tips. Progress windows
// (Process, Report) are only styled.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace platform {
class Window;
}

namespace ui {

// The style file's window types a window is dressed as.
namespace WindowType {
inline constexpr int Browse = 1;
inline constexpr int Form = 2;
inline constexpr int Frame = 3;
inline constexpr int Other = 4;      // option windows, wizards, prompts
inline constexpr int Process = 7;    // progress of a batch process: styled only
inline constexpr int Report = 8;     // progress of a report: styled only
}  // namespace WindowType

// One row of a window's help-tip table: "LIST", "?Browse:1".
struct TipEntry {
    int control = 0;
    std::string type;
    std::string name;
};

// A tip table from the controls' names: each (type, name) row becomes the
// entry of the control the window names so; a name the window lacks is left
// out.
std::vector<TipEntry> tipsByName(const platform::Window& window,
                                 const std::vector<std::pair<std::string, std::string>>& typeAndName);

struct Dressing {
    std::string procedureName;
    int windowType = WindowType::Other;
    std::vector<TipEntry> tips;
    // Controls that keep their own right-click handling: "1" or "1|3".
    std::string tipSkip = "";
};

inline constexpr const char* TipFile = "TARVEL.oxt";
// The name every page of a browse asks its tip by: a browse's tabs are its
// orders, and one tip says so for all of them.
inline constexpr const char* BrowseOrderTipName = "?BrowseOrder";
// The name a browse's row of tabs answers by, in every browse.
inline constexpr const char* BrowseTabsTipName = "?CurrentTab";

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

// The tips of a window that styles itself (the security windows): set up
// once it is open, under its procedure's name and as the window type it
// is styled as; tipEvent on every event is true when the event asked for a
// tip (and the tip was shown). Its help ends with the window.
void tipWindow(platform::Window& window, const std::string& procedure, int windowType);
bool tipEvent(platform::Window& window);

}  // namespace ui
