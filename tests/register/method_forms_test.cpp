// The depreciation-method forms and the variable write-off forms, driven
// as a user would on an asset in the buffer.
#include "register/method_forms.h"
#include "tests/engine/register_fixture.h"

#include "model/file_table.h"
#include "platform/values/text.h"
#include "platform/windows/window_input.h"
#include "ui/access.h"

#include <filesystem>
#include <functional>

using namespace platform;
using namespace engine_test;

namespace {

// Each test runs a method form on a fresh asset in the buffer and records the form's response,
// along with the buffer before and after the form.
struct MethodForms : RegisterFixture {
    // GLO_Response as the form left it: 1 after OK and 2 after Cancel in these tests.
    int response = 0;
    std::string image;          // the asset buffer after the form
    std::string opened;         // ... and before it

    // Opens a form on an asset costing 1000.00 (tax cost 800.00), bought on
    // 1 August 2023, with no start dates and no residual values; the
    // company's default residual values are 10.00 (book) and 20.00 (tax).
    void open(void (*form)(), int request = 0, std::function<void()> prime = {})
    {
        // Everything runs through start on the program thread. The control record's default
        // residuals are set in its buffer only; the asset is built, prime may change it, and a
        // snapshot is taken just before the form runs.
        start([this, form, request, prime] {
            model::Control().SET();
            model::Control().NEXT();
            model::CNT().RVAL_BDP() = 10;
            model::CNT().RVAL_TDP() = 20;
            model::AssetMaster().CLEAR();
            auto ass = model::ASS();
            ass.ASSETNO() = "A1";
            ass.COST_PRICE() = 1000;
            ass.TAX_COST() = 800;
            ass.BUYDATE() = DATE(8, 1, 2023);
            ass.NO_YEARS() = 5;
            if (prime) prime();
            // opened is taken after prime, so a primed change counts as part of the asset "as it
            // came".
            opened = model::AssetMaster().record();
            model::GLO_Request = request;
            form();
            response = model::GLO_Response;
            image = model::AssetMaster().record();
        });
    }
    DriverWindow form(const std::string& title) { return user.window(title); }
    void expectMessage(const std::string& text)
    {
        // The message is answered with OK, and user.run lets the form go on past it.
        ASSERT_TRUE(user.messageWaiting()) << text;
        EXPECT_EQ(user.message().text, text);
        user.answer(Button::OK);
        user.run();
    }
    Decimal field(const std::function<Decimal(model::AssetMasterRecord::View)>& get)
    {
        // Loads the after-form image into the live AssetMaster buffer, replacing whatever is
        // there, before reading the field.
        model::AssetMaster().record() = image;
        return get(model::ASS());
    }
};

// A date button without caption shows the calendar's picture, a file the
// program carries.
void expectCalendarPicture(const DriverWindow& w, const char* button)
{
    // The icon is read from the button's Icon property, and the file must exist under the app's
    // resources beside the test binary.
    const std::string picture = w.window().prop(w.feq(button), Prop::Icon);
    EXPECT_EQ(picture, "CALENDAR.ICO") << button;
    EXPECT_TRUE(std::filesystem::is_regular_file(TARVEL_TEST_BINARY_DIR "/../app/resources/" + picture)) << picture;
}

// One row per method form: which controls are shown, which are never created, and which control
// has focus on opening.
struct Member {
    void (*form)();
    const char* title;
    bool tax;
    // absent controls are checked by FEQ returning 0, so they must not exist at all, not merely be
    // hidden.
    std::vector<const char*> shown, absent;
    const char* first;   // the control focused on opening
};

const std::vector<Member>& members()
{
    // A function-local static, so the table is built once, the first time it is used.
    static const std::vector<Member> m = {
        {reg::StrLineDep, "Straight line - (Book Value)", false,
         {"?ASS:DEP_RATE", "?ASS:DEPBEGDT", "?StartDateButton", "?ASS:PR_YR_DEPR", "?ASS:RES_VALUE"},
         {"?ASS:NO_YEARS", "?ASS:INITRATE", "?Button3"}, "?ASS:DEP_RATE"},
        {reg::RedBalDep, "Reducing balance - (Book Value)", false,
         {"?ASS:DEP_RATE", "?ASS:DEPBEGDT", "?Button3", "?ASS:PR_YR_DEPR", "?ASS:RES_VALUE"},
         {"?ASS:NO_YEARS", "?ASS:INITRATE"}, "?ASS:DEP_RATE"},
        {reg::SumODDep, "Sum of Digits - (Book Value)", false,
         {"?ASS:NO_YEARS", "?ASS:DEPBEGDT", "?Button3", "?ASS:PR_YR_DEPR", "?ASS:RES_VALUE"},
         {"?ASS:DEP_RATE", "?ASS:INITRATE"}, "?ASS:NO_YEARS"},
        {reg::ImmWODep, "Immediate write - off - (Book Value)", false,
         {"?ASS:DEPBEGDT", "?Button3", "?ASS:PR_YR_DEPR", "?ASS:RES_VALUE"}, {"?ASS:DEP_RATE", "?ASS:NO_YEARS"},
         "?ASS:DEPBEGDT"},
        {reg::WObYrEndDep, "Write - off by Year End - (Book Value)", false,
         {"?ASS:DEPBEGDT", "?Button3", "?ASS:PR_YR_DEPR", "?ASS:RES_VALUE"}, {"?ASS:DEP_RATE", "?ASS:INITRATE"},
         "?ASS:DEPBEGDT"},
        {reg::TaxStrLineDep, "Straight line - (Tax Value)", true,
         {"?ASS:TAX_RATE", "?ASS:TAXBEGDT", "?Button3", "?ASS:PR_YR_TAX", "?ASS:INITRATE", "?ASS:TAX_RVAL"},
         {"?ASS:DEP_RATE", "?ASS:RES_VALUE"}, "?ASS:TAX_RATE"},
        {reg::TaxRedBalDep, "Reducing Balance - (Tax Value)", true,
         {"?ASS:TAX_RATE", "?ASS:TAXBEGDT", "?Button3", "?ASS:PR_YR_TAX", "?ASS:INITRATE", "?ASS:TAX_RVAL"},
         {"?ASS:NO_YEARS"}, "?ASS:TAX_RATE"},
        {reg::TaxImmWODep, "Immediate Write - off - (Tax Value)", true,
         {"?ASS:TAXBEGDT", "?Button3", "?ASS:PR_YR_TAX", "?ASS:INITRATE", "?ASS:TAX_RVAL"}, {"?ASS:TAX_RATE"},
         "?ASS:TAXBEGDT"},
        {reg::TaxWObYrEndDep, "Write - off by Year End - (Tax Value)", true,
         {"?ASS:TAXBEGDT", "?Button3", "?ASS:PR_YR_TAX", "?ASS:INITRATE", "?ASS:TAX_RVAL"}, {"?ASS:TAX_RATE"},
         "?Button3"},
    };
    return m;
}

TEST_F(MethodForms, EachFormShowsItsFieldsWithTheDefaultsAndCancelPutsTheAssetBack)
{
    for (const Member& m : members()) {
        SCOPED_TRACE(m.title);
        open(m.form);
        ASSERT_TRUE(user.hasWindow(m.title));
        DriverWindow w = form(m.title);
        for (const char* name : m.shown) EXPECT_TRUE(w.visible(name)) << name;
        for (const char* name : m.absent) EXPECT_EQ(w.window().FEQ(name), 0) << name;
        EXPECT_EQ(w.window().FOCUS(), w.feq(m.first));
        // Only the book straight-line form names its date button StartDateButton; every other form
        // uses Button3.
        expectCalendarPicture(w, std::string(m.title) == "Straight line - (Book Value)" ? "?StartDateButton" : "?Button3");
        // Neither start date was set, so each form shows the purchase date, 1 August 2023.
        EXPECT_EQ(w.read(m.tax ? "?ASS:TAXBEGDT" : "?ASS:DEPBEGDT"), "1/08/2023") << "the purchase date";
        // The residual comes from the control defaults: 20.00 for tax and 10.00 for book.
        EXPECT_EQ(CLIP(w.read(m.tax ? "?ASS:TAX_RVAL" : "?ASS:RES_VALUE")), m.tax ? "20.00" : "10.00");
        w.type(m.tax ? "?ASS:PR_YR_TAX" : "?ASS:PR_YR_DEPR", "100");
        w.press("?CancelButton");
        EXPECT_FALSE(user.hasWindow(m.title));
        // A cancelled form must leave the buffer byte for byte as opened, which takes back both
        // the typed 100 and the default residual.
        EXPECT_EQ(response, 2);
        EXPECT_EQ(image, opened) << "a cancelled form leaves the asset as it came";

        open(m.form);
        form(m.title).type(m.tax ? "?ASS:PR_YR_TAX" : "?ASS:PR_YR_DEPR", "100");
        form(m.title).press("?OkButton");
        EXPECT_EQ(response, 1);
        // After OK, the buffer keeps the typed 100 and the default residual.
        EXPECT_EQ(field([&](auto a) { return m.tax ? Decimal(a.PR_YR_TAX()) : Decimal(a.PR_YR_DEPR()); }), Decimal(100));
        EXPECT_EQ(field([&](auto a) { return m.tax ? Decimal(a.TAX_RVAL()) : Decimal(a.RES_VALUE()); }),
                  Decimal(m.tax ? 20 : 10));
    }
}

TEST_F(MethodForms, ChecksAtTheBoundaryAndOneCentOver)
{
    struct Side {
        void (*form)();
        const char* title;
        const char* prior;
        const char* residual;
        const char* start;
        // Book cost 1000 less residual 10 is 990; tax cost 800 less residual 20 is 780.
        const char* cost;   // cost less the default residual, as typed
    } sides[] = {
        {reg::RedBalDep, "Reducing balance - (Book Value)", "?ASS:PR_YR_DEPR", "?ASS:RES_VALUE", "?ASS:DEPBEGDT", "990"},
        {reg::TaxImmWODep, "Immediate Write - off - (Tax Value)", "?ASS:PR_YR_TAX", "?ASS:TAX_RVAL", "?ASS:TAXBEGDT",
         "780"},
    };
    for (const Side& s : sides) {
        SCOPED_TRACE(s.title);
        open(s.form);
        DriverWindow w = form(s.title);
        // Prior-year depreciation: cost less residual passes, a cent more is refused.
        w.type(s.prior, s.cost);
        EXPECT_FALSE(user.messageWaiting());
        // One cent over (990.01 or 780.01) is refused, the entry is reset to 0.00, and focus
        // returns to it.
        w.type(s.prior, std::string(s.cost) + ".01");
        expectMessage("The Prior Year Depreciation value |cannot be greater than the Cost|Price less the Residual Value.");
        EXPECT_EQ(CLIP(w.read(s.prior)), "0.00");
        EXPECT_EQ(w.window().FOCUS(), w.feq(s.prior));

        // Start date: the purchase date passes, a day earlier is warned about and kept.
        w.type(s.start, "1/08/2023");
        EXPECT_FALSE(user.messageWaiting());
        // One day before purchase only warns, and the typed date is kept.
        w.type(s.start, "31/07/2023");
        expectMessage("The depreciation start is earlier than|the date the asset was purchased.");
        EXPECT_EQ(w.read(s.start), "31/07/2023");
        w.type(s.start, "");
        EXPECT_EQ(w.read(s.start), "1/08/2023") << "a blank start date is the purchase date again";

        // Residual on OK: cost less prior passes, a cent more is refused and made 0.
        w.type(s.prior, "100");
        // With prior 100, the largest residual is cost less prior: 1000 − 100 = 900 for book and
        // 800 − 100 = 700 for tax.
        const std::string most = std::string(std::string(s.cost) == "990" ? "900" : "700");
        w.type(s.residual, most + ".01");
        // The residual is checked only when OK is pressed: 900.01 is refused, reset to 0.00 and
        // focused, and the form stays open.
        w.press("?OkButton");
        expectMessage("The Residual Value cannot be|greater than the Cost Price less|the Prior Year Depreciation.");
        EXPECT_TRUE(user.hasWindow(s.title));
        EXPECT_EQ(CLIP(w.read(s.residual)), "0.00");
        EXPECT_EQ(w.window().FOCUS(), w.feq(s.residual));
        w.type(s.residual, most);
        w.press("?OkButton");
        EXPECT_FALSE(user.hasWindow(s.title));
        EXPECT_EQ(response, 1);
    }
}

TEST_F(MethodForms, SumOfDigitsLifeOutsideOneToNinetyNineIsRefusedWithAMessage)
{
    open(reg::SumODDep);
    DriverWindow w = form("Sum of Digits - (Book Value)");
    // Both 0 and 100 fall outside 1 to 99, and each leaves focus on the life.
    for (const char* years : {"0", "100"}) {
        w.type("?ASS:NO_YEARS", years);
        expectMessage("The asset life must be|between 1 and 99 years.");
        EXPECT_EQ(w.window().FOCUS(), w.feq("?ASS:NO_YEARS")) << years;
    }
    // OK refuses it too, so the engine never divides by a life of 0.
    w.press("?OkButton");
    expectMessage("The asset life must be|between 1 and 99 years.");
    EXPECT_TRUE(user.hasWindow("Sum of Digits - (Book Value)"));
    w.type("?ASS:NO_YEARS", "99");
    w.press("?OkButton");
    EXPECT_EQ(response, 1);
    // 99 is the top of the range and is stored as typed.
    EXPECT_EQ(field([](auto a) { return Decimal(static_cast<long long>(a.NO_YEARS())); }), Decimal(99));
}

TEST_F(MethodForms, OkRefusesALifeOfZeroThatWasNeverTyped)
{
    // prime puts a life of 0 in the buffer, so the form opens with it without anything being
    // typed.
    open(reg::SumODDep, 0, [] { model::ASS().NO_YEARS() = 0; });
    DriverWindow w = form("Sum of Digits - (Book Value)");
    w.press("?OkButton");
    expectMessage("The asset life must be|between 1 and 99 years.");
    w.press("?CancelButton");
    EXPECT_EQ(response, 2);
    // The buffer is compared with the primed snapshot, which still holds the 0.
    EXPECT_EQ(image, opened);
}

// Text a method form's entry cannot take, and rates the engine cannot use:
// each is refused with its message, the typed text stays, OK does not
// complete, and the asset goes back as it came.
TEST_F(MethodForms, RefusedEntriesAndRatesKeepTheAssetAsItCame)
{
    struct Case {
        void (*form)();
        const char* title;
        const char* field;
        const char* typed;
        const char* message;
    };
    // Each row pairs a form's entry with text it refuses and the exact message expected: text that
    // is not a number, rates outside 0 to 100, a date that does not exist, and values beyond the
    // field's range.
    const Case cases[] = {
        {reg::StrLineDep, "Straight line - (Book Value)", "?ASS:DEP_RATE", "ten", "\"ten\" is not a number."},
        {reg::StrLineDep, "Straight line - (Book Value)", "?ASS:DEP_RATE", "-5",
         "The depreciation rate must be|between 0 and 100 %."},
        {reg::TaxRedBalDep, "Reducing Balance - (Tax Value)", "?ASS:TAX_RATE", "100.01",
         "The depreciation rate must be|between 0 and 100 %."},
        {reg::TaxRedBalDep, "Reducing Balance - (Tax Value)", "?ASS:INITRATE", "-1",
         "The initial allowance must be|between 0 and 100 %."},
        {reg::StrLineDep, "Straight line - (Book Value)", "?ASS:DEPBEGDT", "31/02/2024",
         "\"31/02/2024\" is not a date that exists."},
        {reg::RedBalDep, "Reducing balance - (Book Value)", "?ASS:RES_VALUE", "1234567890",
         "\"1234567890\" is more than this field holds:|it takes numbers from -999999999.99 to 999999999.99."},
        {reg::SumODDep, "Sum of Digits - (Book Value)", "?ASS:NO_YEARS", "300",
         "\"300\" is more than this field holds:|it takes numbers from 0 to 255."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.title) + " " + c.field + " " + c.typed);
        open(c.form);
        DriverWindow w = form(c.title);
        w.type(c.field, c.typed);
        expectMessage(c.message);
        EXPECT_EQ(w.window().FOCUS(), w.feq(c.field));
        // Text the entry refused stays as typed; a rate it took shows as
        // its picture formats it.
        const std::string shown = CLIP(w.window().control(w.feq(c.field))->screen);
        // Messages that open with a quote come from text the entry could not take, so the text
        // must stay exactly as typed. For the other messages the rate was taken, so only its
        // numeric value is compared, whatever picture formats it.
        if (c.message[0] == '"') EXPECT_EQ(shown, c.typed) << "the typed text stays";
        else EXPECT_EQ(textToNumber(shown), textToNumber(c.typed));
        w.press("?OkButton");
        // OK raises the same message again, so the bad value is caught at completion too.
        expectMessage(c.message);
        ASSERT_TRUE(user.hasWindow(c.title)) << "OK does not complete";
        w.press("?CancelButton");
        EXPECT_EQ(response, 2);
        EXPECT_EQ(image, opened);
    }
}

