#pragma once

#include "platform/FileManager.h"
#include "platform/posix/XdgApplicationCatalog.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wendlo {

// The installed applications presented where the launcher looks for application bundles: each
// desktop entry appears as "/Applications/<desktop-file id>.app", named by its Name. The latest scan
// is shared by the file manager (which lists it) and the workspace (which launches from it).
class XdgApplicationBundles {
public:
    static constexpr std::string_view folder = "/Applications";

    const std::vector<XdgApplication>& rescan();
    const std::vector<XdgApplication>& rescanIfNeverScanned();
    // The application behind a bundle path, from the latest scan (scanning once when there was none
    // or it is not in it).
    std::optional<XdgApplication> applicationAt(const std::string& bundlePath);
    static std::string bundlePathOf(const XdgApplication& application);

private:
    XdgApplicationCatalog catalog_;
    std::vector<XdgApplication> latest_;
    bool scanned_ = false;
};

// The file manager of the local file system, except that the launcher's application folders list
// the desktop entries (and only "/Applications" has any), with their names as display names.
class XdgApplicationFileManager final : public FileManager {
public:
    XdgApplicationFileManager(std::shared_ptr<FileManager> files,
                              std::shared_ptr<XdgApplicationBundles> bundles)
        : files_(std::move(files)), bundles_(std::move(bundles)) {}

    std::optional<std::vector<std::string>> contentsOfDirectory(const std::string& path,
                                                                std::uint32_t options) const override;
    std::string displayName(const std::string& path) const override;
    // An entry's GenericName, else its Comment.
    std::optional<std::string> applicationSubtitle(const std::string& bundlePath) const override;
    std::string homeDirectoryForCurrentUser() const override { return files_->homeDirectoryForCurrentUser(); }

private:
    std::shared_ptr<FileManager> files_;
    std::shared_ptr<XdgApplicationBundles> bundles_;
};

} // namespace wendlo
