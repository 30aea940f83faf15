// A small register for the valuation reports: twelve assets over every
// case the reports treat apart (bought before, in and after the year and
// the period; partial sales before and after the period, a whole sale;
// one transfer and one asset transferred twice; tax starting before, in
// and after the year; a half-cent allowance; sub-assets; a deleted asset),
// and a print of a report's pages with the company's tax rate.
//
// The financial year runs from 1 March 2025 to 28 February 2026; period 5
// is July 2025. The company tax rate is 27.50%.
#pragma once

#include "tests/reports/report_pages.h"
#include "tests/reports/report_register.h"

#include "platform/values/text.h"
#include "reports/asset_queue.h"

namespace reports_test {

struct Tax {
    const char* cost;
    const char* priorYear = "0";
    const char* initRate = "0";
    DayNumber start = 0;
    const char* monthly = "0";
};

struct ValuationRegister : ReportRegister {
    std::vector<Page> pages;
    std::vector<Row> rows;
    ReportValues company;
    std::string title;

    // The tax fields of every record of the asset with the indicator.
    static void setTax(const std::string& number, const std::string& subCode, const std::string& indicator,
                       const Tax& t)
    {
        KeyedFile& f = model::AssetMaster();
        const KeyId key = f.KEY("ASS:ASS_NO");
        f.CLEAR();
        auto a = model::ASS();
        a.ASSETNO() = number;
        a.SUBCODE() = subCode;
        a.INDICATOR() = indicator;
        f.SET(key, key);
        int found = 0;
        for (f.NEXT(); ERRORCODE() == 0; f.NEXT()) {
            if (CLIP(a.ASSETNO().str()) != number || CLIP(a.SUBCODE().str()) != subCode ||
                a.INDICATOR().str() != indicator)
                break;
            a.TAX_COST() = D(t.cost);
            a.PR_YR_TAX() = D(t.priorYear);
            a.INITRATE() = D(t.initRate);
            a.TAXBEGDT() = t.start;
            a.TAX_TYPE() = 1;
            a.TAX_RATE() = D("10.00");
            for (int i = 1; i <= 12; ++i) a.TAX(i) = D(t.monthly);
            f.PUT();
            ASSERT_EQ(ERRORCODE(), 0) << number;
            ++found;
        }
        clearError();
        ASSERT_GT(found, 0) << number;
    }

    // A disposal of both the book and the tax values, monthly amounts for
    // periods 1 to period.
    static void disposal(const std::string& number, int period, int qty, const char* cost, const char* priorYear,
                         const char* monthly, const char* taxCost, const char* priorTax, const char* monthlyTax)
    {
        model::Sales().CLEAR();
        auto s = model::SAL();
        s.ASSETNO() = number;
        s.PERIOD() = period;
        s.DATE() = DATE(2 + period, 10, 2025);
        s.QTY() = Decimal(qty);
        s.COST_PRICE() = D(cost);
        s.PR_YR_DEPR() = D(priorYear);
        s.TAX_COST() = D(taxCost);
        s.PR_YR_TAX() = D(priorTax);
        for (int p = 1; p <= period; ++p) {
            s.DEPREC(p) = D(monthly);
            s.TAX(p) = D(monthlyTax);
        }
        add(model::Sales());
    }

