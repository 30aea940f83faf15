// The tip window (see tip_window.h).
#include "ui/tip_window.h"

#include "model/globals.h"
#include "platform/system/command.h"
#include "platform/system/run.h"
#include "platform/values/errors.h"
#include "platform/values/logical_thread.h"
#include "platform/values/text.h"
#include "platform/windows/rejected.h"
#include "platform/windows/threads.h"
#include "platform/windows/display.h"
#include "platform/windows/event.h"
#include "platform/windows/keycodes.h"
#include "platform/windows/message_box.h"
#include "platform/windows/popup.h"
#include "platform/windows/units.h"
#include "platform/windows/window.h"
#include "ui/access.h"
#include "ui/links.h"
#include "ui/tip_programs.h"
#include "ui/tip_text.h"
#include "ui/unsaved_changes.h"
#include "ui/window_styler.h"

#include <algorithm>
#include <optional>

namespace ui {

using namespace platform;

namespace {

// Controls of the window.
constexpr int ViewArea = 1, PreviousText = 2, NextText = 3, Previous = 4, Next = 5, Sheet = 6, ViewTab = 7,
              EditTab = 8, TipText = 9, ProcedureEntry = 11, ControlEntry = 13, TypeEntry = 15, Ok = 16,
              Cancel = 17, SelectionArea = 200, Background = 201, FirstCreated = 300;
// Posted to the window's own queue so rendering runs from the event loop, after the window is open
// and placed.
constexpr int RenderEvent = Event::User;
// Underlined is added to weight 400 to give the font style of link prompts.
constexpr int LinkColor = 0xFF0000, Underlined = 0x2000;
const char* const HandCursor = "~hand.cur";
// Alt+E starts editing, Alt+C starts formatting, and Alt+H, which F1 is aliased to in run, opens
// help.
const int AltE = Key::Alt | (Key::LetterA + 'E' - 'A');
const int AltC = Key::Alt | (Key::LetterA + 'C' - 'A');
const int AltH = Key::Alt | (Key::LetterA + 'H' - 'A');

// The view keeps its geometry in points and converts it to dialog units only when it sets window
// properties.
int dx(int points) { return dluFromPointsX(points); }
int dy(int points) { return dluFromPointsY(points); }

// Drops CR and splits on LF. A last line without an LF is kept only when it is not empty, so
// "a\r\n\r\nb\n" gives "a", "", "b".
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    for (const char c : text) {
        if (c == '\r') continue;
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// Two keys match when all three fields are equal after trimming with CLIP and upper-casing.
bool sameKeys(const TipKeys& a, const TipKeys& b)
{
    return UPPER(CLIP(a.procedure)) == UPPER(CLIP(b.procedure)) && UPPER(CLIP(a.control)) == UPPER(CLIP(b.control)) &&
           UPPER(CLIP(a.type)) == UPPER(CLIP(b.type));
}

// Only spaces are removed: "Save File" becomes "SaveFile".
std::string withoutBlanks(std::string s)
{
    std::erase(s, ' ');
    return s;
}

// Holds one tip window for its whole life. run creates the Window on its own stack, and every
// other method uses it through w_.
class TipView {
public:
    TipView(const TipRequest& request, KeyedFile& file) : request_(request), file_(file) {}

    void run();

private:
    WindowSpec declaration();
    void place();
    void setWidth();
    void render();
    void loadSettings();
    void reattachSettings();
    void saveSettings();
    void layout();
    void clearControls();
    void destroyCreated();
    void showNavigation();
    void go(const TipKeys& keys);
    void startEditing();
    void endEditing();
    void saveEdit();
    void startFormatting();
    void leaveFormatting();
    void selectAt(int x, int y);
    void formattingMenu();
    void click(int feq);
    void openWebLink(const std::string& text);
    void followTipLink(const TipPiece& link);
    void pressButton(const TipPiece& button);
    const TipPiece* pieceOf(int feq) const;

    const TipRequest& request_;
    KeyedFile& file_;
    // Valid only while run is executing; null before and after.
    Window* w_ = nullptr;
    Tip tip_;
    TipKeys keys_;
    std::vector<TipPiece> pieces_;
    TipSettings settings_;
    std::vector<TipKeys> history_;
    // -1 until a tip link or Previous first fills history_; otherwise it is the index in history_
    // of the tip shown.
    int position_ = -1;
    int width_ = TipDefaultWidth, height_ = 0;   // points
    int x_ = 0, y_ = 0;                          // points on the screen
    bool rendered_ = false, editing_ = false, formatting_ = false, helpCall_ = false;
    // 0 means nothing is selected; otherwise it is the field number of the selected created
    // control.
    int selected_ = 0;                           // created control chosen in formatting
    std::string helpPage_;                       // asked for by a button: opened on closing
    // What the edit tab shows, and what it showed when the editing began.
    std::string editText_, editProcedure_, editControl_, editType_;
    // Set only while editing; the unsaved-change check in run asks it whether the edit fields
    // changed.
    std::optional<ShownFields> editOpened_;
};

// Every control is sized from width_ as it is when run declares the window; place later moves and
// resizes them to the tip. The "<<" and ">>" strings share their spot with the click regions above
// them, and the sheet stays hidden until editing.
WindowSpec TipView::declaration()
{
    // Declared at its smallest: it grows to what it shows.
    const int w = dx(width_), h = dy(tipUnits(20));
    return WINDOW("").at(1, 1, w, h).noFrame().color(TipColor).controls({
        BOX().at(0, 0, w, h).color(TipColor).number(ViewArea),
        STRING("<<").at(w - 24, 1, 10, 8).hide().number(PreviousText).font("", 0, LinkColor),
        STRING(">>").at(w - 12, 1, 10, 8).hide().number(NextText).font("", 0, LinkColor),
        REGION().at(w - 24, 1, 10, 8).hide().number(Previous).cursor(HandCursor).tip("Click here to go to the previous Tip."),
        REGION().at(w - 12, 1, 10, 8).hide().number(Next).cursor(HandCursor).tip("Click here to go to the next Tip."),
        SHEET({TAB("Tip Window", {}).number(ViewTab),
               TAB("Edit Window",
                   {TEXT().at(4, 18, w - dx(tipUnits(15)), 110).vscroll().use(USE(editText_)).number(TipText).name("?OXT:HelpTip"),
                    PROMPT("&Procedure Name:").at(4, 134, 64, 10).number(10),
                    ENTRY("@s50").at(70, 134, w - 78, 10).use(USE(editProcedure_)).number(ProcedureEntry).name("?OXT:ProcedureName"),
                    PROMPT("&Control Name:").at(4, 148, 64, 10).number(12),
                    ENTRY("@s50").at(70, 148, w - 78, 10).use(USE(editControl_)).number(ControlEntry).name("?OXT:ControlName"),
                    PROMPT("Control &Type:").at(4, 162, 64, 10).number(14),
                    ENTRY("@s20").at(70, 162, 60, 10).use(USE(editType_)).number(TypeEntry).name("?OXT:ControlType"),
                    BUTTON("&Ok").at(w - 100, 180, 44, 14).number(Ok).name("?Ok"),
                    BUTTON("&Cancel").at(w - 52, 180, 44, 14).number(Cancel).name("?Cancel")})
                   .number(EditTab)})
            .at(0, 0, w, h).hide().color(TipColor).number(Sheet).name("?Sheet"),
    });
}

}  // namespace

TipPlacement placeTipWindow(const TipRequest& r, int x, int y, int width, int height, bool caption, TipScreen screen)
{
    // The window is never narrower than TipDefaultWidth.
    TipPlacement p{x, y, std::max(width, TipDefaultWidth)};
    // Above the control when it fits there, else level with its top (a
    // toolbar's control, measured above the client area, keeps its y);
    // never below the screen's foot.
    if (y + height < r.y || height + tipUnits(10) < r.y)
        p.y = r.y - height - (caption ? 12 : 2);
    else
        p.y = r.y < 0 ? r.y : std::max(tipUnits(2), std::min(r.y, screen.height - height));
    // Left of the control when it fits there, else right of it when that
    // fits on the screen, else at the control's own left, on the screen:
    // beside what the tip is about, never away at the screen's edge.
    if (x + p.width < r.x || p.width < r.x)
        p.x = r.x - p.width - 2;
    else if (r.x + r.width + 2 + p.width <= screen.width)
        p.x = r.x + r.width + 2;
    else
        p.x = std::max(2, std::min(r.x, screen.width - p.width));
    // Worked example for x: with r.x 50, r.width 30, p.width 120 and x 0, neither left test
    // passes. Since 50+30+2+120 = 202 fits a 800-wide screen, p.x is 82.
    return p;
}

namespace {

void TipView::place()
{
    Window& w = *w_;
    TipScreen screen;
    // Screen pixels are converted to points at 72 per 96, so 1920 pixels become 1440 points;
    // without a runtime the default TipScreen is used.
    if (Runtime* rt = Runtime::current())
        screen = {rt->display().screenWidth() * 72 / 96, rt->display().screenHeight() * 72 / 96};
    const TipPlacement p =
        placeTipWindow(request_, x_, y_, width_, height_, !CLIP(w.prop(0, Prop::Text)).empty(), screen);
    x_ = p.x;
    y_ = p.y;
    width_ = p.width;
    w.setProp(0, Prop::Xpos, std::max(1, dx(x_)));
    w.setProp(0, Prop::Ypos, std::max(1, dy(y_)));
    w.setProp(0, Prop::Width, dx(width_));
    w.setProp(0, Prop::Height, dy(height_));
    w.setProp(0, Prop::MinWidth, dx(TipDefaultWidth));
    // The view area is inset by one tip unit, while the sheet reaches two units past every edge.
    w.setProp(ViewArea, Prop::Xpos, dx(tipUnits(1)));
    w.setProp(ViewArea, Prop::Ypos, dy(tipUnits(1)));
    w.setProp(ViewArea, Prop::Width, dx(width_ - tipUnits(1)));
    w.setProp(ViewArea, Prop::Height, dy(height_ - tipUnits(1)));
    w.setProp(Sheet, Prop::Xpos, -dx(tipUnits(2)));
    w.setProp(Sheet, Prop::Ypos, -dy(tipUnits(2)));
    w.setProp(Sheet, Prop::Width, dx(width_ + tipUnits(4)));
    w.setProp(Sheet, Prop::Height, dy(height_ + tipUnits(4)));
    // The navigation strings and their regions stay 24 and 12 dialog units in from the right edge
    // at any width.
    w.setProp(PreviousText, Prop::Xpos, dx(width_) - 24);
    w.setProp(Previous, Prop::Xpos, dx(width_) - 24);
    w.setProp(NextText, Prop::Xpos, dx(width_) - 12);
    w.setProp(Next, Prop::Xpos, dx(width_) - 12);
}

void TipView::setWidth()
{
    // The width comes from the tip's record, and the edit text box follows it, keeping a margin of
    // tipUnits(15).
    width_ = tip_.width;
    w_->setProp(TipText, Prop::Width, dx(width_ - tipUnits(15)));
}

const TipPiece* TipView::pieceOf(int feq) const
{
    // Created controls are numbered FirstCreated plus the piece's index, so field 303 maps to
    // pieces_[3]. The mapping holds only while pieces_ matches the controls layout created.
    const int index = feq - FirstCreated;
    if (index < 0 || index >= static_cast<int>(pieces_.size())) return nullptr;
    const TipPiece* p = &pieces_[static_cast<std::size_t>(index)];
    // An area stands for the link before it.
    if (p->type == "REGION" && index > 0) p = &pieces_[static_cast<std::size_t>(index - 1)];
    return p;
}

void TipView::render()
{
    // A tip is laid out once; go, endEditing and leaveFormatting clear rendered_ to force a new
    // layout.
    if (rendered_) return;
    const ParsedTip parsed = parseTipText(linesOf(tip_.text));
    for (const int line : parsed.faultyLines)
        MESSAGE("Control not completed|Line:" + std::to_string(line), "oxTipa - Control Formatting");
    pieces_ = parsed.pieces;
    if (!pieces_.empty()) {
        loadSettings();
        layout();
        // Each setting's text is refreshed to the first 80 characters of its piece, which is what
        // reattachSettings matches on after the next edit.
        for (TipSetting& s : settings_)
            for (const TipPiece& p : pieces_)
                if (p.name == s.control) s.text = p.text.substr(0, 80);
        rendered_ = true;
    } else {
        // With no pieces, the window keeps a fixed small height, and rendered_ stays false so a
        // later RenderEvent tries again.
        height_ = tipUnits(20);
        place();
    }
    showNavigation();
    w_->DISPLAY();
}

void TipView::loadSettings()
{
    // settings_ is still filled only when render follows endEditing, which clears the pieces but
    // not the settings. They are matched to the new pieces and written back first, so the read
    // below returns the reattached set.
    if (!settings_.empty()) {
        reattachSettings();
        saveSettings();
    }
    settings_ = readTipSettings(tip_.settings);
}

// Settings follow their control's text when the text was edited and the
// pieces numbered anew; a setting whose control and text are both gone goes.
void TipView::reattachSettings()
{
    // Finds a piece by its exact name.
    auto find = [&](const std::string& name) -> const TipPiece* {
        for (const TipPiece& p : pieces_)
            if (p.name == name) return &p;
        return nullptr;
    };
    TipSettings kept;
    for (TipSetting s : settings_) {
        const TipPiece* p = find(s.control);
        // The name check compares text in upper case, but the search for the moved text is
        // case-sensitive. Example: a setting on "S  2" for "Hello" moves to "S  3" when "Hello" is
        // now there.
        if (!p || UPPER(p->text.substr(0, 80)) != UPPER(s.text)) {
            const auto same = std::find_if(pieces_.begin(), pieces_.end(),
                                           [&](const TipPiece& q) { return q.text.substr(0, 80) == s.text; });
            if (same != pieces_.end()) s.control = same->name;
            else if (!p) continue;
        }
        putTipSetting(kept, s.control, s.prop, s.setting, s.text);
    }
    settings_ = std::move(kept);
}

void TipView::saveSettings()
{
    // The settings are always stored in the tip record, but written to the file only when the tip
    // was found there.
    tip_.settings = writeTipSettings(settings_);
    if (tip_.found) saveTipSettings(file_, tip_);
}

void TipView::layout()
{
    Window& w = *w_;
    // x starts at the left margin of tipUnits(11) and y at the top margin; feq numbers the created
    // controls in piece order.
    int x = tipUnits(11), y = tipUnits(5), feq = FirstCreated, lastLine = 0;
    bool ruled = false;
    const int wd = width_;
    auto create = [&](ControlType type, int px, int py, int pw, int ph) {
        w.CREATE(feq, type);
        w.setProp(feq, Prop::Xpos, dx(px));
        w.setProp(feq, Prop::Ypos, dy(py));
        w.setProp(feq, Prop::Width, dx(pw));
        w.setProp(feq, Prop::Height, dy(ph));
        return feq;
    };
    // The background: a click on it closes the tip (below every created control).
    w.CREATE(Background, ControlType::Region);
    for (const TipPiece& p : pieces_) {
        // Each new source line starts a row tipUnits(9) lower, except right after a rule, which
        // has already moved y down.
        if (feq > FirstCreated && p.line != lastLine && !ruled) {
            y += tipUnits(9);
            x = tipUnits(11);
        }
        ruled = false;
        lastLine = p.line;
        if (p.type == "String") {
            create(ControlType::String, x, y, 1, tipUnits(9));
            w.setProp(feq, Prop::Text, CLIP(p.text.substr(0, 100)));
            w.setProp(feq, Prop::Transparent, 1);
            const std::string font = tipSetting(settings_, p.name, "FONT");
            // The font setting is "name,size,color,style"; missing or blank parts leave the
            // default, so "Arial,10" changes only the name and size.
            if (!CLIP(font).empty()) {
                std::vector<std::string> part(4);
                std::size_t at = 0;
                for (int i = 0; i < 4; ++i) {
                    const std::size_t comma = font.find(',', at);
                    part[static_cast<std::size_t>(i)] = font.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
                    if (comma == std::string::npos) break;
                    at = comma + 1;
                }
                if (!CLIP(part[0]).empty()) w.setProp(feq, Prop::FontName, CLIP(part[0]));
                if (const int size = std::atoi(part[1].c_str()); size > 0) w.setProp(feq, Prop::FontSize, size);
                if (!CLIP(part[2]).empty()) w.setProp(feq, Prop::FontColor, std::atoi(part[2].c_str()));
                if (!CLIP(part[3]).empty()) w.setProp(feq, Prop::FontStyle, std::atoi(part[3].c_str()));
            }
            // The control is created 1 wide and then sized to its measured text, after the font is
            // set, and x moves on by that width.
            const int width = pointsFromDluX(w.textWidth(feq));
            w.setProp(feq, Prop::Width, dx(width) + 1);
            x += width;
        } else if (p.type == "Line") {
            // A rule is a grey box half the tip's width, centered, followed by a fresh row.
            create(ControlType::Box, wd / 4, y + tipUnits(2), wd / 2, 2);
            w.setProp(feq, Prop::Color, 0x808080);
            x = tipUnits(11);
            y += tipUnits(5);
            ruled = true;
        } else if (p.type == "BULLET") {
            create(ControlType::String, x, y, 1, tipUnits(9));
            w.setProp(feq, Prop::Text, "\x95");
            w.setProp(feq, Prop::Transparent, 1);
            const int width = pointsFromDluX(w.textWidth(feq));
            w.setProp(feq, Prop::Width, dx(width) + 1);
            x += width + tipUnits(3);
        } else if (p.type == "BUTTON") {
            // Buttons are 9 by 9 with a gap of tipUnits(2) before and tipUnits(4) after.
            create(ControlType::Button, x + tipUnits(2), y, 9, 9);
            w.setProp(feq, Prop::Icon, "~default.ico");
            w.setProp(feq, Prop::Cursor, HandCursor);
            const std::string tooltip = tipSetting(settings_, p.name, "TOOLTIP");
            w.setProp(feq, Prop::Tip, CLIP(tooltip).empty() ? "Click here.." : tooltip);
            x += 9 + tipUnits(4);
        } else if (p.type == "HTTP" || p.type == "LNK") {
            x += tipUnits(2);
            create(ControlType::Prompt, x, y, 1, tipUnits(10));
            w.setProp(feq, Prop::Text, p.text.substr(0, 100));
            w.setProp(feq, Prop::FontColor, LinkColor);
            w.setProp(feq, Prop::FontStyle, 400 + Underlined);
            w.setProp(feq, Prop::Transparent, 1);
            w.setProp(feq, Prop::Cursor, HandCursor);
            const int width = pointsFromDluX(w.textWidth(feq));
            w.setProp(feq, Prop::Width, dx(width) + 1);
            x += width;
        } else if (p.type == "REGION") {
            // The parser puts a region right after each link, so the link is feq - 1; the region
            // copies its geometry to take its clicks.
            const int link = feq - 1;
            w.CREATE(feq, ControlType::Region);
            for (Prop q : {Prop::Xpos, Prop::Ypos, Prop::Width, Prop::Height}) w.setProp(feq, q, w.propInt(link, q));
            w.setProp(feq, Prop::Cursor, HandCursor);
            const TipPiece* owner = pieceOf(feq);
            const std::string tooltip = owner ? tipSetting(settings_, owner->name, "TOOLTIP") : "";
            w.setProp(feq, Prop::Tip, CLIP(tooltip).empty() ? "Click here.." : tooltip);
        }
        ++feq;
    }
    y += tipUnits(5);
    // Taller content is capped at tipUnits(235) and gets a vertical scroll bar; shorter content
    // gets tipUnits(10) of room below.
    height_ = y > tipUnits(235) ? tipUnits(235) : y + tipUnits(10);
    w.setProp(0, Prop::VScroll, y > tipUnits(235) ? 1 : 0);
    place();
    w.setProp(Background, Prop::Xpos, 0);
    w.setProp(Background, Prop::Ypos, 0);
    w.setProp(Background, Prop::Width, dx(width_));
    // The background covers all content, scrolled part included, so a click anywhere outside a
    // piece closes the tip.
    w.setProp(Background, Prop::Height, dy(std::max(height_, y)));
    w.UNHIDE(Background);
    // feq has passed the last piece here, so this shows every created control at once.
    if (feq > FirstCreated) w.UNHIDE(FirstCreated, feq - 1);
}

void TipView::destroyCreated()
{
    if (w_->control(Background)) w_->DESTROY(Background);
    // The range is taken from pieces_.size(), so this must run before pieces_ is cleared, as
    // clearControls does it.
    if (!pieces_.empty()) w_->DESTROY(FirstCreated, FirstCreated + static_cast<int>(pieces_.size()) - 1);
}

void TipView::clearControls()
{
    destroyCreated();
    pieces_.clear();
    settings_.clear();
    rendered_ = false;
}

void TipView::showNavigation()
{
    Window& w = *w_;
    // PreviousText through Next is the range of four navigation controls, 2 to 5, hidden in one
    // call.
    if (history_.empty() || editing_) {
        w.HIDE(PreviousText, Next);
        return;
    }
    // Previous shows whenever there is history, even at its start; Next shows only when there is a
    // later entry.
    w.UNHIDE(PreviousText);
    w.UNHIDE(Previous);
    const bool more = position_ + 1 < static_cast<int>(history_.size());
    if (more) {
        w.UNHIDE(NextText);
        w.UNHIDE(Next);
    } else {
        w.HIDE(NextText);
        w.HIDE(Next);
    }
}

void TipView::go(const TipKeys& keys)
{
    // The old controls go first, while pieces_ still counts them; the new tip is laid out later,
    // by RenderEvent.
    clearControls();
    keys_ = keys;
    tip_ = findTip(file_, keys_);
    setWidth();
    w_->POST(RenderEvent);
}

void TipView::startEditing()
{
    Window& w = *w_;
    editing_ = true;
    // The title makes place treat the window as captioned.
    w.setProp(0, Prop::Text, "Edit Help Tip...");
    height_ = tipUnits(165);
    place();
    w.setProp(0, Prop::VScroll, 0);
    // The pieces stay in pieces_ until endEditing clears them.
    destroyCreated();
    w.HIDE(PreviousText, Next);
    editText_ = CLIP(tip_.text);
    editProcedure_ = tip_.keys.procedure;
    editControl_ = tip_.keys.control;
    editType_ = tip_.keys.type;
    w.UNHIDE(Sheet);
    w.HIDE(ViewTab);
    w.UNHIDE(EditTab);
    w.SELECT(Sheet, 2);
    w.DISPLAY();
    // Taken after DISPLAY, so the snapshot holds the values the fields show as editing begins.
    editOpened_.emplace(w);
    w.SELECT(TipText);
}

void TipView::endEditing()
{
    Window& w = *w_;
    editing_ = false;
    editOpened_.reset();
    w.HIDE(Sheet);
    w.setProp(0, Prop::Text, "");
    height_ -= tipUnits(15);
    // Clearing rendered_ and pieces_ makes render parse the possibly changed text and lay it out
    // anew.
    rendered_ = false;
    pieces_.clear();
    render();
    w.SELECT(ViewArea);
}

void TipView::saveEdit()
{
    Window& w = *w_;
    // UPDATE copies the entry fields into the edit strings before they are checked.
    w.UPDATE();
    if (CLIP(editControl_).empty() && CLIP(editType_).empty()) {
        MESSAGE("Either the Control name or the Control Type must be entered.", "oxTipa Tip");
        w.SELECT(ControlEntry);
        return;
    }
    // The text box may hold CR LF or LF line ends: store what it shows.
    tip_.text = editText_;
    // The keys are stored trimmed.
    tip_.keys = {CLIP(editProcedure_), CLIP(editControl_), CLIP(editType_)};
    tip_.settings = writeTipSettings(settings_);
    const TipSaved saved = saveTip(file_, tip_);
    if (saved == TipSaved::Added) POST(TipAddedEvent, 0, request_.callerThread);
    // When the save reports Deleted, the view reloads whatever record the new keys find and drops
    // its settings, so render reads them afresh.
    if (saved == TipSaved::Deleted) {
        keys_ = tip_.keys;
        tip_ = findTip(file_, keys_);
        settings_.clear();
    }
    if (saved == TipSaved::Failed)
        MESSAGE("The tip could not be saved: " + ERROR(), "oxTipa Tip", Icon::Exclamation);
    // Editing ends even when the save failed.
    endEditing();
}

void TipView::startFormatting()
{
    Window& w = *w_;
    formatting_ = true;
    // The click-to-close background gives way to a selection area over the whole window. It takes
    // left clicks at once and alerts the right button, so clicks select rather than act; click
    // also ignores pieces while formatting_.
    if (w.control(Background)) w.DESTROY(Background);
    w.CREATE(SelectionArea, ControlType::Region);
    w.setProp(SelectionArea, Prop::Xpos, 0);
    w.setProp(SelectionArea, Prop::Ypos, 0);
    w.setProp(SelectionArea, Prop::Width, dx(width_));
    w.setProp(SelectionArea, Prop::Height, dy(height_));
    w.setProp(SelectionArea, Prop::Imm, 1);
    w.setProp(SelectionArea, Prop::Alrt, Key::MouseRight, 1);
    w.UNHIDE(SelectionArea);
    w.setProp(0, Prop::Status, -1, 1);
    w.setProp(0, Prop::StatusText, "Left click to select! Right Click to Change / Exit.", 1);
    // Alt+C is disabled while formatting and enabled again by leaveFormatting.
    w.UNALERT(AltC);
    selected_ = 0;
    // The window grows by tipUnits(13) for the status text, and leaveFormatting takes it back.
    height_ += tipUnits(13);
    place();
}

void TipView::leaveFormatting()
{
    Window& w = *w_;
    formatting_ = false;
    selected_ = 0;
    // Background may be the selection highlight made by selectAt.
    if (w.control(Background)) w.DESTROY(Background);
    if (w.control(SelectionArea)) w.DESTROY(SelectionArea);
    w.ALERT(AltC);
    w.setProp(0, Prop::Status, 0, 1);
    height_ -= tipUnits(13);
    if (rendered_) {
        // The background area again, under the tip's controls.
        clearControls();
        render();
    } else {
        place();
    }
}

// The first control (in number order) whose bottom lies below the mouse
// and whose right edge lies right of it; an area chooses its link.
void TipView::selectAt(int x, int y)
{
    Window& w = *w_;
    selected_ = 0;
    for (int i = 0; i < static_cast<int>(pieces_.size()); ++i) {
        const int feq = FirstCreated + i;
        if (!w.control(feq)) continue;
        if (w.propInt(feq, Prop::Ypos) + w.propInt(feq, Prop::Height) > y &&
            w.propInt(feq, Prop::Xpos) + w.propInt(feq, Prop::Width) > x) {
            selected_ = pieces_[static_cast<std::size_t>(i)].type == "REGION" ? feq - 1 : feq;
            break;
        }
    }
    // Background is reused as the highlight box, one unit larger on each side except around
    // buttons, and is replaced on each click.
    if (w.control(Background)) w.DESTROY(Background);
    if (!selected_) return;
    const bool button = w.control(selected_)->type() == ControlType::Button;
    const int grow = button ? 0 : 1;
    w.CREATE(Background, ControlType::Box);
    w.setProp(Background, Prop::Xpos, w.propInt(selected_, Prop::Xpos) - grow);
    w.setProp(Background, Prop::Ypos, w.propInt(selected_, Prop::Ypos) - grow);
    w.setProp(Background, Prop::Width, w.propInt(selected_, Prop::Width) + 2 * grow);
    w.setProp(Background, Prop::Height, w.propInt(selected_, Prop::Height) + 2 * grow);
    w.setProp(Background, Prop::Color, -1);
    w.setProp(Background, Prop::FontColor, 0x0000FF);
    w.UNHIDE(Background);
}

void TipView::formattingMenu()
{
    // Choice 1 is Properties, 2 Save and Exit, 3 Exit; Properties acts only when something is
    // selected.
    const int choice = POPUP(selected_ ? "Properties|-|Save and Exit|Exit" : "~Properties|-|Save and Exit|Exit");
    if (choice == 1 && selected_) {
        // selected_ is a field number, so subtracting FirstCreated gives the piece's index.
        const TipPiece& p = pieces_[static_cast<std::size_t>(selected_ - FirstCreated)];
        UpdateControlSettings({p.name, p.type, p.text}, settings_, file_);
    } else if (choice == 2) {
        // Save and Exit writes the settings before leaving; Exit leaves without writing.
        saveSettings();
        leaveFormatting();
    } else if (choice == 3) {
        leaveFormatting();
    }
}

void TipView::openWebLink(const std::string& text)
{
    const std::string upper = UPPER(text);
    // A second character ":" marks a drive letter, unless the text starts with "FILE:".
    if (text.size() > 1 && text[1] == ':' && upper.rfind("FILE:", 0) != 0) {
        // A path with a drive letter: only a page of the help can be meant.
        openHelpPage(text);
    } else if (upper.rfind("FILE:", 0) == 0) {
        // A page of the help: only inside the resource directory.
        std::string path = text.substr(5);
        while (path.rfind("/", 0) == 0 && path.size() > 1 && path[1] == '/') path.erase(0, 1);
        const std::string base = resourceDirectory();
        if (path.rfind(base, 0) == 0) path.erase(0, base.size());
        openHelpPage(path);
    } else {
        // Any other text is passed to OpenLink as is.
        OpenLink(text);
    }
}

void TipView::followTipLink(const TipPiece& link)
{
    // Following a link discards any entries after the current position, as in a browser.
    if (position_ + 1 < static_cast<int>(history_.size())) history_.resize(static_cast<std::size_t>(position_ + 1));
    // The current tip is pushed unless it is already the last entry, and position_ points at it.
    if (history_.empty() || !sameKeys(history_.back(), keys_)) history_.push_back(keys_);
    position_ = static_cast<int>(history_.size()) - 1;
    TipKeys target{CLIP(tipSetting(settings_, link.name, "LINKTIPPROC")), "", ""};
    // A link without a stored target gets one: its own text without spaces as the control name.
    // The target is saved as settings, so later clicks reuse it, and the caller thread is told
    // that a tip was added.
    if (hasTipSetting(settings_, link.name, "LINKTIPCTL")) {
        target.control = CLIP(tipSetting(settings_, link.name, "LINKTIPCTL"));
    } else {
        target = {"", withoutBlanks(link.text), ""};
        putTipSetting(settings_, link.name, "LINKTIPPROC", "", link.text);
        putTipSetting(settings_, link.name, "LINKTIPCTL", target.control, link.text);
        saveSettings();
        POST(TipAddedEvent, 0, request_.callerThread);
    }
    go(target);
}

void TipView::pressButton(const TipPiece& button)
{
    // The CALL setting starts with a three-letter kind in any case: "EXE<program>",
    // "MSG<event>,<thread>" or "HLP<page>,<topic>".
    const std::string call = tipSetting(settings_, button.name, "CALL");
    const std::string kind = UPPER(call.substr(0, 3)), rest = call.size() > 3 ? call.substr(3) : "";
    const std::size_t comma = rest.find(',');
    const std::string first = comma == std::string::npos ? rest : rest.substr(0, comma);
    const std::string second = comma == std::string::npos ? "" : rest.substr(comma + 1);
    if (kind == "EXE" && !CLIP(rest).empty()) {
        std::string refused;
        if (!runTipProgram(CLIP(rest), refused)) MESSAGE(refused, "oxTipa Tip", Icon::Exclamation);
    } else if (kind == "MSG") {
        // Both numbers come from at most 10 characters; the window closes, and the event is posted
        // only when it is above zero.
        const int event = std::atoi(first.substr(0, 10).c_str()), thread = std::atoi(second.substr(0, 10).c_str());
        w_->POST(Event::CloseWindow);
        if (event > 0) POST(event, 0, thread);
    } else if (kind == "HLP") {
        const std::string topic = CLIP(second.substr(0, 25));
        // Example: "HLPtips.htm,edit" gives "tips.htm#edit", opened by run once the window has
        // closed.
        helpPage_ = CLIP(first.substr(0, 25)) + (topic.empty() ? "" : "#" + topic);
        w_->POST(Event::CloseWindow);
    }
}

void TipView::click(int feq)
{
    // A click on the background closes the tip, except while formatting.
    if (feq == Background && !formatting_) {
        w_->POST(Event::CloseWindow);
        return;
    }
    const TipPiece* p = pieceOf(feq);
    // While formatting, clicks on pieces do nothing.
    if (!p || formatting_) return;
    if (p->type == "HTTP") openWebLink(p->text);
    else if (p->type == "LNK") followTipLink(*p);
    else if (p->type == "BUTTON") pressButton(*p);
}

void TipView::run()
{
    // The request and response globals and the key code are reset before the window opens.
    model::GLO_Request = 0;
    model::GLO_Response = 0;
    SETKEYCODE(0);
    keys_ = {request_.procedure, request_.control, request_.type};
    tip_ = findTip(file_, keys_);
    // The width must be known before declaration sizes the controls.
    width_ = tip_.width;
    Window w(declaration());
    w_ = &w;
    w.OPEN();
    w.ALIAS(Key::F1, AltH);
    // The position the window opened at is the starting point that place moves from.
    x_ = pointsFromDluX(w.propInt(0, Prop::Xpos));
    y_ = pointsFromDluY(w.propInt(0, Prop::Ypos));
    w.ALERT(AltE);
    w.ALERT(AltC);
    w.ALERT(AltH);
    setWidth();
    height_ = tipUnits(20);
    place();
    w.POST(RenderEvent);
    // The unsaved-change check reports a change only while an edit is open.
    const UnsavedChange unsaved(w, [this] { return editOpened_ && editOpened_->changed(); });
    while (w.ACCEPT()) {
        const int event = w.EVENT(), field = w.FIELD();
        if (event == Event::LoseFocus) {
            // A tip on its own thread closes when it loses focus, except while help is open, or
            // while editing or formatting.
            if (request_.ownThread && !helpCall_ && !editing_ && !formatting_) w.POST(Event::CloseWindow);
        } else if (event == Event::OpenWindow) {
            w.SELECT(ViewArea);
        } else if (event == Event::GainFocus) {
            // Regaining focus ends the help exemption.
            helpCall_ = false;
        } else if (event == Event::Rejected) {
            tellRejected(w);
        } else if (event == RenderEvent) {
            if (!editing_ && !formatting_) render();
        } else if (event == Event::ContextHelp || (event == Event::AlertKey && KEYCODE() == AltH)) {
            helpCall_ = true;
            openHelpPage(formatting_ ? "tips.htm#formatting" : editing_ ? "tips.htm#editing" : "tips.htm");
        } else if (event == Event::AlertKey && KEYCODE() == AltE) {
            if (!formatting_ && !editing_ && tipEditingAllowed()) startEditing();
        } else if (event == Event::AlertKey && KEYCODE() == AltC) {
            if (!formatting_ && !editing_ && rendered_ && tipEditingAllowed()) startFormatting();
        } else if (formatting_ && field == SelectionArea && event == Event::MouseDown && KEYCODE() != Key::MouseRight) {
            selectAt(w.MOUSEX(), w.MOUSEY());
        } else if (formatting_ && field == SelectionArea && event == Event::AlertKey && KEYCODE() == Key::MouseRight) {
            formattingMenu();
        } else if (event == Event::Accepted) {
            if (field == Ok && editing_) saveEdit();
            else if (field == Cancel && editing_) endEditing();
            else if (field == Previous) {
                // Example: after following a link from A to B, history_ is [A] and position_ is 0.
                // Previous pushes B, so [A, B], then goes back to A at 0, and Next can return to
                // B.
                if (position_ < 0 || position_ >= static_cast<int>(history_.size()) || !sameKeys(history_[static_cast<std::size_t>(position_)], keys_)) {
                    history_.push_back(keys_);
                    position_ = static_cast<int>(history_.size()) - 1;
                }
                if (position_ > 0) go(history_[static_cast<std::size_t>(--position_)]);
            } else if (field == Next) {
                if (position_ + 1 < static_cast<int>(history_.size())) go(history_[static_cast<std::size_t>(++position_)]);
            } else if (field >= FirstCreated || field == Background) {
                click(field);
            }
        }
    }
    // The help page asked for by a button is opened only after the window has closed.
    w.CLOSE();
    w.ALIAS();
    editOpened_.reset();
    w_ = nullptr;
    if (!helpPage_.empty()) openHelpPage(helpPage_);
}

}  // namespace

bool tipEditingAllowed()
{
    // Mode 2 forbids editing, and mode 1 allows it only when COMMAND("/EditTips") is true;
    // otherwise the decision is left to the "TipWindow" access check.
    const std::uint8_t mode = tipEditMode();
    if (mode == 2 || (mode == 1 && !COMMAND("/EditTips"))) return false;
    return allowed("TipWindow", SupervisorOnly) != 0;
}

void TipWindow(const TipRequest& request)
{
    // The tip file lies in the data directory, whatever directory the
    // asking thread is in.
    std::string name = request.file;
    // A name without a leading "/" is put in the data directory, with a "/" added when needed:
    // "tips" with directory "data" becomes "data/tips".
    if (!name.empty() && name[0] != '/' && !CLIP(model::GLO_DataDir).empty()) {
        std::string dir = CLIP(model::GLO_DataDir);
        if (dir.back() != '/' && dir.back() != '\\') dir += '/';
        name = dir + name;
    }
    KeyedFile& file = tipFile(name);
    // The tip window opens only if the file can be used; otherwise it returns without showing
    // anything.
    const TipFileUse use(file);
    if (!use.open()) return;
    TipView view(request, file);
    view.run();
}

// Registers TipWindow through setTipWindow.
void installTipWindow() { setTipWindow(&TipWindow); }

}  // namespace ui
