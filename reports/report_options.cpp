// Report option windows, defaults forms and choosers (see report_options.h).
#include "reports/report_options.h"

#include "data/file_use.h"
#include "data/referential_integrity.h"
#include "data/warnings.h"
#include "model/code_tables.h"
#include "model/control.h"
#include "model/asset_master.h"
#include "model/globals.h"
#include "model/record_buffer.h"
#include "model/register_settings.h"
#include "platform/files/keyed_file.h"
#include "platform/system/ini.h"
#include "platform/values/errors.h"
#include "platform/values/text.h"
#include "platform/windows/control_list.h"
#include "platform/windows/message_box.h"
#include "platform/windows/window.h"
#include "reports/asset_listing.h"
#include "reports/asset_queue.h"
#include "reports/book_value.h"
#include "reports/deferred_tax.h"
#include "reports/listing_values.h"
#include "reports/monthly.h"
#include "reports/physical_location.h"
#include "reports/movement_reports.h"
#include "reports/report_request.h"
#include "reports/summaries.h"
#include "reports/tax_value.h"
#include "ui/form_frame.h"
#include "ui/frame_events.h"
#include "ui/unsaved_changes.h"
#include "ui/window_dressing.h"
#include "ui/secured_windows.h"

#include <map>
#include <memory>
#include <mutex>

