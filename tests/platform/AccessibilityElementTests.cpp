/*
 * Checks elements that wrap a key whose type is chosen by the caller. Equality depends on the
 * key's type and value, equal elements share a hash, and the key is read back only by naming that
 * same type. The messaging timeout is separate: it is shared by copies of one reference, not by
 * elements that are merely equal.
 */
#include "platform/AccessibilityElement.h"

#include <gtest/gtest.h>
#include <unordered_set>

namespace wendlo {
namespace {

// Keys as two desktops might choose them: a window under its process, and a toplevel's handle. The
// third has the first one's bytes but belongs to another desktop.
struct WindowKey {
    std::uint32_t window = 0;
    std::int32_t process = 0;
    friend bool operator==(const WindowKey&, const WindowKey&) = default;
};
struct ToplevelKey {
    std::uint64_t handle = 0;
    friend bool operator==(const ToplevelKey&, const ToplevelKey&) = default;
};
struct OtherDesktopWindowKey {
    std::uint32_t window = 0;
    std::int32_t process = 0;
    friend bool operator==(const OtherDesktopWindowKey&, const OtherDesktopWindowKey&) = default;
};

TEST(AccessibilityElementTest, EqualExactlyWhenMadeAroundEqualKeysOfOneType) {
    struct Row {
        const char* name;
        AXUIElement other;
        bool equal;
    };
    const AXUIElement element = AXUIElement::make(WindowKey{7, 3});
    const Row rows[] = {
        {"the same reference", element, true},
        {"the same key, made again", AXUIElement::make(WindowKey{7, 3}), true},
        {"another window", AXUIElement::make(WindowKey{8, 3}), false},
        {"the window under another process", AXUIElement::make(WindowKey{7, 4}), false},
        {"the same bytes in another desktop's key", AXUIElement::make(OtherDesktopWindowKey{7, 3}), false},
        {"a null reference", AXUIElement(), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(element == row.other, row.equal);
        // Asked in both directions, so that a null or foreign element on the left is covered too.
        EXPECT_EQ(row.other == element, row.equal);
        // Unequal elements may share a hash, so hashes are compared only for equal ones.
        if (row.equal) {
            EXPECT_EQ(element.hash(), row.other.hash());
        }
    }
    EXPECT_EQ(AXUIElement(), AXUIElement());

    std::unordered_set<AXUIElement> set;
    for (const Row& row : rows) {
        set.insert(row.other);
    }
    // Six rows, but the first two are equal and collapse into one; the null reference counts as an
    // element.
    EXPECT_EQ(set.size(), 5u);
}

TEST(AccessibilityElementTest, OnlyTheKeyTypeAnElementWasMadeAroundReadsItBack) {
    // Needs more than 32 bits, so a key narrowed on the way would not come back whole.
    const AXUIElement toplevel = AXUIElement::make(ToplevelKey{0x7f3a'2c01'9e40});
    ASSERT_TRUE(toplevel.key<ToplevelKey>());
    EXPECT_EQ(toplevel.key<ToplevelKey>()->handle, 0x7f3a'2c01'9e40u);
    EXPECT_FALSE(toplevel.key<WindowKey>());

    const AXUIElement window = AXUIElement::make(WindowKey{0x0140'0003, -12});
    EXPECT_EQ(window.key<WindowKey>(), (WindowKey{0x0140'0003, -12}));
    EXPECT_FALSE(window.key<OtherDesktopWindowKey>());
    EXPECT_FALSE(AXUIElement().key<WindowKey>());
}

TEST(AccessibilityElementTest, CopiesShareTheMessagingTimeoutAndEqualElementsDoNot) {
    const AXUIElement element = AXUIElement::make(WindowKey{7, 3});
    const AXUIElement copy = element;
    const AXUIElement madeAgain = AXUIElement::make(WindowKey{7, 3});
    // Possible through a const element, because the timeout is held by what the copies share.
    copy.setMessagingTimeout(0.25);
    EXPECT_EQ(element.messagingTimeout(), 0.25);
    // 0 is the value before a timeout is set.
    EXPECT_EQ(madeAgain.messagingTimeout(), 0);
    EXPECT_TRUE(copy.isSameReference(element));
    EXPECT_FALSE(madeAgain.isSameReference(element));
    EXPECT_EQ(AXUIElement().messagingTimeout(), 0);
}

} // namespace
} // namespace wendlo