// The variable write-off forms.
struct Schedules : MethodForms {
    void SetUp() override
    {
        // The base SetUp runs first, then the register's files are pointed.
        MethodForms::SetUp();
        // A save runs over every file of the register: all of them here.
        onThread([this] {
            // A file is pointed only if its name does not already start with the scratch
            // directory, so files the base fixture pointed are left alone.
            for (const model::FileEntry& e : model::fileTable())
                if (e.home == model::FileHome::RegisterDirectory && !e.diskName.empty() &&
                    e.file().NAME().rfind(dir.string(), 0) != 0)
                    point(e.file(), std::string(e.diskName).c_str());
        });
    }
    void TearDown() override
    {
        ui::setAccessCheck(nullptr);
        MethodForms::TearDown();
    }
    // The stored schedule: years, then the rates of those years.
    std::vector<std::string> stored(bool tax = false)
    {
        std::vector<std::string> out;
        onThread([&] {
            // Only the first record is read. An empty file returns no rows, and "empty" in the
            // tests means nothing was saved.
            KeyedFile& f = tax ? model::TaxVariation() : model::Variation();
            f.SET();
            f.NEXT();
            if (ERRORCODE() != 0) return;
            auto put = [&](auto rec) {
                const int n = static_cast<int>(rec.YEARS());
                out.push_back(std::to_string(n));
                // Each rate is written with two decimals, e.g. a schedule of 2 years reads {"2",
                // "70.00", "30.00"}.
                for (int i = 1; i <= n; ++i) out.push_back(Decimal(rec.RATE(i)).toFixed(2));
            };
            if (tax) put(model::TXV());
            else put(model::VAR());
        });
        return out;
    }
    // The Variation buffer is cleared and keyed to A1, so the form sees a new schedule. request
    // defaults to 1.
    void openBook(int request = 1) { open(reg::VarWODep, request, [] { model::Variation().CLEAR(); model::VAR().ASSETNO() = "A1"; }); }
    // A rate typed in place: the Rate cell of the row clicked, a digit key, the rest typed.
    void rate(DriverWindow w, int row, const std::string& text)
    {
        // Clicks the Rate cell of the given row; a leading minus uses the keypad minus key.
        WindowInput(w.window()).row(w.feq("?List1"), row, Key::MouseLeft, 2);
        user.run();
        // The first character, sent as its key, opens the cell's edit holding just that character,
        // e.g. "6" for "60". The whole text is then typed over it, and the edit closes once the
        // text is accepted.
        w.key(text[0] == '-' ? Key::KeypadMinus : Key::Digit0 + (text[0] - '0'), text[0]);
        ASSERT_TRUE(w.visible("?RateEdit"));
        EXPECT_EQ(CLIP(w.read("?RateEdit")), std::string(1, text[0]));
        w.type("?RateEdit", text);
        EXPECT_FALSE(w.visible("?RateEdit"));
    }
    static constexpr const char* Book = "Variable Write-off - (Book Value)";
};

