/*
 * Converts the preferences record to compact JSON bytes and back. Encoding builds an ordered
 * object, so the bytes are the same for equal records. Decoding starts from a default record and
 * lets one small reader per field overwrite it, joined by && so that the first bad field stops the
 * work. Readers report only true or false; the half-filled record is dropped on failure and never
 * reaches the caller.
 */
#include "settings/PreferencesCoding.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

namespace wendlo {

namespace {

using Json = nlohmann::json;

namespace Key {
// These names serve both directions. Renaming one makes records stored earlier lose that field:
// the old key is ignored as unknown, and the new one, being absent, gives the default.
constexpr const char* shortcutConfiguration = "shortcutConfiguration";
constexpr const char* holdModifier = "holdModifier";
constexpr const char* triggerKeyCode = "triggerKeyCode";
constexpr const char* reverseCyclingEnabled = "reverseCyclingEnabled";
constexpr const char* sameApplicationCyclingEnabled = "sameApplicationCyclingEnabled";
constexpr const char* thumbnailsEnabled = "thumbnailsEnabled";
constexpr const char* overlayLayoutStyle = "overlayLayoutStyle";
constexpr const char* cardSize = "cardSize";
constexpr const char* menuBarIconVisible = "menuBarIconVisible";
} // namespace Key

// Each reader leaves `field` at its default when the key is absent or null, and answers false when the
// value cannot be decoded.
const Json* presentValue(const Json& object, const char* key) {
    // The pointer leads into `object` and is valid only while that object lives unchanged. Null
    // stands for both an absent key and a JSON null, which the readers treat alike.
    auto entry = object.find(key);
    return entry == object.end() || entry->is_null() ? nullptr : &*entry;
}

bool readBoolean(const Json& object, const char* key, bool& field) {
    const Json* value = presentValue(object, key);
    if (!value) {
        return true;
    }
    if (!value->is_boolean()) {
        return false;
    }
    field = value->get<bool>();
    return true;
}

// The converter decides which strings name a case. `field` is assigned only after it succeeds, so
// a failed read leaves the default in place.
template <class Enumeration>
bool readEnumeration(const Json& object, const char* key, Enumeration& field,
                     std::optional<Enumeration> (*fromStoredValue)(std::string_view)) {
    const Json* value = presentValue(object, key);
    if (!value) {
        return true;
    }
    if (!value->is_string()) {
        return false;
    }
    const std::optional<Enumeration> decoded = fromStoredValue(value->get_ref<const std::string&>());
    if (!decoded) {
        return false;
    }
    field = *decoded;
    return true;
}

// The parser stores a number as unsigned, signed or floating, depending on how it was written, so
// each kind needs its own range check. The check has to precede the cast: 65584 would otherwise
// wrap round to 48 and pass for another key.
std::optional<std::uint16_t> keyCodeOfNumber(const Json& value) {
    constexpr auto largest = std::numeric_limits<std::uint16_t>::max();
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        return number <= largest ? std::optional(static_cast<std::uint16_t>(number)) : std::nullopt;
    }
    // This test is also true of unsigned numbers, which is why they are handled first. From parsed
    // text mainly negative numbers arrive here, and -1 is turned down by the lower bound.
    if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        return number >= 0 && number <= largest ? std::optional(static_cast<std::uint16_t>(number))
                                                : std::nullopt;
    }
    if (value.is_number_float()) {
        const auto number = value.get<double>();
        // 48.0 equals its floor and is accepted as 48; 48.5 has the floor 48 and is refused.
        const bool integral = std::isfinite(number) && number == std::floor(number);
        return integral && number >= 0 && number <= largest
                   ? std::optional(static_cast<std::uint16_t>(number))
                   : std::nullopt;
    }
    return std::nullopt;
}

bool readKeyCode(const Json& object, const char* key, std::uint16_t& field) {
    const Json* value = presentValue(object, key);
    if (!value) {
        return true;
    }
    const std::optional<std::uint16_t> keyCode = keyCodeOfNumber(*value);
    if (!keyCode) {
        return false;
    }
    field = *keyCode;
    return true;
}

bool readShortcutConfiguration(const Json& object, SwitcherShortcutConfiguration& field) {
    const Json* value = presentValue(object, Key::shortcutConfiguration);
    if (!value) {
        return true;
    }
    // The hold modifier may already be written when the key code turns out bad. That does no harm,
    // because decodeObject then discards the whole record.
    return value->is_object() &&
           readEnumeration(*value, Key::holdModifier, field.holdModifier, holdModifierFromStoredValue) &&
           readKeyCode(*value, Key::triggerKeyCode, field.triggerKeyCode);
}

std::optional<SwitcherPreferences> decodeObject(const Json& object) {
    SwitcherPreferences preferences;
    // The object test must stay first: the readers look up keys and rely on it.
    const bool decoded =
        object.is_object() && readShortcutConfiguration(object, preferences.shortcutConfiguration) &&
        readBoolean(object, Key::reverseCyclingEnabled, preferences.reverseCyclingEnabled) &&
        readBoolean(object, Key::sameApplicationCyclingEnabled, preferences.sameApplicationCyclingEnabled) &&
        readBoolean(object, Key::thumbnailsEnabled, preferences.thumbnailsEnabled) &&
        readEnumeration(object, Key::overlayLayoutStyle, preferences.overlayLayoutStyle,
                        overlayLayoutStyleFromStoredValue) &&
        readEnumeration(object, Key::cardSize, preferences.cardSize, cardSizeFromStoredValue) &&
        readBoolean(object, Key::menuBarIconVisible, preferences.menuBarIconVisible);
    return decoded ? std::optional(preferences) : std::nullopt;
}

} // namespace

Expected<CFData> encodePreferences(const SwitcherPreferences& preferences) {
    try {
        // The ordered variant keeps keys as inserted, where the plain one would sort them, so the
        // order of these assignments is the order in the stored bytes.
        nlohmann::ordered_json shortcut;
        shortcut[Key::holdModifier] = storedValue(preferences.shortcutConfiguration.holdModifier);
        shortcut[Key::triggerKeyCode] = preferences.shortcutConfiguration.triggerKeyCode;
        nlohmann::ordered_json object;
        object[Key::shortcutConfiguration] = std::move(shortcut);
        object[Key::reverseCyclingEnabled] = preferences.reverseCyclingEnabled;
        object[Key::sameApplicationCyclingEnabled] = preferences.sameApplicationCyclingEnabled;
        object[Key::thumbnailsEnabled] = preferences.thumbnailsEnabled;
        object[Key::overlayLayoutStyle] = storedValue(preferences.overlayLayoutStyle);
        object[Key::cardSize] = storedValue(preferences.cardSize);
        object[Key::menuBarIconVisible] = preferences.menuBarIconVisible;
        // Without an indent argument the text has no line breaks or spaces between tokens.
        const std::string text = object.dump();
        return CFData(text.begin(), text.end());
    } catch (const nlohmann::json::exception& error) {
        return Failure(error.what());
    }
}

std::optional<SwitcherPreferences> decodePreferences(const CFData& bytes) {
    try {
        // With exceptions off, malformed or empty input gives a discarded value instead of
        // throwing.
        const Json document = Json::parse(bytes.begin(), bytes.end(), nullptr, /*allow_exceptions=*/false);
        return document.is_discarded() ? std::nullopt : decodeObject(document);
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

} // namespace wendlo
