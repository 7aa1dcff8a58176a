/*
 * Switches launch-at-login on and off against a simulated login item service. The configurator
 * keeps the outcome in the log, and its state is read back from the service, so a refused change
 * shows as an error record and as an unchanged state. The tests can therefore set the service
 * directly and see the configurator follow.
 */
#include "platform/Logging.h"
#include "platform/simulated/SimulatedLoginItemService.h"
#include "settings/LaunchAtLoginConfigurator.h"

#include <gtest/gtest.h>

namespace wendlo::testing {
namespace {

TEST(LaunchAtLoginConfigurator, LogsEachOutcomeAndReadsTheStateBackFromTheService) {
    auto log = std::make_shared<RecordingLogSink>();
    // Has to be in place before the first change, or its record would be missing from the
    // comparison at the end.
    ScopedLogSink scope(log);
    auto service = std::make_shared<SimulatedLoginItemService>();
    LaunchAtLoginConfigurator configurator(service);

    configurator.setLaunchAtLoginEnabled(true);
    EXPECT_TRUE(configurator.isLaunchAtLoginEnabled());
    configurator.setLaunchAtLoginEnabled(false);
    EXPECT_FALSE(configurator.isLaunchAtLoginEnabled());
    // Nothing is registered any more, so the service refuses and this gives the first of the two
    // error records.
    configurator.setLaunchAtLoginEnabled(false);
    service->setRequiresApproval(true);
    configurator.setLaunchAtLoginEnabled(true);
    EXPECT_FALSE(configurator.isLaunchAtLoginEnabled());

    const std::vector<LogRecord> expected = {
        {LogCategory::preferences, LogLevel::info, "launch-at-login registered"},
        {LogCategory::preferences, LogLevel::info, "launch-at-login unregistered"},
        {LogCategory::preferences, LogLevel::error,
         "failed to set launch-at-login to false: Operation not permitted: the application is not registered "
         "as a "
         "login item"},
        {LogCategory::preferences, LogLevel::error,
         "failed to set launch-at-login to true: Operation not permitted: the login item needs the user's "
         "approval "
         "in System Settings"},
    };
    // Compares the whole list, so an extra record or another order fails too.
    EXPECT_EQ(log->records(), expected);
}

TEST(LaunchAtLoginConfigurator, OnlyEnabledCountsAsOn) {
    auto service = std::make_shared<SimulatedLoginItemService>();
    LaunchAtLoginConfigurator configurator(service);
    // The first element names std::pair to fix the type; the braced ones after it are converted to
    // it. Waiting for approval counts as off.
    for (auto [status, on] : {std::pair{LoginItemStatus::notRegistered, false},
                              {LoginItemStatus::enabled, true},
                              {LoginItemStatus::requiresApproval, false},
                              {LoginItemStatus::notFound, false}}) {
        service->setStatus(status);
        EXPECT_EQ(configurator.isLaunchAtLoginEnabled(), on) << int(status);
    }
}

} // namespace
} // namespace wendlo::testing
