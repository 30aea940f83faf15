// A window on Qt: its frame (the MDI frame, an MDI sub-window or a plain
// window), its timer, and the keyboard, mouse and focus input of its widgets.
#include "platform/qt/qt_window.h"

#include "platform/qt/qt_display.h"
#include "platform/qt/qt_keys.h"
#include "platform/qt/qt_list_model.h"
#include "platform/qt/qt_text.h"
#include "platform/windows/window_input.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWhatsThis>

namespace platform::qt {

namespace {

// The close box asks the program (CloseWindow) instead of closing.
template <class Base>
class Refusing : public Base {
public:
    using Base::Base;
    std::function<void()> onClose;
protected:
    void closeEvent(QCloseEvent* e) override
    {
        e->ignore();
        if (onClose) onClose();
    }
};

QString iconPath(const std::string& name) { return pictureFile(name); }

}  // namespace

void paintWallpaper(QWidget* w, int color, const std::string& wallpaper, bool centered, bool tiled)
{
    if (!w) return;
    if (w->objectName().isEmpty()) w->setObjectName(QStringLiteral("styled%1").arg(reinterpret_cast<quintptr>(w)));
    QString sheet;
    if (color >= 0)
        sheet += QStringLiteral("background-color: rgb(%1,%2,%3);").arg(color & 0xFF).arg((color >> 8) & 0xFF).arg((color >> 16) & 0xFF);
    if (QString file = pictureFile(wallpaper); !file.isEmpty()) {
        file.replace(QLatin1Char('"'), QStringLiteral("%22"));
        if (centered || tiled)
            sheet += QStringLiteral("background-image: url(\"%1\"); background-repeat: %2; background-position: center;")
                         .arg(file, tiled ? QStringLiteral("repeat-xy") : QStringLiteral("no-repeat"));
        else
            sheet += QStringLiteral("border-image: url(\"%1\") 0 0 0 0 stretch stretch;").arg(file);
    }
    w->setAttribute(Qt::WA_StyledBackground, !sheet.isEmpty());
    w->setStyleSheet(sheet.isEmpty() ? QString() : QStringLiteral("#%1 { %2 }").arg(w->objectName(), sheet));
}

QtWindow::QtWindow(QtDisplay& display, Window& window, QtWindow* frame)
    : display_(display), window_(window),
      units_(fontFor(window.data().fontName, window.data().fontSize, window.data().fontStyle))
{
    const WindowData& d = window_.data();
    QFont font = fontFor(d.fontName, d.fontSize, d.fontStyle);
    auto close = [this] { closeRequested(); };
    if (d.kind == WindowKind::Application) {
        auto* m = new Refusing<QMainWindow>();
        m->onClose = close;
        main_ = m;
        mdi_ = new QMdiArea(m);
        m->setCentralWidget(mdi_);
        client_ = new QWidget(nullptr);   // body controls of a frame are unusual: kept off screen
        client_->setParent(m);
        client_->hide();
        menuBar_ = m->menuBar();
        top_ = m;
        m->resize(d.at.width > 0 ? units_.x(d.at.width) : 800, d.at.height > 0 ? units_.y(d.at.height) : 600);
    } else {
        // A window of its own belongs to its owner (qt_stacking.cpp): a dialog
        // the window manager keeps above it.
        QWidget* owner = d.kind == WindowKind::Plain ? display_.ownerOf(window_) : nullptr;
        auto* w = new Refusing<QWidget>(nullptr, owner ? Qt::Dialog : Qt::Window);
        if (owner && (d.resize || d.maxBox)) w->setWindowFlag(Qt::WindowMinMaxButtonsHint, true);
        w->onClose = close;
        auto* layout = new QVBoxLayout(w);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        client_ = new QWidget(w);
        client_->setFixedSize(units_.x(d.at.width), units_.y(d.at.height));
        if (d.resize) {
            // Resizable windows grow from their declared size, never below it.
            client_->setMinimumSize(units_.x(d.at.width), units_.y(d.at.height));
            client_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        }
        // The client area of a resizable window takes what the window grows
        // by: the menu bar, the toolbar and the status bar above and below
        // it keep their heights.
        layout->addWidget(client_, clientStretch());
        top_ = w;
        body_ = w;
        if (d.kind == WindowKind::MdiChild && frame && frame->mdiArea()) {
            auto* sub = new Refusing<QMdiSubWindow>();
            sub->onClose = close;
            sub->setWidget(w);
            sub->setAttribute(Qt::WA_DeleteOnClose, false);
            frame->mdiArea()->addSubWindow(sub);
            top_ = sub;
        }
        if (d.helpButton) top_->setWindowFlag(Qt::WindowContextHelpButtonHint, true);
        if (d.noFrame) top_->setWindowFlag(Qt::FramelessWindowHint, true);
        if (top_ == w) stayWith(w, owner);
    }
    top_->setFont(font);
    client_->setFont(font);
    top_->setWindowTitle(toQString(d.title));
    fitTitle();
    if (QString icon = iconPath(d.icon); !icon.isEmpty()) top_->setWindowIcon(QIcon(icon));
    buildStatusBar();
    top_->installEventFilter(this);
    if (!main_) client_->installEventFilter(this);
    build();
    applyWindow(Prop::Wallpaper);
    timer_ = new QTimer(this);
    connect(timer_, &QTimer::timeout, this, [this] {
        if (!window_.hasPending(Event::Timer)) WindowInput(window_).raise(Event::Timer);
    });
    startTimer();
    // Placed even when opened hidden: it shows where it belongs once shown.
    if (d.center) centerWindow(frame);
    else if (d.at.x > 0 || d.at.y > 0) top_->move(units_.x(d.at.x), units_.y(d.at.y));
    if (!d.hide) {
        if (top_->isWindow()) display_.showInFront(top_, window_.thread());
        else display_.showInFrame(top_, window_.thread());
    }
}

// A centred window sits in the middle of the frame's client area (an MDI
// child), of the program's frame (another window), or of the screen's free
// area when there is no frame.
void QtWindow::centerWindow(const QtWindow* frame)
{
    top_->adjustSize();
    QRect area;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(top_.data()); sub && sub->mdiArea())
        area = sub->mdiArea()->viewport()->rect();
    else if (frame && frame->top() && frame->top()->isVisible())
        area = frame->top()->frameGeometry();
    else if (QScreen* screen = top_->screen())
        area = screen->availableGeometry();
    if (area.isEmpty()) return;
    const QSize size = top_->size();
    top_->move(std::max(area.left(), area.center().x() - size.width() / 2),
               std::max(area.top(), area.center().y() - size.height() / 2));
}

