// Alt+Tab on a real Wayland desktop, in the shared peer-latency style: the program itself on a
// private headless sway (1280x720, pixman) with real foot windows, sway's configuration binding
// Alt+Tab to `wendlo --gesture switch-windows` of this build, keys from a keyboard of the benchmark's
// own (the virtual-keyboard protocol, as wtype). Each trial holds Alt, presses Tab, waits until the
// panel is on screen, and lets Alt go; the next trial starts once the program has seen the window it
// chose become active. Medians of 30 trials, beside sway's own focus command as the floor:
//
//   key→drawn       Tab pressed → the compositor's frame callback for the panel's first buffer
//                   (the program's "the overlay panel is on screen" line, read as the log grows)
//   release→focused Alt released → sway's tree shows the chosen window focused (its window event)
//   swaymsg focus   `swaymsg [title=…] focus` started → the same event: a process, its IPC round trip,
//                   and sway's own focusing
//   IPC focus       the same command over sway's socket from this program: sway's focusing alone
//   --gesture       `wendlo --gesture switch-windows` started → it exited (handed over)
//
// Times are CLOCK_MONOTONIC in this process, taken when it sees each event; reading the log or the
// tree adds well under a millisecond.
#include "SwayDesktop.h"
#include "VirtualKeyboard.h"
#include "WendloOnSway.h"
#include "app/shell/DesktopGesture.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <linux/input-event-codes.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace wendlo {
namespace {

using Clock = std::chrono::steady_clock;
using testing::SwayDesktop;
using testing::VirtualKeyboard;
using testing::WendloOnSway;

constexpr int trials = 30;
constexpr const char* panelShown = "the overlay panel is on screen";
constexpr const char* chosenWindow = "Recorded immediate focus of window ";

double millisecondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

void printRow(const std::string& figure, std::vector<double> samples) {
    if (samples.empty()) {
        std::printf("%-42s  no samples\n", figure.c_str());
        return;
    }
    std::sort(samples.begin(), samples.end());
    const auto at = [&](double fraction) {
        return samples[std::min(samples.size() - 1, std::size_t(fraction * double(samples.size())))];
    };
    const std::size_t p95 = std::min(samples.size() - 1, (samples.size() * 95 + 99) / 100 - 1);
    std::printf("%-42s  median %7.2f  p95 %7.2f  max %7.2f  min %7.2f  ms  (n=%zu)\n", figure.c_str(),
                at(0.5), samples[p95], samples.back(), samples.front(), samples.size());
}

std::string focusedTitle(SwayDesktop& desktop) {
    const auto focused = desktop.focusedWindow();
    return focused ? focused->title : std::string();
}

// The window the program chose in its `count`-th commit, once it has seen it become active.
bool programSawItsChoice(WendloOnSway& wendlo, int count) {
    return wendlo.waitForLog([&](const std::string& log) {
        std::size_t at = std::string::npos;
        for (int seen = 0; seen < count; ++seen) {
            at = log.find(chosenWindow, at == std::string::npos ? 0 : at + 1);
            if (at == std::string::npos) {
                return false;
            }
        }
        const std::size_t number = at + std::string(chosenWindow).size();
        const std::string window = log.substr(number, log.find('\n', number) - number);
        return log.find("window " + window + " is active", number) != std::string::npos;
    });
}

int run() {
    std::istringstream lines(
        swayGestureBindings(SwayDesktop::programForDesktopUser(WENDLO_PROGRAM), SwitcherPreferences{}));
    std::vector<std::string> configuration;
    for (std::string line; std::getline(lines, line);) {
        configuration.push_back(line);
    }
    std::string whyNot;
    const auto desktop = SwayDesktop::start(whyNot, configuration);
    if (!desktop) {
        std::cout << "WaylandSwitchingBenchmark: skipped, no headless sway: " << whyNot << "\n";
        return 0;
    }
    const std::vector<std::string> titles{"Terminal one", "Terminal two", "Terminal three"};
    for (std::size_t index = 0; index < titles.size(); ++index) {
        if (desktop->startFoot("wendlo.bench." + std::to_string(index), titles[index]) <= 0) {
            std::cerr << "cannot start foot\n";
            return 1;
        }
    }
    WendloOnSway wendlo(*desktop, SwayDesktop::programForDesktopUser(WENDLO_PROGRAM));
    if (!wendlo.waitForLines("global shortcut interception active", 1, std::chrono::seconds(30))) {
        std::cerr << "the program did not start:\n" << wendlo.log();
        return 1;
    }
    desktop->command("[app_id=\"tech.quillon.wendlo\"] kill"); // the settings, opened without a tray
    for (const std::string& title : titles) {
        const int active = wendlo.countLines(" is active");
        desktop->command("[title=\"" + title + "\"] focus");
        desktop->waitUntil([&] { return focusedTitle(*desktop) == title; });
        wendlo.waitForLines(" is active", active + 1);
    }
    const auto keyboard = VirtualKeyboard::open(desktop->waylandDisplay(), whyNot);
    if (!keyboard) {
        std::cerr << whyNot << "\n";
        return 1;
    }

    std::vector<double> keyToDrawn, releaseToFocused, keyToFocused;
    int wrong = 0;
    for (int trial = 0; trial < trials; ++trial) {
        const std::string from = focusedTitle(*desktop);
        const int shown = wendlo.countLines(panelShown);
        const int chosen = wendlo.countLines(chosenWindow);
        keyboard->press(KEY_LEFTALT);
        keyboard->press(KEY_TAB);
        const auto key = Clock::now();
        keyboard->release(KEY_TAB);
        const auto drawn = wendlo.waitForLines(panelShown, shown + 1);
        keyboard->release(KEY_LEFTALT);
        const auto release = Clock::now();
        const bool moved = desktop->waitUntil([&] {
            const std::string now = focusedTitle(*desktop);
            return !now.empty() && now != from;
        });
        const auto focused = Clock::now();
        if (!drawn || !moved || !programSawItsChoice(wendlo, chosen + 1)) {
            ++wrong;
            continue;
        }
        keyToDrawn.push_back(millisecondsBetween(key, *drawn));
        releaseToFocused.push_back(millisecondsBetween(release, focused));
        keyToFocused.push_back(millisecondsBetween(key, focused));
    }

    std::vector<double> swaymsgFocus, ipcFocus;
    for (int trial = 0; trial < 2 * trials; ++trial) {
        const std::string target = titles[std::size_t(trial) % titles.size()] == focusedTitle(*desktop)
                                       ? titles[std::size_t(trial + 1) % titles.size()]
                                       : titles[std::size_t(trial) % titles.size()];
        const bool throughTheCommand = trial % 2 == 0;
        const auto start = Clock::now();
        if (throughTheCommand) {
            desktop->startProgram({"swaymsg", "[title=\"" + target + "\"] focus"});
        } else {
            desktop->command("[title=\"" + target + "\"] focus");
        }
        if (desktop->waitUntil([&] { return focusedTitle(*desktop) == target; })) {
            (throughTheCommand ? swaymsgFocus : ipcFocus).push_back(millisecondsBetween(start, Clock::now()));
        }
    }

    std::vector<double> gestureCommand;
    for (int trial = 0; trial < trials; ++trial) {
        // Alt is up: the program commits at once; this measures only the command's own run.
        const int chosen = wendlo.countLines(chosenWindow);
        const auto start = Clock::now();
        const pid_t process = desktop->startProgram(
            {SwayDesktop::programForDesktopUser(WENDLO_PROGRAM), "--gesture", "switch-windows"});
        int status = 0;
        while (process > 0 && ::waitpid(process, &status, 0) != process) {
        }
        const auto ended = Clock::now();
        if (process > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            gestureCommand.push_back(millisecondsBetween(start, ended));
        }
        programSawItsChoice(wendlo, chosen + 1);
    }

    std::printf(
        "Alt+Tab on a headless sway 1.7, %zu foot windows, %d trials (%d without a panel or a switch)\n",
        titles.size(), trials, wrong);
    printRow("wendlo key->drawn", keyToDrawn);
    printRow("wendlo release->focused", releaseToFocused);
    printRow("wendlo key->focused (Alt let go at drawn)", keyToFocused);
    printRow("floor: swaymsg [title=...] focus", swaymsgFocus);
    printRow("floor: IPC focus (no process)", ipcFocus);
    printRow("wendlo --gesture (start->exit)", gestureCommand);
    return 0;
}

} // namespace
} // namespace wendlo

int main() {
    return wendlo::run();
}
