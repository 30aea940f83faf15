// The tax-override list, its form and its picker, driven as a user would.
#include "register/tax_overrides.h"
#include "tests/engine/register_fixture.h"

#include "model/file_table.h"
#include "platform/values/text.h"
#include "platform/windows/window_input.h"

using namespace platform;
using namespace engine_test;

namespace {

// Window titles are matched exactly as the windows show them, spelling included.
constexpr const char* Title = "Tax Depreciation Overides";
constexpr const char* FormTitle = "Adding a TaxOverides Record";
// The list control of both the browse and the picker.
constexpr const char* List = "?Browse:1";

// The fixture opens every register file and adds four assets dated 1 July 2023.
struct Overides : RegisterFixture {
    void SetUp() override
    {
        RegisterFixture::SetUp();
        onThread([this] {
            // A removal runs over every file of the register: all of them here.
            for (const model::FileEntry& e : model::fileTable())
                if (e.home == model::FileHome::RegisterDirectory && !e.diskName.empty() &&
                    e.file().NAME().rfind(dir.string(), 0) != 0)
                    point(e.file(), std::string(e.diskName).c_str());
            struct {
                const char* number;
                const char* indicator;
                const char* description;
                int quantity;
            } assets[] = {{"BOAT01", " ", "Boat", 1}, {"BUS02", " ", "Bus", 1}, {"CAR03", " ", "Car", 0},
                          {"OLD04", "D", "Old copy", 1}};
            for (auto& a : assets) {
                addAsset(a.number, a.indicator, DATE(7, 1, 2023));
                model::ASS().DESC() = a.description;
                model::ASS().QTY() = a.quantity;
                model::AssetMaster().PUT();
            }
        });
    }

