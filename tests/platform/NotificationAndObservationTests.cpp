/*
 * Exercises callbacks whose receiver may go away: notification observers removed by token, an
 * action bound weakly to its target, and value observers that last as long as their Subscription.
 * The tests append to a local list or counter on each call and compare it afterwards. Several of
 * them end a registration while its notification is still being delivered.
 */
#include "platform/InMemoryNotificationCenter.h"
#include "platform/Observable.h"
#include "platform/WeakTarget.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace wendlo {
namespace {

TEST(NotificationCenterTest, RemovingByTokenEndsOnlyThatRegistration) {
    InMemoryNotificationCenter center;
    std::vector<std::string> received;
    const auto first = center.addObserver("sleep", [&](const Notification&) { received.push_back("first"); });
    center.addObserver("sleep", [&](const Notification&) { received.push_back("second"); });
    center.addObserver("wake", [&](const Notification&) { received.push_back("wake"); });

    center.removeObserver(first);
    center.post({"sleep", {}});
    EXPECT_EQ(received, std::vector<std::string>{"second"});
    EXPECT_EQ(center.observerCount("sleep"), 1u);
}

TEST(NotificationCenterTest, ObserversMayRemoveThemselvesAndOthersDuringDelivery) {
    InMemoryNotificationCenter center;
    std::vector<std::string> received;
    // Declared ahead of the observers because the first lambda captures both by reference, and
    // `other` gets its token only after that lambda is registered.
    NotificationObservationToken self{}, other{};
    self = center.addObserver("lock", [&](const Notification&) {
        received.push_back("self");
        center.removeObserver(self);
        center.removeObserver(other);
    });
    other = center.addObserver("lock", [&](const Notification&) { received.push_back("other"); });

    // The first post reaches "self", which removes `other` before its turn, so a removal counts
    // within the delivery under way. The second post finds nobody.
    center.post({"lock", {}});
    center.post({"lock", {}});
    EXPECT_EQ(received, std::vector<std::string>{"self"});
    EXPECT_EQ(center.observerCount(), 0u);
}

TEST(NotificationCenterTest, UserInfoOfAnotherTypeReadsAsAbsent) {
    Notification notification{"launched", {}};
    notification.userInfo.emplace("name", std::string("Mail"));
    EXPECT_EQ(*notification.userInfoValue<std::string>("name"), "Mail");
    // The answer is a pointer, null both for a wrong type and for a missing key, so check it
    // before reading through it.
    EXPECT_EQ(notification.userInfoValue<int>("name"), nullptr);
    EXPECT_EQ(notification.userInfoValue<std::string>("missing"), nullptr);
}

TEST(WeakTargetTest, ActionDoesNothingOnceItsTargetIsGone) {
    struct Counter {
        int count = 0;
    };
    auto counter = std::make_shared<Counter>();
    auto action = weaklyBound(counter, [](Counter& target, int step) { target.count += step; });
    action(2);
    EXPECT_EQ(counter->count, 2);

    // A weak watch does not extend the counter's life; it would not expire if `action`, which
    // still exists, held the target strongly.
    std::weak_ptr<Counter> watch = counter;
    counter.reset();
    action(5); // must neither crash nor keep the target alive
    EXPECT_TRUE(watch.expired());
}

TEST(ObservableValueTest, ObserversHearOnlyRealChanges) {
    ObservableValue<int> value(1);
    std::vector<int> heard;
    auto subscription = value.observe([&](const int& current) { heard.push_back(current); });

    // Setting 1 over 1 is silent, 2 is heard once, and 3 is first stored silently and then
    // announced although it is equal. That leaves 2 and 3.
    value.set(1);
    value.set(2);
    value.set(2);
    value.setWithoutNotifying(3);
    value.setAndAlwaysNotify(3);
    EXPECT_EQ(heard, (std::vector<int>{2, 3}));
    EXPECT_EQ(value.get(), 3);

    subscription.reset();
    value.set(4);
    EXPECT_EQ(heard.size(), 2u);
}

TEST(ObservableValueTest, SubscriptionEndsWithItsOwnerEvenDuringNotification) {
    ObservableValue<int> value(0);
    std::vector<std::string> heard;
    // Declared before the first observer so that its lambda can end the second observation through
    // the reference.
    std::optional<Subscription> second;
    auto first = value.observe([&](const int&) {
        heard.push_back("first");
        second.reset(); // the owner of the other observation goes away mid-notification
    });
    second = value.observe([&](const int&) { heard.push_back("second"); });

    value.set(1);
    EXPECT_EQ(heard, std::vector<std::string>{"first"});
}

} // namespace
} // namespace wendlo
