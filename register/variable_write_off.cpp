// The variable write-off forms: an asset's yearly rates of the book or the
// tax value, and the asset fields of that method.
#include "register/method_forms.h"

#include "data/referential_integrity.h"
#include "model/asset_master.h"
#include "model/globals.h"
#include "model/record_buffer.h"
#include "model/write_offs.h"
#include "platform/files/keyed_file.h"
#include "platform/values/decimal.h"
#include "platform/windows/control_list.h"
#include "platform/windows/list_cell_editor.h"
#include "platform/windows/message_box.h"
#include "platform/windows/window.h"
#include "register/method_checks.h"
#include "ui/calendar.h"
#include "ui/form_frame.h"
#include "ui/frame_events.h"
#include "ui/secured_windows.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace reg {

using namespace platform;

namespace {

// Limits both the number of life years accepted and the rows the rate list is sized for.
constexpr int MaxYears = 20;
// The in-place editor works on column 2, the rate. Column 1 holds the year.
constexpr int RateColumn = 2;

// Describes one of the two forms. Book and Tax differ in flag, file, record prefix, titles and
// referential-integrity hooks.
struct Member {
    bool tax;
    const char* procedure;
    const char* title;
    const char* prefix;            // "VAR"
    const char* yearsMessage;
    KeyedFile& (*file)();
    void (*saveLinks)();
    int (*update)(std::uint8_t);
};

const Member Book{false, "VarWODep", "Variable Write-off - (Book Value)", "VAR",
                  "Number of years must be|between 2 and 20.", &model::Variation, &data::RISaveLinksVariation,
                  &data::RIUpdateVariation};
const Member Tax{true, "TaxVarWODep", "Variable Write - off - (Tax Value)", "TXV",
                 "Number of years must be |between 2 and 20.", &model::TaxVariation, &data::RISaveLinksTaxVariation,
                 &data::RIUpdateTaxVariation};

// One open form: its schedule list, the total and the list's in-place
// editor of the rates.
class Schedule {
public:
    // The method fields (start date, prior year, residual) are chosen by the tax flag.
    explicit Schedule(const Member& m) : m_(m), fields_(methodFields(m.tax)) {}
    void run();

private:
    // For example, label("YEARS") gives "TXV:YEARS" on the tax form.
    std::string label(const char* field) const { return std::string(m_.prefix) + ":" + field; }
    long long years() const;
    Decimal storedRate(int year) const;
    void setStoredRate(int year, const Decimal& rate);
    void fromRecord();
    void toRecord();
    void showTotal(ui::FormFrame& f);
    bool yearsAccepted(ui::FormFrame& f);
    bool okChecks(ui::FormFrame& f);
    void onEvent(ui::FormFrame& f, int event, int field);
    ui::FormDeclaration declaration();

