// The links of the two About windows (the program's and the security
// subsystem's): the web and e-mail labels open what they show, also after
// their texts changed, and the logo opens the web site. The addresses and
// the support telephone are settings (links.h); a label whose setting is
// blank says that none is set and opens nothing.
#pragma once

#include "ui/link_control.h"
#include "ui/links.h"

#include <initializer_list>
#include <string>

namespace ui {

// The support telephone line, Tarvel.ini [tarvel] SupportPhone.
inline constexpr AddressSetting SupportPhone{"SupportPhone", "the support telephone"};
// What a contact label shows when its setting is blank.
inline constexpr const char* NoAddress = "(none set)";
// The links' colours (BGR): navy, blue while the mouse is over them.
inline constexpr long AboutLinkColor = 0x800000, AboutHoverColor = 0xFF0000;

// The setting's value, or NoAddress.
std::string shownAddress(const AddressSetting& setting);

// Makes the labels of those names that hold an address into links.
void linkAddressLabels(LinkControl& links, platform::Window& w, std::initializer_list<std::string> names);

class AboutLinkControl final : public LinkControl {
public:
    // The labels named web and mail take their own text as their address.
    AboutLinkControl(platform::Window& w, std::string web, std::string mail);
    void TakeEvent() override;
    std::string GetCellLink(int, std::string_view) override { return "0"; }

    // Registers the logo (with the web site's address, when set) and the
    // labels that hold an address, then draws them.
    void linkUp(const std::string& logo);

private:
    std::string web_, mail_;
};

// Gives the security subsystem's About window its contact details and links.
void installSecurityAbout();

}  // namespace ui
