/*
 * Builds a one-page report of installation details (data path, application path, the three resort
 * flags and the version) into a page queue, then shows it in the preview and prints it on request.
 * technicalInfoPages makes a Report with a picture header and one 8-high detail band per line,
 * prints each band once and ends the page. PrintDetailedTarvelInfo shows the preview when the
 * pages were made and prints them when the preview answers PreviewPrint. Otherwise it shows the
 * error text, and it frees the queue on both paths.
 */
#include "reports/technical_info_report.h"

#include "model/globals.h"
#include "platform/reports/report.h"
#include "platform/values/errors.h"
#include "platform/values/text.h"
#include "platform/windows/message_box.h"
#include "reports/preview_pages.h"
#include "reports/print_pages.h"
#include "ui/small_windows.h"

#include <string>
#include <utility>
#include <vector>

namespace reports {

using namespace platform;

bool technicalInfoPages(PageQueue& pages)
{
    Report report;
    report.name = "Technical Info Report";
    report.header = ReportBand{24, {}};
    report.header.add(ReportImage{10, 2, 20, 18, "Trv.bmp"});
    report.header.add(ReportText{40, 6, 150, 8, "Technical Info Report", Align::Left, ReportFont{"Arial", 14, true}});

    const ui::InstallationInfo info = ui::installationInfo();
    const std::vector<std::pair<std::string, std::string>> lines{
        {"Data Path:", info.dataPath},
        {"App Path:", info.applicationPath},
        {"Groups Flag:", info.resortGroups},
        {"Departments Flag:", info.resortDepartments},
        {"Cost Centers Flag:", info.resortCostCentres},
        {"Version:", info.version},
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Band numbers run -1, -2, … from the line index, and the print loop below uses the same
        // formula, so each line prints once in list order.
        ReportBand& band = report.detail(-static_cast<int>(i) - 1, 8);
        band.add(ReportText{10, 1, 45, 6, lines[i].first, Align::Left, ReportFont{"Arial", 10, true}});
        band.add(ReportText{58, 1, 140, 6, lines[i].second});
    }
    // If the report cannot be opened, nothing is printed and the caller shows the ERROR() text.
    if (!report.OPEN(pages)) return false;
    for (std::size_t i = 0; i < lines.size(); ++i) report.PRINT(-static_cast<int>(i) - 1);
    report.ENDPAGE();
    // A missing picture prints as nothing; a page that was not written fails.
    const bool complete = report.complete();
    // complete is read before CLOSE, so the result reflects the page as written.
    report.CLOSE();
    return complete;
}

void PrintDetailedTarvelInfo()
{
    PageQueue pages;
    if (technicalInfoPages(pages)) {
        PreviewPages(pages);
        // The page goes to the printer only when the preview's answer is PreviewPrint.
        if (model::GLO_Response == PreviewPrint) PrintPages(pages, "Technical Info Report");
    } else {
        MESSAGE("The Technical Info Report could not be made: " + ERROR(), "Report", Icon::Exclamation);
    }
    // The queue is freed whether or not pages were made.
    freePageQueue(pages);
}

}  // namespace reports
