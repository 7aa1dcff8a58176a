// How long the user waits for the switcher after pressing Tab with Option held: from the Tab key-down
// entering the event tap's callback to the overlay having presented the cards, with the engine
// wired as the application wires it, on a generated simulated desktop with no simulated latency, and
// again over a platform whose window list and Accessibility answers were prepared beforehand, which
// leaves the engine's own cost. The stopwatch observes the overlay, which tells it of the cards once
// it has them, so each figure includes the overlay filling its view model and asking for the
// thumbnails. Each run checks that every switchable window became a card.
// Run with
//   build/default/bench/SwitcherPressBenchmark
// Each figure is the wall-clock time of one press; the cancelling Escape between presses is not timed.
// `perWindow` is that time divided by the number of windows.
//
// Beside the press, `plainLoopOverThePressBytes` measures the machine in the same run: a loop that reads
// and writes, window by window, as many bytes as a press touches (see `bytesReadPerWindow`), so that
// the press divided by it is a figure that means the same on a loaded or slower machine.
#include "LaunchedEngine.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wendlo {
namespace {

using bench::Answers;
using bench::LaunchedEngine;
using bench::pressOnce;
using bench::Stopwatch;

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
        if (engine.stopwatch->cardCount != expectedCards) {
            state.SkipWithError(("presented " + std::to_string(engine.stopwatch->cardCount) + " cards, not " +
                                 std::to_string(expectedCards))
                                    .c_str());
            break;
        }
        state.SetIterationTime(elapsed->count());
    }
    state.counters["cards"] = static_cast<double>(engine.stopwatch->cardCount);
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

// The memory a press over prepared answers touches per window, from SwitcherMemoryBenchmark's figures
// (rounded up): it reads the prepared answers (`preparedAnswersPerWindow`, 1,680–1,840 bytes) and what
// the previous session left (`keptAfterCancelPerWindow`, 210), and writes the blocks it allocates
// (`allocatedBytesPerWindow`, 560–580). An estimate on the generous side: the answers include the
// dictionary entries the engine does not ask for.
constexpr std::size_t bytesReadPerWindow = 2048;
constexpr std::size_t bytesWrittenPerWindow = 576;

// Each window's bytes read in one run and written in another, as a press reads the answers and writes
// the session's list; every word written depends on the words read, so no pass can be skipped.
void plainLoopOverThePressBytes(benchmark::State& state) {
    const auto windowCount = static_cast<std::size_t>(state.range(0));
    constexpr std::size_t readWords = bytesReadPerWindow / sizeof(std::uint64_t);
    constexpr std::size_t writtenWords = bytesWrittenPerWindow / sizeof(std::uint64_t);
    std::vector<std::uint64_t> read(windowCount * readWords);
    for (std::size_t word = 0; word < read.size(); ++word) {
        read[word] = word * 0x9E3779B97F4A7C15ULL;
    }
    std::vector<std::uint64_t> written(windowCount * writtenWords);
    for (auto _ : state) {
        const auto started = Stopwatch::now();
        for (std::size_t window = 0; window < windowCount; ++window) {
            const std::uint64_t* in = read.data() + window * readWords;
            std::uint64_t sum = 0;
            for (std::size_t word = 0; word < readWords; ++word) {
                sum += in[word];
            }
            std::uint64_t* out = written.data() + window * writtenWords;
            for (std::size_t word = 0; word < writtenWords; ++word) {
                out[word] = sum + word;
            }
        }
        benchmark::DoNotOptimize(written.data());
        benchmark::ClobberMemory();
        state.SetIterationTime(std::chrono::duration<double>(Stopwatch::now() - started).count());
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
BENCHMARK(plainLoopOverThePressBytes)->Apply(windowCounts);

} // namespace
} // namespace wendlo

// No log sink is installed, so log lines are not even rendered: the figures are the code's alone.
BENCHMARK_MAIN();
