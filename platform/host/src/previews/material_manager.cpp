// The material manager's swatches: rendered when the manager first shows a plug-in material,
// and again when the material's data changed or it asked for a new preview; each new one is
// announced to the windows.
#include "hostapp/material_manager.h"

#include <map>

#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "c4d_bitmap.h"
#include "c4d_general.h"
#include "c4d_thread.h"
#include "gui/commands/main_loop_internal.h"
#include "material_swatch_internal.h"

namespace {

// What the swatch was made from: the material's dirty count and its update requests.
struct SwatchStamp {
  UInt32 dirty = 0;
  Int32 updates = 0;
  bool operator==(const SwatchStamp& other) const { return dirty == other.dirty && updates == other.updates; }
};

struct Manager {
  bool open = false;
  const BaseDocument* doc = nullptr;
  std::map<const BaseMaterial*, SwatchStamp> shown;
  Int32 rendered = 0;
};

Manager& TheManager() {
  static Manager manager;
  return manager;
}

SwatchStamp StampOf(const BaseMaterial* material) {
  return {material->GetDirty(DIRTYFLAGS_ALL), material->GetUpdateCount()};
}

void RefreshSwatches() {
  Manager& manager = TheManager();
  if (!manager.open || !GeIsMainThread()) return;
  BaseDocument* doc = GetActiveDocument();
  if (doc != manager.doc) {
    manager.shown.clear();
    manager.doc = doc;
  }
  if (!doc) return;
  std::map<const BaseMaterial*, SwatchStamp> shown;
  for (BaseMaterial* material = doc->GetFirstMaterial(); material; material = material->GetNext()) {
    if (!material->GetNodeData()) continue;
    // Taken before the render: a material that changes while it renders is rendered again
    // on the next turn.
    const SwatchStamp stamp = StampOf(material);
    const auto known = manager.shown.find(material);
    if (known == manager.shown.end() || !(known->second == stamp)) {
      BaseBitmap* swatch = BaseBitmap::Alloc();
      if (swatch) {
        host_previews::RenderSwatch(material, hostapp::kMaterialManagerSwatchSize, hostapp::kMaterialManagerSwatchSize,
                                    swatch);
        ++manager.rendered;
        // The windows that show the material's preview take the new one.
        SpecialEventAdd(EVMSG_MATERIALPREVIEW, reinterpret_cast<UInt64>(material));
      }
      BaseBitmap::Free(swatch);
    }
    shown[material] = stamp;
  }
  manager.shown = std::move(shown);
}

}  // namespace

namespace hostapp {

void OpenMaterialManager() {
  Manager& manager = TheManager();
  manager.open = true;
  manager.rendered = 0;
  host_gui::SetManagerRefresh(&RefreshSwatches);
}

void CloseMaterialManager() {
  Manager& manager = TheManager();
  host_gui::SetManagerRefresh(nullptr);
  manager.open = false;
  manager.doc = nullptr;
  manager.shown.clear();
}

bool IsMaterialManagerOpen() { return TheManager().open; }

Int32 MaterialManagerSwatchCount() { return TheManager().rendered; }

}  // namespace hostapp
