// The tip window: shows one control's help tip beside it, closes when the
// user clicks into it or it loses the focus, and lets a permitted user edit
// the tip in place (Alt+E the text and keys, Alt+C the settings of the
// controls the text makes, through the settings editor).
//
// Its text is rendered by the formatting language of tip_text.h: text
// pieces, rules, bullets, buttons (a program from the program directory or
// PATH, an event to a thread, a help page), web links (opened as links.h
// opens addresses) and tip links (another tip in the same window, with
// previous and next).
//
// Editing is allowed by the edit mode (help_tips.h) and only to a
// Supervisor: the access seam's check with the Supervisor-only flag.
#pragma once

#include "ui/help_tips.h"
#include "ui/tip_file.h"

#include <string>
#include <vector>

namespace ui {

// The event posted to the calling thread when a tip or a tip link's target
// was added to the tip file.
inline constexpr int TipAddedEvent = 0x192;
// The tip's colour (BGR).
inline constexpr int TipColor = 0xECFFFE;

// ShowTip's window: runs until the tip closes.
void TipWindow(const TipRequest& request);
// Makes TipWindow the window ShowTip starts.
void installTipWindow();
// Whether the logged-in user may edit tips now (edit mode and Supervisor).
bool tipEditingAllowed();

// One control the tip text made, as the settings editor sees it.
struct TipControl {
    std::string name, type, text;
};

// The settings editor "Update Control Settings" for one control of the
// tip; changes only `settings` (on "&Ok"). `file` lists the link targets.
void UpdateControlSettings(const TipControl& control, TipSettings& settings, platform::KeyedFile& file);

// Lengths of the tip's layout: units of 1.6 points, cut to whole points.
constexpr int tipUnits(int units) { return units * 16 / 10; }

// Where the tip window goes (points on the screen) beside the control's
// screen rectangle `control`, given where the window is now (x, y), its
// width and height, whether it shows a caption, and the screen's size:
// above the control when it fits there (else level with it), left of it
// when it fits there (else right of it, else at its own left on the
// screen); never narrower than the default width.
struct TipPlacement {
    int x = 0, y = 0, width = 0;
    friend bool operator==(const TipPlacement&, const TipPlacement&) = default;
};
struct TipScreen {
    int width = 768, height = 576;   // points: 1024 by 768 pixels
};
TipPlacement placeTipWindow(const TipRequest& control, int x, int y, int width, int height, bool caption,
                            TipScreen screen = {});

}  // namespace ui
