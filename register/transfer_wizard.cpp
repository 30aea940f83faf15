// The transfer wizard: four pages, the checks of a transfer and its posting.
#include "register/transfer_wizard.h"

#include "data/file_use.h"
#include "data/warnings.h"
#include "engine/transfer.h"
#include "model/asset_master.h"
#include "model/code_tables.h"
#include "model/control.h"
#include "model/globals.h"
#include "model/movements.h"
#include "model/record_buffer.h"
#include "platform/values/errors.h"
#include "platform/values/text.h"
#include "platform/windows/message_box.h"
#include "platform/windows/window.h"
#include "register/assets_lookup.h"
#include "register/code_list.h"
#include "register/sales_shared.h"
#include "register/select_assets.h"
#include "ui/engine_notices.h"
#include "ui/frame_events.h"
#include "ui/new_asset_code.h"
#include "ui/unsaved_changes.h"
#include "ui/window_dressing.h"
#include "ui/wizard_buttons.h"

#include <string>

namespace reg {

using namespace platform;

namespace {

// Passed in GLO_Request to the asset lookup and the multiple-select windows, so they open for
// picking.
constexpr int SelectRequest = 4;

// tell shows an exclamation box titled "Administrator" with an OK button; plain shows MESSAGE with
// its defaults.
void tell(const std::string& text) { MESSAGE(text, "Administrator", Icon::Exclamation, Button::OK); }
void plain(const std::string& text) { MESSAGE(text); }

const char* const PeriodMessage =
    "The period from which the transfer must be |effective |may not be greater than the current period.";
const char* const QuantityMessage = "The quantity entered is greater than |the total quantity of this asset ";

// Holds everything chosen across the four pages. w_ points at the open window only while run is
// active.
class Wizard {
public:
    void run();

private:
    // The values 1 to 4 match the tab names ?Tab1 to ?Tab4, and show relies on that to select a
    // tab.
    enum Page { Intro = 1, Places, Assets, Details };
    void show(Page page);
    void buttons();
    void fillLists();
    void showChosen();
    void chooseFromList(int field);
    void next();
    void previous();
    void pickSingle();
    void pickMultiple();
    void singleMode(const std::string& code);
    bool readChosen();
    bool askNewCode();
    bool checkQuantity();
    bool checkPeriod();
    bool finish();
    int feq(const char* name) const { return w_->FEQ(name); }

