/*
 * Runs a table of paths through the four functions that take a path apart and compares each result
 * with the expected text.
 */
#include "platform/PathComponents.h"

#include <gtest/gtest.h>

namespace wendlo {
namespace {

struct PathCase {
    const char* path;
    const char* lastComponent;
    const char* parent;
    const char* extension;
    const char* withoutExtension;
};

TEST(PathComponentsTest, TakesPathsApartAsThePlatformDoes) {
    // A trailing slash is ignored, and only the last dot starts an extension: "Archive.tar.app"
    // gives "app" and "Archive.tar". A dot that begins or ends the name starts none and stays in
    // it. Case is kept, and the root is both its own last component and its own parent.
    const PathCase cases[] = {
        {"/Applications/Safari.app", "Safari.app", "/Applications", "app", "Safari"},
        {"/Applications/Safari.app/", "Safari.app", "/Applications", "app", "Safari"},
        {"/Applications/Archive.tar.app", "Archive.tar.app", "/Applications", "app", "Archive.tar"},
        {"/Applications/.app", ".app", "/Applications", "", ".app"},
        {"/Applications/Dotted.", "Dotted.", "/Applications", "", "Dotted."},
        {"/Applications/Name.APP", "Name.APP", "/Applications", "APP", "Name"},
        {"/Applications", "Applications", "/", "", "Applications"},
        {"/", "/", "/", "", "/"},
    };
    for (const PathCase& pathCase : cases) {
        SCOPED_TRACE(pathCase.path);
        EXPECT_EQ(lastPathComponent(pathCase.path), pathCase.lastComponent);
        EXPECT_EQ(deletingLastPathComponent(pathCase.path), pathCase.parent);
        EXPECT_EQ(pathExtension(pathCase.path), pathCase.extension);
        EXPECT_EQ(lastPathComponentDeletingExtension(pathCase.path), pathCase.withoutExtension);
    }
}

} // namespace
} // namespace wendlo
