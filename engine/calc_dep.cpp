// The engine's frame around the calculation: files, buffers and messages.
#include "engine/calc_dep.h"

#include "engine/depreciation.h"
#include "model/asset_master.h"
#include "model/control.h"
#include "model/globals.h"
#include "model/record_buffer.h"
#include "model/write_offs.h"
#include "platform/values/errors.h"
#include "data/file_use.h"

namespace engine {

using namespace platform;

namespace {

// The register's settings record, read afresh into the thread's buffer: the
// file's first record, or a cleared record when there is none.
void readSettings()
{
    KeyedFile& control = model::Control();
    control.CLEAR();
    control.SET();
    control.NEXT();
    if (ERRORCODE() != 0) control.CLEAR();
}

// The financial year the calculation works in: the year end as stored now,
// the start and anniversary from the globals.
FinancialYear workingYear()
{
    FinancialYear fy;
    fy.yearEnd = model::CNT().YEAR_END();
    fy.yearStart = model::GLO_YearStart;
    fy.prevYearEndYear = model::GLO_PrevYearEndYear;
    fy.yearEndMonth = MONTH(fy.yearEnd);
    fy.yearEndDay = model::GLO_YearEndDay;
    return fy;
}

char indicatorOf(const std::string& stored) { return stored.empty() ? ' ' : stored[0]; }

// The schedule of a variable write-off asset from its Variation (book) or
// TaxVariation (tax) record; false when the asset has none.
template <class ScheduleRecord>
bool readSchedule(KeyedFile& file, ScheduleRecord rec, WriteOffSchedule& schedule)
{
    rec.ASSET_NUM() = model::ASS().ASSET_NUM();
    file.GET(file.KEY(rec.layout().prefix() + ":ASSET_KEY"));
    if (ERRORCODE() != 0) return false;
    schedule.years = static_cast<int>(rec.YEARS());
    for (int year = 1; year <= static_cast<int>(schedule.rates.size()); ++year)
        schedule.rates[static_cast<std::size_t>(year - 1)] = rec.RATE(year);
    return true;
}

}  // namespace

void setFinancialYearGlobals(DayNumber yearEnd)
{
    const FinancialYear fy = financialYearOf(yearEnd);
    model::GLO_PrevYearEndYear = fy.prevYearEndYear;
    model::GLO_YearEndMonth = fy.yearEndMonth;
    model::GLO_YearEndDay = fy.yearEndDay;
    model::GLO_YearStart = fy.yearStart;
}

void LoadFinancialYear()
{
    data::FileUse control(model::Control());
    readSettings();
    setFinancialYearGlobals(model::CNT().YEAR_END());
}

CalcResult CalcBookDep()
{
    data::FileUse control(model::Control());
    data::FileUse variation(model::Variation());
    readSettings();

    auto ass = model::ASS();
    for (int p = 1; p <= 12; ++p) ass.DEPREC(p) = Decimal{};

    DepreciationInput in;
    in.side = Side::Book;
    in.method = bookMethod(static_cast<int>(ass.DEP_TYPE()));
    in.startDate = static_cast<DayNumber>(ass.DEPBEGDT());
    in.storedIndicator = indicatorOf(model::CNT().DEPR_IND());
    in.cost = ass.COST_PRICE();
    in.residual = ass.RES_VALUE();
    in.prior = ass.PR_YR_DEPR();
    in.rate = ass.DEP_RATE();
    in.lifeYears = static_cast<int>(ass.NO_YEARS());
    WriteOffSchedule schedule;
    if (in.method == Method::VariableWriteOff && in.startDate <= model::CNT().YEAR_END() &&
        readSchedule(model::Variation(), model::VAR(), schedule))
        in.schedule = &schedule;

    const DepreciationResult result = calculateDepreciation(in, workingYear());
    for (int p = 1; p <= 12; ++p) ass.DEPREC(p) = result.amounts[static_cast<std::size_t>(p - 1)];
    if (result.lifeYear) ass.CUR_YR() = *result.lifeYear;
    return result.scheduleMissing ? CalcResult::ScheduleMissing : CalcResult::Calculated;
}

CalcResult CalcTaxDep()
{
    data::FileUse control(model::Control());
    data::FileUse variation(model::TaxVariation());
    data::FileUse overides(model::TaxOverides());
    readSettings();

    auto ass = model::ASS();
    for (int p = 1; p <= 12; ++p) ass.TAX(p) = Decimal{};

    DepreciationInput in;
    in.side = Side::Tax;
    in.method = taxMethod(static_cast<int>(ass.TAX_TYPE()));
    in.startDate = static_cast<DayNumber>(ass.TAXBEGDT());
    in.storedIndicator = indicatorOf(model::CNT().TAX_IND());
    in.cost = ass.TAX_COST();
    in.residual = ass.TAX_RVAL();
    in.initialRate = ass.INITRATE();
    in.prior = ass.PR_YR_TAX();
    in.rate = ass.TAX_RATE();

    // Listed by the asset's full identity, indicator included.
    auto ovr = model::OVR();
    ovr.ASSETS() = ass.ASSETS();
    model::TaxOverides().GET(model::TaxOverides().KEY("OVR:ASS_NO"));
    in.listed = ERRORCODE() == 0;

    WriteOffSchedule schedule;
    if (in.method == Method::VariableWriteOff && in.startDate <= model::CNT().YEAR_END() &&
        readSchedule(model::TaxVariation(), model::TXV(), schedule))
        in.schedule = &schedule;

    const DepreciationResult result = calculateDepreciation(in, workingYear());
    for (int p = 1; p <= 12; ++p) ass.TAX(p) = result.amounts[static_cast<std::size_t>(p - 1)];
    if (result.lifeYear) ass.CUR_YR() = *result.lifeYear;
    return result.scheduleMissing ? CalcResult::ScheduleMissing : CalcResult::Calculated;
}

}  // namespace engine
