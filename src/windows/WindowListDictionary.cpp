#include "windows/WindowListDictionary.h"

#include "platform/WindowServer.h"

#include <cmath>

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
    constexpr double limit = 9.2e18;
    if (!number || !std::isfinite(*number) || *number <= -limit || *number >= limit) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(*number);
}

std::optional<std::string> stringUnder(const CFValue& dictionary, std::string_view key) {
    const CFValue* value = dictionary.find(key);
    const std::string* text = value ? value->stringValue() : nullptr;
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

// The fields without which a dictionary is no entry; nothing when one is missing or unreadable.
struct RequiredFields {
    WindowIdentifier number;
    std::int64_t owner;
    Rect bounds;
};

std::optional<RequiredFields> requiredFields(const CFValue& dictionary,
                                             std::optional<WindowIdentifier> number) {
    const auto owner = integralNumber(dictionary.find(WindowListKey::ownerProcessIdentifier));
    const CFValue* boundsValue = dictionary.find(WindowListKey::bounds);
    const auto bounds = boundsValue ? rectangleFromDictionaryRepresentation(*boundsValue) : std::nullopt;
    if (!number || !owner || !bounds) {
        return std::nullopt;
    }
    return RequiredFields{*number, *owner, *bounds};
}

} // namespace

std::optional<WindowIdentifier> windowIdentifierFromDictionary(const CFValue& dictionary) {
    const auto number = integralNumber(dictionary.find(WindowListKey::number));
    return number ? std::optional(static_cast<WindowIdentifier>(*number)) : std::nullopt;
}

bool hasRequiredWindowListFields(const CFValue& dictionary, WindowIdentifier number) {
    return requiredFields(dictionary, number).has_value();
}

std::optional<CoreGraphicsWindowListEntry> windowListEntryFromDictionary(const CFValue& dictionary,
                                                                         bool isPresentInOnScreenList) {
    const auto required = requiredFields(dictionary, windowIdentifierFromDictionary(dictionary));
    if (!required) {
        return std::nullopt;
    }
    CoreGraphicsWindowListEntry entry;
    entry.windowIdentifier = required->number;
    entry.owningProcessIdentifier = static_cast<ProcessIdentifier>(required->owner);
    entry.bounds = required->bounds;
    entry.owningApplicationName = stringUnder(dictionary, WindowListKey::ownerName);
    entry.windowTitle = stringUnder(dictionary, WindowListKey::name);
    entry.windowLayer = integralNumber(dictionary.find(WindowListKey::layer)).value_or(0);
    const CFValue* alpha = dictionary.find(WindowListKey::alpha);
    entry.alphaValue = (alpha ? alpha->numberValue() : std::nullopt).value_or(1.0);
    entry.isPresentInOnScreenList = isPresentInOnScreenList;
    return entry;
}

} // namespace wendlo
