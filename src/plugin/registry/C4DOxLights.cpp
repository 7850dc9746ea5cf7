/*
 * Adds three things to the common registry: metadata for distance dependence and GPU support, an
 * extra portal entry stored once the base build callbacks have run, and a choice list that puts
 * this portal last.
 */
#include "plugin/registry/C4DOxLights.h"

#include "plugin/util/ids/RendererIds.h"

C4DOxLights* C4DOxLights::GetInstance(bool build) { return Instance<C4DOxLights>(build); }

void C4DOxLights::ReadMetadata(NodeEntryInfo* info, const OtNodeEntry* entry) {
  AbstractOxNodeEntries::ReadMetadata(info, entry);
  auto* light = static_cast<C4DOxLightInfo*>(info);
  light->distantDependent = true;
  // The default of true set above stands for lights without this metadata.
  ReadEntryMetaBool(entry, {"c4d_distant_dependent", "c4d.distant_dependent"}, light->distantDependent);
  bool gpuSupport = true;
  ReadEntryMetaBool(entry, {"gpu_support"}, gpuSupport);
  if (!gpuSupport && light->name != EntryNames::kMeshLight) light->label = std::string(light->GetDisplayName()) + "*";
}

void C4DOxLights::RunBuildCallbacks() {
  AbstractOxNodeEntries::RunBuildCallbacks();
  // Portals are not renderer lights but are placed as lights.
  auto portal = std::make_unique<C4DOxLightInfo>(EntryNames::kLightPortal);
  // Read before the move: within the call, the pointer could already be empty when the id is
  // evaluated.
  const Int32 id = portal->id;
  std::lock_guard lock(mutex);
  StoreLocked(std::move(portal), id);
}

void C4DOxLights::FillChoiceList(BaseContainer* target) {
  const Int32 portalId = EntryIds::kLightPortal;
  AppendSortedChoices(target, [portalId](const NodeEntryInfo* info) { return info->id != portalId; });
  if (const NodeEntryInfo* portal = Find(portalId)) {
    // Setting an id that is already present keeps its old position, so it is removed first to land
    // behind the separator.
    target->RemoveData(portalId);
    target->InsData(0, GeData(String()));
    target->SetString(portalId, String(portal->GetDisplayName()));
  }
}
