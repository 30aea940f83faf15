// The report benchmarks' register in a scratch directory: five groups,
// four cost centres, one department and assetCount() assets, queued by
// group and cost centre. Open on the calling thread while it lives.
#pragma once

#include "bench_register.h"
#include "model/code_tables.h"
#include "model/control.h"
#include "model/movements.h"
#include "model/record_buffer.h"
#include "model/write_offs.h"
#include "platform/values/dates.h"
#include "reports/asset_queue.h"

#include <string>

namespace benchsupport {

using platform::Decimal;
using platform::DATE;

// The register hands BenchRegister nine files with their file names under the name "report", then
// fills the control, code tables and assets, and builds the asset queue last.
struct Register : benchsupport::BenchRegister {
    Register()
        : BenchRegister("report", {{&model::AssetMaster(), "ASS_MAST.DAT"},
                                   {&model::Control(), "CNTRL.DAT"},
                                   {&model::Group(), "GROUPS.DAT"},
                                   {&model::CostCentre(), "COSTCNTR.DAT"},
                                   {&model::Department(), "DEPTMENT.DAT"},
                                   {&model::Sales(), "SALES.DAT"},
                                   {&model::Transfer(), "TRANSFER.DAT"},
                                   {&model::Variation(), "VAR_WRIT.DAT"},
                                   {&model::TaxVariation(), "TXVAR_WR.DAT"}})
    {
        // A single control record holds the company name and a year end of 28 February 2026. DATE
        // takes month, day, year.
        model::Control().CLEAR();
        model::CNT().COY_NAME() = "Benchmark Company";
        model::CNT().YEAR_END() = DATE(2, 28, 2026);
        model::Control().ADD();
        // Groups 1 to 5 match the range the asset formula below gives.
        for (int g = 1; g <= 5; ++g) {
            model::Group().CLEAR();
            model::GRP().GRP_CODE() = g;
            model::GRP().GRP_DESC() = "Group " + std::to_string(g);
            model::Group().ADD();
        }
        // Cost centres 1 to 4 match the range of COSTCNTRNO below.
        for (int c = 1; c <= 4; ++c) {
            model::CostCentre().CLEAR();
            model::COS().CC_CODE() = c;
            model::COS().CC_DESC() = "Centre " + std::to_string(c);
            model::CostCentre().ADD();
        }
        model::Department().CLEAR();
        model::DEP().DP_CODE() = 1;
        model::DEP().DP_DESC() = "Works";
        model::Department().ADD();

        // For i = 13: group 13 % 5 + 1 = 4; cost centre 13 / 7 % 4 + 1 = 2; rate 23; cost 1,013 +
        // 13/100 = 1,013.13; each of the 12 periods' depreciation 10 + 13 % 7 = 16.
        addAssets([](long i, auto& ass) {
            ass.DESC() = "Benchmark asset " + std::to_string(i);
            ass.GROUP() = static_cast<int>(i % 5) + 1;
            // Dividing by 7 keeps runs of seven consecutive assets in the same cost centre,
            // cycling through all four.
            ass.COSTCNTRNO() = static_cast<int>(i / 7 % 4) + 1;
            ass.DEPTNO() = 1;
            ass.DEP_TYPE() = 1;
            ass.DEP_RATE() = Decimal(10 + i % 20);
            ass.QTY() = Decimal(1);
            ass.COST_PRICE() = Decimal(1000 + i % 5000) + Decimal(i % 100) / 100;
            ass.BUYDATE() = DATE(5, 1, 2020);
            for (int p = 1; p <= 12; ++p) ass.DEPREC(p) = Decimal(10 + i % 7);
        });
        // The queue is built only after every asset has been added, so it covers all of them.
        reports::BuildAssetQueue("2", "2", "0", "", "", "", "ZZ", "ZZ", "ZZ");
    }
};

}  // namespace benchsupport
