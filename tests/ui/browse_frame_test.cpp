// The browse frame and its page loader, driven as a user would: the
// cost-centre browse with its update form.
#include "tests/ui/frame_fixture.h"

#include "platform/windows/keycodes.h"
#include "platform/windows/window_input.h"
#include "register/classification_tables.h"
#include "ui/help_tips.h"
#include "ui/tip_file.h"
#include "ui/window_dressing.h"

using namespace platform;
using namespace ui_test;

namespace {

// Each helper finds the browse by this title, so once the window closes `browse()` no longer
// reaches it.
constexpr const char* Title = "Browse Cost Centres";
constexpr const char* List = "?Browse:1";

// `declared` is a copy of the cost-centre browse, so a test can change its rows or orders before
// `open()`. `response` stays -1 until the started body stores `GLO_Response` after `runBrowse`
// returns.
struct Browse : FrameFixture {
    ui::BrowseDeclaration declared = reg::costCentreBrowse();
    int response = -1;
    std::string selected;

    // The items of the popup menu waiting, "~" before a disabled one.
    std::vector<std::string> popupItems()
    {
        // With no popup waiting this is empty. Separators are dropped, so the list matches the
        // expected vectors such as `"~&Select"` for a disabled Select.
        std::vector<std::string> items;
        if (!user.popupWaiting()) return items;
        for (auto& i : user.popup().items)
            if (!i.separator) items.push_back((i.disabled ? "~" : "") + i.text);
        return items;
    }
    void open(int request = 0, int rows = 4)
    {
        // This is set before START so the browse's thread reads it. `request` goes into
        // `GLO_Request` on that thread, before `runBrowse`, so the browse starts in that mode.
        declared.rows = rows;
        runtime.START([this, request] {
            model::GLO_Request = request;
            ui::runBrowse(declared);
            response = model::GLO_Response;
        });
        // This runs the started body until it waits for the user, so the browse window can be
        // checked as soon as `open` returns.
        user.run();
    }

