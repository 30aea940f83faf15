// The export files (see export.h).
#include "reports/export.h"

#include "data/code_names.h"
#include "engine/write_off_schedules.h"
#include "model/code_tables.h"
#include "model/control.h"
#include "model/globals.h"
#include "model/record_buffer.h"
#include "model/write_offs.h"
#include "model/movements.h"
#include "platform/files/replacement_file.h"
#include "platform/files/transaction.h"
#include "platform/system/paths.h"
#include "platform/values/errors.h"
#include "platform/values/picture.h"
#include "platform/values/text.h"
#include "platform/values/time_slice.h"
#include "reports/asset_queue.h"
#include "reports/report_asset.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace reports {

using namespace platform;

namespace {

// Bytes below a blank, and DEL, count as control bytes.
bool controlByte(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
}

// Appends the field's quoted text: control bytes become blanks, trailing
// blanks go, a double quote is written twice.
void appendExportText(std::string& out, std::string_view value, std::size_t width)
{
    // Cut to the field's width first; then trailing blanks and control bytes go. For example,
    // 'ab"c  ' at width 8 becomes "ab""c". The quote is doubled after the cut, so the quoted text
    // may run past the width.
    if (value.size() > width) value = value.substr(0, width);
    std::size_t end = value.size();
    while (end > 0 && (value[end - 1] == ' ' || controlByte(value[end - 1]))) --end;
    out.push_back('"');
    for (char c : value.substr(0, end)) {
        if (controlByte(c)) c = ' ';
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
}

}  // namespace

std::string exportText(std::string_view value, std::size_t width)
{
    std::string out;
    appendExportText(out, value, width);
    return out;
}

std::string plainDecimal(const Decimal& value) { return value.toString(); }

// A day number of 0 exports blank rather than as a formatted date.
std::string exportDate(DayNumber day) { return day == 0 ? std::string() : FORMAT(static_cast<long long>(day), "@D6"); }

int exportDefaultPeriod(DayNumber workingDate, DayNumber yearEnd)
{
    const int m = MONTH(workingDate), y = MONTH(yearEnd);
    // Months are counted from the one after the year end. With a February (2) year end, working
    // month May (5) gives 3, February itself gives 12 and January gives 11.
    return m > y ? m - y : 12 - (y - m);
}

DayNumber exportPeriodEnd(DayNumber yearEnd, int period) { return reportPeriod(yearEnd, period).end(); }

namespace {

// The journal value's field: seven integer digits and two decimals.
bool fitsJournal(const Decimal& value) { return value.abs() < Decimal(10000000); }

std::string journalLine(int period, DayNumber periodEnd, const std::string& description, const std::string& account,
                        const std::string& contra, const Decimal& value)
{
    // Fields in order: DEP and the period, the period end, description, account, contra, a literal
    // 0, then the value to two decimals. Each line ends with CR LF.
    std::string line = exportText("DEP" + std::to_string(period), 8);
    line += "," + exportText(FORMAT(static_cast<long long>(periodEnd), "@D5"), 8);
    line += "," + exportText(description, 35);
    line += "," + exportText(account, 8);
    line += "," + exportText(contra, 8);
    line += ",0," + value.roundTo(2).toFixed(2) + "\r\n";
    return line;
}

// Parallel to HeadingWidths and to the texts in exportAssetLine: entry i of each names, limits and
// fills the same column.
const char* const HeadingTexts[] = {"ASSETNO",   "SUBCODE",    "DESCRIPTION", "GROUP",     "COST CENTRE",
                                    "DEPARTMENT", "SERIAL NUMBER", "LOCATION", "QTY",       "PUR DATE",
                                    "DEP DATE",  "TAX DATE",   "DEP TYPE",    "TAX TYPE",  "INIT",
                                    "COST PRICE", "RES VALUE", "TAX COST",    "TAX RES VALUE", "PR YR DEPR",
                                    "PR YR TAX"};
constexpr std::size_t HeadingWidths[] = {8, 5, 35, 20, 20, 20, 20, 20, 5, 10, 10, 10, 8, 8, 7, 14, 14, 14, 14, 14, 14};
// Each of the 24 period columns, 12 book and 12 tax, is 14 wide.
constexpr std::size_t AmountWidth = 14;

std::string quantityText(const Decimal& qty)
{
    // A zero quantity exports blank. Otherwise the whole part is right-justified in 5 characters;
    // for example, 12 gives "   12".
    if (qty.isZero()) return {};
    std::string digits = std::to_string(qty.toInteger());
    if (digits.size() < 5) digits.insert(0, 5 - digits.size(), ' ');
    return digits;
}

std::string rateText(const Decimal& rate) { return rate.toString(); }

// The methods whose texts carry the asset's variation years.
constexpr int VariableBookMethod = 6;
constexpr int VariableTaxMethod = 3;
// For example, a stored 130 reads as tax method 2.
int taxMethodCode(const model::AssetMasterRecord& asset)
{
    // The selection mark of a range transfer (128) is no part of the method.
    return static_cast<int>(asset.TAX_TYPE()) % 128;
}

// The error number, then the C library's text for it.
std::string systemText(int e) { return "(" + std::to_string(e) + ") " + std::strerror(e); }

}  // namespace

std::optional<std::string> journalPair(int period, DayNumber periodEnd, const JournalGroup& group)
{
    // A group total of ten million or more, in either sign, gives no pair; the caller turns that
    // into ValueTooWide.
    if (!fitsJournal(group.value)) return std::nullopt;
    // The accounts are cut to the journal's 8 characters before both lines use them.
    const std::string expense = group.expenseAccount.substr(0, std::min<std::size_t>(8, group.expenseAccount.size()));
    const std::string accumulated =
        group.accumulatedAccount.substr(0, std::min<std::size_t>(8, group.accumulatedAccount.size()));
    // The expense account takes the value and the accumulated account the negated value, so each
    // pair nets to zero.
    return journalLine(period, periodEnd, group.description, expense, accumulated, group.value) +
           journalLine(period, periodEnd, group.description, accumulated, expense, -group.value);
}

std::string exportHeading()
{
    std::string line;
    for (std::size_t i = 0; i < std::size(HeadingTexts); ++i)
        line += (i ? "," : "") + exportText(HeadingTexts[i], HeadingWidths[i]);
    for (const char* kind : {"DEPR", "TAX"})
        for (int p = 1; p <= 12; ++p)
            line += "," + exportText(std::string(kind) + " (" + std::to_string(p) + ")", AmountWidth);
    return line + "\r\n";
}

std::string bookMethodText(const model::AssetMasterRecord& asset, std::optional<int> variationYears)
{
    switch (static_cast<int>(asset.DEP_TYPE())) {
    case 1: return "SL " + rateText(asset.DEP_RATE().value()) + "%";
    case 2: return "RB " + rateText(asset.DEP_RATE().value()) + "%";
    // Code 3 shows the record's own NO_YEARS, not variation years.
    case 3: return "SD " + std::to_string(static_cast<int>(asset.NO_YEARS())) + "YR";
    case 4: return "IMM W/O";
    // Blank when the variable method's years could not be found.
    case VariableBookMethod: return variationYears ? "VAR " + std::to_string(*variationYears) + "YR" : std::string();
    case 7: return "W/O YEND";
    default: return {};
    }
}

std::string taxMethodText(const model::AssetMasterRecord& asset, std::optional<int> taxVariationYears)
{
    // The tax codes are numbered differently from the book codes: 3 is the variable method here,
    // and the transfer mark is stripped first.
    switch (taxMethodCode(asset)) {
    case 1: return "SL " + rateText(asset.TAX_RATE().value()) + "%";
    case 2: return "RB " + rateText(asset.TAX_RATE().value()) + "%";
    case VariableTaxMethod: return taxVariationYears ? "VAR " + std::to_string(*taxVariationYears) + "YR" : std::string();
    case 4: return "IMM W/O";
    case 5: return "W/O YEND";
    default: return {};
    }
}

std::string exportAssetLine(const model::AssetMasterRecord& a, const ExportDescriptions& d,
                            const std::string& bookMethod, const std::string& taxMethod)
{
    const std::string texts[] = {a.ASSETNO().str(),
                                 a.SUBCODE().str(),
                                 a.DESC().str(),
                                 d.group,
                                 d.costCentre,
                                 d.department,
                                 a.SERNO().str(),
                                 a.LOCATION().str(),
                                 quantityText(a.QTY().value()),
                                 exportDate(static_cast<DayNumber>(a.BUYDATE())),
                                 exportDate(static_cast<DayNumber>(a.DEPBEGDT())),
                                 exportDate(static_cast<DayNumber>(a.TAXBEGDT())),
                                 bookMethod,
                                 taxMethod,
                                 plainDecimal(a.INITRATE().value()),
                                 plainDecimal(a.COST_PRICE().value()),
                                 plainDecimal(a.RES_VALUE().value()),
                                 plainDecimal(a.TAX_COST().value()),
                                 plainDecimal(a.TAX_RVAL().value()),
                                 plainDecimal(a.PR_YR_DEPR().value()),
                                 plainDecimal(a.PR_YR_TAX().value())};
    std::string line;
    line.reserve(512);
    // Each field is quoted and cut to its heading's width; the 24 period amounts follow at 14
    // characters each.
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        if (i) line.push_back(',');
        appendExportText(line, texts[i], HeadingWidths[i]);
    }
    for (int p = 1; p <= 12; ++p) {
        line.push_back(',');
        appendExportText(line, plainDecimal(a.DEPREC(p).value()), AmountWidth);
    }
    for (int p = 1; p <= 12; ++p) {
        line.push_back(',');
        appendExportText(line, plainDecimal(a.TAX(p).value()), AmountWidth);
    }
    line += "\r\n";
    return line;
}

