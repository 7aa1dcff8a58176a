/*
 * Feeds the property list decoder and the file-backed defaults with input that a well-behaved
 * program would not leave: extreme nesting, object cycles, damaged or oversized files, symbolic
 * links and values that a domain cannot hold. A small builder assembles binary property lists byte
 * by byte, and string helpers do the same for XML. The decoder tests stop at whether a domain
 * comes back. The file tests put the bytes on disk, open the defaults, write once and then check
 * the file, its neighbours in the folder and the log. A clock supplied by the fixture fixes the
 * time in the names of kept copies.
 */
#include "PreferencesTestSupport.h"
#include "platform/posix/PropertyListCoding.h"
#include "platform/posix/PropertyListFileUserDefaults.h"
#include "settings/PreferencesStore.h"
#include "support/SimulatedSession.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace wendlo::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::literals;

// Leaves the plist element open, so each use supplies the dictionary and the closing tags itself.
constexpr std::string_view xmlHeader =
    R"(<?xml version="1.0" encoding="UTF-8"?><!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" )"
    R"("http://www.apple.com/DTDs/PropertyList-1.0.dtd"><plist version="1.0">)";

std::string repeated(std::string_view text, std::size_t count) {
    std::string result;
    // Reserving up front avoids repeated growth: 200,000 opening array tags of 7 characters come
    // to 1.4 million characters.
    result.reserve(text.size() * count);
    for (std::size_t index = 0; index < count; ++index) {
        result += text;
    }
    return result;
}

// A domain {"k": value} whose value is `arrays` nested arrays around an integer.
std::string nestedXml(std::size_t arrays) {
    // With one array, the part after the header reads: dict, key k, array, integer 1, then the
    // closing tags in reverse order.
    return std::string(xmlHeader) + "<dict><key>k</key>" + repeated("<array>", arrays) +
           "<integer>1</integer>" + repeated("</array>", arrays) + "</dict></plist>";
}

// Writes the binary format by hand, so that a test can build what no encoder writes: cycles, shared
// members, references out of range. Object numbers and offsets are four bytes wide.
class BinaryPropertyListBuilder {
public:
    // Marker 0x10 announces an integer of one byte, so the value 5 is stored as 10 05.
    std::uint32_t integer(std::uint8_t value) { return add(std::string{'\x10', char(value)}); }
    // The low four bits of the marker hold the length, so the text must be shorter than 15 bytes;
    // 15 would announce a separate length. The word good starts with 0x54.
    std::uint32_t string(std::string_view text) { return add(char(0x50 | text.size()) + std::string(text)); }
    std::uint32_t array(const std::vector<std::uint32_t>& members) { return add(container(0xA0, members)); }
    // 0xD1 marks a dictionary with one entry: the number of the key object, then that of the value
    // object.
    std::uint32_t dictionary(std::uint32_t key, std::uint32_t value) {
        return add(char(0xD1) + reference(key) + reference(value));
    }
    // The format lists all keys before all values, so the entries (0, 1) and (2, 3) are written as
    // D2 followed by the references 0, 2, 1, 3. The count shares the marker byte and must stay
    // below 15.
    std::uint32_t dictionary(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& entries) {
        std::string keys, values;
        for (const auto& [key, value] : entries) {
            keys += reference(key);
            values += reference(value);
        }
        return add(char(0xD0 | entries.size()) + keys + values);
    }
    // An object as its bytes, marker first: what no encoder writes.
    std::uint32_t raw(std::string object) { return add(std::move(object)); }
    // The marker counts UTF-16 units, not characters, and each unit is stored high byte first. A k
    // followed by one character beyond the basic plane makes three units, marker 0x63. Surrogates
    // are not checked, so a test can store an unpaired one.
    std::uint32_t utf16(std::u16string_view text) {
        std::string object(1, char(0x60 | text.size()));
        for (const char16_t unit : text) {
            object += {char(unit >> 8), char(unit & 0xFF)};
        }
        return add(std::move(object));
    }
    // Marker 0x33 announces a date: the eight bytes of a double, most significant first. The
    // reference helper writes four bytes, so it is called once for each half.
    std::uint32_t date(double secondsSinceReferenceDate) {
        const auto bits = std::bit_cast<std::uint64_t>(secondsSinceReferenceDate);
        return add('\x33' + reference(std::uint32_t(bits >> 32)) + reference(std::uint32_t(bits)));
    }
    // The low digit of marker 0x14 is a power of two: 2^4 = 16 bytes follow, the high half first.
    std::uint32_t integer128(std::uint64_t high, std::uint64_t low) {
        return add('\x14' + reference(std::uint32_t(high >> 32)) + reference(std::uint32_t(high)) +
                   reference(std::uint32_t(low >> 32)) + reference(std::uint32_t(low)));
    }
    // Reserves a number for an object written later, to refer to it before it exists.
    std::uint32_t reserve() { return add({}); }
    // The number must come from an earlier call on this builder. Replacing the content later is
    // harmless to other references, since they use object numbers and the offsets are worked out
    // only when the file is put together.
    void setArray(std::uint32_t number, const std::vector<std::uint32_t>& members) {
        objects_[number] = container(0xA0, members);
    }

