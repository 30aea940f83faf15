// The cost-centre, department and group browses and forms, driven as a user.
#include "tests/ui/frame_fixture.h"

#include "data/referential_integrity.h"
#include "model/methods.h"
#include "platform/system/ini.h"
#include "platform/values/record_codec.h"
#include "tests/support/child_process.h"
#include "ui/frame_events.h"

#include <algorithm>
#include "register/classification_tables.h"

using namespace platform;
using namespace ui_test;

namespace {

// Points the Windows directory at a scratch folder, so the Tarvel.ini that GETINI and PUTINI use
// in these tests is created there.
struct Tables : FrameFixture {
    testsupport::ScratchDir windir{"tarvel-reg-win"};
    testsupport::WindowsDirectory windows{windir.path()};
    // Stays -1 until a form started through call has returned its GLO_Response.
    int response = -1;

    void SetUp() override
    {
        // The files are pointed before FrameFixture::SetUp runs. The three sort flags are then
        // zeroed, so flag checks begin from a known state.
        for (KeyedFile* f : mine()) point(*f);
        FrameFixture::SetUp();
        model::GLO_SortCc = model::GLO_SortDep = model::GLO_SortGrp = 0;
        onThread([] {
            // Seeds the book and tax method files with one record per entry of the method-name
            // tables, so the method lists on the group form have rows; the FileUse objects keep
            // both files in use while adding.
            data::FileUse book(model::Depreciation()), tax(model::Tax());
            for (auto m : model::BookMethodNames) {
                model::Depreciation().CLEAR();
                model::DPR().DEPR_TYPE() = m.code;
                model::DPR().DEPR_DESC() = m.name;
                model::Depreciation().ADD();
            }
            for (auto m : model::TaxMethodNames) {
                model::Tax().CLEAR();
                model::TAX().TAX_TYPE() = m.code;
                model::TAX().TAX_DESC() = m.name;
                model::Tax().ADD();
            }
        });
    }

    void TearDown() override
    {
        // On the program thread, closes whichever of the four files is still open; the open counts
        // are then zeroed so the next test's FileUse starts counting from nothing.
        onThread([] {
            for (KeyedFile* f : mine())
                if (f->isOpen()) f->CLOSE();
        });
        for (KeyedFile* f : mine()) data::FileOpenCount(*f) = 0;
        FrameFixture::TearDown();
    }

    static std::vector<KeyedFile*> mine()
    {
        return {&model::Department(), &model::Group(), &model::Depreciation(), &model::Tax()};
    }

    // Calls a form with a request as its browse would, the record found by
    // its description.
    void call(void (*form)(), KeyedFile& (*file)(), const char* nameKey, const char* descField, int request,
              const std::string& description = {})
    {
        // On the runtime thread the buffer is cleared first. For any request but 1 (adding), the
        // description is written straight into the record image and the record is fetched by its
        // name key, so the form opens on that record. WATCH comes before GET so the form's later
        // save can be told of a change made by another station.
        runtime.START([=, this] {
            data::FileUse use(file());
            KeyedFile& f = file();
            f.clearCurrentRecord();
            f.CLEAR();
            if (request != 1) {
                const FieldInfo& d = ui::fieldOf(f, descField);
                writeText(d, reinterpret_cast<std::uint8_t*>(f.record().data()) + d.offset, description);
                f.WATCH();
                f.GET(f.KEY(nameKey));
                // A description not on file fails here with the description shown, before the form
                // is opened.
                EXPECT_EQ(ERRORCODE(), 0) << description;
            }
            model::GLO_Request = request;
            form();
            response = model::GLO_Response;
        });
        user.run();
    }