    const Member& m_;
    const MethodFields fields_;
    std::vector<Decimal> rates_;     // the list: life years 1 to n
    Decimal total_;
    Decimal editRate_;
    std::optional<ListCellEditor> rateEditor_;
    std::string assetBefore_;
};

// The count is read straight from the YEARS byte of the record buffer, as 0 to 255.
long long Schedule::years() const
{
    KeyedFile& file = m_.file();
    return static_cast<unsigned char>(file.record()[ui::fieldOf(file, label("YEARS")).offset]);
}

Decimal Schedule::storedRate(int year) const
{
    return m_.tax ? Decimal(model::TXV().RATE(year)) : Decimal(model::VAR().RATE(year));
}

void Schedule::setStoredRate(int year, const Decimal& rate)
{
    if (m_.tax) model::TXV().RATE(year) = rate;
    else model::VAR().RATE(year) = rate;
}

void Schedule::fromRecord()
{
    rates_.clear();
    const long long n = years();
    // One row per life year, up to 20. For example, a stored count of 25 still gives 20 rows.
    for (int year = 1; year <= n && year <= MaxYears; ++year) rates_.push_back(storedRate(year));
}

void Schedule::toRecord()
{
    // Writes back only years that are both in the list and within the stored count. The list is
    // then emptied.
    for (int year = 1; year <= static_cast<int>(rates_.size()) && year <= years(); ++year)
        setStoredRate(year, rates_[static_cast<std::size_t>(year - 1)]);
    rates_.clear();
}

void Schedule::showTotal(ui::FormFrame& f)
{
    // The total is rebuilt from the list on each call; for example, 40, 30 and 30 give 100.
    total_ = Decimal(0);
    for (const Decimal& r : rates_) total_ += r;
    Window& w = f.window();
    w.DISPLAY(w.FEQ("?List1"));
    w.DISPLAY(w.FEQ("?TotalRate"));
}

// Number of years accepted: false when it stopped the form's work.
bool Schedule::yearsAccepted(ui::FormFrame& f)
{
    Window& w = f.window();
    const int entry = f.control(0);
    const long long n = years();
    // A count of 0 only takes focus back, with no message.
    if (n == 0) {
        w.SELECT(entry);
        return false;
    }
    if (n < 2 || n > MaxYears) {
        BEEP();
        MESSAGE(m_.yearsMessage);
        w.SELECT(entry);
        return false;
    }
    // During OK's pass over all fields, this is where the rates reach the record before it is
    // saved.
    if (w.acceptAll()) {
        // OK's pass: the rates typed go into the record and it is saved.
        toRecord();
        w.SELECT(entry);
        w.POST(Event::Completed);
        return true;
    }
    // Otherwise the list is reloaded from the record for the new count, which replaces any rates
    // typed before.
    fromRecord();
    showTotal(f);
    return true;
}

bool Schedule::okChecks(ui::FormFrame& f)
{
    Window& w = f.window();
    // A rate still being edited is stored first, so it counts in the total.
    rateEditor_->finish();
    // Only the tax form refuses a count of 0 here.
    if (m_.tax && years() == 0) {
        w.SELECT(f.control(0));
        return false;
    }
    showTotal(f);
    // The rates must add up to exactly 100.
    if (total_ != Decimal(100)) {
        BEEP();
        MESSAGE("Total rate must equal 100%.");
        w.SELECT(w.FEQ("?List1"));
        return false;
    }
    return true;
}

void Schedule::onEvent(ui::FormFrame& f, int event, int field)
{
    Window& w = f.window();
    // The rate editor gets each event first, and takes over the ones it uses.
    if (rateEditor_->take()) return;
    // The start-date entry passes every event to startDateEvent. An accepted date that gives 0
    // returns focus to the entry.
    if (field && field == w.FEQ("?" + fields_.start)) {
        if (w.acceptAll()) return;
        const long long start = startDateEvent(w, fields_, event);
        if (event == Event::Accepted && start == 0) w.SELECT(field);
        return;
    }
    // The other handlers run only on Accepted, and never during OK's pass over all fields.
    if (event != Event::Accepted || w.acceptAll()) return;
    if (field == w.FEQ("?Button3")) pickStartDate(w, fields_);
    else if (field == w.FEQ("?" + fields_.prior)) priorYearAccepted(w, fields_);
    else if (field == w.FEQ("?" + fields_.residual)) residualRefused(w, fields_);
}

ui::FormDeclaration Schedule::declaration()
{
    ui::FormDeclaration d;
    d.procedureName = m_.procedure;
    d.windowTitle = m_.title;
    d.insertTitle = d.changeTitle = m_.title;
    d.width = 300;
    d.height = 262;
    d.promptWidth = 96;
    d.secured = ui::securedAs(d.procedureName);
    d.primary = m_.file;
    d.otherFiles = {&model::AssetMaster, &model::Control};
    d.saveLinks = m_.saveLinks;
    d.update = m_.update;
    // Builds an entry for an AssetMaster field, 70 wide.
    const auto asset = [](const char* prompt, const std::string& field, const char* picture) {
        ui::FormField f{prompt, field, picture};
        f.file = &model::AssetMaster;
        f.entryWidth = 70;
        return f;
    };
    ui::FormField lifeYears{"Asset life in years :", label("YEARS"), "@n3"};
    lifeYears.tab = "Tab 1";
    lifeYears.entryWidth = 30;
    d.fields = {lifeYears, asset("Start Date :", fields_.start, "@D6"),
                asset("Prior Year Depreciation :", fields_.prior, "@n-15.2")};
    // Only the tax form has the Initial Allowance entry and its tip 6.
    if (m_.tax) d.fields.push_back(asset("Initial Allowance :", "ASS:INITRATE", "@n-7.2"));
    d.fields.push_back(asset("Residual Value :", fields_.residual, "@n-15.2"));
    const std::string key = label("ASSET_KEY");
    d.uniqueKeys = {{key, key}};
    d.tips = {{1, "SHEET", "?CurrentTab"}, {2, "TAB", "?Tab1"}, {3, "ENTRY", "?" + label("YEARS")},
              {4, "ENTRY", "?" + fields_.start}, {5, "ENTRY", "?" + fields_.prior}};
    if (m_.tax) d.tips.push_back({6, "ENTRY", "?ASS:INITRATE"});
    // Each tip takes the next number, so the tax form's extra tip moves the ones after it up by
    // one.
    const auto tip = [&d](const char* type, const std::string& name) {
        d.tips.push_back({static_cast<int>(d.tips.size()) + 1, type, name});
    };
    tip("ENTRY", "?" + fields_.residual);
    tip("BUTTON", "?Button3");
    tip("LIST", "?List1");
    tip("BUTTON", "?OK");
    tip("BUTTON", "?Cancel");
    d.controls = [this] {
        // The list reads rates_ live. Column 1 shows the row number as the year, and the other
        // column shows the rate with two decimals.
        auto rows = std::make_shared<FunctionListSource>(
            [this] { return static_cast<int>(rates_.size()); },
            [this](int row, int field) {
                return field == 1 ? std::to_string(row) : rates_[static_cast<std::size_t>(row - 1)].toFixed(2);
            });
        return std::vector<ControlSpec>{
            BUTTON("").icon(ui::CalendarButtonPicture).at(12 + 96 + 72, 38, 12, 10).name("?Button3"),
            LIST().at(210, 22, 80, (MaxYears + 1) * ListRowHeight).name("?List1")
                .format("24R(2)~Year~@n3@40R(2)~Rate~@n-7.2@").from(rows),
            ENTRY("@n-7.2").at(234, 32, 40, 10).name("?RateEdit").use(USE(editRate_)).inPlace().hide(),
            PROMPT("Total Rate :").at(10, 112, 96, 10),
            STRING("@n-9.2").at(108, 112, 40, 10).name("?TotalRate").use(USE(total_)),
        };
    };
    d.onOpen = [this](ui::FormFrame& f) {
        // A copy of the asset record made before editing, used by run to restore it.
        assetBefore_ = model::AssetMaster().record();
        // Request 1 (insert) fills the method fields with their opening defaults.
        if (f.request() == 1) applyOpeningDefaults(fields_);
    };
    d.afterWindowOpened = [this](ui::FormFrame& f) {
        Window& w = f.window();
        const int list = w.FEQ("?List1");
        w.setProp(list, Prop::Column, 1);
        // The total follows every rate, however its edit ends.
        rateEditor_.emplace(
            w, list, w.FEQ("?RateEdit"), RateColumn,
            [this](int row) { editRate_ = rates_[static_cast<std::size_t>(row - 1)]; },
            [this, &f](int row) {
                rates_[static_cast<std::size_t>(row - 1)] = editRate_;
                showTotal(f);
            });
    };
    // The list of rates is the stored schedule's, at opening and after a
    // re-read of the schedule.
    d.recordState = [this](ui::FormFrame& f, bool reread) {
        // On change (2) the list is loaded when the schedule was read again or already has years.
        // On insert the list starts empty.
        if (f.request() == 2 && (reread || years() > 0)) {
            fromRecord();
            showTotal(f);
        }
        return true;
    };
    d.onFieldAccepted = [this](ui::FormFrame& f, int index) {
        // Field 0 is the life-years entry.
        if (index == 0) yearsAccepted(f);
    };
    d.beforeOk = [this](ui::FormFrame& f) { return okChecks(f); };
    d.onEvent = [this](ui::FormFrame& f, int event, int field) { onEvent(f, event, field); };
    return d;
}

void Schedule::run()
{
    const ui::FormDeclaration d = declaration();
    ui::runForm(d);
    // A form closed without saving leaves the asset as it came.
    if (model::GLO_Response != 1 && !assetBefore_.empty()) model::AssetMaster().record() = assetBefore_;
}

}  // namespace

// Both entry points run the same form; Book works on the Variation file and Tax on TaxVariation.
void VarWODep() { Schedule(Book).run(); }
void TaxVarWODep() { Schedule(Tax).run(); }

}  // namespace reg
