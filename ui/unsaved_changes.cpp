// The windows' unsaved changes (see unsaved_changes.h).
#include "ui/unsaved_changes.h"

#include "platform/windows/threads.h"
#include "platform/windows/window.h"

#include <algorithm>
#include <mutex>

namespace ui {

using namespace platform;

namespace {

struct Registration {
    const WorkHolder* owner;
    const Window* window;
    HeldWork kind;
    std::function<bool()> holds;
    std::string name;   // empty: the window's title
    int thread = 0;     // a run held by no window: the logical thread it runs on
    RunHolds runHolds = RunHolds::ItsWork;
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

WorkHolder::WorkHolder(const Window& window, HeldWork kind, std::function<bool()> holds, std::string name)
{
    std::lock_guard lock(registryLock());
    registry().push_back(Registration{this, &window, kind, std::move(holds), std::move(name)});
}

WorkHolder::WorkHolder(HeldWork kind, std::function<bool()> holds, std::string name, RunHolds register_)
{
    const Runtime* runtime = Runtime::current();
    const int thread = runtime ? runtime->running() : 0;
    std::lock_guard lock(registryLock());
    registry().push_back(Registration{this, nullptr, kind, std::move(holds), std::move(name), thread, register_});
}

RunHeld::RunHeld(std::string name, RunHolds holds)
    : WorkHolder(HeldWork::UnderWay, [] { return true; }, std::move(name), holds)
{
}

WorkHolder::~WorkHolder()
{
    std::lock_guard lock(registryLock());
    std::erase_if(registry(), [this](const Registration& r) { return r.owner == this; });
}

namespace {

// The work held by the registrations that `counts`, each once.
std::vector<WorkHeld> heldBy(const std::function<bool(const Registration&)>& counts)
{
    std::vector<Registration> asked;
    {
        std::lock_guard lock(registryLock());
        asked = registry();
    }
    // Asked outside the lock: the answers are the windows' own code.
    // A run held by no window waits on its logical thread for each of its
    // windows (its progress windows, one after another): work under way in
    // a window of that thread is the run's, named by the run alone.
    std::vector<int> runThreads;
    for (const Registration& r : asked)
        if (!r.window && r.thread != 0 && r.holds()) runThreads.push_back(r.thread);
    const auto partOfARun = [&runThreads](const Registration& r) {
        return r.window && r.kind == HeldWork::UnderWay &&
               std::find(runThreads.begin(), runThreads.end(), r.window->thread()) != runThreads.end();
    };
    std::vector<WorkHeld> held;
    for (const Registration& r : asked) {
        if (!counts(r) || (r.window && !r.window->isOpen()) || partOfARun(r) || !r.holds()) continue;
        WorkHeld w{r.kind, r.name.empty() && r.window ? r.window->prop(0, Prop::Text) : r.name};
        // Each name once.
        if (std::find(held.begin(), held.end(), w) == held.end()) held.push_back(std::move(w));
    }
    return held;
}

}  // namespace

std::vector<WorkHeld> workHeld()
{
    return heldBy([](const Registration&) { return true; });
}

std::vector<WorkHeld> runsHoldingTheRegister()
{
    return heldBy([](const Registration& r) { return r.runHolds == RunHolds::TheRegister; });
}

std::vector<std::string> windowsHoldingChanges()
{
    std::vector<std::string> titles;
    for (const WorkHeld& w : workHeld())
        if (w.kind == HeldWork::TypedChange) titles.push_back(w.name);
    return titles;
}

std::string heldWorkMessage(const std::vector<WorkHeld>& held, const std::string& because)
{
    // Each kind under its heading, with the names of what holds it.
    const auto named = [&held](HeldWork kind, const char* heading) {
        std::string part;
        for (const WorkHeld& w : held)
            if (w.kind == kind) part += (part.empty() ? std::string(heading) : std::string()) + "|" + w.name;
        return part;
    };
    const std::string changes = named(HeldWork::TypedChange, "A change that is not saved is held in:");
    const std::string underWay = named(HeldWork::UnderWay, "Work that has not ended is under way:");
    const char* first = !changes.empty() && !underWay.empty()
                            ? "Save or cancel the change, and let the work end or cancel it, first: "
                        : !changes.empty() ? "Save or cancel it there first: "
                                           : "Let it end or cancel it there first: ";
    return changes + (changes.empty() || underWay.empty() ? "" : "|") + underWay + "|" + first + because;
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
