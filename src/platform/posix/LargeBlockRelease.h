#pragma once

#include <cstddef>

namespace wendlo {

// Serves every block of at least `largeBlockBytes` from a mapping of its own, returned to the system
// as soon as it is freed. The program's large blocks are images: window previews and the server's
// replies they are read from, which come and go by the hundred as windows are captured again. From
// the heap (where glibc puts them once a freed block has raised its threshold, up to 32 MB) they
// leave it in holes that are kept, and the resident memory grows with every burst of captures.
// Call once, first thing; said in the log when the allocator refuses, as a sanitizer's does.
void releaseLargeBlocksWhenFreed();

inline constexpr std::size_t largeBlockBytes = 64 * 1024;

} // namespace wendlo
