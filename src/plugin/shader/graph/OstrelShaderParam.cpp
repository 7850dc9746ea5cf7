#include "plugin/shader/graph/OstrelShaderParam.h"

#include <cstring>

#include "plugin/util/logging/Logging.h"

namespace {

// The Id of a text; empty for a null or empty text, and when the host cannot make the Id.
maxon::Id NameFromText(const char* text) {
  maxon::Id name;
  if (!text || !*text) return name;
  if (const maxon::Result<void> made = name.Init(maxon::String(text)); !made)
    LogErrorResult(made.GetError(), "Failed to setup OstrelShaderParam: %s", text);
  return name;
}

}  // namespace

OstrelShaderParam::OstrelShaderParam(const char* paramName) : name(NameFromText(paramName)) {}

OstrelShaderParam::OstrelShaderParam(Int32 paramId, const char* paramName) : id(paramId), name(NameFromText(paramName)) {}

bool operator==(const OstrelShaderParam& a, const OstrelShaderParam& b) {
  if (a.id >= 0 && a.id == b.id) return true;
  if (!a.name.IsEmpty() || !b.name.IsEmpty()) return a.name == b.name;
  // Two keys without names whose ids do not match: only the same id makes them equal.
  return a.id == b.id;
}

bool operator<(const OstrelShaderParam& a, const OstrelShaderParam& b) {
  if (a.id != b.id) return a.id < b.id;
  if (a.name.IsEmpty()) return !b.name.IsEmpty();
  if (b.name.IsEmpty()) return false;
  return std::strcmp(a.name.GetCString(), b.name.GetCString()) < 0;
}
