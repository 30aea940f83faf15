// Start-up on the Qt back end (offscreen): from the program's start to the
// Main frame shown, on a data directory listing 50 asset registers, beside
// the time to open and show one empty window. The peak resident memory of
// the process is reported as a counter (MB).
// TARVEL_BENCH_QUICK=1 runs a few iterations only.
#include "tests/support/qt_screens.h"
#include "tests/support/logged_in_main.h"
#include "tests/support/scratch_dir.h"

#include "model/company.h"
#include "model/record_buffer.h"
#include "model/register_settings.h"
#include "platform/files/keyed_file.h"
#include "platform/system/paths.h"
#include "platform/values/dates.h"
#include "platform/windows/threads.h"
#include "platform/windows/window.h"
#include "platform/windows/window_input.h"
#include "security/security_files.h"
#include "shell/main_frame.h"
#include "shell/program_start.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

using namespace platform;
using testsupport::windowTitled;
namespace fs = std::filesystem;

namespace {

// The number of registers written to the register list.
constexpr int RegisterCount = 50;

// Applied to both benchmarks; three iterations when TARVEL_BENCH_QUICK is set, otherwise the
// library picks the count.
void quick(benchmark::internal::Benchmark* b)
{
    b->Unit(benchmark::kMillisecond);
    if (std::getenv("TARVEL_BENCH_QUICK")) b->Iterations(3);
}

double peakMegabytes()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is the peak of the whole process so far, so it includes memory used by benchmarks
    // that ran earlier.
    return static_cast<double>(usage.ru_maxrss) / 1024.0;   // KB on Linux
}

// Lets Qt and the logical threads run until `done` holds (or a bound is hit).
void settleUntil(Runtime& runtime, const std::function<bool()>& done)
{
    // When the bound is hit this returns without reporting it, so callers check for the window
    // themselves afterwards.
    for (int i = 0; i < 100000 && !done(); ++i) testsupport::settle(runtime, 1);
}

// A data directory whose register list names RegisterCount registers, each
// a directory with its password file and its company settings.
struct Installation {
    testsupport::ScratchDir home{"tarvel-startup-bench"};
    testsupport::WindowsDirectory windir{home.file("win")};
    std::string data = home.file("xdg") + "/tarvel";
    // The working directory is captured before anything changes it, so each iteration and the
    // destructor can restore it.
    std::string startDirectory = PATH();

    Installation()
    {
        fs::create_directories(home.file("win"));
        fs::create_directories(data);
        ::setenv("XDG_DATA_HOME", home.file("xdg").c_str(), 1);
        // Both settings are cleared again in the destructor.
        shell::setMainSecurity(testsupport::loggedInMain());
        shell::setMainProcedure([] { shell::Main(); });

        // The register list is given a scratch name while it is filled and gets its own name back
        // afterwards, so later users of model::Company see the name they expect.
        KeyedFile& list = model::Company();
        const std::string listName = list.NAME();
        list.setName(data + "/COMPANY.DAT");
        list.CREATE();
        list.OPEN();
        for (int i = 1; i <= RegisterCount; ++i) {
            const std::string code = "REG" + std::to_string(i);
            const std::string dir = data + "/" + code;
            fs::create_directories(dir);
            list.CLEAR();
            model::COM().COMPANY() = code;
            list.ADD();
            // The password file is created with no records: its fill does nothing.
            makeFile(model::Password(), dir + "/@VTR686P.VTO", [] {});
            // Each register gets one control record: company "REGn Ltd", a year end of 30 June
            // 2026 and a tax rate of 28.
            makeFile(model::Control(), dir + "/CNTRL.DAT", [&] {
                model::Control().CLEAR();
                model::CNT().COY_NAME() = code + " Ltd";
                model::CNT().YEAR_END() = DATE(6, 30, 2026);
                model::CNT().TAX_RATE() = 28;
                model::Control().ADD();
            });
        }
        list.CLOSE();
        list.setName(listName);
    }
    ~Installation()
    {
        shell::setMainProcedure(nullptr);
        shell::setMainSecurity({});
        security::resetSecurityState();
        SETPATH(startDirectory);
        ::unsetenv("XDG_DATA_HOME");
    }
    // The same save, create, fill and restore pattern as the register list, for any keyed file.
    static void makeFile(KeyedFile& file, const std::string& name, const std::function<void()>& fill)
    {
        const std::string saved = file.NAME();
        file.setName(name);
        file.CREATE();
        file.OPEN();
        fill();
        file.CLOSE();
        file.setName(saved);
    }
};

// Only the time from START until a window titled "TARVEL" exists is measured. The closing steps
// run with timing paused.
void BM_StartUpToMainFrameWith50Registers(benchmark::State& state)
{
    testsupport::qtApplication();
    Installation installation;
    for (auto _ : state) {
        qt::QtDisplay display;
        Runtime runtime(display);
        runtime.START(shell::ProgramStart);
        settleUntil(runtime, [&] { return windowTitled(runtime, "TARVEL") != nullptr; });
        state.PauseTiming();
        Window* frame = windowTitled(runtime, "TARVEL");
        if (!frame) {
            state.SkipWithError("the Main frame did not open");
            break;
        }
        // Leaving: the frame closes after the backup reminder.
        WindowInput(*frame).close();
        // An untitled window is taken to be the backup reminder; if every thread has already
        // ended, no reminder came.
        settleUntil(runtime, [&] { return windowTitled(runtime, "") != nullptr || runtime.threadCount() == 0; });
        if (Window* reminder = windowTitled(runtime, "")) WindowInput(*reminder).press(reminder->FEQ("?Accept"));
        settleUntil(runtime, [&] { return runtime.threadCount() == 0; });
        // The security state and working directory are reset so that the next iteration starts
        // like the first.
        security::resetSecurityState();
        SETPATH(installation.startDirectory);
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peakMegabytes();
    state.SetLabel("registers = " + std::to_string(RegisterCount));
}
BENCHMARK(BM_StartUpToMainFrameWith50Registers)->Apply(quick);

// The baseline: a fresh display and runtime, then one 200 by 100 window opened, with the same
// untimed close.
void BM_OpenAndShowAnEmptyWindow(benchmark::State& state)
{
    testsupport::qtApplication();
    for (auto _ : state) {
        qt::QtDisplay display;
        Runtime runtime(display);
        // The procedure stays inside ACCEPT until the window is closed, which lets the thread
        // count reach zero.
        runtime.START([] {
            Window w(WINDOW("Empty").at(0, 0, 200, 100));
            w.OPEN();
            while (w.ACCEPT()) {
            }
        });
        settleUntil(runtime, [&] { return windowTitled(runtime, "Empty") != nullptr; });
        state.PauseTiming();
        if (Window* w = windowTitled(runtime, "Empty")) WindowInput(*w).close();
        settleUntil(runtime, [&] { return runtime.threadCount() == 0; });
        state.ResumeTiming();
    }
    // The whole process's peak, so it also covers the start-up benchmark if that ran first.
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_OpenAndShowAnEmptyWindow)->Apply(quick);

}  // namespace
