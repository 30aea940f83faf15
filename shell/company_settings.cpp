/*
 * Edits the register's single Control record in a two-tab window. It reads the first record, or
 * starts a cleared one with defaults, and copies it into a Settings object bound to the controls;
 * on OK it writes the object back and adds or updates the record. GLO:Request picks the mode and
 * is reset to 0, and GLO:Response ends as 1 after a save and 2 otherwise. Changes to an existing
 * record's year end or depreciation indicators are confirmed as they are made, and after a save
 * the stored values set the financial-year globals and decide the recalculations.
 */
#include "shell/company_settings.h"

#include "data/file_use.h"
#include "data/referential_integrity.h"
#include "data/warnings.h"
#include "engine/calc_dep.h"
#include "model/globals.h"
#include "model/record_buffer.h"
#include "model/register_settings.h"
#include "platform/values/dates.h"
#include "platform/values/decimal.h"
#include "platform/values/errors.h"
#include "platform/values/text.h"
#include "platform/windows/message_box.h"
#include "platform/windows/window.h"
#include "ui/secured_windows.h"
#include "ui/calendar.h"
#include "ui/frame_events.h"
#include "ui/recalculation_progress.h"
#include "ui/unsaved_changes.h"

namespace shell {

using namespace platform;

namespace {

// The settings as the window edits them.
struct Settings {
    // Bound to the window's controls: read copies the Control buffer in, clipped, and write puts
    // every field back into that buffer before it is added or updated.
    std::string name, deprInd, taxInd, salInd, refName;
    DayNumber yearEnd = 0;
    Decimal versNo, rvalBook, rvalTax, taxRate;