    std::vector<std::string> descriptions(KeyedFile& (*file)(), const char* codeKey, const char* descField)
    {
        std::vector<std::string> out;
        onThread([&] {
            data::FileUse use(file());
            KeyedFile& f = file();
            // SET on the code key, then NEXT until ERRORCODE is non-zero, walks the whole file in
            // code order; an empty file gives an empty vector.
            f.SET(f.KEY(codeKey));
            const FieldInfo& d = ui::fieldOf(f, descField);
            for (f.NEXT(); ERRORCODE() == 0; f.NEXT())
                out.push_back(CLIP(readText(d, reinterpret_cast<const std::uint8_t*>(f.record().data()) + d.offset)));
        });
        return out;
    }
};

// One table for the shared test: its form and file, the key and field labels it uses, its two
// window captions, and the INI key and global flag that mark its codes for resorting.
struct SimpleCase {
    const char* name;
    void (*form)();
    KeyedFile& (*file)();
    const char *codeKey, *nameKey, *descField, *adding, *changing, *iniKey;
    std::uint8_t* flag;
};

const SimpleCase simpleCases[] = {
    {"cost centres", reg::UpdateCostCentre, model::CostCentre, "COS:CC_NO", "COS:CC_NAME", "COS:CC_DESC",
     "Adding a Cost Centre", "Changing a Cost Centre", "SortCc", &model::GLO_SortCc},
    {"departments", reg::UpdateDepartment, model::Department, "DEP:DEP_NO", "DEP:DEP_NAME", "DEP:DP_DESC",
     "Adding a Department", "Changing a Department", "SortDep", &model::GLO_SortDep},
};

TEST_F(Tables, CostCentresAndDepartmentsRefuseBlanksAndMarkTheCodesForResorting)
{
    for (const SimpleCase& c : simpleCases) {
        SCOPED_TRACE(c.name);
        const std::string entry = std::string("?") + c.descField;
        // A table counts as marked only when both the INI entry and the global read 1; clearFlag
        // resets both, so each step checks only its own effect.
        const auto flagged = [&] { return GETINI("tarvel", c.iniKey, "0", "Tarvel.ini") == "1" && *c.flag == 1; };
        const auto clearFlag = [&] {
            *c.flag = 0;
            PUTINI("tarvel", c.iniKey, "0", "Tarvel.ini");
        };

        // A blank description is refused and the form stays.
        call(c.form, c.file, c.nameKey, c.descField, 1);
        user.window(c.adding).press("?OK");
        ASSERT_TRUE(user.messageWaiting());
        EXPECT_EQ(user.message().text, reg::DescriptionNeeded);
        EXPECT_EQ(user.message().caption, "Administrator");
        user.answer(Button::OK);
        ASSERT_TRUE(user.hasWindow(c.adding));
        // After the refusal, the keyboard is back on the description entry.
        EXPECT_EQ(user.window(c.adding).window().FOCUS(), user.window(c.adding).feq(entry));
        EXPECT_FALSE(flagged()) << "nothing marked by a refused blank";
        user.window(c.adding).type(entry, "Bank");
        user.window(c.adding).press("?OK");
        EXPECT_EQ(response, 1);
        EXPECT_TRUE(flagged()) << "a new description marks the codes";
        EXPECT_EQ(descriptions(c.file, c.codeKey, c.descField), (std::vector<std::string>{"Bank"}));

        // Only trailing blanks changed: no mark; a changed name: marked.
        clearFlag();
        // "Bank   " clips to the stored "Bank", and the test expects no mark for it, while "Boat"
        // sets the mark.
        call(c.form, c.file, c.nameKey, c.descField, 2, "Bank");
        user.window(c.changing).type(entry, "Bank   ");
        user.window(c.changing).press("?OK");
        EXPECT_EQ(response, 1);
        EXPECT_FALSE(flagged());
        call(c.form, c.file, c.nameKey, c.descField, 2, "Bank");
        user.window(c.changing).type(entry, "Boat");
        user.window(c.changing).press("?OK");
        EXPECT_TRUE(flagged());

        // A name differing only in case is a duplicate; the mark stays
        // after the refused save is cancelled.
        clearFlag();
        call(c.form, c.file, c.nameKey, c.descField, 1);
        user.window(c.adding).type(entry, "BOAT");
        user.window(c.adding).press("?OK");
        ASSERT_TRUE(user.messageWaiting());
        // The message ends with the key label, COS:CC_NAME or DEP:DEP_NAME.
        EXPECT_EQ(user.message().text, std::string("Adding this record creates a duplicate entry for the key:") + c.nameKey);
        user.answer(Button::OK);
        user.window(c.adding).press("?Cancel");
        EXPECT_EQ(response, 2);
        // The mark was cleared before this add, so the refused save itself set it.
        EXPECT_TRUE(flagged());
        EXPECT_EQ(descriptions(c.file, c.codeKey, c.descField), (std::vector<std::string>{"Boat"}));
    }
}

// ---- A record another station removed --------------------------------------

// Station B edits the last entry of a table while station A (another
// process) removes it and adds a new one, which takes the freed code. B's
// OK is told that the entry was removed, and so is its second OK; A's new
// entry stays as A saved it.
TEST_F(Tables, AnEntryRemovedAndReplacedByAnotherStationIsNeverWrittenOver)
{
    // Group entries also need D_TYPE and T_TYPE, which entry sets to 1.
    const struct {
        const char* name;
        void (*form)();
        KeyedFile& (*file)();
        const char *codeKey, *nameKey, *codeField, *descField, *changing;
        std::vector<const char*> methodFields;   // set to 1, as a saved entry has them
    } cases[] = {
        {"cost centres", reg::UpdateCostCentre, model::CostCentre, "COS:CC_NO", "COS:CC_NAME", "COS:CC_CODE",
         "COS:CC_DESC", "Changing a Cost Centre", {}},
        {"departments", reg::UpdateDepartment, model::Department, "DEP:DEP_NO", "DEP:DEP_NAME", "DEP:DP_CODE",
         "DEP:DP_DESC", "Changing a Department", {}},
        {"groups", reg::UpdateGroup, model::Group, "GRP:GRP_NO", "GRP:GRP_NAME", "GRP:GRP_CODE", "GRP:GRP_DESC",
         "Changing a Group", {"GRP:D_TYPE", "GRP:T_TYPE"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Fills the buffer of `f` with an entry as its form saves one.
        const auto entry = [&c](KeyedFile& f, int code, const std::string& description) {
            f.CLEAR();
            auto* image = reinterpret_cast<std::uint8_t*>(f.record().data());
            const FieldInfo& codeInfo = ui::fieldOf(f, c.codeField);
            writeNumber(codeInfo, image + codeInfo.offset, Decimal(code));
            const FieldInfo& desc = ui::fieldOf(f, c.descField);
            writeText(desc, image + desc.offset, description);
            for (const char* method : c.methodFields) {
                const FieldInfo& m = ui::fieldOf(f, method);
                writeNumber(m, image + m.offset, Decimal(1));
            }
        };
        // Seeds codes 1, 2 and 3 as One, Two and Three; any failed ADD stops the case with the
        // error text.
        onThread([&] {
            data::FileUse use(c.file());
            int code = 0;
            for (const char* description : {"One", "Two", "Three"}) {
                entry(c.file(), ++code, description);
                c.file().ADD();
                ASSERT_EQ(ERRORCODE(), 0) << ERROR();
            }
        });
        // B opens Three (code 3) for changing and types over it before A acts, so B's form holds
        // the old record.
        call(c.form, c.file, c.nameKey, c.descField, 2, "Three");
        const std::string field = std::string("?") + c.descField;
        user.window(c.changing).type(field, "Three by B");

        // Station A removes "Three" and adds "Four by A", which gets the
        // next code above the highest left: 3 again.
        const std::string name = c.file().NAME();
        const platform::FileDeclaration declaration = c.file().declaration();
        // Returns 0 when code 3 was found, deleted and added again as Four by A, 1 if code 3 was
        // not found and 2 if the add failed, so the wait below shows which step failed.
        testsupport::Child stationA([&](testsupport::Child&) {
            KeyedFile f(declaration, name);
            f.OPEN(AccessMode::Shared);
            entry(f, 3, "");
            f.GET(f.KEY(c.codeKey));
            if (ERRORCODE() != 0) return 1;
            f.DELETE();
            entry(f, 3, "Four by A");
            f.ADD();
            return ERRORCODE() == 0 ? 0 : 2;
        });
        ASSERT_EQ(stationA.wait(), 0);

        // OK is pressed twice: the second press must be refused as well and must not write B's
        // text over A's entry.
        for (int ok = 1; ok <= 2; ++ok) {
            user.window(c.changing).press("?OK");
            ASSERT_TRUE(user.messageWaiting()) << "OK " << ok;
            EXPECT_EQ(user.message().text, "This record was removed by another station.") << "OK " << ok;
            user.answer(Button::OK);
            ASSERT_TRUE(user.hasWindow(c.changing));
            EXPECT_EQ(CLIP(user.window(c.changing).read(field)), "Three by B") << "what B typed stays to be seen";
        }
        user.window(c.changing).press("?Cancel");
        EXPECT_EQ(response, 2);
        // In code order: One, Two, then A's entry at code 3.
        EXPECT_EQ(descriptions(c.file, c.codeKey, c.descField), (std::vector<std::string>{"One", "Two", "Four by A"}));
    }
}

// ---- Groups ---------------------------------------------------------------

constexpr const char* AddingGroup = "Adding a Group";
constexpr const char* ChangingGroup = "Changing a Group";

struct Groups : Tables {
    void callGroup(int request, const std::string& description = {})
    {
        // Groups are fetched by the GRP:GRP_NAME key using the description, as call does for the
        // other tables.
        call(reg::UpdateGroup, model::Group, "GRP:GRP_NAME", "GRP:GRP_DESC", request, description);
    }
    DriverWindow form(const char* title = AddingGroup) { return user.window(title); }

    // A group's stored book and tax method codes, number of years and book rate, the rate as
    // Decimal text.
    struct Stored {
        int book, tax, years;
        std::string rate;
    };
    Stored stored(const std::string& description)
    {
        // Left zeroed if the lookup fails, since the failed ASSERT returns from the lambda before
        // s is set.
        Stored s{};
        onThread([&] {
            data::FileUse use(model::Group());
            model::Group().CLEAR();
            model::GRP().GRP_DESC() = description;
            // Keyed by description, so a description not on file fails the test here.
            model::Group().GET(model::Group().KEY("GRP:GRP_NAME"));
            ASSERT_EQ(ERRORCODE(), 0) << description;
            s = Stored{int(model::GRP().D_TYPE()), int(model::GRP().T_TYPE()), int(model::GRP().NO_YEARS()),
                       Decimal(model::GRP().D_RATE()).toString()};
        });
        return s;
    }
};

// The row of a method in its list: name order, as the seeded file holds it.
template <std::size_t N>
int rowIn(const std::array<model::MethodName, N>& methods, const char* name)
{
    // Sorts the names ignoring letter case and returns a 1-based position: names "b" and "A" put
    // "b" at row 2. A name not in the table gives N + 1.
    std::vector<std::string> names;
    for (auto m : methods) names.push_back(m.name);
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return UPPER(a) < UPPER(b); });
    return int(std::find(names.begin(), names.end(), name) - names.begin()) + 1;
}
int bookRow(const char* name) { return rowIn(model::BookMethodNames, name); }
int taxRow(const char* name) { return rowIn(model::TaxMethodNames, name); }

TEST_F(Groups, OkInsistsOnADescriptionThenBothMethods)
{
    // Request 1, so both method lists start with nothing shown.
    callGroup(1);
    ASSERT_TRUE(user.hasWindow(AddingGroup));
    EXPECT_EQ(form().read("?Loc:Depr"), "");
    EXPECT_EQ(form().read("?Loc:Tax"), "");
    form().press("?OK");
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_EQ(user.message().text, reg::DescriptionNeeded);
    user.answer(Button::OK);

    form().type("?GRP:GRP_DESC", "Vehicles");
    // Each method left empty is named, and the keyboard goes to its list,
    // on its page, from whichever page OK was pressed.
    const auto refusedFor = [&](const char* message, const char* list, int page) {
        // OK is always pressed from page 4, so the page and focus after the refusal show where the
        // form moved the keyboard.
        form().pickTab("?CurrentTab", 4);
        form().press("?OK");
        ASSERT_TRUE(user.messageWaiting()) << list;
        EXPECT_EQ(user.message().text, message);
        EXPECT_EQ(user.message().caption, "Administrator");
        user.answer(Button::OK);
        EXPECT_FALSE(user.messageWaiting()) << "said once";
        EXPECT_EQ(form().window().FOCUS(), form().feq(list));
        EXPECT_EQ(form().window().CHOICE(form().feq("?CurrentTab")), page);
        EXPECT_TRUE(user.hasWindow(AddingGroup));
    };
    // The book method is asked for first, on page 1; only once it is picked is the tax method
    // asked for, on page 2.
    refusedFor(reg::BookMethodNeeded, "?Loc:Depr", 1);
    EXPECT_EQ(model::GLO_SortGrp, 0) << "not marked before the methods are chosen";
    form().pickRow("?Loc:Depr", bookRow("Reducing balance"));
    refusedFor(reg::TaxMethodNeeded, "?Loc:Tax", 2);
    form().pickRow("?Loc:Tax", taxRow("Straight Line"));
    form().pickTab("?CurrentTab", 1);
    form().type("?GRP:D_RATE", "25");
    form().press("?OK");
    EXPECT_EQ(response, 1);
    EXPECT_EQ(model::GLO_SortGrp, 1);
    // The mark is written to the INI file as well as to the global.
    EXPECT_EQ(GETINI("tarvel", "SortGrp", "0", "Tarvel.ini"), "1");
    const Stored s = stored("Vehicles");
    EXPECT_EQ(s.book, 2);
    EXPECT_EQ(s.tax, 1);
    EXPECT_EQ(s.rate, "25");

    // Changing the accounts only does not mark the codes.
    model::GLO_SortGrp = 0;
    callGroup(2, "Vehicles");
    EXPECT_EQ(form(ChangingGroup).read("?Loc:Depr"), "Reducing balance") << "the stored method is shown";
    form(ChangingGroup).pickTab("?CurrentTab", 4);
    form(ChangingGroup).type("?GRP:DEPR_AC", "6100");
    form(ChangingGroup).press("?OK");
    EXPECT_EQ(response, 1);
    EXPECT_EQ(model::GLO_SortGrp, 0);
}

TEST_F(Groups, RatesUpToAHundredPercent)
{
    struct Case {
        const char* field;
        int tab;
        const char* value;
        const char* refusal;   // null: accepted
    };
    // 100 is accepted and 100.01 refused; any value below 0 is refused, down to -0.01. The message
    // names the kind of rate.
    const Case cases[] = {
        {"?GRP:D_RATE", 1, "100", nullptr},
        {"?GRP:D_RATE", 1, "100.01", "Depreciation Rates may not exceed 100 %"},
        {"?GRP:D_RATE", 1, "-20", "Depreciation Rates may not be less than 0 %"},
        {"?GRP:T_RATE", 2, "-0.01", "Depreciation Rates may not be less than 0 %"},
        {"?GRP:INIT_RATE", 2, "-5", "Initial Allowance may not be less than 0 %"},
        {"?GRP:T_RATE", 2, "100.01", "Depreciation Rates may not exceed 100 %"},
        {"?GRP:INIT_RATE", 2, "100", nullptr},
        {"?GRP:INIT_RATE", 2, "100.01", "Initial Allowance may not exceed 100 %"},
        {"?GRP:INVST_RATE", 2, "100.01", "Investment Allowance may not exceed 100 %"},
    };
    // One adding form serves every case; each refused value is then replaced by 0, so the next
    // case starts from an accepted form.
    callGroup(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.value);
        form().pickTab("?CurrentTab", c.tab);
        form().type(c.field, c.value);
        if (!c.refusal) {
            EXPECT_FALSE(user.messageWaiting());
            continue;
        }
        ASSERT_TRUE(user.messageWaiting());
        EXPECT_EQ(user.message().text, c.refusal);
        EXPECT_EQ(user.message().caption, "Administrator");
        user.answer(Button::OK);
        // Focus returns to the refused entry.
        EXPECT_EQ(form().window().FOCUS(), form().feq(c.field));
        form().type(c.field, "0");
    }
    form().press("?Cancel");
    EXPECT_EQ(response, 2);
    EXPECT_TRUE(descriptions(model::Group, "GRP:GRP_NO", "GRP:GRP_DESC").empty()) << "a cancelled insert leaves nothing";
}

