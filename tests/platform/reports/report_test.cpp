// REPORT: reports printed band by band and read back from their page files.
#include "platform/reports/report.h"

#include "platform/values/dates.h"
#include "platform/values/errors.h"
#include "platform/reports/page_file.h"
#include "platform/reports/page_text.h"
#include "platform/reports/report_font_metrics.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace platform;

namespace {

// Page numbers in the queue run from 1 to size(). A failed read is a test failure carrying its
// message, and the default Page is still pushed so that index n stays page n + 1.
std::vector<Page> readAll(const PageQueue& queue) {
    std::vector<Page> pages;
    for (std::size_t i = 1; i <= queue.size(); ++i) {
        Page p;
        std::string error;
        EXPECT_TRUE(readQueuedPage(queue, i, p, error)) << error;
        pages.push_back(std::move(p));
    }
    return pages;
}

// Returns the first run whose text is exactly equal, or null. Tests use it where they need a run's
// raw y in units rather than a lookup by millimetres.
const PageText* runWithText(const Page& page, std::string_view text) {
    for (const PageItem& item : page.items) {
        if (const auto* t = std::get_if<PageText>(&item); t && t->text == text) return t;
    }
    return nullptr;
}

// A landscape report laid out like the valuation reports: a 35 mm page
// header with the company name and title centred, the run date and the page
// number, and a 5 mm line band.
struct ValuationReport {
    // Landscape gives a page 29700 by 21000 units, as the overflow test checks for every page.
    Report report{Orientation::Landscape};
    std::string company = "ACME HOLDINGS";
    // These members are bound by reference through bindValue. The tests assign them between PRINT
    // calls, and each band shows the values current when it prints.
    std::string assetNo;
    std::string description;
    Decimal cost;
    // OPEN fills this with one page file name per ended page. The destructor frees it, so the
    // files go even when an assertion returns early.
    PageQueue queue;

    ValuationReport() {
        report.name = "Book Value Report";
        // With the 5 mm top margin, the first detail line starts at 5 + 35 = 40 mm, where the
        // tests look for it.
        report.header.height = 35;
        report.header.add(ReportField{.x = 0, .y = 10, .width = 292, .picture = "@s35", .value = bindValue(company),
                                      .align = Align::Centre})
            .add(ReportText{.x = 0, .y = 22, .width = 292, .text = "Book Value Report as at End of June 2026",
                            .align = Align::Centre})
            .add(ReportText{.x = 7, .y = 16, .text = "Date :"})
            .add(ReportField{.x = 15, .y = 16, .picture = "@d6", .value = [] { return ReportValue(static_cast<long long>(DATE(3, 5, 2026))); }})
            .add(ReportText{.x = 263, .y = 16, .text = "Page :"})
            .add(ReportPageNumber{.x = 271, .y = 16, .picture = "@n3"})
            .add(ReportLine{.x = 2, .y = 33, .width = 276});
        // PRINT names bands by these negative numbers. Band -1 is the 5 mm asset line: the 165 mm
        // body holds 33 of them.
        report.detail(-1, 5)
            .add(ReportField{.x = 7, .y = 0, .picture = "@s14", .value = bindValue(assetNo)})
            .add(ReportField{.x = 30, .y = 0, .width = 55, .picture = "@s35", .value = bindValue(description)})
            .add(ReportField{.x = 133, .y = 0, .picture = "@n-15.2", .value = bindValue(cost)});
        // Band -5 is the 4 mm double rule printed above the totals line.
        report.detail(-5, 4).add(ReportLine{.x = 2, .y = 1, .width = 276}).add(ReportLine{.x = 2, .y = 2, .width = 276});
    }
    ~ValuationReport() { freePageQueue(queue); }
};

}  // namespace

