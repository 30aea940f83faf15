// The letters of a window (Alt+letter) that a tab takes from a control, or
// a control from a tab, for good: each button, prompt, check box, radio
// and tab whose text marks a letter is asked for through the window's own
// rule (Window::letterControl) with its page shown, or, for a tab, with
// each page of its sheet shown in turn. A control the letter never reaches
// while a tab is part of the clash is listed, one line each:
//     "&Group :" is shadowed by "&General"
// Controls hidden or disabled as the window stands are passed over. The
// window is left showing the pages it showed.
#pragma once

#include "platform/windows/control.h"
#include "platform/windows/keycodes.h"
#include "platform/windows/window.h"

#include <map>
#include <string>
#include <vector>

namespace testsupport {

inline std::string shadowedLetters(platform::Window& w)
{
    using platform::ControlType;
    std::map<int, int> shown;   // sheet -> the page it showed
    for (int f : w.order())
        if (const platform::Control* c = w.control(f); c && c->type() == ControlType::Sheet) shown[f] = c->selected;
    // Shows the page a control lies on, in every sheet around it.
    const auto showPageOf = [&](int feq) {
        for (const platform::Control* c = w.control(feq); c && c->parent; c = w.control(c->parent)) {
            platform::Control* parent = w.control(c->parent);
            if (c->type() != ControlType::Tab || !parent) continue;
            for (std::size_t i = 0; i < parent->children.size(); ++i)
                if (parent->children[i] == c->feq) parent->selected = static_cast<int>(i) + 1;
        }
    };
    const auto text = [&](int feq) { return "\"" + w.control(feq)->d.text + "\""; };
    std::string found;
    for (int f : w.order()) {
        const platform::Control* c = w.control(f);
        const char letter = c ? platform::markedLetter(c->d.text) : 0;
        if (!letter) continue;
        const int key = platform::Key::Alt + letter;
        int reached = 0, other = 0;
        if (c->type() == ControlType::Tab) {
            platform::Control* sheet = w.control(c->parent);
            if (!sheet || c->d.hide) continue;
            for (std::size_t page = 1; page <= sheet->children.size() && reached != f; ++page) {
                showPageOf(sheet->feq);
                sheet->selected = static_cast<int>(page);
                reached = w.letterControl(key);
                if (reached != f && reached) other = reached;
            }
        } else if (c->type() == ControlType::Button || c->type() == ControlType::Prompt ||
                   c->type() == ControlType::Check || c->type() == ControlType::Radio) {
            showPageOf(f);
            if (!w.visible(f) || !w.enabled(f)) continue;
            reached = w.letterControl(key);
            other = reached;
        } else {
            continue;
        }
        if (reached == f || !other) continue;
        const bool tabClash = c->type() == ControlType::Tab || w.control(other)->type() == ControlType::Tab;
        if (tabClash) found += text(f) + " is shadowed by " + text(other) + "\n";
    }
    for (const auto& [sheet, page] : shown) w.control(sheet)->selected = page;
    return found;
}

}  // namespace testsupport
