// The asset form on the form frame (see asset_form.h).
#include "register/asset_form.h"

#include "data/file_use.h"
#include "data/referential_integrity.h"
#include "data/saved_file_error.h"
#include "data/warning_catalogue.h"
#include "data/warnings.h"
#include "model/globals.h"
#include "model/record_buffer.h"
#include "platform/files/keyed_file.h"
#include "platform/files/transaction.h"
#include "platform/values/dates.h"
#include "platform/values/errors.h"
#include "platform/values/record_codec.h"
#include "platform/values/text.h"
#include "platform/windows/control_list.h"
#include "platform/windows/keycodes.h"
#include "platform/windows/message_box.h"
#include "platform/windows/threads.h"
#include "platform/windows/window.h"
#include "ui/frame_events.h"
#include "register/method_checks.h"
#include "register/method_forms.h"
#include "ui/calendar.h"
#include "ui/engine_notices.h"
#include "ui/secured_windows.h"

#include <array>
#include <memory>

namespace reg {

using namespace platform;
using model::ASS;

namespace {

// Values of form.request(); opened also returns early for request 3.
constexpr int Insert = 1, Change = 2;
// The asset number and sub-code take the first 13 bytes of the record. The byte after them is the
// indicator that assetHeld appends.
constexpr std::size_t CodeLength = 13;   // asset number and sub-code

// The form's fields, in declaration order.
enum Field {
    // The order must match the form's field list: form.control and the f.fields indexing both use
    // these values.
    AssetNo, SubCode, Desc, GrpList, CcList, DeptList, Reference, BuyDate, BuyDateButton, Qty,
    Cost, DeprList, BookButton, BookRate, BookMonthly, BookToDate, ResValue,
    TaxCost, TaxList, TaxButton, TaxRate, TaxMonthly, TaxToDate, InitRate, InvstRate,
    Location, SerialNo, Supplier, CapexNo,
    InsVal, InsIndex, RepVal, RepIndex,
    Notes
};

// The five drop lists: groups, cost centres, departments, book and tax methods.
enum List { Groups, CostCentres, Departments, BookMethods, TaxMethods, ListCount };

// Links a drop list to its file. nameKey reads the file in description order, codeKey reads one
// entry by code, codeField and descField are that file's columns, and assetField is the asset
// field that holds the chosen code.
struct ListFile {
    KeyedFile& (*file)();
    const char* label;
    const char* nameKey;
    const char* codeKey;
    const char* codeField;
    const char* descField;
    const char* assetField;
};

const ListFile& listFile(int list)
{
    // Indexed by List, so the rows must stay in that enum's order.
    static const ListFile files[ListCount] = {
        {&model::Group, "Group", "GRP:GRP_NAME", "GRP:GRP_NO", "GRP:GRP_CODE", "GRP:GRP_DESC", "ASS:GROUP"},
        {&model::CostCentre, "CostCentre", "COS:CC_NAME", "COS:CC_NO", "COS:CC_CODE", "COS:CC_DESC", "ASS:COSTCNTRNO"},
        {&model::Department, "Department", "DEP:DEP_NAME", "DEP:DEP_NO", "DEP:DP_CODE", "DEP:DP_DESC", "ASS:DEPTNO"},
        {&model::Depreciation, "Depreciation", "DPR:DEPR_NAME", "DPR:DEPR_NO", "DPR:DEPR_TYPE", "DPR:DEPR_DESC",
         "ASS:DEP_TYPE"},
        {&model::Tax, "Tax", "TAX:TAX_NAME", "TAX:TAX_NO", "TAX:TAX_TYPE", "TAX:TAX_DESC", "ASS:TAX_TYPE"},
    };
    return files[list];
}

// A numeric or text field of the calling thread's buffer of a file.
long long numberIn(KeyedFile& f, const char* field)
{
    // fieldOf gives the field's layout and its offset in the record. The number is decoded in
    // place and truncated to an integer.
    const FieldInfo& i = ui::fieldOf(f, field);
    return readNumber(i, reinterpret_cast<const std::uint8_t*>(f.record().data()) + i.offset).toInteger();
}
void setNumber(KeyedFile& f, const char* field, long long value)
{
    const FieldInfo& i = ui::fieldOf(f, field);
    writeNumber(i, reinterpret_cast<std::uint8_t*>(f.record().data()) + i.offset, Decimal(value));
}
std::string textIn(KeyedFile& f, const char* field)
{
    const FieldInfo& i = ui::fieldOf(f, field);
    return readText(i, reinterpret_cast<const std::uint8_t*>(f.record().data()) + i.offset);
}

// What the form keeps while it is open (the form runs on its browse's
// thread).
struct AssetFormState {
    // Each source is shared with its drop list through from(), and each text is bound to the list
    // through USE. Refilling a source changes what the list shows.
    std::array<std::shared_ptr<VectorListSource>, ListCount> lists;
    std::array<std::string, ListCount> texts;   // Loc:GrpDesc ... Loc:TaxDesc
    std::string openingCode;                    // number and sub-code as the form opened
    // -1 until a method button is first pressed. At that press the current method is recorded, and
    // a cancelled method form reads it back.
    int firstBook = -1, firstTax = -1;          // the methods before the first button press
    // Set by methodButton. bookMethod and taxMethod open a method form only while it is set, then
    // clear it.
    bool methodForm = false;                    // the method routines open the forms
    std::string bookRate, taxRate;              // the parameter shown beside a method
    Decimal bookMonthly, bookToDate, taxMonthly, taxToDate;
    // The stored record's state as the form last read it, to tell what
    // another station did when it reads the record again.
    std::string knownSold;                      // ASS:SAL_IND
    Decimal knownQty;
    // Compared with the control record's year end by doneElsewhere.
    long long knownYearEnd = 0;
    // Every list gets its own source before any control binds to it.
    AssetFormState()
    {
        for (auto& l : lists) l = std::make_shared<VectorListSource>();
    }
};
// UpdateAssetMaster installs a scope pointing at its own state. formState dereferences whatever
// that scope installed on the running thread.
PerThreadCurrent<AssetFormState> currentState;
// The state of the form open on the running thread (two asset forms on two
// threads keep their own).
AssetFormState& formState() { return *currentState.get(); }

// The first 13 bytes of the running thread's asset buffer.
std::string assetCode() { return model::AssetMaster().record().substr(0, CodeLength); }
void setAssetCode(const std::string& code)
{
    model::AssetMaster().record().replace(0, CodeLength, code.substr(0, CodeLength));
}

// Whether a record with the code and the indicator is in the file. The
// buffer, its watch included, is left as it was.
bool assetHeld(const std::string& code, char indicator)
{
    // The buffer is saved whole and put back, so a probe between edits loses nothing the user
    // typed. Callers pass ' ' to test for an active record and 'T' to test for a history copy.
    KeyedFile& am = model::AssetMaster();
    const FileBuffer kept = am.buffer();
    const std::string wanted = code.substr(0, CodeLength) + indicator;
    am.CLEAR();
    am.record().replace(0, wanted.size(), wanted);
    am.GET(am.KEY("ASS:ASS_NO"));
    // GET reads by key. The prefix comparison confirms that the record read carries exactly the
    // wanted code and indicator.
    const bool held = ERRORCODE() == 0 && am.record().compare(0, wanted.size(), wanted) == 0;
    am.buffer() = kept;
    return held;
}

void readControl()
{
    // Reads the first control record. If there is none, the buffer is cleared so later CNT() reads
    // see an empty record rather than a stale one.
    model::Control().SET();
    model::Control().NEXT();
    if (ERRORCODE()) model::Control().CLEAR();
}

// ---- Figures ----------------------------------------------------------------

// A calculation with the start date the batch recalculation gives an asset
// that has none: its purchase date.
void calculateBook()
{
    if (ASS().DEPBEGDT() == 0) ASS().DEPBEGDT() = static_cast<long long>(ASS().BUYDATE());
    ui::CalcBookDep();
}
void calculateTax()
{
    if (ASS().TAXBEGDT() == 0) ASS().TAXBEGDT() = static_cast<long long>(ASS().BUYDATE());
    ui::CalcTaxDep();
}

// p counts months after the year-end month. The figures sum entries 1 to p, and the monthly figure
// is entry p. Example: p = 3 with amounts 10, 20 and 30 gives a to-date figure of 60 and a monthly
// figure of 30.
void figures(bool book)
{
    readControl();
    const int p = currentAssetPeriod(static_cast<long long>(model::Cur_Date), static_cast<long long>(model::CNT().YEAR_END()));
    Decimal monthly, toDate;
    for (int k = 1; k <= p; ++k) {
        const Decimal amount = book ? Decimal(ASS().DEPREC(k)) : Decimal(ASS().TAX(k));
        toDate = toDate + amount;
        if (k == p) monthly = amount;
    }
    (book ? formState().bookMonthly : formState().taxMonthly) = monthly;
    (book ? formState().bookToDate : formState().taxToDate) = toDate;
}

// ---- Lists ------------------------------------------------------------------

int rowOf(int list, const std::string& text)
{
    // A 1-based row whose name equals the clipped text, or 0 when none does. fillList stores names
    // already clipped.
    const auto& rows = formState().lists[std::size_t(list)]->rows;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i][0] == CLIP(text)) return int(i) + 1;
    return 0;
}

