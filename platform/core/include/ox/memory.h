#pragma once
// The core's allocator.
#include <cstddef>

void* OxMalloc(std::size_t size);
void OxFree(void* p);
