// The window correlation alone, and the whole enumeration over the simulated desktop with no
// simulated latency, for growing numbers of windows and processes. Each run reports the time per
// call and, for the enumeration, the platform calls one enumeration makes.
#include "platform/simulated/SimulatedAccessibility.h"
#include "platform/simulated/SimulatedDesktop.h"
#include "platform/simulated/SimulatedWindowServer.h"
#include "platform/simulated/SimulatedWorkspace.h"
#include "support/ForwardingWorkspace.h"
#include "windows/AccessibilityWindowEnumerationService.h"
#include "windows/WindowCorrelation.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <malloc.h>
#include <memory>
#include <string>

namespace wendlo {
namespace {

constexpr ProcessIdentifier firstProcess = 1000;

Rect boundsOf(std::int64_t index) {
    return Rect::make(static_cast<double>(index % 97) * 11, static_cast<double>(index / 97) * 7,
                      400 + index % 13, 300 + index % 17);
}

void correlationAlone(benchmark::State& state) {
    const auto windowCount = state.range(0);
    const auto processCount = state.range(1);
    using Correlation = WindowCorrelation<int>;
    std::vector<CoreGraphicsWindowListEntry> entries;
    Correlation::SnapshotsByProcess snapshots;
    for (std::int64_t index = 0; index < windowCount; ++index) {
        CoreGraphicsWindowListEntry entry;
        entry.windowIdentifier = static_cast<WindowIdentifier>(index + 1);
        entry.owningProcessIdentifier = static_cast<ProcessIdentifier>(firstProcess + index % processCount);
        entry.windowTitle = "Window " + std::to_string(index);
        entry.bounds = boundsOf(index);
        entries.push_back(entry);
        // The process lists its windows in the other order, so pairing has to search.
        auto& own = snapshots[entry.owningProcessIdentifier];
        own.insert(own.begin(),
                   Correlation::Snapshot{static_cast<int>(index), entry.windowTitle,
                                         Rect::make(entry.bounds.origin.x + 1, entry.bounds.origin.y,
                                                    entry.bounds.size.width, entry.bounds.size.height),
                                         "AXStandardWindow", false});
    }
    const Correlation correlation(1, 2.0, 40.0);
    // Every entry has its snapshot, one pixel off and with the same title: all of them pair.
    const auto expectedPairs = static_cast<std::size_t>(windowCount);
    std::size_t pairs = 0;
    for (auto _ : state) {
        // The enumeration hands its freshly read list over by move; the copy made here to hand over
        // is no part of the correlation, so only the call and the result's release are timed.
        std::vector<CoreGraphicsWindowListEntry> listed = entries;
        const auto start = std::chrono::steady_clock::now();
        {
            auto result = correlation.correlate(std::move(listed), snapshots);
            pairs = result.correlatedWindows.size();
            benchmark::DoNotOptimize(result);
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (pairs != expectedPairs) {
            state.SkipWithError(
                ("paired " + std::to_string(pairs) + " windows, not " + std::to_string(expectedPairs))
                    .c_str());
            break;
        }
    }
    state.counters["pairs"] = static_cast<double>(pairs);
    state.SetItemsProcessed(state.iterations() * windowCount);
}

// Counts the running-application look-ups the enumeration makes.
class CountingWorkspace final : public testing::ForwardingWorkspace {
public:
    using ForwardingWorkspace::ForwardingWorkspace;
    mutable std::size_t lookups = 0;
    std::optional<RunningApplication> runningApplication(ProcessIdentifier processIdentifier) const override {
        ++lookups;
        return ForwardingWorkspace::runningApplication(processIdentifier);
    }
};

struct SimulatedDesktopFixture {
    std::shared_ptr<SimulatedDesktop> desktop = std::make_shared<SimulatedDesktop>();
    std::shared_ptr<SimulatedAccessibility> accessibility = std::make_shared<SimulatedAccessibility>(desktop);
    std::shared_ptr<CountingWorkspace> workspace =
        std::make_shared<CountingWorkspace>(std::make_shared<SimulatedWorkspace>(desktop));
    std::shared_ptr<SimulatedWindowServer> windowServer = std::make_shared<SimulatedWindowServer>(desktop);

    SimulatedDesktopFixture(std::int64_t windowCount, std::int64_t processCount) {
        for (std::int64_t process = 0; process < processCount; ++process) {
            SimulatedApplication application;
            application.processIdentifier = static_cast<ProcessIdentifier>(firstProcess + process);
            application.localizedName = "Application " + std::to_string(process);
            desktop->addApplication(std::move(application));
        }
        for (std::int64_t index = 0; index < windowCount; ++index) {
            SimulatedWindow window;
            window.windowIdentifier = static_cast<WindowIdentifier>(index + 1);
            window.owningProcessIdentifier =
                static_cast<ProcessIdentifier>(firstProcess + index % processCount);
            window.title = "Window " + std::to_string(index);
            window.bounds = boundsOf(index);
            window.isMinimized = index % 10 == 9;
            desktop->addWindow(std::move(window), WindowPlacement::behindAll);
        }
    }
};

// What the simulated window server alone costs for the two lists one enumeration reads.
void simulatedWindowListCalls(benchmark::State& state) {
    SimulatedDesktopFixture fixture(state.range(0), state.range(1));
    for (auto _ : state) {
        benchmark::DoNotOptimize(fixture.windowServer->copyWindowInfo(17, 0));
        benchmark::DoNotOptimize(fixture.windowServer->copyWindowInfo(16, 0));
    }
}

void wholeEnumeration(benchmark::State& state) {
    SimulatedDesktopFixture fixture(state.range(0), state.range(1));
    auto& [desktop, accessibility, workspace, windowServer] = fixture;
    AccessibilityWindowEnumerationService service(windowServer, accessibility, workspace,
                                                  desktop->currentProcessIdentifier(),
                                                  desktop->runLoop().clock());
    // Every window of the fixture is a standard window of a regular application: all are switchable.
    const auto expected = static_cast<std::size_t>(state.range(0));
    std::size_t found = 0;
    for (auto _ : state) {
        found = service.enumerateSwitchableWindows().size();
        benchmark::DoNotOptimize(found);
        if (found != expected) {
            state.SkipWithError(
                ("enumerated " + std::to_string(found) + " windows, not " + std::to_string(expected))
                    .c_str());
            break;
        }
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["windows"] = static_cast<double>(found);
    state.counters["windowListCalls"] = static_cast<double>(windowServer->callCount()) / iterations;
    state.counters["accessibilityReads"] =
        static_cast<double>(accessibility->callCounts().attributeReads) / iterations;
    state.counters["applicationLookups"] = static_cast<double>(workspace->lookups) / iterations;
}

void windowsOverProcesses(benchmark::internal::Benchmark* benchmark) {
    for (const auto& [windows, processes] :
         {std::pair{50, 10}, std::pair{500, 10}, std::pair{500, 100}, std::pair{5000, 10},
          std::pair{5000, 100}, std::pair{5000, 1000}}) {
        benchmark->Args({windows, processes});
    }
    benchmark->ArgNames({"windows", "processes"})->Unit(benchmark::kMicrosecond);
}

BENCHMARK(correlationAlone)->Apply(windowsOverProcesses)->UseManualTime();
BENCHMARK(simulatedWindowListCalls)->Apply(windowsOverProcesses);
BENCHMARK(wholeEnumeration)->Apply(windowsOverProcesses);

} // namespace
} // namespace wendlo

// No log sink is installed, so log lines are not even rendered: the figures are the code's alone.
//
// glibc adapts its thresholds to what was freed before: after a larger case has freed big blocks, a
// smaller one may have its memory handed back to the system after every iteration and fault it in
// again (the 500-window correlation ran either at about 57 or 145 µs depending on what ran first).
// Fixed thresholds make each case's figure its own, whatever ran before it.
int main(int argumentCount, char** arguments) {
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    benchmark::Initialize(&argumentCount, arguments);
    if (benchmark::ReportUnrecognizedArguments(argumentCount, arguments)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
