// How long everyone's keyboard waits for Wendlo when Wendlo cannot answer: the real program on a
// private Xvfb + openbox with a focused client, and Alt+Tab then a letter typed through XTEST; each
// figure is the time from the keys to the letter's release reaching the client (manual time). The
// program answering (30 trials each of the letter right after Alt+Tab and of the letter typed while
// Tab is still down after Alt went up, counting the letters that arrived whole, were lost or came up
// without going down), stopped with SIGSTOP for a second (let go on after it, if the letter has not
// arrived by then), and busy with 3,000 windows that close at once just before the keys.
#include "KeyboardTestClient.h"
#include "RunningWendlo.h"
#include "X11TestDesktop.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <csignal>
#include <iostream>
#include <thread>

namespace wendlo {
namespace {

using Clock = std::chrono::steady_clock;

testing::X11TestDesktop* desktop = nullptr;
std::unique_ptr<testing::KeyboardTestClient> client;
std::unique_ptr<testing::RunningWendlo> program;

constexpr auto stoppedFor = std::chrono::seconds(1);

void typeAltTabAndALetter() {
    client->clearReceived();
    client->press("LALT");
    client->tap("TAB");
    client->release("LALT");
    client->tap("AC01");
}

// The letter typed while Tab is still down, after Alt went up.
void typeALetterWhileTabIsDown() {
    client->clearReceived();
    client->press("LALT");
    client->press("TAB");
    client->release("LALT");
    client->tap("AC01");
    client->release("TAB");
}

bool letterArrived() {
    client->drain();
    return client->hasReceived("AC01", false);
}

bool refocus() {
    return desktop->waitUntil([] {
        client->focus();
        return client->hasFocus();
    });
}

// Keys at XTEST speed, no gap at all: counts the trials whose letter reached the client whole, the
// trials it was lost in, and those whose client saw its release without its press.
void keysAfterTheCommit(benchmark::State& state, void (*type)()) {
    int whole = 0;
    int lost = 0;
    int releaseWithoutPress = 0;
    for (auto _ : state) {
        if (!refocus()) {
            state.SkipWithError("the client did not get the focus");
            return;
        }
        const auto start = Clock::now();
        type();
        const bool arrived = desktop->waitUntil(letterArrived, std::chrono::milliseconds(500));
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        const std::vector<std::string> letter = client->receivedOf({"AC01"});
        if (letter == std::vector<std::string>{"AC01 down", "AC01 up"}) {
            ++whole;
        } else if (!arrived) {
            ++lost;
        } else if (letter.front() == "AC01 up") {
            ++releaseWithoutPress;
        }
        // Settles the switch before the next trial.
        desktop->waitUntil([] { return false; }, std::chrono::milliseconds(50));
    }
    state.counters["whole"] = whole;
    state.counters["lost"] = lost;
    state.counters["releaseWithoutPress"] = releaseWithoutPress;
}

void letterAfterAltTab(benchmark::State& state) {
    keysAfterTheCommit(state, typeAltTabAndALetter);
}

void letterWhileTabIsDown(benchmark::State& state) {
    keysAfterTheCommit(state, typeALetterWhileTabIsDown);
}

void stopped(benchmark::State& state) {
    for (auto _ : state) {
        if (!refocus() || !program->stop()) {
            state.SkipWithError("the client did not get the focus, or the program did not stop");
            return;
        }
        const auto start = Clock::now();
        typeAltTabAndALetter();
        bool arrived = desktop->waitUntil(letterArrived,
                                          std::chrono::duration_cast<std::chrono::milliseconds>(stoppedFor));
        program->goOn();
        arrived = arrived || desktop->waitUntil(letterArrived);
        if (!arrived) {
            state.SkipWithError("the letter never arrived");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        // The Alt+Tab typed while it was stopped, answered now, may have moved the focus.
        desktop->waitUntil([] { return false; }, std::chrono::milliseconds(300));
    }
}

void busy(benchmark::State& state) {
    for (auto _ : state) {
        const pid_t many = desktop->startClient({"--window", "--title", "Window", "--count", "3000"},
                                                std::chrono::seconds(60));
        if (many <= 0 || !desktop->waitUntilManaged(many, std::chrono::seconds(120))) {
            state.SkipWithError("the 3,000 windows were not managed");
            return;
        }
        // Time for the program to take in the new windows: it is to be busy with their closing only.
        std::this_thread::sleep_for(std::chrono::seconds(3));
        if (!refocus()) {
            state.SkipWithError("the client did not get the focus");
            return;
        }
        ::kill(many, SIGKILL);
        const auto start = Clock::now();
        typeAltTabAndALetter();
        const bool arrived = desktop->waitUntil(letterArrived, std::chrono::seconds(30));
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        desktop->stopClient(many, std::chrono::seconds(60));
        if (!arrived) {
            state.SkipWithError("the letter never arrived");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

BENCHMARK(letterAfterAltTab)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(letterWhileTabIsDown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(stopped)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(busy)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace wendlo

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::string whyNot;
    auto started = wendlo::testing::X11TestDesktop::start(whyNot);
    if (!started) {
        std::cout << "X11KeyboardFreezeBenchmark skipped: " << whyNot << "\n";
        return 0;
    }
    wendlo::desktop = started.get();
    wendlo::client = std::make_unique<wendlo::testing::KeyboardTestClient>(started->displayName());
    wendlo::program = std::make_unique<wendlo::testing::RunningWendlo>(*started);
    if (!wendlo::client->isReady() || !wendlo::program->waitUntilItTakesAltTab(*wendlo::client)) {
        std::cout << "X11KeyboardFreezeBenchmark: the program did not grab Alt+Tab\n";
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    wendlo::program.reset();
    wendlo::client.reset();
    started->stopAllClients();
    return 0;
}
