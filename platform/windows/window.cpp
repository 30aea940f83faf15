// Window declarations, control numbering, statements and properties.
#include "platform/windows/window.h"

#include "platform/windows/display.h"
#include "platform/values/picture.h"
#include "platform/values/text.h"
#include "platform/windows/threads.h"

#include <algorithm>
#include <cassert>
#include <set>

namespace platform {

namespace {
NullDisplay g_nullDisplay;

std::string removeAmpersand(const std::string& s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&' && i + 1 < s.size() && s[i + 1] != '&') continue;
        out += s[i];
    }
    return out;
}

void collectDeclared(const std::vector<ControlSpec>& specs, std::set<int>& out)
{
    for (auto& s : specs) {
        if (s.d.number != 0) out.insert(s.d.number);
        collectDeclared(s.d.children, out);
    }
}

bool isMenuArea(ControlType t) { return t == ControlType::Menubar || t == ControlType::Toolbar; }

// The text a control shows for a value, through its picture. Entries show
// it without the blanks a picture pads with: the back end aligns the text.
std::string showValue(const std::string& picture, const std::string& raw)
{
    if (picture.empty()) return raw;
    const Picture& p = Picture::cached(picture);
    std::string out;
    switch (p.kind()) {
    case PictureKind::String: out = FORMAT(raw, picture); break;
    case PictureKind::Invalid: out = raw; break;
    default: out = FORMAT(textToNumber(raw), picture); break;
    }
    return CLIP(LEFT(out));
}
}  // namespace

WindowSpec WINDOW(std::string title)
{
    WindowSpec s;
    s.d.title = std::move(title);
    return s;
}

WindowSpec APPLICATION(std::string title)
{
    WindowSpec s;
    s.d.title = std::move(title);
    s.d.kind = WindowKind::Application;
    return s;
}

Window::Window(WindowSpec windowSpec) : d_(std::move(windowSpec.d))
{
    std::set<int> declared;
    collectDeclared(d_.controls, declared);
    int nextBody = 1, nextMenu = -1;
    auto specs = std::move(d_.controls);
    d_.controls.clear();
    // Numbers skip the declared ones, so a declared number never collides.
    std::function<int(bool)> take = [&](bool menu) {
        int& n = menu ? nextMenu : nextBody;
        while (declared.count(n)) n += menu ? -1 : 1;
        int got = n;
        n += menu ? -1 : 1;
        return got;
    };
    enum class Area { Window, Menu };
    std::function<void(std::vector<ControlSpec>&, int, Area)> walk =
        [&](std::vector<ControlSpec>& list, int parent, Area area) {
            for (auto& s : list) {
                bool inMenu = area == Area::Menu || isMenuArea(s.d.type);
                int feq = s.d.number != 0 ? s.d.number : take(inMenu);
                auto children = std::move(s.d.children);
                s.d.children.clear();
                addControl(std::move(s.d), parent, feq);
                walk(children, feq, inMenu ? Area::Menu : Area::Window);
            }
        };
    walk(specs, 0, Area::Window);
}

Window::~Window()
{
    if (isOpen()) CLOSE();
}

int Window::addControl(ControlData data, int parent, int feq)
{
    auto c = std::make_unique<Control>();
    c->feq = feq;
    c->parent = parent;
    c->d = std::move(data);
    if (!c->d.format.empty()) c->columns = parseListFormat(c->d.format);
    if (c->type() == ControlType::Sheet) c->selected = 1;
    if (c->type() == ControlType::String && !c->d.use) c->screen = c->d.text;
    if (!c->d.name.empty()) names_[UPPER(c->d.name)] = feq;
    if (parent != 0)
        if (Control* p = control(parent)) p->children.push_back(feq);
    order_.push_back(feq);
    controls_[feq] = std::move(c);
    return feq;
}


Display& Window::display() const
{
    Runtime* rt = Runtime::current();
    return rt ? rt->display() : g_nullDisplay;
}

Control* Window::control(int feq)
{
    auto it = controls_.find(feq);
    return it == controls_.end() ? nullptr : it->second.get();
}

const Control* Window::control(int feq) const
{
    auto it = controls_.find(feq);
    return it == controls_.end() ? nullptr : it->second.get();
}

int Window::FEQ(std::string_view name) const
{
    auto it = names_.find(UPPER(name));
    return it == names_.end() ? 0 : it->second;
}

