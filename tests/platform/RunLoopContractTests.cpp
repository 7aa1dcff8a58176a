/*
 * Holds the simulated loop and the Qt loop to the same rules for timers, sources, queued blocks
 * and modes. Each test is compiled once per harness, which supplies the loop, a way to run it
 * until a condition holds, and its own idea of being on time. Work leaves its name in the trace
 * when it runs, and the tests compare that trace. To show that something does not run, they
 * schedule a later block and wait for it, so that the loop has gone past the moment in question.
 */
#include "RunLoopHarnesses.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace wendlo {
namespace {

// A step of the tests' timelines: exact in binary, so that virtual times compare exactly, and long
// enough (about 16 ms) for real timers to keep their order.
constexpr double tick = 1.0 / 64;

// The contract every run loop keeps, run over the simulated loop (virtual time) and the Qt loop (real
// time, short deadlines).
template <class Harness>
class RunLoopContractTest : public ::testing::Test {
protected:
    Harness harness;
    std::vector<std::string> trace;

    // Goes through the harness's pointer, so it must not be called once a test has reset
    // harness.loop.
    RunLoop& loop() { return *harness.loop; }
    // The function returned owns its copy of the name but refers to the fixture, whose trace it
    // appends to.
    std::function<void()> record(std::string name) {
        return [this, name] { trace.push_back(name); };
    }
    bool traced(const std::string& name) const {
        return std::find(trace.begin(), trace.end(), name) != trace.end();
    }
    template <class Predicate>
    bool runUntil(Predicate done, double seconds = 2.0) {
        return harness.runUntil(done, seconds);
    }
    // The source is only signalled here and performed later by the loop, which leaves a test time
    // to remove or invalidate it first.
    std::shared_ptr<RunLoopSource> addSignalledSource(const std::string& name, RunLoopMode mode) {
        auto source = std::make_shared<RunLoopSource>(record(name));
        loop().addSource(source, mode);
        loop().signal(source);
        return source;
    }
};

// Puts the harness's own name into the test names, where googletest would otherwise use the type's
// index.
struct HarnessNames {
    template <class Harness>
    static std::string GetName(int) {
        return Harness::name;
    }
};

using Harnesses = ::testing::Types<testing::SimulatedRunLoopHarness, testing::QtRunLoopHarness>;
TYPED_TEST_SUITE(RunLoopContractTest, Harnesses, HarnessNames);

TYPED_TEST(RunLoopContractTest, TimersFireInTheOrderTheyComeDueAndOnTime) {
    RunLoop& loop = this->loop();
    const Date start = loop.now();
    std::vector<std::pair<std::string, double>> firings;
    // The name is copied into the inner lambda because that lambda outlives this call; the list,
    // the loop and the start time belong to the test and are referred to.
    auto at = [&](std::string name) {
        return [&, name] { firings.emplace_back(name, loop.now().secondsSince(start)); };
    };
    // Scheduled out of order on purpose: the order of firing must come from the due times, not
    // from the order of these calls.
    auto third = loop.scheduleTimer(3 * tick, TimerRepetition::once, RunLoopMode::defaultMode, at("third"));
    loop.dispatchAfter(tick, at("first"));
    loop.scheduleTimer(2 * tick, TimerRepetition::once, RunLoopMode::commonModes, at("second"));
    auto repeating =
        loop.scheduleTimer(2.5 * tick, TimerRepetition::repeating, RunLoopMode::defaultMode, at("repeating"));
    EXPECT_TRUE(firings.empty()); // nothing fires before the loop runs

    // Five firings are three single ones and two of the repeating timer, at 2.5 and 5 ticks.
    ASSERT_TRUE(this->runUntil([&] { return firings.size() == 5; }, 5 * tick));
    repeating->invalidate();
    const std::vector<std::pair<std::string, double>> due{{"first", tick},
                                                          {"second", 2 * tick},
                                                          {"repeating", 2.5 * tick},
                                                          {"third", 3 * tick},
                                                          {"repeating", 5 * tick}};
    for (std::size_t index = 0; index < due.size(); ++index) {
        EXPECT_EQ(firings[index].first, due[index].first) << "firing " << index;
        // The order is compared exactly, while the harness decides how far a time may be off,
        // since one loop runs on virtual time and the other on real time.
        TypeParam::expectOnTime(firings[index].second, due[index].second);
    }
    EXPECT_FALSE(third->isValid()); // a one-shot timer is spent once it fired
    EXPECT_DOUBLE_EQ(repeating->interval(), 2.5 * tick);
}

TYPED_TEST(RunLoopContractTest, InvalidatedTimersAndRemovedOrInvalidatedSourcesNeverRun) {
    RunLoop& loop = this->loop();
    auto once = loop.scheduleTimer(tick, TimerRepetition::once, RunLoopMode::defaultMode,
                                   this->record("cancelled one-shot"));
    auto repeating = loop.scheduleTimer(tick, TimerRepetition::repeating, RunLoopMode::commonModes,
                                        this->record("cancelled repeating"));
    once->invalidate();
    repeating->invalidate();
    EXPECT_FALSE(once->isValid());
    EXPECT_FALSE(repeating->isValid());

    // Already signalled when it is taken off, so the pending signal must be dropped with it.
    auto removed = this->addSignalledSource("removed source", RunLoopMode::defaultMode);
    loop.removeSource(removed, RunLoopMode::defaultMode);
    EXPECT_FALSE(loop.containsSource(removed, RunLoopMode::defaultMode));
    this->addSignalledSource("invalidated source", RunLoopMode::defaultMode)->invalidate();

    // At 3 ticks both timers, due after one, would have left their names in the trace had they
    // survived.
    loop.dispatchAfter(3 * tick, this->record("after them all"));
    ASSERT_TRUE(this->runUntil([&] { return this->traced("after them all"); }));
    EXPECT_EQ(this->trace, std::vector<std::string>{"after them all"});
}

TYPED_TEST(RunLoopContractTest, WorkAddedDuringAPassRunsAfterTheWorkQueuedBeforeIt) {
    RunLoop& loop = this->loop();
    // Declared before it is assigned so that the lambda can signal its own source. Captured by
    // reference, the source does not keep itself alive.
    std::shared_ptr<RunLoopSource> source;
    source = std::make_shared<RunLoopSource>([&] {
        this->trace.push_back("source");
        // The four queue entries come first, so the first perform makes the trace 5 long and
        // signals again. The second makes it 7 and stops, which gives 8 entries in all.
        if (this->trace.size() < 6) {
            loop.signal(source); // signalled from its own perform: runs again, never inside itself
        }
        this->trace.push_back("source returns");
    });
    loop.addSource(source, RunLoopMode::defaultMode);
    loop.dispatchAsync([&] {
        this->trace.push_back("first");
        loop.dispatchAsync(this->record("added during the pass"));
        loop.signal(source);
        this->trace.push_back("first returns");
    });
    loop.dispatchAsync(this->record("second"));
    EXPECT_TRUE(this->trace.empty()); // nothing runs before the loop does

    ASSERT_TRUE(this->runUntil([&] { return this->trace.size() == 8; }));
    EXPECT_EQ(this->trace,
              (std::vector<std::string>{"first", "first returns", "second", "added during the pass", "source",
                                        "source returns", "source", "source returns"}));
}

TYPED_TEST(RunLoopContractTest, SignalledSourcesRunOncePerSignalWhileOnTheLoop) {
    RunLoop& loop = this->loop();
    int performed = 0;
    auto source = std::make_shared<RunLoopSource>([&] { ++performed; });
    loop.signal(source);
    this->harness.runPending();
    EXPECT_EQ(performed, 0); // not on the loop yet: the signal is kept

    // No new signal is given: the one from before the source was added is enough to have it
    // performed.
    loop.addSource(source, RunLoopMode::defaultMode);
    EXPECT_TRUE(loop.containsSource(source, RunLoopMode::defaultMode));
    // The answer is for the very mode the source was added under; default mode does not count as
    // the common modes here.
    EXPECT_FALSE(loop.containsSource(source, RunLoopMode::commonModes));
    EXPECT_EQ(performed, 0); // performed by the loop, never inside the call
    ASSERT_TRUE(this->runUntil([&] { return performed == 1; }));
    // A further pass shows that the signal was used up by the first perform.
    this->harness.runPending();
    EXPECT_EQ(performed, 1);

    loop.signal(source);
    ASSERT_TRUE(this->runUntil([&] { return performed == 2; }));

    loop.removeSource(source, RunLoopMode::defaultMode);
    // Off the loop again, a signalled source stays unperformed.
    loop.signal(source);
    this->harness.runPending();
    EXPECT_EQ(performed, 2);
}

TYPED_TEST(RunLoopContractTest, DefaultModeWorkWaitsWhileTrackingEventsAndRunsAfterNeverLost) {
    RunLoop& loop = this->loop();
    this->harness.setEventTracking(true);
    int repeats = 0;
    // Due at 3 and 6 ticks, both before tracking ends at 7, so two firings are held back.
    auto defaultRepeating = loop.scheduleTimer(3 * tick, TimerRepetition::repeating, RunLoopMode::defaultMode,
                                               [&] { ++repeats; });
    auto defaultTimer = loop.scheduleTimer(tick, TimerRepetition::once, RunLoopMode::defaultMode,
                                           this->record("default timer"));
    this->addSignalledSource("default source", RunLoopMode::defaultMode);
    this->addSignalledSource("tracking source", RunLoopMode::eventTracking);
    this->addSignalledSource("common source", RunLoopMode::commonModes);
    loop.scheduleTimer(tick, TimerRepetition::once, RunLoopMode::eventTracking,
                       this->record("tracking timer"));
    loop.dispatchAsync(this->record("main queue"));
    // More than two periods of the repeating timer go by while tracking.
    loop.dispatchAfter(7 * tick, this->record("tracking ends"));

    ASSERT_TRUE(this->runUntil([&] { return this->traced("tracking ends"); }));
    std::vector<std::string> whileTracking = this->trace;
    // Sorted because this test asks which work runs while tracking, not in which order.
    std::sort(whileTracking.begin(), whileTracking.end());
    EXPECT_EQ(whileTracking, (std::vector<std::string>{"common source", "main queue", "tracking ends",
                                                       "tracking source", "tracking timer"}));
    EXPECT_EQ(repeats, 0);
    // Still valid although its time has passed: the timer is waiting, not spent.
    EXPECT_TRUE(defaultTimer->isValid());

    this->trace.clear();
    this->harness.setEventTracking(false);
    // Waits for the source, the one-shot timer and the repeating timer, all held back until now.
    ASSERT_TRUE(this->runUntil([&] { return this->trace.size() == 2 && repeats > 0; }));
    std::sort(this->trace.begin(), this->trace.end());
    EXPECT_EQ(this->trace, (std::vector<std::string>{"default source", "default timer"}));
    EXPECT_EQ(repeats, 1); // once for all the periods missed, not a burst of them
    EXPECT_FALSE(defaultTimer->isValid());
    EXPECT_TRUE(defaultRepeating->isValid());
    ASSERT_TRUE(this->runUntil([&] { return repeats == 2; })); // and on with its period
    defaultRepeating->invalidate();
}

TYPED_TEST(RunLoopContractTest, ATimerMayInvalidateItselfOrAnotherOrScheduleOneWhileFiring) {
    RunLoop& loop = this->loop();
    const Date start = loop.now();
    int selfFirings = 0;
    std::shared_ptr<Timer> self;
    // The lambda reads `self` when it fires, by which time the assignment is done, since
    // scheduling never fires a timer inside the call.
    self = loop.scheduleTimer(tick, TimerRepetition::repeating, RunLoopMode::commonModes, [&] {
        if (++selfFirings == 2) {
            self->invalidate();
        }
    });
    // Due at 3 ticks, but the timer at 2.5 invalidates it first.
    auto other = loop.scheduleTimer(3 * tick, TimerRepetition::once, RunLoopMode::defaultMode,
                                    this->record("invalidated by another"));
    double scheduledFiredAt = 0;
    loop.scheduleTimer(2.5 * tick, TimerRepetition::once, RunLoopMode::defaultMode, [&] {
        other->invalidate();
        loop.scheduleTimer(tick, TimerRepetition::once, RunLoopMode::defaultMode, [&] {
            scheduledFiredAt = loop.now().secondsSince(start);
            this->trace.push_back("scheduled while firing");
        });
    });
    // Late enough for the one-tick timer to have gone well past two firings if its own
    // invalidation had not stopped it.
    loop.dispatchAfter(6 * tick, this->record("after them all"));

    ASSERT_TRUE(this->runUntil([&] { return this->traced("after them all"); }));
    EXPECT_EQ(selfFirings, 2);
    EXPECT_FALSE(self->isValid());
    EXPECT_FALSE(other->isValid());
    EXPECT_EQ(this->trace, (std::vector<std::string>{"scheduled while firing", "after them all"}));
    // Counted from the moment of scheduling: fired at 2.5 ticks, plus one.
    TypeParam::expectOnTime(scheduledFiredAt, 3.5 * tick);
}

TYPED_TEST(RunLoopContractTest, TheClockReadsTheLoopsTimeAndOutlivesTheLoop) {
    RunLoop& loop = this->loop();
    const Clock clock = loop.clock();
    loop.dispatchAfter(tick, this->record("fired"));
    ASSERT_TRUE(this->runUntil([&] { return this->traced("fired"); }));
    const Date reached = loop.now();
    // Not an equality, because on the Qt loop real time moves on between the two readings.
    EXPECT_GE(clock(), reached);

    // From here on the `loop` reference must not be used; only the copied clock and date are.
    this->harness.loop.reset();
    EXPECT_GE(clock(), reached); // still safe to call: it holds what it reads, not the loop
}

} // namespace
} // namespace wendlo
