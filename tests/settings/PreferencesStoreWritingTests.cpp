/*
 * Drives a preferences store over simulated user defaults and checks three results of each change
 * separately: the record in memory, the notifications to observers and the bytes written. Setting
 * an equal record still writes but does not notify, while a real change does both once. The
 * fixture keeps the defaults in a shared pointer, so a second store built on them reads what the
 * first one wrote. The remaining cases interrupt that path with a change that throws, an encoder
 * that fails and an observer that writes back.
 */
#include "PreferencesTestSupport.h"
#include "platform/simulated/SimulatedUserDefaults.h"
#include "settings/PreferencesStore.h"
#include "support/SimulatedSession.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace wendlo::testing {
namespace {

class PreferencesStoreWriting : public ::testing::Test {
protected:
    // An absent key becomes a readable marker, so a missing write shows as a text difference
    // instead of dereferencing an empty optional.
    std::string storedText() const {
        const std::optional<CFData> bytes = userDefaults->dataForKey(preferencesDefaultsKey);
        return bytes ? textOf(*bytes) : std::string("<none>");
    }

    Subscription recordNotifications(PreferencesStore& store) {
        return store.observePreferences(
            [this](const SwitcherPreferences& value) { notified.push_back(value); });
    }

    SimulatedSession session;
    std::shared_ptr<SimulatedUserDefaults> userDefaults = std::make_shared<SimulatedUserDefaults>();
    std::vector<SwitcherPreferences> notified;
};

TEST_F(PreferencesStoreWriting, WritingAnEqualRecordCreatesTheKeyWithoutNotifying) {
    PreferencesStore store(userDefaults);
    auto subscription = recordNotifications(store);

    store.setPreferences(SwitcherPreferences{});

    EXPECT_TRUE(notified.empty());
    EXPECT_EQ(userDefaults->writeCount(), 1u);
    EXPECT_EQ(storedText(), freshInstallationBytes);

    // The stored bytes already match this record, yet the count goes from 1 to 2: the write is not
    // skipped.
    store.setPreferences(SwitcherPreferences{});
    EXPECT_EQ(userDefaults->writeCount(), 2u);
    EXPECT_TRUE(notified.empty());
}

TEST_F(PreferencesStoreWriting, ARealChangeNotifiesOnceAndWritesTheWholeRecordCompactlyInKeyOrder) {
    PreferencesStore store(userDefaults);
    auto subscription = recordNotifications(store);
    // The same-application field keeps its default of true, and the text below must still hold it:
    // the whole record is stored, not the differences.
    const SwitcherPreferences changed{{SwitcherHoldModifier::control, 50},
                                      false,
                                      true,
                                      false,
                                      SwitcherOverlayLayoutStyle::grid,
                                      SwitcherCardSize::large,
                                      false};

    store.setPreferences(changed);

    EXPECT_EQ(notified, std::vector<SwitcherPreferences>{changed});
    EXPECT_EQ(store.preferences(), changed);
    EXPECT_EQ(userDefaults->writeCount(), 1u);
    // Comparing the exact text catches a changed key order or added whitespace, which decoding it
    // again would not.
    EXPECT_EQ(
        storedText(),
        R"({"shortcutConfiguration":{"holdModifier":"control","triggerKeyCode":50},)"
        R"("reverseCyclingEnabled":false,"sameApplicationCyclingEnabled":true,"thumbnailsEnabled":false,)"
        R"("overlayLayoutStyle":"grid","cardSize":"large","menuBarIconVisible":false})");
}

struct FieldChange {
    const char* name;
    void (*change)(SwitcherPreferences&);
    // GoogleTest finds this by argument-dependent lookup and prints the row's name when a case
    // fails.
    friend void PrintTo(const FieldChange& row, std::ostream* stream) { *stream << row.name; }
};

class PreferencesStoreFieldChange : public PreferencesStoreWriting,
                                    public ::testing::WithParamInterface<FieldChange> {};

TEST_P(PreferencesStoreFieldChange, ChangingOneFieldInPlaceWritesTheWholeRecordOnceAndNotifiesOnce) {
    PreferencesStore store(userDefaults);
    auto subscription = recordNotifications(store);
    const SwitcherPreferences expected = preferencesWith(GetParam().change);

    store.modifyPreferences(GetParam().change);

    EXPECT_EQ(notified, std::vector<SwitcherPreferences>{expected});
    EXPECT_EQ(userDefaults->writeCount(), 1u);
    EXPECT_EQ(storedText(), textOf(*encodePreferences(expected)));
    // A fresh store has just the stored bytes to go on, so this proves the write and not the
    // memory of the first store.
    EXPECT_EQ(PreferencesStore(userDefaults).preferences(), expected);
}

// Each row must move its field off the default, because an equal record does not notify and the
// row would fail. The key code 65535 is the largest 16-bit unsigned value.
const FieldChange fieldChanges[] = {
    {"holdModifier",
     [](SwitcherPreferences& p) { p.shortcutConfiguration.holdModifier = SwitcherHoldModifier::control; }},
    {"triggerKeyCode", [](SwitcherPreferences& p) { p.shortcutConfiguration.triggerKeyCode = 65535; }},
    {"reverseCyclingEnabled", [](SwitcherPreferences& p) { p.reverseCyclingEnabled = false; }},
    {"sameApplicationCyclingEnabled",
     [](SwitcherPreferences& p) { p.sameApplicationCyclingEnabled = false; }},
    {"thumbnailsEnabled", [](SwitcherPreferences& p) { p.thumbnailsEnabled = false; }},
    {"overlayLayoutStyle",
     [](SwitcherPreferences& p) { p.overlayLayoutStyle = SwitcherOverlayLayoutStyle::grid; }},
    {"cardSize", [](SwitcherPreferences& p) { p.cardSize = SwitcherCardSize::small; }},
    {"menuBarIconVisible", [](SwitcherPreferences& p) { p.menuBarIconVisible = false; }},
};

// GoogleTest builds test names from these strings, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(EveryField, PreferencesStoreFieldChange, ::testing::ValuesIn(fieldChanges),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreferencesStoreWriting, AChangeAbandonedPartWayStoresNothing) {
    PreferencesStore store(userDefaults);
    auto subscription = recordNotifications(store);