TEST_F(Schedules, RatesTotallingExactlyAHundredAreSavedAndOthersRefused)
{
    struct Case {
        std::vector<std::string> rates;
        bool saved;
    } cases[] = {
        {{"50", "50"}, true},
        {{"33.33", "33.33", "33.33"}, false},
        {{"120", "-20"}, true},
    };
    // Every case starts by deleting any saved schedule, so stored() sees only this case's result.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rates.size());
        onThread([] {
            model::Variation().SET();
            for (model::Variation().NEXT(); ERRORCODE() == 0; model::Variation().NEXT()) model::Variation().DELETE();
        });
        openBook();
        ASSERT_TRUE(user.hasWindow(Book));
        DriverWindow w = form(Book);
        expectCalendarPicture(w, "?Button3");
        w.type("?VAR:YEARS", std::to_string(c.rates.size()));
        ASSERT_EQ(w.rows("?List1").size(), c.rates.size());
        for (std::size_t i = 0; i < c.rates.size(); ++i) rate(w, int(i) + 1, c.rates[i]);
        w.press("?OK");
        // 3 × 33.33 = 99.99 is refused with that total shown and focus on the list. After Cancel
        // nothing is saved.
        if (!c.saved) {
            expectMessage("Total rate must equal 100%.");
            EXPECT_EQ(CLIP(w.read("?TotalRate")), "99.99");
            EXPECT_EQ(w.window().FOCUS(), w.feq("?List1"));
            w.press("?Cancel");
            EXPECT_EQ(response, 2);
            EXPECT_TRUE(stored().empty());
            continue;
        }
        EXPECT_FALSE(user.hasWindow(Book));
        EXPECT_EQ(response, 1);
        std::vector<std::string> expected{std::to_string(c.rates.size())};
        // 120 and −20 total 100 and are saved, so each rate itself is not limited to 0 to 100.
        for (const std::string& r : c.rates) expected.push_back(Decimal::parse(r)->toFixed(2));
        EXPECT_EQ(stored(), expected);
    }
}

