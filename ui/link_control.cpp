// Links on a window (see link_control.h).
#include "ui/link_control.h"

#include "platform/system/paths.h"
#include "platform/system/run.h"
#include "platform/values/text.h"
#include "platform/windows/event.h"
#include "platform/windows/window.h"
#include "ui/links.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace ui {

using namespace platform;

namespace {

// The font style written on text links that are off, and for a parent that has no style.
constexpr long NormalWeight = 400;

// Types that get no overlay region; ApplyLinkStyle leaves them unstyled, and their own events
// reach TakeEvent directly.
bool noLinkLook(ControlType t)
{
    return t == ControlType::Button || t == ControlType::Entry || t == ControlType::Combo || t == ControlType::Text ||
           t == ControlType::Region || t == ControlType::Spin;
}

// Only strings and prompts have their font style changed when the link region is created.
bool isTextual(ControlType t) { return t == ControlType::String || t == ControlType::Prompt; }

// Strips the trailing newline, carriage return or spaces that xdg-mime prints after its answer.
std::string trimmed(std::string s)
{
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    return s;
}

// What a list column looks like, standing for its format string.
std::string columnFormat(const ListColumn& c)
{
    return std::to_string(c.width) + c.align + "(" + std::to_string(c.indent) + ")" + c.flags + "~" + c.header + "~@" +
           c.picture + "@#" + std::to_string(c.field);
}

}  // namespace

std::string defaultProgramFor(std::string_view mimeType)
{
    const auto out = programOutput("xdg-mime", {"query", "default", std::string(mimeType)});
    return out ? trimmed(*out) : std::string();
}

std::string fileTypeOf(std::string_view path)
{
    const std::string name = CLIP(std::string(path));
    // A blank or nonexistent path gives "" without running xdg-mime.
    if (name.empty() || !EXISTS(name)) return {};
    std::error_code ec;
    // An absolute path: never taken for an option.
    const std::string absolute = std::filesystem::absolute(resolvePath(name), ec).string();
    if (ec) return {};
    const auto out = programOutput("xdg-mime", {"query", "filetype", absolute});
    return out ? trimmed(*out) : std::string();
}

LinkControl::Item* LinkControl::find(int control)
{
    // Returns the first item of the control; a list can hold several items, one per link column.
    for (Item& i : items_)
        if (i.control == control) return &i;
    return nullptr;
}

LinkControl::Item* LinkControl::find(int control, long column)
{
    for (Item& i : items_)
        if (i.control == control && i.column == column) return &i;
    return nullptr;
}

const LinkControl::Item* LinkControl::item(int control) const
{
    for (const Item& i : items_)
        if (i.control == control) return &i;
    return nullptr;
}

void LinkControl::Init(std::optional<long> handCursorEvent)
{
    // Without an argument the current handCursor stays; it starts at 0, which leaves TakeMouseMove
    // doing nothing.
    if (handCursorEvent) handCursor = *handCursorEvent;
    hyperBrowser = defaultProgramFor("text/html");
    hyperEmail = defaultProgramFor("x-scheme-handler/mailto");
    inited = true;
}

