#pragma once

#include "platform/HeldShortcuts.h"
#include "platform/SystemInformation.h"
#include "platform/x11/X11Session.h"

#include <functional>
#include <memory>

namespace wendlo {

// The Linux machine's facts (`machine`), and the X11 desktop's own for the report: the window
// manager, the X server's vendor and release, Qt's version, the shortcuts another client keeps, and
// whether previews can be made (Composite with RENDER).
class X11SystemInformation final : public SystemInformation {
public:
    X11SystemInformation(std::shared_ptr<const SystemInformation> machine,
                         std::shared_ptr<X11Session> session, std::shared_ptr<HeldShortcuts> heldShortcuts,
                         std::function<bool()> hasPreviews);

    std::string operatingSystemVersionString() const override {
        return machine_->operatingSystemVersionString();
    }
    std::optional<std::string> hardwareModel() const override { return machine_->hardwareModel(); }
    std::vector<std::string> desktopReportLines() const override;

private:
    std::shared_ptr<const SystemInformation> machine_;
    std::weak_ptr<X11Session> session_;
    std::shared_ptr<HeldShortcuts> heldShortcuts_;
    std::function<bool()> hasPreviews_;
};

// "The X.Org Foundation 1.21.1.7" from the server's vendor string and release number (X.Org's
// major·10⁷ + minor·10⁵ + patch·10³ + snapshot; other vendors' numbers as they are).
std::string xServerDescription(std::string_view vendor, std::uint32_t releaseNumber);

} // namespace wendlo
