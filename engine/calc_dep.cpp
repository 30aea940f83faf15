// The engine's frame around the calculation: files, buffers and settings.
#include "engine/calc_dep.h"

#include "engine/depreciation.h"
#include "engine/write_off_schedules.h"
#include "model/asset_master.h"
#include "model/control.h"
#include "model/globals.h"
#include "model/record_buffer.h"
#include "model/write_offs.h"
#include "platform/values/errors.h"
#include "platform/values/text.h"
#include "data/file_use.h"

namespace engine {

using namespace platform;

namespace {

// The register's settings record, read afresh into the thread's buffer: the
// file's first record, or a cleared record when there is none.
void readSettings()
{
    // Clearing first leaves a blank buffer if the file has no record. SET followed by NEXT reads
    // the first record in file order. Clearing again after an error keeps a half-read or earlier
    // record from standing in as settings.
    KeyedFile& control = model::Control();
    control.CLEAR();
    control.SET();
    control.NEXT();
    if (ERRORCODE() != 0) control.CLEAR();
}

// The year end the financial-year globals were derived from.
DayNumber globalsYearEnd()
{
    // The year of the year end is one more than the stored previous year end's year. For example,
    // globals 6, 30, 2023 give 30 June 2024.
    return DATE(model::GLO_YearEndMonth, model::GLO_YearEndDay, model::GLO_PrevYearEndYear + 1);
}

// An empty stored indicator is read as a blank.
char indicatorOf(const std::string& stored) { return stored.empty() ? ' ' : stored[0]; }

// The schedule of a variable write-off asset from its Variation (book) or
// TaxVariation (tax) record, read or found among those `kept`, into `read`;
// nullptr when the asset has none.
template <class ScheduleRecord>
const WriteOffSchedule* readSchedule(KeyedFile& file, ScheduleRecord rec, const WriteOffSchedules* kept,
                                     WriteOffSchedule& read)
{
    // The asset number goes into the schedule record's key field before any lookup.
    rec.ASSET_NUM() = model::ASS().ASSET_NUM();
    // When a usable held set is given, the file is never read, even if find fails; the result is
    // then nullptr.
    if (kept && kept->usable()) return kept->find(read) ? &read : nullptr;
    file.GET(file.KEY(rec.layout().prefix() + ":ASSET_KEY"));
    if (ERRORCODE() != 0) return nullptr;
    read.years = static_cast<int>(rec.YEARS());
    // Every slot of read.rates is filled from RATE(1) upward, whatever YEARS holds.
    for (int year = 1; year <= static_cast<int>(read.rates.size()); ++year)
        read.rates[static_cast<std::size_t>(year - 1)] = rec.RATE(year);
    return &read;
}

}  // namespace

void setFinancialYearGlobals(DayNumber yearEnd)
{
    // The financial year is derived once here and copied into all four globals that
    // readCalcSettings later compares and reads.
    const FinancialYear fy = financialYearOf(yearEnd);
    model::GLO_PrevYearEndYear = fy.prevYearEndYear;
    model::GLO_YearEndMonth = fy.yearEndMonth;
    model::GLO_YearEndDay = fy.yearEndDay;
    model::GLO_YearStart = fy.yearStart;
}

void LoadFinancialYear()
{
    // The FileUse keeps Control open while the settings are read and the globals set.
    data::FileUse control(model::Control());
    readSettings();
    setFinancialYearGlobals(model::CNT().YEAR_END());
}

CalcSettings readCalcSettings()
{
    readSettings();
    auto cnt = model::CNT();
    const DayNumber yearEnd = static_cast<DayNumber>(cnt.YEAR_END());
    // The globals are rebuilt only when the stored year end differs from the one they came from,
    // so repeated reads in a run skip that work.
    if (globalsYearEnd() != yearEnd) setFinancialYearGlobals(yearEnd);

    CalcSettings settings;
    settings.year.yearEnd = yearEnd;
    settings.year.yearStart = model::GLO_YearStart;
    settings.year.prevYearEndYear = model::GLO_PrevYearEndYear;
    settings.year.yearEndMonth = model::GLO_YearEndMonth;
    settings.year.yearEndDay = model::GLO_YearEndDay;
    settings.bookIndicator = indicatorOf(cnt.DEPR_IND());
    settings.taxIndicator = indicatorOf(cnt.TAX_IND());
    return settings;
}

DepreciationInput bookInput(char indicator)
{
    auto ass = model::ASS();
    DepreciationInput in;
    in.side = Side::Book;
    in.method = bookMethod(static_cast<int>(ass.DEP_TYPE()));
    in.startDate = static_cast<DayNumber>(ass.DEPBEGDT());
    in.storedIndicator = indicator;
    in.cost = ass.COST_PRICE();
    in.residual = ass.RES_VALUE();
    in.prior = ass.PR_YR_DEPR();
    in.rate = ass.DEP_RATE();
    in.lifeYears = static_cast<int>(ass.NO_YEARS());
    return in;
}

DepreciationInput taxInput(char indicator, bool listed)
{
    auto ass = model::ASS();
    DepreciationInput in;
    in.side = Side::Tax;
    in.method = taxMethod(static_cast<int>(ass.TAX_TYPE()));
    in.startDate = static_cast<DayNumber>(ass.TAXBEGDT());
    in.storedIndicator = indicator;
    in.listed = listed;
    in.cost = ass.TAX_COST();
    in.residual = ass.TAX_RVAL();
    in.initialRate = ass.INITRATE();
    in.prior = ass.PR_YR_TAX();
    in.rate = ass.TAX_RATE();
    return in;
}

void findWriteOffSchedule(DepreciationInput& in, const CalcSettings& settings, const WriteOffSchedules* schedules,
                          WriteOffSchedule& read)
{
    // Only a variable write-off asset that starts on or before the year end looks up a schedule;
    // otherwise in.schedule is left as it was.
    if (in.method != Method::VariableWriteOff || in.startDate > settings.year.yearEnd) return;
    in.schedule = in.side == Side::Book ? readSchedule(model::Variation(), model::VAR(), schedules, read)
                                        : readSchedule(model::TaxVariation(), model::TXV(), schedules, read);
}

namespace {

// One side's calculation of the asset in the AssetMaster buffer, its
// amounts written to that side's twelve periods.
CalcResult calculateSide(DepreciationInput in, const CalcSettings& settings, const WriteOffSchedules* schedules)
{
    // read lives in this frame, so the pointer that findWriteOffSchedule puts in in.schedule stays
    // valid through calculateDepreciation.
    WriteOffSchedule read;
    findWriteOffSchedule(in, settings, schedules, read);
    const DepreciationResult result = calculateDepreciation(in, settings.year);
    auto ass = model::ASS();
    auto amounts = in.side == Side::Book ? ass.DEPREC() : ass.TAX();
    // result.amounts is indexed 0 to 11, and the periods 1 to 12.
    for (int p = 1; p <= 12; ++p) amounts[p] = result.amounts[static_cast<std::size_t>(p - 1)];
    // CUR_YR is written only when the calculation gives a life year; otherwise the stored value
    // stays.
    if (result.lifeYear) ass.CUR_YR() = *result.lifeYear;
    return result.scheduleMissing ? CalcResult::ScheduleMissing : CalcResult::Calculated;
}

}  // namespace

CalcResult calcBookDep(const CalcSettings& settings, const WriteOffSchedules* schedules)
{
    return calculateSide(bookInput(settings.bookIndicator), settings, schedules);
}

CalcResult calcTaxDep(const CalcSettings& settings, bool listed, const WriteOffSchedules* schedules)
{
    return calculateSide(taxInput(settings.taxIndicator, listed), settings, schedules);
}

void noteResult(Notices& notices, CalcResult result, const char* scheduleFile)
{
    if (result != CalcResult::ScheduleMissing) return;
    const std::string code = model::ASS().ASSET_NUM();
    // A missing schedule is noted once per schedule file and asset code, however often that asset
    // is calculated again.
    for (const Notice& n : notices)
        if (n.kind == Notice::Kind::ScheduleMissing && n.file == scheduleFile && n.assetCode == code) return;
    notices.push_back(Notice::ScheduleMissing(scheduleFile, code));
}

bool listedForTax()
{
    // The asset's ASSETS value is the lookup key; finding a TaxOverides record means the asset is
    // listed.
    model::OVR().ASSETS() = model::ASS().ASSETS();
    model::TaxOverides().GET(model::TaxOverides().KEY("OVR:ASS_NO"));
    return ERRORCODE() == 0;
}

// Each part is cut from the raw field, stripped of trailing blanks and NULs, upper-cased and
// followed by '\x01'. For example, "ab12    xy   d" gives "AB12", "XY" and "D", each followed by
// '\x01'. A short field still adds the separator after an empty part.
std::string overrideKey(const std::string& assets)
{
    // ASSETNO (8), SUBCODE (5), INDICATOR (1), as the key's three parts.
    constexpr std::size_t parts[][2] = {{0, 8}, {8, 5}, {13, 1}};
    std::string key;
    for (const auto& [offset, size] : parts) {
        std::string part = offset < assets.size() ? assets.substr(offset, size) : std::string();
        while (!part.empty() && (part.back() == ' ' || part.back() == '\0')) part.pop_back();
        key += UPPER(part);
        key += '\x01';
    }
    return key;
}

CalcResult CalcBookDep()
{
    data::FileUse control(model::Control());
    data::FileUse variation(model::Variation());
    return calcBookDep(readCalcSettings());
}

CalcResult CalcTaxDep()
{
    data::FileUse control(model::Control());
    data::FileUse variation(model::TaxVariation());
    data::FileUse overides(model::TaxOverides());
    // Settings are read before listedForTax, whose GET only uses the TaxOverides record.
    const CalcSettings settings = readCalcSettings();
    return calcTaxDep(settings, listedForTax());
}

}  // namespace engine
