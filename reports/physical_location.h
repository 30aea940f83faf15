// The physical location report: the active assets with something held, one
// line each in order of location (the index ASS:LOC_SEQ, built at the
// start of every pass), within a range of locations (compared without
// regard to case) and ranges of group, cost centre and department
// descriptions (compared as stored). No queue, no period, no totals.
//
// The asset file is opened shared by its use counter like any report's; the
// index is built in one short transaction of the shared file before the
// pass's change stamps are taken, so other windows and stations go on
// working while the report runs.
#pragma once

#include "reports/report_run.h"

#include <string>

namespace reports {

struct LocationRanges {
    std::string fromLocation, toLocation;
    std::string fromGroup, toGroup, fromCostCentre, toCostCentre, fromDepartment, toDepartment;
};

// The ranges of Defaults record 7 (read again first when GLO_DefaultsSaved
// is set): the classification bounds are the descriptions of its codes.
LocationRanges locationRanges();

// Builds ASS:LOC_SEQ on the open asset file; on failure says the report
// cannot be produced and why, and returns false.
bool buildLocationIndex();

std::unique_ptr<ReportPass> makeLocationPass(const LocationRanges& ranges, const ReportSetting& setting);

// The report on Defaults record 7; GLO_Response 1 when it ran to its end,
// 2 when cancelled, when no asset qualified or on an error.
void PhysicalLocationRep();

}  // namespace reports
