/*
 * Holds the current preferences in an observable value and mirrors each write to the user defaults
 * through the encoder.
 */
#include "settings/PreferencesStore.h"

namespace wendlo {

// The record is loaded through the member because the parameter has been moved from by then. This
// needs `userDefaults_` to stay declared before `preferences_`.
PreferencesStore::PreferencesStore(std::shared_ptr<UserDefaults> userDefaults, PreferencesEncoder encoder)
    : userDefaults_(std::move(userDefaults)), encoder_(std::move(encoder)),
      preferences_(loadPreferences(*userDefaults_)) {}

SwitcherPreferences PreferencesStore::loadPreferences(const UserDefaults& userDefaults) {
    const std::optional<CFData> bytes = userDefaults.dataForKey(preferencesDefaultsKey);
    if (!bytes) {
        return {};
    }
    return decodePreferences(*bytes).value_or(SwitcherPreferences{});
}

void PreferencesStore::setPreferences(const SwitcherPreferences& preferences) {
    // Compared before storing, since afterwards old and new could not be told apart; persisting
    // follows on both paths.
    if (preferences == preferences_.get()) {
        preferences_.setWithoutNotifying(preferences);
    } else {
        preferences_.set(preferences);
    }
    persistPreferences();
}

void PreferencesStore::persistPreferences() {
    const Expected<CFData> encoded = encoder_(preferences_.get());
    if (!encoded) {
        log_.error("failed to persist preferences: %{public}s", encoded.failure().message());
        return;
    }
    userDefaults_->setObject(CFValue::data(*encoded), preferencesDefaultsKey);
}

} // namespace wendlo