bool Window::blocked() const
{
    Runtime* rt = Runtime::current();
    if (!rt || !isOpen()) return false;
    return rt->topWindow(thread_) != this;
}

void Window::holdInput(bool held)
{
    inputHolds_ = std::max(0, inputHolds_ + (held ? 1 : -1));
    display().windowBlocked(*this, held ? Display::Blocking::Blocked : Display::Blocking::Released);
}

int Window::tabOf(int feq) const
{
    for (const Control* c = control(feq); c && c->parent != 0;) {
        const Control* p = control(c->parent);
        if (p && p->type() == ControlType::Tab) return p->feq;
        c = p;
    }
    return 0;
}

bool Window::inToolbar(int feq) const
{
    for (const Control* c = control(feq); c && c->parent != 0;) {
        const Control* p = control(c->parent);
        if (p && p->type() == ControlType::Toolbar) return true;
        c = p;
    }
    return false;
}

bool Window::visible(int feq) const
{
    for (const Control* c = control(feq); c;) {
        if (c->d.hide) return false;
        const Control* p = c->parent ? control(c->parent) : nullptr;
        if (p && p->type() == ControlType::Sheet && c->type() == ControlType::Tab) {
            // A control on a tab shows only while its tab is the selected one.
            auto& tabs = p->children;
            auto it = std::find(tabs.begin(), tabs.end(), c->feq);
            if (it == tabs.end() || static_cast<int>(it - tabs.begin()) + 1 != p->selected) return false;
        }
        c = p;
    }
    return control(feq) != nullptr;
}

bool Window::enabled(int feq) const
{
    for (const Control* c = control(feq); c; c = c->parent ? control(c->parent) : nullptr)
        if (c->d.disable) return false;
    return control(feq) != nullptr;
}

int Window::textWidth(int feq) const
{
    const Control* c = control(feq);
    return c ? textWidth(feq, c->d.text) : 0;
}

int Window::textWidth(int feq, const std::string& text) const
{
    const Control* c = control(feq);
    return c ? display().textWidth(*this, *c, text) : 0;
}

int Display::textWidth(const Window& w, const Control& c, const std::string& text) const
{
    const int size = c.d.fontSize > 0 ? c.d.fontSize : w.data().fontSize > 0 ? w.data().fontSize : 8;
    return static_cast<int>(text.size()) * 4 * size / 8;
}

bool Window::alerted(int feq, int key) const
{
    if (std::find(alerts_.begin(), alerts_.end(), key) != alerts_.end()) return true;
    if (const Control* c = control(feq))
        for (auto& [slot, k] : c->alerts)
            if (k == key) return true;
    return false;
}

void Window::changed(Control& c, Prop what)
{
    if (isOpen()) display().controlChanged(*this, c, what);
}

std::string Window::formatted(const Control& c) const
{
    if (!c.d.use) return c.screen;
    // A masked entry keeps all that was typed: its picture gives its width
    // on the screen, never a limit that would cut a password short.
    if (c.d.password) return c.d.use->get();
    return showValue(c.d.picture, c.d.use->get());
}

void Window::displayOne(Control& c)
{
    const Use& use = c.d.use;
    // A field the program marked touched (to be accepted as it is left,
    // changed or not) keeps the mark while it shows what it showed: a
    // window redisplaying as it regains the focus does not undo it.
    bool touched = false;
    switch (c.type()) {
    case ControlType::Entry: case ControlType::Spin: case ControlType::Text:
    case ControlType::String: case ControlType::Combo:
        // Refused text stays shown until the user mends it or the program
        // gives the variable another value; so does text typed and not yet
        // accepted (a window redisplaying as it regains the focus never
        // throws away what its user was typing).
        if (!c.refusal.empty() && use && use->get() == c.refusedOver) return;
        if (c.changed && use && use->get() == c.typedOver && c.screen != formatted(c)) return;
        if (use) {
            const std::string shown = formatted(c);
            touched = c.changed && c.screen == shown;
            c.screen = shown;
        }
        break;
    case ControlType::Check:
        if (use) {
            std::string v = use->get();
            bool on = use->numeric() ? textToNumber(v) == textToNumber(c.d.trueValue) : sameText(v, c.d.trueValue);
            c.screen = on ? "1" : "0";
        }
        break;
    case ControlType::Option:
        if (use) {
            std::string v = use->get();
            c.selected = 0;
            int ordinal = 0;
            for (int r : c.children) {
                const Control* radio = control(r);
                if (!radio || radio->type() != ControlType::Radio) continue;
                ++ordinal;
                bool match = !radio->d.value.empty() ? sameText(v, radio->d.value)
                           : use->numeric()          ? textToNumber(v) == Decimal(ordinal)
                                                     : sameText(v, removeAmpersand(radio->d.text));
                if (match) { c.selected = ordinal; break; }
            }
        }
        break;
    case ControlType::List: {
        int rows = c.d.from ? c.d.from->rowCount() : 0;
        if (c.d.drop && use) {
            // A drop list bound to a variable shows the row of its value,
            // and no row while the value names none.
            const std::string v = use->get();
            c.selected = 0;
            for (int r = 1; r <= rows && !CLIP(v).empty(); ++r)
                if (sameText(CLIP(c.d.from->cell(r, 1)), CLIP(v))) {
                    c.selected = r;
                    break;
                }
            changed(c, Prop::Items);
            break;
        }
        if (c.selected > rows) c.selected = rows;
        if (c.selected == 0 && rows > 0) c.selected = 1;
        changed(c, Prop::Items);
        break;
    }
    case ControlType::Progress:
        if (use) c.progress = static_cast<int>(textToNumber(use->get()).toInteger());
        break;
    default: break;
    }
    c.changed = touched;
    c.refusal.clear();
    c.refusalHeard = false;
    changed(c, Prop::ScreenText);
}

