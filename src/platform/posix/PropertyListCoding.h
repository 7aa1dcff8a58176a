#pragma once

#include "platform/CoreFoundationValue.h"
#include "platform/Expected.h"
#include "platform/posix/PropertyListValueRules.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wendlo {

// Converts a defaults domain to and from the bytes of a property list, the format in which the
// platform keeps each domain on disk.

// The domain in `bytes`, binary or XML. Nothing when the bytes are not a property list or its top level
// is not a dictionary, when its containers nest deeper than any domain needs (64 levels below the
// top) or its shared objects expand to more values than any domain holds, and when a key holds a NUL
// character: such a file is damage, and is refused before the property-list library builds it. A value
// that a property list can hold but a domain cannot (see `isPropertyListValue`; keyed-archive
// identifiers, dates beyond the encoder's range, integers beyond 64 bits) is left out, the rest kept,
// and each is appended to `dropped` with the reason when given.
std::optional<CFDictionary>
decodePropertyListDomain(std::string_view bytes, std::vector<DroppedPropertyListValue>* dropped = nullptr);

// The domain as a binary property list, which keeps numbers and dates exact. Fails with "the domain
// could not be encoded" when a value cannot be held by a property list (see `isPropertyListValue`).
Expected<std::string> encodePropertyListDomain(const CFDictionary& domain);

// Whether a property list can hold `value`: booleans, numbers, strings and keys of UTF-8 text without NUL
// characters, data, dates in the range of the format's seconds (see PropertyListValueRules.h), and arrays and
// dictionaries of these. Null and Accessibility values cannot.
bool isPropertyListValue(const CFValue& value);

} // namespace wendlo
