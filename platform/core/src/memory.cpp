// The core's allocator.
#include <cstdlib>

#include "ox/memory.h"

void* OxMalloc(std::size_t size) { return std::malloc(size ? size : 1); }
void OxFree(void* p) { std::free(p); }