bool Window::updateOne(Control& c)
{
    const Use& use = c.d.use;
    if (!use) return true;
    switch (c.type()) {
    case ControlType::Entry: case ControlType::Spin: case ControlType::Text: case ControlType::Combo: {
        std::string value = c.screen;
        const Picture* p = c.d.picture.empty() ? nullptr : &Picture::cached(c.d.picture);
        if (p && p->kind() != PictureKind::String && p->kind() != PictureKind::Invalid) {
            auto n = p->deformat(c.screen);
            if (!n) return refuse(c, p->refusal(c.screen));
            Decimal v = *n;
            // A spin keeps its value inside its range: the nearer bound.
            if (c.type() == ControlType::Spin && c.d.rangeHigh > c.d.rangeLow) {
                if (v < Decimal(c.d.rangeLow)) v = Decimal(c.d.rangeLow);
                if (v > Decimal(c.d.rangeHigh)) v = Decimal(c.d.rangeHigh);
            }
            value = v.toString();
        } else {
            if (const int limit = typedTextLimit(c); p && limit > 0 && c.changed && c.type() != ControlType::Text &&
                                                     static_cast<int>(CLIP(c.screen).size()) > limit) {
                // Typed text longer than its picture would be cut.
                return refuse(c, "The text is longer than the " + std::to_string(limit) +
                                     " characters this field holds.");
            }
            // A number shown through a text picture, or through none, is
            // read as a numeric picture reads it: other text is refused in
            // the same words, never handed to a variable that cannot hold it.
            if (use->numeric()) {
                const auto n = readTypedNumber(c.screen);
                if (!n) return refuse(c, notANumber(c.screen));
                value = n->toString();
            }
        }
        // A value the variable would change on storing (a cost over its
        // digits, 300 in a BYTE) is refused as well: it never reaches it.
        if (std::string why = use->refuses(value); !why.empty()) return refuse(c, why);
        use->set(value);
        c.refusal.clear();
        c.refusalHeard = false;
        break;
    }
    case ControlType::Check:
        use->set(c.screen == "1" ? c.d.trueValue : c.d.falseValue);
        break;
    case ControlType::Option: {
        int ordinal = 0;
        for (int r : c.children) {
            const Control* radio = control(r);
            if (!radio || radio->type() != ControlType::Radio) continue;
            if (++ordinal != c.selected) continue;
            if (!radio->d.value.empty()) use->set(radio->d.value);
            else if (use->numeric()) use->set(numberToText(static_cast<long long>(ordinal)));
            else use->set(removeAmpersand(radio->d.text));
        }
        break;
    }
    case ControlType::List:
        // A list bound to a variable (a drop list) gives it the first field of its row.
        if (c.d.from && c.selected >= 1 && c.selected <= c.d.from->rowCount()) use->set(c.d.from->cell(c.selected, 1));
        break;
    default: break;
    }
    return true;
}

bool Window::refuse(Control& c, std::string why)
{
    c.refusal = why.empty() ? "The text typed here cannot be taken." : std::move(why);
    c.refusedOver = c.d.use ? c.d.use->get() : std::string();
    return false;
}

