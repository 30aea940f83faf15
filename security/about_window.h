// The security subsystem's About window (ds_AboutWindow, declared with the
// other windows in login_windows.h): the subsystem's name and version, its
// maker's contact lines, the language file in use, and the maker's
// addresses.
//
// The links that open the addresses (the logo and the web address open the
// web site, the e-mail address a new message) and the contact details come
// from the windows above this room, which install them at start-up: the
// addresses are the program's settings. Without them the window shows its
// texts and opens nothing.
#pragma once

#include <functional>
#include <string>

namespace platform {
class Window;
}

namespace security {

// The maker's contact details the window shows.
struct AboutContacts {
    std::string makerLine;   // name and years
    std::string telephone;
    std::string email;
    std::string web;
};

// What the windows above add: the contact details, and the links over the
// opened window, made once it is open; the function they give back takes
// every event of the window (the links' own handling).
struct AboutLinks {
    std::function<AboutContacts()> contacts;
    std::function<std::function<void()>(platform::Window&)> links;
};
void setAboutLinks(AboutLinks links);

}  // namespace security
