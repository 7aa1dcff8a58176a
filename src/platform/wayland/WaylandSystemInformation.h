#pragma once

#include "platform/SystemInformation.h"
#include "platform/wayland/WaylandConnection.h"

#include <memory>

namespace wendlo {

// The Linux machine's facts (`machine`), and the Wayland desktop's own for the report: the desktop
// ($XDG_CURRENT_DESKTOP), the protocols a switcher needs with the versions the compositor offers (or
// that it lacks them), Qt's version, and that previews cannot be made.
class WaylandSystemInformation final : public SystemInformation {
public:
    WaylandSystemInformation(std::shared_ptr<const SystemInformation> machine,
                             std::shared_ptr<WaylandConnection> connection)
        : machine_(std::move(machine)), connection_(std::move(connection)) {}

    std::string operatingSystemVersionString() const override {
        return machine_->operatingSystemVersionString();
    }
    std::optional<std::string> hardwareModel() const override { return machine_->hardwareModel(); }
    std::vector<std::string> desktopReportLines() const override;

private:
    std::shared_ptr<const SystemInformation> machine_;
    std::weak_ptr<WaylandConnection> connection_;
};

} // namespace wendlo
