// One open window on Qt: its widgets, one per control, kept in step with
// the core's Window, and the user's actions on them reported to it.
#pragma once

#include "platform/qt/qt_units.h"
#include "platform/windows/window.h"

#include <QObject>
#include <QPointer>

#include <map>
#include <memory>

#include <QAction>
#include <QButtonGroup>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QSpacerItem>
#include <QStatusBar>
#include <QTimer>
#include <QWidget>

class QKeyEvent;

namespace platform::qt {

class QtDisplay;
class ListModel;

// Whether a sheet shows its tab bar: not in a wizard, and not when its one
// tab carries only a placeholder text ("Tab 1"), which would say nothing.
bool sheetShowsTabs(const Window& w, const Control& sheet);

// A widget's own background: colour (-1 none) and a wallpaper picture drawn
// centred, tiled or stretched. paintWallpaper gives it as the widget's
// style sheet, as a toolbar takes it; paintBackground paints it under the
// widget's children (qt_window_background.cpp), as a window's client area
// takes it: a style sheet there would reach the controls on it.
void paintWallpaper(QWidget* w, int color, const std::string& wallpaper, bool centered, bool tiled);
void paintBackground(QWidget* w, int color, const std::string& wallpaper, bool centered, bool tiled);

// The width a window needs to show `title` whole in its caption, with the
// caption's icon and buttons (qt_window_title.cpp); inFrame: a window
// inside the frame, whose caption Qt draws.
int captionWidth(const QString& title, bool inFrame);

class QtWindow final : public QObject {
    Q_OBJECT
public:
    QtWindow(QtDisplay& display, Window& window, QtWindow* frame);
    ~QtWindow() override;

    QWidget* top() const;                  // what to grab or raise
    const Window& window() const { return window_; }
    QWidget* controlWidget(int feq) const;
    QMdiArea* mdiArea() const { return mdi_; }

    void createControl(Control& c);
    void destroyControl(Control& c);
    void apply(Control& c, Prop what);
    void applyWindow(Prop what);
    void setBlocked(bool blocked);
    // The program put the keyboard on a control: its widget takes it, an
    // entry with its text selected (as a Tab into it does).
    void focus(int feq);
    // The frame made this child its current one: the keyboard goes where
    // the program put it meanwhile.
    void becameCurrentChild();
    // Drops down a menu of the window's menu bar, the keyboard in it.
    void openMenu(int feq);
    // A key press sent to the window by the program rather than typed
    // (a key held while the keyboard was on its way): what Qt's shortcuts
    // would have made of it, a menu's letter or an item's key; true when
    // it was one.
    bool shortcutKey(const QKeyEvent& key);
    // The keyboard comes back to the window (a box it raised was answered,
    // a window above it closed): onto the control the window's focus is on.
    void takeKeyboard();
    // The width of `text` in the control's font, in dialog units.
    int textWidth(const Control& c, const std::string& text) const;
    // Shows, hides, enables and disables every control as the core says.
    void refreshStates();
    // The control's place on the screen in dialog units (qt_window_scroll.cpp).
    Rect screenRect(const Control& c) const;
    Rect clientScreenRect() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Item {
        QPointer<QWidget> widget;        // the control's widget
        QPointer<QWidget> extra;         // a sheet's tab bar, a list's own scroll bar
        QPointer<QAction> action;        // a menu item
        // A menu item's key while the item is out of its menu (hidden):
        // Qt fires no shortcut of an action it does not show, so the window
        // holds this one, never shown, with the same key.
        QPointer<QAction> keyAction;
        QPointer<QMenu> menu;            // a menu
        QPointer<QButtonGroup> group;    // an option's radios
        ListModel* model = nullptr;
    };

    void build();
    void centerWindow(const QtWindow* frame);
    QWidget* parentFor(const Control& c) const;
    QRect placeOf(const Control& c) const;
    void createMenuItem(Control& c);
    void applyText(Control& c);
    void applyValue(Control& c);
    void applyFont(Control& c);
    void applyList(Control& c);
    void applySheet(Control& c);
    void watch(QWidget* w, int feq);
    // The control a What's This? click on `watched` (the widget of control
    // `feq`, 0 for the window's own) asks about (qt_whats_this.cpp).
    int askedAbout(const QObject* watched, int feq) const;
    bool isTabBar(const QObject* watched, int feq) const;
    // The keyboard (qt_keyboard.cpp). The widget that holds the keyboard for
    // a control: a sheet's tab strip, else the control's own widget.
    QWidget* keyboardWidget(int feq) const;
    // Keys the window's own rules answer before Qt's (a control's letter,
    // a sheet's page keys, Main's child-window keys): true when the key is
    // the window's, and then it is reported as a key press.
    bool windowKey(int code, const QObject* watched) const;
    // The key that made the control being left lose the keyboard (from
    // Qt's reason), for the Accepted event of its text.
    static int leavingKey(Qt::FocusReason reason);
    // An entry's editing has just finished as the keyboard left it: true
    // when its text is not taken now, because the keyboard went to the
    // window's Cancel (whose own focus change keeps the text waiting, to be
    // thrown away by its press) or to the window's own frame (a press on
    // its caption or close box, which hands the keyboard back to the entry).
    bool leftTextWaits() const;
    // Ctrl+F6 and Ctrl+Shift+F6 between the frame's child windows.
    bool switchChild(int code);
    void startTimer();
    void buildStatusBar();
    void stackImage(const Control& c, QWidget* image);
    void closeRequested();
    // The window's vertical scroll bar (qt_window_scroll.cpp): the client
    // area moves into a scroll area while it is on, and is as tall as the
    // lowest control.
    void applyWindowScroll();
    void fitWindowScroll();
    // The client area's share of what a resizable window grows by.
    int clientStretch() const { return window_.data().resize ? 1 : 0; }
    // Keeps the window at least as wide as its title (qt_window_title.cpp).
    void fitTitle();
    // Gives a string whose text is wider than its place the room it needs
    // (qt_string_fit.cpp).
    void fitString(const Control& c);

    QtDisplay& display_;
    Window& window_;
    Units units_;
    QPointer<QWidget> top_;          // the window's own widget (or the sub-window)
    QPointer<QWidget> body_;         // a plain or MDI window's own widget (menu, client, status)
    QPointer<QWidget> client_;       // controls live here, placed in pixels
    QPointer<QMainWindow> main_;     // the frame
    QPointer<QMdiArea> mdi_;
    QPointer<QMenuBar> menuBar_;
    QPointer<QStatusBar> statusBar_;
    QPointer<QScrollArea> scroll_;   // while the window has a vertical scroll bar
    QSpacerItem* titleRoom_ = nullptr;   // the title's width, in body_'s layout (owned by it)
    std::vector<QPointer<QLabel>> statusZones_;
    QTimer* timer_ = nullptr;
    std::map<int, Item> items_;
    std::map<QObject*, int> feqOf_;
    bool updating_ = false;          // true while the core's changes are applied
    int leaving_ = 0;                // the key the control losing the keyboard was left by
    bool keyboardOwed_ = false;      // the keyboard came back while the window was blocked
    bool focusOwed_ = false;         // a child given a control's focus while not the frame's current child
};

}  // namespace platform::qt