TEST(Report, OverflowStartsNewPagesWithTheHeaderAndTheNextPageNumber) {
    ValuationReport r;
    ASSERT_TRUE(r.report.OPEN(r.queue));
    Decimal total;
    for (int i = 1; i <= 100; ++i) {
        r.assetNo = "A" + std::to_string(1000 + i);
        r.description = "Asset number " + std::to_string(i);
        r.cost = Decimal(i * 101) / Decimal(100);
        total += r.cost;
        ASSERT_TRUE(r.report.PRINT(-1));
    }
    r.assetNo = "COMPANY TOTALS";
    r.description = "";
    r.cost = total;
    r.report.PRINT(-5);
    r.report.PRINT(-1);
    // ENDPAGE writes the last page; CLOSE on its own would drop it, as
    // EndPageBreaksOnlyWhereSomethingWasPrinted shows.
    r.report.ENDPAGE();
    r.report.CLOSE();

    // Body: 210 - 5 - 5 - 35 = 165 mm = 33 lines of 5 mm; 100 lines, the
    // double rule (4 mm) and the totals line fill 4 pages.
    std::vector<Page> pages = readAll(r.queue);
    ASSERT_EQ(pages.size(), 4u);
    std::vector<std::string> seen;
    for (std::size_t n = 0; n < pages.size(); ++n) {
        const Page& p = pages[n];
        EXPECT_EQ(p.number, n + 1);
        EXPECT_EQ(p.width, 29700);
        EXPECT_EQ(p.height, 21000);
        // Landscape margins centre 292 mm on 297: x is offset by 2.5 mm.
        EXPECT_EQ(textAt(p, 2.5, 15), "ACME HOLDINGS");
        EXPECT_EQ(textAt(p, 2.5 + 263, 5 + 16), "Page :");
        EXPECT_EQ(textAt(p, 2.5 + 271, 5 + 16), std::to_string(n + 1));
        EXPECT_EQ(textAt(p, 2.5 + 15, 5 + 16), " 5/03/2026");
        // The first line of every page sits right below the header.
        EXPECT_FALSE(textAt(p, 2.5 + 7, 40).empty()) << "page " << n + 1;
        // Collecting hits page by page in page order checks that no line was lost or repeated at a
        // break.
        for (const TextHit& hit : findText(p, "Asset number ")) seen.push_back(hit.text);
    }
    ASSERT_EQ(seen.size(), 100u);
    for (int i = 1; i <= 100; ++i) EXPECT_EQ(seen[i - 1], "Asset number " + std::to_string(i));
    // 33 lines of 5 mm fill the 165 mm body of page 1.
    EXPECT_EQ(findText(pages[0], "Asset number ").size(), 33u);

    // 1.01 + 2.02 + ... + 101.00 = 5100.50, and the line is the last one.
    std::vector<std::string> last = pageText(pages[3]);
    // The totals line uses the @n-15.2 picture, so it has thousands separators, and it is the last
    // line read from the last page.
    EXPECT_EQ(last.back(), "COMPANY TOTALS 5,100.50");
}

TEST(Report, FieldsShowTheirValueThroughThePictureWhenTheBandPrints) {
    struct Case {
        const char* picture;
        ReportValue value;
        const char* shown;
        TextAlign align;
    };
    const Case cases[] = {
        {"@n-15.2", ReportValue(Decimal::fromText("-1234567.891")), "-1,234,567.89", TextAlign::Right},
        {"@n_12.2", ReportValue(Decimal(1000)), "1000.00", TextAlign::Right},
        {"@n-7", ReportValue(42LL), "42", TextAlign::Right},
        {"@n-15.2B", ReportValue(Decimal(0)), "", TextAlign::Right},
        {"@d6", ReportValue(static_cast<long long>(DATE(3, 5, 2026))), " 5/03/2026", TextAlign::Left},
        {"@D14B", ReportValue(static_cast<long long>(DATE(3, 14, 2004))), "03/2004", TextAlign::Left},
        {"@s5", ReportValue(std::string("ABCDEFG")), "ABCDE", TextAlign::Left},
        {"", ReportValue(Decimal::fromText("12.50")), "12.5", TextAlign::Left},
        {"@s12", ReportValue(std::string("     IMM W/O")), "     IMM W/O", TextAlign::Left},
    };
    for (const Case& c : cases) {
        Report report;
        // The lambda captures the case by reference. The case array outlives the loop body, so the
        // value is still there when PRINT reads it.
        report.detail(-1, 5).add(ReportField{.x = 10, .y = 1, .picture = c.picture, .value = [&c] { return c.value; }});
        PageQueue queue;
        ASSERT_TRUE(report.OPEN(queue));
        report.PRINT(-1);
        report.ENDPAGE();
        std::vector<Page> pages = readAll(queue);
        ASSERT_EQ(pages.size(), 1u);
        // A blank value, here a zero under a picture ending in B, writes no item at all rather
        // than an empty run.
        if (*c.shown == '\0') {
            EXPECT_TRUE(pages[0].items.empty()) << c.picture;   // blank shows nothing
            freePageQueue(queue);
            continue;
        }
        ASSERT_EQ(pages[0].items.size(), 1u) << c.picture;
        const PageText& t = std::get<PageText>(pages[0].items[0]);
        EXPECT_EQ(t.text, c.shown) << c.picture;
        EXPECT_EQ(t.align, c.align) << c.picture;
        // In portrait x has no offset, so 10 mm is 1000 units. y is the 5 mm top margin plus the
        // field's 1 mm.
        EXPECT_EQ(t.x, 1000) << c.picture;
        EXPECT_EQ(t.y, 500 + 100) << c.picture;
        if (c.align == TextAlign::Right) {
            // A number is right-aligned in a box as wide as its picture in digits.
            double digits = std::string(c.picture).find("15") != std::string::npos ? 15
                            : std::string(c.picture).find("12") != std::string::npos ? 12
                                                                                     : 7;
            EXPECT_EQ(t.width, mmToUnits(digits * charWidthMm('0', FontStyle{})));
        }
        freePageQueue(queue);
    }
}

