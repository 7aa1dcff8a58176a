/*
 * Takes paths apart purely as text, without asking the file system. Trailing slashes are dropped
 * first, and both extension functions share one rule for which dot counts, so their results agree.
 */
#include "platform/PathComponents.h"

namespace wendlo {

namespace {
// Stops at one character, so "//" becomes "/" and not an empty path.
std::string_view withoutTrailingSlashes(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') {
        path.remove_suffix(1);
    }
    return path;
}

std::string_view lastComponentView(std::string_view path) {
    path = withoutTrailingSlashes(path);
    const std::size_t slash = path.rfind('/');
    // The size test keeps "/" whole; cutting after its slash would leave nothing.
    return slash == std::string_view::npos || path.size() == 1 ? path : path.substr(slash + 1);
}

// The position of the "." that starts the extension, or npos.
std::size_t extensionDot(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    // A leading or final dot starts no extension: ".hidden" and "file." have none, while
    // "a.tar.gz" gives position 5.
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) {
        return std::string_view::npos;
    }
    return dot;
}
} // namespace

std::string lastPathComponent(std::string_view path) {
    return std::string(lastComponentView(path));
}

std::string deletingLastPathComponent(std::string_view path) {
    path = withoutTrailingSlashes(path);
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) {
        return "";
    }
    return slash == 0 ? "/" : std::string(path.substr(0, slash));
}

std::string pathExtension(std::string_view path) {
    const std::string_view name = lastComponentView(path);
    const std::size_t dot = extensionDot(name);
    return dot == std::string_view::npos ? "" : std::string(name.substr(dot + 1));
}

std::string lastPathComponentDeletingExtension(std::string_view path) {
    const std::string_view name = lastComponentView(path);
    // Without an extension the count is npos, which makes substr take the whole name.
    return std::string(name.substr(0, extensionDot(name)));
}

} // namespace wendlo
