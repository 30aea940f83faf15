// The windows' unsaved changes (see unsaved_changes.h).
#include "ui/unsaved_changes.h"

#include "platform/windows/window.h"

#include <algorithm>
#include <mutex>

namespace ui {

using namespace platform;

namespace {

struct Registration {
    const UnsavedChange* owner;
    const Window* window;
    std::function<bool()> holdsChange;
};

std::mutex& registryLock()
{
    static std::mutex m;
    return m;
}

std::vector<Registration>& registry()
{
    static std::vector<Registration> r;
    return r;
}

// The controls whose content the user edits, a drop-down list's choice
// included; a list's highlighted row or a sheet's tab is only where the
// user looks.
bool holdsTypedValue(const Control& c)
{
    switch (c.type()) {
    case ControlType::Entry:
    case ControlType::Text:
    case ControlType::Spin:
    case ControlType::Combo:
    case ControlType::Check:
    case ControlType::Option: return true;
    case ControlType::List: return c.d.drop;
    default: return false;
    }
}

// What a field shows: its text, or the choice of an option or a drop list.
std::string shownValue(const Control& c)
{
    return c.type() == ControlType::Option || c.type() == ControlType::List ? std::to_string(c.selected) : c.screen;
}

}  // namespace

UnsavedChange::UnsavedChange(const Window& window, std::function<bool()> holdsChange)
{
    std::lock_guard lock(registryLock());
    registry().push_back(Registration{this, &window, std::move(holdsChange)});
}

UnsavedChange::~UnsavedChange()
{
    std::lock_guard lock(registryLock());
    std::erase_if(registry(), [this](const Registration& r) { return r.owner == this; });
}

std::vector<std::string> windowsHoldingChanges()
{
    std::vector<Registration> asked;
    {
        std::lock_guard lock(registryLock());
        asked = registry();
    }
    // Asked outside the lock: the answers are the windows' own code.
    std::vector<std::string> titles;
    for (const Registration& r : asked)
        if (r.window->isOpen() && r.holdsChange()) titles.push_back(r.window->prop(0, Prop::Text));
    return titles;
}

ShownFields::ShownFields(const Window& window) : window_(window), shown_(snapshot()) {}

std::vector<std::pair<int, std::string>> ShownFields::snapshot() const
{
    std::vector<std::pair<int, std::string>> shown;
    for (int feq : window_.order()) {
        const Control* c = window_.control(feq);
        if (c && holdsTypedValue(*c)) shown.emplace_back(feq, shownValue(*c));
    }
    return shown;
}

bool ShownFields::changed() const { return snapshot() != shown_; }

void ShownFields::settle() { shown_ = snapshot(); }

void ShownFields::settle(const std::vector<int>& fields)
{
    const std::vector<std::pair<int, std::string>> now = snapshot();
    for (auto& [feq, shown] : shown_) {
        if (std::find(fields.begin(), fields.end(), feq) == fields.end()) continue;
        for (const auto& [nowFeq, nowShown] : now)
            if (nowFeq == feq) shown = nowShown;
    }
}

namespace {

// A variable set since the window opened goes on the screen before what the
// fields show is taken as what the window opened with.
const Window& shownFirst(Window& window)
{
    window.DISPLAY();
    return window;
}

}  // namespace

TypedValues::TypedValues(Window& window)
    : shown_(shownFirst(window)), registration_(window, [this] { return !taken_ && shown_.changed(); })
{
}

}  // namespace ui
