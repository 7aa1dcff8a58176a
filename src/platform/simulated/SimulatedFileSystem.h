#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace wendlo {

// One file or folder of the simulated disk.
struct SimulatedFileEntry {
    bool isDirectory = false;
    bool isHidden = false;                  // the hidden flag; names starting with "." are hidden anyway
    std::optional<std::string> displayName; // the Finder's name when it differs from the file name
    bool isReadable = true;                 // false: listing the folder fails as without access
    std::uint64_t creationSequence = 0;
};

// The disk of the simulated session: absolute paths, folders and files. A folder lists its entries in
// the order they were created, which stands for the unspecified order of a real directory stream.
// Creating an entry creates its missing parent folders.
class SimulatedFileSystem {
public:
    std::string homeDirectory = "/Users/user";

    void createDirectory(const std::string& path);
    void createFile(const std::string& path);
    // Removes the entry and everything below it.
    void remove(const std::string& path);

    const SimulatedFileEntry* entry(const std::string& path) const;
    SimulatedFileEntry* entry(const std::string& path);
    bool isDirectory(const std::string& path) const;

    // The direct entries of a folder in creation order; nothing when `path` is not a folder.
    std::optional<std::vector<std::string>> childrenOf(const std::string& path) const;

private:
    void create(const std::string& path, bool isDirectory);

    std::map<std::string, SimulatedFileEntry> entries_;
    std::uint64_t nextSequence_ = 0;
};

} // namespace wendlo