std::string Window::refusal(int feq) const
{
    const Control* c = control(feq);
    return c ? c->refusal : std::string();
}

void Window::forRange(int feq, int last, const std::function<void(Control&)>& f)
{
    if (last == 0) {
        if (Control* c = control(feq)) f(*c);
        return;
    }
    int lo = std::min(feq, last), hi = std::max(feq, last);
    for (auto it = controls_.lower_bound(lo); it != controls_.end() && it->first <= hi; ++it) f(*it->second);
}

void Window::DISPLAY()
{
    for (int feq : order_) displayOne(*controls_[feq]);
}

void Window::DISPLAY(int feq, int last)
{
    forRange(feq, last, [&](Control& c) { displayOne(c); });
}

void Window::UPDATE()
{
    for (int feq : order_) updateOne(*controls_[feq]);
}

void Window::UPDATE(int feq, int last)
{
    forRange(feq, last, [&](Control& c) { updateOne(c); });
}

void Window::CHANGE(int feq, const std::string& value)
{
    Control* c = control(feq);
    if (!c) return;
    c->screen = value;
    updateOne(*c);
    displayOne(*c);
}

void Window::ENABLE(int feq, int last) { forRange(feq, last, [&](Control& c) { c.d.disable = false; changed(c, Prop::Disable); }); }
void Window::DISABLE(int feq, int last) { forRange(feq, last, [&](Control& c) { c.d.disable = true; changed(c, Prop::Disable); }); }
void Window::HIDE(int feq, int last) { forRange(feq, last, [&](Control& c) { c.d.hide = true; changed(c, Prop::Hide); }); }
void Window::UNHIDE(int feq, int last) { forRange(feq, last, [&](Control& c) { c.d.hide = false; changed(c, Prop::Hide); }); }

void Window::SELECT()
{
    pass_ = AcceptAllPass{};
    pass_.active = true;
    display().wake();
}

void Window::SELECT(int feq, int tabOrRow)
{
    Control* c = control(feq);
    if (!c) return;
    selectedInEvent_ = true;
    if (pass_.active) pass_.stopped = true;
    // The entry Enter accepted is sent back to by the program: it refused
    // what was typed (and said so), so the default button that Enter was
    // to press next is not pressed, as for text the picture refuses.
    if (event_ == Event::Accepted && eventKey_ == Key::Enter && feq == field_)
        std::erase_if(queue_, [this](const Pending& p) {
            const Control* k = control(p.feq);
            return p.event == Event::Accepted && p.keycode == Key::Enter && k && k->type() == ControlType::Button;
        });
    if (c->type() == ControlType::Tab) {
        // Selecting a tab shows its page.
        if (Control* sheet = control(c->parent)) {
            auto& tabs = sheet->children;
            auto it = std::find(tabs.begin(), tabs.end(), feq);
            if (it != tabs.end()) {
                sheet->selected = static_cast<int>(it - tabs.begin()) + 1;
                changed(*sheet, Prop::Selected);
            }
        }
        return;
    }
    if (tabOrRow > 0 && (c->type() == ControlType::List || c->type() == ControlType::Sheet)) {
        c->selected = tabOrRow;
        changed(*c, Prop::Selected);
        // A page the program shows gets the keyboard on its first control,
        // as a page the user names does.
        if (c->type() == ControlType::Sheet)
            if (const int first = firstOnPage(feq)) {
                c = control(first);
                feq = first;
            }
    }
    // A control that cannot hold the focus (a region, a prompt) passes it on
    // to the next one that can.
    if (!takesFocus(c->type())) {
        auto at = std::find(order_.begin(), order_.end(), feq);
        for (auto it = at; it != order_.end(); ++it) {
            const Control& k = *controls_[*it];
            if (*it > 0 && takesFocus(k.type()) && !k.d.hide && enabled(*it)) {
                c = controls_[*it].get();
                feq = *it;
                break;
            }
        }
        if (!takesFocus(c->type())) return;
    }
    // Focusing a control on another tab brings its tab to the front.
    if (int tab = tabOf(feq); tab && !visible(feq) && !c->d.hide) SELECT(tab);
    focus_ = feq;
    selecting_ = feq;
    if (isOpen()) display().focusChanged(*this, feq);
    queue(Event::Selected, feq);
}

void Window::POST(int event, int feq) { queue(event, feq); }

