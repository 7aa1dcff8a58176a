/*
 * Supplies the wording of the settings panes: modifier glyphs and labels from the desktop's
 * wording, fixed titles for layout and card size, and the application's version and identifier
 * with a dash for what is missing.
 */
#include "settings/SettingsPaneTexts.h"

namespace wendlo {

namespace {

constexpr std::string_view missingValue = "—";

std::string stringOrMissing(const std::optional<CFValue>& value) {
    // An absent value and one that is not a string both come out as the dash.
    const CFString* text = value ? value->stringValue() : nullptr;
    return std::string(text ? text->view() : missingValue);
}

} // namespace

std::string_view holdModifierGlyph(const DesktopWording& wording, SwitcherHoldModifier modifier) {
    // Control is the only case tested; any other modifier gets the option wording, here and in the
    // picker label.
    return wording.text(modifier == SwitcherHoldModifier::control ? DesktopText::controlGlyph
                                                                  : DesktopText::optionGlyph);
}

std::string_view holdModifierPickerLabel(const DesktopWording& wording, SwitcherHoldModifier modifier) {
    return wording.text(modifier == SwitcherHoldModifier::control ? DesktopText::controlPickerLabel
                                                                  : DesktopText::optionPickerLabel);
}

std::string_view segmentTitle(SwitcherOverlayLayoutStyle style) {
    return style == SwitcherOverlayLayoutStyle::grid ? "Grid" : "Row";
}

std::string_view segmentTitle(SwitcherCardSize size) {
    switch (size) {
    case SwitcherCardSize::small:
        return "Small";
    case SwitcherCardSize::medium:
        return "Medium";
    case SwitcherCardSize::large:
        return "Large";
    }
    // Reached only by a value outside the three cases above.
    return "Medium";
}

std::string applicationVersionString(const ApplicationIdentity& identity) {
    // Versions "1.2" and "34" give "1.2 (34)"; with neither present the result is "— (—)".
    return stringOrMissing(identity.shortVersionString) + " (" + stringOrMissing(identity.bundleVersion) +
           ")";
}

std::string bundleIdentifierText(const ApplicationIdentity& identity) {
    return identity.bundleIdentifier ? *identity.bundleIdentifier : std::string(missingValue);
}

} // namespace wendlo
