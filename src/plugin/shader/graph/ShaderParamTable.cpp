/*
 * Builds a key from an entry and a parameter name: both together give the id, the bare name the
 * port name.
 */
#include "plugin/shader/graph/ShaderParamTable.h"

OstrelShaderParam ShaderParamTable::EntryParam(const char* entry, const char* name) {
  return OstrelShaderParam(EntryId(entry, name), name);
}
