/*
 * Converts between a domain and property list bytes. Decoding checks the size and bounds first,
 * then goes by the leading bytes: a binary list is read by the project's own decoder, anything
 * else is parsed by libplist and its tree walked here. Encoding checks the whole value, builds a
 * libplist tree and writes it in binary form. The two directions treat unsuitable values
 * differently: decoding leaves them out and records them, encoding refuses the entire domain.
 */
#include "platform/posix/PropertyListCoding.h"

#include "platform/posix/BinaryPropertyList.h"
#include "platform/posix/PropertyListBinaryDecoding.h"
#include "platform/posix/PropertyListNesting.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <plist/plist.h>
#include <string>
#include <utility>
#include <vector>

namespace wendlo {

namespace {

// Deep enough for any value the program stores, shallow enough that hostile nesting cannot exhaust
// the stack of the recursive conversions.
constexpr int maximumDepth = 64;
// Far more values than any domain holds; what a hostile file of shared references could expand to is not.
constexpr std::uint64_t maximumNodes = 1'000'000;

// Meant for the root of a tree only: freeing a node frees its children, so a child held this way
// would be freed twice.
struct PlistDeleter {
    void operator()(void* node) const { plist_free(node); }
};
using PlistNode = std::unique_ptr<void, PlistDeleter>;

bool isRepresentableDate(Date date) {
    return !whyDateCannotBeKept(date.secondsSinceReferenceDate());
}

bool isPropertyListValue(const CFValue& value, int depth) {
    // The root is at depth 0, so a value at depth 64 passes and one at 65 fails, be it a container
    // or a plain boolean.
    if (depth > maximumDepth) {
        return false;
    }
    switch (value.typeIdentifier()) {
    case CFTypeIdentifier::boolean:
    case CFTypeIdentifier::number:
    case CFTypeIdentifier::data:
        return true;
    case CFTypeIdentifier::string:
        // The rule returns the reason for a refusal, so an empty result means the string can be
        // kept.
        return !whyStringCannotBeKept(*value.stringValue());
    case CFTypeIdentifier::date:
        return isRepresentableDate(*value.dateValue());
    case CFTypeIdentifier::array:
        for (const CFValue& element : *value.arrayValue()) {
            if (!isPropertyListValue(element, depth + 1)) {
                return false;
            }
        }
        return true;
    case CFTypeIdentifier::dictionary:
        for (const auto& [key, element] : *value.dictionaryValue()) {
            if (whyStringCannotBeKept(key) || !isPropertyListValue(element, depth + 1)) {
                return false;
            }
        }
        return true;
    default:
        return false;
    }
}

// Only for values that passed isPropertyListValue.
plist_t makeNode(const CFValue& value) {
    switch (value.typeIdentifier()) {
    case CFTypeIdentifier::boolean:
        return plist_new_bool(*value.booleanValue() ? 1 : 0);
    case CFTypeIdentifier::number:
        // Asked first, so that a number is written as a real only when it gives no integer.
        if (auto integer = value.integerValue()) {
            // The format's integers are 64 bits wide; the library names them unsigned but keeps the bits.
            return plist_new_uint(static_cast<std::uint64_t>(*integer));
        }
        return plist_new_real(*value.numberValue());
    case CFTypeIdentifier::string:
        // `c_str()` is read up to the first NUL, so text holding one would be cut here; the check
        // beforehand refuses it.
        return plist_new_string(value.stringValue()->c_str());
    case CFTypeIdentifier::data: {
        const CFData& data = *value.dataValue();
        return plist_new_data(reinterpret_cast<const char*>(data.data()), data.size());
    }
    case CFTypeIdentifier::date: {
        const double seconds = value.dateValue()->secondsSinceReferenceDate();
        // Rounding down keeps the fraction from being negative: -1.25 becomes -2 seconds and
        // 750000 microseconds.
        const double whole = std::floor(seconds);
        const auto microseconds = static_cast<std::int32_t>(std::lround((seconds - whole) * 1e6));
        // A fraction such as 0.9999997 rounds to 1000000 microseconds, which is not a valid part
        // of a second, hence the cap.
        return plist_new_date(static_cast<std::int32_t>(whole), std::min(microseconds, 999999));
    }
    case CFTypeIdentifier::array: {
        plist_t array = plist_new_array();
        for (const CFValue& element : *value.arrayValue()) {
            // The array takes ownership of the new node, so only the root needs an owner.
            plist_array_append_item(array, makeNode(element));
        }
        return array;
    }
    // Only dictionaries get here, since the check beforehand has refused the types not listed
    // above.
    default: {
        plist_t dictionary = plist_new_dict();
        for (const auto& [key, element] : *value.dictionaryValue()) {
            plist_dict_set_item(dictionary, key.c_str(), makeNode(element));
        }
        return dictionary;
    }
    }
}

// Reads the library's tree of an XML list, leaving out, with the reason, what a domain cannot hold.
class XmlNodeReader {
public:
    explicit XmlNodeReader(std::vector<DroppedPropertyListValue>& dropped) : dropped_(dropped) {}

