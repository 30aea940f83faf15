// Windows: declared as data, opened by their procedure, driven by ACCEPT.
//
// A WindowSpec declares a window (title, kind, position in dialog units,
// font, timer, controls). A procedure makes a Window from it, opens it and
// runs its ACCEPT loop:
//
//     Window w(declared);
//     w.OPEN();
//     while (w.ACCEPT()) {
//         switch (EVENT()) { ... }
//         if (FIELD() == ok && EVENT() == Event::Accepted) POST(Event::CloseWindow);
//     }
//     w.CLOSE();   // also done by the destructor
//
// What the user does (a click, a key, typing) reaches a window through
// WindowInput (window_input.h), which only the display back ends and the
// test driver use: a procedure has no call here that acts as its user.
//
// Lifecycle (each arrow names the call that makes it):
//
//                 OPEN()                  ACCEPT()
//   [declared] ----------> [open] ------------------> [event N]
//                            ^  \                       |   (body handles it;
//                            |   `--- waits for input   |    ACCEPT() again
//                            |        (other threads    v    finishes it)
//                            |         run meanwhile)  finish N:
//                            |                          - CloseWindow/CloseDown
//                            +-- next event <-----------   not refused by CYCLE()
//                                                          -> [closing]
//                                                        - accept-all pass:
//                                                          next control / Completed
//   [closing] -- ACCEPT() returns false --> CLOSE() --> [closed]
//   CLOSE() at any time --> [closed]; ACCEPT() on a closed window returns false.
//
// Invariants:
//   1. Control numbers are unique in a window; 0 is the window itself.
//   2. A window belongs to the logical thread that opened it; only that
//      thread's top (latest opened) window takes input. A window opened
//      while the thread has one open is modal to the thread.
//   3. Events are handed out in the order they were queued; the accept-all
//      pass hands out its own Accepted events before queued ones.
//   5. When the application frame closes, every other thread's window is
//      sent CloseDown (it may still refuse it).
//   6. A resizable window never becomes smaller than its size at opening;
//      its controls follow the new size by the rule in window_resize.cpp.
//   4. The USE variable of an entry is updated before its Accepted event is
//      handed out; a DISPLAY copies every USE variable to its control.
//   7. An entry that edits a number takes only text that reads as one,
//      whatever its picture; other text is refused and never reaches the
//      variable.
//   8. While an entry shows text it refused, neither Completed nor the
//      Accepted event of a button that uses the window's values (usesValues
//      in control.h: the default button, Next, Finish) is handed out: the
//      entry's Rejected event comes instead. A Rejected event the program
//      answers by selecting no control is told by the window itself as it
//      finishes the event (rejected.h).
//   9. What throws the window's values away (its Cancel button, isCancel
//      in control.h; Escape, the close box, Alt+F4) goes on at its first
//      press and tells no refusal: the keyboard reaching Cancel other than
//      by Tab (a click gives it the keyboard before pressing it) takes no
//      text from the field it leaves (that waits until the keyboard goes
//      anywhere else), and a refusal not yet told is dropped with it.
#pragma once

#include "platform/windows/control.h"
#include "platform/windows/event.h"
#include "platform/windows/keycodes.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class WindowKind {
    Plain,         // a window of its own on the desktop
    MdiChild,      // inside the application frame
    Application,   // the MDI frame, with its menu bar and toolbar
};

struct WindowData {
    std::string title;
    Rect at;                     // dialog units; x, y 0: placed by the system
    WindowKind kind = WindowKind::Plain;
    std::string icon, fontName = "MS Sans Serif", wallpaper;
    int fontSize = 8, fontStyle = 0, fontColor = -1, color = -1;
    int timer = 0;               // hundredths of a second; 0: no timer
    bool center = false, resize = false, maxBox = false, systemMenu = true, helpButton = false,
         noFrame = false, hide = false;
    int minWidth = 0, minHeight = 0;
    bool centered = false, tiled = false;   // how the wallpaper is drawn; neither: stretched
    int palette = 0;             // colours asked for; 0: the screen's
    std::vector<int> statusWidths;   // status bar zones (-1: the rest); empty: no status bar
    bool vscroll = false;        // a vertical scroll bar reaches controls below the window's height
    std::vector<ControlSpec> controls;
};

// A window's declaration, built fluently:
//   WINDOW("Browse Cost Centres").at(0, 0, 300, 200).mdi().controls({...})
struct WindowSpec {
    WindowData d;

