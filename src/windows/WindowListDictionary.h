#pragma once

#include "platform/CoreFoundationValue.h"
#include "windows/CoreGraphicsWindowListEntry.h"

#include <optional>

namespace wendlo {

// Reads one dictionary of the window list into `entry`, a default-constructed one (say, one just
// placed in a list, so that the entry and its texts are not moved again). False, with `entry` left as
// it was, when the number, the owner or the bounds is missing or unreadable; every other key falls
// back to its default (no name, no title, layer 0, opaque) when it is missing or of another type.
// Which list the dictionary came from is the caller's to note: the dictionary does not say.
bool readWindowListEntry(const CFValue& dictionary, CoreGraphicsWindowListEntry& entry);

// The window number of a dictionary of the window list, read as `readWindowListEntry` reads
// it; nothing when it is missing or unreadable.
std::optional<WindowIdentifier> windowIdentifierFromDictionary(const CFValue& dictionary);

// Whether `readWindowListEntry` reads an entry from a dictionary whose window number
// `windowIdentifierFromDictionary` read as `number`, without reading the rest.
bool hasRequiredWindowListFields(const CFValue& dictionary, WindowIdentifier number);

} // namespace wendlo