TEST_F(Schedules, TheBookTotalFollowsEveryRateHoweverItsEditEnds)
{
    openBook();
    DriverWindow w = form(Book);
    w.type("?VAR:YEARS", "3");
    const int list = w.feq("?List1");
    // A rate typed into its cell and not yet accepted.
    auto typing = [&](int row, const std::string& text) {
        // Unlike rate(), this helper only puts text in the edit and leaves the ending to the step.
        WindowInput(w.window()).row(list, row, Key::MouseLeft, 2);
        user.run();
        w.key(Key::Digit0 + (text[0] - '0'), text[0]);
        ASSERT_TRUE(w.visible("?RateEdit"));
        WindowInput(w.window()).text(w.feq("?RateEdit"), text);
    };
    struct Step {
        const char* how;
        int row;
        const char* rate;
        std::function<void()> end;
        const char* total;
    } steps[] = {
        {"Enter", 1, "50", [&] { w.key(Key::Enter); }, "50.00"},
        {"a click on another row", 2, "30", [&] { WindowInput(w.window()).row(list, 3, Key::MouseLeft, 2); }, "80.00"},
        {"Tab", 3, "20", [&] { w.key(Key::Tab); }, "100.00"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.how);
        typing(s.row, s.rate);
        s.end();
        user.run();
        EXPECT_FALSE(w.visible("?RateEdit"));
        EXPECT_EQ(CLIP(w.read("?TotalRate")), s.total);
        EXPECT_FALSE(user.messageWaiting()) << "Enter in a rate's cell does not press OK";
        ASSERT_TRUE(user.hasWindow(Book));
    }
    w.press("?OK");
    EXPECT_EQ(response, 1);
    EXPECT_EQ(stored(), (std::vector<std::string>{"3", "50.00", "30.00", "20.00"}));
}

