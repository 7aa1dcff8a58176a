// The memory an open switcher session holds: the bytes still allocated once the first Option-Tab after
// launch has presented the cards, less those allocated before the Tab, divided by the number of windows
// (`retainedPerWindow`). Of these, the overlay's view model holds a copy of the cards of its own only
// when its list is not the session's (`overlayCopyPerWindow`: that list and the text buffers of its
// records; 0 while the two share one list); the rest is the engine's (`engineRetainedPerWindow`: the
// session's cards, which the overlay shows, and what the recency tracker learned), at most 256 bytes
// or the case errors. What stays once Escape has cancelled the session is
// `keptAfterCancelPerWindow` (what is remembered between sessions), and `allocationsPerWindow` counts
// the blocks the press asked for, freed or not (each one a cache line or more written afresh), and
// `allocatedBytesPerWindow` their bytes. The window list and Accessibility answers are prepared before the
// count starts: they are the platform's memory, not the engine's; `preparedAnswersPerWindow` is what they
// hold (the bytes a launch over prepared answers holds beyond a launch over the simulated desktop), which
// the press reads. Those bytes, what is kept after Escape (read again by the next press) and the bytes
// allocated are the memory a press touches, which the reference loop of the press benchmark reads and
// writes. Run with
//   build/default/bench/SwitcherMemoryBenchmark
#include "CountingAllocator.h"
#include "LaunchedEngine.h"
#include "overlay/SwitcherOverlayCoordinator.h"
#include "switcher/SwitcherSessionCoordinator.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace wendlo {
namespace {

constexpr double retainedBytesPerWindowLimit = 256;

std::ptrdiff_t blockBytes(const void* block) {
    return block ? static_cast<std::ptrdiff_t>(malloc_usable_size(const_cast<void*>(block))) : 0;
}

// The bytes of the titles `windows` hold. A title is shared with the answer it was read from, which
// the prepared platform made before the count began and keeps; a window server's answer is let go
// after the press, and then the session's reference is what keeps the title, so it is the engine's.
std::ptrdiff_t titleBytes(const std::vector<SwitchableWindow>& windows) {
    std::ptrdiff_t bytes = 0;
    for (const SwitchableWindow& window : windows) {
        bytes += blockBytes(window.windowTitle.storage());
    }
    return bytes;
}

// The bytes the allocator gave for the list and for each text held outside its record.
std::ptrdiff_t heldBytes(const std::vector<SwitchableWindow>& windows) {
    std::ptrdiff_t bytes = windows.capacity() == 0 ? 0 : blockBytes(windows.data());
    for (const SwitchableWindow& window : windows) {
        const char* name = window.owningApplicationName.data();
        const bool inside = name >= reinterpret_cast<const char*>(&window) &&
                            name < reinterpret_cast<const char*>(&window + 1);
        bytes += inside ? 0 : blockBytes(name);
    }
    return bytes + titleBytes(windows);
}

void bytesRetainedByAnOpenSession(benchmark::State& state) {
    const std::int64_t windowCount = state.range(0);
    std::ptrdiff_t retained = 0;
    std::ptrdiff_t overlayCopy = 0;
    std::ptrdiff_t keptAfterCancel = 0;
    std::size_t cards = 0;
    std::size_t allocations = 0;
    std::size_t allocatedBytes = 0;
    std::ptrdiff_t preparedAnswers = 0;
    for (auto _ : state) {
        const std::ptrdiff_t beforeSimulated = bench::liveBytes;
        std::ptrdiff_t simulatedLaunch = 0;
        {
            bench::LaunchedEngine simulated(windowCount, bench::Answers::simulatedDesktop);
            simulatedLaunch = bench::liveBytes - beforeSimulated;
        }
        const std::ptrdiff_t beforeLaunch = bench::liveBytes;
        bench::LaunchedEngine engine(windowCount, bench::Answers::prepared);
        preparedAnswers = bench::liveBytes - beforeLaunch - simulatedLaunch;
        SimulatedKeyboard& keyboard = *engine.platform.keyboard;
        const std::ptrdiff_t before = bench::liveBytes;
        const std::size_t allocationsBefore = bench::allocationCount;
        const std::size_t allocatedBefore = bench::allocatedBytes;
        keyboard.press(VirtualKeyCode::tab);
        allocations = bench::allocationCount - allocationsBefore;
        allocatedBytes = bench::allocatedBytes - allocatedBefore;
        keyboard.release(VirtualKeyCode::tab);
        engine.platform.runLoop->runUntilIdle();
        const std::vector<SwitchableWindow>& session =
            engine.delegate->switcherSessionCoordinator()->sessionWindows();
        retained = bench::liveBytes - before + titleBytes(session);
        const std::vector<SwitchableWindow>& shown =
            engine.delegate->overlayCoordinator()->viewModel().windows();
        overlayCopy = &shown == &session ? 0 : heldBytes(shown);
        cards = engine.stopwatch->cardCount;
        keyboard.press(VirtualKeyCode::escape);
        keyboard.release(VirtualKeyCode::escape);
        engine.platform.runLoop->runUntilIdle();
        // The session's list is gone; the overlay keeps its last one to draw the next press ahead.
        keptAfterCancel = bench::liveBytes - before +
                          titleBytes(engine.delegate->overlayCoordinator()->viewModel().windows());
    }
    const double windows = static_cast<double>(windowCount);
    const double perWindow = static_cast<double>(retained - overlayCopy) / windows;
    state.counters["retainedPerWindow"] = static_cast<double>(retained) / windows;
    state.counters["overlayCopyPerWindow"] = static_cast<double>(overlayCopy) / windows;
    state.counters["engineRetainedPerWindow"] = perWindow;
    state.counters["keptAfterCancelPerWindow"] =
        static_cast<double>(keptAfterCancel) / static_cast<double>(windowCount);
    state.counters["allocationsPerWindow"] = static_cast<double>(allocations) / windows;
    state.counters["allocatedBytesPerWindow"] = static_cast<double>(allocatedBytes) / windows;
    state.counters["preparedAnswersPerWindow"] = static_cast<double>(preparedAnswers) / windows;
    state.counters["cards"] = static_cast<double>(cards);
    if (cards != bench::switchableWindowCount(windowCount)) {
        state.SkipWithError("the press did not present every switchable window");
    } else if (perWindow > retainedBytesPerWindowLimit) {
        state.SkipWithError(
            ("the engine holds " + std::to_string(perWindow) + " bytes a window in an open session").c_str());
    }
}
BENCHMARK(bytesRetainedByAnOpenSession)->ArgName("windows")->Arg(500)->Arg(5000)->Arg(20000)->Iterations(1);

} // namespace
} // namespace wendlo

// No log sink is installed, so log lines are not even rendered: the figures are the code's alone.
BENCHMARK_MAIN();
