// The asset as it stood at the end of the report period.
//
// The asset file holds each asset as it is now, after this year's disposals
// and transfers. assetAsAt rebuilds one queue entry's asset as at the end of
// the report period: it leaves out entries that did not stand for the asset
// then, adds back the parts disposed of after the period and collects the
// depreciation of the parts disposed of up to it (soldDepr), which the
// reports take off the accumulated depreciation (taxSoldDepr the same for
// the tax fields, which are rebuilt alike). Nothing is written.
#pragma once

#include "model/asset_master.h"
#include "model/movements.h"
#include "platform/values/dates.h"
#include "platform/values/decimal.h"
#include "reports/asset_queue.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace reports {

// The first day of the financial year ending yearEnd.
platform::DayNumber financialYearStart(platform::DayNumber yearEnd);

// The report period within the financial year ending yearEnd.
struct ReportPeriod {
    platform::DayNumber yearEnd = 0;       // end of the financial year
    int period = 1;                        // 1..12
    int month = 1, year = 0;               // its calendar month
    std::string text;                      // "February 2026"
    platform::DayNumber cutOff = 0;        // the 15th of its month
    int nextPeriodMonth = 1;
    platform::DayNumber nextPeriodStart = 0;   // first day of the month after it
    platform::DayNumber end() const { return nextPeriodStart - 1; }   // its last day
    platform::DayNumber yearStart = 0;     // first day of the financial year
    platform::Decimal taxRate;             // the company's tax rate (percent) the run read
};
ReportPeriod reportPeriod(platform::DayNumber yearEnd, int period, platform::Decimal taxRate = {});

// Which of the rules a report applies (each report states its own).
struct AssetSelection {
    bool excludeFullyDepreciated = false;  // the option "Exclude Fully Depreciated"
    bool leaveOutSoldAssets = false;       // every asset with disposals this year is left out
    // Nothing held at the period: left out, unless parts disposed of up to
    // the period carry depreciation of this year.
    bool quantityTest = true;
    // The export's rules: an asset is left out as bought later only when its
    // purchase and depreciation start both follow the period's last day.
    bool exportRules = false;
    bool excludeOptionApplies = true;      // the request's "Exclude Fully Depreciated" is read
    // Left out as bought later when its purchase and depreciation start both
    // follow the cut-off day itself (not the next period's first day).
    bool buyDateAgainstCutOff = false;
    // Left out as bought later only when bought on or after the next
    // period's first day, whatever its depreciation start; no other date test.
    bool boughtByPeriodEndOnly = false;
    // The parts disposed of are left as the file holds them: the report
    // reads the sales itself.
    bool rebuildSales = true;
    bool sortedByAsset = false;            // set by the run: the first break level is "Asset"
};

struct AssetAsAt {
    model::AssetMasterRecord asset;
    platform::Decimal soldDepr;            // depreciation of the parts disposed of up to the period
    platform::Decimal taxSoldDepr;         // their tax depreciation
};

// Reads the entry's own AssetMaster record into the file's buffer: by its
// position, which must still hold the same asset, or by its key when the
// entry carries no position. False when it cannot be read.
bool readQueueEntry(const AssetQueueEntry& entry);

// The entry's asset as at the end of the period, or nothing when it is left
// out. Reads AssetMaster (by the entry's position; by its key when the entry
// has none), Transfer and Sales, which the caller has open; the file
// buffers of the calling thread are used, nothing else changes.
// Reads the entry's own AssetMaster record into the buffer: by its
// position, which must still hold the same asset; by its key when the entry
// carries no position. False when it cannot be read.
bool readQueueEntry(const AssetQueueEntry& entry);

// One transfer of an asset.
struct TransferMove {
    int period = 0;
    long long time = 0;
    long long fromCc = 0, fromDep = 0;
};
// The asset's transfers in key order (period, then time), read from the
// open Transfer file.
std::vector<TransferMove> transfersOf(const model::AssetMasterRecord& ass);

// The date of the asset's first disposal (Sales in SAL:KEYASSETNUMBER
// order); none when it has no Sales record. The caller has Sales open.
std::optional<platform::DayNumber> firstSaleDate(const model::AssetMasterRecord& ass);

// Adds a part disposed of after the period back into the asset: its
// quantity, every value the disposal split off (cost, tax cost, prior-year
// depreciation and tax, residual and tax residual values, replacement and
// insurance values) and its depreciation and tax of the periods up to the
// disposal. `sale` is the Sales buffer's disposal.
void addBackDisposal(model::AssetMasterRecord& ass, model::SalesRecord::View sale);

// Visits the disposals of the asset (Sales in SAL:ASSET_KEY order, each in
// the Sales buffer when visited); a history copy's only up to the period
// before its transfer, those after being the active record's. The caller
// has Sales open; the visit must not move the file.
void forEachSale(const model::AssetMasterRecord& ass, const std::function<void()>& visit);

std::optional<AssetAsAt> assetAsAt(const AssetQueueEntry& entry, const ReportPeriod& period,
                                   const AssetSelection& selection);
// The same for the record in the AssetMaster buffer, read by the caller.
std::optional<AssetAsAt> bufferAsAt(const ReportPeriod& period, const AssetSelection& selection);

// Whether the AssetMaster buffer holds the asset of this number, sub-code
// and indicator (an entry's).
bool bufferHoldsAsset(std::string_view number, std::string_view subCode, std::string_view indicator);

}  // namespace reports