int listControl(int list)
{
    // Maps a List to the Field holding its drop list.
    static constexpr int fields[ListCount] = {GrpList, CcList, DeptList, DeprList, TaxList};
    return fields[list];
}

void showListText(ui::FormFrame& form, int list)
{
    Window& w = form.window();
    const int feq = form.control(listControl(list));
    // Row 0 when the text matches no row.
    w.setProp(feq, Prop::Selected, rowOf(list, formState().texts[std::size_t(list)]));
    w.DISPLAY(feq);
}

// Fills one list in description order; false after a read error (told).
bool fillList(int list)
{
    // Fills rows of {name, code} in name order. The list's text is set to the name whose code the
    // asset holds, but only when the text is empty: recordState clears it first, and the first
    // match wins. Ending on RecordNotAvailable is the normal end of the file, and any other error
    // is reported.
    const ListFile& lf = listFile(list);
    KeyedFile& file = lf.file();
    auto& rows = formState().lists[std::size_t(list)]->rows;
    std::string& text = formState().texts[std::size_t(list)];
    rows.clear();
    const long long assetsCode = numberIn(model::AssetMaster(), lf.assetField);
    file.SET(file.KEY(lf.nameKey));
    if (ERRORCODE()) {
        data::ShowWarningNoText(36);
        return false;
    }
    for (file.NEXT(); ERRORCODE() == 0; file.NEXT()) {
        const long long code = numberIn(file, lf.codeField);
        const std::string name = CLIP(textIn(file, lf.descField));
        if (CLIP(text).empty() && code == assetsCode) text = name;
        rows.push_back({name, std::to_string(code)});
    }
    if (ERRORCODE() != err::RecordNotAvailable) {
        data::ShowWarningWithText(35, lf.label);
        return false;
    }
    // An empty file leaves no row to show, so any text is dropped too.
    if (rows.empty()) text.clear();
    return true;
}

// The code of the row chosen in a list; -1 when none is.
long long chosenCode(ui::FormFrame& form, int list)
{
    const auto& rows = formState().lists[std::size_t(list)]->rows;
    // CHOICE is 1-based. Anything outside the rows, 0 included, means nothing is chosen.
    const int row = form.window().CHOICE(form.control(listControl(list)));
    if (row < 1 || row > int(rows.size())) return -1;
    return std::stoll(rows[std::size_t(row - 1)][1]);
}

// Reads a method by its code into its file's buffer and its name into the
// list's text; false when it is missing (told).
bool readMethod(int list, long long code)
{
    const ListFile& lf = listFile(list);
    KeyedFile& file = lf.file();
    // Cleared first so that only the code field is set when the file is read by its code key. A
    // read error stops with the error's number and text.
    file.CLEAR();
    setNumber(file, lf.codeField, code);
    file.GET(file.KEY(lf.codeKey));
    if (ERRORCODE()) {
        STOP("Error: " + std::to_string(ERRORCODE()) + " " + ERROR());
        return false;
    }
    formState().texts[std::size_t(list)] = CLIP(textIn(file, lf.descField));
    return true;
}

// ---- Method routines --------------------------------------------------------

// Runs a method form on the asset buffer; a cancelled form puts back every
// field it changed. true when it completed.
bool methodFormCompleted(void (*form)())
{
    // The record and memos are copied before the form runs. A GLO_Response of 2 is treated as
    // cancelled, and both copies are put back.
    KeyedFile& am = model::AssetMaster();
    const std::string record = am.record();
    const std::vector<std::string> memos = am.buffer().memos;
    form();
    if (model::GLO_Response != 2) return true;
    am.record() = record;
    am.buffer().memos = memos;
    return false;
}

// The asset's write-off schedule read into its buffer; true when it exists.
bool scheduleHeld(KeyedFile& file, const char* field, const char* key)
{
    // Writes the asset's code into the schedule's asset field and reads by key. On success the
    // schedule stays in its file's buffer, which lets the callers read its YEARS field next.
    file.CLEAR();
    const std::string code = assetCode();
    const FieldInfo& i = ui::fieldOf(file, field);
    writeText(i, reinterpret_cast<std::uint8_t*>(file.record().data()) + i.offset, code);
    file.GET(file.KEY(key));
    return ERRORCODE() == 0;
}

