#include "platform/posix/PropertyListFileUserDefaults.h"

#include "platform/posix/AtomicFileWriter.h"
#include "platform/posix/PropertyListCoding.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

namespace wendlo {

namespace {

// Far beyond any domain the program writes; a bigger file is damage, not preferences.
constexpr std::uintmax_t maximumFileSize = 16 * 1024 * 1024;

std::filesystem::path absolutePathFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (!value || *value == '\0') {
        return {};
    }
    std::filesystem::path path(value);
    return path.is_absolute() ? path : std::filesystem::path();
}

std::optional<std::string> readSmallFile(const std::filesystem::path& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > maximumFileSize) {
        return std::nullopt;
    }
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        return std::nullopt;
    }
    std::string bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    if (stream.bad()) {
        return std::nullopt;
    }
    return bytes;
}

} // namespace

PropertyListFileUserDefaults::PropertyListFileUserDefaults(std::string domain, std::filesystem::path folder) {
    if (!folder.empty()) {
        filePath_ = folder / (domain + ".plist");
    }
    load();
}

std::filesystem::path PropertyListFileUserDefaults::userConfigurationFolder() {
    if (auto configuration = absolutePathFromEnvironment("XDG_CONFIG_HOME"); !configuration.empty()) {
        return configuration;
    }
    if (auto home = absolutePathFromEnvironment("HOME"); !home.empty()) {
        return home / ".config";
    }
    return {};
}

std::optional<CFValue> PropertyListFileUserDefaults::objectForKey(std::string_view key) const {
    auto entry = values_.find(key);
    return entry == values_.end() ? std::nullopt : std::optional<CFValue>(entry->second);
}

void PropertyListFileUserDefaults::setObject(const CFValue& value, std::string_view key) {
    const std::string name(key);
    // The key is checked with the value: a property list cannot hold a key with a NUL in it either.
    if (!isPropertyListValue(CFValue::dictionary({{name, value}}))) {
        log_.error("defaults value for key %{public}s is not a property list; not stored", name);
        return;
    }
    values_.insert_or_assign(name, value);
    save();
}

void PropertyListFileUserDefaults::load() {
    std::error_code error;
    if (filePath_.empty() || !std::filesystem::exists(filePath_, error)) {
        return;
    }
    std::optional<std::string> bytes = readSmallFile(filePath_);
    std::optional<CFDictionary> domain = bytes ? decodePropertyListDomain(*bytes) : std::nullopt;
    if (!domain) {
        log_.info("defaults file %{public}s is damaged; reading it as empty", filePath_.string());
        return;
    }
    values_ = std::move(*domain);
}

void PropertyListFileUserDefaults::save() const {
    if (filePath_.empty()) {
        return;
    }
    const std::optional<std::string> bytes = encodePropertyListDomain(values_);
    std::optional<std::string> failure = bytes
                                             ? AtomicFileWriter::write(filePath_, *bytes)
                                             : std::optional<std::string>("the domain could not be encoded");
    if (failure) {
        log_.error("failed to write defaults file %{public}s: %{public}s", filePath_.string(), *failure);
    }
}

} // namespace wendlo
