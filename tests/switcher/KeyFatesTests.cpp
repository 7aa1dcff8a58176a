/*
 * Runs short scripts of key events through KeyFates and compares what it answers for repeats and
 * key-ups with a table. A key-up or repeat has to share the fate of its key-down, or an
 * application would see half of a key press. Each step feeds the fates as the event tap would, and
 * only "repeat" and "release" steps produce an answer. Each row starts with fresh fates and must
 * leave no swallowed key recorded.
 */
#include "switcher/KeyFates.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace wendlo {
namespace {

// What the tap did with each event of a few keys, and what the fates answer for the repeats and
// key-ups among them ("swallowed" or "passes"). Steps: "swallow K" (a fresh key-down the tap
// swallowed, answering at once), "swallow K after S" (answering after S seconds), "deliver K" (a fresh
// key-down let through), "repeat K", "release K".
struct KeyFateRow {
    const char* name;
    std::vector<std::string> steps;
    std::vector<std::string> expectedAnswers;
};

// Any name other than "tab" and "a" becomes 49, so "space" works but a misspelled key would
// silently act as space too.
std::int64_t keyCodeNamed(const std::string& name) {
    return name == "tab" ? 48 : name == "a" ? 0 : 49;
}

// The fates come in by reference so that the caller can still look at what is left in them after
// the last step.
std::vector<std::string> answersOf(const std::vector<std::string>& steps, KeyFates& fates) {
    std::vector<std::string> answers;
    const auto answer = [&](bool swallowed) { answers.push_back(swallowed ? "swallowed" : "passes"); };
    for (const std::string& step : steps) {
        std::istringstream words(step);
        std::string verb;
        std::string key;
        std::string after;
        words >> verb >> key >> after;
        // Stands for an answer given at once. A two-word step leaves the third word empty, so this
        // value stays in force.
        double seconds = 0.001;
        if (after == "after") {
            words >> seconds;
        }
        const std::int64_t keyCode = keyCodeNamed(key);
        if (verb == "swallow") {
            // The order matters: the fresh press drops what an earlier press of this key left
            // behind, then the swallow is recorded for the new one.
            fates.keyPressedAfresh(keyCode);
            fates.keyDownSwallowed(keyCode, seconds);
        } else if (verb == "deliver") {
            // Nothing is recorded for a delivered key, so its repeats and key-up pass by default.
            fates.keyPressedAfresh(keyCode);
        } else if (verb == "repeat") {
            answer(fates.keyDownWasSwallowed(keyCode));
        } else if (verb == "release") {
            answer(fates.keyUpIsSwallowed(keyCode));
        } else {
            ADD_FAILURE() << "unknown step " << step;
        }
    }
    return answers;
}

TEST(KeyFates, EachKeyUpAndRepeatFollowsItsKeyDown) {
    // The two delay rows enclose the limit: an answer after 1.0 seconds still swallows, one after
    // 1.5 does not. In the last row three presses overlap, and releasing a, which passes, must not
    // disturb tab or space.
    const std::vector<KeyFateRow> rows = {
        {"a swallowed key-down swallows its repeats and its key-up",
         {"swallow tab", "repeat tab", "repeat tab", "release tab"},
         {"swallowed", "swallowed", "swallowed"}},
        {"a delivered key-down's repeats and key-up pass",
         {"deliver a", "repeat a", "release a"},
         {"passes", "passes"}},
        {"a key-up whose key-down the tap never saw passes", {"release a"}, {"passes"}},
        {"an answer later than the system waits counts as delivered",
         {"swallow tab after 1.5", "repeat tab", "release tab"},
         {"passes", "passes"}},
        {"an answer just in time still swallows", {"swallow tab after 1.0", "release tab"}, {"swallowed"}},
        {"the key-up ends the press", {"swallow tab", "release tab", "release tab"}, {"swallowed", "passes"}},
        {"a fresh key-down forgets a key-up that went by unseen",
         {"swallow tab", "deliver tab", "release tab"},
         {"passes"}},
        {"a fresh key-down swallowed after a delivered one whose key-up went by unseen",
         {"deliver tab", "swallow tab", "release tab"},
         {"swallowed"}},
        {"each key keeps its own fate",
         {"swallow tab", "deliver a", "swallow space", "release a", "repeat tab", "release space",
          "release tab"},
         {"passes", "swallowed", "swallowed", "swallowed"}},
    };
    for (const KeyFateRow& row : rows) {
        KeyFates fates;
        EXPECT_EQ(answersOf(row.steps, fates), row.expectedAnswers) << row.name;
        // Holds because each row releases every key it swallowed; a new row has to do the same.
        EXPECT_TRUE(fates.swallowedKeyDowns().empty()) << row.name << ": every press has ended";
    }
}

} // namespace
} // namespace wendlo