void showRate(ui::FormFrame& form, int field, const std::string& label, const std::string& value)
{
    Window& w = form.window();
    (field == BookRate ? formState().bookRate : formState().taxRate) = value;
    w.setProp(w.FEQ(field == BookRate ? "?Loc:BookRate:Prompt" : "?Loc:TaxRate:Prompt"), Prop::Text, label);
    w.DISPLAY(form.control(field));
}

// The clipped number followed by " % ".
std::string rateText(const Decimal& rate) { return CLIP(numberToText(rate)) + " % "; }

void bookMethod(ui::FormFrame& form)
{
    const int type = ASS().DEP_TYPE();
    void (*methodForm)() = nullptr;
    // Only these types have a method form. Any other type returns before the rate label is
    // touched.
    switch (type) {
    case 1: methodForm = &StrLineDep; break;
    case 2: methodForm = &RedBalDep; break;
    case 3: methodForm = &SumODDep; break;
    case 4: methodForm = &ImmWODep; break;
    case 6: methodForm = &VarWODep; break;
    case 7: methodForm = &WObYrEndDep; break;
    default: return;
    }
    if (formState().methodForm) {
        // The variable method form opens with GLO_Request 2 when the asset already has a variation
        // schedule, and 1 when it does not.
        if (type == 6) model::GLO_Request = scheduleHeld(model::Variation(), "VAR:ASSET_NUM", "VAR:ASSET_KEY") ? 2 : 1;
        // On cancel the list's text is read back from the method held before the first press. The
        // type itself is reset by methodButton.
        if (!methodFormCompleted(methodForm)) {
            formState().methodForm = false;
            readMethod(BookMethods, formState().firstBook);
            return;
        }
    }
    // Types 1 and 2 show a percentage rate and type 3 a number of years. Type 6 shows the
    // schedule's years, or blank when no schedule exists; other types show blanks.
    switch (type) {
    case 1: case 2: showRate(form, BookRate, " Rate :", rateText(ASS().DEP_RATE())); break;
    case 3: showRate(form, BookRate, "Years :", std::to_string(int(ASS().NO_YEARS()))); break;
    case 6:
        showRate(form, BookRate, "Years :",
                 scheduleHeld(model::Variation(), "VAR:ASSET_NUM", "VAR:ASSET_KEY")
                     ? std::to_string(numberIn(model::Variation(), "VAR:YEARS"))
                     : std::string());
        break;
    default: showRate(form, BookRate, "", ""); break;
    }
    // Only after a completed method form are the figures recalculated and shown again.
    if (formState().methodForm) {
        calculateBook();
        figures(true);
        formState().methodForm = false;
        form.window().DISPLAY();
    }
}

void taxMethod(ui::FormFrame& form)
{
    const int type = ASS().TAX_TYPE();
    void (*methodForm)() = nullptr;
    switch (type) {
    case 1: methodForm = &TaxStrLineDep; break;
    case 2: methodForm = &TaxRedBalDep; break;
    // For tax, the variable method is type 3, and its schedule is held in TaxVariation.
    case 3: methodForm = &TaxVarWODep; break;
    case 4: methodForm = &TaxImmWODep; break;
    case 5: methodForm = &TaxWObYrEndDep; break;
    default: return;
    }
    if (formState().methodForm) {
        // Same request rule as the book side, against the tax schedule.
        if (type == 3)
            model::GLO_Request = scheduleHeld(model::TaxVariation(), "TXV:ASSET_NUM", "TXV:ASSET_KEY") ? 2 : 1;
        if (!methodFormCompleted(methodForm)) {
            formState().methodForm = false;
            readMethod(TaxMethods, formState().firstTax);
            return;
        }
    }
    switch (type) {
    case 1: case 2: showRate(form, TaxRate, " Rate :", rateText(ASS().TAX_RATE())); break;
    case 3:
        showRate(form, TaxRate, "Years :",
                 scheduleHeld(model::TaxVariation(), "TXV:ASSET_NUM", "TXV:ASSET_KEY")
                     ? std::to_string(numberIn(model::TaxVariation(), "TXV:YEARS"))
                     : std::string());
        break;
    default: showRate(form, TaxRate, "", ""); break;
    }
    if (formState().methodForm) {
        calculateTax();
        figures(false);
        formState().methodForm = false;
        form.window().DISPLAY();
    }
}

void nextTab(ui::FormFrame& form)
{
    Window& w = form.window();
    const int sheet = w.FEQ("?CurrentTab");
    // Selects the tab after the current one.
    w.SELECT(sheet, w.CHOICE(sheet) + 1);
}

void methodButton(ui::FormFrame& form, bool book)
{
    Window& w = form.window();
    const int list = book ? BookMethods : TaxMethods;
    int& first = book ? formState().firstBook : formState().firstTax;
    // Recorded once per opening of the record; recordState resets it to -1 after a reread.
    if (first < 0) first = book ? int(ASS().DEP_TYPE()) : int(ASS().TAX_TYPE());
    formState().methodForm = true;
    // Zeroed so that a form which sets no response reads as 0.
    model::GLO_Response = 0;
    book ? bookMethod(form) : taxMethod(form);
    // A book response of 1 moves on to the next tab and keeps the method. For book, any other
    // response falls through to read back the earlier method. For tax, only a response of 2 falls
    // through.
    if (book && model::GLO_Response == 1) {
        nextTab(form);
        return;
    }
    if (!book && model::GLO_Response != 2) return;
    if (readMethod(list, first)) {
        if (book) ASS().DEP_TYPE() = first;
        else ASS().TAX_TYPE() = first;
    }
    showListText(form, list);
    w.SELECT(form.control(listControl(list)));
    w.DISPLAY();
}

// ---- Fields -----------------------------------------------------------------

