/*
 * Checks two Qt-backed objects: a window that enters and leaves a shared ApplicationWindowList as
 * it is shown, closed and destroyed, and an application object that looks up actions by name. The
 * window test collects the list's events as text, so the order and number of openings and closings
 * are compared in one go.
 */
#include "platform/InMemoryNotificationCenter.h"
#include "platform/qt/QtApplicationWindow.h"
#include "platform/qt/QtSharedApplication.h"
#include "support/QtTestApplication.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace wendlo {
namespace {

TEST(QtApplicationWindowTest, IsListedFromItsFirstShowUntilItClosesOrIsDestroyed) {
    // Comes first, since Qt needs its application object before any widget is made.
    testing::qtTestApplication();
    auto list = std::make_shared<ApplicationWindowList>();
    std::vector<std::string> events;
    // Kept in a variable for the whole test, because the observation ends when its Subscription
    // goes away.
    Subscription observation = list->observe([&](const ApplicationWindowEvent& event) {
        events.push_back((event.kind == ApplicationWindowEvent::Kind::didOpen ? "open " : "close ") +
                         event.window.title);
    });

    auto window = std::make_unique<QtApplicationWindow>(list, ApplicationWindowStyle::titled);
    window->setWindowTitle("Settings");
    window->resize(200, 100);
    EXPECT_TRUE(list->windows().empty()); // not before it is shown
    window->orderFront();
    // The second call finds the window already listed: there is still one entry and one "open"
    // event.
    window->orderFront();
    ASSERT_EQ(list->windows().size(), 1u);
    EXPECT_EQ(window->renderSnapshot().size(), QSize(200, 100));

    window->close();
    EXPECT_TRUE(list->windows().empty());
    window->orderFront(); // reopened: listed again, under a new identifier
    // Destroyed while still open, the window must report its closing with its title, as if it had
    // been closed.
    window.reset();
    EXPECT_EQ(events, (std::vector<std::string>{"open Settings", "close Settings", "open Settings",
                                                "close Settings"}));
    EXPECT_TRUE(list->windows().empty());
}

TEST(QtSharedApplicationTest, AnswersRegisteredActionsAndKeepsItsPolicy) {
    testing::qtTestApplication();
    QtSharedApplication application(std::make_shared<InMemoryNotificationCenter>());
    int shown = 0;
    // The result tells whether a handler was registered. The final count of 1 shows that neither
    // refused call ran it.
    EXPECT_FALSE(application.sendAction("showSettingsWindow:"));
    application.setActionHandler("showSettingsWindow:", [&] { ++shown; });
    EXPECT_TRUE(application.sendAction("showSettingsWindow:"));
    application.removeActionHandler("showSettingsWindow:");
    EXPECT_FALSE(application.sendAction("showSettingsWindow:"));
    EXPECT_EQ(shown, 1);

    EXPECT_EQ(application.activationPolicy(), ActivationPolicy::accessory);
    EXPECT_TRUE(application.setActivationPolicy(ActivationPolicy::regular));
    EXPECT_EQ(application.activationPolicy(), ActivationPolicy::regular);
}

} // namespace
} // namespace wendlo
