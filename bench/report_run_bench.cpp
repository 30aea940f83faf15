// The book value report's pass over a register sorted by group and cost
// centre (two break levels) into page files, beside the same pass without
// printing and the keyed reads of the queue's records alone.
#include "data/data_file_open.h"
#include "data/file_use.h"
#include "model/asset_master.h"
#include "model/code_tables.h"
#include "model/control.h"
#include "model/movements.h"
#include "model/record_buffer.h"
#include "model/write_offs.h"
#include "platform/files/transaction.h"
#include "platform/reports/page_queue.h"
#include "platform/values/dates.h"
#include "platform/values/errors.h"
#include "reports/asset_queue.h"
#include "reports/book_value.h"
#include "reports/report_run.h"
#include "report_register.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

using namespace platform;
namespace fs = std::filesystem;

namespace {

using benchsupport::assetCount;
using benchsupport::Register;

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_BookValuePass(benchmark::State& state)
{
    Register reg;
    reports::ReportRequest request = reports::currentReportRequest();
    request.period = 6;
    request.detSum = "d";
    request.subTot = "N";
    const reports::ReportSetting setting{"Benchmark Company", DATE(2, 28, 2026), DATE(8, 3, 2025), 0};
    const auto& definition = reports::bookValueDefinition();

    for (auto _ : state) {
        // The keyed reads of the queue's records alone.
        auto t0 = std::chrono::steady_clock::now();
        for (const auto& e : request.queue) model::AssetMaster().GET(e.POSITION);
        const double reads = seconds(t0);

        // The pass without printing: each asset as at the period, computed.
        t0 = std::chrono::steady_clock::now();
        const reports::ReportPeriod period = reports::reportPeriod(setting.yearEnd, request.period);
        reports::ReportValues values;
        for (const auto& e : request.queue) {
            if (auto a = reports::assetAsAt(e, period, {})) {
                values.clear(definition.amountCount);
                definition.compute(*a, period, values);
                benchmark::DoNotOptimize(reports::bookMethodText(a->asset));
            }
        }
        const double computed = seconds(t0);

        // The pass into page files.
        t0 = std::chrono::steady_clock::now();
        PageQueue pages;
        {
            reports::ReportRun run(definition, request, setting);
            run.open(pages);
            while (run.step()) {
            }
            run.finish();
        }
        const double printed = seconds(t0);

        state.counters["assets"] = static_cast<double>(request.queue.size());
        state.counters["pages"] = static_cast<double>(pages.size());
        state.counters["pages_per_s"] = static_cast<double>(pages.size()) / printed;
        state.counters["assets_per_s_as_at"] = static_cast<double>(request.queue.size()) / computed;
        state.counters["ratio_as_at_to_reads"] = computed / reads;
        state.counters["ratio_to_pass_without_printing"] = printed / computed;
        freePageQueue(pages);
    }
}
BENCHMARK(BM_BookValuePass)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
