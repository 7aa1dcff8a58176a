/*
 * Chooses a program for a package file and launches it with the file's path as the last argument.
 * The user's own command is read first, and the application catalog is scanned only when there is
 * none. Both routes end in start, which turns the launch result into a PackageHandOff. A hand-over
 * means only that the program was started; nothing here waits for it or learns whether the package
 * was installed.
 */
#include "app/updates/DebianPackageInstaller.h"

#include "app/updates/DebianPackage.h"
#include "platform/posix/DesktopEntry.h"

#include <QProcess>
#include <QStringList>
#include <algorithm>

namespace wendlo {
namespace {

bool contains(const std::vector<std::string>& items, std::string_view item) {
    return std::find(items.begin(), items.end(), item) != items.end();
}

} // namespace

DebianPackageInstaller::DebianPackageInstaller(std::shared_ptr<UserDefaults> userDefaults,
                                               ProgramStarter start, XdgApplicationCatalog catalog)
    : userDefaults_(std::move(userDefaults)), start_(std::move(start)), catalog_(std::move(catalog)) {}

std::optional<XdgApplication>
DebianPackageInstaller::knownInstaller(const std::vector<XdgApplication>& applications) {
    for (const XdgApplication& application : applications) {
        if (contains(application.mimeTypes, debianPackageMimeType) &&
            contains(application.categories, "PackageManager")) {
            return application;
        }
    }
    return std::nullopt;
}

PackageHandOff DebianPackageInstaller::install(const std::string& packagePath) {
    if (const auto stored = userDefaults_->objectForKey(updateInstallerCommandDefaultsKey)) {
        // A stored value that is not a string, or is an empty one, counts as not set and falls
        // through to the catalog.
        if (const CFString* command = stored->stringValue(); command && !command->empty()) {
            const std::string text(*command);
            auto arguments = execArguments(text);
            // A command that is set but cannot be parsed ends in failed; the catalog is not tried
            // as a substitute.
            if (!arguments) {
                return {PackageHandOff::Outcome::failed, "the installer command of \"" +
                                                             std::string(updateInstallerCommandDefaultsKey) +
                                                             "\" cannot be read: " + text};
            }
            return start(std::move(*arguments), packagePath, text);
        }
    }
    const auto installer =
        knownInstaller(catalog_.scan(XdgApplicationCatalog::Visibility::includingNoDisplay));
    if (!installer) {
        return {PackageHandOff::Outcome::noInstallerKnown, {}};
    }
    // The file field code (%f, %F, %u or %U) ends an installer's Exec in practice; it expands to
    // nothing here and the package follows the other arguments.
    auto arguments = execArguments(installer->exec, installer->name, installer->icon, installer->entryPath);
    if (!arguments) {
        return {PackageHandOff::Outcome::failed,
                "the Exec value of " + installer->entryPath + " cannot be read: " + installer->exec};
    }
    return start(std::move(*arguments), packagePath, installer->name);
}

PackageHandOff DebianPackageInstaller::start(std::vector<std::string> arguments,
                                             const std::string& packagePath, const std::string& name) {
    arguments.push_back(packagePath);
    if (!start_(arguments)) {
        return {PackageHandOff::Outcome::failed, name + " could not be started"};
    }
    return {PackageHandOff::Outcome::handedOver, name};
}

bool DebianPackageInstaller::startDetached(const std::vector<std::string>& arguments) {
    QStringList rest;
    for (std::size_t index = 1; index < arguments.size(); ++index) {
        rest << QString::fromStdString(arguments[index]);
    }
    // The arguments go over as a list with no shell between, so spaces and quotes in the package
    // path need no escaping. front() needs a vector that holds at least the program.
    return QProcess::startDetached(QString::fromStdString(arguments.front()), rest);
}

} // namespace wendlo
