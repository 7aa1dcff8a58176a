/*
 * Lets a test or benchmark watch single calls to a workspace while the rest behave as before. Each
 * method passes its arguments to the wrapped workspace and returns its answer, and an override
 * reaches that workspace by calling the base method. Calls that the wrapped workspace makes on
 * itself don't pass through here, so an override doesn't see them.
 */
#pragma once

#include "platform/Workspace.h"

#include <memory>

namespace wendlo::testing {

// A workspace that hands every call to another one; a test or benchmark overrides only the calls it
// wants to watch.
class ForwardingWorkspace : public Workspace {
public:
    // Must not be null: every method dereferences it without a check.
    explicit ForwardingWorkspace(std::shared_ptr<Workspace> inner) : inner_(std::move(inner)) {}

    std::vector<RunningApplication> runningApplications() const override {
        return inner_->runningApplications();
    }
    std::optional<RunningApplication> frontmostApplication() const override {
        return inner_->frontmostApplication();
    }
    std::optional<RunningApplication> runningApplication(ProcessIdentifier processIdentifier) const override {
        return inner_->runningApplication(processIdentifier);
    }
    bool activateApplication(ProcessIdentifier processIdentifier, std::uint32_t options) override {
        return inner_->activateApplication(processIdentifier, options);
    }
    // This is the wrapped workspace's own center, so observers added through the wrapper are
    // registered there.
    NotificationCenter& notificationCenter() override { return inner_->notificationCenter(); }
    void openApplication(const std::string& path, std::function<void(Expected<void>)> completion) override {
        inner_->openApplication(path, std::move(completion));
    }
    ImageReference iconForFile(const std::string& path) const override { return inner_->iconForFile(path); }
    bool openURL(const URL& url) override { return inner_->openURL(url); }
    ImageReference windowIcon(WindowIdentifier windowIdentifier, int pixelSide) const override {
        return inner_->windowIcon(windowIdentifier, pixelSide);
    }

private:
    std::shared_ptr<Workspace> inner_;
};

} // namespace wendlo::testing
