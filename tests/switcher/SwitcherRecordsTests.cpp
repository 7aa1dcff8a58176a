/*
 * Pins down the small value types the switcher is built on: what makes two windows, accessibility
 * elements or launcher items equal, which defaults fresh preferences have, and how enumeration
 * values are stored and read back. Its last part reads a window's frame through simulated
 * accessibility, where position and size are two separate questions and a failure in either has to
 * give no frame. Equality matters most here, because windows and elements serve as keys in hashed
 * containers.
 */
#include "support/SimulatedSession.h"
#include "switcher/SwitcherCore.h"

#include <gtest/gtest.h>
#include <unordered_map>
#include <unordered_set>

namespace wendlo {
namespace {

// The element is derived from the identifier, 42 giving 142, so two records with the same
// identifier also get matching elements, and the two numbers cannot be mistaken for each other.
SwitchableWindow window(WindowIdentifier identifier, std::string title) {
    SwitchableWindow record;
    record.windowIdentifier = identifier;
    record.windowTitle = std::move(title);
    record.accessibilityElement =
        AccessibilityWindowElement(SimulatedAccessibility::windowElement(7, identifier + 100));
    return record;
}

// A window's title, frame and focus time change while it stays the same window, so none of them
// may take part in equality.
TEST(SwitchableWindowTest, IdentityIsTheWindowNumberAlone) {
    SwitchableWindow first = window(42, "Inbox");
    SwitchableWindow later = window(42, "Inbox (3)");
    later.isMinimized = true;
    later.screenFrame = Rect::make(10, 10, 300, 200);
    later.lastFocusedTimestamp = Date::fromSecondsSinceReferenceDate(5);

    EXPECT_EQ(first, later);
    // Equal records must hash alike, or a hashed set could keep both.
    EXPECT_EQ(std::hash<SwitchableWindow>{}(first), std::hash<SwitchableWindow>{}(later));
    EXPECT_EQ(first.id(), 42u);
    EXPECT_NE(first, window(43, "Inbox"));

    // Three records go in, but the two numbered 42 count as one, which leaves 42 and 43.
    std::unordered_set<SwitchableWindow> set{first, later, window(43, "Other")};
    EXPECT_EQ(set.size(), 2u);
}

TEST(AccessibilityWindowElementTest, WrappersAroundTheSameElementFindEachOthersEntries) {
    const AccessibilityWindowElement madeEarlier(SimulatedAccessibility::windowElement(12, 5001));
    const AccessibilityWindowElement madeLater(SimulatedAccessibility::windowElement(12, 5001));
    // Makes sure the two wrappers hold different references; otherwise the lookups below would
    // pass even if only references were compared.
    ASSERT_FALSE(madeEarlier.underlyingElement().isSameReference(madeLater.underlyingElement()));

    std::unordered_map<AccessibilityWindowElement, int> timestamps;
    timestamps.emplace(madeEarlier, 1);
    // Finding the entry through the other wrapper needs both the hash and the equality to look at
    // the element itself.
    EXPECT_EQ(timestamps.count(madeLater), 1u);
    EXPECT_EQ(madeEarlier, madeLater);

    // Each of these differs from the first element in just one of the two numbers, so both must
    // count.
    EXPECT_NE(madeEarlier, AccessibilityWindowElement(SimulatedAccessibility::windowElement(12, 5002)));
    EXPECT_NE(madeEarlier, AccessibilityWindowElement(SimulatedAccessibility::windowElement(13, 5001)));
}

// An absent subtitle and an empty one are different values, whereas an item that gains its icon
// later still equals the one without it.
TEST(LauncherItemTest, EqualityIgnoresTheIconButNotAnAbsentSubtitle) {
    const LauncherItem plain{"window-7", "Notes", std::nullopt, nullptr};
    LauncherItem withIcon = plain;
    withIcon.icon = std::make_shared<const Image>(Image{"icon", {16, 16}, {}});
    LauncherItem emptySubtitle = plain;
    emptySubtitle.subtitle = "";

    EXPECT_EQ(plain, withIcon);
    EXPECT_NE(plain, emptySubtitle);
    EXPECT_EQ(plain.id(), "window-7");
}

TEST(SwitcherPreferencesTest, FreshPreferencesHaveTheInstallationDefaults) {
    const SwitcherPreferences preferences;
    EXPECT_EQ(preferences.shortcutConfiguration.holdModifier, SwitcherHoldModifier::option);
    // 48 is the key code of Tab.
    EXPECT_EQ(preferences.shortcutConfiguration.triggerKeyCode, 48);
    EXPECT_TRUE(preferences.reverseCyclingEnabled);
    EXPECT_TRUE(preferences.sameApplicationCyclingEnabled);
    EXPECT_TRUE(preferences.thumbnailsEnabled);
    EXPECT_EQ(preferences.overlayLayoutStyle, SwitcherOverlayLayoutStyle::row);
    EXPECT_EQ(preferences.cardSize, SwitcherCardSize::medium);
    EXPECT_TRUE(preferences.menuBarIconVisible);

    // A copy with one field changed has to compare unequal, so the card size takes part in the
    // comparison.
    SwitcherPreferences changed = preferences;
    changed.cardSize = SwitcherCardSize::large;
    EXPECT_NE(preferences, changed);
}

// The loops run over the complete lists of values, so a value added to a list is checked here
// without changing the test.
TEST(SwitcherEnumerationsTest, StoredValuesRoundTripAndUnknownStringsAreRejected) {
    for (auto modifier : allHoldModifiers) {
        EXPECT_EQ(holdModifierFromStoredValue(storedValue(modifier)), modifier);
    }
    for (auto style : allOverlayLayoutStyles) {
        EXPECT_EQ(overlayLayoutStyleFromStoredValue(storedValue(style)), style);
    }
    for (auto size : allCardSizes) {
        EXPECT_EQ(cardSizeFromStoredValue(storedValue(size)), size);
    }
    EXPECT_EQ(storedValue(SwitcherHoldModifier::control), "control");
    EXPECT_EQ(storedValue(SwitcherCardSize::small), "small");
    // Reading is exact: a capital letter, a modifier that is not offered and an empty string each
    // give no value instead of a default.
    EXPECT_EQ(holdModifierFromStoredValue("Option"), std::nullopt);
    EXPECT_EQ(holdModifierFromStoredValue("command"), std::nullopt);
    EXPECT_EQ(cardSizeFromStoredValue(""), std::nullopt);

    // These are the system's event flag bits for Option and Control, bits 19 and 18, so they must
    // match what arrives in real events.
    EXPECT_EQ(eventFlagMask(SwitcherHoldModifier::option), 0x80000u);
    EXPECT_EQ(eventFlagMask(SwitcherHoldModifier::control), 0x40000u);
}

TEST(PermissionCapabilityTest, CaseNamesForLogsAndDisplayNamesForPeople) {
    EXPECT_EQ(caseName(PermissionCapability::accessibility), "accessibility");
    EXPECT_EQ(caseName(PermissionCapability::screenRecording), "screenRecording");
    EXPECT_EQ(displayName(PermissionCapability::accessibility), "Accessibility");
    EXPECT_EQ(displayName(PermissionCapability::screenRecording), "Screen Recording");
    // Fixes the order of the list as well, with accessibility first.
    EXPECT_EQ(allPermissionCapabilities[0], PermissionCapability::accessibility);
}

// Each step of reading a frame can fail; every failure gives no frame rather than a wrong one.
struct FrameCase {
    // Becomes part of the test's name, so it has to be unique and made of letters, digits and
    // underscores.
    const char* name;
    // The error code and the value are separate, so a row can describe an error that still carries
    // a value, or a success without one.
    AttributeValueResult position;
    AttributeValueResult size;
    std::optional<Rect> expected;
};

class CurrentFrameTest : public ::testing::TestWithParam<FrameCase> {};

// Each failing row below replaces just one of these two good results, so the replaced one must be
// the cause of the missing frame.
const AttributeValueResult goodPosition{AXError::success,
                                        CFValue::accessibilityValue(AXValue::point({10, 20}))};
const AttributeValueResult goodSize{AXError::success, CFValue::accessibilityValue(AXValue::size({300, 200}))};

TEST_P(CurrentFrameTest, ReadsPositionThenSize) {
    // Inside this namespace, testing means wendlo::testing; the test library has to be written
    // ::testing.
    testing::SimulatedSession session;
    const AXUIElement element = SimulatedAccessibility::windowElement(77, 9);
    // The answers are set on the element directly, so no simulated window has to exist behind it.
    session.accessibility->overrideAttribute(element, AccessibilityAttribute::position, GetParam().position);
    session.accessibility->overrideAttribute(element, AccessibilityAttribute::size, GetParam().size);

    EXPECT_EQ(AccessibilityWindowElement(element).currentFrame(*session.accessibility), GetParam().expected);
}

// The rows follow the checks for each attribute: the error code comes first and outweighs a usable
// value, then the value must be present, be an accessibility value, and hold the right kind. A
// size in place of the position, or a point or rectangle in place of the size, is refused. With
// both good, point (10, 20) and size (300, 200) become the frame 10, 20, 300, 200.
INSTANTIATE_TEST_SUITE_P(
    Steps, CurrentFrameTest,
    ::testing::Values(
        FrameCase{"both_values", goodPosition, goodSize, Rect::make(10, 20, 300, 200)},
        FrameCase{"position_error", {AXError::cannotComplete, std::nullopt}, goodSize, std::nullopt},
        FrameCase{
            "position_error_with_value", {AXError::failure, goodPosition.value}, goodSize, std::nullopt},
        FrameCase{"position_missing", {AXError::success, std::nullopt}, goodSize, std::nullopt},
        FrameCase{"size_error", goodPosition, {AXError::noValue, std::nullopt}, std::nullopt},
        FrameCase{"size_missing", goodPosition, {AXError::success, std::nullopt}, std::nullopt},
        FrameCase{"position_not_an_accessibility_value",
                  {AXError::success, CFValue::string("10,20")},
                  goodSize,
                  std::nullopt},
        FrameCase{"size_not_an_accessibility_value",
                  goodPosition,
                  {AXError::success, CFValue::integer(300)},
                  std::nullopt},
        FrameCase{"position_holds_a_size", {AXError::success, goodSize.value}, goodSize, std::nullopt},
        FrameCase{"size_holds_a_point", goodPosition, {AXError::success, goodPosition.value}, std::nullopt},
        FrameCase{"size_holds_a_rectangle",
                  goodPosition,
                  {AXError::success, CFValue::accessibilityValue(AXValue::rect(Rect::make(0, 0, 3, 4)))},
                  std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CurrentFrameTest, UnresponsiveApplicationCostsOneTimeoutAndGivesNoFrame) {
    testing::SimulatedSession session;
    session.desktop->addApplication(
        {.processIdentifier = 30, .localizedName = "Stuck", .respondsToAccessibility = false});
    SimulatedWindow& stuck =
        session.desktop->addWindow({.owningProcessIdentifier = 30, .bounds = Rect::make(0, 0, 500, 400)});
    const AXUIElement element = session.accessibility->elementFor(stuck);
    // Bounds how long a question to the silent application may take; the elapsed time is compared
    // with this same value below.
    element.setMessagingTimeout(accessibilityMessagingTimeout);
    // Time is read from the simulated run loop, so the cost can be checked exactly: a second
    // question that timed out would double it.
    const Date before = session.runLoop->now();

    EXPECT_EQ(AccessibilityWindowElement(element).currentFrame(*session.accessibility), std::nullopt);
    // The position read fails; the size is never asked.
    EXPECT_DOUBLE_EQ(session.runLoop->now().secondsSince(before), accessibilityMessagingTimeout);
}

} // namespace
} // namespace wendlo
