// EXPORT.TXT for the benchmark register: lines written a second, beside the
// same rebuild of every asset as at the period with its line made but not
// written, and beside writing the same bytes from memory.
#include "model/asset_master.h"
#include "model/code_tables.h"
#include "model/record_buffer.h"
#include "platform/values/dates.h"
#include "platform/values/errors.h"
#include "reports/asset_queue.h"
#include "reports/export.h"
#include "reports/report_asset.h"
#include "register_passes.h"
#include "report_register.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

using namespace platform;

namespace {

using benchsupport::seconds;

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

    for (auto _ : state) {
        // The rebuild and the lines, nothing written.
        auto t0 = std::chrono::steady_clock::now();
        const std::size_t bytes = benchsupport::exportLinesWithoutWriting(choice, DATE(2, 28, 2026));
        const double rebuilt = seconds(t0);
        benchmark::DoNotOptimize(bytes);

        // The export itself, into the register directory.
        t0 = std::chrono::steady_clock::now();
        const reports::ExportOutcome out = reports::runExport(choice);
        const double exported = seconds(t0);
        if (out.status != reports::ExportStatus::Completed) state.SkipWithError(out.message.c_str());

        // The same bytes written from memory, a block at a time.
        const std::size_t written = std::filesystem::file_size(out.path);
        t0 = std::chrono::steady_clock::now();
        {
            std::ofstream file(reg.dir / "bytes.txt", std::ios::binary);
            const std::string block(65536, 'x');
            for (std::size_t left = written; left > 0; left -= std::min(left, block.size()))
                file.write(block.data(), static_cast<std::streamsize>(std::min(left, block.size())));
        }
        const double writing = seconds(t0);
        std::filesystem::remove(reg.dir / "bytes.txt");

        state.counters["lines"] = static_cast<double>(out.lines);
        state.counters["export_s"] = exported;
        state.counters["ratio_to_writing_the_bytes"] = exported / writing;
        state.counters["lines_per_s"] = static_cast<double>(out.lines) / exported;
        state.counters["ratio_to_rebuild_without_writing"] = exported / rebuilt;
    }
}
BENCHMARK(BM_ExportAssetFile)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
