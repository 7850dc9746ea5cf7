// The process-wide registry of material-preview gadgets: which gadgets show which
// material, so that a swatch render reaches every gadget of its material at once and a
// setting chosen in one gadget is mirrored into the others.
//
// Neither materials nor gadgets are owned. A gadget is registered while it shows a material
// and unregisters before it dies; a material that is freed is forgotten. The mutex guards
// the map only: every operation copies what it needs and calls gadgets without it, so a
// drawing thread's Refresh never waits for the GUI thread, nor the other way round.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <set>

class BaseBitmap;
class BaseList2D;
class ImageArea;
class OstrelMatPreviewData;
class iOstrelMatPreviewCustomGui;

// Where a swatch refresh draws: a gadget's area while the gadget lives. The gadget detaches
// it before it dies; a refresh holds the lock while it copies into the area.
struct MatPreviewSwatchTarget {
  std::mutex mutex;
  ImageArea* area = nullptr;
  void Detach() {
    const std::lock_guard lock(mutex);
    area = nullptr;
  }
};

class MatPreviewRegistry {
 public:
  // Nothing for a null material or gadget; a gadget is in a material's set at most once.
  void Register(BaseList2D* material, iOstrelMatPreviewCustomGui* gadget);
  // Removes the gadget; a material whose set becomes empty loses its entry.
  void Unregister(BaseList2D* material, iOstrelMatPreviewCustomGui* gadget);
  // A freed material: its gadgets are no longer reached through it.
  void ForgetMaterial(BaseList2D* material);
  // Copies the bitmap into every gadget of the material and redraws them (threaded redraw);
  // nothing when either is null. Any thread.
  void Refresh(BaseList2D* material, const BaseBitmap* bitmap);
  // Gives every other gadget of the gadget's material the gadget's value. GUI thread.
  void SyncOthers(iOstrelMatPreviewCustomGui* gadget);
  // Gives every gadget of the value's material the value. GUI thread.
  void SyncAll(const OstrelMatPreviewData& value);
  // A copy of the material's set.
  std::set<iOstrelMatPreviewCustomGui*> GetGadgets(BaseList2D* material);

 private:
  struct Registration {
    std::shared_ptr<MatPreviewSwatchTarget> target;
  };
  std::mutex mutex_;
  std::map<BaseList2D*, std::map<iOstrelMatPreviewCustomGui*, Registration>> gadgets_;
};

// The registry, made on first use.
MatPreviewRegistry& GetMatPreviewRegistry();