std::string exportFileName(const std::string& directory, ExportKind kind)
{
    const std::string clipped = CLIP(directory);
    const char* name = kind == ExportKind::Journal ? "TCASH.DEL" : "EXPORT.TXT";
    if (clipped.empty()) return name;
    // A blank directory gives the bare name; otherwise a slash is added unless the directory
    // already ends in one.
    return clipped + (clipped.back() == '/' ? "" : "/") + name;
}

namespace {

struct Range {
    std::string from, to;
    // Both bounds are inclusive and compared as the descriptions are stored, not upper-cased as
    // the queue's bounds are.
    bool holds(const std::string& value) const { return compareText(value, from) >= 0 && compareText(value, to) <= 0; }
};

// Where a write-off schedule file keeps an asset's variation years.
struct YearsFile {
    KeyedFile& (*file)();
    const char* key;   // the asset's key (number and sub-code)
    void (*setAsset)(const model::AssetMasterRecord& asset);
    int (*years)();
};

// The book side reads Variation by VAR:ASSET_KEY and the tax side reads TaxVariation by
// TXV:ASSET_KEY. Each setter writes the asset's number and sub-code into its own file's buffer.
const YearsFile BookYears{&model::Variation, "VAR:ASSET_KEY",
                          [](const model::AssetMasterRecord& a) {
                              model::VAR().ASSETNO() = a.ASSETNO().str();
                              model::VAR().SUBCODE() = a.SUBCODE().str();
                          },
                          [] { return static_cast<int>(model::VAR().YEARS()); }};
const YearsFile TaxYears{&model::TaxVariation, "TXV:ASSET_KEY",
                         [](const model::AssetMasterRecord& a) {
                             model::TXV().ASSETNO() = a.ASSETNO().str();
                             model::TXV().SUBCODE() = a.SUBCODE().str();
                         },
                         [] { return static_cast<int>(model::TXV().YEARS()); }};

// The pass's write-off schedules, each side's file read once, the first
// time a variable method needs it (a pass whose files changed under it is
// run again: ExportPasses); where the copy can't be used, an asset's
// schedule is read by its key.
struct PassSchedules {
    engine::WriteOffSchedules book{engine::Side::Book}, tax{engine::Side::Tax};
    bool bookRead = false, taxRead = false;
};

// The variation years a method text shows; read only for a variable
// method, the only text that has them.
std::optional<int> yearsOf(PassSchedules& schedules, const model::AssetMasterRecord& asset, bool tax)
{
    // Only variable methods carry years; any other method returns none without touching a file.
    if (tax ? taxMethodCode(asset) != VariableTaxMethod : static_cast<int>(asset.DEP_TYPE()) != VariableBookMethod)
        return std::nullopt;
    const YearsFile& from = tax ? TaxYears : BookYears;
    engine::WriteOffSchedules& kept = tax ? schedules.tax : schedules.book;
    bool& read = tax ? schedules.taxRead : schedules.bookRead;
    // Each side's schedule copy is loaded the first time this pass needs it.
    if (!read) kept.refresh(), read = true;
    KeyedFile& file = from.file();
    // The buffer is cleared and given the asset's number and sub-code before either look-up below.
    file.CLEAR();
    from.setAsset(asset);
    // With a usable copy the schedule is looked up there. Otherwise the asset's record is read by
    // its key, and a missing record gives none.
    if (kept.usable()) {
        engine::WriteOffSchedule schedule;
        if (!kept.find(schedule)) return std::nullopt;
        return schedule.years;
    }
    file.GET(file.KEY(from.key));
    if (ERRORCODE() != 0) return std::nullopt;
    return from.years();
}

// The pass's descriptions by code: a pass whose tables changed under it is
// run again (ExportPasses), so one look-up a code serves the pass.
class PassNames {
public:
    const std::string& operator()(Dimension d, long long code)
    {
        // One map per dimension. std::unordered_map keeps each element in place as others are
        // added, so the references handed out stay valid for the whole pass, which Listed relies
        // on.
        auto& kept = names_[std::size_t(d == Dimension::Group ? 0 : d == Dimension::CostCentre ? 1 : 2)];
        auto it = kept.find(code);
        // The first request for a code does the look-up; later requests reuse it.
        if (it == kept.end()) it = kept.emplace(code, describeCode(d, code)).first;
        return it->second;
    }

private:
    std::array<std::unordered_map<long long, std::string>, 3> names_;
};

// An entry of the export's list: its asset's number, sub-code and
// indicator (clipped), its descriptions (the pass's own: PassNames keeps
// them for the pass) and its record's id.
struct Listed {
    std::string number, subCode, indicator;
    // These point into PassNames' maps, so a Listed must not outlive the PassNames that filled it.
    const std::string* group = nullptr;
    const std::string* costCentre = nullptr;
    const std::string* department = nullptr;
    // The record id read from the file buffer, used by the read-ahead and to rebuild a file
    // position.
    std::int64_t id = 0;