namespace reports {

using namespace platform;

// ---- Report procedures by name ---------------------------------------------

namespace {

// The reports of this room; other rooms register theirs.
std::map<std::string, std::function<void()>>& procedures()
{
    // Built once, on the first call, as a function-local static. Registrations then add to or
    // replace entries in this same table for the rest of the run.
    static std::map<std::string, std::function<void()>> table = {
        {"BookValueDep", BookValueDep},
        {"BookValueDepNoSales", BookValueDepNoSales},
        {"TaxValueDep", TaxValueDep},
        {"DefferredTaxDep", DefferredTaxDep},
        {"MonthlyDep", MonthlyDep},
        {"AssetListingRep", AssetListingRep},
        {"PhysicalLocationRep", PhysicalLocationRep},
        {"DeletedAssetsMove", DeletedAssetsMove},
        {"ReplacementRep", ReplacementRep},
        {"LastYrsValuesMove", LastYrsValuesMove},
        {"BVSummaryCost", BVSummaryCost},
        {"TVSummaryCost", TVSummaryCost},
        {"BVSummaryDepr", BVSummaryDepr},
        {"TVSummaryDepr", TVSummaryDepr},
        {"ReportOptions4", ReportOptions4},
        {"ReportOptions6", ReportOptions6},
        {"ReportOptions8", ReportOptions8},
        {"PurchaseBVMove", PurchaseBVMove},
        {"PurchaseTVMove", PurchaseTVMove},
        {"PurchaseBook", PurchaseBook},
        {"PurchaseTax", PurchaseTax},
        {"SalesBVMove", SalesBVMove},
        {"SalesTVMove", SalesTVMove},
        {"SalesBVMove2", SalesBVMove2},
        {"SalesTVMove2", SalesTVMove2},
        {"TransferInMove", TransferInMove},
        {"TransferOutMove", TransferOutMove},
    };
    return table;
}

}  // namespace

// operator[] adds a new name or overwrites an existing one. Registering an empty function makes
// runReportProcedure treat the name as absent.
void registerReportProcedure(const std::string& name, std::function<void()> procedure)
{
    procedures()[name] = std::move(procedure);
}

// Looks the name up and runs its procedure synchronously. Returns true once the procedure returns,
// whatever it did.
bool runReportProcedure(const std::string& name)
{
    auto it = procedures().find(name);
    // An unknown name and a name bound to an empty function are handled alike: a message, then
    // false.
    if (it == procedures().end() || !it->second) {
        MESSAGE("The report " + name + " is not part of this version of TARVEL yet.", "TARVEL", Icon::Asterisk,
                Button::OK);
        // The response 2 is the one a Cancel leaves, so callers that check cancelled() stop as if
        // the user had cancelled.
        model::GLO_Response = 2;
        return false;
    }
    it->second();
    return true;
}

// ---- Periods -----------------------------------------------------------------

int defaultReportPeriod(DayNumber workingDate, DayNumber yearEnd)
{
    // Counts months from the year-end month, giving a period from 1 to 12 for months 1 to 12.
    // Example: working date in March, year end in February gives 3 - 2 = 1. Working date in
    // January, year end in June gives 12 - (6 - 1) = 7. The same month gives 12.
    const int m = MONTH(workingDate), y = MONTH(yearEnd);
    return m > y ? m - y : 12 - (y - m);
}

std::string periodMonthName(int period, DayNumber yearEnd)
{
    // Each name is padded to nine characters, the width of the "@s9" display beside the period
    // entry.
    static const char* const names[] = {"January  ", "February ", "March    ", "April    ",
                                        "May      ", "June     ", "July     ", "August   ",
                                        "September", "October  ", "November ", "December "};
    // This is the inverse of defaultReportPeriod, wrapped once past December. Example: year end
    // February and period 1 gives March. Period 12 gives 14 - 12 = February. Period 0 gives the
    // year-end month itself.
    int month = MONTH(yearEnd) + period;
    if (month > 12) month -= 12;
    // A sum still outside 1 to 12 after the single wrap, such as December plus 13, yields an empty
    // name.
    if (month < 1 || month > 12) return {};
    return names[month - 1];
}

// ---- Option windows ------------------------------------------------------------

namespace {

// Passed as the window type to the dressing of every option window and chooser in this file.
constexpr int WindowTypeOptions = 4;

// The Defaults buffer into the window: sort sequence, detail, ranges. A
// code that names no record shows blank, which leaves that side of the
// range open.
void loadDefaults(const OptionWindow& optionWindow, OptionState& s)
{
    // Reads whatever Defaults record the buffer holds at the time. Callers load the wanted record
    // number first.
    auto def = model::DEF();
    s.sort1 = static_cast<std::uint8_t>(def.SORT1());
    s.sort2 = static_cast<std::uint8_t>(def.SORT2());
    s.sort3 = static_cast<std::uint8_t>(def.SORT3());
    s.subAssets = def.SUB_TOT().str() == "Y" ? 1 : 0;
    // With IncludeNotes, the notes choice is kept in SUB_TOT, where "Y" gives 1 (Yes). Otherwise
    // DET_SUM "d" gives 1 (Detail), and anything else gives 2.
    if (optionWindow.detail == DetailOption::IncludeNotes) s.notes = def.SUB_TOT().str() == "Y" ? 1 : 2;
    else s.notes = def.DET_SUM().str() == "d" ? 1 : 2;
    // The codes go into the globals the code entries are bound to. Only the descriptions are kept
    // in the state.
    GLO_RepFromGrp = static_cast<std::int16_t>(def.FROM_GRP());
    GLO_RepToGrp = static_cast<std::int16_t>(def.TO_GRP());
    GLO_RepFromDep = static_cast<std::int16_t>(def.FROM_DEP());
    GLO_RepToDep = static_cast<std::int16_t>(def.TO_DEP());
    GLO_RepFromCc = static_cast<std::int16_t>(def.FROM_CC());
    GLO_RepToCc = static_cast<std::int16_t>(def.TO_CC());
    s.fromGroup = describeCode(Dimension::Group, GLO_RepFromGrp);
    s.toGroup = describeCode(Dimension::Group, GLO_RepToGrp);
    s.fromDepartment = describeCode(Dimension::Department, GLO_RepFromDep);
    s.toDepartment = describeCode(Dimension::Department, GLO_RepToDep);
    s.fromCostCentre = describeCode(Dimension::CostCentre, GLO_RepFromCc);
    s.toCostCentre = describeCode(Dimension::CostCentre, GLO_RepToCc);
    // Trailing blanks are clipped so the location strings compare and display as typed.
    s.fromLocation = CLIP(def.FROM_LOC().str());
    s.toLocation = CLIP(def.TO_LOC().str());
}

// Lays out a From/To header at y and one row per dimension 12 units apart. Together with the
// header that is four lines, which runOptionWindow allows for as 12 * 4. Controls are named like
// "?FromGrpCode" and "?ToCcDesc".
std::vector<ControlSpec> filterRows(OptionState& s, int y)
{
    struct Row {
        const char* name;
        std::int16_t *from, *to;
        std::string *fromDesc, *toDesc;
        const char* key;
    };
    // The code entries bind to the report-range globals and the descriptions to the state, so both
    // must outlive the window.
    const Row rows[] = {{"Group", &GLO_RepFromGrp, &GLO_RepToGrp, &s.fromGroup, &s.toGroup, "Grp"},
                        {"Department", &GLO_RepFromDep, &GLO_RepToDep, &s.fromDepartment, &s.toDepartment, "Dep"},
                        {"Cost Centre", &GLO_RepFromCc, &GLO_RepToCc, &s.fromCostCentre, &s.toCostCentre, "Cc"}};
    std::vector<ControlSpec> c;
    c.push_back(PROMPT("From :").at(60, y, 40, 10));
    c.push_back(PROMPT("To :").at(188, y, 40, 10));
    y += 12;
    for (const Row& r : rows) {
        const std::string k = r.key;
        c.push_back(PROMPT(r.name).at(10, y, 46, 10));
        c.push_back(STRING("@n-6").at(58, y, 20, 10).use(USE(*r.from)).name("?From" + k + "Code"));
        // A description is as wide as its 25 characters print.
        c.push_back(STRING("@s25").at(80, y, 104, 10).use(USE(*r.fromDesc)).name("?From" + k + "Desc"));
        c.push_back(STRING("@n-6").at(186, y, 20, 10).use(USE(*r.to)).name("?To" + k + "Code"));
        c.push_back(STRING("@s25").at(208, y, 104, 10).use(USE(*r.toDesc)).name("?To" + k + "Desc"));
        y += 12;
    }
    return c;
}

std::vector<ControlSpec> sortControls(const OptionWindow& optionWindow, OptionState& s, int y)
{
    // Radios are stacked 11 units apart and named "<option>:RadioN" from 1 up. disableSortGroup
    // finds them by that pattern.
    auto radios = [](const std::string& name, std::vector<const char*> texts, int x, int y0) {
        std::vector<ControlSpec> r;
        int i = 0;
        for (const char* t : texts) {
            r.push_back(RADIO(t).at(x, y0 + 11 * i, 70, 10).name(name + ":Radio" + std::to_string(i + 1)));
            ++i;
        }
        return r;
    };
    std::vector<ControlSpec> c;
    // The first level has Asset Number in position 1, so each dimension sits one position later
    // there than in the second and third levels. For example, Group is 2 in First but 1 in Second
    // and Third.
    c.push_back(OPTION("First ", radios("?Loc:Sort1", {"Asset Number", "Group", "Cost Centre", "Department"}, 12, y + 10))
                    .at(8, y, 76, 56).use(USE(s.sort1)).name("?Loc:Sort1"));
    c.push_back(OPTION("Second ", radios("?Loc:Sort2", {"Group", "Cost Centre", "Department"}, 90, y + 10))
                    .at(86, y, 76, 56).use(USE(s.sort2)).name("?Loc:Sort2"));
    c.push_back(OPTION("Third ", radios("?Loc:Sort3", {"Group", "Cost Centre", "Department"}, 168, y + 10))
                    .at(164, y, 76, 56).use(USE(s.sort3)).name("?Loc:Sort3"));
    // Only DetailSummary and IncludeNotes add the notes option. Both bind s.notes, with the first
    // radio (Detail or Yes) as 1.
    if (optionWindow.detail == DetailOption::DetailSummary)
        c.push_back(OPTION("", radios("?Loc:Notes", {"Detail", "Summary"}, 248, y + 10))
                        .at(244, y, 64, 34).use(USE(s.notes)).name("?Loc:Notes"));
    else if (optionWindow.detail == DetailOption::IncludeNotes)
        c.push_back(OPTION("Include Notes", radios("?Loc:Notes", {"Yes", "No"}, 248, y + 10))
                        .at(244, y, 64, 34).use(USE(s.notes)).name("?Loc:Notes"));
    // The check stores 1 or 0 into s.subAssets.
    if (optionWindow.subAssetTotals)
        c.push_back(CHECK("Totals for Sub Assets").at(244, y + 40, 88, 10).use(USE(s.subAssets)).values("1", "0")
                        .name("?Loc:SUB_ASS"));
    return c;
}

// Every control of the sort group, the group itself included. A window that lacks one gets FEQ 0
// for it.
const char* const SortControlNames[] = {"?Loc:Sort1", "?Loc:Sort2", "?Loc:Sort3", "?Loc:Notes", "?Loc:SUB_ASS",
                                        "?SortSequence"};

// The sort group's fields, which show the Defaults record only.
std::vector<int> sortFields(const Window& w)
{
    std::vector<int> fields;
    for (const char* name : SortControlNames)
        if (int feq = w.FEQ(name)) fields.push_back(feq);
    return fields;
}

void disableSortGroup(Window& w)
{
    // Disables the group and every radio. The sort sequence can then only be changed through the
    // Change Defaults form.
    for (int feq : sortFields(w)) w.DISABLE(feq);
    // Four radios are tried for each option because First has four. The lookups that return 0 for
    // Second and Third's fourth are skipped.
    for (const char* option : {"?Loc:Sort1", "?Loc:Sort2", "?Loc:Sort3", "?Loc:Notes"})
        for (int i = 1; i <= 4; ++i)
            if (int feq = w.FEQ(std::string(option) + ":Radio" + std::to_string(i))) w.DISABLE(feq);
}

void readControl()
{
    // Positions at the start of the Control file and reads the first record. The caller checks
    // ERRORCODE() to learn whether one came.
    KeyedFile& control = model::Control();
    control.SET();
    control.NEXT();
}

}  // namespace

void buildOptionQueue(const OptionState& s, bool deletedOnly)
{
    // The sort levels are passed as decimal text, and the range bounds as the description strings
    // held in the state, not the codes.
    const std::string s1 = std::to_string(s.sort1), s2 = std::to_string(s.sort2), s3 = std::to_string(s.sort3);
    // The deleted-asset queue takes no by-dates choice. Only the normal queue receives s.byDates.
    if (deletedOnly)
        BuildDeletedAssetQueue(s1, s2, s3, s.fromGroup, s.fromCostCentre, s.fromDepartment, s.toGroup,
                               s.toCostCentre, s.toDepartment);
    else
        BuildAssetQueue(s1, s2, s3, s.fromGroup, s.fromCostCentre, s.fromDepartment, s.toGroup, s.toCostCentre,
                        s.toDepartment, s.byDates);
}

bool acceptPeriodEntry(Window& w, int entry, int period, int lowest, DayNumber yearEnd, std::string& monthName)
{
    // The period must lie in lowest..12. A rejected value beeps and puts the cursor back in the
    // entry, leaving the month name unchanged. Example: with lowest 1, a 0 is refused; with lowest
    // 0, it is accepted and names the year-end month.
    if (period < lowest || period > 12) {
        BEEP();
        w.SELECT(entry);
        return false;
    }
    monthName = periodMonthName(period, yearEnd);
    w.DISPLAY();
    return true;
}

namespace {

CodeRenumbering& codeRenumbering()
{
    // Starts empty, so renumberPendingCodes does nothing until setCodeRenumbering is called.
    static CodeRenumbering renumber;
    return renumber;
}

}  // namespace

// Replaces any earlier callable. Passing an empty one switches renumbering off.
void setCodeRenumbering(CodeRenumbering renumber) { codeRenumbering() = std::move(renumber); }

void renumberPendingCodes()
{
    const CodeRenumbering& renumber = codeRenumbering();
    // Calls the renumbering with 1 for cost centres, 2 for departments and 3 for groups, in that
    // order. Each call happens only when the matching sort flag is 1.
    if (!renumber) return;
    if (model::GLO_SortCc == 1) renumber(1);
    if (model::GLO_SortDep == 1) renumber(2);
    if (model::GLO_SortGrp == 1) renumber(3);
}

int runOptionWindow(const OptionWindow& optionWindow)
{
    const std::int32_t savedRequest = model::GLO_Request;
    (void)savedRequest;
    // Both globals are reset so that only this run's outcome is read. The local response stays 2
    // unless OK completes with records selected.
    model::GLO_Request = 0;
    model::GLO_Response = 0;
    int response = 2;

    // The six files stay in use for the window's whole life and are released just before the
    // response is returned.
    std::vector<data::FileUse> uses;
    for (auto file : {&model::AssetMaster, &model::Control, &model::CostCentre, &model::Defaults,
                      &model::Department, &model::Group})
        uses.emplace_back(file());
    // Codes waiting to be re-numbered are, before the window reads any.
    renumberPendingCodes();

    // Every control binds into this state, so it must live until the window closes, which is the
    // end of this function.
    OptionState s;
    readControl();
    // The year end comes from the Control record only when the read succeeded. Otherwise it is 0.
    s.yearEnd = ERRORCODE() == 0 ? static_cast<DayNumber>(model::CNT().YEAR_END()) : 0;
    // Hidden periods are still computed here; only the Shown kinds add an entry. With setsPeriod,
    // GLO_RepPeriod holds the default even if the user never touches the entry.
    if (optionWindow.period != PeriodEntry::None) {
        s.period = static_cast<std::uint8_t>(defaultReportPeriod(model::Cur_Date, s.yearEnd));
        s.monthName = periodMonthName(s.period, s.yearEnd);
        if (optionWindow.setsPeriod) GLO_RepPeriod = s.period;
    }

    std::vector<ControlSpec> controls;
    int y = 4;
    // The period line takes the top 16 units, so the rest of the layout starts at 20 instead of 4.
    if (optionWindow.period == PeriodEntry::Shown || optionWindow.period == PeriodEntry::ShownZeroAllowed) {
        controls.push_back(STRING("Produce Report as at end of Period").at(8, 6, 130, 10));
        controls.push_back(ENTRY("@n3").at(140, 4, 20, 12).use(USE(s.period)).name("?Loc:Period"));
        controls.push_back(STRING(" - ").at(162, 6, 10, 10));
        controls.push_back(STRING("@s9").at(174, 6, 50, 10).use(USE(s.monthName)).name("?MonthName"));
        y = 20;
    }
    if (optionWindow.extraControls) {
        for (ControlSpec& c : optionWindow.extraControls(s)) controls.push_back(std::move(c));
        // Extra controls sit above the filters, and extraHeight pushes everything below them down.
        y += optionWindow.extraHeight;
    }
    std::vector<ControlSpec> inside;
    // Filters start 14 below y, and inner is the line after their four rows. Example: y = 4 gives
    // filters at 18 and inner = 18 + 48 = 66, or 78 with the location row.
    std::vector<ControlSpec> filters = filterRows(s, y + 14);
    int inner = y + 14 + 12 * 4;
    if (optionWindow.locations) {
        filters.push_back(PROMPT("Location").at(10, inner, 46, 10));
        filters.push_back(STRING("@s25").at(58, inner, 100, 10).use(USE(s.fromLocation)).name("?FrmLoc"));
        filters.push_back(STRING("@s25").at(168, inner, 100, 10).use(USE(s.toLocation)).name("?ToLoc"));
        inner += 12;
    }
    // The group runs from y + 2 down to inner, so its height is inner - y.
    inside.push_back(GROUP("Filters", std::move(filters)).at(6, y + 2, 344, inner - y).name("?Filters"));
    inner += 6;
    // The sort group is 72 tall and is followed by 4 units of gap, hence inner += 76.
    if (optionWindow.sortSequence) {
        inside.push_back(GROUP("Sort Sequence", sortControls(optionWindow, s, inner + 8)).at(6, inner, 344, 72)
                             .name("?SortSequence"));
        inner += 76;
    }
    // The sheet only frames the groups: it shows no tab.
    controls.push_back(
        SHEET({TAB("", std::move(inside)).name("?Tab1")}).at(2, y, 352, inner - y + 4).name("?Sheet1").wizard());
    // Buttons sit 8 below the last group, and the window is made 22 taller than that line.
    const int buttons = inner + 8;
    controls.push_back(BUTTON("&Ok").at(176, buttons, 50, 16).name("?OkButton").isDefault());
    controls.push_back(BUTTON("&Cancel").at(230, buttons, 50, 16).name("?CancelButton").isCancel());
    controls.push_back(BUTTON("Change &Defaults").icon("CHANGE.ICO").at(284, buttons, 68, 16).name("?Button3"));

    Window w(WINDOW(optionWindow.title).mdi().at(0, 0, 356, buttons + 22).center().font("MS Sans Serif", 8)
                 .controls(std::move(controls)));
    w.OPEN();
    ui::Dressing dressing{optionWindow.procedure, WindowTypeOptions, {}};
    ui::dressWindow(w, dressing);

    // FEQ gives 0 when there is no period entry, and every use below checks for that.
    const int periodEntry = w.FEQ("?Loc:Period");
    const int ok = w.FEQ("?OkButton"), cancel = w.FEQ("?CancelButton"), change = w.FEQ("?Button3");
    // Loads the window's own Defaults record by number, then copies it into the state and the
    // range globals.
    auto readDefaults = [&] {
        GetReportDefaults(optionWindow.defaultsRecord);
        loadDefaults(optionWindow, s);
    };
    readDefaults();
    if (optionWindow.sortSequence) disableSortGroup(w);
    // onOpen runs after the defaults are loaded, so it can override anything they set.
    if (optionWindow.onOpen) optionWindow.onOpen(w, s);
    // A value typed here is held until OK takes it: Main's actions that
    // close the other windows name this one instead.
    ui::TypedValues typed(w);
    bool opened = false;

    while (w.ACCEPT()) {
        const int event = w.EVENT();
        const int field = w.FIELD();
        // Events taken by the frame, and rejected redisplays, skip all handling below, onEvent
        // included.
        if (ui::frameEvent(w, dressing)) continue;
        if (ui::redisplayRejected(w)) continue;
        if (event == Event::OpenWindow) {
            // Only the first OpenWindow redisplays. Every one of them puts the cursor in the
            // period entry when there is one.
            if (!opened) w.DISPLAY();
            opened = true;
            if (periodEntry) w.SELECT(periodEntry);
        } else if (event == Event::GainFocus) {
            // A right mouse click that brought the focus is cleared from the keycode before the
            // redisplay.
            if (KEYCODE() == Key::MouseRight) SETKEYCODE(0);
            w.DISPLAY();
        } else if (event == Event::Accepted && field == periodEntry && periodEntry) {
            // A period of 0 is accepted only for ShownZeroAllowed.
            const int lowest = optionWindow.period == PeriodEntry::ShownZeroAllowed ? 0 : 1;
            if (acceptPeriodEntry(w, periodEntry, s.period, lowest, s.yearEnd, s.monthName) && optionWindow.setsPeriod)
                GLO_RepPeriod = s.period;
        } else if (event == Event::Accepted && field == ok) {
            bool selected = true;
            // With noQueue, no queue is built and the selection counts as non-empty. Otherwise at
            // least one queued record is needed.
            if (!optionWindow.noQueue) {
                if (optionWindow.buildQueue) optionWindow.buildQueue(s);
                else buildOptionQueue(s);
                selected = AssetQueue.RECORDS() > 0;
            }
            if (!selected) {
                // An empty selection still closes the window, because the POST below is outside
                // the else. The response then stays 2.
                MESSAGE("No records found within specified range.", "Report Writer", Icon::Exclamation, Button::OK);
            } else {
                // A window's own setGlobals replaces the default assignments entirely, so it must
                // set whatever globals its reports need.
                if (optionWindow.setGlobals) {
                    optionWindow.setGlobals(s);
                } else {
                    GLO_DetSum = s.notes == 1 ? "d" : "s";
                    if (optionWindow.subAssetTotals) GLO_SubTot = s.subAssets == 1 ? "Y" : "N";
                }
                if (!optionWindow.noQueue) {
                    // Copies of the state and the builder are kept with the request. The queue can
                    // then be rebuilt later from the same choices, after this window and its state
                    // are gone.
                    const OptionState chosen = s;
                    std::function<void(const OptionState&)> build = optionWindow.buildQueue;
                    keepReportRequest([chosen, build]() -> QueueEntries {
                        if (build) build(chosen);
                        else buildOptionQueue(chosen);
                        return AssetQueue.share();
                    });
                }
                // The only place the response becomes 1. The reports run while this window is
                // still open.
                response = 1;
                typed.taken();
                if (optionWindow.runReports) optionWindow.runReports();
            }
            // The close is posted, but the current loop pass still reaches onEvent for this OK.
            w.POST(Event::CloseWindow);
        } else if (event == Event::Accepted && field == cancel) {
            response = 2;
            w.POST(Event::CloseWindow);
        } else if (event == Event::Accepted && field == change && optionWindow.defaultsForm) {
            KeyedFile& defaults = model::Defaults();
            // The buffer is cleared and keyed by the window's record number, so the form opens on
            // that record.
            defaults.CLEAR();
            model::DEF().REP_NO() = optionWindow.defaultsRecord;
            // Read under watch: the form's save then never overwrites what
            // another station saved meanwhile.
            defaults.WATCH();
            defaults.GET(defaults.KEY("DEF:REP_KEY"));
            model::GLO_Request = 2;
            optionWindow.defaultsForm();
            // The form leaves the flag at 1 after a save or a Cancel, and the record is then read
            // again. After a No the flag is 0, and the buffer keeps the values edited in the form.
            if (GLO_DefaultsSaved != 0) {
                defaults.CLEAR();
                model::DEF().REP_NO() = optionWindow.defaultsRecord;
                defaults.GET(defaults.KEY("DEF:REP_KEY"));
            }
            // Redisplays from the buffer, then disables the sort group again because the redisplay
            // would show it as the form left it.
            loadDefaults(optionWindow, s);
            w.DISPLAY();
            if (optionWindow.sortSequence) disableSortGroup(w);
            typed.settle(sortFields(w));   // what the form stored, not typed here
        }
        // onEvent sees every event that reaches this point, after the built-in handling above has
        // already acted on it.
        if (optionWindow.onEvent) optionWindow.onEvent(w, s, event, field);
    }
    ui::undressWindow(w, dressing);
    w.CLOSE();
    uses.clear();
    // The response is also left in GLO_Response, where callers read it through cancelled().
    model::GLO_Response = response;
    return response;
}

namespace {

OptionWindow options2(const char* procedure)
{
    // The common base for windows edited with UpdateDefaults2, which offers detail or summary and
    // sub-asset totals, stored under Defaults record 2.
    OptionWindow o;
    o.procedure = procedure;
    o.title = "Report Options";
    o.defaultsRecord = 2;
    o.defaultsForm = UpdateDefaults2;
    return o;
}

}  // namespace

void ReportOptions1()
{
    // The scope lives until the function returns, covering both the option window and the report
    // that OK starts from it.
    KeptReportRequestScope scope;
    OptionWindow o;
    o.procedure = "ReportOptions1";
    o.title = "Asset Listing Report Options";
    o.defaultsRecord = 3;
    o.defaultsForm = UpdateDefaults;
    o.detail = DetailOption::IncludeNotes;
    o.subAssetTotals = false;
    // Only GLO_DetSum is set, from the Yes/No notes choice. GLO_SubTot is left as it was.
    o.setGlobals = [](const OptionState& s) { GLO_DetSum = s.notes == 1 ? "d" : "s"; };
    o.runReports = [] { runReportProcedure("AssetListingRep"); };
    runOptionWindow(o);
}

void ReportOptions2() { runOptionWindow(options2("ReportOptions2")); }

void ReportOptions3()
{
    OptionWindow o = options2("ReportOptions3");
    o.defaultsRecord = 1;
    // The period is computed for the reports but no entry for it is shown.
    o.period = PeriodEntry::Hidden;
    // "Display": the cost the replacement report shows, kept in the settings.
    o.extraControls = [](OptionState&) {
        std::vector<ControlSpec> c;
        c.push_back(OPTION("Display", {RADIO("Actual Cost").at(60, 6, 60, 10).name("?GLO:CostPriceByte:Radio1"),
                                       RADIO("Tax Cost").at(124, 6, 60, 10).name("?GLO:CostPriceByte:Radio2")})
                        .at(8, 2, 200, 16).use(USE(GLO_CostPriceByte)).name("?GLO:CostPriceByte")
                        .msg("Temp byte for the Replacement Insurance report, indicating whether the user want")
                        .tip("Temp byte for the Replacement Insurance report, indicating whether the user want"));
        return c;
    };
    o.extraHeight = 20;
    o.onOpen = [](Window& w, OptionState&) {
        // Any stored value but 2 is taken as 1 (Actual Cost), so a missing or unreadable setting
        // falls back to actual cost.
        const long long stored = textToNumber(GETINI("tarvel", "RepInsRptCostType", "1", TarvelIni)).toInteger();
        GLO_CostPriceByte = stored == 2 ? 2 : 1;
        const int display = w.FEQ("?GLO:CostPriceByte");
        // The cost choice shows only when GLO_ShowCostChoice is 1. It is reset to 0, so the next
        // opening hides it unless a caller sets the flag again.
        if (GLO_ShowCostChoice == 1) {
            w.UNHIDE(display);
            GLO_ShowCostChoice = 0;
        } else {
            w.HIDE(display);
        }
        w.DISPLAY();
    };
    // Runs after the OK handling, so the choice is written back whether or not records were found.
    o.onEvent = [](Window& w, OptionState&, int event, int field) {
        if (event == Event::Accepted && field == w.FEQ("?OkButton"))
            PUTINI("tarvel", "RepInsRptCostType", std::to_string(GLO_CostPriceByte), TarvelIni);
    };
    runOptionWindow(o);
}

void ReportOptions5()
{
    OptionWindow o;
    o.procedure = "ReportOptions5";
    o.title = "Deleted Assets Report Options ";
    o.defaultsRecord = 5;
    o.defaultsForm = UpdateDefaults3;
    o.period = PeriodEntry::None;
    o.setsPeriod = false;
    o.detail = DetailOption::None;
    o.subAssetTotals = false;
    // The choice is taken when the window opens and consumed on OK, so that
    // a rebuild of the queue selects as the first build did.
    o.onOpen = [](Window&, OptionState& s) { s.deletedOnly = GLO_DeletedOnly != 0; };
    // The global is cleared on every build. The state's copy keeps each later rebuild selecting
    // deleted assets exactly as the first did.
    o.buildQueue = [](const OptionState& s) {
        GLO_DeletedOnly = 0;
        buildOptionQueue(s, s.deletedOnly);
    };
    // An empty setGlobals leaves GLO_DetSum and GLO_SubTot untouched, since this window has
    // neither choice.
    o.setGlobals = [](const OptionState&) {};
    runOptionWindow(o);
}

void ReportOptions7()
{
    KeptReportRequestScope scope;
    OptionWindow o;
    o.procedure = "ReportOptions7";
    o.title = "Physical Location Report Options ";
    o.defaultsRecord = 7;
    o.defaultsForm = UpdateDefaults4;
    o.period = PeriodEntry::None;
    o.setsPeriod = false;
    o.detail = DetailOption::None;
    o.subAssetTotals = false;
    o.sortSequence = false;
    o.locations = true;
    // No queue is built and no request is kept. OK goes straight to the location report with the
    // location range from the state.
    o.noQueue = true;
    o.setGlobals = [](const OptionState&) {};
    // The saved flag starts at 1 when this window opens. Any later form run sets it again on its
    // own exit.
    o.onOpen = [](Window&, OptionState&) { GLO_DefaultsSaved = 1; };
    o.runReports = [] { runReportProcedure("PhysicalLocationRep"); };
    runOptionWindow(o);
}

void ReportOptions9()
{
    KeptReportRequestScope scope;
    OptionWindow o = options2("ReportOptions9");
    o.title = "Summary Report Options";
    o.defaultsRecord = 8;
    o.period = PeriodEntry::ShownZeroAllowed;
    o.setsPeriod = false;
    // Book Values and Cost start ticked at each opening, while Tax Values and Depreciation keep
    // whatever they last held.
    BVal = 1;
    CostVal = 1;
    o.extraControls = [](OptionState&) {
        std::vector<ControlSpec> c;
        c.push_back(GROUP("Reports to Print",
                          {CHECK("&Book Values").at(12, 30, 60, 10).use(USE(BVal)).values("1", "0").name("?BVal"),
                           CHECK("&Tax Values").at(12, 42, 60, 10).use(USE(TVal)).values("1", "0").name("?TVal"),
                           CHECK("Cost").at(90, 30, 60, 10).use(USE(CostVal)).values("1", "0").name("?CostVal"),
                           CHECK("Depreciation").at(90, 42, 60, 10).use(USE(DprVal)).values("1", "0")
                               .name("?DprVal")})
                        .at(6, 20, 180, 36).name("?ReportsToPrint"));
        return c;
    };
    o.extraHeight = 40;
    // With setsPeriod off, GLO_RepPeriod changes only here, on a successful OK, to the period
    // shown.
    o.setGlobals = [](const OptionState& s) {
        GLO_DetSum = s.notes == 1 ? "d" : "s";
        GLO_SubTot = s.subAssets == 1 ? "Y" : "N";
        GLO_RepPeriod = s.period;
    };
    o.runReports = [] {
        // The request kept on OK carries the period set just before.
        keepReportRequest(threadReportRequest().rebuildQueue);
        // Each ticked kind of value pairs with each ticked measure. Example: Book Values with Cost
        // and Depreciation runs BVSummaryCost then BVSummaryDepr.
        if (BVal == 1 && CostVal == 1) runReportProcedure("BVSummaryCost");
        if (BVal == 1 && DprVal == 1) runReportProcedure("BVSummaryDepr");
        if (TVal == 1 && CostVal == 1) runReportProcedure("TVSummaryCost");
        if (TVal == 1 && DprVal == 1) runReportProcedure("TVSummaryDepr");
    };
    runOptionWindow(o);
}

void ReportOptions10()
{
    OptionWindow o = options2("ReportOptions10");
    o.extraControls = [](OptionState&) {
        std::vector<ControlSpec> c;
        // ExcludeSales is read by DepreciationMask after this window to choose between the two
        // book value reports.
        c.push_back(CHECK("E&xclude Sales").at(230, 4, 66, 10).use(USE(ExcludeSales)).values("1", "0")
                        .name("?ExcludeSales"));
        c.push_back(CHECK("Exclude Fully Depreciated").at(8, 18, 120, 10).use(USE(DepRpt_ExcludeFullyDepAssets))
                        .values("1", "0").name("?DepRpt_ExcludeFullyDepAssets"));
        return c;
    };
    // The Exclude Sales check shares the top line and the second check adds one line of 14.
    o.extraHeight = 14;
    runOptionWindow(o);
}

// ---- Defaults forms -------------------------------------------------------------

namespace {

// Picks the form's extra option. Notes is a Yes/No kept in SUB_TOT. Model is Detail/Summary in
// DET_SUM plus sub-asset totals. SortOnly has sorting alone. Locations has a location range and no
// sort. Export is a file type kept as "T" or "A" in DET_SUM.
enum class DefaultsMember { Notes, Model, SortOnly, Locations, Export };

struct CodeList {
    const char* name;          // the drop list's control
    Dimension dimension;
    KeyedFile& (*file)();
    const char* key;           // description order
    const char* label;         // for warnings
};

// Even indexes are the From lists and odd ones the To lists, paired by dimension. storedCode and
// storeCode use the same index order.
const CodeList Lists[6] = {
    {"?FrmGrp", Dimension::Group, &model::Group, "GRP:GRP_NAME", "Group"},
    {"?ToGrp", Dimension::Group, &model::Group, "GRP:GRP_NAME", "Group"},
    {"?FrmDept", Dimension::Department, &model::Department, "DEP:DEP_NAME", "Department"},
    {"?ToDept", Dimension::Department, &model::Department, "DEP:DEP_NAME", "Department"},
    {"?FrmCc", Dimension::CostCentre, &model::CostCentre, "COS:CC_NAME", "CostCentre"},
    {"?ToCc", Dimension::CostCentre, &model::CostCentre, "COS:CC_NAME", "CostCentre"},
};

// Any index above 4 falls to TO_CC.
long long storedCode(int list)
{
    auto def = model::DEF();
    switch (list) {
    case 0: return def.FROM_GRP();
    case 1: return def.TO_GRP();
    case 2: return def.FROM_DEP();
    case 3: return def.TO_DEP();
    case 4: return def.FROM_CC();
    default: return def.TO_CC();
    }
}

void storeCode(int list, long long code)
{
    auto def = model::DEF();
    switch (list) {
    case 0: def.FROM_GRP() = code; break;
    case 1: def.TO_GRP() = code; break;
    case 2: def.FROM_DEP() = code; break;
    case 3: def.TO_DEP() = code; break;
    case 4: def.FROM_CC() = code; break;
    default: def.TO_CC() = code; break;
    }
}

// Reads the dimension's record buffer, so the result is the record most recently read from that
// file.
long long codeOfRecord(Dimension d)
{
    switch (d) {
    case Dimension::Group: return model::GRP().GRP_CODE();
    case Dimension::Department: return model::DEP().DP_CODE();
    default: return model::COS().CC_CODE();
    }
}

std::string descOfRecord(Dimension d)
{
    switch (d) {
    case Dimension::Group: return CLIP(model::GRP().GRP_DESC().str());
    case Dimension::Department: return CLIP(model::DEP().DP_DESC().str());
    default: return CLIP(model::COS().CC_DESC().str());
    }
}

// A Defaults field as a control's variable. The view is taken as the form
// declares its controls, on its own thread: a pick reaches the form's own
// record whichever thread reports it.
Use sortField(model::DefaultsRecord::View def, int level)
{
    // The getter shows the stored number as text and the setter parses it back. A level other than
    // 1 or 2 reads and writes SORT3.
    return USE(
        [def, level] {
            const long long v = level == 1 ? def.SORT1() : level == 2 ? def.SORT2() : def.SORT3();
            return std::to_string(v);
        },
        [def, level](const std::string& v) mutable {
            const long long n = textToNumber(v).toInteger();
            if (level == 1) def.SORT1() = n;
            else if (level == 2) def.SORT2() = n;
            else def.SORT3() = n;
        },
        true);
}

Use locationField(model::DefaultsRecord::View def, bool from)
{
    return USE([def, from] { return CLIP((from ? def.FROM_LOC() : def.TO_LOC()).str()); },
               [def, from](const std::string& v) mutable {
                   // Only the first 20 characters typed are stored in the record.
                   if (from) def.FROM_LOC() = v.substr(0, 20);
                   else def.TO_LOC() = v.substr(0, 20);
               });
}

// One form run's state, shared by every callback of the declaration. lists[i] holds (description,
// code) pairs in description order, texts[i] the text shown, and notes the chosen radio's value as
// text. closeAtOpen marks a list that could not be read.
struct DefaultsFormRun {
    DefaultsMember member;
    std::vector<std::pair<std::string, long long>> lists[6];
    std::string texts[6];
    std::string notes = "1";
    std::uint8_t subAssets = 0;
    bool answeredNo = false;
    bool closeAtOpen = false;

