/*
 * Resolves object numbers to typed views of the file's bytes without copying payloads. A
 * successful readTrailer has to come first, as it sets the widths, the counts and the bounds that
 * the other reads rely on. From there an object number leads through the offset table to a marker,
 * then to an optional length and the payload, and a container's payload yields further object
 * numbers to look up.
 */
#include "platform/posix/BinaryPropertyList.h"

namespace wendlo {

namespace {

constexpr std::size_t trailerSize = 32;

// For these types the low marker bits hold a count, with 0xF meaning that the count follows
// separately; for an integer they give the width instead.
bool hasLength(BinaryPropertyList::Type type) {
    using Type = BinaryPropertyList::Type;
    switch (type) {
    case Type::data:
    case Type::asciiString:
    case Type::utf16String:
    case Type::array:
    case Type::set:
    case Type::dictionary:
        return true;
    default:
        return false;
    }
}

} // namespace

// Stops early when `bytes` is shorter than `width`. The bytes 01 02 give 1 * 256 + 2 = 258.
std::uint64_t BinaryPropertyList::unsignedOf(std::string_view bytes, unsigned width) {
    std::uint64_t value = 0;
    for (unsigned index = 0; index < width && index < bytes.size(); ++index) {
        value = (value << 8) | static_cast<unsigned char>(bytes[index]);
    }
    return value;
}

bool BinaryPropertyList::readTrailer() {
    if (!bytes_.starts_with(magic) || bytes_.size() < magic.size() + trailerSize) {
        return false;
    }
    const std::size_t trailer = bytes_.size() - trailerSize;
    offsetSize_ = byteAt(trailer + 6);
    referenceSize_ = byteAt(trailer + 7);
    // A zero width would divide by zero below, and more than 8 bytes would not fit the 64-bit
    // results.
    if (offsetSize_ < 1 || offsetSize_ > 8 || referenceSize_ < 1 || referenceSize_ > 8) {
        return false;
    }
    objectCount_ = unsignedAt(trailer + 8, 8);
    topObject_ = unsignedAt(trailer + 16, 8);
    offsetTable_ = unsignedAt(trailer + 24, 8);
    objectsEnd_ = trailer;
    // Dividing avoids the overflow that multiplying a huge count could cause: 100 bytes of table
    // with 2-byte offsets hold at most 50 objects. This also keeps the table reads in `object`
    // within the file for valid numbers.
    return objectCount_ > 0 && topObject_ < objectCount_ && offsetTable_ <= trailer &&
           objectCount_ <= (trailer - offsetTable_) / offsetSize_;
}

std::optional<std::uint64_t> BinaryPropertyList::payloadSize(Type type, unsigned info,
                                                             std::uint64_t count) const {
    switch (type) {
    case Type::simple:
        return 0;
    case Type::integer:
    case Type::real:
        return info <= 4 ? (1u << info) : 0; // a wider number is the decoder's to refuse
    case Type::date:
        return 8;
    case Type::uid:
        return info + 1;
    case Type::data:
    case Type::asciiString:
        return count;
    case Type::utf16String:
        // The count is bounded before it is doubled, so the product cannot wrap round to a small
        // size that would seem to fit.
        return count <= objectsEnd_ / 2 ? std::optional(count * 2) : std::nullopt;
    case Type::array:
    case Type::set:
        return count <= objectsEnd_ / referenceSize_ ? std::optional(count * referenceSize_) : std::nullopt;
    case Type::dictionary:
        return count <= objectsEnd_ / referenceSize_ / 2 ? std::optional(count * 2 * referenceSize_)
                                                         : std::nullopt;
    }
    return 0; // a type the format does not define carries nothing this reader follows
}

std::optional<BinaryPropertyList::Object> BinaryPropertyList::object(std::uint64_t number) const {
    const std::uint64_t offset = unsignedAt(offsetTable_ + number * offsetSize_, offsetSize_);
    if (offset < magic.size() || offset >= objectsEnd_) {
        return std::nullopt;
    }
    const unsigned marker = byteAt(offset);
    const auto type = static_cast<Type>(marker >> 4);
    const unsigned info = marker & 0xF;
    std::uint64_t count = info;
    std::uint64_t position = offset + 1;
    // Marker 0x53 is a string of 3 characters. Marker 0x5F followed by 0x10 0x14 has a one-byte
    // length, giving 20, and its payload starts after those three bytes.
    if (hasLength(type) && count == 0xF) {
        // The length follows as an integer object of 1, 2, 4 or 8 bytes.
        if (position >= objectsEnd_ || (byteAt(position) >> 4) != 0x1 || (byteAt(position) & 0xF) > 3) {
            return std::nullopt;
        }
        const unsigned width = 1u << (byteAt(position) & 0xF);
        if (position + 1 + width > objectsEnd_) {
            return std::nullopt;
        }
        count = unsignedAt(position + 1, width);
        position += 1 + width;
    }
    const std::optional<std::uint64_t> size = payloadSize(type, info, count);
    // `position` is at most `objectsEnd_` here, so the subtraction cannot wrap.
    if (!size || *size > objectsEnd_ - position) {
        return std::nullopt;
    }
    return Object{type, info, bytes_.substr(position, *size), count};
}

// On an out-of-range member, `result` keeps the numbers read before it. Only the range is checked,
// so a number may repeat or name the container itself.
bool BinaryPropertyList::members(std::uint64_t number, std::vector<std::uint64_t>& result) const {
    result.clear();
    const std::optional<Object> container = object(number);
    if (!container) {
        return false;
    }
    if (container->type != Type::array && container->type != Type::set &&
        container->type != Type::dictionary) {
        return true;
    }
    // A dictionary of 2 entries has 4 references, the key at index 0 pairing with the value at
    // index 2.
    const std::uint64_t references = container->bytes.size() / referenceSize_;
    result.reserve(references);
    for (std::uint64_t index = 0; index < references; ++index) {
        const std::uint64_t member =
            unsignedOf(container->bytes.substr(index * referenceSize_), referenceSize_);
        if (member >= objectCount_) {
            return false;
        }
        result.push_back(member);
    }
    return true;
}

} // namespace wendlo
