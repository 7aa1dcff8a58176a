/*
 * Walks the object table of a binary property list from its top object down and builds a domain
 * from it. An object that breaks the file sets a flag that stops the loops and voids the result,
 * while a value the domain cannot hold is recorded with its path and the walk goes on. The path is
 * pushed before a member is visited and popped after it, so a record names the place being read.
 * Records are gathered apart and reach the caller only with a decoded domain.
 */
#include "platform/posix/PropertyListBinaryDecoding.h"

#include "platform/posix/BinaryPropertyList.h"
#include "platform/posix/Utf8Text.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

namespace wendlo {

namespace {

using Type = BinaryPropertyList::Type;
using Object = BinaryPropertyList::Object;

// `value`, `array` and `dictionary` call one another with no depth or cycle check of their own;
// the bounds check made on the bytes beforehand is what ends the recursion. The list and the
// record vector are held by reference and must outlive the decoder.
class BinaryDecoder {
public:
    BinaryDecoder(const BinaryPropertyList& list, std::vector<DroppedPropertyListValue>& dropped)
        : list_(list), dropped_(dropped) {}

    std::optional<CFDictionary> domain() {
        const std::optional<Object> top = list_.object(list_.topObject());
        if (!top || top->type != Type::dictionary) {
            return std::nullopt;
        }
        // The type was checked above, so the result holds a dictionary. `damaged_` still has to be
        // tested, because a dictionary cut short by damage comes back as a value with the entries
        // read so far.
        std::optional<CFValue> value = dictionary(list_.topObject());
        if (damaged_ || !value) {
            return std::nullopt;
        }
        return *value->dictionaryValue();
    }

private:
    // The value of object `number`; nothing when it is left out (and then recorded) or the file is damaged.
    std::optional<CFValue> value(std::uint64_t number) {
        const std::optional<Object> object = list_.object(number);
        if (!object) {
            damaged_ = true;
            return std::nullopt;
        }
        switch (object->type) {
        case Type::simple:
            // 0x8 is false and 0x9 is true; the other simple objects are left out.
            if (object->info == 0x8 || object->info == 0x9) {
                return CFValue::boolean(object->info == 0x9);
            }
            return drop("it is a null value, which a domain cannot hold");
        case Type::integer:
            return integer(*object);
        case Type::real:
            return real(*object);
        case Type::date:
            return date(*object);
        case Type::data: {
            const auto* begin = reinterpret_cast<const std::uint8_t*>(object->bytes.data());
            return CFValue::data(CFData(begin, begin + object->bytes.size()));
        }
        case Type::asciiString:
        case Type::utf16String: {
            std::optional<std::string> text = string(*object);
            // `string` has already recorded the reason, so dropping here too would list the value
            // twice.
            if (!text) {
                return std::nullopt;
            }
            if (auto reason = whyStringCannotBeKept(*text)) {
                return drop(*reason);
            }
            return CFValue::string(std::move(*text));
        }
        case Type::uid:
            return drop("it is a keyed-archive identifier, which a domain cannot hold");
        case Type::array:
        // A set becomes an array in the order its members are stored.
        case Type::set:
            return array(number);
        case Type::dictionary:
            return dictionary(number);
        }
        return drop("its type is not one the format defines");
    }

    std::optional<CFValue> integer(const Object& object) {
        const std::string_view bytes = object.bytes;
        switch (bytes.size()) {
        case 1:
        case 2:
        case 4: // unsigned in these widths
            // One byte 0xFF is 255 here, whereas eight bytes of 0xFF are -1 in the next case.
            return CFValue::integer(
                static_cast<std::int64_t>(BinaryPropertyList::unsignedOf(bytes, bytes.size())));
        case 8:
            return CFValue::integer(static_cast<std::int64_t>(BinaryPropertyList::unsignedOf(bytes, 8)));
        case 16: {
            // Signed 128 bits: within 64 when the high half only extends the low half's sign.
            const std::uint64_t high = BinaryPropertyList::unsignedOf(bytes, 8);
            // The low half alone is the result when it fits: a high half of 0 with a low half of 5
            // gives 5, and all ones above -5 gives -5. A high half of 0 with the low half's top
            // bit set is 2^63 or more, reads as negative here and is dropped.
            const auto low = static_cast<std::int64_t>(BinaryPropertyList::unsignedOf(bytes.substr(8), 8));
            if ((high == 0 && low >= 0) || (high == std::numeric_limits<std::uint64_t>::max() && low < 0)) {
                return CFValue::integer(low);
            }
            return drop("the integer does not fit in 64 bits");
        }
        default:
            // An unexpected width refuses the whole file, not just this value.
            damaged_ = true;
            return std::nullopt;
        }
    }

