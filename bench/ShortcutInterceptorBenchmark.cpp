// The cost of the event tap's callback, which the system disables when it stalls. Run with
//   build/default/bench/ShortcutInterceptorBenchmark
// Each figure is nanoseconds per keyboard event; the pass-through path and the Tab step must also
// allocate nothing, and each errors when it does.

#include "CountingAllocator.h"
#include "platform/InMemoryNotificationCenter.h"
#include "platform/Logging.h"
#include "platform/simulated/SimulatedDesktop.h"
#include "platform/simulated/SimulatedEventSystem.h"
#include "platform/simulated/SimulatedWorkspace.h"
#include "switcher/GlobalShortcutInterceptor.h"
#include "switcher/SwitcherSessionCoordinator.h"

#include <benchmark/benchmark.h>

namespace wendlo {
namespace {

// Calls the interceptor's tap callback directly with hand-made key events and times it. The
// interceptor and the session coordinator behind it are the real ones, while their other
// collaborators are stubs with fixed answers, so little else enters the figures. Each benchmark
// builds a Bench, delivers the events that bring it into the wanted state, and then delivers the
// same Event objects over and over in the loop. Where allocations matter, the global count is read
// just before and just after the loop, so the setup does not count.
class StillEnumeration final : public WindowEnumerationService {
public:
    // Returned by value, so enumerating the eight windows copies the vector and allocates; an
    // enumeration during a measured step would show up in the allocation count.
    std::vector<SwitchableWindow> windows;
    std::vector<SwitchableWindow> enumerateSwitchableWindows() override { return windows; }
};

class StillRecency final : public MostRecentlyUsedWindowOrdering {
public:
    void startTracking() override {}
    void stopTracking() override {}
    std::vector<SwitchableWindow> orderedByRecency(std::vector<SwitchableWindow> windows) override {
        // Keeps the caller's order; the parameter is moved out, not copied again.
        return windows;
    }
    void recordImmediateFocus(const SwitchableWindow&) override {}
};

class StillOverlay final : public SwitcherOverlayPresenting {
public:
    // Stays false even after presentSwitcher, so whether a session is open has to be asked of the
    // coordinator.
    bool isPresented() const override { return false; }
    void presentSwitcher(SharedSwitchableWindows, std::ptrdiff_t) override {}
    void updateSelection(std::ptrdiff_t) override {}
    void presentLauncher(const LauncherOverlayPresentation&) override {}
    void dismiss() override {}
};

class StillActivation final : public WindowActivationService {
public:
    void activateWindow(const SwitchableWindow&) override {}
};

class StillLauncher final : public LauncherSessionDriving {
public:
    // Stays false even after beginLauncherSession, so the interceptor is told at each question
    // that no launcher session is running.
    bool isLauncherSessionActive() const override { return false; }
    void beginLauncherSession() override {}
    void toggleLauncherMode() override {}
    void appendToSearchQuery(const std::string&) override {}
    void deleteBackwardInSearchQuery() override {}
    void moveLauncherSelection(int) override {}
    void commitLauncherSelection() override {}
    void endLauncherSession() override {}
};

class FixedPreferences final : public PreferencesProviding {
public:
    SwitcherPreferences preferences() const override { return {}; }
    void setPreferences(const SwitcherPreferences&) override {}
    Subscription observePreferences(std::function<void(const SwitcherPreferences&)>) override { return {}; }
};

// Every event carries the character "a", Tab and Option included; the benchmarks tell keys apart
// by type, key code and flags.
Event keyEvent(EventType type, std::int64_t keyCode, EventFlags flags) {
    Event event;
    event.type = type;
    event.flags = flags | EventFlag::nonCoalesced;
    event.setIntegerField(EventField::keyboardEventKeycode, keyCode);
    event.unicodeString[0] = u'a';
    event.unicodeLength = 1;
    return event;
}

// An installed interceptor over a session coordinator whose collaborators do nothing.
struct Bench {
    Bench() {
        installLogSink(nullptr);
        // The windows differ only in their identifiers, 1 to 8; the other fields keep their
        // defaults. The coordinator already exists here and sees them through the shared
        // enumeration object.
        enumeration->windows.resize(8);
        for (std::size_t index = 0; index < enumeration->windows.size(); ++index) {
            enumeration->windows[index].windowIdentifier = static_cast<WindowIdentifier>(index + 1);
        }
        // The tap must be installed before the next line, which dereferences it without a check.
        interceptor.installEventTap();
        tap = *interceptor.eventTap();
    }

    Event* deliver(Event& event) { return events->invokeTapCallbackForTesting(tap, event.type, event); }

