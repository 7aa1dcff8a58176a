/*
 * Keeps the strings of each pane together in one switch, from which the accessors pick a field.
 * The reverse lookup compares against the same raw values, so the two directions cannot disagree.
 */
#include "settings/SettingsPane.h"

namespace wendlo {

namespace {

struct PaneDescription {
    std::string_view rawValue;
    std::string_view title;
    std::string_view symbol;
};

PaneDescription describe(SettingsPane pane) {
    switch (pane) {
    case SettingsPane::general:
        return {"general", "General", "gearshape"};
    case SettingsPane::shortcuts:
        return {"shortcuts", "Shortcuts", "keyboard"};
    case SettingsPane::about:
        return {"about", "About", "info.circle"};
    }
    // Reached only by a value outside the enumeration, which is described as the general pane.
    return {"general", "General", "gearshape"};
}

} // namespace

std::string_view rawValue(SettingsPane pane) {
    return describe(pane).rawValue;
}

std::optional<SettingsPane> settingsPaneFromRawValue(std::string_view value) {
    // Searches only the listed panes, so a new pane must be added to that array to be found by its
    // raw value.
    for (SettingsPane pane : allSettingsPanes) {
        if (rawValue(pane) == value) {
            return pane;
        }
    }
    return std::nullopt;
}

std::string_view paneTitle(SettingsPane pane) {
    return describe(pane).title;
}

std::string_view paneSymbol(SettingsPane pane) {
    return describe(pane).symbol;
}

} // namespace wendlo
