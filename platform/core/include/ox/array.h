#pragma once
// Arrays: `elements` values per key × `keys` motion keys of one type. Element i of key k
// sits at index i + k × elements. An array belongs to its maker until a node takes it.
// Arrays of type ARRAY hold arrays (each element null or an array it owns): destroying or
// copying the outer array destroys or copies every inner one.
#pragma GCC visibility push(default)
#include <cstddef>
#include "ox/types.h"

// Null, with an error message, for a type that cannot be held in an array.
OtArray* OxArrayAllocate(uint32_t elements, uint8_t keys, uint8_t type);
void OxArrayDestroy(OtArray* array);
OtArray* OxArrayCopy(const OtArray* array);
// Converts the values in place to `type` (numeric types into each other; RGB, RGBA and
// VECTOR into each other). False when the types do not convert.
bool OxArrayConvert(OtArray* array, uint8_t type);

uint32_t OxArrayGetNumElements(const OtArray* array);
uint8_t OxArrayGetNumKeys(const OtArray* array);
uint8_t OxArrayGetType(const OtArray* array);
// Bytes of data: elements × keys × type size.
std::size_t OxArrayGetDataSize(const OtArray* array);
// Direct access to the values (laid out by index); every map is matched by an unmap.
void* OxArrayMap(OtArray* array);
const void* OxArrayMapConst(const OtArray* array);
void OxArrayUnmap(const OtArray* array);

// Setters answer false (with an error message) for an index out of range or a type that
// does not convert; getters then answer zero.
bool OxArraySetByte(OtArray* array, uint32_t index, uint8_t value);
bool OxArraySetInt(OtArray* array, uint32_t index, int value);
bool OxArraySetUInt(OtArray* array, uint32_t index, unsigned value);
bool OxArraySetBool(OtArray* array, uint32_t index, bool value);
bool OxArraySetFlt(OtArray* array, uint32_t index, float value);
bool OxArraySetRGB(OtArray* array, uint32_t index, OtRGB value);
bool OxArraySetRGBA(OtArray* array, uint32_t index, OtRGBA value);
bool OxArraySetVec(OtArray* array, uint32_t index, OtVector value);
bool OxArraySetVec2(OtArray* array, uint32_t index, OtVector2 value);
bool OxArraySetMtx(OtArray* array, uint32_t index, const OtMatrix& value);
bool OxArraySetStr(OtArray* array, uint32_t index, OtString value);
bool OxArraySetPtr(OtArray* array, uint32_t index, void* value);
// The array takes `value` (destroying the element it replaces). On false (not an ARRAY array,
// index out of range, the array itself) `value` stays the caller's.
bool OxArraySetArray(OtArray* array, uint32_t index, OtArray* value);

uint8_t OxArrayGetByte(const OtArray* array, uint32_t index);
int OxArrayGetInt(const OtArray* array, uint32_t index);
unsigned OxArrayGetUInt(const OtArray* array, uint32_t index);
bool OxArrayGetBool(const OtArray* array, uint32_t index);
float OxArrayGetFlt(const OtArray* array, uint32_t index);
OtRGB OxArrayGetRGB(const OtArray* array, uint32_t index);
OtRGBA OxArrayGetRGBA(const OtArray* array, uint32_t index);
OtVector OxArrayGetVec(const OtArray* array, uint32_t index);
OtVector2 OxArrayGetVec2(const OtArray* array, uint32_t index);
OtMatrix OxArrayGetMtx(const OtArray* array, uint32_t index);
OtString OxArrayGetStr(const OtArray* array, uint32_t index);
void* OxArrayGetPtr(const OtArray* array, uint32_t index);
// The inner array at `index`, still owned by `array`; null when unset or on error.
OtArray* OxArrayGetArray(const OtArray* array, uint32_t index);
#pragma GCC visibility pop
