// The asset picker driven as a user would: which assets it lists, its
// locators, and what it leaves in the buffer on each answer.
#include "model/code_tables.h"
#include "register/assets_lookup.h"
#include "tests/engine/register_fixture.h"

using namespace platform;
using namespace engine_test;

namespace {

// The picker's window caption; open waits for a window with it, and picker finds the window by it.
constexpr const char* Title = "Select ..";
// The browse list control; codes and highlighted read its rows and its current choice.
constexpr const char* List = "?Browse:1";

struct Picker : RegisterFixture {
    // Keeps the cost-centre, department and group files in use from SetUp until TearDown clears
    // the vector, both times on the program thread.
    std::vector<data::FileUse> more;
    int response = 0;
    std::string chosen;   // the buffer's asset code after the picker

    // One seeded asset row; number and indicator go to addAsset, and the other fields are set
    // after it.
    struct Asset {
        const char* number;
        const char* indicator;
        const char* description;
        int quantity, department, costCentre;
    };

    void SetUp() override
    {
        RegisterFixture::SetUp();
        onThread([this] {
            point(model::CostCentre(), "COSTCNTR.DAT");
            point(model::Department(), "DEPT.DAT");
            point(model::Group(), "GROUPS.DAT");
            for (KeyedFile* f : {&model::CostCentre(), &model::Department(), &model::Group()}) more.emplace_back(*f);
            // C1 has a quantity of 0, the second and third A1 rows carry the indicators D and T,
            // and E1 has an empty description. The listing test expects none of the extra rows, a
            // single A1, and no E1 in description order.
            const Asset assets[] = {
                {"A1", " ", "Van", 2, 3, 1},      {"A2", " ", "Desk", 1, 3, 5},  {"B1", " ", "Lathe", 4, 4, 5},
                {"C1", " ", "Sold van", 0, 3, 1}, {"A1", "D", "Van", 2, 3, 1},   {"A1", "T", "Van", 2, 3, 1},
                {"E1", " ", "", 1, 3, 1},
            };
            for (const Asset& a : assets) {
                // addAsset writes the asset with its number, indicator and date; the description,
                // quantity, department and cost centre are then set and saved with PUT.
                addAsset(a.number, a.indicator, DATE(7, 1, 2023));
                auto ass = model::ASS();
                ass.DESC() = a.description;
                ass.QTY() = a.quantity;
                ass.DEPTNO() = a.department;
                ass.COSTCNTRNO() = a.costCentre;
                model::AssetMaster().PUT();
            }
        });
    }
    void TearDown() override
    {
        onThread([this] {
            // Zeroes the filters that open set, so a later test opening with no arguments is not
            // filtered by the previous case.
            model::Glo_From_DepNo = 0;
            model::Glo_From_CcNo = 0;
            more.clear();
        });
        RegisterFixture::TearDown();
    }

