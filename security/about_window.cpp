// The About window (see about_window.h).
#include "security/about_window.h"

#include "security/login_windows.h"
#include "security/security_files.h"

#include "platform/windows/message_box.h"
#include "platform/windows/window.h"

namespace security {

using namespace platform;

namespace {

// The installed links live in a function-local static made on first use, so setAboutLinks may run
// before any window opens, and each later window sees the latest set.
AboutLinks& installed()
{
    static AboutLinks links;
    return links;
}

}  // namespace

// The whole set is replaced, so a later call discards earlier contacts and links together.
void setAboutLinks(AboutLinks links) { installed() = std::move(links); }

void ds_AboutWindow()
{
    const AboutLinks& add = installed();
    // Without a contacts function, the window shows the maker line "TARVEL security" with empty
    // telephone, e-mail and web lines.
    const AboutContacts contacts = add.contacts ? add.contacts() : AboutContacts{"TARVEL security", {}, {}, {}};
    Window w(WINDOW("About Gardix").at(0, 0, 200, 120).center().font("Arial").controls({
        IMAGE("~GarDix2.Ico").at(8, 8, 32, 32).name("?MakerLogo"),
        STRING("Gardix ").at(50, 8, 140, 14).name("?Name").font("Arial", 18, -1, 700),
        STRING("Version 3.20").at(50, 24, 140, 10).name("?Version"),
        STRING(contacts.makerLine).at(50, 36, 140, 10).name("?Maker"),
        STRING(contacts.telephone).at(50, 46, 140, 10).name("?Telephone"),
        STRING("Current Language File :").at(8, 60, 184, 10).name("?pLanguage"),
        STRING(languageFile()).at(8, 70, 184, 10).name("?Language"),
        IMAGE("~GarDix2.Ico").at(8, 96, 16, 16).name("?Icon"),
        STRING("Internet :").at(30, 84, 50, 10).name("?pInternet"),
        STRING(contacts.email).at(80, 84, 110, 10).name("?Mail"),
        STRING(contacts.web).at(80, 94, 110, 10).name("?Web"),
        BUTTON("OK").icon("SmallTik.Ico").at(140, 102, 50, 14).name("?Ok").isDefault(),
    }));
    const int ok = w.FEQ("?Ok");
    w.OPEN();
    // The links are made only after OPEN because they bind to the opened window. Without them
    // takeEvent stays empty and is skipped in the loop.
    const std::function<void()> takeEvent = add.links ? add.links(w) : nullptr;
    while (w.ACCEPT()) {
        // A rejected entry beeps, redisplays the refusing field and returns focus to it.
        if (EVENT() == Event::Rejected) {
            BEEP();
            w.DISPLAY(FIELD());
            w.SELECT(FIELD());
        } else if (EVENT() == Event::OpenWindow) {
            w.SELECT(ok);   // the logo takes no keys: OK has them
        } else if (FIELD() == ok && EVENT() == Event::Accepted) {
            w.POST(Event::CloseWindow);
        }
        // Every event, including the one that closes the window, also reaches the links' handler
        // after the window's own handling.
        if (takeEvent) takeEvent();
    }
}

}  // namespace security