    // As a queue entry, its record found by its file position.
    AssetQueueEntry entry() const
    {
        AssetQueueEntry e;
        e.NO = number, e.SCODE = subCode, e.IND = indicator;
        e.GRP = *group, e.CC = *costCentre, e.DEP = *department;
        // The position is built from the id, so readQueueEntry reaches this record even when two
        // copies share number, sub-code and indicator.
        e.POSITION = model::AssetMaster().positionOf(-1, id, {});
        return e;
    }
};

// The export's own list: every record but the deleted ones within the
// ranges, descriptions as stored, ordered by the sort codes.
std::vector<Listed> exportList(const ExportChoice& choice, int sort1, int sort2, int sort3, PassNames& names)
{
    // Each bound is the description of the chosen code, as stored.
    const Range groups{describeCode(Dimension::Group, choice.fromGroup), describeCode(Dimension::Group, choice.toGroup)};
    const Range costCentres{describeCode(Dimension::CostCentre, choice.fromCostCentre),
                            describeCode(Dimension::CostCentre, choice.toCostCentre)};
    const Range departments{describeCode(Dimension::Department, choice.fromDepartment),
                            describeCode(Dimension::Department, choice.toDepartment)};
    std::vector<Listed> list;
    KeyedFile& assets = model::AssetMaster();
    assets.SET();
    for (assets.NEXT(); ERRORCODE() == 0; assets.NEXT()) {
        const auto ass = model::ASS();   // the buffer itself: look-ups leave it as it is
        // Deleted records are never exported.
        if (ass.INDICATOR() == "D") continue;
        Listed e;
        // Each description is looked up only after the previous range has passed.
        e.group = &names(Dimension::Group, ass.GROUP());
        if (!groups.holds(*e.group)) continue;
        e.costCentre = &names(Dimension::CostCentre, ass.COSTCNTRNO());
        if (!costCentres.holds(*e.costCentre)) continue;
        e.department = &names(Dimension::Department, ass.DEPTNO());
        if (!departments.holds(*e.department)) continue;
        e.number = CLIP(ass.ASSETNO().str());
        e.subCode = CLIP(ass.SUBCODE().str());
        e.indicator = CLIP(ass.INDICATOR().str());
        e.id = assets.buffer().current;
        list.push_back(std::move(e));
    }
    clearError();

    // The entries' places are sorted, then each entry moved once to its own.
    std::vector<std::uint32_t> order(list.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = std::uint32_t(i);
    // The first sort is by asset number, sub-code and indicator. Every later sort is stable, so
    // this order survives as the last tie-break.
    std::stable_sort(order.begin(), order.end(), [&list](std::uint32_t a, std::uint32_t b) {
        const Listed &x = list[a], &y = list[b];
        if (int c = compareText(x.number, y.number)) return c < 0;
        if (int c = compareText(x.subCode, y.subCode)) return c < 0;
        return compareText(x.indicator, y.indicator) < 0;
    });
    // The fields are sorted least significant first, since each stable sort keeps the previous
    // order among ties. A first code of 2 to 4 becomes 1 group, 2 cost centre or 3 department
    // through sort1 - 1. For example, 3,1,0 orders by cost centre, then group, then asset key. A
    // code of 0 or above 3 adds no sort, and a first code of 1 keeps the asset-key order.
    if (sort1 != 1) {
        auto byField = [&](int code) {
            const std::string* Listed::*field = code == 1 ? &Listed::group
                                                : code == 2 ? &Listed::costCentre
                                                : code == 3 ? &Listed::department
                                                            : nullptr;
            if (!field) return;
            std::stable_sort(order.begin(), order.end(), [&list, field](std::uint32_t a, std::uint32_t b) {
                return compareText(*(list[a].*field), *(list[b].*field)) < 0;
            });
        };
        byField(sort3);
        byField(sort2);
        byField(sort1 - 1);
    }
    std::vector<Listed> sorted;
    sorted.reserve(list.size());
    // Each entry is moved once into its sorted place, rather than the entries themselves being
    // shuffled by every sort.
    for (std::uint32_t i : order) sorted.push_back(std::move(list[i]));
    return sorted;
}

// Pending lines are written out once they reach 64 KiB.
constexpr std::size_t BlockBytes = 1 << 16;
// Records fetched together per read-ahead.
constexpr long EntriesReadAhead = 256;

ExportOutcome failed(ExportStatus status, std::string message)
{
    ExportOutcome out;
    out.status = status;
    out.message = std::move(message);
    return out;
}

}  // namespace

// ---- One pass --------------------------------------------------------------------

struct ExportRun::State {
    // The journal: one pair for each group, after its last asset.
    struct OpenGroup {
        // The description that breaks the journal, the code used for the account look-up, and the
        // summed period depreciation.
        std::string description;
        long long code = 0;
        Decimal value;
    };
    ExportChoice choice;
    bool journal = false;
    DayNumber yearEnd = 0;
    std::vector<Listed> list;
    ReportPeriod period;
    AssetSelection rules;
    std::unique_ptr<ReplacementFile> file;
    std::optional<OpenGroup> current;
    // next counts the entries stepped, read or not; delivered counts only those the selection
    // kept, which finish tests.
    long next = 0, delivered = 0;
    bool stopped = false;
    ExportOutcome out;
    // Lines are written a block at a time; a failed write of a block fails
    // the export as a failed line would.
    std::string pending;
    PassNames names;
    PassSchedules schedules;
    // The records of the next entries, read together: the list is in the
    // order of the sort codes, not the file's, and one read of many costs
    // little more than one read of one. A record changed after it was read
    // changes the pass's stamps, and the pass runs again.
    std::vector<StoredRow> ahead;
    std::size_t aheadNext = 0;
    long aheadEnd = 0;   // the list index after the entries read ahead

