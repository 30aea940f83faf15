// Where the keyboard can go in a window: the sheet a control belongs to,
// the first control of a page, and the control a letter (Alt+letter) names.
#include "platform/windows/control.h"
#include "platform/windows/keycodes.h"
#include "platform/windows/window.h"

#include <cctype>

namespace platform {

char markedLetter(const std::string& text)
{
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1])));
    }
    return 0;
}

int Window::sheetOf(int feq) const
{
    for (const Control* c = control(feq); c; c = c->parent ? control(c->parent) : nullptr)
        if (c->type() == ControlType::Sheet) return c->feq;
    return 0;
}

int Window::keyedSheet() const
{
    if (const int sheet = sheetOf(focus_)) return sheet;
    for (int f : order_) {
        const Control& k = *controls_.at(f);
        if (k.type() == ControlType::Sheet && !k.d.wizard && visible(f) && enabled(f)) return f;
    }
    return 0;
}

int Window::firstOnPage(int sheet) const
{
    const Control* s = control(sheet);
    if (!s || s->type() != ControlType::Sheet || s->selected < 1 || s->selected > static_cast<int>(s->children.size()))
        return 0;
    const int page = s->children[static_cast<std::size_t>(s->selected - 1)];
    for (int f : order_) {
        const Control& k = *controls_.at(f);
        if (f > 0 && tabOf(f) == page && takesFocus(k.type()) && !k.d.skip && visible(f) && enabled(f)) return f;
    }
    return 0;
}

int Window::menuLetter(int keycode) const
{
    const int letter = keycode - Key::Alt;
    if (letter < Key::LetterA || letter > Key::LetterA + 25) return 0;
    for (int f : order_) {
        const Control& k = *controls_.at(f);
        const Control* bar = control(k.parent);
        if (k.type() == ControlType::Menu && bar && bar->type() == ControlType::Menubar &&
            markedLetter(k.d.text) == static_cast<char>(letter))
            return f;
    }
    return 0;
}

int Window::letterControl(int keycode) const
{
    // Alt with a letter, nothing else held.
    const int letter = keycode - Key::Alt;
    if (letter < Key::LetterA || letter > Key::LetterA + 25) return 0;
    // A letter of the window's own menu bar is the menu's.
    if (menuLetter(keycode)) return 0;
    const auto named = [&](int f) {
        const Control& k = *controls_.at(f);
        switch (k.type()) {
        case ControlType::Button: case ControlType::Prompt: case ControlType::Check: case ControlType::Radio:
            if (!visible(f) || !enabled(f)) return false;
            break;
        case ControlType::Tab:
            // A tab is reached through its sheet's strip.
            if (k.d.hide || !visible(k.parent) || !enabled(k.parent)) return false;
            break;
        default: return false;
        }
        return markedLetter(k.d.text) == static_cast<char>(letter);
    };
    // A control on the page shown wins over a tab with its letter: on its
    // own page the letter is the control's, from the other pages the tab's
    // ("&Group" on the page "&General").
    for (int f : order_)
        if (controls_.at(f)->type() != ControlType::Tab && tabOf(f) && named(f)) return f;
    for (int f : order_)
        if (named(f)) return f;
    return 0;
}

}  // namespace platform
