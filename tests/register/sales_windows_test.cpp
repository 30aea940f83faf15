// The sales browse, the sell/scrap wizard and the sale form driven as a
// user would: sell part of an asset, view the disposal, remove it.
#include "engine/sale.h"
#include "model/code_tables.h"
#include "model/movements.h"
#include "register/sales_windows.h"
#include "register/sell_wizard.h"
#include "tests/engine/register_fixture.h"
#include "platform/values/text.h"
#include "ui/access.h"

using namespace platform;
using namespace engine_test;

namespace {

struct SalesWindows : RegisterFixture {
    std::vector<data::FileUse> more;

    void SetUp() override
    {
        RegisterFixture::SetUp();
        // The wizard measures periods against this date. December 2023 is period 6, so period 7 is
        // refused below and period 5 reads November.
        model::Cur_Date = DATE(12, 15, 2023);   // period 6 of the year to 30 June 2024
        onThread([this] {
            // Points the sales, cost-centre, department and group files at their disk names before
            // anything is read or added on them.
            point(model::Sales(), "SALES.DAT");
            point(model::CostCentre(), "COSTCNTR.DAT");
            point(model::Department(), "DEPT.DAT");
            point(model::Group(), "GROUPS.DAT");
            // Each FileUse is made only after its file has been pointed, so it holds the path just
            // set. The uses live in the fixture so these files stay in use for the whole test.
            for (KeyedFile* f : {&model::Sales(), &model::CostCentre(), &model::Department(), &model::Group()})
                more.emplace_back(*f);
            // One group, code 4 "Vehicles". A1 is given this group below so that the asset page
            // can show its description.
            model::Group().CLEAR();
            model::GRP().GRP_CODE() = 4;
            model::GRP().GRP_DESC() = "Vehicles";
            model::Group().ADD();
            // A1's dates set what the disposal date is checked against: later in this file
            // 31/08/2022 is refused and 01/09/2022 is accepted.
            addAsset("A1", " ", DATE(9, 20, 2022), DATE(9, 1, 2022));
            // The fields are set through this handle and then stored by the PUT below, so A1 holds
            // three items in group 4.
            auto ass = model::ASS();
            ass.QTY() = 3;
            ass.GROUP() = 4;
            ass.DESC() = "Delivery vans";
            (void)engine::CalcBookDep();
            (void)engine::CalcTaxDep();
            model::AssetMaster().PUT();
            // The record image as stored before any sale. It is compared with the stored record to
            // show that nothing is written before Finish and that a removal puts the asset back
            // exactly.
            before = model::AssetMaster().record();
        });
    }
    void TearDown() override
    {
        // The access check is reset so that rights narrowed by one test do not carry into the
        // next.
        ui::setAccessCheck(nullptr);
        // The file uses were made on the worker thread, so they are released there, before the
        // fixture's own teardown.
        onThread([this] { more.clear(); });
        RegisterFixture::TearDown();
    }

    std::string before;