    bool hasSort() const { return member != DefaultsMember::Locations; }

    // Reads the whole file of each list in description order, From and To separately. The loop
    // ends on the first error, and end of file is expected as RecordNotAvailable.
    void fillLists()
    {
        for (int i = 0; i < 6; ++i) {
            const CodeList& l = Lists[i];
            texts[i] = describeCode(l.dimension, storedCode(i));
            lists[i].clear();
            KeyedFile& f = l.file();
            f.SET(f.KEY(l.key));
            for (f.NEXT(); ERRORCODE() == 0; f.NEXT()) lists[i].emplace_back(descOfRecord(l.dimension), codeOfRecord(l.dimension));
            // Any other error warns, asks for the form to close as it opens, and leaves the
            // remaining lists unfilled.
            if (ERRORCODE() != err::RecordNotAvailable) {
                data::ShowWarningWithText(35, l.label);
                closeAtOpen = true;
                return;
            }
            // With no records at all, the list shows blank rather than a description of the stored
            // code.
            if (lists[i].empty()) texts[i].clear();
        }
    }

    std::vector<ControlSpec> controls()
    {
        fillLists();
        const auto def = model::DEF();   // the form's own record, for the fields bound to it
        std::vector<ControlSpec> c;
        const char* rows[] = {"Group", "Department", "Cost Centre"};
        c.push_back(PROMPT("From :").at(60, 22, 40, 10));
        c.push_back(PROMPT("To :").at(178, 22, 40, 10));
        for (int i = 0; i < 6; ++i) {
            // Rows for group, department and cost centre fall at 34, 48 and 62. From lists sit at
            // x 58 and To lists at 176.
            const int y = 34 + 14 * (i / 2);
            if (i % 2 == 0) c.push_back(PROMPT(rows[i / 2]).at(10, y, 46, 10));
            // The source reads lists[i] through this, which stays valid because the run is owned
            // by the declaration's callbacks. Rows are 1-based.
            auto rowsSource = std::make_shared<FunctionListSource>(
                [this, i] { return static_cast<int>(lists[i].size()); },
                [this, i](int row, int) { return lists[i][std::size_t(row - 1)].first; });
            // A drop list shows its 25 characters beside its arrow.
            c.push_back(LIST().drop().at(i % 2 == 0 ? 58 : 176, y, 116, 12).format("116L(2)@s25@")
                            .from(rowsSource).use(USE(texts[i])).name(Lists[i].name));
        }
        int y = 80;
        // A radio gets an explicit value only when one is given. The sort radios have none, while
        // the notes radios carry "1" and "2", matching the notes string.
        auto radios = [](const std::string& name, std::vector<std::pair<const char*, const char*>> texts, int x,
                         int y0) {
            std::vector<ControlSpec> r;
            int i = 0;
            for (auto [t, v] : texts) {
                ControlSpec radio = RADIO(t).at(x, y0 + 11 * i, 70, 10).name(name + ":Radio" + std::to_string(i + 1));
                if (v) radio.value(v);
                r.push_back(std::move(radio));
                ++i;
            }
            return r;
        };
        if (hasSort()) {
            std::vector<ControlSpec> sort;
            sort.push_back(OPTION("First ", radios("?DEF:SORT1", {{"Asset Number", nullptr}, {"Group", nullptr},
                                                                   {"Cost Centre", nullptr}, {"Department", nullptr}},
                                                   12, y + 12))
                               .at(8, y + 2, 76, 56).use(sortField(def, 1)).name("?DEF:SORT1"));
            sort.push_back(OPTION("Second ", radios("?DEF:SORT2", {{"Group", nullptr}, {"Cost Centre", nullptr},
                                                                    {"Department", nullptr}},
                                                    90, y + 12))
                               .at(86, y + 2, 76, 56).use(sortField(def, 2)).name("?DEF:SORT2"));
            sort.push_back(OPTION("Third ", radios("?DEF:SORT3", {{"Group", nullptr}, {"Cost Centre", nullptr},
                                                                   {"Department", nullptr}},
                                                   168, y + 12))
                               .at(164, y + 2, 76, 56).use(sortField(def, 3)).name("?DEF:SORT3"));
            // The options stand a line below the group's title.
            c.push_back(GROUP("Sort Sequence", std::move(sort)).at(4, y - 6, 240, 66).name("?SortGroup"));
            // Sorting takes 64 units, and the option below starts that much lower.
            y += 64;
        }
        if (member == DefaultsMember::Model) {
            c.push_back(OPTION("Report in", radios("?Loc:Notes", {{"Detail", "1"}, {"Summary", "2"}}, 12, y + 10))
                            .at(8, y, 100, 34).use(USE(notes)).name("?Loc:Notes"));
            c.push_back(CHECK("Totals for Sub - Assets").at(120, y + 10, 100, 10).use(USE(subAssets))
                            .values("1", "0").name("?Loc:Sub_Ass"));
        } else if (member == DefaultsMember::Notes) {
            c.push_back(OPTION("Include Asset Notes", radios("?Loc:Notes", {{"Yes", "1"}, {"No", "2"}}, 12, y + 10))
                            .at(8, y, 100, 34).use(USE(notes)).name("?Loc:Notes"));
        } else if (member == DefaultsMember::Export) {
            c.push_back(OPTION("File :", radios("?Loc:Notes", {{"TurboCash", "1"}, {"ASCII", "2"}}, 12, y + 10))
                            .at(8, y, 100, 34).use(USE(notes)).name("?Loc:Notes"));
        } else if (member == DefaultsMember::Locations) {
            c.push_back(GROUP("Location", {PROMPT("From :").at(10, 92, 30, 10),
                                           ENTRY("@s25").at(42, 92, 100, 10).use(locationField(def, true)).name("?FrmLoc"),
                                           PROMPT("To :").at(10, 106, 30, 10),
                                           ENTRY("@s25").at(42, 106, 100, 10).use(locationField(def, false)).name("?ToLoc")})
                            .at(4, 80, 240, 44).name("?LocationGroup"));
        }
        return c;
    }

