#pragma once

#include <cstdint>

namespace wendlo {

// The platform's two-word process serial number.
struct ProcessSerialNumber {
    std::uint32_t highLongOfPSN = 0;
    std::uint32_t lowLongOfPSN = 0;
};

using CGError = std::int32_t;
using OSStatus = std::int32_t;
inline constexpr OSStatus noErr = 0;

// The C signatures of the private window-server calls and of the serial-number lookup, as loaded at
// run time.
using SetFrontProcessWithOptionsFunction = CGError (*)(ProcessSerialNumber*, std::uint32_t, std::uint32_t);
using PostEventRecordToFunction = CGError (*)(ProcessSerialNumber*, std::uint8_t*);
using GetProcessForProcessIdentifierFunction = OSStatus (*)(std::int32_t, ProcessSerialNumber*);

} // namespace wendlo
