// What a user's action does to a window: the events it raises and the
// default action of each key. Both back ends and the test driver report
// input through these functions, so a window behaves the same everywhere.
#include "platform/windows/control.h"
#include "platform/windows/display.h"
#include "platform/windows/threads.h"
#include "platform/windows/window.h"

#include <algorithm>

namespace platform {

void Window::inputEvent(int event, int feq, int keycode, char character)
{
    if (!isOpen()) return;
    queue(event, feq, keycode, character);
}

void Window::inputText(int feq, const std::string& screen)
{
    Control* c = control(feq);
    if (!c || !isOpen()) return;
    c->screen = screen;
    c->changed = true;
}

void Window::inputAccept(int feq)
{
    Control* c = control(feq);
    if (!c || !isOpen() || !enabled(feq)) return;
    if (!updateOne(*c)) {
        queue(Event::Rejected, feq);
        return;
    }
    c->changed = false;
    // Show the value as the picture formats it (typed "1234" -> "1,234.00").
    if (c->d.use && c->type() != ControlType::Text) {
        c->screen = formatted(*c);
        changed(*c, Prop::ScreenText);
    }
    queue(Event::Accepted, feq);
}

void Window::moveFocus(int feq)
{
    if (feq == focus_) return;
    // Leaving a changed field accepts it first.
    if (Control* old = control(focus_); old && old->changed && takesValue(old->type())) inputAccept(focus_);
    focus_ = feq;
    selecting_ = feq;
    queue(Event::Selected, feq);
}

void Window::inputFocus(int feq)
{
    Control* c = control(feq);
    if (!c || !isOpen() || !takesFocus(c->type())) return;
    moveFocus(feq);
}

void Window::inputPress(int feq)
{
    Control* c = control(feq);
    if (!c || !isOpen() || !enabled(feq) || !visible(feq)) return;
    if (takesFocus(c->type())) moveFocus(feq);
    else if (Control* old = control(focus_); old && old->changed && takesValue(old->type())) inputAccept(focus_);
    queue(Event::Accepted, feq, Key::MouseLeft);
}

void Window::inputCheck(int feq, bool on)
{
    Control* c = control(feq);
    if (!c || !isOpen() || !enabled(feq)) return;
    moveFocus(feq);
    c->screen = on ? "1" : "0";
    updateOne(*c);
    c->changed = false;
    queue(Event::Accepted, feq, Key::MouseLeft);
}

void Window::inputRadio(int radio)
{
    Control* r = control(radio);
    if (!r || !isOpen() || !enabled(radio)) return;
    Control* option = control(r->parent);
    if (!option || option->type() != ControlType::Option) return;
    int ordinal = 0;
    for (int k : option->children) {
        const Control* each = control(k);
        if (!each || each->type() != ControlType::Radio) continue;
        ++ordinal;
        if (k == radio) option->selected = ordinal;
    }
    moveFocus(radio);
    updateOne(*option);
    queue(Event::Accepted, option->feq, Key::MouseLeft);
}

void Window::inputRow(int feq, int row, int keycode, int column)
{
    Control* c = control(feq);
    if (!c || !isOpen() || !enabled(feq)) return;
    int rows = c->d.from ? c->d.from->rowCount() : 0;
    if (row < 1 || row > rows) return;
    moveFocus(feq);
    c->selected = row;
    if (column > 0) c->column = column;   // PROP:Column: the column clicked
    updateOne(*c);
    if (alerted(feq, keycode)) {
        queue(Event::AlertKey, feq, keycode);
        return;
    }
    // A double click chooses the row; any other click just selects it.
    if (keycode & Key::DoubleClick) queue(Event::Accepted, feq, keycode);
    else queue(Event::NewSelection, feq, keycode);
}

void Window::inputTab(int sheet, int tab)
{
    Control* c = control(sheet);
    if (!c || !isOpen() || c->type() != ControlType::Sheet || !enabled(sheet)) return;
    if (tab < 1 || tab > static_cast<int>(c->children.size()) || tab == c->selected) return;
    queue(Event::TabChanging, sheet, Key::MouseLeft);
    c->selected = tab;
    changed(*c, Prop::Selected);
    queue(Event::NewSelection, sheet, Key::MouseLeft);
}

void Window::inputSpin(int feq, const std::string& screen)
{
    Control* c = control(feq);
    if (!c || !isOpen() || !enabled(feq)) return;
    c->screen = screen;
    if (!updateOne(*c)) { queue(Event::Rejected, feq); return; }
    c->changed = false;
    queue(Event::NewSelection, feq);
}

void Window::inputThumb(int feq, int position)
{
    Control* c = control(feq);
    if (!c || !isOpen()) return;
    c->vscrollPos = std::clamp(position, 0, 100);
    queue(Event::ScrollDrag, feq);
}

void Window::inputScroll(int feq, int event, int keycode)
{
    Control* c = control(feq);
    if (!c || !isOpen() || c->type() != ControlType::List) return;
    if (c->d.imm) {
        // A page-loaded list leaves scrolling to the program.
        queue(event, feq, keycode);
        return;
    }
    int rows = c->d.from ? c->d.from->rowCount() : 0;
    int page = std::max(1, listRowsShown(*c));
    int to = c->selected;
    switch (event) {
    case Event::ScrollUp: to -= 1; break;
    case Event::ScrollDown: to += 1; break;
    case Event::PageUp: to -= page; break;
    case Event::PageDown: to += page; break;
    case Event::ScrollTop: to = 1; break;
    case Event::ScrollBottom: to = rows; break;
    default: return;
    }
    to = std::clamp(to, rows > 0 ? 1 : 0, rows);
    if (to == c->selected) return;
    c->selected = to;
    changed(*c, Prop::Selected);
    queue(Event::NewSelection, feq, keycode);
}

void Window::keyOnList(Control& c, int keycode)
{
    int rows = c.d.from ? c.d.from->rowCount() : 0;
    switch (keycode) {
    case Key::Up:
        if (c.d.imm && c.selected > 1) { c.selected -= 1; changed(c, Prop::Selected); queue(Event::NewSelection, c.feq, keycode); }
        else inputScroll(c.feq, Event::ScrollUp, keycode);
        break;
    case Key::Down:
        if (c.d.imm && c.selected < rows) { c.selected += 1; changed(c, Prop::Selected); queue(Event::NewSelection, c.feq, keycode); }
        else inputScroll(c.feq, Event::ScrollDown, keycode);
        break;
    case Key::PgUp: inputScroll(c.feq, Event::PageUp, keycode); break;
    case Key::PgDn: inputScroll(c.feq, Event::PageDown, keycode); break;
    case Key::CtrlHome: case Key::Home: inputScroll(c.feq, Event::ScrollTop, keycode); break;
    case Key::CtrlEnd: case Key::End: inputScroll(c.feq, Event::ScrollBottom, keycode); break;
    case Key::Enter: queue(Event::Accepted, c.feq, keycode); break;
    default: break;
    }
}

void Window::inputKey(int keycode, char character)
{
    if (!isOpen()) return;
    int feq = focus_;
    if (alerted(feq, keycode)) {
        queue(Event::AlertKey, feq, keycode, character);
        return;
    }
    // A menu item's shortcut key works even while the item is hidden.
    for (int f : order_) {
        const Control& k = *controls_[f];
        if (k.type() == ControlType::Item && k.d.key == keycode && enabled(f)) {
            queue(Event::Accepted, f, keycode, character);
            return;
        }
    }
    Control* c = control(feq);
    switch (keycode) {
    case Key::F1: case Key::ShiftF1:
        // Help on the control with the focus (F1) or the one pointed at next (Shift+F1).
        queue(Event::ContextHelp, feq, keycode, character);
        return;
    case Key::Esc: case Key::ShiftEsc: case Key::AltF4: case Key::CtrlBreak: case Key::CtrlAltBreak:
        inputClose(keycode);
        return;
    case Key::Tab: case Key::Shift + Key::Tab: {
        // The next (or previous) control that can take the focus, wrapping round.
        std::vector<int> ring;
        for (int f : order_) {
            const Control& k = *controls_[f];
            if (f > 0 && takesFocus(k.type()) && !k.d.skip && visible(f) && enabled(f)) ring.push_back(f);
        }
        if (ring.empty()) return;
        auto it = std::find(ring.begin(), ring.end(), feq);
        std::size_t i = it == ring.end() ? 0 : static_cast<std::size_t>(it - ring.begin());
        std::size_t n = ring.size();
        std::size_t next = keycode == Key::Tab ? (it == ring.end() ? 0 : (i + 1) % n) : (i + n - 1) % n;
        moveFocus(ring[next]);
        if (isOpen()) display().focusChanged(*this, focus_);
        return;
    }
    default: break;
    }
    if (c && c->type() == ControlType::List) {
        keyOnList(*c, keycode);
        return;
    }
    if (keycode == Key::Enter) {
        if (c && c->type() == ControlType::Button) { inputPress(feq); return; }
        if (c && takesValue(c->type()) && c->type() != ControlType::Text) inputAccept(feq);
        // Enter also presses the window's default button.
        for (int f : order_) {
            const Control& k = *controls_[f];
            if (k.type() == ControlType::Button && k.d.isDefault && visible(f) && enabled(f)) {
                queue(Event::Accepted, f, keycode);
                break;
            }
        }
        return;
    }
    if (keycode == Key::Space && c) {
        if (c->type() == ControlType::Button) inputPress(feq);
        else if (c->type() == ControlType::Check) inputCheck(feq, c->screen != "1");
        return;
    }
    // Other keys act inside the control; the window's thread sees only the key.
    if (Runtime* rt = Runtime::current()) rt->keysOf(thread_) = KeyState{keycode, character};
}

void Window::inputMouse(int event, int feq, int x, int y, int keycode)
{
    if (!isOpen()) return;
    mouseX_ = x;
    mouseY_ = y;
    queue(event, feq, keycode);
}

void Window::inputClose(int keycode)
{
    if (!isOpen()) return;
    queue(Event::CloseWindow, 0, keycode);
}

}  // namespace platform
