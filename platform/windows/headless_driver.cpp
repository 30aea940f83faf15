// The test driver's actions: each checks that a user could do it, reports
// the input to the window, and runs the program until it waits again.
#include "platform/windows/headless_driver.h"

#include "platform/values/picture.h"

#include <algorithm>
#include <cstdlib>
#include "platform/windows/window_input.h"
#include "platform/windows/window_thread.h"

#include "platform/values/text.h"

namespace platform {

// Carries out the test driver's user actions against a Runtime and a HeadlessDisplay. Each
// DriverWindow action finds its window again by handle and checks through ready() and usable()
// that no box waits, no notice or later window holds it, and the control is visible and enabled.
// It then feeds the input through WindowInput and calls Driver::run(). run() pumps the runtime
// until nothing is ready, or until the only threads that could run wait behind an uncancelled
// notice. Driver's answer, choose, pickFont and cancel calls answer the oldest waiting request on
// the display, then run the same way.
void Driver::run()
{
    while (runtime_.ready() && !onlyNoticedWaitsRun()) runtime_.pump();
}

// True only when a notice is up and every thread from 1 to MaxLogicalThreads that canRun has an
// uncancelled notice of its own; e.g. with threads 1 and 2 able to run and an uncancelled notice
// only for thread 1, thread 2 makes it false and run() keeps pumping.
bool Driver::onlyNoticedWaitsRun() const
{
    // A cancelled notice stays up until its thread looks at it: that thread
    // runs on.
    const auto& notices = display_.notices();
    // With no notice up, no thread waits behind one, so run() pumps for as long as the runtime is
    // ready.
    if (notices.empty()) return false;
    for (int n = 1; n <= MaxLogicalThreads; ++n)
        if (runtime_.canRun(n) &&
            std::none_of(notices.begin(), notices.end(),
                         [n](const NoticeRequest* r) { return r->thread == n && !r->cancelled; }))
            return false;
    return true;
}

const NoticeRequest& Driver::notice() const
{
    if (display_.notices().empty()) throw DriverError("no notice is up");
    return *display_.notices().front();
}

void Driver::cancelNotice()
{
    // cancel marks the notice cancelled, and onlyNoticedWaitsRun no longer counts a cancelled
    // notice as holding its thread, so the run() that follows lets that thread go on.
    const_cast<NoticeRequest*>(&notice())->cancel();
    run();
}

void Driver::runPastNotices(std::chrono::seconds limit)
{
    // A steady clock deadline, so a change of the wall clock neither cuts the limit short nor
    // stretches it.
    const auto until = std::chrono::steady_clock::now() + limit;
    // The loop keeps turning even while nothing is ready, and ends only when the notices are gone
    // or the limit has passed.
    while (!display_.notices().empty()) {
        if (std::chrono::steady_clock::now() > until)
            throw DriverError("the notice \"" + notice().title + "\" is still up: \"" + notice().text + "\"");
        if (runtime_.ready()) runtime_.pump();
    }
    // Once the notices are gone, a final run() settles the threads as after any other action.
    run();
}

// Checks message boxes, then popups, then font dialogs, and reports only the oldest request of the
// first kind found; notices are not checked here.
void Driver::expectNothingWaiting() const
{
    if (!display_.messages().empty()) {
        const MessageRequest& m = *display_.messages().front();
        throw DriverError("a message box waits for an answer: \"" + m.caption + "\": \"" + m.text + "\"");
    }
    if (!display_.popups().empty()) {
        std::string items;
        // Joins the popup's items with '|' and shows a separator as '-'; e.g. Open, a separator
        // and Close give "Open|-|Close".
        for (auto& i : display_.popups().front()->items) items += (items.empty() ? "" : "|") + (i.separator ? "-" : i.text);
        throw DriverError("a popup menu waits for a choice: \"" + items + "\"");
    }
    if (!display_.fontDialogs().empty())
        throw DriverError("a font dialog waits for an answer: \"" + display_.fontDialogs().front()->title + "\"");
}

std::vector<std::string> Driver::titles() const
{
    std::vector<std::string> out;
    for (Window* w : runtime_.openWindows()) out.push_back(w->data().title);
    return out;
}

bool Driver::hasWindow(std::string_view title) const
{
    for (Window* w : runtime_.openWindows())
        if (w->data().title == title) return true;
    return false;
}

DriverWindow Driver::window(std::string_view title)
{
    auto windows = runtime_.openWindows();
    // Walks openWindows() from its end, so the last match in that list is the one returned.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if ((*it)->data().title == title) return DriverWindow(*this, **it);
    // The error lists every open title, or says none, so a failing test shows what was open.
    std::string open;
    for (auto& t : titles()) open += " \"" + t + "\"";
    throw DriverError("no open window titled \"" + std::string(title) + "\"; open:" + (open.empty() ? " none" : open));
}

const MessageRequest& Driver::message() const
{
    if (display_.messages().empty()) throw DriverError("no message box is waiting");
    return *display_.messages().front();
}

void Driver::answer(int value)
{
    MessageRequest& m = *const_cast<MessageRequest*>(&message());
    bool offered = false;
    // A value not among buttonValues() throws before answerWith is called, which leaves the box
    // waiting.
    for (int v : m.buttonValues()) offered |= v == value;
    if (!offered) throw DriverError("message box \"" + m.caption + "\" has no button " + std::to_string(value));
    m.answerWith(value);
    run();
}

const PopupRequest& Driver::popup() const
{
    if (display_.popups().empty()) throw DriverError("no popup menu is waiting");
    return *display_.popups().front();
}

void Driver::choose(int item)
{
    PopupRequest& p = *const_cast<PopupRequest*>(&popup());
    // Only a disabled item with this number is refused; a number matching no item, such as 0, goes
    // to answerWith unchecked.
    for (auto& i : p.items)
        if (i.number == item && i.disabled) throw DriverError("popup item " + std::to_string(item) + " (\"" + i.text + "\") is greyed out");
    p.answerWith(item);
    run();
}

const FontRequest& Driver::fontDialog() const
{
    if (display_.fontDialogs().empty()) throw DriverError("no font dialog is waiting");
    return *display_.fontDialogs().front();
}

void Driver::pickFont(const std::string& name, int size, int color, int style)
{
    // choose sets answered and wakes the display, so the following run() lets FONTDIALOG's thread
    // copy the font back.
    const_cast<FontRequest*>(&fontDialog())->choose(name, size, color, style);
    run();
}

void Driver::cancelFont()
{
    const_cast<FontRequest*>(&fontDialog())->cancel();
    run();
}

void Driver::fireTimers()
{
    // No timer is raised while a box, popup or font dialog waits; the call fails instead.
    expectNothingWaiting();
    // Windows with a timer of 0 or less get no event, and neither does a window that still has a
    // Timer pending.
    for (Window* w : runtime_.openWindows())
        if (w->data().timer > 0 && !w->hasPending(Event::Timer)) WindowInput(*w).raise(Event::Timer);   // ticks do not pile up
    run();
}

// --- DriverWindow ---

Window& DriverWindow::window() const
{
    // Matches on the handle taken at construction, not on the title, so a later window with the
    // same title is never mistaken for a closed one.
    for (Window* w : driver_.runtime().openWindows())
        if (w->handle() == handle_) return *w;
    throw DriverError("window \"" + title_ + "\" is closed");
}

Window& DriverWindow::ready() const
{
    // The checks run in this order, so a waiting box is reported before a notice on the window's
    // thread, and that notice before a blocking window.
    driver_.expectNothingWaiting();
    Window& w = window();
    for (const NoticeRequest* n : driver_.notices())
        if (n->thread == w.thread())
            throw DriverError("window \"" + title_ + "\" takes no input while the notice \"" + n->title + "\" is up");
    if (w.blocked()) {
        // topWindow names the window that holds the thread in the message; "?" is used when there
        // is none.
        Window* top = driver_.runtime().topWindow(w.thread());
        throw DriverError("window \"" + title_ + "\" takes no input while \"" +
                          (top ? top->data().title : std::string("?")) + "\" is open on its thread");
    }
    return w;
}

int DriverWindow::feq(std::string_view name) const
{
    // "#300" is taken as a control number when it parses to a nonzero number of an existing
    // control; otherwise, e.g. "#abc" parsing to 0, the name falls through to FEQ and must match
    // by name.
    if (name.size() > 1 && name[0] == '#') {
        const int n = std::atoi(std::string(name.substr(1)).c_str());
        if (n != 0 && window().control(n)) return n;
    }
    int f = window().FEQ(name);
    if (f == 0) throw DriverError("window \"" + title_ + "\" has no control " + std::string(name));
    return f;
}

Control& DriverWindow::usable(std::string_view name, bool mustShow) const
{
    Window& w = ready();
    int f = feq(name);
    // Hidden is checked before disabled, so a control that is both is reported as hidden.
    if (mustShow && !w.visible(f)) throw DriverError("control " + std::string(name) + " is hidden");
    if (!w.enabled(f)) throw DriverError("control " + std::string(name) + " is disabled");
    return *w.control(f);
}

std::string DriverWindow::read(std::string_view name) const
{
    const Control* c = window().control(feq(name));
    // Lists and combos give the text of the selected row as rows() shows it, or an empty string
    // when the selection lies outside the rows; e.g. selected 2 of three rows returns r[1].
    if (c->type() == ControlType::List || c->type() == ControlType::Combo) {
        auto r = rows(name);
        return c->selected >= 1 && c->selected <= static_cast<int>(r.size()) ? r[static_cast<std::size_t>(c->selected - 1)] : "";
    }
    if (c->type() == ControlType::Option) {
        // The chosen radio's text.
        int ordinal = 0;
        // Only Radio children are counted, so a selected value of 2 means the second radio among
        // them, whatever other children come between.
        for (int r : c->children)
            if (const Control* radio = window().control(r); radio && radio->type() == ControlType::Radio)
                if (++ordinal == c->selected) return radio->d.text;
        return {};
    }
    if (c->type() == ControlType::Button || c->type() == ControlType::Prompt || c->type() == ControlType::Tab ||
        c->type() == ControlType::Item || c->type() == ControlType::Group || c->type() == ControlType::Radio)
        return c->d.text;
    // Every other type reports its screen value.
    return c->screen;
}

bool DriverWindow::visible(std::string_view name) const { return window().visible(feq(name)); }
bool DriverWindow::enabled(std::string_view name) const { return window().enabled(feq(name)); }

std::vector<std::string> DriverWindow::rows(std::string_view name) const
{
    const Control* c = window().control(feq(name));
    // Read as the display reads them: as the window's own thread.
    const AsWindowThread asThread(window());
    std::vector<std::string> out;
    // A list with no from source shows no rows.
    if (!c->d.from) return out;
    for (int r = 1; r <= c->d.from->rowCount(); ++r) {
        std::string line;
        // Without column definitions a row is the source's cell in column 1; with them, each cell
        // is passed through LEFT and CLIP and the cells are joined by '|'.
        if (c->columns.columns.empty()) line = c->d.from->cell(r, 1);
        for (std::size_t k = 0; k < c->columns.columns.size(); ++k) {
            if (k) line += '|';
            line += CLIP(LEFT(listCellText(*c->d.from, c->columns.columns[k], r)));
        }
        out.push_back(line);
    }
    return out;
}

void DriverWindow::type(std::string_view name, const std::string& text)
{
    // Unlike typeAndStay, accept is raised for the control after the typing, so the field takes
    // its text before run().
    const int f = typeText(name, text);
    WindowInput(window()).accept(f);
    driver_.run();
}

void DriverWindow::typeAndStay(std::string_view name, const std::string& text)
{
    typeText(name, text);
    driver_.run();
}

int DriverWindow::typeText(std::string_view name, const std::string& text)
{
    Control& c = usable(name);
    if (c.d.readOnly) throw DriverError("control " + std::string(name) + " is read-only");
    WindowInput(window()).focus(c.feq);
    // An entry takes no more characters than its text picture shows, as
    // the user finds when typing.
    std::string typed = text;
    // The limit applies only to Entry controls; e.g. a limit of 5 cuts "ABCDEFG" to "ABCDE", while
    // a limit of 0 or less lets all the text through.
    if (const int limit = typedTextLimit(c); limit > 0 && c.type() == ControlType::Entry &&
                                             static_cast<int>(typed.size()) > limit)
        typed.resize(static_cast<std::size_t>(limit));
    WindowInput(window()).text(c.feq, typed);
    return c.feq;
}

void DriverWindow::press(std::string_view name)
{
    Control& c = usable(name);
    WindowInput(window()).press(c.feq);
    driver_.run();
}

void DriverWindow::click(std::string_view name)
{
    Control& c = usable(name);
    const int f = c.feq;
    // A control that takes the keyboard and lacks the focus first gets the focus with MouseLeft,
    // and the program runs so the field being left can react.
    if (takesKeyboard(window(), f) && window().FOCUS() != f) {
        WindowInput(window()).focus(f, Key::MouseLeft);
        driver_.run();
        // A window closed or put behind another meanwhile is not pressed;
        // one held by a box, or a control no longer usable, is not either
        // (WindowInput::press).
        const auto open = driver_.runtime().openWindows();
        const auto at = std::find_if(open.begin(), open.end(), [this](const Window* w) { return w->handle() == handle_; });
        // Returns without the press; the focus change has already run.
        if (at == open.end() || (*at)->blocked()) return;
    }
    WindowInput(window()).press(f);
    driver_.run();
}

void DriverWindow::menu(std::string_view itemName) { press(itemName); }

void DriverWindow::focus(std::string_view name)
{
    Control& c = usable(name);
    WindowInput(window()).focus(c.feq);
    driver_.run();
}

void DriverWindow::key(int keycode, char character)
{
    WindowInput(ready()).key(keycode, character);
    driver_.run();
}

void DriverWindow::typeChar(char c) { key(keyOfChar(c), c); }

void DriverWindow::pickRow(std::string_view name, int row)
{
    Control& c = usable(name);
    // A list with no source counts as having zero rows, so every row number is refused.
    int rows = c.d.from ? c.d.from->rowCount() : 0;
    if (row < 1 || row > rows) throw DriverError("list " + std::string(name) + " has no row " + std::to_string(row));
    WindowInput(window()).row(c.feq, row, Key::MouseLeft);
    driver_.run();
}

void DriverWindow::markRow(std::string_view name, int row, int modifiers)
{
    Control& c = usable(name);
    // Only the Ctrl and Shift bits of modifiers are added to MouseLeft; any other bits are
    // dropped.
    WindowInput(window()).row(c.feq, row, Key::MouseLeft + (modifiers & (Key::Ctrl | Key::Shift)));
    driver_.run();
}

void DriverWindow::doubleClickRow(std::string_view name, int row, int column)
{
    pickRow(name, row);   // the first click of a double click selects
    // usable is called again because the first click ran the program, which may have hidden or
    // disabled the list or blocked the window.
    Control& c = usable(name);
    WindowInput(window()).row(c.feq, row, Key::MouseLeft2, column);
    driver_.run();
}

void DriverWindow::rightClickRow(std::string_view name, int row)
{
    Control& c = usable(name);
    WindowInput(window()).row(c.feq, row, Key::MouseRight);
    driver_.run();
}

void DriverWindow::scroll(std::string_view name, int event)
{
    Control& c = usable(name);
    WindowInput(window()).scroll(c.feq, event);
    driver_.run();
}

void DriverWindow::thumb(std::string_view name, int position)
{
    Control& c = usable(name);
    WindowInput(window()).thumb(c.feq, position);
    driver_.run();
}

void DriverWindow::check(std::string_view name, bool on)
{
    Control& c = usable(name);
    WindowInput(window()).check(c.feq, on);
    driver_.run();
}

void DriverWindow::pickRadio(std::string_view radioName)
{
    Control& c = usable(radioName);
    WindowInput(window()).radio(c.feq);
    driver_.run();
}

void DriverWindow::pickTab(std::string_view sheetName, int tab)
{
    Control& c = usable(sheetName);
    // A wizard sheet is refused before any tab input reaches it.
    if (c.d.wizard) throw DriverError("sheet " + std::string(sheetName) + " shows no tabs to click");
    WindowInput(window()).tab(c.feq, tab);
    driver_.run();
}

void DriverWindow::spin(std::string_view name, const std::string& text)
{
    Control& c = usable(name);
    WindowInput(window()).spin(c.feq, text);
    driver_.run();
}

void DriverWindow::mouse(std::string_view name, int event, int x, int y, int keycode)
{
    Control& c = usable(name);
    WindowInput(window()).mouse(event, c.feq, x, y, keycode);
    driver_.run();
}

void DriverWindow::pointAt(std::string_view name, int x, int y)
{
    Control& c = usable(name);
    WindowInput(window()).mouseOver(Event::MouseMove, c.feq, x, y);
    driver_.run();
}

void DriverWindow::mouseIn(std::string_view name)
{
    Control& c = usable(name);
    WindowInput(window()).raise(Event::MouseIn, c.feq);
    driver_.run();
}

void DriverWindow::mouseOut(std::string_view name)
{
    Control& c = usable(name);
    WindowInput(window()).raise(Event::MouseOut, c.feq);
    driver_.run();
}

void DriverWindow::activate()
{
    WindowInput(ready()).raise(Event::GainFocus);
    driver_.run();
}

void DriverWindow::rightClick(std::string_view name)
{
    WindowInput(ready()).rightClick(usable(name).feq);
    driver_.run();
}

void DriverWindow::help(std::string_view name)
{
    // What's This? reaches a disabled control too, as on the screen: the
    // question is the window's, the control is only pointed at.
    Window& w = ready();
    const int f = feq(name);
    // Only the enabled check is skipped; a hidden control is still refused.
    if (!w.visible(f)) throw DriverError("control " + std::string(name) + " is hidden");
    WindowInput(w).help(f);
    driver_.run();
}

void DriverWindow::helpOnBackground()
{
    // help(0) stands for the click that lands on no control.
    WindowInput(ready()).help(0);
    driver_.run();
}

void DriverWindow::close()
{
    WindowInput(ready()).close();
    driver_.run();
}

void DriverWindow::resize(int width, int height)
{
    // The size goes to the window as given, with no check on the numbers.
    WindowInput(ready()).resize(width, height);
    driver_.run();
}

}  // namespace platform
