// The window lifecycle and the ACCEPT loop (see the diagram in window.h),
// the accept-all pass, and the free statements that act on the running
// thread's window.
#include "platform/windows/display.h"
#include "platform/windows/message_hook.h"
#include "platform/windows/rejected.h"
#include "platform/windows/threads.h"
#include "platform/windows/window.h"
#include "platform/windows/window_input.h"

#include <algorithm>
#include <map>
#include <stdexcept>

namespace platform {

namespace {
int g_nextHandle = 0;

// The program's end waits for the other threads' windows:
//
//   frame CloseWindow/CloseDown --(other windows open)--> CloseDown posted to
//        each of them; the frame stays open, g_closingDown set
//   each of them closes ------------------> the last one posts CloseDown to
//                                           the frame, which then closes
//   one of them refuses (CYCLE) -----------> g_closingDown cleared: the
//                                           program stays open
//
// So a form holding a change is asked first, as closing it would be. The
// end asked of a window again while it answers (a second "die" of the
// desktop session while its question is up) is answered by that answer:
// one question at a time, never asked again after Cancel.
Window* g_application = nullptr;
bool g_closingDown = false;

// Clicks on a disabled button, kept until the window has handled the
// events of the entry the click left (WindowInput::click).
std::map<const Window*, int>& heldClicks()
{
    static std::map<const Window*, int> held;
    return held;
}

bool otherThreadsHaveWindows(const Runtime& rt, const Window& app)
{
    for (const Window* w : rt.openWindows())
        if (w != &app && w->thread() != app.thread()) return true;
    return false;
}

// A control the user can mend that still shows text it refused (it may lie
// on another tab: selecting it brings its tab forward); 0 when none.
int refusedAndUsable(const Window& w)
{
    for (int feq : w.order()) {
        const Control* c = w.control(feq);
        if (c && !c->refusal.empty() && !c->d.hide && w.enabled(feq)) return feq;
    }
    return 0;
}
}  // namespace

void holdClick(Window& window, int feq) { heldClicks()[&window] = feq; }

// A window never completes, nor goes on by a button that uses its values
// (usesValues: OK, Next, Finish), while an entry shows text it refused,
// however that comes (the pass, a click, Enter, a letter, a program that
// posts it): the entry's Rejected event comes instead, so what the window
// goes on with is what it shows, and no refused value reaches a record.
bool Window::goingOnRefused()
{
    const Control* pressed = event_ == Event::Accepted ? control(field_) : nullptr;
    if (event_ != Event::Completed && !(pressed && usesValues(*pressed))) return false;
    const int feq = refusedAndUsable(*this);
    if (feq == 0) return false;
    event_ = Event::Rejected;
    field_ = feq;
    controls_[feq]->refusalHeard = true;
    return true;
}

void Window::OPEN()
{
    if (isOpen()) return;
    Runtime* rt = Runtime::current();
    thread_ = rt ? rt->running() : 0;
    handle_ = ++g_nextHandle;
    event_ = field_ = selecting_ = 0;
    pass_ = AcceptAllPass{};
    refused_ = false;
    inputHolds_ = 0;
    leftForCancel_ = 0;
    // The first event of every window.
    queue_.push_front(Pending{Event::OpenWindow, 0, 0, 0});
    for (int feq : order_) displayOne(*controls_[feq]);   // no back end yet: quiet
    focus_ = 0;
    for (int feq : order_) {
        const Control& c = *controls_[feq];
        if (feq > 0 && takesKeyboard(*this, feq) && !c.d.skip && visible(feq) && enabled(feq)) { focus_ = feq; break; }
    }
    declared_.window = d_.at;
    declared_.controls.clear();
    for (int feq : order_) declared_.controls[feq] = controls_[feq]->d.at;
    state_ = State::Open;
    if (d_.kind == WindowKind::Application) {
        g_application = this;
        g_closingDown = false;
    }
    if (rt) rt->windowOpened(*this);
    display().windowOpened(*this);
    if (focus_) display().focusChanged(*this, focus_);
    display().wake();
    assertInvariants();
}

void Window::CLOSE()
{
    if (!isOpen()) return;
    state_ = State::Closed;
    queue_.clear();
    heldClicks().erase(this);
    // Its hooked messages go with it, whether or not its code unhooked them.
    UnhookWindow(*this);
    pass_ = AcceptAllPass{};
    display().windowClosed(*this);
    Runtime* rt = Runtime::current();
    if (rt) rt->windowClosed(*this);
    if (g_application == this) {
        g_application = nullptr;
        g_closingDown = false;
    } else if (g_closingDown && g_application && rt) {
        if (!otherThreadsHaveWindows(*rt, *g_application)) {
            // The last window the program's end waited for: the frame closes now.
            rt->POST(Event::CloseDown, 0, g_application->thread());
        } else if (thread_ != g_application->thread() && rt->topWindow(thread_)) {
            // The window beneath on this thread (a browse under its form) is asked next.
            rt->POST(Event::CloseDown, 0, thread_);
        }
    }
}

void Window::finishEvent()
{
    // Default actions of the event the program has just handled.
    Runtime* rt = Runtime::current();
    if (event_ == Event::CloseDown)
        std::erase_if(queue_, [](const Pending& p) { return p.event == Event::CloseDown; });
    if (isCloseEvent(event_) && !refused_ && state_ == State::Open) {
        if (d_.kind == WindowKind::Application && rt && otherThreadsHaveWindows(*rt, *this)) {
            // The program is ending: the other windows are asked first and
            // the frame waits for them (see g_closingDown).
            g_closingDown = true;
            for (int n = 1; n <= MaxLogicalThreads; ++n)
                if (n != thread_ && rt->topWindow(n)) rt->POST(Event::CloseDown, 0, n);
        } else {
            state_ = State::Closing;
            // The program is ending: every other thread hears of it.
            if (d_.kind == WindowKind::Application && rt)
                for (int n = 1; n <= MaxLogicalThreads; ++n)
                    if (n != thread_) rt->POST(Event::CloseDown, 0, n);
        }
    } else if (event_ == Event::CloseDown && refused_ && g_closingDown && this != g_application) {
        // A window that stays open (a form whose user chose Cancel) keeps
        // the program open.
        g_closingDown = false;
    } else if (event_ == Event::CloseWindow && refused_ && rt) {
        // A thread being closed whole stops at a window that stays open.
        rt->closeRefused(thread_);
    }
    // Text refused and left unanswered by the program (it selected no
    // control): the user is told why and the keyboard goes back there, as
    // every window answers a refusal (rejected.h), whether or not its code
    // knows of the event.
    if (event_ == Event::Rejected && !selectedInEvent_ && state_ == State::Open) tellRejected(*this);
    event_ = field_ = eventKey_ = 0;
    refused_ = false;
    selectedInEvent_ = false;
}

bool Window::nextPassEvent()
{
    if (!pass_.active) return false;
    eventKey_ = 0;
    if (pass_.stopped) {   // a SELECT(control) ended the pass
        pass_ = AcceptAllPass{};
        return false;
    }
    while (pass_.next < order_.size()) {
        int feq = order_[pass_.next++];
        Control& c = *controls_[feq];
        bool takes = takesValue(c.type()) && c.type() != ControlType::Sheet &&
                     (c.type() != ControlType::List || c.d.drop || c.d.use);
        if (!takes || feq < 0 || c.d.hide || !enabled(feq)) continue;
        field_ = feq;
        if (!updateOne(c)) {
            // Text the picture refuses stops the pass at that control.
            pass_ = AcceptAllPass{};
            event_ = Event::Rejected;
            c.refusalHeard = true;
            return true;
        }
        event_ = Event::Accepted;
        return true;
    }
    pass_ = AcceptAllPass{};
    event_ = Event::Completed;
    field_ = 0;
    goingOnRefused();
    return true;
}

bool Window::ACCEPT()
{
    if (state_ == State::Declared) throw std::logic_error("ACCEPT before OPEN of window \"" + d_.title + "\"");
    if (event_ != 0) finishEvent();
    if (state_ != State::Open) return false;
    if (nextPassEvent()) return true;
    if (queue_.empty() && !pass_.active) {
        // Everything the click's entry raised is handled: press the button
        // the click was on, if that enabled it.
        if (auto held = heldClicks().find(this); held != heldClicks().end()) {
            const int feq = held->second;
            heldClicks().erase(held);
            if (enabled(feq) && visible(feq)) WindowInput(*this).press(feq);
        }
    }
    if (queue_.empty() && !pass_.active) {
        Runtime* rt = Runtime::current();
        if (!rt) throw std::logic_error("ACCEPT without a Runtime");
        struct Waiting {
            bool& flag;
            explicit Waiting(bool& f) : flag(f) { flag = true; }
            ~Waiting() { flag = false; }
        } waiting(waitingForInput_);
        rt->waitUntil([this] { return !queue_.empty() || state_ != State::Open || pass_.active; });
    }
    if (state_ != State::Open) return false;
    if (nextPassEvent()) return true;
    if (queue_.empty()) return false;   // cannot happen: the wait above ends only with input
    Pending p = queue_.front();
    queue_.pop_front();
    event_ = p.event;
    field_ = p.feq;
    eventKey_ = p.keycode;
    if (p.keycode != 0) {
        if (Runtime* rt = Runtime::current()) rt->keys() = KeyState{p.keycode, p.character};
    }
    if (event_ == Event::Selected) selecting_ = field_;
    if (event_ == Event::Rejected)
        if (Control* c = control(field_)) c->refusalHeard = !c->refusal.empty();
    goingOnRefused();
    return true;
}

Window* TARGET()
{
    Runtime* rt = Runtime::current();
    if (!rt) return nullptr;
    return rt->topWindow(rt->running() ? rt->running() : 1);
}

int EVENT() { Window* w = TARGET(); return w ? w->EVENT() : 0; }
int FIELD() { Window* w = TARGET(); return w ? w->FIELD() : 0; }
int FOCUS() { Window* w = TARGET(); return w ? w->FOCUS() : 0; }
int SELECTED() { Window* w = TARGET(); return w ? w->SELECTED() : 0; }
void CYCLE() { if (Window* w = TARGET()) w->CYCLE(); }
void PRESSKEY(int keycode) { if (Window* w = TARGET()) WindowInput(*w).key(keycode); }

int KEYCODE()
{
    Runtime* rt = Runtime::current();
    return rt ? rt->keys().code : 0;
}

char KEYCHAR()
{
    Runtime* rt = Runtime::current();
    return rt ? rt->keys().character : 0;
}

void SETKEYCODE(int code)
{
    if (Runtime* rt = Runtime::current()) rt->keys() = KeyState{code, 0};
}

void POST(int event, int feq, int thread)
{
    Runtime* rt = Runtime::current();
    if (!rt) return;
    if (thread == 0) {
        if (Window* w = TARGET()) w->POST(event, feq);
        return;
    }
    rt->POST(event, feq, thread);
}

}  // namespace platform
