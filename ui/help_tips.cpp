/*
 * Keeps one process-wide record of tip settings, the control last asked about, the last request
 * and the tip window's procedure, read and written only under its mutex. TipInit alerts the right
 * button on a window's controls and hooks help messages. TipTakeEvent turns a help event or the
 * right-click popup into a positive control number and remembers that control. ShowTip or
 * ShowWindowTip then builds a request from the keys and a rectangle in points, stores it, and
 * hands a copy to the installed procedure only after the lock is released.
 */
#include "ui/help_tips.h"

#include "platform/values/text.h"
#include "platform/windows/display.h"
#include "platform/windows/event.h"
#include "platform/windows/keycodes.h"
#include "platform/windows/message_hook.h"
#include "platform/windows/popup.h"
#include "platform/windows/threads.h"
#include "platform/windows/units.h"
#include "platform/windows/window.h"

#include <algorithm>
#include <mutex>

namespace ui {

using namespace platform;

namespace {

struct TipState {
    std::mutex lock;
    std::string menuText;
    std::uint8_t editMode = 0;
    // The control TipTakeEvent last named, with its sign kept; a ShowTip call with control 0
    // measures it and then clears it.
    long lastTipControl = 0;
    TipRequest request;
    std::function<void(const TipRequest&)> window;
};

TipState& state()
{
    // A function-local static, built on the first call; the language makes that construction
    // happen once even when several threads call at the same time.
    static TipState s;
    return s;
}

int pointsX(int dlu) { return pointsFromDluX(dlu); }
int pointsY(int dlu) { return pointsFromDluY(dlu); }


// Makes a right click on the control arrive as an AlertKey event, which TipTakeEvent answers with
// the popup.
void alertRight(Window& w, int feq) { w.setProp(feq, Prop::Alrt, Key::MouseRight, TipAlertSlot); }

// The request's keys, from the previous request (whose rectangle a request
// that measures nothing keeps). Called under the lock.
TipRequest keyedRequest(std::string_view type, std::string_view name, std::string_view procedure,
                        std::string_view file)
{
    // Starts from the stored request, so when the caller measures nothing, the previous rectangle
    // is kept; the caller must already hold the lock.
    TipRequest request = state().request;
    // A file name that is blank after CLIP falls back to DefaultTipFile; any other name is cut to
    // 255 characters, as the other keys are cut to 50, 50 and 20.
    request.file = CLIP(std::string(file)).empty() ? DefaultTipFile : std::string(file.substr(0, 255));
    request.procedure = std::string(procedure.substr(0, 50));
    request.control = std::string(name.substr(0, 50));
    request.type = std::string(type.substr(0, 20));
    return request;
}

void measure(TipRequest& request, const Rect& r)
{
    request.x = pointsX(r.x);
    request.y = pointsY(r.y);
    request.width = pointsX(r.width);
    request.height = pointsY(r.height);
}

// Starts the tip window, as recorded with the request under the lock, on
// a thread of its own (on the caller's for "IDE" or when no thread starts).
int startTip(TipRequest request, const std::function<void(const TipRequest&)>& window)
{
    // With no procedure installed, ShowTip only records the request and 0 is returned.
    if (!window) return 0;
    Runtime* rt = Runtime::current();
    request.callerThread = THREAD();
    // The thread gets its own copy marked ownThread; the caller's copy stays false for the case
    // where it runs inline.
    TipRequest own = request;
    own.ownThread = true;
    // The lambda holds the procedure and the request by value, so both outlive this call; a result
    // of 0 (an "IDE" request, no runtime, or no thread started) runs the window on the caller's
    // thread.
    const int thread = request.type != "IDE" && rt ? rt->START([window, own] { window(own); }) : 0;
    if (thread == 0) window(request);
    return thread;
}

}  // namespace

void TipSetMenuText(std::string_view text)
{
    std::lock_guard guard(state().lock);
    state().menuText = std::string(text.substr(0, 100));
}

void TipSetEditMode(std::uint8_t mode)
{
    std::lock_guard guard(state().lock);
    state().editMode = mode;
}

std::uint8_t tipEditMode()
{
    std::lock_guard guard(state().lock);
    return state().editMode;
}

void TipStartUp(std::uint8_t) {}

void TipInit(Window& w, std::string_view skipList, bool noSkip, long options, bool noOptions)
{
    // The list is wrapped in bars so a control matches only as "|n|": "3|" becomes "|3||", which
    // matches control 3 but not 13; noSkip leaves "|", which matches nothing.
    const std::string skip = noSkip ? "|" : "|" + std::string(skipList) + "|";
    if (noOptions) options = 0;
    // The loop runs over a copy of the window's order; tab controls get no alert.
    for (int feq : std::vector<int>(w.order())) {
        const Control* c = w.control(feq);
        if (!c || c->type() == ControlType::Tab) continue;
        if (skip.find("|" + std::to_string(feq) + "|") != std::string::npos) continue;
        alertRight(w, feq);
    }
    // Option bit 2 also covers the negative control numbers -1 to -20 that exist on the window.
    if (options & 2)
        for (int feq = -1; feq >= -20; --feq)
            if (w.control(feq)) alertRight(w, feq);
    {
        std::lock_guard guard(state().lock);
        // The default text is set only when none was set, so a TipSetMenuText call before TipInit
        // wins.
        if (CLIP(state().menuText).empty()) state().menuText = "What's This";
    }
    if (!(options & 1)) {
        HookHelpOnly();
        HookWindow(w, Msg::Help, false, Msg::Help, false, false, 5);
    }
}

long TipTakeEvent(Window& w, std::string_view menuText, bool useLibraryText)
{
    if (w.EVENT() == HelpEvent) {
        // The control was taken when the request arrived.
        const int control = w.FIELD();
        // A request naming no control, or one the window lacks, yields 0, which means no tip.
        if (control == 0 || !w.control(control)) return 0;
        std::lock_guard guard(state().lock);
        state().lastTipControl = control;
        return control < 0 ? -control : control;
    }
    if (w.EVENT() == Event::AlertKey && KEYCODE() == Key::MouseRight) {
        std::string text;
        {
            std::lock_guard guard(state().lock);
            // The popup shows either the text set for the library or the caller's own.
            text = useLibraryText ? state().menuText : std::string(menuText);
        }
        const int choice = POPUP(text);
        // Clears the key code so the right click is not handled again after the popup closes.
        SETKEYCODE(0);
        if (choice == 1) {
            // Made positive like a help request's: a toolbar's or a menu's
            // control has a negative number, and a negative answer would
            // read as a popup entry; the caller takes the control from
            // the event.
            const int control = w.FIELD();
            std::lock_guard guard(state().lock);
            state().lastTipControl = control;
            return control < 0 ? -control : control;
        }
        // Any other choice comes back negated, e.g. entry 3 gives -3; a dismissed popup returns 0,
        // which gives 0.
        return -choice;
    }
    return 0;
}

void TipKill(Window& w) { HookWindow(w, 0, true, 0, true, true, 0); }

int ShowTip(Window& w, std::string_view type, std::string_view name, std::string_view procedure,
            std::string_view file, int control)
{
    TipRequest request;
    std::function<void(const TipRequest&)> window;
    {
        std::lock_guard guard(state().lock);
        TipState& s = state();
        request = keyedRequest(type, name, procedure, file);
        // Where the control is on the screen now, wherever its window was moved.
        auto measureControl = [&](int feq) {
            if (w.control(feq)) measure(request, screenRect(w, feq));
        };
        // Control 0 reuses the control TipTakeEvent remembered, measured only if it still exists;
        // otherwise the previous request's rectangle stays.
        if (control == 0) {
            if (s.lastTipControl != 0) measureControl(static_cast<int>(s.lastTipControl));
            s.lastTipControl = 0;
        } else if (w.inToolbar(control) && w.control(control)) {
            // Above the client area: y counts up from the lowest control.
            int bottom = 0;
            for (int feq : w.order())
                if (const Control* c = w.control(feq)) bottom = std::max(bottom, c->d.at.y + c->d.at.height);
            const Control* c = w.control(control);
            measure(request, Rect{c->d.at.x, c->d.at.y - bottom, c->d.at.width, c->d.at.height});
        } else {
            measureControl(control);
            s.lastTipControl = 0;
        }
        // Stored before the lock is released, so lastTipRequest and the tip window see this
        // request.
        s.request = request;
        // Only a copy of the procedure is taken under the lock; it runs after release, so a tip
        // window calling lastTipRequest does not block on this non-recursive mutex.
        window = s.window;
    }
    return startTip(request, window);
}

int ShowWindowTip(Window& w, std::string_view procedure, std::string_view file)
{
    TipRequest request;
    std::function<void(const TipRequest&)> window;
    {
        std::lock_guard guard(state().lock);
        request = keyedRequest(WindowTipType, WindowTipName, procedure, file);
        // The window's own tip is measured as its client area on the screen.
        measure(request, clientScreenRect(w));
        state().lastTipControl = 0;
        state().request = request;
        window = state().window;
    }
    return startTip(request, window);
}

TipRequest lastTipRequest()
{
    std::lock_guard guard(state().lock);
    return state().request;
}

void setTipWindow(std::function<void(const TipRequest&)> window)
{
    std::lock_guard guard(state().lock);
    state().window = std::move(window);
}

}  // namespace ui
