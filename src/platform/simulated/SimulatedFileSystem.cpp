/*
 * Keeps a simulated disk as one flat map from normalised absolute path to entry, with no tree of
 * nodes. Each public call strips trailing slashes first, so "/a/" and "/a" name the same entry.
 * Folder structure is recovered from path prefixes, and listing order from the sequence number
 * given at creation.
 */
#include "platform/simulated/SimulatedFileSystem.h"

#include "platform/PathComponents.h"

#include <algorithm>

namespace wendlo {

namespace {
// The size check keeps "/" itself from shrinking to an empty string.
std::string normalised(const std::string& path) {
    std::string result = path;
    while (result.size() > 1 && result.back() == '/') {
        result.pop_back();
    }
    return result;
}
} // namespace

void SimulatedFileSystem::create(const std::string& rawPath, bool isDirectory) {
    const std::string path = normalised(rawPath);
    // An existing path keeps its entry, kind and sequence number, even when asked for as the other
    // kind. The root gets no entry, and reaching it ends the recursion over parents.
    if (path.empty() || path == "/" || entries_.contains(path)) {
        return;
    }
    // Parents go in first, so they have lower sequence numbers than the child.
    create(deletingLastPathComponent(path), true);
    SimulatedFileEntry entry;
    entry.isDirectory = isDirectory;
    entry.creationSequence = nextSequence_++;
    entries_.emplace(path, entry);
}

void SimulatedFileSystem::createDirectory(const std::string& path) {
    create(path, true);
}

void SimulatedFileSystem::createFile(const std::string& path) {
    create(path, false);
}

void SimulatedFileSystem::remove(const std::string& rawPath) {
    const std::string path = normalised(rawPath);
    // The added slash keeps siblings apart: removing "/a" takes "/a/b" but leaves "/ab".
    const std::string prefix = path + "/";
    std::erase_if(entries_,
                  [&](const auto& item) { return item.first == path || item.first.starts_with(prefix); });
}

const SimulatedFileEntry* SimulatedFileSystem::entry(const std::string& path) const {
    const auto found = entries_.find(normalised(path));
    return found == entries_.end() ? nullptr : &found->second;
}

SimulatedFileEntry* SimulatedFileSystem::entry(const std::string& path) {
    const auto found = entries_.find(normalised(path));
    return found == entries_.end() ? nullptr : &found->second;
}

bool SimulatedFileSystem::isDirectory(const std::string& rawPath) const {
    const std::string path = normalised(rawPath);
    // The root is not in the map, so it is answered here.
    if (path == "/") {
        return true;
    }
    const SimulatedFileEntry* found = entry(path);
    return found && found->isDirectory;
}

std::optional<std::vector<std::string>> SimulatedFileSystem::childrenOf(const std::string& rawPath) const {
    const std::string path = normalised(rawPath);
    if (!isDirectory(path)) {
        return std::nullopt;
    }
    const std::string prefix = path == "/" ? "/" : path + "/";
    std::vector<std::pair<std::uint64_t, std::string>> children;
    // The map is sorted by path, so all paths with this prefix are adjacent.
    for (auto item = entries_.lower_bound(prefix); item != entries_.end() && item->first.starts_with(prefix);
         ++item) {
        // A further slash marks a deeper entry: under "/a/", "/a/b" is listed and "/a/b/c" is not.
        if (item->first.find('/', prefix.size()) == std::string::npos) {
            children.emplace_back(item->second.creationSequence, item->first);
        }
    }
    std::sort(children.begin(), children.end());
    std::vector<std::string> paths;
    paths.reserve(children.size());
    for (auto& child : children) {
        paths.push_back(std::move(child.second));
    }
    return paths;
}

} // namespace wendlo