void groupChosen(ui::FormFrame& form)
{
    Window& w = form.window();
    // In an accept-all pass the form is completed from here rather than by handling the group.
    if (w.acceptAll()) {
        // The pass ends here and the form completes.
        w.SELECT(form.control(GrpList));
        w.POST(Event::Completed);
        return;
    }
    const long long code = chosenCode(form, Groups);
    if (code < 0) return;
    // Only an insert takes the group's defaults: its methods, rates, allowances and indices. The
    // asset's group is set in both modes.
    if (form.request() == Insert) {
        KeyedFile& group = model::Group();
        group.CLEAR();
        // The group's code field is set, and the read uses the GRP_NO key.
        model::GRP().GRP_CODE() = code;
        group.GET(group.KEY("GRP:GRP_NO"));
        if (ERRORCODE() == 0) {
            auto g = model::GRP();
            ASS().DEP_TYPE() = int(g.D_TYPE());
            ASS().DEP_RATE() = Decimal(g.D_RATE());
            ASS().TAX_TYPE() = int(g.T_TYPE());
            ASS().TAX_RATE() = Decimal(g.T_RATE());
            ASS().NO_YEARS() = int(g.NO_YEARS());
            ASS().INITRATE() = Decimal(g.INIT_RATE());
            ASS().INVSTRATE() = Decimal(g.INVST_RATE());
            ASS().INSINDEX() = Decimal(g.INS_INDEX());
            ASS().REPINDEX() = Decimal(g.REP_INDEX());
            // methodForm is normally clear here, so these calls only refresh the rate labels
            // without opening a form.
            if (readMethod(BookMethods, ASS().DEP_TYPE())) bookMethod(form);
            if (readMethod(TaxMethods, ASS().TAX_TYPE())) taxMethod(form);
            showListText(form, BookMethods);
            showListText(form, TaxMethods);
            w.DISPLAY();
        }
    }
    ASS().GROUP() = code;
}

// The control accepted now was left for `button` by a press of it (a click,
// its letter) rather than by Tab or Shift+Tab, which move the keyboard
// without pressing: the keyboard is on the button, and its Accepted event
// comes after this one.
bool leftForItsButton(const Window& w, int button)
{
    // The key that caused the event tells a keyboard move from a press.
    const int key = w.eventKeyCode();
    return w.FOCUS() == button && key != Key::Tab && key != Key::Shift + Key::Tab;
}

void fieldAccepted(ui::FormFrame& form, int field)
{
    Window& w = form.window();
    switch (field) {
    case GrpList: groupChosen(form); break;
    case CcList:
    case DeptList: {
        // A list with no chosen row leaves the asset's code as it was.
        const long long code = chosenCode(form, field == CcList ? CostCentres : Departments);
        if (code < 0) break;
        if (field == CcList) ASS().COSTCNTRNO() = code;
        else ASS().DEPTNO() = code;
        break;
    }
    case DeprList:
        if (long long code = chosenCode(form, BookMethods); code >= 0) ASS().DEP_TYPE() = code;
        break;
    case TaxList:
        if (long long code = chosenCode(form, TaxMethods); code >= 0) ASS().TAX_TYPE() = code;
        // The tax method form opens at once, unless the list was left for
        // its button by a click or the button's letter: that press follows
        // and opens it, once.
        if (!leftForItsButton(w, form.control(TaxButton))) w.POST(Event::Accepted, form.control(TaxButton));
        break;
    case BuyDate:
        // A new purchase date becomes the start date of both depreciations.
        ASS().DEPBEGDT() = static_cast<long long>(ASS().BUYDATE());
        ASS().TAXBEGDT() = static_cast<long long>(ASS().BUYDATE());
        break;
    case BuyDateButton:
        // The chosen date replaces the purchase date and both start dates, and the entry is shown
        // again.
        ASS().BUYDATE() = static_cast<long long>(ui::SelectDate(static_cast<long long>(ASS().BUYDATE())));
        ASS().DEPBEGDT() = static_cast<long long>(ASS().BUYDATE());
        ASS().TAXBEGDT() = static_cast<long long>(ASS().BUYDATE());
        w.DISPLAY(form.control(BuyDate));
        break;
    case Qty:
        // A zero or negative quantity keeps the keyboard on the entry. Any other quantity moves it
        // to the next page.
        if (!(Decimal(0) < Decimal(ASS().QTY()))) {
            BEEP();
            w.SELECT(form.control(Qty));
        } else {
            ui::tabToNextPage(form, Qty);
        }
        break;
    case Cost:
        // While inserting, the cost is copied into the tax cost and the insurance and replacement
        // values. A change leaves them alone.
        if (form.request() == Insert) {
            const Decimal cost = ASS().COST_PRICE();
            ASS().TAX_COST() = cost;
            ASS().INS_VAL() = cost;
            ASS().REP_VAL() = cost;
            w.DISPLAY();
        }
        break;
    case BookButton: methodButton(form, true); break;
    case TaxButton: methodButton(form, false); break;
    // The last editable field of its page: accepting it moves to the next page.
    case InvstRate:
    case CapexNo:
    case RepIndex:
        ui::tabToNextPage(form, field);
        break;
    default: break;
    }
}

void clearAsset(ui::FormFrame& form)
{
    // The memos are cleared separately from the record.
    model::AssetMaster().CLEAR();
    for (std::string& memo : model::AssetMaster().buffer().memos) memo.clear();
    form.window().DISPLAY();
    form.window().SELECT(form.control(AssetNo));
}

void assetExists(ui::FormFrame& form)
{
    MESSAGE(AssetExists, "Administrator", Icon::Exclamation, Button::OK);
    clearAsset(form);
}

// The controls whose accepted handling runs even when left unchanged.
bool touchedOnFocus(int field)
{
    // formEvent marks these as touched when they receive the keyboard.
    switch (field) {
    case Qty: case DeprList: case BookButton: case TaxList: case TaxButton: case InvstRate: case CapexNo:
    case RepIndex: return true;
    default: return false;
    }
}

void formEvent(ui::FormFrame& form, int event, int feq)
{
    // Only Selected events that name a control are handled.
    if (event != Event::Selected || !feq) return;
    Window& w = form.window();
    // Reaching the description while inserting means the code was just entered, so a duplicate
    // active code is reported before anything else is typed.
    if (feq == form.control(Desc) && form.request() == Insert && !w.acceptAll()) {
        if (assetHeld(assetCode(), ' ')) assetExists(form);
        return;
    }
    for (int f = AssetNo; f <= Notes; ++f)
        if (form.control(f) == feq && touchedOnFocus(f)) w.setProp(feq, Prop::Touched, 1);
}

// ---- Opening ----------------------------------------------------------------

void opened(ui::FormFrame& form)
{
    // Requests other than 3 record the code the record opened with, which saving compares against.
    if (form.request() == 3) return;
    formState().openingCode = assetCode();
    readControl();
    if (form.request() == Insert) {
        // Insert defaults: bought today, one unit, residual values from the control record, and
        // insurance and replacement values taken from the cost.
        ASS().BUYDATE() = static_cast<long long>(model::Cur_Date);
        ASS().QTY() = Decimal(1);
        ASS().RES_VALUE() = Decimal(model::CNT().RVAL_BDP());
        ASS().TAX_RVAL() = Decimal(model::CNT().RVAL_TDP());
        ASS().INS_VAL() = Decimal(ASS().COST_PRICE());
        ASS().REP_VAL() = Decimal(ASS().COST_PRICE());
    }
}