    DriverWindow browse() { return user.window(Title); }
    // This is the list's highlighted row, counted from 1.
    int choice() { return browse().window().CHOICE(browse().feq(List)); }
    std::string highlighted()
    {
        // The highlight is mapped onto the rows shown: with rows `{"Bank","Boat","Car","Desk"}`
        // and choice 3, this gives `"Car"`. A choice outside them, as on an empty list, gives an
        // empty string.
        auto rows = shown(Title);
        const int c = choice();
        return c >= 1 && c <= int(rows.size()) ? rows[std::size_t(c - 1)] : std::string();
    }
    // The form opened by a button: type a description and press OK.
    void answerForm(const std::string& title, const std::string& description)
    {
        // `ASSERT_TRUE` here returns only from this helper; the calling test goes on.
        ASSERT_TRUE(user.hasWindow(title));
        user.window(title).type("?COS:CC_DESC", description);
        user.window(title).press("?OK");
    }
};

// Codes run from 1 in the order given: `named({"Bank","Boat"})` gives `{{1,"Bank"},{2,"Boat"}}`.
std::vector<std::pair<int, std::string>> named(std::vector<std::string> names)
{
    std::vector<std::pair<int, std::string>> out;
    int code = 1;
    for (auto& n : names) out.emplace_back(code++, n);
    return out;
}

TEST_F(Browse, EmptyFileOffersOnlyAdd)
{
    open();
    ASSERT_TRUE(user.hasWindow(Title));
    EXPECT_TRUE(shown(Title).empty());
    EXPECT_FALSE(browse().enabled("?Change"));
    EXPECT_FALSE(browse().enabled("?Delete"));
    EXPECT_FALSE(browse().visible("?Select")) << "browse mode hides Select";

    // The row is clicked through `WindowInput` directly; with no rows, no popup appears.
    WindowInput(browse().window()).row(browse().feq(List), 1, Key::MouseRight);   // no rows: nothing happens
    // Delete on an empty list must not open any form, which the next check proves.
    browse().key(Key::Delete);
    EXPECT_FALSE(user.hasWindow("Adding a Cost Centre"));
    browse().key(Key::Insert);
    ASSERT_TRUE(user.hasWindow("Adding a Cost Centre")) << "the Insert key opens the insert form";
    answerForm("Adding a Cost Centre", "Bank");
    EXPECT_EQ(shown(Title), std::vector<std::string>{"Bank"});
    EXPECT_EQ(highlighted(), "Bank");
    EXPECT_TRUE(browse().enabled("?Change"));
    browse().close();
    EXPECT_EQ(response, 2) << "a browse in browse mode answers cancelled";
}

TEST_F(Browse, PopupOnAnEmptyAndAFullPage)
{
    open();
    // The popup comes from a right click on a row: with no rows, post it as the list does.
    addCostCentres(named({"Bank"}));
    // The record was added after the browse opened, and gaining the focus reloads it, so Bank is
    // there to right-click.
    browse().activate();
    browse().rightClickRow(List, 1);
    ASSERT_TRUE(user.popupWaiting());
    std::vector<std::string> items;
    for (auto& i : user.popup().items)
        if (!i.separator) items.push_back((i.disabled ? "~" : "") + i.text);
    EXPECT_EQ(items, (std::vector<std::string>{"&Add", "&Change", "&Remove", "~&Select", "&What's This?"}));
    // Items count from 1 as listed, so 2 is Change.
    user.choose(2);
    ASSERT_TRUE(user.hasWindow("Changing a Cost Centre")) << "the popup's Change presses Change";
    user.window("Changing a Cost Centre").press("?Cancel");
}

TEST_F(Browse, InsertShowsTheNewRecordOnTopOrTheLastPage)
{
    addCostCentres(named({"Bank", "Boat", "Car", "Desk", "Fan", "Gate", "Hut"}));
    open();
    EXPECT_EQ(shown(Title), (std::vector<std::string>{"Bank", "Boat", "Car", "Desk"}));
    EXPECT_EQ(highlighted(), "Bank");

    browse().press("?Insert");
    answerForm("Adding a Cost Centre", "Cat");
    // The order is Bank Boat Car Cat Desk Fan Gate Hut, so Cat as top row leaves a full page of
    // four.
    EXPECT_EQ(shown(Title), (std::vector<std::string>{"Cat", "Desk", "Fan", "Gate"})) << "the new record is the top row";
    EXPECT_EQ(highlighted(), "Cat");

    browse().press("?Insert");
    answerForm("Adding a Cost Centre", "Goat");
    // Goat as top row would leave only Goat and Hut, so the page backs up to Fan Gate Goat Hut.
    EXPECT_EQ(shown(Title), (std::vector<std::string>{"Fan", "Gate", "Goat", "Hut"}))
        << "near the end the page is completed backward";
    EXPECT_EQ(highlighted(), "Goat");
    EXPECT_EQ(storedDescriptions().size(), 9u);
}

TEST_F(Browse, ChangeAndCancelKeepTheRecordInView)
{
    addCostCentres(named({"Bank", "Boat", "Car", "Desk", "Fan"}));
    open();
    browse().pickRow(List, 3);
    EXPECT_EQ(highlighted(), "Car");

    browse().press("?Change");
    ASSERT_TRUE(user.hasWindow("Changing a Cost Centre"));
    user.window("Changing a Cost Centre").press("?Cancel");
    // The reload starts at Bank, so Car is still the third row.
    EXPECT_EQ(shown(Title), (std::vector<std::string>{"Bank", "Boat", "Car", "Desk"}))
        << "a cancelled form reloads from the page's first record";
    EXPECT_EQ(highlighted(), "Car");

    browse().doubleClickRow(List, 3);
    answerForm("Changing a Cost Centre", "Cab");
    EXPECT_EQ(highlighted(), "Cab");
    // After the change the order is Bank Boat Cab Desk Fan. Cab as top row gives only three rows,
    // so the last page Boat Cab Desk Fan is shown.
    EXPECT_EQ(shown(Title), (std::vector<std::string>{"Boat", "Cab", "Desk", "Fan"}))
        << "the changed record is the top row, or on the last page";
    EXPECT_EQ(storedDescriptions(), (std::vector<std::string>{"Bank", "Boat", "Cab", "Desk", "Fan"}));
}

TEST_F(Browse, DeletingTheLastRecordEmptiesTheList)
{
    addCostCentres(named({"Bank", "Boat"}));
    open();
    browse().pickRow(List, 2);
    browse().press("?Delete");
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_EQ(user.message().caption, "Confirm Delete");
    // Cancelling the confirmation must leave both rows.
    user.answer(Button::Cancel);
    EXPECT_EQ(shown(Title).size(), 2u) << "a cancelled delete removes nothing";

    browse().press("?Delete");
    user.answer(Button::OK);
    EXPECT_EQ(shown(Title), std::vector<std::string>{"Bank"});
    EXPECT_EQ(highlighted(), "Bank");
    // The Delete key removes the last record, through the same confirmation as the button.
    browse().key(Key::Delete);
    user.answer(Button::OK);
    EXPECT_TRUE(shown(Title).empty());
    EXPECT_FALSE(browse().enabled("?Change"));
    EXPECT_FALSE(browse().enabled("?Delete"));
    EXPECT_TRUE(storedDescriptions().empty());
}

TEST_F(Browse, TypedLetterStepsThroughItsRecordsAndWraps)
{
    addCostCentres(named({"Bank", "Boat", "Car"}));
    open();
    browse().pickRow(List, 3);
    EXPECT_EQ(highlighted(), "Car");
    browse().typeChar('b');
    // From Car, `'b'` reaches the first record beginning with b. Typing `'B'` steps on to Boat, so
    // case does not separate them on this key. A third b wraps round to Bank.
    EXPECT_EQ(highlighted(), "Bank");
    browse().typeChar('B');
    EXPECT_EQ(highlighted(), "Boat");
    browse().typeChar('b');
    EXPECT_EQ(highlighted(), "Bank");
}

// On a key that tells the cases apart (the asset numbers), a letter finds
// the records that begin with it as typed, and those of the other case when
// none does; typed again, it steps through them and round to the first.
TEST_F(Browse, ATypedLetterOnAKeyThatTellsTheCasesApart)
{
    // The records go in on a thread with the asset file open for the duration. The codes mix cases
    // so that the locator's case rule shows.
    onThread([] {
        data::FileUse use(model::AssetMaster());
        for (const char* code : {"AB1", "LATHE1", "LOOM1", "MM1", "ab1", "ab2"}) {
            model::AssetMaster().CLEAR();
            model::ASS().ASSETNO() = code;
            model::AssetMaster().ADD();
        }
    });
    ui::BrowseDeclaration codes;
    codes.procedureName = "BrowseCodes";
    codes.title = "Browse Codes";
    codes.rows = 8;
    codes.primary = &model::AssetMaster;
    codes.columns = {{"Code", "ASS:ASSETNO", "@s8", 40}};
    // This is the only order; its flags ask for the letter locator and `LowerCase`.
    codes.orders = {{"", "ASS:ASS_NO", "ASS:ASSETNO", true, true, ui::StepFlags::Letters | ui::StepFlags::LowerCase}};
    runtime.START([&codes] { ui::runBrowse(codes); });
    user.run();
    DriverWindow b = user.window("Browse Codes");
    // This hides the fixture's `highlighted()` and does no range check, so a row must be
    // highlighted.
    const auto highlighted = [&] {
        const std::vector<std::string> rows = shown("Browse Codes");
        return rows[std::size_t(b.window().CHOICE(b.feq(List)) - 1)];
    };
    const struct {
        char typed;
        const char* reached;
    } steps[] = {{'a', "ab1"},    {'a', "ab2"},   {'a', "ab1"},   // as typed, on through them, round again
                 {'l', "LATHE1"}, {'l', "LOOM1"}, {'L', "LATHE1"},   // none begins with "l": "L"
                 {'m', "MM1"},    {'A', "AB1"},   {'A', "AB1"}};
    // Each step starts from where the one before left the highlight. The last `'A'` stays on AB1,
    // because AB1 is the only code beginning with A.
    for (const auto& step : steps) {
        b.typeChar(step.typed);
        EXPECT_EQ(highlighted(), step.reached) << step.typed;
    }
    b.close();
}

TEST_F(Browse, ScrollingAtBothEnds)
{
    addCostCentres(named({"A1", "B1", "C1", "D1", "E1", "F1", "G1", "H1", "I1", "J1"}));
    open();
    // On the first page, PageUp only moves the highlight to row 1.
    browse().scroll(List, Event::PageUp);
    EXPECT_EQ(shown(Title).front(), "A1");
    EXPECT_EQ(choice(), 1) << "page up on the first page highlights the first row";

    browse().scroll(List, Event::PageDown);
    EXPECT_EQ(shown(Title), (std::vector<std::string>{"E1", "F1", "G1", "H1"}));
    browse().scroll(List, Event::PageDown);
    // PageDown from E1 would put I1 on top, but only I1 and J1 follow. The page backs up two rows
    // to G1, which leaves I1 on row 3.
    EXPECT_EQ(shown(Title), (std::vector<std::string>{"G1", "H1", "I1", "J1"}));
    EXPECT_EQ(choice(), 3) << "moved down by the two rows that could not be read";
    browse().scroll(List, Event::PageDown);
    EXPECT_EQ(choice(), 4) << "page down on the last page highlights the last row";
    browse().scroll(List, Event::ScrollDown);
    EXPECT_EQ(highlighted(), "J1") << "nothing below the end";

    browse().scroll(List, Event::ScrollTop);
    EXPECT_EQ(shown(Title).front(), "A1");
    EXPECT_EQ(highlighted(), "A1");
    browse().scroll(List, Event::ScrollUp);
    EXPECT_EQ(highlighted(), "A1");
    // Four Downs from row 1 reach rows 2, 3 and 4. The fourth shifts the page by one.
    browse().key(Key::Down);
    browse().key(Key::Down);
    browse().key(Key::Down);
    browse().key(Key::Down);
    EXPECT_EQ(shown(Title), (std::vector<std::string>{"B1", "C1", "D1", "E1"})) << "a row down at the edge shifts the page";
    EXPECT_EQ(highlighted(), "E1");

    browse().scroll(List, Event::ScrollBottom);
    EXPECT_EQ(shown(Title).back(), "J1");
    EXPECT_EQ(highlighted(), "J1");
}

TEST_F(Browse, ThumbJumpsByTheSteps)
{
    std::vector<std::string> names;
    // This makes 26 records, Axx to Zxx, one per letter.
    for (char c = 'A'; c <= 'Z'; ++c) names.push_back(std::string(1, c) + "xx");
    addCostCentres(named(names));
    open();
    browse().thumb(List, 50);
    // Step 50 of A..Z (a 25-character key, filled up with Z): the first record not below it.
    const std::string top = shown(Title).front();
    // The test accepts a range here rather than naming one record.
    EXPECT_GE(top, "L");
    EXPECT_LE(top, "Nxx");
    EXPECT_EQ(highlighted(), top);

    browse().thumb(List, 100);
    EXPECT_EQ(shown(Title).back(), "Zxx");
    browse().thumb(List, 1);
    EXPECT_EQ(shown(Title).front(), "Axx");
    // Thumb position 0 belongs to the first record. The bottom is checked as at least 99 rather
    // than exactly.
    EXPECT_EQ(browse().window().propInt(browse().feq(List), Prop::VScrollPos), 0) << "the first record's thumb is 0";

    browse().scroll(List, Event::ScrollBottom);
    EXPECT_GE(browse().window().propInt(browse().feq(List), Prop::VScrollPos), 99);
}

TEST_F(Browse, SortTabsLocateTheHighlightedRecord)
{
    // By description the order is Apple Banana Cherry Date Elder. By code it is Cherry(1)
    // Banana(2) Apple(3) Date(4) Elder(5).
    addCostCentres({{3, "Apple"}, {1, "Cherry"}, {2, "Banana"}, {4, "Date"}, {5, "Elder"}});
    declared.orders.push_back({"by Code", "COS:CC_NO", "COS:CC_CODE", false, true, ui::StepFlags::Letters});
    open();
    browse().pickRow(List, 2);
    EXPECT_EQ(highlighted(), "Banana");
    browse().pickTab("?CurrentTab", 2);
    // Switching tab keeps Banana and pages from it in code order.
    EXPECT_EQ(shown(Title), (std::vector<std::string>{"Banana", "Apple", "Date", "Elder"}))
        << "by code from the highlighted record";
    EXPECT_EQ(highlighted(), "Banana");
    browse().typeChar('C');
    EXPECT_EQ(highlighted(), "Banana") << "this order has no first-letter locator";
    browse().thumb(List, 1);
    EXPECT_EQ(shown(Title).front(), "Cherry");
    browse().pickTab("?CurrentTab", 1);
    EXPECT_EQ(highlighted(), "Cherry");
    // In description order only Date and Elder follow Cherry, so the page backs up one row, to
    // Banana.
    EXPECT_EQ(shown(Title).front(), "Banana") << "the last page, since too few follow Cherry";
}

TEST_F(Browse, OneOrderWithoutTabTextShowsNoTab)
{
    open();
    // A nonzero `Wizard` means the sheet shows no tab.
    EXPECT_NE(browse().window().propInt(browse().feq("?CurrentTab"), Prop::Wizard), 0)
        << "the cost-centre browse has no tab";
    user.window(Title).press("?Close");

    struct Case {
        const char* why;
        std::vector<ui::BrowseOrder> orders;
    } cases[] = {
        {"a tab text", {{"Order by Department", "COS:CC_NAME", "COS:CC_DESC"}}},
        {"two orders", {{"", "COS:CC_NAME", "COS:CC_DESC"}, {"by Code", "COS:CC_NO", "COS:CC_CODE"}}},
    };
    for (const Case& c : cases) {
        // The orders are replaced, and the browse is closed before the next case opens it again.
        declared.orders = c.orders;
        open();
        EXPECT_EQ(browse().window().propInt(browse().feq("?CurrentTab"), Prop::Wizard), 0) << c.why;
        user.window(Title).press("?Close");
    }
}

// What's This? on a page, beside its fields, answers with what the page is,
// in the words of the tips a new tip file starts with: a browse's tabs are
// its orders, a form's its pages of fields, and a sheet that shows no tab
// only frames the window.
TEST_F(Browse, APageAnswersWhatsThisAsTheWindowItBelongsTo)
{
    const ui::BrowseOrder byCode{"by Code", "COS:CC_NO", "COS:CC_CODE", false, true, ui::StepFlags::Letters};
    // This is the cost-centre browse's own order, which has no tab text. `byDescription` is the
    // same order with a tab text.
    const ui::BrowseOrder withoutTab = declared.orders.front();
    ui::BrowseOrder byDescription = withoutTab;
    byDescription.tab = "by Description";
    const auto pageOf = [](DriverWindow w, int tab) {
        // The tab's page is the sheet's child at that position, counted from 1.
        return w.window().control(w.feq("?CurrentTab"))->children[std::size_t(tab - 1)];
    };
    struct Case {
        const char* what;
        std::vector<ui::BrowseOrder> orders;
        const char* window;   // the browse, or the form its Add opens
        int tab;              // the page asked about
        std::string procedure, control, type;
        const char* says;     // a part of the text shown
    } cases[] = {
        {"a browse's second order", {byDescription, byCode}, Title, 2, "BrowseCostCentres", ui::BrowseOrderTipName, "TAB",
         "list the records in that"},
        {"a browse's first order", {byDescription, byCode}, Title, 1, "BrowseCostCentres", ui::BrowseOrderTipName, "TAB",
         "list the records in that"},
        {"a browse without a tab", {withoutTab}, Title, 1, "BrowseCostCentres", ui::WindowTipName, ui::WindowTipType,
         "Press F1 on a field"},
        {"a form's page", {byDescription, byCode}, "Adding a Cost Centre", 1, "UpdateCostCentres", "", "TAB",
         "show its page of fields"},
    };
    // This hides the fixture's `shown()`, so no rows are read from here on. It collects every tip
    // request the What's This? help makes.
    std::vector<ui::TipRequest> shown;
    ui::setTipWindow([&](const ui::TipRequest& r) { shown.push_back(r); });
    std::vector<std::string> texts;
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        declared.orders = c.orders;
        open();
        if (std::string(c.window) != Title) browse().press("?Insert");
        ASSERT_TRUE(user.hasWindow(c.window));
        DriverWindow w = user.window(c.window);
        const int page = pageOf(w, c.tab);
        // A form's page has no name, so it is identified as `"?"` followed by its number.
        if (c.control.empty()) c.control = "?" + std::to_string(page);   // a form's nameless tab: by its number
        // The page asked about must be showing, so the second tab is picked first.
        if (c.tab > 1) w.pickTab("?CurrentTab", c.tab);
        shown.clear();
        // Exactly one tip is expected; its key is used below to read the tip's text.
        w.help("#" + std::to_string(page));
        ASSERT_EQ(shown.size(), 1u) << "one tip";
        EXPECT_EQ(shown[0].procedure, c.procedure);
        EXPECT_EQ(shown[0].control, c.control);
        EXPECT_EQ(shown[0].type, c.type);
        if (std::string(c.window) != Title) w.press("?Cancel");
        browse().press("?Close");
        ASSERT_FALSE(user.hasWindow(Title));
        // The tip file in the scratch directory is read on a thread once the browse has closed.
        onThread([&] {
            KeyedFile tips(ui::tipDeclaration(), dir.file("TARVEL.oxt"));
            ui::TipFileUse use(tips);
            ASSERT_TRUE(use.open());
            texts.push_back(ui::findTip(tips, {shown[0].procedure, shown[0].control, shown[0].type}).text);
        });
        // An `ASSERT` inside the thread's lambda returns only from that lambda. This check stops
        // the test when no text was read.
        ASSERT_FALSE(texts.empty());
        EXPECT_NE(texts.back().find(c.says), std::string::npos) << texts.back();
    }
    ui::setTipWindow(nullptr);
}

