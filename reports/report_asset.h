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
#include "platform/values/dates.h"
#include "platform/values/decimal.h"
#include "reports/asset_queue.h"

#include <optional>
#include <string>

namespace reports {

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
};
ReportPeriod reportPeriod(platform::DayNumber yearEnd, int period);

// Which of the rules a report applies (each report states its own).
struct AssetSelection {
    bool excludeFullyDepreciated = false;  // the option "Exclude Fully Depreciated"
    bool leaveOutSoldAssets = false;       // every asset with disposals this year is left out
    bool quantityTest = true;              // nothing held at the period: left out
    // The export's rules: an asset is left out as bought later only when its
    // purchase and depreciation start both follow the period's last day.
    bool exportRules = false;
    bool excludeOptionApplies = true;      // the request's "Exclude Fully Depreciated" is read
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
std::optional<AssetAsAt> assetAsAt(const AssetQueueEntry& entry, const ReportPeriod& period,
                                   const AssetSelection& selection);

}  // namespace reports