    // Lays out the file as the 8-byte header, the objects in number order, the table of their
    // offsets and a 32-byte trailer. The builder does not check that the references make sense.
    std::string bytes(std::uint32_t top) const {
        std::string result = "bplist00";
        std::string offsets;
        for (const std::string& object : objects_) {
            // The offset is taken before the object is appended, so object 0 gets 8, just past the
            // header.
            offsets += reference(static_cast<std::uint32_t>(result.size()));
            result += object;
        }
        const auto tableOffset = static_cast<std::uint32_t>(result.size());
        result += offsets;
        // The trailer starts with six zero bytes and the widths of offsets and references, both 4.
        // Then come the object count, the top object and the table position, each eight bytes
        // wide, so four zero bytes go before each 32-bit number: 6 + 2 + 3 × 8 = 32.
        result += std::string(6, '\0') + '\x04' + '\x04';
        result += std::string(4, '\0') + reference(static_cast<std::uint32_t>(objects_.size()));
        result += std::string(4, '\0') + reference(top);
        result += std::string(4, '\0') + reference(tableOffset);
        return result;
    }

private:
    // Writes the most significant byte first, as the format requires: 999 becomes 00 00 03 E7.
    static std::string reference(std::uint32_t number) {
        return {char(number >> 24), char(number >> 16), char(number >> 8), char(number)};
    }
    static std::string container(unsigned marker, const std::vector<std::uint32_t>& members) {
        // A low digit of 15 says that the count follows as an integer object, here marker 0x12
        // with four bytes. Using this form for short lists too lets one code path serve one member
        // or thousands.
        std::string result(1, char(marker | 0x0F));
        result += '\x12' + reference(static_cast<std::uint32_t>(members.size()));
        for (std::uint32_t member : members) {
            result += reference(member);
        }
        return result;
    }
    // The index in the list is the object's number, so objects must not be removed or reordered
    // once a number has been handed out.
    std::uint32_t add(std::string object) {
        objects_.push_back(std::move(object));
        return static_cast<std::uint32_t>(objects_.size() - 1);
    }

    std::vector<std::string> objects_;
};

// {"k": A1}, A1 = [A2], …, An = [1]: the integer sits `arrays` + 1 containers below the top.
std::string nestedBinary(std::size_t arrays) {
    BinaryPropertyListBuilder builder;
    std::uint32_t inner = builder.integer(1);
    for (std::size_t level = 0; level < arrays; ++level) {
        // Built from the inside out, because an array can only name a member that already has a
        // number.
        inner = builder.array({inner});
    }
    return builder.bytes(builder.dictionary(builder.string("k"), inner));
}

// Every array holds the next one twice: `levels` arrays expand to 2^levels values.
std::string sharedBinary(std::size_t levels) {
    BinaryPropertyListBuilder builder;
    std::uint32_t inner = builder.integer(1);
    for (std::size_t level = 0; level < levels; ++level) {
        // Naming the same member twice doubles the expansion but adds just one object. Ten levels
        // stand for 2^10 = 1024 integers; forty levels take 40 arrays of 14 bytes, 560 bytes in
        // all, yet stand for 2^40, over a million million.
        inner = builder.array({inner, inner});
    }
    return builder.bytes(builder.dictionary(builder.string("k"), inner));
}

std::string cyclicBinary() {
    BinaryPropertyListBuilder builder;
    // The number is taken before the array has content, so that the array can list itself as its
    // own member.
    const std::uint32_t loop = builder.reserve();
    builder.setArray(loop, {loop});
    return builder.bytes(builder.dictionary(builder.string("k"), loop));
}

