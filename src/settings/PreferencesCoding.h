#pragma once

#include "platform/CoreFoundationValue.h"
#include "platform/Expected.h"
#include "switcher/SwitcherRecords.h"

#include <functional>
#include <optional>
#include <string>

namespace wendlo {

// The stored form of the preferences record: the UTF-8 bytes of one compact JSON object, e.g.
// {"shortcutConfiguration":{"holdModifier":"option","triggerKeyCode":48},"reverseCyclingEnabled":true,
// "sameApplicationCyclingEnabled":true,"thumbnailsEnabled":true,"overlayLayoutStyle":"row",
// "cardSize":"medium","menuBarIconVisible":true}

// What encoding gives: the bytes, or the failure's description.
using PreferencesEncoder = std::function<Expected<CFData>(const SwitcherPreferences&)>;

// Every key, in the order shown above, with no whitespace.
Expected<CFData> encodePreferences(const SwitcherPreferences& preferences);

// The record in `bytes`. Keys may come in any order; unknown keys are ignored; a key that is absent or
// null takes its default, inside "shortcutConfiguration" too. Nothing at all when the bytes are not
// JSON, the top level or "shortcutConfiguration" is not an object, a key holds the wrong JSON type, an
// enumeration string names no case, or "triggerKeyCode" is not an integer from 0 to 65535 (a number
// such as 48.0 is the integer 48): one bad field spoils the whole record.
std::optional<SwitcherPreferences> decodePreferences(const CFData& bytes);

} // namespace wendlo