    std::optional<CFValue> value(plist_t node, int depth) {
        if (!node || depth > maximumDepth) {
            return std::nullopt;
        }
        switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            std::uint8_t flag = 0;
            plist_get_bool_val(node, &flag);
            return CFValue::boolean(flag != 0);
        }
        case PLIST_UINT: {
            std::uint64_t bits = 0;
            plist_get_uint_val(node, &bits);
            // Undoes the cast in `makeNode`: 64 set bits come back as -1.
            return CFValue::integer(static_cast<std::int64_t>(bits));
        }
        case PLIST_REAL: {
            double number = 0;
            plist_get_real_val(node, &number);
            return CFValue::floatingPoint(number);
        }
        case PLIST_STRING: {
            std::uint64_t length = 0;
            const char* text = plist_get_string_ptr(node, &length);
            const std::string_view string = text ? std::string_view(text, length) : std::string_view();
            if (auto reason = whyStringCannotBeKept(string)) {
                return drop(*reason);
            }
            return CFValue::string(std::string(string));
        }
        case PLIST_DATA: {
            std::uint64_t length = 0;
            const char* bytes = plist_get_data_ptr(node, &length);
            const auto* begin = reinterpret_cast<const std::uint8_t*>(bytes);
            // A null pointer gives empty data, and no range is formed from it.
            return CFValue::data(bytes ? CFData(begin, begin + length) : CFData());
        }
        case PLIST_DATE: {
            std::int32_t seconds = 0;
            std::int32_t microseconds = 0;
            plist_get_date_val(node, &seconds, &microseconds);
            // The library reads every date outside its 32 bits of seconds as the first one it holds.
            if (seconds == std::numeric_limits<std::int32_t>::min() || microseconds < 0 ||
                microseconds > 999999) {
                // The original date is lost by now, so the reason is borrowed from the rule by
                // asking it about a date below any range. The dereference relies on the rule
                // refusing minus infinity.
                return drop(*whyDateCannotBeKept(-std::numeric_limits<double>::infinity()));
            }
            // The counterpart of the split in `makeNode`: -2 seconds and 750000 microseconds give
            // -1.25.
            return CFValue::date(Date::fromSecondsSinceReferenceDate(seconds + microseconds / 1e6));
        }
        case PLIST_ARRAY:
            return array(node, depth);
        case PLIST_DICT:
            return dictionary(node, depth);
        case PLIST_UID:
            return drop("it is a keyed-archive identifier, which a domain cannot hold");
        default:
            return drop("its type is not one a domain holds");
        }
    }

private:
    std::optional<CFValue> array(plist_t node, int depth) {
        CFArray elements;
        const std::uint32_t count = plist_array_get_size(node);
        for (std::uint32_t index = 0; index < count; ++index) {
            path_.pushIndex(index);
            // The item still belongs to the tree, so it is not freed here.
            if (auto element = value(plist_array_get_item(node, index), depth + 1)) {
                elements.push_back(std::move(*element));
            }
            path_.pop();
        }
        return CFValue::array(std::move(elements));
    }

