/*
 * Pairs a window-list entry with the reason it was excluded; two pairs are equal only when both
 * entry and reason are.
 */
#pragma once

#include "windows/CoreGraphicsWindowListEntry.h"
#include "windows/WindowExclusionReason.h"

namespace wendlo {

struct ExcludedWindowListEntry {
    CoreGraphicsWindowListEntry windowListEntry;
    WindowExclusionReason exclusionReason;

    friend bool operator==(const ExcludedWindowListEntry&, const ExcludedWindowListEntry&) = default;
};

} // namespace wendlo
