// Opening the addresses of links: web and e-mail addresses through the
// desktop's opener, help pages from the resource directory.
//
// An address always reaches the opener as one argument, never through a
// shell. Only http, https and mailto addresses are opened; an address with
// '@' is an e-mail address, a bare one ("www.example.org") a web address.
// An address beginning with '-' (which an opener would take for an option)
// or of any other scheme is refused. Failures answer with the codes of the
// link error table (2 not found, 5 refused, 31 no opener) and a message box.
#pragma once

#include <string>
#include <string_view>

namespace ui {

// What opening an address hands to the opener: the one argument, or a
// refusal (code above 0 and the target empty).
struct LinkTarget {
    std::string target;
    int refused = 0;
};
LinkTarget linkTarget(std::string_view address);

// The text of the link error box for code r ("... File:|").
std::string linkErrorText(int r);

// Opens the address; returns 33 when the opener started, else the error
// code, after showing "Shell Execute Error:" with it. A blank address does
// nothing and returns 33.
int OpenLink(std::string_view address);

// The addresses the program opens are settings, Tarvel.ini section
// [tarvel]: the web site, the support e-mail address and the online help.
struct AddressSetting {
    const char* key;    // the key in [tarvel]
    const char* what;   // what the address is, for the message that none is set
};
inline constexpr AddressSetting WebSite{"WebSite", "the TARVEL web site"};
inline constexpr AddressSetting SupportEmail{"SupportEmail", "the support e-mail"};
inline constexpr AddressSetting OnlineHelp{"OnlineHelp", "the online help"};
// The address set, blank when none is.
std::string addressSetting(const AddressSetting& setting);
// Opens the address set (as OpenLink); with none set, says where it is set
// and returns 2.
int openAddressSetting(const AddressSetting& setting);

// Opens a local file (a document beside the program) with the desktop's
// program for it; says so when it is missing or cannot be opened.
int openFile(std::string_view file);

// Opens a help page shipped in the resource directory ("tips.htm",
// "help/tips.htm#edit"); a name that leads outside it is refused (code 5).
int openHelpPage(std::string_view page);

}  // namespace ui
