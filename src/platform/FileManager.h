#pragma once

#include "platform/PathComponents.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wendlo {

// Options of a directory listing, with the platform's bit values.
namespace DirectoryEnumerationOption {
inline constexpr std::uint32_t skipsHiddenFiles = 4;
} // namespace DirectoryEnumerationOption

// NSFileManager as far as the program uses it. Paths are absolute POSIX paths without a trailing slash.
class FileManager {
public:
    virtual ~FileManager() = default;

    // The full paths of the folder's direct entries, in the order the file system returns them; nothing
    // when the folder cannot be listed (missing, not a folder, no access). Subfolders are not entered.
    // With `skipsHiddenFiles` an entry whose name starts with "." or that carries the hidden flag is left
    // out.
    virtual std::optional<std::vector<std::string>> contentsOfDirectory(const std::string& path,
                                                                        std::uint32_t options) const = 0;

    // The name the Finder shows for the item at `path`; the last path component when the item has no
    // name of its own or does not exist. May carry the extension ("Safari.app").
    virtual std::string displayName(const std::string& path) const = 0;

    // What the launcher shows under an application bundle's name: the folder that holds it, or on a
    // platform whose applications describe themselves, that description (none when there is none).
    virtual std::optional<std::string> applicationSubtitle(const std::string& bundlePath) const {
        return deletingLastPathComponent(bundlePath);
    }

    // The current user's home folder.
    virtual std::string homeDirectoryForCurrentUser() const = 0;
};

} // namespace wendlo