    Window* w_ = nullptr;
    Page page_ = Intro;
    // admitted() decides whether run goes on at all. mayFinish() enables Finish and is also
    // checked before finish runs.
    ui::WizardRights rights_{"TransferWizard"};
    // yearEnd_ stays 0 when no Control record can be read. currentPeriod_ is replaced in run by
    // the period worked out from today's date.
    DayNumber yearEnd_ = 0;
    int currentPeriod_ = 12;
    CodeList departments_, costCentres_;
    // A code stays 0 until it is picked from its list. next relies on rowOf returning 0 for such a
    // code to refuse a missing destination.
    int fromDep_ = 0, toDep_ = 0, fromCc_ = 0, toCc_ = 0;
    std::string fromCode_, toCode_, newCode_;
    // range_ is true only after several different assets were marked. fromCode_ and toCode_ then
    // hold the first and last marked codes, and the quantity entry is disabled.
    bool range_ = false;
    Decimal quantity_, onHand_;
    long long period_ = 0;
    std::string monthName_, newLocation_;
    // What the held new code was accepted for: the asset, the quantity and
    // the quantity on hand then.
    std::string codeFor_;
    Decimal codeQuantity_, codeOnHand_;
};

std::vector<ui::TipEntry> wizardTips(const Window& w)
{
    return ui::tipsByName(w, {{"SHEET", "?CurrentTab"},      {"TAB", "?Tab1"},           {"TAB", "?Tab2"},
                              {"TAB", "?Tab3"},              {"TAB", "?Tab4"},           {"IMAGE", "?Image1"},
                              {"LIST", "?Loc:FrmDept"},      {"LIST", "?Loc:ToDept"},    {"LIST", "?Loc:FrmCc"},
                              {"LIST", "?Loc:ToCc"},         {"BUTTON", "?SelectSingle"},
                              {"BUTTON", "?SelectMultiple"}, {"ENTRY", "?TRA_QTY"},      {"ENTRY", "?Loc:PERIOD"},
                              {"ENTRY", "?NEW_LOC"},         {"BUTTON", "?PreviousButton"},
                              {"BUTTON", "?NextButton"},     {"BUTTON", "?Cancel"},      {"BUTTON", "?OK"}});
}

// The tab name comes from the page number; for example, Details (4) selects "?Tab4".
void Wizard::show(Page page)
{
    page_ = page;
    w_->SELECT(feq(("?Tab" + std::to_string(int(page))).c_str()));
    buttons();
}

void Wizard::buttons()
{
    // The rights are asked for again on each refresh, so Finish follows the current rights.
    rights_.ask();
    ui::WizardButtons offered;
    // Previous is offered on pages 2 to 4, Next on pages 1 to 3, and Finish only on page 4.
    offered.previous = page_ != Intro;
    offered.next = page_ != Details;
    offered.finish = page_ == Details;
    ui::setWizardButtons(*w_, "?OK", offered, rights_.mayFinish());
}

void Wizard::fillLists()
{
    // Each fill reads the whole code file through the two lambdas, which take a code and a
    // description from the current record. RecordNotAvailable after a fill is passed over. Any
    // other error shows warning 35 with the file name.
    departments_.fill(
        model::Department(), [] { return int(static_cast<long long>(model::DEP().DP_CODE())); },
        [] { return model::DEP().DP_DESC().str(); });
    if (const int code = ERRORCODE(); code != 0 && code != err::RecordNotAvailable)
        data::ShowWarning(35, "Department", "");
    costCentres_.fill(
        model::CostCentre(), [] { return int(static_cast<long long>(model::COS().CC_CODE())); },
        [] { return model::COS().CC_DESC().str(); });
    if (const int code = ERRORCODE(); code != 0 && code != err::RecordNotAvailable)
        data::ShowWarning(35, "CostCentre", "");
}

// Each list shows its chosen entry.
void Wizard::showChosen()
{
    // Runs before any choice is made, when all four codes are still 0.
    w_->setProp(feq("?Loc:FrmDept"), Prop::Selected, departments_.rowOf(fromDep_));
    w_->setProp(feq("?Loc:ToDept"), Prop::Selected, departments_.rowOf(toDep_));
    w_->setProp(feq("?Loc:FrmCc"), Prop::Selected, costCentres_.rowOf(fromCc_));
    w_->setProp(feq("?Loc:ToCc"), Prop::Selected, costCentres_.rowOf(toCc_));
}

void Wizard::chooseFromList(int field)
{
    // A row below 1 means nothing is chosen, and the held code is left as it was.
    const int row = w_->CHOICE(field);
    if (row < 1) return;
    w_->setProp(field, Prop::Selected, row);
    if (field == feq("?Loc:FrmDept")) fromDep_ = departments_.codeAt(row);
    else if (field == feq("?Loc:ToDept")) toDep_ = departments_.codeAt(row);
    else if (field == feq("?Loc:FrmCc")) fromCc_ = costCentres_.codeAt(row);
    else if (field == feq("?Loc:ToCc")) toCc_ = costCentres_.codeAt(row);
}

// On the Places page only the destination department and cost centre are required; the source ones
// may stay 0. From Assets, Next goes on even when no asset was picked, and finish deals with that
// case.
void Wizard::next()
{
    if (page_ == Intro) {
        show(Places);
    } else if (page_ == Places) {
        const auto refuse = [this](const char* text, const char* list) {
            BEEP();
            plain(text);
            w_->SELECT(feq(list));
        };
        if (departments_.rowOf(toDep_) == 0)
            refuse("You must specify a Department to which you want to transfer the asset / assets", "?Loc:ToDept");
        else if (costCentres_.rowOf(toCc_) == 0)
            refuse("You must specify a Cost Centre to which you want to transfer the asset / assets", "?Loc:ToCc");
        else
            show(Assets);
    } else if (page_ == Assets) {
        show(Details);
    }
}

void Wizard::previous()
{
    // On the Intro page Previous does nothing.
    if (page_ != Intro) show(Page(int(page_) - 1));
}

// The chosen asset, read again as stored; false when there is none.
bool Wizard::readChosen()
{
    KeyedFile& assets = model::AssetMaster();
    // The buffer is cleared before the blank check, so a blank code leaves an empty asset record.
    assets.CLEAR();
    if (CLIP(fromCode_).empty()) return false;
    model::ASS().ASSET_NUM() = fromCode_;
    // Only the active record (indicator " ") counts as the chosen asset.
    model::ASS().INDICATOR() = " ";
    assets.GET(assets.KEY("ASS:ASS_NO"));
    if (ERRORCODE() == 0) return true;
    // After a failed read the buffer is cleared again, so the asset fields read as blank or zero.
    assets.CLEAR();
    return false;
}

void Wizard::singleMode(const std::string& code)
{
    range_ = false;
    // Both codes are padded to 13 characters, the same length as newCode_ (8 plus 5). Equal from
    // and to codes mark a single asset.
    fromCode_ = toCode_ = padTo(code, 13);
    // When the asset is not found, the quantity on hand becomes zero.
    onHand_ = readChosen() ? Decimal(model::ASS().QTY()) : Decimal();
    w_->ENABLE(feq("?TRA_QTY"));
    w_->UNHIDE(feq("?OnHandPrompt"));
    w_->UNHIDE(feq("?ASS:QTY"));
    w_->DISPLAY();
}

void Wizard::pickSingle()
{
    fromCode_.clear();
    toCode_.clear();
    // The source department and cost centre reach the lookup through these globals. They are put
    // back to 0 once it returns.
    model::Glo_From_DepNo = fromDep_;
    model::Glo_From_CcNo = fromCc_;
    model::GLO_Request = SelectRequest;
    AssetsLookup();
    model::Glo_From_DepNo = model::Glo_From_CcNo = 0;
    // When the lookup did not answer 1, the buffer is cleared. ASSET_NUM then reads blank, and
    // singleMode ends with no asset and nothing on hand.
    if (model::GLO_Response != 1) model::AssetMaster().CLEAR();
    singleMode(model::ASS().ASSET_NUM().str());
}

void Wizard::pickMultiple()
{
    fromCode_.clear();
    toCode_.clear();
    model::Glo_From_DepNo = fromDep_;
    model::Glo_From_CcNo = fromCc_;
    model::GLO_Request = SelectRequest;
    SelectAssets();
    const bool picked = model::GLO_Response == 1;
    // The marked range is read right after the select window closes, before the globals are reset.
    const MarkedRange marked = markedRange();
    model::Glo_From_DepNo = model::Glo_From_CcNo = 0;
    if (!picked) model::AssetMaster().CLEAR();
    // A range needs more than one mark and two different end codes. Otherwise the first marked
    // code is used as a single asset; it may be blank when nothing was marked.
    if (marked.count > 1 && marked.first != marked.last) {
        plain("Please note: the FULL QUANTITY of each|asset which falls within the range of |assets selected, "
              "will be transferred.");
        range_ = true;
        fromCode_ = marked.first;
        toCode_ = marked.last;
        w_->DISABLE(feq("?TRA_QTY"));
        w_->HIDE(feq("?OnHandPrompt"));
        w_->HIDE(feq("?ASS:QTY"));
        w_->DISPLAY();
        return;
    }
    singleMode(marked.first);
}

// The prompt for the code of the part split off; true when one was accepted.
bool Wizard::askNewCode()
{
    // Reads the asset into the buffer before the prompt opens. It is read again after the prompt,
    // so the buffer holds the chosen asset when this returns.
    readChosen();
    model::NewAssetCodeFlag = 0;
    ui::NewAssCode();
    const bool accepted = model::NewAssetCodeFlag == 1;
    model::NewAssetCodeFlag = 0;
    if (accepted) {
        // The new code is an 8-character number plus a 5-character sub-number, 13 characters like
        // fromCode_.
        newCode_ = padTo(model::New_AssNo, 8) + padTo(model::New_Ass_Sub, 5);
        // Records the asset, quantity and on-hand figure the code was accepted for, so finish can
        // tell whether the code still fits.
        codeFor_ = fromCode_;
        codeQuantity_ = quantity_;
        codeOnHand_ = onHand_;
    }
    readChosen();
    return accepted;
}

bool Wizard::checkQuantity()
{
    // The quantity entered may not exceed the quantity on hand.
    if (quantity_ > onHand_) {
        BEEP();
        tell(QuantityMessage);
        w_->SELECT(feq("?TRA_QTY"));
        return false;
    }
    // A part of the asset (a zero quantity is refused at Finish).
    if (quantity_ >= 1 && quantity_ != onHand_ && !askNewCode()) {
        w_->SELECT(feq("?TRA_QTY"));
        return false;
    }
    return true;
}

bool Wizard::checkPeriod()
{
    // A period above 12 is refused with only a beep. Zero and negative periods pass here but are
    // refused at Finish.
    if (period_ > 12) {
        BEEP();
        w_->SELECT(feq("?Loc:PERIOD"));
        return false;
    }
    if (period_ > currentPeriod_) {
        BEEP();
        plain(PeriodMessage);
        w_->SELECT(feq("?Loc:PERIOD"));
        return false;
    }
    // A negative period is treated as 0 when the month name is looked up.
    monthName_ = model::MonthNames[std::size_t(engine::disposalMonth(yearEnd_, int(std::max(0LL, period_))))];
    w_->DISPLAY();
    return true;
}

// Finish: true when the wizard may close.
bool Wizard::finish()
{
    // Copies the entries into their variables before they are checked.
    w_->UPDATE();
    const auto refuse = [this](const std::string& text, const char* field) {
        BEEP();
        plain(text);
        w_->SELECT(feq(field));
        return false;
    };
    // For example, with current period 5, a period of 6 is refused, and so is 0 or 13.
    if (period_ < 1 || period_ > 12) return refuse("Invalid period entered", "?Loc:PERIOD");
    if (period_ > currentPeriod_) return refuse(PeriodMessage, "?Loc:PERIOD");
    if (!range_ && quantity_ < 1) return refuse("You must specify the quantity to be transferred", "?TRA_QTY");

    // A single asset is read again as stored, so a quantity changed meanwhile on another station
    // is caught here.
    if (!range_ && readChosen()) {
        // The quantity once more against the asset as stored now.
        onHand_ = model::ASS().QTY();
        w_->DISPLAY();
        if (quantity_ > onHand_) {
            BEEP();
            tell(QuantityMessage);
            w_->SELECT(feq("?TRA_QTY"));
            return false;
        }
        // The held code counts as stale when anything has changed since it was accepted. For
        // example, a code accepted for 4 of 10, followed by a change of quantity to 5, is stale.
        // It is then cleared and asked for again.
        const bool stale = codeFor_ != fromCode_ || codeQuantity_ != quantity_ || codeOnHand_ != onHand_;
        // Moving the whole quantity splits nothing, so no new code is kept.
        if (quantity_ == onHand_ || stale) newCode_.clear();
        if (quantity_ < onHand_ && CLIP(newCode_).empty() && !askNewCode()) {
            w_->SELECT(feq("?TRA_QTY"));
            return false;
        }
    } else if (!range_) {
        newCode_.clear();   // no asset: nothing to split, nothing moves
    }

    engine::TransferOrder order;
    order.period = int(period_);
    order.fromDepartment = fromDep_;
    order.toDepartment = toDep_;
    order.fromCostCentre = fromCc_;
    order.toCostCentre = toCc_;
    order.newLocation = newLocation_;
    // For a range, the order carries neither a single asset code nor a new code.
    order.fromCode = range_ ? std::string() : fromCode_;
    order.newCode = range_ ? std::string() : newCode_;
    order.quantity = quantity_;
    order.range = range_;
    order.today = model::Cur_Date;
    order.clock = CLOCK();

    engine::TransferResult posted;
    {
        // A small "Transferring Assets" window stays up during posting and closes when this block
        // ends.
        Window busy(WINDOW("Transferring Assets").at(0, 0, 140, 30).center().font("Arial", 8).controls({
            STRING("Transferring Assets").at(10, 10, 120, 10),
        }));
        busy.OPEN();
        busy.DISPLAY();
        SETCURSOR(Cursor::Wait);
        posted = engine::postTransfer(order);
        SETCURSOR();
        busy.CLOSE();
    }
    using O = engine::MovementResult::Outcome;
    // When the posting is done, its notices, then its conflicts, then a count are shown, and the
    // wizard may close.
    if (posted.outcome == O::Done) {
        // The posting's transaction has ended: what it met, in the order met.
        ui::showNotices(posted.notices);
        for (const std::string& conflict : posted.conflicts) plain(conflict);
        plain(std::to_string(posted.moved) + " Assets Transferred");
        return true;
    }
    // The new code is dropped, and singleMode reads the asset again to refresh the quantity on
    // hand. The wizard stays open for another try.
    if (posted.outcome == O::Changed) {
        // The asset or the new code changed since they were checked: look again.
        setError(posted.error);
        data::ShowWarning(15, "Record changed by another station", "AssetMaster");
        newCode_.clear();
        singleMode(fromCode_);
        return false;
    }
    // Any other outcome is reported with the asset, file, error number and any error text, and the
    // wizard stays open.
    tell("The transfer was not made: asset " + CLIP(posted.asset) + ", " + posted.file + " error " +
         std::to_string(posted.error) + (posted.errorText.empty() ? "" : " " + posted.errorText) +
         ". Nothing was changed.");
    return false;
}

void Wizard::run()
{
    // Response 2 is set before the rights check, so even a refused call answers 2.
    model::GLO_Request = 0;
    model::GLO_Response = 2;
    if (!rights_.admitted()) return;
    // The sale files and the Transfer file are held open for as long as run lasts.
    SaleFiles files;
    data::FileUse transfers(model::Transfer());
    // The Control record keyed "1" is used. When it cannot be read, the first Control record is
    // taken instead, and the year end stays 0 if that fails too.
    model::Control().GET("1");
    if (ERRORCODE() != 0) {
        model::Control().SET();
        model::Control().NEXT();
    }
    if (ERRORCODE() == 0) yearEnd_ = static_cast<long long>(model::CNT().YEAR_END());
    currentPeriod_ = engine::currentSalePeriod(model::Cur_Date, yearEnd_);

    // The lists are filled before the controls are built, because the drop lists share the rows of
    // departments_ and costCentres_.
    fillLists();
    const std::vector<ControlSpec> intro = {
        IMAGE("WORRIED.WMF").at(8, 8, 40, 40).name("?Image1"),
        STRING("This wizard will guide you through the process of").at(60, 10, 220, 10),
        STRING("transferring an asset.").at(60, 20, 220, 10),
        STRING("Press the 'Next' button to select an asset or").at(60, 34, 220, 10),
        STRING("range of assets to transfer,").at(60, 44, 220, 10),
        STRING("You can 'Cancel' the process at any time, however").at(60, 58, 220, 10),
        STRING("information captured by this process will be lost !").at(60, 68, 220, 10),
    };
    const auto dropList = [](const char* name, const std::shared_ptr<VectorListSource>& rows, int x, int y) {
        return LIST().at(x, y, 110, 12).name(name).drop().format("100L(2)@s25@").from(rows);
    };
    const std::vector<ControlSpec> places = {
        STRING("Transfer asset /s ....").at(10, 6, 200, 10),
        STRING("From:").at(90, 24, 60, 10),
        STRING("To:").at(206, 24, 60, 10),
        STRING("Department:").at(10, 40, 70, 10),
        dropList("?Loc:FrmDept", departments_.rows, 90, 38),
        dropList("?Loc:ToDept", departments_.rows, 206, 38),
        STRING("Cost Centre:").at(10, 60, 70, 10),
        dropList("?Loc:FrmCc", costCentres_.rows, 90, 58),
        dropList("?Loc:ToCc", costCentres_.rows, 206, 58),
    };
    const std::vector<ControlSpec> assets = {
        STRING("Select an asset or a range of assets to transfer ..").at(10, 6, 260, 10),
        BUTTON("Press here to select a SINGLE asset").at(60, 30, 180, 16).name("?SelectSingle"),
        BUTTON("Press here to select MULTIPLE assets").at(60, 56, 180, 16).name("?SelectMultiple"),
    };
    const std::vector<ControlSpec> details = {
        STRING("How many items do you want to transfer ?").at(10, 10, 170, 10),
        ENTRY("@n-7.0").at(190, 8, 40, 12).name("?TRA_QTY").use(USE(quantity_)),
        STRING("On Hand:").at(236, 10, 34, 10).name("?OnHandPrompt"),
        STRING("@n-7.0").at(270, 10, 34, 10).name("?ASS:QTY").use(USE(onHand_)),
        STRING("Transfer effective from beginning of period ?").at(10, 30, 170, 10),
        ENTRY("@n3").at(190, 28, 24, 12).name("?Loc:PERIOD").use(USE(period_)),
        STRING("@s9").at(220, 30, 50, 10).name("?MonthName").use(USE(monthName_)),
        STRING("New Location :").at(10, 50, 170, 10),
        ENTRY("@s20").at(190, 48, 90, 12).name("?NEW_LOC").use(USE(newLocation_)),
        STRING("(Leave blank if no change required)").at(150, 64, 165, 10).font("Comic Sans MS", 8),
    };
    Window w(WINDOW("Update the Transfers File")
                 .at(0, 0, 320, 130)
                 .mdi()
                 .center()
                 .font("Arial", 8)
                 .controls({
                     SHEET({TAB("1", intro).name("?Tab1"), TAB("2", places).name("?Tab2"),
                            TAB("3", assets).name("?Tab3"), TAB("4", details).name("?Tab4")})
                         .at(0, 0, 320, 106)
                         .name("?CurrentTab")
                         .wizard(),
                     BUTTON("&Previous").at(96, 112, 50, 14).name("?PreviousButton").usesValues(),
                     BUTTON("&Next").at(148, 112, 50, 14).name("?NextButton").isDefault(),
                     BUTTON("&Cancel").at(204, 112, 50, 14).name("?Cancel").isCancel(),
                     BUTTON("&Finish").at(258, 112, 50, 14).name("?OK").usesValues(),
                 }));
    // w_ is valid only from here until it is reset after the window closes.
    w_ = &w;
    w.OPEN();
    w.setProp(0, Prop::Text, "Transfer an Asset/s");
    const ui::Dressing dressing{"TransferWizard", ui::WindowType::Form, wizardTips(w)};
    ui::dressWindow(w, dressing);
    w.ALERT(Key::CtrlF8);
    // Shows the lists' current choices, all codes still 0, before the Intro page opens.
    showChosen();
    show(Intro);
    bool finished = false;
    const ui::ShownFields shown(w);
    // Closing the window warns about changed fields unless a posting has finished.
    const ui::UnsavedChange unsaved(w, [&] { return !finished && shown.changed(); });
    while (w.ACCEPT()) {
        // Events the frame handles (tips, rights, dressing) go no further.
        if (ui::frameEvent(w, dressing, rights_.secured())) continue;
        const int event = EVENT();
        const int field = FIELD();
        // Each time focus moves, the button states are worked out again.
        if (event == Event::GainFocus) {
            buttons();
            continue;
        }
        // A drop list records its choice when accepted and when its selection changes.
        if ((event == Event::Accepted || event == Event::NewSelection) &&
            (field == feq("?Loc:FrmDept") || field == feq("?Loc:ToDept") || field == feq("?Loc:FrmCc") ||
             field == feq("?Loc:ToCc"))) {
            chooseFromList(field);
            continue;
        }
        // All other actions respond only to Accepted.
        if (event != Event::Accepted) continue;
        if (field == feq("?NextButton")) next();
        else if (field == feq("?PreviousButton")) previous();
        else if (field == feq("?SelectSingle")) pickSingle();
        else if (field == feq("?SelectMultiple")) pickMultiple();
        else if (field == feq("?TRA_QTY")) {
            w.UPDATE();
            checkQuantity();
        } else if (field == feq("?Loc:PERIOD")) {
            w.UPDATE();
            checkPeriod();
        } else if (field == feq("?NEW_LOC")) {
            w.UPDATE();
        } else if (field == feq("?OK") && page_ == Details && rights_.mayFinish()) {
            if (finish()) {
                finished = true;
                w.POST(Event::CloseWindow);
            }
        } else if (field == feq("?Cancel")) {
            w.POST(Event::CloseWindow);
        }
        // Rights and page may have changed, so the buttons are refreshed after each accepted
        // event.
        buttons();
    }
    ui::undressWindow(w, dressing);
    w.CLOSE();
    w_ = nullptr;
    // Response 2 is returned whether or not a transfer was posted.
    model::GLO_Response = 2;
}

}  // namespace

void TransferWizard() { Wizard().run(); }

}  // namespace reg
