#pragma once
// How many numbers a value of a type code holds.
#include <cstdint>

namespace ox {

// The components of a colour or vector type (VECTOR2 2, RGB and VECTOR 3, RGBA 4); 0 for any
// other type.
int TupleComponents(uint8_t type);
// The numbers a value of the type is written with: a tuple's components, a matrix's 16, one
// for any other type.
int ValueComponents(uint8_t type);

}  // namespace ox