    // Reads the entry's record into the AssetMaster buffer (as
    // readQueueEntry does).
    bool readEntry(long index)
    {
        const Listed& listed = list[std::size_t(index)];
        KeyedFile& assets = model::AssetMaster();
        // Past the block read ahead, the next 256 ids at most are fetched together. A failed fetch
        // clears the block, so every entry in it is read singly.
        if (index >= aheadEnd) {
            aheadEnd = std::min<long>(index + EntriesReadAhead, long(list.size()));
            std::vector<std::int64_t> ids;
            for (long i = index; i < aheadEnd; ++i) ids.push_back(list[std::size_t(i)].id);
            if (!assets.fetchByIds(ids, ahead)) ahead.clear();
            aheadNext = 0;
            clearError();
        }
        // A row is used only when its id is the entry's, and it must still hold the entry's
        // number, sub-code and indicator. Otherwise the entry is read by its position.
        if (aheadNext < ahead.size() && ahead[aheadNext].id == listed.id) {
            assets.takeRow(assets.buffer(), ahead[aheadNext++]);
            return bufferHoldsAsset(listed.number, listed.subCode, listed.indicator);
        }
        return readQueueEntry(listed.entry());
    }

    std::string writeFailure() const
    {
        // The journal and the asset export name their failed add differently; both give the system
        // error and the untouched file.
        return (journal ? "1: ADD(TCASH) " : "ADD(EXPORT) ") + systemText(file->error()) + notWritten();
    }