void Window::queue(int event, int feq, int keycode, char character)
{
    queue_.push_back(Pending{event, feq, keycode, character});
    display().wake();
}

int Window::CREATE(int feq, ControlType type, int parent)
{
    if (feq == 0) {
        feq = 1;
        while (controls_.count(feq)) ++feq;
    }
    if (controls_.count(feq)) return 0;
    ControlData d;
    d.type = type;
    d.hide = true;   // a created control shows once UNHIDE'd, after it is set up
    if (type == ControlType::Progress) d.rangeHigh = 100;
    addControl(std::move(d), parent, feq);
    if (isOpen()) display().controlCreated(*this, *control(feq));
    assertInvariants();
    return feq;
}

void Window::removeControl(int feq)
{
    Control* c = control(feq);
    if (!c) return;
    for (int child : std::vector<int>(c->children)) removeControl(child);
    if (isOpen()) display().controlDestroyed(*this, *c);
    if (c->parent)
        if (Control* p = control(c->parent)) std::erase(p->children, feq);
    if (!c->d.name.empty()) names_.erase(UPPER(c->d.name));
    std::erase(order_, feq);
    if (focus_ == feq) focus_ = 0;
    if (leftForCancel_ == feq) leftForCancel_ = 0;
    controls_.erase(feq);
}

void Window::DESTROY(int feq, int last)
{
    std::vector<int> doomed;
    forRange(feq, last, [&](Control& c) { doomed.push_back(c.feq); });
    for (int f : doomed) removeControl(f);
    assertInvariants();
}

void Window::ALERT(int key)
{
    if (std::find(alerts_.begin(), alerts_.end(), key) == alerts_.end()) alerts_.push_back(key);
}

void Window::ALERT(int first, int last)
{
    for (int k = first; k <= last; ++k) ALERT(k);
}

void Window::UNALERT() { alerts_.clear(); }
void Window::UNALERT(int key) { std::erase(alerts_, key); }

void Window::ALIAS(int key, int asKey)
{
    if (key == asKey) aliases_.erase(key);
    else aliases_[key] = asKey;
}

void Window::ALIAS() { aliases_.clear(); }

int Window::keyAlias(int key) const
{
    auto it = aliases_.find(key);
    return it == aliases_.end() ? key : it->second;
}

int Window::CHOICE(int feq) const
{
    const Control* c = control(feq);
    return c ? c->selected : 0;
}

std::string Window::prop(int feq, Prop p, int index) const
{
    if (feq == 0) {
        switch (p) {
        case Prop::Text: return d_.title;
        case Prop::Xpos: return numberToText(static_cast<long long>(d_.at.x));
        case Prop::Ypos: return numberToText(static_cast<long long>(d_.at.y));
        case Prop::Width: return numberToText(static_cast<long long>(d_.at.width));
        case Prop::Height: return numberToText(static_cast<long long>(d_.at.height));
        case Prop::Timer: return numberToText(static_cast<long long>(d_.timer));
        case Prop::Hide: return d_.hide ? "1" : "";
        case Prop::Icon: return d_.icon;
        case Prop::FontName: return d_.fontName;
        case Prop::FontSize: return numberToText(static_cast<long long>(d_.fontSize));
        case Prop::Color: return numberToText(static_cast<long long>(d_.color));
        case Prop::MinWidth: return numberToText(static_cast<long long>(d_.minWidth));
        case Prop::MinHeight: return numberToText(static_cast<long long>(d_.minHeight));
        case Prop::AcceptAll: return pass_.active ? "1" : "";
        case Prop::Handle: return numberToText(static_cast<long long>(handle_));
        case Prop::Active: return isOpen() && !blocked() ? "1" : "";
        case Prop::Wizard: return {};
        case Prop::Wallpaper: return d_.wallpaper;
        case Prop::Centered: return d_.centered ? "1" : "";
        case Prop::Tiled: return d_.tiled ? "1" : "";
        case Prop::Palette: return numberToText(static_cast<long long>(d_.palette));
        case Prop::StatusText: return statusText(index);
        case Prop::Status:
            if (index < 1 || index > static_cast<int>(d_.statusWidths.size())) return "0";
            return numberToText(static_cast<long long>(d_.statusWidths[static_cast<std::size_t>(index - 1)]));
        case Prop::VScroll: return d_.vscroll ? "1" : "";
        default: return {};
        }
    }
    const Control* c = control(feq);
    if (!c) return {};
    if (p == Prop::Handle) return numberToText(static_cast<long long>(handle_ * 10000 + feq));
    return readProp(*c, p, index);
}

