/*
 * Joins entry and name with a dot for hashing, so the id depends on both.
 */
#include "plugin/shader/node/ShaderParamTable.h"

#include <string>

#include "plugin/util/HashName.h"

OstrelShaderParam ShaderParamTable::EntryParam(const char* entry, const char* name) {
  const std::string full = std::string(entry) + "." + name;
  return OstrelShaderParam(static_cast<Int32>(HashName(full.c_str())), name);
}
