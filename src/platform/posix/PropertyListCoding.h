#pragma once

#include "platform/CoreFoundationValue.h"

#include <optional>
#include <string>
#include <string_view>

namespace wendlo {

// Converts a defaults domain to and from the bytes of a property list, the format in which the
// platform keeps each domain on disk.

// The domain in `bytes`, binary or XML. Nothing when the bytes are not a property list or its top level
// is not a dictionary, and when its containers nest deeper than any domain needs (64 levels below the
// top) or its shared objects expand to more values than any domain holds: such a file is damage, and is
// refused before the property-list library builds it. Values that a property list can hold but a
// domain cannot (keyed-archive identifiers) are left out, as if never stored.
std::optional<CFDictionary> decodePropertyListDomain(std::string_view bytes);

// The domain as a binary property list, which keeps numbers and dates exact. Nothing when a value
// cannot be held by a property list (see `isPropertyListValue`).
std::optional<std::string> encodePropertyListDomain(const CFDictionary& domain);

// Whether a property list can hold `value`: booleans, numbers, strings and keys without NUL characters,
// data, dates in the range of the format's seconds, and arrays and dictionaries of these. Null and
// Accessibility values cannot.
bool isPropertyListValue(const CFValue& value);

} // namespace wendlo
