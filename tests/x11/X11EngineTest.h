#pragma once

#include "X11TestDesktop.h"
#include "app/X11Platform.h"
#include "platform/Logging.h"
#include "platform/Task.h"
#include "platform/simulated/SimulatedUserDefaults.h"
#include "support/QtTestApplication.h"
#include "support/RunQtUntil.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

namespace wendlo::testing {

// The engine's X11 platform on the program's private desktop (Xvfb + openbox). Skips with the reason
// when no desktop can be started; stops the test's clients at its end.
class X11EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string whyNot;
        desktop = startDesktop(whyNot);
        if (!desktop) {
            GTEST_SKIP() << "X11 tests need a private X server: " << whyNot;
        }
        // Qt draws offscreen even here: only the adapters talk to the test display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qtTestApplication();
        platform = X11Platform::open(desktop->displayName(), std::make_shared<SimulatedUserDefaults>());
        ASSERT_TRUE(platform) << "cannot connect to " << desktop->displayName();
    }
    void TearDown() override {
        platform.reset();
        installTaskRunLoop({});
        if (desktop) {
            desktop->stopAllClients();
        }
    }

    // The program's shared desktop, unless a test needs one of its own.
    virtual X11TestDesktop* startDesktop(std::string& whyNot) { return X11TestDesktop::shared(whyNot); }

    // Runs the Qt loop until `done` holds or the deadline passes.
    template <class Predicate>
    static bool runUntil(Predicate done, int deadlineMilliseconds = 5000) {
        return runQtUntil(done, deadlineMilliseconds);
    }

    // The model holds every one of `windows` with its WM_STATE.
    bool modelHolds(const std::vector<xcb_window_t>& windows) const {
        return std::all_of(windows.begin(), windows.end(), [&](xcb_window_t window) {
            const X11Client* client = platform->session->client(window);
            return client && client->properties.managedState != X11ManagedState::withdrawn;
        });
    }
    bool waitForModel(const std::vector<xcb_window_t>& windows) {
        return runUntil([&] { return modelHolds(windows); });
    }

    X11TestDesktop* desktop = nullptr;
    std::unique_ptr<X11Platform> platform;
};

} // namespace wendlo::testing