    void SetUp() override
    {
        ReportRegister::SetUp();
        onThread([] {
            model::Control().SET();
            model::Control().NEXT();
            model::CNT().TAX_RATE() = D("27.50");
            model::Control().PUT();
            group(1, "Plant");
            costCentre(1, "Head Office");
            costCentre(2, "Branch");
            costCentre(3, "Depot");
            department(1, "Works");
            const DayNumber old = DATE(1, 1, 2020);
            // Untouched all year, every tax year before this one.
            asset({.number = "1001", .cost = "1200.00", .priorYear = "300.00", .bought = old, .method = 1,
                   .monthly = "10.00"});
            setTax("1001", "", " ", {"1200.00", "400.00", "0", old, "20.00"});
            // Bought in the year, before the period; tax allowance 10% in the year.
            asset({.number = "1002", .cost = "600.00", .bought = DATE(4, 5, 2025), .method = 2, .rate = "12.50",
                   .monthly = "5.00"});
            setTax("1002", "", " ", {"600.00", "0", "10.00", DATE(4, 5, 2025), "6.00"});
            // Four bought; one sold in period 3, one in period 8.
            asset({.number = "1003", .cost = "1000.00", .priorYear = "100.00", .quantity = 2, .salInd = "S",
                   .bought = DATE(6, 1, 2024), .method = 3, .monthly = "10.00"});
            setTax("1003", "", " ", {"1000.00", "120.00", "0", DATE(6, 1, 2024), "16.00"});
            disposal("1003", 3, 1, "500.00", "50.00", "5.00", "500.00", "60.00", "8.00");
            disposal("1003", 8, 1, "500.00", "50.00", "5.00", "500.00", "60.00", "8.00");
            // Sold whole in period 2.
            asset({.number = "1004", .cost = "0", .quantity = 0, .salInd = "S", .bought = DATE(1, 1, 2019),
                   .method = 4, .monthly = "0"});
            setTax("1004", "", " ", {"0", "0", "0", DATE(1, 1, 2019), "0"});
            disposal("1004", 2, 1, "800.00", "400.00", "10.00", "800.00", "500.00", "12.00");
            // Moved from cost centre 1 to 2 in period 4: the copy stays behind.
            for (const char* ind : {" ", "T"}) {
                asset({.number = "1005", .indicator = ind, .costCentre = *ind == 'T' ? 1 : 2, .cost = "900.00",
                       .priorYear = "90.00", .transfer = 4, .bought = DATE(5, 1, 2022), .method = 6,
                       .monthly = "9.00"});
                setTax("1005", "", ind, {"900.00", "90.00", "0", DATE(5, 1, 2022), "12.00"});
            }
            transfer("1005", 4, 1, 1, 2);
            // Moved twice: cost centre 1 to 2 in period 2, 2 to 3 in period 6.
            asset({.number = "1006", .costCentre = 3, .cost = "700.00", .priorYear = "70.00", .transfer = 6,
                   .bought = DATE(5, 1, 2021), .method = 7, .monthly = "7.00"});
            for (int moved : {2, 6})
                asset({.number = "1006", .indicator = "T", .costCentre = moved == 2 ? 1 : 2, .cost = "700.00",
                       .priorYear = "70.00", .transfer = moved, .bought = DATE(5, 1, 2021), .method = 7,
                       .monthly = "7.00"});
            setTax("1006", "", " ", {"700.00", "100.00", "0", DATE(5, 1, 2021), "7.00"});
            setTax("1006", "", "T", {"700.00", "100.00", "0", DATE(5, 1, 2021), "7.00"});
            transfer("1006", 2, 1, 1, 2);
            transfer("1006", 6, 1, 2, 3);
            // Tax depreciation starting after the year end.
            asset({.number = "1007", .cost = "500.00", .bought = DATE(5, 1, 2025), .monthly = "4.00"});
            setTax("1007", "", " ", {"500.00", "0", "20.00", DATE(4, 1, 2026), "0"});
            // 333.33 x 1.5% = 4.99995: an allowance of 5.00.
            asset({.number = "1008", .cost = "333.33", .bought = DATE(7, 1, 2025), .monthly = "2.00"});
            setTax("1008", "", " ", {"333.33", "0", "1.50", DATE(7, 1, 2025), "3.00"});
            // Two sub-assets.
            for (const char* sub : {"01", "02"}) {
                asset({.number = "1009", .subCode = sub, .cost = "100.00", .bought = DATE(3, 1, 2023),
                       .monthly = "1.00"});
                setTax("1009", sub, " ", {"100.00", "0", "0", DATE(3, 1, 2023), "0.96"});
            }
            // Bought after the period's 15th, depreciating from the next month.
            asset({.number = "1010", .cost = "400.00", .bought = DATE(7, 20, 2025), .depStart = DATE(8, 1, 2025),
                   .monthly = "0"});
            setTax("1010", "", " ", {"400.00", "0", "0", DATE(8, 1, 2025), "0"});
            // Deleted: in no report.
            asset({.number = "1011", .indicator = "D", .cost = "999.00", .bought = old, .monthly = "9.00"});
            setTax("1011", "", "D", {"999.00", "0", "0", old, "9.00"});
            // Bought after period 5.
            asset({.number = "1012", .cost = "250.00", .bought = DATE(9, 1, 2025), .depStart = DATE(9, 1, 2025),
                   .monthly = "0"});
            setTax("1012", "", " ", {"250.00", "0", "0", DATE(9, 1, 2025), "0"});
        });
    }

    // Prints the report over the queue of the sort codes for the period and
    // reads its rows (the page headings cut off).
    void print(const ReportDefinition& def, const char* detSum, int period, const char* sort1 = "1",
               const char* sort2 = "0", const char* sort3 = "0", const char* subTot = "N")
    {
        pages.clear();
        onThread([&] {
            BuildAssetQueue(sort1, sort2, sort3, "", "", "", "ZZ", "ZZ", "ZZ");
            printReport(def, detSum, subTot, period, pages, company, title, D("27.50"));
        });
        rows = readRows(pages);
    }

    // What the listings print besides the figures (on the report thread): a
    // variable write-off of 7 years for 1005; proceeds above the tax cost
    // for 1003's period-3 part and between tax value and tax cost for its
    // period-8 part; 1004 scrapped for nothing, the others sold.
    static void addListingDetails()
    {
        model::Variation().CLEAR();
        model::VAR().ASSETNO() = "1005";
        model::VAR().YEARS() = 7;
        add(model::Variation());
        KeyedFile& sales = model::Sales();
        sales.SET();
        for (sales.NEXT(); ERRORCODE() == 0; sales.NEXT()) {
            auto s = model::SAL();
            if (CLIP(s.ASSETNO().str()) == "1003") s.PROCEEDS() = D(s.PERIOD() == 3 ? "600.00" : "450.00");
            if (CLIP(s.ASSETNO().str()) == "1004") s.INDICATOR() = "X";
            else s.INDICATOR() = "S";
            sales.PUT();
        }
        clearError();
    }

    // A detail request with sub-asset totals over the queue of the sort codes.
    ReportRequest detailRequest(int period, const char* sort1, const char* sort2 = "0", const char* sort3 = "0")
    {
        ReportRequest r;
        onThread([&] {
            BuildAssetQueue(sort1, sort2, sort3, "", "", "", "ZZ", "ZZ", "ZZ");
            r = currentReportRequest();
        });
        r.period = period;
        r.detSum = "d";
        r.subTot = "Y";
        return r;
    }

    static ReportSetting passSetting()
    {
        return {"Tarvel Test Company", DATE(2, 28, 2026), DATE(8, 3, 2025), makeTime(9, 30, 0), D("27.50"),
                "Tag No.  "};
    }

    // The row of an asset line ("1009    01" for a sub-asset); fails the
    // test when there is none.
    const Row* find(const std::string& label, int x = 7) const
    {
        for (const Row& r : rows)
            if (r[x] == label) return &r;
        ADD_FAILURE() << "no line " << label;
        return nullptr;
    }
    std::vector<std::string> labels(int x = 7) const
    {
        std::vector<std::string> v;
        for (const Row& r : rows) v.push_back(r[x]);
        return v;
    }
};

}  // namespace reports_test
