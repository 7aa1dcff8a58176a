/*
 * Picks a folder from the environment or makes one under the temporary folder, then puts either
 * through the same check, so a path is handed out only after its kind, owner and write permissions
 * have passed.
 */
#include "app/shell/PrivateRuntimeFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace wendlo {

namespace {

// An unset, empty or relative value gives an empty string, which `locatePrivateRuntimeFolder`
// takes as a cue for its next choice.
std::string absoluteEnvironmentPath(const char* name) {
    const char* value = std::getenv(name);
    return value && value[0] == '/' ? std::string(value) : std::string();
}

} // namespace

Expected<void> checkPrivateFolder(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        return Failure(path + " cannot be read: " + std::strerror(errno));
    }
    if (!S_ISDIR(status.st_mode)) {
        return Failure(path + " is not a folder");
    }
    if (status.st_uid != ::geteuid()) {
        return Failure(path + " belongs to another user (uid " + std::to_string(status.st_uid) + ")");
    }
    // Only the write bits count here: 0755 passes, 0775 and 0757 fail.
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return Failure(path + " can be written by other users");
    }
    return {};
}

Expected<std::string> locatePrivateRuntimeFolder() {
    std::string folder = absoluteEnvironmentPath("XDG_RUNTIME_DIR");
    if (folder.empty()) {
        std::string temporary = absoluteEnvironmentPath("TMPDIR");
        if (temporary.empty()) {
            temporary = "/tmp";
        }
        folder = temporary + "/tech.quillon.wendlo-" + std::to_string(::geteuid());
        // A name that already exists is no failure yet; the check below decides whether it may be
        // used.
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
            return Failure(folder + " cannot be made: " + std::strerror(errno));
        }
    }
    if (Expected<void> checked = checkPrivateFolder(folder); !checked) {
        return checked.failure();
    }
    return folder;
}

} // namespace wendlo