    void read()
    {
        auto cnt = model::CNT();
        name = CLIP(std::string(cnt.COY_NAME()));
        deprInd = CLIP(std::string(cnt.DEPR_IND()));
        taxInd = CLIP(std::string(cnt.TAX_IND()));
        salInd = CLIP(std::string(cnt.SAL_IND()));
        refName = CLIP(std::string(cnt.REF_NAME()));
        yearEnd = static_cast<DayNumber>(cnt.YEAR_END().toInteger());
        versNo = cnt.VERS_NO();
        rvalBook = cnt.RVAL_BDP();
        rvalTax = cnt.RVAL_TDP();
        taxRate = cnt.TAX_RATE();
    }
    void write() const
    {
        auto cnt = model::CNT();
        cnt.COY_NAME() = name;
        cnt.DEPR_IND() = deprInd;
        cnt.TAX_IND() = taxInd;
        cnt.SAL_IND() = salInd;
        cnt.REF_NAME() = refName;
        cnt.YEAR_END() = yearEnd;
        cnt.VERS_NO() = versNo;
        cnt.RVAL_BDP() = rvalBook;
        cnt.RVAL_TDP() = rvalTax;
        cnt.TAX_RATE() = taxRate;
    }
};

}  // namespace

void SetupCompanyInfo()
{
    // The request is taken and cleared at once, so the next caller starts from 0. Request 1 forces
    // the new-record defaults onto an existing record, 3 is refused with warning 21, and
    // CompanySettings passes 2.
    const int request = model::GLO_Request;
    model::GLO_Request = 0;
    model::GLO_Response = 0;
    int response = 2;
    const ui::Secured secured = ui::securedAs("SetupCompanyInfo");
    long rights = ui::allowed(secured);
    // Bit 1 of the rights opens the window; bit 2, checked again below, enables OK and allows
    // saving.
    if (!(rights & 1)) {
        ui::accessMessage("AccessRestricted");
        model::GLO_Response = 2;
        return;
    }
    if (request == 3) {
        data::ShowWarningNoText(21);
        model::GLO_Response = 2;
        return;
    }
    KeyedFile& file = model::Control();
    data::FileUse use(file);
    auto cnt = model::CNT();
    file.SET();
    file.NEXT();
    // Only the first record is used. An empty file leaves hadRecord false, and the read's error is
    // cleared so it does not reach later checks.
    const bool hadRecord = ERRORCODE() == 0;
    clearError();
    DayNumber openYearEnd = 0;
    std::string openDepr, openTax;
    if (!hadRecord) {
        file.CLEAR();
        cnt.YEAR_END() = model::Cur_Date;
        cnt.REF_NAME() = "REFERENCE";
        cnt.PRINTER() = "EPSON FX";
        cnt.SAL_IND() = "B";
    } else {
        // An existing record is read again at its position after WATCH. Its year end and
        // indicators are kept as the values that later changes are compared with.
        file.WATCH();
        file.GET(file.POSITION());
        openYearEnd = static_cast<DayNumber>(cnt.YEAR_END().toInteger());
        openDepr = CLIP(std::string(cnt.DEPR_IND()));
        openTax = CLIP(std::string(cnt.TAX_IND()));
    }
    data::RISaveLinksControl();
    // Request 1 or a new record also resets both indicators to N, the version to 3 and disposals
    // to beginning of period, so the window opens on these values even over an existing record.
    if (request == 1 || !hadRecord) {
        cnt.DEPR_IND() = "N";
        cnt.TAX_IND() = "N";
        cnt.VERS_NO() = Decimal(3);
        cnt.SAL_IND() = "B";
    }
    // The buffer's image as opened, defaults included. After write, an image that still matches
    // means there is nothing to update.
    std::string copy = file.record();
    Settings s;
    s.read();
    // The year end the user last confirmed, starting at the stored one; a new date is asked about
    // only when it differs from this.
    DayNumber acceptedYearEnd = openYearEnd;

    Window w(WINDOW("Update the Company Settings").at(0, 0, 260, 170).center().controls({
        SHEET({
            TAB("Company Information", {
                PROMPT("Company Name :").at(8, 24, 80, 10),
                ENTRY("@s35").at(100, 23, 150, 12).name("?CNT:COY_NAME").use(USE(s.name)),
                PROMPT("Next Year End :").at(8, 42, 80, 10),
                ENTRY("@d6").at(100, 41, 60, 12).name("?CNT:YEAR_END").use(USE(s.yearEnd)),
                BUTTON("...").at(164, 41, 14, 12).name("?Calendar"),
                PROMPT("TARVEL Version :").at(8, 60, 80, 10),
                STRING("@n-7.2").at(100, 60, 40, 10).name("?CNT:VERS_NO").use(USE(s.versNo)),
            }).name("?Tab1"),
            TAB("Company Settings", {
                PROMPT("Depreciate for full year in first Year :").at(8, 24, 150, 10),
                OPTION("", {RADIO("Yes").at(170, 23, 30, 10).value("Y").name("?DeprYes"),
                            RADIO("No").at(205, 23, 30, 10).value("N").name("?DeprNo")})
                    .at(166, 20, 80, 16).name("?CNT:DEPR_IND").use(USE(s.deprInd)),
                PROMPT("Tax depreciate for full year in first Year :").at(8, 40, 150, 10),
                OPTION("", {RADIO("Yes").at(170, 39, 30, 10).value("Y").name("?TaxYes"),
                            RADIO("No").at(205, 39, 30, 10).value("N").name("?TaxNo")})
                    .at(166, 36, 80, 16).name("?CNT:TAX_IND").use(USE(s.taxInd)),
                PROMPT("Default Residual Value (Book) :").at(8, 56, 150, 10),
                ENTRY("@n-15.2").at(166, 55, 70, 12).name("?CNT:RVAL_BDP").use(USE(s.rvalBook)),
                PROMPT("Default Residual Value (Tax) :").at(8, 72, 150, 10),
                ENTRY("@n-15.2").at(166, 71, 70, 12).name("?CNT:RVAL_TDP").use(USE(s.rvalTax)),
                PROMPT("Apply Disposals to :").at(8, 88, 90, 10),
                OPTION("", {RADIO("Beginning").at(100, 87, 50, 10).value("B").name("?SalBegin"),
                            RADIO("End").at(152, 87, 30, 10).value("E").name("?SalEnd")})
                    .at(96, 84, 90, 16).name("?CNT:SAL_IND").use(USE(s.salInd)),
                STRING("of period.").at(186, 88, 40, 10),
                PROMPT("Description of reference field :").at(8, 104, 150, 10),
                ENTRY("@s9").at(166, 103, 50, 12).name("?CNT:REF_NAME").use(USE(s.refName)),
                PROMPT("Tax Rate :").at(8, 120, 150, 10),
                ENTRY("@n7.2b").at(166, 119, 40, 12).name("?CNT:TAX_RATE").use(USE(s.taxRate)),
            }).name("?Tab2"),
        }).at(4, 4, 252, 140).name("?CurrentTab"),
        BUTTON("&Ok").at(150, 150, 44, 14).name("?OK").isDefault(),
        BUTTON("&Cancel").at(200, 150, 44, 14).name("?Cancel").isCancel(),
    }));
    const ui::Dressing dressing{"SetupCompanyInfo", ui::WindowType::Form, {}};
    w.OPEN();
    w.setProp(0, Prop::Text, request == 1 || !hadRecord ? "Company Settings Will Be Added"
                                                        : "Company Settings Will Be Changed");
    w.ALERT(Key::CtrlF8);
    ui::dressWindow(w, dressing);
    const int nameField = w.FEQ("?CNT:COY_NAME"), yearEndField = w.FEQ("?CNT:YEAR_END"),
              calendar = w.FEQ("?Calendar"), deprField = w.FEQ("?CNT:DEPR_IND"), taxField = w.FEQ("?CNT:TAX_IND"),
              taxRateField = w.FEQ("?CNT:TAX_RATE"), ok = w.FEQ("?OK"), cancel = w.FEQ("?Cancel");
    // Rereads the rights each time the window gains focus, so OK follows any change of access
    // while the window is open.
    const auto enableOk = [&] {
        rights = ui::allowed(secured);
        rights & 2 ? w.ENABLE(ok) : w.DISABLE(ok);
    };
    enableOk();
    w.DISPLAY();
    w.SELECT(nameField);
    ui::ShownFields shown(w);
    // Asks about unsaved edits on closing only while no save has succeeded and a shown field
    // differs from what was settled.
    const ui::UnsavedChange unsaved(w, [&] { return response != 1 && shown.changed(); });

    // A changed year end (only once the register has settings) is asked about.
    const auto yearEndChanged = [&] {
        // A new record's year end is never asked about. Yes makes the new date the accepted one,
        // so entering it again does not ask again; No restores the last accepted date and returns
        // the cursor to the field.
        if (!hadRecord || s.yearEnd == acceptedYearEnd) return;
        BEEP();
        if (MESSAGE("Changing the year end date could|corrupt data files.|Are you sure you want to do this?",
                    "WARNING", Icon::Exclamation, Button::Yes + Button::No, Button::No) == Button::Yes) {
            acceptedYearEnd = s.yearEnd;
        } else {
            s.yearEnd = acceptedYearEnd;
            w.DISPLAY(yearEndField);
            w.SELECT(yearEndField);
        }
    };
    const auto indicatorChanged = [&](std::string& value, const std::string& opening, int field) {
        // Unlike the year end, an indicator is compared with its value at opening, so every change
        // away from that value asks again; any answer but OK restores the opening value.
        if (!hadRecord || value == opening) return;
        BEEP();
        if (MESSAGE("Changing the indicators could corrupt|the data files.|Are you sure you want to do this?",
                    "WARNING", Icon::Exclamation, Button::OK + Button::Cancel, Button::Cancel) != Button::OK) {
            value = opening;
            w.SELECT(field);
            w.DISPLAY();
        }
    };

    // Saves what the window holds once every field has been accepted.
    const auto complete = [&] {
        // Writes the Settings object into the record buffer; everything below works on that
        // buffer.
        s.write();
        if (!hadRecord) {
            file.ADD();
            if (ERRORCODE() != 0) {
                data::ShowWarningNoText(14);
                w.SELECT(nameField);
                return;
            }
            response = 1;
            w.POST(Event::CloseWindow);
            return;
        }
        if (file.record() == copy) {
            response = 1;
            w.POST(Event::CloseWindow);
            return;
        }
        // While RIUpdateControl answers 1, warning 16 offers a retry: Yes tries again, No closes
        // without saving, and any other answer returns to the name field.
        int result = data::RIUpdateControl(0);
        while (result == 1) {
            const int answer = data::ShowWarningNoText(16);
            if (answer == Button::Yes) {
                result = data::RIUpdateControl(0);
                continue;
            }
            if (answer == Button::No) w.POST(Event::CloseWindow);
            else w.SELECT(nameField);
            break;
        }
        if (result == 0) {
            response = 1;
            w.POST(Event::CloseWindow);
        } else if (result == 2) {
            s.read();
            copy = file.record();
            w.DISPLAY();
            shown.settle();
            w.SELECT(nameField);
        }
    };

    while (w.ACCEPT()) {
        if (w.EVENT() == Event::GainFocus) enableOk();
        if (ui::frameEvent(w, dressing, secured) || ui::redisplayRejected(w)) continue;
        if (w.EVENT() == Event::Completed) {
            complete();
            continue;
        }
        if (w.EVENT() != Event::Accepted) continue;
        const int field = w.FIELD();
        if (field == yearEndField && w.acceptAll()) {
            // The pass asks nothing here and completes at once.
            w.SELECT(yearEndField);
            w.POST(Event::Completed);
        } else if (field == yearEndField) {
            yearEndChanged();
        } else if (field == calendar) {
            // The calendar's chosen date is shown and then asked about like a typed one.
            s.yearEnd = ui::SelectDate(s.yearEnd);
            w.DISPLAY(yearEndField);
            yearEndChanged();
        } else if (field == deprField) {
            indicatorChanged(s.deprInd, openDepr, deprField);
        } else if (field == taxField) {
            indicatorChanged(s.taxInd, openTax, taxField);
        } else if (field == cancel) {
            w.POST(Event::CloseWindow);
        } else if (field == ok) {
            // UPDATE copies the controls into the bound variables first, so the zero tax-rate
            // check sees what is on screen; a zero rate moves the cursor to that field and saves
            // nothing.
            w.UPDATE();
            if (s.taxRate == Decimal(0)) {
                w.SELECT(taxRateField);
                continue;
            }
            // Without the save right, OK does nothing, even if it was enabled before the rights
            // changed.
            if (!(rights & 2)) continue;
            w.SELECT();   // every field accepted, then Completed
        }
    }
    ui::undressWindow(w, dressing);
    w.CLOSE();

    // What is stored now decides the financial year and the recalculations.
    if (response == 1) {
        // The record is read again from the file, so the stored year end, not the window's copy,
        // sets the financial-year globals.
        file.SET();
        file.NEXT();
        if (ERRORCODE() == 0) {
            const DayNumber stored = static_cast<DayNumber>(cnt.YEAR_END().toInteger());
            engine::setFinancialYearGlobals(stored);
            // A new record recalculates both book and tax depreciation. An existing one
            // recalculates book depreciation when its year end or book indicator changed, and tax
            // depreciation when its year end or tax indicator changed; e.g. an unchanged year end
            // with DEPR_IND moved from N to Y recalculates book depreciation only.
            const bool yearEndMoved = !hadRecord || stored != openYearEnd;
            if (yearEndMoved || CLIP(std::string(cnt.DEPR_IND())) != openDepr) ui::RecalcBookDep();
            if (yearEndMoved || CLIP(std::string(cnt.TAX_IND())) != openTax) ui::RecalcTaxDep();
        }
        clearError();
    }
    model::GLO_Response = response;
}

void CompanySettings()
{
    model::GLO_Request = 2;
    SetupCompanyInfo();
}

}  // namespace shell
