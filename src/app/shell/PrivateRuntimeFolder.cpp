#include "app/shell/PrivateRuntimeFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace wendlo {

namespace {

std::string absoluteEnvironmentPath(const char* name) {
    const char* value = std::getenv(name);
    return value && value[0] == '/' ? std::string(value) : std::string();
}

} // namespace

std::optional<std::string> privateFolderProblem(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        return path + " cannot be read: " + std::strerror(errno);
    }
    if (!S_ISDIR(status.st_mode)) {
        return path + " is not a folder";
    }
    if (status.st_uid != ::geteuid()) {
        return path + " belongs to another user (uid " + std::to_string(status.st_uid) + ")";
    }
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return path + " can be written by other users";
    }
    return std::nullopt;
}

PrivateRuntimeFolder PrivateRuntimeFolder::locate() {
    if (std::string runtime = absoluteEnvironmentPath("XDG_RUNTIME_DIR"); !runtime.empty()) {
        std::optional<std::string> problem = privateFolderProblem(runtime);
        return {std::move(runtime), std::move(problem)};
    }
    std::string temporary = absoluteEnvironmentPath("TMPDIR");
    if (temporary.empty()) {
        temporary = "/tmp";
    }
    std::string folder = temporary + "/tech.quillon.wendlo-" + std::to_string(::geteuid());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return {folder, folder + " cannot be made: " + std::strerror(errno)};
    }
    std::optional<std::string> problem = privateFolderProblem(folder);
    return {std::move(folder), std::move(problem)};
}

} // namespace wendlo
