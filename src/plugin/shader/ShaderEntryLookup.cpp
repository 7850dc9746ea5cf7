/*
 * Finds a shader's record in the registry singleton, by type id or graph-view operator id, and
 * copies it into a view.
 */
#include "plugin/shader/ShaderEntryLookup.h"

#include "plugin/registry/C4DOxShaders.h"

namespace {

std::optional<ShaderEntryView> ViewOf(const NodeEntryInfo* found) {
  // The cast gives null for a missing record and for one of another class, so both yield nullopt.
  const auto* info = dynamic_cast<const C4DOxShaderInfo*>(found);
  if (!info) return std::nullopt;
  return ShaderEntryView{info->id, info->hostId, info->name, info->GetClassification(), info->previewScene,
                         info->GetNodeColor()};
}

}  // namespace

std::optional<ShaderEntryView> FindShaderEntry(Int32 typeId) {
  return ViewOf(C4DOxShaders::GetInstance(true)->Find(typeId));
}

std::optional<ShaderEntryView> FindShaderEntryByGvPlugin(Int32 gvPluginId) {
  return ViewOf(C4DOxShaders::GetInstance(true)->FindByKey(gvPluginId));
}
