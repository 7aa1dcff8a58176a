/*
 * Checks how AccessibilitySubrole holds and compares names: a known name is viewed in its
 * constant, a made-up one is kept as a copy, and equality goes by the text in either case.
 */
#include "windows/AccessibilitySubrole.h"

#include <gtest/gtest.h>
#include <string>

namespace wendlo {
namespace {

TEST(AccessibilitySubroleTest, KnownNamesViewTheConstantAndOthersAreCopied) {
    std::string standard(AccessibilitySubrole::standardWindow);
    const AccessibilitySubrole known(standard);
    // Overwriting the source shows that the subrole no longer reads the caller's buffer.
    standard.assign("AXChanged!!!!!!!!!!!!");
    EXPECT_EQ(known.name(), "AXStandardWindow");
    // Comparing addresses proves the view points into the constant; an equal copy would pass the
    // line above but fail here.
    EXPECT_EQ(known.name().data(), AccessibilitySubrole::standardWindow.data());

    std::string unusual = "AXSomethingAnApplicationMadeUp";
    const AccessibilitySubrole other(unusual);
    unusual.assign("overwritten");
    EXPECT_EQ(other.name(), "AXSomethingAnApplicationMadeUp");

    // Neither a prefix nor an extension of a known name is taken for it.
    for (const char* near : {"AXStandardWindo", "AXStandardWindowX", "", "axstandardwindow"}) {
        const AccessibilitySubrole subrole(near);
        EXPECT_EQ(subrole.name(), near);
        EXPECT_FALSE(subrole == AccessibilitySubrole::standardWindow) << near;
    }
}

TEST(AccessibilitySubroleTest, EqualityIsByNameWhereverTheNameIsHeld) {
    const AccessibilitySubrole dialog("AXDialog");
    const AccessibilitySubrole copied = dialog;
    EXPECT_EQ(copied, dialog);
    EXPECT_EQ(AccessibilitySubrole("AXMadeUp"), AccessibilitySubrole(std::string("AXMadeUp")));
    EXPECT_NE(AccessibilitySubrole("AXMadeUp"), dialog);
    EXPECT_TRUE(dialog == std::string("AXDialog"));
    EXPECT_TRUE(dialog != "AXSystemDialog");
}

} // namespace
} // namespace wendlo
