// A wizard's rights and page buttons: Previous and Next as the page offers
// them, and the finishing button only when the page offers it and the user
// holds the Ok right. Every wizard of the program sets its buttons and asks
// its rights through this.
#pragma once

#include "platform/windows/window.h"
#include "ui/access.h"

#include <string_view>

namespace ui {

struct WizardButtons {
    bool previous = false;
    bool next = false;
    bool finish = false;
};

// finishName: the finishing button's control name ("?Ok", "?OK").
void setWizardButtons(platform::Window& w, const char* finishName, WizardButtons offered, bool mayFinish);

// The rights of a secured wizard, under its entry in the table of secured
// windows: "Access" opens it, "Ok" lets it finish. They are asked when it
// starts and again whenever it gains the focus (ask), so a change made in
// the access editor, which Ctrl+F8 opens from any page (frameEvent with
// secured()), counts as soon as the wizard is back.
class WizardRights {
public:
    explicit WizardRights(std::string_view procedure);
    // Asks the rights; without "Access" the user is told "AccessRestricted"
    // and the wizard answers cancelled (GLO:Response 2): false.
    bool admitted();
    // Asks them again.
    void ask();
    bool mayFinish() const;
    const Secured& secured() const { return secured_; }

private:
    Secured secured_;
    long rights_ = 0;
};

}  // namespace ui
