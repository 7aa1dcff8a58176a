#pragma once

#include <optional>
#include <string>
#include <vector>

namespace wendlo {

// Facts about the machine that diagnostics report. Nothing here names the user: no user or host
// name, no home folder.
class SystemInformation {
public:
    virtual ~SystemInformation() = default;
    // The operating system in its own wording: its name and version, and the kernel release.
    virtual std::string operatingSystemVersionString() const = 0;
    // The hardware model as the firmware names it; nothing when it cannot be read.
    virtual std::optional<std::string> hardwareModel() const = 0;
    // Lines of the desktop's own facts for the report, each a ten-character label and its value (the
    // window manager, the display server); none on a desktop with nothing more to say.
    virtual std::vector<std::string> desktopReportLines() const { return {}; }
};

} // namespace wendlo
