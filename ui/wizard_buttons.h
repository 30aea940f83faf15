// A wizard's page buttons: Previous and Next as the page offers them, and
// the finishing button only when the page offers it and the user holds the
// Ok right. Every wizard of the program sets its buttons through this.
#pragma once

#include "platform/windows/window.h"

namespace ui {

struct WizardButtons {
    bool previous = false;
    bool next = false;
    bool finish = false;
};

// finishName: the finishing button's control name ("?Ok", "?OK").
void setWizardButtons(platform::Window& w, const char* finishName, WizardButtons offered, bool mayFinish);

}  // namespace ui
