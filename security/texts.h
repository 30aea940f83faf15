// The security windows' texts and messages, and the library's settings for
// the look of its windows.
//
// Every text of a security window or message can be replaced through the
// language file, an INI file in the Windows directory. A text is looked up
// in the section "<language code><section>" under its key; a missing or
// empty entry is written with the built-in text, which is then used (a
// translation can change a text but never blank it). A language file that
// cannot be read or written gives the built-in texts, silently.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform {
class Window;
}

namespace security {

// The text of key in section, with defaultText written when missing/empty.
std::string ds_TranslateText(std::string_view section, std::string_view defaultText, std::string_view key);
// The built-in text of a message key (compared in lower case); an unknown
// key is its own text.
std::string builtInMessage(std::string_view key);
// A message's text through the language file (section "Messages").
std::string messageText(std::string_view key);
// Shows the message of key: title "Security", information icon, OK.
void ds_GarDixMessage(std::string_view key);
// The language file becomes the Windows directory + name (a plain name;
// anything else is ignored); the language code is read again. Touches no
// file and settles no directory: before set-up it is remembered, and the
// ds_SetPath that follows keeps it.
void ds_SetLanguage(std::string_view fileName);

// Library settings.
struct FontSetting {
    std::string typeface;    // blank: "Arial"
    int size = 10;
    int colour = 0;
    int style = 0;
};
const FontSetting& defaultFont();
// Each argument replaces its setting unless its omit flag is non-zero. With
// all four omitted the font dialog "Choose Font" asks for them (a window on
// the caller's logical thread); cancelled, the settings stay as they are.
void ds_SetDefaultFont(std::string_view typeface, int omitTypeface, int size, int omitSize, int colour,
                       int omitColour, int style, int omitStyle);

// The program's window-styling object, as the call that styles a window of
// a given type (1 browse, 2 form, 4 other); empty: the windows are not styled.
using Styling = std::function<void(platform::Window&, int windowType)>;
void ds_GarDixVestique(Styling styling);
const Styling& styling();

// The program's help per control for these windows: `open` once a window is
// dressed, with its procedure's name and its window type (as for the
// styling: a browse's tabs are its orders); `event` on every event, true
// when the event asked for help and was answered. Empty: the windows offer
// none.
struct WindowHelp {
    std::function<void(platform::Window&, const std::string& procedure, int windowType)> open;
    std::function<bool(platform::Window&)> event;
};
void setWindowHelp(WindowHelp help);
// The help's part of a window's common events.
bool helpEvent(platform::Window& w);

void ds_SetLogo(std::string_view picture, long option);
const std::string& logoName();
long logoOption();
void ds_SetDatabase(std::string_view name);
const std::string& databaseName();
inline constexpr long GardixVersion = 25;
long ds_GardixVersion();

// Dresses an open security window: logo, fonts, language and styling. Each
// control's text is looked up in section under "?" + its name (the names
// come without the "?"); title under titleKey.
void dressWindow(platform::Window& window, std::string_view section, std::string_view titleKey, int windowType,
                 std::initializer_list<std::string_view> controlNames);

}  // namespace security
