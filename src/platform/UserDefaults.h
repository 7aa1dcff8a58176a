#pragma once

#include "platform/CoreFoundationValue.h"

#include <optional>
#include <string_view>

namespace wendlo {

// The defaults domain of the application (NSUserDefaults), as far as the program uses it: typed
// values under string keys. A reader asks for the type it expects and finds nothing when the value
// under the key is of another type, so a string or a number stored where data is expected reads as
// absent. Main thread only.
class UserDefaults {
public:
    virtual ~UserDefaults() = default;

    // objectForKey: the value under `key`, of whatever type it was stored with; nothing when absent.
    virtual std::optional<CFValue> objectForKey(std::string_view key) const = 0;
    // setObject:forKey: replaces the value under `key`. The new value is seen by the next read at once,
    // also when it cannot be kept beyond this run.
    virtual void setObject(const CFValue& value, std::string_view key) = 0;

    // dataForKey: the bytes under `key`; nothing when absent or when the value is not data.
    std::optional<CFData> dataForKey(std::string_view key) const {
        const std::optional<CFValue> value = objectForKey(key);
        const CFData* data = value ? value->dataValue() : nullptr;
        return data ? std::optional<CFData>(*data) : std::nullopt;
    }
};

// The application's own defaults domain, the bundle identifier.
inline constexpr std::string_view applicationDefaultsDomain = "tech.quillon.wendlo";

} // namespace wendlo
