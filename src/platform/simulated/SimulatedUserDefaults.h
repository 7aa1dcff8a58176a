#pragma once

#include "platform/UserDefaults.h"

#include <cstddef>
#include <string>

namespace wendlo {

// A defaults domain in memory, for tests and the demo. It keeps values exactly as stored, so a test can
// put any type or any bytes under a key and see whether the program wrote anything back.
class SimulatedUserDefaults final : public UserDefaults {
public:
    std::optional<CFValue> objectForKey(std::string_view key) const override;
    void setObject(const CFValue& value, std::string_view key) override;

    // How many times setObject was called, whatever it stored.
    std::size_t writeCount() const { return writeCount_; }
    const CFDictionary& contents() const { return values_; }

private:
    CFDictionary values_;
    std::size_t writeCount_ = 0;
};

} // namespace wendlo
