#pragma once

// Counts every allocation of the program that includes it, so that a benchmark can tell whether its
// path allocates and how many bytes stay allocated. Include it in one file of a program only: it
// replaces the global operator new and delete.
#include <cstddef>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace wendlo::bench {

// Allocations made through operator new so far.
inline std::size_t allocationCount = 0;
// Bytes allocated through operator new and not yet freed, as the allocator sizes its blocks.
inline std::ptrdiff_t liveBytes = 0;
// Bytes handed out through operator new so far, freed or not, as the allocator sizes its blocks.
inline std::size_t allocatedBytes = 0;

} // namespace wendlo::bench

// GCC pairs the replaced operators with the library's own and warns of a mismatch that is not there.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (!memory) {
        std::abort();
    }
    ++wendlo::bench::allocationCount;
    wendlo::bench::liveBytes += static_cast<std::ptrdiff_t>(malloc_usable_size(memory));
    wendlo::bench::allocatedBytes += malloc_usable_size(memory);
    return memory;
}
void operator delete(void* memory) noexcept {
    if (memory) {
        wendlo::bench::liveBytes -= static_cast<std::ptrdiff_t>(malloc_usable_size(memory));
    }
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    operator delete(memory);
}
#pragma GCC diagnostic pop
