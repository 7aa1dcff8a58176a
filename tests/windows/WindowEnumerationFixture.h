/*
 * Sets up one simulated desktop session per test, with the window enumeration service running over
 * it, plus helpers to fill the desktop and to read results. Tests add applications and windows
 * through the helpers, run the service, then compare its answer using `identifiers` or its log
 * lines using `enumerationLog`. The service works on the same session the helpers change.
 */
#pragma once

#include "platform/simulated/SimulatedWindowServer.h"
#include "support/SimulatedSession.h"
#include "windows/AccessibilityWindowEnumerationService.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace wendlo::testing {

// A simulated session with a window server and the enumeration service over it. Each window added
// goes behind those added before it, so a test lists its windows front to back.
class WindowEnumerationFixture : public ::testing::Test {
protected:
    // Members are built in declaration order: the window server takes the session's desktop and
    // the service takes both, so the session has to stay first.
    SimulatedSession session;
    std::shared_ptr<SimulatedWindowServer> windowServer =
        std::make_shared<SimulatedWindowServer>(session.desktop);
    AccessibilityWindowEnumerationService service{windowServer, session.accessibility, session.workspace,
                                                  session.desktop->currentProcessIdentifier(),
                                                  session.clock()};

    SimulatedApplication& addApplication(ProcessIdentifier processIdentifier,
                                         std::optional<std::string> name) {
        // The local is moved into the desktop, so the returned reference comes from a fresh lookup
        // by process identifier.
        SimulatedApplication application;
        application.processIdentifier = processIdentifier;
        application.localizedName = std::move(name);
        session.desktop->addApplication(std::move(application));
        return *session.desktop->application(processIdentifier);
    }

    // Windows added without bounds share one rectangle and therefore overlap completely.
    SimulatedWindow& addWindow(WindowIdentifier identifier, ProcessIdentifier process, std::string title,
                               Rect bounds = Rect::make(100, 100, 800, 600)) {
        SimulatedWindow window;
        window.windowIdentifier = identifier;
        window.owningProcessIdentifier = process;
        window.title = std::move(title);
        window.bounds = bounds;
        return session.desktop->addWindow(std::move(window), WindowPlacement::behindAll);
    }

    // The lookup is dereferenced unchecked, so the window must have been added first.
    AXUIElement elementOf(WindowIdentifier identifier) const {
        return session.accessibility->elementFor(*session.desktop->window(identifier));
    }

    std::vector<std::string> enumerationLog() const {
        return session.log->texts(LogCategory::windowEnumeration);
    }

    // Order and duplicates are kept, so a comparison also checks the front-to-back order.
    static std::vector<WindowIdentifier> identifiers(const std::vector<SwitchableWindow>& windows) {
        std::vector<WindowIdentifier> result;
        for (const SwitchableWindow& window : windows) {
            result.push_back(window.windowIdentifier);
        }
        return result;
    }
};

} // namespace wendlo::testing
