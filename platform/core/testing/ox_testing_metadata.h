#pragma once
// Test control of the core stand-in's entry metadata, which lives as long as the process.
#pragma GCC visibility push(default)

// Forgets the item `key` of an entry (its own item, not its parameters'). Only while nothing
// reads metadata: readers keep pointers to the items.
void OxTestingForgetEntryMetadata(const char* entry, const char* key);
// Forgets the item `key` of an entry's parameter, under the same condition.
void OxTestingForgetParamMetadata(const char* entry, const char* param, const char* key);
#pragma GCC visibility pop
