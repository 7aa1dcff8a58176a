#pragma once

#include "app/updates/FeedUpdater.h"
#include "platform/UserDefaults.h"
#include "platform/posix/XdgApplicationCatalog.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wendlo {

// Key of the user's own installer command in the user defaults (a string in the quoting of a desktop
// entry's Exec value, "gdebi-gtk" or "pkexec apt-get install"); the package's path is its last argument.
inline constexpr std::string_view updateInstallerCommandDefaultsKey = "updateInstallerCommand";

// Hands a verified Debian package to a package installer, which shows it and asks before installing:
// the command of the user defaults when one is set, else the first installed package manager that
// opens Debian packages (`knownInstaller`), else nothing (the updater then shows the apt command).
// Main thread only.
class DebianPackageInstaller final : public PackageInstaller {
public:
    // Starts a program detached from Wendlo (the arguments' first is the program); false when it could
    // not be started. Tests give their own.
    using ProgramStarter = std::function<bool(const std::vector<std::string>& arguments)>;

    explicit DebianPackageInstaller(std::shared_ptr<UserDefaults> userDefaults,
                                    ProgramStarter start = startDetached,
                                    XdgApplicationCatalog catalog = XdgApplicationCatalog());

    PackageHandOff install(const std::string& packagePath) override;

    // A package manager ("PackageManager" among its categories) that opens Debian packages, in the
    // catalog's order of precedence; an archive manager that merely lists the type is not one.
    static std::optional<XdgApplication> knownInstaller(const std::vector<XdgApplication>& applications);
    static bool startDetached(const std::vector<std::string>& arguments);

private:
    PackageHandOff start(std::vector<std::string> arguments, const std::string& packagePath,
                         const std::string& name);

    std::shared_ptr<UserDefaults> userDefaults_;
    ProgramStarter start_;
    XdgApplicationCatalog catalog_;
};

} // namespace wendlo
