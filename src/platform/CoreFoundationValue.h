#pragma once

#include "platform/AccessibilityElement.h"
#include "platform/CoreFoundationString.h"
#include "platform/Date.h"
#include "platform/FlatStringMap.h"
#include "platform/Geometry.h"
#include "platform/Retained.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace wendlo {

// The type identifier of each kind of value (CFGetTypeID). Integer and floating-point numbers share
// the number type, as they share CFNumber.
enum class CFTypeIdentifier : std::uint32_t {
    null = 1,
    boolean,
    number,
    string,
    data,
    date,
    array,
    dictionary,
    accessibilityElement,
    accessibilityValue,
};

class CFValue;
using CFArray = std::vector<CFValue>;
using CFDictionary = FlatStringMap<CFValue>;
using CFData = std::vector<std::uint8_t>;

// One dynamically typed, immutable Core Foundation value: what the platform hands back where the
// program cannot know the type in advance (a window-list entry, an attribute value, user-info).
// Copies are cheap: strings, data, arrays, dictionaries and Accessibility values are shared, never
// copied, and a value is two words, so that a dictionary's entries lie close together. Equality and
// hashing follow CFEqual and CFHash: numbers compare by value across integer and floating-point kinds,
// booleans are not numbers, and Accessibility elements compare by the element they name.
class CFValue {
public:
    CFValue() = default; // kCFNull
    static CFValue null() { return CFValue(); }
    static CFValue boolean(bool value) { return CFValue(Storage(value)); }
    static CFValue integer(std::int64_t value) { return CFValue(Storage(value)); }
    static CFValue floatingPoint(double value) { return CFValue(Storage(value)); }
    static CFValue string(CFString value) { return CFValue(Storage(std::move(value))); }
    static CFValue data(CFData value) {
        return CFValue(Storage(Retained<CFData>(std::in_place, std::move(value))));
    }
    static CFValue date(Date value) { return CFValue(Storage(value)); }
    static CFValue array(CFArray value) {
        return CFValue(Storage(Retained<CFArray>(std::in_place, std::move(value))));
    }
    static CFValue dictionary(CFDictionary value) {
        return CFValue(Storage(Retained<CFDictionary>(std::in_place, std::move(value))));
    }
    static CFValue element(AXUIElement value) { return CFValue(Storage(std::move(value))); }
    static CFValue accessibilityValue(AXValue value) {
        return CFValue(Storage(Retained<AXValue>(std::in_place, value)));
    }

    CFTypeIdentifier typeIdentifier() const;
    bool isNull() const { return std::holds_alternative<std::monostate>(storage_); }

    // Typed views; each answers nothing (null) when the value is of another kind.
    const bool* booleanValue() const { return std::get_if<bool>(&storage_); }
    // Any number, integer or floating-point, as a double. Defined here, as the other views are, so
    // that reading the many numbers of a window list calls nothing.
    std::optional<double> numberValue() const {
        if (auto integer = std::get_if<std::int64_t>(&storage_)) {
            return static_cast<double>(*integer);
        }
        if (auto floating = std::get_if<double>(&storage_)) {
            return *floating;
        }
        return std::nullopt;
    }
    // A number that is an integer kind; a floating-point number is not converted.
    std::optional<std::int64_t> integerValue() const {
        if (auto integer = std::get_if<std::int64_t>(&storage_)) {
            return *integer;
        }
        return std::nullopt;
    }
    bool isFloatingPointNumber() const { return std::holds_alternative<double>(storage_); }
    const CFString* stringValue() const { return std::get_if<CFString>(&storage_); }
    const CFData* dataValue() const { return pointee<CFData>(); }
    const Date* dateValue() const { return std::get_if<Date>(&storage_); }
    const CFArray* arrayValue() const { return pointee<CFArray>(); }
    const CFDictionary* dictionaryValue() const { return pointee<CFDictionary>(); }
    const AXUIElement* elementValue() const { return std::get_if<AXUIElement>(&storage_); }
    const AXValue* accessibilityValueValue() const { return pointee<AXValue>(); }

    // The value under `key` when this is a dictionary that has it; nothing otherwise.
    const CFValue* find(std::string_view key) const;

    friend bool operator==(const CFValue& left, const CFValue& right);
    std::size_t hash() const;

private:
    using Storage = std::variant<std::monostate, bool, std::int64_t, double, CFString, Retained<CFData>, Date,
                                 Retained<CFArray>, Retained<CFDictionary>, AXUIElement, Retained<AXValue>>;
    explicit CFValue(Storage storage) : storage_(std::move(storage)) {}
    template <class Shared>
    const Shared* pointee() const {
        auto shared = std::get_if<Retained<Shared>>(&storage_);
        return shared ? shared->get() : nullptr;
    }
    Storage storage_;
};

static_assert(sizeof(CFValue) == 16, "a value is one word of payload and its kind");

// The dictionary form of a rectangle: numbers under "X", "Y", "Width" and "Height".
CFValue rectangleDictionaryRepresentation(const Rect& rect);

// CGRectMakeWithDictionaryRepresentation: a rectangle only from a dictionary holding a number under
// each of the four keys; anything else gives nothing.
std::optional<Rect> rectangleFromDictionaryRepresentation(const CFValue& value);

} // namespace wendlo

template <>
struct std::hash<wendlo::CFValue> {
    std::size_t operator()(const wendlo::CFValue& value) const { return value.hash(); }
};