    // Reads A1 again from the file and returns its raw record image, for a byte-for-byte
    // comparison with the image taken in SetUp.
    std::string stored()
    {
        std::string image;
        onThread([&] {
            readAsset("A1");
            image = model::AssetMaster().record();
        });
        return image;
    }
    // Number of sale records on file, counted on the worker thread.
    long sales()
    {
        long n = 0;
        onThread([&] { n = model::Sales().RECORDS(); });
        return n;
    }
    // Because ASSERT_TRUE here only returns from this helper, the calling test goes on after a
    // missing message, and the failure is still reported. A waiting message is answered with OK.
    void expectMessage(const std::string& text)
    {
        ASSERT_TRUE(user.messageWaiting()) << text;
        EXPECT_EQ(user.message().text, text);
        user.answer(Button::OK);
    }
    // Checks the enabled state of the wizard's Previous, Next and Finish buttons, which shows the
    // page the wizard is on.
    void expectButtons(DriverWindow w, bool previous, bool next, bool finish)
    {
        EXPECT_EQ(w.enabled("?PreviousButton"), previous);
        EXPECT_EQ(w.enabled("?NextButton"), next);
        EXPECT_EQ(w.enabled("?OK"), finish);
    }
    DriverWindow wizard() { return user.window("Sell / Scrap an Asset"); }
    // Next on the first page, and the asset chosen in the picker.
    void pick(const std::string& code)
    {
        wizard().press("?NextButton");
        ASSERT_TRUE(user.hasWindow("Select .."));
        DriverWindow picker = user.window("Select ..");
        picker.type("?ASS:ASSETNO", code);
        picker.press("?Select");
        // Select must close the picker and leave the wizard on the asset page.
        EXPECT_FALSE(user.hasWindow("Select .."));
    }
};

TEST_F(SalesWindows, SellPartViewAndRemoveFromTheBrowse)
{
    start(reg::BrowseSell);
    DriverWindow browse = user.window("Browse Sales");
    // The browse's Change button reads "View", because a posted sale is only shown, never edited,
    // from here.
    EXPECT_EQ(browse.read("?Change"), "&View");
    browse.press("?Insert");
    // First page of the wizard: only Next is enabled.
    expectButtons(wizard(), false, true, false);

    // The picker closed without a choice: its message, the first page stays.
    wizard().press("?NextButton");
    ASSERT_TRUE(user.hasWindow("Select .."));
    user.window("Select ..").press("?Close");
    expectMessage("You must select an Asset to be sold / scrapped !");
    // After the refusal Previous stays disabled, which shows the wizard is still on the first
    // page.
    EXPECT_FALSE(wizard().enabled("?PreviousButton"));
    pick("A1");
    // With A1 chosen the asset page shows Button5, a second picker, along with the description of
    // group 4 and the three items on hand.
    EXPECT_TRUE(wizard().visible("?Button5"));
    EXPECT_EQ(wizard().read("?GRP:GRP_DESC"), "Vehicles");
    EXPECT_EQ(wizard().read("?OnHand"), "3");
    expectButtons(wizard(), true, true, false);
    wizard().press("?NextButton");
    // The period starts at the current period, 6, named December.
    EXPECT_EQ(wizard().read("?SAL:PERIOD"), "6");
    EXPECT_EQ(wizard().read("?MonthName"), "December");
    EXPECT_TRUE(wizard().visible("?SAL:PROCEEDS"));

    // The page's checks, in order, with their texts.
    wizard().type("?SAL:QTY", "4");
    // 4 is more than the 3 items on hand. Each refusal here comes as the entry is left, in the
    // order the page checks.
    expectMessage("You do not have that amount of items to sell !");
    wizard().type("?SAL:QTY", "0");
    expectMessage("Sold quantity may not be 0");
    wizard().type("?SAL:QTY", "1");
    wizard().type("?SAL:PERIOD", "13");
    expectMessage("The period must be in the range of 1 to 12 !");
    wizard().type("?SAL:PERIOD", "7");
    // The bar inside the message text is part of the string compared, not a separator added by the
    // test.
    expectMessage("The period from which the sales/scrapping must be |effective may not be greater than the current "
                  "period.");
    wizard().type("?SAL:PERIOD", "5");
    EXPECT_EQ(wizard().read("?MonthName"), "November");
    wizard().type("?SAL:DATE", "31/08/2022");
    expectMessage("Date sold/scrapped must be later    |than the purchase date of the asset.");
    wizard().type("?SAL:DATE", "01/09/2022");
    // Radio2 hides the proceeds and shows the scrap prompt. Radio1 brings the sale back, so
    // proceeds of 1,500 can be typed.
    wizard().pickRadio("?SAL:INDICATOR:Radio2");
    EXPECT_FALSE(wizard().visible("?SAL:PROCEEDS"));
    EXPECT_TRUE(wizard().visible("?ScrapPrompt"));
    wizard().pickRadio("?SAL:INDICATOR:Radio1");
    wizard().type("?SAL:PROCEEDS", "1500");
    wizard().press("?NextButton");
    expectButtons(wizard(), true, false, true);
    // The book cost of the one item sold out of three. The quantity test in this file shows
    // 7,777.77 for all three, and 7,777.77 / 3 = 2,592.59.
    EXPECT_EQ(wizard().read("?BookCost"), "2,592.59");
    EXPECT_EQ(wizard().read("?TaxCost"), "3,000.00");
    // Back and forward again splits the asset as read, once.
    wizard().press("?PreviousButton");
    wizard().press("?NextButton");
    EXPECT_EQ(wizard().read("?BookCost"), "2,592.59");
    // Kept so the view form can be compared with the summary after posting.
    const std::string bookAcc = wizard().read("?BookAccDep");
    EXPECT_EQ(stored(), before) << "nothing is written before Finish";
    wizard().press("?OK");
    EXPECT_FALSE(user.hasWindow("Sell / Scrap an Asset"));
    // One sale record is written, and A1 goes from 3 items to 2 with its sale indicator set to S.
    EXPECT_EQ(sales(), 1);
    onThread([this] {
        readAsset("A1");
        EXPECT_EQ(Decimal(model::ASS().QTY()), Decimal(2));
        EXPECT_EQ(model::ASS().SAL_IND().str(), "S");
    });
    ASSERT_EQ(browse.rows("?Browse:1").size(), 1u);

    // The view form shows the same figures as the wizard's summary. The indicator radio is
    // disabled, and OK adds no second sale.
    browse.press("?Change");
    DriverWindow form = user.window("View Sold / Scrapped Asset");
    EXPECT_EQ(form.read("?BookCost"), "2,592.59");
    EXPECT_EQ(form.read("?BookAccDep"), bookAcc);
    EXPECT_EQ(form.read("?SAL:PROCEEDS"), "1,500.00");
    EXPECT_EQ(form.read("?OnHand"), "2");
    EXPECT_FALSE(form.enabled("?SAL:INDICATOR:Radio1"));
    form.press("?OK");
    EXPECT_EQ(sales(), 1);

    // Delete asks for confirmation. After OK, user.run lets the removal finish: the sale record is
    // gone and A1 is back to the image stored before the sale, 3 items.
    browse.press("?Delete");
    ASSERT_TRUE(user.messageWaiting());
    user.answer(Button::OK);
    user.run();
    EXPECT_EQ(sales(), 0);
    EXPECT_EQ(stored(), before);
    browse.press("?Close");
}

// Quantity 1 taken, then typed over with "two": refused as it is left and
// at either page turn, each time as a numeric entry refuses text, with the
// keyboard back in it; the summary of the quantity taken before is never
// shown. Mended, the quantity shown is the one split.
TEST_F(SalesWindows, AQuantityTypedAsLettersIsRefusedAndNeverUsed)
{
    // Started from the browse's Insert, as in the first test.
    start(reg::BrowseSell);
    user.window("Browse Sales").press("?Insert");
    pick("A1");
    wizard().press("?NextButton");
    wizard().type("?SAL:QTY", "1");
    wizard().type("?SAL:QTY", "two");
    // The same text a numeric entry gives when letters are typed. The field keeps the letters and
    // the keyboard focus.
    expectMessage("\"two\" is not a number.");
    EXPECT_EQ(wizard().window().FOCUS(), wizard().feq("?SAL:QTY"));
    EXPECT_EQ(wizard().read("?SAL:QTY"), "two");
    // Two Nexts and a Previous, each refused the same way. The buttons show the disposal page
    // stays, so the quantity of 1 taken earlier is never summarised.
    for (const char* button : {"?NextButton", "?NextButton", "?PreviousButton"}) {
        SCOPED_TRACE(button);
        wizard().press(button);
        expectMessage("\"two\" is not a number.");
        EXPECT_EQ(wizard().window().FOCUS(), wizard().feq("?SAL:QTY"));
        expectButtons(wizard(), true, true, false);   // still the disposal page
    }
    wizard().type("?SAL:QTY", "3");
    wizard().press("?NextButton");
    expectButtons(wizard(), true, false, true);
    EXPECT_EQ(wizard().read("?BookCost"), "7,777.77") << "the cost of the 3 shown, not of the 1 taken before";
    // Cancel on the summary writes neither a sale nor a change to A1.
    wizard().press("?Cancel");
    EXPECT_EQ(sales(), 0);
    EXPECT_EQ(stored(), before);
    user.window("Browse Sales").press("?Close");
}

TEST_F(SalesWindows, AlternativeAssetFromThePickerOrTheOneChosenBefore)
{
    // A second asset, B2, with 2 items, so that the picker can be used to switch away from A1.
    onThread([this] {
        addAsset("B2", " ", DATE(9, 20, 2022), DATE(9, 1, 2022));
        model::ASS().QTY() = 2;
        model::ASS().DESC() = "Forklift";
        model::AssetMaster().PUT();
    });
    model::GLO_Request = 1;
    // The wizard is started on its own, not from the browse.
    start(reg::SalesWizard);
    pick("A1");
    EXPECT_EQ(CLIP(wizard().read("?ASS:ASSET_NUM")), "A1");

    // The picker closed on another asset: the asset chosen before stays.
    wizard().press("?Button5");
    ASSERT_TRUE(user.hasWindow("Select .."));
    user.window("Select ..").type("?ASS:ASSETNO", "B2");
    user.window("Select ..").press("?Close");
    // An asset is already chosen, so closing this picker gives no message, unlike on the first
    // page, and A1 with its 3 items stays.
    EXPECT_FALSE(user.messageWaiting());
    EXPECT_EQ(CLIP(wizard().read("?ASS:ASSET_NUM")), "A1");
    EXPECT_EQ(wizard().read("?OnHand"), "3");

    wizard().press("?Button5");
    user.window("Select ..").type("?ASS:ASSETNO", "B2");
    user.window("Select ..").press("?Select");
    EXPECT_EQ(CLIP(wizard().read("?ASS:ASSET_NUM")), "B2");
    EXPECT_EQ(CLIP(wizard().read("?Description")), "Forklift");
    EXPECT_EQ(wizard().read("?OnHand"), "2");
    wizard().press("?NextButton");
    // Both of B2's items are sold.
    wizard().type("?SAL:QTY", "2");
    wizard().press("?NextButton");
    wizard().press("?OK");
    EXPECT_FALSE(user.hasWindow("Sell / Scrap an Asset"));
    // The first sale record on file names B2.
    onThread([] {
        model::Sales().SET();
        model::Sales().NEXT();
        EXPECT_EQ(CLIP(model::SAL().ASSETNO().str()), "B2");
    });
    // A1 was shown first but never posted, so its stored image is unchanged.
    EXPECT_EQ(stored(), before) << "the asset chosen first is untouched";
}

// A variable write-off asset without its schedule, sold in part: the user
// is told once, when the posting has ended, however often the summary was
// worked out. Its tax starts after the year end, so the summary takes no
// initial allowance off the tax value, as the disposals report does not.
TEST_F(SalesWindows, AMissingScheduleIsToldOnceAfterThePostingAndTheAllowanceFollowsTheReport)
{
    onThread([this] {
        addAsset("V1", " ", DATE(9, 20, 2022), DATE(9, 1, 2022));
        auto ass = model::ASS();
        ass.QTY() = 2;
        // Depreciation type 6 with no variation record on file, an initial rate of 10 and a tax
        // start of 1 August 2024, which is after the 30 June 2024 year end.
        ass.DEP_TYPE() = 6;
        ass.INITRATE() = D("10");
        ass.TAXBEGDT() = DATE(8, 1, 2024);
        model::AssetMaster().PUT();
    });
    model::GLO_Request = 1;
    start(reg::SalesWizard);
    pick("V1");
    wizard().press("?NextButton");
    wizard().type("?SAL:QTY", "1");
    wizard().press("?NextButton");
    // The tax value equals the tax cost: no initial allowance at the 10 rate is taken.
    EXPECT_EQ(wizard().read("?TaxCost"), "4,500.00");
    EXPECT_EQ(wizard().read("?TaxValue"), "4,500.00") << "no allowance for a tax start after the year end";
    // Back and forward again works the summary out a second time, and still no warning may appear.
    wizard().press("?PreviousButton");
    wizard().press("?NextButton");
    EXPECT_FALSE(user.messageWaiting()) << "nothing is told before the posting";
    wizard().press("?OK");
    // The warning comes only after OK. Its asset number is padded to the field's width inside the
    // brackets.
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_EQ(user.message().caption, "Warning");
    expectMessage("No matching Variation Record for Asset (V1           )");
    // user.run lets the posting carry on after the warning: no second message follows, the wizard
    // closes and one sale is written.
    user.run();
    EXPECT_FALSE(user.messageWaiting());
    EXPECT_FALSE(user.hasWindow("Sell / Scrap an Asset"));
    EXPECT_EQ(sales(), 1);
}

TEST_F(SalesWindows, AnotherStationChangingTheAssetBeforeFinishWritesNothing)
{
    model::GLO_Request = 1;
    start(reg::SalesWizard);
    pick("A1");
    wizard().press("?NextButton");
    wizard().type("?SAL:QTY", "1");
    wizard().press("?NextButton");
    ASSERT_TRUE(wizard().enabled("?OK"));
    std::string changed;
    // Another station rewrites A1 between the summary and Finish, changing only the location. The
    // image it leaves is kept.
    onThread([&] {
        readAsset("A1");
        model::ASS().LOCATION() = "Depot 2";
        model::AssetMaster().PUT();
        changed = model::AssetMaster().record();
    });
    // Finish finds the stored record no longer matches the one read. It shows "Update Operation
    // Error", returns to the asset page and writes nothing.
    wizard().press("?OK");
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_EQ(user.message().caption, "Update Operation Error");
    user.answer(Button::OK);
    user.run();
    EXPECT_TRUE(wizard().visible("?Button5")) << "back on the asset page";
    EXPECT_EQ(stored(), changed);
    EXPECT_EQ(sales(), 0);
    // Going on from what is stored now posts the disposal.
    wizard().press("?NextButton");
    wizard().type("?SAL:QTY", "1");
    wizard().press("?NextButton");
    wizard().press("?OK");
    EXPECT_FALSE(user.hasWindow("Sell / Scrap an Asset"));
    EXPECT_EQ(sales(), 1);
    // After a posted disposal the wizard leaves GLO_Response at 1.
    EXPECT_EQ(model::GLO_Response, 1);
    onThread([this] {
        readAsset("A1");
        // The second posting starts from the record as now stored: the other station's location
        // stays and the quantity drops from 3 to 2.
        EXPECT_EQ(model::ASS().LOCATION().str().substr(0, 7), "Depot 2");
        EXPECT_EQ(Decimal(model::ASS().QTY()), Decimal(2));
    });
}

TEST_F(SalesWindows, TheBrowseJoinsTheDescriptionAndEveryWindowOpensTheAccessEditorAndItsTips)
{
    // A sale is posted straight through the engine: a split of A1 as read, a sale record filled
    // from it, and postSale given the image read before the split.
    onThread([this] {
        readAsset("A1");
        const std::string asRead = model::AssetMaster().record();
        const engine::SaleSplit split = engine::splitAssetForSale(1);
        model::Sales().CLEAR();
        model::SAL().ASSET_NUM() = "A1";
        model::SAL().QTY() = 1;
        model::SAL().PERIOD() = 3;
        model::SAL().INDICATOR() = "X";
        engine::fillSoldPart(split, 1);
        ASSERT_EQ(engine::postSale(asRead, 1).outcome, engine::MovementResult::Outcome::Done);
    });
    std::vector<std::string> edited;
    // Records the key and the rights string each time Ctrl+F8 opens the access editor.
    ui::setAccessEditor([&edited](const std::string& rights, const std::string& key) {
        edited.push_back(key + " " + rights);
    });
    start(reg::BrowseSell);
    DriverWindow browse = user.window("Browse Sales");
    const auto rows = browse.rows("?Browse:1");
    ASSERT_EQ(rows.size(), 1u);
    // The browse row joins the asset's description from the asset file, and the sale's state reads
    // "Scrapped".
    EXPECT_EQ(rows[0].rfind("A1||Delivery vans|Scrapped|", 0), 0u) << rows[0];

    // The browse's tip table names its controls by the numbers they have.
    const Window& bw = browse.window();
    for (const ui::TipEntry& tip : reg::salesBrowse().tips) {
        SCOPED_TRACE(tip.name);
        const Control* c = bw.control(tip.control);
        ASSERT_NE(c, nullptr);
        const std::string type = tip.type;
        // Tip types LIST, SHEET and TAB map to those control types. Any other tip type is expected
        // to be a button.
        const ControlType want = type == "LIST" ? ControlType::List : type == "SHEET" ? ControlType::Sheet
                                 : type == "TAB" ? ControlType::Tab : ControlType::Button;
        EXPECT_EQ(c->type(), want);
    }
    // Ctrl+F8 is pressed on the browse, the view form and the wizard, in that order, so three
    // edits are expected.
    browse.key(Key::CtrlF8);

    browse.press("?Change");
    DriverWindow form = user.window("View Sold / Scrapped Asset");
    form.key(Key::CtrlF8);
    form.press("?Cancel");

    browse.press("?Insert");
    wizard().key(Key::CtrlF8);
    wizard().press("?Cancel");
    browse.press("?Close");
    ui::setAccessEditor(nullptr);
    // The view form and the wizard both edit the UpdateSales key with the Ok right, and the browse
    // edits SalesBrowse with its four rights. The padding of bars is part of each string.
    const std::string saleRights = "UpdateSales Access|Ok" + std::string(30, '|');
    EXPECT_EQ(edited, (std::vector<std::string>{"SalesBrowse Access|Select|Insert|Change|Delete" + std::string(27, '|'),
                                                saleRights, saleRights}));
}

TEST_F(SalesWindows, RemovalNeedsTheOkRightOfTheSaleForm)
{
    onThread([this] {
        readAsset("A1");
        const std::string asRead = model::AssetMaster().record();
        // Sets up one posted sale of A1, so there is a row to remove.
        const engine::SaleSplit split = engine::splitAssetForSale(2);
        model::Sales().CLEAR();
        model::SAL().ASSET_NUM() = "A1";
        model::SAL().QTY() = 1;
        model::SAL().PERIOD() = 3;
        model::SAL().INDICATOR() = "X";
        engine::fillSoldPart(split, 2);
        ASSERT_EQ(engine::postSale(asRead, 2).outcome, engine::MovementResult::Outcome::Done);
    });
    // UpdateSales is granted only the value 1, and every other key gets all rights. Delete is then
    // refused with the no-access text, and the sale stays.
    ui::setAccessCheck([](const std::string& key, long) { return key == "UpdateSales" ? 1L : ui::AllRights; });
    start(reg::BrowseSell);
    DriverWindow browse = user.window("Browse Sales");
    browse.press("?Delete");
    expectMessage("You have no access to this window.");
    EXPECT_EQ(sales(), 1);
    browse.press("?Close");
}

}  // namespace