void LinkControl::AddItem(int control, std::optional<std::string> url, std::optional<long> normal,
                          std::optional<long> hover, std::optional<long> style)
{
    Window& w = w_;
    const Control* c = w.control(control);
    if (!c) return;
    // A new entry starts cleared, its font styles too; a further link of
    // the same list takes the style two above the highest one used.
    Item it;
    it.control = control;
    // Further links on the same list take two above the highest style used: with styles 2 and 4
    // already present, the new item starts at 6.
    for (const Item& other : items_)
        if (other.control == control) it.style = std::max(it.style, other.style + 2);
    if (c->type() == ControlType::List) {
        // For a list, the url argument carries the column number as text ("3" gives 3, anything
        // non-numeric gives 0).
        if (url) it.column = std::atol(url->c_str());
        // A colour of -1 means it is not set, leaving 0.
        if (normal && *normal != -1) it.normal = *normal;
        if (hover && *hover != -1) it.bright = *hover;
        if (style) {
            // The magnitude is taken only when above both the current style and 1; a negative
            // value also asks for the hand over the column, e.g. -5 on a first link gives style 5
            // and the hand.
            const long s = std::labs(*style);
            if (s > it.style && s > 1) it.style = s;
            else if (it.style == 0 && it.normal != 0) it.style = 2;
            if (*style < 0) it.handCursor = true;
        } else if (it.style == 0 && it.normal != 0) {
            it.style = 2;
        }
    } else {
        if (url) it.url = *url;
        if (normal) {
            it.normal = *normal;
            w.setProp(control, Prop::FontColor, static_cast<int>(*normal));
        } else if (c->type() == ControlType::String) {
            // A string with no colour given keeps its current font colour as the link's normal
            // colour.
            it.normal = w.propInt(control, Prop::FontColor);
        }
        if (hover) it.bright = *hover;
        if (style) {
            // Bit 0 underlines; the remaining bits are the opening event, e.g. 5 gives underline
            // and useEvent 2.
            it.underline = (*style & 1) != 0;
            it.useEvent = *style >> 1;
            if (it.underline) w.setProp(control, Prop::FontStyle, w.propInt(control, Prop::FontStyle) | LinkUnderline);
        }
    }
    items_.push_back(it);
    ApplyLinkStyle(control, true);
}

void LinkControl::AddTextItem(int control, std::optional<std::string> url, std::optional<long> normal,
                              std::optional<long> hover, std::optional<long> normalStyle,
                              std::optional<long> hoverStyle)
{
    Window& w = w_;
    const Control* c = w.control(control);
    if (!c) return;
    Item it;
    it.control = control;
    if (isTextual(c->type())) {
        // A blank or missing address makes the control's formatted text the address; a control of
        // any other type is still added, with only its number set.
        it.url = url && !CLIP(*url).empty() ? *url : w.formatted(*c);
        if (normal) {
            it.normal = *normal;
            w.setProp(control, Prop::FontColor, static_cast<int>(*normal));
        } else {
            it.normal = w.propInt(control, Prop::FontColor);
        }
        if (hover) it.bright = *hover;
        if (normalStyle) {
            it.normalStyle = *normalStyle;
            w.setProp(control, Prop::FontStyle, static_cast<int>(*normalStyle));
        } else {
            it.normalStyle = w.propInt(control, Prop::FontStyle);
        }
        if (hoverStyle) it.brightStyle = *hoverStyle;
    }
    items_.push_back(it);
    ApplyLinkStyle(control, true);
}