// The numeric fields a disposal locks, with their prompts.
constexpr int DisposalLocked[] = {GrpList, CcList,   DeptList,   Reference, BuyDate, BuyDateButton,
                                  Qty,     Cost,     DeprList,   BookButton, TaxCost, TaxList,
                                  TaxButton, InvstRate, SerialNo, Supplier,  CapexNo};

// Any non-blank sale indicator counts as a disposal.
bool disposedOf(const std::string& sold) { return !CLIP(sold).empty(); }

// What another station did to the asset since the form last read it, as
// far as the record and the register's year end tell; empty for a change
// they do not name.
std::string doneElsewhere()
{
    // The year end is checked first and wins. Example: known as unsold with quantity 5 and now
    // sold with quantity 3 gives the partly sold message; quantity 0 gives the all sold message.
    // Losing the indicator gives the removed disposals message.
    const AssetFormState& s = formState();
    const std::string sold = std::string(ASS().SAL_IND());
    const Decimal qty = Decimal(ASS().QTY());
    if (static_cast<long long>(model::CNT().YEAR_END()) != s.knownYearEnd)
        return "Another station has run the year end: this asset is shown as it starts the new year.";
    if (disposedOf(sold) && (!disposedOf(s.knownSold) || qty < s.knownQty)) {
        if (qty.isZero())
            return "All of this asset was sold or scrapped by another station: none of it is left on hand, "
                   "so it can no longer be changed.";
        return std::string("Part of this asset was sold or scrapped by another station.||") + PartlySold;
    }
    if (!disposedOf(sold) && disposedOf(s.knownSold))
        return "The disposals of this asset were removed by another station: all of its fields may be changed "
               "again.";
    return {};
}

// Everything the form takes from the stored asset: the drop lists' texts,
// the cost-centre and department rule, the disposal lock and its message,
// the method labels, the figures and the reference label. At opening, and
// again each time a refused save read the record again.
bool recordState(ui::FormFrame& form, bool reread)
{
    Window& w = form.window();
    // The control record is read before doneElsewhere, so the year end it compares against is the
    // stored one.
    readControl();
    AssetFormState& s = formState();
    const bool change = form.request() == Change;
    // Computed before the known values below are overwritten.
    const std::string told = reread ? doneElsewhere() : std::string();
    // On a change, cost centre and department stay locked unless the control record's EDIT_CCDEP
    // is "Y".
    const bool fixedPlace = change && std::string(model::CNT().EDIT_CCDEP()) != "Y";
    const bool disposed = change && disposedOf(std::string(ASS().SAL_IND()));
    for (int list = Groups; list < ListCount; ++list) {
        s.texts[std::size_t(list)].clear();
        // A list that cannot be filled closes the window, although true is still returned.
        if (!fillList(list)) {
            w.POST(Event::CloseWindow);
            return true;
        }
        showListText(form, list);
    }
    for (int f : DisposalLocked) {
        // Every listed field is enabled or disabled on each pass, so a reread after the disposals
        // were removed unlocks them again.
        const bool locked = disposed || (fixedPlace && (f == CcList || f == DeptList));
        locked ? w.DISABLE(form.control(f)) : w.ENABLE(form.control(f));
        // A prompt is found by its field's name plus ":Prompt". A field with no prompt gets FEQ 0,
        // which is skipped. Prompts follow only the disposal, not the cost-centre rule.
        if (int prompt = w.FEQ("?" + assetForm().fields[std::size_t(f)].field + ":Prompt"))
            disposed ? w.DISABLE(prompt) : w.ENABLE(prompt);
    }
    if (!told.empty()) MESSAGE(told);
    else if (disposed && !reread) MESSAGE(PartlySold);
    if (reread) {
        // The asset as read now is the one the form edits.
        s.openingCode = assetCode();
        // The next method press then records the method as read now.
        s.firstBook = s.firstTax = -1;
    }
    // These refresh the rate labels; they open no form unless a method press is pending.
    bookMethod(form);
    taxMethod(form);
    // Only a change shows figures; a new asset has none yet.
    if (change) {
        calculateBook();
        figures(true);
        calculateTax();
        figures(false);
    }
    w.setProp(w.FEQ("?ASS:REFERENCE:Prompt"), Prop::Text, CLIP(std::string(model::CNT().REF_NAME())) + " :");
    // Stored last, so the next reread compares against this read.
    s.knownSold = std::string(ASS().SAL_IND());
    s.knownQty = Decimal(ASS().QTY());
    s.knownYearEnd = static_cast<long long>(model::CNT().YEAR_END());
    w.DISPLAY();
    return true;
}

// ---- OK and saving ----------------------------------------------------------

// What the engine cannot use is not saved: a rate outside 0 to 100 %, a
// sum-of-digits life outside 1 to 99 years, a residual value above the cost
// less the prior-year depreciation. Each is refused with its message and
// the focus on the control that mends it (the method's button for the
// values its form edits). Skipped while the values cannot be edited (a
// partly sold asset), so that such an asset can still be saved.
bool methodSettingsRefused(ui::FormFrame& form)
{
    Window& w = form.window();
    auto ass = ASS();
    struct Side {
        int cost, button;
        Decimal rate, costValue, prior, residual;
        bool rated, life, tax;
    };
    // The book and tax sides. Each has its cost control, its method button and the values checked
    // against them. Only the book side has a sum-of-digits life, and only the tax side has an
    // initial allowance.
    const Side sides[] = {
        {Cost, BookButton, Decimal(ass.DEP_RATE()), Decimal(ass.COST_PRICE()),
         Decimal(ass.PR_YR_DEPR()), Decimal(ass.RES_VALUE()), ass.DEP_TYPE() == 1 || ass.DEP_TYPE() == 2,
         ass.DEP_TYPE() == 3, false},
        {TaxCost, TaxButton, Decimal(ass.TAX_RATE()), Decimal(ass.TAX_COST()),
         Decimal(ass.PR_YR_TAX()), Decimal(ass.TAX_RVAL()), ass.TAX_TYPE() == 1 || ass.TAX_TYPE() == 2, false, true},
    };
    for (const Side& side : sides) {
        const int cost = form.control(side.cost), button = form.control(side.button);
        // A disabled cost control means a disposal has locked the side, so its checks are skipped.
        if (!w.enabled(cost)) continue;
        if (side.rated && percentRefused(w, button, side.rate, "depreciation rate")) return true;
        if (side.life && lifeRefused(w, button, ass.NO_YEARS())) return true;
        if (side.tax && percentRefused(w, button, Decimal(ass.INITRATE()), "initial allowance")) return true;
        // Example: cost 1000, prior-year depreciation 300 and residual 800 is refused, because 800
        // is above 700.
        if (side.residual > side.costValue - side.prior) {
            BEEP();
            MESSAGE("The Residual Value cannot be|greater than the Cost Price less|the Prior Year Depreciation.");
            w.SELECT(cost);
            return true;
        }
    }
    const int investment = form.control(InvstRate);
    // The investment allowance is checked only while its entry is enabled.
    return w.enabled(investment) && percentRefused(w, investment, Decimal(ass.INVSTRATE()), "investment allowance");
}

