/*
 * Exercises coroutine tasks whose input a test usually completes by hand through a
 * TaskCompletionSource. A coroutine runs at once up to its first unfinished await; completing the
 * source queues its resumption, and it goes on when the run loop runs. The fixture installs the
 * loop that carries these resumptions and removes it afterwards.
 */
#include "platform/Task.h"
#include "platform/simulated/SimulatedRunLoop.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace wendlo {
namespace {

class TaskTest : public ::testing::Test {
protected:
    TaskTest() { installTaskRunLoop(loop); }
    ~TaskTest() override { installTaskRunLoop({}); }
    std::shared_ptr<SimulatedRunLoop> loop = std::make_shared<SimulatedRunLoop>();
};

// input is kept in the coroutine by value, but trace is held by reference across the suspension,
// so the caller's vector must outlive the coroutine.
Task<int> doubled(Task<int> input, std::vector<std::string>& trace) {
    trace.push_back("started");
    const int value = co_await input;
    trace.push_back("resumed");
    co_return value * 2;
}

TEST_F(TaskTest, SuspendsWhileThePlatformWorksAndResumesOnTheRunLoop) {
    std::vector<std::string> trace;
    TaskCompletionSource<int> platform;
    Task<int> task = doubled(platform.task(), trace);
    EXPECT_EQ(trace, std::vector<std::string>{"started"}); // started at once, then suspended

    platform.complete(21);
    EXPECT_FALSE(task.isCompleted()); // resumption waits for the run loop
    loop->runUntilIdle();
    ASSERT_TRUE(task.isCompleted());
    EXPECT_EQ(*task.result(), 42);
    EXPECT_EQ(trace.back(), "resumed");
}

TEST_F(TaskTest, SeveralCallersAwaitingOneTaskGetTheSameResult) {
    std::vector<std::string> trace;
    TaskCompletionSource<int> platform;
    Task<int> shared = platform.task();
    Task<int> first = doubled(shared, trace);
    Task<int> second = doubled(shared, trace);
    int handlerResult = 0;
    // A plain handler can wait beside the coroutines; the one completion below serves all three.
    shared.whenComplete([&](const int& value) { handlerResult = value; });

    platform.complete(5);
    loop->runUntilIdle();
    EXPECT_EQ(*first.result(), 10);
    EXPECT_EQ(*second.result(), 10);
    EXPECT_EQ(handlerResult, 5);
}

Task<std::string> cooperative(Task<int> step) {
    co_await step;
    // Read after the step, so a cancellation made while the task was suspended is seen. The flag
    // is that of the coroutine's own task, which is why the other task below still finishes.
    const bool stopRequested = co_await taskCancellationRequested();
    if (stopRequested) {
        co_return "stopped";
    }
    co_return "finished";
}

TEST_F(TaskTest, CancellationIsAFlagTheTaskReads) {
    TaskCompletionSource<int> stepOne, stepTwo;
    Task<std::string> cancelled = cooperative(stepOne.task());
    Task<std::string> running = cooperative(stepTwo.task());
    cancelled.cancel();
    EXPECT_TRUE(cancelled.isCancelled());

    // The cancelled task needs its step completed too: cancelling sets the flag and leaves the
    // coroutine to reach its own check.
    stepOne.complete(1);
    stepTwo.complete(1);
    loop->runUntilIdle();
    EXPECT_EQ(*cancelled.result(), "stopped");
    EXPECT_EQ(*running.result(), "finished");
}

TEST_F(TaskTest, AnAbandonedOperationCompletesWithTheDefaultValue) {
    std::vector<std::string> trace;
    Task<int> task;
    {
        // Destroyed at the end of this block without complete being called. That ends the wait
        // with int's default, 0, and doubled returns 0 * 2 = 0.
        TaskCompletionSource<int> platform;
        task = doubled(platform.task(), trace);
    }
    loop->runUntilIdle();
    ASSERT_TRUE(task.isCompleted());
    EXPECT_EQ(*task.result(), 0);
}

Task<void> appendWhenDone(Task<int> input, std::vector<int>& out) {
    out.push_back(co_await input);
}

TEST_F(TaskTest, VoidTasksAndAlreadyCompletedTasks) {
    std::vector<int> out;
    Task<void> task = appendWhenDone(Task<int>::completed(7), out);
    EXPECT_TRUE(task.isCompleted()); // nothing to wait for: it ran to the end at once
    EXPECT_EQ(out, std::vector<int>{7});
}

TEST_F(TaskTest, AWaiterWhoseRunLoopIsGoneIsDestroyedNotLeaked) {
    std::vector<std::string> trace;
    TaskCompletionSource<int> platform;
    Task<int> task = doubled(platform.task(), trace);
    platform.complete(1); // queues the resumption on the loop
    loop.reset();         // the loop dies with the resumption queued; the sanitizer build sees any leak
    // The rest of doubled can no longer run, so the task stays unfinished.
    EXPECT_FALSE(task.isCompleted());
}

} // namespace
} // namespace wendlo
