#pragma once

#include "platform/Date.h"
#include "platform/Logging.h"
#include "platform/UserDefaults.h"

#include <filesystem>
#include <optional>
#include <string>

namespace wendlo {

// A defaults domain kept in a property-list file named after the domain ("<domain>.plist") in the
// user's configuration folder. The file is read once, when the domain is opened; every write updates
// the values in memory and then replaces the whole file atomically, so a crash never leaves a
// half-written domain. A symbolic link in the file's place is followed: its target is read and
// replaced, and the link stays. Opening the domain removes the temporary files that writes killed
// part-way left beside the file (those untouched for a minute, so that another process's write in
// progress keeps its own).
//
// Any damage to the file (empty, truncated, not a property list, a top level that is not a dictionary,
// nesting deeper than any domain, bigger than any domain) reads as an empty domain, and a value of an
// unknown type reads as absent. Since one flipped byte would otherwise cost every value still in the
// file, the first write keeps the damaged file beside the new one as "NAME.damaged-YYYYMMDDTHHMMSSZ"
// (time from the clock, in UTC), logged at error level; the newest `maximumDamagedCopies` are kept. When
// the damaged file cannot be kept, the write does not replace it. A write that cannot reach the disk
// is logged and kept in memory for this run. Values that a property list cannot hold are refused and
// logged; such a value found in the file (a foreign writer's) is dropped with a logged line, and the
// rest of the file is kept, so that no write fails because of it.
class PropertyListFileUserDefaults final : public UserDefaults {
public:
    static constexpr std::size_t maximumDamagedCopies = 5;

    // `folder` is where the file lives; by default the user's configuration folder (see below). An
    // empty folder keeps the domain in memory only. `clock` dates the kept damaged files and judges
    // temporary files stale; by default the system's wall clock.
    explicit PropertyListFileUserDefaults(std::string domain = std::string(applicationDefaultsDomain),
                                          std::filesystem::path folder = userConfigurationFolder(),
                                          Clock clock = {});

    std::optional<CFValue> objectForKey(std::string_view key) const override;
    void setObject(const CFValue& value, std::string_view key) override;

    const std::filesystem::path& filePath() const { return filePath_; }

    // $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config when $HOME is absolute, else
    // nothing (an empty path).
    static std::filesystem::path userConfigurationFolder();

private:
    void load();
    void removeStaleTemporaryFiles() const;
    bool keepDamagedFile();
    void removeOldDamagedCopies(const std::filesystem::path& damagedFile) const;
    void save();

    std::filesystem::path filePath_;
    Clock clock_;
    bool fileIsDamaged_ = false; // and not yet kept
    CFDictionary values_;
    Logger log_{LogCategory::preferences};
};

} // namespace wendlo