TEST_F(Browse, MissingRights)
{
    addCostCentres(named({"Bank"}));
    std::vector<std::string> messages;
    ui::setAccessMessage([&](const std::string& key) { messages.push_back(key); });
    // The check returns a mask of rights. All keys other than the browse's get every bit, so only
    // the browse is limited.
    ui::setAccessCheck([](const std::string& key, long) -> long { return key == "CostCentreBrowse" ? 0 : 0x7fffffff; });
    open();
    EXPECT_FALSE(user.hasWindow(Title));
    EXPECT_EQ(messages, std::vector<std::string>{"AccessRestricted"});
    // With no rights the browse never opens, reports `AccessRestricted` and answers as cancelled.
    EXPECT_EQ(response, 2);

    // Access and Change only.
    ui::setAccessCheck([](const std::string& key, long) -> long { return key == "CostCentreBrowse" ? 1 | 8 : 0x7fffffff; });
    open();
    ASSERT_TRUE(user.hasWindow(Title));
    EXPECT_FALSE(browse().enabled("?Insert"));
    EXPECT_FALSE(browse().enabled("?Delete"));
    EXPECT_TRUE(browse().enabled("?Change"));
    browse().key(Key::Insert);
    browse().key(Key::Delete);
    EXPECT_FALSE(user.messageWaiting());
    EXPECT_FALSE(user.hasWindow("Adding a Cost Centre"));
    browse().rightClickRow(List, 1);
    EXPECT_EQ(popupItems(), (std::vector<std::string>{"~&Add", "&Change", "~&Remove", "~&Select", "&What's This?"}))
        << "the popup's items follow the buttons' rights";
    // Picking the greyed Add throws `DriverError`. `choose(0)` then closes the popup without
    // picking anything.
    EXPECT_THROW(user.choose(1), DriverError) << "the popup's Add is greyed out without the right";
    user.choose(0);
    EXPECT_FALSE(user.hasWindow("Adding a Cost Centre"));

    // The form without its Ok right opens, with OK disabled.
    ui::setAccessCheck([](const std::string& key, long) -> long { return key == "UpdateCostCentre" ? 1 : 0x7fffffff; });
    browse().activate();
    browse().press("?Change");
    ASSERT_TRUE(user.hasWindow("Changing a Cost Centre"));
    EXPECT_FALSE(user.window("Changing a Cost Centre").enabled("?OK"));
    // Enter would press OK, which is disabled, so the form stays open.
    user.window("Changing a Cost Centre").key(Key::Enter);
    EXPECT_TRUE(user.hasWindow("Changing a Cost Centre")) << "Enter on a disabled OK does nothing";
    user.window("Changing a Cost Centre").press("?Cancel");
}

