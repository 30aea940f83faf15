// The depreciation-method forms of the fixed-rate methods (the variable
// write-off forms are in variable_write_off.cpp).
#include "register/method_forms.h"

#include "data/file_use.h"
#include "model/asset_master.h"
#include "model/bind_fields.h"
#include "model/control.h"
#include "model/globals.h"
#include "model/record_buffer.h"
#include "platform/files/keyed_file.h"
#include "platform/windows/message_box.h"
#include "platform/windows/window.h"
#include "register/method_checks.h"
#include "ui/calendar.h"
#include "ui/form_frame.h"
#include "ui/frame_events.h"
#include "ui/unsaved_changes.h"
#include "ui/window_dressing.h"

#include <string>
#include <vector>

namespace reg {

using namespace platform;

namespace {

// One member of the family: which value it edits, its title and fields.
struct Member {
    // Passed to the window dressing as the procedure name; the value "StrLineDep" also names the
    // date button "?StartDateButton", and every other member gets "?Button3".
    const char* procedure;
    // Picks the tax-side field labels, adds the Init. Allow entry, and makes rateValue read
    // TAX_RATE instead of DEP_RATE.
    bool tax;
    const char* title;
    // rate adds a Depreciation Rate entry and life adds an ASS:NO_YEARS entry, both above the
    // start date; a member with neither opens focused on the start date or its button.
    bool rate = false, life = false;
    bool buttonFirst = false;    // the date button precedes the start date
};

// Builds one form from the member's flags and runs it on the AssetMaster buffer. GLO_Response is 1
// only after OK passes every check; any other way out restores the record as it was before the
// opening defaults.
void runMethodForm(const Member& m)
{
    model::GLO_Request = 0;
    model::GLO_Response = 0;
    // Stays 2 (cancelled) unless OK succeeds; once it is 1 the unsaved-changes prompt is skipped.
    int response = 2;
    KeyedFile& assets = model::AssetMaster();
    data::FileUse assetUse(assets);
    data::FileUse controlUse(model::Control());
    model::bindFileFields(assets);
    model::bindFileFields(model::Control());

    const MethodFields f = methodFields(m.tax);
    // Taken before applyOpeningDefaults, so a cancel also undoes the defaulted start date and
    // residual value.
    const std::string before = assets.record();
    applyOpeningDefaults(f);

    const std::string dateButton = std::string(m.procedure) == "StrLineDep" ? "?StartDateButton" : "?Button3";
    std::vector<ControlSpec> inside;
    std::vector<ui::TipEntry> tips = {{1, "SHEET", "?Sheet1"}, {2, "TAB", "?Tab1"}};
    int y = 20;
    // Each call adds one row: a prompt at x 10, an entry at x 104 bound to the buffer field of
    // that label, and the next tip number; y then moves down 16. Tips 1 and 2 are the sheet and
    // tab, so the first field is tip 3.
    auto field = [&](const char* prompt, const std::string& label, const char* picture) {
        inside.push_back(PROMPT(prompt).at(10, y, 90, 10));
        inside.push_back(ENTRY(picture).at(104, y, 70, 10).name("?" + label).use(ui::bufferField(assets, label)));
        tips.push_back({static_cast<int>(tips.size()) + 1, "ENTRY", "?" + label});
        y += 16;
    };
    // Places the calendar button at x 176 on the current row and leaves y where it is.
    auto button = [&] {
        inside.push_back(BUTTON("").icon(ui::CalendarButtonPicture).at(176, y, 12, 10).name(dateButton));
        tips.push_back({static_cast<int>(tips.size()) + 1, "BUTTON", dateButton});
    };
    if (m.rate) field("Depreciation Rate :", f.rate, "@n-7.2");
    if (m.life) field("Asset life in years :", "ASS:NO_YEARS", "@n3");
    // Both branches put the button on the start-date row. They differ only in whether the button
    // or the start-date entry comes first among the controls and tips.
    if (m.buttonFirst) button();
    else {
        // Remembers the start date's row so the button lands on it; the extra 16 then moves past
        // that row.
        const int at = y;
        field("Start Date :", f.start, "@D6");
        y = at;
        button();
        y += 16;
    }
    if (m.buttonFirst) field("Start Date :", f.start, "@D6");
    field("Prior Year Depreciation :", f.prior, "@n-15.2");
    if (m.tax) field("Init. Allow :", "ASS:INITRATE", "@n-7.2");
    field("Residual Value :", f.residual, "@n-15.2");
    tips.push_back({static_cast<int>(tips.size()) + 1, "BUTTON", "?OkButton"});
    tips.push_back({static_cast<int>(tips.size()) + 1, "BUTTON", "?CancelButton"});

    // Leaves 34 below the last row for OK and Cancel at H - 20. For straight line, rows at 20, 36,
    // 52 and 68 end y at 84, so H is 118 and the sheet is 92 high.
    const int H = y + 34;
    Window w(WINDOW(m.title).at(0, 0, 200, H).center().font("Arial", 8).controls({
        SHEET({TAB("Tab 1", inside).name("?Tab1")}).at(4, 4, 192, H - 26).name("?Sheet1"),
        BUTTON("&Ok").at(92, H - 20, 50, 14).name("?OkButton").isDefault(),
        BUTTON("&Cancel").at(146, H - 20, 50, 14).name("?CancelButton").isCancel(),
    }));
    w.OPEN();
    const ui::Dressing dressing{m.procedure, ui::WindowType::Other, tips};
    ui::dressWindow(w, dressing);
    const ui::ShownFields shown(w);
    // Asks about unsaved changes on closing only while response is not 1 and shown.changed() is
    // true.
    const ui::UnsavedChange unsaved(w, [&] { return response != 1 && shown.changed(); });
    // The tests below treat an id of 0 as an entry this member lacks.
    const int start = w.FEQ("?" + f.start);
    const int rate = w.FEQ("?" + f.rate), years = w.FEQ("?ASS:NO_YEARS"), initial = w.FEQ("?ASS:INITRATE");
    auto rateValue = [&f] { return f.tax ? Decimal(model::ASS().TAX_RATE()) : Decimal(model::ASS().DEP_RATE()); };
    while (w.ACCEPT()) {
        if (ui::frameEvent(w, dressing)) continue;
        if (ui::redisplayRejected(w)) continue;
        const int event = w.EVENT(), control = w.FIELD();
        // Focus opens on the date button for buttonFirst members; otherwise it goes to the first
        // entry present: rate, then life, then start date.
        if (event == Event::OpenWindow) {
            w.DISPLAY();
            if (m.buttonFirst) w.SELECT(w.FEQ(dateButton));
            else w.SELECT(w.FEQ("?" + (m.rate ? f.rate : m.life ? std::string("ASS:NO_YEARS") : f.start)));
        }
        // The start date is handled on every event of its entry, not only Accepted, so a 0 is
        // replaced with the purchase date before any other check runs.
        if (control == start && control) startDateEvent(w, f, event);
        if (event != Event::Accepted) continue;
        if (control == w.FEQ(dateButton)) {
            pickStartDate(w, f);
        } else if (years && control == years) {
            lifeRefused(w, years, model::ASS().NO_YEARS());
        } else if (rate && control == rate) {
            percentRefused(w, rate, rateValue(), "depreciation rate");
        } else if (initial && control == initial) {
            percentRefused(w, initial, model::ASS().INITRATE(), "initial allowance");
        } else if (control == w.FEQ("?" + f.prior)) {
            priorYearAccepted(w, f);
        } else if (control == w.FEQ("?OkButton")) {
            // OK takes no rate or life the engine cannot use, whether or not
            // their entries were visited (text an entry refused never gets
            // here: OK uses the window's values).
            if (rate && percentRefused(w, rate, rateValue(), "depreciation rate")) continue;
            if (years && lifeRefused(w, years, model::ASS().NO_YEARS())) continue;
            if (initial && percentRefused(w, initial, model::ASS().INITRATE(), "initial allowance")) continue;
            // Residual is checked last because its limit is cost less prior-year depreciation.
            if (residualRefused(w, f)) continue;
            response = 1;
            w.POST(Event::CloseWindow);
        } else if (control == w.FEQ("?CancelButton")) {
            w.POST(Event::CloseWindow);
        }
    }
    ui::undressWindow(w, dressing);
    w.CLOSE();
    // A cancelled form leaves the asset as it came.
    if (response != 1) assets.record() = before;
    model::GLO_Response = response;
}

// Fields in order are procedure, tax, title, rate, life and buttonFirst; SumOD sets only life, and
// TaxWObYrEnd sets only buttonFirst.
const Member StrLine{"StrLineDep", false, "Straight line - (Book Value)", true};
const Member RedBal{"RedBalDep", false, "Reducing balance - (Book Value)", true};
const Member SumOD{"SumODDep", false, "Sum of Digits - (Book Value)", false, true};
const Member ImmWO{"ImmWODep", false, "Immediate write - off - (Book Value)"};
const Member WObYrEnd{"WObYrEndDep", false, "Write - off by Year End - (Book Value)"};
const Member TaxStrLine{"TaxStrLineDep", true, "Straight line - (Tax Value)", true};
const Member TaxRedBal{"TaxRedBalDep", true, "Reducing Balance - (Tax Value)", true};
const Member TaxImmWO{"TaxImmWODep", true, "Immediate Write - off - (Tax Value)"};
const Member TaxWObYrEnd{"TaxWObYrEndDep", true, "Write - off by Year End - (Tax Value)", false, false, true};

}  // namespace

void StrLineDep() { runMethodForm(StrLine); }
void RedBalDep() { runMethodForm(RedBal); }
void SumODDep() { runMethodForm(SumOD); }
void ImmWODep() { runMethodForm(ImmWO); }
void WObYrEndDep() { runMethodForm(WObYrEnd); }
void TaxStrLineDep() { runMethodForm(TaxStrLine); }
void TaxRedBalDep() { runMethodForm(TaxRedBal); }
void TaxImmWODep() { runMethodForm(TaxImmWO); }
void TaxWObYrEndDep() { runMethodForm(TaxWObYrEnd); }

}  // namespace reg
