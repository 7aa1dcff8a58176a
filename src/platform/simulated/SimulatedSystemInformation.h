/*
 * Takes both answers at construction and hands out copies on every call, as nothing changes them
 * afterwards.
 */
#pragma once

#include "platform/SystemInformation.h"

#include <utility>

namespace wendlo {

// Fixed answers, set by tests and scenarios.
class SimulatedSystemInformation final : public SystemInformation {
public:
    // An empty hardware model is passed on as nullopt, which lets a caller be run without one.
    SimulatedSystemInformation(std::string operatingSystem, std::optional<std::string> hardwareModel)
        : operatingSystem_(std::move(operatingSystem)), hardwareModel_(std::move(hardwareModel)) {}

    std::string operatingSystemVersionString() const override { return operatingSystem_; }
    std::optional<std::string> hardwareModel() const override { return hardwareModel_; }

private:
    std::string operatingSystem_;
    std::optional<std::string> hardwareModel_;
};

} // namespace wendlo