bool okPressed(ui::FormFrame& form)
{
    Window& w = form.window();
    // The quantity is checked in every mode.
    if (!(Decimal(0) < Decimal(ASS().QTY()))) {
        BEEP();
        w.SELECT(form.control(Qty));
        return false;
    }
    if (form.request() == Insert) {
        if (assetHeld(assetCode(), ' ')) {
            assetExists(form);
            return false;
        }
        if (CLIP(std::string(ASS().DESC())).empty()) {
            MESSAGE("Description field may not be empty");
            w.SELECT(form.control(Desc));
            return false;
        }
        // A missing group, cost centre or department sends the keyboard to its list without a
        // message.
        for (auto [field, list] : {std::pair{GrpList, "ASS:GROUP"}, {CcList, "ASS:COSTCNTRNO"}, {DeptList, "ASS:DEPTNO"}})
            if (numberIn(model::AssetMaster(), list) == 0) {
                w.SELECT(form.control(field));
                return false;
            }
        if (!(Decimal(0) < Decimal(ASS().COST_PRICE()))) {
            MESSAGE("Cost may not be less than or equal to Zero");
            w.SELECT(form.control(Cost));
            return false;
        }
    }
    if (methodSettingsRefused(form)) return false;
    // A change under a new code is refused when an active record or a history copy already holds
    // that code. Only the active clash puts the opening code back.
    if (form.request() == Change && assetCode() != formState().openingCode) {
        if (assetHeld(assetCode(), ' ')) {
            MESSAGE(AssetExists, "Administrator", Icon::Exclamation, Button::OK);
            setAssetCode(formState().openingCode);
            w.DISPLAY();
            w.SELECT(form.control(AssetNo));
            return false;
        }
        if (assetHeld(assetCode(), 'T')) {
            MESSAGE(AssetCodeTaken, "Administrator", Icon::Exclamation, Button::OK);
            w.SELECT(form.control(AssetNo));
            return false;
        }
    }
    // Saved with the figures of what is saved.
    calculateBook();
    // The book figures are recalculated just above; the tax figures follow.
    calculateTax();
    return true;
}

// The insert: the test for an active asset with the code and the ADD in
// one transaction, so another station cannot add the code in between.
bool insertAsset(ui::FormFrame& form)
{
    // The transaction covers only the asset file. Leaving the block rolls it back unless it was
    // committed.
    KeyedFile& am = model::AssetMaster();
    bool held = false;
    int error = 0;
    {
        TransactionGuard tx(2, {&am});
        // A transaction that cannot start keeps its error code so the warning below can report it.
        error = tx.ok() ? 0 : ERRORCODE();
        if (tx.ok()) {
            held = assetHeld(assetCode(), ' ');
            if (!held) {
                am.ADD();
                error = ERRORCODE();
                if (!error) {
                    tx.commit();
                    error = ERRORCODE();
                }
            }
        }
    }
    if (held) {
        assetExists(form);
        return false;
    }
    if (error) {
        // When the warning returns true, the keyboard goes back to the asset code.
        if (data::ShowWarningNoText(14)) form.window().SELECT(form.control(AssetNo));
        return false;
    }
    return true;
}

// Renames every record of the old code in a file read by `key` from
// `start` (the code's first key value) while the key's first bytes hold the
// code; the records are collected before any is renamed.
bool renameAll(KeyedFile& file, const char* key, const char* field, const std::string& from, const std::string& to)
{
    // Writes the old code into the field and positions on that key value, so the scan starts at
    // the code's first record.
    const FieldInfo& f = ui::fieldOf(file, field);
    file.CLEAR();
    writeText(f, reinterpret_cast<std::uint8_t*>(file.record().data()) + f.offset, from);
    file.SET(file.KEY(key), file.KEY(key));
    std::vector<std::string> positions;
    // Renaming changes the key the scan walks. Positions are collected first so that no renamed
    // record is met again and none is skipped.
    for (file.NEXT(); ERRORCODE() == 0; file.NEXT()) {
        if (file.record().compare(f.offset, from.size(), from) != 0) break;
        positions.push_back(file.POSITION());
    }
    // Anything but the end of the file fails the rename.
    if (ERRORCODE() && ERRORCODE() != err::RecordNotAvailable) return false;
    for (const std::string& p : positions) {
        file.GET(p);
        if (ERRORCODE() == 0) {
            file.record().replace(f.offset, to.size(), to);
            file.PUT();
        }
        if (ERRORCODE()) return false;
    }
    return true;
}

}  // namespace

int saveUnderNewCode(const std::string& openingCode)
{
    // Returns 0 when saved and 1 when refused and already told. A change made elsewhere returns
    // what RIChangedElsewhereAssetMaster returns; saveAsset treats 2 as a transfer to follow.
    KeyedFile& am = model::AssetMaster();
    std::vector<data::FileUse> uses;
    for (auto f : {&model::Sales, &model::TaxOverides, &model::Transfer, &model::Variation, &model::TaxVariation})
        uses.emplace_back(f());
    const std::string from = openingCode.substr(0, CodeLength), to = assetCode();
    // Taken before the save so a changed-elsewhere answer can find the record again.
    const std::string position = am.POSITION();
    enum { Saved, Busy, Changed, Failed, Told } outcome = Saved;
    std::string failedFile;
    {
        // All six files share one transaction, so the edited record, the renames and the cascade
        // are committed together or rolled back together.
        TransactionGuard tx(2, {&am, &model::Sales(), &model::TaxOverides(), &model::Transfer(), &model::Variation(),
                                &model::TaxVariation()});
        if (!tx.ok()) {
            outcome = Busy;
        } else {
            am.PUT();
            if (ERRORCODE()) {
                // RecordChanged means another station wrote the asset after it was read.
                outcome = ERRORCODE() == err::RecordChanged ? Changed : Failed;
                failedFile = "AssetMaster";
            } else {
                const FileBuffer edited = am.buffer();
                struct Rename {
                    KeyedFile& (*file)();
                    const char *key, *field, *label;
                };
                // After the edited record is saved, every asset record still under the old code is
                // renamed, history copies included, and so is each variation schedule.
                const Rename renames[] = {{&model::AssetMaster, "ASS:ASS_NO", "ASS:ASSET_NUM", "AssetMaster"},
                                          {&model::Variation, "VAR:ASSET_KEY", "VAR:ASSET_NUM", "Variation"},
                                          {&model::TaxVariation, "TXV:ASSET_KEY", "TXV:ASSET_NUM", "TaxVariation"}};
                // Once a rename fails, later renames are skipped and the first failing file is
                // reported.
                for (const Rename& r : renames)
                    if (outcome == Saved && !renameAll(r.file(), r.key, r.field, from, to)) {
                        outcome = Failed;
                        failedFile = r.label;
                    }
                // renameAll used the asset buffer for its reads, so the edited record is put back
                // before the cascade and the return.
                am.buffer() = edited;
                // A refused cascade has already told the user, so it is reported as Told and
                // returns 1 without another warning.
                if (outcome == Saved && !data::RICascadeAssetMaster()) outcome = Told;
                if (outcome == Saved) {
                    tx.commit();
                    if (ERRORCODE()) {
                        outcome = Failed;
                        failedFile = "AssetMaster";
                    }
                }
            }
        }
    }   // rolled back here unless committed
    switch (outcome) {
    case Saved: return 0;
    case Busy: data::ShowWarning(34, "Update", "AssetMaster"); return 1;
    case Changed: return data::RIChangedElsewhereAssetMaster(position);
    case Failed: data::ShowWarningWithText(15, failedFile); return 1;
    case Told: return 1;
    }
    return 1;
}