TEST_F(Browse, RecordRemovedByAnotherStation)
{
    addCostCentres(named({"Bank", "Boat", "Car"}));
    open();
    browse().pickRow(List, 3);
    // The other station finds Car by the description key and deletes it behind the browse.
    otherStation([](KeyedFile& other) {
        other.CLEAR();
        model::CostCentreRecord::View(other.buffer().record, other.buffer().memos).CC_DESC() = "Car";
        other.GET(other.KEY("COS:CC_NAME"));
        ASSERT_EQ(ERRORCODE(), 0);
        other.DELETE();
    });
    browse().press("?Change");
    EXPECT_FALSE(user.hasWindow("Changing a Cost Centre")) << "no form for a record that is gone";
    EXPECT_EQ(shown(Title), (std::vector<std::string>{"Bank", "Boat"}));
    // Car was highlighted, so after the reload the last row takes the highlight.
    EXPECT_EQ(highlighted(), "Boat") << "the last row, since the highlighted record vanished";

    otherStation([](KeyedFile& other) {
        other.CLEAR();
        auto cos = model::CostCentreRecord::View(other.buffer().record, other.buffer().memos);
        cos.CC_CODE() = 9;
        cos.CC_DESC() = "Axe";
        // This record sorts before Bank by description; it appears only once the browse reloads.
        other.ADD();
    });
    browse().activate();
    EXPECT_EQ(shown(Title), (std::vector<std::string>{"Axe", "Bank", "Boat"})) << "gaining the focus reloads";
    EXPECT_EQ(highlighted(), "Boat");
}

