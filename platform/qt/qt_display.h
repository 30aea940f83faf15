// The Qt 6 display back end: mirrors the core's windows as Qt widgets and
// reports what the user does back to the core (Window::input...).
//
// No nested Qt event loop is ever run: message boxes, popup menus and the
// font dialog are shown non-blocking and answer through their request; the
// logical thread that asked waits in the scheduler. A waiting thread's
// notice (qt_notice.cpp) is shown the same way; its Cancel only marks the
// request, which the waiting thread reads between its rounds. Runtime::pump() runs from a zero-time
// timer after every wake(), so logical threads never run inside a Qt
// signal handler.
//
// Extension point: registerCustom(kind, factory) gives the widget for
// controls of type Custom whose CustomControl::kind() is kind (a page view
// that paints itself, say). The factory's widget is placed, shown, hidden
// and enabled like any other control.
#pragma once

#include "platform/windows/display.h"

#include <QKeyEvent>
#include <QObject>
#include <QPointer>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class QDialog;
class QFontDialog;
class QMdiArea;
class QMenu;
class QMessageBox;
class QWidget;

namespace platform::qt {

class QtWindow;

class QtDisplay final : public QObject, public Display {
    Q_OBJECT
public:
    QtDisplay();
    ~QtDisplay() override;

    void threadStarted(int thread, int starter) override;   // qt_keyboard_owner.cpp
    void windowOpened(Window& w) override;
    void windowClosed(Window& w) override;
    void windowChanged(Window& w, Prop what) override;
    void windowBlocked(Window& w, Blocking state) override;
    void controlCreated(Window& w, Control& c) override;
    void controlDestroyed(Window& w, Control& c) override;
    void controlChanged(Window& w, Control& c, Prop what) override;
    void focusChanged(Window& w, int feq) override;
    void showMessage(MessageRequest& m) override;
    void hideMessage(MessageRequest& m) override;
    void showPopup(PopupRequest& p) override;
    void hidePopup(PopupRequest& p) override;
    void openMenu(Window& w, int menu) override;
    void showFontDialog(FontRequest& f) override;   // qt_font_dialog.cpp
    void hideFontDialog(FontRequest& f) override;
    void showNotice(NoticeRequest& n) override;      // qt_notice.cpp
    void noticeChanged(NoticeRequest& n) override;
    void hideNotice(NoticeRequest& n) override;
    void cursorChanged(const std::string& cursor) override;
    void beep() override;
    void wake() override;
    int screenWidth() const override;
    int screenHeight() const override;
    int colorDepth() const override;
    int textWidth(const Window& w, const Control& c, const std::string& text) const override;
    Rect controlScreenRect(const Window& w, const Control& c) const override;   // qt_window_scroll.cpp
    Rect clientScreenRect(const Window& w) const override;                      // qt_window_scroll.cpp

    using CustomFactory = std::function<QWidget*(QWidget* parent, Window& w, Control& c)>;
    void registerCustom(const std::string& kind, CustomFactory factory);
    CustomFactory customFactory(const std::string& kind) const;

    // The widget that shows a window (the frame, the MDI sub-window or the
    // plain window), and the widget of one of its controls.
    QWidget* widgetOf(const Window& w) const;
    QWidget* controlWidget(const Window& w, int feq) const;
    QMdiArea* mdiArea() const;

    // While held, no logical thread runs: a pump due meanwhile runs once
    // the hold is released (qt_session_end.cpp answers the session manager
    // inside a wait of Qt's own).
    void holdPump(bool held);

    // Called after each pump when thread 1 has ended.
    std::function<void()> onFinished;

    // Stacking and focus (qt_stacking.cpp). The widget a window of its own
    // belongs to: the window opened before it on its thread, else the frame.
    QWidget* ownerOf(const Window& w) const;
    // Shows a window of its own, a box or a dialog of logical thread
    // `thread` in front; it takes the keyboard only where that thread may
    // (mayTakeKeyboard). One shown without it waits while a menu or a drop
    // list is open (showing a window closes them) and leaves the keyboard
    // where it is.
    void showInFront(QWidget* window, int thread);
    // Shows an MDI child of logical thread `thread` in the frame: the
    // frame's active child only where that thread may take the keyboard.
    void showInFrame(QWidget* sub, int thread);
    // A window shown by showInFront is hidden again before it showed.
    void withdrawShow(QWidget* window);
    // A window's top level was activated: when the window takes no input,
    // what blocks it gets the activation.
    void windowActivated(const Window& w);
    // The keyboard came to (arrives) or left a window's top level; true when
    // the window hears it (GainFocus or LoseFocus). A message box of the
    // window's own thread only borrows the keyboard: the window neither
    // loses nor regains the focus for it, so what it does on regaining the
    // focus (re-reading its list, redisplaying) never runs again because a
    // box it showed was answered.
    bool keyboardMoved(const Window& w, bool arrives);
    // The user chose a menu item or pressed a button of `w` (however Qt
    // was told: a key, a click, a shortcut): the keyboard is its thread's
    // (qt_keyboard_owner.cpp).
    void userChose(const Window& w);
    // The user acted on the program as a whole, from outside its windows
    // (the desktop session's end): the keyboard belongs to no thread until
    // the first window or box that this brings up takes it.
    void userActedOnTheProgram();

