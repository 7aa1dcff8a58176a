/*
 * Puts one value under the preferences key, constructs a PreferencesStore on it and compares the
 * loaded record. A missing or null field takes its own default, and unknown keys are ignored. A
 * field of the wrong type or out of range, broken JSON, or a value that is not data gives the
 * defaults for the whole record. In every case the load must leave the stored value as it was,
 * write nothing and log nothing.
 */
#include "PreferencesTestSupport.h"
#include "platform/simulated/SimulatedUserDefaults.h"
#include "settings/PreferencesStore.h"
#include "support/SimulatedSession.h"

#include <gtest/gtest.h>
#include <optional>

namespace wendlo::testing {
namespace {

// One stored value and the record it must load as. No value at all differs from data of length
// zero, which has its own row. The field holds any CFValue, not just bytes, so that rows can store
// a string, a number or a dictionary where data is expected.
struct LoadingCase {
    const char* name;
    std::optional<CFValue> stored; // nothing: no value under the key
    SwitcherPreferences expected;
    // GoogleTest finds this friend by argument-dependent lookup and prints the row's name in a
    // failure; otherwise it would dump the bytes of the struct.
    friend void PrintTo(const LoadingCase& row, std::ostream* stream) { *stream << row.name; }
};

// Wraps the text as data, the form the store expects. The text need not be valid JSON or UTF-8, as
// the row with the byte 0xff shows.
CFValue storedText(std::string_view text) {
    return CFValue::data(bytesOf(text));
}

// Must stand before the table: objects in one file are initialised in order, and the rows copy
// this one.
const SwitcherPreferences defaults;

// Rows that expect the defaults because of one bad field also carry a good field with a value
// other than its default, so a loader that skipped just the bad field would be caught. Key codes
// run from 0 to 65535: 70000 and -1 are refused, and 48.5 as well, while 5.0e1 is the whole number
// 50 and is accepted. The row that sets all fields lists its expected values by position, so it
// depends on the order of the fields in SwitcherPreferences.
const LoadingCase loadingCases[] = {
    {"noStoredValue", std::nullopt, defaults},
    {"emptyObject", storedText("{}"), defaults},
    {"onlyCardSize", storedText(R"({"cardSize":"large"})"),
     preferencesWith([](auto& p) { p.cardSize = SwitcherCardSize::large; })},
    {"onlyHoldModifier", storedText(R"({"shortcutConfiguration":{"holdModifier":"control"}})"),
     preferencesWith([](auto& p) { p.shortcutConfiguration.holdModifier = SwitcherHoldModifier::control; })},
    {"nullTakesTheDefault", storedText(R"({"cardSize":null,"overlayLayoutStyle":"grid"})"),
     preferencesWith([](auto& p) { p.overlayLayoutStyle = SwitcherOverlayLayoutStyle::grid; })},
    {"nullShortcutConfiguration", storedText(R"({"shortcutConfiguration":null,"thumbnailsEnabled":false})"),
     preferencesWith([](auto& p) { p.thumbnailsEnabled = false; })},
    {"nullInsideShortcutConfiguration",
     storedText(R"({"shortcutConfiguration":{"holdModifier":null,"triggerKeyCode":50}})"),
     preferencesWith([](auto& p) { p.shortcutConfiguration.triggerKeyCode = 50; })},
    {"anyKeyOrderUnknownKeysAndWhitespace",
     storedText(R"( { "menuBarIconVisible" : false, "future" : {"nested": [1, "x", null]},
        "cardSize":"small", "overlayLayoutStyle":"grid", "thumbnailsEnabled":false,
        "sameApplicationCyclingEnabled":false, "reverseCyclingEnabled":false,
        "shortcutConfiguration":{"extra":true,"triggerKeyCode":50,"holdModifier":"control"} } )"),
     {{SwitcherHoldModifier::control, 50},
      false,
      false,
      false,
      SwitcherOverlayLayoutStyle::grid,
      SwitcherCardSize::small,
      false}},
    {"smallestKeyCode", storedText(R"({"shortcutConfiguration":{"triggerKeyCode":0}})"),
     preferencesWith([](auto& p) { p.shortcutConfiguration.triggerKeyCode = 0; })},
    {"largestKeyCode", storedText(R"({"shortcutConfiguration":{"triggerKeyCode":65535}})"),
     preferencesWith([](auto& p) { p.shortcutConfiguration.triggerKeyCode = 65535; })},
    {"keyCodeWrittenAsWholeFloat", storedText(R"({"shortcutConfiguration":{"triggerKeyCode":5.0e1}})"),
     preferencesWith([](auto& p) { p.shortcutConfiguration.triggerKeyCode = 50; })},

