#pragma once

#include "platform/Observable.h"
#include "switcher/SwitcherProtocols.h"

#include <memory>

namespace wendlo {

// FIXME: stands in for the software-update service until the updater is built in: it can always
// check, keeps the automatic-checks setting for this run only, and counts the checks asked for.
class StandInSoftwareUpdateService final : public SoftwareUpdateService {
public:
    bool canCheckForUpdates() const override { return canCheck_.get(); }
    [[nodiscard]] Subscription observeCanCheckForUpdates(std::function<void(const bool&)> observer) override {
        return canCheck_.observe(std::move(observer));
    }
    bool automaticallyChecksForUpdates() const override { return automaticallyChecks_; }
    void setAutomaticallyChecksForUpdates(bool enabled) override { automaticallyChecks_ = enabled; }
    void checkForUpdates() override { ++checkCount_; }

    void setCanCheckForUpdates(bool canCheck) { canCheck_.set(canCheck); }
    int checkCount() const { return checkCount_; }

private:
    ObservableValue<bool> canCheck_{true};
    bool automaticallyChecks_ = true;
    int checkCount_ = 0;
};

} // namespace wendlo
