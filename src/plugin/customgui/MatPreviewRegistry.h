// The process-wide registry of material-preview gadgets: which preview areas show which
// material, so that a swatch render can hand every one of them its newest picture.
//
// Neither materials nor areas are owned. An area is registered while its gadget shows the
// material and unregistered before it dies. Every operation takes the registry's mutex,
// so any thread may call them (the display driver calls Refresh from its bucket threads).
#pragma once

#include <map>
#include <mutex>
#include <set>

class BaseBitmap;
class BaseList2D;
class ImageArea;

class MatPreviewRegistry {
 public:
  // Nothing for a null material; an area is in a material's set at most once.
  void Register(BaseList2D* material, ImageArea* area);
  // Removes the area; a material whose set becomes empty loses its entry.
  void Unregister(BaseList2D* material, ImageArea* area);
  // Copies the bitmap into every area of the material and redraws them (threaded redraw);
  // nothing when either is null.
  void Refresh(BaseList2D* material, const BaseBitmap* bitmap);
  // A copy of the material's set.
  std::set<ImageArea*> GetGadgets(BaseList2D* material);

 private:
  std::mutex mutex_;
  std::map<BaseList2D*, std::set<ImageArea*>> gadgets_;
};

// The registry, made on first use.
MatPreviewRegistry& GetMatPreviewRegistry();