namespace {

// A save refused because another station changed the asset, whose stored
// record (now in the buffer) that station's transfer made its history
// copy: the form goes on with the asset's active record, read under watch
// (2). None: the asset was removed (3). One that cannot be read: the save
// failed (1), told with its cause. In both of these the buffer gets back
// `typed`, what the user typed.
int followTransfer(const FileBuffer& typed)
{
    // Only a history copy is followed. Any other changed record is returned as 2 so the form
    // rereads it as it is.
    if (std::string(ASS().INDICATOR()) != "T") return 2;
    KeyedFile& am = model::AssetMaster();
    const std::string code = assetCode();
    am.CLEAR();
    // The same code with a blank indicator: the asset's active record.
    am.record().replace(0, CodeLength + 1, code + ' ');
    // Read under watch, so a later save can detect another change.
    am.WATCH();
    am.GET(am.KEY("ASS:ASS_NO"));
    if (ERRORCODE() == 0) {
        MESSAGE("This asset was transferred by another station: the form now shows it where it was moved to.");
        return 2;
    }
    const bool removed = ERRORCODE() == err::RecordNotFound;
    // Called only for read errors other than a missing record.
    if (!removed) data::SaveFileError();
    am.buffer() = typed;
    data::ShowWarningWithText(15, removed ? std::string(data::RemovedByAnotherStation) : std::string("AssetMaster"));
    return removed ? data::RIRemovedElsewhere : 1;
}

int saveAsset(std::uint8_t formFlag)
{
    // Copied before saving, since a refused save can leave the stored record in the buffer.
    const FileBuffer typed = model::AssetMaster().buffer();
    // An unchanged code goes through the normal update. A new code goes through the renaming save.
    const int result = assetCode() == formState().openingCode ? data::RIUpdateAssetMaster(formFlag)
                                                              : saveUnderNewCode(formState().openingCode);
    return result == 2 ? followTransfer(typed) : result;
}

// The removal: the record marked deleted, written under the watch of the
// browse's read; it stays in the file until the year end.
int markDeleted()
{
    KeyedFile& am = model::AssetMaster();
    // The removal only sets the indicator and writes the record back. The browse's filter then
    // leaves the record out.
    ASS().INDICATOR() = "D";
    am.PUT();
    if (ERRORCODE() == 0) return 0;
    if (ERRORCODE() == err::RecordChanged) data::ShowWarningWithText(15, "Record Changed by Another Station");
    else STOP("Error: " + ERROR() + " " + std::to_string(ERRORCODE()) + " Deleting from ASS_MAST");
    // Both failures return 2: a change made elsewhere with a warning, and any other error with a
    // stop.
    return 2;
}

// ---- Declaration --------------------------------------------------------------

ui::FormField field(const char* prompt, const char* name, const char* picture, const char* tab = "")
{
    ui::FormField f;
    f.prompt = prompt;
    f.field = name;
    f.picture = picture;
    f.tab = tab;
    return f;
}

ui::FormField listField(const char* prompt, const char* name, int list, const char* tab = "")
{
    ui::FormField f = field(prompt, name, "", tab);
    // Built when the form creates its controls, so it binds the state of the form running on that
    // thread.
    f.control = [list] {
        AssetFormState& s = formState();
        return LIST().drop().format("100L(2)@s25@").from(s.lists[std::size_t(list)]).use(USE(s.texts[std::size_t(list)]));
    };
    return f;
}

ui::FormField shown(const char* prompt, const char* name, Decimal AssetFormState::*value)
{
    ui::FormField f = field(prompt, name, "");
    f.entryWidth = 70;
    // A member pointer lets one helper bind either the monthly or the to-date figure of either
    // side.
    f.control = [value] { return STRING("@n-17.2").use(USE(formState().*value)); };
    return f;
}

ui::FormField rate(const char* name, std::string AssetFormState::*value)
{
    ui::FormField f = field("", name, "");
    f.control = [value] { return STRING("@s20").use(USE(formState().*value)); };
    return f;
}

ui::FormField button(const char* prompt, const char* text, const char* name, int width = 0, bool beside = false)
{
    ui::FormField f = field(prompt, name, "");
    f.entryWidth = width;
    f.besideLast = beside;
    f.control = [text] { return BUTTON(text); };
    return f;
}

ui::FormField narrow(ui::FormField f, int width, bool beside = false)
{
    f.entryWidth = width;
    f.besideLast = beside;
    return f;
}

ui::FormField readOnly(ui::FormField f)
{
    f.readOnly = true;
    return f;
}

ui::FormField percent(const char* prompt, const char* name)
{
    // A 40-wide entry with two decimals and a % unit after it.
    ui::FormField f = field(prompt, name, "@n-7.2");
    f.entryWidth = 40;
    f.unit = "%";
    return f;
}

}  // namespace

int currentAssetPeriod(long long workingDate, long long yearEnd)
{
    // After the year end the period is 12. Otherwise the months after the year-end month are
    // counted. Example: year end in March, working in May gives 2; working in January gives 12 - 3
    // + 1 = 10; working in March gives 12.
    if (workingDate > yearEnd) return 12;
    const int difference = MONTH(DayNumber(workingDate)) - MONTH(DayNumber(yearEnd));
    return difference > 0 ? difference : 12 - MONTH(DayNumber(yearEnd)) + MONTH(DayNumber(workingDate));
}

