#pragma once

#include "platform/Logging.h"
#include "platform/Observable.h"
#include "platform/UserDefaults.h"
#include "settings/PreferencesCoding.h"
#include "switcher/SwitcherProtocols.h"

#include <memory>
#include <string_view>

namespace wendlo {

// The user-defaults key of the stored record. The store is its only reader and writer.
inline constexpr std::string_view preferencesDefaultsKey = "tech.quillon.wendlo.preferences";

// Owns the application's one preferences record, keeps it in the user defaults and tells observers of
// every real change. Main thread only.
//
// Loading happens once, on construction: no stored value, a value that is not data, or bytes that do
// not decode (see `decodePreferences`) all give the defaults, silently, and leave the stored bytes as
// they are. Nothing is written at launch.
//
// Every write is persisted, once, synchronously, even one that changes nothing; observers hear only of
// a real change, before the write reaches the defaults. When the record cannot be encoded, nothing is
// written, the failure is logged, and the new record stays in memory for this run.
class PreferencesStore final : public PreferencesProviding {
public:
    // `encoder` is a test seam for the encoding failure, which the real encoder cannot produce.
    explicit PreferencesStore(std::shared_ptr<UserDefaults> userDefaults,
                              PreferencesEncoder encoder = encodePreferences);

    SwitcherPreferences preferences() const override { return preferences_.get(); }
    void setPreferences(const SwitcherPreferences& preferences) override;
    [[nodiscard]] Subscription
    observePreferences(std::function<void(const SwitcherPreferences&)> observer) override {
        return preferences_.observe(std::move(observer));
    }

private:
    static SwitcherPreferences loadPreferences(const UserDefaults& userDefaults);
    void persistPreferences();

    std::shared_ptr<UserDefaults> userDefaults_;
    PreferencesEncoder encoder_;
    Logger log_{LogCategory::preferences};
    ObservableValue<SwitcherPreferences> preferences_;
};

} // namespace wendlo