void LinkControl::ApplyLinkStyle(int control, bool create)
{
    Window& w = w_;
    const Control* c = w.control(control);
    Item* it = find(control);
    // Nothing is done for a missing control, a control with no item, or a type listed in
    // noLinkLook.
    if (!c || !it || noLinkLook(c->type())) return;
    if (c->type() == ControlType::List) {
        // A link column is drawn in a list style of its own: underlined,
        // in the link's colour.
        for (const Item& link : items_) {
            // Each list link that has a colour gets its style number set to underline and its
            // colour, and its column drawn in that style.
            if (link.control != control || link.normal == 0) continue;
            const int style = static_cast<int>(link.style);
            w.setProp(control, Prop::StyleFontStyle, static_cast<int>(LinkUnderline), style);
            w.setProp(control, Prop::StyleFontColor, static_cast<int>(link.normal), style);
            w.setProp(control, Prop::ColumnStyle, style, static_cast<int>(link.column));
        }
        return;
    }
    // The overlay's number: control 12 gets region 2812.
    const int region = control + LinkRegionOffset;
    if (create) {
        if (isTextual(c->type())) {
            // An active text link keeps its current style plus the underline bit, unless
            // normalStyle is set, which replaces it whole.
            if (it->active) {
                long style = w.propInt(control, Prop::FontStyle);
                if (it->underline) style |= LinkUnderline;
                if (it->normalStyle != 0) style = it->normalStyle;
                w.setProp(control, Prop::FontStyle, static_cast<int>(style));
            } else {
                w.setProp(control, Prop::FontStyle, static_cast<int>(NormalWeight));
            }
        }
        // The region is created only once, in the control's parent; its cursor and Imm property
        // are written again on each call that creates.
        if (!w.control(region)) w.CREATE(region, ControlType::Region, c->parent);
        w.setProp(region, Prop::Cursor, "~hand.cur");
        w.setProp(region, Prop::Imm, 1);
    } else if (w.control(region)) {
        // On a refresh, an active link's region shows the hand and follows the control's disabled
        // state; an inactive link's region is disabled.
        w.setProp(region, Prop::Cursor, it->active ? "~hand2.cur" : "");
        w.setProp(region, Prop::Disable, it->active ? w.propInt(control, Prop::Disable) : 1);
    }
    // Its colours: the parent's when the parent is disabled or the link is
    // off, the hover colours while the mouse is over it.
    if (w.propInt(control, Prop::Disable) == 0) {
        const int parent = c->parent;
        auto colour = [&](long v) { w.setProp(control, Prop::FontColor, static_cast<int>(v)); };
        auto style = [&](long v) {
            // A style of 0 leaves the current font style, so links with no style of their own keep
            // theirs.
            if (v != 0) w.setProp(control, Prop::FontStyle, static_cast<int>(v));
        };
        // Under a disabled parent, only the parent's colour is copied; the style is left as it is.
        if (parent && !w.enabled(parent)) {
            colour(w.propInt(parent, Prop::FontColor));
        } else if (!it->active) {
            colour(w.propInt(parent, Prop::FontColor));
            style(w.propInt(parent, Prop::FontStyle) ? w.propInt(parent, Prop::FontStyle) : NormalWeight);
        } else if (it->working == 1) {
            colour(it->bright);
            style(it->brightStyle);
        } else {
            colour(it->normal);
            style(it->normalStyle);
        }
    }
    if (Control* r = w.control(region)) {
        // The region copies the control's position, size and hidden state on each call, so a moved
        // control needs another call (TakeEvent refreshes on Sized).
        for (Prop q : {Prop::Xpos, Prop::Ypos, Prop::Width, Prop::Height}) w.setProp(region, q, w.propInt(control, q));
        if (w.propInt(control, Prop::Hide)) w.HIDE(region);
        else if (r->d.hide) w.UNHIDE(region);
    }
}

void LinkControl::Refresh(int control)
{
    auto refresh = [&](Item& it) {
        const Control* c = w_.control(it.control);
        // Lists and non-link types are skipped here; list links are styled only through
        // ApplyLinkStyle.
        if (!c || noLinkLook(c->type()) || c->type() == ControlType::List) return;
        // With checkUrls on, a link is active only while a program for its address is found, which
        // also sets openProgram.
        if (checkUrls) it.active = FindOpenProgram(it.url) != 0;
        ApplyLinkStyle(it.control, false);
    };
    // Control 0 restyles every item without redisplaying; otherwise the control is redisplayed and
    // its first item restyled.
    if (control == 0) {
        for (Item& it : items_) refresh(it);
        return;
    }
    w_.DISPLAY(control);
    if (Item* it = find(control)) refresh(*it);
}