TEST_F(Schedules, YearsOutsideTwoToTwentyAndEditsStartedOnTheRateOnly)
{
    openBook();
    DriverWindow w = form(Book);
    // 0 is let pass without a message, while 1 and 21 each raise one. Focus stays on the years
    // field in every case.
    w.type("?VAR:YEARS", "0");
    EXPECT_FALSE(user.messageWaiting());
    EXPECT_EQ(w.window().FOCUS(), w.feq("?VAR:YEARS"));
    for (const char* years : {"1", "21"}) {
        w.type("?VAR:YEARS", years);
        expectMessage("Number of years must be|between 2 and 20.");
        EXPECT_EQ(w.window().FOCUS(), w.feq("?VAR:YEARS"));
    }
    w.type("?VAR:YEARS", "2");
    // A digit on a Year cell starts nothing.
    WindowInput(w.window()).row(w.feq("?List1"), 1, Key::MouseLeft, 1);
    user.run();
    w.key(Key::Digit0 + 5, '5');
    EXPECT_FALSE(w.visible("?RateEdit"));
    rate(w, 1, "60");
    rate(w, 2, "40");
    // The book form totals when OK is pressed.
    w.press("?OK");
    EXPECT_EQ(response, 1);
    EXPECT_EQ(stored(), (std::vector<std::string>{"2", "60.00", "40.00"}));
}

