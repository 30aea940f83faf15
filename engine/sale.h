// Disposals: splitting an asset into a disposed part and the part kept,
// posting a disposal and removing one again.
//
// The split (shared with the part transfer): each of the eight value fields
// v of an asset with quantity q, of which r stay, gives the leaving part
//     share = v - v x (r / q)
// worked out exactly and rounded half away from zero to cents once; the
// asset keeps v - share, so share + rest = v to the cent.
//
// The disposed part's depreciation of the year, periods 1 to n, is the
// asset's stored amount before the split less the engine's amount for the
// part kept; later periods are 0. So sale + asset = the amounts before for
// every period up to n.
//
// Posting and removal are each one transaction over Sales and AssetMaster:
// both files change together or neither does. They show nothing: the caller
// tells the user what the outcome says, once the transaction has ended.
#pragma once

#include "engine/calc_dep.h"
#include "platform/values/dates.h"
#include "platform/values/decimal.h"

#include <array>
#include <string>

namespace engine {

using platform::Decimal;
using platform::DayNumber;

// The value fields a split divides, in this order: COST_PRICE, TAX_COST,
// PR_YR_DEPR, PR_YR_TAX, RES_VALUE, TAX_RVAL, REP_VAL, INS_VAL.
inline constexpr int SplitFieldCount = 8;
using SplitValues = std::array<Decimal, SplitFieldCount>;

// The eight values of the thread's AssetMaster buffer / Sales buffer.
SplitValues assetValues();
void setAssetValues(const SplitValues& values);
SplitValues saleValues();
void setSaleValues(const SplitValues& values);

struct SplitShare {
    Decimal share;   // the part leaving
    Decimal rest;    // the part kept
};
// One value of an asset of `quantity` items of which `remaining` stay. A
// quantity of 0 leaves everything with the asset.
SplitShare splitValue(const Decimal& v, const Decimal& remaining, const Decimal& quantity);

// The period a date falls in, for a register whose year ends on `yearEnd`:
// 12 after the year end.
int currentSalePeriod(DayNumber today, DayNumber yearEnd);
// The calendar month of period `period` (1 is the month after the year-end month).
int disposalMonth(DayNumber yearEnd, int period);
// The periods of the year in which a part disposed of in `period` still
// depreciates: the period itself when the register's indicator is 'E'.
int disposalPeriods(int period, char salesIndicator);

// Removes the transfer selection mark from the asset in the buffer; true
// when it carried one.
bool clearTransferMarkInBuffer();

// The split of the asset in the AssetMaster buffer, its quantity not yet
// changed: the buffer keeps the rest of each value and the engine's
// depreciation of the part kept. An asset carrying the transfer selection
// mark is worked on without it, its tax of the year taken unmarked.
struct SaleSplit {
    SplitValues shares;
    std::array<Decimal, 12> deprecBefore{};
    std::array<Decimal, 12> taxBefore{};
    CalcResult book = CalcResult::Calculated;
    CalcResult tax = CalcResult::Calculated;
};
SaleSplit splitAssetForSale(const Decimal& remaining);
// What the split's calculations have to tell about the asset in the
// AssetMaster buffer; the caller tells it once the disposal is posted.
Notices splitNotices(const SaleSplit& split);

// What a disposal's part amounted to.
struct SaleSummary {
    Decimal cost, accDepreciation, netBookValue;
    Decimal taxCost, accTax, taxValue;
};
// The initial allowance taken off a disposed part's tax value: the asset's
// initial-allowance rate of the part's tax cost, rounded to cents, when the
// asset's tax depreciation starts on or before the year end; none when it
// starts later. The sale summary and the disposals reports both use it.
Decimal disposalAllowance(const Decimal& initialRate, const Decimal& taxCost, DayNumber taxStart,
                          DayNumber yearEnd);

// Fills the Sales buffer's values and DEPREC/TAX [1..12] from a split (the
// buffer's asset is the part kept), with `n` disposal periods.
void fillSoldPart(const SaleSplit& split, int n);
// The summary of the disposal in the Sales buffer, with `n` disposal
// periods, the asset's initial-allowance rate and tax start date and the
// register's year end (the allowance's rule, disposalAllowance).
SaleSummary saleSummary(int n, const Decimal& initialRate, DayNumber taxStart, DayNumber yearEnd);

struct MovementResult {
    enum class Outcome {
        Done,
        Changed,     // the asset differs from the copy read before (another station)
        FileInUse,   // another station held a file past the wait
        Failed,      // a read or write failed (error, file)
    };
    Outcome outcome = Outcome::Done;
    int error = 0;
    std::string file;
    Notices notices;   // what the recalculations have to tell, once it is done
};

// Seconds a posting or removal waits for another station's transaction.
inline constexpr int MovementWaitSeconds = 5;

// Posts the disposal in the Sales buffer. The AssetMaster buffer holds the
// split asset; `asRead` is the asset's record image as it was read before
// the split. Inside the transaction the asset is read again: when its
// stored image is not `asRead`, nothing is written and the buffer holds the
// stored asset (Changed). Otherwise the asset is written with quantity
// `remaining` and SAL_IND 'S', unmarked, and the sale is added.
MovementResult postSale(const std::string& asRead, const Decimal& remaining);

// Removes the disposal in the Sales buffer (read from the file) and gives
// its quantity and values back to every record of its asset it reduced:
// the active record and the transfer copies taken after its period; deleted
// records and copies taken at or before its period are left. SAL_IND stays
// 'S' while another disposal of the asset remains. On any failure nothing
// changes. The Sales buffer keeps the removed disposal.
MovementResult removeSale();

}  // namespace engine
