// A register's first classification rows, for tests that need an asset's
// group, cost centre and department to exist: group `group` ("Vehicles"),
// cost centre 1 ("Head office") and department 1 ("Transport"); and its
// first two depreciation methods, book and tax alike. Added on the calling
// thread, whose files are open.
#pragma once

#include "model/code_tables.h"
#include "model/methods.h"
#include "model/record_buffer.h"

#include <utility>

namespace testsupport {

inline void addClassificationRows(int group)
{
    model::Group().CLEAR();
    model::GRP().GRP_CODE() = group;
    model::GRP().GRP_DESC() = "Vehicles";
    model::Group().ADD();
    model::CostCentre().CLEAR();
    model::COS().CC_CODE() = 1;
    model::COS().CC_DESC() = "Head office";
    model::CostCentre().ADD();
    model::Department().CLEAR();
    model::DEP().DP_CODE() = 1;
    model::DEP().DP_DESC() = "Transport";
    model::Department().ADD();
}

// Methods 1 "Straight line" and 2 "Reducing balance", book and tax.
inline void addMethodRows()
{
    for (auto [code, name] : {std::pair{1, "Straight line"}, {2, "Reducing balance"}}) {
        model::Depreciation().CLEAR();
        model::DPR().DEPR_TYPE() = code;
        model::DPR().DEPR_DESC() = name;
        model::Depreciation().ADD();
        model::Tax().CLEAR();
        model::TAX().TAX_TYPE() = code;
        model::TAX().TAX_DESC() = name;
        model::Tax().ADD();
    }
}

}  // namespace testsupport
