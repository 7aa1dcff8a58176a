#pragma once

#include "platform/Logging.h"
#include "platform/UserDefaults.h"

#include <filesystem>
#include <optional>
#include <string>

namespace wendlo {

// A defaults domain kept in a property-list file named after the domain ("<domain>.plist") in the
// user's configuration folder. The file is read once, when the domain is opened; every write updates
// the values in memory and then replaces the whole file atomically, so a crash never leaves a
// half-written domain. Any damage to the file (missing, empty, truncated, not a property list, a top
// level that is not a dictionary) reads as an empty domain, and a value of an unknown type reads as
// absent; the next write replaces the damaged file. A write that cannot reach the disk is logged and
// kept in memory for this run. Values that a property list cannot hold are refused and logged.
class PropertyListFileUserDefaults final : public UserDefaults {
public:
    // `folder` is where the file lives; by default the user's configuration folder (see below). An
    // empty folder keeps the domain in memory only.
    explicit PropertyListFileUserDefaults(std::string domain = std::string(applicationDefaultsDomain),
                                          std::filesystem::path folder = userConfigurationFolder());

    std::optional<CFValue> objectForKey(std::string_view key) const override;
    void setObject(const CFValue& value, std::string_view key) override;

    const std::filesystem::path& filePath() const { return filePath_; }

    // $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config when $HOME is absolute, else
    // nothing (an empty path).
    static std::filesystem::path userConfigurationFolder();

private:
    void load();
    void save() const;

    std::filesystem::path filePath_;
    CFDictionary values_;
    Logger log_{LogCategory::preferences};
};

} // namespace wendlo
