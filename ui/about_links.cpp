// The About windows' links (see about_links.h).
#include "ui/about_links.h"

#include "platform/windows/window.h"
#include "security/about_window.h"

#include <memory>

namespace ui {

using namespace platform;

// A blank setting shows NoAddress, which the link code below treats as "not a link".
std::string shownAddress(const AddressSetting& setting)
{
    const std::string value = addressSetting(setting);
    return value.empty() ? NoAddress : value;
}

// A label is linked only if it exists and its formatted text is not NoAddress; its own text serves
// as its address.
void linkAddressLabels(LinkControl& links, Window& w, std::initializer_list<std::string> names)
{
    for (const std::string& name : names)
        if (const Control* c = w.control(w.FEQ(name)); c && w.formatted(*c) != NoAddress)
            links.AddTextItem(c->feq, "", AboutLinkColor, AboutHoverColor, 400 + LinkUnderline, 400 + LinkUnderline);
}

AboutLinkControl::AboutLinkControl(Window& w, std::string web, std::string mail)
    : LinkControl(w), web_(std::move(web)), mail_(std::move(mail))
{
}

// On Accepted or NewSelection the web and mail labels' URLs are set again from their current
// texts, before the base handler runs.
void AboutLinkControl::TakeEvent()
{
    Window& w = window();
    if (w.EVENT() == Event::Accepted || w.EVENT() == Event::NewSelection)
        for (const std::string& name : {web_, mail_})
            if (const Control* c = w.control(w.FEQ(name)); c && w.formatted(*c) != NoAddress)
                SetUrl(c->feq, w.formatted(*c));
    LinkControl::TakeEvent();
}

// Init(0) resets the items; the logo is registered only when the WebSite setting is non-blank, and
// Refresh(0) draws the result.
void AboutLinkControl::linkUp(const std::string& logo)
{
    Window& w = window();
    Init(0);
    if (const std::string site = addressSetting(WebSite); !site.empty()) AddItem(w.FEQ(logo), site, 0, 0, 0);
    linkAddressLabels(*this, w, {web_, mail_});
    Refresh(0);
}

void installSecurityAbout()
{
    security::setAboutLinks({
        [] {
            return security::AboutContacts{"The TARVEL developers, 2026", shownAddress(SupportPhone),
                                           shownAddress(SupportEmail), shownAddress(WebSite)};
        },
        [](Window& w) -> std::function<void()> {
            // The returned handler captures the shared pointer, keeping the control alive as long
            // as the handler; it captures w by reference, so the window must outlive it.
            auto links = std::make_shared<AboutLinkControl>(w, "?Web", "?Mail");
            links->linkUp("?MakerLogo");
            return [links, &w] {
                if (w.EVENT() == Event::OpenWindow) links->Refresh(0);
                links->TakeEvent();
            };
        },
    });
}

}  // namespace ui
