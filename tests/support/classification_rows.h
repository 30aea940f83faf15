// A register's first classification rows, for tests that need an asset's
// group, cost centre and department to exist: group `group` ("Vehicles"),
// cost centre 1 ("Head office") and department 1 ("Transport"), added on
// the calling thread, whose files are open.
#pragma once

#include "model/code_tables.h"
#include "model/record_buffer.h"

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

}  // namespace testsupport
