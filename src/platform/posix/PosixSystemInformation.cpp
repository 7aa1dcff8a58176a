#include "platform/posix/PosixSystemInformation.h"

#include "platform/posix/FileContents.h"

#include <sstream>
#include <sys/utsname.h>

namespace wendlo {
namespace {

// os-release is a few hundred bytes and a firmware value at most a page; a larger file is not one of
// them, and is passed over as a missing one is.
constexpr std::size_t maximumFileSize = 64 * 1024;

std::string trimmed(std::string text) {
    const auto isSpace = [](char character) {
        return character == ' ' || character == '\t' || character == '\n' || character == '\r';
    };
    while (!text.empty() && isSpace(text.back())) {
        text.pop_back();
    }
    std::size_t start = 0;
    while (start < text.size() && isSpace(text[start])) {
        ++start;
    }
    return text.substr(start);
}

// os-release values follow shell quoting: double quotes with backslash escapes, single quotes taken
// literally, or a bare word.
std::string unquotedShellValue(const std::string& value) {
    // Quotes may open and close within a value: a"b c"d gives ab cd. A backslash at the very end
    // has nothing to escape and is kept.
    std::string result;
    char quote = 0;
    for (std::size_t index = 0; index < value.size(); ++index) {
        const char character = value[index];
        if (quote == 0 && (character == '"' || character == '\'')) {
            quote = character;
        } else if (quote != 0 && character == quote) {
            quote = 0;
        } else if (quote != '\'' && character == '\\' && index + 1 < value.size()) {
            result += value[++index];
        } else {
            result += character;
        }
    }
    return result;
}

} // namespace

std::optional<std::string> osReleaseValue(const std::string& text, const std::string& key) {
    std::istringstream lines(text);
    std::string line;
    const std::string prefix = key + "=";
    while (std::getline(lines, line)) {
        // Matches at position 0 only, so looking up NAME does not stop at a PRETTY_NAME line. The
        // first matching line wins.
        if (line.rfind(prefix, 0) == 0) {
            // Trimming comes before unquoting, so spaces inside the quotes survive.
            return unquotedShellValue(trimmed(line.substr(prefix.size())));
        }
    }
    return std::nullopt;
}

PosixSystemInformation::PosixSystemInformation(std::string root, std::string kernelRelease)
    : root_(std::move(root)), kernelRelease_(std::move(kernelRelease)) {
    // The paths appended later begin with a slash: "/" becomes empty here, and "/tmp/x/" becomes
    // "/tmp/x".
    if (!root_.empty() && root_.back() == '/') {
        root_.pop_back();
    }
    // A release passed in takes precedence over uname. If uname fails the release stays empty, and
    // the version string leaves the kernel out.
    if (kernelRelease_.empty()) {
        utsname names{};
        if (uname(&names) == 0) {
            kernelRelease_ = names.release;
        }
    }
}

std::string PosixSystemInformation::operatingSystemVersionString() const {
    std::string name;
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        if (const auto text = readFileContents(root_ + path, maximumFileSize)) {
            name = osReleaseValue(*text, "PRETTY_NAME").value_or(osReleaseValue(*text, "NAME").value_or(""));
            break;
        }
    }
    if (name.empty()) {
        name = "Linux";
    }
    if (kernelRelease_.empty()) {
        return name;
    }
    return name + " (kernel " + kernelRelease_ + ")";
}

// The firmware's vendor and product ("LENOVO 20XW…", "QEMU Standard PC (Q35 + ICH9, 2009)"), the board
// where the product is not filled in, the device tree's model on machines without DMI.
std::optional<std::string> PosixSystemInformation::hardwareModel() const {
    const auto read = [this](const std::string& path) -> std::string {
        const auto text = readFileContents(root_ + path, maximumFileSize);
        return text ? trimmed(*text) : std::string();
    };
    const std::string dmi = "/sys/class/dmi/id/";
    for (const auto& [vendorFile, productFile] :
         {std::pair{"sys_vendor", "product_name"}, std::pair{"board_vendor", "board_name"}}) {
        const std::string product = read(dmi + productFile);
        if (product.empty()) {
            continue;
        }
        const std::string vendor = read(dmi + vendorFile);
        if (vendor.empty() || product.rfind(vendor, 0) == 0) {
            return product;
        }
        return vendor + " " + product;
    }
    std::string model = read("/proc/device-tree/model");
    model = model.substr(0, model.find('\0'));
    if (!model.empty()) {
        return model;
    }
    return std::nullopt;
}

} // namespace wendlo
