#pragma once

// The main() of a benchmark program on the private desktop of the X11 tests: starts Xvfb + openbox and
// the X11 platform on it, runs the registered benchmarks, and stops what it started. Without Xvfb it
// prints one line saying why and exits with success.
#include "X11TestDesktop.h"
#include "app/X11Platform.h"
#include "platform/Task.h"
#include "platform/simulated/SimulatedUserDefaults.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <iostream>
#include <memory>

namespace wendlo {

inline int runX11Benchmarks(int argc, char** argv, char* name, testing::X11TestDesktop*& desktop,
                            std::unique_ptr<X11Platform>& platform) {
    benchmark::Initialize(&argc, argv);
    std::string whyNot;
    auto started = testing::X11TestDesktop::start(whyNot);
    if (!started) {
        std::cout << name << " skipped: " << whyNot << "\n";
        return 0;
    }
    desktop = started.get();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    char* qtArgv[] = {name, nullptr};
    QApplication application(qtArgc, qtArgv);
    platform = X11Platform::open(started->displayName(), std::make_shared<SimulatedUserDefaults>());
    if (!platform) {
        std::cout << name << " skipped: cannot connect to " << started->displayName() << "\n";
        return 0;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    platform.reset();
    installTaskRunLoop({});
    started->stopAllClients();
    desktop = nullptr;
    return 0;
}

} // namespace wendlo
