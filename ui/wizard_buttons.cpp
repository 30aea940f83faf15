#include "ui/wizard_buttons.h"

namespace ui {

void setWizardButtons(platform::Window& w, const char* finishName, WizardButtons offered, bool mayFinish)
{
    const auto set = [&w](const char* name, bool on) {
        if (on) w.ENABLE(w.FEQ(name));
        else w.DISABLE(w.FEQ(name));
    };
    set("?PreviousButton", offered.previous);
    set("?NextButton", offered.next);
    set(finishName, offered.finish && mayFinish);
}

}  // namespace ui
