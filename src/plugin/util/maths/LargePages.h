// Large arrays made per request (millions of scatter points, cell tables) are touched for the
// first time right after they are allocated. On Linux with transparent huge pages on request
// ("madvise"), that first touch costs one page fault per 4 KB page: for a hundred megabytes,
// tens of thousands of faults that can take longer than filling the array. Advising large
// pages for the block makes it one fault per 2 MB. A hint only: the memory, its contents and
// its owner stay as they are, and where the system has no such hint nothing happens.
#pragma once
#include <cstddef>

// Advises large pages for the whole 2 MB pages inside [block, block + bytes) when the block is
// large enough to hold several of them; smaller blocks are left alone.
void AdviseLargePages(void* block, size_t bytes);

template <class T>
T* WithLargePages(T* block, size_t count) {
  AdviseLargePages(block, count * sizeof(T));
  return block;
}
