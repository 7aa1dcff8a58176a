/*
 * Forwards to dlopen, dlsym and dlclose, but answers a null handle itself.
 */
#include "platform/posix/PosixDynamicLoader.h"

#include <dlfcn.h>

namespace wendlo {

// open hands its mode to dlopen untranslated, so the values must agree.
static_assert(DynamicLoadingMode::lazy == RTLD_LAZY);

void* PosixDynamicLoader::open(const char* path, int mode) {
    return ::dlopen(path, mode);
}

void* PosixDynamicLoader::symbol(void* handle, const char* name) {
    // On Linux dlsym takes null as RTLD_DEFAULT and searches globally.
    if (!handle) {
        return nullptr;
    }
    return ::dlsym(handle, name);
}

int PosixDynamicLoader::close(void* handle) {
    return handle ? ::dlclose(handle) : -1;
}

} // namespace wendlo
