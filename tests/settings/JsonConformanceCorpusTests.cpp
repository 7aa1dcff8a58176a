#include "platform/simulated/SimulatedUserDefaults.h"
#include "settings/PreferencesStore.h"
#include "support/SimulatedSession.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace wendlo::testing {
namespace {

namespace fs = std::filesystem;

CFData readBytes(const fs::path& path) {
    std::ifstream stream(path, std::ios::binary);
    return CFData(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// A document the suite says must parse holds a record only when its top level is an object.
bool startsWithObject(const CFData& bytes) {
    auto first = std::find_if(bytes.begin(), bytes.end(), [](std::uint8_t byte) {
        return byte != ' ' && byte != '\t' && byte != '\n' && byte != '\r';
    });
    return first != bytes.end() && *first == '{';
}

// Every document of the JSON test suite, stored as the preferences bytes: the store loads a record or
// the defaults, writes nothing, and agrees with the suite on which documents are JSON at all.
TEST(JsonConformanceCorpus, EveryDocumentLoadsAsARecordOrTheDefaultsAndIsLeftAsStored) {
    const fs::path corpus = fs::path(WENDLO_CORPORA_DIR) / "json-parsing";
    if (!fs::is_directory(corpus)) {
        GTEST_SKIP() << "the JSON conformance corpus is not at " << corpus
                     << "; set WENDLO_CORPORA_DIR to run it";
    }
    std::size_t documents = 0;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".json") {
            continue;
        }
        SCOPED_TRACE(name);
        ++documents;
        SimulatedSession session;
        const CFData bytes = readBytes(entry.path());
        auto userDefaults = std::make_shared<SimulatedUserDefaults>();
        userDefaults->setObject(CFValue::data(bytes), preferencesDefaultsKey);

        const PreferencesStore store(userDefaults);

        const std::optional<SwitcherPreferences> decoded = decodePreferences(bytes);
        EXPECT_EQ(store.preferences(), decoded.value_or(SwitcherPreferences{}));
        EXPECT_EQ(userDefaults->writeCount(), 1u);
        EXPECT_EQ(userDefaults->dataForKey(preferencesDefaultsKey), bytes);
        EXPECT_TRUE(session.log->records().empty());
        if (name.starts_with("n_")) {
            EXPECT_FALSE(decoded) << "accepted a document that is not JSON";
        } else if (name.starts_with("y_")) {
            EXPECT_EQ(decoded.has_value(), startsWithObject(bytes));
        }
    }
    EXPECT_GT(documents, 0u);
}

} // namespace
} // namespace wendlo::testing
