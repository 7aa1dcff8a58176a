// Previews for a whole switcher presentation: from the Tab key-down that shows the cards to the last
// preview answered, with the engine wired as the application wires it and the overlay asking for one
// preview a card, on a generated simulated desktop with Screen Recording granted. Run with
//   build/default/bench/ThumbnailCaptureBenchmark
// The counters are per presentation: the inventory requests and screenshots it made, the previews
// that had arrived when the panel was shown, the previews kept in the cache and their largest size in
// pixels and total size in MB, and the cache entries still handed out 3 seconds later. Captures take
// the simulated default latency of virtual time; the figure is the wall-clock cost of the work.
#include "GeneratedDesktop.h"
#include "app/WendloApplicationDelegate.h"
#include "app/simulation/SimulatedPlatform.h"
#include "app/simulation/TranscriptOverlayObserver.h"
#include "overlay/ScreenCaptureKitWindowThumbnailCaptureService.h"
#include "platform/Task.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>

namespace wendlo {
namespace {

using Stopwatch = std::chrono::steady_clock;

struct PreviewedEngine {
    explicit PreviewedEngine(std::int64_t windowCount)
        : platform(*parseScenario(
              bench::generatedScenario(windowCount, bench::processCountFor(windowCount)).dump(),
              "generated")) {
        installTaskRunLoop(platform.runLoop);
        platform.desktop->setScreenRecordingGranted(true);
        delegate = WendloApplicationDelegate::make(platform.services);
        delegate->overlayCoordinator()->addObserver(overlay);
        overlay->setThumbnailCaptureService(delegate->thumbnailCaptureService(), [] { return true; });
        service = std::dynamic_pointer_cast<ScreenCaptureKitWindowThumbnailCaptureService>(
            delegate->thumbnailCaptureService());
        delegate->applicationDidFinishLaunching();
        platform.runLoop->runUntilIdle();
        platform.keyboard->press(VirtualKeyCode::option);
        platform.runLoop->runUntilIdle();
    }

    ~PreviewedEngine() {
        platform.keyboard->release(VirtualKeyCode::option);
        delegate->applicationWillTerminate();
        platform.runLoop->runUntilIdle();
        installTaskRunLoop({});
    }

    SimulatedPlatform platform;
    std::shared_ptr<SimulationTranscript> transcript = std::make_shared<SimulationTranscript>();
    std::shared_ptr<TranscriptOverlayObserver> overlay =
        std::make_shared<TranscriptOverlayObserver>(transcript);
    std::shared_ptr<WendloApplicationDelegate> delegate;
    std::shared_ptr<ScreenCaptureKitWindowThumbnailCaptureService> service;
};

void presentationWithPreviews(benchmark::State& state) {
    PreviewedEngine engine(state.range(0));
    SimulatedPlatform& platform = engine.platform;
    if (!engine.service || !engine.delegate->globalShortcutInterceptor()->eventTap()) {
        state.SkipWithError("the engine did not start with its thumbnail service");
        return;
    }
    double presentations = 0, inventories = 0, captures = 0, arrivedBeforePanel = 0;
    double cached = 0, largestPixels = 0, cachedBytes = 0, servedAfterExpiry = 0;
    for (auto _ : state) {
        // A fresh start each time: nothing cached, no inventory.
        state.PauseTiming();
        platform.runLoop->advance(ScreenCaptureKitWindowThumbnailCaptureService::thumbnailTimeToLive);
        platform.screenCapture->resetCounts();
        engine.transcript->takeLines();
        state.ResumeTiming();

        const auto start = Stopwatch::now();
        platform.keyboard->press(VirtualKeyCode::tab);
        arrivedBeforePanel += static_cast<double>(engine.service->thumbnailCache().entryCount());
        while (engine.overlay->hasPendingThumbnailRequests()) {
            platform.runLoop->advance(0.001);
        }
        state.SetIterationTime(std::chrono::duration<double>(Stopwatch::now() - start).count());

        state.PauseTiming();
        presentations += 1;
        inventories += static_cast<double>(platform.screenCapture->shareableContentRequestCount());
        captures += static_cast<double>(platform.screenCapture->captureCount());
        WindowThumbnailCache& cache = engine.service->thumbnailCache();
        cached += static_cast<double>(cache.entryCount());
        for (const auto& [identifier, entry] : cache.entries()) {
            largestPixels =
                std::max(largestPixels, double(entry.image->pixelWidth) * entry.image->pixelHeight);
            cachedBytes += static_cast<double>(entry.image->rgbaPixels.size());
        }
        platform.keyboard->release(VirtualKeyCode::tab);
        platform.keyboard->press(VirtualKeyCode::escape);
        platform.keyboard->release(VirtualKeyCode::escape);
        platform.runLoop->advance(ScreenCaptureKitWindowThumbnailCaptureService::thumbnailTimeToLive);
        std::vector<WindowIdentifier> identifiers;
        for (const auto& [identifier, entry] : cache.entries()) {
            identifiers.push_back(identifier);
        }
        for (WindowIdentifier identifier : identifiers) {
            servedAfterExpiry += cache.cachedImage(identifier) ? 1 : 0;
        }
        state.ResumeTiming();
    }
    state.counters["inventories"] = inventories / presentations;
    state.counters["captures"] = captures / presentations;
    state.counters["arrivedBeforePanel"] = arrivedBeforePanel / presentations;
    state.counters["cached"] = cached / presentations;
    state.counters["largestCachedPixels"] = largestPixels;
    state.counters["cachedMB"] = cachedBytes / presentations / (1024.0 * 1024.0);
    state.counters["servedAfter3s"] = servedAfterExpiry / presentations;
}
BENCHMARK(presentationWithPreviews)
    ->ArgName("windows")
    ->Arg(50)
    ->Arg(200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace wendlo

BENCHMARK_MAIN();
