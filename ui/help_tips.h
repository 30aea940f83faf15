// The help tips' entry points: every window offers help per control (F1,
// Shift+F1 and a click, or the right button's "What's This?" popup) and
// shows that control's tip.
//
// A window calls TipInit once open (before it is styled), TipTakeEvent on
// every event after the styler, ShowTip when TipTakeEvent names a control
// (ShowWindowTip when a help request named none: a click on the window's
// background), and TipKill before it closes. The state below is
// process-wide; ShowTip records the keys and the control's rectangle under
// one lock, and the tip window (started through setTipWindow) reads them
// under the same lock.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace platform {
class Window;
}

namespace ui {

inline constexpr const char* DefaultTipFile = "oxTipa.Tps";
// The right-click alert's slot on every control that offers a tip.
inline constexpr int TipAlertSlot = 255;

// What ShowTip hands the tip window: the keys and the control's rectangle
// on the screen, in points.
struct TipRequest {
    std::string procedure, control, type, file;
    int x = 0, y = 0, width = 0, height = 0;
    int callerThread = 0;    // the thread that asked
    bool ownThread = false;  // the tip window runs on a thread of its own
};

void TipSetMenuText(std::string_view text);
// 0 tips may be edited (by a Supervisor), 1 only with "/EditTips", 2 never.
void TipSetEditMode(std::uint8_t mode);
std::uint8_t tipEditMode();
void TipStartUp(std::uint8_t flag);

// Sets the window up: the right button alerted on every control but tabs
// and those in the skip list ("3|" or "1|3|"); option bit 2 adds controls
// -1 to -20; unless option bit 1, help requests reach the window as events.
void TipInit(platform::Window& w, std::string_view skipList, bool noSkip, long options, bool noOptions);
// The control whose tip the user asked for, made positive (> 0; the
// event's FIELD() is the control itself), 0 for none, or minus the popup
// entry chosen when it was not the first.
long TipTakeEvent(platform::Window& w, std::string_view menuText, bool useLibraryText);
void TipKill(platform::Window& w);
// Records the keys and the rectangle and starts the tip window on a thread
// of its own (on the caller's when the type is "IDE" or no thread starts);
// returns the tip thread's number (0 when it ran on the caller's thread).
int ShowTip(platform::Window& w, std::string_view type, std::string_view name, std::string_view procedure,
            std::string_view file, int control);

// The keys of a window's own tip, the one asked for on a part of the window
// that is no control (its background): the window's procedure, this name
// and this type.
inline constexpr const char* WindowTipName = "?Window";
inline constexpr const char* WindowTipType = "WINDOW";
// As ShowTip, for the window's own tip: measured as the window's client area.
int ShowWindowTip(platform::Window& w, std::string_view procedure, std::string_view file);

// The last recorded request.
TipRequest lastTipRequest();
// The tip window's procedure; none installed: ShowTip only records.
void setTipWindow(std::function<void(const TipRequest&)> window);

}  // namespace ui
