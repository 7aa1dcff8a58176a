/*
 * Presents scanned desktop entries as application bundles, and overlays them on an ordinary file
 * manager. A path is turned into an identifier, which is searched for in the shared latest scan
 * and, on a miss, in a fresh one. Listing the application folder always rescans, so lookups that
 * follow work from what was just listed. Paths that are not bundle paths fall through to the
 * wrapped file manager for their display name.
 */
#include "platform/xdg/XdgApplicationBundles.h"

namespace wendlo {

namespace {

constexpr std::string_view bundleExtension = ".app";

// The inverse of bundlePathOf. "/Applications/foo.app" has 21 characters; less 14 for the prefix
// and 4 for the extension, 3 remain: "foo". An empty identifier, or one with a slash (something
// inside a bundle), gives nothing.
std::optional<std::string> identifierOf(const std::string& bundlePath) {
    const std::string prefix = std::string(XdgApplicationBundles::folder) + "/";
    if (!bundlePath.starts_with(prefix) || !bundlePath.ends_with(bundleExtension) ||
        bundlePath.size() <= prefix.size() + bundleExtension.size()) {
        return std::nullopt;
    }
    std::string identifier =
        bundlePath.substr(prefix.size(), bundlePath.size() - prefix.size() - bundleExtension.size());
    if (identifier.find('/') != std::string::npos) {
        return std::nullopt;
    }
    return identifier;
}

} // namespace

// The returned reference is to the shared list, which the next rescan replaces: do not keep it or
// its elements across calls.
const std::vector<XdgApplication>& XdgApplicationBundles::rescan() {
    latest_ = catalog_.scan();
    scanned_ = true;
    return latest_;
}

const std::vector<XdgApplication>& XdgApplicationBundles::rescanIfNeverScanned() {
    return scanned_ ? latest_ : rescan();
}

std::optional<XdgApplication> XdgApplicationBundles::applicationAt(const std::string& bundlePath) {
    const auto identifier = identifierOf(bundlePath);
    if (!identifier) {
        return std::nullopt;
    }
    // A hit may be as old as the last scan. Each miss costs a new scan, but a path of the wrong
    // form has already returned without one.
    if (auto found = XdgApplicationCatalog::find(latest_, *identifier)) {
        return found;
    }
    return XdgApplicationCatalog::find(rescan(), *identifier);
}

std::string XdgApplicationBundles::bundlePathOf(const XdgApplication& application) {
    return std::string(folder) + "/" + application.identifier + std::string(bundleExtension);
}

std::optional<std::vector<std::string>>
XdgApplicationFileManager::contentsOfDirectory(const std::string& path, std::uint32_t options) const {
    // Only this exact spelling is listed; the options have no effect on it.
    if (path == XdgApplicationBundles::folder) {
        std::vector<std::string> bundles;
        for (const XdgApplication& application : bundles_->rescan()) {
            bundles.push_back(XdgApplicationBundles::bundlePathOf(application));
        }
        return bundles;
    }
    // Answered here so that real folders of these names on the disk never show through.
    if (path.starts_with("/Applications/") || path.starts_with("/System/Applications")) {
        return std::nullopt;
    }
    return files_->contentsOfDirectory(path, options);
}

std::string XdgApplicationFileManager::displayName(const std::string& path) const {
    if (auto application = bundles_->applicationAt(path)) {
        return application->name;
    }
    return files_->displayName(path);
}

std::optional<std::string>
XdgApplicationFileManager::applicationSubtitle(const std::string& bundlePath) const {
    const auto application = bundles_->applicationAt(bundlePath);
    if (!application) {
        return std::nullopt;
    }
    if (!application->genericName.empty()) {
        return application->genericName;
    }
    if (!application->comment.empty()) {
        return application->comment;
    }
    return std::nullopt;
}

} // namespace wendlo
