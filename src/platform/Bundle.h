#pragma once

#include "platform/CoreFoundationValue.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace wendlo {

// The application bundle's information dictionary (Info.plist), read by key.
class Bundle {
public:
    virtual ~Bundle() = default;
    // The value under `key`, of whatever type it has; nothing when the key is absent.
    virtual std::optional<CFValue> objectForInfoDictionaryKey(std::string_view key) const = 0;
};

// A bundle whose information dictionary is given whole, as the program's own is at build time.
class StaticBundle final : public Bundle {
public:
    explicit StaticBundle(std::map<std::string, CFValue, std::less<>> information)
        : information_(std::move(information)) {}

    std::optional<CFValue> objectForInfoDictionaryKey(std::string_view key) const override {
        const auto found = information_.find(key);
        if (found == information_.end()) {
            return std::nullopt;
        }
        return found->second;
    }

private:
    std::map<std::string, CFValue, std::less<>> information_;
};

} // namespace wendlo