    // Walks the override file in asset-number key order until ERRORCODE turns nonzero at the end,
    // giving "number description" for each record.
    std::vector<std::string> listed()
    {
        std::vector<std::string> out;
        onThread([&] {
            KeyedFile& f = model::TaxOverides();
            f.SET(f.KEY("OVR:ASS_NO"));
            for (f.NEXT(); ERRORCODE() == 0; f.NEXT())
                out.push_back(CLIP(model::OVR().ASSETNO().str()) + " " + CLIP(model::OVR().DESCRIPTION().str()));
        });
        return out;
    }
    // Writes an override record directly, without the form.
    void add(const char* number, const char* description)
    {
        onThread([&] {
            model::TaxOverides().CLEAR();
            model::OVR().ASSETNO() = number;
            model::OVR().DESCRIPTION() = description;
            model::TaxOverides().ADD();
        });
    }
    DriverWindow browse() { return user.window(Title); }
    DriverWindow form() { return user.window(FormTitle); }
    void openForm()
    {
        browse().press("?Insert");
        ASSERT_TRUE(user.hasWindow(FormTitle));
    }
    // A not-found check shows this caption and text. After OK, user.run lets the form carry on.
    void expectNotFound()
    {
        ASSERT_TRUE(user.messageWaiting());
        EXPECT_EQ(user.message().caption, "Asset Not Found");
        EXPECT_EQ(user.message().text, "The asset number that you have typed is incorrect, please retry !");
        user.answer(Button::OK);
        user.run();
    }
    // The first cell, the asset number, of each browse row.
    std::vector<std::string> codes()
    {
        std::vector<std::string> out;
        for (const std::string& row : browse().rows(List)) out.push_back(row.substr(0, row.find('|')));
        return out;
    }
};

TEST_F(Overides, AddTypedAssetsOnlyWhenActiveAndOnce)
{
    start(reg::BrowseTaxOverides);
    ASSERT_TRUE(user.hasWindow(Title));
    // The browse starts empty, so Delete is disabled, and it has no Change control at all.
    EXPECT_FALSE(browse().enabled("?Delete")) << "an empty list";
    EXPECT_EQ(browse().read("?Insert"), "&Insert");
    EXPECT_EQ(browse().window().FEQ("?Change"), 0);

    openForm();
    // Ditto before anything was saved: blank.
    form().focus("?OVR:ASSETNO");
    form().key(Key::CtrlQuote);
    EXPECT_EQ(CLIP(form().read("?OVR:ASSETNO")), "");

    struct Case {
        const char* number;
        bool found;
    } cases[] = {{"NOPE", false}, {"OLD04", false}, {"CAR03", true}, {"BOAT01", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        form().type("?OVR:ASSETNO", c.number);
        // Moving into the sub-code leaves the asset number, which runs its check.
        form().type("?OVR:SUBCODE", "");
        if (!c.found) {
            expectNotFound();
            EXPECT_EQ(CLIP(form().read("?OVR:DESCRIPTION")), "");
            // A refused number clears the description and puts the keyboard back in the asset
            // number.
            EXPECT_EQ(form().window().FOCUS(), form().feq("?OVR:ASSETNO"));
        } else {
            EXPECT_FALSE(user.messageWaiting());
        }
    }
    EXPECT_EQ(CLIP(form().read("?OVR:DESCRIPTION")), "Boat");

    // OK checks the asset again: one that does not exist is not saved.
    form().type("?OVR:ASSETNO", "NOPE");
    form().press("?OK");
    expectNotFound();   // leaving the sub-code
    expectNotFound();   // OK's pass
    EXPECT_TRUE(user.hasWindow(FormTitle));
    // The refused form stays open and nothing is saved.
    EXPECT_EQ(listed(), std::vector<std::string>{});
    form().type("?OVR:ASSETNO", "BOAT01");
    form().press("?OK");
    EXPECT_FALSE(user.hasWindow(FormTitle));
    EXPECT_EQ(listed(), (std::vector<std::string>{"BOAT01 Boat"}));

    // Listed already: warning 24 naming the key, the form stays.
    openForm();
    form().focus("?OVR:ASSETNO");
    form().key(Key::CtrlQuote);
    // Ditto fills in the asset number saved last.
    EXPECT_EQ(CLIP(form().read("?OVR:ASSETNO")), "BOAT01") << "the ditto of the last save";
    form().press("?OK");
    ASSERT_TRUE(user.messageWaiting());
    // The duplicate message names the key field, Asset Number.
    EXPECT_NE(user.message().text.find("Asset Number"), std::string::npos) << user.message().text;
    user.answer(Button::OK);
    user.run();
    EXPECT_TRUE(user.hasWindow(FormTitle));
    form().press("?Cancel");
    EXPECT_EQ(listed(), (std::vector<std::string>{"BOAT01 Boat"}));
    browse().press("?Close");
}

TEST_F(Overides, LookupOffersActiveAssetsWithAQuantity)
{
    start(reg::BrowseTaxOverides);
    openForm();
    form().press("?SelectButton");
    ASSERT_TRUE(user.hasWindow("Select .."));
    DriverWindow picker = user.window("Select ..");
    std::vector<std::string> codes;
    for (const std::string& row : picker.rows(List)) codes.push_back(row.substr(0, row.find('|')));
    // CAR03, with no items, and OLD04, marked D, are left out, so row 2 is BUS02.
    EXPECT_EQ(codes, (std::vector<std::string>{"BOAT01", "BUS02"}));
    picker.pickRow(List, 2);
    picker.press("?Select");
    EXPECT_EQ(CLIP(form().read("?OVR:ASSETNO")), "BUS02");
    EXPECT_EQ(CLIP(form().read("?OVR:DESCRIPTION")), "Bus");
    form().press("?OK");
    EXPECT_EQ(listed(), (std::vector<std::string>{"BUS02 Bus"}));
    browse().press("?Close");
}

TEST_F(Overides, TypedLocatorPopupInfoAndRemove)
{
    // Three overrides are written directly, so the browse opens with rows and Delete enabled.
    add("BOAT01", "Boat");
    add("BUS02", "Bus");
    add("CAR03", "Car");
    start(reg::BrowseTaxOverides);
    EXPECT_TRUE(browse().enabled("?Delete"));
    // Tab 2 enables the description locator.
    browse().pickTab("?CurrentTab", 2);
    EXPECT_TRUE(browse().enabled("?OVR:DESCRIPTION"));
    browse().focus(List);
    // B, then U (Key::LetterA + 20), moves to row 2, BUS02. The locator shows "BU".
    browse().key(Key::LetterA + 1, 'B');
    browse().key(Key::LetterA + ('U' - 'A'), 'U');
    EXPECT_EQ(browse().window().CHOICE(browse().feq(List)), 2) << "\"BU\": Bus";
    EXPECT_EQ(CLIP(browse().read("?OVR:DESCRIPTION")), "BU");
    // Backspace leaves "B", and the choice goes back to row 1, BOAT01.
    browse().key(Key::Backspace);
    EXPECT_EQ(browse().window().CHOICE(browse().feq(List)), 1) << "\"B\": Boat";
    browse().scroll(List, Event::ScrollBottom);
    EXPECT_EQ(CLIP(browse().read("?OVR:DESCRIPTION")), "") << "scrolling clears the text";
    // Lower-case "car" still finds CAR03. The row chosen, counted from 1, indexes the codes read
    // from the list.
    browse().type("?OVR:DESCRIPTION", "car");
    EXPECT_EQ(codes()[static_cast<std::size_t>(browse().window().CHOICE(browse().feq(List)) - 1)], "CAR03");

    // The right-click menu of a row holds only "What's This?", separators aside.
    browse().rightClickRow(List, 1);
    ASSERT_TRUE(user.popupWaiting());
    std::vector<std::string> items;
    for (auto& i : user.popup().items)
        if (!i.separator) items.push_back(i.text);
    EXPECT_EQ(items, (std::vector<std::string>{"&What's This?"}));
    user.choose(0);

    // Each press opens its own information window, so both have to be closed.
    browse().press("?InfoButton");
    browse().press("?InfoButton");
    ASSERT_TRUE(user.hasWindow("Tax Depreciation Information"));
    int infos = 0;
    for (const std::string& t : user.titles()) infos += t == "Tax Depreciation Information";
    EXPECT_EQ(infos, 2) << "each press opens another";
    for (int i = 0; i < 2; ++i) user.window("Tax Depreciation Information").press("?Close");

    browse().pickTab("?CurrentTab", 1);
    // Row 2, BUS02, is removed with the Delete key after confirmation. The other two records stay.
    browse().pickRow(List, 2);
    browse().key(Key::Delete);
    ASSERT_TRUE(user.messageWaiting());
    user.answer(Button::OK);
    user.run();
    EXPECT_EQ(listed(), (std::vector<std::string>{"BOAT01 Boat", "CAR03 Car"}));
    browse().press("?Close");
}

}  // namespace
