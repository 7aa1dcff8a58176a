#include "app/simulation/SimulationRunner.h"
#include "settings/PreferencesCoding.h"
#include "settings/SettingsNavigation.h"

#include <nlohmann/json.hpp>

namespace wendlo {

namespace {

// The stored record's fields, "shortcutConfiguration" opened up, as key → JSON text.
std::map<std::string, std::string> storedFields(const SwitcherPreferences& preferences) {
    const Expected<CFData> encoded = encodePreferences(preferences);
    std::map<std::string, std::string> fields;
    if (!encoded) {
        return fields;
    }
    const nlohmann::json record = nlohmann::json::parse(encoded->begin(), encoded->end());
    for (const auto& [key, value] : record.items()) {
        if (value.is_object()) {
            for (const auto& [innerKey, innerValue] : value.items()) {
                fields[innerKey] = innerValue.dump();
            }
        } else {
            fields[key] = value.dump();
        }
    }
    return fields;
}

} // namespace

// The settings window as a person would see it: opened through the program's one way in, its switches
// and pickers clicked by their labels. Prints the window's title when it changes pane (the window list
// tells of its opening and closing), what a control now shows and each field of the stored record that
// changed.
Expected<void> SimulationRunner::applySettingsAction(const ScriptAction& action) {
    using Kind = ScriptAction::Kind;
    SettingsWindowController& settings = *delegate_->settingsWindowController();
    const std::string titleBefore = settings.isWindowVisible() ? settings.windowTitle() : std::string();
    const SwitcherPreferences preferencesBefore = delegate_->preferencesStore()->preferences();
    Expected<void> outcome;
    switch (action.kind) {
    case Kind::settings:
        if (action.value == "close") {
            settings.closeWindow();
        } else {
            openSettingsWindow(*settingsPaneFromRawValue(action.value), *platform_.defaultCenter,
                               *platform_.application);
        }
        break;
    case Kind::toggle:
    case Kind::pick: {
        const Expected<std::string> change = action.kind == Kind::toggle
                                                 ? settings.toggle(action.control)
                                                 : settings.pick(action.control, action.value);
        if (!change) {
            outcome = change.failure();
        } else if (!change->empty()) {
            transcript_->append("settings: " + *change);
        }
        break;
    }
    case Kind::settingsScreenshot:
        outcome = settings.renderToPng(action.value);
        break;
    default:
        break;
    }
    const std::string titleAfter = settings.isWindowVisible() ? settings.windowTitle() : std::string();
    if (!titleBefore.empty() && !titleAfter.empty() && titleAfter != titleBefore) {
        transcript_->append("window: " + titleAfter);
    }
    const auto before = storedFields(preferencesBefore);
    for (const auto& [key, value] : storedFields(delegate_->preferencesStore()->preferences())) {
        if (before.count(key) && before.at(key) != value) {
            transcript_->append("stored: \"" + key + "\":" + value);
        }
    }
    return outcome;
}

} // namespace wendlo
