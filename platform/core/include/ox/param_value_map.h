#pragma once
// Maps of named values passed along with calls (scene-file options, message metadata,
// usage-analytics payloads).
#pragma GCC visibility push(default)
#include "ox/types.h"

OtParamValueMap* OxParamValueMap();
OtParamValueMap* OxParamValueMapCopy(const OtParamValueMap* map);
void OxParamValueMapDestroy(OtParamValueMap* map);
void OxParamValueMapSetInt(OtParamValueMap* map, OtString name, int value);
void OxParamValueMapSetBool(OtParamValueMap* map, OtString name, bool value);
void OxParamValueMapSetFlt(OtParamValueMap* map, OtString name, float value);
void OxParamValueMapSetStr(OtParamValueMap* map, OtString name, OtString value);
void OxParamValueMapSetPtr(OtParamValueMap* map, OtString name, void* value);
// Each getter answers whether the name holds a value of that type (INT also reads as FLOAT).
bool OxParamValueMapGetInt(const OtParamValueMap* map, OtString name, int* value);
bool OxParamValueMapGetBool(const OtParamValueMap* map, OtString name, bool* value);
bool OxParamValueMapGetFlt(const OtParamValueMap* map, OtString name, float* value);
bool OxParamValueMapGetStr(const OtParamValueMap* map, OtString name, OtString* value);
bool OxParamValueMapGetPtr(const OtParamValueMap* map, OtString name, void** value);
#pragma GCC visibility pop