    // The sort radios so that no dimension can be chosen twice: the second
    // level may not repeat the first, the third neither of them; a first
    // level of Asset Number takes no further level.
    static void applyRadioRules(Window& w, int sort1, int sort2)
    {
        // firstDim converts the First position to the dimension's position in the later levels.
        // Example: sort1 3 (Cost Centre) gives 2 and disables Cost Centre in Second and Third;
        // sort2 1 (Group) also disables Group in Third. A sort2 of 0 matches no radio.
        const int firstDim = sort1 >= 2 ? sort1 - 1 : 0;
        for (int dim = 1; dim <= 3; ++dim) {
            const int second = w.FEQ("?DEF:SORT2:Radio" + std::to_string(dim));
            const int third = w.FEQ("?DEF:SORT3:Radio" + std::to_string(dim));
            if (sort1 == 1 || dim == firstDim) w.DISABLE(second);
            else w.ENABLE(second);
            if (sort1 == 1 || dim == firstDim || dim == sort2) w.DISABLE(third);
            else w.ENABLE(third);
        }
    }

    // Writes only the lower levels and lets the bound option store the level chosen. A Third
    // choice only reapplies the rules.
    void radioChosen(Window& w, int level, int value)
    {
        auto def = model::DEF();
        int sort1 = static_cast<int>(def.SORT1()), sort2 = static_cast<int>(def.SORT2());
        if (level == 1) {
            sort1 = value;
            // Asset Number first clears both lower levels. Another First choice clears whichever
            // lower level names the same dimension. Example: First = Group (2) clears a Second of
            // 1.
            if (value == 1) {
                def.SORT2() = 0;
                def.SORT3() = 0;
            } else {
                if (def.SORT2() == value - 1) def.SORT2() = 0;
                if (def.SORT3() == value - 1) def.SORT3() = 0;
            }
            sort2 = static_cast<int>(def.SORT2());
        } else if (level == 2) {
            sort2 = value;
            if (def.SORT3() == value) def.SORT3() = 0;
        }
        applyRadioRules(w, sort1, sort2);
        w.DISPLAY();
    }