const ui::FormDeclaration& assetForm()
{
    // Built once and shared by every opening. Per-opening values live in the thread's
    // AssetFormState, not here.
    static const ui::FormDeclaration d = [] {
        ui::FormDeclaration f;
        f.procedureName = "UpdateAssetMaster";
        f.windowTitle = "Update the AssetMaster File";
        f.insertTitle = "Adding an Asset";
        f.changeTitle = "Changing an Asset";
        f.width = 330;
        f.height = 200;
        f.promptWidth = 80;
        f.secured = ui::securedAs(f.procedureName);
        f.primary = &model::AssetMaster;
        f.otherFiles = {&model::Control, &model::CostCentre, &model::Department, &model::Depreciation, &model::Group,
                        &model::Sales, &model::Tax, &model::TaxVariation, &model::Variation};
        f.saveLinks = &data::RISaveLinksAssetMaster;
        f.update = &saveAsset;
        f.remove = &markDeleted;
        f.removalAnswersCancelled = true;
        f.insert = &insertAsset;
        ui::FormField notes = field("", "ASS:NOTES", "", "&Notes");
        notes.memo = true;
        // The entries must stay in the order of the Field enum, which indexes them.
        f.fields = {
            narrow(field("A&sset Code :", "ASS:ASSETNO", "@s8", "&General"), 50),
            narrow(field("", "ASS:SUBCODE", "@s5"), 30, true),
            field("D&escription :", "ASS:DESC", "@s35"),
            listField("&Group :", "Loc:GrpDesc", Groups),
            listField("Cost &Centre :", "Loc:CCDesc", CostCentres),
            listField("&Department :", "Loc:DeptDesc", Departments),
            narrow(field(":", "ASS:REFERENCE", "@s10"), 60),
            narrow(field("&Acquired :", "ASS:BUYDATE", "@d6"), 60),
            button("", "...", "BuyDateButton", 14, true),
            narrow(field("&Quantity :", "ASS:QTY", "@n-7.0"), 40),
            narrow(field("&Cost :", "ASS:COST_PRICE", "@n-15.2", "&Book Values"), 70),
            listField("Depreciation &Type :", "Loc:DeprDesc", BookMethods),
            button("", "Depreciation &Information", "BVDeprButton", 100),
            rate("Loc:BookRate", &AssetFormState::bookRate),
            shown("Monthly :", "Loc:BookMonthly", &AssetFormState::bookMonthly),
            shown("Year to Date :", "Loc:BookToDate", &AssetFormState::bookToDate),
            readOnly(narrow(field("Residual Value :", "ASS:RES_VALUE", "@n-15.2"), 70)),
            narrow(field("&Cost :", "ASS:TAX_COST", "@n-15.2", "Ta&x Values"), 70),
            listField("Depreciation &Type :", "Loc:TaxDesc", TaxMethods),
            button("", "Depreciation &Information", "TVDeprButton", 100),
            rate("Loc:TaxRate", &AssetFormState::taxRate),
            shown("Monthly :", "Loc:TaxMonthly", &AssetFormState::taxMonthly),
            shown("Year to Date :", "Loc:TaxToDate", &AssetFormState::taxToDate),
            readOnly(percent("Initial :", "ASS:INITRATE")),
            percent("Investment :", "ASS:INVSTRATE"),
            field("&Location :", "ASS:LOCATION", "@s20", "General In&fo."),
            field("Se&rial No. :", "ASS:SERNO", "@s20"),
            field("&Supplier :", "ASS:SUPPLIER", "@s20"),
            field("&Capex No.:", "ASS:CAPAUTHNO", "@s20"),
            narrow(field("&Insurance :", "ASS:INS_VAL", "@n-15.2", "In&dices"), 70),
            percent("", "ASS:INSINDEX"),
            narrow(field("&Replacement :", "ASS:REP_VAL", "@n-15.2"), 70),
            percent("", "ASS:REPINDEX"),
            notes,
        };
        // The index percentages sit beside their values.
        f.fields[InsIndex].besideLast = true;
        f.fields[RepIndex].besideLast = true;
        f.firstField = AssetNo;
        f.tips = {{1, "SHEET", "?CurrentTab"},      {2, "ENTRY", "?ASS:ASSETNO"},    {3, "ENTRY", "?ASS:SUBCODE"},
                  {4, "ENTRY", "?ASS:DESC"},         {5, "LIST", "?Loc:GrpDesc"},     {6, "LIST", "?Loc:CCDesc"},
                  {7, "LIST", "?Loc:DeptDesc"},      {8, "ENTRY", "?ASS:REFERENCE"},  {9, "ENTRY", "?ASS:BUYDATE"},
                  {10, "BUTTON", "?BuyDateButton"},  {11, "ENTRY", "?ASS:QTY"},       {12, "ENTRY", "?ASS:COST_PRICE"},
                  {13, "LIST", "?Loc:DeprDesc"},     {14, "BUTTON", "?BVDeprButton"}, {15, "ENTRY", "?ASS:TAX_COST"},
                  {16, "LIST", "?Loc:TaxDesc"},      {17, "BUTTON", "?TVDeprButton"}, {18, "ENTRY", "?ASS:INVSTRATE"},
                  {19, "ENTRY", "?ASS:LOCATION"},    {20, "ENTRY", "?ASS:SERNO"},     {21, "ENTRY", "?ASS:SUPPLIER"},
                  {22, "ENTRY", "?ASS:CAPAUTHNO"},   {23, "TAB", "?Tab6"},            {24, "ENTRY", "?ASS:INS_VAL"},
                  {25, "ENTRY", "?ASS:INSINDEX"},    {26, "ENTRY", "?ASS:REP_VAL"},   {27, "ENTRY", "?ASS:REPINDEX"},
                  {28, "TEXT", "?ASS:NOTES"},        {29, "BUTTON", "?OK"},           {30, "BUTTON", "?Cancel"}};
        f.onOpen = opened;
        f.recordState = recordState;
        f.onFieldAccepted = fieldAccepted;
        f.beforeOk = okPressed;
        f.onEvent = formEvent;
        return f;
    }();
    return d;
}

void UpdateAssetMaster()
{
    // The state lives until runForm returns. The scope makes formState() return it on this thread,
    // so another asset form on another thread keeps its own.
    AssetFormState mine;
    const PerThreadCurrent<AssetFormState>::Scope current(currentState, mine);
    ui::runForm(assetForm());
}

}  // namespace reg
