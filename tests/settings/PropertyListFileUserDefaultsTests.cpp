/*
 * Tests user defaults that live in a property list file, using real files in a temporary folder
 * that each fixture test creates and removes. The usual pattern is to write through one object and
 * read through a second one on the same folder, so that the file alone carries the values. Other
 * cases put damaged bytes or an obstacle at the file's path and check what is read, logged and
 * left on disk. Two tests need no fixture: one damages encoded bytes in memory, the other picks
 * the configuration folder from environment variables.
 */
#include "PreferencesTestSupport.h"
#include "platform/posix/PropertyListCoding.h"
#include "platform/posix/PropertyListFileUserDefaults.h"
#include "settings/PreferencesStore.h"
#include "support/SimulatedSession.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace wendlo::testing {
namespace {

namespace fs = std::filesystem;

class PropertyListFileUserDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so the pattern must be a writable
        // string; afterwards it holds the path of the new folder.
        std::string pattern = (fs::path(::testing::TempDir()) / "wendlo-defaults-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path filePath() const { return folder / "tech.quillon.wendlo.plist"; }
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // the next line reads it.
    void writeFile(std::string_view bytes) const { std::ofstream(filePath(), std::ios::binary) << bytes; }
    std::string readFile() const {
        std::ifstream stream(filePath(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    }
    std::vector<std::string> folderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    SimulatedSession session;
    fs::path folder;
};

TEST_F(PropertyListFileUserDefaultsTest, EveryKindOfValueSurvivesReopeningTheDomain) {
    // The values are picked to expose lossy storage. 9007199254740993 is 2^53 + 1, which a double
    // would round to 9007199254740992; 0.1 has no exact binary form; the date carries half a
    // second; and empty data must not come back as an absent key.
    const CFDictionary values{
        {"data", CFValue::data({0, 1, 2, 255})},
        {"emptyData", CFValue::data({})},
        {"string", CFValue::string("Grüße, ウィンドウ")},
        {"negative", CFValue::integer(-1)},
        {"large", CFValue::integer(9007199254740993)},
        {"real", CFValue::floatingPoint(0.1)},
        {"flag", CFValue::boolean(false)},
        {"date", CFValue::date(Date::fromSecondsSinceReferenceDate(789012345.5))},
        {"array", CFValue::array({CFValue::integer(1), CFValue::string("two")})},
        {"dictionary", CFValue::dictionary({{"inner", CFValue::boolean(true)}})},
    };
    {
        // The inner scope ends this object before the next one opens, so nothing can pass between
        // them except the file.
        PropertyListFileUserDefaults defaults("tech.quillon.wendlo", folder);
        EXPECT_EQ(defaults.filePath(), filePath());
        for (const auto& [key, value] : values) {
            defaults.setObject(value, key);
        }
    }

    PropertyListFileUserDefaults reopened("tech.quillon.wendlo", folder);

    for (const auto& [key, value] : values) {
        EXPECT_EQ(reopened.objectForKey(key), value) << key;
    }
    // Asking for data under a key that holds a string gives nothing; the text is not converted to
    // bytes.
    EXPECT_EQ(reopened.dataForKey("string"), std::nullopt);
    // One entry after ten writes shows that no temporary file stays behind.
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"tech.quillon.wendlo.plist"});
    EXPECT_TRUE(session.log->records().empty());
}

TEST_F(PropertyListFileUserDefaultsTest, PreferencesSurviveARelaunch) {
    const SwitcherPreferences changed{{SwitcherHoldModifier::control, 50},
                                      false,
                                      true,
                                      false,
                                      SwitcherOverlayLayoutStyle::grid,
                                      SwitcherCardSize::small,
                                      true};
    // Both the store and its defaults are temporaries that are gone after this statement, as they
    // would be after quitting.
    PreferencesStore(std::make_shared<PropertyListFileUserDefaults>("tech.quillon.wendlo", folder))
        .setPreferences(changed);

    auto relaunched = std::make_shared<PropertyListFileUserDefaults>("tech.quillon.wendlo", folder);

    EXPECT_EQ(PreferencesStore(relaunched).preferences(), changed);
    EXPECT_EQ(textOf(*relaunched->dataForKey(preferencesDefaultsKey)), textOf(*encodePreferences(changed)));
}

TEST_F(PropertyListFileUserDefaultsTest, AMissingFolderIsCreatedOnTheFirstWrite) {
    // Neither level exists yet, so the first write has to create two folders, not just the last
    // one.
    const fs::path nested = folder / "config" / "deeper";
    PropertyListFileUserDefaults(std::string(applicationDefaultsDomain), nested)
        .setObject(CFValue::string("kept"), "key");

    EXPECT_EQ(
        PropertyListFileUserDefaults(std::string(applicationDefaultsDomain), nested).objectForKey("key"),
        CFValue::string("kept"));
    // Owner-only access is mode 0700 for each created folder, and the file below must be 0600, so
    // other accounts cannot read the preferences.
    const auto ownerOnly = fs::perms::owner_all;
    EXPECT_EQ(fs::status(folder / "config").permissions(), ownerOnly);
    EXPECT_EQ(fs::status(nested).permissions(), ownerOnly);
    EXPECT_EQ(fs::status(nested / "tech.quillon.wendlo.plist").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
}

// Lets the class write the file itself, so the damage below starts from the very bytes it
// produces. The file stays in the folder until a test overwrites it.
std::string validFile(const fs::path& folder) {
    PropertyListFileUserDefaults(std::string(applicationDefaultsDomain), folder)
        .setObject(CFValue::data(bytesOf(R"({"cardSize":"large"})")), preferencesDefaultsKey);
    std::ifstream stream(folder / "tech.quillon.wendlo.plist", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// Ends inside an open plist element: each user appends the content and, unless it wants truncated
// XML, the closing tags.
constexpr std::string_view xmlHeader =
    R"(<?xml version="1.0" encoding="UTF-8"?><!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" )"
    R"("http://www.apple.com/DTDs/PropertyList-1.0.dtd"><plist version="1.0">)";

TEST_F(PropertyListFileUserDefaultsTest, ADamagedFileReadsAsAbsentAndIsReplacedByTheNextWrite) {
    const std::string valid = validFile(folder);
    // Makes sure that the 8-byte prefix and the half below really cut something off.
    ASSERT_GT(valid.size(), 16u);
    // The rows fail at different stages: some are no property list at all, others break off early,
    // and the last two are well-formed but have the wrong shape, an array at the top or a string
    // where data belongs.
    const struct {
        const char* name;
        std::string bytes;
    } damages[] = {
        {"empty", ""},
        {"truncated", valid.substr(0, valid.size() / 2)},
        {"headerOnly", valid.substr(0, 8)},
        {"lastByteFlipped", valid.substr(0, valid.size() - 1) + char(~valid.back())},
        {"notAPropertyList", "\x89PNG\r\n\x1a\n garbage"},
        {"truncatedXml", std::string(xmlHeader) + "<dict><key>tech.quillon.wendlo.preferences</key><data>ey"},
        {"topLevelArray", std::string(xmlHeader) + "<array><data>e30=</data></array></plist>"},
        {"stringInsteadOfData",
         std::string(xmlHeader) +
             "<dict><key>tech.quillon.wendlo.preferences</key><string>{}</string></dict></plist>"},
    };
    for (const auto& damage : damages) {
        SCOPED_TRACE(damage.name);
        writeFile(damage.bytes);
        auto defaults =
            std::make_shared<PropertyListFileUserDefaults>(std::string(applicationDefaultsDomain), folder);

        EXPECT_EQ(defaults->dataForKey(preferencesDefaultsKey), std::nullopt);
        EXPECT_EQ(PreferencesStore(defaults).preferences(), SwitcherPreferences{});
        // Opening and reading leave the damaged bytes alone; the file changes only with the write
        // that follows.
        EXPECT_EQ(readFile(), damage.bytes);

        defaults->setObject(CFValue::string("repaired"), "key");
        EXPECT_EQ(
            PropertyListFileUserDefaults(std::string(applicationDefaultsDomain), folder).objectForKey("key"),
            CFValue::string("repaired"));
    }
}

// Damage that a crash or a disk fault could leave, byte by byte: the domain either still decodes (a
// flipped byte inside a string or a number is not detectable) or reads as empty; it never crashes.
TEST(PropertyListCoding, EveryTruncationAndEveryFlippedByteDecodesOrReadsAsNothing) {
    const CFDictionary domain{
        {std::string(preferencesDefaultsKey), CFValue::data(bytesOf(R"({"cardSize":"large"})"))},
        {"other",
         CFValue::array({CFValue::integer(-5), CFValue::floatingPoint(2.5), CFValue::boolean(true)})},
    };
    const Expected<std::string> encoded = encodePropertyListDomain(domain);
    ASSERT_TRUE(encoded);
    // The undamaged bytes must decode to the same domain first, or the counts below would mean
    // nothing.
    ASSERT_EQ(decodePropertyListDomain(*encoded), domain);

    std::size_t decodedDamages = 0;
    // Covers each proper prefix, from no bytes up to one byte short; a prefix that still decodes
    // adds 1.
    for (std::size_t length = 0; length < encoded->size(); ++length) {
        decodedDamages += decodePropertyListDomain(encoded->substr(0, length)).has_value();
    }
    for (std::size_t index = 0; index < encoded->size(); ++index) {
        // The masks flip the lowest bit, the highest bit and all eight. A byte 0x31, the digit 1,
        // becomes 0x30, 0xB1 and 0xCE in turn.
        for (const char mask : {'\x01', '\x80', '\xff'}) {
            std::string damaged = *encoded;
            damaged[index] = static_cast<char>(damaged[index] ^ mask);
            decodedDamages += decodePropertyListDomain(damaged).has_value();
        }
    }
    // There is one truncation and there are three flips per byte, so 100 bytes would give 400
    // damages. The strict comparison asks that at least one be refused; the main point is that
    // each call returns.
    EXPECT_LT(decodedDamages, encoded->size() * 4);
}

TEST_F(PropertyListFileUserDefaultsTest, AFailedWriteIsLoggedKeptInMemoryAndLeavesNoTemporaryFile) {
    const fs::path blocked = folder / "blocked";
    // A plain file cannot be renamed over a folder, so the write gets as far as its last step and
    // then fails.
    fs::create_directories(blocked / "tech.quillon.wendlo.plist"); // a folder where the file should be
    PropertyListFileUserDefaults defaults(std::string(applicationDefaultsDomain), blocked);

    defaults.setObject(CFValue::integer(3), "key");

    EXPECT_EQ(defaults.objectForKey("key"), CFValue::integer(3));
    const std::string file = (blocked / "tech.quillon.wendlo.plist").string();
    // The first record comes from opening, where the folder does not read as a property list, and
    // the second from the failed write.
    ASSERT_EQ(session.log->records().size(), 2u);
    EXPECT_EQ(session.log->records()[0],
              (LogRecord{LogCategory::preferences, LogLevel::info,
                         "defaults file " + file + " is damaged; reading it as empty"}));
    EXPECT_EQ(session.log->records()[1].level, LogLevel::error);
    // Compared up to the word rename only, which names the step that failed without fixing the
    // wording after it.
    EXPECT_TRUE(
        session.log->records()[1].text.starts_with("failed to write defaults file " + file + ": rename"))
        << session.log->records()[1].text;
    // The single entry is the blocking folder itself, so the temporary file was removed after the
    // failure.
    EXPECT_EQ(std::distance(fs::directory_iterator(blocked), fs::directory_iterator()), 1);
}

TEST_F(PropertyListFileUserDefaultsTest, AValueThatNoPropertyListCanHoldIsRefused) {
    PropertyListFileUserDefaults defaults(std::string(applicationDefaultsDomain), folder);
    defaults.setObject(CFValue::string("kept"), "key");

    defaults.setObject(CFValue::array({CFValue::null()}), "key");
    // The explicit length keeps the NUL and the b; built from the literal alone, the string would
    // end after the a.
    defaults.setObject(CFValue::string(std::string("a\0b", 3)), "other");

    // The refusal comes before the old value is replaced, so the key keeps what it had.
    EXPECT_EQ(defaults.objectForKey("key"), CFValue::string("kept"));
    EXPECT_EQ(defaults.objectForKey("other"), std::nullopt);
    EXPECT_EQ(session.log->count("defaults value for key key is not a property list; not stored"), 1u);
}

// Restores one environment variable when the scope ends, because the environment belongs to the
// whole process and a changed value would reach later tests. The name is kept as a pointer, so it
// must outlive the object; string literals do.
class ScopedEnvironment {
public:
    explicit ScopedEnvironment(const char* name) : name_(name) {
        if (const char* value = std::getenv(name)) {
            // Copies the text, since a later setenv may invalidate the pointer from getenv. An
            // empty optional records that the variable was unset, which differs from set but
            // empty.
            saved_ = value;
        }
    }
    ~ScopedEnvironment() {
        if (saved_) {
            ::setenv(name_, saved_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    // Null unsets the variable, while an empty string sets it to empty; the cases below need both.
    void set(const char* value) const { value ? ::setenv(name_, value, 1) : ::unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> saved_;
};

TEST(PropertyListFileUserDefaultsFolder, PrefersAnAbsoluteXdgConfigHomeThenTheHomeFolder) {
    const ScopedEnvironment configuration("XDG_CONFIG_HOME");
    const ScopedEnvironment home("HOME");
    // An empty or relative configuration folder counts as unset and falls back to .config under
    // the home folder. When the home folder is relative or missing too, the result is an empty
    // path.
    const struct {
        const char* configuration;
        const char* home;
        const char* expected;
    } cases[] = {
        {"/srv/config", "/home/ada", "/srv/config"},
        {"", "/home/ada", "/home/ada/.config"},
        {nullptr, "/home/ada", "/home/ada/.config"},
        {"relative/config", "/home/ada", "/home/ada/.config"},
        {nullptr, "relative", ""},
        {nullptr, nullptr, ""},
    };
    for (const auto& row : cases) {
        // A std::string must not be built from a null pointer, so unset variables get a label.
        SCOPED_TRACE(std::string(row.configuration ? row.configuration : "<unset>") + ", " +
                     (row.home ? row.home : "<unset>"));
        configuration.set(row.configuration);
        home.set(row.home);
        EXPECT_EQ(PropertyListFileUserDefaults::userConfigurationFolder(), fs::path(row.expected));
    }
}

} // namespace
} // namespace wendlo::testing
