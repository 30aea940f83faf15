// The Qt back end: windows, message boxes, popup menus, cursors and the
// hand-over from Qt's event loop to the scheduler.
#include "platform/qt/qt_display.h"

#include "platform/windows/message_box.h"
#include "platform/windows/popup.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_window.h"
#include "platform/windows/threads.h"
#include "platform/windows/window_input.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <exception>

namespace platform::qt {

// Connects the toolkit-neutral Window, Control and request objects to Qt widgets. Each Window gets
// one QtWindow, and change notifications are forwarded to it. Message boxes and popup menus are
// tracked by their request's address until the user answers or the request is withdrawn. The
// override cursor is a counted stack. Work for the scheduler runs from Qt's event loop through a
// zero-delay timer that can be held back. The first Application window becomes the frame, and its
// MDI area reports which child window is active.
QtDisplay::QtDisplay() = default;

QtDisplay::~QtDisplay()
{
    // These boxes and menus delete themselves on close (WA_DeleteOnClose), so this only reaches
    // those still open when the display is destroyed.
    for (auto& [m, box] : boxes_) delete box.data();
    for (auto& [p, menu] : menus_) delete menu.data();
    for (auto& [n, notice] : notices_) delete notice.data();
    // frame_ points into windows_, so it is cleared before the map releases the QtWindow it names.
    frame_ = nullptr;
    windows_.clear();
    while (overrideCursors_-- > 0) QApplication::restoreOverrideCursor();
}

// Returns null for a window that was never opened or is already closed, so each forwarding method
// below silently drops notices for such windows.
QtWindow* QtDisplay::find(const Window& w) const
{
    auto it = windows_.find(&w);
    return it == windows_.end() ? nullptr : it->second.get();
}

void QtDisplay::windowOpened(Window& w)
{
    // Whose the keyboard is follows the user's input to every window, box
    // and menu (qt_keyboard_owner.cpp): watched from the first window on,
    // the application being made by then.
    if (!watchingInput_)
        if (QCoreApplication* app = QCoreApplication::instance()) {
            app->installEventFilter(this);
            watchingInput_ = true;
        }
    // Remembers the Qt window that was active when w opened, so that closing w can hand focus back
    // to it.
    openedFrom_[&w] = QApplication::activeWindow();
    auto qw = std::make_unique<QtWindow>(*this, w, frame_);
    // Only the first Application window becomes the frame; later ones are ordinary windows. The
    // frame's MDI activation signal drives mdiActivated.
    if (w.data().kind == WindowKind::Application && !frame_) {
        frame_ = qw.get();
        connect(frame_->mdiArea(), &QMdiArea::subWindowActivated, this,
                [this](QMdiSubWindow* sub) { mdiActivated(sub); });
    }
    // Keyed by the Window's address, so the entry must be removed by windowClosed before that
    // Window goes away.
    windows_[&w] = std::move(qw);
    // A new MDI child was activated while it was being built: tell it now.
    if (w.data().kind == WindowKind::MdiChild && mdiArea()) mdiActivated(mdiArea()->activeSubWindow());
}

void QtDisplay::windowClosed(Window& w)
{
    auto it = windows_.find(&w);
    if (it == windows_.end()) return;
    // Every pointer to w is cleared here, before the QtWindow is erased, so none is left dangling.
    if (frame_ == it->second.get()) frame_ = nullptr;
    if (activeChild_ == &w) activeChild_ = nullptr;
    lentToBox_.erase(&w);
    for (HeldKey& key : heldKeys_)
        if (key.typedIn == &w) key.typedIn = nullptr;
    // A window that goes with the keyboard hands it back: a window of its
    // own that is active, a child of the frame that is its active child.
    QWidget* top = it->second->top();
    auto* sub = qobject_cast<QMdiSubWindow*>(top);
    // Worked out before the erase, because the QtWindow and its widgets go with it. If w was the
    // frame, frame_ was cleared above, so closing the frame never hands focus back.
    const bool hadFocus = top && frame_ != nullptr &&
                          (top->isWindow() ? top->isActiveWindow()
                                           : sub && sub->mdiArea() && sub->mdiArea()->activeSubWindow() == sub);
    // Copied out before the entry is erased; the QPointer is null if that widget is already gone.
    QPointer<QWidget> openedFrom = openedFrom_[&w];
    openedFrom_.erase(&w);
    windows_.erase(it);
    if (hadFocus) giveFocusBack(w.thread(), openedFrom);
}

void QtDisplay::mdiActivated(QWidget* sub)
{
    // A null sub means no child is active, which leaves now null.
    const Window* now = nullptr;
    for (auto& [w, q] : windows_)
        if (sub && q->top() == sub) now = w;
    // Repeated signals for the same child return here, so focus events are not raised twice.
    if (now == activeChild_) return;
    // The old child loses focus before the new one gains it, and each event is raised only if
    // keyboardMoved agrees.
    if (activeChild_ && keyboardMoved(*activeChild_, false))
        WindowInput(*const_cast<Window*>(activeChild_)).raise(Event::LoseFocus);
    if (now && keyboardMoved(*now, true)) WindowInput(*const_cast<Window*>(now)).raise(Event::GainFocus);
    activeChild_ = now;
    if (!now) return;
    if (QtWindow* q = find(*now)) q->becameCurrentChild();
    windowActivated(*now);
}

void QtDisplay::windowChanged(Window& w, Prop what)
{
    if (QtWindow* q = find(w)) q->applyWindow(what);
}

void QtDisplay::windowBlocked(Window& w, Blocking state)
{
    if (QtWindow* q = find(w)) q->setBlocked(state == Blocking::Blocked);
}

void QtDisplay::controlCreated(Window& w, Control& c)
{
    if (QtWindow* q = find(w)) q->createControl(c);
}

void QtDisplay::controlDestroyed(Window& w, Control& c)
{
    if (QtWindow* q = find(w)) q->destroyControl(c);
}

void QtDisplay::controlChanged(Window& w, Control& c, Prop what)
{
    if (QtWindow* q = find(w)) q->apply(c, what);
}

void QtDisplay::focusChanged(Window& w, int feq)
{
    if (QtWindow* q = find(w)) q->focus(feq);
}

void QtDisplay::showMessage(MessageRequest& m)
{
    // Indexed by the integer value of m.icon, so this order must match that enum.
    static const QMessageBox::Icon icons[] = {QMessageBox::NoIcon, QMessageBox::Warning, QMessageBox::Question,
                                              QMessageBox::Critical, QMessageBox::Information};
    // The box belongs to its thread's top window (or the frame): it stays above it.
    QWidget* parent = ownerOfThread(m.thread);
    auto* box = new QMessageBox(icons[static_cast<int>(m.icon)], toQString(m.caption), toQString(m.lines()),
                                QMessageBox::NoButton, parent);
    box->setWindowModality(Qt::NonModal);   // other threads' windows stay usable
    box->setAttribute(Qt::WA_DeleteOnClose);
    for (int value : m.buttonValues()) {
        QString label = toQString(m.buttonLabel(value));
        // Cancel, No and Ignore reject, and every other value accepts. The escape button below
        // picks up its role.
        QMessageBox::ButtonRole role = value == Button::Cancel || value == Button::No || value == Button::Ignore
                                           ? QMessageBox::RejectRole
                                           : QMessageBox::AcceptRole;
        QPushButton* b = box->addButton(label, role);
        // The button value rides on the widget, so the click handler needs no lookup table.
        b->setProperty("answer", value);
        if (value == m.defaultButton) box->setDefaultButton(b);
    }
    // The close box answers as the last button does (Cancel, No or OK).
    box->setEscapeButton(box->buttons().isEmpty() ? nullptr : box->buttons().last());
    // Only the address is captured, so the request must stay alive until it is answered or
    // hideMessage takes the box down.
    MessageRequest* request = &m;
    const int thread = m.thread;
    connect(box, &QMessageBox::buttonClicked, this, [this, request, box, thread](QAbstractButton* b) {
        // The entry is dropped before the answer goes out, so the box is no longer tracked by
        // then.
        boxes_.erase(request);
        // Focus goes back only if this box held it when clicked.
        if (box->isActiveWindow()) giveFocusBack(thread, nullptr);
        request->answerWith(b->property("answer").toInt());
    });
    boxes_[request] = box;
    showInFront(box, thread);
}

void QtDisplay::hideMessage(MessageRequest& m) { takeDown(boxes_, m); }

void QtDisplay::showPopup(PopupRequest& p)
{
    auto* menu = new QMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const PopupItem& item : p.items) {
        if (item.separator) {
            menu->addSeparator();
            continue;
        }
        QAction* a = menu->addAction(toQString(item.text));
        a->setEnabled(!item.disabled);
        a->setCheckable(item.checkable);
        a->setChecked(item.checked);
        // The item's number is the answer sent for it; 0 is the answer for dismissing the menu.
        a->setData(item.number);
    }
    PopupRequest* request = &p;
    // For example, picking an item numbered 3 answers 3 and drops the entry. The deferred check
    // queued by aboutToHide then finds no entry and does nothing. Dismissing the menu runs only
    // that check, which answers 0.
    connect(menu, &QMenu::triggered, this, [this, request](QAction* a) {
        // This check, and the one in the timer, answer each request at most once.
        if (!menus_.count(request)) return;
        menus_.erase(request);
        request->answerWith(a->data().toInt());
    });
    // Dismissed without a choice: Qt hides the menu before it reports a
    // triggered item, so the "nothing chosen" answer waits one turn.
    connect(menu, &QMenu::aboutToHide, this, [this, request] {
        QTimer::singleShot(0, this, [this, request] {
            if (!menus_.count(request)) return;
            menus_.erase(request);
            request->answerWith(0);
        });
    });
    menus_[request] = menu;
    // popup does not block, so the answer always arrives through the signal handlers.
    menu->popup(QCursor::pos());
}