int Window::propInt(int feq, Prop p, int index) const
{
    return static_cast<int>(textToNumber(prop(feq, p, index)).toInteger());
}

void Window::setProp(int feq, Prop p, int value, int index)
{
    setProp(feq, p, numberToText(static_cast<long long>(value)), index);
}

void Window::setProp(int feq, Prop p, const std::string& value, int index)
{
    if (feq == 0) {
        int n = static_cast<int>(textToNumber(value).toInteger());
        switch (p) {
        case Prop::Text: d_.title = value; break;
        case Prop::Xpos: d_.at.x = n; break;
        case Prop::Ypos: d_.at.y = n; break;
        case Prop::Width: d_.at.width = n; break;
        case Prop::Height: d_.at.height = n; break;
        case Prop::Timer: d_.timer = n; break;
        case Prop::Hide: d_.hide = n != 0; break;
        case Prop::Icon: d_.icon = value; break;
        case Prop::FontName: d_.fontName = value; break;
        case Prop::FontSize: d_.fontSize = n; break;
        case Prop::Color: d_.color = n; break;
        case Prop::MinWidth: d_.minWidth = n; break;
        case Prop::MinHeight: d_.minHeight = n; break;
        case Prop::StatusText: statusTexts_[index] = value; break;
        case Prop::Status: {
            // Zones added at run time; a width of 0 removes the zone and
            // every zone after it, with their texts.
            if (index < 1) return;
            auto& widths = d_.statusWidths;
            const auto zone = static_cast<std::size_t>(index);
            if (n == 0) {
                if (zone > widths.size()) return;
                widths.resize(zone - 1);
                statusTexts_.erase(statusTexts_.lower_bound(index), statusTexts_.end());
            } else {
                if (widths.size() < zone) widths.resize(zone, -1);
                widths[zone - 1] = n;
            }
            break;
        }
        case Prop::Wallpaper: d_.wallpaper = value; break;
        case Prop::Centered: d_.centered = n != 0; break;
        case Prop::Tiled: d_.tiled = n != 0; break;
        case Prop::Palette: d_.palette = n; break;
        case Prop::VScroll: d_.vscroll = n != 0; break;
        default: return;
        }
        if (isOpen()) display().windowChanged(*this, p);
        return;
    }
    Control* c = control(feq);
    if (!c) return;
    if (p == Prop::Selected && c->type() == ControlType::Option) {
        c->selected = static_cast<int>(textToNumber(value).toInteger());
        updateOne(*c);
        changed(*c, Prop::ScreenText);
        return;
    }
    if (!writeProp(*c, p, value, index)) return;
    if (p == Prop::ScreenText) updateOne(*c);
    // A STRING without a variable shows its text: a new text is what it shows.
    if (p == Prop::Text && c->type() == ControlType::String && !c->d.use) {
        c->screen = c->d.text;
        changed(*c, Prop::ScreenText);
    }
    changed(*c, p);
}

void Window::assertInvariants() const
{
#ifndef NDEBUG
    // 1. Numbers are unique and 0 is the window: order_ and controls_ agree.
    assert(order_.size() == controls_.size());
    assert(!controls_.count(0));
    for (int feq : order_) {
        const Control& c = *controls_.at(feq);
        assert(c.feq == feq);
        // Every parent exists and lists the control among its children.
        if (c.parent) {
            const Control* p = control(c.parent);
            assert(p && std::count(p->children.begin(), p->children.end(), feq) == 1);
        }
        if (!c.d.name.empty()) assert(names_.at(UPPER(c.d.name)) == feq);
    }
    // 2. An open window belongs to a thread that lists it (when it has one).
    if (Runtime* rt = Runtime::current(); rt && isOpen() && rt->alive(thread_)) {
        auto all = rt->openWindows();
        assert(std::find(all.begin(), all.end(), this) != all.end());
    }
    // 9. A field left waiting for Cancel is one of the window's controls.
    assert(leftForCancel_ == 0 || controls_.count(leftForCancel_));
#endif
}

bool Window::hasPending(int event) const
{
    return std::any_of(queue_.begin(), queue_.end(), [event](const Pending& p) { return p.event == event; });
}

std::string Window::statusText(int zone) const
{
    auto it = statusTexts_.find(zone);
    return it == statusTexts_.end() ? std::string() : it->second;
}

}  // namespace platform