TEST(Report, BoundVariablesAreReadEachTimeTheBandPrints) {
    Report report;
    long long quantity = 0;
    std::string name;
    // The expected text AB1, AB2 and AB3 shows that the field reads only the array's five bytes.
    char code[5] = {'A', 'B', ' ', ' ', ' '};   // a record's STRING(5): no terminating zero
    double rate = 0;
    report.detail(-1, 5)
        .add(ReportField{.x = 0, .picture = "@s10", .value = bindValue(name)})
        .add(ReportField{.x = 50, .picture = "@n5", .value = bindValue(quantity)})
        .add(ReportField{.x = 80, .picture = "@s5", .value = bindValue(code)})
        .add(ReportField{.x = 100, .picture = "@n6.2", .value = bindValue(rate)});
    PageQueue queue;
    report.OPEN(queue);
    for (auto [n, q] : {std::pair{"first", 1}, {"second", 22}, {"third", 333}}) {
        name = n;
        quantity = q;
        // Only the third byte changes, to the last digit of q: 1, 2, then 3.
        code[2] = static_cast<char>('0' + q % 10);
        // q / 4 gives 0.25, 5.5 and 83.25, which @n6.2 shows with two decimals.
        rate = q / 4.0;
        report.PRINT(-1);
    }
    report.ENDPAGE();
    std::vector<std::string> lines = pageText(readAll(queue).at(0));
    // Each PRINT adds one 5 mm line. @n5 shows 333 with no separator.
    EXPECT_EQ(lines, (std::vector<std::string>{"first 1 AB1 0.25", "second 22 AB2 5.50", "third 333 AB3 83.25"}));
    freePageQueue(queue);
}

TEST(Report, EndPageBreaksOnlyWhereSomethingWasPrinted) {
    ValuationReport r;
    r.report.OPEN(r.queue);
    // ENDPAGE on a page with nothing printed still returns true.
    EXPECT_TRUE(r.report.ENDPAGE());   // nothing printed yet: no page
    r.assetNo = "G1";
    r.report.PRINT(-1);
    r.report.ENDPAGE();
    r.report.ENDPAGE();                // twice: still no empty page
    r.assetNo = "G2";
    r.report.PRINT(-1);
    r.report.ENDPAGE();
    r.assetNo = "unfinished";
    r.report.PRINT(-1);
    r.report.CLOSE();                  // a page never ended is dropped

    std::vector<Page> pages = readAll(r.queue);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(textAt(pages[0], 2.5 + 7, 40), "G1");
    EXPECT_EQ(textAt(pages[1], 2.5 + 7, 40), "G2");
    // Page numbers count only written pages, so G2's page shows 2.
    EXPECT_EQ(textAt(pages[1], 2.5 + 271, 21), "2");
}

TEST(Report, APageNumberInADetailBandThatMovesShowsTheNewPage) {
    Report report;
    // Each block is 100 mm tall. Three of them starting at 5 mm would end at 305 mm, past 292.
    report.detail(-1, 100).add(ReportText{.x = 0, .text = "block"}).add(ReportPageNumber{.x = 50, .picture = "@n3"});
    PageQueue queue;
    report.OPEN(queue);
    report.PRINT(-1);
    report.PRINT(-1);
    report.PRINT(-1);   // 5 + 3 x 100 > 292: moves to page 2
    report.ENDPAGE();
    std::vector<Page> pages = readAll(queue);
    ASSERT_EQ(pages.size(), 2u);
    // The page number is taken when the band is placed after the move, so the block on page 2
    // shows 2 and no 1 appears there.
    EXPECT_EQ(findText(pages[1], "2").size(), 1u);
    EXPECT_TRUE(findText(pages[1], "1").empty());
    freePageQueue(queue);
}

