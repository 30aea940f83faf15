#include "ui/window_dressing.h"

#include "platform/windows/event.h"
#include "platform/windows/keycodes.h"
#include "platform/windows/message_hook.h"
#include "platform/windows/threads.h"
#include "platform/windows/window.h"
#include "ui/help_tips.h"
#include "ui/window_styler.h"

#include <map>
#include <mutex>
#include <set>

namespace ui {

using namespace platform;

namespace {

// What a dressed window keeps between events: the sheet's last coloured
// tab, the image showing the selected picture and the control last selected.
struct DressState {
    int sheet = 0;
    long tab = 0, highlightedImage = 0, lastSelected = 0;
};

std::mutex& stateLock()
{
    static std::mutex m;
    return m;
}

std::map<const Window*, DressState>& states()
{
    static std::map<const Window*, DressState> s;
    return s;
}

int firstSheet(const Window& w)
{
    for (int feq : w.order())
        if (const Control* c = w.control(feq); c && c->type() == ControlType::Sheet) return feq;
    return 0;
}

bool stylesOnly(int type) { return type == WindowType::Process || type == WindowType::Report; }

// The procedure and window type of each open window that takes tips
// through tipWindow, by window handle (handles are never reused).
std::map<int, Dressing>& tipProcedures()
{
    static std::map<int, Dressing> p;
    return p;
}

// A help request (F1, or the popup's "What's This?") answered with the
// control's tip, or with the window's own when it named no control (a
// click on the window's background); true when the event was one.
bool takeTipRequest(Window& window, const Dressing& dressing)
{
    const bool help = window.EVENT() == HelpEvent;
    const bool asked = help || (window.EVENT() == Event::AlertKey && KEYCODE() == Key::MouseRight);
    if (TipTakeEvent(window, "", true) > 0) {
        // The answer is the control made positive: the event names it.
        showTip(window, dressing, window.FIELD());
        SETKEYCODE(0);
    } else if (help && window.FIELD() == 0) {
        ShowWindowTip(window, dressing.procedureName, TipFile);
        SETKEYCODE(0);
    }
    return asked;
}

}  // namespace

std::vector<TipEntry> tipsByName(const Window& window,
                                 const std::vector<std::pair<std::string, std::string>>& typeAndName)
{
    std::vector<TipEntry> tips;
    for (const auto& [type, name] : typeAndName)
        if (const int feq = window.FEQ(name)) tips.push_back(TipEntry{feq, type, name});
    return tips;
}

void dressWindow(Window& window, const Dressing& dressing)
{
    const WindowStyler& styler = windowStyler();
    if (!stylesOnly(dressing.windowType)) TipInit(window, dressing.tipSkip, dressing.tipSkip.empty(), 0, false);
    styler.ApplyStyle(window, dressing.windowType);
    if (stylesOnly(dressing.windowType)) return;
    DressState state;
    state.sheet = firstSheet(window);
    if (state.sheet) state.tab = styler.ColorSheetTabs(window, dressing.windowType, state.sheet, state.tab);
    styler.AlignCoolButtons(window);
    std::lock_guard lock(stateLock());
    states()[&window] = state;
}

bool dressEvent(Window& window, const Dressing& dressing)
{
    if (stylesOnly(dressing.windowType)) return false;
    const WindowStyler& styler = windowStyler();
    DressState state;
    {
        std::lock_guard lock(stateLock());
        auto it = states().find(&window);
        if (it == states().end()) return false;
        state = it->second;
    }
    styler.TakeEvent(window, dressing.windowType, state.highlightedImage, state.lastSelected);
    if (window.EVENT() == Event::Sized && window.FIELD() == 0) styler.AlignCoolButtons(window);
    if (window.EVENT() == Event::NewSelection && state.sheet && window.FIELD() == state.sheet)
        state.tab = styler.ColorSheetTabs(window, dressing.windowType, state.sheet, state.tab);
    {
        std::lock_guard lock(stateLock());
        states()[&window] = state;
    }
    return takeTipRequest(window, dressing);
}

namespace {

// The row of the window's tip table for a control: the row naming it. A
// table's rows are known by their names: the numbers a table was written
// with are not always those the window gave its controls.
const TipEntry* tipRow(const Window& window, const Dressing& dressing, int control)
{
    for (const TipEntry& tip : dressing.tips)
        if (window.FEQ(tip.name) == control) return &tip;
    return nullptr;
}

// The tip of a sheet's row of tabs or of a page, asked for on it or on
// something of a page that has no tip of its own; false when the sheet is
// one that answers by its own name. What a page is depends on the window:
// a sheet that shows no tabs only frames the window's fields, so its page
// is the window's background and answers with the window's own tip; a
// browse's tabs are its orders, alike in every browse (the security
// library's browses as the frame's), so its pages share one tip and its
// row of tabs answers as every browse's does; any other page is its tab's,
// asked for by the tab's name or number.
bool showSheetTip(Window& window, const Dressing& dressing, int asked, int control)
{
    const Control& c = *window.control(asked);
    const bool browse = dressing.windowType == WindowType::Browse;
    if (c.type() == ControlType::Sheet) {
        if (!browse) return false;
        ShowTip(window, controlTypeName(ControlType::Sheet), BrowseTabsTipName, dressing.procedureName, TipFile,
                control);
        return true;
    }
    if (const Control* sheet = window.control(c.parent); sheet && sheet->d.wizard) {
        ShowWindowTip(window, dressing.procedureName, TipFile);
        return true;
    }
    const std::string name = browse ? BrowseOrderTipName : !c.d.name.empty() ? c.d.name : "?" + std::to_string(asked);
    ShowTip(window, controlTypeName(ControlType::Tab), name, dressing.procedureName, TipFile, control);
    return true;
}

}  // namespace

void showTip(Window& window, const Dressing& dressing, int control)
{
    // The control asked about answers for itself; only one with neither a
    // row of the table nor a name of its own is answered for by the
    // control around it, up to the page it lies on (showSheetTip), and the
    // sheet (the row of tabs, named alike in many windows) answers for
    // none of it.
    for (int asked = control; const Control* c = window.control(asked); asked = c->parent) {
        if (const TipEntry* tip = tipRow(window, dressing, asked)) {
            ShowTip(window, tip->type, tip->name, dressing.procedureName, TipFile, control);
            return;
        }
        if ((c->type() == ControlType::Tab || c->type() == ControlType::Sheet) &&
            showSheetTip(window, dressing, asked, control))
            return;
        if (!c->d.name.empty()) {
            ShowTip(window, controlTypeName(c->type()), c->d.name, dressing.procedureName, TipFile, control);
            return;
        }
        if (c->parent == 0) break;
    }
    if (const Control* c = window.control(control))
        ShowTip(window, controlTypeName(c->type()), "?" + std::to_string(control), dressing.procedureName, TipFile,
                control);
}

void undressWindow(Window& window, const Dressing& dressing)
{
    if (!stylesOnly(dressing.windowType)) TipKill(window);
    std::lock_guard lock(stateLock());
    states().erase(&window);
}

void tipWindow(Window& window, const std::string& procedure, int windowType)
{
    // Lists keep their own right button (the browses' popup menus).
    std::string lists;
    for (int feq : window.order())
        if (const Control* c = window.control(feq); c && c->type() == ControlType::List)
            lists += (lists.empty() ? "" : "|") + std::to_string(feq);
    TipInit(window, lists, false, 0, false);
    std::set<int> open;
    if (Runtime* rt = Runtime::current())
        for (const Window* w : rt->openWindows()) open.insert(w->handle());
    std::lock_guard lock(stateLock());
    std::erase_if(tipProcedures(), [&](const auto& row) { return !open.count(row.first); });
    tipProcedures()[window.handle()] = Dressing{procedure, windowType, {}};
}

bool tipEvent(Window& window)
{
    Dressing dressing;
    {
        std::lock_guard lock(stateLock());
        const auto it = tipProcedures().find(window.handle());
        if (it == tipProcedures().end()) return false;
        dressing = it->second;
    }
    return takeTipRequest(window, dressing);
}

}  // namespace ui
