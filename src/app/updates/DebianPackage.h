#pragma once

#include <string>
#include <string_view>

namespace wendlo {

// Wendlo's updates are Debian binary packages.
inline constexpr std::string_view debianPackageMimeType = "application/vnd.debian.binary-package";

// Whether `bytes` are a Debian binary package: an ar archive whose first member is "debian-binary".
// Checked after the signature, so that a signed file of another kind is never handed to an installer.
bool isDebianPackage(std::string_view bytes);

// The shell command that installs the package at `packagePath` with apt, for a person to run in a
// terminal: "cd 'FOLDER' && sudo apt install ./FILE" (apt reads a local file only by a path).
std::string aptInstallCommand(const std::string& packagePath);

} // namespace wendlo
