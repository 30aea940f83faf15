// Speed of the window layer on the headless back end: a thread switch
// through ACCEPT (goal: at least 1,000,000 a second) and opening and closing
// a window of 50 controls (goal: at least 10,000 a second).
// TARVEL_BENCH_QUICK=1 runs a few iterations only.
#include "platform/windows/headless.h"
#include "platform/windows/threads.h"
#include "platform/windows/window.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

using namespace platform;

namespace {

void quick(benchmark::internal::Benchmark* b)
{
    if (std::getenv("TARVEL_BENCH_QUICK")) b->Iterations(200);
}

// Each iteration posts to thread 1, whose window posts on to thread 2: two
// logical threads run, each entered and left through its ACCEPT.
void BM_ThreadSwitchThroughAccept(benchmark::State& state)
{
    HeadlessDisplay display;
    Runtime runtime(display);
    auto loop = [](int forwardTo) {
        Window w(WINDOW("Ping"));
        w.OPEN();
        while (w.ACCEPT())
            if (EVENT() == Event::User && forwardTo) POST(Event::User, 0, forwardTo);
    };
    runtime.START([&] { loop(2); });
    runtime.START([&] { loop(0); });
    runtime.pump();
    for (auto _ : state) {
        runtime.POST(Event::User, 0, 1);
        runtime.pump();
    }
    state.SetItemsProcessed(state.iterations() * 2);
    state.SetLabel("items = thread switches");
}
BENCHMARK(BM_ThreadSwitchThroughAccept)->Apply(quick);

WindowSpec fiftyControls()
{
    std::vector<ControlSpec> controls;
    for (int i = 0; i < 10; ++i) {
        controls.push_back(PROMPT("Field " + std::to_string(i)).at(4, 4 + i * 12, 40, 10));
        controls.push_back(ENTRY("@n-12.2").at(50, 4 + i * 12, 60, 10).name("?Entry" + std::to_string(i)));
        controls.push_back(STRING("@s20").at(120, 4 + i * 12, 60, 10));
        controls.push_back(CHECK("Flag").at(190, 4 + i * 12, 30, 10));
    }
    for (int i = 0; i < 8; ++i) controls.push_back(BUTTON("B" + std::to_string(i)).at(4 + i * 30, 130, 28, 14));
    controls.push_back(LIST().at(4, 150, 200, 50).format("80L(2)~Name~@s20@40R(2)~Amount~@n-12.2@"));
    controls.push_back(IMAGE("LOGO.BMP").at(210, 150, 40, 40));
    return WINDOW("Fifty").at(0, 0, 260, 210).controls(std::move(controls));
}

void BM_OpenAndCloseWindowOf50Controls(benchmark::State& state)
{
    HeadlessDisplay display;
    Runtime runtime(display);
    const WindowSpec declared = fiftyControls();
    for (auto _ : state) {
        Window w(declared);
        w.OPEN();
        w.CLOSE();
        benchmark::DoNotOptimize(w.order().size());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("items = windows opened and closed");
}
BENCHMARK(BM_OpenAndCloseWindowOf50Controls)->Apply(quick);

}  // namespace
