// The year end and the short year end: the roll-over of a register into its
// next financial year, a step at a time (the wizards and the progress window
// are ui/year_end_wizard.h).
//
// The whole year end is one transaction over AssetMaster, Control, Sales,
// Transfer, Variation, TaxVariation and TaxOverides, opened by begin() and
// kept open across the steps: the cleared transfer marks, what the caller
// recalculates before the roll-over, the new year end, the emptied
// movements and every removed or rolled asset reach the disk together at
// the last step, or nothing does (a refusal, cancel, a failed read or
// write, a crash). Other stations read the old year meanwhile and their
// writes wait.
//
// Every check that can refuse the run is made before its first change:
// another station with the register open, a file held by a window of this
// program or by another station, a year rolled already, a short year end
// that may not close the year. check() makes those that need no file of
// its own before anything is opened for writing (the files they read are
// only looked at, data/file_look.h), so that a refusal leaves every file as
// it was: none made, converted or brought up to date by an open for
// writing. begin() makes them again inside the transaction, where a file
// that could not be read before (missing, or of an earlier structure until
// its conversion) is read too. Another station that opens the register
// while the run goes on would work in the year the run closes: the first
// check is made again just before the commit, and such a station makes the
// whole run roll back, refused naming it.
//
// Each active asset's prior-year totals take what the closing year charged:
// all twelve periods at a year end; at a short year end the periods up to
// its end, nothing of a side whose start date follows that end (the asset
// starts in the new year), the whole year of tax of a listed asset whose
// full first year the short year charged, and nothing of a whole life year
// that the new year, in its moved calendar, charges again.
//
// Just before its commit the run makes the mark of a new year whose
// recalculation is due (data/new_year_mark.h) and holds it while the run
// object lives: the caller recalculates the new year after the commit, and
// a crash before that ends is told at the register's next open. The
// caller's whole recalculation removes the mark.
//
// The run shows nothing and waits for nobody: what went wrong is kept as a
// failure that the caller tells the user once the transaction has ended.
//
//   Idle --check--> Idle --begin--> Held --start--> Reading --step...--> Committed
//     |               |               |  \              |  \--cancel()--> Cancelled
//     '--> Refused    '--> Refused    |   '-cancel()--> Cancelled
//                                     '--> Failed       '--> Failed, Refused (rolled back)
//
// begin() clears the transfer selection marks once the checks have passed:
// a marked asset gets no tax depreciation, which the roll-over would then
// fold for good. Between begin() and start() the caller recalculates the
// register inside the run's transaction (the same thread). start() from
// Idle begins first.
//
// Sales and Transfer are opened exclusively for the run (one that does not
// exist holds no movement and is not made); the caller has
// AssetMaster, Control, Variation, TaxVariation and TaxOverides open.
#pragma once

#include "engine/financial_year.h"
#include "platform/values/dates.h"
#include "platform/values/decimal.h"

#include <set>
#include <string>

namespace engine {

// Periods of the financial year ending on `yearEnd` that a short year ending
// on `shortYearEnd` closes: 1 to 12, 12 in the year-end month.
int shortYearPeriods(platform::DayNumber yearEnd, platform::DayNumber shortYearEnd);

// Replacement and insurance values after indexing. The replacement value
// becomes REP_VAL x REPINDEX / 100 when its index is not 0; the insurance
// value becomes the new replacement value x INSINDEX / 100 when its index is
// not 0, or its own value x INSINDEX / 100 when there is no replacement
// value. Each is rounded half away from zero to cents once. `fits` is false
// when a result does not fit its field (11 digits, 2 of them decimals);
// `field` then names it.
struct IndexedValues {
    platform::Decimal replacement;
    platform::Decimal insurance;
    bool fits = true;
    const char* field = "";
};
IndexedValues indexValues(const platform::Decimal& replacement, const platform::Decimal& replacementIndex,
                          const platform::Decimal& insurance, const platform::Decimal& insuranceIndex);

// Why a run did not complete, for the caller to tell the user.
struct YearEndFailure {
    enum class Reason {
        None,
        FileInUse,        // `file` is held by another station or window
        AlreadyRolled,    // the stored year end is no longer the confirmed one (`yearEnd`)
        OutsideYear,      // the short year end lies outside the year ending on `yearEnd`
        MovementAfter,    // a sale or transfer of `asset` lies in period `period`, after the short year
        ValueTooLarge,    // indexing `asset` gives a value too large for `file` (the field)
        ReadFailed,       // reading `file` failed with `error`
        WriteFailed,      // writing `file` (`asset` when a record) failed with `error`
        OpenElsewhere,    // another station has the register open (`openBy` names it)
    };
    Reason reason = Reason::None;
    std::string file;
    std::string asset;
    int error = 0;
    int period = 0;
    platform::DayNumber yearEnd = 0;
    std::string openBy;   // OpenElsewhere: "<user> at station <station>", several joined by " or "
    bool heldHere = false;   // FileInUse: held by another window of this program
};

// Whether `shortYearEnd` may close the financial year ending on `yearEnd`:
// it must lie in that year (from the day after the previous year end to the
// year end), and no posted sale or transfer may lie in a period after it.
// Reads Sales and Transfer as they are, opening neither for writing (one
// that cannot be read so, the run checks again inside its transaction).
// Reason None when it may.
YearEndFailure checkShortYearEnd(platform::DayNumber yearEnd, platform::DayNumber shortYearEnd);

// Removes every transfer selection mark (TAX_TYPE + 128) from AssetMaster:
// inside the thread's transaction when one is open (it must hold
// AssetMaster), else in one of its own. Opens AssetMaster by its use
// counter for the run. Reason None when done.
YearEndFailure clearTransferMarks();

class YearEndRun {
public:
    enum class State { Idle, Held, Reading, Committed, Cancelled, Failed, Refused };

