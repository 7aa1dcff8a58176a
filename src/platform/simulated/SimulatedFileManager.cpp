/*
 * Answers directory, display-name and home-folder queries from the simulated desktop's file
 * system, holding no copy of it.
 */
#include "platform/simulated/SimulatedFileManager.h"

#include "platform/PathComponents.h"

namespace wendlo {

std::optional<std::vector<std::string>>
SimulatedFileManager::contentsOfDirectory(const std::string& path, std::uint32_t options) const {
    // Counted before any check, so failed listings count too.
    ++directoryListingCount_;
    const SimulatedFileSystem& fileSystem = desktop_->fileSystem();
    // An unreadable folder gives no value, which callers can tell from an empty list.
    if (const SimulatedFileEntry* folder = fileSystem.entry(path); folder && !folder->isReadable) {
        return std::nullopt;
    }
    auto children = fileSystem.childrenOf(path);
    if (!children || (options & DirectoryEnumerationOption::skipsHiddenFiles) == 0) {
        return children;
    }
    // A leading dot or the entry's own flag hides a child. Every listed child must have an entry,
    // because the lookup is dereferenced unchecked.
    std::erase_if(*children, [&](const std::string& child) {
        return lastPathComponent(child).starts_with('.') || fileSystem.entry(child)->isHidden;
    });
    return children;
}

std::string SimulatedFileManager::displayName(const std::string& path) const {
    const SimulatedFileEntry* found = desktop_->fileSystem().entry(path);
    if (found && found->displayName) {
        return *found->displayName;
    }
    return lastPathComponent(path);
}

std::string SimulatedFileManager::homeDirectoryForCurrentUser() const {
    return desktop_->fileSystem().homeDirectory;
}

} // namespace wendlo