void LinkControl::SetUrl(int control, std::optional<std::string> url)
{
    const Control* c = w_.control(control);
    if (!c || c->type() == ControlType::List) return;
    // Orders items by control, then column; the stable sort keeps the order of equal keys, so find
    // returns the earliest such item.
    std::stable_sort(items_.begin(), items_.end(),
                     [](const Item& a, const Item& b) { return std::tie(a.control, a.column) < std::tie(b.control, b.column); });
    Item* it = find(control);
    if (!it) return;
    bool changed = false;
    // A blank address clears the stored one; Refresh runs only when something changed, so setting
    // the same address twice does nothing.
    if (url && !CLIP(*url).empty()) {
        if (*url != it->url) {
            it->url = *url;
            changed = true;
        }
    } else if (!CLIP(it->url).empty()) {
        it->url.clear();
        changed = true;
    }
    if (changed) Refresh(control);
}

long LinkControl::SetActive(int control, bool active)
{
    Item* it = find(control);
    if (!it) return 0;
    // Only the flag changes; the look follows on the next Refresh, which with checkUrls on
    // replaces the flag.
    it->active = active;
    return 1;
}

std::string LinkControl::FormatAnchor(long mode, std::string_view text, std::string_view)
{
    const std::string clipped = CLIP(std::string(text));
    // In mode 0, text already holding an anchor is returned as it is.
    if (mode == 0 && clipped.find("<a href=") != std::string::npos) return clipped;
    std::string body = clipped;
    if (clipped.find('@') != std::string::npos) {
        if (clipped.find("mailto:") == std::string::npos) body = "mailto:" + clipped;
    } else if (clipped.find("http://") == std::string::npos) {
        body = "http://" + clipped;
    }
    if (mode == 0) return !clipped.empty() && clipped[0] == '"' ? "<a href=" + body + ">" : "<a href=\"" + body + "\">";
    // Mode 1 gives the address in quotes; any mode other than 0 or 1 gives it bare; the third
    // argument is ignored.
    if (mode == 1) return "\"" + body + "\"";
    return body;
}

void LinkControl::SaveListFormat(int list, std::optional<long> flags)
{
    const Control* c = w_.control(list);
    if (!c || c->type() != ControlType::List) return;
    const long f = flags.value_or(0);
    // Flags 2 clears the saved formats first; 1 and 2 append every column's format with its
    // 1-based number, and 0 moves a matching saved format to the column's current number or
    // appends it.
    if (f == 2) tracker_.clear();
    for (std::size_t i = 0; i < c->columns.columns.size() && i < 1024; ++i) {
        const std::string format = columnFormat(c->columns.columns[i]);
        const int column = static_cast<int>(i) + 1;
        if (f == 1 || f == 2) {
            tracker_.push_back({list, format, column});
            continue;
        }
        auto same = std::find_if(tracker_.begin(), tracker_.end(),
                                 [&](const Tracker& t) { return t.control == list && t.oldFormatCol == format; });
        if (same != tracker_.end()) same->columnNo = column;
        else tracker_.push_back({list, format, column});
    }
}

long LinkControl::RemapColumns(int list, std::optional<std::vector<int>> oldColumns,
                               std::optional<std::vector<int>> newColumns)
{
    std::vector<std::pair<int, int>> pairs;
    if (oldColumns && newColumns) {
        // Explicit lists are paired by position, at most 64 pairs.
        for (std::size_t i = 0; i < oldColumns->size() && i < newColumns->size() && i < 64; ++i)
            pairs.push_back({(*oldColumns)[i], (*newColumns)[i]});
    } else if (const Control* c = w_.control(list)) {
        // The columns whose format moved: where each format was saved.
        for (std::size_t i = 0; i < c->columns.columns.size() && pairs.size() < 64; ++i) {
            const int column = static_cast<int>(i) + 1;
            const std::string now = columnFormat(c->columns.columns[i]);
            auto saved = std::find_if(tracker_.begin(), tracker_.end(),
                                      [&](const Tracker& t) { return t.control == list && t.columnNo == column; });
            // A column whose format is still saved under its own number did not move; otherwise
            // the number its format was saved under gives the pair, e.g. after swapping A and B at
            // 1 and 2 the pairs are (2,1) and (1,2).
            if (saved != tracker_.end() && saved->oldFormatCol == now) continue;
            auto was = std::find_if(tracker_.begin(), tracker_.end(),
                                    [&](const Tracker& t) { return t.control == list && t.oldFormatCol == now; });
            if (was != tracker_.end()) pairs.push_back({was->columnNo, column});
        }
    }
    // Counts the pairs before dropping those from column 0, those above 4096, and those with no
    // link on their source column.
    const std::size_t asked = pairs.size();
    std::erase_if(pairs, [&](const std::pair<int, int>& p) { return p.first == 0 || p.first > 4096 || !find(list, p.first); });
    // Two passes, through columns no link uses, so that none collides.
    int temporary = 1024;
    std::vector<std::pair<Item*, int>> moved;
    for (const auto& [from, to] : pairs)
        if (Item* it = find(list, from)) {
            it->column = temporary++;
            moved.push_back({it, to});
        }
    for (auto& [it, to] : moved) it->column = to;
    for (const Item& it : items_)
        if (it.control == list) ApplyLinkStyle(list, false);
    // 0 when every pair asked for was moved, 2 when any was dropped.
    return moved.size() == asked ? 0 : 2;
}