QtWindow::~QtWindow()
{
    updating_ = true;
    if (top_) {
        top_->removeEventFilter(this);
        delete top_.data();
    }
}

QWidget* QtWindow::top() const { return top_; }

QWidget* QtWindow::controlWidget(int feq) const
{
    auto it = items_.find(feq);
    return it == items_.end() ? nullptr : it->second.widget.data();
}

void QtWindow::build()
{
    updating_ = true;
    for (int feq : window_.order())
        if (Control* c = window_.control(feq)) createControl(*c);
    // Prompts point at the control after them, options check one of their
    // radios and sheets size their tab bars: what they need exists only now.
    for (int feq : window_.order()) {
        Control* c = window_.control(feq);
        if (c && c->type() == ControlType::Prompt) applyText(*c);
        if (c && c->type() == ControlType::Option) applyValue(*c);
        if (c && c->type() == ControlType::Sheet) applySheet(*c);   // its bar is as tall as its tabs now
    }
    refreshStates();
    updating_ = false;
}

// The status bar with one label per zone; zones come and go at run time,
// and a window left with none hides its bar.
void QtWindow::buildStatusBar()
{
    const WindowData& d = window_.data();
    for (auto& zone : statusZones_) delete zone.data();
    statusZones_.clear();
    if (d.statusWidths.empty()) {
        if (statusBar_) statusBar_->hide();
        return;
    }
    if (!statusBar_) {
        statusBar_ = main_ ? main_->statusBar() : new QStatusBar(top_);
        if (!main_)
            if (auto* l = qobject_cast<QVBoxLayout*>(body_->layout())) l->addWidget(statusBar_);
    }
    for (std::size_t i = 0; i < d.statusWidths.size(); ++i) {
        auto* zone = new QLabel(statusBar_);
        if (d.statusWidths[i] > 0) zone->setFixedWidth(units_.x(d.statusWidths[i]));
        statusBar_->addWidget(zone, d.statusWidths[i] > 0 ? 0 : 1);
        zone->setText(toQString(window_.statusText(static_cast<int>(i) + 1)));
        statusZones_.push_back(zone);
    }
    statusBar_->show();
}

void QtWindow::startTimer()
{
    int t = window_.data().timer;
    if (t > 0) timer_->start(t * 10);
    else timer_->stop();
}

void QtWindow::closeRequested()
{
    WindowInput(window_).close();
}

