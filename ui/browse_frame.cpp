// The browse window frame (see browse_frame.h).
#include "ui/browse_frame.h"

#include "data/file_use.h"
#include "model/bind_fields.h"
#include "model/globals.h"
#include "platform/files/keyed_file.h"
#include "platform/values/errors.h"
#include "platform/windows/message_box.h"
#include "platform/windows/popup.h"
#include "platform/windows/window.h"
#include "ui/access.h"
#include "ui/frame_events.h"

#include <algorithm>
#include <memory>

namespace ui {

using namespace platform;

namespace {

// The value of GLO:Request that makes the browse a picker with a Select button; any other request
// runs it in browse mode.
constexpr int SelectMode = 4;

// Builds one list column per declared column from its width, the fixed "L(2)" justification, its
// heading and its picture. A leading '@' is dropped from the picture because the format adds its
// own. Example: {"Cost Centre", "COS:CC_DESC", "@s25", 120} gives "120L(2)~Cost Centre~@s25@".
std::string listFormat(const std::vector<BrowseColumn>& columns)
{
    std::string f;
    for (const BrowseColumn& c : columns)
        f += std::to_string(c.width) + "L(2)~" + c.heading + "~@" + c.picture.substr(c.picture.starts_with('@') ? 1 : 0) + "@";
    return f;
}

// Holds the declaration by reference, so the declaration must outlive the frame; runBrowse keeps
// the frame alive only for its own call.
class Browse final : public BrowseFrame {
public:
    explicit Browse(const BrowseDeclaration& d) : d_(d) {}

    Window& window() override { return *w_; }
    PageLoader& page() override { return *page_; }
    long rights() const override { return rights_; }
    int request() const override { return localRequest_; }
    void showListTip() override { showTip(*w_, dressing_, list_); }

    void run();

private:
    WindowSpec declare();
    bool secured() const { return d_.secured.secured(); }
    void disableMissing(bool reenable);
    void windowRefresh();
    void sortOrderAndReload();
    void newSelection();
    void popupMenu();
    void keysOnList();
    bool allowedTo(long bit) const { return (rights_ & bit) != 0; }
    void callForm(int request);
    void insertRecord();
    void changeRecord();
    void deleteRecord();
    void commonEnding();

