/*
 * Resolves where a render's buckets go: layer lookups pass through the host's render call and give
 * null without one, while the interactive outputs are read and dropped under displayStateLock.
 */
#include "plugin/display/DisplayDriverData.h"

#include <shared_mutex>

#include "c4d_bitmap.h"
#include "c4d_render.h"
#include "plugin/display/IPRImageArea.h"

MultipassBitmap* DisplayDriverData::GetImageLayer() const {
  return renderCall && renderCall->render ? renderCall->render->GetBuffer(VPBUFFER_RGBA, -1) : nullptr;
}

MultipassBitmap* DisplayDriverData::GetPostEffectLayer(Int32 layerId) const {
  // A negative id stands for no layer, as alphaLayerId's -1 does, so it ends here before the host
  // is asked.
  if (layerId < 0 || !renderCall || !renderCall->render) return nullptr;
  return renderCall->render->GetBuffer(VPBUFFER_POSTEFFECT, layerId);
}

IPRImageArea* DisplayDriverData::ReadImageArea() {
  const std::shared_lock read(displayStateLock);
  return imageArea;
}

IPRDisplaySync* DisplayDriverData::ReadDisplaySync() {
  const std::shared_lock read(displayStateLock);
  return displaySync;
}

void DisplayDriverData::ClearOutputs() {
  const std::unique_lock write(displayStateLock);
  imageArea = nullptr;
  displaySync = nullptr;
  suspended.store(false);
}

// Takes no lock itself, so the caller must keep imageArea from changing meanwhile.
bool DisplayDriverData::HasSingleRgbaOutput() const {
  if (!imageArea) return true;
  const auto& buffers = imageArea->GetBuffers();
  return buffers.size() == 1 && buffers.front()->id == IPRImageArea::RgbaId();
}
