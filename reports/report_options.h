// Report option windows, the defaults forms that change their saved
// options, and the choosers that chain an option window and its reports.
//
// An option window shows a report family's Defaults record (ranges, sort
// sequence, detail level) read-only, takes the period and the report's own
// choices, and on OK fills the asset queue and keeps the report request for
// its thread (report_request.h). It answers in GLO_Response: 1 after a
// successful OK, 2 otherwise. Whoever runs the report after it (a chooser or
// the window itself) holds a KeptReportRequestScope for as long as it runs.
//
// Every option window is one OptionWindow declaration run by
// runOptionWindow; a family adds its own controls and OK work through the
// declaration's hooks.
#pragma once

#include "platform/values/dates.h"
#include "platform/windows/control.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {
class Window;
}

namespace reports {

// ---- Report procedures by name -------------------------------------------
// A chooser runs its reports by name, so that a report built in another
// file plugs in by registering itself. Registering again replaces.
void registerReportProcedure(const std::string& name, std::function<void()> procedure);
// Runs the procedure registered under the name on this thread; without one,
// says the report is not in this version and returns false.
bool runReportProcedure(const std::string& name);

// ---- Periods ---------------------------------------------------------------
// The period of the working date in the financial year ending in the month
// of yearEnd: 1 the month after the year-end month, 12 the year-end month.
int defaultReportPeriod(platform::DayNumber workingDate, platform::DayNumber yearEnd);
// The month name of a period ("March    " padded to 9 as the names are
// stored; 0 is the year-end month).
std::string periodMonthName(int period, platform::DayNumber yearEnd);

// ---- Pending code re-numbering ---------------------------------------------
// An option window re-numbers the classification tables whose re-sort flag
// is set (GLO_SortCc, GLO_SortDep, GLO_SortGrp) before it reads anything,
// through the re-numbering the program installs at start-up: it is called
// with 1 (cost centres), 2 (departments) or 3 (groups). None installed: the
// codes are read as they stand.
using CodeRenumbering = std::function<void(int table)>;
void setCodeRenumbering(CodeRenumbering renumber);
// Runs the installed re-numbering for every table whose flag is 1, cost
// centres, departments and groups in that order.
void renumberPendingCodes();

// ---- Option windows --------------------------------------------------------
enum class PeriodEntry { None, Hidden, Shown, ShownZeroAllowed };
enum class DetailOption { None, DetailSummary, IncludeNotes };

// What the window shows and holds while it runs; the hooks read and change it.
struct OptionState {
    std::uint8_t period = 1;
    std::string monthName;
    std::uint8_t sort1 = 1, sort2 = 0, sort3 = 0;
    std::uint8_t notes = 1;          // 1 Detail (or notes Yes), 2 Summary (No)
    std::uint8_t subAssets = 0;
    std::string fromGroup, toGroup, fromDepartment, toDepartment, fromCostCentre, toCostCentre;
    std::string fromLocation, toLocation;
    platform::DayNumber yearEnd = 0;
    bool deletedOnly = false;        // the deleted assets' window: the queue holds only those
    bool byDates = false;            // the disposals' window in date mode: one entry per disposal
};

struct OptionWindow {
    std::string procedure;           // "ReportOptions2": the tips' key
    std::string title;
    int defaultsRecord = 2;
    void (*defaultsForm)() = nullptr;
    PeriodEntry period = PeriodEntry::Shown;
    bool setsPeriod = true;          // the period entry sets GLO_RepPeriod
    DetailOption detail = DetailOption::DetailSummary;
    bool subAssetTotals = true;
    bool sortSequence = true;
    bool locations = false;
    // Controls of the family's own, placed below the period line (y from 18).
    std::function<std::vector<platform::ControlSpec>(OptionState&)> extraControls;
    int extraHeight = 0;             // dialog units the extra controls take
    // Once the window is open (its own controls set up).
    std::function<void(platform::Window&, OptionState&)> onOpen;
    // Every event after the window's own handling.
    std::function<void(platform::Window&, OptionState&, int event, int field)> onEvent;
    // OK: builds the queue (default: BuildAssetQueue on the window's sort
    // sequence and range descriptions); none and noQueue: no queue at all.
    bool noQueue = false;
    std::function<void(const OptionState&)> buildQueue;
    // OK once the queue holds entries (or with noQueue): sets the family's
    // globals (default: GLO_DetSum and GLO_SubTot by the detail option).
    std::function<void(const OptionState&)> setGlobals;
    // Reports the window runs itself, on this thread, before it closes.
    std::function<void()> runReports;
};

// Runs the window to its end; returns and leaves in GLO_Response 1 after a
// successful OK, else 2.
int runOptionWindow(const OptionWindow& window);

// The default queue step of an option window on the given state.
void buildOptionQueue(const OptionState& state, bool deletedOnly = false);

// The period entry's answer: a period above 12 (or below `lowest`) beeps
// and takes the focus back; else its month name shows. False when refused.
bool acceptPeriodEntry(platform::Window& w, int entry, int period, int lowest, platform::DayNumber yearEnd,
                       std::string& monthName);

void ReportOptions1();   // asset listing: runs the listing itself
void ReportOptions2();   // deferred tax and tax value
void ReportOptions3();   // monthly, last years values, replacement
void ReportOptions5();   // deleted assets
void ReportOptions7();   // physical location: runs it itself
void ReportOptions9();   // the summaries: runs them itself
void ReportOptions10();  // book value
void ReportOptions4();   // purchases: dates, book/tax, orientation
void ReportOptions6();   // disposals: periods or dates, book/tax
void ReportOptions8();   // transfers: periods, in/out
void LabelsMask3();      // asset labels: runs them itself

// ---- Defaults forms --------------------------------------------------------
// Each edits the Defaults record the caller has read into its buffer, with
// GLO_Request 1 insert, 2 change or 3 delete; GLO_DefaultsSaved tells the
// caller whether to read the record again.
void UpdateDefaults();   // record 3: include notes
void UpdateDefaults2();  // sort, detail/summary, sub-asset totals
void UpdateDefaults3();  // sort only
void UpdateDefaults4();  // locations, no sort
void UpdateDefaults5();  // the export's: sort and the kind of file

// ---- Choosers --------------------------------------------------------------
void DepreciationMask();
void MovementsMask();
void ReplacementReport();

// The movement choosers run the option windows and reports of other files
// by their registered names: "ReportOptions4", "ReportOptions6",
// "ReportOptions8" (each answering in GLO_Response like an option window),
// "PurchaseBook", "SalesBVMove", "TransferInMove" and the rest.

}  // namespace reports