    const BrowseDeclaration& d_;
    std::unique_ptr<Window> w_;
    std::unique_ptr<PageLoader> page_;
    Dressing dressing_;
    // localRequest_ is the request handed to the update form while it runs and goes back to
    // startRequest_ afterwards. localResponse_ starts at 2, the answer of a browse that was not
    // picked from.
    int localRequest_ = 0, startRequest_ = 0, localResponse_ = 2;
    // sortOrder_ is a 1-based index into d_.orders. A lastSortOrder_ of 0 marks the first load,
    // which positions the page differently.
    int sortOrder_ = 0, lastSortOrder_ = 0;
    bool forceRefresh_ = false, initialised_ = false;
    // Stays AllRights for a browse that is not secured; a secured one overwrites it in run and
    // again on each GainFocus.
    long rights_ = AllRights;
    // Control numbers looked up by name once the window is open. The code treats 0 as "no such
    // control" and tests for it before each use.
    int list_ = 0, sheet_ = 0, select_ = 0, insert_ = 0, change_ = 0, delete_ = 0, close_ = 0;
};

WindowSpec Browse::declare()
{
    // The height follows the rows: (rows + 1) list rows, plus the room above the list, plus 34 for
    // the button strip.
    const int W = d_.width, listHeight = (d_.rows + 1) * ListRowHeight, H = d_.listTop + listHeight + 34;
    std::vector<ControlSpec> tabs;
    for (const BrowseOrder& o : d_.orders) tabs.push_back(TAB(o.tab, o.controls));
    std::vector<ControlSpec> controls;
    ControlSpec sheet = SHEET(std::move(tabs)).at(4, 4, W - 8, H - 30).name("?CurrentTab");
    // A single order without a tab text shows no tab at all.
    if (d_.orders.size() == 1 && d_.orders.front().tab.empty()) sheet.wizard();
    controls.push_back(std::move(sheet));
    // The list takes its rows from page_, so run must create the page loader before calling
    // declare().
    controls.push_back(LIST().at(10, d_.listTop, W - 20, listHeight).name("?Browse:1").imm().vscroll()
                           .format(d_.listFormat.empty() ? listFormat(d_.columns) : d_.listFormat)
                           .from(page_->rows()));
    // Buttons are laid out right to left, 42 units apart from W - 4. Close is rightmost, then
    // moreButtons in reverse so they read in declared order, then Delete, Change, Insert and
    // Select. Example: with W = 180, Close sits at x = 134 and the next button at 92.
    int x = W - 4;
    auto button = [&](const std::string& text, const char* name, const std::string& icon = {}) {
        x -= 42;
        ControlSpec b = BUTTON(text).at(x, H - 22, 40, 14).name(name);
        if (!icon.empty()) b.icon(icon);
        return b;
    };
    controls.push_back(button(d_.closeText, "?Close"));
    for (auto b = d_.moreButtons.rbegin(); b != d_.moreButtons.rend(); ++b)
        controls.push_back(button(b->first, b->second.c_str()));
    if (d_.deleteButton && d_.form) controls.push_back(button(d_.deleteText, "?Delete", d_.deleteIcon));
    if (d_.changeButton && d_.form) controls.push_back(button("&Change", "?Change"));
    if (d_.insertButton && d_.form) controls.push_back(button(d_.insertText, d_.insertName, d_.insertIcon));
    if (d_.selectButton) controls.push_back(button(d_.selectText, "?Select"));
    WindowSpec windowSpec = WINDOW(d_.title).at(0, 0, W, H).resize().maxBox().controls(std::move(controls));
    if (d_.mdi) windowSpec.mdi();
    return windowSpec;
}

// For each button on the window, this first re-enables it when reenable asks, then disables it
// again where the right is missing. A right granted since the last check therefore takes effect,
// and a missing one can never stay enabled.
void Browse::disableMissing(bool reenable)
{
    const std::pair<int, long> buttons[] = {{select_, BrowseRight::Select}, {insert_, BrowseRight::Insert},
                                            {change_, BrowseRight::Change}, {delete_, BrowseRight::Delete}};
    for (auto [feq, bit] : buttons) {
        if (!feq) continue;
        const bool disabled = w_->propInt(feq, Prop::Disable) != 0;
        if (reenable && disabled) w_->ENABLE(feq);
        if (!allowedTo(bit) && w_->propInt(feq, Prop::Disable) == 0) w_->DISABLE(feq);
    }
    // Browse mode keeps Select away whatever the rights say.
    if (select_ && startRequest_ != SelectMode) w_->DISABLE(select_);
}

void Browse::run()
{
    // The request is read once and both globals are cleared, so a procedure called later from this
    // browse starts with a clear request and response.
    localRequest_ = startRequest_ = model::GLO_Request;
    localResponse_ = 2;
    forceRefresh_ = false;
    model::GLO_Request = 0;
    model::GLO_Response = 0;

    // A secured window without bit 0 shows the restriction message and answers 2 before any file
    // is used or any window opened.
    if (secured()) {
        rights_ = allowed(d_.secured);
        if (!allowedTo(BrowseRight::Access)) {
            accessMessage("AccessRestricted");
            model::GLO_Response = 2;
            return;
        }
    }
    // A pending right-click would make the first NewSelection open the popup menu (see
    // newSelection), so it is cleared here.
    if (KEYCODE() == Key::MouseRight) SETKEYCODE(0);

    KeyedFile& file = d_.primary();
    std::vector<data::FileUse> uses;
    // The primary file comes first, then the other files. All of them are held in uses until after
    // the window closes at the end of run.
    uses.emplace_back(file);
    for (auto other : d_.otherFiles) uses.emplace_back(other());
    model::bindFileFields(file);

    // The order matters: column fields first, then readAlso. This is the order rowTexts receives
    // the texts in.
    std::vector<std::string> shown;
    for (const BrowseColumn& c : d_.columns) shown.push_back(c.field);
    shown.insert(shown.end(), d_.readAlso.begin(), d_.readAlso.end());
    page_ = std::make_unique<PageLoader>(file, shown);
    if (d_.filter) page_->setFilter(d_.filter);
    if (d_.rowTexts) page_->setRowTexts(d_.rowTexts);

    w_ = std::make_unique<Window>(declare());
    Window& w = *w_;
    w.OPEN();
    list_ = w.FEQ("?Browse:1");
    sheet_ = w.FEQ("?CurrentTab");
    select_ = w.FEQ("?Select");
    insert_ = w.FEQ(d_.insertName);
    change_ = w.FEQ("?Change");
    delete_ = w.FEQ("?Delete");
    close_ = w.FEQ("?Close");
    page_->attach(w, list_, change_, delete_);

    // Browse mode both hides and disables Select, and disableMissing keeps it disabled after that.
    if (startRequest_ != SelectMode && select_) {
        w.HIDE(select_);
        w.DISABLE(select_);
    }
    dressing_ = Dressing{d_.procedureName, WindowType::Browse, d_.tips, std::to_string(list_)};
    dressWindow(w, dressing_);

    // The keys Insert, Delete, Ctrl+Enter and double-click take slots 255 down to 252. The letters
    // take slots 1 to 26 and the digits 27 to 36.
    w.setProp(list_, Prop::Alrt, Key::Insert, 255);
    w.setProp(list_, Prop::Alrt, Key::Delete, 254);
    w.setProp(list_, Prop::Alrt, Key::CtrlEnter, 253);
    w.setProp(list_, Prop::Alrt, Key::MouseLeft2, 252);
    // Typed letters and digits reach the window for the first-letter locator.
    int slot = 1;
    for (int k = Key::LetterA; k <= Key::LetterA + 25; ++k) w.setProp(list_, Prop::Alrt, k, slot++);
    for (int k = Key::Digit0; k <= Key::Digit0 + 9; ++k) w.setProp(list_, Prop::Alrt, k, slot++);
    // Only a secured window alerts Ctrl+F8, the key that opens its access editor.
    if (secured()) w.ALERT(Key::CtrlF8);
    disableMissing(false);

    // Each event goes first to the frame's shared handling, then the rejected-redisplay check,
    // then the browse's own onEvent. Only when none of them claims the event does the frame's own
    // switch run.
    while (w.ACCEPT()) {
        const int event = w.EVENT();
        const int field = w.FIELD();
        if (frameEvent(w, dressing_, d_.secured)) continue;
        if (redisplayRejected(w)) continue;
        if (d_.onEvent && d_.onEvent(*this)) {
            disableMissing(false);
            continue;
        }
        switch (event) {
        case Event::OpenWindow:
            // The first page is loaded only once, whether OpenWindow or GainFocus comes first.
            if (!initialised_) {
                windowRefresh();
                initialised_ = true;
            }
            w.SELECT(list_);
            break;
        case Event::GainFocus:
            if (KEYCODE() == Key::MouseRight) SETKEYCODE(0);
            // Rights are read again each time the window regains focus, so a change made while
            // another window had focus applies here. The refresh is forced so the page reloads.
            if (secured()) rights_ = allowed(d_.secured);
            disableMissing(true);
            forceRefresh_ = true;
            windowRefresh();
            initialised_ = true;
            break;
        case Event::Sized:
            forceRefresh_ = true;
            windowRefresh();
            break;
        default:
            break;
        }
        if (field == list_) {
            switch (event) {
            case Event::NewSelection: newSelection(); break;
            case Event::ScrollUp: case Event::ScrollDown: case Event::PageUp:
            case Event::PageDown: case Event::ScrollTop: case Event::ScrollBottom:
                page_->scroll(event);
                break;
            case Event::AlertKey: keysOnList(); break;
            case Event::ScrollDrag: page_->thumb(); break;
            default: break;
            }
        } else if (field == sheet_ && field) {
            if (event == Event::Accepted || event == Event::NewSelection || event == Event::TabChanging ||
                event == Event::Selected)
                windowRefresh();
        } else if (event == Event::Accepted && field) {
            // Select copies the highlighted record into the buffer and answers 1 before closing.
            if (field == select_ && allowedTo(BrowseRight::Select)) {
                page_->getHighlighted();
                localResponse_ = 1;
                w.POST(Event::CloseWindow);
            } else if (field == insert_ && allowedTo(BrowseRight::Insert)) {
                page_->getHighlighted();
                insertRecord();
            } else if (field == change_ && allowedTo(BrowseRight::Change)) {
                // Change and Delete need a highlighted record; without one the page is only
                // refreshed.
                if (page_->getHighlighted()) changeRecord();
                else page_->refresh(PageLoader::OnQueue);
            } else if (field == delete_ && allowedTo(BrowseRight::Delete)) {
                if (page_->getHighlighted()) deleteRecord();
                else page_->refresh(PageLoader::OnQueue);
            } else if (field == close_) {
                page_->getHighlighted();
                localResponse_ = 2;
                w.POST(Event::CloseWindow);
            }
        }
        // Buttons are checked after every event, so nothing that enables them during the event can
        // outlast a missing right.
        disableMissing(false);
    }

    // Teardown runs in this order: the view, the dressing, the window, then the file uses. A
    // response of 0 is turned into 2.
    page_->closeView();
    undressWindow(w, dressing_);
    w.CLOSE();
    uses.clear();
    model::GLO_Response = localResponse_ ? localResponse_ : 2;
}

void Browse::windowRefresh()
{
    // Nothing is reloaded while the window is accepting all its fields.
    if (w_->acceptAll()) return;
    sortOrderAndReload();
    // The scroll bar runs 0 to 100: past the last step (101) is its end.
    w_->setProp(list_, Prop::VScrollPos, std::min(page_->thumbPosition(), 100));
    w_->DISPLAY();
    forceRefresh_ = false;
}

void Browse::sortOrderAndReload()
{
    lastSortOrder_ = sortOrder_;
    // With one order, or none chosen on the sheet (CHOICE 0), order 1 is used.
    sortOrder_ = d_.orders.size() <= 1 ? 1 : std::max(1, w_->CHOICE(sheet_));
    // If the order is unchanged and no refresh is forced, the page stays and only the highlighted
    // record is copied.
    if (sortOrder_ == lastSortOrder_ && !forceRefresh_) {
        page_->copyHighlighted();
        return;
    }
    // Index sortOrder_ - 1 requires the browse to declare at least one order.
    const BrowseOrder& o = d_.orders[static_cast<std::size_t>(sortOrder_ - 1)];
    KeyedFile& file = d_.primary();
    page_->getHighlighted();
    page_->setOrder(PageOrder{file.KEY(o.key), o.keyField, o.locator, o.steps, o.stepFlags});
    page_->reset();
    // On the first load, a picker locates the record already in the buffer while browse mode
    // starts at the top. A later change of order relocates on the highlighted record.
    if (lastSortOrder_ == 0) {
        if (startRequest_ == SelectMode) {
            page_->locate(PageLoader::OnValue);
        } else {
            page_->emptyPage();
            page_->refresh(PageLoader::OnTop);
        }
    } else {
        page_->locate(PageLoader::OnValue);
    }
    page_->copyHighlighted();
    page_->buildSteps();
}

void Browse::newSelection()
{
    page_->clearNewSelectionPosted();
    // A right-click opens the popup menu instead of moving the selection.
    if (KEYCODE() == Key::MouseRight) {
        popupMenu();
        return;
    }
    page_->selectionSync();
    windowRefresh();
}

void Browse::popupMenu()
{
    // A leading "~" greys out an item.
    const bool rows = page_->count() > 0;
    // An item is offered as its button is: never where the user lacks the
    // button's right (the button is disabled then), nor on an empty page
    // for the items that work on a record.
    const auto offered = [this](const char* text, int button, bool usable) {
        const bool on = usable && button && w_->enabled(button);
        return (on ? std::string() : std::string("~")) + text;
    };
    std::vector<int> buttons;
    std::string text;
    if (d_.form && d_.popupEditItems) {
        text = offered("&Add", insert_, true) + "|" + offered("&Change", change_, rows) + "|" +
               offered("&Remove", delete_, rows) + "|-|";
        buttons = {insert_, change_, delete_};
    }
    text += offered("&Select", select_, startRequest_ == SelectMode && rows);
    buttons.push_back(select_);
    text += "|-|&What's This?";
    // Items are counted without separators. With edit items, 1 to 3 are Add, Change and Remove, 4
    // is Select and 5 is What's This?; without them, 1 is Select and 2 is What's This?.
    const int item = POPUP(text);
    if (item >= 1 && item <= static_cast<int>(buttons.size())) {
        // An item whose button is not on the window posts nothing.
        if (buttons[static_cast<std::size_t>(item - 1)]) w_->POST(Event::Accepted, buttons[static_cast<std::size_t>(item - 1)]);
    } else if (item == static_cast<int>(buttons.size()) + 1) {
        showTip(*w_, dressing_, list_);
    }
}

void Browse::keysOnList()
{
    const int key = KEYCODE();
    const auto post = [&](int feq) {
        if (feq) w_->POST(Event::Accepted, feq);
    };
    // A double-click picks in select mode and changes the record in browse mode. Only Insert works
    // on an empty page.
    if (page_->count() > 0) {
        if (key == Key::MouseLeft2) {
            if (startRequest_ == SelectMode) {
                post(select_);
            } else {
                page_->copyHighlighted();
                post(change_);
            }
        } else if (key == Key::Insert) {
            post(insert_);
        } else if (key == Key::Delete) {
            post(delete_);
        } else if (key == Key::CtrlEnter) {
            post(change_);
        }
    } else if (key == Key::Insert) {
        post(insert_);
    }
    const char typed = KEYCHAR();
    const int base = keyBase(key);
    // A key counts as a character only when its code equals its keyBase and falls in A to Z or 0
    // to 9. KEYCHAR is used when it gives a character; otherwise the base code is used.
    const bool character = key == base && ((base >= Key::LetterA && base <= Key::LetterA + 25) ||
                                           (base >= Key::Digit0 && base <= Key::Digit0 + 9));
    if (character && page_->order().locator) page_->firstLetter(typed ? typed : static_cast<char>(base));
    // NewSelection is posted for every alert key, so the page resyncs with the list.
    w_->POST(Event::NewSelection, list_);
}

void Browse::callForm(int request)
{
    // The request code is 1 for insert, 2 for change and 3 for delete. The view is closed while
    // the form runs and the page is reset afterwards.
    localRequest_ = request;
    page_->closeView();
    model::GLO_Request = localRequest_;
    d_.form();
    localResponse_ = model::GLO_Response;
    page_->reset();
}

void Browse::insertRecord()
{
    KeyedFile& file = d_.primary();
    file.clearCurrentRecord();
    file.CLEAR();
    // primeInsert runs after the clear, so the defaults it sets survive into the form.
    if (d_.primeInsert) d_.primeInsert();
    callForm(1);
    // An answer of 1 relocates the list on the edited record; any other answer just refreshes the
    // page.
    if (localResponse_ == 1) page_->locate(PageLoader::OnEdit);
    else page_->refresh(PageLoader::OnQueue);
    commonEnding();
}

void Browse::changeRecord()
{
    callForm(2);
    if (localResponse_ == 1) page_->locate(PageLoader::OnEdit);
    else page_->refresh(PageLoader::OnQueue);
    commonEnding();
}

void Browse::deleteRecord()
{
    callForm(3);
    // The row is removed only when the form answers 1; the page refreshes either way.
    if (localResponse_ == 1) page_->removeHighlighted();
    page_->refresh(PageLoader::OnQueue);
    commonEnding();
}

void Browse::commonEnding()
{
    page_->buildSteps();
    w_->POST(Event::NewSelection, list_);
    w_->SELECT(list_);
    // The request and response are restored, so a form's answer of 1 does not become this browse's
    // answer at close.
    localRequest_ = startRequest_;
    localResponse_ = 2;
    windowRefresh();
}

}  // namespace

// The frame lives only for this call, and so does its reference to the declaration.
void runBrowse(const BrowseDeclaration& declaration)
{
    Browse browse(declaration);
    browse.run();
}

}  // namespace ui