    void reportIn(Window& w, bool detail)
    {
        const int check = w.FEQ("?Loc:Sub_Ass");
        if (detail) {
            w.ENABLE(check);
        } else {
            subAssets = 0;
            w.DISABLE(check);
            w.DISPLAY(check);
        }
    }

    // What the form shows of its stored record beyond the bound fields:
    // the lists' texts from the codes, the options and the sort rules; at
    // opening and after a re-read of the record.
    void recordState(ui::FormFrame& f, bool reread)
    {
        Window& w = f.window();
        auto def = model::DEF();
        // Texts are derived from the stored codes only on a re-read. An empty list stays blank.
        if (reread)
            for (int i = 0; i < 6; ++i)
                texts[i] = lists[i].empty() ? std::string() : describeCode(Lists[i].dimension, storedCode(i));
        if (member == DefaultsMember::Model) {
            subAssets = def.SUB_TOT().str() == "Y" ? 1 : 0;
            // Summary forces sub-asset totals off, just as choosing Summary does in reportIn.
            if (def.DET_SUM().str() == "d") {
                notes = "1";
                w.ENABLE(w.FEQ("?Loc:Sub_Ass"));
            } else {
                notes = "2";
                subAssets = 0;
                w.DISABLE(w.FEQ("?Loc:Sub_Ass"));
            }
        } else if (member == DefaultsMember::Notes) {
            notes = def.SUB_TOT().str() == "Y" ? "1" : "2";
        } else if (member == DefaultsMember::Export) {
            // Export shows "T" as the first radio, and any other stored value as the second.
            notes = def.DET_SUM().str() == "T" ? "1" : "2";
        }
        if (hasSort()) applyRadioRules(w, static_cast<int>(def.SORT1()), static_cast<int>(def.SORT2()));
        w.DISPLAY();
    }

