// Composing report pages: a landscape valuation report of 60 lines a page
// (eleven fields a line, through their pictures) printed band by band and
// written to page files, as every report does before its preview opens.
// Goal: at least 500 pages a second. TARVEL_BENCH_QUICK=1 composes 50 pages
// instead of 1,000.
#include "platform/values/dates.h"
#include "platform/reports/report.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

using namespace platform;

namespace {

// Only the variable's presence is tested, so TARVEL_BENCH_QUICK=0 also selects the short run.
bool quick() { return std::getenv("TARVEL_BENCH_QUICK") != nullptr; }

// The detail band's fields are bound to these members, so composePages overwrites them before each
// PRINT and the band prints whatever they hold at that moment.
struct Line {
    std::string assetNo, description, method;
    long long bought = 0, quantity = 0;
    Decimal cost, prior, mtd, ytd, accumulated, nbv;
};

// The band keeps bindings to `line`'s members, so `line` must outlive every PRINT of `report`. The
// header's Date field returns a fixed day number instead of a bound value.
void declare(Report& report, Line& line) {
    report.font.points = 7;
    report.header.height = 24;
    report.header
        .add(ReportText{.x = 0, .y = 4, .width = 292, .text = "ACME HOLDINGS (PTY) LTD", .align = Align::Centre,
                        .font = ReportFont{.points = 10, .bold = true}})
        .add(ReportText{.x = 0, .y = 10, .width = 292, .text = "Book Value Report as at End of June 2026",
                        .align = Align::Centre, .font = ReportFont{.points = 10, .bold = true}})
        .add(ReportText{.x = 7, .y = 16, .text = "Date :"})
        .add(ReportField{.x = 15, .y = 16, .picture = "@d6", .value = [] { return ReportValue(80000LL); }})
        .add(ReportText{.x = 263, .y = 16, .text = "Page :"})
        .add(ReportPageNumber{.x = 271, .y = 16, .picture = "@n3"})
        .add(ReportLine{.x = 2, .y = 22, .width = 276});
    // Band -1 is the one PRINT(-1) prints. At 2.9 mm a line, 60 lines take 174 mm and a 61st would
    // need 176.9 mm, more than the 176 mm body.
    ReportBand& band = report.detail(-1, 2.9);   // 176 mm of body: 60 lines
    band.add(ReportField{.x = 7, .picture = "@s14", .value = bindValue(line.assetNo)})
        .add(ReportField{.x = 30, .width = 55, .picture = "@s35", .value = bindValue(line.description)})
        .add(ReportField{.x = 85, .width = 15, .picture = "@d6B", .value = bindValue(line.bought)})
        .add(ReportField{.x = 101, .picture = "@s12", .value = bindValue(line.method)})
        .add(ReportField{.x = 120, .width = 12, .picture = "@n-7", .value = bindValue(line.quantity)});
    // The six amount columns start at x = 133, 157.5, 182, 206.5, 231 and 255.5.
    double x = 133;
    // Iterating over pointers makes bindValue bind the Line's own members; a by-value loop
    // variable would leave the fields bound to a short-lived copy.
    for (Decimal* d : {&line.cost, &line.prior, &line.mtd, &line.ytd, &line.accumulated, &line.nbv}) {
        band.add(ReportField{.x = x, .picture = "@n-15.2", .value = bindValue(*d)});
        x += 24.5;
    }
}

// The report, its bindings and its queue are rebuilt inside each iteration, so every timed
// iteration includes declaring the bands as well as printing.
void composePages(benchmark::State& state) {
    const int pages = quick() ? 50 : 1000;
    const int linesPerPage = 60;
    for (auto _ : state) {
        Report report{Orientation::Landscape};
        Line line;
        declare(report, line);
        PageQueue queue;
        report.OPEN(queue);
        // 1,000 pages times 60 lines is 60,000 PRINT calls, or 3,000 with TARVEL_BENCH_QUICK.
        for (int i = 0; i < pages * linesPerPage; ++i) {
            line.assetNo = "A" + std::to_string(10000 + i);
            line.description = "Office furniture, desk and chairs " + std::to_string(i % 97);
            line.method = "SL 20%";
            line.bought = 79000 + i % 900;
            line.quantity = 1 + i % 5;
            // For i = 1 this is 1,000,037 / 100 = 10,000.37.
            line.cost = Decimal(1000000 + i * 37) / Decimal(100);
            // With a cost of 10,000: prior 2,000, mtd about 166.67, ytd about 1,000, accumulated
            // about 3,000 and nbv about 7,000.
            line.prior = line.cost / Decimal(5);
            line.mtd = line.cost / Decimal(60);
            line.ytd = line.mtd * Decimal(6);
            line.accumulated = line.prior + line.ytd;
            line.nbv = line.cost - line.accumulated;
            report.PRINT(-1);
        }
        report.ENDPAGE();
        report.CLOSE();
        // The queue is freed before the break so that a failed run does not leave its pages
        // behind.
        if (queue.size() != static_cast<std::size_t>(pages)) {
            state.SkipWithError("wrong page count");
            freePageQueue(queue);
            break;
        }
        // Freeing the pages is kept out of the measured time.
        state.PauseTiming();
        freePageQueue(queue);
        state.ResumeTiming();
    }
    // kIsRate divides the total pages of all iterations by the elapsed time.
    state.counters["pages_per_second"] = benchmark::Counter(static_cast<double>(pages) * state.iterations(),
                                                            benchmark::Counter::kIsRate);
}

}  // namespace

// The iteration count is fixed: one in quick mode, three otherwise.
BENCHMARK(composePages)->Unit(benchmark::kMillisecond)->Iterations(quick() ? 1 : 3);
