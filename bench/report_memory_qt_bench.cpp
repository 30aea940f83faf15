// The peak memory of the book value report over a register of 1,000,000
// assets (20,000 with TARVEL_BENCH_QUICK), as a user runs it: the register
// opened by the program's open routine, the asset queue built by group and
// cost centre, the request kept as the option window's OK keeps it, the
// pass in detail as at period 6 into page files, then the pages to PDF
// (offscreen Qt). The process's peak resident memory is printed beside the
// goal of 300 MB: its peak before the report (getrusage's ru_maxrss), then
// the report's own peak after each step (VmHWM, started again from the
// memory held when the report starts), and the larger of the two.
//
// TARVEL_BENCH_PDF=path keeps the PDF there.
//
// The register is made once by tarvel-demo-register (beside this program)
// in /tmp/tarvel-report-memory-<count>/ and kept there for later runs; a
// directory left without its "made" mark by a run that stopped is made
// again (delete the directory to make a kept register again).
#include "bench_register.h"
#include "register_passes.h"

#include "data/file_use.h"
#include "model/globals.h"
#include "platform/qt/page_export.h"
#include "platform/reports/page_queue.h"
#include "platform/system/paths.h"
#include "platform/values/errors.h"
#include "platform/windows/headless_driver.h"
#include "reports/asset_queue.h"
#include "reports/book_value.h"
#include "reports/report_request.h"
#include "reports/report_run.h"
#include "shell/register_operations.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/qt_gui_application.h"


#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace platform;
using benchsupport::seconds;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

const char* const Code = "BIGDEMO";
constexpr double GoalMB = 300;

// TARVEL_BENCH_ASSETS=N chooses another size.
long registerSize()
{
    if (const char* n = std::getenv("TARVEL_BENCH_ASSETS")) return std::max(1L, std::atol(n));
    return std::getenv("TARVEL_BENCH_QUICK") ? 20000 : 1000000;
}

// The process's peak resident memory since it started.
double peakMB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// A line of /proc/self/status in MB (VmRSS now, VmHWM its peak since the
// last reset); 0 when it cannot be read.
double statusMB(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0) return std::atof(line.c_str() + field.size() + 1) / 1024.0;
    return 0;
}

// Starts VmHWM again from the memory held now, so that it shows the
// report's own peak (the register's open derives its keys with a memory-hard
// hash, which sets the process's peak before the report starts).
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The register, made once and kept, and the files the windows of the open
// register hold.
struct Session {
    fs::path home = fs::temp_directory_path() / ("tarvel-report-memory-" + std::to_string(registerSize()));
    testsupport::WindowsDirectory windir{(home / "win").string()};
    std::string dataDir = (home / "data").string();
    std::vector<data::FileUse> uses;
    bool ready = false;

    Session()
    {
        const fs::path mark = home / "made";
        if (!fs::exists(mark)) {
            fs::remove_all(home);
            fs::create_directories(home / "win");
            const fs::path maker = fs::read_symlink("/proc/self/exe").parent_path() / "tarvel-demo-register";
            const std::string command = "'" + maker.string() + "' --count " + std::to_string(registerSize()) +
                                        " --code " + Code + " --data-dir '" + dataDir + "' >&2";
            if (std::system(command.c_str()) != 0) return;
            std::ofstream(mark) << "made by tarvel-demo-register\n";
        }
        model::GLO_DataDir = dataDir;
        SETPATH(dataDir);
        ready = open();
    }
    ~Session() { uses.clear(); }

    // The program's open, then every register file counted open as its
    // windows hold them.
    bool open()
    {
        if (!benchsupport::openRegisterAsTheProgramDoes(Code)) return false;
        benchsupport::countRegisterFilesOpen(uses);
        return true;
    }
};

void BM_BookValueReportPeakMemory(benchmark::State& state)
{
    testsupport::guiApplication();

    Session s;
    if (!s.ready) {
        state.SkipWithError("the register could not be made or opened");
        return;
    }
    const double opened = peakMB();
    const double heldOpen = statusMB("VmRSS");
    resetPeak();
    const char* kept = std::getenv("TARVEL_BENCH_PDF");
    const std::string pdf = kept ? kept : (s.home / ("book-value-" + std::to_string(::getpid()) + ".pdf")).string();
    for (auto _ : state) {
        auto t0 = Clock::now();
        reports::BuildAssetQueue("2", "2", "0", "", "", "", "ZZ", "ZZ", "ZZ");
        reports::GLO_RepPeriod = 6;
        reports::GLO_DetSum = "d";
        reports::GLO_SubTot = "N";
        reports::keepReportRequest();
        const double queued = statusMB("VmHWM");
        const double queueSeconds = seconds(t0);

        const reports::ReportRequest request = reports::threadReportRequest();
        reports::ReportSetting setting;
        setting.company = "Demonstration Company";
        setting.yearEnd = benchsupport::storedYearEnd();
        setting.runDate = TODAY();
        PageQueue pages;
        t0 = Clock::now();
        {
            reports::ReportRun run(reports::bookValueDefinition(), request, setting);
            run.open(pages);
            while (run.step()) {
            }
            run.finish();
        }
        const double passSeconds = seconds(t0);
        const double passed = statusMB("VmHWM");

        t0 = Clock::now();
        std::string error;
        const bool written = writePagesPdf(pages, pdf, "Book Value Report", error);
        const double pdfSeconds = seconds(t0);
        const double printed = statusMB("VmHWM");
        std::error_code ignored;
        if (!kept) fs::remove(pdf, ignored);
        if (!written) state.SkipWithError(error.c_str());

        state.counters["assets"] = static_cast<double>(request.queue.size());
        state.counters["pages"] = static_cast<double>(pages.size());
        state.counters["queue_s"] = queueSeconds;
        state.counters["pass_s"] = passSeconds;
        state.counters["pdf_s"] = pdfSeconds;
        state.counters["peak_MB_before_report"] = opened;
        state.counters["peak_MB_queue"] = queued;
        state.counters["peak_MB_pass"] = passed;
        state.counters["peak_MB_pdf"] = printed;
        state.counters["held_MB_before_report"] = heldOpen;
        state.counters["program_peak_MB"] = std::max(opened, statusMB("VmHWM"));
        state.counters["goal_MB"] = GoalMB;
        freePageQueue(pages);
        reports::dropReportRequest();
    }
    std::printf("peak memory %.0f MB (goal: under %.0f MB) over %ld assets: %.0f MB before the report (the open), "
                "%.0f MB during it\n",
                std::max(opened, statusMB("VmHWM")), GoalMB, registerSize(), opened, statusMB("VmHWM"));
}
BENCHMARK(BM_BookValueReportPeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
