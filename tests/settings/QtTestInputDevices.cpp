/*
 * Registers a global GoogleTest environment during static initialization, before any test runs.
 */
#include "support/QtInputDevicesCleanup.h"

namespace {

const auto* const qtInputDevicesCleanup =
    ::testing::AddGlobalTestEnvironment(new wendlo::testing::QtInputDevicesCleanup);

} // namespace
