// The sell/scrap wizard: four pages, the checks of the disposal and the posting.
#include "register/sell_wizard.h"

#include "ui/wizard_buttons.h"
#include "data/file_use.h"
#include "data/warnings.h"
#include "engine/sale.h"
#include "model/asset_master.h"
#include "model/code_tables.h"
#include "model/control.h"
#include "model/globals.h"
#include "model/movements.h"
#include "model/record_buffer.h"
#include "platform/values/errors.h"
#include "platform/values/picture.h"
#include "platform/windows/message_box.h"
#include "platform/windows/window.h"
#include "register/assets_lookup.h"
#include "register/sales_shared.h"
#include "ui/engine_notices.h"
#include "ui/calendar.h"
#include "ui/frame_events.h"
#include "ui/unsaved_changes.h"
#include "ui/window_dressing.h"

#include <string>

namespace reg {

using namespace platform;

namespace {

// The title of every exclamation box that tell raises.
constexpr const char* Caption = "Administrator";

// Every refusal of a field check goes through here, so each one shows the same caption,
// exclamation icon and single OK button.
void tell(const std::string& text) { MESSAGE(text, Caption, Icon::Exclamation, Button::OK); }

// The tip table: every control of the pages and the buttons.
std::vector<ui::TipEntry> wizardTips(const Window& w)
{
    // Each pair gives a control kind and its field name; ui::tipsByName turns them into the
    // entries that run hands to the window dressing.
    return ui::tipsByName(w, {{"SHEET", "?CurrentTab"},          {"TAB", "?Tab1"},
                              {"TAB", "?Tab2"},                  {"TAB", "?Tab3"},
                              {"TAB", "?Tab4"},                  {"IMAGE", "?Image1"},
                              {"BUTTON", "?Button5"},            {"OPTION", "?SAL:INDICATOR"},
                              {"RADIO", "?SAL:INDICATOR:Radio1"}, {"RADIO", "?SAL:INDICATOR:Radio2"},
                              {"ENTRY", "?SAL:QTY"},             {"ENTRY", "?SAL:PERIOD"},
                              {"ENTRY", "?SAL:DATE"},            {"BUTTON", "?SaleDateButton"},
                              {"ENTRY", "?SAL:PROCEEDS"},        {"BUTTON", "?PreviousButton"},
                              {"BUTTON", "?NextButton"},         {"BUTTON", "?Cancel"},
                              {"BUTTON", "?OK"}});
}

// Holds one run of the wizard: the open window, the current page, the asset accepted and the
// working values that run binds to the page controls with USE. Next and Previous move between the
// pages, and each page is checked before it is left. Finish re-checks against the asset as read
// and then posts.
class Wizard {
public:
    void run();

private:
    // The page numbers are also the tab numbers, and show builds the tab's field name from them.
    enum Page { Intro = 1, Asset, Disposal, Summary };
    void show(Page page);
    void buttons();
    void setButtons(bool previous, bool next, bool finish);
    bool pickAsset();
    bool checkSaleAsset();
    void describeAsset();
    void clearDisposal();
    void primeDisposal();
    void sellOrScrap();
    bool checkQuantity();
    bool checkPeriod();
    bool checkDate();
    void toSummary();
    void next();
    void previous();
    bool finish();
    void toSale();
    // Valid only while w_ is set, which is from the window's creation in run until it closes.
    int feq(const char* name) const { return w_->FEQ(name); }

