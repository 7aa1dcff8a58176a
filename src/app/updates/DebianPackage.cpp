/*
 * Recognises a Debian package by its opening bytes and builds the apt command line for one,
 * quoting the folder and the file name separately for the shell.
 */
#include "app/updates/DebianPackage.h"

#include <filesystem>

namespace wendlo {
namespace {

// Single quotes keep every character as written; a quote itself is closed, escaped and reopened.
std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (const char character : text) {
        quoted += character == '\'' ? std::string("'\\''") : std::string(1, character);
    }
    return quoted + "'";
}

} // namespace

bool isDebianPackage(std::string_view bytes) {
    constexpr std::string_view archiveMagic = "!<arch>\n";
    constexpr std::string_view firstMember = "debian-binary";
    // The second substr starts at 8 and is reached only once the eight magic bytes have matched,
    // so input shorter than that gives false instead of throwing.
    return bytes.substr(0, archiveMagic.size()) == archiveMagic &&
           bytes.substr(archiveMagic.size(), firstMember.size()) == firstMember;
}

std::string aptInstallCommand(const std::string& packagePath) {
    const std::filesystem::path path(packagePath);
    return "cd " + shellQuoted(path.parent_path().string()) + " && sudo apt install " +
           shellQuoted("./" + path.filename().string());
}

} // namespace wendlo
