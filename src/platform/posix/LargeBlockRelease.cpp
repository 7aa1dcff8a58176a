#include "platform/posix/LargeBlockRelease.h"

#include "platform/Logging.h"

#include <malloc.h>

namespace wendlo {

void releaseLargeBlocksWhenFreed() {
    // A fixed threshold also keeps glibc from raising it (and the heap's trim threshold with it).
    if (mallopt(M_MMAP_THRESHOLD, int(largeBlockBytes)) != 1) {
        Logger{LogCategory::lifecycle}.debug("the allocator keeps its own threshold for mapped blocks");
    }
}

} // namespace wendlo