// Gives no address, so openItem falls back to listUrl.
std::string LinkControl::GetCellLink(int, std::string_view) { return {}; }

void LinkControl::TakeEvent()
{
    Window& w = w_;
    std::stable_sort(items_.begin(), items_.end(),
                     [](const Item& a, const Item& b) { return std::tie(a.control, a.column) < std::tie(b.control, b.column); });
    int f = w.FIELD();
    const Control* c = w.control(f);
    if (c && c->type() == ControlType::List) {
        // An accepted list event redisplays the window and restyles every link before the current
        // column's link is handled.
        if (w.EVENT() == Event::Accepted) {
            w.DISPLAY();
            Refresh(0);
        }
        if (Item* it = find(f, c->column)) handle(*it);
    } else if (c) {
        // A region stands for the link under it.
        if (f > LinkRegionOffset && (c->type() == ControlType::Region || !noLinkLook(c->type()))) f -= LinkRegionOffset;
        for (std::size_t i = 0; i < items_.size(); ++i)
            if (items_[i].control == f) handle(items_[i]);
    }
    // After a resize every overlay region is realigned with its control.
    if (w.EVENT() == Event::Sized) Refresh(0);
    TakeMouseMove();
}

void LinkControl::handle(Item& it)
{
    Window& w = w_;
    if (!it.active) return;
    const Control* c = w.control(it.control);
    if (!c) return;
    const int event = w.EVENT();
    const bool list = c->type() == ControlType::List;
    if (event == Event::MouseIn || event == Event::MouseMove) {
        // A hovered string with no normal colour yet first takes its current colour as normal, so
        // the colour it returns to on leaving is its own.
        if (it.bright > 0 && c->type() == ControlType::String && it.working == 0 && it.normal < 1)
            it.normal = w.propInt(it.control, Prop::FontColor);
        // Only the first MouseIn or MouseMove marks the link as hovered and restyles it; later
        // moves do nothing until MouseOut resets working.
        if (!list && it.working == 0) {
            if (handCursor > 0) w.setProp(it.control + LinkRegionOffset, Prop::Cursor, "~hand2.cur");
            it.working = 1;
            Refresh(it.control);
        }
    } else if (event == Event::MouseOut) {
        if (!list) {
            it.working = 0;
            Refresh(it.control);
        }
    } else if (event == Event::Accepted) {
        // Accepted opens the link only when its opening event is 0 or 1; any other useEvent opens
        // it only on that event.
        if (!w.acceptAll() && (it.useEvent == 0 || it.useEvent == 1)) openItem(it);
    } else if (it.useEvent != 0 && event == it.useEvent) {
        openItem(it);
    }
}

