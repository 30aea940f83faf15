// What a user's action does to a window (window_input.h): the events it
// raises and the default action of each key. Both back ends and the test
// driver report input through these functions, so a window behaves the same
// everywhere.
#include "platform/windows/control.h"
#include "platform/windows/display.h"
#include "platform/windows/threads.h"
#include "platform/windows/window.h"
#include "platform/windows/window_input.h"

#include "platform/windows/message_hook.h"

#include <algorithm>
#include <utility>

namespace platform {

// What the user does to a window whose input is held (a window, box or
// notice of its thread in front of it) is dropped, never kept for later:
// a click on its greyed button does nothing, then or when it is free.
bool WindowInput::acting() const { return w_.isOpen() && !w_.inputHeld(); }

bool takesKeyboard(const Window& window, int feq)
{
    const Control* c = window.control(feq);
    return c && takesFocus(c->type()) && !(c->type() == ControlType::Button && window.inToolbar(feq));
}

void WindowInput::raise(int event, int feq, int keycode, char character)
{
    if (!w_.isOpen()) return;
    // A hooked window sees its timer's ticks first.
    if (event == Event::Timer && !hookMessage(w_, Msg::Timer, feq)) return;
    w_.queue(event, feq, keycode, character);
}

void WindowInput::text(int feq, const std::string& screen)
{
    Control* c = w_.control(feq);
    if (!c || !w_.isOpen()) return;
    // The first change of an edit: what the variable held when it began.
    if (!c->changed) c->typedOver = c->d.use ? c->d.use->get() : std::string();
    c->screen = screen;
    c->changed = true;
    c->refusal.clear();
    c->refusalHeard = false;
}

bool WindowInput::accept(int feq, int keycode)
{
    Control* c = w_.control(feq);
    if (!c || !w_.isOpen() || !w_.enabled(feq)) return false;
    // Text the program has already refused, unchanged since: leaving the
    // control again keeps it quietly (the accept-all pass still stops there).
    // A refusal still on its way to the program counts as told: a display
    // may report one departure twice (the entry's own end of editing, then
    // the focus arriving elsewhere), and the user hears of it once.
    if (!c->refusal.empty() && (c->refusalHeard || refusalPending(feq))) return false;
    if (!w_.updateOne(*c)) {
        w_.queue(Event::Rejected, feq);
        return false;
    }
    c->changed = false;
    // Show the value as the picture formats it (typed "1234" -> "1,234.00").
    if (c->d.use && c->type() != ControlType::Text) {
        c->screen = w_.formatted(*c);
        w_.changed(*c, Prop::ScreenText);
    }
    w_.queue(Event::Accepted, feq, keycode);
    return true;
}

bool WindowInput::refusalPending(int feq) const
{
    return std::any_of(w_.queue_.begin(), w_.queue_.end(), [feq](const Window::Pending& p) {
        return p.event == Event::Rejected && (feq == 0 || p.feq == feq);
    });
}

namespace {
// Text typed into the control and not yet taken into its variable.
bool holdsTypedText(const Control* c) { return c && c->changed && takesValue(c->type()); }
}  // namespace

void WindowInput::moveFocus(int feq, int keycode)
{
    if (feq == w_.focus_) return;
    const bool byTab = keycode == Key::Tab || keycode == Key::Shift + Key::Tab;
    if (const Control* to = w_.control(feq); to && isCancel(*to) && !byTab) {
        // On its way to Cancel under a click (which gives it the keyboard
        // before pressing it) the text is neither taken nor checked: the
        // press throws it away, and the keyboard going on anywhere else
        // takes it then (takeLeftText). Tab leaves a field as it always
        // does, whatever control comes next.
        if (holdsTypedText(w_.control(w_.focus_))) w_.leftForCancel_ = w_.focus_;
    } else if (feq == w_.leftForCancel_) {
        w_.leftForCancel_ = 0;   // back in the field: its text is still being typed
    } else {
        // Leaving a changed field accepts it first, with the key that left it.
        takeLeftText(keycode);
    }
    w_.focus_ = feq;
    w_.selecting_ = feq;
    w_.queue(Event::Selected, feq);
}

void WindowInput::takeLeftText(int keycode)
{
    if (const int waiting = std::exchange(w_.leftForCancel_, 0); waiting && waiting != w_.focus_)
        if (holdsTypedText(w_.control(waiting))) accept(waiting, keycode);
    if (holdsTypedText(w_.control(w_.focus_))) accept(w_.focus_, keycode);
}

void WindowInput::dropUntoldRefusals()
{
    std::erase_if(w_.queue_, [](const Window::Pending& p) { return p.event == Event::Rejected; });
}

void WindowInput::focus(int feq, int keycode)
{
    Control* c = w_.control(feq);
    if (!c || !w_.isOpen() || !takesKeyboard(w_, feq)) return;
    moveFocus(feq, keycode);
}

void WindowInput::press(int feq, int keycode)
{
    Control* c = w_.control(feq);
    if (!c || !acting() || !w_.enabled(feq) || !w_.visible(feq)) return;
    if (isCancel(*c)) {
        // Cancel throws the window's values away: whatever its fields hold,
        // it goes on at its first press and tells nothing.
        if (takesKeyboard(w_, feq)) moveFocus(feq, keycode);
        dropUntoldRefusals();
        w_.queue(Event::Accepted, feq, keycode);
        return;
    }
    Control* old = w_.control(w_.focus_);
    if (takesKeyboard(w_, feq)) moveFocus(feq, keycode);
    else takeLeftText(keycode);
    // Text just refused, in the control being left or in the one a click
    // left as it gave the button the keyboard (focus, before the press):
    // the window says why (its Rejected event) and the press is not made.
    // Once it has said so, the next press goes through; a button that uses
    // the window's values refuses again (Window::ACCEPT).
    if ((old && old != c && !old->refusal.empty() && !old->refusalHeard) || refusalPending(0)) return;
    w_.queue(Event::Accepted, feq, keycode);
}

void WindowInput::click(int feq)
{
    Control* c = w_.control(feq);
    if (!c || !acting() || !w_.visible(feq)) return;
    if (w_.enabled(feq)) {
        press(feq);
        return;
    }
    Control* entry = w_.control(w_.focus_);
    if (!entry || !takesValue(entry->type()) || entry->type() == ControlType::List) return;
    if (entry->changed && !accept(w_.focus_, Key::MouseLeft)) return;   // refused: nothing is pressed
    holdClick(w_, feq);
}

void WindowInput::check(int feq, bool on)
{
    Control* c = w_.control(feq);
    if (!c || !acting() || !w_.enabled(feq)) return;
    moveFocus(feq, Key::MouseLeft);
    c->screen = std::string(1, on ? '1' : '0');
    w_.updateOne(*c);
    c->changed = false;
    w_.queue(Event::Accepted, feq, Key::MouseLeft);
}

void WindowInput::radio(int radio)
{
    Control* r = w_.control(radio);
    if (!r || !acting() || !w_.enabled(radio)) return;
    Control* option = w_.control(r->parent);
    if (!option || option->type() != ControlType::Option) return;
    int ordinal = 0;
    for (int k : option->children) {
        const Control* each = w_.control(k);
        if (!each || each->type() != ControlType::Radio) continue;
        ++ordinal;
        if (k == radio) option->selected = ordinal;
    }
    moveFocus(radio, Key::MouseLeft);
    w_.updateOne(*option);
    w_.queue(Event::Accepted, option->feq, Key::MouseLeft);
}

void WindowInput::row(int feq, int row, int keycode, int column)
{
    Control* c = w_.control(feq);
    if (!c || !acting() || !w_.enabled(feq)) return;
    int rows = c->d.from ? c->d.from->rowCount() : 0;
    if (row < 1 || row > rows) return;
    moveFocus(feq, keycode);
    if (c->d.mark && (keycode & ~(Key::Ctrl | Key::Shift)) == Key::MouseLeft) {
        if (keycode & Key::Ctrl) {
            c->d.mark(row, !(c->d.marked && c->d.marked(row)));
        } else if ((keycode & Key::Shift) && c->selected >= 1) {
            for (int r = 1; r <= rows; ++r) c->d.mark(r, r >= std::min(row, c->selected) && r <= std::max(row, c->selected));
        } else {
            for (int r = 1; r <= rows; ++r) c->d.mark(r, r == row);
        }
    }
    c->selected = row;
    if (column > 0) c->column = column;   // PROP:Column: the column clicked
    w_.updateOne(*c);
    if (w_.alerted(feq, keycode)) {
        w_.queue(Event::AlertKey, feq, keycode);
        return;
    }
    // A double click chooses the row; any other click just selects it,
    // except in a drop list, where picking a row is choosing it.
    if (keycode & Key::DoubleClick) w_.queue(Event::Accepted, feq, keycode);
    else {
        w_.queue(Event::NewSelection, feq, keycode);
        if (c->d.drop) w_.queue(Event::Accepted, feq, keycode);
    }
}

void WindowInput::tab(int sheet, int tab, int keycode)
{
    Control* c = w_.control(sheet);
    if (!c || !acting() || c->type() != ControlType::Sheet || !w_.enabled(sheet)) return;
    if (tab < 1 || tab > static_cast<int>(c->children.size()) || tab == c->selected) return;
    w_.queue(Event::TabChanging, sheet, keycode);
    c->selected = tab;
    w_.changed(*c, Prop::Selected);
    w_.queue(Event::NewSelection, sheet, keycode);
    // A click or an arrow leaves the keyboard on the strip; a key that
    // names the page takes it to the page's first control.
    const bool onStrip = keycode == Key::MouseLeft || keycode == Key::Left || keycode == Key::Right ||
                         keycode == Key::Home || keycode == Key::End;
    const int to = onStrip ? sheet : w_.firstOnPage(sheet);
    giveKeyboard(to ? to : sheet, keycode);
}

void WindowInput::giveKeyboard(int feq, int keycode)
{
    moveFocus(feq, keycode);
    if (w_.isOpen() && w_.focus_ == feq) w_.display().focusChanged(w_, feq);
}

void WindowInput::spin(int feq, const std::string& screen)
{
    Control* c = w_.control(feq);
    if (!c || !acting() || !w_.enabled(feq)) return;
    c->screen = screen;
    if (!w_.updateOne(*c)) { w_.queue(Event::Rejected, feq); return; }
    c->changed = false;
    w_.queue(Event::NewSelection, feq);
}

void WindowInput::thumb(int feq, int position)
{
    Control* c = w_.control(feq);
    if (!c || !acting()) return;
    c->vscrollPos = std::clamp(position, 0, 100);
    w_.queue(Event::ScrollDrag, feq);
}

void WindowInput::scroll(int feq, int event, int keycode)
{
    Control* c = w_.control(feq);
    if (!c || !acting() || c->type() != ControlType::List) return;
    if (c->d.imm) {
        // A page-loaded list leaves scrolling to the program.
        w_.queue(event, feq, keycode);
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
    w_.changed(*c, Prop::Selected);
    w_.queue(Event::NewSelection, feq, keycode);
}

void WindowInput::keyOnList(Control& c, int keycode)
{
    int rows = c.d.from ? c.d.from->rowCount() : 0;
    switch (keycode) {
    case Key::Up:
        if (c.d.imm && c.selected > 1) { c.selected -= 1; w_.changed(c, Prop::Selected); w_.queue(Event::NewSelection, c.feq, keycode); }
        else scroll(c.feq, Event::ScrollUp, keycode);
        break;
    case Key::Down:
        if (c.d.imm && c.selected < rows) { c.selected += 1; w_.changed(c, Prop::Selected); w_.queue(Event::NewSelection, c.feq, keycode); }
        else scroll(c.feq, Event::ScrollDown, keycode);
        break;
    case Key::PgUp: scroll(c.feq, Event::PageUp, keycode); break;
    case Key::PgDn: scroll(c.feq, Event::PageDown, keycode); break;
    case Key::CtrlHome: case Key::Home: scroll(c.feq, Event::ScrollTop, keycode); break;
    case Key::CtrlEnd: case Key::End: scroll(c.feq, Event::ScrollBottom, keycode); break;
    case Key::Enter: w_.queue(Event::Accepted, c.feq, keycode); break;
    default: break;
    }
}

void WindowInput::key(int keycode, char character)
{
    if (!acting()) return;
    keycode = w_.keyAlias(keycode);
    int feq = w_.focus_;
    if (w_.alerted(feq, keycode)) {
        w_.queue(Event::AlertKey, feq, keycode, character);
        return;
    }
    // A menu item's shortcut key works even while the item is hidden.
    for (int f : w_.order_) {
        const Control& k = *w_.controls_[f];
        if (k.type() == ControlType::Item && k.d.key == keycode && w_.enabled(f)) {
            w_.queue(Event::Accepted, f, keycode, character);
            return;
        }
    }
    Control* c = w_.control(feq);
    switch (keycode) {
    case Key::F1: case Key::ShiftF1:
        // Help on the control with the focus (F1) or the one pointed at next
        // (Shift+F1); a window hooked for help hears it as HelpEvent.
        if (hookMessage(w_, Msg::Help, feq)) w_.queue(Event::ContextHelp, feq, keycode, character);
        return;
    case Key::Esc: case Key::ShiftEsc: case Key::AltF4: case Key::CtrlBreak: case Key::CtrlAltBreak:
        close(keycode);
        return;
    case Key::Tab: case Key::Shift + Key::Tab: {
        // The next (or previous) control that can take the focus, wrapping round.
        std::vector<int> ring;
        for (int f : w_.order_) {
            const Control& k = *w_.controls_[f];
            if (f > 0 && takesKeyboard(w_, f) && !k.d.skip && w_.visible(f) && w_.enabled(f)) ring.push_back(f);
        }
        if (ring.empty()) return;
        auto it = std::find(ring.begin(), ring.end(), feq);
        std::size_t i = it == ring.end() ? 0 : static_cast<std::size_t>(it - ring.begin());
        std::size_t n = ring.size();
        std::size_t next = keycode == Key::Tab ? (it == ring.end() ? 0 : (i + 1) % n) : (i + n - 1) % n;
        moveFocus(ring[next], keycode);
        if (w_.isOpen()) w_.display().focusChanged(w_, w_.focus_);
        return;
    }
    default: break;
    }
    if (keyOnSheet(keycode) || letterKey(keycode)) return;
    if (altLetter(keycode)) {
        menuLetter(keycode);
        return;
    }
    // Enter in a closed drop list does what it does in an entry.
    if (c && c->type() == ControlType::List && !(c->d.drop && keycode == Key::Enter)) {
        keyOnList(*c, keycode);
        return;
    }
    if (keycode == Key::Enter) {
        if (c && c->type() == ControlType::Button) { press(feq, keycode); return; }
        // Enter also presses the window's default button, unless the entry
        // refused its text or edits a list's cell in place (Enter ends
        // that edit alone); a program that refuses the text itself, by
        // sending the keyboard back to the entry, takes the press back
        // (Window::SELECT). A sheet's strip and a drop list hold nothing
        // typed to take first (a drop list took its row when it was chosen).
        const bool typed = c && takesValue(c->type()) && c->type() != ControlType::Text &&
                           c->type() != ControlType::Sheet && c->type() != ControlType::List;
        if (typed && !accept(feq, keycode) && !c->refusal.empty()) return;
        if (c && c->d.inPlace) return;
        for (int f : w_.order_) {
            const Control& k = *w_.controls_[f];
            if (k.type() == ControlType::Button && k.d.isDefault && w_.visible(f) && w_.enabled(f)) {
                w_.queue(Event::Accepted, f, keycode);
                break;
            }
        }
        return;
    }
    if (keycode == Key::Space && c) {
        if (c->type() == ControlType::Button) press(feq);
        else if (c->type() == ControlType::Check) check(feq, c->screen != "1");
        return;
    }
    // Other keys act inside the control; the window's thread sees only the key.
    if (Runtime* rt = Runtime::current()) rt->keysOf(w_.thread_) = KeyState{keycode, character};
}

bool WindowInput::track(int event, int feq, int x, int y, int keycode)
{
    w_.mouseX_ = x;
    w_.mouseY_ = y;
    if (Control* c = w_.control(feq); c && c->type() == ControlType::List) {
        const ListCellAt at = listCellAt(*c, x, y);
        c->mouseColumn = at.column;
        c->mouseRow = at.row;
    }
    const long message = mouseMessage(event, keycode);
    return message == 0 || hookMessage(w_, message, feq);
}

void WindowInput::mouse(int event, int feq, int x, int y, int keycode)
{
    if (!w_.isOpen()) return;
    if (track(event, feq, x, y, keycode)) w_.queue(event, feq, keycode);
}

bool WindowInput::mouseOver(int event, int feq, int x, int y, int keycode)
{
    if (!w_.isOpen()) return true;
    return track(event, feq, x, y, keycode);
}

void WindowInput::help(int feq)
{
    if (!w_.isOpen()) return;
    if (hookMessage(w_, Msg::Help, feq)) w_.queue(Event::ContextHelp, feq);
}

void WindowInput::rightClick(int feq)
{
    if (!acting() || !w_.control(feq) || !w_.enabled(feq)) return;
    if (w_.alerted(feq, Key::MouseRight)) w_.queue(Event::AlertKey, feq, Key::MouseRight);
}

bool WindowInput::endSession()
{
    return w_.isOpen() && hookMessage(w_, Msg::EndSession, 0, 1);
}

void WindowInput::close(int keycode)
{
    if (!w_.isOpen()) return;
    if (!hookMessage(w_, Msg::Close, 0)) return;
    dropUntoldRefusals();
    w_.queue(Event::CloseWindow, 0, keycode);
}

}  // namespace platform
