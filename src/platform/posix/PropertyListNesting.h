#pragma once

#include <cstdint>
#include <string_view>

namespace wendlo {

// The property-list library converts nested containers recursively, and a binary list's shared
// objects expand into one copy per reference, so hostile nesting exhausts a recursive reader's stack
// and a small file of shared references expands without end. This check reads the bytes without
// recursion before any reader builds them.

struct PropertyListBounds {
    int maximumDepth;           // containers below the top level, as a decoded domain counts them
    std::uint64_t maximumNodes; // values in the expanded tree (binary lists only; XML is as big as it is)
};

// Whether the property list in `bytes` (binary or XML) stays within `bounds`. A binary list whose
// structure cannot be followed (references out of range, a reference cycle) is outside them; an XML
// list is judged by how deeply its elements nest and refused when a key holds a NUL character (the
// library would cut the key there), the rest being the library's to refuse.
bool isPropertyListWithinBounds(std::string_view bytes, PropertyListBounds bounds);

} // namespace wendlo
