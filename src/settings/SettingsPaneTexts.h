#pragma once

#include "platform/CoreFoundationValue.h"
#include "platform/DesktopWording.h"
#include "switcher/SwitcherRecords.h"

#include <optional>
#include <string>
#include <string_view>

namespace wendlo {

// "⌥" for Option, "⌃" for Control (on X11 "Alt", "Ctrl"): the glyph the key caps of the hold modifier
// show.
std::string_view holdModifierGlyph(const DesktopWording& wording, SwitcherHoldModifier modifier);
// "⌥ Option", "⌃ Control": the segments of the hold-modifier picker.
std::string_view holdModifierPickerLabel(const DesktopWording& wording, SwitcherHoldModifier modifier);
// "Row"/"Grid" and "Small"/"Medium"/"Large": the segments of the layout pickers.
std::string_view segmentTitle(SwitcherOverlayLayoutStyle style);
std::string_view segmentTitle(SwitcherCardSize size);

// What the About pane knows of the application bundle: the info-dictionary values as stored (of any
// type, or absent) and the bundle identifier.
struct ApplicationIdentity {
    std::optional<CFValue> shortVersionString; // "CFBundleShortVersionString"
    std::optional<CFValue> bundleVersion;      // "CFBundleVersion"
    std::optional<std::string> bundleIdentifier;
};

// "1.4 (27)"; a part that is missing or not a string reads "—".
std::string applicationVersionString(const ApplicationIdentity& identity);
// The identifier, or "—" when the bundle has none.
std::string bundleIdentifierText(const ApplicationIdentity& identity);

} // namespace wendlo
