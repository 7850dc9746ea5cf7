// Shader-node parameters of a renderer entry: the host data types their values are stored as,
// and their keys (host id |djb2| of "entry.name", and the name).
#pragma once
#include <string>

#include "plugin/shader/graph/OstrelShaderParam.h"
#include "plugin/util/values/HashName.h"

namespace entry_param {

enum : Int32 {
  kTypeColor = 3,
  kTypeInt32 = 15,
  kTypeFloat = 19,
  kTypeTime = 22,
  kTypeVector = 23,
  kTypeString = 130,
  kTypeFilename = 131,
  kTypeBool = 400006001,
  kTypeColorA = 400007013,
};

inline OstrelShaderParam Key(const char* entry, const char* name) {
  const std::string full = std::string(entry) + "." + name;
  return OstrelShaderParam(static_cast<Int32>(HashName(full.c_str())), name);
}

}  // namespace entry_param
