#pragma once

#include "platform/Bundle.h"
#include "platform/DesktopWording.h"
#include "platform/Logging.h"
#include "platform/Pasteboard.h"
#include "platform/SystemInformation.h"
#include "switcher/SwitcherProtocols.h"

#include <memory>
#include <optional>
#include <string>

namespace wendlo {

// Makes the two support artefacts of the menu: the environment block that "Copy Diagnostics" puts on
// the pasteboard, and the mail link of "Report a Bug…". The block names the program's version, the
// operating system, the hardware model and the two permission grants in the desktop's words, then the
// desktop's own facts (on X11 the window manager, the X server, Qt, the held shortcuts, Composite),
// and nothing about the user:
// no user or host name, no home folder, no window titles. Grants are read at the moment a report is
// made. Main thread only.
class BugReportComposer {
public:
    BugReportComposer(std::shared_ptr<PermissionStatusProviding> permissionStatusProviding,
                      std::shared_ptr<Pasteboard> pasteboard,
                      std::shared_ptr<const SystemInformation> systemInformation,
                      std::shared_ptr<const Bundle> mainBundle, std::string bugReportRecipientAddress,
                      const DesktopWording& wording = macDesktopWording());

    void copyDiagnosticsToPasteboard();
    // mailto:ADDRESS?subject=…&body=… with every character outside the URL's unreserved set
    // percent-encoded, so any mail program decodes the same text; nothing when the address cannot
    // stand in a mail link.
    std::optional<std::string> bugReportMailURL() const;
    // The message the mail link would open, as plain text to copy: the recipient and subject lines,
    // then the body (the template and the environment block).
    std::string bugReportText() const;

    // "1.4 (27)": the short version and the build, an em dash for either one that is missing.
    static std::string applicationVersionString(const Bundle& mainBundle);
    // The hardware model, "?" when it cannot be read.
    static std::string hardwareModelIdentifier(const SystemInformation& systemInformation);

    std::string environmentReport() const;
    std::string permissionReportLines() const;

private:
    std::shared_ptr<PermissionStatusProviding> permissionStatusProviding_;
    std::shared_ptr<Pasteboard> pasteboard_;
    std::shared_ptr<const SystemInformation> systemInformation_;
    std::shared_ptr<const Bundle> mainBundle_;
    std::string bugReportRecipientAddress_;
    const DesktopWording& wording_;
    Logger log_{LogCategory::diagnostics};
};

// Every byte of `text` outside ALPHA, DIGIT and "-._~" as %XX (upper-case hexadecimal).
std::string percentEncodedQueryValue(const std::string& text);

} // namespace wendlo
