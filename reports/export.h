// The export of one period's depreciation: the journal TCASH.DEL for the
// accounting package, or the asset file EXPORT.TXT.
//
// Both are comma-delimited text, one record a line ended by CR LF. A text
// field is cut to its width, any control byte in it becomes a blank (so a
// record is always one line), trailing blanks go, a double quote is written
// twice and the whole is put in double quotes; the bytes are the stored
// ones (Windows-1252). A date of 0 is written "".
//
// The export fills its own asset list from the register (descriptions
// compared as stored, bounds inclusive), rebuilds each asset as at the end
// of the period and writes the file through a whole-file replacement: the
// old file stays until the new one is complete and in place, and a failure
// leaves no new file. It answers with a status; the caller speaks.
#pragma once

#include "model/asset_master.h"
#include "platform/values/dates.h"
#include "platform/values/decimal.h"
#include "platform/values/time_slice.h"

#include <cstdint>
#include <memory>
#include <vector>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace reports {

// ---- The text forms ----

// A text field of `width` characters, quoted.
std::string exportText(std::string_view value, std::size_t width);
// "1500", "1234.5", "-0.05", "0".
std::string plainDecimal(const platform::Decimal& value);
// dd/mm/yyyy with a blank for a day's leading zero; "" for 0 (unquoted).
std::string exportDate(platform::DayNumber day);

// The default period of a working date: the period it falls in.
int exportDefaultPeriod(platform::DayNumber workingDate, platform::DayNumber yearEnd);
// The last day of a period of the financial year ending yearEnd.
platform::DayNumber exportPeriodEnd(platform::DayNumber yearEnd, int period);

// One group's journal pair, or nothing when the value is too wide for the
// journal's DECIMAL(9,2).
struct JournalGroup {
    std::string description;       // GRP:GRP_DESC
    std::string expenseAccount;    // GRP:DEPR_AC
    std::string accumulatedAccount;   // GRP:ACC_DEP_AC
    platform::Decimal value;       // the period's depreciation of its assets
};
std::optional<std::string> journalPair(int period, platform::DayNumber periodEnd, const JournalGroup& group);

// The heading line of EXPORT.TXT.
std::string exportHeading();

// The method texts of an asset ("SL 20%", "VAR 5YR", ...); blank for a code
// outside the tables or a variable method without its years.
std::string bookMethodText(const model::AssetMasterRecord& asset, std::optional<int> variationYears);
std::string taxMethodText(const model::AssetMasterRecord& asset, std::optional<int> taxVariationYears);

// One asset line of EXPORT.TXT.
struct ExportDescriptions {
    std::string group, costCentre, department;
};
std::string exportAssetLine(const model::AssetMasterRecord& asset, const ExportDescriptions& descriptions,
                            const std::string& bookMethod, const std::string& taxMethod);

// ---- The run ----

enum class ExportKind { Journal, AssetFile };

struct ExportChoice {
    int period = 1;
    ExportKind kind = ExportKind::AssetFile;
    int sort1 = 1, sort2 = 0, sort3 = 0;   // as the defaults record holds them
    std::int16_t fromGroup = 0, toGroup = 0;
    std::int16_t fromCostCentre = 0, toCostCentre = 0;
    std::int16_t fromDepartment = 0, toDepartment = 0;
    std::string directory;   // the register directory
};

enum class ExportStatus {
    Completed,
    NoAssets,        // the asset file is empty
    NoRecords,       // nothing within the ranges, or nothing the period holds
    CreateFailed,    // the file could not be made
    WriteFailed,     // a record could not be written
    ValueTooWide,    // a group's journal value does not fit
    Cancelled,
};

struct ExportOutcome {
    ExportStatus status = ExportStatus::Completed;
    std::string message;   // the text to show for a failure
    std::string path;      // the file written
    long lines = 0;
};

// The file name of the kind inside directory.
std::string exportFileName(const std::string& directory, ExportKind kind);

// One pass of the export in steps. start() makes the list and begins the
// new file; step() handles one asset (false once all are handled or the
// pass stopped on a failure); finish() writes the last journal pair and
// puts the file in place. Dropped before finish(), it leaves the old file.
class ExportRun {
public:
    explicit ExportRun(ExportChoice choice);
    ~ExportRun();
    ExportRun(const ExportRun&) = delete;
    ExportRun& operator=(const ExportRun&) = delete;

    bool start();
    bool step();
    bool finish();
    bool stopped() const;              // a failure ended it; outcome() says which
    long done() const;
    long total() const;
    const ExportOutcome& outcome() const;

private:
    struct State;
    std::unique_ptr<State> s_;
};

// The export over a consistent register: when a file it reads changed
// during a pass, the pass's file is dropped and it runs again; the third
// pass reads inside one transaction over those files (in one go), so that
// the file written always agrees with one state of the register.
class ExportPasses {
public:
    explicit ExportPasses(ExportChoice choice);
    ~ExportPasses();   // unfinished: cancelled, the old file stays
    ExportPasses(const ExportPasses&) = delete;
    ExportPasses& operator=(const ExportPasses&) = delete;

    // Works until done or the slice is over (at least one step); false
    // once done.
    bool slice(platform::TimeSlice& slice);
    int percent() const;
    long done() const;
    long total() const;
    int passes() const { return pass_; }
    ExportOutcome outcome() const;   // once done

private:
    bool beginPass();
    void endPass();
    void endTransaction();

    ExportChoice choice_;
    std::unique_ptr<ExportRun> run_;
    std::vector<std::uint64_t> stamps_;
    int pass_ = 1;
    bool framed_ = false;
    bool done_ = false;
};

// Runs the export. progress(done, total) is asked between assets; false
// cancels (the old file stays). The caller has AssetMaster, Control, Group,
// CostCentre, Department, Sales, Transfer, Variation and TaxVariation open.
ExportOutcome runExport(const ExportChoice& choice,
                        const std::function<bool(long done, long total)>& progress = {});

}  // namespace reports