    // Type-ahead: a key typed in window `w` while input `w` already took
    // is still to be handled on its logical thread (the accept of the field
    // the user left, the selection it moved to), or after keys held for `w`
    // so far, is held; true when it was. Held keys go, in the order typed,
    // to where the keyboard is once that input has been handled, so a key
    // typed before the program enabled or selected the next control still
    // lands there; each key's release goes with it (qt_type_ahead.cpp).
    bool holdKey(const Window& w, const QKeyEvent& key);

protected:
    // The application's input, seen before any widget's: whose the
    // keyboard is (qt_keyboard_owner.cpp), releases of held keys.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What a held key waits for besides its window's own input.
    enum class KeyWaits {
        Nothing,
        HandBack,   // the program handing the keyboard back (giveFocusBack)
        Choice,     // the window a choice on Main opens (awaitedThread_)
    };
    // A key typed ahead (qt_type_ahead.cpp).
    struct HeldKey {
        std::unique_ptr<QKeyEvent> event;   // a press, or the release of a held press
        const Window* typedIn;              // nullptr once that window has closed
        int moves;                          // the user's moves of the keyboard when typed
        KeyWaits waits = KeyWaits::Nothing;
    };
    // An accept or a selection queued on `w` that its thread takes next.
    bool inputPending(const Window& w) const;
    // A release whose press is held is held behind it; true when it was.
    bool holdRelease(const QKeyEvent& key);
    // The release of a press delivered elsewhere goes where the press
    // went; true when it was sent there.
    bool followPress(QObject* watched, const QKeyEvent& key);
    // Where a held key goes now; nullptr: nowhere.
    QWidget* heldKeyTarget(const HeldKey& key) const;
    void releaseKeys();
    // The window of `to` holds its input now but its thread has work to do
    // first (a box's answer to take): it takes input again soon.
    bool takesInputLater(const QWidget& to) const;
    // Sends a held key to `to` as Qt would have: a press first as the
    // shortcut it may be of Main's (its menus' letters, its items' keys).
    void deliverKey(QWidget* to, QKeyEvent& key);

    // The keyboard on its way (qt_keys_on_the_way.cpp): the window a choice
    // on Main opens takes the keys typed after the choice; while the
    // program hands the keyboard back or moves it to a window, the keys
    // typed meanwhile follow it, wherever the window manager put the focus
    // for the moment. What a key typed at `at` waits for now, before it
    // may go where Qt sends it.
    KeyWaits keyMustWait(const QWidget* at) const;
    // The program asked the window manager to activate a window of the
    // program's that is not active yet.
    bool activationOnTheWay() const;
    // A hand-back of the keyboard is asked for and still stands: no window
    // has been shown with the keyboard since, nor has the user moved it.
    bool handBackOnItsWay() const;
    // Where keys meant for a top level go: its window's focus control, a
    // box's or dialog's focus widget.
    QWidget* keyTargetIn(QWidget* top) const;
    // The user chose an item or button of Main: the window it opens, on
    // Main's thread or on one Main starts for it, takes what is typed next.
    void awaitChoice(int thread);
    // Thread `thread` shows a window, box, dialog or notice.
    void shownBy(int thread);
    // Ends the wait for that window once it waits for input (its keys go
    // there) or once nothing will show; the keys held for it follow.
    void settleChoice();

