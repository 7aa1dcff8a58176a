// Previews of 20 real windows under a private Xvfb + openbox, through the thumbnail service and the
// X11 screen capture: from asking for every preview to the last one present. `firstPresentation`
// names every window's pixmap on the way (the first Alt+Tab after the windows appeared);
// `laterPresentation` finds them named and only scales and reads back. Each iteration starts with an
// empty preview cache, as a presentation does once the previews are older than their lifetime.
#include "X11BenchmarkMain.h"
#include "overlay/ScreenCaptureKitWindowThumbnailCaptureService.h"
#include "platform/Task.h"
#include "support/RunQtUntil.h"

#include <QApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <iostream>

namespace wendlo {
namespace {

constexpr int windowCount = 20;

testing::X11TestDesktop* desktop = nullptr;
std::unique_ptr<X11Platform> platform;
std::vector<xcb_window_t> windows;

bool desktopWithWindows() {
    if (!windows.empty()) {
        return true;
    }
    const pid_t client =
        desktop->startClient({"--window", "--title", "Window", "--colour", "3366cc", "--geometry",
                              "1276x719+10+10", "--count", std::to_string(windowCount)},
                             std::chrono::seconds(30));
    if (client <= 0 || !desktop->waitUntilManaged(client, std::chrono::seconds(60))) {
        return false;
    }
    const auto started = desktop->windowsOf(client);
    const bool held = testing::runQtUntil(
        [&] {
            return std::all_of(started.begin(), started.end(), [](xcb_window_t window) {
                const X11Client* known = platform->session->client(window);
                return known && known->properties.managedState != X11ManagedState::withdrawn;
            });
        },
        30000);
    if (held) {
        windows = started;
    }
    return held;
}

// Asks for every window's preview and runs the loop until all are answered; answers how many came.
std::size_t presentPreviews() {
    auto service = std::make_shared<ScreenCaptureKitWindowThumbnailCaptureService>(
        platform->screenCapture, platform->runLoop->clock(), [] { return std::optional(1.0); });
    std::vector<Task<ImageReference>> previews;
    for (const xcb_window_t window : windows) {
        SwitchableWindow switchable;
        switchable.windowIdentifier = window;
        previews.push_back(service->captureThumbnail(switchable));
    }
    testing::runQtUntil(
        [&] {
            return std::all_of(previews.begin(), previews.end(),
                               [](const Task<ImageReference>& preview) { return preview.isCompleted(); });
        },
        10000);
    return std::size_t(
        std::count_if(previews.begin(), previews.end(), [](const Task<ImageReference>& preview) {
            return preview.isCompleted() && *preview.result();
        }));
}

void measure(benchmark::State& state, bool nameFirst) {
    if (!desktopWithWindows()) {
        state.SkipWithError("the client's windows did not reach the model");
        return;
    }
    presentPreviews(); // the windows are redirected once, outside the measured runs
    for (auto _ : state) {
        if (nameFirst) {
            platform->screenCapture->releaseNamedPixmapsForTesting();
        }
        const auto start = std::chrono::steady_clock::now();
        const std::size_t present = presentPreviews();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (present != windows.size()) {
            state.SkipWithError("not every window got its preview");
            return;
        }
    }
    state.counters["previews"] = double(windows.size());
}

void firstPresentation(benchmark::State& state) {
    measure(state, true);
}
void laterPresentation(benchmark::State& state) {
    measure(state, false);
}

BENCHMARK(firstPresentation)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(laterPresentation)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace wendlo

int main(int argc, char** argv) {
    char name[] = "X11ThumbnailCaptureBenchmark";
    return wendlo::runX11Benchmarks(argc, argv, name, wendlo::desktop, wendlo::platform);
}