TEST_F(Groups, MethodsShowAndHideTheirFields)
{
    callGroup(1);
    // The rate is typed first so the test can see it survive being hidden and shown again.
    form().type("?GRP:D_RATE", "12.5");
    form().pickRow("?Loc:Depr", bookRow("Sum of digits"));
    EXPECT_FALSE(form().visible("?GRP:D_RATE"));
    EXPECT_TRUE(form().visible("?GRP:NO_YEARS"));
    form().pickRow("?Loc:Depr", bookRow("Straight line"));
    EXPECT_TRUE(form().visible("?GRP:D_RATE"));
    EXPECT_FALSE(form().visible("?GRP:NO_YEARS"));
    // The rate is shown with two decimals, so 12.5 reads 12.50.
    EXPECT_EQ(CLIP(form().read("?GRP:D_RATE")), "12.50") << "the rate kept its value";
    form().pickRow("?Loc:Depr", bookRow("Immediate write-off"));
    EXPECT_TRUE(form().visible("?GRP:D_RATE"));
    // Immediate write-off keeps the book rate visible but disabled.
    EXPECT_FALSE(form().enabled("?GRP:D_RATE"));

    form().pickTab("?CurrentTab", 2);
    // On the tax page, immediate write-off disables only the tax rate, leaving the initial and
    // investment allowances enabled; reducing balance enables the rate again.
    form().pickRow("?Loc:Tax", taxRow("Immediate write-off"));
    EXPECT_FALSE(form().enabled("?GRP:T_RATE"));
    EXPECT_TRUE(form().enabled("?GRP:INIT_RATE"));
    EXPECT_TRUE(form().enabled("?GRP:INVST_RATE"));
    form().pickRow("?Loc:Tax", taxRow("Reducing balance"));
    EXPECT_TRUE(form().enabled("?GRP:T_RATE"));
    form().press("?Cancel");
}

