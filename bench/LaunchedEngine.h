#pragma once

// The engine wired as the application wires it, launched on a generated desktop with Option held,
// with a stopwatch on the Tab key-down and on the overlay's presentation: shared by the benchmarks of
// a press.
#include "GeneratedDesktop.h"
#include "PreparedPlatform.h"
#include "app/WendloApplicationDelegate.h"
#include "app/simulation/SimulatedPlatform.h"
#include "platform/Task.h"
#include "windows/AccessibilityWindowEnumerationService.h"

#include <chrono>
#include <memory>
#include <optional>

namespace wendlo::bench {

using Stopwatch = std::chrono::steady_clock;

// Notes when the overlay has presented the cards, and does nothing else.
class StopwatchObserver final : public SwitcherOverlayObserver {
public:
    std::optional<Stopwatch::time_point> presentedAt;
    std::size_t cardCount = 0;

    void switcherPresented(const SharedSwitchableWindows& windows, std::ptrdiff_t) override {
        presentedAt = Stopwatch::now();
        cardCount = windows ? windows->size() : 0;
    }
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

// Where the engine's questions go: to the simulated desktop, which builds every answer afresh, or to
// a platform that answers the window list and Accessibility from what it prepared beforehand.
enum class Answers { simulatedDesktop, prepared };

// The engine launched on a generated desktop, with Option held down.
struct LaunchedEngine {
    LaunchedEngine(std::int64_t windowCount, Answers answers)
        : platform(*parseScenario(
              bench::generatedScenario(windowCount, bench::processCountFor(windowCount)).dump(),
              "generated")) {
        installTaskRunLoop(platform.runLoop);
        PlatformServices services = platform.services;
        if (answers == Answers::prepared) {
            services.windowServer = std::make_shared<bench::PreparedWindowServer>(services.windowServer);
            preparedAccessibility = std::make_shared<bench::PreparedAccessibility>(services.accessibility);
            services.accessibility = preparedAccessibility;
            // One enumeration as the engine makes it asks every question a press asks.
            AccessibilityWindowEnumerationService(services.windowServer, services.accessibility,
                                                  services.workspace, services.currentProcessIdentifier,
                                                  services.mainRunLoop->clock())
                .enumerateSwitchableWindows();
            preparedAccessibility->completePreparation();
        }
        delegate = WendloApplicationDelegate::make(services);
        delegate->overlayCoordinator()->addObserver(stopwatch);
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
    // Null over the simulated desktop.
    std::shared_ptr<bench::PreparedAccessibility> preparedAccessibility;
    std::shared_ptr<StopwatchObserver> stopwatch = std::make_shared<StopwatchObserver>();
    std::shared_ptr<WendloApplicationDelegate> delegate;
    std::optional<StopwatchTap> stopwatchTap;
};

// One Option-Tab and the Escape that cancels it, leaving Option held so that the next Tab opens a new
// session; answers the time from the Tab reaching the taps to the cards being presented.
inline std::optional<std::chrono::duration<double>> pressOnce(LaunchedEngine& engine) {
    SimulatedKeyboard& keyboard = *engine.platform.keyboard;
    engine.stopwatchTap->tabEnteredAt.reset();
    engine.stopwatch->presentedAt.reset();
    keyboard.press(VirtualKeyCode::tab);
    std::optional<std::chrono::duration<double>> elapsed;
    if (engine.stopwatchTap->tabEnteredAt && engine.stopwatch->presentedAt) {
        elapsed = *engine.stopwatch->presentedAt - *engine.stopwatchTap->tabEnteredAt;
    }
    keyboard.release(VirtualKeyCode::tab);
    keyboard.press(VirtualKeyCode::escape);
    keyboard.release(VirtualKeyCode::escape);
    engine.platform.runLoop->runUntilIdle();
    return elapsed;
}

} // namespace wendlo::bench
