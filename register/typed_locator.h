// The typed locator of the asset lists: text typed on a browse's list
// (letters, digits, blanks; Backspace takes the last character off) moves
// the list to the first record whose key is not below the text.
#pragma once

#include <string>

namespace platform {
class Window;
}
namespace ui {
class BrowseFrame;
}

namespace reg {

class TypedLocator {
public:
    static constexpr std::size_t Length = 30;

    // Makes every key with a character reach the list as an alert key
    // (alert slots from firstSlot on).
    static void alertKeys(platform::Window& w, int list, int firstSlot);
    // A key typed on the list: true when it changed the text.
    bool key(int keycode, char character);
    const std::string& text() const { return text_; }
    void set(const std::string& text) { text_ = text.substr(0, Length); }
    void clear() { text_.clear(); }

private:
    std::string text_;
};

// Positions the browse on the first record whose key field (the current
// order's) is not below the text, a code typed as stored on its record
// (ui::PageLoader::locateTyped), and gives the list the focus.
void locateOn(ui::BrowseFrame& f, const std::string& text);

}  // namespace reg
