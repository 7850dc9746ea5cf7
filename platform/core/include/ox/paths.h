#pragma once
// Resolution of file names against the core's search paths.
#pragma GCC visibility push(default)
#include "ox/types.h"

constexpr int OX_FILE_TYPE_ANY = 0;
// The path the core would open for `path` (here: the path itself).
OtString OxResolveFilePath(OtString path, int file_type);
#pragma GCC visibility pop