void QtWindow::applyWindow(Prop what)
{
    // An MDI child outlives its frame's widgets when the frame closes first.
    if (!top_) return;
    const WindowData& d = window_.data();
    updating_ = true;
    switch (what) {
    case Prop::Text:
        top_->setWindowTitle(toQString(d.title));
        fitTitle();
        break;
    case Prop::Timer: startTimer(); break;
    case Prop::Hide:
        if (d.hide) {
            display_.withdrawShow(top_);
            top_->hide();
        } else if (!top_->isVisible()) {
            if (top_->isWindow()) display_.showInFront(top_, window_.thread());
            else display_.showInFrame(top_, window_.thread());
        }
        break;
    case Prop::Icon:
        if (QString icon = iconPath(d.icon); !icon.isEmpty()) top_->setWindowIcon(QIcon(icon));
        break;
    case Prop::Xpos: case Prop::Ypos: top_->move(units_.x(d.at.x), units_.y(d.at.y)); break;
    case Prop::Width: case Prop::Height:
        if (main_) main_->resize(units_.x(d.at.width), units_.y(d.at.height));
        else if (scroll_) fitWindowScroll();
        else if (client_) {
            client_->setFixedSize(units_.x(d.at.width), units_.y(d.at.height));
            // A window of its own follows its client area down as well as up.
            if (top_ != client_ && top_->isWindow()) top_->adjustSize();
        }
        break;
    case Prop::VScroll: applyWindowScroll(); break;
    case Prop::Color: case Prop::Wallpaper: case Prop::Centered: case Prop::Tiled:
        if (mdi_) {
            // The frame's wallpaper is the background of its client area.
            if (QString file = pictureFile(d.wallpaper); !file.isEmpty()) mdi_->setBackground(QBrush(QPixmap(file)));
            else if (d.color >= 0) mdi_->setBackground(QColor(d.color & 0xFF, (d.color >> 8) & 0xFF, (d.color >> 16) & 0xFF));
        } else {
            paintBackground(client_.data(), d.color, d.wallpaper, d.centered, d.tiled);
        }
        break;
    case Prop::Status:
        buildStatusBar();
        // A window of its own grows or shrinks by its bar.
        if (!main_ && top_->isWindow()) top_->adjustSize();
        break;
    case Prop::StatusText:
        for (std::size_t i = 0; i < statusZones_.size(); ++i)
            if (statusZones_[i]) statusZones_[i]->setText(toQString(window_.statusText(static_cast<int>(i) + 1)));
        break;
    default: break;
    }
    updating_ = false;
}

void QtWindow::setBlocked(bool blocked)
{
    // A blocked frame keeps its MDI area usable: other threads' windows live there.
    if (main_) {
        if (menuBar_) menuBar_->setEnabled(!blocked);
        for (auto* tb : main_->findChildren<QToolBar*>()) tb->setEnabled(!blocked);
    } else if (top_) {
        top_->setEnabled(!blocked);
        if (!blocked && keyboardOwed_) takeKeyboard();
    }
}

void QtWindow::refreshStates()
{
    bool was = updating_;
    updating_ = true;
    for (auto& [feq, item] : items_) {
        bool shown = window_.visible(feq);
        bool on = window_.enabled(feq);
        if (item.widget) { item.widget->setVisible(shown); item.widget->setEnabled(on); }
        if (item.extra) {
            // A sheet's tab bar hides in a wizard; a list's own scroll bar when switched off.
            const Control* c = window_.control(feq);
            bool extra = shown && c && !(c->type() == ControlType::Sheet && !sheetShowsTabs(window_, *c)) &&
                         !(c->type() == ControlType::List && !c->d.vscroll);
            item.extra->setVisible(extra);
            item.extra->setEnabled(on);
        }
        if (item.action) { item.action->setVisible(shown); item.action->setEnabled(on); }
        if (item.keyAction) item.keyAction->setEnabled(!shown && on);
        if (item.menu) item.menu->setEnabled(on);
    }
    updating_ = was;
}

void QtWindow::watch(QWidget* w, int feq)
{
    feqOf_[w] = feq;
    if (const Control* c = window_.control(feq); c && c->d.imm) w->setMouseTracking(true);
    w->installEventFilter(this);
}

