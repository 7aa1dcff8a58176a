#pragma once

#include "platform/CoreFoundationValue.h"
#include "platform/posix/PropertyListValueRules.h"

#include <optional>
#include <string_view>
#include <vector>

namespace wendlo {

// Reads a binary property list into a domain, exactly: dates keep their fractions and their range,
// integers of 128 bits keep their value where 64 bits hold it, strings keep every character. The bytes
// must have passed `isPropertyListWithinBounds` (no cycles, bounded nesting and expansion).
//
// Nothing when the file is damage: an object that cannot be read, a top level that is not a
// dictionary, a dictionary key holding a NUL character. A value the domain cannot hold is left out and
// appended to `dropped` with the reason: a string or key that is not UTF-8 text or holds a NUL
// character (a value keyed by such a key goes with it), a date outside the range the format keeps, an
// integer beyond 64 bits, a keyed-archive identifier, a key that is not a string, a type the format
// does not define.
std::optional<CFDictionary> decodeBinaryPropertyListDomain(std::string_view bytes,
                                                           std::vector<DroppedPropertyListValue>& dropped);

} // namespace wendlo
