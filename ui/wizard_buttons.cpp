/*
 * Sets a wizard's Previous, Next and finishing buttons by name, and holds the wizard's rights. The
 * rights are asked by admitted and again by ask; mayFinish reads the Ok bit of the last answer.
 */
#include "ui/wizard_buttons.h"

#include "model/globals.h"
#include "ui/secured_windows.h"

namespace ui {

void setWizardButtons(platform::Window& w, const char* finishName, WizardButtons offered, bool mayFinish)
{
    // Finishing needs both the page's offer and the Ok right; any button left off is disabled.
    const auto set = [&w](const char* name, bool on) {
        if (on) w.ENABLE(w.FEQ(name));
        else w.DISABLE(w.FEQ(name));
    };
    set("?PreviousButton", offered.previous);
    set("?NextButton", offered.next);
    set(finishName, offered.finish && mayFinish);
}

WizardRights::WizardRights(std::string_view procedure) : secured_(securedAs(procedure)) {}

bool WizardRights::admitted()
{
    ask();
    if (rights_ & AccessRight) return true;
    accessMessage("AccessRestricted");
    model::GLO_Response = 2;
    return false;
}

void WizardRights::ask() { rights_ = allowed(secured_); }

bool WizardRights::mayFinish() const { return (rights_ & OkRight) != 0; }

}  // namespace ui
