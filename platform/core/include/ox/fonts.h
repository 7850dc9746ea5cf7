#pragma once
// Fonts the core draws text with (text overlays of imagers).
#pragma GCC visibility push(default)
#include "ox/types.h"

// Font family names, in the core's order; the array belongs to the core. Null when the
// core knows no fonts.
const OtArray* OxFontGetFamilies();
// Style names of a family, in the core's order; the array belongs to the core. Null for a
// family the core does not know.
const OtArray* OxFontGetStyles(OtString family);
#pragma GCC visibility pop
