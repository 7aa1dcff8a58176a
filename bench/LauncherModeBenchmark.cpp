/*
 * Times how long a launcher mode takes to answer one query, over simulated services filled with
 * generated candidates. Windows reach their mode through a fake enumeration service, applications
 * through bundles installed on the simulated desktop. The keystroke benchmarks send an empty query
 * before the timed loop, so that listing or scanning is not counted, and then cycle through the
 * typed prefixes. The listing benchmark times the empty query itself.
 */
#include "LauncherCandidates.h"
#include "launcher/InstalledApplicationLauncherMode.h"
#include "launcher/WindowLauncherMode.h"
#include "platform/simulated/SimulatedAlertSound.h"
#include "platform/simulated/SimulatedFileManager.h"
#include "platform/simulated/SimulatedWorkspace.h"
#include "support/FakeSwitcherServices.h"

#include <benchmark/benchmark.h>

namespace wendlo {
namespace {

// What the user types, one keystroke at a time; each benchmark iteration is one keystroke, cycling
// through the prefixes of these words.
const std::vector<std::string> typedQueries = {"s", "sa", "saf", "safa", "safar", "safari",
                                               "d", "do", "doc", "docu", "docum", "docume",
                                               "r", "ré", "rép", "répo", "répor", "réport"};

// The members depend on their order: each initialiser uses one declared above it. Moving the run
// loop or the desktop down would hand a pointer that is not yet set to the others. The workspace
// and the alert sound share the one desktop.
struct Desktop {
    std::shared_ptr<SimulatedRunLoop> runLoop = std::make_shared<SimulatedRunLoop>();
    std::shared_ptr<SimulatedDesktop> desktop = std::make_shared<SimulatedDesktop>(runLoop);
    std::shared_ptr<SimulatedWorkspace> workspace = std::make_shared<SimulatedWorkspace>(desktop);
    std::shared_ptr<SimulatedAlertSound> alertSound = std::make_shared<SimulatedAlertSound>(desktop);
};

// Expects the items summed over all iterations and divides them by the iterations: 900 items over
// 18 keystrokes show as 50. The candidate count is taken from the benchmark's first argument.
void reportKeystrokes(benchmark::State& state, std::size_t itemCount) {
    state.counters["candidates"] = double(state.range(0));
    state.counters["items/keystroke"] = double(itemCount) / double(state.iterations());
    state.SetItemsProcessed(std::int64_t(state.iterations()));
}

// One keystroke an iteration: the mode answers each typed prefix in turn.
void typeQueries(benchmark::State& state, LauncherMode& mode) {
    // Runs on through the whole loop and is wrapped only where it is used. With 18 prefixes, the
    // nineteenth iteration starts over with "s".
    std::size_t next = 0;
    std::size_t itemCount = 0;
    for (auto _ : state) {
        const auto items = mode.items(typedQueries[next++ % typedQueries.size()]);
        itemCount += items.size();
        benchmark::DoNotOptimize(items.data());
    }
    reportKeystrokes(state, itemCount);
}

void windowModeKeystroke(benchmark::State& state) {
    Desktop desktop;
    auto enumeration = std::make_shared<testing::FakeWindowEnumerationService>();
    const auto candidates = bench::makeWindowCandidates(std::size_t(state.range(0)));
    for (std::size_t index = 0; index < candidates.size(); ++index) {
        // Spreads the windows over 60 processes, 100 to 159, so that many windows share one:
        // indexes 0, 60 and 120 all belong to process 100.
        const auto process = ProcessIdentifier(100 + index % 60);
        enumeration->windows.push_back(testing::makeWindow(WindowIdentifier(index + 1), process,
                                                           candidates[index].applicationName,
                                                           candidates[index].windowTitle));
        desktop.desktop->addApplication({.processIdentifier = process,
                                         .localizedName = candidates[index].applicationName,
                                         .icon = std::make_shared<const Image>(Image{"icon", {16, 16}, {}})});
    }
    WindowLauncherMode mode(enumeration, std::make_shared<testing::FakeRecencyOrdering>(),
                            std::make_shared<testing::FakeWindowActivationService>(), desktop.workspace,
                            desktop.alertSound);
    mode.items(""); // the session opens with the empty query, which lists the windows
    typeQueries(state, mode);
}
BENCHMARK(windowModeKeystroke)->Arg(5000)->Arg(7000)->Unit(benchmark::kMicrosecond);

// Opening the launcher: listing the windows afresh, folding every one of them.
void windowModeListing(benchmark::State& state) {
    auto enumeration = std::make_shared<testing::FakeWindowEnumerationService>();
    const auto candidates = bench::makeWindowCandidates(std::size_t(state.range(0)));
    for (std::size_t index = 0; index < candidates.size(); ++index) {
        // All windows belong to process 100 and no application is added to the desktop, unlike in
        // the keystroke benchmark.
        enumeration->windows.push_back(testing::makeWindow(WindowIdentifier(index + 1), 100,
                                                           candidates[index].applicationName,
                                                           candidates[index].windowTitle));
    }
    Desktop desktop;
    WindowLauncherMode mode(enumeration, std::make_shared<testing::FakeRecencyOrdering>(),
                            std::make_shared<testing::FakeWindowActivationService>(), desktop.workspace,
                            desktop.alertSound);
    for (auto _ : state) {
        // The result is used within the same expression, so even a temporary list still exists
        // while its data pointer is passed on.
        benchmark::DoNotOptimize(mode.items("").data());
    }
    // The count is supplied, not measured. It is multiplied by the iterations because
    // reportKeystrokes divides by them again, so 5,000 windows show as 5,000 items a keystroke.
    reportKeystrokes(state, candidates.size() * state.iterations());
}
BENCHMARK(windowModeListing)->Arg(5000)->Unit(benchmark::kMillisecond);

void applicationModeKeystroke(benchmark::State& state) {
    Desktop desktop;
    const char* const folders[] = {"/Applications", "/Applications/Utilities", "/System/Applications",
                                   "/System/Applications/Utilities", "/Users/user/Applications"};
    const auto names = bench::makeApplicationNames(std::size_t(state.range(0)));
    for (std::size_t index = 0; index < names.size(); ++index) {
        // The index in the path keeps the bundle paths distinct even where two generated names are
        // equal. It also picks the folder in turn: index 7 goes to the third one,
        // /System/Applications, in a bundle whose name ends in " 7.app". Installing has to be
        // finished before the first query, since the scan made there is cached.
        desktop.desktop->installApplication({.localizedName = names[index],
                                             .bundlePath = std::string(folders[index % 5]) + "/" +
                                                           names[index] + " " + std::to_string(index) +
                                                           ".app"});
    }
    // File manager, workspace and clock all come from the same Desktop. The clock is the run
    // loop's virtual one, and nothing here advances it.
    InstalledApplicationLauncherMode mode(std::make_shared<SimulatedFileManager>(desktop.desktop),
                                          desktop.workspace, desktop.alertSound, desktop.runLoop->clock());
    mode.items(""); // the scan, cached for the rest of the run since virtual time stands still
    typeQueries(state, mode);
}
BENCHMARK(applicationModeKeystroke)->Arg(2000)->Arg(7000)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace wendlo

BENCHMARK_MAIN();