    // Declaration order matters from here on: members are initialised top to bottom, and the later
    // ones take the desktop, the enumeration and the coordinator as arguments. Destruction runs in
    // reverse, so the interceptor goes before the objects it was given.
    std::shared_ptr<SimulatedDesktop> desktop = std::make_shared<SimulatedDesktop>();
    std::shared_ptr<SimulatedWorkspace> workspace = std::make_shared<SimulatedWorkspace>(desktop);
    std::shared_ptr<InMemoryNotificationCenter> distributed = std::make_shared<InMemoryNotificationCenter>();
    std::shared_ptr<SimulatedEventSystem> events = std::make_shared<SimulatedEventSystem>(desktop);
    std::shared_ptr<StillEnumeration> enumeration = std::make_shared<StillEnumeration>();
    std::shared_ptr<SwitcherSessionCoordinator> coordinator = std::make_shared<SwitcherSessionCoordinator>(
        enumeration, std::make_shared<StillRecency>(), std::make_shared<StillOverlay>(),
        std::make_shared<StillActivation>(), [] { return std::optional<ProcessIdentifier>(1); });
    GlobalShortcutInterceptor interceptor{
        coordinator, std::make_shared<StillLauncher>(), std::make_shared<FixedPreferences>(),
        events,      desktop->sharedRunLoop(),          workspace,
        distributed};
    EventTapHandle tap;
};

void passThroughKeyDownWhileIdle(benchmark::State& state) {
    Bench bench;
    // No Option event comes first and no modifier is set, so no session opens and each delivery
    // takes the idle path.
    Event keyDown = keyEvent(EventTypeCode::keyDown, 0, 0);
    const std::size_t allocationsBefore = bench::allocationCount;
    for (auto _ : state) {
        // Keeps the compiler from discarding the result.
        benchmark::DoNotOptimize(bench.deliver(keyDown));
    }
    // Taken before the counters are touched, because inserting into that map allocates too.
    const std::size_t allocations = bench::allocationCount - allocationsBefore;
    state.counters["allocations"] = static_cast<double>(allocations);
    state.SetItemsProcessed(state.iterations());
    if (allocations != 0) {
        state.SkipWithError("the pass-through path allocated");
    }
}
BENCHMARK(passThroughKeyDownWhileIdle);

void tabStepDuringSession(benchmark::State& state) {
    Bench bench;
    Event optionDown = keyEvent(EventTypeCode::flagsChanged, VirtualKeyCode::option, EventFlag::alternate);
    Event tabDown = keyEvent(EventTypeCode::keyDown, VirtualKeyCode::tab, EventFlag::alternate);
    Event tabUp = keyEvent(EventTypeCode::keyUp, VirtualKeyCode::tab, EventFlag::alternate);
    // Option must go down before Tab for a session to open. The Tab release ends this first press,
    // so the loop starts with a fresh key-down, and as Option is not released the session can stay
    // open throughout.
    bench.deliver(optionDown);
    bench.deliver(tabDown);
    bench.deliver(tabUp);
    if (!bench.coordinator->isSessionActive()) {
        state.SkipWithError("no session opened");
        // Leaves before the loop, which without a session would time something other than a step.
        return;
    }
    const std::size_t allocationsBefore = bench::allocationCount;
    for (auto _ : state) {
        benchmark::DoNotOptimize(bench.deliver(tabDown));
        benchmark::DoNotOptimize(bench.deliver(tabUp));
    }
    const std::size_t allocations = bench::allocationCount - allocationsBefore;
    // Two events per step: the swallowed key-down and its swallowed key-up.
    state.SetItemsProcessed(2 * state.iterations());
    // Reported per iteration, so 500 allocations over 1,000 iterations would show as 0.5. The
    // check below uses the undivided total, so even a single allocation in the whole run is an
    // error.
    state.counters["allocations"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    if (allocations != 0) {
        state.SkipWithError("the Tab step allocated");
    }
}
BENCHMARK(tabStepDuringSession);

void tabAutoRepeatDuringSession(benchmark::State& state) {
    Bench bench;
    Event optionDown = keyEvent(EventTypeCode::flagsChanged, VirtualKeyCode::option, EventFlag::alternate);
    Event tabDown = keyEvent(EventTypeCode::keyDown, VirtualKeyCode::tab, EventFlag::alternate);
    // A copy, so that marking it as a repeat leaves the first press unmarked.
    Event tabRepeat = tabDown;
    tabRepeat.setIntegerField(EventField::keyboardEventAutorepeat, 1);
    bench.deliver(optionDown);
    // No key-up follows, so Tab is still down when the repeats arrive, as with a key held on a
    // keyboard. This loop is only timed; it does not check allocations.
    bench.deliver(tabDown);
    for (auto _ : state) {
        benchmark::DoNotOptimize(bench.deliver(tabRepeat));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(tabAutoRepeatDuringSession);

} // namespace
} // namespace wendlo

// Defines main, so it has to stand outside the namespaces.
BENCHMARK_MAIN();
