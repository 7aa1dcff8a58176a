#pragma once

#include "platform/CoreFoundationValue.h"
#include "windows/CoreGraphicsWindowListEntry.h"

#include <optional>

namespace wendlo {

// Reads one dictionary of the window list. Nothing when the number, the owner or the bounds is
// missing or unreadable; every other key falls back to its default (no name, no title, layer 0,
// opaque) when it is missing or of another type.
std::optional<CoreGraphicsWindowListEntry> windowListEntryFromDictionary(const CFValue& dictionary,
                                                                         bool isPresentInOnScreenList);
// The same reading into a default-constructed `entry` (say, one just placed in a list), which is left
// as it was when the answer is false.
bool readWindowListEntry(const CFValue& dictionary, bool isPresentInOnScreenList,
                         CoreGraphicsWindowListEntry& entry);

// The window number of a dictionary of the window list, read as `windowListEntryFromDictionary` reads
// it; nothing when it is missing or unreadable.
std::optional<WindowIdentifier> windowIdentifierFromDictionary(const CFValue& dictionary);

// Whether `windowListEntryFromDictionary` gives an entry for a dictionary whose window number
// `windowIdentifierFromDictionary` read as `number`, without reading the rest.
bool hasRequiredWindowListFields(const CFValue& dictionary, WindowIdentifier number);

} // namespace wendlo