TEST(Report, AGrowingMemoMovesWhatIsBelowItAndTheNextBand) {
    Report report;
    // The 8-point font is the one lineHeightMm is asked about below.
    report.font.points = 8;
    std::string notes = "one\r\ntwo\r\nthree";
    report.detail(-1, 9)
        .add(ReportText{.x = 7, .y = 2, .text = "Notes :"})
        .add(ReportMemo{.x = 17, .y = 2, .width = 188, .height = 5, .value = bindValue(notes)})
        .add(ReportText{.x = 7, .y = 7, .text = "below"});
    report.detail(-2, 5).add(ReportText{.x = 7, .text = "next"});
    PageQueue queue;
    report.OPEN(queue);
    report.PRINT(-1);
    report.PRINT(-2);
    report.ENDPAGE();
    Page page = readAll(queue).at(0);
    double line = lineHeightMm(FontStyle{8, false, false});
    // growth is three 8-point lines minus the 5 mm the memo was given: how far the memo reaches
    // past its box.
    double growth = 3 * line - 5;
    ASSERT_GT(growth, 0);
    const PageText* three = runWithText(page, "three");
    ASSERT_NE(three, nullptr);
    // "three" is the third line: band top 5 mm, memo y 2, plus two line heights.
    EXPECT_EQ(three->y, mmToUnits(5 + 2 + 2 * line));
    EXPECT_EQ(runWithText(page, "Notes :")->y, mmToUnits(7));   // beside the memo: not moved
    // "below" starts at band y 7, the memo's bottom edge (2 + 5), so it moves down by growth.
    EXPECT_EQ(runWithText(page, "below")->y, mmToUnits(5 + 7 + growth));
    // The next band starts at the 5 mm margin plus this band's 9 mm, plus growth.
    EXPECT_EQ(runWithText(page, "next")->y, mmToUnits(5 + 9 + growth));
    freePageQueue(queue);
}

TEST(Report, AMemoThatDoesNotGrowShowsOnlyTheLinesThatFit) {
    Report report;
    std::string notes = "a\nb\nc\nd\ne";
    double line = lineHeightMm(FontStyle{});
    // Two line heights plus 0.5 mm is room for two lines but not a third. With grows false the
    // memo cuts to what fits instead of enlarging.
    report.detail(-1, 10).add(ReportMemo{.x = 0, .y = 0, .width = 50, .height = 2 * line + 0.5,
                                         .value = bindValue(notes), .grows = false});
    PageQueue queue;
    report.OPEN(queue);
    report.PRINT(-1);
    report.ENDPAGE();
    EXPECT_EQ(pageText(readAll(queue).at(0)), (std::vector<std::string>{"a", "b"}));
    freePageQueue(queue);
}

TEST(Report, AMemoTallerThanAPageContinuesOnTheNextPagesWithNothingLost) {
    Report report;   // portrait: body 297 - 10 - 20 = 267 mm
    report.font.points = 8;
    report.header.height = 20;
    report.header.add(ReportText{.x = 0, .y = 5, .text = "Asset Listing"}).add(ReportPageNumber{.x = 190, .y = 5});
    std::string notes;
    for (int i = 1; i <= 150; ++i) notes += "Note line " + std::to_string(i) + "\r\n";
    // This 36 mm band is printed first and stays alone on page 1.
    report.detail(-3, 36).add(ReportText{.x = 7, .y = 2, .text = "Asset block"});
    report.detail(-1, 17)
        .add(ReportText{.x = 7, .y = 2, .text = "Notes :"})
        .add(ReportMemo{.x = 17, .y = 2, .width = 188, .height = 15, .value = bindValue(notes)});
    report.detail(-2, 5).add(ReportText{.x = 7, .text = "after the notes"});
    PageQueue queue;
    report.OPEN(queue);
    report.PRINT(-3);
    report.PRINT(-1);
    report.PRINT(-2);
    report.ENDPAGE();
    std::vector<Page> pages = readAll(queue);
    // 150 lines of 3.24 mm need 487 mm: the notes block moves off page 1
    // (which holds the asset block) and fills pages 2 and 3 (a body of
    // 267 mm holds 81 lines).
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_TRUE(findText(pages[0], "Note line").empty());
    std::vector<std::string> lines;
    for (const Page& p : pages) {
        // The header text at y 5 lands at 10 mm, and the page number shows each page's own number.
        EXPECT_EQ(textAt(p, 0, 10), "Asset Listing");
        EXPECT_EQ(textAt(p, 190, 10), std::to_string(p.number));
        for (const TextHit& h : findText(p, "Note line ")) {
            lines.push_back(h.text);
            // Each note line ends no lower than 297 minus the 5 mm bottom margin, with 0.01 mm
            // allowed for rounding. It starts no higher than 25 mm: the 5 mm top margin plus the
            // 20 mm header.
            EXPECT_LE(h.y + lineHeightMm(FontStyle{8, false, false}), 297 - 5 + 0.01);
            EXPECT_GE(h.y, 25 - 0.01);
        }
    }
    ASSERT_EQ(lines.size(), 150u);
    for (int i = 1; i <= 150; ++i) EXPECT_EQ(lines[i - 1], "Note line " + std::to_string(i));
    // The band after the memo follows its last line on the last page.
    auto after = findText(pages[2], "after the notes");
    ASSERT_EQ(after.size(), 1u);
    EXPECT_GT(after[0].y, findText(pages[2], "Note line 150").at(0).y);
    freePageQueue(queue);
}

