/*
 * Prints the company-information report from the open register: the first Control record's
 * settings, then the groups in group-name order with their book and tax method texts and four
 * percentages, then the cost centres and departments by name. The bands' fields are bound to local
 * variables, so a band prints whatever those variables hold when it is printed; each loop assigns
 * them first. All printing happens in one step of the progress window, and the pages then go to
 * the preview and, if chosen there, to the printer.
 */
#include "shell/company_info_report.h"

#include "data/file_use.h"
#include "data/warnings.h"
#include "model/code_tables.h"
#include "model/company.h"
#include "model/globals.h"
#include "model/methods.h"
#include "model/record_buffer.h"
#include "model/register_settings.h"
#include "platform/reports/page_queue.h"
#include "platform/reports/report.h"
#include "platform/reports/report_value.h"
#include "platform/values/dates.h"
#include "platform/values/errors.h"
#include "platform/values/text.h"
#include "platform/windows/message_box.h"
#include "reports/asset_listing.h"
#include "reports/preview_pages.h"
#include "reports/print_pages.h"
#include "ui/run_progress.h"

namespace shell {

using namespace platform;

namespace {

enum Band { CompanyBand = 1, GroupHeading, GroupLine, SectionHeading, NameLine, BlankBand };

// Any clipped value other than N reads as YES, so an empty indicator prints YES just as Y does.
std::string indicator(const std::string& value) { return CLIP(value) == "N" ? "NO" : "YES"; }

}  // namespace

// Forwards to the asset listing's method text with tax moved to second place, so the report shows
// the same texts as that listing.
std::string groupMethodText(int method, const std::string& rate, int years, bool tax)
{
    return reports::methodText(method, tax, rate, years);
}

void CompanyInfoRep()
{
    data::FileUse company(model::Company()), control(model::Control()), costCentre(model::CostCentre()),
        department(model::Department()), book(model::Depreciation()), tax(model::Tax()), group(model::Group());
    const DayNumber runDate = model::Cur_Date;
    const TimeValue runTime = CLOCK();
    // 2 stands unless the report completes; only the end of a completed run sets 1, so a failed
    // start or a cancel leaves 2.
    model::GLO_Response = 2;

    KeyedFile& settings = model::Control();
    settings.SET();
    settings.NEXT();
    // Without a Control record there is nothing to report: an empty file shows the no-records
    // message, any other read error shows warning 35, and no report is opened.
    if (ERRORCODE() != 0) {
        if (ERRORCODE() != err::RecordNotAvailable) data::ShowWarningWithText(35, "Control");
        else MESSAGE("No records found within specified range.", "Report Writer", Icon::None, Button::OK);
        return;
    }
    auto cnt = model::CNT();
    // The header and company band are bound to these copies. A disposal indicator of E prints END
    // OF PERIOD, and anything else prints BEGINNING OF PERIOD.
    const std::string coyName = CLIP(std::string(cnt.COY_NAME()));
    const DayNumber yearEnd = static_cast<DayNumber>(cnt.YEAR_END().toInteger());
    const std::string deprText = indicator(cnt.DEPR_IND()), taxText = indicator(cnt.TAX_IND());
    const std::string salText = CLIP(std::string(cnt.SAL_IND())) == "E" ? "END OF PERIOD" : "BEGINNING OF PERIOD";
    const Decimal rvalBook = cnt.RVAL_BDP(), rvalTax = cnt.RVAL_TDP(), taxRate = cnt.TAX_RATE();
    const std::string refName = CLIP(std::string(cnt.REF_NAME()));

    // The line being printed.
    std::string desc, bookMethod, taxMethod, heading;
    // These and the strings above are read whenever a band prints; desc serves both GroupLine and
    // NameLine.
    Decimal insurance, initAllow, invstAllow, replacement;

    Report report;
    report.name = "Company Information Report";
    report.header.height = 24;
    report.header.add(ReportText{.x = 0, .y = 2, .width = 210, .text = "Company Information Report",
                                 .align = Align::Centre, .font = ReportFont{.points = 12, .bold = true}});
    report.header.add(ReportText{.x = 10, .y = 10, .text = "Date :"});
    report.header.add(ReportField{.x = 22, .y = 10, .picture = "@d6", .value = bindValue(runDate)});
    report.header.add(ReportText{.x = 50, .y = 10, .text = "Time :"});
    report.header.add(ReportField{.x = 62, .y = 10, .picture = "@t1", .value = bindValue(runTime)});
    report.header.add(ReportText{.x = 170, .y = 10, .text = "Page :"});
    report.header.add(ReportPageNumber{.x = 182, .y = 10, .picture = "@n3", .align = Align::Left});
    report.header.add(ReportField{.x = 10, .y = 16, .picture = "@s35", .value = bindValue(coyName)});

    ReportBand& c = report.detail(CompanyBand, 60);
    // Adds one settings line: the label at x 10 and its field moved to x 110, left-aligned on the
    // same y. The rows sit 7 apart, from 2 to 51, inside the band's height of 60.
    const auto row = [&](double y, const char* label, ReportField field) {
        c.add(ReportText{.x = 10, .y = y, .text = label});
        field.x = 110;
        field.y = y;
        field.align = Align::Left;
        c.add(std::move(field));
    };
    row(2, "Next Year End (DD/MM/CCYY) :", ReportField{.picture = "@d6b", .value = bindValue(yearEnd)});
    row(9, "Depreciate for Full Year in First Year :", ReportField{.value = bindValue(deprText)});
    row(16, "Tax Depreciate for Full Year in First Year :", ReportField{.value = bindValue(taxText)});
    row(23, "Default Residual Value (Book) :", ReportField{.picture = "@n-15.2", .value = bindValue(rvalBook)});
    row(30, "Default Residual Value (Tax) :", ReportField{.picture = "@n-15.2", .value = bindValue(rvalTax)});
    row(37, "Disposals applied to :", ReportField{.value = bindValue(salText)});
    row(44, "Reference field description:", ReportField{.value = bindValue(refName)});
    row(51, "Company Tax Rate :", ReportField{.picture = "@n-7.2", .value = bindValue(taxRate)});

    ReportBand& gh = report.detail(GroupHeading, 7);
    // The heading and the line share these x positions: the first three columns take the
    // description and the two method texts, the last four the percentages.
    const double cols[] = {10, 62, 92, 122, 142, 162, 182};
    const char* names[] = {"Group", "Depr. Type", "Tax Type", "Insurance", "Init. Allow", "Invst. Allow", "Replacement"};
    for (int i = 0; i < 7; ++i) gh.add(ReportText{.x = cols[i], .y = 1, .text = names[i], .font = ReportFont{.bold = true}});
    ReportBand& gl = report.detail(GroupLine, 5);
    gl.add(ReportField{.x = cols[0], .y = 0.5, .picture = "@s25", .value = bindValue(desc)});
    gl.add(ReportField{.x = cols[1], .y = 0.5, .picture = "@s12", .value = bindValue(bookMethod)});
    gl.add(ReportField{.x = cols[2], .y = 0.5, .picture = "@s12", .value = bindValue(taxMethod)});
    const Decimal* percents[] = {&insurance, &initAllow, &invstAllow, &replacement};
    for (int i = 0; i < 4; ++i) {
        // Each percentage field is 15 wide, so its % sign goes 15 past the column start, e.g. 122
        // + 15 = 137 for Insurance.
        gl.add(ReportField{.x = cols[3 + i], .y = 0.5, .width = 15, .picture = "@n-7.2", .value = bindValue(*percents[i])});
        gl.add(ReportText{.x = cols[3 + i] + 15, .y = 0.5, .text = "%"});
    }
    report.detail(SectionHeading, 7)
        .add(ReportField{.x = 10, .y = 1, .value = bindValue(heading), .font = ReportFont{.bold = true}});
    report.detail(NameLine, 5).add(ReportField{.x = 10, .y = 0.5, .picture = "@s25", .value = bindValue(desc)});
    report.detail(BlankBand, 5);

    PageQueue pages;
    // OPEN ties the report to this queue, which the preview and the printer read later.
    if (!report.OPEN(pages)) {
        MESSAGE("The report could not be started.", "Report Writer", Icon::Exclamation, Button::OK);
        return;
    }
    // Everything prints on the progress window's first timer event; Cancel
    // before it closes the window without a preview.
    bool printed = false;
    const auto printAll = [&] {
        report.PRINT(CompanyBand);
        report.PRINT(BlankBand);

        KeyedFile& groups = model::Group();
        if (groups.RECORDS() > 0) {
            report.PRINT(GroupHeading);
            auto grp = model::GRP();
            groups.SET(groups.KEY("GRP:GRP_NAME"));
            // Reads groups in GRP:GRP_NAME order until NEXT sets an error, which is the normal end
            // of the file. Both method texts use the group's single year count.
            for (groups.NEXT(); ERRORCODE() == 0; groups.NEXT()) {
                desc = CLIP(std::string(grp.GRP_DESC()));
                const int years = static_cast<int>(grp.NO_YEARS().toInteger());
                bookMethod = groupMethodText(static_cast<int>(grp.D_TYPE().toInteger()),
                                             numberToText(grp.D_RATE().toDecimal()), years, false);
                taxMethod = groupMethodText(static_cast<int>(grp.T_TYPE().toInteger()),
                                            numberToText(grp.T_RATE().toDecimal()), years, true);
                insurance = grp.INS_INDEX();
                initAllow = grp.INIT_RATE();
                invstAllow = grp.INVST_RATE();
                replacement = grp.REP_INDEX();
                report.PRINT(GroupLine);
            }
            report.PRINT(BlankBand);
        }
        // Prints one titled list of descriptions in the given key's order, or nothing at all,
        // heading included, when the file is empty; text reads the current record after each NEXT.
        const auto section = [&](KeyedFile& file, const char* title, const char* key, auto text) {
            if (file.RECORDS() == 0) return;
            heading = title;
            report.PRINT(SectionHeading);
            file.SET(file.KEY(key));
            for (file.NEXT(); ERRORCODE() == 0; file.NEXT()) {
                desc = CLIP(text());
                report.PRINT(NameLine);
            }
            report.PRINT(BlankBand);
        };
        section(model::CostCentre(), "Cost Centre", "COS:CC_NAME", [] { return std::string(model::COS().CC_DESC()); });
        section(model::Department(), "Department", "DEP:DEP_NAME", [] { return std::string(model::DEP().DP_DESC()); });
        // The loops above end only on an error from NEXT, and that error is cleared here so it is
        // not left for later file calls.
        clearError();
        printed = true;
    };
    // The single step prints everything, so the run counts as ended and completed, at 100 percent,
    // as soon as that step has run.
    ui::SteppedRun run{
        .start = [] {},
        .step = printAll,
        .cancel = [] {},
        .ended = [&] { return printed; },
        .completed = [&] { return printed; },
        .percent = [&] { return printed ? 100 : 0; },
        .title = "Generating Report",
        .scanned = &settings,
        .heldAs = "Generating " + report.name,
    };
    ui::runProgressWindow("", run);
    // A run closed before its step leaves printed false: the report is closed and its pages freed
    // without a preview, and GLO:Response stays 2.
    if (!printed) {
        report.CLOSE();
        freePageQueue(pages);
        MESSAGE(report.name + " was cancelled: nothing was previewed or printed.", "Report Writer",
                Icon::Exclamation, Button::OK);
        return;
    }

    // The pages print only when GLO:Response equals PreviewPrint after the preview; the queue is
    // freed on either path.
    report.ENDPAGE();
    reports::PreviewPages(pages);
    if (model::GLO_Response == reports::PreviewPrint) reports::PrintPages(pages, report.name);
    report.CLOSE();
    freePageQueue(pages);
    model::GLO_Response = 1;
}

}  // namespace shell
