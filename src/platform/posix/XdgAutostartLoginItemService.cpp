/*
 * Turns launch at login on and off through one desktop entry in the autostart folder, and reports
 * its state. The folder and the program path are fixed when the object is built; forCurrentProcess
 * takes them from the environment and the /proc/self/exe link. Status and both changing calls go
 * through entryState, which looks at the disk afresh, so edits made outside the program are
 * noticed. Its answer decides what may be touched: an absent entry or ours may be written, only
 * ours may be removed.
 */
#include "platform/posix/XdgAutostartLoginItemService.h"

#include "platform/posix/AtomicFileWriter.h"
#include "platform/posix/DesktopEntry.h"
#include "platform/posix/FileContents.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace wendlo {

namespace {

// stat follows symbolic links, so a link to a program passes. The regular-file test is needed
// because folders usually carry the execute bit too, and the empty test must come before front().
bool isExecutableFile(const std::string& path) {
    struct stat information {};
    return !path.empty() && path.front() == '/' && ::stat(path.c_str(), &information) == 0 &&
           S_ISREG(information.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Ours is a few hundred bytes; a larger entry in its place is someone else's, read as not ours.
constexpr std::size_t maximumEntrySize = 1024 * 1024;

constexpr const char* noFolderDescription =
    "no configuration folder: neither XDG_CONFIG_HOME nor HOME names an absolute path";

} // namespace

XdgAutostartLoginItemService::XdgAutostartLoginItemService(
    std::optional<std::filesystem::path> autostartFolder, std::string executablePath)
    : autostartFolder_(std::move(autostartFolder)), executablePath_(std::move(executablePath)) {}

std::shared_ptr<XdgAutostartLoginItemService> XdgAutostartLoginItemService::forCurrentProcess() {
    // An unknown program path becomes an empty string, which isExecutableFile rejects: registering
    // then fails, while status and unregistering still work.
    return std::make_shared<XdgAutostartLoginItemService>(
        autostartFolder([](const char* name) { return std::getenv(name); }),
        runningExecutablePath().value_or(std::string()));
}

std::optional<std::filesystem::path>
XdgAutostartLoginItemService::autostartFolder(const std::function<const char*(const char*)>& environment) {
    // A relative path in these variables is to be ignored, not resolved against the current folder.
    const auto absolute = [&](const char* name) -> std::optional<std::filesystem::path> {
        const char* value = environment(name);
        // An unset variable gives null and an empty one starts with its terminating zero, so both
        // end here before a path is built.
        if (!value || value[0] != '/') {
            return std::nullopt;
        }
        return std::filesystem::path(value);
    };
    // XDG_CONFIG_HOME=/cfg gives /cfg/autostart; with the relative value cfg and HOME=/home/u the
    // result is /home/u/.config/autostart.
    if (auto configHome = absolute("XDG_CONFIG_HOME")) {
        return *configHome / "autostart";
    }
    if (auto home = absolute("HOME")) {
        return *home / ".config" / "autostart";
    }
    return std::nullopt;
}

std::optional<std::string> XdgAutostartLoginItemService::runningExecutablePath() {
    std::error_code error;
    // read_symlink returns the link's text without resolving it, which matters because that text
    // may name a file that is gone.
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || !path.is_absolute()) {
        return std::nullopt;
    }
    return executablePathFromLink(path.string());
}

std::string XdgAutostartLoginItemService::executablePathFromLink(const std::string& linkTarget) {
    constexpr std::string_view replacedSuffix = " (deleted)";
    // The suffix has 10 characters, so the 25 of "/usr/bin/wendlo (deleted)" are cut to the 15 of
    // "/usr/bin/wendlo". Without a runnable file there the target is returned unchanged, and
    // registering later refuses it unless a program really has that name.
    if (linkTarget.size() > replacedSuffix.size() && linkTarget.ends_with(replacedSuffix)) {
        std::string path = linkTarget.substr(0, linkTarget.size() - replacedSuffix.size());
        if (isExecutableFile(path)) {
            return path;
        }
    }
    return linkTarget;
}

// The path is escaped in two layers, as an Exec argument first and as a desktop-entry string
// around that, because a reader undoes them in the opposite order.
std::string XdgAutostartLoginItemService::entryText(const std::string& executablePath) {
    // Version 1.4: the newest the desktop-file tools of Debian 12 accept; nothing here needs a later one.
    return std::string("[Desktop Entry]\n") + "Type=Application\n" + "Version=1.4\n" + "Name=Wendlo\n" +
           "Icon=tech.quillon.wendlo\n" +
           "Exec=" + escapeDesktopEntryString(quoteExecArgument(executablePath)) + "\n" + ownershipKey +
           "=true\n";
}

std::optional<std::filesystem::path> XdgAutostartLoginItemService::entryPath() const {
    return autostartFolder_ ? std::optional(*autostartFolder_ / entryFileName) : std::nullopt;
}

XdgAutostartLoginItemService::EntryState XdgAutostartLoginItemService::entryState() const {
    const auto path = entryPath();
    std::error_code error;
    // symlink_status does not follow the link, so a dangling link under our name counts as present
    // and ends up foreign instead of being overwritten as absent.
    if (!path || !std::filesystem::exists(std::filesystem::symlink_status(*path, error))) {
        return EntryState::absent;
    }
    const Expected<std::string> text = readFileContents(*path, maximumEntrySize);
    const std::optional<DesktopEntry> entry = text ? DesktopEntry::parse(*text) : std::nullopt;
    const bool ours = entry && entry->boolean(ownershipKey) == true;
    return ours ? EntryState::ours : EntryState::foreign;
}

LoginItemStatus XdgAutostartLoginItemService::status() const {
    if (entryState() != EntryState::ours) {
        return LoginItemStatus::notRegistered;
    }
    // The state `ours` implies that entryPath has a value. The text is read again because
    // entryState hands back only its verdict.
    const std::optional<DesktopEntry> entry =
        DesktopEntry::parse(readFileContents(*entryPath(), maximumEntrySize).valueOr(""));
    const auto arguments = entry ? entry->commandLine() : std::nullopt;
    return arguments && isExecutableFile(arguments->front()) ? LoginItemStatus::enabled
                                                             : LoginItemStatus::notFound;
}

Expected<void> XdgAutostartLoginItemService::registerApplication() {
    const auto path = entryPath();
    if (!path) {
        return Failure(noFolderDescription);
    }
    if (!isExecutableFile(executablePath_)) {
        return Failure("the running program's path is unknown or not an executable file: \"" +
                       executablePath_ + "\"");
    }
    if (!isValidUtf8(executablePath_)) {
        return Failure("the running program's path is not UTF-8, which a desktop entry cannot hold");
    }
    // Absent and ours both go on to the write, so registering twice is harmless and refreshes the
    // program path in our entry.
    if (entryState() == EntryState::foreign) {
        return Failure(path->string() + " exists and was not written by Wendlo; it is left as it is");
    }
    if (const Expected<void> written = AtomicFileWriter::write(*path, entryText(executablePath_)); !written) {
        return Failure("cannot write " + path->string() + ": " + written.failure().message());
    }
    return {};
}

Expected<void> XdgAutostartLoginItemService::unregisterApplication() {
    const auto path = entryPath();
    if (!path) {
        return Failure(noFolderDescription);
    }
    // Having nothing to remove is a failure here, not a silent success; only `ours` leaves the
    // switch and reaches unlink.
    switch (entryState()) {
    case EntryState::absent:
        return Failure("not registered: " + path->string() + " does not exist");
    case EntryState::foreign:
        return Failure(path->string() + " was not written by Wendlo; it is left as it is");
    case EntryState::ours:
        break;
    }
    if (::unlink(path->c_str()) != 0) {
        return Failure("cannot remove " + path->string() + ": " + std::strerror(errno));
    }
    return {};
}

} // namespace wendlo