    // One bad field spoils the whole record: thumbnailsEnabled false must not survive.
    {"unknownLayoutStyle", storedText(R"({"thumbnailsEnabled":false,"overlayLayoutStyle":"column"})"),
     defaults},
    {"rawValueInOtherCase", storedText(R"({"thumbnailsEnabled":false,"cardSize":"Large"})"), defaults},
    {"unknownHoldModifier",
     storedText(R"({"thumbnailsEnabled":false,"shortcutConfiguration":{"holdModifier":"command"}})"),
     defaults},
    {"booleanAsString", storedText(R"({"cardSize":"large","thumbnailsEnabled":"false"})"), defaults},
    {"booleanAsNumber", storedText(R"({"cardSize":"large","thumbnailsEnabled":0})"), defaults},
    {"enumerationAsNumber", storedText(R"({"thumbnailsEnabled":false,"cardSize":2})"), defaults},
    {"keyCodeTooLarge",
     storedText(R"({"thumbnailsEnabled":false,"shortcutConfiguration":{"triggerKeyCode":70000}})"), defaults},
    {"keyCodeNegative",
     storedText(R"({"thumbnailsEnabled":false,"shortcutConfiguration":{"triggerKeyCode":-1}})"), defaults},
    {"keyCodeFraction",
     storedText(R"({"thumbnailsEnabled":false,"shortcutConfiguration":{"triggerKeyCode":48.5}})"), defaults},
    {"keyCodeAsString",
     storedText(R"({"thumbnailsEnabled":false,"shortcutConfiguration":{"triggerKeyCode":"48"}})"), defaults},
    {"keyCodeHuge",
     storedText(R"({"thumbnailsEnabled":false,"shortcutConfiguration":{"triggerKeyCode":1e400}})"), defaults},
    {"shortcutConfigurationNotAnObject",
     storedText(R"({"thumbnailsEnabled":false,"shortcutConfiguration":[]})"), defaults},
    {"topLevelArray", storedText(R"([{"thumbnailsEnabled":false}])"), defaults},
    {"topLevelString", storedText(R"("thumbnailsEnabled")"), defaults},
    {"topLevelNull", storedText("null"), defaults},
    {"emptyData", storedText(""), defaults},
    {"truncatedObject", storedText(R"({"thumbnailsEnabled":false,"cardSize":"lar)"), defaults},
    {"trailingGarbage", storedText(R"({"thumbnailsEnabled":false} {})"), defaults},
    {"comment", storedText(R"({"thumbnailsEnabled":false /* off */})"), defaults},
    {"invalidUtf8", storedText("{\"thumbnailsEnabled\":false,\"note\":\"\xff\"}"), defaults},
    {"stringInsteadOfData", CFValue::string(R"({"thumbnailsEnabled":false})"), defaults},
    {"numberInsteadOfData", CFValue::integer(7), defaults},
    {"dictionaryInsteadOfData", CFValue::dictionary({{"thumbnailsEnabled", CFValue::boolean(false)}}),
     defaults},
};

class PreferencesStoreLoading : public ::testing::TestWithParam<LoadingCase> {};

TEST_P(PreferencesStoreLoading, LoadsTheRecordOrTheDefaultsWithoutWritingOrLogging) {
    SimulatedSession session;
    auto userDefaults = std::make_shared<SimulatedUserDefaults>();
    // Without a stored value the key is left untouched, so the store meets a missing entry and not
    // an empty one.
    if (GetParam().stored) {
        userDefaults->setObject(*GetParam().stored, preferencesDefaultsKey);
    }
    // Taken after the value is put in place, so that this write is not charged to the store.
    const std::size_t writesBefore = userDefaults->writeCount();

    // The constructor does the loading; no further call is needed before the record is read.
    PreferencesStore store(userDefaults);

    EXPECT_EQ(store.preferences(), GetParam().expected);
    EXPECT_EQ(userDefaults->writeCount(), writesBefore);
    // A record that cannot be read is neither replaced by the defaults nor removed. For the row
    // without a value both sides are empty, so the defaults must not be stored either.
    EXPECT_EQ(userDefaults->objectForKey(preferencesDefaultsKey), GetParam().stored);
    // Falling back to the defaults is silent, even for broken data.
    EXPECT_TRUE(session.log->records().empty());
}

// The names become parts of the test names, so each row needs its own, made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(StoredBytes, PreferencesStoreLoading, ::testing::ValuesIn(loadingCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace wendlo::testing
