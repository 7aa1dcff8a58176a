#include "platform/CoreFoundationValue.h"

#include <array>
#include <cmath>
#include <functional>

namespace wendlo {

namespace {

// The result depends on the order of the arguments, so the kind goes in as the seed and the
// content as the value.
std::size_t combine(std::size_t seed, std::size_t value) {
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

// Integral numbers hash as integers whatever their kind, so that 1 and 1.0 hash alike.
std::size_t hashNumber(double value) {
    // The bound lies just under the largest 64-bit integer (about 9.22e18), so the cast cannot
    // overflow. For example 3.0 hashes as the integer 3, while 2.5, infinities and NaN hash as
    // doubles.
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 9.2e18) {
        return std::hash<std::int64_t>{}(static_cast<std::int64_t>(value));
    }
    return std::hash<double>{}(value);
}

// Compares as integers because converting the integer to double may round it. 9007199254740993
// would become 9007199254740992.0 and wrongly equal that double; here the double becomes
// 9007199254740992 and the two differ.
bool integerEqualsFloatingPoint(std::int64_t integer, double floating) {
    if (!std::isfinite(floating) || floating != std::floor(floating) || std::fabs(floating) >= 9.2e18) {
        return false;
    }
    return static_cast<std::int64_t>(floating) == integer;
}

// Shared values compare by what they hold, the same object without a look.
template <class Value>
bool sameContents(const Retained<Value>& left, const Retained<Value>& right) {
    return left.isSameObject(right) || *left == *right;
}
template <class Value>
bool sameContents(const Value& left, const Value& right) {
    return left == right;
}

} // namespace

CFTypeIdentifier CFValue::typeIdentifier() const {
    // The case numbers are the positions of the alternatives in `Storage`, so reordering or
    // inserting one there means renumbering here. Positions 2 and 3, integer and double, share one
    // type.
    switch (storage_.index()) {
    case 0:
        return CFTypeIdentifier::null;
    case 1:
        return CFTypeIdentifier::boolean;
    case 2:
    case 3:
        return CFTypeIdentifier::number;
    case 4:
        return CFTypeIdentifier::string;
    case 5:
        return CFTypeIdentifier::data;
    case 6:
        return CFTypeIdentifier::date;
    case 7:
        return CFTypeIdentifier::array;
    case 8:
        return CFTypeIdentifier::dictionary;
    case 9:
        return CFTypeIdentifier::accessibilityElement;
    default:
        return CFTypeIdentifier::accessibilityValue;
    }
}

// The pointer leads into the shared dictionary, so it must not outlive the last value that holds
// that dictionary.
const CFValue* CFValue::find(std::string_view key) const {
    const CFDictionary* dictionary = dictionaryValue();
    if (!dictionary) {
        return nullptr;
    }
    auto entry = dictionary->find(key);
    return entry == dictionary->end() ? nullptr : &entry->second;
}

bool operator==(const CFValue& left, const CFValue& right) {
    if (left.typeIdentifier() == CFTypeIdentifier::number &&
        right.typeIdentifier() == CFTypeIdentifier::number) {
        auto leftInteger = left.integerValue();
        auto rightInteger = right.integerValue();
        if (leftInteger && rightInteger) {
            return *leftInteger == *rightInteger;
        }
        if (leftInteger) {
            return integerEqualsFloatingPoint(*leftInteger, *right.numberValue());
        }
        if (rightInteger) {
            return integerEqualsFloatingPoint(*rightInteger, *left.numberValue());
        }
        return *left.numberValue() == *right.numberValue();
    }
    if (left.storage_.index() != right.storage_.index()) {
        return false;
    }
    return std::visit(
        [&right](const auto& value) {
            return sameContents(value, *std::get_if<std::decay_t<decltype(value)>>(&right.storage_));
        },
        left.storage_);
}

std::size_t CFValue::hash() const {
    const auto kind = static_cast<std::size_t>(typeIdentifier());
    if (auto number = numberValue()) {
        return combine(kind, hashNumber(*number));
    }
    if (auto boolean = booleanValue()) {
        return combine(kind, *boolean ? 1 : 0);
    }
    if (auto text = stringValue()) {
        return combine(kind, std::hash<std::string_view>{}(*text));
    }
    if (auto data = dataValue()) {
        return combine(kind, std::hash<std::string_view>{}(std::string_view(
                                 reinterpret_cast<const char*>(data->data()), data->size())));
    }
    if (auto date = dateValue()) {
        return combine(kind, std::hash<double>{}(date->secondsSinceReferenceDate()));
    }
    // Containers hash by their count, as CFHash does, so that hashing stays cheap for large values.
    if (auto array = arrayValue()) {
        return combine(kind, array->size());
    }
    if (auto dictionary = dictionaryValue()) {
        return combine(kind, dictionary->size());
    }
    if (auto element = elementValue()) {
        return combine(kind, element->hash());
    }
    if (auto value = accessibilityValueValue()) {
        return combine(kind, static_cast<std::size_t>(value->type()));
    }
    return kind;
}

CFValue rectangleDictionaryRepresentation(const Rect& rect) {
    // One set of key strings for every rectangle, shared as the window list's keys are.
    static const CFString x = "X", y = "Y", width = "Width", height = "Height";
    return CFValue::dictionary({
        {x, CFValue::floatingPoint(rect.origin.x)},
        {y, CFValue::floatingPoint(rect.origin.y)},
        {width, CFValue::floatingPoint(rect.size.width)},
        {height, CFValue::floatingPoint(rect.size.height)},
    });
}

std::optional<Rect> rectangleFromDictionaryRepresentation(const CFValue& value) {
    const CFDictionary* dictionary = value.dictionaryValue();
    if (!dictionary) {
        return std::nullopt;
    }
    static constexpr std::array<std::string_view, 4> keys = {"X", "Y", "Width", "Height"};
    // The answers come in the order of `keys`, which is also the order in which the components go
    // to `Rect::make`.
    const auto found = dictionary->findEach(keys);
    double components[4];
    for (std::size_t index = 0; index < keys.size(); ++index) {
        // Integers are accepted too, so a Width of 800 reads as 800.0. A missing key, a string or
        // a boolean makes the whole conversion fail.
        auto number = found[index] ? found[index]->numberValue() : std::nullopt;
        if (!number) {
            return std::nullopt;
        }
        components[index] = *number;
    }
    return Rect::make(components[0], components[1], components[2], components[3]);
}

} // namespace wendlo
