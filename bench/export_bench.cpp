// EXPORT.TXT for the benchmark register: lines written a second, beside the
// same rebuild of every asset as at the period with its line made but not
// written.
#include "model/asset_master.h"
#include "model/code_tables.h"
#include "model/record_buffer.h"
#include "platform/values/dates.h"
#include "platform/values/errors.h"
#include "reports/asset_queue.h"
#include "reports/export.h"
#include "reports/report_asset.h"
#include "report_register.h"

#include <benchmark/benchmark.h>

#include <chrono>

using namespace platform;

namespace {

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_ExportAssetFile(benchmark::State& state)
{
    benchsupport::Register reg;
    reports::ExportChoice choice;
    choice.kind = reports::ExportKind::AssetFile;
    choice.period = 6;
    choice.fromGroup = 1, choice.toGroup = 5;
    choice.fromCostCentre = 1, choice.toCostCentre = 4;
    choice.fromDepartment = choice.toDepartment = 1;
    choice.directory = reg.dir.string();
    const reports::ReportPeriod period = reports::reportPeriod(DATE(2, 28, 2026), choice.period);
    reports::AssetSelection rules;
    rules.quantityTest = false;
    rules.exportRules = true;

    for (auto _ : state) {
        // The rebuild and the lines, nothing written.
        auto t0 = std::chrono::steady_clock::now();
        std::size_t bytes = 0;
        for (const auto& e : reports::AssetQueue.entries()) {
            auto a = reports::assetAsAt(e, period, rules);
            if (!a) continue;
            const auto& ass = a->asset;
            const reports::ExportDescriptions d{
                reports::describeCode(reports::Dimension::Group, ass.GROUP()),
                reports::describeCode(reports::Dimension::CostCentre, ass.COSTCNTRNO()),
                reports::describeCode(reports::Dimension::Department, ass.DEPTNO())};
            bytes += reports::exportAssetLine(ass, d, reports::bookMethodText(ass, std::nullopt),
                                              reports::taxMethodText(ass, std::nullopt))
                         .size();
        }
        clearError();
        const double rebuilt = seconds(t0);
        benchmark::DoNotOptimize(bytes);

        // The export itself, into the register directory.
        t0 = std::chrono::steady_clock::now();
        const reports::ExportOutcome out = reports::runExport(choice);
        const double exported = seconds(t0);
        if (out.status != reports::ExportStatus::Completed) state.SkipWithError(out.message.c_str());

        state.counters["lines"] = static_cast<double>(out.lines);
        state.counters["lines_per_s"] = static_cast<double>(out.lines) / exported;
        state.counters["ratio_to_rebuild_without_writing"] = exported / rebuilt;
    }
}
BENCHMARK(BM_ExportAssetFile)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
