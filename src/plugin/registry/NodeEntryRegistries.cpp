/*
 * Resets the node-entry registries in one go and passes over those not built. Each is fetched with
 * GetInstance(false) and tested with IsBuilt before its reset; the scene formats get the same test
 * but are cleared instead.
 */
#include "plugin/registry/NodeEntryRegistries.h"

#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/C4DOxAovs.h"
#include "plugin/registry/C4DOxDrivers.h"
#include "plugin/registry/C4DOxImagers.h"
#include "plugin/registry/C4DOxLights.h"
#include "plugin/registry/C4DOxColorManagers.h"
#include "plugin/registry/C4DOxNodeRegistries.h"
#include "plugin/registry/C4DOxSceneFormats.h"
#include "plugin/registry/C4DOxShaders.h"

namespace {

// The pointer is used unchecked, so GetInstance has to return an object even for a registry that
// was not built.
void ResetIfBuilt(AbstractOxNodeEntries* registry) {
  if (registry->IsBuilt()) registry->Reset();
}

}  // namespace

void ResetNodeEntryRegistries() {
  // Every node-entry registry below that was built, then the scene formats.
  ResetIfBuilt(C4DOxNodeEntries::GetInstance(false));
  // This list is kept by hand: a new registry is reset here only once it has its own line.
  ResetIfBuilt(C4DOxTagNodeEntries::GetInstance(false));
  ResetIfBuilt(C4DOxAovs::GetInstance(false));
  ResetIfBuilt(C4DOxCameras::GetInstance(false));
  ResetIfBuilt(C4DOxDrivers::GetInstance(false));
  ResetIfBuilt(C4DOxImagers::GetInstance(false));
  ResetIfBuilt(C4DOxFilters::GetInstance(false));
  ResetIfBuilt(C4DOxLights::GetInstance(false));
  ResetIfBuilt(C4DOxOperators::GetInstance(false));
  ResetIfBuilt(C4DOxShaders::GetInstance(false));
  ResetIfBuilt(C4DOxShapes::GetInstance(false));
  ResetIfBuilt(C4DOxVolumes::GetInstance(false));
  ResetIfBuilt(C4DOxProcedurals::GetInstance(false));
  ResetIfBuilt(C4DOxColorManagers::GetInstance(false));

  C4DOxSceneFormats* formats = C4DOxSceneFormats::GetInstance(false);
  if (formats->IsBuilt()) formats->Clear();
}