    std::optional<CFValue> dictionary(plist_t node, int depth) {
        // Gathered first and sorted once: a file's keys may come in any order, and a hostile file may
        // hold many of them.
        std::vector<std::pair<std::string, CFValue>> entries;
        plist_dict_iter iterator = nullptr;
        plist_dict_new_iter(node, &iterator);
        // Skipped entries count too, so an index in a record is the entry's position in the file.
        for (std::size_t index = 0; iterator; ++index) {
            char* key = nullptr;
            plist_t element = nullptr;
            plist_dict_next_item(node, iterator, &key, &element);
            // A null key marks the end of the dictionary.
            if (!key) {
                break;
            }
            std::string name(key);
            // The library allocates each key for the caller; it is freed as soon as it is copied,
            // before any `continue` could leak it.
            std::free(key);
            if (auto reason = whyStringCannotBeKept(name)) {
                path_.pushIndex(index);
                drop("the key: " + std::string(*reason));
                path_.pop();
                // The value goes with its key and is not visited, so only the key is recorded.
                continue;
            }
            path_.pushKey(name);
            if (auto converted = value(element, depth + 1)) {
                entries.emplace_back(std::move(name), std::move(*converted));
            }
            path_.pop();
        }
        std::free(iterator);
        return CFValue::dictionary(CFDictionary(std::move(entries)));
    }

    std::nullopt_t drop(std::string_view reason) {
        dropped_.push_back({path_.text(), std::string(reason)});
        return std::nullopt;
    }

    std::vector<DroppedPropertyListValue>& dropped_;
    PropertyListPath path_;
};

} // namespace

bool isPropertyListValue(const CFValue& value) {
    return isPropertyListValue(value, 0);
}

std::optional<CFDictionary> decodePropertyListDomain(std::string_view bytes,
                                                     std::vector<DroppedPropertyListValue>* dropped) {
    // The library takes a 32-bit length, and the cast below would turn 2^32 + 10 bytes into 10.
    // The bounds are checked before either reader runs, as both recurse into nested values.
    if (bytes.empty() || bytes.size() > std::numeric_limits<std::uint32_t>::max() ||
        !isPropertyListWithinBounds(bytes, {maximumDepth, maximumNodes})) {
        return std::nullopt;
    }
    std::vector<DroppedPropertyListValue> found;
    std::optional<CFDictionary> domain;
    if (bytes.starts_with(BinaryPropertyList::magic)) {
        // Read by our own decoder: the library's binary reader asserts on a key holding U+0000, cuts
        // strings at a NUL, keeps 32 bits of a date's seconds and none of a 128-bit integer.
        domain = decodeBinaryPropertyListDomain(bytes, found);
    } else {
        plist_t root = nullptr;
        plist_from_memory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &root);
        // Takes ownership before the type check, so a root that is not a dictionary is freed on
        // the early return.
        const PlistNode owner(root);
        if (!root || plist_get_node_type(root) != PLIST_DICT) {
            return std::nullopt;
        }
        // Both dereferences hold because the root is a dictionary at depth 0, for which the reader
        // returns a dictionary value even if every entry was dropped.
        domain = *XmlNodeReader(found).value(root, 0)->dictionaryValue();
    }
    // `dropped` may be null when the caller does not want the records.
    if (domain && dropped) {
        dropped->insert(dropped->end(), found.begin(), found.end());
    }
    return domain;
}

Expected<std::string> encodePropertyListDomain(const CFDictionary& domain) {
    const Failure notEncoded("the domain could not be encoded");
    const CFValue root = CFValue::dictionary(domain);
    // Has to come before `makeNode`, which has no way to report a value it cannot represent.
    if (!isPropertyListValue(root)) {
        return notEncoded;
    }
    const PlistNode node(makeNode(root));
    char* bytes = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(node.get(), &bytes, &length);
    if (!bytes) {
        return notEncoded;
    }
    // Copied by length, as the binary form may hold zero bytes. The buffer is the library's and
    // goes back through its own function.
    std::string encoded(bytes, length);
    plist_to_bin_free(bytes);
    return encoded;
}

} // namespace wendlo