    // A year end: the year that ends on `confirmedYearEnd`, the year end the
    // user confirmed, rolls into the next one.
    explicit YearEndRun(platform::DayNumber confirmedYearEnd);
    // A short year end: the year closes on `shortYearEnd`; the next year
    // ends one year after it.
    YearEndRun(platform::DayNumber confirmedYearEnd, platform::DayNumber shortYearEnd);
    // A run still open is rolled back; Sales and Transfer are closed.
    ~YearEndRun();
    YearEndRun(const YearEndRun&) = delete;
    YearEndRun& operator=(const YearEndRun&) = delete;

    // Makes the checks that need nothing opened for writing: another
    // station with the register open, a movement file held by a window of
    // this program, the year rolled already, a short year end that may not
    // close the year. Refused when one fails (nothing changed, no file
    // opened for writing); else still Idle. The caller counts the files
    // the run needs only after it.
    State check();
    // Makes every check (check() first, unless it passed already), then
    // opens Sales and Transfer exclusively, opens
    // the transaction and clears the transfer marks inside it: Held.
    // Refused (nothing changed) when another station has the register open,
    // a file is held, the year was rolled already or the short year end may
    // not close the year.
    State begin();
    // From Held (or Idle, beginning first): moves the year end on, empties
    // the movements and reads the first asset. Committed at once when the
    // register holds no asset.
    State start();
    // Handles assets until their record lengths add up to `bytes` or more;
    // after the last one removes the write-off records of the codes left
    // without an asset, and commits.
    State step(long long bytes = 1000);
    // Rolls everything back: the register stays in the old year.
    void cancel();

    State state() const { return state_; }
    const YearEndFailure& failure() const { return failure_; }
    // Whole percent of the asset file's bytes handled, at most 100.
    int percent() const;
    platform::DayNumber newYearEnd() const { return newYearEnd_; }
    // Periods folded into the prior-year totals (12 for a year end).
    int periods() const { return periods_; }

private:
    bool refusedOpenElsewhere();
    bool refusedHeldHere();
    bool openMovements();
    bool readControl();
    bool checkYear();
    bool prepare();
    bool rollRecord();
    struct FoldPeriods {
        int book = 12, tax = 12;
    };
    bool isListed() const;
    FoldPeriods foldPeriods(bool listed) const;
    bool removeOrphanedSchedules();
    void readNext();
    void fail(YearEndFailure::Reason reason, std::string file, int error, std::string asset = {});
    void finish();
    void closeMovements();

    platform::DayNumber confirmed_;
    platform::DayNumber shortYearEnd_ = 0;
    bool isShort_ = false;
    char bookIndicator_ = 'N';  // CNT:DEPR_IND of the closing year
    char taxIndicator_ = 'N';   // CNT:TAX_IND of the closing year
    platform::DayNumber newYearEnd_ = 0;
    int periods_ = 12;
    State state_ = State::Idle;
    bool checked_ = false;   // check() passed
    YearEndFailure failure_;
    bool atEnd_ = false;
    long long fileBytes_ = 0;
    long long doneBytes_ = 0;
    bool salesOpen_ = false;
    bool transferOpen_ = false;
    std::string markDirectory_;   // where the run made its new year's mark, held while it lives
    std::set<std::string> removedCodes_;
};

}  // namespace engine
