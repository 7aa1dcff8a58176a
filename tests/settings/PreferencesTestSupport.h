/*
 * Converts between text and CFData and supplies the default records, as a struct with one edit
 * applied and as stored JSON, that the preferences tests compare against.
 */
#pragma once

#include "platform/CoreFoundationValue.h"
#include "switcher/SwitcherRecords.h"

#include <functional>
#include <string>
#include <string_view>

namespace wendlo::testing {

inline CFData bytesOf(std::string_view text) {
    return CFData(text.begin(), text.end());
}

inline std::string textOf(const CFData& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// The defaults with one edit applied, for tables of expected records.
inline SwitcherPreferences preferencesWith(const std::function<void(SwitcherPreferences&)>& edit) {
    SwitcherPreferences preferences;
    edit(preferences);
    return preferences;
}

// Compared as text, so key order and spacing count; a changed default or a new field must be
// changed here too.
inline constexpr std::string_view freshInstallationBytes =
    R"({"shortcutConfiguration":{"holdModifier":"option","triggerKeyCode":48},"reverseCyclingEnabled":true,)"
    R"("sameApplicationCyclingEnabled":true,"thumbnailsEnabled":true,"overlayLayoutStyle":"row",)"
    R"("cardSize":"medium","menuBarIconVisible":true})";

} // namespace wendlo::testing
