// Asset labels: two labels across each 34 mm row of an A4 sheet, eight rows
// a page, one label per active asset still held and bought within the
// purchase-date range; and the window naming the recommended label sheets.
//
// The sheet's left and top offsets (mm, default 0) and the telephone number
// the information window shows are settings of Tarvel.ini, section
// [labels]: LeftOffset, TopOffset, Telephone.
#pragma once

#include "reports/report_run.h"

#include <string>

namespace reports {

// The fields of one label.
struct LabelFields {
    std::string code, description, costCentre, department, location, serial;
};

// The pass printing the labels of the request's queue bought from
// request.dateBeg to request.dateEnd.
std::unique_ptr<ReportPass> makeLabelsPass(const ReportRequest& request, const ReportSetting& setting);

// Prints the labels of the kept request (DATE_BEG to DATE_END) with the
// progress window, then the preview; GLO_Response 1 or 2 as RunReport.
void Labels3();

// "Recommended Label Information": the label sheets that fit the layout.
void LabelInfo();

}  // namespace reports
