// Window styling from a style file: one shared WindowStyler, filled once at
// start-up and read by every window afterwards.
//
// The style file is an INI file with one section per window type, named by
// the set ("Basic" and the colour-depth digit) and the type's suffix
// ("Basic3 Browse"). Colours are BGR numbers as the window layer takes them;
// -1 means "no colour of its own". A picture name is taken from
// GRAPHICSPATH unless it is already absolute or linked in ('~'); a cursor
// name gets '~' in front.
//
// Every window, once open: ApplyStyle(type), ColorSheetTabs for its sheet,
// AlignCoolButtons; then TakeEvent first on every event. The styler never
// changes while windows read it, so no lock is needed.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {
class Window;
}

namespace ui {

inline constexpr int StyleTypes = 16;
// ApplyStyle(type + NoCoolButtons): no cool-button images.
inline constexpr long NoCoolButtons = 128;

class WindowStyler {
public:
    template <class T>
    using PerType = std::array<T, StyleTypes + 1>;   // index 1..16

    long COLORDEPTH = 0;
    std::string GRAPHICSPATH;
    long XRES = 0, YRES = 0;
    std::string ININAME;
    std::string SETNAME;
    PerType<std::string> WALLPAPER{};
    PerType<std::uint8_t> WALLPAPERTYPE{};
    PerType<long> BACKGROUNDCOLOR{}, ACTIVETABCOLOR{}, INACTIVETABCOLOR{}, ENTRYCOLOR{}, REQUIREDENTRYCOLOR{},
        READONLYCOLOR{}, LISTCOLOR{};
    PerType<std::uint8_t> FLATBUTTONS{};
    PerType<std::string> BUTTONCURSOR{};
    PerType<std::uint8_t> COOLBUTTONS{};
    PerType<std::string> COOLBUTTON{}, COOLBUTTONSELECTED{}, FONTNAME{};
    PerType<long> FONTSIZE{}, FONTSTYLE{};
    std::string TOOLBARBACKGROUND;
    std::uint8_t TOOLBARBACKGROUNDTYPE = 0, TOOLBARBEVELED = 0;
    long TOOLBARFONTCOLOR = 0;
    PerType<std::uint8_t> TRANSPARENTSHEET{};
    PerType<long> ACTIVETABFONTCOLOR{}, INACTIVETABFONTCOLOR{}, BUTTONFONTCOLOR{}, TEXTFONTCOLOR{},
        ONTABFONTCOLOR{};
    std::uint8_t XP = 0;

    // --- loading ---
    void LoadStyle(std::string_view setName);
    // COLORDEPTH from the screen's bits per pixel (planes are always 1),
    // then WIN.INI [Vestique] ColorDepth when above 0.
    void ProbeColorDepth(int bitsPerPixel);
    // The path up to and including its last '\' or '/'; "" when none.
    static std::string PathDirectory(std::string_view path);
    // XP: no common-controls manifest ships, so it stays 0.
    void CheckManifest(std::uint8_t write);

    // --- applying (each on the caller's own window) ---
    void ApplyStyle(platform::Window& w, long type) const;
    long ColorSheetTabs(platform::Window& w, long type, int sheet, long previousTab) const;
    void AlignCoolButtons(platform::Window& w) const;
    void TakeEvent(platform::Window& w, long type, long& highlightedImage, long& lastSelected) const;
    void HighlightDefaultButton(platform::Window& w, long type, long& highlightedImage) const;
    static int FindDefaultButton(const platform::Window& w);
    // The tab a control lies on (following parents), 0 when none.
    static int FindEnclosingTab(const platform::Window& w, int feq);
};

// The one styler of the program.
WindowStyler& windowStyler();

// The directory that stands for the program's own: the shipped style
// files, pictures, cursors and help pages ("resources/" beside the program).
std::string resourceDirectory();

// The start-up styling: the chosen style file from the directory (the
// resource directory), pictures from there too, the screen's colour depth,
// WIN.INI [tarvel] Enabled, then the set "Basic" and the depth.
void startStyling(std::string_view styleFile, int bitsPerPixel, const std::string& directory = resourceDirectory());

}  // namespace ui
