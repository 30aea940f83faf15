// The export files (see export.h).
#include "reports/export.h"

#include "model/code_tables.h"
#include "model/control.h"
#include "model/globals.h"
#include "model/record_buffer.h"
#include "model/write_offs.h"
#include "platform/files/replacement_file.h"
#include "platform/values/errors.h"
#include "platform/values/picture.h"
#include "platform/values/text.h"
#include "reports/asset_queue.h"
#include "reports/report_asset.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace reports {

using namespace platform;

std::string exportText(std::string_view value, std::size_t width)
{
    if (value.size() > width) value = value.substr(0, width);
    std::string clean(value);
    for (char& c : clean) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) c = ' ';
    }
    while (!clean.empty() && clean.back() == ' ') clean.pop_back();
    std::string out = "\"";
    for (char c : clean) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

std::string plainDecimal(const Decimal& value) { return value.toString(); }

std::string exportDate(DayNumber day) { return day == 0 ? std::string() : FORMAT(static_cast<long long>(day), "@D6"); }

int exportDefaultPeriod(DayNumber workingDate, DayNumber yearEnd)
{
    const int m = MONTH(workingDate), y = MONTH(yearEnd);
    return m > y ? m - y : 12 - (y - m);
}

DayNumber exportPeriodEnd(DayNumber yearEnd, int period) { return reportPeriod(yearEnd, period).end(); }

namespace {

// The journal value's field: seven integer digits and two decimals.
bool fitsJournal(const Decimal& value) { return value.abs() < Decimal(10000000); }

std::string journalLine(int period, DayNumber periodEnd, const std::string& description, const std::string& account,
                        const std::string& contra, const Decimal& value)
{
    std::string line = exportText("DEP" + std::to_string(period), 8);
    line += "," + exportText(FORMAT(static_cast<long long>(periodEnd), "@D5"), 8);
    line += "," + exportText(description, 35);
    line += "," + exportText(account, 8);
    line += "," + exportText(contra, 8);
    line += ",0," + value.roundTo(2).toFixed(2) + "\r\n";
    return line;
}

const char* const HeadingTexts[] = {"ASSETNO",   "SUBCODE",    "DESCRIPTION", "GROUP",     "COST CENTRE",
                                    "DEPARTMENT", "SERIAL NUMBER", "LOCATION", "QTY",       "PUR DATE",
                                    "DEP DATE",  "TAX DATE",   "DEP TYPE",    "TAX TYPE",  "INIT",
                                    "COST PRICE", "RES VALUE", "TAX COST",    "TAX RES VALUE", "PR YR DEPR",
                                    "PR YR TAX"};
constexpr std::size_t HeadingWidths[] = {8, 5, 35, 20, 20, 20, 20, 20, 5, 10, 10, 10, 8, 8, 7, 14, 14, 14, 14, 14, 14};
constexpr std::size_t AmountWidth = 14;

std::string quantityText(const Decimal& qty)
{
    if (qty.isZero()) return {};
    std::string digits = std::to_string(qty.toInteger());
    if (digits.size() < 5) digits.insert(0, 5 - digits.size(), ' ');
    return digits;
}

std::string rateText(const Decimal& rate) { return rate.toString(); }

std::string systemText(int e) { return "(" + std::to_string(e) + ") " + std::strerror(e); }

}  // namespace

std::optional<std::string> journalPair(int period, DayNumber periodEnd, const JournalGroup& group)
{
    if (!fitsJournal(group.value)) return std::nullopt;
    const std::string expense = group.expenseAccount.substr(0, std::min<std::size_t>(8, group.expenseAccount.size()));
    const std::string accumulated =
        group.accumulatedAccount.substr(0, std::min<std::size_t>(8, group.accumulatedAccount.size()));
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
    case 3: return "SD " + std::to_string(static_cast<int>(asset.NO_YEARS())) + "YR";
    case 4: return "IMM W/O";
    case 6: return variationYears ? "VAR " + std::to_string(*variationYears) + "YR" : std::string();
    case 7: return "W/O YEND";
    default: return {};
    }
}