TEST_F(Schedules, ChangingTheYearsShowsTheStoredRatesAndKeepsThoseBeyond)
{
    // A stored schedule of five years at 20 each is added before the form opens.
    onThread([] {
        model::Variation().CLEAR();
        auto var = model::VAR();
        var.ASSETNO() = "A1";
        var.YEARS() = 5;
        for (int i = 1; i <= 5; ++i) var.RATE(i) = 20;
        model::Variation().ADD();
    });
    // Request 2 opens the form on the stored schedule, which is read into the buffer by its
    // VAR:ASSET_KEY key.
    open(reg::VarWODep, 2, [] {
        model::Variation().CLEAR();
        model::VAR().ASSETNO() = "A1";
        model::Variation().GET(model::Variation().KEY("VAR:ASSET_KEY"));
    });
    DriverWindow w = form(Book);
    EXPECT_EQ(w.rows("?List1").size(), 5u);
    EXPECT_EQ(CLIP(w.read("?TotalRate")), "100.00");
    // A schedule being changed keeps its own residual, so the book default 10.00 is not put in.
    EXPECT_EQ(CLIP(w.read("?ASS:RES_VALUE")), "0.00") << "no default residual when changing";
    w.type("?VAR:YEARS", "3");
    rate(w, 1, "9");
    // Going from 3 years back to 5 shows the stored rates again, so row 1 shows 20.00, not the 9
    // typed.
    w.type("?VAR:YEARS", "5");
    EXPECT_EQ(w.rows("?List1")[0], "1|20.00") << "the stored rates again, not those typed";
    w.type("?VAR:YEARS", "2");
    rate(w, 1, "50");
    rate(w, 2, "50");
    w.press("?OK");
    EXPECT_EQ(response, 1);
    onThread([] {
        model::Variation().SET();
        model::Variation().NEXT();
        EXPECT_EQ(int(model::VAR().YEARS()), 2);
        // Only the first YEARS rates are replaced. Rate 3 of the old five-year schedule is still
        // stored.
        EXPECT_EQ(Decimal(model::VAR().RATE(3)), Decimal(20)) << "the rates beyond stay";
    });
}

