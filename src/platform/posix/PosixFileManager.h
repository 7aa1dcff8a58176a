#pragma once

#include "platform/FileManager.h"

namespace wendlo {

// The file manager over the local file system (std::filesystem). Hidden entries are those whose name
// starts with "."; the display name is the last path component, as the Finder shows it with
// extensions visible. Entries come in the order the directory stream returns them.
class PosixFileManager final : public FileManager {
public:
    std::optional<std::vector<std::string>> contentsOfDirectory(const std::string& path,
                                                                std::uint32_t options) const override;
    std::string displayName(const std::string& path) const override;
    std::string homeDirectoryForCurrentUser() const override;
};

} // namespace wendlo
