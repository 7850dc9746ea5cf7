// One per-point value list of a "curves" node that a curve translator adds: the node's own
// "radius" (kind kRadiusChannelKind) or a user parameter of its own.
#pragma once
#include <string>

#include "c4d_gedata.h"
#include "c4d_types.h"
#include "ox/ox.h"

struct CurveChannel {
  static constexpr Int32 kRadiusChannelKind = 1001;

  CurveChannel(Int32 kind, const char* name, uint8_t type, bool builtIn)
      : kind(kind), name(name ? name : ""), type(type), builtIn(builtIn) {
    // A host matrix has no declaration name of its own: it is declared as a matrix.
    const char* typeName = OxParamGetTypeName(type == DTYPE_MATRIX ? OX_TYPE_MATRIX : type);
    declaration = std::string("varying ") + (typeName ? typeName : "");
  }

  Int32 kind;
  OtString name;
  uint8_t type;
  bool builtIn;
  OtArray* array = nullptr;  // the node's array, bound by PrepareMotionKeys
  std::string declaration;
};
