// Links on a window: strings, prompts and images that open a web address,
// an e-mail address or a file when clicked, show their own colours and font
// style, turn to a hover colour while the mouse is over them, and columns of
// a list whose cells are links.
//
// Use, one object per window:
//
//     LinkControl links(window);
//     links.Init();
//     links.AddTextItem(w.FEQ("?Mail"), {}, 0x800000, 0xFF0000, 8592, 8592);
//     links.Refresh(0);                         // once the window shows
//     while (w.ACCEPT()) { ...; links.TakeEvent(); }
//
// A link on any control but a button, entry, combo, text box, region or
// list gets an invisible region (its control number + 2800) laid over it
// with a hand cursor; the region's events stand for the link's.
//
// Opening goes through links.h: the address reaches the desktop's opener as
// one argument; an address with '@' is mail, a bare one a web address, and
// only http, https and mailto are opened. The default programs are found
// with xdg-mime (text/html, x-scheme-handler/mailto, a file's type).
//
// Every operation is virtual so that a window can derive its own variant
// (as the About window does to make its labels' texts their addresses).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Window;
}

namespace ui {

inline constexpr int LinkRegionOffset = 2800;
// Font styles: normal weight, and underlined (normal weight underlined = 8592).
inline constexpr long LinkUnderline = 0x2000;

class LinkControl {
public:
    struct Item {
        int control = 0;
        std::string url;        // blank: the control's own text is the address
        long normal = 0, bright = 0;   // font colours (BGR), hovered: bright
        long style = 0;         // a list: the style number of the link column
        long column = 0;        // a list: the link column
        bool underline = false;
        long useEvent = 0;      // the event that opens it; 0 or 1: Accepted
        long working = 0;       // 1 while the mouse is over it
        bool handCursor = false;   // a list: the hand over the link column
        long normalStyle = 0, brightStyle = 0;
        bool active = true;
    };
    struct Tracker {
        int control = 0;
        std::string oldFormatCol;
        int columnNo = 0;
    };

    explicit LinkControl(platform::Window& window) : w_(window) {}
    virtual ~LinkControl() = default;
    LinkControl(const LinkControl&) = delete;
    LinkControl& operator=(const LinkControl&) = delete;

    virtual void AddItem(int control, std::optional<std::string> url = {}, std::optional<long> normal = {},
                         std::optional<long> hover = {}, std::optional<long> style = {});
    virtual void Init(std::optional<long> handCursorEvent = {});
    virtual void TakeMouseMove();
    virtual void Refresh(int control);
    virtual void OpenLink(int control);
    virtual void UserHook(long) {}
    virtual void TakeEvent();
    // The address of a list cell; none here (a derived class supplies it).
    virtual std::string GetCellLink(int list, std::string_view column);
    virtual void SetUrl(int control, std::optional<std::string> url = {});
    virtual std::string FormatAnchor(long mode, std::string_view text, std::string_view unused = {});
    virtual long RemapColumns(int list, std::optional<std::vector<int>> oldColumns = {},
                              std::optional<std::vector<int>> newColumns = {});
    virtual void ApplyLinkStyle(int control, bool create);
    virtual void SaveListFormat(int list, std::optional<long> flags = {});
    virtual void AddTextItem(int control, std::optional<std::string> url = {}, std::optional<long> normal = {},
                             std::optional<long> hover = {}, std::optional<long> normalStyle = {},
                             std::optional<long> hoverStyle = {});
    // 1 when a program to open the address is known (OPENPROGRAM holds it).
    virtual long FindOpenProgram(std::string_view address);
    virtual long SetActive(int control, bool active);

    const std::vector<Item>& items() const { return items_; }
    const Item* item(int control) const;

    std::string hyperBrowser, hyperEmail;   // the desktop's programs for web pages and mail
    long handCursor = 0;                    // the event on which the mouse is tracked; 0 none
    std::string listUrl;                    // a list cell's address when it gives none
    bool inited = false;
    std::string urlToRun;                   // the address being opened
    std::string openProgram;                // the program found for the last address tested
    bool checkUrls = false;                 // Refresh tests whether each address can be opened

protected:
    platform::Window& window() { return w_; }
    void handle(Item& item);
    void openItem(Item& item);
    Item* find(int control);
    Item* find(int control, long column);

private:
    std::vector<Item> items_;
    std::vector<Tracker> tracker_;
    platform::Window& w_;
};

// The desktop's default program for a MIME type or URL scheme handler
// ("text/html", "x-scheme-handler/mailto"), through `xdg-mime query
// default`; "" when none is set or xdg-mime is missing.
std::string defaultProgramFor(std::string_view mimeType);
// The MIME type of an existing file (`xdg-mime query filetype`); "" when unknown.
std::string fileTypeOf(std::string_view path);

}  // namespace ui
