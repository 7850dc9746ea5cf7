#include "plugin/shader/ShaderEntryLookup.h"

// The renderer shader registry answers these lookups once it exists; until then no shader
// is registered.
std::optional<ShaderEntryView> FindShaderEntry(Int32) { return std::nullopt; }

std::optional<ShaderEntryView> FindShaderEntryByGvPlugin(Int32) { return std::nullopt; }
