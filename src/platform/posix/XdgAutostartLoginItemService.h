#pragma once

#include "platform/LoginItemService.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace wendlo {

// Launch at login on a freedesktop session: an autostart desktop entry, "tech.quillon.wendlo.desktop"
// in "$XDG_CONFIG_HOME/autostart" ("~/.config/autostart" when the variable is unset, empty or not an
// absolute path), that runs this program by its absolute path.
//
// The entry is ours when it carries `ownershipKey` (set to true), whichever version of Wendlo wrote it
// and whichever program it runs, so an entry written from a build tree is replaced by the installed
// program's; keep that key as it is in every version. An entry of the same name without it belongs to
// the user and is never replaced or removed. The status is `enabled` exactly when our entry exists and its
// program is an existing executable file, `notFound` when our entry's program is gone, and
// `notRegistered` otherwise. Registering writes the entry atomically (a reader sees the old entry or
// the new one), creating the autostart folder when missing; every failure (no configuration folder,
// a folder that cannot be created or written, a foreign entry) is described and changes nothing.
class XdgAutostartLoginItemService final : public LoginItemService {
public:
    static constexpr const char* entryFileName = "tech.quillon.wendlo.desktop";
    static constexpr const char* ownershipKey = "X-Wendlo-Autostart";

    // `autostartFolder` nothing: no configuration folder could be found; every change fails.
    XdgAutostartLoginItemService(std::optional<std::filesystem::path> autostartFolder,
                                 std::string executablePath);

    // From the process environment and the running program (/proc/self/exe).
    static std::shared_ptr<XdgAutostartLoginItemService> forCurrentProcess();

    // The autostart folder the environment names, `environment` answering a variable or null.
    static std::optional<std::filesystem::path>
    autostartFolder(const std::function<const char*(const char*)>& environment);
    // The absolute path of the running program, or nothing when the system will not tell: the path it
    // was started from (/usr/bin/wendlo when installed, the build tree's program when run from there).
    static std::optional<std::string> runningExecutablePath();
    // The path to start from the target of /proc/self/exe. Once a package upgrade has replaced the
    // running program's file, the kernel names the old one "PATH (deleted)"; when a program stands at
    // PATH again, that new program is the one to start at login.
    static std::string executablePathFromLink(const std::string& linkTarget);

    // The entry that runs `executablePath`.
    static std::string entryText(const std::string& executablePath);

    LoginItemStatus status() const override;
    Expected<void> registerApplication() override;
    Expected<void> unregisterApplication() override;

    std::optional<std::filesystem::path> entryPath() const;

private:
    enum class EntryState { absent, ours, foreign };
    EntryState entryState() const;

    std::optional<std::filesystem::path> autostartFolder_;
    std::string executablePath_;
};

} // namespace wendlo
