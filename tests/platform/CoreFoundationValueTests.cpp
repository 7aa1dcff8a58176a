/*
 * Compares, hashes and converts property-list style values, then checks the rectangle and
 * point/size types that travel inside them. Equality runs as a table of value pairs fed through
 * one parameterized body, which ties equality to hashing so that the values can serve as keys in
 * unordered containers. The remaining tests read typed views of a value, where a wrong kind gives
 * null or an empty optional instead of a conversion. Rectangles go out to a dictionary and back,
 * and a dictionary that lacks a number for a side gives no rectangle.
 */
#include "platform/CoreFoundationValue.h"
#include "platform/simulated/SimulatedAccessibility.h"

#include <gtest/gtest.h>
#include <unordered_set>

namespace wendlo {
namespace {

// One row of the equality table. The name becomes the suffix of the generated test's name, so it
// must be unique within the table and hold only letters, digits and underscores.
struct EqualityCase {
    const char* name;
    CFValue left;
    CFValue right;
    bool equal;
};

class CFEqualTest : public ::testing::TestWithParam<EqualityCase> {};

// Equality is asked from both sides because the operands may be of different kinds, such as an
// integer and a float. Hashes are compared only for equal pairs: unequal values are allowed to
// collide, so a differing hash is no requirement there.
TEST_P(CFEqualTest, EqualValuesHashAlike) {
    const auto& [name, left, right, equal] = GetParam();
    EXPECT_EQ(left == right, equal);
    EXPECT_EQ(right == left, equal);
    if (equal) {
        EXPECT_EQ(left.hash(), right.hash());
    }
}

// Builds a new dictionary on every call, so a row that calls it twice compares the contents of two
// separately built values.
CFValue dictionaryOf(std::int64_t number) {
    return CFValue::dictionary({{"n", CFValue::integer(number)}});
}

// Numbers compare by exact value across integer and float: 1 equals 1.0 but not 1.5. The large
// pair guards against comparing through double: 9007199254740993 is 2^53 + 1, which a double
// cannot hold and which would round to the 9007199254740992 on the other side. Containers compare
// by content, and the array row with 2 and 2.0 shows that the numeric rule applies to their
// members as well. A different kind makes values unequal even when the payload agrees, as with
// true and 1, or a point and a size of 1, 2.
INSTANTIATE_TEST_SUITE_P(
    Kinds, CFEqualTest,
    ::testing::Values(
        EqualityCase{"integer_and_equal_float", CFValue::integer(1), CFValue::floatingPoint(1.0), true},
        EqualityCase{"integer_and_fraction", CFValue::integer(1), CFValue::floatingPoint(1.5), false},
        EqualityCase{"large_integers_differ", CFValue::integer(9007199254740993),
                     CFValue::floatingPoint(9007199254740992.0), false},
        EqualityCase{"boolean_is_not_a_number", CFValue::boolean(true), CFValue::integer(1), false},
        EqualityCase{"null_is_only_null", CFValue::null(), CFValue::string(""), false},
        EqualityCase{"null_equals_null", CFValue(), CFValue::null(), true},
        EqualityCase{"strings", CFValue::string("Safari"), CFValue::string("Safari"), true},
        EqualityCase{"string_and_data", CFValue::string("a"), CFValue::data({'a'}), false},
        EqualityCase{"data", CFValue::data({1, 2}), CFValue::data({1, 2}), true},
        EqualityCase{"arrays_by_content", CFValue::array({CFValue::integer(2)}),
                     CFValue::array({CFValue::floatingPoint(2)}), true},
        EqualityCase{"arrays_by_order", CFValue::array({CFValue::integer(1), CFValue::integer(2)}),
                     CFValue::array({CFValue::integer(2), CFValue::integer(1)}), false},
        EqualityCase{"dictionaries", dictionaryOf(3), dictionaryOf(3), true},
        EqualityCase{"dictionaries_differ", dictionaryOf(3), dictionaryOf(4), false},
        EqualityCase{"elements_by_identity", CFValue::element(SimulatedAccessibility::windowElement(5, 9)),
                     CFValue::element(SimulatedAccessibility::windowElement(5, 9)), true},
        EqualityCase{"elements_of_other_process",
                     CFValue::element(SimulatedAccessibility::windowElement(5, 9)),
                     CFValue::element(SimulatedAccessibility::windowElement(6, 9)), false},
        EqualityCase{"accessibility_values", CFValue::accessibilityValue(AXValue::point({1, 2})),
                     CFValue::accessibilityValue(AXValue::point({1, 2})), true},
        EqualityCase{"point_is_not_size", CFValue::accessibilityValue(AXValue::point({1, 2})),
                     CFValue::accessibilityValue(AXValue::size({1, 2})), false},
        EqualityCase{"dates", CFValue::date(Date::fromSecondsSinceReferenceDate(3)),
                     CFValue::date(Date::fromSecondsSinceReferenceDate(3)), true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CFValueTest, TypeIdentifiersAndTypedViews) {
    // Integers and floats share one type identifier, while booleans have their own, in line with
    // the equality rows above.
    EXPECT_EQ(CFValue::integer(1).typeIdentifier(), CFValue::floatingPoint(1).typeIdentifier());
    EXPECT_EQ(CFValue::boolean(false).typeIdentifier(), CFTypeIdentifier::boolean);
    EXPECT_EQ(CFValue::element(SimulatedAccessibility::applicationElement(3)).typeIdentifier(),
              CFTypeIdentifier::accessibilityElement);
    EXPECT_EQ(CFValue::accessibilityValue(AXValue::size({})).typeIdentifier(),
              CFTypeIdentifier::accessibilityValue);

    // An integer view is given only where nothing would be lost: 2.5 has none, yet it reads as a
    // plain number. Strings are not parsed, so "2" is no number, and looking up a key in something
    // that is no dictionary finds null.
    EXPECT_EQ(CFValue::floatingPoint(2.5).integerValue(), std::nullopt);
    EXPECT_EQ(CFValue::floatingPoint(2.5).numberValue(), 2.5);
    EXPECT_EQ(CFValue::string("2").numberValue(), std::nullopt);
    EXPECT_EQ(CFValue::integer(4).stringValue(), nullptr);
    EXPECT_EQ(CFValue::string("x").find("key"), nullptr);

    // The integer 1 and the float 1.0 are equal and hash alike, so the set keeps one of them; the
    // string "1" is a second member.
    std::unordered_set<CFValue> set{CFValue::integer(1), CFValue::floatingPoint(1.0), CFValue::string("1")};
    EXPECT_EQ(set.size(), 2u);
}

TEST(RectangleDictionaryTest, RoundTripsAndRejectsIncompleteDictionaries) {
    // A negative origin and a fractional height show that neither the sign nor the half is lost on
    // the way through the dictionary.
    const Rect rect = Rect::make(-20, 25, 1440, 875.5);
    EXPECT_EQ(rectangleFromDictionaryRepresentation(rectangleDictionaryRepresentation(rect)), rect);

    const CFValue integers = CFValue::dictionary({{"X", CFValue::integer(1)},
                                                  {"Y", CFValue::integer(2)},
                                                  {"Width", CFValue::integer(3)},
                                                  {"Height", CFValue::integer(4)}});
    EXPECT_EQ(rectangleFromDictionaryRepresentation(integers), Rect::make(1, 2, 3, 4));

    // All four sides are required and each must be a number: a missing height or a width given as
    // the string "3" rejects the whole rectangle, with no default put in its place.
    const CFValue missingHeight = CFValue::dictionary(
        {{"X", CFValue::integer(1)}, {"Y", CFValue::integer(2)}, {"Width", CFValue::integer(3)}});
    const CFValue stringWidth = CFValue::dictionary({{"X", CFValue::integer(1)},
                                                     {"Y", CFValue::integer(2)},
                                                     {"Width", CFValue::string("3")},
                                                     {"Height", CFValue::integer(4)}});
    EXPECT_EQ(rectangleFromDictionaryRepresentation(missingHeight), std::nullopt);
    EXPECT_EQ(rectangleFromDictionaryRepresentation(stringWidth), std::nullopt);
    EXPECT_EQ(rectangleFromDictionaryRepresentation(CFValue::array({})), std::nullopt);
    EXPECT_EQ(rectangleFromDictionaryRepresentation(CFValue::null()), std::nullopt);
}

TEST(RectTest, WidthAndHeightAreNeverNegative) {
    // A negative extent reaches back from the given corner. From x = 100 a width of -40 covers 60
    // to 100, so minX is 60 and the width 40; from y = 100 a height of -30 covers 70 to 100, so
    // maxY stays 100.
    const Rect flipped = Rect::make(100, 100, -40, -30);
    EXPECT_EQ(flipped.width(), 40);
    EXPECT_EQ(flipped.height(), 30);
    EXPECT_EQ(flipped.minX(), 60);
    EXPECT_EQ(flipped.maxY(), 100);
}

TEST(AXValueTest, ExtractsOnlyTheStoredKind) {
    Point point;
    Size size;
    EXPECT_TRUE(AXValue::point({3, 4}).getValue(AXValueType::cgPoint, point));
    EXPECT_EQ(point, (Point{3, 4}));
    // Asking for the other kind fails, although a point and a size both consist of two numbers.
    EXPECT_FALSE(AXValue::point({3, 4}).getValue(AXValueType::cgSize, size));
    EXPECT_FALSE(AXValue::size({3, 4}).getValue(AXValueType::cgPoint, point));
    // The numbers are pinned because they match the constants of the macOS accessibility API.
    EXPECT_EQ(static_cast<int>(AXValueType::cgPoint), 1);
    EXPECT_EQ(static_cast<int>(AXValueType::cgSize), 2);
}

} // namespace
} // namespace wendlo
