#pragma once

namespace wendlo {

// Modes of `open`, with the values of the platform's dlopen flags.
namespace DynamicLoadingMode {
inline constexpr int lazy = 1;
} // namespace DynamicLoadingMode

// dlopen, dlsym and dlclose. Handles and symbols are the platform's own opaque pointers.
class DynamicLoader {
public:
    virtual ~DynamicLoader() = default;

    // dlopen: null on failure. A null `path` answers the handle of the symbols already loaded in the
    // process (the program and the libraries it loaded globally).
    virtual void* open(const char* path, int mode) = 0;
    // dlsym: null when the symbol is not found through `handle`.
    virtual void* symbol(void* handle, const char* name) = 0;
    // dlclose: 0 on success.
    virtual int close(void* handle) = 0;
};

} // namespace wendlo
