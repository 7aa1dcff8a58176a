/*
 * Checks a list of an application's open windows: opening one returns its identifier, and that
 * identifier is used later to close it or write its snapshot. Observers are called during the open
 * and close calls themselves, so the tests can look at the list, or end subscriptions, in the
 * middle of one.
 */
#include "platform/ApplicationWindows.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace wendlo {
namespace {

TEST(ApplicationWindowListTest, AClosingWindowIsStillListedWhileItsObserversAreTold) {
    ApplicationWindowList list;
    std::vector<std::string> events;
    // Starts at 0, so the 2 expected below also proves that the close was told.
    std::size_t listedDuringClose = 0;
    Subscription observation = list.observe([&](const ApplicationWindowEvent& event) {
        events.push_back((event.kind == ApplicationWindowEvent::Kind::didOpen ? "open " : "close ") +
                         event.window.title);
        if (event.kind == ApplicationWindowEvent::Kind::willClose) {
            listedDuringClose = list.windows().size();
        }
    });
    const auto welcome = list.windowDidOpen("Welcome to Wendlo", ApplicationWindowStyle::titled);
    const auto overlay = list.windowDidOpen("", ApplicationWindowStyle::panel);
    EXPECT_TRUE(list.hasOtherOpenTitledWindow(std::nullopt));
    EXPECT_FALSE(list.hasOtherOpenTitledWindow(welcome)); // a panel does not count

    list.windowWillClose(welcome);
    list.windowWillClose(welcome); // already gone: nothing
    EXPECT_EQ(listedDuringClose, 2u);
    EXPECT_EQ(events,
              (std::vector<std::string>{"open Welcome to Wendlo", "open ", "close Welcome to Wendlo"}));
    ASSERT_EQ(list.windows().size(), 1u);
    EXPECT_EQ(list.windows()[0].identifier, overlay);
}

TEST(ApplicationWindowListTest, AnObserverMayEndItsOwnAndAnotherSubscriptionWhileTold) {
    ApplicationWindowList list;
    int first = 0, second = 0;
    // Declared before either observer is added, because the first callback captures both by
    // reference.
    Subscription firstObservation, secondObservation;
    firstObservation = list.observe([&](const ApplicationWindowEvent&) {
        ++first;
        firstObservation.reset();
        secondObservation.reset();
    });
    secondObservation = list.observe([&](const ApplicationWindowEvent&) { ++second; });
    list.windowDidOpen("Settings", ApplicationWindowStyle::titled);
    list.windowDidOpen("Settings", ApplicationWindowStyle::titled);
    EXPECT_EQ(first, 1);
    // Ended by the first observer while the first opening was being told, so the second is skipped
    // even for that event.
    EXPECT_EQ(second, 0);
}

TEST(ApplicationWindowListTest, SnapshotsAreWrittenByTheWindowItself) {
    ApplicationWindowList list;
    std::vector<std::string> written;
    const auto drawn =
        list.windowDidOpen("Welcome to Wendlo", ApplicationWindowStyle::titled, [&](const std::string& path) {
            written.push_back(path);
            return true;
        });
    // Opened without a snapshot function, so writing one reports false.
    const auto undrawn = list.windowDidOpen("Other", ApplicationWindowStyle::titled);
    EXPECT_TRUE(list.writeSnapshot(drawn, "/tmp/a.png"));
    EXPECT_FALSE(list.writeSnapshot(undrawn, "/tmp/b.png"));
    list.windowWillClose(drawn);
    // False after closing, and the path is missing from the list below: the function is no longer
    // called.
    EXPECT_FALSE(list.writeSnapshot(drawn, "/tmp/c.png"));
    EXPECT_EQ(written, std::vector<std::string>{"/tmp/a.png"});
}

} // namespace
} // namespace wendlo
