// What styling and help tips cost a window: opening and closing a window of
// 60 controls plain, and dressed (the shipped look's style applied, its
// tab colours, cool buttons and tips set up and taken down), on the
// headless back end. The ratio of the two is what a user pays per window.
// TARVEL_BENCH_QUICK=1 runs a few iterations only.
#include "platform/system/ini.h"
#include "platform/windows/headless.h"
#include "platform/windows/threads.h"
#include "platform/windows/window.h"
#include "ui/help_tips.h"
#include "ui/window_dressing.h"
#include "ui/window_styler.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace platform;

namespace {

void quick(benchmark::internal::Benchmark* b)
{
    if (std::getenv("TARVEL_BENCH_QUICK")) b->Iterations(100);
}

WindowSpec sixtyControls()
{
    std::vector<ControlSpec> tab1, tab2;
    for (int i = 0; i < 10; ++i) {
        tab1.push_back(PROMPT("Field " + std::to_string(i)).at(8, 20 + i * 12, 40, 10));
        tab1.push_back(ENTRY("@n-12.2").at(50, 20 + i * 12, 60, 10).name("?Entry" + std::to_string(i)));
        tab2.push_back(STRING("@s20").at(8, 20 + i * 12, 60, 10));
        tab2.push_back(CHECK("Flag").at(80, 20 + i * 12, 30, 10).name("?Check" + std::to_string(i)));
    }
    std::vector<ControlSpec> controls{SHEET({TAB("One", std::move(tab1)), TAB("Two", std::move(tab2))}).at(4, 4, 250, 150)};
    for (int i = 0; i < 14; ++i) controls.push_back(BUTTON("B" + std::to_string(i)).at(4 + (i % 7) * 36, 160 + (i / 7) * 18, 34, 14));
    controls.push_back(LIST().at(4, 200, 200, 40).format("80L(2)~Name~@s20@40R(2)~Amount~@n-12.2@"));
    return WINDOW("Sixty").at(0, 0, 260, 250).controls(std::move(controls));
}

// A style file of the shipped kind in a scratch directory.
struct Styled {
    std::string dir = (std::filesystem::temp_directory_path() / "tarvel-dressing-bench").string();
    Styled()
    {
        std::filesystem::create_directories(dir);
        ::setenv("TARVEL_WINDIR", dir.c_str(), 1);
        std::ofstream(dir + "/bench.ini") << "[Basic3 Form]\nBackgroundColor=15790320\nActiveTabColor=16777215\n"
                                             "InactiveTabColor=12632256\nEntryColor=16777215\nFlatButtons=1\n"
                                             "CoolButtons=1\nCoolButton=button.png\nCoolButtonSelected=buttonsel.png\n";
        PUTINI("tarvel", "Enabled", "1");
        ui::startStyling("bench.ini", 24, dir + "/");
    }
    ~Styled()
    {
        ui::windowStyler() = ui::WindowStyler{};
        std::filesystem::remove_all(dir);
    }
};

void openAndClose(benchmark::State& state, bool dressed)
{
    Styled styled;
    HeadlessDisplay display;
    Runtime runtime(display);
    ui::TipSetMenuText("&What's This?");
    const WindowSpec sixty = sixtyControls();
    runtime.START([&] {
        Window gate(WINDOW("Gate"));
        gate.OPEN();
        while (gate.ACCEPT()) {
            if (EVENT() != Event::User) continue;
            Window w(sixty);
            w.OPEN();
            const ui::Dressing dressing{"Sixty", ui::WindowType::Form, {}};
            if (dressed) ui::dressWindow(w, dressing);
            if (dressed) ui::undressWindow(w, dressing);
            w.CLOSE();
        }
    });
    runtime.pump();
    for (auto _ : state) {
        runtime.POST(Event::User, 0, 1);
        runtime.pump();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("items = windows opened and closed");
}

void BM_OpenSixtyControlsPlain(benchmark::State& state) { openAndClose(state, false); }
void BM_OpenSixtyControlsStyledWithTips(benchmark::State& state) { openAndClose(state, true); }
BENCHMARK(BM_OpenSixtyControlsPlain)->Apply(quick);
BENCHMARK(BM_OpenSixtyControlsStyledWithTips)->Apply(quick);

}  // namespace
