// The keys that move the keyboard by name or by page (window_input.h): a
// control's letter (Alt+letter), a menu's letter and a sheet's page keys.
// Both back ends bring these keys here, so a sheet and its letters answer
// alike in each.
#include "platform/windows/control.h"
#include "platform/windows/display.h"
#include "platform/windows/keycodes.h"
#include "platform/windows/threads.h"
#include "platform/windows/window.h"
#include "platform/windows/window_input.h"

#include <algorithm>
#include <vector>

namespace platform {

bool WindowInput::keyOnSheet(int keycode)
{
    const int step = keycode == Key::Ctrl + Key::Tab || keycode == Key::Ctrl + Key::PgDn           ? 1
                   : keycode == Key::Ctrl + Key::Shift + Key::Tab || keycode == Key::Ctrl + Key::PgUp ? -1
                   : 0;
    const int sheet = w_.keyedSheet();
    Control* s = w_.control(sheet);
    if (!s || !w_.visible(sheet) || !w_.enabled(sheet) || s->d.wizard) return false;
    // The arrows move along the strip while it has the keyboard.
    const bool onStrip = w_.focus_ == sheet;
    const int arrow = !onStrip ? 0 : keycode == Key::Right ? 1 : keycode == Key::Left ? -1 : 0;
    if (step == 0 && arrow == 0) return false;
    // The pages the strip shows, in order; a hidden tab is passed over.
    std::vector<int> pages;
    for (std::size_t i = 0; i < s->children.size(); ++i)
        if (const Control* t = w_.control(s->children[i]); t && !t->d.hide) pages.push_back(static_cast<int>(i) + 1);
    auto at = std::find(pages.begin(), pages.end(), s->selected);
    if (pages.empty() || at == pages.end()) return true;
    const int n = static_cast<int>(pages.size());
    const int i = static_cast<int>(at - pages.begin());
    if (step != 0) {
        // Ctrl+Tab goes round; from the strip or the page, the page's first control takes the keyboard.
        tab(sheet, pages[static_cast<std::size_t>((i + step + n) % n)], keycode);
    } else if (i + arrow >= 0 && i + arrow < n) {
        tab(sheet, pages[static_cast<std::size_t>(i + arrow)], keycode);
    }
    return true;
}

bool WindowInput::letterKey(int keycode)
{
    const int feq = w_.letterControl(keycode);
    Control* c = w_.control(feq);
    if (!c) return false;
    // A button, check box or radio named by its letter is pressed and keeps
    // the keyboard, as a click leaves it there.
    const auto shown = [&] {
        if (w_.isOpen() && w_.focus_ == feq) w_.display().focusChanged(w_, feq);
    };
    switch (c->type()) {
    case ControlType::Button: press(feq, keycode); shown(); break;
    case ControlType::Check: check(feq, c->screen != "1"); shown(); break;
    case ControlType::Radio: radio(feq); shown(); break;
    case ControlType::Tab: {
        Control* s = w_.control(c->parent);
        if (!s) break;
        const auto& tabs = s->children;
        const int index = static_cast<int>(std::find(tabs.begin(), tabs.end(), feq) - tabs.begin()) + 1;
        if (index == s->selected) {
            // The page already shown: the keyboard goes into it.
            const int first = w_.firstOnPage(s->feq);
            giveKeyboard(first ? first : s->feq, keycode);
        } else {
            tab(s->feq, index, keycode);
        }
        break;
    }
    case ControlType::Prompt: {
        // A prompt names the control after it: the first one there that
        // takes the keyboard (in a toolbar too: the preview's "&Page:").
        const auto& order = w_.order();
        for (auto it = std::find(order.begin(), order.end(), feq); it != order.end(); ++it) {
            if (*it != 0 && takesKeyboard(w_, *it) && w_.visible(*it) && w_.enabled(*it)) {
                giveKeyboard(*it, keycode);
                break;
            }
        }
        break;
    }
    default: return false;
    }
    return true;
}

bool altLetter(int keycode)
{
    if (!(keycode & Key::Alt) || (keycode & Key::Ctrl)) return false;
    const int letter = keycode & ~(Key::Alt | Key::Shift);
    return letter >= Key::LetterA && letter <= Key::LetterA + 25;
}

void WindowInput::menuLetter(int keycode)
{
    const auto opens = [keycode](Window& w) {
        const int menu = w.menuLetter(keycode);
        if (!menu || w.inputHeld() || !w.visible(menu) || !w.enabled(menu)) return false;
        w.display().openMenu(w, menu);
        return true;
    };
    if (opens(w_)) return;
    // A child of the frame: the frame's menu bar is over it.
    if (Runtime* rt = Runtime::current(); rt && w_.data().kind == WindowKind::MdiChild && !w_.menuLetter(keycode))
        for (Window* frame : rt->openWindows())
            if (frame->data().kind == WindowKind::Application && opens(*frame)) return;
    w_.display().beep();
}

}  // namespace platform