TEST(Report, ImagesArePlacedAndAMissingOneIsAnErrorThatStopsNothing) {
    // A 2 x 1 24-bit BMP: red, blue.
    std::string bmp = "BM";
    // Appends the low n bytes of v, least significant first, as BMP headers store numbers.
    auto le = [&](std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) bmp.push_back(static_cast<char>(v >> (8 * i)));
    };
    le(62, 4), le(0, 4), le(54, 4), le(40, 4), le(2, 4), le(1, 4), le(1, 2), le(24, 2);
    for (int i = 0; i < 6; ++i) le(0, 4);
    bmp += std::string("\x00\x00\xFF\xFF\x00\x00\x00\x00", 8);
    // The image goes into the test build directory so that the report loads a real file.
    std::string file = std::string(TARVEL_TEST_BINARY_DIR) + "/report_test_logo.bmp";
    {
        std::FILE* f = std::fopen(file.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bmp.data(), 1, bmp.size(), f);
        std::fclose(f);
    }
    Report report;
    report.header.height = 40;
    // Read back as x 500, y 700 (the 5 mm margin plus 2) and width 4200 units.
    report.header.add(ReportImage{.x = 5, .y = 2, .width = 42, .height = 37, .file = file});
    report.detail(-1, 20)
        .add(ReportImage{.x = 5, .y = 0, .width = 60, .height = 17, .file = "/nonexistent/TRV.BMP"})
        .add(ReportText{.x = 70, .text = "Data Path:"});
    PageQueue queue;
    report.OPEN(queue);
    // The missing image makes PRINT return false, but the band is still placed: both "Data Path:"
    // runs are on the page.
    EXPECT_FALSE(report.PRINT(-1));
    EXPECT_EQ(ERRORCODE(), err::FileNotFound);
    // The same missing file on the second PRINT leaves errors() at one entry.
    EXPECT_TRUE(report.PRINT(-1));   // reported once a run
    report.ENDPAGE();
    ASSERT_EQ(report.errors().size(), 1u);
    EXPECT_NE(report.errors()[0].find("/nonexistent/TRV.BMP"), std::string::npos);

    std::vector<Page> pages = readAll(queue);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(findText(pages[0], "Data Path:").size(), 2u);
    int images = 0;
    // Only the header image becomes a PageImage; the missing one adds no item.
    for (const PageItem& item : pages[0].items) {
        if (const auto* img = std::get_if<PageImage>(&item)) {
            ++images;
            EXPECT_EQ(img->x, 500);
            EXPECT_EQ(img->y, 700);
            EXPECT_EQ(img->width, 4200);
            ASSERT_EQ(img->pixels->width, 2u);
            // Pixels come back as RGB triples, left to right: red, then blue.
            EXPECT_EQ(img->pixels->rgb, (std::vector<std::uint8_t>{255, 0, 0, 0, 0, 255}));
        }
    }
    EXPECT_EQ(images, 1);
    freePageQueue(queue);
    std::remove(file.c_str());
}

