// Window procedures driven end to end through the headless driver.
#include "platform/windows/headless_driver.h"
#include "platform/windows/message_box.h"
#include "platform/windows/window.h"
#include "platform/windows/window_input.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace platform {
namespace {

struct WindowTest : ::testing::Test {
    HeadlessDisplay display;
    Runtime runtime{display};
    Driver user{runtime, display};
};

// --- a small window procedure: an entry, a list over rows, OK and Cancel ---

struct CompanyResult {
    std::string name;
    int response = 0;
};

void EditCompany(CompanyResult& result)
{
    auto rows = std::make_shared<VectorListSource>(std::vector<std::vector<std::string>>{
        {"ALPHA", "1"}, {"BETA", "2"}, {"GAMMA", "30"}});
    std::string name;
    Window w(WINDOW("Company").at(0, 0, 200, 120).controls({
        PROMPT("&Name:").at(4, 4, 40, 10),
        ENTRY("@s20").at(50, 4, 100, 10).name("?Name").use(USE(name)),
        LIST().at(4, 20, 190, 60).name("?List").format("80L(2)~Company~@s20@20R(2)~No~@n3@").from(rows),
        BUTTON("&OK").at(100, 100, 40, 14).name("?OK").isDefault(),
        BUTTON("&Cancel").at(150, 100, 40, 14).name("?Cancel"),
    }));
    const int entry = w.FEQ("?Name"), list = w.FEQ("?List"), ok = w.FEQ("?OK"), cancel = w.FEQ("?Cancel");
    result.response = 2;
    w.OPEN();
    while (w.ACCEPT()) {
        if (EVENT() == Event::NewSelection && FIELD() == list) {
            name = rows->cell(w.CHOICE(list), 1);
            w.DISPLAY(entry);
        }
        if (EVENT() != Event::Accepted) continue;
        if (FIELD() == ok) {
            if (name.empty()) {
                MESSAGE("Enter a name.", "Company", Icon::Exclamation);
                w.SELECT(entry);
                continue;
            }
            if (MESSAGE("Save " + name + "?", "Company", Icon::Question, Button::Yes + Button::No, Button::No) ==
                Button::Yes) {
                result.name = name;
                result.response = 1;
                POST(Event::CloseWindow);
            }
        } else if (FIELD() == cancel) {
            POST(Event::CloseWindow);
        }
    }
}

TEST_F(WindowTest, SmallProcedureEndToEnd)
{
    CompanyResult result;
    runtime.START([&] { EditCompany(result); });
    user.run();
    auto w = user.window("Company");
    EXPECT_EQ(w.rows("?List"), (std::vector<std::string>{"ALPHA|1", "BETA|2", "GAMMA|30"}));

    // OK with no name: a warning, then the focus goes back to the entry.
    w.press("?OK");
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_EQ(user.message().caption, "Company");
    EXPECT_EQ(user.message().icon, Icon::Exclamation);
    user.answer(Button::OK);
    EXPECT_EQ(w.window().FOCUS(), w.feq("?Name"));

    // Picking a row copies it into the entry through the USE variable.
    w.pickRow("?List", 2);
    EXPECT_EQ(w.read("?Name"), "BETA");
    w.type("?Name", "DELTA");

    // No keeps the window open; Yes saves and closes it.
    w.press("?OK");
    EXPECT_EQ(user.message().text, "Save DELTA?");
    EXPECT_EQ(user.message().defaultButton, Button::No);
    user.answer(Button::No);
    EXPECT_TRUE(user.hasWindow("Company"));
    w.press("?OK");
    user.answer(Button::Yes);
    EXPECT_FALSE(user.hasWindow("Company"));
    EXPECT_EQ(result.name, "DELTA");
    EXPECT_EQ(result.response, 1);
    EXPECT_EQ(runtime.threadCount(), 0);
}

TEST_F(WindowTest, EnterPressesTheDefaultButtonAndEscCloses)
{
    CompanyResult result;
    runtime.START([&] { EditCompany(result); });
    user.run();
    auto w = user.window("Company");
    w.focus("?Name");
    WindowInput(w.window()).text(w.feq("?Name"), "OMEGA");
    w.key(Key::Enter);   // accepts the entry, then presses OK
    EXPECT_EQ(user.message().text, "Save OMEGA?");
    user.answer(Button::No);
    w.key(Key::Esc);
    EXPECT_FALSE(user.hasWindow("Company"));
    EXPECT_EQ(result.response, 2);
}

// --- the accept-all pass ---

struct Trace {
    std::vector<std::string> events;
};

void FormWithValidation(Trace& trace)
{
    std::string code, desc;
    Decimal amount;
    Window w(WINDOW("Form").at(0, 0, 200, 100).controls({
        ENTRY("@s8").at(40, 4, 60, 10).name("?Code").use(USE(code)),
        ENTRY("@s20").at(40, 18, 100, 10).name("?Desc").use(USE(desc)),
        ENTRY("@n-10.2").at(40, 32, 60, 10).name("?Amount").use(USE(amount)),
        BUTTON("&OK").at(100, 80, 40, 14).name("?OK"),
    }));
    w.OPEN();
    while (w.ACCEPT()) {
        if (EVENT() == Event::Accepted || EVENT() == Event::Completed || EVENT() == Event::Rejected)
            trace.events.push_back(eventName(EVENT()) + (FIELD() ? ":" + w.prop(FIELD(), Prop::Picture) : "") +
                                   (w.acceptAll() ? "*" : ""));
        if (EVENT() == Event::Accepted && FIELD() == w.FEQ("?OK")) w.SELECT();
        // The description must not be blank: its check stops the pass.
        if (EVENT() == Event::Accepted && FIELD() == w.FEQ("?Desc") && CLIP(desc).empty()) w.SELECT(w.FEQ("?Desc"));
        if (EVENT() == Event::Completed) trace.events.push_back("saved " + code + "/" + desc + "/" + amount.toString());
    }
}

TEST_F(WindowTest, AcceptAllPassIsStoppedBySelectAndCompletesOtherwise)
{
    Trace trace;
    runtime.START([&] { FormWithValidation(trace); });
    user.run();
    auto w = user.window("Form");
    w.type("?Code", "A1");
    trace.events.clear();
    w.press("?OK");
    EXPECT_EQ(trace.events, (std::vector<std::string>{"Accepted:", "Accepted:@s8*", "Accepted:@s20*"}));
    EXPECT_EQ(w.window().FOCUS(), w.feq("?Desc"));

    w.type("?Desc", "Truck");
    w.type("?Amount", "1234.5");
    EXPECT_EQ(w.read("?Amount"), "1,234.50");
    trace.events.clear();
    w.press("?OK");
    EXPECT_EQ(trace.events, (std::vector<std::string>{"Accepted:", "Accepted:@s8*", "Accepted:@s20*",
                                                      "Accepted:@n-10.2*", "Completed", "saved A1/Truck/1234.5"}));
}

TEST_F(WindowTest, TextTheEntryPictureRefusesIsRejected)
{
    Trace trace;
    runtime.START([&] { FormWithValidation(trace); });
    user.run();
    auto w = user.window("Form");
    w.type("?Amount", "twelve");
    EXPECT_EQ(trace.events.back(), "Rejected:@n-10.2");
}

// A display may report one departure from an entry twice before the
// program runs: the entry's own end of editing, then the focus arriving at
// the next control. The refusal reaches the program once, and the user
// hears it once (the form leaves its Rejected event to the window), with
// the keyboard back in the entry.
TEST_F(WindowTest, ARefusalReportedTwiceBeforeTheProgramRunsIsRejectedOnce)
{
    Trace trace;
    runtime.START([&] { FormWithValidation(trace); });
    user.run();
    auto w = user.window("Form");
    w.focus("?Amount");
    user.run();
    trace.events.clear();
    WindowInput input(w.window());
    const auto toldOnce = [&](const std::string& text) {
        ASSERT_TRUE(user.messageWaiting());
        EXPECT_EQ(user.message().text, text);
        user.answer(Button::OK);
        EXPECT_FALSE(user.messageWaiting());
        EXPECT_EQ(w.window().FOCUS(), w.feq("?Amount"));
    };
    input.text(w.feq("?Amount"), "twelve");
    EXPECT_FALSE(input.accept(w.feq("?Amount")));
    input.focus(w.feq("?Code"));
    user.run();
    EXPECT_EQ(trace.events, std::vector<std::string>{"Rejected:@n-10.2"});
    toldOnce("\"twelve\" is not a number.");

    // Typed again, the new text is judged afresh.
    trace.events.clear();
    input.focus(w.feq("?Amount"));
    input.text(w.feq("?Amount"), "thirteen");
    input.focus(w.feq("?Code"));
    user.run();
    EXPECT_EQ(trace.events, std::vector<std::string>{"Rejected:@n-10.2"});
    toldOnce("\"thirteen\" is not a number.");
}

// --- numbers typed as letters, and the buttons that go on with them ---

// Runs the window, recording each button pressed; refusals are left to the
// window.
void runRecordingButtons(Window& w, Trace& trace)
{
    w.OPEN();
    while (w.ACCEPT())
        if (EVENT() == Event::Accepted && w.control(FIELD())->type() == ControlType::Button)
            trace.events.push_back(w.control(FIELD())->d.name);
}

// A count under a text picture, a price under none, the default OK, Next
// (declared to use the values) and Cancel; the program hears the buttons
// and leaves refusals to the window.
void Quantities(Trace& trace, int& count, Decimal& price)
{
    Window w(WINDOW("Quantities").at(0, 0, 200, 80).controls({
        ENTRY("@s10").at(40, 4, 60, 10).name("?Count").use(USE(count)),
        ENTRY("").at(40, 18, 60, 10).name("?Price").use(USE(price)),
        BUTTON("&OK").at(10, 60, 40, 14).name("?OK").isDefault(),
        BUTTON("&Next").at(60, 60, 40, 14).name("?Next").usesValues(),
        BUTTON("&Cancel").at(110, 60, 40, 14).name("?Cancel"),
    }));
    runRecordingButtons(w, trace);
}

// An entry that edits a number refuses letters whatever its picture, in
// the words a numeric picture uses, and its variable keeps its value; a
// number typed with separators is taken. While the refusal stands, OK and
// Next tell it again instead of going on, however they are reached (the
// keyboard brought to the button first, as a click brings it, included);
// Cancel goes on.
TEST_F(WindowTest, LettersForANumberAreRefusedWhateverThePictureAndNothingGoesOnWithThem)
{
    Trace trace;
    int count = 2;
    Decimal price(5);
    runtime.START([&] { Quantities(trace, count, price); });
    user.run();
    auto w = user.window("Quantities");
    const auto told = [&](const std::string& text, const char* entry) {
        ASSERT_TRUE(user.messageWaiting()) << text;
        EXPECT_EQ(user.message().text, text);
        user.answer(Button::OK);
        EXPECT_FALSE(user.messageWaiting()) << "told twice";
        EXPECT_EQ(w.window().FOCUS(), w.feq(entry));
    };
    w.type("?Count", "777xyz");
    told("\"777xyz\" is not a number.", "?Count");
    EXPECT_EQ(count, 2);
    EXPECT_EQ(w.read("?Count"), "777xyz");
    w.type("?Price", "five");
    told("\"five\" is not a number.", "?Price");
    EXPECT_EQ(price, Decimal(5));

    for (const char* button : {"?OK", "?Next", "?OK"}) {
        SCOPED_TRACE(button);
        w.press(button);
        told("\"777xyz\" is not a number.", "?Count");
    }
    // The keyboard on the button before its press: the press left nothing
    // refused behind it, but the count still shows what it cannot hold.
    WindowInput(w.window()).focus(w.feq("?Next"));
    WindowInput(w.window()).press(w.feq("?Next"));
    user.run();
    told("\"777xyz\" is not a number.", "?Count");
    EXPECT_TRUE(trace.events.empty()) << ::testing::PrintToString(trace.events);

    // Typed afresh and refused as the keyboard goes to a button: the press
    // that follows is not made, and the refusal is told once.
    WindowInput(w.window()).text(w.feq("?Count"), "seven");
    WindowInput(w.window()).focus(w.feq("?Cancel"));
    WindowInput(w.window()).press(w.feq("?Cancel"));
    user.run();
    told("\"seven\" is not a number.", "?Count");
    EXPECT_TRUE(trace.events.empty()) << ::testing::PrintToString(trace.events);

    w.type("?Count", "1,234");
    w.type("?Price", "12.5");
    EXPECT_EQ(count, 1234);
    EXPECT_EQ(price, Decimal::fromText("12.5"));
    w.press("?Next");
    w.press("?Cancel");
    EXPECT_EQ(trace.events, (std::vector<std::string>{"?Next", "?Cancel"}));
}

// A refusal standing, Cancel goes on: the values are not used.
TEST_F(WindowTest, CancelGoesOnWhileARefusalStands)
{
    Trace trace;
    int count = 2;
    Decimal price;
    runtime.START([&] { Quantities(trace, count, price); });
    user.run();
    auto w = user.window("Quantities");
    w.type("?Count", "two");
    ASSERT_TRUE(user.messageWaiting());
    user.answer(Button::OK);
    w.press("?Cancel");
    EXPECT_FALSE(user.messageWaiting());
    EXPECT_EQ(trace.events, std::vector<std::string>{"?Cancel"});
}

// A count, OK and the window's Cancel (declared so); the program hears
// the buttons and leaves refusals to the window.
void CountWithCancel(Trace& trace, int& count)
{
    Window w(WINDOW("Count").at(0, 0, 200, 60).controls({
        ENTRY("@n6").at(40, 4, 60, 10).name("?Count").use(USE(count)),
        BUTTON("&OK").at(10, 40, 40, 14).name("?OK").isDefault(),
        BUTTON("&Cancel").at(110, 40, 40, 14).name("?Cancel").isCancel(),
    }));
    runRecordingButtons(w, trace);
}

// A click's keyboard reaching the window's Cancel takes nothing from the
// field it leaves: going on to OK takes it there (refused and told once, OK
// not made; a number taken, OK made), coming back to the field goes on
// typing, and Cancel pressed, by its letter too, goes on at once, telling
// nothing. Tab onto Cancel leaves the field as any Tab does.
TEST_F(WindowTest, TextLeftForCancelWaitsUntilTheKeyboardGoesElsewhere)
{
    Trace trace;
    int count = 2;
    runtime.START([&] { CountWithCancel(trace, count); });
    user.run();
    auto w = user.window("Count");
    WindowInput input(w.window());
    const auto typeThenFocus = [&](const char* text, const char* to) {
        w.focus("?Count");
        input.text(w.feq("?Count"), text);
        w.focus(to);
    };
    typeThenFocus("two", "?Cancel");
    EXPECT_FALSE(user.messageWaiting()) << user.message().text;
    w.click("?OK");
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_EQ(user.message().text, "\"two\" is not a number.");
    user.answer(Button::OK);
    EXPECT_FALSE(user.messageWaiting()) << "told twice";
    EXPECT_EQ(w.window().FOCUS(), w.feq("?Count"));
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(trace.events.empty()) << ::testing::PrintToString(trace.events);

    typeThenFocus("3", "?Cancel");
    w.focus("?Count");
    EXPECT_EQ(count, 2) << "taken while still being typed";
    input.text(w.feq("?Count"), "35");
    w.focus("?Cancel");
    w.click("?OK");
    EXPECT_FALSE(user.messageWaiting()) << user.message().text;
    EXPECT_EQ(count, 35);
    EXPECT_EQ(trace.events, std::vector<std::string>{"?OK"});

    w.focus("?Count");
    input.text(w.feq("?Count"), "4");
    input.focus(w.feq("?Cancel"), Key::Tab);
    user.run();
    EXPECT_EQ(count, 4) << "Tab takes the text";

    trace.events.clear();
    typeThenFocus("ten", "?OK");
    ASSERT_TRUE(user.messageWaiting()) << "left for OK: refused";
    user.answer(Button::OK);
    input.text(w.feq("?Count"), "eleven");
    w.key(Key::Alt + Key::LetterA + ('C' - 'A'));
    EXPECT_FALSE(user.messageWaiting()) << user.message().text;
    EXPECT_EQ(count, 4);
    EXPECT_EQ(trace.events, std::vector<std::string>{"?Cancel"});
}

// --- a modal-to-thread form called from a list window ---

int g_request = 0, g_response = 0;

void UpdateItem(std::string& item)
{
    std::string edit = item;
    g_response = 2;
    Window w(WINDOW(g_request == 1 ? "Adding an Item" : "Changing an Item").at(0, 0, 150, 60).controls({
        ENTRY("@s20").at(4, 4, 100, 10).name("?Item").use(USE(edit)),
        BUTTON("&OK").at(60, 40, 40, 14).name("?OK"),
        BUTTON("&Cancel").at(104, 40, 40, 14).name("?Cancel"),
    }));
    w.OPEN();
    while (w.ACCEPT()) {
        if (EVENT() == Event::Accepted && FIELD() == w.FEQ("?OK")) w.SELECT();
        if (EVENT() == Event::Completed) {
            item = edit;
            g_response = 1;
            POST(Event::CloseWindow);
        }
        if (EVENT() == Event::Accepted && FIELD() == w.FEQ("?Cancel")) POST(Event::CloseWindow);
    }
}

void BrowseItems(std::shared_ptr<VectorListSource> rows)
{
    Window w(WINDOW("Browse Items").mdi().at(0, 0, 200, 150).controls({
        LIST().at(4, 4, 190, 100).name("?Browse:1").format("80L(2)~Item~@s20@").from(rows),
        BUTTON("&Change").at(4, 110, 40, 14).name("?Change"),
        BUTTON("Cl&ose").at(150, 110, 40, 14).name("?Close"),
    }));
    const int list = w.FEQ("?Browse:1");
    w.OPEN();
    w.ALERT(Key::CtrlEnter);
    while (w.ACCEPT()) {
        bool change = (EVENT() == Event::Accepted && FIELD() == w.FEQ("?Change")) ||
                      (EVENT() == Event::AlertKey && KEYCODE() == Key::CtrlEnter);
        if (change) {
            auto& item = rows->rows[static_cast<std::size_t>(w.CHOICE(list) - 1)][0];
            g_request = 2;
            UpdateItem(item);   // on this thread: modal to it
            w.DISPLAY(list);
            w.SELECT(list);
        }
        if (EVENT() == Event::Accepted && FIELD() == w.FEQ("?Close")) POST(Event::CloseWindow);
    }
}

TEST_F(WindowTest, FormCalledFromAListIsModalToTheThread)
{
    auto rows = std::make_shared<VectorListSource>(std::vector<std::vector<std::string>>{{"Desk"}, {"Chair"}});
    runtime.START([=] { BrowseItems(rows); }, 25000);
    user.run();
    auto browse = user.window("Browse Items");
    browse.pickRow("?Browse:1", 2);
    browse.press("?Change");
    auto form = user.window("Changing an Item");
    EXPECT_EQ(form.read("?Item"), "Chair");
    EXPECT_THROW(browse.press("?Close"), DriverError);   // blocked while the form is open
    form.type("?Item", "Stool");
    form.press("?OK");
    EXPECT_FALSE(user.hasWindow("Changing an Item"));
    EXPECT_EQ(g_response, 1);
    EXPECT_EQ(browse.rows("?Browse:1"), (std::vector<std::string>{"Desk", "Stool"}));

    // The alert key opens the form too; Cancel leaves the row as it was.
    browse.key(Key::CtrlEnter);
    user.window("Changing an Item").press("?Cancel");
    EXPECT_EQ(g_response, 2);
    browse.press("?Close");
    EXPECT_EQ(runtime.threadCount(), 0);
}

// --- events a window takes: close refused, keys, scrolling, timer ---

enum class FirstClose { Accepted, Refused };

void Recorder(Trace& trace, FirstClose firstClose)
{
    bool refuseClose = firstClose == FirstClose::Refused;
    auto rows = std::make_shared<VectorListSource>(std::vector<std::vector<std::string>>{{"a"}, {"b"}, {"c"}});
    Window w(WINDOW("Recorder").at(0, 0, 200, 100).timer(50).controls({
        LIST().at(4, 4, 100, 30).name("?List").imm().vscroll().from(rows),
        ENTRY("@s5").at(4, 40, 50, 10).name("?E"),
    }));
    w.OPEN();
    w.setProp(w.FEQ("?List"), Prop::Alrt, Key::Insert, 255);
    while (w.ACCEPT()) {
        std::string e = eventName(EVENT());
        if (FIELD()) e += "@" + w.data().title.substr(0, 0) + std::to_string(FIELD());
        if (KEYCODE()) e += "/" + keyName(KEYCODE());
        if (EVENT() == Event::ScrollDrag) e += "=" + w.prop(FIELD(), Prop::VScrollPos);
        trace.events.push_back(e);
        SETKEYCODE(0);
        if (EVENT() == Event::CloseWindow && refuseClose) {
            refuseClose = false;
            CYCLE();
            continue;
        }
    }
    trace.events.push_back("closed");
}

TEST_F(WindowTest, PageLoadedListSendsScrollEventsToTheProgram)
{
    Trace trace;
    runtime.START([&] { Recorder(trace, FirstClose::Accepted); });
    user.run();
    auto w = user.window("Recorder");
    EXPECT_EQ(w.window().propInt(w.feq("?List"), Prop::Items), 3);
    trace.events.clear();
    w.focus("?List");
    w.key(Key::Up);            // on row 1: the program scrolls
    w.key(Key::Down);          // inside the page: a new selection
    w.key(Key::PgDn);
    w.key(Key::CtrlHome);
    w.thumb("?List", 100);
    w.key(Key::Insert);        // an alert slot of the list
    w.key(Key::F1);            // help on the list
    w.activate();
    // The list has the focus from the start: it is the first control.
    std::vector<std::string> want{"ScrollUp@1/Up", "NewSelection@1/Down", "PageDown@1/PgDn",
                                  "ScrollTop@1/Ctrl+Home", "ScrollDrag@1=100", "AlertKey@1/Insert",
                                  "ContextHelp@1/F1", "GainFocus"};
    EXPECT_EQ(trace.events, want);
}

TEST_F(WindowTest, CloseCanBeRefusedAndTimersTick)
{
    Trace trace;
    runtime.START([&] { Recorder(trace, FirstClose::Refused); });
    user.run();
    auto w = user.window("Recorder");
    user.fireTimers();
    w.close();
    EXPECT_TRUE(user.hasWindow("Recorder"));   // refused once
    w.key(Key::AltF4);
    EXPECT_FALSE(user.hasWindow("Recorder"));
    std::vector<std::string> want{"OpenWindow", "Timer", "CloseWindow", "CloseWindow/Alt+F4", "closed"};
    EXPECT_EQ(trace.events, want);
}

// --- controls: sheets, options, checks, spins, hide and disable ---

TEST_F(WindowTest, ValueControlsWriteTheirVariables)
{
    std::string sort = "B";
    int indicator = 0, year = 2000;
    unsigned char notes = 0;
    int tab = 0;
    runtime.START([&] {
        Window w(WINDOW("Options").at(0, 0, 200, 150).controls({
            SHEET({
                TAB("General", {
                    OPTION("Sort", {RADIO("&Asset").value("A").name("?Sort:Radio1"), RADIO("&Name").value("B")}).name("?Sort").use(USE(sort)),
                    OPTION("Indicator", {RADIO("&Sell"), RADIO("S&crap")}).name("?Ind").use(USE(indicator)),
                }).name("?Tab1"),
                TAB("More", {
                    CHECK("Include &notes").name("?Notes").use(USE(notes)),
                    SPIN("@n_4").name("?Year").range(1805, 2075).use(USE(year)),
                }).name("?Tab2"),
            }).name("?Sheet").at(0, 0, 200, 120),
        }));
        w.OPEN();
        while (w.ACCEPT())
            if (EVENT() == Event::NewSelection && FIELD() == w.FEQ("?Sheet")) tab = w.CHOICE(FIELD());
    });
    user.run();
    auto w = user.window("Options");
    EXPECT_EQ(w.window().CHOICE(w.feq("?Sort")), 2);
    EXPECT_FALSE(w.visible("?Notes"));
    EXPECT_THROW(w.check("?Notes", true), DriverError);   // on the hidden tab
    w.pickRadio("?Sort:Radio1");
    EXPECT_EQ(sort, "A");
    EXPECT_EQ(w.read("?Sort"), "&Asset");
    w.pickTab("?Sheet", 2);
    EXPECT_EQ(tab, 2);
    w.check("?Notes", true);
    EXPECT_EQ(notes, 1);
    w.spin("?Year", "2100");
    EXPECT_EQ(year, 2075);   // out of range: the nearer bound
    w.window().DISABLE(w.feq("?Sheet"));
    EXPECT_THROW(w.spin("?Year", "1999"), DriverError);
    w.close();
}

TEST_F(WindowTest, ResizableWindowsKeepTheirSizeAtLeastAndControlsFollow)
{
    int sized = 0;
    runtime.START([&] {
        Window w(WINDOW("Tax Depreciation Overides").resize().at(0, 0, 200, 100).controls({
            LIST().name("?List").at(4, 4, 150, 70),
            PROMPT("Code:").name("?Prompt").at(4, 80, 30, 10),
            ENTRY("@s8").name("?Code").at(40, 80, 70, 10),
            BUTTON("Cl&ose").name("?Close").at(160, 80, 36, 14),
        }));
        w.OPEN();
        while (w.ACCEPT())
            if (EVENT() == Event::Sized) ++sized;
    });
    user.run();
    auto w = user.window("Tax Depreciation Overides");
    auto at = [&](const char* name) {
        Window& win = w.window();
        int f = win.FEQ(name);
        return std::vector<int>{win.propInt(f, Prop::Xpos), win.propInt(f, Prop::Ypos), win.propInt(f, Prop::Width),
                                win.propInt(f, Prop::Height)};
    };
    w.resize(260, 140);
    EXPECT_EQ(at("?List"), (std::vector<int>{4, 4, 210, 110}));     // grows both ways
    EXPECT_EQ(at("?Close"), (std::vector<int>{220, 120, 36, 14}));  // moves with the corner
    EXPECT_EQ(at("?Prompt"), (std::vector<int>{4, 120, 30, 10}));   // moves down only
    EXPECT_EQ(at("?Code"), (std::vector<int>{40, 120, 70, 10}));    // spans the middle but stays its size
    w.resize(100, 50);                                               // never below the opening size
    EXPECT_EQ(at("?List"), (std::vector<int>{4, 4, 150, 70}));
    EXPECT_EQ(w.window().propInt(0, Prop::Width), 200);
    EXPECT_EQ(sized, 2);
}

TEST_F(WindowTest, FocusOnARegionPassesOnAndPresskeyActsAsTheUser)
{
    std::vector<std::string> log;
    runtime.START([&] {
        Window w(WINDOW("Login").controls({
            REGION().name("?Region").at(0, 0, 10, 10),
            ENTRY("@s12").name("?Login").password(),
            BUTTON("&OK").name("?OK"),
        }));
        w.OPEN();
        w.SELECT(w.FEQ("?Region"));
        while (w.ACCEPT()) {
            if (EVENT() == Event::Selected) log.push_back("selected " + w.prop(FIELD(), Prop::Password));
            if (EVENT() == Event::OpenWindow) PRESSKEY(Key::Tab);   // on to the button
            if (EVENT() == Event::Accepted) log.push_back("accepted " + std::to_string(FIELD()));
        }
    });
    user.run();
    EXPECT_EQ(log, (std::vector<std::string>{"selected 1", "selected ", }));
    EXPECT_EQ(user.window("Login").window().FOCUS(), 3);

    // A key the controls keep to themselves still shows in the thread's KEYCODE.
    user.window("Login").typeChar('x');
    EXPECT_EQ(runtime.keysOf(1).code, 'X');
    EXPECT_EQ(runtime.keysOf(1).character, 'x');
}

TEST_F(WindowTest, RadioNamesAndNumbersFollowDeclarationOrder)
{
    Window w(WINDOW("Numbers").controls({
        OPTION("o", {RADIO("x").name("?o:Radio1"), RADIO("y").name("?o:Radio2")}).name("?o"),
        BUTTON("b").name("?b").number(10),
        BUTTON("c").name("?c"),
        MENUBAR({MENU("&File", {ITEM("&Open").name("?Open"), SEPARATOR(), ITEM("E&xit").name("?Exit")})}),
    }));
    EXPECT_EQ(w.FEQ("?o"), 1);
    EXPECT_EQ(w.FEQ("?o:Radio1"), 2);
    EXPECT_EQ(w.FEQ("?O:RADIO2"), 3);   // names are found without regard to case
    EXPECT_EQ(w.FEQ("?b"), 10);
    EXPECT_EQ(w.FEQ("?c"), 4);
    EXPECT_EQ(w.FEQ("?Open"), -3);      // menubar -1, menu -2, items from -3
    EXPECT_EQ(w.FEQ("?Exit"), -5);
    EXPECT_EQ(w.FEQ("?none"), 0);
}

// The control a letter (Alt+letter) names: the first one shown and usable
// whose text marks it; a tab through its strip, whichever page is shown,
// except where a control on the page shown has its letter; never a letter
// of the window's own menu bar, nor "&&".
TEST_F(WindowTest, LettersNameTheControlsTheUserCanReach)
{
    Window w(WINDOW("Letters").controls({
        MENUBAR({MENU("&File", {ITEM("&Open").name("?Open")})}),
        SHEET({TAB("&General", {PROMPT("&Name").name("?NamePrompt"), ENTRY("@s10").name("?Name"),
                                PROMPT("&Group").name("?GroupPrompt"), ENTRY("@s10").name("?Group")})
                   .name("?Tab1"),
               TAB("&Book", {BUTTON("&Post").name("?Post")}).name("?Tab2")}).name("?Sheet"),
        BUTTON("&Fit").name("?Fit"),
        BUTTON("Save && &Go").name("?Go"),
        BUTTON("&Hidden").name("?Hidden").hide(),
        BUTTON("&Off").name("?Off").disable(),
    }));
    const auto letter = [](char c) { return Key::Alt + Key::LetterA + (c - 'A'); };
    const struct {
        char key;
        const char* control;   // "" for none
    } cases[] = {{'N', "?NamePrompt"}, {'G', "?GroupPrompt"}, {'B', "?Tab2"}, {'P', ""}, {'S', ""}, {'F', ""},
                 {'H', ""},            {'O', ""},      {'X', ""}};
    for (const auto& c : cases)
        EXPECT_EQ(w.letterControl(letter(c.key)), *c.control ? w.FEQ(c.control) : 0) << "Alt+" << c.key;
    EXPECT_EQ(w.letterControl(Key::LetterA + ('N' - 'A')), 0) << "a letter without Alt";
    w.SELECT(w.FEQ("?Tab2"));
    EXPECT_EQ(w.letterControl(letter('P')), w.FEQ("?Post")) << "on the page shown";
    EXPECT_EQ(w.letterControl(letter('G')), w.FEQ("?Tab1")) << "from another page, the tab";
}

TEST_F(WindowTest, RangesHideDisableCreateAndDestroy)
{
    Window w(WINDOW("Ranges").controls({
        GROUP("Filters", {PROMPT("a").name("?a"), ENTRY("@s5").name("?b")}).name("?g"),
        BUTTON("c").name("?c"),
    }));
    w.DISABLE(1, 3);
    EXPECT_FALSE(w.enabled(w.FEQ("?b")));
    EXPECT_TRUE(w.enabled(w.FEQ("?c")));
    w.ENABLE(1, 3);
    w.DISABLE(w.FEQ("?g"));   // a group takes its controls with it
    EXPECT_FALSE(w.enabled(w.FEQ("?b")));
    w.HIDE(w.FEQ("?g"));
    EXPECT_FALSE(w.visible(w.FEQ("?a")));

    int img = w.CREATE(0, ControlType::Image);
    EXPECT_EQ(img, 5);
    EXPECT_FALSE(w.visible(img));   // shown once set up
    w.setProp(img, Prop::Text, "PAGE1.BMP");
    w.setProp(img, Prop::Width, 120);
    w.UNHIDE(img);
    EXPECT_TRUE(w.visible(img));
    EXPECT_EQ(w.prop(img, Prop::Text), "PAGE1.BMP");
    EXPECT_EQ(w.propInt(img, Prop::Width), 120);
    EXPECT_EQ(w.propInt(img, Prop::Type), static_cast<int>(ControlType::Image));
    w.DESTROY(w.FEQ("?g"));
    EXPECT_EQ(w.control(w.FEQ("?a")), nullptr);
    EXPECT_EQ(w.FEQ("?a"), 0);
    EXPECT_NE(w.control(img), nullptr);
}

// --- the application frame: hidden menu shortcuts, CloseDown to the others ---

TEST_F(WindowTest, FrameShortcutsAndCloseDownOfOtherThreads)
{
    std::vector<std::string> log;
    runtime.START([&] {
        Window frame(APPLICATION("TARVEL").controls({
            MENUBAR({MENU("&File", {ITEM("E&xit").name("?Exit")}),
                     ITEM("&View Queue").name("?ViewQueue").key(Key::F3).hide()}),
        }));
        frame.OPEN();
        while (frame.ACCEPT()) {
            if (EVENT() == Event::Accepted && FIELD() == frame.FEQ("?ViewQueue"))
                START([&] {
                    Window child(WINDOW("Queue").mdi());
                    child.OPEN();
                    while (child.ACCEPT())
                        if (EVENT() == Event::CloseDown) log.push_back("child hears CloseDown");
                    log.push_back("child closed");
                });
            if (EVENT() == Event::Accepted && FIELD() == frame.FEQ("?Exit")) POST(Event::CloseWindow);
        }
        log.push_back("frame closed");
    });
    user.run();
    auto frame = user.window("TARVEL");
    EXPECT_THROW(frame.menu("?ViewQueue"), DriverError);   // hidden: no clicking it
    frame.key(Key::F3);                                     // but its key works
    ASSERT_TRUE(user.hasWindow("Queue"));
    frame.menu("?Exit");
    // The frame waits for the other threads' windows: they hear CloseDown
    // (and could refuse it) before the program ends.
    EXPECT_EQ(log, (std::vector<std::string>{"child hears CloseDown", "child closed", "frame closed"}));
    EXPECT_TRUE(runtime.finished());
}

// --- letters that name no control, and input to a held window ---

// A window on its own thread that runs until it is closed, logging the
// buttons pressed in it.
void LoggedWindow(WindowSpec layout, std::vector<std::string>& log)
{
    Window w(std::move(layout));
    w.OPEN();
    while (w.ACCEPT())
        if (EVENT() == Event::Accepted && FIELD()) log.push_back(w.data().title + " " + w.control(FIELD())->d.name);
}

// An Alt+letter no control has opens the menu of that letter: the
// window's own, else, over the frame's child, the frame's; a greyed menu,
// a letter no menu has, or the frame's letter over a window of its own
// open nothing and beep. A control's letter still wins.
TEST_F(WindowTest, ALetterNamingNoControlOpensAMenuOfThatLetterOrNothing)
{
    std::vector<std::string> log;
    runtime.START([&] {
        Window frame(APPLICATION("TARVEL").controls({
            MENUBAR({MENU("&File", {ITEM("E&xit").name("?Exit")}), MENU("&Edit", {ITEM("&Assets")}).name("?Edit")}),
        }));
        frame.OPEN();
        frame.DISABLE(frame.FEQ("?Edit"));
        while (frame.ACCEPT()) {
        }
    });
    const auto withEntry = [](WindowSpec layout, std::vector<ControlSpec> more = {}) {
        std::vector<ControlSpec> controls{ENTRY("@s10").name("?Entry"), BUTTON("&Ok").name("?Ok")};
        controls.insert(controls.begin(), more.begin(), more.end());
        return layout.controls(std::move(controls));
    };
    runtime.START([&] { LoggedWindow(withEntry(WINDOW("Child").mdi()), log); });
    runtime.START([&] { LoggedWindow(withEntry(WINDOW("Form")), log); });
    runtime.START([&] { LoggedWindow(withEntry(WINDOW("Viewer").mdi(), {MENUBAR({MENU("&Zoom", {ITEM("&Page")})})}), log); });
    user.run();
    const auto alt = [](char c) { return Key::Alt + c; };
    using Opened = std::vector<std::pair<std::string, std::string>>;
    const struct {
        const char* window;
        int key;
        const char* menuOf;   // the window whose menu opens; "" for none (a beep)
        const char* menu;
    } cases[] = {
        {"Child", alt('F'), "TARVEL", "&File"},  {"Child", alt('E'), "", ""},           {"Child", alt('Z'), "", ""},
        {"Child", alt('F') + Key::Shift, "", ""}, {"Form", alt('F'), "", ""},            {"Viewer", alt('Z'), "Viewer", "&Zoom"},
        {"Viewer", alt('F'), "TARVEL", "&File"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.window) + " key " + std::to_string(c.key));
        auto w = user.window(c.window);
        w.focus("?Entry");
        const std::size_t menus = display.menusOpened().size();
        const int beeps = user.beeps();
        w.key(c.key);
        if (*c.menuOf) {
            ASSERT_EQ(display.menusOpened().size(), menus + 1);
            EXPECT_EQ(display.menusOpened().back().window, c.menuOf);
            EXPECT_EQ(display.menusOpened().back().menu, c.menu);
            EXPECT_EQ(user.beeps(), beeps);
        } else {
            EXPECT_EQ(display.menusOpened().size(), menus);
            EXPECT_EQ(user.beeps(), beeps + 1);
        }
        EXPECT_EQ(w.window().FOCUS(), w.feq("?Entry"));
    }
    EXPECT_TRUE(log.empty());
    user.window("Child").key(alt('O'));
    EXPECT_EQ(log, std::vector<std::string>{"Child ?Ok"}) << "a control's letter";
}