TEST_F(Schedules, TaxFormTotalsAfterEachEditAndWantsTheYearsFirst)
{
    open(reg::TaxVarWODep, 1, [] {
        model::TaxVariation().CLEAR();
        model::TXV().ASSETNO() = "A1";
    });
    const char* title = "Variable Write - off - (Tax Value)";
    DriverWindow w = form(title);
    EXPECT_EQ(CLIP(w.read("?ASS:TAX_RVAL")), "20.00") << "a new schedule takes the default residual";
    w.press("?OK");
    // With no years typed, OK shows no message and only moves focus to the years field.
    EXPECT_FALSE(user.messageWaiting()) << "no years: only the focus moves";
    EXPECT_EQ(w.window().FOCUS(), w.feq("?TXV:YEARS"));
    w.type("?TXV:YEARS", "21");
    // The tax form's message has a space before the bar, unlike the book form's.
    expectMessage("Number of years must be |between 2 and 20.");
    w.type("?TXV:YEARS", "4");
    rate(w, 1, "25");
    // The tax form updates its total after each accepted rate, while the book form checks its
    // total when OK is pressed.
    EXPECT_EQ(CLIP(w.read("?TotalRate")), "25.00") << "the tax form totals after each edit";
    w.press("?Cancel");
    EXPECT_EQ(response, 2);
    // After Cancel the buffer is back as opened, so the default residual of 20.00 is gone.
    EXPECT_EQ(image, opened) << "the default residual is taken back";
    EXPECT_TRUE(stored(true).empty());

    open(reg::TaxVarWODep, 1, [] {
        model::TaxVariation().CLEAR();
        model::TXV().ASSETNO() = "A1";
    });
    DriverWindow again = form(title);
    again.type("?TXV:YEARS", "2");
    rate(again, 1, "70");
    rate(again, 2, "30");
    again.press("?OK");
    EXPECT_EQ(response, 1);
    EXPECT_EQ(stored(true), (std::vector<std::string>{"2", "70.00", "30.00"}));
    // A saved tax schedule keeps the default residual of 20 in the asset buffer.
    EXPECT_EQ(field([](auto a) { return Decimal(a.TAX_RVAL()); }), Decimal(20));
}

}  // namespace