void LinkControl::openItem(Item& it)
{
    Window& w = w_;
    const Control* c = w.control(it.control);
    if (!c) return;
    std::string address;
    // The address comes from the first source that applies: an entry's screen text, the list's
    // cell, the stored url, a string's or combo's formatted text, or the control's text.
    if (c->type() == ControlType::Entry) {
        address = c->screen;
    } else if (c->type() == ControlType::List) {
        // Only a click on the list's link column opens anything; a blank cell, or one of only
        // zeros such as "000", uses listUrl.
        if (c->column != it.column) return;
        address = GetCellLink(it.control, std::to_string(it.column));
        const std::string cell = CLIP(address);
        const bool zero = !cell.empty() && cell.find_first_not_of("0") == std::string::npos;
        if (cell.empty() || zero) address = listUrl;
    } else if (!CLIP(it.url).empty()) {
        address = it.url;
    } else if (c->type() == ControlType::String || c->type() == ControlType::Combo) {
        address = w.formatted(*c);
    } else {
        address = c->d.text;
    }
    urlToRun = CLIP(address);
    // A blank address opens nothing.
    if (!urlToRun.empty()) OpenLink(it.control);
}

// Hands the stored address to the free function ui::OpenLink; the control number is ignored.
void LinkControl::OpenLink(int) { ::ui::OpenLink(urlToRun); }

void LinkControl::TakeMouseMove()
{
    Window& w = w_;
    // Acts only on the event set as handCursor.
    if (handCursor == 0 || w.EVENT() != handCursor) return;
    const int x = w.MOUSEX(), y = w.MOUSEY();
    bool overListLink = false;
    int pointing = 0;   // a list showing the hand while the mouse left its link
    for (const Item& it : items_) {
        const Control* c = w.control(it.control);
        if (c && c->type() == ControlType::List) {
            // Over a link column's data rows the list shows the hand.
            if (it.handCursor && c->mouseColumn == it.column && c->mouseRow > 0) {
                if (c->d.cursor != "~hand2.cur") w.setProp(it.control, Prop::Cursor, "~hand2.cur");
                overListLink = true;
            } else if (!c->d.cursor.empty()) {
                // Remembers a list still showing a cursor; it is cleared at the end only when no
                // list link is under the mouse.
                pointing = it.control;
            }
            continue;
        }
        if (!c || !it.working) continue;
        const Rect r = c->d.at;
        // A hovered link the mouse has left gets a MouseOut posted, to its region or, for the
        // types in noLinkLook, to the control, so handle clears working; the rectangle's edges
        // count as inside.
        if (x < r.x || x > r.x + r.width || y < r.y || y > r.y + r.height)
            w.POST(Event::MouseOut, noLinkLook(c->type()) ? it.control : it.control + LinkRegionOffset);
    }
    if (!overListLink && pointing) w.setProp(pointing, Prop::Cursor, "");
}

long LinkControl::FindOpenProgram(std::string_view address)
{
    const std::string text = CLIP(std::string(address));
    const std::string lower = LOWER(text);
    auto found = [&](const std::string& program) {
        if (program.empty()) return 0L;
        openProgram = program;
        return 1L;
    };
    // Web prefixes are matched on the lowercased text; an unknown browser is looked up again
    // before giving up.
    if (lower.rfind("www.", 0) == 0 || lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0) {
        if (!hyperBrowser.empty()) return found(hyperBrowser);
        hyperBrowser = defaultProgramFor("text/html");
        return found(hyperBrowser);
    }
    if (text.find('@') != std::string::npos) {
        if (hyperEmail.empty()) hyperEmail = defaultProgramFor("x-scheme-handler/mailto");
        return found(hyperEmail);
    }
    // Empty text and text starting with '-' are refused before the file's type is looked up.
    if (text.empty() || text[0] == '-') return 0;
    const std::string type = fileTypeOf(text);
    // openProgram is set only when a program is found; the result is 1 in that case and 0
    // otherwise.
    return type.empty() ? 0 : found(defaultProgramFor(type));
}

}  // namespace ui