std::string taxMethodText(const model::AssetMasterRecord& asset, std::optional<int> taxVariationYears)
{
    // The selection mark of a range transfer (128) is no part of the method.
    switch (static_cast<int>(asset.TAX_TYPE()) % 128) {
    case 1: return "SL " + rateText(asset.TAX_RATE().value()) + "%";
    case 2: return "RB " + rateText(asset.TAX_RATE().value()) + "%";
    case 3: return taxVariationYears ? "VAR " + std::to_string(*taxVariationYears) + "YR" : std::string();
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
    for (std::size_t i = 0; i < std::size(texts); ++i) line += (i ? "," : "") + exportText(texts[i], HeadingWidths[i]);
    for (int p = 1; p <= 12; ++p) line += "," + exportText(plainDecimal(a.DEPREC(p).value()), AmountWidth);
    for (int p = 1; p <= 12; ++p) line += "," + exportText(plainDecimal(a.TAX(p).value()), AmountWidth);
    return line + "\r\n";
}

std::string exportFileName(const std::string& directory, ExportKind kind)
{
    const std::string clipped = CLIP(directory);
    const char* name = kind == ExportKind::Journal ? "TCASH.DEL" : "EXPORT.TXT";
    if (clipped.empty()) return name;
    return clipped + (clipped.back() == '/' ? "" : "/") + name;
}

namespace {

struct Range {
    std::string from, to;
    bool holds(const std::string& value) const { return compareText(value, from) >= 0 && compareText(value, to) <= 0; }
};

std::optional<int> yearsOf(KeyedFile& file, const model::AssetMasterRecord& asset, bool tax)
{
    file.CLEAR();
    if (tax) {
        model::TXV().ASSETNO() = asset.ASSETNO().str();
        model::TXV().SUBCODE() = asset.SUBCODE().str();
        file.GET(file.KEY("TXV:ASSET_KEY"));
        if (ERRORCODE() != 0) return std::nullopt;
        return static_cast<int>(model::TXV().YEARS());
    }
    model::VAR().ASSETNO() = asset.ASSETNO().str();
    model::VAR().SUBCODE() = asset.SUBCODE().str();
    file.GET(file.KEY("VAR:ASSET_KEY"));
    if (ERRORCODE() != 0) return std::nullopt;
    return static_cast<int>(model::VAR().YEARS());
}

// The export's own list: every record but the deleted ones within the
// ranges, descriptions as stored, ordered by the sort codes.
std::vector<AssetQueueEntry> exportList(const ExportChoice& choice, int sort1, int sort2, int sort3)
{
    const Range groups{describeCode(Dimension::Group, choice.fromGroup), describeCode(Dimension::Group, choice.toGroup)};
    const Range costCentres{describeCode(Dimension::CostCentre, choice.fromCostCentre),
                            describeCode(Dimension::CostCentre, choice.toCostCentre)};
    const Range departments{describeCode(Dimension::Department, choice.fromDepartment),
                            describeCode(Dimension::Department, choice.toDepartment)};
    std::vector<AssetQueueEntry> list;
    KeyedFile& assets = model::AssetMaster();
    assets.SET();
    for (assets.NEXT(); ERRORCODE() == 0; assets.NEXT()) {
        const model::AssetMasterRecord ass = model::ASS().snapshot();
        if (ass.INDICATOR() == "D") continue;
        AssetQueueEntry e;
        e.NO = CLIP(ass.ASSETNO().str());
        e.SCODE = CLIP(ass.SUBCODE().str());
        e.IND = CLIP(ass.INDICATOR().str());
        e.POSITION = assets.POSITION();
        e.GRP = describeCode(Dimension::Group, ass.GROUP());
        if (!groups.holds(e.GRP)) continue;
        e.CC = describeCode(Dimension::CostCentre, ass.COSTCNTRNO());
        if (!costCentres.holds(e.CC)) continue;
        e.DEP = describeCode(Dimension::Department, ass.DEPTNO());
        if (!departments.holds(e.DEP)) continue;
        list.push_back(std::move(e));
    }
    clearError();

    std::stable_sort(list.begin(), list.end(), [](const AssetQueueEntry& a, const AssetQueueEntry& b) {
        if (int c = compareText(a.NO, b.NO)) return c < 0;
        if (int c = compareText(a.SCODE, b.SCODE)) return c < 0;
        return compareText(a.IND, b.IND) < 0;
    });
    if (sort1 != 1) {
        auto byField = [&](int code) {
            const std::string AssetQueueEntry::*field = code == 1 ? &AssetQueueEntry::GRP
                                                        : code == 2 ? &AssetQueueEntry::CC
                                                        : code == 3 ? &AssetQueueEntry::DEP
                                                                    : nullptr;
            if (!field) return;
            std::stable_sort(list.begin(), list.end(), [field](const AssetQueueEntry& a, const AssetQueueEntry& b) {
                return compareText(a.*field, b.*field) < 0;
            });
        };
        byField(sort3);
        byField(sort2);
        byField(sort1 - 1);
    }
    return list;
}

ExportOutcome failed(ExportStatus status, std::string message)
{
    ExportOutcome out;
    out.status = status;
    out.message = std::move(message);
    return out;
}

}  // namespace

ExportOutcome runExport(const ExportChoice& choice, const std::function<bool(long, long)>& progress)
{
    if (model::AssetMaster().RECORDS() == 0) return failed(ExportStatus::NoAssets, "There are no Assets to export !");
    KeyedFile& control = model::Control();
    control.SET();
    control.NEXT();
    const DayNumber yearEnd = ERRORCODE() == 0 ? static_cast<DayNumber>(model::CNT().YEAR_END()) : 0;
    clearError();

    const bool journal = choice.kind == ExportKind::Journal;
    const std::vector<AssetQueueEntry> list =
        journal ? exportList(choice, 2, 2, 3) : exportList(choice, choice.sort1, choice.sort2, choice.sort3);
    if (list.empty()) return failed(ExportStatus::NoRecords, "No records found within specified range.");

    const ReportPeriod period = reportPeriod(yearEnd, choice.period);
    const DayNumber periodEnd = period.end();
    AssetSelection rules;
    rules.quantityTest = false;
    rules.exportRules = true;

    ExportOutcome out;
    out.path = exportFileName(choice.directory, choice.kind);
    ReplacementFile file(out.path);
    if (!file.begin()) return failed(ExportStatus::CreateFailed, "Create Export Failed ! " + systemText(file.error()));
    if (!journal && !file.write(exportHeading()))
        return failed(ExportStatus::WriteFailed, "ADD(EXPORT) " + systemText(file.error()));
    if (!journal) ++out.lines;

    // The journal: one pair for each group, after its last asset.
    struct OpenGroup {
        std::string description;
        long long code = 0;
        Decimal value;
    };
    std::optional<OpenGroup> current;
    std::optional<ExportOutcome> stop;
    auto writePair = [&](const OpenGroup& g) {
        if (CLIP(g.description).empty()) return true;   // no group to post to
        model::Group().CLEAR();
        model::GRP().GRP_CODE() = g.code;
        model::Group().GET(model::Group().KEY("GRP:GRP_NO"));
        const bool found = ERRORCODE() == 0;
        clearError();
        const JournalGroup group{g.description, found ? CLIP(model::GRP().DEPR_AC().str()) : std::string(),
                                 found ? CLIP(model::GRP().ACC_DEP_AC().str()) : std::string(), g.value};
        const auto pair = journalPair(choice.period, periodEnd, group);
        if (!pair) {
            stop = failed(ExportStatus::ValueTooWide,
                          "The depreciation of the group " + CLIP(g.description) + " (" + g.value.toFixed(2) +
                              ") is too large for the journal.");
            return false;
        }
        if (!file.write(*pair)) {
            stop = failed(ExportStatus::WriteFailed, "1: ADD(TCASH) " + systemText(file.error()));
            return false;
        }
        out.lines += 2;
        return true;
    };

    long delivered = 0;
    const long total = static_cast<long>(list.size());
    for (long i = 0; i < total; ++i) {
        if (progress && !progress(i, total)) return failed(ExportStatus::Cancelled, {});
        const AssetQueueEntry& entry = list[std::size_t(i)];
        auto asAt = assetAsAt(entry, period, rules);
        clearError();
        if (!asAt) continue;
        ++delivered;
        const model::AssetMasterRecord& ass = asAt->asset;
        if (journal) {
            if (current && compareText(current->description, entry.GRP) != 0) {
                if (!writePair(*current)) return *stop;
                current.reset();
            }
            if (!current) current = OpenGroup{entry.GRP, static_cast<long long>(ass.GROUP()), Decimal()};
            current->value += ass.DEPREC(choice.period).value();
            continue;
        }
        const ExportDescriptions descriptions{describeCode(Dimension::Group, ass.GROUP()),
                                              describeCode(Dimension::CostCentre, ass.COSTCNTRNO()),
                                              describeCode(Dimension::Department, ass.DEPTNO())};
        clearError();
        const std::string book = bookMethodText(ass, yearsOf(model::Variation(), ass, false));
        const std::string tax = taxMethodText(ass, yearsOf(model::TaxVariation(), ass, true));
        clearError();
        if (!file.write(exportAssetLine(ass, descriptions, book, tax)))
            return failed(ExportStatus::WriteFailed, "ADD(EXPORT) " + systemText(file.error()));
        ++out.lines;
    }
    if (delivered == 0) return failed(ExportStatus::NoRecords, "No records found within specified range.");
    if (journal && current && !writePair(*current)) return *stop;
    if (progress && !progress(total, total)) return failed(ExportStatus::Cancelled, {});
    if (!file.commit()) return failed(ExportStatus::CreateFailed, "Create Export Failed ! " + systemText(file.error()));
    out.status = ExportStatus::Completed;
    return out;
}

}  // namespace reports