    void onEvent(ui::FormFrame& f, int event, int field)
    {
        Window& w = f.window();
        if (event == Event::OpenWindow) {
            // A failed list read closes the form at once, before anything can be saved.
            if (closeAtOpen) w.POST(Event::CloseWindow);
            return;
        }
        if (event == Event::CloseWindow || event == Event::CloseDown) {
            // Every way out but a completed save or a No tells the caller to
            // read its record again (Cancel, the close box, a failed save).
            if (f.response() != 1 && !answeredNo) GLO_DefaultsSaved = 1;
            return;
        }
        if (!field) return;
        const Control* c = w.control(field);
        if (!c) return;
        const std::string& name = c->d.name;
        // Only radio names pass the length test, such as "?DEF:SORT1:Radio2" with 17 characters.
        // Index 9 is the level and the last character is the radio's position. Third-level radios
        // fall through without action.
        if (event == Event::Selected && name.rfind("?DEF:SORT", 0) == 0 && name.size() > 16) {
            const int level = name[9] - '0';
            const int value = name.back() - '0';
            if (level == 1 || level == 2) radioChosen(w, level, value);
            return;
        }
        // In Model, choosing a notes radio enables or disables sub-asset totals at once, before
        // the option itself is accepted.
        if (event == Event::Selected && name == "?Loc:Notes:Radio1" && member == DefaultsMember::Model)
            reportIn(w, true);
        if (event == Event::Selected && name == "?Loc:Notes:Radio2" && member == DefaultsMember::Model)
            reportIn(w, false);
        if (event != Event::Accepted) return;
        for (int i = 0; i < 6; ++i) {
            if (name != Lists[i].name) continue;
            // CHOICE gives the 1-based row picked. A row outside the list changes neither the text
            // nor the stored code.
            const int row = w.CHOICE(field);
            if (row >= 1 && row <= static_cast<int>(lists[i].size())) {
                texts[i] = lists[i][std::size_t(row - 1)].first;
                storeCode(i, lists[i][std::size_t(row - 1)].second);
            }
        }
        // Accepting the option itself reapplies the rules from the value it has just stored.
        if (name == "?DEF:SORT1") radioChosen(w, 1, static_cast<int>(model::DEF().SORT1()));
        if (name == "?DEF:SORT2") radioChosen(w, 2, static_cast<int>(model::DEF().SORT2()));
        // The notes choice is stored as "d"/"s" for Model, "Y"/"N" for Notes and "T"/"A" for
        // Export.
        if (name == "?Loc:Notes" && member == DefaultsMember::Model) {
            model::DEF().DET_SUM() = notes == "1" ? "d" : "s";
            reportIn(w, notes == "1");
        }
        if (name == "?Loc:Notes" && member == DefaultsMember::Notes) model::DEF().SUB_TOT() = notes == "1" ? "Y" : "N";
        if (name == "?Loc:Notes" && member == DefaultsMember::Export) model::DEF().DET_SUM() = notes == "1" ? "T" : "A";
    }

