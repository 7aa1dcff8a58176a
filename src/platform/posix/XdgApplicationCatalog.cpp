/*
 * Walks the application folders in order of precedence and turns their desktop entries into a list
 * of application records, which can then be searched by identifier. Each identifier comes from the
 * file's path below its folder and is claimed before the file is read, so the first file found
 * with it settles the matter for later folders. Files that cannot be read, are not applications,
 * are hidden, or lack a name or a command add nothing to the list, and the scan goes on.
 */
#include "platform/posix/XdgApplicationCatalog.h"

#include "platform/posix/DesktopEntry.h"
#include "platform/posix/FileContents.h"
#include "platform/posix/XdgBaseDirectories.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <system_error>
#include <utility>

namespace wendlo {

namespace {

// Entries translated into every language reach 30 KB; a file beyond this is not an entry.
constexpr std::size_t maximumEntrySize = 1024 * 1024;

// A value of the "strings" type: items separated (and possibly ended) by ";".
std::vector<std::string> listValue(const std::string& value) {
    // Empty items are skipped, so "text/html;image/png;" gives two items and ";;" gives none.
    std::vector<std::string> items;
    std::istringstream parts(value);
    for (std::string item; std::getline(parts, item, ';');) {
        if (!item.empty()) {
            items.push_back(item);
        }
    }
    return items;
}

} // namespace

std::optional<std::vector<std::string>> execArguments(std::string_view exec, const std::string& name,
                                                      const std::string& icon, const std::string& entryPath) {
    // The entry path goes before the icon here, the reverse of this function's own parameters.
    // Both are strings, so the compiler would not notice a swap.
    return execArguments(exec, ExecOptions{name, entryPath, icon, true});
}

std::vector<std::string> XdgApplicationCatalog::applicationFolders() {
    std::vector<std::string> folders;
    // The user's folder goes first so that its entries override the system's in scan(). An empty
    // data home is skipped, since appending to it would name "/applications" at the root.
    if (const std::string dataHome = xdgDataHome(); !dataHome.empty()) {
        folders.push_back(dataHome + "/applications");
    }
    for (const std::string& folder : xdgDataDirectories()) {
        folders.push_back(folder + "/applications");
    }
    return folders;
}

std::vector<XdgApplication> XdgApplicationCatalog::scan(Visibility visibility) const {
    std::vector<XdgApplication> applications;
    std::set<std::string> seen;
    for (const std::string& folder : applicationFolders()) {
        std::error_code error;
        // A folder that does not exist sets the error, so the loop is not entered and the scan
        // moves on to the next folder.
        std::filesystem::recursive_directory_iterator entry(folder, error);
        for (; !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
            const std::filesystem::path& path = entry->path();
            if (path.extension() != ".desktop" || !entry->is_regular_file(error)) {
                continue;
            }
            // The file "tools/org.edit.desktop" below the folder becomes "tools-org.edit": only
            // the last extension is removed, and subfolders are joined with dashes.
            std::string identifier =
                std::filesystem::relative(path, folder, error).replace_extension().string();
            std::replace(identifier.begin(), identifier.end(), '/', '-');
            // The first folder holding an id decides it, even when its entry is hidden.
            if (!seen.insert(identifier).second) {
                continue;
            }
            // An entry that cannot be read whole is passed over, as one that is not an application.
            const Expected<std::string> text = readFileContents(path, maximumEntrySize);
            // The identifier is already taken at this point, so an entry of the same name in a
            // later folder does not stand in for this one.
            if (!text) {
                continue;
            }
            // Installed entries come from anyone: one malformed line must not hide the application.
            const DesktopEntry entry = DesktopEntry::parseLenient(*text);
            // From here on, "entry" is the parsed file and hides the directory iterator. A missing
            // Type compares unequal and skips the file. Hidden excludes an entry under either
            // visibility, NoDisplay only when menu entries are asked for.
            if (entry.string("Type") != "Application" || entry.boolean("Hidden") == true ||
                (visibility == Visibility::shownInMenus && entry.boolean("NoDisplay") == true)) {
                continue;
            }
            // Absent keys become empty strings, which lets the test below catch a missing name or
            // command.
            const auto value = [&entry](std::string_view key) { return entry.string(key).value_or(""); };
            // The values are bound by position, so their order must follow the fields of
            // XdgApplication.
            XdgApplication application{identifier,
                                       path.string(),
                                       value("Name"),
                                       value("Exec"),
                                       value("Icon"),
                                       value("StartupWMClass"),
                                       listValue(value("MimeType")),
                                       listValue(value("Categories")),
                                       value("GenericName"),
                                       value("Comment")};
            if (!application.name.empty() && !application.exec.empty()) {
                applications.push_back(std::move(application));
            }
        }
    }
    return applications;
}

std::optional<XdgApplication> XdgApplicationCatalog::find(const std::vector<XdgApplication>& applications,
                                                          std::string_view identifier) {
    // Compares exactly and returns the first match by value, so the result does not depend on the
    // list staying alive.
    for (const XdgApplication& application : applications) {
        if (application.identifier == identifier) {
            return application;
        }
    }
    return std::nullopt;
}

} // namespace wendlo
