#pragma once

#include <cstdlib>
#include <memory>

namespace wendlo {

// A reply (or error) xcb allocated with malloc, freed with it.
struct XcbFree {
    void operator()(void* pointer) const { std::free(pointer); }
};
template <class T>
using XcbReply = std::unique_ptr<T, XcbFree>;

} // namespace wendlo
