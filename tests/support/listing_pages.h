// A report's pages as the report engine prints them, for the tests that
// show or print a report: a listing with a header (the title "Asset
// Listing", then the page number) and a line per row, some thirty rows to
// a page (two pages for 60 rows). Include it before any Qt header: the
// report's member emit() must be seen before Qt defines emit.
#pragma once

#include "platform/reports/page_queue.h"
#include "platform/reports/report.h"

namespace testsupport {

inline platform::PageQueue listingPages(int rows = 60)
{
    using namespace platform;
    Report report;
    report.name = "Asset Listing";
    report.header.height = 20;
    report.header.add(ReportText{.x = 0, .y = 5, .width = 210, .text = "Asset Listing", .align = Align::Centre,
                                 .font = ReportFont{.points = 16, .bold = true}})
        .add(ReportPageNumber{.x = 180, .y = 12, .picture = "@n3"})
        .add(ReportLine{.x = 10, .y = 18, .width = 190, .thickness = 0.5});
    int row = 0;
    report.detail(-1, 6)
        .add(ReportField{.x = 12, .y = 0, .picture = "@n5", .value = [&row] { return ReportValue(static_cast<long long>(row)); }})
        .add(ReportText{.x = 40, .y = 0, .text = "Office furniture and fittings"})
        .add(ReportBox{.x = 150, .y = 0.5, .width = 40, .height = 4, .fill = Rgb{200, 220, 255}});
    PageQueue queue;
    report.OPEN(queue);
    for (row = 1; row <= rows; ++row) report.PRINT(-1);
    report.ENDPAGE();
    report.CLOSE();
    return queue;
}

}  // namespace testsupport
