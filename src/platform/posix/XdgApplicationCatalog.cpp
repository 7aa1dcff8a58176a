#include "platform/posix/XdgApplicationCatalog.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>
#include <utility>

namespace wendlo {

namespace {

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

std::string unescapedValue(std::string_view value) {
    std::string result;
    result.reserve(value.size());
    for (std::size_t index = 0; index < value.size(); ++index) {
        if (value[index] != '\\' || index + 1 == value.size()) {
            result.push_back(value[index]);
            continue;
        }
        switch (const char next = value[++index]) {
        case 's':
            result.push_back(' ');
            break;
        case 'n':
            result.push_back('\n');
            break;
        case 't':
            result.push_back('\t');
            break;
        case 'r':
            result.push_back('\r');
            break;
        case '\\':
            result.push_back('\\');
            break;
        default:
            result.push_back('\\');
            result.push_back(next);
            break;
        }
    }
    return result;
}

bool isTrue(const std::map<std::string, std::string, std::less<>>& keys, std::string_view key) {
    const auto found = keys.find(key);
    return found != keys.end() && found->second == "true";
}

std::string valueOr(const std::map<std::string, std::string, std::less<>>& keys, std::string_view key) {
    const auto found = keys.find(key);
    return found == keys.end() ? std::string() : found->second;
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

} // namespace

std::map<std::string, std::string, std::less<>> parseDesktopEntryGroup(std::string_view text) {
    std::map<std::string, std::string, std::less<>> keys;
    bool inEntryGroup = false;
    std::istringstream lines{std::string(text)};
    for (std::string line; std::getline(lines, line);) {
        const std::string_view content = trimmed(line);
        if (content.empty() || content.front() == '#') {
            continue;
        }
        if (content.front() == '[') {
            inEntryGroup = content == "[Desktop Entry]";
            continue;
        }
        const auto equals = content.find('=');
        if (!inEntryGroup || equals == std::string_view::npos) {
            continue;
        }
        const std::string key(trimmed(content.substr(0, equals)));
        if (!key.empty()) {
            keys.emplace(key, unescapedValue(trimmed(content.substr(equals + 1))));
        }
    }
    return keys;
}

std::optional<std::vector<std::string>> execArguments(std::string_view exec, const std::string& name,
                                                      const std::string& icon, const std::string& entryPath) {
    std::vector<std::string> arguments;
    std::string current;
    bool inArgument = false;
    bool quoted = false;
    for (std::size_t index = 0; index < exec.size(); ++index) {
        const char character = exec[index];
        if (quoted) {
            if (character == '"') {
                quoted = false;
            } else if (character == '\\' && index + 1 < exec.size() &&
                       std::string_view("\"`$\\").find(exec[index + 1]) != std::string_view::npos) {
                current.push_back(exec[++index]);
            } else {
                current.push_back(character);
            }
            continue;
        }
        if (character == ' ' || character == '\t') {
            if (inArgument) {
                arguments.push_back(std::exchange(current, {}));
                inArgument = false;
            }
            continue;
        }
        inArgument = true;
        if (character == '"') {
            quoted = true;
            continue;
        }
        if (character == '%' && index + 1 < exec.size()) {
            // Field codes stand alone or inside an argument; the launcher opens no files or URLs.
            switch (exec[++index]) {
            case '%':
                current.push_back('%');
                break;
            case 'c':
                current += name;
                break;
            case 'k':
                current += entryPath;
                break;
            case 'i':
                if (!icon.empty() && current.empty()) {
                    arguments.push_back("--icon");
                    current = icon;
                }
                break;
            default:
                break;
            }
            continue;
        }
        current.push_back(character);
    }
    if (quoted) {
        return std::nullopt;
    }
    if (inArgument && !current.empty()) {
        arguments.push_back(std::move(current));
    }
    if (arguments.empty() || arguments.front().empty()) {
        return std::nullopt;
    }
    return arguments;
}

std::vector<std::string> XdgApplicationCatalog::applicationFolders() {
    std::vector<std::string> folders;
    std::string dataHome = environment("XDG_DATA_HOME");
    if (dataHome.empty() || dataHome.front() != '/') {
        const std::string home = environment("HOME");
        dataHome = home.empty() ? std::string() : home + "/.local/share";
    }
    if (!dataHome.empty()) {
        folders.push_back(dataHome + "/applications");
    }
    std::string dataDirs = environment("XDG_DATA_DIRS");
    if (dataDirs.empty()) {
        dataDirs = "/usr/local/share:/usr/share";
    }
    std::istringstream parts(dataDirs);
    for (std::string folder; std::getline(parts, folder, ':');) {
        // Relative entries are ignored, as the base-directory rules require.
        if (!folder.empty() && folder.front() == '/') {
            folders.push_back(folder + "/applications");
        }
    }
    return folders;
}

std::vector<XdgApplication> XdgApplicationCatalog::scan() const {
    std::vector<XdgApplication> applications;
    std::set<std::string> seen;
    for (const std::string& folder : applicationFolders()) {
        std::error_code error;
        std::filesystem::recursive_directory_iterator entry(folder, error);
        for (; !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
            const std::filesystem::path& path = entry->path();
            if (path.extension() != ".desktop" || !entry->is_regular_file(error)) {
                continue;
            }
            std::string identifier =
                std::filesystem::relative(path, folder, error).replace_extension().string();
            std::replace(identifier.begin(), identifier.end(), '/', '-');
            // The first folder holding an id decides it, even when its entry is hidden.
            if (!seen.insert(identifier).second) {
                continue;
            }
            std::ifstream file(path, std::ios::binary);
            std::ostringstream text;
            text << file.rdbuf();
            const auto keys = parseDesktopEntryGroup(text.str());
            if (valueOr(keys, "Type") != "Application" || isTrue(keys, "NoDisplay") ||
                isTrue(keys, "Hidden")) {
                continue;
            }
            XdgApplication application{identifier,
                                       path.string(),
                                       valueOr(keys, "Name"),
                                       valueOr(keys, "Exec"),
                                       valueOr(keys, "Icon"),
                                       valueOr(keys, "StartupWMClass")};
            if (!application.name.empty() && !application.exec.empty()) {
                applications.push_back(std::move(application));
            }
        }
    }
    return applications;
}

std::optional<XdgApplication> XdgApplicationCatalog::find(const std::vector<XdgApplication>& applications,
                                                          std::string_view identifier) {
    for (const XdgApplication& application : applications) {
        if (application.identifier == identifier) {
            return application;
        }
    }
    return std::nullopt;
}

} // namespace wendlo
