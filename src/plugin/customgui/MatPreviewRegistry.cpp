#include "plugin/customgui/MatPreviewRegistry.h"

#include "plugin/util/ImageArea.h"

void MatPreviewRegistry::Register(BaseList2D* material, ImageArea* area) {
  if (!material || !area) return;
  const std::lock_guard lock(mutex_);
  gadgets_[material].insert(area);
}

void MatPreviewRegistry::Unregister(BaseList2D* material, ImageArea* area) {
  if (!material) return;
  const std::lock_guard lock(mutex_);
  const auto found = gadgets_.find(material);
  if (found == gadgets_.end()) return;
  found->second.erase(area);
  if (found->second.empty()) gadgets_.erase(found);
}

void MatPreviewRegistry::Refresh(BaseList2D* material, const BaseBitmap* bitmap) {
  if (!material || !bitmap) return;
  const std::lock_guard lock(mutex_);
  for (ImageArea* area : gadgets_[material]) {
    area->SetImage(bitmap);
    area->Redraw(true);
  }
}

std::set<ImageArea*> MatPreviewRegistry::GetGadgets(BaseList2D* material) {
  const std::lock_guard lock(mutex_);
  return gadgets_[material];
}

MatPreviewRegistry& GetMatPreviewRegistry() {
  static MatPreviewRegistry registry;
  return registry;
}