    // Whose the keyboard is (qt_keyboard_owner.cpp).
    bool mayTakeKeyboard(int thread) const;
    // The program's rules gave the keyboard to a window of `thread`.
    void keyboardGivenTo(int thread);
    // The user typed or clicked in a window of `thread`, or moved the
    // keyboard there.
    void userActedIn(int thread);
    // A top level of the program became the active window.
    void topActivated(QWidget* top);
    // The logical thread of a window, box, dialog, notice or menu of the
    // program; 0 for anything else.
    int threadOfWidget(const QWidget* widget) const;
    // The thread of the active window: of the frame, its active child's.
    int threadOfActive(QWidget* top) const;
    // Activates `top` as the program's own move, not the user's.
    void activateAsProgram(QWidget* top);
    void showWithoutKeyboard(QWidget* window);
    void showDeferred();

    void pumpNow();
    // The top-level widget of the thread's top window, else the frame.
    QWidget* ownerOfThread(int thread) const;
    // The box, dialog or window that keeps w from input; none when w takes it.
    QWidget* blockerOf(const Window& w) const;
    void bringForward(QWidget* target);
    const Window* windowOfWidget(const QWidget* widget) const;
    const Window* childUnderPointer() const;
    // A message box or a notice of the thread is up.
    bool boxUpFor(int thread) const;
    // A window, box or dialog of the thread went while it had the keyboard.
    void giveFocusBack(int thread, QPointer<QWidget> openedFrom);
    QtWindow* find(const Window& w) const;
    // The core takes a request's box, dialog or notice down: it reports
    // nothing more, and hands the keyboard back when it had it.
    template <class Request, class Shown>
    void takeDown(std::map<Request*, QPointer<Shown>>& shown, Request& request)
    {
        auto it = shown.find(&request);
        if (it == shown.end()) return;
        if (Shown* widget = it->second) {
            widget->disconnect(this);
            if (widget->isActiveWindow()) giveFocusBack(request.thread, nullptr);
            widget->close();
        }
        shown.erase(it);
    }
    // The MDI area's active child changed: the child gains focus, the one
    // before loses it.
    void mdiActivated(QWidget* sub);

    std::map<const Window*, std::unique_ptr<QtWindow>> windows_;
    std::map<MessageRequest*, QPointer<QMessageBox>> boxes_;
    std::map<PopupRequest*, QPointer<QMenu>> menus_;
    std::map<FontRequest*, QPointer<QFontDialog>> fontDialogs_;
    std::map<NoticeRequest*, QPointer<QDialog>> notices_;
    std::map<std::string, CustomFactory> customs_;
    QtWindow* frame_ = nullptr;
    bool pumpScheduled_ = false;
    bool pumpHeld_ = false;
    bool pumpDue_ = false;   // a pump came while held
    const Window* activeChild_ = nullptr;
    int overrideCursors_ = 0;
    int shownInFront_ = 0;                                   // windows shown in front so far
    std::map<const Window*, QPointer<QWidget>> openedFrom_;   // the window active when it opened
    std::set<const Window*> lentToBox_;   // keyboard with a box of their thread, focus kept
    std::deque<HeldKey> heldKeys_;                 // typed ahead, oldest first
    std::map<int, QPointer<QWidget>> pressedAt_;   // where each held key's press went, by key
    bool releasing_ = false;                       // a held key is being delivered
    bool watchingInput_ = false;   // the application's input is watched (eventFilter)
    int handBacks_ = 0;          // hand-backs of the keyboard asked for, not made yet
    int handBackShown_ = 0;      // shownInFront_ when the latest was asked
    int handBackMoves_ = 0;      // userMoves_ then
    int awaitedThread_ = 0;      // the thread whose window a choice on Main opens; 0: none
    bool awaitedShown_ = false;  // it has shown its window or box
    bool awaitHolding_ = false;  // what is typed now is held for it
    int awaitMoves_ = 0;         // the user's moves when the choice was made
    int keyboardThread_ = 0;     // the thread the keyboard belongs to; 0: none yet
    int userMoves_ = 0;          // the user's moves of it to another thread, so far
    std::set<int> heirs_;        // threads started by its thread, nothing shown yet
    QPointer<QWidget> activeTop_;          // the top level active last
    QPointer<QWidget> programActivates_;   // the top level the program activates now
    // Shown without the keyboard on a platform that activates every window
    // it shows, each with the window that had the keyboard: that first
    // activation is handed back to it.
    std::vector<std::pair<QPointer<QWidget>, QPointer<QWidget>>> shownWithout_;
    // To show once no menu or drop list is open, with their threads.
    std::vector<std::pair<QPointer<QWidget>, int>> deferred_;
};

// Makes `window` (a top-level widget) transient for the top level of `owner`.
void stayWith(QWidget* window, QWidget* owner);

}  // namespace platform::qt
