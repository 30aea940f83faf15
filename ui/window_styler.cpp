/*
 * Fills the shared WindowStyler from the style file's sections, one per window type, and applies
 * it to open windows. startStyling sets the file and graphics directory, fixes COLORDEPTH and
 * loads the set named "Basic" plus that depth; LoadStyle then fills every per-type array from its
 * section. ApplyStyle walks a window's controls once, colouring and flagging them by type, and
 * after the walk creates cool-button images numbered button + 1000. AlignCoolButtons keeps those
 * images over their buttons, ColorSheetTabs moves the active-tab colour, and TakeEvent swaps the
 * images' pictures as focus and selection move. COLORDEPTH 0 turns styling off: ApplyStyle only
 * clears wallpaper and colour, and ColorSheetTabs and AlignCoolButtons return at once.
 */
#include "ui/window_styler.h"

#include "platform/system/ini.h"
#include "platform/system/paths.h"
#include "platform/values/text.h"
#include "platform/windows/event.h"
#include "platform/windows/window.h"

#include <vector>

namespace ui {

using namespace platform;

namespace {

// Section suffixes by window type: the set name plus kSuffix[t] names type t's section, so with
// set "Basic3" type 2 reads "Basic3 Form". LoadStyle's loop runs from 1 to StyleTypes, so index 0
// is never read there.
constexpr std::array<const char*, StyleTypes + 1> kSuffix{
    "", " Browse", " Form", " Frame", " Window", " Lookup", " Wizard", " Process", " Report",
    " Background", " About", " Splash", " Viewer", " Other1", " Other2", " Other3", " Toolbox"};

// The no-icon value a button gets when a picture is laid under it.
const std::string kNoIcon("\xFF\x01\x00\x00", 4);

// Converts text to a number and truncates it to long; byteOf keeps only the low 8 bits, so a flag
// written as 257 reads as 1.
long number(const std::string& text) { return static_cast<long>(textToNumber(text).toInteger()); }
std::uint8_t byteOf(const std::string& text) { return static_cast<std::uint8_t>(number(text) & 0xFF); }

// The control types that can carry a cool-button image; AlignCoolButtons uses this test to find
// them.
bool isButtonLike(ControlType t) { return t == ControlType::Button || t == ControlType::Check || t == ControlType::Radio; }


// A cool-button image waiting to be created: its button's number, the parent it goes under, the
// button's position and size, and 1 when the button is hidden.
struct QueuedImage {
    int field, parent, x, y, width, height, hide;
};

}  // namespace

WindowStyler& windowStyler()
{
    // A function-local static is built on the first call and is the same object for the rest of
    // the program; C++ makes that first construction thread-safe.
    static WindowStyler styler;
    return styler;
}

std::string resourceDirectory() { return programDirectory() + "resources/"; }

std::string WindowStyler::PathDirectory(std::string_view path)
{
    // The separator is kept, so "a/b/c.ini" gives "a/b/"; a bare file name gives "".
    const auto at = path.find_last_of("\\/");
    return at == std::string_view::npos ? std::string() : std::string(path.substr(0, at + 1));
}

// The argument is ignored; with XP 0, ApplyStyle makes every check box and radio without an icon
// transparent.
void WindowStyler::CheckManifest(std::uint8_t) { XP = 0; }

void WindowStyler::ProbeColorDepth(int bitsPerPixel)
{
    // Depth bands: up to 4 bits gives 1, up to 8 gives 2, anything deeper gives 3. For example, 16
    // or 32 bits per pixel select set "Basic3".
    const int planesTimesBits = bitsPerPixel;   // one plane
    COLORDEPTH = planesTimesBits <= 4 ? 1 : planesTimesBits <= 8 ? 2 : 3;
    // An unsigned number: a minus sign does not count.
    std::string text = GETINI("Vestique", "ColorDepth", "0");
    std::erase(text, '-');
    // Only a positive value replaces the probed depth: "0" keeps it, and after the erase "-2" sets
    // depth 2.
    if (const long override = number(text); override > 0) COLORDEPTH = override;
}

void WindowStyler::LoadStyle(std::string_view setName)
{
    CheckManifest(0);
    const std::string path = CLIP(GRAPHICSPATH);
    // Ends GRAPHICSPATH with a separator so picture names can be appended directly; an empty path
    // stays empty.
    if (!path.empty() && path.back() != '\\' && path.back() != '/') GRAPHICSPATH = path + "/";
    // SETNAME keeps at most 25 characters, but the section names below use the whole clipped set
    // name.
    SETNAME = std::string(setName.substr(0, 25));
    const std::string graphics = CLIP(GRAPHICSPATH);
    auto picture = [&](const std::string& name) {
        // Names starting with '~', a slash or '.', and drive paths such as "C:...", are used
        // unchanged. Any other name gets the graphics directory in front and is cut to 255
        // characters.
        const bool asIs = (!name.empty() && (name[0] == '~' || name[0] == '\\' || name[0] == '/' || name[0] == '.')) ||
                          (name.size() > 1 && name[1] == ':');
        return asIs ? name : (graphics + name).substr(0, 255);
    };
    auto cursor = [](const std::string& name) {
        // Empty names and names already starting with '~', a space or '!' are kept as they are.
        return name.empty() || name[0] == '~' || name[0] == ' ' || name[0] == '!' ? name : "~" + name;
    };
    const std::string set = CLIP(std::string(setName));
    for (int t = 1; t <= StyleTypes; ++t) {
        const std::string section = set + kSuffix[t];
        auto read = [&](const char* key, const char* def) { return GETINI(section, key, def, ININAME); };
        WALLPAPER[t] = picture(read("WallPaper", ""));
        BUTTONCURSOR[t] = cursor(read("ButtonCursor", ""));
        const std::string cool = read("CoolButton", "");
        std::string selected = read("CoolButtonSelected", "");
        // A blank selected picture falls back to the plain one, so a lit button then looks the
        // same as an unlit one.
        if (CLIP(selected).empty()) selected = cool;
        COOLBUTTON[t] = picture(cool);
        COOLBUTTONSELECTED[t] = picture(selected);
        // The toolbar settings are single values, read only from the Frame section (type 3).
        if (t == 3) {
            TOOLBARBACKGROUND = picture(read("ToolBarBackground", ""));
            TOOLBARBACKGROUNDTYPE = byteOf(read("ToolBarBackgroundType", "0"));
            TOOLBARBEVELED = byteOf(read("ToolBarBeveled", "0"));
        }
        WALLPAPERTYPE[t] = byteOf(read("WallPaperType", "0"));
        // Default colours: 12632256 for the background and both tab colours, and -1 for the entry,
        // list and font colours.
        BACKGROUNDCOLOR[t] = number(read("BackGroundColor", "12632256"));
        ACTIVETABCOLOR[t] = number(read("ActiveTabColor", "12632256"));
        INACTIVETABCOLOR[t] = number(read("InActiveTabColor", "12632256"));
        ENTRYCOLOR[t] = number(read("EntryColor", "-1"));
        READONLYCOLOR[t] = number(read("ReadOnlyColor", "-1"));
        REQUIREDENTRYCOLOR[t] = number(read("RequiredEntryColor", "-1"));
        LISTCOLOR[t] = number(read("ListColor", "-1"));
        FLATBUTTONS[t] = byteOf(read("FlatButtons", "0"));
        COOLBUTTONS[t] = byteOf(read("CoolButtons", "0"));
        TRANSPARENTSHEET[t] = byteOf(read("TransparentSheet", "0"));
        ACTIVETABFONTCOLOR[t] = number(read("ActiveTabFontColor", "-1"));
        INACTIVETABFONTCOLOR[t] = number(read("InactiveTabFontColor", "-1"));
        BUTTONFONTCOLOR[t] = number(read("ButtonFontColor", "-1"));
        TEXTFONTCOLOR[t] = number(read("TextFontColor", "-1"));
        ONTABFONTCOLOR[t] = number(read("OnTabFontColor", "-1"));
    }
}

void startStyling(std::string_view styleFile, int bitsPerPixel, const std::string& directory)
{
    WindowStyler& s = windowStyler();
    // PathDirectory keeps only what comes up to the last separator, so the directory must end in
    // one. resourceDirectory()'s "…/resources/" survives whole, while "…/resources" would lose
    // "resources".
    s.ININAME = CLIP(WindowStyler::PathDirectory(directory)) + CLIP(std::string(styleFile));
    s.GRAPHICSPATH = WindowStyler::PathDirectory(directory);
    s.ProbeColorDepth(bitsPerPixel);
    // Enabled 0 forces depth 0, which loads set "Basic0" and makes ApplyStyle strip wallpaper and
    // colour.
    if (number(GETINI("tarvel", "Enabled", "1")) == 0) s.COLORDEPTH = 0;
    s.LoadStyle("Basic" + std::to_string(s.COLORDEPTH));
}

int WindowStyler::FindEnclosingTab(const Window& w, int feq)
{
    const Control* c = w.control(feq);
    if (!c) return 0;
    // Climbs the parent chain starting at the control's parent. It returns the first ancestor that
    // is a Tab or is its own parent, and returns 0 at the root, at a missing control, or after 256
    // steps, so a parent cycle cannot loop forever.
    int at = c->parent;
    for (int guard = 0; guard < 256; ++guard) {
        if (at == 0) return 0;
        const Control* p = w.control(at);
        if (!p) return 0;
        if (p->type() == ControlType::Tab || p->parent == at) return at;
        at = p->parent;
    }
    return 0;
}

// Returns the first Button flagged default in window order, or 0 when there is none.
int WindowStyler::FindDefaultButton(const Window& w)
{
    for (int feq : w.order())
        if (const Control* c = w.control(feq); c && c->type() == ControlType::Button && c->d.isDefault) return feq;
    return 0;
}

void WindowStyler::ApplyStyle(Window& w, long type) const
{
    // With styling off, only the window's wallpaper and colour and the toolbars' wallpaper are
    // reset; every other control keeps its own look.
    if (COLORDEPTH == 0) {
        w.setProp(0, Prop::Wallpaper, "");
        w.setProp(0, Prop::Color, -1);
        for (int feq : std::vector<int>(w.order()))
            if (const Control* c = w.control(feq); c && c->type() == ControlType::Toolbar) w.setProp(feq, Prop::Wallpaper, "");
        return;
    }
    // The flag is added to the type, so 130 means Form (2) without cool-button images.
    const bool noCool = (type & NoCoolButtons) != 0;
    if (noCool) type -= NoCoolButtons;
    // A type outside 1..StyleTypes styles nothing.
    if (type < 1 || type > StyleTypes) return;
    const int t = static_cast<int>(type);
    // Depth 2 (at most 8 bits per pixel) asks for a 256-colour palette.
    if (COLORDEPTH == 2) w.setProp(0, Prop::Palette, 256);
    w.setProp(0, Prop::Centered, 0);
    w.setProp(0, Prop::Tiled, 0);
    // WallPaperType 1 centres the wallpaper and 2 tiles it; both flags are cleared first, so
    // restyling a window drops an earlier mode.
    if (WALLPAPERTYPE[t] == 1) w.setProp(0, Prop::Centered, 1);
    if (WALLPAPERTYPE[t] == 2) w.setProp(0, Prop::Tiled, 1);
    w.setProp(0, Prop::Wallpaper, WALLPAPER[t]);
    // The Frame type and a colour of 0 keep the window's own background; a -1 is still passed on.
    if (BACKGROUNDCOLOR[t] != 0 && t != 3) w.setProp(0, Prop::Color, static_cast<int>(BACKGROUNDCOLOR[t]));

    std::vector<QueuedImage> queued;
    // Makes the control transparent, gives an icon-less one the no-icon value, and queues its
    // image. A radio's image is created under its parent's parent rather than its own parent.
    auto queueCoolButton = [&](Control& c) {
        if (noCool) return;
        w.setProp(c.feq, Prop::Transparent, 1);
        if (c.d.icon.empty()) w.setProp(c.feq, Prop::Icon, kNoIcon);
        int parent = c.parent;
        if (c.type() == ControlType::Radio)
            if (const Control* option = w.control(c.parent)) parent = option->parent;
        queued.push_back({c.feq, parent, c.d.at.x, c.d.at.y, c.d.at.width, c.d.at.height, c.d.hide ? 1 : 0});
    };
    auto setColor = [&](int feq, Prop p, long value) { w.setProp(feq, p, static_cast<int>(value)); };
    // Toolbar controls take TOOLBARFONTCOLOR when it is non-zero; other controls take
    // ONTABFONTCOLOR on a tab and TEXTFONTCOLOR elsewhere. A -1 leaves the font colour untouched.
    auto textFontColor = [&](int feq, bool toolbar) {
        if (toolbar && TOOLBARFONTCOLOR != 0) setColor(feq, Prop::FontColor, TOOLBARFONTCOLOR);
        else if (!toolbar && FindEnclosingTab(w, feq) != 0) {
            if (ONTABFONTCOLOR[t] != -1) setColor(feq, Prop::FontColor, ONTABFONTCOLOR[t]);
        } else if (!toolbar && TEXTFONTCOLOR[t] != -1) setColor(feq, Prop::FontColor, TEXTFONTCOLOR[t]);
    };
    auto buttonFontColor = [&](int feq, bool toolbar) {
        if (toolbar && TOOLBARFONTCOLOR != 0) setColor(feq, Prop::FontColor, TOOLBARFONTCOLOR);
        else if (BUTTONFONTCOLOR[t] != -1) setColor(feq, Prop::FontColor, BUTTONFONTCOLOR[t]);
    };

    // Walks a copy of the order, so property changes made during the loop never act on the list
    // being iterated.
    for (int feq : std::vector<int>(w.order())) {
        Control* c = w.control(feq);
        if (!c) continue;
        const bool toolbar = w.inToolbar(feq);
        // Toolbar controls are styled only for the Frame type.
        if (toolbar && t != 3) continue;
        switch (c->type()) {
        case ControlType::Toolbar:
            w.setProp(feq, Prop::Centered, TOOLBARBACKGROUNDTYPE == 1);
            w.setProp(feq, Prop::Tiled, TOOLBARBACKGROUNDTYPE == 2);
            w.setProp(feq, Prop::Wallpaper, TOOLBARBACKGROUND);
            break;
        case ControlType::Button:
            w.setProp(feq, Prop::Flat, FLATBUTTONS[t]);
            w.setProp(feq, Prop::Cursor, BUTTONCURSOR[t]);
            // With cool buttons on, the button is queued for an image; otherwise its transparency
            // follows its own flat flag, unless cool buttons are suppressed.
            if (COOLBUTTONS[t]) queueCoolButton(*c);
            else if (!noCool) w.setProp(feq, Prop::Transparent, c->d.flat ? 1 : 0);
            buttonFontColor(feq, toolbar);
            break;
        case ControlType::Sheet: case ControlType::Tab:
            if (TRANSPARENTSHEET[t]) {
                w.setProp(feq, Prop::Transparent, 1);
                w.setProp(feq, Prop::Color, -1);
            } else if (ACTIVETABCOLOR[t] != 0) {
                // A wizard sheet and its tabs start in the active colour and other sheets in the
                // inactive one; ColorSheetTabs later marks the selected tab.
                const Control* parent = w.control(c->parent);
                const bool wizard = c->d.wizard || (parent && parent->d.wizard);
                setColor(feq, Prop::Color, wizard ? ACTIVETABCOLOR[t] : INACTIVETABCOLOR[t]);
                if (INACTIVETABFONTCOLOR[t] != 0) setColor(feq, Prop::FontColor, INACTIVETABFONTCOLOR[t]);
            }
            break;
        case ControlType::Entry: case ControlType::Combo: case ControlType::Spin: case ControlType::Text:
            // Read-only takes precedence over required, and required over the plain entry colour;
            // a 0 colour leaves the control as it is.
            if (c->d.readOnly) {
                if (READONLYCOLOR[t] != 0) setColor(feq, Prop::Color, READONLYCOLOR[t]);
            } else if (c->d.required) {
                if (REQUIREDENTRYCOLOR[t] != 0) setColor(feq, Prop::Color, REQUIREDENTRYCOLOR[t]);
            } else if (ENTRYCOLOR[t] != 0) {
                setColor(feq, Prop::Color, ENTRYCOLOR[t]);
            }
            break;
        case ControlType::List:
            if (LISTCOLOR[t] != 0) setColor(feq, Prop::Color, LISTCOLOR[t]);
            break;
        case ControlType::Check: case ControlType::Radio:
            // Checks and radios with an icon get images even when the type's CoolButtons is 0;
            // only NoCoolButtons stops that.
            if (!c->d.icon.empty()) {
                queueCoolButton(*c);
                buttonFontColor(feq, toolbar);
            } else {
                w.setProp(feq, Prop::Transparent, XP == 0 ? 1 : 0);
                textFontColor(feq, toolbar);
            }
            break;
        case ControlType::String: case ControlType::Prompt:
            // Only strings and prompts with no colour of their own (negative) are made transparent
            // and recoloured.
            if (c->d.color < 0) {
                w.setProp(feq, Prop::Transparent, 1);
                textFontColor(feq, toolbar);
            }
            break;
        case ControlType::Group: case ControlType::Option:
            // Groups and options on a tab take the tab's colours, the others take the window's; a
            // -1 skips the setting.
            if (FindEnclosingTab(w, feq) != 0) {
                if (ACTIVETABCOLOR[t] != -1) setColor(feq, Prop::Color, ACTIVETABCOLOR[t]);
                if (ONTABFONTCOLOR[t] != -1) setColor(feq, Prop::FontColor, ONTABFONTCOLOR[t]);
            } else {
                if (BACKGROUNDCOLOR[t] != -1) setColor(feq, Prop::Color, BACKGROUNDCOLOR[t]);
                if (TEXTFONTCOLOR[t] != -1) setColor(feq, Prop::FontColor, TEXTFONTCOLOR[t]);
            }
            break;
        default: break;
        }
    }

    // The images come after the walk, so the walk never meets them.
    for (const QueuedImage& q : queued) {
        // Each image is numbered as its button plus 1000, so button 12 gets image 1012.
        // AlignCoolButtons, HighlightDefaultButton and TakeEvent all find the image through this
        // link.
        const int image = q.field + 1000;
        if (w.CREATE(image, ControlType::Image, q.parent) == 0) {
            // The number is taken: only an image of an earlier opening is reused.
            const Control* existing = w.control(image);
            if (!existing || existing->type() != ControlType::Image) continue;
        }
        // The image is stretched to its button's size, starts with the plain picture and copies
        // the button's hide state.
        w.setProp(image, Prop::Stretch, 1);
        w.setProp(image, Prop::Xpos, q.x);
        w.setProp(image, Prop::Ypos, q.y);
        w.setProp(image, Prop::Width, q.width);
        w.setProp(image, Prop::Height, q.height);
        w.setProp(image, Prop::Text, COOLBUTTON[t]);
        w.setProp(image, Prop::Hide, q.hide);
    }
}

long WindowStyler::ColorSheetTabs(Window& w, long type, int sheet, long previousTab) const
{
    // Returns the tab now coloured as selected, which the caller passes back as previousTab next
    // time; every early exit returns the old value unchanged.
    if (COLORDEPTH == 0 || type < 1 || type > StyleTypes || TRANSPARENTSHEET[type]) return previousTab;
    const Control* s = w.control(sheet);
    if (!s) return previousTab;
    // The sheet's selected index is 1-based into its children: selected 2 with children {5,6,7}
    // gives tab 6, and an index out of range gives 0.
    const int selectedTab = s->selected >= 1 && s->selected <= static_cast<int>(s->children.size())
                                ? s->children[static_cast<std::size_t>(s->selected - 1)]
                                : 0;
    // With no positive active colour nothing is recoloured, but the selected tab is still
    // returned.
    if (ACTIVETABCOLOR[type] <= 0) return selectedTab;
    if (previousTab > 0) {
        const int prev = static_cast<int>(previousTab);
        // The previously selected tab goes back to its resting colour: active for a wizard sheet,
        // inactive otherwise.
        w.setProp(prev, Prop::Color, static_cast<int>(s->d.wizard ? ACTIVETABCOLOR[type] : INACTIVETABCOLOR[type]));
        w.setProp(prev, Prop::FontColor, static_cast<int>(INACTIVETABFONTCOLOR[type]));
    }
    if (selectedTab) {
        w.setProp(selectedTab, Prop::Color, static_cast<int>(ACTIVETABCOLOR[type]));
        w.setProp(selectedTab, Prop::FontColor, static_cast<int>(ACTIVETABFONTCOLOR[type]));
    }
    return selectedTab;
}

void WindowStyler::AlignCoolButtons(Window& w) const
{
    if (COLORDEPTH == 0) return;
    // Copies each button's position, size and hide state to its +1000 image; a button with no
    // Image control at that number is skipped.
    for (int feq : std::vector<int>(w.order())) {
        const Control* c = w.control(feq);
        if (!c || !isButtonLike(c->type())) continue;
        const Control* image = w.control(feq + 1000);
        if (!image || image->type() != ControlType::Image) continue;
        w.setProp(feq + 1000, Prop::Xpos, c->d.at.x);
        w.setProp(feq + 1000, Prop::Ypos, c->d.at.y);
        w.setProp(feq + 1000, Prop::Width, c->d.at.width);
        w.setProp(feq + 1000, Prop::Height, c->d.at.height);
        if (w.control(feq + 1000)->d.hide != c->d.hide) w.setProp(feq + 1000, Prop::Hide, c->d.hide ? 1 : 0);
    }
}

void WindowStyler::HighlightDefaultButton(Window& w, long type, long& highlightedImage) const
{
    // Records which image holds the selected picture (0 when there is no default button), so that
    // TakeEvent knows which image to restore.
    if (const int button = FindDefaultButton(w)) {
        highlightedImage = button + 1000;
        w.setProp(button + 1000, Prop::Text, COOLBUTTONSELECTED[type]);
    } else {
        highlightedImage = 0;
    }
}

void WindowStyler::TakeEvent(Window& w, long type, long& highlightedImage, long& lastSelected) const
{
    // Without a selected picture for the type there is nothing to swap, so events pass through
    // untouched.
    if (type < 1 || type > StyleTypes || CLIP(COOLBUTTONSELECTED[type]).empty()) return;
    auto isButton = [&](long feq) {
        const Control* c = feq ? w.control(static_cast<int>(feq)) : nullptr;
        return c && c->type() == ControlType::Button;
    };
    const int event = w.EVENT();
    // Field 0 is the window itself: gaining focus lights the default button's image, and losing
    // focus restores the plain picture.
    if (event == Event::GainFocus && w.FIELD() == 0) {
        HighlightDefaultButton(w, type, highlightedImage);
    } else if (event == Event::LoseFocus && w.FIELD() == 0) {
        if (highlightedImage != 0) {
            w.setProp(static_cast<int>(highlightedImage), Prop::Text, COOLBUTTON[type]);
            highlightedImage = 0;
        }
    } else if (event == Event::Selected) {
        const int c = w.FIELD();
        // Selecting button 7 and then entry 9 lights 1007; the second event restores 1007 and
        // lights the default button again. lastSelected keeps the field for the next event.
        if (isButton(c)) {
            if (highlightedImage != 0) w.setProp(static_cast<int>(highlightedImage), Prop::Text, COOLBUTTON[type]);
            highlightedImage = c + 1000;
            w.setProp(c + 1000, Prop::Text, COOLBUTTONSELECTED[type]);
        } else if (isButton(lastSelected)) {
            w.setProp(static_cast<int>(lastSelected) + 1000, Prop::Text, COOLBUTTON[type]);
            HighlightDefaultButton(w, type, highlightedImage);
        }
        lastSelected = c;
    }
}

}  // namespace ui
