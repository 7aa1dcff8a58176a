#pragma once

#include "platform/SystemInformation.h"

#include <string>

namespace wendlo {

// The running Linux system: the distribution from os-release, the kernel release from uname, the
// hardware model from the firmware's DMI table under /sys. `root` is where those files are looked
// up, "/" for the running system; tests lay out a folder of their own.
class PosixSystemInformation final : public SystemInformation {
public:
    explicit PosixSystemInformation(std::string root = "/", std::string kernelRelease = {});

    std::string operatingSystemVersionString() const override;
    std::optional<std::string> hardwareModel() const override;

private:
    std::string root_;
    std::string kernelRelease_;
};

// The value of `key` in an os-release file's text, with its quoting removed; nothing when absent.
std::optional<std::string> osReleaseValue(const std::string& text, const std::string& key);

} // namespace wendlo