    // Zero for either filter means no filter: the case 0, 0 lists every listed asset. The lookup
    // runs inside start with request 4. Once it returns, the response and the clipped asset number
    // left in the buffer are kept for the test to check.
    void open(int department = 0, int costCentre = 0)
    {
        start([this, department, costCentre] {
            model::Glo_From_DepNo = department;
            model::Glo_From_CcNo = costCentre;
            model::GLO_Request = 4;
            reg::AssetsLookup();
            response = model::GLO_Response;
            chosen = CLIP(model::ASS().ASSETNO().str());
        });
        ASSERT_TRUE(user.hasWindow(Title));
    }
    DriverWindow picker() { return user.window(Title); }
    std::vector<std::string> codes()
    {
        std::vector<std::string> out;
        // Keeps each row's text up to its first '|', which is the code column; a row with no '|'
        // is kept whole.
        for (const std::string& row : picker().rows(List)) out.push_back(row.substr(0, row.find('|')));
        return out;
    }
    std::string highlighted()
    {
        // CHOICE is 1-based. With rows A1, A2, B1, E1 a choice of 2 gives "A2", and 0 or a choice
        // past the end gives an empty string.
        const int c = picker().window().CHOICE(picker().feq(List));
        const auto rows = codes();
        return c >= 1 && c <= int(rows.size()) ? rows[std::size_t(c - 1)] : "";
    }
};

using Codes = std::vector<std::string>;

TEST_F(Picker, ListsOnlyActiveAssetsOfTheChosenDepartmentAndCostCentre)
{
    // codeOrder is the list on the first tab; descriptionOrder is the list after tab 2 is picked,
    // sorted by description: Desk, Lathe, Van gives A2, B1, A1.
    struct Case {
        int department, costCentre;
        Codes codeOrder, descriptionOrder;
    } cases[] = {
        {0, 0, {"A1", "A2", "B1", "E1"}, {"A2", "B1", "A1"}},   // E1 has no description
        {3, 0, {"A1", "A2", "E1"}, {"A2", "A1"}},
        {0, 5, {"A2", "B1"}, {"A2", "B1"}},
        {3, 5, {"A2"}, {"A2"}},
        {9, 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "department " << c.department << ", cost centre " << c.costCentre);
        // Department 3 drops B1, which is in department 4; cost centre 5 keeps A2 and B1;
        // department 9 matches no asset and leaves both orders empty.
        open(c.department, c.costCentre);
        EXPECT_EQ(codes(), c.codeOrder);
        picker().pickTab("?CurrentTab", 2);
        EXPECT_EQ(codes(), c.descriptionOrder);
        // Each picker must be closed before the next case opens another.
        picker().press("?Close");
        EXPECT_FALSE(user.hasWindow(Title));
    }
}

TEST_F(Picker, SelectAnswersOneAndCloseTwoEachWithTheHighlightedAsset)
{
    open();
    EXPECT_EQ(picker().read("?Select"), "&Select");
    // No ?Insert control exists on the picker window.
    EXPECT_FALSE(user.window(Title).window().FEQ("?Insert")) << "a picker adds, changes and removes nothing";
    // In code order row 2 is A2 and row 3 is B1, so the picks below name those assets.
    picker().pickRow(List, 2);
    picker().press("?Select");
    EXPECT_EQ(response, 1);
    EXPECT_EQ(chosen, "A2");

    open();
    picker().pickRow(List, 3);
    picker().doubleClickRow(List, 3);
    EXPECT_EQ(response, 1);
    EXPECT_EQ(chosen, "B1");

    open();
    picker().pickRow(List, 3);
    picker().press("?Close");
    EXPECT_EQ(response, 2);
    EXPECT_EQ(chosen, "B1") << "Close leaves the highlighted asset in the buffer";

    open();
    picker().pickRow(List, 2);
    picker().close();
    EXPECT_EQ(response, 2);
    EXPECT_EQ(chosen, "A2") << "so does the close box";
}

TEST_F(Picker, LocatorEntriesAndTypedTextPositionTheList)
{
    open();
    // "B" is not an asset code; the list goes to B1, the first code not below it.
    picker().type("?ASS:ASSETNO", "B");
    EXPECT_EQ(highlighted(), "B1") << "the first code not below the value";
    picker().type("?ASS:ASSETNO", "A2");
    EXPECT_EQ(highlighted(), "A2");

    // Typed on the list: the text grows key by key; Backspace shortens it.
    picker().focus(List);
    // Key codes for letters count up from Key::LetterA, so adding 'E' - 'A' gives the key for E;
    // the typed text "E" lands on E1.
    picker().key(Key::LetterA + ('E' - 'A'), 'E');
    EXPECT_EQ(highlighted(), "E1");
    picker().key(Key::Backspace);
    picker().key(Key::LetterA, 'A');
    picker().key(Key::Digit0 + 2, '2');
    EXPECT_EQ(highlighted(), "A2") << "\"A2\", not a first letter";

    // The description order: the text starts again after the tab changes.
    picker().pickTab("?CurrentTab", 2);
    picker().focus(List);
    // In description order the rows are Desk, Lathe, Van; typing 'v' lands on Van, the A1 row.
    picker().key(Key::LetterA + ('V' - 'A'), 'v');
    EXPECT_EQ(highlighted(), "A1");
    picker().key(Key::Shift + Key::LetterA, 'A');   // "vA" sorts after "Van"
    EXPECT_EQ(highlighted(), "A1") << "letter case aside, \"VA\" is not above \"Van\"";
    // Two Backspaces empty the typed text, so 'L' starts afresh and lands on Lathe, which is B1.
    picker().key(Key::Backspace);
    picker().key(Key::Backspace);
    picker().key(Key::LetterA + ('L' - 'A'), 'L');
    EXPECT_EQ(highlighted(), "B1");
    // The description locator matches "desk" to "Desk" whatever the letter case.
    picker().type("?ASS:DESC", "desk");
    EXPECT_EQ(highlighted(), "A2");
    picker().press("?Select");
    EXPECT_EQ(chosen, "A2");
}

TEST_F(Picker, PopupOffersSelectAndHelpOnly)
{
    open();
    picker().rightClickRow(List, 3);
    ASSERT_TRUE(user.popupWaiting());
    std::vector<std::string> items;
    // Separators are skipped and a disabled item gets a leading '~', so the expected list also
    // shows that both items are enabled.
    for (auto& i : user.popup().items)
        if (!i.separator) items.push_back((i.disabled ? "~" : "") + i.text);
    EXPECT_EQ(items, (Codes{"&Select", "&What's This?"}));
    // Item 1 is Select, which answers 1 and leaves the right-clicked row 3, B1, in the buffer.
    user.choose(1);
    EXPECT_EQ(response, 1);
    EXPECT_EQ(chosen, "B1");
}

}  // namespace
