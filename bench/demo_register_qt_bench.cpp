// The demonstration register (tarvel-demo-register, made once per run in a
// scratch data directory: 100,000 assets, 2,000 with TARVEL_BENCH_QUICK)
// worked through as a user works it, step by step in this order: open it
// (the program's open routine, its picker answered headless, then every
// register file counted open as the windows open them), page through the
// asset browse, recalculate, print the book value report to PDF (offscreen
// Qt), export the asset file, run the year end. Each step prints its
// seconds and its ratio to the same reads (and writes, where the step
// writes) done directly on the files, and the process's peak memory so far.
#include "asset_browse_page.h"
#include "bench_register.h"
#include "register_passes.h"

#include "data/file_use.h"
#include "model/file_table.h"
#include "model/globals.h"
#include "platform/files/keyed_file.h"
#include "platform/qt/page_export.h"
#include "platform/reports/page_queue.h"
#include "platform/system/paths.h"
#include "platform/values/errors.h"
#include "platform/windows/headless_driver.h"
#include "reports/book_value.h"
#include "reports/report_request.h"
#include "reports/report_run.h"
#include "shell/register_operations.h"
#include "tests/support/scratch_dir.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace platform;
using benchsupport::seconds;
using Clock = std::chrono::steady_clock;

namespace {

const char* const Code = "BIGDEMO";

// The register, made by the generator beside this program, and the files
// the windows of the open register hold.
struct Session {
    testsupport::ScratchDir home{"tarvel-demo-bench"};
    testsupport::WindowsDirectory windir{home.file("win")};
    std::string dataDir = home.file("data");
    std::vector<data::FileUse> uses;
    bool made = false;

    Session()
    {
        std::filesystem::create_directories(home.file("win"));
        const std::filesystem::path maker =
            std::filesystem::read_symlink("/proc/self/exe").parent_path() / "tarvel-demo-register";
        const std::string command = "'" + maker.string() + "' --count " + std::to_string(benchsupport::assetCount()) +
                                    " --code " + Code + " --data-dir '" + dataDir + "' >&2";
        made = std::system(command.c_str()) == 0;
        model::GLO_DataDir = dataDir;
        SETPATH(dataDir);
    }
    ~Session() { uses.clear(); }

