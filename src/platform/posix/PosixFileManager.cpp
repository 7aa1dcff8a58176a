/*
 * Lists folders and finds the home folder with error codes and fallbacks in place of exceptions. A
 * folder that cannot be read yields nothing, which callers can tell from an empty list.
 */
#include "platform/posix/PosixFileManager.h"

#include "platform/PathComponents.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <system_error>
#include <unistd.h>

namespace wendlo {

std::optional<std::vector<std::string>> PosixFileManager::contentsOfDirectory(const std::string& path,
                                                                              std::uint32_t options) const {
    std::error_code error;
    std::filesystem::directory_iterator entry(path, error);
    if (error) {
        return std::nullopt;
    }
    const bool skipsHidden = (options & DirectoryEnumerationOption::skipsHiddenFiles) != 0;
    std::vector<std::string> contents;
    // A failed increment sets the error and turns the iterator into the end iterator, so the loop
    // stops and the check after it tells failure from a normal end.
    for (; entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (skipsHidden && name.starts_with('.')) {
            continue;
        }
        contents.push_back(entry->path().string());
    }
    // A listing that broke off midway is a listing that failed.
    if (error) {
        return std::nullopt;
    }
    return contents;
}

std::string PosixFileManager::displayName(const std::string& path) const {
    return lastPathComponent(path);
}

std::string PosixFileManager::homeDirectoryForCurrentUser() const {
    // An empty HOME counts as unset and falls through to the user database, then to the root
    // folder.
    if (const char* home = std::getenv("HOME"); home && *home) {
        return home;
    }
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) {
        return entry->pw_dir;
    }
    return "/";
}

} // namespace wendlo