bool QtWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (updating_) return false;
    auto it = feqOf_.find(watched);
    int feq = it == feqOf_.end() ? 0 : it->second;
    // A sheet's tab bar is the sheet: it takes the keyboard (the window's
    // focus follows it) and asks What's This? about it; the mouse on it is Qt's.
    if (isTabBar(watched, feq) && event->type() != QEvent::WhatsThis && event->type() != QEvent::FocusIn &&
        event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride && event->type() != QEvent::Shortcut)
        return false;
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // The window's own keys are not shortcuts of the frame around it.
        if (windowKey(window_.keyAlias(keyCodeOf(*static_cast<QKeyEvent*>(event))), watched)) {
            event->accept();
            return true;
        }
        return false;
    case QEvent::Shortcut:
        // A tab's letter that reached the strip as Qt's own shortcut: the
        // window names the page as for the key itself.
        if (auto* se = static_cast<QShortcutEvent*>(event); se->key().count() == 1) {
            const QKeyCombination k = se->key()[0];
            if (k.key() >= Qt::Key_A && k.key() <= Qt::Key_Z) {
                WindowInput(window_).key(Key::Alt + Key::LetterA + (k.key() - Qt::Key_A));
                return true;
            }
        }
        return false;
    case QEvent::KeyPress: {
        auto* ke = static_cast<QKeyEvent*>(event);
        // Every key typed ahead waits, those with no code of the window's
        // own ("#") too: they are text like any other.
        if (display_.holdKey(window_, *ke)) return true;
        const int pressed = keyCodeOf(*ke);
        if (pressed == 0) return false;
        if (switchChild(pressed)) return true;
        if (windowKey(window_.keyAlias(pressed), watched)) {
            WindowInput(window_).key(pressed, keyCharOf(*ke));
            return true;
        }
        // An aliased key is the key it stands for.
        const int code = window_.keyAlias(pressed);
        char ch = keyCharOf(*ke);
        int focus = window_.FOCUS();
        const Control* c = window_.control(focus);
        bool imm = c && c->type() == ControlType::List && c->d.imm;
        bool listKey = code == Key::Up || code == Key::Down || code == Key::PgUp || code == Key::PgDn ||
                       code == Key::CtrlHome || code == Key::CtrlEnd || code == Key::Home || code == Key::End;
        bool closeKey = code == Key::Esc || code == Key::ShiftEsc || code == Key::CtrlBreak;
        bool helpKey = code == Key::F1 || code == Key::ShiftF1;
        // Keys the program asked for, the keys a page-loaded list leaves to
        // the program, Enter and the close keys go to the core; the rest
        // stay with the widget.
        // Enter in a text box starts a new line there.
        const Control* focused = window_.control(focus);
        // The Down key opens a drop list, as a click on it does.
        if (code == Key::Down && focused && focused->type() == ControlType::List && focused->d.drop &&
            !window_.alerted(focus, code))
            if (auto* cb = qobject_cast<QComboBox*>(watched); cb && !cb->view()->isVisible()) {
                cb->showPopup();
                return true;
            }
        const bool newLine = code == Key::Enter && focused && focused->type() == ControlType::Text && !focused->d.readOnly;
        // Shift+F1 asks what the control clicked next is (What's This?):
        // the pointer changes and that click asks for the control's help
        // instead of reaching it (QEvent::WhatsThis below).
        if (code == Key::ShiftF1 && !window_.alerted(focus, code)) {
            QWhatsThis::enterWhatsThisMode();
            return true;
        }
        if (window_.alerted(focus, code) || code != pressed || (imm && listKey) || (code == Key::Enter && !newLine) || closeKey || helpKey) {
            WindowInput(window_).key(pressed, ch);
            return true;
        }
        return false;
    }
    case QEvent::FocusIn:
        // A click asking What's This? moves the widget focus before the
        // question arrives; the control keeps the focus it had.
        // Tab brought the keyboard: the control it left is accepted with
        // that key, changed or not (a field whose leaving by Tab turns the
        // page, left as it was).
        if (feq && !QWhatsThis::inWhatsThisMode()) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            WindowInput(window_).focus(feq, reason == Qt::MouseFocusReason ? 0 : leavingKey(reason));
        }
        return false;
    case QEvent::FocusOut:
        // A text box takes its text when the keyboard leaves it (another
        // control, another window, a menu), as a one-line entry does when
        // its editing finishes (right after this, with the key kept here).
        leaving_ = leavingKey(static_cast<QFocusEvent*>(event)->reason());
        if (feq && watched == controlWidget(feq))
            if (const Control* c = window_.control(feq); c && c->type() == ControlType::Text && c->changed && !leftTextWaits())
                WindowInput(window_).accept(feq, leaving_);
        return false;
    case QEvent::Enter: case QEvent::Leave:
        // A list's rows area is watched too: the list itself says it.
        if (feq && watched == controlWidget(feq) && window_.control(feq) && window_.control(feq)->d.imm)
            WindowInput(window_).raise(event->type() == QEvent::Enter ? Event::MouseIn : Event::MouseOut, feq);
        return false;
    case QEvent::MouseButtonPress: case QEvent::MouseButtonRelease: case QEvent::MouseMove: {
        // The right button on a control that asked for it (the help popup).
        if (event->type() == QEvent::MouseButtonPress && feq && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton &&
            window_.alerted(feq, Key::MouseRight) && window_.control(feq)->type() != ControlType::List) {
            WindowInput(window_).rightClick(feq);
            return true;
        }
        // Immediate controls hear the mouse, with its place in dialog units;
        // on the others only the window's place of the mouse and its hook
        // see it (a hook that answers it keeps it from the widget).
        const Control* c = feq ? window_.control(feq) : nullptr;
        if (!c) return false;
        auto* me = static_cast<QMouseEvent*>(event);
        if (c->type() == ControlType::Button && me->button() == Qt::LeftButton)
            if (auto* b = qobject_cast<QAbstractButton*>(watched)) {
                // Qt presses an enabled button that is still down itself
                // (clicked). A click on a disabled one, or on one whose press
                // a focus change released (the entry left answered with a
                // SELECT), is the window's: WindowInput::click.
                if (event->type() == QEvent::MouseButtonPress) b->setProperty("tarvelArmed", true);
                else if (event->type() == QEvent::MouseButtonRelease && b->property("tarvelArmed").toBool()) {
                    b->setProperty("tarvelArmed", false);
                    if (b->rect().contains(me->position().toPoint()) && (!b->isEnabled() || !b->isDown()))
                        WindowInput(window_).click(feq);
                }
            }
        // Through the screen: a toolbar's control does not lie on the client.
        const QPoint at = client_->mapFromGlobal(static_cast<QWidget*>(watched)->mapToGlobal(me->position().toPoint()));
        int e = event->type() == QEvent::MouseButtonPress ? Event::MouseDown
              : event->type() == QEvent::MouseButtonRelease ? Event::MouseUp : Event::MouseMove;
        const int x = units_.toDluX(at.x()), y = units_.toDluY(at.y());
        const int button = keyCodeOf(me->button(), Clicks::Single);
        if (!c->d.imm || c->type() == ControlType::List) return !WindowInput(window_).mouseOver(e, feq, x, y, button);
        if (e == Event::MouseMove && window_.hasPending(Event::MouseMove)) return false;
        WindowInput(window_).mouse(e, feq, x, y, button);
        return false;
    }
    case QEvent::ContextMenu:
        // A control whose right button the program took (its popup) shows
        // no menu of its own beside it: one menu per click.
        return feq && window_.alerted(feq, Key::MouseRight);
    case QEvent::WhatsThis:
        // Context help: Shift+F1 or the caption's help button, then a click
        // on a control. A click on a part of a control that is not watched
        // itself (a list's rows, a drop list's text) reaches the control
        // through its parents, and one on no control the window's own
        // widgets (control 0). The click answered, the pointer is back.
        QWhatsThis::leaveWhatsThisMode();
        WindowInput(window_).help(askedAbout(watched, feq));
        focus(window_.FOCUS());
        return true;
    case QEvent::Resize:
        if (watched == client_ && !main_ && !scroll_) {
            // The client area is the window's size in dialog units (inside
            // a scroll area it is as tall as its controls instead).
            QSize now = static_cast<QResizeEvent*>(event)->size();
            if (now != units_.rect(window_.data().at).size())
                WindowInput(window_).resize(units_.toDluX(now.width()), units_.toDluY(now.height()));
        } else if (watched == top_ && main_ && !window_.hasPending(Event::Sized)) {
            WindowInput(window_).raise(Event::Sized);
        }
        return false;
    case QEvent::WindowStateChange:
        if (watched == top_) {
            auto state = top_->windowState();
            WindowInput(window_).raise(state & Qt::WindowMinimized   ? Event::Iconized
                               : state & Qt::WindowMaximized ? Event::Maximized
                                                             : Event::Restored);
        }
        return false;
    case QEvent::WindowActivate:
        if (watched == top_) {
            if (display_.keyboardMoved(window_, true)) WindowInput(window_).raise(Event::GainFocus);
            display_.windowActivated(window_);
        }
        return false;
    case QEvent::WindowDeactivate:
        if (watched == top_ && display_.keyboardMoved(window_, false)) WindowInput(window_).raise(Event::LoseFocus);
        return false;
    default:
        return false;
    }
}

}  // namespace platform::qt