    // The file a failure left as it was, named in full.
    std::string notWritten() const
    {
        return "|" + pathOnDisk(out.path) + " was not written; what it held before is kept.";
    }

    bool put(std::string_view lines, long count)
    {
        pending += lines;
        out.lines += count;
        // The line count grows when lines are queued, before they reach the disk; a failed flush
        // stops the run.
        return pending.size() < BlockBytes || flush();
    }

    bool flush()
    {
        const bool written = file->write(pending);
        // Pending is dropped whether or not the write worked; after a failure the run is stopped
        // anyway.
        pending.clear();
        return written || stop(ExportStatus::WriteFailed, writeFailure());
    }

    bool stop(ExportStatus status, std::string message)
    {
        out = failed(status, std::move(message));
        // Once stopped, step and finish return false at once, and the outcome keeps this failure.
        stopped = true;
        return false;
    }

    bool writePair(const OpenGroup& g)
    {
        if (CLIP(g.description).empty()) return true;   // no group to post to
        model::Group().CLEAR();
        model::GRP().GRP_CODE() = g.code;
        // The accounts come from the group record with this code. A missing record gives blank
        // accounts, not a failure.
        model::Group().GET(model::Group().KEY("GRP:GRP_NO"));
        const bool found = ERRORCODE() == 0;
        clearError();
        const JournalGroup group{g.description, found ? CLIP(model::GRP().DEPR_AC().str()) : std::string(),
                                 found ? CLIP(model::GRP().ACC_DEP_AC().str()) : std::string(), g.value};
        // The pair is dated at the end of the report period.
        const auto pair = journalPair(choice.period, period.end(), group);
        if (!pair)
            return stop(ExportStatus::ValueTooWide, "The depreciation of the group " + CLIP(g.description) + " (" +
                                                        g.value.toFixed(2) + ") is too large for the journal.");
        return put(*pair, 2);
    }
};

ExportRun::ExportRun(ExportChoice choice) : s_(std::make_unique<State>())
{
    s_->choice = std::move(choice);
}

ExportRun::~ExportRun() = default;

bool ExportRun::start()
{
    State& s = *s_;
    // The checks run in order: an empty asset file first, then the year end from the first Control
    // record, which is 0 when there is none.
    if (model::AssetMaster().RECORDS() == 0) return s.stop(ExportStatus::NoAssets, "There are no Assets to export !");
    KeyedFile& control = model::Control();
    control.SET();
    control.NEXT();
    s.yearEnd = ERRORCODE() == 0 ? static_cast<DayNumber>(model::CNT().YEAR_END()) : 0;
    clearError();

    const ExportChoice& choice = s.choice;
    s.journal = choice.kind == ExportKind::Journal;
    // The journal's list uses codes 2,2,3, which order it by group, cost centre, then department.
    // Each group's assets are therefore adjacent, and one pair per group is enough.
    s.list = s.journal ? exportList(choice, 2, 2, 3, s.names)
                       : exportList(choice, choice.sort1, choice.sort2, choice.sort3, s.names);
    if (s.list.empty()) return s.stop(ExportStatus::NoRecords, "No records found within specified range.");

    s.period = reportPeriod(s.yearEnd, choice.period);
    // There is no quantity test; the export's own selection rules apply in bufferAsAt.
    s.rules.quantityTest = false;
    s.rules.exportRules = true;
    s.out.path = exportFileName(choice.directory, choice.kind);
    s.file = std::make_unique<ReplacementFile>(s.out.path);
    // Nothing is written before begin succeeds. A failure names either why the path is not a file
    // or the system error.
    if (!s.file->begin())
        return s.stop(ExportStatus::CreateFailed,
                      "Create Export Failed ! " +
                          (s.file->notAFile().empty() ? systemText(s.file->error()) + s.notWritten()
                                                      : s.file->notAFile()));
    // Only the asset export has a heading line.
    return s.journal || s.put(exportHeading(), 1);
}

bool ExportRun::step()
{
    State& s = *s_;
    // False ends the pass: the run has stopped, or every entry has been stepped.
    if (s.stopped || s.next >= total()) return false;
    const long index = s.next++;
    const Listed& listed = s.list[std::size_t(index)];
    std::optional<AssetAsAt> asAt;
    if (s.readEntry(index)) asAt = bufferAsAt(s.period, s.rules);
    clearError();
    // An entry that could not be read, or that the selection leaves out, is skipped. It counts in
    // done() but not in delivered.
    if (!asAt) return true;
    ++s.delivered;
    const model::AssetMasterRecord& ass = asAt->asset;
    if (s.journal) {
        // A change of group description closes the open group with its pair before the new group
        // opens.
        if (s.current && compareText(s.current->description, *listed.group) != 0) {
            if (!s.writePair(*s.current)) return false;
            s.current.reset();
        }
        // The new group keeps the code of its first asset.
        if (!s.current) s.current = State::OpenGroup{*listed.group, static_cast<long long>(ass.GROUP()), Decimal()};
        // Only the chosen period's depreciation is posted.
        s.current->value += ass.DEPREC(s.choice.period).value();
        return true;
    }
    const ExportDescriptions descriptions{s.names(Dimension::Group, ass.GROUP()),
                                          s.names(Dimension::CostCentre, ass.COSTCNTRNO()),
                                          s.names(Dimension::Department, ass.DEPTNO())};
    clearError();
    // Years are read only for variable methods.
    const std::string book = bookMethodText(ass, yearsOf(s.schedules, ass, false));
    const std::string tax = taxMethodText(ass, yearsOf(s.schedules, ass, true));
    clearError();
    return s.put(exportAssetLine(ass, descriptions, book, tax), 1);
}

bool ExportRun::finish()
{
    State& s = *s_;
    if (s.stopped) return false;
    // A list whose entries the selection all left out ends as NoRecords, like an empty list.
    if (s.delivered == 0) return s.stop(ExportStatus::NoRecords, "No records found within specified range.");
    // The last group has no later change to close it, so its pair is written here, before the
    // final flush.
    if (s.journal && s.current && !s.writePair(*s.current)) return false;
    if (!s.pending.empty() && !s.flush()) return false;
    // Only commit puts the new file in place of the old one; Completed is set only after it
    // succeeds.
    if (!s.file->commit())
        return s.stop(ExportStatus::CreateFailed,
                      "Create Export Failed ! " + systemText(s.file->error()) + s.notWritten());
    s.out.status = ExportStatus::Completed;
    return true;
}

bool ExportRun::stopped() const { return s_->stopped; }
// The progress count: entries stepped, whether kept or skipped.
long ExportRun::done() const { return s_->next; }
long ExportRun::total() const { return static_cast<long>(s_->list.size()); }
const ExportOutcome& ExportRun::outcome() const { return s_->out; }

// ---- Passes over a consistent register -------------------------------------------

namespace {

std::vector<KeyedFile*> exportFiles()
{
    // A change stamp moving on any of these files during a pass makes that pass's output stale.
    return {&model::AssetMaster(), &model::Control(), &model::CostCentre(), &model::Department(),
            &model::Group(),       &model::Sales(),   &model::Transfer(),   &model::Variation(),
            &model::TaxVariation()};
}

std::vector<std::uint64_t> stampsOf(const std::vector<KeyedFile*>& files)
{
    std::vector<std::uint64_t> v;
    for (KeyedFile* f : files) v.push_back(f->changeStamp());
    return v;
}

}  // namespace

ExportPasses::ExportPasses(ExportChoice choice) : choice_(std::move(choice)) {}

// Ends any transaction still open when the passes are dropped, for example on cancel.
ExportPasses::~ExportPasses() { endTransaction(); }

void ExportPasses::endTransaction()
{
    if (!framed_) return;
    COMMIT();
    framed_ = false;
}

bool ExportPasses::beginPass()
{
    // The third pass first takes out a transaction over the export's files; if that fails, the
    // pass runs without one.
    if (pass_ == 3) {
        const auto files = exportFiles();
        LOGOUT(2, files);
        framed_ = ERRORCODE() == 0;
        clearError();
    }
    // The stamps are taken before the run starts, so a change during start also counts.
    stamps_ = stampsOf(exportFiles());
    run_ = std::make_unique<ExportRun>(choice_);
    if (run_->start()) return true;
    // A run that fails to start ends the passes, keeping its outcome.
    done_ = true;
    endTransaction();
    return false;
}

void ExportPasses::endPass()
{
    // A stopped run keeps its failure. Once pass_ reaches 3, changes are no longer retried and the
    // run finishes.
    if (!run_->stopped() && stampsOf(exportFiles()) != stamps_ && pass_ < 3) {
        // Changed under the pass: its file is dropped (the old one stays) and
        // the export runs again, the third time inside one transaction.
        run_.reset();
        ++pass_;
        return;
    }
    run_->finish();
    done_ = true;
    endTransaction();
}

bool ExportPasses::slice(TimeSlice& slice)
{
    const data::NamesPass names;
    // The third pass holds the transaction: it runs in one go.
    while (!done_ && (pass_ == 3 || slice.more())) {
        // A pass is begun the first time the loop finds no run.
        if (!run_ && !beginPass()) break;
        // step returning false ends the pass: finished, stopped or restarted.
        if (!run_->step()) endPass();
    }
    return !done_;
}

int ExportPasses::percent() const
{
    if (done_) return 100;
    if (!run_ || run_->total() == 0) return 0;
    // For example, 37 of 200 entries gives 18.
    return int(run_->done() * 100 / run_->total());
}

long ExportPasses::done() const { return run_ ? run_->done() : 0; }
long ExportPasses::total() const { return run_ ? run_->total() : 0; }

ExportOutcome ExportPasses::outcome() const
{
    // Before any run exists, the outcome is a default-constructed one.
    return run_ ? run_->outcome() : ExportOutcome{};
}

ExportOutcome runExport(const ExportChoice& choice, const std::function<bool(long, long)>& progress)
{
    ExportPasses passes(choice);
    // Each slice allows one step, so progress is reported after each entry. Progress returning
    // false cancels with a blank message, and the passes' destructor ends any open transaction.
    for (TimeSlice step = TimeSlice::ofSteps(1); passes.slice(step); step = TimeSlice::ofSteps(1))
        if (progress && !progress(passes.done(), passes.total())) return failed(ExportStatus::Cancelled, {});
    return passes.outcome();
}

}  // namespace reports
