// OstrelShaderParam: the key of one shader parameter. It carries the host description id
// (first level of a DescID; -1 = none) that host objects and graph-view nodes use, and the
// renderer parameter (port) name that node-material graph nodes use (empty = none), so one
// constant key serves every kind of shader node.
//
// Equality matches by id when the left id is set and equal, else by name: (5, A) == (7, A)
// and (5, A) == (5, B) but (7, A) != (5, B), so it is not transitive. The order is by id,
// then by name. Never mix id-only and name-only keys in one ordered container.
#pragma once
#include "c4d.h"
#include "maxon/id.h"

class OstrelShaderParam {
public:
  OstrelShaderParam() = default;
  explicit OstrelShaderParam(Int32 paramId) : id(paramId) {}
  explicit OstrelShaderParam(const maxon::Id& paramName) : name(paramName) {}
  OstrelShaderParam(Int32 paramId, const maxon::Id& paramName) : id(paramId), name(paramName) {}
  // A name from text; a null or empty text gives an empty name, and so does a text the host
  // cannot make an Id of (logged: "Failed to setup OstrelShaderParam: <text>").
  explicit OstrelShaderParam(const char* paramName);
  OstrelShaderParam(Int32 paramId, const char* paramName);

  // True when the id is 0 or more, otherwise when the name is not empty.
  bool IsValid() const { return id >= 0 || !name.IsEmpty(); }

  friend bool operator==(const OstrelShaderParam& a, const OstrelShaderParam& b);
  friend bool operator<(const OstrelShaderParam& a, const OstrelShaderParam& b);

  Int32 id = -1;
  maxon::Id name;
};
