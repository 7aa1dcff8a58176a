#pragma once

#include "platform/DynamicLoader.h"

namespace wendlo {

// The system's own dynamic loader.
class PosixDynamicLoader final : public DynamicLoader {
public:
    void* open(const char* path, int mode) override;
    void* symbol(void* handle, const char* name) override;
    int close(void* handle) override;
};

} // namespace wendlo
