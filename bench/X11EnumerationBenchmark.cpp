// The engine's enumeration on real X clients under a private Xvfb + openbox, served from the
// X11Session's model, and how soon another client's property change reaches that model.
#include "X11BenchmarkMain.h"
#include "platform/Task.h"
#include "support/RunQtUntil.h"
#include "windows/AccessibilityWindowEnumerationService.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <map>
#include <unistd.h>

namespace wendlo {
namespace {

// Borrowed: runX11Benchmarks owns the desktop, sets this pointer before the benchmarks run and
// clears it once the clients are stopped.
testing::X11TestDesktop* desktop = nullptr;
std::unique_ptr<X11Platform> platform;
// Holds at most one entry, because a new client is recorded only after the map was cleared.
// Repeated calls of a benchmark with the same count thus reuse the running client.
std::map<int, pid_t> clientsByWindowCount;

template <class Predicate>
bool runUntil(Predicate done, int deadlineMilliseconds = 30000) {
    return testing::runQtUntil(done, deadlineMilliseconds);
}

// One client with `count` windows, mapped and held by the model; the client of any other count is
// stopped first so that the desktop has exactly these windows.
bool desktopWithWindows(int count) {
    if (clientsByWindowCount.contains(count)) {
        return true;
    }
    // Clearing the map along with the clients means that a failed start leaves no entry, so the
    // next call tries again.
    desktop->stopAllClients();
    clientsByWindowCount.clear();
    const pid_t client = desktop->startClient(
        {"--window", "--title", "Window", "--count", std::to_string(count)}, std::chrono::seconds(30));
    if (client <= 0 || !desktop->waitUntilManaged(client, std::chrono::seconds(60))) {
        return false;
    }
    const auto windows = desktop->windowsOf(client);
    // Being managed on the desktop is not enough: the session's model must also know each window,
    // and not as withdrawn. The Qt loop runs meanwhile so that the model can catch up.
    const bool held = runUntil([&] {
        return std::all_of(windows.begin(), windows.end(), [](xcb_window_t window) {
            const X11Client* known = platform->session->client(window);
            return known && known->properties.managedState != X11ManagedState::withdrawn;
        });
    });
    clientsByWindowCount[count] = client;
    return held;
}

void enumeration(benchmark::State& state) {
    const int count = int(state.range(0));
    if (!desktopWithWindows(count)) {
        state.SkipWithError("the client's windows did not reach the model");
        return;
    }
    // Built once, outside the timed loop, so the figure covers enumerateSwitchableWindows alone
    // and not the service's construction.
    AccessibilityWindowEnumerationService service(platform->windowServer, platform->accessibility,
                                                  platform->workspace, ProcessIdentifier(::getpid()),
                                                  platform->runLoop->clock());
    std::size_t listed = 0;
    for (auto _ : state) {
        listed = service.enumerateSwitchableWindows().size();
        benchmark::DoNotOptimize(listed);
    }
    state.counters["windows"] = double(listed);
}

// Times one title change from just before the request until the session's model shows the new
// title, so the request itself is part of the figure.
void propertyChangeReachesModel(benchmark::State& state) {
    if (!desktopWithWindows(50)) {
        state.SkipWithError("the client's windows did not reach the model");
        return;
    }
    const xcb_window_t window = desktop->windowsOf(clientsByWindowCount[50]).front();
    int round = 0;
    for (auto _ : state) {
        const std::string title = "Renamed " + std::to_string(++round);
        const auto start = std::chrono::steady_clock::now();
        desktop->setTitle(window, title);
        if (!runUntil([&] { return platform->session->client(window)->title == title; }, 5000)) {
            state.SkipWithError("the title change did not reach the model");
            return;
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

// Going from 50 to 500 windows replaces the client. The property benchmark then needs 50 again and
// starts a fresh one, outside its timed section.
BENCHMARK(enumeration)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(propertyChangeReachesModel)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace wendlo

int main(int argc, char** argv) {
    // A writable array, since QApplication takes its argv as char*. It lives in main and so
    // outlasts the application created inside runX11Benchmarks.
    char name[] = "X11EnumerationBenchmark";
    return wendlo::runX11Benchmarks(argc, argv, name, wendlo::desktop, wendlo::platform);
}