std::string outOfRangeBinary() {
    BinaryPropertyListBuilder builder;
    // The file holds three objects, numbered 0 to 2, so 999 points past the end of the offset
    // table.
    return builder.bytes(builder.dictionary(builder.string("k"), builder.array({999})));
}

// Each row would crash, hang or exhaust memory inside the property-list library if it saw the bytes;
// the rows that decode show where the limit lies.
TEST(PropertyListNesting, HostileNestingIsRefusedBeforeTheLibraryBuildsIt) {
    // The top dictionary counts as a level: 63 arrays make 64 nested containers and still decode,
    // while 64 arrays make 65 and are refused. Other rows check how depth is counted. Tags inside
    // a comment and self-closing arrays add none, and 1000 stray closing tags must not drive the
    // count below zero and so make room for 1000 opening ones.
    const struct {
        const char* name;
        std::string bytes;
        bool decodes;
    } rows[] = {
        {"xmlAtTheLimit", nestedXml(63), true},
        {"xmlOneLevelTooDeep", nestedXml(64), false},
        {"xml200000Arrays", nestedXml(200'000), false},
        {"xmlUnclosedArrays", std::string(xmlHeader) + "<dict><key>k</key>" + repeated("<array>", 200'000),
         false},
        {"xmlNestingInsideACommentIsText",
         std::string(xmlHeader) + "<dict><!--" + repeated("<array>", 1000) + "--></dict></plist>", true},
        {"xmlStrayClosingTagsMakeNoRoom",
         std::string(xmlHeader) + "<dict>" + repeated("</array>", 1000) + "<key>k</key>" +
             repeated("<array>", 1000) + repeated("</array>", 1000) + "</dict></plist>",
         false},
        {"xmlManyEmptySiblings",
         std::string(xmlHeader) + "<dict><key>k</key><array>" + repeated("<array/>", 10'000) +
             "</array></dict></plist>",
         true},
        {"binaryAtTheLimit", nestedBinary(63), true},
        {"binaryOneLevelTooDeep", nestedBinary(64), false},
        {"binary100000Arrays", nestedBinary(100'000), false},
        {"binaryArrayInsideItself", cyclicBinary(), false},
        {"binaryReferenceOutOfRange", outOfRangeBinary(), false},
        {"binarySharedMembersExpandingTo1024", sharedBinary(10), true},
        {"binarySharedMembersExpandingTo2To40", sharedBinary(40), false},
        {"binaryTrailerOnly", "bplist00" + std::string(32, '\xff'), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Calls the decoder directly, without a file. A refusal is an empty optional, so a row
        // that crashes or never returns stops the run here, with its name in the trace.
        const std::optional<CFDictionary> domain = decodePropertyListDomain(row.bytes);
        EXPECT_EQ(domain.has_value(), row.decodes);
    }
}

class HostileDefaultsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::path(::testing::TempDir()) / "wendlo-hostile-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path filePath() const { return folder / "tech.quillon.wendlo.plist"; }
    static void write(const fs::path& path, std::string_view bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string read(const fs::path& path) {
        std::ifstream stream(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    }
    // Directory iteration has no fixed order, so the names are sorted; the tests compare whole
    // lists and take the first and last kept copy from the result.
    std::vector<std::string> entries(const fs::path& where) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(where)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    PropertyListFileUserDefaults open() const {
        // The lambda reads the fixture's time when it is called, not when the defaults are opened,
        // so a test can move the clock between writes. It holds a pointer to the fixture, so the
        // returned object must not outlive the test.
        return PropertyListFileUserDefaults(std::string(applicationDefaultsDomain), folder,
                                            [this] { return now; });
    }
    // 2026-12-18 18:05:07 UTC.
    Date now = Date::fromSecondsSinceReferenceDate(819309907);
    SimulatedSession session;
    fs::path folder;
};

TEST_F(HostileDefaultsFileTest, ADamagedFilesValidPredecessorSurvivesBesideIt) {
    {
        // The scope closes these defaults before the file is damaged behind them; the name is used
        // again below for the object that meets the damage.
        PropertyListFileUserDefaults defaults = open();
        defaults.setObject(CFValue::data(bytesOf(R"({"cardSize":"large"})")), preferencesDefaultsKey);
        defaults.setObject(CFValue::string("still valid"), "other");
    }
    const std::string valid = read(filePath());
    std::string damaged = valid;
    damaged[0] = static_cast<char>(~damaged[0]); // one flipped byte: no longer a property list

    write(filePath(), damaged);
    PropertyListFileUserDefaults defaults = open();
    EXPECT_EQ(defaults.objectForKey("other"), std::nullopt);
    EXPECT_EQ(read(filePath()), damaged); // opening writes nothing
    // The first write after opening is what moves the damaged bytes aside; until then there is
    // just the one file.
    defaults.setObject(CFValue::integer(1), "new");

    // The suffix is the fixture's time in UTC, 18:05:07 on 18 December 2026, so the name can be
    // known in advance.
    const fs::path kept = folder / "tech.quillon.wendlo.plist.damaged-20261218T180507Z";
    EXPECT_EQ(entries(folder),
              (std::vector<std::string>{"tech.quillon.wendlo.plist", kept.filename().string()}));
    EXPECT_EQ(read(kept), damaged);
    EXPECT_EQ(session.log->count("defaults file " + filePath().string() + " is damaged; kept it as " +
                                 kept.string()),
              1u);
    // Setting a file aside is the last thing logged here, and it counts as an error.
    EXPECT_EQ(session.log->records().back().level, LogLevel::error);
    // Mending the one byte gives back every value the damaged file held.
    const std::optional<CFDictionary> recovered = decodePropertyListDomain(valid);
    ASSERT_TRUE(recovered);
    EXPECT_EQ(recovered->find("other")->second, CFValue::string("still valid"));
    // The new file holds what was written since, and a later write keeps nothing more.
    defaults.setObject(CFValue::integer(2), "new");
    // Still two entries: the damage was dealt with on the first write, and the file replaced now
    // is a valid one.
    EXPECT_EQ(entries(folder).size(), 2u);
    EXPECT_EQ(open().objectForKey("new"), CFValue::integer(2));
}

TEST_F(HostileDefaultsFileTest, EveryKindOfDamageIsKeptBeforeTheFirstWrite) {
    // The string alone has 16 × 1024 × 1024 = 16,777,216 characters, and the header and tags push
    // the file past 16 MiB. It is well-formed, so its size is the reason it is not read.
    const std::string tooBig = std::string(xmlHeader) + "<dict><key>k</key><string>" +
                               std::string(16 * 1024 * 1024, 'x') + "</string></dict></plist>";
    const struct {
        const char* name;
        std::string bytes;
        bool kept;
    } rows[] = {
        {"notAPropertyList", "\x89PNG\r\n\x1a\n garbage", true},
        {"nestedTooDeep", nestedXml(200'000), true},
        {"sharedMembersTooMany", sharedBinary(40), true},
        {"validButOverTheSizeCap", tooBig, true},
        {"emptyHoldsNothingToKeep", "", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The clock stands still, so each row's copy gets the same name; without a fresh folder, a
        // copy from the row before would pass for this one.
        fs::remove_all(folder);
        fs::create_directories(folder);
        write(filePath(), row.bytes);

        PropertyListFileUserDefaults defaults = open();
        // The nested, shared and oversized rows do hold a key k, so finding nothing shows that
        // their content was not taken over.
        EXPECT_EQ(defaults.objectForKey("k"), std::nullopt);
        defaults.setObject(CFValue::string("repaired"), "key");

        const fs::path kept = folder / "tech.quillon.wendlo.plist.damaged-20261218T180507Z";
        EXPECT_EQ(fs::exists(kept), row.kept);
        if (row.kept) {
            // Compares inside EXPECT_TRUE because EXPECT_EQ would print both strings on failure,
            // and one row is over 16 MiB.
            EXPECT_TRUE(read(kept) == row.bytes);
        }
        EXPECT_EQ(open().objectForKey("key"), CFValue::string("repaired"));
    }
}

TEST_F(HostileDefaultsFileTest, OnlyTheNewestDamagedCopiesAreKept) {
    write(folder / "tech.quillon.wendlo.plist.damaged-by-hand", "the user's own"); // not a kept copy
    // Seven rounds leave 14 damaged files. The clock moves once per round, in the middle, so the
    // later damage of one round and the first damage of the next carry the same time; the second
    // copy must get a name of its own and not overwrite the first.
    for (int damage = 0; damage < 7; ++damage) {
        write(filePath(), "damage " + std::to_string(damage));
        open().setObject(CFValue::integer(damage), "key");
        now = now.addingSeconds(3600);
        write(filePath(), "damage " + std::to_string(damage) + " an hour later");
        open().setObject(CFValue::integer(damage), "key");
    }
    std::vector<std::string> kept;
    for (const std::string& name : entries(folder)) {
        if (name != "tech.quillon.wendlo.plist" && name != "tech.quillon.wendlo.plist.damaged-by-hand") {
            kept.push_back(read(folder / name));
        }
    }
    ASSERT_EQ(kept.size(), PropertyListFileUserDefaults::maximumDamagedCopies);
    EXPECT_TRUE(fs::exists(folder / "tech.quillon.wendlo.plist.damaged-by-hand"));
    // The time in the name has a fixed width, so sorting by name also sorts by age. The newest
    // copies run from the later damage 4, through both of damage 5, to both of damage 6: five
    // files.
    EXPECT_EQ(kept.front(), "damage 4 an hour later");
    EXPECT_EQ(kept.back(), "damage 6 an hour later");
}

TEST_F(HostileDefaultsFileTest, ASymbolicLinkIsWrittenThroughToItsTarget) {
    const fs::path elsewhere = folder / "dotfiles";
    const struct {
        const char* name;
        std::vector<std::pair<fs::path, fs::path>> links; // link, what it names
        fs::path target;
    } rows[] = {
        {"relative", {{"tech.quillon.wendlo.plist", "dotfiles/wendlo.plist"}}, elsewhere / "wendlo.plist"},
        {"chainOfAbsoluteLinks",
         {{"tech.quillon.wendlo.plist", elsewhere / "link"},
          {elsewhere / "link", elsewhere / "wendlo.plist"}},
         elsewhere / "wendlo.plist"},
        {"toAFileNotYetThere",
         {{"tech.quillon.wendlo.plist", "dotfiles/new.plist"}},
         elsewhere / "new.plist"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove_all(folder);
        fs::create_directories(elsewhere);
        // The third row's target stays missing, to show that a link to nothing reads as empty and
        // that the write creates the file it names.
        if (row.target.filename() == "wendlo.plist") {
            PropertyListFileUserDefaults(std::string(applicationDefaultsDomain), elsewhere)
                .setObject(CFValue::string("before"), "key");
            // Renamed, not copied, so that no file with the domain's own name remains in this
            // folder; a check further down relies on that.
            fs::rename(elsewhere / "tech.quillon.wendlo.plist", row.target);
        }
        for (const auto& [link, named] : row.links) {
            // The text of a relative link is resolved from the folder that holds the link, so a
            // target such as dotfiles/new.plist needs no prefix, but the place of the link itself
            // does. A link may be created before what it names, which the chain makes use of.
            fs::create_symlink(named, link.is_absolute() ? link : folder / link);
        }
        EXPECT_EQ(open().objectForKey("key"),
                  fs::exists(row.target) ? std::optional(CFValue::string("before")) : std::nullopt);

        open().setObject(CFValue::string("after"), "key");

        // symlink_status looks at the link itself and does not follow it. A new file renamed onto
        // this path would have replaced the link with a plain file.
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(filePath())));
        EXPECT_EQ(PropertyListFileUserDefaults(std::string(applicationDefaultsDomain), elsewhere, {})
                      .objectForKey("key"),
                  std::nullopt); // nothing was written beside the links under the domain's name
        // Reads the target by its own path, not through the link, so the value must really have
        // arrived there.
        const std::optional<CFDictionary> target = decodePropertyListDomain(read(row.target));
        ASSERT_TRUE(target);
        EXPECT_EQ(target->find("key")->second, CFValue::string("after"));
        EXPECT_EQ(open().objectForKey("key"), CFValue::string("after"));
        // No temporary file and no kept copy lies beside the link after the write.
        EXPECT_EQ(entries(folder), (std::vector<std::string>{"dotfiles", "tech.quillon.wendlo.plist"}));
    }
}

TEST_F(HostileDefaultsFileTest, ALinkThatLeadsNowhereIsLoggedAndChangesNothing) {
    // The two links name each other, so following them never reaches a file, and the system
    // reports too many levels.
    fs::create_symlink("loop-b", folder / "tech.quillon.wendlo.plist");
    fs::create_symlink("tech.quillon.wendlo.plist", folder / "loop-b");

    PropertyListFileUserDefaults defaults = open();
    defaults.setObject(CFValue::string("in memory"), "key");

    // The failed write does not undo the change: this object goes on answering with the new value,
    // though a restart would lose it.
    EXPECT_EQ(defaults.objectForKey("key"), CFValue::string("in memory"));
    EXPECT_EQ(session.log->count("failed to write defaults file " + filePath().string() + ": resolve " +
                                 filePath().string() + ": too many levels of symbolic links"),
              1u);
    // Both links are still in place, with nothing added beside them.
    EXPECT_EQ(entries(folder), (std::vector<std::string>{"loop-b", "tech.quillon.wendlo.plist"}));
}

TEST_F(HostileDefaultsFileTest, OpeningTheDomainRemovesStaleTemporaryFilesOnly) {
    // Ages are measured on the clock of the file system, because modification times are compared
    // with it; the fixture's fixed time plays no part here.
    const auto nowOnDisk = fs::file_time_type::clock::now();
    // A file must pass on both name and age to be removed. The name is the domain's file name,
    // then partial- and six characters, so toolong with seven does not match, nor does another
    // domain's file. Ten minutes counts as stale, while a file just written may belong to a write
    // still going on.
    const struct {
        const char* name;
        std::chrono::seconds age;
        bool removed;
    } rows[] = {
        {"tech.quillon.wendlo.plist.partial-Ab12Cd", std::chrono::minutes(10), true},
        {"tech.quillon.wendlo.plist.partial-000000", std::chrono::hours(24 * 400), true},
        {"tech.quillon.wendlo.plist.partial-Zz99zz", std::chrono::seconds(0), false}, // a write in progress
        {"tech.quillon.wendlo.plist.backup", std::chrono::minutes(10), false},
        {"tech.quillon.wendlo.plist.partial-toolong", std::chrono::minutes(10), false},
        {"other.plist.partial-Ab12Cd", std::chrono::minutes(10), false},
    };
    for (const auto& row : rows) {
        write(folder / row.name, "orphan");
        // Set after the file is written, because writing would bring the modification time back to
        // the present.
        fs::last_write_time(folder / row.name, nowOnDisk - row.age);
    }

    // The temporary is opened and dropped without a write, so opening alone must do the cleaning.
    PropertyListFileUserDefaults(std::string(applicationDefaultsDomain), folder);

    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(fs::exists(folder / row.name), !row.removed);
        EXPECT_EQ(session.log->count("removed stale temporary defaults file " + (folder / row.name).string()),
                  row.removed ? 1u : 0u);
    }
}

// A domain {"good": 1, KEY: VALUE} in the binary format, VALUE and KEY made by `make`.
template <typename Make>
std::string binaryBesideAGoodValue(Make make) {
    BinaryPropertyListBuilder builder;
    const std::uint32_t good = builder.string("good");
    const std::uint32_t one = builder.integer(1);
    // The callback adds its objects to the same builder and returns the numbers of its key and
    // value. Its entry comes second, so when a key cannot be shown as text, the log names the
    // entry by its position, [1].
    const auto [key, value] = make(builder);
    return builder.bytes(builder.dictionary({{good, one}, {key, value}}));
}

// The entry is pasted in unescaped, and the view carries its own length, so it can hold NUL bytes
// or bytes that are not UTF-8.
std::string xmlBesideAGoodValue(std::string_view entry) {
    return std::string(xmlHeader) + "<dict><key>good</key><integer>1</integer>" + std::string(entry) +
           "</dict></plist>";
}

// Files another program (or a hostile one) could leave: each either is refused as damage and kept, or
// keeps every value the domain can hold and drops the rest with a logged line, and in both cases
// every later write succeeds and the next start reads what was written.
TEST_F(HostileDefaultsFileTest, ValuesADomainCannotHoldAreDroppedAndTheRestSurvivesEveryRoundTrip) {
    using Builder = BinaryPropertyListBuilder;
    using Entry = std::pair<std::uint32_t, std::uint32_t>;
    const CFValue one = CFValue::integer(1);
    // A refused row counts as damage for the whole file, so its lists stay empty. Other rows list
    // what must remain and, for each dropped value, its path and the reason in the log line.
    const struct {
        const char* name;
        std::string bytes;
        bool refused;
        CFDictionary kept;                                        // when not refused
        std::vector<std::pair<std::string, std::string>> dropped; // path, reason
    } rows[] = {
        // The library's binary reader asserts on it: every start aborted.
        {"binaryKeyHoldingUtf16Nul", binaryBesideAGoodValue([](Builder& b) {
             // The sv suffix keeps all three units; from a plain pointer, the text would end at
             // the NUL.
             return Entry{b.utf16(u"a\0b"sv), b.integer(2)};
         }),
         true},
        {"xmlKeyHoldingNul", xmlBesideAGoodValue(std::string("<key>a\0b</key><integer>2</integer>", 35)),
         true},
        {"binaryKeyNotUtf8",
         binaryBesideAGoodValue([](Builder& b) {
             // Marker 0x52 announces a string of two bytes, and neither FF nor FE can occur in
             // UTF-8. The key cannot be printed, hence the position in the log.
             return Entry{b.raw("\x52\xff\xfe"), b.integer(2)};
         }),
         false,
         {{"good", one}},
         {{"[1]", "the key: it is not UTF-8 text"}}},
        {"xmlKeyNotUtf8",
         xmlBesideAGoodValue("<key>a\xff</key><integer>2</integer>"),
         false,
         {{"good", one}},
         {{"[1]", "the key: it is not UTF-8 text"}}},
        {"binaryKeyUnpairedSurrogate",
         binaryBesideAGoodValue([](Builder& b) {
             // D800 is the first half of a surrogate pair, and no second half follows, so the unit
             // stands for no character.
             return Entry{b.utf16(u"\xd800"), b.integer(2)};
         }),
         false,
         {{"good", one}},
         {{"[1]", "it is not UTF-16 text"}}},
        {"binaryKeyNotAString",
         binaryBesideAGoodValue([](Builder& b) {
             return Entry{b.integer(7), b.integer(2)};
         }),
         false,
         {{"good", one}},
         {{"[1]", "the key is not a string"}}},
        {"binaryKeyAndStringBeyondTheBasicPlane",
         binaryBesideAGoodValue([](Builder& b) {
             // U+1F600 is stored as the pair D83D DE00 and must come back as the four UTF-8 bytes
             // F0 9F 98 80, both in the key and in the value.
             return Entry{b.utf16(u"k\U0001F600"), b.utf16(u"\U0001F600é")};
         }),
         false,
         {{"good", one}, {"k\xF0\x9F\x98\x80", CFValue::string("\xF0\x9F\x98\x80\xC3\xA9")}},
         {}},
        {"binaryUtf16StringHoldingNul",
         binaryBesideAGoodValue([](Builder& b) {
             return Entry{b.string("s"), b.utf16(u"x\0y"sv)};
         }),
         false,
         {{"good", one}},
         {{"s", "it holds a NUL character"}}},
        {"binaryAsciiStringHoldingNul",
         binaryBesideAGoodValue([](Builder& b) {
             // Marker 0x53 announces three characters. The explicit length of 4 covers the marker,
             // x, NUL and y, where the bare literal would stop at the NUL.
             return Entry{b.string("s"), b.raw(std::string("\x53x\0y", 4))};
         }),
         false,
         {{"good", one}},
         {{"s", "it holds a NUL character"}}},
        {"xmlStringHoldingNul",
         xmlBesideAGoodValue(std::string("<key>s</key><string>x\0y</string>", 32)),
         false,
         {{"good", one}},
         {{"s", "it holds a NUL character"}}},
        {"binaryDateWithItsFraction",
         binaryBesideAGoodValue([](Builder& b) {
             // A quarter of a second is exact in binary, so the date must return unchanged and not
             // cut to whole seconds.
             return Entry{b.string("d"), b.date(819309907.25)};
         }),
         false,
         {{"good", one}, {"d", CFValue::date(Date::fromSecondsSinceReferenceDate(819309907.25))}},
         {}},
        {"binaryDateAfter2069",
         binaryBesideAGoodValue([](Builder& b) {
             // Dates count seconds from the start of 2001, and the accepted range reaches 2^31
             // seconds, about 68 years, either way. 4e9 seconds lands in 2127, and the -3e9 of the
             // next row in 1905.
             return Entry{b.string("d"), b.date(4e9)};
         }),
         false,
         {{"good", one}},
         {{"d", "the date is outside 1932-12-13 to 2069-01-19"}}},
        {"binaryDateBefore1932",
         binaryBesideAGoodValue([](Builder& b) {
             return Entry{b.string("d"), b.date(-3e9)};
         }),
         false,
         {{"good", one}},
         {{"d", "the date is outside 1932-12-13 to 2069-01-19"}}},
        {"binaryDateNotANumber",
         binaryBesideAGoodValue([](Builder& b) {
             // Comparisons with NaN are false, so a range check that only asks whether the date is
             // too early or too late would let it through.
             return Entry{b.string("d"), b.date(std::numeric_limits<double>::quiet_NaN())};
         }),
         false,
         {{"good", one}},
         {{"d", "the date is outside 1932-12-13 to 2069-01-19"}}},
        {"xmlDateAfter2069",
         xmlBesideAGoodValue("<key>d</key><date>2100-01-01T00:00:00Z</date>"),
         false,
         {{"good", one}},
         {{"d", "the date is outside 1932-12-13 to 2069-01-19"}}},
        {"binaryInteger128Within64Bits",
         binaryBesideAGoodValue([](Builder& b) {
             // In two's complement, the low half ending in FD is -3, and a high half of all ones
             // merely repeats the sign, so the value fits in 64 bits.
             return Entry{b.string("i"), b.integer128(~0ull, ~0ull - 2)};
         }),
         false,
         {{"good", one}, {"i", CFValue::integer(-3)}},
         {}},
        {"binaryInteger128Beyond64Bits",
         binaryBesideAGoodValue([](Builder& b) {
             // With a zero high half this is the positive number 2^64 - 1, above the largest
             // signed 64-bit value, 2^63 - 1. Keeping just the low half would turn it into -1.
             return Entry{b.string("i"), b.integer128(0, ~0ull)};
         }),
         false,
         {{"good", one}},
         {{"i", "the integer does not fit in 64 bits"}}},
        {"binaryNestedValueDroppedAlone",
         binaryBesideAGoodValue([](Builder& b) {
             // Only the bad member goes: the array of 5, the text and 6 becomes 5 and 6. The path
             // a[1] gives the member's place in the file, not in the shortened array.
             return Entry{b.string("a"), b.array({b.integer(5), b.utf16(u"x\0"sv), b.integer(6)})};
         }),
         false,
         {{"good", one}, {"a", CFValue::array({CFValue::integer(5), CFValue::integer(6)})}},
         {{"a[1]", "it holds a NUL character"}}},
        {"binaryKeyedArchiveIdentifier",
         binaryBesideAGoodValue([](Builder& b) {
             return Entry{b.string("u"), b.raw("\x80\x01")};
         }),
         false,
         {{"good", one}},
         {{"u", "it is a keyed-archive identifier, which a domain cannot hold"}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove_all(folder);
        fs::create_directories(folder);
        // The log outlives each row, and the total checked below counts just this row's records.
        session.log->clear();
        write(filePath(), row.bytes);

        PropertyListFileUserDefaults defaults = open();
        for (const auto& [key, value] : row.kept) {
            EXPECT_EQ(defaults.objectForKey(key), value) << key;
        }
        for (const auto& [path, reason] : row.dropped) {
            EXPECT_EQ(session.log->count("defaults file " + filePath().string() + ": value " + path +
                                         " cannot be kept (" + reason + "); dropped it"),
                      1u)
                << path;
        }
        // The exact total catches extra lines too: one for each dropped value, or a single one for
        // a refused file.
        EXPECT_EQ(session.log->records().size(), row.dropped.size() + (row.refused ? 1 : 0));

        defaults.setObject(CFValue::string("written"), "new");
        // A value that slipped into memory without an encodable form would make this write fail,
        // and each later one as well.
        EXPECT_EQ(session.log->count("failed to write defaults file " + filePath().string() +
                                     ": the domain could not be encoded"),
                  0u);
        // Dropping single values is not damage: a copy is set aside only for files refused as a
        // whole.
        EXPECT_EQ(fs::exists(folder / "tech.quillon.wendlo.plist.damaged-20261218T180507Z"), row.refused);
        // After a refusal the domain starts out empty, so the new value stands alone; otherwise it
        // joins the values that were kept.
        CFDictionary expected = row.refused ? CFDictionary{} : row.kept;
        expected.insert_or_assign("new", CFValue::string("written"));
        for (int start = 0; start < 2; ++start) { // what was written reads back, twice over
            const std::optional<CFDictionary> reread = decodePropertyListDomain(read(filePath()));
            ASSERT_TRUE(reread);
            EXPECT_EQ(*reread, expected);
            // Writes from a freshly opened object, so the second pass reads a file made from
            // values that had themselves been read back from disk.
            open().setObject(CFValue::string("written"), "new");
        }
    }
}

} // namespace
} // namespace wendlo::testing
