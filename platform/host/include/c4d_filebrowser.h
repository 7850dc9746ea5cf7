// Handing a file to the system: its application opens it, or the file browser shows it.
#pragma once
#pragma GCC visibility push(default)
#include "c4d_string.h"
#include "c4d_types.h"

// Opens the file with its application (open) or shows it in the system's file browser; the
// path goes to the system as one argument. False when the file does not exist.
Bool ShowInFileBrowser(const Filename& file, Bool open);
#pragma GCC visibility pop
