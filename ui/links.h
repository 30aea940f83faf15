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

// Opens a help page shipped in the resource directory ("tips.htm",
// "help/tips.htm#edit"); a name that leads outside it is refused (code 5).
int openHelpPage(std::string_view page);

}  // namespace ui
