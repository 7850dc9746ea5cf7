#pragma once
// Value types, type codes and opaque handles of the renderer core.
#pragma GCC visibility push(default)
#include <cstdint>
#include "ox/strings.h"

struct OtUniverse;
struct OtNode;
struct OtNodeEntry;
struct OtParamEntry;        // a parameter or an output of a node entry
struct OtUserParamEntry;    // a parameter declared on one node (OxNodeDeclare)
struct OtArray;
struct OtRenderSession;
struct OtParamValueMap;
struct OtMetadataStore;
struct OtNodeIterator;
struct OtNodeEntryIterator;
struct OtParamIterator;
struct OtUserParamIterator;
struct OtThread;

// Value type codes.
constexpr uint8_t OX_TYPE_BYTE = 0;
constexpr uint8_t OX_TYPE_INT = 1;
constexpr uint8_t OX_TYPE_UINT = 2;
constexpr uint8_t OX_TYPE_BOOLEAN = 3;
constexpr uint8_t OX_TYPE_FLOAT = 4;
constexpr uint8_t OX_TYPE_RGB = 5;
constexpr uint8_t OX_TYPE_RGBA = 6;
constexpr uint8_t OX_TYPE_VECTOR = 7;
constexpr uint8_t OX_TYPE_NONE = 8;
constexpr uint8_t OX_TYPE_VECTOR2 = 9;
constexpr uint8_t OX_TYPE_STRING = 10;
constexpr uint8_t OX_TYPE_POINTER = 11;
constexpr uint8_t OX_TYPE_NODE = 12;
constexpr uint8_t OX_TYPE_ARRAY = 13;
constexpr uint8_t OX_TYPE_MATRIX = 14;
constexpr uint8_t OX_TYPE_ENUM = 15;
constexpr uint8_t OX_TYPE_CLOSURE = 16;
constexpr uint8_t OX_TYPE_USHORT = 17;
constexpr uint8_t OX_TYPE_HALF = 18;
constexpr uint8_t OX_TYPE_UNDEFINED = 255;

// Node types of node entries (bits, so that they combine into masks).
constexpr int OX_NODE_OPTIONS = 0x0001;
constexpr int OX_NODE_CAMERA = 0x0002;
constexpr int OX_NODE_LIGHT = 0x0004;
constexpr int OX_NODE_SHAPE = 0x0008;
constexpr int OX_NODE_SHADER = 0x0010;
constexpr int OX_NODE_OVERRIDE = 0x0020;
constexpr int OX_NODE_DRIVER = 0x0040;
constexpr int OX_NODE_FILTER = 0x0080;
constexpr int OX_NODE_COLOR_MANAGER = 0x0800;
constexpr int OX_NODE_OPERATOR = 0x1000;
constexpr int OX_NODE_IMAGER = 0x2000;
constexpr int OX_NODE_ALL = 0xFFFF;
// Derived types of shape entries.
constexpr int OX_NODE_SHAPE_PROCEDURAL = 0x0100;
constexpr int OX_NODE_SHAPE_VOLUME = 0x0200;
constexpr int OX_NODE_SHAPE_IMPLICIT = 0x0400;

struct OtRGB {
  float r = 0, g = 0, b = 0;
  friend bool operator==(const OtRGB&, const OtRGB&) = default;
};
struct OtRGBA {
  float r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(const OtRGBA&, const OtRGBA&) = default;
};
struct OtVector {
  float x = 0, y = 0, z = 0;
  friend bool operator==(const OtVector&, const OtVector&) = default;
};
struct OtVector2 {
  float x = 0, y = 0;
  friend bool operator==(const OtVector2&, const OtVector2&) = default;
};
// 4×4 matrix, row-major; points are row vectors (p' = p × M), so row 3 holds the translation.
struct OtMatrix {
  float data[4][4] = {};
  float* operator[](int row) { return data[row]; }
  const float* operator[](int row) const { return data[row]; }
  friend bool operator==(const OtMatrix&, const OtMatrix&) = default;
};
// Axis-aligned box in world space.
struct OtBBox {
  OtVector min;
  OtVector max;
};
// Integer pixel box, inclusive.
struct OtBBox2 {
  int minx = 0, miny = 0, maxx = -1, maxy = -1;
};
#pragma GCC visibility pop