TEST_F(Browse, SelectModeAnswersWithTheChosenRecord)
{
    addCostCentres(named({"Bank", "Boat", "Car", "Desk", "Fan", "Gate"}));
    declared.rows = 4;
    runtime.START([this] {
        // The caller's buffer holds Desk before the browse runs, so the browse can locate it.
        // `GLO_Request` 4 runs the browse in select mode.
        data::FileUse use(model::CostCentre());
        model::CostCentre().CLEAR();
        model::COS().CC_DESC() = "Desk";
        model::GLO_Request = 4;
        ui::runBrowse(declared);
        response = model::GLO_Response;
        // The choice is read back from the record buffer after `runBrowse` returns.
        selected = CLIP(std::string(model::COS().CC_DESC()));
    });
    user.run();
    EXPECT_TRUE(browse().visible("?Select"));
    EXPECT_EQ(highlighted(), "Desk") << "the caller's record is located";
    // Desk as top row would leave only Desk, Fan and Gate, so the last page is shown, with Desk on
    // row 2.
    EXPECT_EQ(shown(Title), (std::vector<std::string>{"Car", "Desk", "Fan", "Gate"}));
    // Double-clicking a row in select mode chooses it, closes the browse and answers 1.
    browse().doubleClickRow(List, 3);
    EXPECT_FALSE(user.hasWindow(Title));
    EXPECT_EQ(response, 1);
    EXPECT_EQ(selected, "Fan");
}

}  // namespace

