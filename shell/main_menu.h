// The Main frame's menu and toolbar as data: every item's control number,
// how its procedure runs, and the procedure. The frame's window declaration
// and its event handling are built from this one table.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

namespace platform {
struct ControlSpec;
}

namespace shell {

enum class RunsOn {
    NewThread,   // START: a window of its own
    MainThread,  // called: Main waits for it
    Frame,       // handled by the frame itself (printer set-up, exit, web site)
};

// What an action does first with the windows of this station's other
// threads.
enum class OtherWindows {
    Kept,
    // Threads 2 to 64 closed whole, each window top first (a busy window
    // may stay open, with those beneath it), only while no window holds
    // work, a typed change or a print going out (ui/unsaved_changes.h);
    // otherwise the user is told which, nothing is closed and the action
    // does not run: the register operations, File Management and the
    // backup.
    ClosedUnlessAChangeIsHeld,
};

// Whether an action changes the register as it runs.
enum class RegisterUse {
    // Reads it, or changes it record by record in forms whose saves wait
    // for a run's transaction as another station's do (the browses), or
    // changes what no run holds (the register password, the station's
    // preferences); or closes the other windows first, which a run refuses
    // already (OtherWindows).
    Leaves,
    // A run over the register, or the window that starts one: Recalculate
    // Depreciation, Year End and Short Year End, Re-apply Group Defaults,
    // the three sorts (codes carried into every asset), Company Information
    // (the year end and the full-year indicators, whose change recalculates
    // the register). Refused at once, naming it, while a run holds the
    // register (ui/unsaved_changes.h: RunHolds::TheRegister).
    Changes,
};

struct MainAction {
    int feq;                        // control number of the item or button
    const char* name;               // the control's name ("?OpenAssetRegister")
    RunsOn runsOn;
    OtherWindows others;
    RegisterUse registerUse;        // a button runs as its menu item (sameAs)
    bool afterRegister;             // then the after-register step (close, delete)
    std::function<void()> procedure;
    int sameAs = 0;                 // a toolbar button: the menu item whose procedure it runs
};

// Every action, menu items and toolbar buttons, by control number.
const std::vector<MainAction>& mainActions();
const MainAction* mainAction(int feq);

// The procedure an action runs (a button's is its menu item's).
const std::function<void()>& procedureOf(const MainAction& action);

// Replaces an item's procedure: each window, once built, installs itself here.
void setMainProcedure(int feq, std::function<void()> procedure);

// The frame's menu bar and toolbar declarations.
platform::ControlSpec mainMenuBar();
platform::ControlSpec mainToolbar();

// Control numbers the frame's rules name.
namespace MainFeq {
inline constexpr int EditMenu = -10;         // -10 .. -30: register menus
inline constexpr int LastRegisterMenu = -30;
inline constexpr int ChangePassword = -44;   // -44 .. -46: hidden without users
inline constexpr int WhosLoggedOn = -46;
inline constexpr int BrowseOperators = -47;
inline constexpr int ReplacementReport = -24;
inline constexpr int OpenButton = -53;
inline constexpr int FirstRegisterButton = -54;   // -54 .. -62
inline constexpr int LastRegisterButton = -62;
inline constexpr int VersionText = -58;
}  // namespace MainFeq

}  // namespace shell