    // Points to the window local to run; null outside run.
    Window* w_ = nullptr;
    Page page_ = Intro;
    ui::WizardRights rights_{"SalesWizard"};
    // Replaced in run by engine::currentSalePeriod; checkPeriod refuses any period above it.
    int currentPeriod_ = 12;
    // Stays 0 when the control file has no records.
    DayNumber yearEnd_ = 0;
    // The first character of the control record's SAL_IND, later passed to
    // engine::disposalPeriods; 'B' is kept when there is no control record.
    char salesIndicator_ = 'B';
    engine::Notices splitNotices_;   // what the split's calculations have to tell after the posting
    // The asset as read when it was accepted, and the record then in the buffer.
    std::string asRead_;
    // The memos are held apart from the record text, so every restore of the asset sets both.
    std::vector<std::string> asReadMemos_;
    // Set only by checkSaleAsset finding the asset; Next from the Asset page and Finish both test
    // it.
    bool accepted_ = false;
    // Working values shown by the pages.
    std::string code_, description_, group_, costCentre_, department_, bought_;
    Decimal onHand_;
    Decimal readQuantity_;   // the asset's quantity as read
    // "S" for Sell and "X" for Scrap, the values of the two radios.
    std::string indicator_ = "S";
    Decimal quantity_;
    long long period_ = 0;
    std::string monthName_;
    long long date_ = 0;
    Decimal proceeds_;
    // The quantity left on the asset after the disposal; set in toSummary and handed to
    // engine::postSale.
    Decimal remaining_;
    SaleFigures figures_;
};

void Wizard::show(Page page)
{
    page_ = page;
    // For example, Disposal (3) selects ?Tab3.
    w_->SELECT(feq(("?Tab" + std::to_string(int(page))).c_str()));
}

void Wizard::setButtons(bool previous, bool next, bool finish)
{
    // The Finish button is the field ?OK; rights_.mayFinish() is passed along with the three
    // flags.
    ui::setWizardButtons(*w_, "?OK", {previous, next, finish}, rights_.mayFinish());
}

void Wizard::buttons()
{
    // rights_ is asked before each setting of the buttons; run calls this at opening and on every
    // GainFocus.
    rights_.ask();
    switch (page_) {
    case Intro: setButtons(false, true, false); break;
    case Asset:
    case Disposal: setButtons(true, true, false); break;
    case Summary: setButtons(true, false, true); break;
    }
}

// The picker until a good asset is picked (true: accepted, in the buffer)
// or the user gives up (false: the buffer and the asset accepted before, if
// any, are as they were).
bool Wizard::pickAsset()
{
    KeyedFile& assets = model::AssetMaster();
    // The asset record, its memos, the accepted flag and the Sales record are kept so that giving
    // up restores them exactly, since checkSaleAsset clears and refills the buffers.
    const std::string before = assets.record();
    const std::vector<std::string> beforeMemos = assets.buffer().memos;
    const bool acceptedBefore = accepted_;
    const std::string saleBefore = model::Sales().record();
    for (;;) {
        // Request 4 asks the lookup to offer Select; the response is reset to 2 at once so that a
        // stale 1 is never read later.
        model::GLO_Request = 4;
        AssetsLookup();
        const int picked = model::GLO_Response;
        model::GLO_Response = 2;
        // Any answer but 1 ends the loop. A picked asset that fails checkSaleAsset opens the
        // lookup again.
        if (picked != 1) break;
        if (checkSaleAsset()) return true;
    }
    assets.record() = before;
    assets.buffer().memos = beforeMemos;
    model::Sales().record() = saleBefore;
    accepted_ = acceptedBefore;
    // describeAsset refills the page fields from the restored buffer, because a failed check may
    // have blanked them.
    if (accepted_) describeAsset();
    return false;
}

bool Wizard::checkSaleAsset()
{
    KeyedFile& assets = model::AssetMaster();
    auto ass = model::ASS();
    // INDICATOR is set to blank before the keyed GET, so only the blank-indicator record for the
    // number in the buffer is read.
    ass.INDICATOR() = " ";
    assets.GET(assets.KEY("ASS:ASS_NO"));
    // When the asset is not found, the buffer is cleared, the acceptance is dropped and
    // describeAsset blanks the page.
    if (ERRORCODE() != 0) {
        MESSAGE("This asset code cannot be found,||Please ensure that you have typed the correct code !");
        assets.CLEAR();
        accepted_ = false;
        describeAsset();
        return false;
    }
    // Refused only when both tests hold. For example, SAL_IND 'S' with QTY 3 is still accepted for
    // a further part disposal.
    if (ass.SAL_IND().str() != " " && Decimal(ass.QTY()).isZero()) {
        MESSAGE("This asset has already been sold !");
        return false;
    }
    // The Sales record starts empty, holding only the asset number and sub-code.
    model::Sales().CLEAR();
    model::SAL().ASSETNO() = ass.ASSETNO().str();
    model::SAL().SUBCODE() = ass.SUBCODE().str();
    // This snapshot is the base that toSummary, Previous and the posting all go back to.
    asRead_ = assets.record();
    asReadMemos_ = assets.buffer().memos;
    accepted_ = true;
    readQuantity_ = ass.QTY();
    // Zeroed so that a quantity typed for an earlier asset does not carry over.
    quantity_ = 0;
    describeAsset();
    return true;
}

void Wizard::describeAsset()
{
    auto ass = model::ASS();
    code_ = ass.ASSET_NUM().str();
    description_ = ass.DESC().str();
    onHand_ = ass.QTY();
    const long long bought = ass.BUYDATE();
    bought_ = FORMAT(bought, "@D6");
    // The descriptions of the asset's group, cost centre and department.
    const AssetPlaces places = assetPlaces();
    group_ = places.group;
    costCentre_ = places.costCentre;
    department_ = places.department;
    w_->DISPLAY();
}

void Wizard::clearDisposal()
{
    // Used when going back from Disposal; every working value returns to its default, so
    // primeDisposal starts fresh on the next Next.
    model::Sales().CLEAR();
    indicator_ = "S";
    quantity_ = 0;
    period_ = 0;
    date_ = 0;
    proceeds_ = 0;
    monthName_.clear();
    w_->DISPLAY();
}

void Wizard::primeDisposal()
{
    // Defaults: today's date, Sell, and the current period, with the month name that
    // engine::disposalMonth derives from the year end.
    date_ = model::Cur_Date;
    indicator_ = "S";
    period_ = currentPeriod_;
    monthName_ = model::MonthNames[std::size_t(engine::disposalMonth(yearEnd_, int(period_)))];
    sellOrScrap();
    w_->DISPLAY();
}

void Wizard::sellOrScrap()
{
    // Any value but "X" counts as Sell, including blank.
    const bool sell = indicator_ != "X";
    if (sell) {
        w_->UNHIDE(feq("?SellPrompt"));
        w_->HIDE(feq("?ScrapPrompt"));
        w_->UNHIDE(feq("?ProceedsPrompt"));
        w_->UNHIDE(feq("?SAL:PROCEEDS"));
    } else {
        w_->HIDE(feq("?SellPrompt"));
        w_->UNHIDE(feq("?ScrapPrompt"));
        w_->HIDE(feq("?ProceedsPrompt"));
        w_->HIDE(feq("?SAL:PROCEEDS"));
        // Scrapping zeroes the proceeds, and switching back to Sell does not bring the earlier
        // amount back.
        proceeds_ = 0;
        w_->DISPLAY();
    }
}

bool Wizard::checkQuantity()
{
    // This tests against the quantity in the asset buffer; finish runs it again with asRead_ put
    // back in the buffer.
    const Decimal on = model::ASS().QTY();
    // For example, 5 on hand with 7 typed fails here; 0 or a negative quantity fails the second
    // test.
    if (on - quantity_ < 0) {
        tell("You do not have that amount of items to sell !");
        w_->SELECT(feq("?SAL:QTY"));
        return false;
    }
    if (quantity_ <= 0) {
        tell("Sold quantity may not be " + quantity_.toString());
        w_->SELECT(feq("?SAL:QTY"));
        return false;
    }
    return true;
}

bool Wizard::checkPeriod()
{
    // Beeps, tells, puts the focus back on the period and returns false, so each test below is a
    // single return.
    auto refuse = [this](const std::string& text) {
        BEEP();
        tell(text);
        w_->SELECT(feq("?SAL:PERIOD"));
        return false;
    };
    // The tests run in order: range first, then no later than the current period, then no earlier
    // than the asset's TRANSFER period. For example, a current period of 4 with 6 typed fails the
    // second test.
    if (period_ < 1 || period_ > 12) return refuse("The period must be in the range of 1 to 12 !");
    if (period_ > currentPeriod_)
        return refuse("The period from which the sales/scrapping must be |effective may not be greater than the "
                      "current period.");
    if (period_ < static_cast<long long>(model::ASS().TRANSFER()))
        return refuse("The period from which the sales/scrapping |must be effective may not be earlier than |the "
                      "last period the|asset was transferred.");
    // The month name is recomputed only for a period that is accepted.
    monthName_ = model::MonthNames[std::size_t(engine::disposalMonth(yearEnd_, int(period_)))];
    w_->DISPLAY();
    return true;
}

bool Wizard::checkDate()
{
    // A date on the purchase day passes; only earlier day numbers are refused.
    if (date_ < static_cast<long long>(model::ASS().BUYDATE())) {
        BEEP();
        tell("Date sold/scrapped must be later    |than the purchase date of the asset.");
        w_->SELECT(feq("?SAL:DATE"));
        return false;
    }
    return true;
}

// The working values into the Sales buffer (its values and amounts come from the split).
void Wizard::toSale()
{
    auto sal = model::SAL();
    sal.INDICATOR() = indicator_;
    sal.QTY() = quantity_;
    sal.PERIOD() = period_;
    sal.DATE() = date_;
    // Scrap stores zero proceeds, whatever proceeds_ holds.
    sal.PROCEEDS() = indicator_ == "X" ? Decimal() : proceeds_;
}

void Wizard::toSummary()
{
    // The split always starts from the asset as read.
    model::AssetMaster().record() = asRead_;
    model::AssetMaster().buffer().memos = asReadMemos_;
    // For example, QTY 10 with 4 disposed gives 6, which is the part the split keeps on the asset.
    remaining_ = Decimal(model::ASS().QTY()) - quantity_;
    const engine::SaleSplit split = engine::splitAssetForSale(remaining_);
    // The notices are kept and shown by finish only after a successful posting.
    splitNotices_ = engine::splitNotices(split);
    toSale();
    // The same n drives both fillSoldPart and saleSummary, so the posted part and the summary
    // figures agree.
    const int n = engine::disposalPeriods(int(period_), salesIndicator_);
    engine::fillSoldPart(split, n);
    figures_.show(engine::saleSummary(n, model::ASS().INITRATE(), static_cast<DayNumber>(model::ASS().TAXBEGDT()),
                                      yearEnd_));
    w_->DISPLAY();
    show(Summary);
    setButtons(true, false, true);
}

void Wizard::next()
{
    // UPDATE comes first so the working values hold what was typed before any check reads them.
    w_->UPDATE();
    if (page_ == Intro) {
        // From Intro the picker opens at once; giving up there stays on Intro.
        if (!pickAsset()) {
            tell("You must select an Asset to be sold / scrapped !");
            return;
        }
        show(Asset);
        setButtons(true, true, false);
    } else if (page_ == Asset) {
        if (!accepted_) {
            tell("You must select an Asset to be sold / scrapped !");
            show(Intro);
            setButtons(false, true, false);
            return;
        }
        // When the Sales buffer's ASSET_NUM is all blanks, the asset is read again before priming;
        // a refusal stays on the Asset page.
        if (model::SAL().ASSET_NUM().str().find_first_not_of(' ') == std::string::npos && !checkSaleAsset()) return;
        primeDisposal();
        show(Disposal);
    } else if (page_ == Disposal) {
        if (!checkQuantity()) return;
        // The page shows what would remain, for example 10 on hand with 4 disposed shows 6. It is
        // set before the period and date checks, so it shows even when those checks refuse.
        onHand_ = Decimal(model::ASS().QTY()) - quantity_;
        if (!checkPeriod() || !checkDate()) return;
        toSummary();
    }
}

void Wizard::previous()
{
    if (page_ == Asset) {
        show(Intro);
        setButtons(false, true, false);
    } else if (page_ == Disposal) {
        // Going back from Disposal discards what was entered there and shows the full quantity
        // again.
        clearDisposal();
        onHand_ = model::ASS().QTY();
        w_->DISPLAY();
        show(Asset);
    } else if (page_ == Summary) {
        // Going back from Summary undoes the split in the buffer; the disposal values are kept for
        // editing.
        model::AssetMaster().record() = asRead_;
        model::AssetMaster().buffer().memos = asReadMemos_;
        show(Disposal);
        setButtons(true, true, false);
    }
}

// Finish: true when the disposal was posted.
bool Wizard::finish()
{
    w_->UPDATE();
    // Refused only when the description is blank and no asset has been accepted.
    if (description_.find_first_not_of(' ') == std::string::npos && !accepted_) {
        tell("You must select an Asset to be sold!");
        show(Asset);
        return false;
    }
    // Compared with readQuantity_, the quantity at acceptance, not with the split buffer.
    if (readQuantity_ - quantity_ < 0) {
        BEEP();
        show(Disposal);
        w_->SELECT(feq("?SAL:QTY"));
        w_->ENABLE(feq("?NextButton"));
        return false;
    }
    if (indicator_.find_first_not_of(' ') == std::string::npos) {
        MESSAGE("Sold / Scrapped field must be filled in !!");
        show(Disposal);
        w_->ENABLE(feq("?NextButton"));
        return false;
    }
    // The rights are tested again at the moment of posting.
    if (!rights_.mayFinish()) return false;
    // The checks of the fields once more, on the asset as read.
    const std::string split = model::AssetMaster().record();
    model::AssetMaster().record() = asRead_;
    const bool fine = checkQuantity() && checkPeriod() && checkDate();
    // The split record goes back into the buffer after the checks, so the buffer holds what
    // toSummary produced when the posting runs.
    model::AssetMaster().record() = split;
    if (!fine) {
        show(Disposal);
        w_->ENABLE(feq("?NextButton"));
        return false;
    }
    toSale();
    // The posting gets the asset as read and the remaining quantity; its outcome is Done, Changed
    // or another failure.
    const engine::MovementResult posted = engine::postSale(asRead_, remaining_);
    using O = engine::MovementResult::Outcome;
    if (posted.outcome == O::Done) {
        // Told once, now that the posting's transaction has ended.
        ui::showNotices(splitNotices_);
        splitNotices_.clear();
        return true;
    }
    // The error is recorded on both failure paths.
    setError(posted.error);
    if (posted.outcome == O::Changed) {
        // Another station changed the asset: start again from what is stored.
        data::ShowWarning(15, "Record changed by another station", "AssetMaster");
        // The asset is read again from what is stored, using the keys still in the buffer; the
        // wizard goes to the Asset page or back to Intro depending on the result.
        if (checkSaleAsset()) {
            show(Asset);
            setButtons(true, true, false);
        } else {
            show(Intro);
            setButtons(false, true, false);
        }
        return false;
    }
    // On any other failure the warning names posted.file, the asset as read is restored and the
    // wizard returns to Intro.
    data::ShowWarning(14, posted.file, "");
    model::AssetMaster().record() = asRead_;
    model::AssetMaster().buffer().memos = asReadMemos_;
    show(Intro);
    setButtons(false, true, false);
    return false;
}

void Wizard::run()
{
    // The request is saved and both globals are zeroed at once, so the lookups opened later see
    // clean values.
    const int request = model::GLO_Request;
    model::GLO_Request = 0;
    model::GLO_Response = 0;
    // Stays 2 unless finish posts.
    int response = 2;
    // A refused user leaves with GLO_Response still 0.
    if (!rights_.admitted()) return;
    SaleFiles files;
    // Record "1" is read, or else the first record by SET and NEXT. An empty control file leaves
    // yearEnd_ 0 and salesIndicator_ 'B'.
    if (model::Control().RECORDS() > 0) {
        model::Control().GET("1");
        if (ERRORCODE() != 0) {
            model::Control().SET();
            model::Control().NEXT();
        }
        yearEnd_ = static_cast<long long>(model::CNT().YEAR_END());
        salesIndicator_ = model::CNT().SAL_IND().str()[0];
    }
    currentPeriod_ = engine::currentSalePeriod(model::Cur_Date, yearEnd_);
    // The buffers are cleared so that the pages start blank.
    model::Sales().CLEAR();
    model::CostCentre().CLEAR();
    model::Department().CLEAR();
    model::Group().CLEAR();
    model::AssetMaster().CLEAR();

    std::vector<ControlSpec> intro = {
        IMAGE("WORRIED.WMF").at(8, 8, 40, 40).name("?Image1"),
        STRING("This wizard will guide you through the process of").at(60, 10, 220, 10),
        STRING("selling or scrapping an asset.").at(60, 20, 220, 10),
        STRING("Press the 'Next' button to select an asset to sell ").at(60, 34, 220, 10),
        STRING("or scrap,").at(60, 44, 220, 10),
        STRING("You can 'Cancel' the process at any time, however").at(60, 58, 220, 10),
        STRING("information captured by this process will be lost !").at(60, 68, 220, 10),
    };
    std::vector<ControlSpec> asset = {
        STRING("Are you sure that this is the asset that you want to sell/scrap ?").at(10, 6, 270, 10),
        BUTTON("Press here to select an alternative asset").at(10, 18, 160, 14).name("?Button5"),
        PROMPT("Asset Code :").at(10, 38, 70, 10),
        STRING("@s13").at(90, 38, 70, 10).name("?ASS:ASSET_NUM").use(USE(code_)),
        PROMPT("Description :").at(10, 48, 70, 10),
        STRING("@s35").at(90, 48, 180, 10).name("?Description").use(USE(description_)),
        PROMPT("Group :").at(10, 58, 70, 10),
        STRING("@s25").at(90, 58, 150, 10).name("?GRP:GRP_DESC").use(USE(group_)),
        PROMPT("Cost Centre :").at(10, 68, 70, 10),
        STRING("@s25").at(90, 68, 150, 10).name("?COS:CC_DESC").use(USE(costCentre_)),
        PROMPT("Department :").at(10, 78, 70, 10),
        STRING("@s25").at(90, 78, 150, 10).name("?DEP:DP_DESC").use(USE(department_)),
        PROMPT("Purchased on :").at(10, 88, 70, 10),
        STRING("@s10").at(90, 88, 60, 10).name("?ASS:BUYDATE").use(USE(bought_)),
        PROMPT("On Hand :").at(10, 98, 70, 10),
        STRING("@n-7.0").at(90, 98, 40, 10).name("?OnHand").use(USE(onHand_)),
    };
    std::vector<ControlSpec> disposal = {
        STRING("Do you want to Sell or Scrap this asset ?").at(10, 6, 160, 10),
        OPTION("", {RADIO("&Sell").at(180, 4, 40, 12).name("?SAL:INDICATOR:Radio1").value("S"),
                    RADIO("S&crap").at(224, 4, 40, 12).name("?SAL:INDICATOR:Radio2").value("X")})
            .at(176, 2, 100, 16)
            .name("?SAL:INDICATOR")
            .use(USE(indicator_)),
        STRING("How many items do you want to Sell ?").at(10, 24, 160, 10).name("?SellPrompt"),
        STRING("How many items do you want to Scrap ?").at(10, 24, 160, 10).name("?ScrapPrompt").hide(),
        ENTRY("@n-7.0").at(180, 22, 40, 12).name("?SAL:QTY").use(USE(quantity_)),
        STRING("For which period ?").at(10, 40, 160, 10),
        ENTRY("@N3B").at(180, 38, 24, 12).name("?SAL:PERIOD").use(USE(period_)),
        STRING("@s9").at(210, 40, 50, 10).name("?MonthName").use(USE(monthName_)),
        STRING("What is the transaction date ?").at(10, 56, 160, 10),
        ENTRY("@D6").at(180, 54, 56, 12).name("?SAL:DATE").use(USE(date_)),
        BUTTON("...").at(240, 54, 14, 12).name("?SaleDateButton"),
        STRING("Enter the Selling Price for this asset :").at(10, 72, 160, 10).name("?ProceedsPrompt").hide(),
        ENTRY("@n-15.2").at(180, 70, 64, 12).name("?SAL:PROCEEDS").use(USE(proceeds_)).hide(),
    };
    std::vector<ControlSpec> summary = {
        STRING("Press 'Finish' if these calculations are correct or 'Previous' to change information")
            .at(6, 4, 276, 10),
    };
    // The summary figures are placed from y 18, below the instruction line.
    figures_.addControls(summary, 18);

    Window w(WINDOW("Update the Sales/Scrapping File")
                 .at(0, 0, 290, 150)
                 .mdi()
                 .center()
                 .font("Arial", 8)
                 .controls({
                     SHEET({TAB("1", intro).name("?Tab1"), TAB("2", asset).name("?Tab2"),
                            TAB("3", disposal).name("?Tab3"), TAB("4", summary).name("?Tab4")})
                         .at(0, 0, 290, 126)
                         .name("?CurrentTab")
                         .wizard(),
                     BUTTON("&Previous").at(66, 132, 50, 14).name("?PreviousButton").usesValues(),
                     BUTTON("&Next").at(118, 132, 50, 14).name("?NextButton").isDefault(),
                     BUTTON("&Cancel").at(174, 132, 50, 14).name("?Cancel").isCancel(),
                     BUTTON("&Finish").at(228, 132, 50, 14).name("?OK").usesValues(),
                 }));
    w_ = &w;
    figures_.attach(w);
    w.OPEN();
    // Requests 2 and 3 get warning 20 or 21 after the window opens, and the window closes with
    // Response 2.
    if (request == 2 || request == 3) {
        data::ShowWarningNoText(request == 2 ? 20 : 21);
        w.CLOSE();
        model::GLO_Response = 2;
        return;
    }
    w.setProp(0, Prop::Text, "Sell / Scrap an Asset");
    const ui::Dressing dressing{"SalesWizard", ui::WindowType::Form, wizardTips(w)};
    ui::dressWindow(w, dressing);
    w.ALERT(Key::CtrlF8);
    show(Intro);
    buttons();
    // The guard asks about unsaved changes only when no disposal was posted and the shown values
    // have changed since opening.
    const ui::ShownFields shown(w);
    const ui::UnsavedChange unsaved(w, [&] { return response != 1 && shown.changed(); });
    while (w.ACCEPT()) {
        // Frame events are handled before the wizard's own events.
        if (ui::frameEvent(w, dressing, rights_.secured())) continue;
        const int event = EVENT();
        if (event == Event::GainFocus) {
            buttons();
            continue;
        }
        if (event != Event::Accepted) continue;
        const int field = FIELD();
        if (field == feq("?NextButton")) next();
        else if (field == feq("?PreviousButton")) previous();
        else if (field == feq("?Button5")) {
            if (pickAsset()) w.DISPLAY();
        } else if (field == feq("?SAL:INDICATOR")) {
            w.UPDATE();
            sellOrScrap();
        } else if (field == feq("?SAL:QTY")) {
            w.UPDATE();
            checkQuantity();
        } else if (field == feq("?SAL:PERIOD")) {
            w.UPDATE();
            checkPeriod();
        } else if (field == feq("?SAL:DATE")) {
            w.UPDATE();
            checkDate();
        } else if (field == feq("?SaleDateButton")) {
            date_ = ui::SelectDate(DayNumber(date_));
            w.DISPLAY();
            checkDate();
        } else if (field == feq("?OK") && page_ == Summary && rights_.mayFinish()) {
            if (finish()) {
                // Set before the close is posted, so the unsaved-change guard stays silent.
                response = 1;
                w.POST(Event::CloseWindow);
            }
        } else if (field == feq("?Cancel")) {
            w.POST(Event::CloseWindow);
        }
    }
    ui::undressWindow(w, dressing);
    w.CLOSE();
    w_ = nullptr;
    // The response is written last, after the window has closed.
    model::GLO_Response = response;
}

}  // namespace

// Each call builds a new Wizard, so nothing carries over from an earlier run.
void SalesWizard() { Wizard().run(); }

}  // namespace reg