    WindowSpec& at(int x, int y, int w, int h) { d.at = {x, y, w, h}; return *this; }
    WindowSpec& mdi() { d.kind = WindowKind::MdiChild; return *this; }
    WindowSpec& icon(std::string i) { d.icon = std::move(i); return *this; }
    WindowSpec& font(std::string name, int size = 8, int color = -1, int style = 0)
    {
        d.fontName = std::move(name); d.fontSize = size; d.fontColor = color; d.fontStyle = style;
        return *this;
    }
    WindowSpec& color(int c) { d.color = c; return *this; }
    WindowSpec& timer(int hundredths) { d.timer = hundredths; return *this; }
    WindowSpec& center() { d.center = true; return *this; }
    WindowSpec& resize() { d.resize = true; return *this; }
    WindowSpec& maxBox() { d.maxBox = true; return *this; }
    WindowSpec& noSystemMenu() { d.systemMenu = false; return *this; }
    WindowSpec& helpButton() { d.helpButton = true; return *this; }
    WindowSpec& noFrame() { d.noFrame = true; return *this; }
    WindowSpec& hide() { d.hide = true; return *this; }
    WindowSpec& wallpaper(std::string file) { d.wallpaper = std::move(file); return *this; }
    WindowSpec& status(std::vector<int> widths) { d.statusWidths = std::move(widths); return *this; }
    WindowSpec& controls(std::vector<ControlSpec> c) { d.controls = std::move(c); return *this; }
};

WindowSpec WINDOW(std::string title);
WindowSpec APPLICATION(std::string title);

class Display;

class Window {
public:
    explicit Window(WindowSpec windowSpec);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // --- lifecycle (accept.cpp) ---
    void OPEN();
    void CLOSE();
    // Waits for and hands out the next event; false when the window closes.
    bool ACCEPT();
    bool isOpen() const { return state_ == State::Open || state_ == State::Closing; }

    // --- the current event ---
    int EVENT() const { return event_; }
    int FIELD() const { return field_; }
    // The key code the current event came with from the user (a click, a
    // key); 0 for an event posted by the program, whose KEYCODE() is the
    // last key of an earlier event.
    int eventKeyCode() const { return eventKey_; }
    int FOCUS() const { return focus_; }
    // The control being selected (the field of a Selected event, or the
    // target of the last SELECT).
    int SELECTED() const { return selecting_; }
    // Refuses the current event's default action (a CloseWindow or
    // CloseDown then leaves the window open). Follow it with continue.
    void CYCLE() { refused_ = true; }
    // True while the accept-all pass runs (the runtime's 0{PROP:AcceptAll}).
    bool acceptAll() const { return pass_.active; }

    // --- statements (window.cpp) ---
    void DISPLAY();
    void DISPLAY(int feq, int last = 0);
    void UPDATE();
    void UPDATE(int feq, int last = 0);
    void CHANGE(int feq, const std::string& value);
    // SELECT(): starts the accept-all pass (Accepted for each value control
    // in order, then Completed). SELECT(feq): focus (passed on to the next
    // control that can hold it), a Selected event; stops a running pass.
    void SELECT();
    void SELECT(int feq, int tabOrRow = 0);
    void ENABLE(int feq, int last = 0);
    void DISABLE(int feq, int last = 0);
    void HIDE(int feq, int last = 0);
    void UNHIDE(int feq, int last = 0);
    // Queues event for control feq (0: the window).
    void POST(int event, int feq = 0);
    // Creates a control at run time; feq 0 takes the next free number.
    int CREATE(int feq, ControlType type, int parent = 0);
    void DESTROY(int feq, int last = 0);
    void ALERT(int key);
    void ALERT(int first, int last);
    void UNALERT();                 // every alert key of the window
    void UNALERT(int key);
    int CHOICE(int feq) const;      // selected row, tab or radio
    // Key aliases: a key the user presses arrives as the key it is aliased
    // to (F1 as Alt+H). ALIAS() removes every alias of the window.
    void ALIAS(int key, int asKey);
    void ALIAS();
    int keyAlias(int key) const;

    // Properties: prop(0, ...) is the window's own.
    std::string prop(int feq, Prop p, int index = 0) const;
    int propInt(int feq, Prop p, int index = 0) const;
    void setProp(int feq, Prop p, const std::string& value, int index = 0);
    void setProp(int feq, Prop p, int value, int index = 0);
    void setProp(int feq, Prop p, const char* value, int index = 0) { setProp(feq, p, std::string(value), index); }

    // The number of the control named "?ASS:ASSETNO"; 0 when none.
    int FEQ(std::string_view name) const;