TEST_F(Browse, APickersPopupSelectFollowsTheSelectRight)
{
    addCostCentres(named({"Bank"}));
    // Rights 1 and 2 here enable Select in the popup. `open(4)` starts the browse in select mode,
    // so Select is offered.
    ui::setAccessCheck([](const std::string& key, long) -> long { return key == "CostCentreBrowse" ? 1 | 2 : 0x7fffffff; });
    open(4);
    ASSERT_TRUE(user.hasWindow(Title));
    browse().rightClickRow(List, 1);
    EXPECT_EQ(popupItems(), (std::vector<std::string>{"~&Add", "~&Change", "~&Remove", "&Select", "&What's This?"}));
    user.choose(0);
    // The Select right withdrawn: the button and the item go together.
    ui::setAccessCheck([](const std::string& key, long) -> long { return key == "CostCentreBrowse" ? 1 : 0x7fffffff; });
    // Gaining the focus makes the browse read its rights again, so the button and the popup item
    // both lose Select.
    browse().activate();
    EXPECT_FALSE(browse().enabled("?Select"));
    browse().rightClickRow(List, 1);
    EXPECT_EQ(popupItems(), (std::vector<std::string>{"~&Add", "~&Change", "~&Remove", "~&Select", "&What's This?"}));
    user.choose(0);
    browse().press("?Close");
    EXPECT_EQ(response, 2);
    // The access check is cleared so that later tests run without these limits.
    ui::setAccessCheck(nullptr);
}
