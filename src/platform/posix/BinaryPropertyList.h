#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace wendlo {

// Reads the structure of the binary property-list format: a trailer at the end locates the offset
// table, which locates each object; an object starts with a marker byte (its type in the high four
// bits), then its length where the type has one, then its payload; containers (arrays, sets,
// dictionaries) list their members by object number. Every read is checked against the bytes, so a
// hostile file reads as objects that cannot be read, never beyond the end.
class BinaryPropertyList {
public:
    static constexpr std::string_view magic = "bplist00";

    enum class Type : unsigned {
        simple = 0x0, // null, false, true, fill
        integer = 0x1,
        real = 0x2,
        date = 0x3,
        data = 0x4,
        asciiString = 0x5,
        utf16String = 0x6,
        uid = 0x8,
        array = 0xA,
        set = 0xC,
        dictionary = 0xD,
    };

    struct Object {
        Type type;
        unsigned info;          // the low four bits of the marker
        std::string_view bytes; // the payload: a scalar's bytes, a string's code units, members' numbers
        std::uint64_t count;    // elements of a container, characters of a string, bytes of data
    };

    // `bytes` must outlive the reader.
    explicit BinaryPropertyList(std::string_view bytes) : bytes_(bytes) {}

    // False when the trailer is missing or names an offset table that does not fit.
    bool readTrailer();

    std::uint64_t objectCount() const { return objectCount_; }
    std::uint64_t topObject() const { return topObject_; }

    // Object `number` (below objectCount()), or nothing when its payload does not fit in the file. An
    // object of a type the format does not define reads with no payload.
    std::optional<Object> object(std::uint64_t number) const;

    // The members of object `number` (keys then values for a dictionary); false when the object cannot
    // be read or names an object out of range. Objects other than containers have none.
    bool members(std::uint64_t number, std::vector<std::uint64_t>& result) const;

    // The big-endian unsigned number of `width` bytes (1 to 8) at the start of `bytes`.
    static std::uint64_t unsignedOf(std::string_view bytes, unsigned width);

private:
    unsigned byteAt(std::uint64_t position) const { return static_cast<unsigned char>(bytes_[position]); }
    std::uint64_t unsignedAt(std::uint64_t position, unsigned width) const {
        return unsignedOf(bytes_.substr(position, width), width);
    }
    // The payload's size in bytes for an object of `type` whose marker says `info` and `count`;
    // nothing when the count alone is larger than the file.
    std::optional<std::uint64_t> payloadSize(Type type, unsigned info, std::uint64_t count) const;

    std::string_view bytes_;
    unsigned offsetSize_ = 0;
    unsigned referenceSize_ = 0;
    std::uint64_t objectCount_ = 0;
    std::uint64_t topObject_ = 0;
    std::uint64_t offsetTable_ = 0;
    std::uint64_t objectsEnd_ = 0;
};

} // namespace wendlo