    bool beforeOk(ui::FormFrame& f)
    {
        auto def = model::DEF();
        const int s1 = static_cast<int>(def.SORT1()), s2 = static_cast<int>(def.SORT2()),
                  s3 = static_cast<int>(def.SORT3());
        if (hasSort()) {
            // A third level without a second is refused before the general sequence check.
            if (s2 == 0 && s3 != 0) {
                MESSAGE("You must select a second sort sequence !", "Reporter", Icon::Exclamation, Button::OK);
                return false;
            }
            // A sequence the asset queue would refuse is refused here, with its text.
            if (!sortSequence(s1, s2, s3)) {
                MESSAGE(invalidSortText(s1, s2, s3), "Reporter", Icon::Exclamation, Button::OK);
                return false;
            }
        }
        // Sub-asset totals reach the record only here, at OK.
        if (member == DefaultsMember::Model) def.SUB_TOT() = subAssets == 1 ? "Y" : "N";
        // The flag is raised before the question. A No lowers it, tidies the lower sort levels
        // after Asset Number, and closes the form. The close handler then leaves the flag alone,
        // and returning false stops the save.
        GLO_DefaultsSaved = 1;
        if (MESSAGE("Do you want to save these changes ?", "Report Writer", Icon::Question, Button::Yes + Button::No,
                    Button::No) == Button::No) {
            GLO_DefaultsSaved = 0;
            if (hasSort() && def.SORT1() == 1) {
                def.SORT2() = 0;
                def.SORT3() = 0;
            }
            answeredNo = true;
            f.window().POST(Event::CloseWindow);
            return false;
        }
        return true;
    }
};

void runDefaultsForm(DefaultsMember member, const char* procedure)
{
    // Shared so that each callback, and the list sources built in controls, reach the same run for
    // the form's whole life.
    auto run = std::make_shared<DefaultsFormRun>();
    run->member = member;
    ui::FormDeclaration d;
    d.procedureName = procedure;
    d.windowTitle = "Update Defaults file";
    d.insertTitle = "Setting Defaults";
    d.changeTitle = "Changing Defaults";
    d.width = 300;
    // The sort-only form has no option below the sort group, so it is 30 units shorter.
    d.height = member == DefaultsMember::SortOnly ? 170 : 200;
    d.secured = ui::securedAs(procedure);
    d.primary = &model::Defaults;
    d.otherFiles = {&model::CostCentre, &model::Department, &model::Group};
    d.update = data::RIUpdateDefaults;
    d.remove = data::RIRemoveDefaults;
    d.uniqueKeys = {{"DEF:REP_KEY", "DEF:REP_KEY"}};
    d.deleteNeedsOkRight = true;
    d.unchangedAnswersFollowUp = true;
    d.controls = [run] { return run->controls(); };
    d.onOpen = [](ui::FormFrame&) {};
    // Returns true after updating the form's derived state, whether or not the record was re-read.
    d.recordState = [run](ui::FormFrame& f, bool reread) {
        run->recordState(f, reread);
        return true;
    };
    d.onEvent = [run](ui::FormFrame& f, int event, int field) { run->onEvent(f, event, field); };
    d.beforeOk = [run](ui::FormFrame& f) { return run->beforeOk(f); };
    ui::runForm(d);
}

}  // namespace

void UpdateDefaults() { runDefaultsForm(DefaultsMember::Notes, "UpdateDefaults"); }
void UpdateDefaults2() { runDefaultsForm(DefaultsMember::Model, "UpdateDefaults2"); }
void UpdateDefaults3() { runDefaultsForm(DefaultsMember::SortOnly, "UpdateDefaults3"); }
void UpdateDefaults4() { runDefaultsForm(DefaultsMember::Locations, "UpdateDefaults4"); }
void UpdateDefaults5() { runDefaultsForm(DefaultsMember::Export, "UpdateDefaults5"); }

// ---- Choosers ------------------------------------------------------------------

namespace {

// A chooser: one option of radios, OK and Cancel; OK serves the choice.
void runChooser(const char* procedure, const char* title, std::vector<const char*> choices,
                const std::function<void(int)>& serve)
{
    // The scope lives until the chooser closes, so it covers the option windows and reports that
    // serve starts.
    KeptReportRequestScope scope;
    std::uint8_t option = 1;
    std::vector<ControlSpec> radios;
    int i = 0;
    for (const char* t : choices) {
        // Radios are 12 apart, and the box grows with their count. Example: four choices give
        // height 20 + 48 = 68 and a window 98 tall.
        radios.push_back(RADIO(t).at(20, 14 + 12 * i, 100, 10).name("?Loc:Option:Radio" + std::to_string(i + 1)));
        ++i;
    }
    const int height = 20 + 12 * i;
    Window w(WINDOW(title).mdi().at(0, 0, 180, height + 30).center().font("MS Sans Serif", 8).controls({
        BOX().at(6, 4, 168, height).name("?Box1"),
        OPTION("", std::move(radios)).at(12, 8, 150, height - 8).use(USE(option)).name("?Loc:Option"),
        BUTTON("&Ok").at(66, height + 8, 50, 16).name("?OkButton").isDefault(),
        BUTTON("&Cancel").at(122, height + 8, 50, 16).name("?CancelButton"),
    }));
    w.OPEN();
    ui::Dressing dressing{procedure, WindowTypeOptions, {}};
    ui::dressWindow(w, dressing);
    const int ok = w.FEQ("?OkButton"), cancel = w.FEQ("?CancelButton");
    bool opened = false;
    while (w.ACCEPT()) {
        const int event = w.EVENT();
        if (ui::frameEvent(w, dressing)) continue;
        if (ui::redisplayRejected(w)) continue;
        if (event == Event::OpenWindow) {
            if (!opened) w.DISPLAY();
            opened = true;
            // Each OpenWindow puts the cursor on the first radio.
            w.SELECT(w.FEQ("?Loc:Option:Radio1"));
        } else if (event == Event::GainFocus) {
            w.DISPLAY();
        } else if (event == Event::Accepted && w.FIELD() == ok) {
            // The choice is the 1-based radio position. serve runs its option windows and reports
            // while the chooser is still open.
            serve(option);
            w.POST(Event::CloseWindow);
        } else if (event == Event::Accepted && w.FIELD() == cancel) {
            w.POST(Event::CloseWindow);
        }
    }
    ui::undressWindow(w, dressing);
    w.CLOSE();
    // Whatever serve left, the chooser ends with GLO_Response 2.
    model::GLO_Response = 2;
}

// Reads the response of the last option window, or the 2 that runReportProcedure leaves for a
// report it cannot find.
bool cancelled() { return model::GLO_Response == 2; }

}  // namespace

void DepreciationMask()
{
    runChooser("DepreciationMask", "Depreciation Reports",
               {"&Book Value", "&Deferred Tax", "&Monthly Value", "&Tax Value"}, [](int choice) {
                   // Book Value uses ReportOptions10 and calls its procedure directly, choosing by
                   // ExcludeSales. Deferred Tax and Tax Value use ReportOptions2, and Monthly
                   // Value uses ReportOptions3.
                   switch (choice) {
                   case 1:
                       ReportOptions10();
                       if (cancelled()) return;
                       if (ExcludeSales != 0) BookValueDepNoSales();
                       else BookValueDep();
                       break;
                   case 2:
                       ReportOptions2();
                       if (!cancelled()) runReportProcedure("DefferredTaxDep");
                       break;
                   case 3:
                       ReportOptions3();
                       if (!cancelled()) runReportProcedure("MonthlyDep");
                       break;
                   case 4:
                       ReportOptions2();
                       if (!cancelled()) runReportProcedure("TaxValueDep");
                       break;
                   default: break;
                   }
               });
}

void MovementsMask()
{
    runChooser("MovementsMask", "Movements Reports ...",
               {"&Deleted Assets", "&Last Years Values", "&Purchases", "&Sales", "&Transfers"}, [](int choice) {
                   // The deleted-only flag is cleared for every choice and raised only for Deleted
                   // Assets, just before ReportOptions5 captures it.
                   GLO_DeletedOnly = 0;
                   // The option window, then the book report and the tax report.
                   auto bookThenTax = [](const char* options, auto book, auto tax) {
                       // The option window is run by name from the table. An absent name or a
                       // cancel stops there.
                       if (!runReportProcedure(options) || cancelled()) return;
                       // The book and tax names are chosen only after the option window has run,
                       // so Orientation and GLO_PrintByDates are read as they stand then.
                       if (BVal == 1) runReportProcedure(book());
                       if (TVal == 1) runReportProcedure(tax());
                   };
                   switch (choice) {
                   case 1:
                       GLO_DeletedOnly = 1;
                       ReportOptions5();
                       if (!cancelled()) runReportProcedure("DeletedAssetsMove");
                       break;
                   case 2:
                       ReportOptions3();
                       if (!cancelled()) runReportProcedure("LastYrsValuesMove");
                       break;
                   case 3:
                       bookThenTax("ReportOptions4", [] { return Orientation != 0 ? "PurchaseBook" : "PurchaseBVMove"; },
                                   [] { return Orientation != 0 ? "PurchaseTax" : "PurchaseTVMove"; });
                       break;
                   case 4:
                       bookThenTax("ReportOptions6", [] { return GLO_PrintByDates != 0 ? "SalesBVMove2" : "SalesBVMove"; },
                                   [] { return GLO_PrintByDates != 0 ? "SalesTVMove2" : "SalesTVMove"; });
                       break;
                   case 5:
                       bookThenTax("ReportOptions8", [] { return "TransferInMove"; },
                                   [] { return "TransferOutMove"; });
                       break;
                   default: break;
                   }
               });
}

void ReplacementReport()
{
    // Replacement shares ReportOptions3 with the monthly and last years' reports.
    KeptReportRequestScope scope;
    ReportOptions3();
    if (!cancelled()) runReportProcedure("ReplacementRep");
}

}  // namespace reports
