#pragma once
// Node entries (node types) and their parameters.
#pragma GCC visibility push(default)
#include "ox/types.h"

// Type of a value code: its name ("INT", "BOOL", "RGBA", ...; "UNKNOWN" for a bad code) and
// its byte size (0 for types without a fixed size).
const char* OxParamGetTypeName(uint8_t type);
std::size_t OxParamGetTypeSize(uint8_t type);
// The code of a type name (also "BOOLEAN", "POINTER", "VEC", "VEC2"), OX_TYPE_UNDEFINED for none.
uint8_t OxParamGetNamedType(const char* name);

// Entry by name, or null.
const OtNodeEntry* OxNodeEntryLookUp(OtString name);
OtString OxNodeEntryGetName(const OtNodeEntry* entry);
// Node type (OX_NODE_*), derived type (0 or OX_NODE_SHAPE_*), output type (a type code).
int OxNodeEntryGetType(const OtNodeEntry* entry);
int OxNodeEntryGetDerivedType(const OtNodeEntry* entry);
int OxNodeEntryGetOutputType(const OtNodeEntry* entry);
// "options", "camera", "light", "shape", "shader", "driver", "filter", ...
const char* OxNodeEntryGetTypeName(const OtNodeEntry* entry);
// The renderer plug-in file the entry came from, or null for built-in entries.
const char* OxNodeEntryGetFilename(const OtNodeEntry* entry);
const char* OxNodeEntryGetVersion(const OtNodeEntry* entry);
// Named outputs of entries with several outputs (0 for entries with only their main one).
int OxNodeEntryGetNumOutputs(const OtNodeEntry* entry);
const OtParamEntry* OxNodeEntryGetOutput(const OtNodeEntry* entry, int index);
int OxNodeEntryGetNumParams(const OtNodeEntry* entry);
const OtParamEntry* OxNodeEntryGetParameter(const OtNodeEntry* entry, int index);
const OtParamEntry* OxNodeEntryLookUpParameter(const OtNodeEntry* entry, OtString name);

// Entries whose node type is in `node_mask`, in the order the core knows them.
OtNodeEntryIterator* OxUniverseGetNodeEntryIterator(int node_mask);
const OtNodeEntry* OxNodeEntryIteratorGetNext(OtNodeEntryIterator* iter);
bool OxNodeEntryIteratorFinished(const OtNodeEntryIterator* iter);
void OxNodeEntryIteratorDestroy(OtNodeEntryIterator* iter);

// Parameters of an entry in declaration order.
OtParamIterator* OxNodeEntryGetParamIterator(const OtNodeEntry* entry);
const OtParamEntry* OxParamIteratorGetNext(OtParamIterator* iter);
bool OxParamIteratorFinished(const OtParamIterator* iter);
void OxParamIteratorDestroy(OtParamIterator* iter);

// Default value of a parameter; the field of the parameter's type is filled (ENUM: INT
// holds the index; ARRAY: the default array, owned by the entry, with its element type).
struct OtParamValue {
  uint8_t BYTE = 0;
  int INT = 0;
  unsigned UINT = 0;
  bool BOOL = false;
  float FLT = 0;
  OtRGB RGB;
  OtRGBA RGBA;
  OtVector VEC;
  OtVector2 VEC2;
  OtString STR;
  void* PTR = nullptr;
  OtMatrix MTX;
  const OtArray* ARRAY = nullptr;
};
OtString OxParamGetName(const OtParamEntry* param);
uint8_t OxParamGetType(const OtParamEntry* param);
// Element type of an ARRAY parameter (OX_TYPE_NONE otherwise).
uint8_t OxParamGetArrayType(const OtParamEntry* param);
const OtParamValue* OxParamGetDefault(const OtParamEntry* param);
// Value names of an ENUM parameter.
int OxParamGetNumEnumValues(const OtParamEntry* param);
OtString OxParamGetEnumValue(const OtParamEntry* param, int index);
// Index of a value name, -1 when the enumeration has no such value.
int OxParamGetEnumIndex(const OtParamEntry* param, OtString value);
#pragma GCC visibility pop
