// MESSAGE boxes, the stop box, BEEP and SETCURSOR.
//
// MESSAGE shows a box and returns the value of the button pressed:
// OK 1, Yes 2, No 4, Abort 8, Retry 16, Ignore 32, Cancel 64, Help 128.
// The box is modal to the logical thread that asked: that thread waits in
// its own scheduler wait for the answer while every other thread goes on.
// A "|" in the text breaks the line. With button labels given as text
// ("Yes|No") the result is the 1-based number of the button pressed.
//
// STOP shows the stop box (Abort ends the program with status 1, Ignore
// returns).
#pragma once

#include "platform/values/message_buttons.h"

#include <functional>
#include <string>
#include <vector>

namespace platform {

enum class Icon { None, Exclamation, Question, Hand, Asterisk };

struct MessageRequest {
    std::string text;            // "|" breaks the line
    std::string caption;
    Icon icon = Icon::None;
    int buttons = Button::OK;    // a sum of Button values
    int defaultButton = 0;       // 0: the first button
    bool systemModal = false;
    std::vector<std::string> labels;   // own button texts; then answers are 1..n
    int thread = 0;              // the logical thread that waits
    int answer = 0;
    bool answered = false;

    // The buttons in the order they are shown, as their answer values.
    std::vector<int> buttonValues() const;
    std::string buttonLabel(int value) const;   // "&Yes", or the own label
    // The text with "|" turned into line breaks.
    std::string lines() const;
    // Called by the back end when the user answers.
    void answerWith(int value);
};

// A box's text with its "|" line breaks made real ones ("\n").
std::string barsAsLines(std::string text);

int MESSAGE(std::string text, std::string caption = {}, Icon icon = Icon::None,
            int buttons = Button::OK, int defaultButton = 0, bool systemModal = false);
// Own button labels: "Yes|No". Returns the number of the button pressed.
int MESSAGE(std::string text, std::string caption, Icon icon, const std::string& labels,
            int defaultButton = 1, bool systemModal = false);
// Shows a prepared request and waits for its answer.
int ask(MessageRequest& request);

// The stop box: text, Abort and Ignore. Abort ends the program through the
// halt handler; Ignore returns.
void STOP(std::string text);
// What Abort in the stop box does with the exit status (1); the default is
// HALT (halt.h).
void setHaltHandler(std::function<void(int status)> handler);

void BEEP();

namespace Cursor {
inline const std::string Arrow;            // the normal cursor
inline const std::string Wait = "@wait";
inline const std::string Cross = "@cross";
inline const std::string Hand = "@hand";
inline const std::string IBeam = "@ibeam";
}  // namespace Cursor
// SETCURSOR(Cursor::Wait); SETCURSOR() restores. A file name ("~hand2.cur")
// names a cursor file.
void SETCURSOR(const std::string& cursor = {});
std::string currentCursor();

}  // namespace platform
