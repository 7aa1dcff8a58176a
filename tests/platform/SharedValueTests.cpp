/*
 * Pins down the sharing rules of the value types: copies of strings, handles and containers point
 * at one object, and a move leaves the source empty but still usable. The string tests also check
 * cutting UTF-8 text to a byte limit. The handle test counts live instances, so both a leak and an
 * early release show up as a wrong number.
 */
#include "platform/CoreFoundationString.h"
#include "platform/CoreFoundationValue.h"
#include "platform/Retained.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>

namespace wendlo {
namespace {

TEST(CFStringTest, CopiesShareTheBytesAndEveryLengthReadsBack) {
    for (const std::string& text : {std::string(), std::string("X"), std::string(300, 'w')}) {
        const CFString original(text);
        CFString copy = original;
        EXPECT_EQ(copy, text);
        EXPECT_EQ(std::string(copy.c_str()), text) << "null-terminated";
        EXPECT_EQ(copy.size(), text.size());
        EXPECT_TRUE(copy.isSameObject(original));

        CFString moved = std::move(copy);
        EXPECT_TRUE(copy.empty());
        EXPECT_EQ(copy, "");
        EXPECT_EQ(moved, text);
        // Assignment that released the old bytes before taking the new ones would lose the text
        // here, since both are the same object.
        moved = moved; // self-assignment keeps the string
        EXPECT_EQ(moved, text);
    }
    // Equal text alone does not make two strings one object; only copying does.
    EXPECT_FALSE(CFString("Safari").isSameObject(CFString("Safari")));
    EXPECT_LT(CFString("Width"), CFString("X"));
    EXPECT_EQ(CFString("Width"), std::string("Width"));
}

// What a text longer than the length field keeps: whole characters only.
TEST(CFStringTest, TextCutToALengthEndsBetweenCharacters) {
    // The limit counts bytes. In "a\xe2\x82\xac" a limit of 3 falls inside the three-byte
    // character, so the cut moves back to 1. Five continuation bytes have no character start to
    // move back to, so the limit of 4 stands.
    const struct {
        const char* name;
        std::string_view text;
        std::size_t maximum;
        std::size_t expected;
    } rows[] = {
        {"shorter than the limit", "abc", 5, 3},
        {"ASCII cut anywhere", "abc", 2, 2},
        {"before a two-byte character", "a\xc3\xa9", 2, 1},
        {"before a three-byte character", "a\xe2\x82\xac", 3, 1},
        {"after a whole three-byte character",
         "a\xe2\x82\xac"
         "b",
         4, 4},
        {"nothing of a four-byte character", "\xf0\x9f\x98\x80", 3, 0},
        {"malformed run of continuation bytes", "\x80\x80\x80\x80\x80", 4, 4},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(utf8PrefixLength(row.text, row.maximum), row.expected) << row.name;
    }
}

// Counts the instances alive, so that a handle that frees too early or never shows.
struct Counted {
    static inline int alive = 0;
    int value;
    explicit Counted(int v) : value(v) { ++alive; }
    // Copies count too, so a handle that duplicated its value instead of sharing it would raise
    // the count to 2.
    Counted(const Counted& other) : value(other.value) { ++alive; }
    ~Counted() { --alive; }
};

TEST(RetainedTest, TheValueLivesAsLongAsItsLastHandle) {
    {
        Retained<Counted> first(std::in_place, 7);
        Retained<Counted> second = first;
        EXPECT_EQ(Counted::alive, 1);
        EXPECT_TRUE(second.isSameObject(first));
        Retained<Counted> third(std::in_place, 8);
        // The count goes from 2 to 1 because this was the only handle on the 8.
        third = second; // drops the 8
        EXPECT_EQ(Counted::alive, 1);
        Retained<Counted> fourth = std::move(first);
        EXPECT_EQ(first.get(), nullptr);
        first = fourth; // assigning to a moved-from handle is allowed
        EXPECT_EQ(first->value, 7);
        EXPECT_EQ(Counted::alive, 1);
    }
    EXPECT_EQ(Counted::alive, 0);
}

// A value is copied into every dictionary entry and answer; the copies share what they hold.
TEST(RetainedTest, ValuesShareTheirStringsAndContainers) {
    const CFValue title = CFValue::string(std::string(64, 't'));
    const CFValue copy = title;
    EXPECT_TRUE(copy.stringValue()->isSameObject(*title.stringValue()));
    const CFValue list = CFValue::array({title, CFValue::accessibilityValue(AXValue::point({1, 2}))});
    CFValue listCopy = list;
    // Compares the addresses of the arrays, not their elements.
    EXPECT_EQ(listCopy.arrayValue(), list.arrayValue());
    CFValue moved = std::move(listCopy);
    EXPECT_EQ(listCopy.arrayValue(), nullptr) << "a moved-from container reads as none";
    listCopy = moved;
    Point point;
    EXPECT_TRUE((*listCopy.arrayValue())[1].accessibilityValueValue()->getValue(AXValueType::cgPoint, point));
    EXPECT_EQ(point.y, 2);
}

} // namespace
} // namespace wendlo
