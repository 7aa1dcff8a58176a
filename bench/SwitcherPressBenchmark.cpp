// How long the user waits for the switcher after pressing Tab with Option held: from the Tab key-down
// entering the event tap's callback to the overlay being asked to present the cards, with the engine
// wired as the application wires it, on a generated simulated desktop with no simulated latency, and
// again over a platform whose window list and Accessibility answers were prepared beforehand, which
// leaves the engine's own cost. As the application wires it, the overlay is handed the cards before
// the stopwatch's presenter (which follows it), so each figure includes the overlay filling its view
// model and asking for the thumbnails. Each run checks that every switchable window became a card.
// Run with
//   build/default/bench/SwitcherPressBenchmark
// Each figure is the wall-clock time of one press; the cancelling Escape between presses is not timed.
// `perWindow` is that time divided by the number of windows.
#include "LaunchedEngine.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace wendlo {
namespace {

using bench::Answers;
using bench::LaunchedEngine;
using bench::pressOnce;

void optionTabUntilPresented(benchmark::State& state, Answers answers) {
    const std::int64_t windowCount = state.range(0);
    LaunchedEngine engine(windowCount, answers);
    if (!engine.stopwatchTap->isInstalled() || !engine.delegate->globalShortcutInterceptor()->eventTap()) {
        state.SkipWithError("the event taps could not be installed");
        return;
    }
    // The first press warms the caches of either platform.
    pressOnce(engine);
    const std::size_t expectedCards = bench::switchableWindowCount(windowCount);
    for (auto _ : state) {
        const auto elapsed = pressOnce(engine);
        if (!elapsed) {
            state.SkipWithError("the Tab key-down did not present the switcher");
            break;
        }
        if (engine.presenter->cardCount != expectedCards) {
            state.SkipWithError(("presented " + std::to_string(engine.presenter->cardCount) + " cards, not " +
                                 std::to_string(expectedCards))
                                    .c_str());
            break;
        }
        state.SetIterationTime(elapsed->count());
    }
    state.counters["cards"] = static_cast<double>(engine.presenter->cardCount);
    if (engine.preparedAccessibility) {
        // Questions the preparing enumeration did not ask, answered afresh on every press.
        state.counters["unpreparedReads"] =
            benchmark::Counter(static_cast<double>(engine.preparedAccessibility->unpreparedReads()) /
                               double(state.iterations() + 1));
    }
    state.counters["perWindow"] =
        benchmark::Counter(static_cast<double>(windowCount) * state.iterations(),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void windowCounts(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgName("windows")->Arg(50)->Arg(500)->Arg(5000)->Arg(20000)->UseManualTime()->Unit(
        benchmark::kMicrosecond);
}

BENCHMARK_CAPTURE(optionTabUntilPresented, simulatedDesktop, Answers::simulatedDesktop)->Apply(windowCounts);
BENCHMARK_CAPTURE(optionTabUntilPresented, preparedAnswers, Answers::prepared)->Apply(windowCounts);

} // namespace
} // namespace wendlo

// No log sink is installed, so log lines are not even rendered: the figures are the code's alone.
BENCHMARK_MAIN();