    // The field is already changed when the exception leaves, so a store that edited its live
    // record in place would be left with the large card size.
    EXPECT_THROW(store.modifyPreferences([](SwitcherPreferences& p) {
        p.cardSize = SwitcherCardSize::large;
        throw std::runtime_error("the control went away");
    }),
                 std::runtime_error);

    EXPECT_EQ(store.preferences(), SwitcherPreferences{});
    EXPECT_TRUE(notified.empty());
    EXPECT_EQ(userDefaults->writeCount(), 0u);
}

TEST_F(PreferencesStoreWriting, AnEncodingFailureIsLoggedWritesNothingAndKeepsTheChangeInMemory) {
    // The second constructor argument replaces the encoder. Its failure must stop just the write;
    // memory and observers still get the change.
    PreferencesStore store(userDefaults, [](const SwitcherPreferences&) {
        return Expected<CFData>(Failure("the encoder broke"));
    });
    auto subscription = recordNotifications(store);
    const SwitcherPreferences changed =
        preferencesWith([](auto& p) { p.cardSize = SwitcherCardSize::large; });

    store.setPreferences(changed);

    EXPECT_EQ(store.preferences(), changed);
    EXPECT_EQ(notified.size(), 1u);
    EXPECT_EQ(userDefaults->writeCount(), 0u);
    EXPECT_EQ(session.log->records(),
              (std::vector<LogRecord>{{LogCategory::preferences, LogLevel::error,
                                       "failed to persist preferences: the encoder broke"}}));
}

TEST_F(PreferencesStoreWriting, AnObserverThatWritesWhileNotifiedLeavesTheLastRecordStored) {
    PreferencesStore store(userDefaults);
    // The condition ends the recursion. Turning thumbnails off notifies with the icon visible, the
    // observer hides the icon, and that nested notification finds it hidden and stops. When the
    // outer call resumes, it must not store its own older record over the nested one.
    auto subscription = store.observePreferences([&store](const SwitcherPreferences& value) {
        if (value.menuBarIconVisible) {
            store.modifyPreferences([](SwitcherPreferences& p) { p.menuBarIconVisible = false; });
        }
    });

    store.modifyPreferences([](SwitcherPreferences& p) { p.thumbnailsEnabled = false; });

    const SwitcherPreferences expected = preferencesWith([](auto& p) {
        p.thumbnailsEnabled = false;
        p.menuBarIconVisible = false;
    });
    EXPECT_EQ(store.preferences(), expected);
    EXPECT_EQ(PreferencesStore(userDefaults).preferences(), expected);
}

TEST_F(PreferencesStoreWriting, TheDefaultsEncodeAsAFreshInstallationWouldHaveStoredThem) {
    const Expected<CFData> encoded = encodePreferences(SwitcherPreferences{});
    ASSERT_TRUE(encoded);
    // The expected text is fixed, so a changed default fails here even while encoder and decoder
    // still agree with each other.
    EXPECT_EQ(textOf(*encoded), freshInstallationBytes);
    EXPECT_EQ(decodePreferences(*encoded), SwitcherPreferences{});
}

} // namespace
} // namespace wendlo::testing
