// A report printed into pages on the calling thread and read back as rows
// of texts by column.
#pragma once

#include "platform/reports/page_queue.h"
#include "platform/reports/page_text.h"
#include "platform/values/dates.h"
#include "platform/values/decimal.h"
#include "reports/report_request.h"
#include "reports/report_run.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace reports_test {

using namespace platform;
using namespace reports;

// One printed row: the texts of its runs by column x (mm on the layout).
struct Row {
    int page = 0;
    std::map<int, std::string> at;   // layout x (rounded) -> trimmed text
    std::string operator[](int x) const
    {
        auto it = at.find(x);
        return it == at.end() ? std::string() : it->second;
    }
    Decimal amount(int x) const
    {
        std::string t;
        for (char c : (*this)[x])
            if (c != ',') t += c;
        return t.empty() ? Decimal{} : *Decimal::parse(t);
    }
};

inline std::string trim(const std::string& s)
{
    const auto a = s.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}


// The setting of the test register: the February year end, a working date.
inline ReportSetting testSetting(std::string salesIndicator = "")
{
    ReportSetting setting{"Tarvel Test Company", DATE(2, 28, 2026), DATE(8, 3, 2025), makeTime(9, 30, 0)};
    setting.salesIndicator = std::move(salesIndicator);
    return setting;
}

// Runs a pass to its end and collects its pages.
inline void printPass(ReportPass& run, std::vector<Page>& pages)
{
    PageQueue queue;
    ASSERT_TRUE(run.open(queue));
    while (run.step()) {
    }
    ASSERT_TRUE(run.finish());
    for (std::size_t i = 1; i <= queue.size(); ++i) {
        Page p;
        std::string error;
        ASSERT_TRUE(readQueuedPage(queue, i, p, error)) << error;
        pages.push_back(p);
    }
    freePageQueue(queue);
}

// Runs the report on the request and setting and collects its pages.
inline void printRequest(const ReportDefinition& def, const ReportRequest& request, const ReportSetting& setting,
                         std::vector<Page>& pages, ReportValues& company, std::string& title)
{
    ReportRun run(def, request, setting);
    printPass(run, pages);
    company = run.companyTotals();
    title = run.title();
}

// Runs the report over the asset queue as it stands, for the February
// year end of the test register, and collects its pages.
inline void printReport(const ReportDefinition& def, const char* detSum, const char* subTot, int period,
                        std::vector<Page>& pages, ReportValues& company, std::string& title,
                        const Decimal& taxRate = {})
{
    ReportRequest request = currentReportRequest();
    request.period = period;
    request.detSum = detSum;
    request.subTot = subTot;
    ReportSetting setting = testSetting();
    setting.taxRate = taxRate;
    printRequest(def, request, setting, pages, company, title);
}

// The rows below each page's column heads, in order.
inline std::vector<Row> readRows(const std::vector<Page>& pages)
{
    std::vector<Row> rows;
    for (std::size_t n = 0; n < pages.size(); ++n) {
        const auto runs = textRuns(pages[n]);
        double left = 0, headEnd = 0;
        for (const auto& r : runs)
            if (r.text == "Asset No.") left = r.x - 7, headEnd = r.y + 1;
        Row row;
        double y = -1;
        for (const auto& r : runs) {
            if (r.y <= headEnd) continue;
            if (std::abs(r.y - y) > 0.01 && !row.at.empty()) {
                rows.push_back(row);
                row = Row{};
            }
            y = r.y;
            row.page = int(n) + 1;
            row.at[int(std::lround(r.x - left))] = trim(r.text);
        }
        if (!row.at.empty()) rows.push_back(row);
    }
    return rows;
}

}  // namespace reports_test
