// The option windows of the movement reports and of the labels: the
// purchases' dates, the disposals' periods or dates, the transfers'
// periods, the labels' dates; each on the option window of
// report_options.h.
#include "data/file_use.h"
#include "model/code_tables.h"
#include "model/control.h"
#include "model/globals.h"
#include "model/movements.h"
#include "model/record_buffer.h"
#include "platform/files/keyed_file.h"
#include "platform/values/errors.h"
#include "platform/windows/message_box.h"
#include "platform/windows/window.h"
#include "reports/labels.h"
#include "reports/report_options.h"
#include "reports/report_request.h"
#include "ui/calendar.h"

namespace reports {

using namespace platform;

namespace {

// A date entry with its calendar button.
void dateEntry(std::vector<ControlSpec>& c, std::int32_t& date, const char* entry, const char* button, int x, int y)
{
    // The entry is bound to the caller's variable through USE, so an accepted entry writes the
    // date straight into it; the button starts at x + 52, two units past the 50-wide entry, so the
    // pair spans 66 units.
    c.push_back(ENTRY("@d6").at(x, y, 50, 12).use(USE(date)).name(entry).tip("Enter dd/mm/yyyy").msg("Enter dd/mm/yyyy"));
    c.push_back(BUTTON("...").at(x + 52, y, 14, 12).name(button));
}

// A calendar button pressed: the date picked goes into the global.
bool calendar(Window& w, int field, const char* button, std::int32_t& date)
{
    // Returns false for any other field, which lets a handler try one button and then the next, as
    // the purchases and labels windows do.
    if (field != w.FEQ(button)) return false;
    // The picker opens on the current value; DISPLAY then redraws the bound entry with the picked
    // date.
    date = ui::SelectDate(date);
    w.DISPLAY();
    return true;
}

// The first and last date entries on one line after a prompt.
void dateRange(std::vector<ControlSpec>& c, const char* prompt, int promptWidth)
{
    // Worked layout: with the purchases' prompt width of 66, x is 76, "To" sits at 146 and the
    // last date's entry at 158; with the labels' 130, x is 140, "To" at 210 and the entry at 222.
    // The prompt's y of 6 is 2 below the entries' 4.
    const int x = 10 + promptWidth;
    c.push_back(STRING(prompt).at(8, 6, promptWidth, 10));
    // DATE_BEG pairs with ?Button5 and DATE_END with ?Button4; the handlers look the buttons up by
    // these names.
    dateEntry(c, DATE_BEG, "?DATE_BEG", "?Button5", x, 4);
    c.push_back(STRING("To").at(x + 70, 6, 10, 10));
    dateEntry(c, DATE_END, "?DATE_END", "?Button4", x + 82, 4);
}

// A movement window: no period of the option family's own.
OptionWindow movementWindow(const char* procedure, const char* title, int defaultsRecord, void (*form)())
{
    // Only these fields are set; each caller then adds its own controls and handlers before
    // calling runOptionWindow.
    OptionWindow o;
    o.procedure = procedure;
    o.title = title;
    o.defaultsRecord = defaultsRecord;
    o.defaultsForm = form;
    o.period = PeriodEntry::None;
    o.setsPeriod = false;
    return o;
}

DayNumber financialYearEnd()
{
    // DATE takes month, day and year: the year end's month and day in the year after the previous
    // year end's year, so a previous year end in year Y gives an end in Y + 1.
    return DATE(model::GLO_YearEndMonth, model::GLO_YearEndDay, model::GLO_PrevYearEndYear + 1);
}

// The period row of the disposals and transfers windows.
struct PeriodRow {
    // The texts are bound to the month labels through USE, so a PeriodRow has to outlive the
    // window that shows it.
    std::string firstName, lastName;
};

void periodRow(std::vector<ControlSpec>& c, PeriodRow& row, int y)
{
    // Every control is named so the sales window can hide and show the whole row by name; the
    // labels stand 2 below the entries at y.
    c.push_back(STRING("Report from period").at(8, y + 2, 62, 10).name("?PeriodPrompt"));
    c.push_back(ENTRY("@n3").at(72, y, 20, 12).use(USE(PER_BEG)).name("?PER_BEG"));
    c.push_back(STRING("@s9").at(95, y + 2, 36, 10).use(USE(row.firstName)).name("?FirstMonth"));
    c.push_back(STRING("To").at(133, y + 2, 10, 10).name("?PeriodTo"));
    c.push_back(ENTRY("@n3").at(145, y, 20, 12).use(USE(PER_END)).name("?PER_END"));
    c.push_back(STRING("@s9").at(168, y + 2, 36, 10).use(USE(row.lastName)).name("?LastMonth"));
}

// The two checks that choose the book (BVal) and the tax or second (TVal) report.
void valueChecks(std::vector<ControlSpec>& c, const char* book, const char* tax, int x, int y)
{
    // Checked stores 1 and unchecked 0 in the bound global.
    c.push_back(CHECK(book).at(x, y, 56, 10).use(USE(BVal)).values("1", "0").name("?BVal"));
    c.push_back(CHECK(tax).at(x + 58, y, 60, 10).use(USE(TVal)).values("1", "0").name("?TVal"));
}

// The period entries accepted: the first up to 12 (0 allowed), the last up
// to 12 and not below the first.
void periodEvents(Window& w, OptionState& s, PeriodRow& row, int event, int field)
{
    // UPDATE comes before each check so the global holds the typed value when acceptPeriodEntry
    // tests it; the last period's lower bound is PER_BEG as it stands at that moment.
    if (event != Event::Accepted) return;
    if (field == w.FEQ("?PER_BEG")) {
        w.UPDATE(field);
        acceptPeriodEntry(w, field, PER_BEG, 0, s.yearEnd, row.firstName);
    } else if (field == w.FEQ("?PER_END")) {
        w.UPDATE(field);
        acceptPeriodEntry(w, field, PER_END, PER_BEG, s.yearEnd, row.lastName);
    }
}

}  // namespace

namespace {

// The purchases window leaves "Report in" open: Detail lets sub-asset
// totals be chosen, Summary clears them.
void enableReportIn(Window& w)
{
    // Applied on open and again whenever ?Button3 is accepted: the sort sequence and the notes
    // radios are enabled, the three sort fields and the sub-asset check disabled.
    w.ENABLE(w.FEQ("?SortSequence"));
    for (const char* sort : {"?Loc:Sort1", "?Loc:Sort2", "?Loc:Sort3", "?Loc:SUB_ASS"}) w.DISABLE(w.FEQ(sort));
    w.ENABLE(w.FEQ("?Loc:Notes"));
    for (const char* radio : {"?Loc:Notes:Radio1", "?Loc:Notes:Radio2"}) w.ENABLE(w.FEQ(radio));
}

}  // namespace

void ReportOptions4()
{
    // Defaults record 4, with UpdateDefaults2 as its form.
    OptionWindow o = movementWindow("ReportOptions4", "Report Options 4", 4, UpdateDefaults2);
    o.extraControls = [](OptionState&) {
        std::vector<ControlSpec> c;
        dateRange(c, "Produce Report for", 66);
        // The second row stands low enough for the orientation's title above
        // its radios, and its radios inside the orientation's box.
        c.push_back(STRING("Print:").at(8, 27, 30, 10));
        valueChecks(c, "Book Values", "Tax Values", 40, 27);
        // The Orientation global gets 0 for portrait and 1 for landscape; the box runs from y 16
        // to 40, so both radios at y 27 fall inside it.
        c.push_back(OPTION("Orientation", {RADIO("Portrait").at(184, 27, 50, 10).name("?Orientation:Radio1").value("0"),
                                           RADIO("Landscape").at(240, 27, 56, 10).name("?Orientation:Radio2").value("1")})
                        .at(180, 16, 130, 24).use(USE(Orientation)).name("?Orientation"));
        return c;
    };
    o.extraHeight = 38;
    o.onOpen = [](Window& w, OptionState&) {
        // Each opening resets the range to the whole current year, from the year start to the year
        // end, rather than keeping the dates last used.
        DATE_BEG = model::GLO_YearStart;
        DATE_END = financialYearEnd();
        enableReportIn(w);
        w.DISPLAY();
        w.SELECT(w.FEQ("?DATE_BEG"));
    };
    o.onEvent = [](Window& w, OptionState& s, int event, int field) {
        if (event != Event::Accepted) return;
        if (field == w.FEQ("?Loc:Notes")) {
            w.UPDATE(field);
            const int check = w.FEQ("?Loc:SUB_ASS");
            if (s.notes == 1) {
                w.ENABLE(check);
            } else {
                // The sub-asset choice is zeroed before the check is disabled, and DISPLAY redraws
                // the check so the cleared value shows.
                s.subAssets = 0;
                w.DISABLE(check);
                w.DISPLAY(check);
            }
        } else if (field == w.FEQ("?Button3")) {
            enableReportIn(w);
        } else if (field == w.FEQ("?DATE_BEG")) {
            w.UPDATE(field);
            // A start before the year start is refused with a message and the focus goes back to
            // the entry.
            if (DATE_BEG < model::GLO_YearStart) {
                BEEP();
                MESSAGE("This report cannot be produced |for assets purchased prior to|the current year.", "",
                        Icon::None, Button::OK);
                w.SELECT(field);
            }
        } else if (field == w.FEQ("?DATE_END")) {
            w.UPDATE(field);
            // The end must lie from the start up to the year end, both included; a date outside
            // gets only a beep and the focus.
            if (DATE_END < DATE_BEG || DATE_END > s.yearEnd) {
                BEEP();
                w.SELECT(field);
            }
        } else if (!calendar(w, field, "?Button5", DATE_BEG)) {
            calendar(w, field, "?Button4", DATE_END);
        }
    };
    runOptionWindow(o);
}

void ReportOptions6()
{
    // The Sales FileUse lives until the function returns, so it spans the whole window run.
    data::FileUse sales(model::Sales());
    // The three lambdas capture row by reference; it stays valid because runOptionWindow returns
    // before row goes out of scope.
    PeriodRow row;
    OptionWindow o = movementWindow("ReportOptions6", "Sales Movements Report Options", 5, UpdateDefaults2);
    o.extraControls = [&row](OptionState&) {
        std::vector<ControlSpec> c;
        periodRow(c, row, 1);
        valueChecks(c, "&Book Values", "&Tax Values", 229, 1);
        // Here ?Button6 picks the from date and ?Button5 the to date, unlike dateRange, where
        // ?Button5 is the start.
        c.push_back(STRING("Disposals Between:").at(7, 18, 62, 10).name("?DatesPrompt"));
        dateEntry(c, GLO_DateFrom, "?GLO:DateFrom", "?Button6", 71, 16);
        c.push_back(STRING("and").at(134, 18, 12, 10).name("?DatesAnd"));
        dateEntry(c, GLO_DateTo, "?GLO:DateTo", "?Button5", 149, 16);
        c.push_back(CHECK("Report between specific dates").at(229, 16, 124, 10).use(USE(GLO_PrintByDates))
                        .values("1", "0").name("?GLO:PrintByDates")
                        .tip("Used in Sales report if user wants to print between dates rather than periods")
                        .msg("Used in Sales report if user wants to print between dates rather than periods"));
        return c;
    };
    o.extraHeight = 30;
    // Only one of the period row and the date row shows at a time.
    auto layOut = [](Window& w, OptionState& s) {
        // GLO_PrintByDates 1 shows the date row and hides the period row, any other value the
        // reverse; ?Button3 is disabled while the date row shows.
        s.byDates = GLO_PrintByDates == 1;
        for (const char* name : {"?PeriodPrompt", "?PER_BEG", "?FirstMonth", "?PeriodTo", "?PER_END", "?LastMonth"})
            s.byDates ? w.HIDE(w.FEQ(name)) : w.UNHIDE(w.FEQ(name));
        for (const char* name : {"?DatesPrompt", "?GLO:DateFrom", "?Button6", "?DatesAnd", "?GLO:DateTo", "?Button5"})
            s.byDates ? w.UNHIDE(w.FEQ(name)) : w.HIDE(w.FEQ(name));
        s.byDates ? w.DISABLE(w.FEQ("?Button3")) : w.ENABLE(w.FEQ("?Button3"));
        w.DISPLAY();
    };
    o.onOpen = [&row, layOut](Window& w, OptionState& s) {
        // Each opening starts from period 1 and the default period for today's date, with both
        // month names filled before layOut's DISPLAY shows them; book values are checked by
        // default.
        PER_BEG = 1;
        row.firstName = periodMonthName(1, s.yearEnd);
        PER_END = static_cast<std::uint8_t>(defaultReportPeriod(model::Cur_Date, s.yearEnd));
        row.lastName = periodMonthName(PER_END, s.yearEnd);
        BVal = 1;
        layOut(w, s);
        w.SELECT(w.FEQ("?PER_BEG"));
    };
    o.onEvent = [&row, layOut](Window& w, OptionState& s, int event, int field) {
        // periodEvents filters events itself, so it runs for every event before this handler's own
        // Accepted check.
        periodEvents(w, s, row, event, field);
        if (event != Event::Accepted) return;
        if (field == w.FEQ("?GLO:PrintByDates")) {
            // UPDATE pulls the check into GLO_PrintByDates before layOut reads it.
            w.UPDATE(field);
            layOut(w, s);
        } else if (field == w.FEQ("?Button6")) {
            // The picker opens on the current value and DISPLAY shows the pick in the bound entry.
            GLO_DateFrom = ui::SelectDate(GLO_DateFrom);
            w.DISPLAY();
        } else if (field == w.FEQ("?Button5")) {
            GLO_DateTo = ui::SelectDate(GLO_DateTo);
            w.DISPLAY();
        } else if (field == w.FEQ("?Button3")) {
            // Accepting ?Button3 lays the rows out again from GLO_PrintByDates.
            layOut(w, s);
        }
    };
    runOptionWindow(o);
}

void ReportOptions8()
{
    PeriodRow row;
    OptionWindow o = movementWindow("ReportOptions8", "Transfers Movements Report Options", 5, UpdateDefaults2);
    o.extraControls = [&row](OptionState&) {
        std::vector<ControlSpec> c;
        // The same period row, at y 3, with the In and Out checks bound to BVal and TVal.
        periodRow(c, row, 3);
        valueChecks(c, "Transfers &In", "Transfers &Out", 213, 3);
        return c;
    };
    o.extraHeight = 16;
    o.onOpen = [&row](Window& w, OptionState& s) {
        // The first period stays as last used; before any was used the
        // window opens on the year's first period, not on period 0.
        if (PER_BEG == 0) {
            PER_BEG = 1;
            row.firstName = periodMonthName(PER_BEG, s.yearEnd);
        }
        // Unlike the first period, the last is reset on every opening to the default period for
        // today's date.
        PER_END = static_cast<std::uint8_t>(defaultReportPeriod(model::Cur_Date, s.yearEnd));
        row.lastName = periodMonthName(PER_END, s.yearEnd);
        // Transfers In is checked on each opening.
        BVal = 1;
        w.DISPLAY();
        w.SELECT(w.FEQ("?PER_BEG"));
    };
    // Only the period entries need handling here.
    o.onEvent = [&row](Window& w, OptionState& s, int event, int field) { periodEvents(w, s, row, event, field); };
    runOptionWindow(o);
}

void LabelsMask3()
{
    // The scope object lives for the whole function, window and label run included.
    KeptReportRequestScope scope;
    {
        // First use in a register: the labels start from the asset
        // listing's record (3); without that either, from the usual values.
        data::FileUse use(model::Defaults());
        KeyedFile& defaults = model::Defaults();
        const KeyId key = defaults.KEY("DEF:REP_KEY");
        // CLEAR empties the buffer so the lookup uses REP_NO with every other field cleared.
        defaults.CLEAR();
        model::DEF().REP_NO() = 9;
        defaults.GET(key);
        // Record 9 missing: record 3 is read and, if found, added under number 9, so later
        // openings find 9 directly; if 3 is missing too, nothing is added.
        if (ERRORCODE() == err::RecordNotFound) {
            defaults.CLEAR();
            model::DEF().REP_NO() = 3;
            defaults.GET(key);
            if (ERRORCODE() == 0) {
                model::DEF().REP_NO() = 9;
                defaults.ADD();
            }
        }
        // Any error left by these reads or the add is cleared before the window opens; the inner
        // block also ends the FileUse on Defaults here.
        clearError();
    }
    OptionWindow o = movementWindow("LabelsMask3", "Report Options", 9, UpdateDefaults3);
    // The labels window offers neither the detail choice nor sub-asset totals.
    o.detail = DetailOption::None;
    o.subAssetTotals = false;
    o.extraControls = [](OptionState&) {
        std::vector<ControlSpec> c;
        dateRange(c, "Print labels for assets purchased from", 130);
        c.push_back(BUTTON("Labels We Recommend").icon("Information.ico").at(8, 20, 100, 14).name("?AveryInfo"));
        return c;
    };
    o.extraHeight = 34;
    // Each opening covers purchases from the year start to today.
    o.onOpen = [](Window& w, OptionState&) {
        DATE_BEG = model::GLO_YearStart;
        DATE_END = model::Cur_Date;
        w.DISPLAY();
        w.SELECT(w.FEQ("?DATE_BEG"));
    };
    o.onEvent = [](Window& w, OptionState&, int event, int field) {
        if (event != Event::Accepted) return;
        // The end's calendar is tried first; after either the end entry or its button, UPDATE
        // reads every control, and an end before the start is refused with a beep and the focus on
        // the end entry.
        const bool endPicked = calendar(w, field, "?Button4", DATE_END);
        if (field == w.FEQ("?DATE_END") || endPicked) {
            w.UPDATE();
            if (DATE_END < DATE_BEG) {
                BEEP();
                w.SELECT(w.FEQ("?DATE_END"));
            }
        } else if (!calendar(w, field, "?Button5", DATE_BEG) && field == w.FEQ("?AveryInfo")) {
            LabelInfo();
            w.DISPLAY();
        }
    };
    // setGlobals does nothing here, and runReports runs Labels3 alone.
    o.setGlobals = [](const OptionState&) {};
    o.runReports = [] { Labels3(); };
    runOptionWindow(o);
}

}  // namespace reports
