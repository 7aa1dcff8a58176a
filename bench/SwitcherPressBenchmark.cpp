// How long the user waits for the switcher after pressing Tab with Option held: from the Tab key-down
// entering the event tap's callback to the overlay being asked to present the cards, with the engine
// wired as the application wires it, on a generated simulated desktop with no simulated latency.
// Run with
//   build/default/bench/SwitcherPressBenchmark
// Each figure is the wall-clock time of one press; the cancelling Escape between presses is not timed.
#include "GeneratedDesktop.h"
#include "app/WendloApplicationDelegate.h"
#include "app/simulation/SimulatedPlatform.h"
#include "platform/Task.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <optional>

namespace wendlo {
namespace {

using Stopwatch = std::chrono::steady_clock;

// Notes when the overlay is asked to show the cards, and does nothing else.
class StopwatchPresenter final : public SwitcherOverlayPresenting {
public:
    std::optional<Stopwatch::time_point> presentedAt;
    std::size_t cardCount = 0;

    bool isPresented() const override { return presented_; }
    void presentSwitcher(const std::vector<SwitchableWindow>& windows, std::ptrdiff_t) override {
        presentedAt = Stopwatch::now();
        presented_ = true;
        cardCount = windows.size();
    }
    void updateSelection(std::ptrdiff_t) override {}
    void presentLauncher(const LauncherOverlayPresentation&) override { presented_ = true; }
    void dismiss() override { presented_ = false; }

private:
    bool presented_ = false;
};

// A listen-only tap put in front of the interceptor's: it sees each key-down just before the
// interceptor's callback does, and notes when a Tab key-down goes by.
class StopwatchTap {
public:
    StopwatchTap(SimulatedEventSystem& events, RunLoop& runLoop) {
        tap_ = events.createTap(EventTapLocation::hidEventTap, EventTapPlacement::headInsertEventTap,
                                EventTapOptions::listenOnly, eventMaskBit(EventTypeCode::keyDown), &noteTab,
                                this);
        if (tap_) {
            source_ = events.createRunLoopSource(*tap_, 0);
            runLoop.addSource(source_, RunLoopMode::commonModes);
        }
    }

    bool isInstalled() const { return source_ != nullptr; }
    std::optional<Stopwatch::time_point> tabEnteredAt;

private:
    static Event* noteTab(EventTapProxy, EventType, Event* event, void* userInfo) {
        if (event && event->integerFields[static_cast<std::size_t>(EventField::keyboardEventKeycode)] ==
                         VirtualKeyCode::tab) {
            static_cast<StopwatchTap*>(userInfo)->tabEnteredAt = Stopwatch::now();
        }
        return event;
    }

    std::optional<EventTapHandle> tap_;
    std::shared_ptr<RunLoopSource> source_;
};

// The engine launched on a generated desktop, with Option held down.
struct LaunchedEngine {
    explicit LaunchedEngine(std::int64_t windowCount)
        : platform(*parseScenario(
                        bench::generatedScenario(windowCount, bench::processCountFor(windowCount)).dump(),
                        "generated")
                        .scenario) {
        installTaskRunLoop(platform.runLoop);
        delegate = WendloApplicationDelegate::make(platform.services(), presenter);
        delegate->applicationDidFinishLaunching();
        platform.runLoop->runUntilIdle();
        stopwatchTap.emplace(*platform.eventSystem, *platform.runLoop);
        platform.keyboard->press(VirtualKeyCode::option);
        platform.runLoop->runUntilIdle();
    }

    ~LaunchedEngine() {
        platform.keyboard->release(VirtualKeyCode::option);
        delegate->applicationWillTerminate();
        platform.runLoop->runUntilIdle();
        installTaskRunLoop({});
    }

    SimulatedPlatform platform;
    std::shared_ptr<StopwatchPresenter> presenter = std::make_shared<StopwatchPresenter>();
    std::shared_ptr<WendloApplicationDelegate> delegate;
    std::optional<StopwatchTap> stopwatchTap;
};

void optionTabUntilPresented(benchmark::State& state) {
    LaunchedEngine engine(state.range(0));
    SimulatedKeyboard& keyboard = *engine.platform.keyboard;
    if (!engine.stopwatchTap->isInstalled() || !engine.delegate->globalShortcutInterceptor()->eventTap()) {
        state.SkipWithError("the event taps could not be installed");
        return;
    }
    for (auto _ : state) {
        engine.stopwatchTap->tabEnteredAt.reset();
        engine.presenter->presentedAt.reset();
        keyboard.press(VirtualKeyCode::tab);
        if (!engine.stopwatchTap->tabEnteredAt || !engine.presenter->presentedAt) {
            state.SkipWithError("the Tab key-down did not present the switcher");
            break;
        }
        const std::chrono::duration<double> elapsed =
            *engine.presenter->presentedAt - *engine.stopwatchTap->tabEnteredAt;
        state.SetIterationTime(elapsed.count());
        // Escape cancels the session and leaves Option held, so the next Tab opens a new one.
        keyboard.release(VirtualKeyCode::tab);
        keyboard.press(VirtualKeyCode::escape);
        keyboard.release(VirtualKeyCode::escape);
        engine.platform.runLoop->runUntilIdle();
    }
    state.counters["cards"] = static_cast<double>(engine.presenter->cardCount);
}
BENCHMARK(optionTabUntilPresented)
    ->ArgName("windows")
    ->Arg(50)
    ->Arg(500)
    ->Arg(5000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace wendlo

// No log sink is installed, so log lines are not even rendered: the figures are the code's alone.
BENCHMARK_MAIN();
