// Popup menus: parsing the item text and waiting for the choice.
#include "platform/windows/popup.h"

#include "platform/windows/display.h"
#include "platform/windows/threads.h"
#include "platform/windows/window.h"

#include <stdexcept>

namespace platform {

// Items are split at each "|", so "&Add|~&Change|-|&Select" gives Add 1, Change 2 disabled, a
// separator numbered 0, then Select 3. A trailing "|" adds an item with empty text, and empty
// input gives no items.
std::vector<PopupItem> parsePopup(std::string_view text)
{
    std::vector<PopupItem> items;
    if (text.empty()) return items;
    int number = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t bar = text.find('|', start);
        std::string_view part = text.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start);
        PopupItem item;
        if (part == "-") {
            item.separator = true;
        } else {
            // Prefixes may combine ("~+Text"); a prefix alone is the text.
            while (part.size() > 1 && (part[0] == '~' || part[0] == '+' || part[0] == '-')) {
                if (part[0] == '~') item.disabled = true;
                else { item.checkable = true; item.checked = part[0] == '+'; }
                part.remove_prefix(1);
            }
            item.text = std::string(part);
            item.number = ++number;
        }
        items.push_back(item);
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    return items;
}

void PopupRequest::answerWith(int number)
{
    // The number is stored before answered is set, and the wake makes the waiting thread test its
    // condition again.
    answer = number;
    answered = true;
    if (Runtime* rt = Runtime::current()) rt->display().wake();
}

int POPUP(std::string_view text, int x, int y)
{
    Runtime* rt = Runtime::current();
    if (!rt) throw std::logic_error("POPUP without a Runtime");
    PopupRequest p;
    p.items = parsePopup(text);
    p.x = x;
    p.y = y;
    p.thread = rt->running();
    Display& display = rt->display();
    // The guard hides the menu however POPUP leaves, including when the wait throws.
    struct Shown {
        Display& display;
        PopupRequest& request;
        ~Shown() { display.hidePopup(request); }
    } shown{display, p};
    display.showPopup(p);
    rt->waitUntil([&p] { return p.answered; });
    // A greyed item cannot be chosen.
    for (auto& item : p.items)
        if (item.number == p.answer && item.disabled) return 0;
    return p.answer;
}

}  // namespace platform
