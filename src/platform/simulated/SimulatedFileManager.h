#pragma once

#include "platform/FileManager.h"
#include "platform/simulated/SimulatedDesktop.h"

#include <memory>

namespace wendlo {

// The file manager over the simulated desktop's disk. A folder marked unreadable, or a path that is
// not a folder, cannot be listed. Every listing asked for is counted, so that tests can see a cache work.
class SimulatedFileManager final : public FileManager {
public:
    explicit SimulatedFileManager(std::shared_ptr<SimulatedDesktop> desktop) : desktop_(std::move(desktop)) {}

    std::optional<std::vector<std::string>> contentsOfDirectory(const std::string& path,
                                                                std::uint32_t options) const override;
    std::string displayName(const std::string& path) const override;
    std::string homeDirectoryForCurrentUser() const override;

    int directoryListingCount() const { return directoryListingCount_; }

private:
    std::shared_ptr<SimulatedDesktop> desktop_;
    mutable int directoryListingCount_ = 0;
};

} // namespace wendlo