void QtDisplay::hidePopup(PopupRequest& p)
{
    auto it = menus_.find(&p);
    if (it == menus_.end()) return;
    if (QMenu* menu = it->second) {
        // Disconnecting first stops close() from firing aboutToHide, which would otherwise send an
        // answer of 0 to a withdrawn request.
        menu->disconnect(this);
        menu->close();
    }
    menus_.erase(it);
}

void QtDisplay::openMenu(Window& w, int menu)
{
    if (QtWindow* q = find(w)) q->openMenu(menu);
}

void QtDisplay::cursorChanged(const std::string& cursor)
{
    // Every cursor pushed earlier is popped first, so at most one override is ever in force. The
    // count lets the destructor pop whatever remains.
    while (overrideCursors_ > 0) {
        QApplication::restoreOverrideCursor();
        --overrideCursors_;
    }
    if (cursor.empty()) return;
    // Any name containing "hand" also gets the pointing hand; names that match nothing get the
    // arrow.
    Qt::CursorShape shape = cursor == Cursor::Wait    ? Qt::WaitCursor
                          : cursor == Cursor::Cross   ? Qt::CrossCursor
                          : cursor == Cursor::IBeam   ? Qt::IBeamCursor
                          : cursor == Cursor::Hand || cursor.find("hand") != std::string::npos ? Qt::PointingHandCursor
                                                                                                : Qt::ArrowCursor;
    QApplication::setOverrideCursor(QCursor(shape));
    ++overrideCursors_;
}

