// The file manager windows (see file_manager.h).
#include "admin/file_manager.h"

#include "model/globals.h"
#include "platform/values/text.h"
#include "platform/values/time_slice.h"
#include "platform/windows/control_list.h"
#include "platform/windows/event.h"
#include "platform/windows/keycodes.h"
#include "platform/windows/window.h"
#include "ui/secured_windows.h"
#include "ui/frame_events.h"
#include "ui/window_dressing.h"

#include <iterator>
#include <memory>

namespace admin {

using namespace platform;

namespace {

// One of the three manager windows: the rows it lists, its caption, and the procedure name that
// keys its dressing and, when secured, the rights looked up for it.
struct Instance {
    FileManagerKind kind;
    const char* title;
    const char* procedure;
    // Whether rights guard the window and its actions, as every secured
    // window's (its procedure's entry in the table of secured windows); not
    // for the start-up manager, which runs before a login.
    bool secured = false;
};

// Bit 0 opens the window; each action button has the next bit, in the
// order of actionButtons (the rights string "Access|Build|Pack|...").

struct ActionButton {
    const char* name;
    const char* text;
    const char* action;
    const char* tip;          // every instance
    const char* runTimeTip;   // the start-up manager only
};

// The order of this table fixes the rights bits: entry i is allowed by bit i+1 (actionRight), so
// inserting or reordering entries moves every later action onto another bit of the rights string.
const ActionButton actionButtons[] = {
    {"?Build", "&Build", "Build", "Build the key files for the tagged data files", ""},
    {"?Pack", "&Pack", "Pack", "Pack the tagged data files", ""},
    {"?Release", "&Release", "Release", "Release any held records in the tagged files", ""},
    {"?Fix", "&Fix", "Fix", "", "Interface to TPSFix utility"},
    {"?Freshen", "Fre&shen", "Freshen", "", "Copy the records into a new file"},
    {"?Info", "&Info", "Info", "", "Get information about each file"},
    {"?Create", "&Create", "Create", "", "Create any non-existent files"},
};

// Maps the list's 1-based column numbers to the ListRow fields in their declared order; any other
// column shows empty.
std::string cellOf(const ListRow& r, int field)
{
    switch (field) {
    case 1: return r.TAG;
    case 2: return std::to_string(r.TAGICON);
    case 3: return r.FILEDESC;
    case 4: return r.FILERECORDS;
    case 5: return r.DISKNAME;
    case 6: return r.FILENAME;
    case 7: return r.OWNER;
    default: return {};
    }
}

// The list reads and writes manager.ListQueue through closures that hold the manager by reference,
// so the manager must outlive the window built from this spec.
WindowSpec mainWindow(const Instance& in, FileMaintenance& manager)
{
    const bool runTime = in.kind == FileManagerKind::RunTime;
    std::vector<ControlSpec> c;
    if (!runTime) c.push_back(PROMPT("Use with Care !").at(8, 4, 80, 10).name("?UseWithCare"));
    if (in.kind == FileManagerKind::NoRegister)
        c.push_back(PROMPT("You must first open an Asset Register to see it's Files here !").at(90, 4, 260, 10)
                        .name("?OpenRegisterFirst"));
    // The list asks for rows from 1, so row r is ListQueue[r-1].
    auto rows = std::make_shared<FunctionListSource>(
        [&manager] { return int(manager.ListQueue.size()); },
        [&manager](int row, int field) { return cellOf(manager.ListQueue[std::size_t(row - 1)], field); });
    // Marking a row sets only its TAG; TAGICON, and so the tick, follows when the list is accepted
    // and takeMarks runs.
    c.push_back(LIST()
                    .name("?ListQueue")
                    .at(8, 18, 336, 176)
                    .vscroll()
                    .format("11L(2)I@s2@93L(2)~File~@s40@40R(2)~Records~@s10@576L(2)~Disk name~@s144@")
                    .from(rows)
                    .marks([&manager](int row) { return CLIP(manager.ListQueue[std::size_t(row - 1)].TAG) == "1"; },
                           [&manager](int row, bool on) { manager.ListQueue[std::size_t(row - 1)].TAG = on ? "1" : ""; }));
    int y = 18;
    // Buttons stack down the right side 18 units apart (16 high, 2 between): Tag All at 18, Untag
    // All at 36, Build at 54, and so on.
    const auto button = [&](const char* name, const char* text, const char* tip) {
        ControlSpec b = BUTTON(text).name(name).at(352, y, 64, 16);
        if (*tip) b.tip(tip);
        y += 18;
        return b;
    };
    c.push_back(button("?tagall", "&Tag All", "Tag all the files").icon("ADD.ICO"));
    c.push_back(button("?Untagall", "&Untag All", "Untag all of the files").icon("REMOVE.ICO"));
    for (const ActionButton& a : actionButtons) {
        // Create appears only in the start-up manager; its bit in the rights still counts from its
        // place in actionButtons.
        if (std::string_view(a.action) == "Create" && !runTime) continue;
        // A button's general tip wins; without one, the start-up manager uses its own tip and the
        // other managers show none.
        c.push_back(button(a.name, a.text, *a.tip ? a.tip : runTime ? a.runTimeTip : ""));
    }
    // Leaves a wider gap above Done than between the other buttons.
    y += 4;
    c.push_back(button("?Done", "&Done", "Close this window"));
    return WINDOW(in.title).at(0, 0, 424, 202).center().controls(std::move(c));
}

// Adds a tip entry for the list and for each named button whose FEQ is not 0.
ui::Dressing dressingOf(const Instance& in, Window& w)
{
    ui::Dressing d{in.procedure, ui::WindowType::Other, {}};
    d.tips.push_back({w.FEQ("?ListQueue"), "LIST", "?ListQueue"});
    for (const char* name : {"?tagall", "?Untagall", "?Build", "?Pack", "?Release", "?Fix", "?Freshen", "?Info",
                             "?Create", "?Done"})
        if (int feq = w.FEQ(name)) d.tips.push_back({feq, "BUTTON", name});
    return d;
}

// Bit 0 is the right to open the window, so action i takes bit i+1: Build (0) gives 2, Pack (1)
// gives 4, Create (6) gives 128.
long actionRight(std::size_t index) { return 2L << index; }

// Checks the opening right, then offers the crash-marker fix before any window opens, then runs
// the window until Done or close; every way out leaves GLO_Response at 2.
void runFileManager(const Instance& in)
{
    model::GLO_Request = 0;
    model::GLO_Response = 0;
    const bool secured = in.secured;
    const ui::Secured security = secured ? ui::securedAs(in.procedure) : ui::Secured{};
    long rights = ui::allowed(security);
    // Without bit 0 the user sees the restricted-access message and no window opens.
    if (!(rights & 1)) {
        ui::accessMessage("AccessRestricted");
        model::GLO_Response = 2;
        return;
    }
    FileMaintenance manager(in.kind);
    // offerBadFileFix answers false when a marker was found and the user said No; the window is
    // then not opened. A Yes ends the program inside the call.
    if (!manager.offerBadFileFix()) {
        model::GLO_Response = 2;
        return;
    }
    if (KEYCODE() == Key::MouseRight) SETKEYCODE(0);
    Window w(mainWindow(in, manager));
    w.OPEN();
    const ui::Dressing dressing = dressingOf(in, w);
    ui::dressWindow(w, dressing);
    const int list = w.FEQ("?ListQueue");
    // Icon 1 of the list is the tick that a row's TAGICON of 1 selects.
    w.setProp(list, Prop::IconList, "~SmallTik.Ico", 1);
    const auto refreshList = [&] { w.DISPLAY(list); };
    // An action whose right is missing is disabled, and its button does
    // nothing even when pressed some other way.
    const auto allowedAction = [&](std::size_t i) { return (rights & actionRight(i)) != 0; };
    // A name whose FEQ is 0 has no button here and is skipped.
    const auto disableMissing = [&] {
        for (std::size_t i = 0; i < std::size(actionButtons); ++i)
            if (int feq = w.FEQ(actionButtons[i].name)) {
                if (allowedAction(i)) w.ENABLE(feq);
                else w.DISABLE(feq);
            }
    };
    if (secured) w.ALERT(Key::CtrlF8);
    disableMissing();
    while (w.ACCEPT()) {
        if (ui::frameEvent(w, dressing, security) || ui::redisplayRejected(w)) continue;
        const int event = w.EVENT();
        if (event == Event::OpenWindow) {
            if (!w.acceptAll()) w.DISPLAY();
            w.SELECT(list);
            continue;
        }
        // Rights are read again on each return of focus, so a change made while another window had
        // focus enables or disables the buttons now.
        if (event == Event::GainFocus) {
            if (KEYCODE() == Key::MouseRight) SETKEYCODE(0);
            rights = ui::allowed(security);
            disableMissing();
            if (!w.acceptAll()) w.DISPLAY();
            continue;
        }
        if (event != Event::Accepted) continue;
        const int field = w.FIELD();
        // Accepting the list makes each row's tick follow its TAG, marks made by clicking
        // included.
        if (field == list) {
            manager.takeMarks();
            refreshList();
        } else if (field == w.FEQ("?tagall")) {
            manager.tagAll();
            refreshList();
        } else if (field == w.FEQ("?Untagall")) {
            manager.untagAll();
            refreshList();
        } else if (field == w.FEQ("?Done")) {
            w.POST(Event::CloseWindow);
        } else {
            // The right is checked again here, so a disabled action that is triggered some other
            // way still runs nothing.
            for (std::size_t i = 0; i < std::size(actionButtons); ++i)
                if (field == w.FEQ(actionButtons[i].name) && allowedAction(i)) {
                    // CHOICE counts from 1 and gives 0 when no row is highlighted; 0 becomes
                    // ListQueue.size(), an index ActionRun ignores, so with nothing tagged nothing
                    // runs. Choice 3 becomes index 2.
                    const int highlighted = w.CHOICE(list);
                    RunAction(manager, actionButtons[i].action,
                              highlighted >= 1 ? std::size_t(highlighted - 1) : manager.ListQueue.size());
                    refreshList();
                }
        }
    }
    ui::undressWindow(w, dressing);
    w.CLOSE();
    model::GLO_Response = 2;
}

}  // namespace

// The run advances only on the window's open and timer events, so the rest of the program keeps
// running between batches; the window closes itself once the run has ended.
void RunAction(FileMaintenance& manager, const std::string& action, std::size_t highlighted)
{
    ActionRun run(manager, action, highlighted);
    Window p(WINDOW("Progress...").at(0, 0, 200, 92).center().timer(1).controls({
        PROMPT("Current File :").at(8, 8, 60, 10),
        STRING("").at(72, 8, 120, 10).name("?Loc:CurrentFile"),
        PROMPT("Action :").at(8, 20, 60, 10),
        STRING("").at(72, 20, 120, 10).name("?Loc:ActionText"),
        PROMPT("Progress :").at(8, 32, 60, 10),
        PROGRESS().at(72, 32, 90, 10).range(0, 100).name("?Loc:Progress"),
        STRING("").at(166, 32, 26, 10).name("?ProgressNumber"),
        PROMPT("Files Left     :").at(8, 44, 60, 10),
        STRING("").at(72, 44, 40, 10).name("?Loc:FilesLeft"),
        BUTTON("&Cancel").at(76, 66, 48, 16).name("?Cancel"),
    }));
    const ui::Dressing dressing{"FileManagerProgress", ui::WindowType::Process, {}};
    // Copies the run's report into the window; the percentage appears both as the bar and as text.
    const auto show = [&] {
        const ProgressReport& r = run.report();
        p.setProp(p.FEQ("?Loc:CurrentFile"), Prop::Text, r.currentFile);
        p.setProp(p.FEQ("?Loc:ActionText"), Prop::Text, r.actionText);
        p.setProp(p.FEQ("?Loc:Progress"), Prop::Progress, int(r.progress));
        p.setProp(p.FEQ("?ProgressNumber"), Prop::Text, std::to_string(r.progress));
        p.setProp(p.FEQ("?Loc:FilesLeft"), Prop::Text, std::to_string(r.filesLeft));
    };
    p.OPEN();
    ui::dressWindow(p, dressing);
    show();
    while (p.ACCEPT()) {
        if (ui::frameEvent(p, dressing)) continue;
        const int event = p.EVENT();
        if (event == Event::OpenWindow || event == Event::Timer) {
            TimeSlice slice;
            while (!run.ended() && slice.more()) run.step();
            show();
            if (run.ended()) p.POST(Event::CloseWindow);
        } else if (event == Event::Accepted && p.FIELD() == p.FEQ("?Cancel")) {
            // Cancel only stops a build in hand; between other actions it changes nothing and the
            // run goes on with the next file at the next tick.
            run.cancel();
            show();
            if (run.ended()) p.POST(Event::CloseWindow);
        }
    }
    // Closed another way: the build in hand is abandoned, its file closed.
    run.cancel();
    // Undressed before closing, the reverse of the open order.
    ui::undressWindow(p, dressing);
    p.CLOSE();
}

void FileManager() { runFileManager({FileManagerKind::NoRegister, "File Manager", "FileManager", true}); }
void FileManager2() { runFileManager({FileManagerKind::Register, "File Manager 2", "FileManager2", true}); }
// The start-up manager is not secured, since it runs before any login.
void RunTimeFileManager() { runFileManager({FileManagerKind::RunTime, "Caption", "RunTimeFileManager"}); }

}  // namespace admin
