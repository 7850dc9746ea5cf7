/*
 * Declares an untyped allocate and release pair, exported with default visibility.
 */
#pragma once
// The core's allocator.
#pragma GCC visibility push(default)
#include <cstddef>

void* OxMalloc(std::size_t size);
void OxFree(void* p);
#pragma GCC visibility pop
