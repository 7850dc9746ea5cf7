// Core value types: their sizes, the host description data types that show them, and
// zero-filled arrays of them.
#pragma once
#include <cstdint>

#include "c4d_types.h"
#include "ox/types.h"

// Bytes per value of a core value type (1 to 9); 0 for the others.
uint32_t PixelTypeSize(uint32_t type);
// The host description data type that shows a core value type; 0 when none.
Int32 OxTypeToDescriptionType(uint32_t type);
// The core value type that carries a host description data type; 255 when none.
uint8_t DescriptionTypeToOxType(Int32 descriptionType);
// A new core array whose data is all zero bytes; the caller owns it.
OtArray* CreateZeroedOxArray(uint32_t count, uint8_t keys, uint8_t type);
