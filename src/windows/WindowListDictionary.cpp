#include "windows/WindowListDictionary.h"

#include "platform/WindowServer.h"

#include <array>
#include <cmath>
#include <string_view>

namespace wendlo {

namespace {

// Any number as an integer, a floating-point one truncated; nothing for a value no integer can hold,
// so that a hostile entry cannot make the conversion undefined.
std::optional<std::int64_t> integralNumber(const CFValue* value) {
    if (!value) {
        return std::nullopt;
    }
    if (auto integer = value->integerValue()) {
        return integer;
    }
    const auto number = value->numberValue();
    // Just under 2^63 (about 9.223e18), so every number that passes fits the cast: 9.3e18 gives
    // nothing, while -3.7 gives -3.
    constexpr double limit = 9.2e18;
    if (!number || !std::isfinite(*number) || *number <= -limit || *number >= limit) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(*number);
}

// The string of `value`, if it is one, shared into `target`.
void shareStringInto(const CFValue* value, std::optional<CFString>& target) {
    if (const CFString* text = value ? value->stringValue() : nullptr) {
        target.emplace(*text);
    }
}

// The fields without which a dictionary is no entry; nothing when one is missing or unreadable.
struct RequiredFields {
    WindowIdentifier number;
    std::int64_t owner;
    Rect bounds;
};

std::optional<WindowIdentifier> windowIdentifierIn(const CFValue* value) {
    const auto number = integralNumber(value);
    return number ? std::optional(static_cast<WindowIdentifier>(*number)) : std::nullopt;
}

// Takes the number already read, so a caller that knows it need not look it up again. The bounds
// pointer is tested before it is dereferenced, since a missing key arrives as null.
std::optional<RequiredFields> requiredFields(std::optional<WindowIdentifier> number,
                                             const CFValue* ownerValue, const CFValue* boundsValue) {
    const auto owner = integralNumber(ownerValue);
    const auto bounds = boundsValue ? rectangleFromDictionaryRepresentation(*boundsValue) : std::nullopt;
    if (!number || !owner || !bounds) {
        return std::nullopt;
    }
    return RequiredFields{*number, *owner, *bounds};
}

} // namespace

std::optional<WindowIdentifier> windowIdentifierFromDictionary(const CFValue& dictionary) {
    return windowIdentifierIn(dictionary.find(WindowListKey::number));
}

// The number comes from the caller and is not compared with the dictionary's own; only owner and
// bounds are read here.
bool hasRequiredWindowListFields(const CFValue& dictionary, WindowIdentifier number) {
    return requiredFields(number, dictionary.find(WindowListKey::ownerProcessIdentifier),
                          dictionary.find(WindowListKey::bounds))
        .has_value();
}

// Every key is looked for in one pass over the dictionary's entries.
bool readWindowListEntry(const CFValue& dictionary, CoreGraphicsWindowListEntry& entry) {
    const CFDictionary* entries = dictionary.dictionaryValue();
    if (!entries) {
        return false;
    }
    static constexpr std::array<std::string_view, 7> keys = {
        WindowListKey::number, WindowListKey::ownerProcessIdentifier,
        WindowListKey::bounds, WindowListKey::ownerName,
        WindowListKey::name,   WindowListKey::layer,
        WindowListKey::alpha,
    };
    const auto [number, owner, bounds, ownerName, name, layer, alpha] = entries->findEach(keys);
    const auto required = requiredFields(windowIdentifierIn(number), owner, bounds);
    if (!required) {
        return false;
    }
    entry.windowIdentifier = required->number;
    entry.owningProcessIdentifier = static_cast<ProcessIdentifier>(required->owner);
    entry.bounds = required->bounds;
    shareStringInto(ownerName, entry.owningApplicationName);
    shareStringInto(name, entry.windowTitle);
    entry.windowLayer = integralNumber(layer).value_or(0);
    entry.alphaValue = (alpha ? alpha->numberValue() : std::nullopt).value_or(1.0);
    return true;
}

} // namespace wendlo
