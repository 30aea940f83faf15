// The test driver: acts as the user on the headless back end.
//
//     HeadlessDisplay display;
//     Runtime runtime(display);
//     Driver user(runtime, display);
//     runtime.START(BrowseCostCentres);
//     user.run();                                   // until every thread waits
//     user.window("Browse Cost Centres").pickRow("?Browse:1", 2);
//     user.window("Browse Cost Centres").press("?Change");
//     EXPECT_EQ(user.message().caption, "Record Update Error");
//     user.answer(Button::Yes);
//
// Controls are named as the window names them ("?Close") or by number
// ("#300", for controls made at run time without a name).
// Input reaches a window as the Qt display reports it: from between the
// logical threads, through WindowInput, which runs it as the window's own
// thread; rows are read the same way.
// Every action runs the program until all threads wait again: for input,
// or in a wait whose notice is up (wait_notice.h: a backup holds the files;
// runPastNotices() goes on until such waits end). An action the user could
// not do fails with DriverError saying why: no such window or control, a
// control hidden or disabled, a window blocked by a window, box or notice
// opened after it, or a message box or popup menu the test left
// unanswered.
#pragma once

#include "platform/windows/headless.h"
#include "platform/windows/threads.h"
#include "platform/windows/window.h"

#include <chrono>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class DriverError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Driver;

class DriverWindow {
public:
    // Found again by its handle at every use: a window that has closed
    // (and may be gone with its procedure) fails clearly instead.
    DriverWindow(Driver& driver, Window& window)
        : driver_(driver), handle_(window.handle()), title_(window.data().title) {}

    Window& window() const;
    int feq(std::string_view name) const;   // fails when no such control
    std::string read(std::string_view name) const;   // the shown text
    bool visible(std::string_view name) const;
    bool enabled(std::string_view name) const;
    // The shown rows of a list, cells separated by "|".
    std::vector<std::string> rows(std::string_view name) const;

    void type(std::string_view name, const std::string& text);   // click in, type, leave
    // Click in and type; the keyboard stays there, the text not yet taken.
    void typeAndStay(std::string_view name, const std::string& text);
    void press(std::string_view name);
    // A mouse click as the Qt display delivers it: the keyboard comes to
    // the control first and the program hears of that (the field left takes
    // its text), then the press lands if the control can still be pressed
    // (no box or window has come in front of it meanwhile).
    void click(std::string_view name);
    void focus(std::string_view name);
    void key(int keycode, char character = 0);
    void typeChar(char c);                  // a character key where the focus is
    void pickRow(std::string_view name, int row);
    // In a column (1-based) when given: the list's Column is the one clicked.
    void doubleClickRow(std::string_view name, int row, int column = 0);
    // A click on a row of a marking list with Key::Ctrl and/or Key::Shift held.
    void markRow(std::string_view name, int row, int modifiers);
    void rightClickRow(std::string_view name, int row);
    void scroll(std::string_view name, int event);   // Event::ScrollUp .. ScrollBottom
    void thumb(std::string_view name, int position);
    void check(std::string_view name, bool on);
    void pickRadio(std::string_view radioName);
    void pickTab(std::string_view sheetName, int tab);
    void spin(std::string_view name, const std::string& text);
    void menu(std::string_view itemName);   // a menu item or toolbar control
    // A mouse event (MouseDown, MouseUp, MouseMove) on an immediate control
    // at x, y in dialog units.
    void mouse(std::string_view name, int event, int x, int y, int keycode = Key::MouseLeft);
    // The mouse moved to x, y (dialog units) over any control: the window
    // keeps the place (a list the cell under it) and a hooked window sees it.
    void pointAt(std::string_view name, int x, int y);
    void mouseIn(std::string_view name);
    void mouseOut(std::string_view name);
    void activate();                         // the user comes back to it: GainFocus
    void rightClick(std::string_view name);  // the right mouse button on a control
    void help(std::string_view name);        // Shift+F1, then a click on the control
    void helpOnBackground();                 // Shift+F1, then a click on no control
    void close();                            // the close box
    void resize(int width, int height);      // dialog units: controls follow, then Sized

private:
    Control& usable(std::string_view name, bool mustShow = true) const;
    // Focuses the control and types the text, running nothing; its number.
    int typeText(std::string_view name, const std::string& text);
    Window& ready() const;
    Driver& driver_;
    int handle_;
    std::string title_;
};

class Driver {
public:
    Driver(Runtime& runtime, HeadlessDisplay& display) : runtime_(runtime), display_(display) {}

    // Runs every thread until all of them wait for input, or in a wait
    // whose notice is up.
    void run();
    bool hasWindow(std::string_view title) const;
    // The latest opened window with this title.
    DriverWindow window(std::string_view title);
    std::vector<std::string> titles() const;

    bool messageWaiting() const { return !display_.messages().empty(); }
    const MessageRequest& message() const;       // the waiting message box
    void answer(int value);                      // a button value (or label number)
    bool popupWaiting() const { return !display_.popups().empty(); }
    const PopupRequest& popup() const;
    void choose(int item);                       // 0 dismisses
    bool fontDialogWaiting() const { return !display_.fontDialogs().empty(); }
    const FontRequest& fontDialog() const;
    void pickFont(const std::string& name, int size, int color, int style);
    void cancelFont();
    bool noticeWaiting() const { return !display_.notices().empty(); }
    const std::vector<NoticeRequest*>& notices() const { return display_.notices(); }
    int noticesShown() const { return display_.noticesShown(); }   // so far, up or down
    const NoticeRequest& notice() const;         // the oldest notice up
    void cancelNotice();                         // its Cancel
    // Runs on while a notice is up (its wait goes on until what it waits
    // for ends), then as run() does. A notice still up after `limit` fails.
    void runPastNotices(std::chrono::seconds limit = std::chrono::seconds(120));
    // A Timer event for every open window with a timer.
    void fireTimers();
    int beeps() const { return display_.beeps(); }
    const std::string& cursor() const { return display_.cursor(); }
    Runtime& runtime() { return runtime_; }

    // Fails when a box or menu waits for an answer: the test did not expect it.
    void expectNothingWaiting() const;

private:
    // Every thread that could run waits behind a notice.
    bool onlyNoticedWaitsRun() const;
    Runtime& runtime_;
    HeadlessDisplay& display_;
};

}  // namespace platform
