// Shader-node parameters of a renderer entry: the host data type of colours with alpha their
// values are stored as, and their keys (host id |djb2| of "entry.name", and the name).
#pragma once
#include "plugin/shader/graph/OstrelShaderParam.h"
#include "plugin/util/ids/HashName.h"

namespace entry_param {

// The host data type of a colour with alpha (the other host data types are the SDK's DTYPE_*).
enum : Int32 { kTypeColorA = 400007013 };

inline OstrelShaderParam Key(const char* entry, const char* name) { return OstrelShaderParam(NameId(entry, name), name); }

}  // namespace entry_param
