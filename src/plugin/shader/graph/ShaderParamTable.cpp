#include "plugin/shader/graph/ShaderParamTable.h"

#include <string>

#include "plugin/util/values/HashName.h"

Int32 ShaderParamTable::EntryId(const char* entry, const char* name) {
  const std::string full = std::string(entry) + "." + name;
  return static_cast<Int32>(HashName(full.c_str()));
}

OstrelShaderParam ShaderParamTable::EntryParam(const char* entry, const char* name) {
  return OstrelShaderParam(EntryId(entry, name), name);
}