    std::optional<CFValue> real(const Object& object) {
        if (object.bytes.size() == 4) {
            // The bits are reinterpreted, not converted: 0x3FC00000 becomes 1.5.
            return CFValue::floatingPoint(std::bit_cast<float>(
                static_cast<std::uint32_t>(BinaryPropertyList::unsignedOf(object.bytes, 4))));
        }
        if (object.bytes.size() == 8) {
            return CFValue::floatingPoint(
                std::bit_cast<double>(BinaryPropertyList::unsignedOf(object.bytes, 8)));
        }
        damaged_ = true;
        return std::nullopt;
    }

    std::optional<CFValue> date(const Object& object) {
        const double seconds = std::bit_cast<double>(BinaryPropertyList::unsignedOf(object.bytes, 8));
        if (auto reason = whyDateCannotBeKept(seconds)) {
            return drop(*reason);
        }
        return CFValue::date(Date::fromSecondsSinceReferenceDate(seconds));
    }

    // The UTF-8 text of a string object; nothing, recorded, when UTF-16 units do not pair up.
    std::optional<std::string> string(const Object& object) {
        if (object.type == Type::asciiString) {
            return std::string(object.bytes);
        }
        std::optional<std::string> text = utf8OfBigEndianUtf16(object.bytes);
        if (!text) {
            // The return value is not needed, as `text` is already empty.
            drop("it is not UTF-16 text");
        }
        return text;
    }

    std::optional<CFValue> array(std::uint64_t number) {
        std::vector<std::uint64_t> members;
        list_.members(number, members);
        CFArray elements;
        elements.reserve(members.size());
        for (std::size_t index = 0; index < members.size() && !damaged_; ++index) {
            // The index is the position in the file. When element 1 of 3 is dropped, the last one
            // moves to position 1 in the result but is still reported as index 2.
            path_.pushIndex(index);
            if (std::optional<CFValue> element = value(members[index])) {
                elements.push_back(std::move(*element));
            }
            path_.pop();
        }
        return CFValue::array(std::move(elements));
    }

    std::optional<CFValue> dictionary(std::uint64_t number) {
        std::vector<std::uint64_t> members;
        list_.members(number, members);
        // Keys come first, then the values in the same order: with 6 members, entry 1 pairs
        // `members[1]` with `members[4]`.
        const std::size_t count = members.size() / 2;
        std::vector<std::pair<std::string, CFValue>> entries;
        entries.reserve(count);
        for (std::size_t index = 0; index < count && !damaged_; ++index) {
            std::optional<std::string> key = this->key(members[index], index);
            if (!key) {
                // The value of a refused key is not visited, so nothing inside it is recorded
                // separately.
                continue;
            }
            path_.pushKey(*key);
            if (std::optional<CFValue> element = value(members[count + index])) {
                entries.emplace_back(std::move(*key), std::move(*element));
            }
            path_.pop();
        }
        return CFValue::dictionary(CFDictionary(std::move(entries)));
    }

    // The key of a dictionary's `index`th entry; nothing when the entry is left out, or the file damaged
    // (a NUL in a key is what crashes the library that wrote such files, never a preference).
    std::optional<std::string> key(std::uint64_t number, std::size_t index) {
        const std::optional<Object> object = list_.object(number);
        if (!object) {
            damaged_ = true;
            return std::nullopt;
        }
        // The entry goes by its index while its key is not yet known to be usable. The branches
        // below do not return early, so the pop at the end matches this push.
        path_.pushIndex(index);
        std::optional<std::string> text;
        if (object->type != Type::asciiString && object->type != Type::utf16String) {
            drop("the key is not a string");
        } else if ((text = string(*object))) {
            // Must come before the general string rule, which would only drop the entry where a
            // NUL has to fail the file.
            if (text->find('\0') != std::string::npos) {
                damaged_ = true;
                text.reset();
            } else if (auto reason = whyStringCannotBeKept(*text)) {
                drop("the key: " + std::string(*reason));
                text.reset();
            }
        }
        path_.pop();
        return text;
    }

    // Returning `nullopt` lets callers of either optional type write `return drop(...)`. The path
    // is turned into text at once, since it changes as the walk goes on.
    std::nullopt_t drop(std::string_view reason) {
        dropped_.push_back({path_.text(), std::string(reason)});
        return std::nullopt;
    }

    const BinaryPropertyList& list_;
    std::vector<DroppedPropertyListValue>& dropped_;
    PropertyListPath path_;
    // Once set it is not cleared; the loops test it before each member, so enclosing containers
    // stop as well.
    bool damaged_ = false;
};

} // namespace

std::optional<CFDictionary> decodeBinaryPropertyListDomain(std::string_view bytes,
                                                           std::vector<DroppedPropertyListValue>& dropped) {
    BinaryPropertyList list(bytes);
    if (!list.readTrailer()) {
        return std::nullopt;
    }
    // Kept apart so that a damaged file leaves `dropped` as it was.
    std::vector<DroppedPropertyListValue> found;
    std::optional<CFDictionary> domain = BinaryDecoder(list, found).domain();
    if (domain) {
        dropped.insert(dropped.end(), found.begin(), found.end());
    }
    return domain;
}

} // namespace wendlo