TEST(Report, MisuseIsAnErrorNotACrash) {
    Report report;
    report.detail(-1, 5).add(ReportText{.text = "x"});
    // PRINT before OPEN fails.
    EXPECT_FALSE(report.PRINT(-1));   // not open
    PageQueue queue;
    report.OPEN(queue);
    // No band is numbered -9.
    EXPECT_FALSE(report.PRINT(-9));
    EXPECT_EQ(ERRORCODE(), err::EntryNotFound);
    // A band taller than the page still prints, on a page of its own.
    report.detail(-2, 400).add(ReportBox{.x = 0, .y = 0, .width = 10, .height = 400});
    EXPECT_TRUE(report.PRINT(-1));
    report.PRINT(-2);
    report.PRINT(-1);
    report.ENDPAGE();
    // Three pages: the first line, the 400 mm band on its own page, then the last line.
    EXPECT_EQ(queue.size(), 3u);
    freePageQueue(queue);
}

TEST(Report, FreeingTheQueueDeletesThePageFilesAndTheirDirectory) {
    Report report;
    report.detail(-1, 5).add(ReportText{.text = "x"});
    PageQueue queue;
    report.OPEN(queue);
    report.PRINT(-1);
    report.ENDPAGE();
    report.PRINT(-1);
    report.ENDPAGE();
    ASSERT_EQ(queue.size(), 2u);
    std::filesystem::path dir = std::filesystem::path(queue[0]).parent_path();
    EXPECT_TRUE(std::filesystem::exists(queue[1]));
    // The page directory is open to its owner alone.
    EXPECT_EQ(std::filesystem::status(dir).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    // freePageQueue empties the queue, so a copy keeps the names the checks below need.
    PageQueue copy = queue;
    freePageQueue(queue);
    EXPECT_TRUE(queue.empty());
    EXPECT_FALSE(std::filesystem::exists(copy[0]));
    EXPECT_FALSE(std::filesystem::exists(dir));
}

TEST(Report, ArialIsMeasuredWithItsOwnWidths) {
    // "A" is 1366/2048 em, a digit 1139/2048 em; 10 points = 3.5278 mm.
    EXPECT_NEAR(textWidthMm("A", FontStyle{10, false, false}), 1366.0 / 2048 * 10 * 25.4 / 72, 1e-9);
    // A bold digit is expected to measure the same as a regular one.
    EXPECT_NEAR(textWidthMm("10", FontStyle{10, true, false}), 2 * 1139.0 / 2048 * 10 * 25.4 / 72, 1e-9);
    EXPECT_GT(textWidthMm("W", FontStyle{}), textWidthMm("i", FontStyle{}));
}

TEST(Report, APageThatCannotBeWrittenMakesTheRunIncomplete) {
    Report report;
    report.detail(-1, 5).add(ReportText{.text = "x"});
    PageQueue queue;
    ASSERT_TRUE(report.OPEN(queue));
    report.PRINT(-1);
    EXPECT_TRUE(report.ENDPAGE());
    EXPECT_TRUE(report.complete());
    // The page directory disappears under the run (a full or lost disk).
    std::filesystem::path dir = std::filesystem::path(queue[0]).parent_path();
    // With the directory gone, writing the next page must fail.
    std::filesystem::remove_all(dir);
    report.PRINT(-1);
    // The failed write sets FileSystemError, marks the run incomplete, and adds no name to the
    // queue.
    EXPECT_FALSE(report.ENDPAGE());
    EXPECT_EQ(ERRORCODE(), err::FileSystemError);
    EXPECT_FALSE(report.complete());
    EXPECT_EQ(queue.size(), 1u);
    report.CLOSE();
    // The files and directory are already gone, so only the names are dropped.
    queue.clear();
}

TEST(Report, ProgramTextIsStoredOnThePageAsUtf8) {
    Report report;
    std::string owner = "Ren\xE9 M\xFCller";   // Windows-1252
    report.detail(-1, 5)
        .add(ReportText{.x = 0, .text = "\x80 100"})
        .add(ReportField{.x = 50, .picture = "@s20", .value = bindValue(owner)});
    PageQueue queue;
    report.OPEN(queue);
    report.PRINT(-1);
    report.ENDPAGE();
    // Bytes above 0x7F become their multi-byte UTF-8 sequences, and ASCII passes through
    // unchanged.
    EXPECT_EQ(pageText(readAll(queue).at(0)),
              (std::vector<std::string>{"\xE2\x82\xAC 100 Ren\xC3\xA9 M\xC3\xBCller"}));
    freePageQueue(queue);
}
