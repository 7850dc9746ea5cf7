/*
 * Keeps, for each material, the gadgets that show it and the swatch target each handed over when
 * it registered. Refresh draws through those shared targets, while SyncOthers and SyncAll call
 * SetData on the gadgets themselves and so need them alive. Lookups copy out of the map under the
 * registry mutex and act on the copy after it is released.
 */
#include "plugin/customgui/MatPreviewRegistry.h"

#include <vector>

#include "plugin/customgui/OstrelMatPreviewCustomGui.h"
#include "plugin/datatypes/OstrelMatPreviewData.h"
#include "plugin/util/host/ImageArea.h"

void MatPreviewRegistry::Register(BaseList2D* material, iOstrelMatPreviewCustomGui* gadget) {
  if (!material || !gadget) return;
  const std::lock_guard lock(mutex_);
  // Creates the material's entry and the gadget's on demand; registering the same pair again only
  // fetches the target anew.
  gadgets_[material][gadget].target = gadget->GetSwatchTarget();
}

void MatPreviewRegistry::Unregister(BaseList2D* material, iOstrelMatPreviewCustomGui* gadget) {
  if (!material) return;
  const std::lock_guard lock(mutex_);
  const auto found = gadgets_.find(material);
  if (found == gadgets_.end()) return;
  found->second.erase(gadget);
  if (found->second.empty()) gadgets_.erase(found);
}

void MatPreviewRegistry::ForgetMaterial(BaseList2D* material) {
  const std::lock_guard lock(mutex_);
  gadgets_.erase(material);
}

void MatPreviewRegistry::Refresh(BaseList2D* material, const BaseBitmap* bitmap) {
  if (!material || !bitmap) return;
  // Shared copies keep each target and its mutex alive even if the gadget unregisters once the
  // registry lock is gone.
  std::vector<std::shared_ptr<MatPreviewSwatchTarget>> targets;
  {
    const std::lock_guard lock(mutex_);
    const auto found = gadgets_.find(material);
    if (found == gadgets_.end()) return;
    for (const auto& entry : found->second) targets.push_back(entry.second.target);
  }
  for (const auto& target : targets) {
    const std::lock_guard lock(target->mutex);
    // A gadget that detached after the copy was taken is skipped. The target's lock is held
    // through the redraw, so Detach waits for it.
    if (!target->area) continue;
    target->area->SetImage(bitmap);
    target->area->Redraw(true);
  }
}

std::set<iOstrelMatPreviewCustomGui*> MatPreviewRegistry::GetGadgets(BaseList2D* material) {
  std::set<iOstrelMatPreviewCustomGui*> copy;
  const std::lock_guard lock(mutex_);
  const auto found = gadgets_.find(material);
  if (found != gadgets_.end())
    for (const auto& entry : found->second) copy.insert(entry.first);
  return copy;
}

void MatPreviewRegistry::SyncOthers(iOstrelMatPreviewCustomGui* gadget) {
  if (!gadget || !gadget->GetValue().material) return;
  const OstrelMatPreviewData value = gadget->GetValue();
  const GeData data(kOstrelMatPreviewDataType, value);
  // Gadgets live and die on the GUI thread, as this runs: the copy stays valid.
  for (iOstrelMatPreviewCustomGui* other : GetGadgets(value.material))
    if (other != gadget) other->SetData(data);
}

void MatPreviewRegistry::SyncAll(const OstrelMatPreviewData& value) {
  if (!value.material) return;
  const GeData data(kOstrelMatPreviewDataType, value);
  // Unlike SyncOthers this leaves no gadget out, so one that caused the change gets the value back
  // as well.
  for (iOstrelMatPreviewCustomGui* gadget : GetGadgets(value.material)) gadget->SetData(data);
}

MatPreviewRegistry& GetMatPreviewRegistry() {
  static MatPreviewRegistry registry;
  return registry;
}
