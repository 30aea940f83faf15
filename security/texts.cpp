// Language-file lookups, the library's messages and its window settings.
#include "security/texts.h"

#include "security/security_files.h"
#include "security/state.h"

#include "platform/system/ini.h"
#include "platform/system/paths.h"
#include "platform/values/text.h"
#include "platform/windows/font_dialog.h"
#include "platform/windows/message_box.h"
#include "platform/windows/window.h"

#include <array>

namespace security {

namespace {

// Keys are stored in lower case so that builtInMessage can match a key given in any case by
// lowering it once, e.g. "AccessRestricted" finds "accessrestricted".
struct BuiltIn {
    std::string_view key;   // lower case
    std::string_view text;
};

// These are the default texts behind messageText. Lookup is a linear scan by key, so the order of
// the entries does not matter. A key not listed here falls back to its own name.
constexpr std::array builtIns{
    BuiltIn{"accessrestricted", "Your access to this part of the program has been restricted."},
    BuiltIn{"cantdeletelast", "You cannot delete the last supervisor before |deleting all the other users, or "
                              "setting their |access to 'No Access'."},
    BuiltIn{"keeplastsupervisor", "You cannot delete the last supervisor of an area, lower his level or set him "
                                  "to 'No Access': nobody could log in to it as Supervisor. |Make another user "
                                  "Supervisor of that area first, then change this one."},
    BuiltIn{"cantdeletesuperuser", "This is a super user created by the developer and cannot be deleted."},
    BuiltIn{"badoldpassword", "Incorrect Old Password"},
    BuiltIn{"cantbesame", "New password cannot be the same as old password"},
    BuiltIn{"passwordsmustmatch", "New passwords must match.  Please try again."},
    BuiltIn{"cantbeblank", "Password cannot be blank"},
    BuiltIn{"cantbesimple", "Password must contain 6 Alpha and 3 Numeric characters"},
    BuiltIn{"invalidpassword", "Invalid Password"},
    BuiltIn{"invalidlogin", "Invalid Login"},
    BuiltIn{"accessdenied", "Access Denied"},
    BuiltIn{"invalidpin", "Invalid Security file : PIN missing."},
    BuiltIn{"nousersexistgrant", "No users exist for this Application / Security Area. Do you want to grant access "
                                 "to an existing user ?"},
    BuiltIn{"nousersexistadd", "No users exist for this Application / Security Area. Do you want to add a new user ?"},
    BuiltIn{"nousersexistsupervisor", "No users exist for this Application / Security Area. A Supervisor of another "
                                      "area may grant access to it. Do you want to log in as that Supervisor ?"},
    BuiltIn{"passwordlimit", "A password cannot be longer than 128 characters."},
    BuiltIn{"passwordnotstored", "The new password could not be stored. The old password is still in force."},
};

// Every mutable setting of this file sits in one value, so resetTextState can restore all of them
// in a single assignment. The defaults are FontSetting's initializers, an empty styling and help,
// an empty logo and database name, and logo option 0.
struct TextState {
    FontSetting font;
    Styling styling;
    WindowHelp help;
    std::string logo, database;
    long logoOption = 0;
};

// This is a function-local static, built on first use. The settings therefore exist before any
// caller reaches them, even one running during another static's initialization.
TextState& textState()
{
    static TextState s;
    return s;
}

}  // namespace

// Afterwards the font is a blank typeface at size 10, colour 0 and style 0, and no styling, help,
// logo or database is set.
void resetTextState() { textState() = TextState{}; }

std::string ds_TranslateText(std::string_view section, std::string_view defaultText, std::string_view key)
{
    // Called before languageCode() and languageFile() are read below.
    ds_EnsurePath();
    // The section is the clipped language code followed by the section name, e.g. code "FR" with
    // "Messages" gives "FRMessages". A blank code leaves just "Messages".
    const std::string fullSection = platform::CLIP(languageCode()) + std::string(section);
    std::string text = platform::GETINI(fullSection, key, "", languageFile());
    // Only a non-empty entry is returned. An empty one falls through and is overwritten with the
    // default, just like a missing one.
    if (!text.empty()) return text;
    // A failed write (a read-only file) is not reported: the default stands.
    platform::PUTINI(fullSection, key, defaultText, languageFile(), platform::IniSync::SurvivesProcess);
    // The default is returned whether or not the write above succeeded.
    return std::string(defaultText);
}

std::string builtInMessage(std::string_view key)
{
    const std::string lower = platform::LOWER(key);
    for (const BuiltIn& b : builtIns)
        if (b.key == lower) return std::string(b.text);
    // An unknown key comes back unchanged, e.g. "NoSuchKey" gives "NoSuchKey", and messageText
    // then writes that as the default.
    return std::string(key);
}

std::string messageText(std::string_view key)
{
    // The key is passed to the language file as given, not lowered. Only the built-in lookup
    // ignores its case.
    return ds_TranslateText("Messages", builtInMessage(key), key);
}

void ds_GarDixMessage(std::string_view key)
{
    const std::string text = messageText(key);
    // The title is translatable too, under key "Security" in the same "Messages" section.
    const std::string title = ds_TranslateText("Messages", "Security", "Security");
    platform::MESSAGE(text, title, platform::Icon::Asterisk);
}

void ds_SetLanguage(std::string_view fileName)
{
    // Only the language: the security directory is ds_SetPath's to settle,
    // and a ds_SetPath that follows keeps the language set here.
    const std::string name = platform::CLIP(fileName);
    const std::string dir = platform::windowsDirectory();
    // A name that insideDirectory rejects for the Windows directory returns here, and the language
    // file stays as it was.
    if (!platform::insideDirectory(dir, name)) return;
    // A '/' is inserted only when dir is non-empty and does not already end in one, e.g. "dir" and
    // "fr.ini" give "dir/fr.ini". An empty dir gives just "fr.ini".
    setLanguageFile(dir + (dir.empty() || dir.back() == '/' ? "" : "/") + name);
}

const FontSetting& defaultFont() { return textState().font; }

void ds_SetDefaultFont(std::string_view typeface, int omitTypeface, int size, int omitSize, int colour,
                       int omitColour, int style, int omitStyle)
{
    FontSetting& f = textState().font;
    // The dialog opens only when every omit flag is non-zero. Any single argument given takes the
    // per-setting path below instead.
    if (omitTypeface && omitSize && omitColour && omitStyle) {
        // Nothing given: the user chooses; a cancelled dialog changes nothing.
        std::string name = platform::CLIP(f.typeface);
        // The dialog edits copies seeded from the current settings, so f changes only when the
        // dialog returns true.
        int chosenSize = f.size, chosenColour = f.colour, chosenStyle = f.style;
        if (platform::FONTDIALOG("Choose Font", name, chosenSize, chosenColour, chosenStyle))
            f = {platform::SUB(name, 1, 20), chosenSize, chosenColour, chosenStyle};
        return;
    }
    // Each setting is independent, e.g. omitting only the colour replaces typeface, size and style
    // and keeps the colour.
    if (!omitTypeface) f.typeface = platform::SUB(typeface, 1, 20);
    if (!omitSize) f.size = size;
    if (!omitColour) f.colour = colour;
    if (!omitStyle) f.style = style;
}

void ds_GarDixVestique(Styling s) { textState().styling = std::move(s); }
const Styling& styling() { return textState().styling; }

void setWindowHelp(WindowHelp help) { textState().help = std::move(help); }

bool helpEvent(platform::Window& w)
{
    const WindowHelp& help = textState().help;
    // With no event handler installed the result is false, so the caller goes on to handle the
    // event itself.
    return help.event && help.event(w);
}

void ds_SetLogo(std::string_view picture, long option)
{
    const std::string name = platform::CLIP(picture);
    // A blank name is stored as "hide", which dressWindow reads as "hide the logo". Before any
    // call the name is empty, and dressWindow leaves the logo untouched.
    textState().logo = name.empty() ? "hide" : name;
    textState().logoOption = option;
}
const std::string& logoName() { return textState().logo; }
long logoOption() { return textState().logoOption; }

void ds_SetDatabase(std::string_view name)
{
    // Stored cut to 20 characters and lower-cased.
    textState().database = platform::LOWER(platform::SUB(name, 1, 20));
}
const std::string& databaseName() { return textState().database; }

long ds_GardixVersion() { return GardixVersion; }

void dressWindow(platform::Window& w, std::string_view section, std::string_view titleKey, int windowType,
                 std::initializer_list<std::string_view> controlNames)
{
    using platform::Prop;
    // Logo: "hide" hides it, another name replaces its picture.
    if (const int logo = w.FEQ("?Logo")) {
        // This step runs only for a window that has a "?Logo" control, because FEQ gives 0
        // otherwise.
        if (logoName() == "hide") w.HIDE(logo);
        else if (!logoName().empty()) w.setProp(logo, Prop::Text, logoName());
    }
    // Fonts on the window and each control.
    FontSetting& font = textState().font;
    // A blank typeface is replaced in the stored setting itself, so defaultFont() reports "Arial"
    // from the first dressed window on.
    if (platform::CLIP(font.typeface).empty()) font.typeface = "Arial";
    // Each control that w.order() lists gets all four font properties, whatever was set on it
    // before.
    for (int feq : std::vector<int>(w.order())) {
        w.setProp(feq, Prop::FontName, platform::CLIP(font.typeface));
        w.setProp(feq, Prop::FontSize, font.size);
        w.setProp(feq, Prop::FontColor, font.colour);
        w.setProp(feq, Prop::FontStyle, font.style);
    }
    // Language: the texts as they stand are the defaults.
    w.setProp(0, Prop::Text, ds_TranslateText(section, w.prop(0, Prop::Text), titleKey));
    for (std::string_view name : controlNames) {
        const std::string key = "?" + std::string(name);
        // A name with no control in this window (FEQ gives 0) is skipped, e.g. "Tab2" on a browse
        // with a single order.
        if (const int feq = w.FEQ(key)) w.setProp(feq, Prop::Text, ds_TranslateText(section, w.prop(feq, Prop::Text), key));
    }
    // Styling runs after the fonts and texts, so it can override both; the help's open hook runs
    // last of all.
    if (styling()) styling()(w, windowType);
    if (textState().help.open) textState().help.open(w, std::string(section), windowType);
}

}  // namespace security
