/*
 * Exercises a result type that holds either a value or a failure with a message, including its
 * form without a value. A small helper returns both kinds, and the tests read them through the
 * checks, the accessors and a fallback. The caller must check which side is present before reading
 * it, since reading the other one ends the program.
 */
#include "platform/Expected.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace wendlo {
namespace {

Expected<std::string> named(bool succeeds) {
    if (!succeeds) {
        return Failure("open /tmp/x: Permission denied");
    }
    return "text"; // a literal is a value: only Failure(...) makes a failure
}

TEST(ExpectedTests, holdsEitherTheValueOrTheFailureWithItsTextUnchanged) {
    const Expected<std::string> value = named(true);
    ASSERT_TRUE(value);
    EXPECT_EQ(*value, "text");
    EXPECT_EQ(value->size(), 4u);

    const Expected<std::string> failure = named(false);
    ASSERT_FALSE(failure.hasValue());
    EXPECT_EQ(failure.failure().message(), "open /tmp/x: Permission denied");
    EXPECT_EQ(failure.valueOr("fallback"), "fallback");
    EXPECT_EQ(value.valueOr("fallback"), "text");
}

TEST(ExpectedTests, carriesMoveOnlyValuesAndHandsThemOn) {
    Expected<std::unique_ptr<int>> pointer = std::make_unique<int>(7);
    ASSERT_TRUE(pointer);
    // The result is moved from before its value is taken, because a unique_ptr cannot be copied
    // out.
    const std::unique_ptr<int> taken = std::move(pointer).value();
    EXPECT_EQ(*taken, 7);

    // A failure passes from one kind of result to another as it is.
    const Expected<int> number = Failure("not a number");
    const Expected<std::unique_ptr<int>> passed = number.failure();
    EXPECT_EQ(passed.failure(), Failure("not a number"));
}

// With no value to give, a default-constructed result means success, and a failure has to be
// stated.
TEST(ExpectedTests, theVoidFormSucceedsByDefault) {
    const Expected<void> success;
    EXPECT_TRUE(success);
    const Expected<void> failure = Failure("fsync: Input/output error");
    ASSERT_FALSE(failure);
    EXPECT_EQ(failure.failure().message(), "fsync: Input/output error");
}

TEST(ExpectedDeathTests, readingTheWrongSideEndsTheProgramInsteadOfReadingGarbage) {
    const Expected<std::string> failure = named(false);
    // The statement runs in a child process, so the test itself goes on. The empty pattern accepts
    // whatever the child prints: what matters is that it dies.
    EXPECT_DEATH((void)failure.value(), "");
    const Expected<std::string> value = named(true);
    EXPECT_DEATH((void)value.failure(), "");
    EXPECT_DEATH((void)Expected<void>().failure(), "");
}

} // namespace
} // namespace wendlo
