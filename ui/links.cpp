/*
 * Turns link addresses into one argument for the desktop opener and reports any failure in a
 * message box. linkTarget screens and rewrites an address, OpenLink hands the accepted target to
 * startOpener, and failure shows the code with linkErrorText's text and returns it.
 * openAddressSetting reads an address from the ini file and passes it to OpenLink. openFile and
 * openHelpPage skip the address screening and check that the file exists instead; openHelpPage
 * also checks its directory. Each opener returns Opened on success, otherwise an error code.
 */
#include "ui/links.h"

#include "platform/system/ini.h"
#include "platform/system/paths.h"
#include "platform/system/run.h"
#include "platform/values/errors.h"
#include "platform/values/text.h"
#include "platform/windows/message_box.h"
#include "ui/window_styler.h"

#include <cctype>

namespace ui {

using namespace platform;

namespace {

// Opened is the success result callers test for; NotFound, Refused and NoOpener are codes that
// linkErrorText has texts for.
constexpr int Opened = 33;
constexpr int NotFound = 2, Refused = 5, NoOpener = 31;

std::string lowerScheme(std::string_view address)
{
    const std::size_t colon = address.find(':');
    if (colon == std::string_view::npos || colon < 2) return {};
    std::string scheme;
    for (std::size_t i = 0; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(address[i]);
        if (!(std::isalpha(c) || (i > 0 && (std::isdigit(c) || c == '+' || c == '-' || c == '.')))) return {};
        scheme += static_cast<char>(std::tolower(c));
    }
    return scheme;
}

// Shows the code, its text and the address, titled with the code, then hands the code back so
// callers can return failure(...) directly.
int failure(int r, const std::string& shown)
{
    const std::string code = std::to_string(r);
    MESSAGE("(" + code + ") " + linkErrorText(r) + shown, "Shell Execute Error:" + code, Icon::Exclamation);
    return r;
}

// Starts the opener with the one argument; the code of the table when it cannot start.
int startOpener(const std::string& target)
{
    // Only the two errors the table names are kept apart; every other system error is reported as
    // NoOpener.
    if (openAddress(target)) return Opened;
    const int error = ERRORCODE();
    return error == err::FileNotFound ? NotFound : error == err::AccessDenied ? Refused : NoOpener;
}

}  // namespace

LinkTarget linkTarget(std::string_view address)
{
    const std::string text = CLIP(LEFT(address));
    if (text.empty()) return {};
    if (text[0] == '-') return {{}, Refused};
    if (text.find_first_of("\r\n") != std::string::npos || text.find('\0') != std::string::npos) return {{}, Refused};
    const std::string scheme = lowerScheme(text);
    if (text.find('@') != std::string::npos) {
        // An address with '@' is e-mail, whatever it starts with.
        return {scheme == "mailto" ? text : "mailto:" + text, 0};
    }
    if (scheme.empty()) return {"http://" + text, 0};
    if (scheme == "http" || scheme == "https" || scheme == "mailto") return {text, 0};
    return {{}, Refused};
}

// Each text ends in "File:|", and failure appends the address after it; codes not listed fall to
// the generic text.
std::string linkErrorText(int r)
{
    switch (r) {
    case 0: return "The Operating system is out of memory/resources. File:|";
    case 2: return "The specified file was not found. File:|";
    case 3: return "The specified path was not found. File:|";
    case 5: return "The operating system denied access to the specified file. File:|";
    case 8: return "There was not enough memory to complete the operation. File:|";
    case 11: return "The .exe file is invalid (non-Win32\xAE .exe or error in .exe image). File:|";
    case 26: return "A sharing violation occurred. File:|";
    case 27: return "The file name association is incomplete or invalid. File:|";
    case 28: return "The DDE transaction could not be completed because the request timed out. File:|";
    case 29: return "The DDE transaction failed. File:|";
    case 30: return "The DDE transaction could not be completed because other DDE transactions were being processed. File:|";
    case 31: return "There is no application associated with the given file name extension. File:|";
    case 32: return "The specified dynamic-link library was not found. File:|";
    default: return "Unknown ShellExecute Error occured. File:|";
    }
}

int OpenLink(std::string_view address)
{
    const LinkTarget link = linkTarget(address);
    // A refusal is shown with the address as given, not the rewritten target; an empty target
    // without a refusal means blank input and counts as success.
    if (link.refused) return failure(link.refused, CLIP(std::string(address)));
    if (link.target.empty()) return Opened;
    const int r = startOpener(link.target);
    return r == Opened ? r : failure(r, link.target);
}

std::string addressSetting(const AddressSetting& setting)
{
    return CLIP(LEFT(GETINI("tarvel", setting.key, "", "Tarvel.ini")));
}

int openAddressSetting(const AddressSetting& setting)
{
    const std::string address = addressSetting(setting);
    // An unset address gets its own informational box and returns NotFound without the error box
    // that failure would show.
    if (address.empty()) {
        MESSAGE(std::string("No address of ") + setting.what + " is set.|It is set in Tarvel.ini, section [tarvel], key " +
                    setting.key + ".",
                "TARVEL", Icon::Asterisk);
        return NotFound;
    }
    return OpenLink(address);
}

int openFile(std::string_view file)
{
    const std::string name = CLIP(std::string(file));
    // The existence check comes first, so a missing file reports NotFound with its name before the
    // opener is tried.
    if (!EXISTS(name)) return failure(NotFound, name);
    const int r = startOpener(name);
    return r == Opened ? r : failure(r, name);
}

int openHelpPage(std::string_view page)
{
    std::string name = CLIP(std::string(page));
    std::string anchor;
    // The '#' fragment is split off so that only the file part is checked against the directory
    // and for existence: "help/tips.htm#edit" checks "help/tips.htm" and keeps "#edit".
    if (const auto hash = name.find('#'); hash != std::string::npos) {
        anchor = name.substr(hash);
        name.erase(hash);
    }
    const std::string directory = resourceDirectory();
    // Names that lead out of the resource directory are refused before the full path is built.
    if (!insideDirectory(directory, name)) return failure(Refused, name);
    const std::string file = directory + name;
    if (!EXISTS(file)) return failure(NotFound, file);
    // The opener gets the page as an absolute file address.
    const int r = startOpener(anchor.empty() ? file : "file://" + file + anchor);
    // A failed start reports the file path without the anchor.
    return r == Opened ? r : failure(r, file);
}

}  // namespace ui