    static Session& get()
    {
        static Session s;
        return s;
    }
};

// Counts every register file open as the windows of the open register do,
// all but `except`.
void countRegisterFilesOpen(std::vector<data::FileUse>& uses, const std::vector<const KeyedFile*>& except = {})
{
    for (const model::FileEntry& e : model::fileTable()) {
        if (e.home != model::FileHome::RegisterDirectory || e.diskName.empty() || &e.file() == &model::Password())
            continue;
        if (std::find(except.begin(), except.end(), &e.file()) == except.end()) uses.emplace_back(e.file());
    }
}

void peakMemory(benchmark::State& state)
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_memory_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The register files the file table names, each opened on a handle of its
// own, its first record read (an encrypted file derives its key then) and
// closed: the open's file work done directly.
double openFilesDirectly()
{
    const auto t0 = Clock::now();
    for (const model::FileEntry& e : model::fileTable()) {
        if (e.home != model::FileHome::RegisterDirectory || e.diskName.empty()) continue;
        KeyedFile file(e.declaration());
        file.setName(e.file().NAME());
        file.OPEN(AccessMode::Shared);
        file.SET();
        file.NEXT();
        file.CLOSE();
    }
    clearError();
    return seconds(t0);
}

// Reads each record of the queue by position and writes `bytes` bytes to a
// file at `path`: a report's or an export's reads and writes done directly.
double readQueueAndWrite(const std::vector<reports::AssetQueueEntry>& queue, std::size_t bytes,
                         const std::string& path)
{
    const auto t0 = Clock::now();
    for (const auto& e : queue) model::AssetMaster().GET(e.POSITION);
    {
        std::ofstream out(path, std::ios::binary);
        const std::string block(65536, 'x');
        for (std::size_t left = bytes; left > 0; left -= std::min(left, block.size()))
            out.write(block.data(), static_cast<std::streamsize>(std::min(left, block.size())));
    }
    const double s = seconds(t0);
    std::filesystem::remove(path);
    return s;
}

// The program's open: Main's File > Open with the register picked from the
// list (its Security window answered: no password, today's date), then
// every register file counted open. Seconds; the
// register's files stay counted in the session.
double openAsTheProgramDoes(Session& s)
{
    const auto t0 = Clock::now();
    {
        HeadlessDisplay display;
        Runtime runtime{display};
        Driver user{runtime, display};
        runtime.START(shell::OpenAssetRegister);
        user.run();
        if (user.hasWindow("Open an Asset Register")) {
            auto picker = user.window("Open an Asset Register");
            picker.pickRow("?Browse:1", 1);
            picker.press("?Select");
            if (user.hasWindow("Security")) user.window("Security").press("?OkButton");   // no password
            user.run();
        }
    }
    if (model::GLO_RegisterOpen != "Y" || model::GLO_RegisterName != Code) return -1;
    countRegisterFilesOpen(s.uses);
    return seconds(t0);
}

// The first open in the process derives the keys of the encrypted files
// (kept for the process afterwards); the second, after closing the
// register, is compared with the direct opens, which find them derived too.
void BM_OpenRegister(benchmark::State& state)
{
    Session& s = Session::get();
    if (!s.made) {
        state.SkipWithError("the demonstration register could not be made");
        return;
    }
    for (auto _ : state) {
        const double first = openAsTheProgramDoes(s);
        s.uses.clear();
        shell::CloseAssetRegister();
        const double direct = openFilesDirectly();
        const double again = openAsTheProgramDoes(s);
        if (first < 0 || again < 0) {
            state.SkipWithError("the register did not open");
            return;
        }
        state.counters["assets"] = static_cast<double>(benchsupport::assetCount());
        state.counters["first_open_s"] = first;
        state.counters["open_s"] = again;
        state.counters["ratio_to_direct"] = again / direct;
    }
    peakMemory(state);
}
BENCHMARK(BM_OpenRegister)->Iterations(1)->Unit(benchmark::kMillisecond);

// From the top, a page down at a time, by asset number.
void BM_PageThroughAssetBrowse(benchmark::State& state)
{
    if (Session::get().uses.empty()) {
        state.SkipWithError("the register is not open");
        return;
    }
    const int pages = std::getenv("TARVEL_BENCH_QUICK") ? 50 : 500;
    for (auto _ : state) {
        benchsupport::Page page;
        page.order(1);
        const int rows = reg::assetBrowse().rows;
        auto t0 = Clock::now();
        page.loader.refresh(ui::PageLoader::OnTop);
        for (int p = 1; p < pages; ++p) page.loader.scroll(Event::PageDown);
        const double paged = seconds(t0);
        if (page.loader.count() != rows) state.SkipWithError("the page is not full");

        KeyedFile& file = model::AssetMaster();
        const KeyId key = file.KEY(reg::assetBrowse().orders[0].key);
        t0 = Clock::now();
        file.CLEAR();
        file.SET(key, key);
        for (long i = 0; i < long(pages) * rows; ++i) file.NEXT();
        const double direct = seconds(t0);
        clearError();

        state.counters["pages"] = pages;
        state.counters["ms_per_page"] = paged * 1000 / pages;
        state.counters["ratio_to_direct"] = paged / direct;
    }
    peakMemory(state);
}
BENCHMARK(BM_PageThroughAssetBrowse)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Recalculate(benchmark::State& state)
{
    if (Session::get().uses.empty()) {
        state.SkipWithError("the register is not open");
        return;
    }
    for (auto _ : state) {
        auto t0 = Clock::now();
        if (!benchsupport::recalculate()) state.SkipWithError("the recalculation failed");
        const double recalculated = seconds(t0);
        t0 = Clock::now();
        benchsupport::readAndWriteInSteps(false);   // the register is calculated: no image changes
        const double direct = seconds(t0);
        state.counters["recalculate_s"] = recalculated;
        state.counters["ratio_to_direct"] = recalculated / direct;
    }
    peakMemory(state);
}
BENCHMARK(BM_Recalculate)->Iterations(1)->Unit(benchmark::kMillisecond);

// Every asset by group and cost centre, in detail, as at period 6.
void BM_BookValueReportToPdf(benchmark::State& state)
{
    Session& s = Session::get();
    if (s.uses.empty()) {
        state.SkipWithError("the register is not open");
        return;
    }
    static int argc = 1;
    static char name[] = "demo_register_qt_bench";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(argc, argv);

    const std::string pdf = s.home.file("book-value.pdf");
    for (auto _ : state) {
        auto t0 = Clock::now();
        reports::BuildAssetQueue("2", "2", "0", "", "", "", "ZZ", "ZZ", "ZZ");
        reports::ReportRequest request = reports::currentReportRequest();
        request.period = 6;
        request.detSum = "d";
        request.subTot = "N";
        const reports::ReportSetting setting{"Demonstration Company", benchsupport::storedYearEnd(), TODAY(), 0};
        PageQueue pages;
        {
            reports::ReportRun run(reports::bookValueDefinition(), request, setting);
            run.open(pages);
            while (run.step()) {
            }
            run.finish();
        }
        std::string error;
        if (!writePagesPdf(pages, pdf, "Book Value Report", error)) {
            state.SkipWithError(error.c_str());
            freePageQueue(pages);
            return;
        }
        const double printed = seconds(t0);
        const std::size_t bytes = std::filesystem::file_size(pdf);
        std::filesystem::remove(pdf);

        const double direct = readQueueAndWrite(request.queue, bytes, pdf);
        state.counters["pages"] = static_cast<double>(pages.size());
        state.counters["report_s"] = printed;
        state.counters["ratio_to_direct"] = printed / direct;
        freePageQueue(pages);
    }
    peakMemory(state);
}
BENCHMARK(BM_BookValueReportToPdf)->Iterations(1)->Unit(benchmark::kMillisecond);

// EXPORT.TXT of every asset as at period 6.
void BM_Export(benchmark::State& state)
{
    Session& s = Session::get();
    if (s.uses.empty()) {
        state.SkipWithError("the register is not open");
        return;
    }
    reports::ExportChoice choice;
    choice.kind = reports::ExportKind::AssetFile;
    choice.period = 6;
    choice.fromGroup = 1, choice.toGroup = 50;
    choice.fromCostCentre = 1, choice.toCostCentre = 20;
    choice.fromDepartment = 1, choice.toDepartment = 20;
    choice.directory = resolvePath(model::GLO_RegisterPath).string();
    for (auto _ : state) {
        auto t0 = Clock::now();
        const reports::ExportOutcome out = reports::runExport(choice);
        const double exported = seconds(t0);
        if (out.status != reports::ExportStatus::Completed) {
            state.SkipWithError(out.message.c_str());
            return;
        }
        const std::size_t bytes = std::filesystem::file_size(out.path);

        reports::BuildAssetQueue("2", "2", "0", "", "", "", "ZZ", "ZZ", "ZZ");
        const double direct =
            readQueueAndWrite(reports::currentReportRequest().queue, bytes, s.home.file("export.txt"));
        t0 = Clock::now();
        benchmark::DoNotOptimize(benchsupport::exportLinesWithoutWriting(choice, benchsupport::storedYearEnd()));
        const double linesOnly = seconds(t0);
        state.counters["lines"] = static_cast<double>(out.lines);
        state.counters["export_s"] = exported;
        state.counters["ratio_to_direct"] = exported / direct;
        state.counters["ratio_to_lines_without_writing"] = exported / linesOnly;
    }
    peakMemory(state);
}
BENCHMARK(BM_Export)->Iterations(1)->Unit(benchmark::kMillisecond);

// The whole year end: recalculation, roll-over, pack, recalculation; the
// roll-over beside reading and writing every asset in one transaction. The
// run takes the movement files for itself: the windows that held them close.
void BM_YearEnd(benchmark::State& state)
{
    Session& s = Session::get();
    if (s.uses.empty()) {
        state.SkipWithError("the register is not open");
        return;
    }
    s.uses.clear();
    countRegisterFilesOpen(s.uses, {&model::Sales(), &model::Transfer()});
    for (auto _ : state) {
        auto t0 = Clock::now();
        benchsupport::readAndWriteInOneTransaction();
        const double direct = seconds(t0);

        t0 = Clock::now();
        bool ok = benchsupport::recalculate();
        const auto rollStart = Clock::now();
        ok = ok && benchsupport::rollOver();
        const double rolled = seconds(rollStart);
        model::AssetMaster().PACK();
        ok = ok && benchsupport::recalculate();
        const double whole = seconds(t0);
        if (!ok) state.SkipWithError("the year end did not complete");
        state.counters["year_end_s"] = whole;
        state.counters["rollover_s"] = rolled;
        state.counters["rollover_ratio_to_direct"] = rolled / direct;
    }
    peakMemory(state);
}
BENCHMARK(BM_YearEnd)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
