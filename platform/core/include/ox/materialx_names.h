#pragma once
// Names a MaterialX document offers: its looks and its materials, for choices on the host side.
#pragma GCC visibility push(default)
#include "ox/types.h"

// A STRING array (owned by the caller, OxArrayDestroy) of the names of the file's `look`
// elements, in file order; empty when the file cannot be read or is no MaterialX document.
OtArray* OxMaterialxGetLookNames(const char* filename);
// The same for the file's `surfacematerial` elements (their `uiname` where they carry one).
OtArray* OxMaterialxGetMaterialNames(const char* filename);
#pragma GCC visibility pop
