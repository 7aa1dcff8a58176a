/*
 * Keeps values in a dictionary and hands out copies, or nullopt for a missing key; storing an
 * equal value still counts.
 */
#include "platform/simulated/SimulatedUserDefaults.h"

namespace wendlo {

std::optional<CFValue> SimulatedUserDefaults::objectForKey(std::string_view key) const {
    auto entry = values_.find(key);
    return entry == values_.end() ? std::nullopt : std::optional<CFValue>(entry->second);
}

void SimulatedUserDefaults::setObject(const CFValue& value, std::string_view key) {
    ++writeCount_;
    values_.insert_or_assign(std::string(key), value);
}

} // namespace wendlo