// While a window of its thread or a box it waits on holds a window, what
// the user does to it (a click on its greyed button, a menu item's key) is
// dropped: it runs neither then nor when the window is free.
TEST_F(WindowTest, InputToAHeldWindowIsDroppedNotKeptForLater)
{
    std::vector<std::string> log;
    runtime.START([&] {
        Window w(WINDOW("Main").controls({
            MENUBAR({MENU("&File", {ITEM("&Queue").name("?Queue").key(Key::F3)})}),
            BUTTON("&Sales").name("?Sales"),
            BUTTON("&Users").name("?Users"),
            BUTTON("&Ask").name("?Ask"),
        }));
        w.OPEN();
        while (w.ACCEPT()) {
            if (EVENT() != Event::Accepted) continue;
            if (FIELD() == w.FEQ("?Users")) LoggedWindow(WINDOW("Users"), log);
            else if (FIELD() == w.FEQ("?Ask")) MESSAGE("Go on?");
            else log.push_back(w.control(FIELD())->d.name);
        }
    });
    user.run();
    auto main = user.window("Main");
    Window& held = main.window();
    const auto clickAndKeys = [&] {
        WindowInput(held).click(held.FEQ("?Sales"));
        WindowInput(held).press(held.FEQ("?Sales"));
        WindowInput(held).key(Key::F3);
        WindowInput(held).key(Key::Alt + 'S');
        user.run();
    };
    main.press("?Users");
    ASSERT_TRUE(held.inputHeld());
    clickAndKeys();
    user.window("Users").close();
    EXPECT_FALSE(held.inputHeld());
    main.press("?Ask");
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_TRUE(held.inputHeld());
    clickAndKeys();
    user.answer(Button::OK);
    EXPECT_TRUE(log.empty()) << ::testing::PrintToString(log);
    main.press("?Sales");
    main.key(Key::F3);
    EXPECT_EQ(log, (std::vector<std::string>{"?Sales", "?Queue"}));
}

TEST_F(WindowTest, ImmediateControlsHearTheMouse)
{
    std::vector<std::string> log;
    runtime.START([&] {
        Window w(WINDOW("Links").controls({STRING("www.example.com").name("?Link").imm()}));
        w.OPEN();
        while (w.ACCEPT())
            if (FIELD()) log.push_back(eventName(EVENT()) + " " + std::to_string(w.MOUSEX()) + "," + std::to_string(w.MOUSEY()));
    });
    user.run();
    auto w = user.window("Links");
    w.mouseIn("?Link");
    WindowInput(w.window()).mouse(Event::MouseUp, w.feq("?Link"), 12, 3);
    user.run();
    w.mouseOut("?Link");
    EXPECT_EQ(log, (std::vector<std::string>{"MouseIn 0,0", "MouseUp 12,3", "MouseOut 12,3"}));
}

}  // namespace
}  // namespace platform
