// The memory the engine holds for an open switcher session: the bytes still allocated once the first
// Option-Tab after launch has presented the cards, less those allocated before the Tab, divided by the
// number of windows (`retainedPerWindow`, at most 256 bytes or the case errors), and what stays once
// Escape has cancelled the session (`keptAfterCancelPerWindow`: what the engine remembers between
// sessions). The window list and Accessibility answers are prepared before the count starts: they are
// the platform's memory, not the engine's. Run with
//   build/default/bench/SwitcherMemoryBenchmark
#include "CountingAllocator.h"
#include "LaunchedEngine.h"

#include <benchmark/benchmark.h>
#include <string>

namespace wendlo {
namespace {

constexpr double retainedBytesPerWindowLimit = 256;

void bytesRetainedByAnOpenSession(benchmark::State& state) {
    const std::int64_t windowCount = state.range(0);
    std::ptrdiff_t retained = 0;
    std::ptrdiff_t keptAfterCancel = 0;
    std::size_t cards = 0;
    for (auto _ : state) {
        bench::LaunchedEngine engine(windowCount, bench::Answers::prepared);
        SimulatedKeyboard& keyboard = *engine.platform.keyboard;
        const std::ptrdiff_t before = bench::liveBytes;
        keyboard.press(VirtualKeyCode::tab);
        keyboard.release(VirtualKeyCode::tab);
        engine.platform.runLoop->runUntilIdle();
        retained = bench::liveBytes - before;
        cards = engine.presenter->cardCount;
        keyboard.press(VirtualKeyCode::escape);
        keyboard.release(VirtualKeyCode::escape);
        engine.platform.runLoop->runUntilIdle();
        keptAfterCancel = bench::liveBytes - before;
    }
    const double perWindow = static_cast<double>(retained) / static_cast<double>(windowCount);
    state.counters["retainedPerWindow"] = perWindow;
    state.counters["keptAfterCancelPerWindow"] =
        static_cast<double>(keptAfterCancel) / static_cast<double>(windowCount);
    state.counters["cards"] = static_cast<double>(cards);
    if (cards != bench::switchableWindowCount(windowCount)) {
        state.SkipWithError("the press did not present every switchable window");
    } else if (perWindow > retainedBytesPerWindowLimit) {
        state.SkipWithError(
            ("an open session holds " + std::to_string(perWindow) + " bytes a window").c_str());
    }
}
BENCHMARK(bytesRetainedByAnOpenSession)->ArgName("windows")->Arg(500)->Arg(5000)->Arg(20000)->Iterations(1);

} // namespace
} // namespace wendlo

// No log sink is installed, so log lines are not even rendered: the figures are the code's alone.
BENCHMARK_MAIN();
