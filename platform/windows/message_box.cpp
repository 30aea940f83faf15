// Message boxes and the stop box, waiting for the answer on the asking thread.
#include "platform/windows/message_box.h"

#include "platform/windows/display.h"
#include "platform/windows/modal_request.h"
#include "platform/system/halt.h"
#include "platform/windows/threads.h"
#include "platform/windows/window.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

namespace platform {

namespace {
// This order is the order the buttons are shown in; each value is one bit of a button sum.
constexpr std::array<std::pair<int, const char*>, 8> kButtons{{
    {Button::OK, "&OK"}, {Button::Yes, "&Yes"}, {Button::No, "&No"}, {Button::Abort, "&Abort"},
    {Button::Retry, "&Retry"}, {Button::Ignore, "&Ignore"}, {Button::Cancel, "&Cancel"}, {Button::Help, "&Help"},
}};

// A function-local static, so it exists on first use; it calls HALT until setHaltHandler replaces
// it.
std::function<void(int)>& haltHandler()
{
    static std::function<void(int)> handler = [](int status) { HALT(status); };
    return handler;
}

std::string g_cursor;

// Always yields at least one part: "Yes|No" gives {"Yes","No"}, "" gives one empty label and
// "a||b" keeps an empty middle one.
std::vector<std::string> splitBar(const std::string& s)
{
    std::vector<std::string> out(1);
    for (char c : s) {
        if (c == '|') out.emplace_back();
        else out.back() += c;
    }
    return out;
}
}  // namespace

// With own labels the values are just 1..n. Otherwise the buttons present in the sum come out in
// table order, so Yes+No (6) gives {2, 4}, and a sum with no known bit gives OK alone.
std::vector<int> MessageRequest::buttonValues() const
{
    std::vector<int> out;
    if (!labels.empty()) {
        for (std::size_t i = 0; i < labels.size(); ++i) out.push_back(static_cast<int>(i) + 1);
        return out;
    }
    for (auto& [v, l] : kButtons)
        if (buttons & v) out.push_back(v);
    if (out.empty()) out.push_back(Button::OK);
    return out;
}

std::string MessageRequest::buttonLabel(int value) const
{
    if (!labels.empty()) {
        // A value outside 1..n, or one matching no table entry, has no label and gives an empty
        // string.
        if (value >= 1 && value <= static_cast<int>(labels.size())) return labels[static_cast<std::size_t>(value - 1)];
        return {};
    }
    for (auto& [v, l] : kButtons)
        if (v == value) return l;
    return {};
}

std::string barsAsLines(std::string text)
{
    std::replace(text.begin(), text.end(), '|', '\n');
    return text;
}

std::string MessageRequest::lines() const { return barsAsLines(text); }

void MessageRequest::answerWith(int value)
{
    // The answer is stored before answered is set, and the display is woken so the waiting thread
    // tests its condition again.
    answer = value;
    answered = true;
    if (Runtime* rt = Runtime::current()) rt->display().wake();
}

int ask(MessageRequest& request)
{
    Runtime* rt = Runtime::current();
    if (!rt) throw std::logic_error("MESSAGE without a Runtime");
    auto values = request.buttonValues();
    // A default of 0 becomes the first button shown, for example Yes for Yes+No.
    if (request.defaultButton == 0) request.defaultButton = values.front();
    waitForAnswer(*rt, request, &Display::showMessage, &Display::hideMessage);
    return request.answer;
}

int MESSAGE(std::string text, std::string caption, Icon icon, int buttons, int defaultButton, bool systemModal)
{
    MessageRequest m;
    m.text = std::move(text);
    m.caption = std::move(caption);
    m.icon = icon;
    m.buttons = buttons;
    m.defaultButton = defaultButton;
    m.systemModal = systemModal;
    return ask(m);
}

int MESSAGE(std::string text, std::string caption, Icon icon, const std::string& labels, int defaultButton,
            bool systemModal)
{
    MessageRequest m;
    m.text = std::move(text);
    m.caption = std::move(caption);
    m.icon = icon;
    m.labels = splitBar(labels);
    m.defaultButton = defaultButton;
    m.systemModal = systemModal;
    return ask(m);
}

void STOP(std::string text)
{
    MessageRequest m;
    m.text = std::move(text);
    m.caption = "Stop";
    m.icon = Icon::Hand;
    // The sum shows Abort first, then Ignore, and Ignore is the default.
    m.buttons = Button::Abort + Button::Ignore;
    m.defaultButton = Button::Ignore;
    // Abort ends the program after an error: a failure status for the caller.
    if (ask(m) == Button::Abort) haltHandler()(1);
}

void setHaltHandler(std::function<void(int)> handler) { haltHandler() = std::move(handler); }

void BEEP()
{
    if (Runtime* rt = Runtime::current()) rt->display().beep();
}

void SETCURSOR(const std::string& cursor)
{
    // The name is stored even without a Runtime, so currentCursor() reports it when no display was
    // told.
    g_cursor = cursor;
    if (Runtime* rt = Runtime::current()) rt->display().cursorChanged(cursor);
}

std::string currentCursor() { return g_cursor; }

}  // namespace platform