void QtDisplay::beep() { QApplication::beep(); }

void QtDisplay::wake()
{
    // Calls to wake before the loop gets its next turn collapse into one pumpNow.
    if (pumpScheduled_) return;
    pumpScheduled_ = true;
    QTimer::singleShot(0, this, [this] { pumpNow(); });
}

void QtDisplay::holdPump(bool held)
{
    pumpHeld_ = held;
    // Releasing the hold re-wakes only if a pump was skipped while held.
    if (held || !pumpDue_) return;
    pumpDue_ = false;
    wake();
}

void QtDisplay::pumpNow()
{
    // Cleared first, so a wake during rt->pump schedules a fresh turn.
    pumpScheduled_ = false;
    if (pumpHeld_) {
        pumpDue_ = true;
        return;
    }
    Runtime* rt = Runtime::current();
    if (!rt) return;
    try {
        rt->pump();
    } catch (const std::exception& e) {
        // A procedure failed: nothing above can take it now; say so and end.
        std::fprintf(stderr, "tarvel: a procedure failed: %s\n", e.what());
        // Ends Qt's event loop with exit status 1.
        QApplication::exit(1);
        return;
    }
    releaseKeys();
    if (rt->finished() && onFinished) onFinished();
}

int QtDisplay::screenWidth() const
{
    QScreen* s = QGuiApplication::primaryScreen();
    // These fallbacks (1024 by 768, depth 24) apply only when there is no primary screen.
    return s ? s->geometry().width() : 1024;
}

int QtDisplay::screenHeight() const
{
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().height() : 768;
}

int QtDisplay::textWidth(const Window& w, const Control& c, const std::string& text) const
{
    const QtWindow* q = find(w);
    // A window that is not open falls back to the base Display's measure.
    return q ? q->textWidth(c, text) : Display::textWidth(w, c, text);
}

int QtDisplay::colorDepth() const
{
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->depth() : 24;
}

// Registering a kind again replaces its earlier factory.
void QtDisplay::registerCustom(const std::string& kind, CustomFactory factory) { customs_[kind] = std::move(factory); }

QtDisplay::CustomFactory QtDisplay::customFactory(const std::string& kind) const
{
    auto it = customs_.find(kind);
    // An unknown kind gets an empty factory, which callers must test before calling.
    return it == customs_.end() ? CustomFactory() : it->second;
}

QWidget* QtDisplay::widgetOf(const Window& w) const
{
    QtWindow* q = find(w);
    return q ? q->top() : nullptr;
}

QWidget* QtDisplay::controlWidget(const Window& w, int feq) const
{
    QtWindow* q = find(w);
    return q ? q->controlWidget(feq) : nullptr;
}

// Null until an Application window has become the frame, and again after it closes.
QMdiArea* QtDisplay::mdiArea() const { return frame_ ? frame_->mdiArea() : nullptr; }

}  // namespace platform::qt
