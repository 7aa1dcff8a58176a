#include "platform/FreedMemory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace wendlo {

void returnFreedMemory() {
#if defined(__GLIBC__)
    // Its answer (whether anything was given back) changes nothing for the caller.
    (void)malloc_trim(0);
#endif
}

} // namespace wendlo
