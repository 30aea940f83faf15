// Rendering report pages to PDF through QPdfWriter, as "save as PDF" and the
// printer path do: pages of a 60-line landscape report read from their page
// files and drawn. Goal: at least 300 pages a second over a 1,000-page report.
// TARVEL_BENCH_QUICK=1 renders 50 pages instead; TARVEL_BENCH_PDF=path keeps
// the PDF written there (to compare one build's output with another's).
#include "platform/qt/page_export.h"
#include "platform/reports/report.h"
#include "tests/support/qt_gui_application.h"


#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

using namespace platform;

namespace {

bool quick() { return std::getenv("TARVEL_BENCH_QUICK") != nullptr; }

PageQueue composeReport(int pages) {
    Report report{Orientation::Landscape};
    report.font.points = 7;
    report.header.height = 24;
    report.header
        .add(ReportText{.x = 0, .y = 4, .width = 292, .text = "Book Value Report as at End of June 2026",
                        .align = Align::Centre, .font = ReportFont{.points = 10, .bold = true}})
        .add(ReportText{.x = 263, .y = 16, .text = "Page :"})
        .add(ReportPageNumber{.x = 271, .y = 16})
        .add(ReportLine{.x = 2, .y = 22, .width = 276});
    std::string assetNo, description;
    Decimal amount;
    ReportBand& band = report.detail(-1, 2.9);   // 176 mm of body: 60 lines
    band.add(ReportField{.x = 7, .picture = "@s14", .value = bindValue(assetNo)})
        .add(ReportField{.x = 30, .width = 55, .picture = "@s35", .value = bindValue(description)});
    for (int c = 0; c < 6; ++c) band.add(ReportField{.x = 133 + 24.5 * c, .picture = "@n-15.2", .value = bindValue(amount)});
    PageQueue queue;
    report.OPEN(queue);
    for (int i = 0; i < pages * 60; ++i) {
        assetNo = "A" + std::to_string(10000 + i);
        description = "Office furniture, desk and chairs " + std::to_string(i % 97);
        amount = Decimal(1000000 + i * 37) / Decimal(100);
        report.PRINT(-1);
    }
    report.ENDPAGE();
    return queue;
}

void renderPdf(benchmark::State& state) {
    testsupport::guiApplication();

    const int pages = quick() ? 50 : 1000;
    PageQueue queue = composeReport(pages);
    const char* kept = std::getenv("TARVEL_BENCH_PDF");
    std::string pdf = kept ? kept : "/tmp/report_pdf_qt_bench_" + std::to_string(::getpid()) + ".pdf";
    for (auto _ : state) {
        std::string error;
        if (!writePagesPdf(queue, pdf, "Book Value Report", error)) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    if (!kept) std::remove(pdf.c_str());
    freePageQueue(queue);
    state.counters["pages_per_second"] = benchmark::Counter(static_cast<double>(pages) * state.iterations(),
                                                            benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(renderPdf)->Unit(benchmark::kMillisecond)->Iterations(quick() ? 1 : 3);
