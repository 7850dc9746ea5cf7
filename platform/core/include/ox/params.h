#pragma once
// Typed parameter values of nodes, by parameter name (entry parameters and user parameters).
// A set replaces the value. Numeric types convert into each other, NODE and POINTER are
// interchangeable and an ENUM takes its value's index or name. A null string, a null array
// or a null pointer on an array parameter resets the parameter to its default. A parameter
// also takes an array of its own type (one element per motion key); a scalar get then reads
// element 0. Unknown names and impossible types are warnings and change nothing.
#pragma GCC visibility push(default)
#include "ox/types.h"

void OxNodeSetByte(OtNode* node, OtString param, uint8_t value);
void OxNodeSetInt(OtNode* node, OtString param, int value);
void OxNodeSetUInt(OtNode* node, OtString param, unsigned value);
void OxNodeSetBool(OtNode* node, OtString param, bool value);
void OxNodeSetFlt(OtNode* node, OtString param, float value);
void OxNodeSetRGB(OtNode* node, OtString param, float r, float g, float b);
void OxNodeSetRGBA(OtNode* node, OtString param, float r, float g, float b, float a);
void OxNodeSetVec(OtNode* node, OtString param, float x, float y, float z);
void OxNodeSetVec2(OtNode* node, OtString param, float x, float y);
void OxNodeSetStr(OtNode* node, OtString param, OtString value);
void OxNodeSetPtr(OtNode* node, OtString param, void* value);
void OxNodeSetMatrix(OtNode* node, OtString param, const OtMatrix& value);
// The node takes the array (also when the set fails, the array is then destroyed).
void OxNodeSetArray(OtNode* node, OtString param, OtArray* array);

uint8_t OxNodeGetByte(const OtNode* node, OtString param);
int OxNodeGetInt(const OtNode* node, OtString param);
unsigned OxNodeGetUInt(const OtNode* node, OtString param);
bool OxNodeGetBool(const OtNode* node, OtString param);
float OxNodeGetFlt(const OtNode* node, OtString param);
OtRGB OxNodeGetRGB(const OtNode* node, OtString param);
OtRGBA OxNodeGetRGBA(const OtNode* node, OtString param);
OtVector OxNodeGetVec(const OtNode* node, OtString param);
OtVector2 OxNodeGetVec2(const OtNode* node, OtString param);
OtString OxNodeGetStr(const OtNode* node, OtString param);
void* OxNodeGetPtr(const OtNode* node, OtString param);
OtMatrix OxNodeGetMatrix(const OtNode* node, OtString param);
// The array the node holds (owned by the node), or null.
OtArray* OxNodeGetArray(const OtNode* node, OtString param);
#pragma GCC visibility pop