    // --- for back ends and the driver ---
    const WindowData& data() const { return d_; }
    Control* control(int feq);
    const Control* control(int feq) const;
    // Every control number in creation order (parents before children).
    const std::vector<int>& order() const { return order_; }
    int thread() const { return thread_; }
    int handle() const { return handle_; }
    bool blocked() const;           // not the top window of its thread
    // A window opened after it on its thread, or a box or notice its
    // thread waits on, keeps the user's actions from it: the display greys
    // it (Display::windowBlocked) and what the user does to it meanwhile
    // is not kept for later (window_input.h).
    void holdInput(bool held);
    bool inputHeld() const { return inputHolds_ > 0; }
    // Effective state: hidden or disabled by itself or by an enclosing control.
    bool visible(int feq) const;
    bool enabled(int feq) const;
    // The tab a control lies on, 0 when none.
    int tabOf(int feq) const;
    // True when a control lies in the window's toolbar.
    bool inToolbar(int feq) const;
    // The keyboard among a window's controls (window_keyboard.cpp).
    // The sheet a control belongs to: the sheet itself (its tab strip) or
    // the sheet of the page it lies on; 0 when none.
    int sheetOf(int feq) const;
    // The sheet the page keys (Ctrl+Tab, Ctrl+PgDn...) turn: the one the
    // focus is on or in, else, from a control outside every sheet (Ok,
    // Cancel), the window's first shown sheet; 0 when none.
    int keyedSheet() const;
    // The first control of the sheet's shown page that takes the keyboard
    // now (shown, enabled, not skipped); 0 when the page has none.
    int firstOnPage(int sheet) const;
    // The control whose text marks the letter of an Alt+letter key code
    // ("&Select" for Alt+S): a button, prompt, check box, radio or tab
    // the user can reach now; 0 when none does, or when a menu of the
    // window's own menu bar has that letter. A control on the page shown
    // wins over a tab with the same letter.
    int letterControl(int keycode) const;
    // The menu of the window's own menu bar whose text marks the letter of
    // an Alt+letter key code ("&File" for Alt+F), whatever its state; 0
    // when none.
    int menuLetter(int keycode) const;
    // A control's shown text as its picture formats the variable.
    std::string formatted(const Control& c) const;
    // Why the control refused the text typed into it, for the message a
    // Rejected event shows; empty when it did not.
    std::string refusal(int feq) const;
    bool alerted(int feq, int key) const;
    // The width in dialog units of the control's text (or of `text`) as the
    // display draws it in the control's font.
    int textWidth(int feq) const;
    int textWidth(int feq, const std::string& text) const;
    std::string statusText(int zone) const;   // PROP:StatusText of a zone
    std::size_t pending() const { return queue_.size(); }
    // Its thread waits in ACCEPT for the window's next input: what it did
    // with the input before is done.
    bool waitsForInput() const { return waitingForInput_; }
    bool hasPending(int event) const;
    // Resizable windows: the declared layout the resize rule starts from.
    struct Layout { Rect window; std::map<int, Rect> controls; };   // a timer tick waits already: do not add another
    // Checks the invariants above (debug builds; a no-op with NDEBUG).
    void assertInvariants() const;

    // Where the pointer was at the last mouse event (dialog units).
    int MOUSEX() const { return mouseX_; }
    int MOUSEY() const { return mouseY_; }

private:
    // What the user does reaches the window only through WindowInput
    // (window_input.h), the back ends' and the test driver's side.
    friend class WindowInput;

    enum class State { Declared, Open, Closing, Closed };
    struct Pending { int event, feq, keycode; char character; };
    struct AcceptAllPass { bool active = false; std::size_t next = 0; bool stopped = false; };

    int addControl(ControlData data, int parent, int feq);
    void removeControl(int feq);
    void forRange(int feq, int last, const std::function<void(Control&)>& f);
    void displayOne(Control& c);
    // Copies the shown value into the USE variable; false when the picture
    // or the variable refuses the text (the reason is kept in the control,
    // the variable is left as it was).
    bool updateOne(Control& c);
    bool refuse(Control& c, std::string why);
    void changed(Control& c, Prop what);
    void finishEvent();
    bool nextPassEvent();
    bool goingOnRefused();
    void queue(int event, int feq, int keycode = 0, char character = 0);
    Display& display() const;

    WindowData d_;
    State state_ = State::Declared;
    bool waitingForInput_ = false;
    std::map<int, std::unique_ptr<Control>> controls_;
    std::vector<int> order_;
    std::map<std::string, int> names_;   // upper-cased name -> number
    std::vector<int> alerts_;
    std::map<int, int> aliases_;         // key pressed -> key it arrives as
    std::map<int, std::string> statusTexts_;
    Layout declared_;                    // taken at OPEN for resizing
    std::deque<Pending> queue_;
    AcceptAllPass pass_;
    int event_ = 0, field_ = 0, focus_ = 0, selecting_ = 0, eventKey_ = 0;
    bool refused_ = false;
    bool selectedInEvent_ = false;   // SELECT(control) ran while the program handled the event
    // A field the keyboard left for the window's Cancel with text typed and
    // not yet taken; 0 when none (invariant 9).
    int leftForCancel_ = 0;
    int mouseX_ = 0, mouseY_ = 0;
    int inputHolds_ = 0;
    int thread_ = 0;
    int handle_ = 0;
};

// The letter a control's or menu's text marks with "&" ("&Group" G),
// upper-cased; 0 when none. "&&" is a plain ampersand.
char markedLetter(const std::string& text);

// The runtime's free statements, for the running thread's top window.
Window* TARGET();
int EVENT();
int FIELD();
int FOCUS();
int SELECTED();
int KEYCODE();
char KEYCHAR();
void SETKEYCODE(int code);
void CYCLE();
// Presses a key for the user, with its default action (the in-place editor
// hands the key that ended it back to the list).
void PRESSKEY(int keycode);
// POST(event): to the running thread's window; POST(event, feq, thread):
// to thread's top window (thread 0: the running one).
void POST(int event, int feq = 0, int thread = 0);

}  // namespace platform