TEST_F(Groups, AStoredMethodWithoutANameOpensBlank)
{
    // Stores book method 9, which the book list shows with no name, beside tax method 1.
    onThread([] {
        data::FileUse use(model::Group());
        model::Group().CLEAR();
        model::GRP().GRP_CODE() = 1;
        model::GRP().GRP_DESC() = "Plant";
        model::GRP().D_TYPE() = 9;
        model::GRP().T_TYPE() = 1;
        model::Group().ADD();
    });
    callGroup(2, "Plant");
    EXPECT_EQ(form(ChangingGroup).read("?Loc:Depr"), "");
    EXPECT_EQ(form(ChangingGroup).read("?Loc:Tax"), "Straight Line");
    // The unnamed book method is refused as if none were chosen, and after Cancel the record still
    // holds 9.
    form(ChangingGroup).press("?OK");
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_EQ(user.message().text, reg::BookMethodNeeded);
    user.answer(Button::OK);
    EXPECT_EQ(form(ChangingGroup).window().FOCUS(), form(ChangingGroup).feq("?Loc:Depr"));
    form(ChangingGroup).press("?Cancel");
    EXPECT_EQ(stored("Plant").book, 9) << "nothing written";
}

}  // namespace

namespace {

// Another station changes a group's book method while its form is open: the
// refused save shows the stored method with the fields that method takes,
// and the next OK saves what is shown rather than the method shown before.
TEST_F(Groups, ARereadGroupShowsItsStoredMethodAndSavesIt)
{
    // The stored group starts with book method 1 and a 20% rate, so the form shows the rate entry.
    onThread([] {
        data::FileUse use(model::Group());
        model::Group().CLEAR();
        model::GRP().GRP_CODE() = 1;
        model::GRP().GRP_DESC() = "Plant";
        model::GRP().D_TYPE() = 1;
        model::GRP().D_RATE() = Decimal(20);
        model::GRP().T_TYPE() = 1;
        model::Group().ADD();
    });
    callGroup(2, "Plant");
    DriverWindow f = form(ChangingGroup);
    EXPECT_TRUE(f.visible("?GRP:D_RATE"));
    // B types 25 before the other station writes, so the OK that follows meets a record changed
    // since the form's GET.
    f.type("?GRP:D_RATE", "25");
    // The other station finds the record by code 1 through a view over its own buffer, then sets
    // book method 3 with five years.
    otherStation(model::Group(), [](KeyedFile& other) {
        auto g = model::GroupRecord::View(other.buffer().record, other.buffer().memos);
        other.CLEAR();
        g.GRP_CODE() = 1;
        other.GET(other.KEY("GRP:GRP_NO"));
        g.D_TYPE() = 3;
        g.NO_YEARS() = 5;
        other.PUT();
        EXPECT_EQ(ERRORCODE(), 0);
    });
    f.press("?OK");
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_EQ(user.message().text, "This record was changed by another station.");
    user.answer(Button::OK);
    ASSERT_TRUE(user.hasWindow(ChangingGroup));
    // After the refusal the form shows the reread method 3 with the fields it takes: the rate
    // hidden and the years shown.
    EXPECT_EQ(CLIP(f.read("?Loc:Depr")), "Sum of digits");
    EXPECT_FALSE(f.visible("?GRP:D_RATE"));
    EXPECT_TRUE(f.visible("?GRP:NO_YEARS"));
    // The second OK saves without a message; the stored book method is 3 with 6 years, so the
    // reread method is what gets written, not the method 1 shown before.
    f.type("?GRP:NO_YEARS", "6");
    f.press("?OK");
    EXPECT_FALSE(user.messageWaiting());
    EXPECT_FALSE(user.hasWindow(ChangingGroup));
    EXPECT_EQ(stored("Plant").book, 3);
    EXPECT_EQ(stored("Plant").years, 6);
}

}  // namespace
