/*
 * Looks up the host's layers for the current render call, giving null without a call or render,
 * and resets the output state.
 */
#include "plugin/render/DisplayDriverData.h"

#include "c4d_bitmap.h"
#include "c4d_render.h"

MultipassBitmap* DisplayDriverData::GetImageLayer() const {
  return renderCall && renderCall->render ? renderCall->render->GetBuffer(VPBUFFER_RGBA, -1) : nullptr;
}

MultipassBitmap* DisplayDriverData::GetPostEffectLayer(Int32 layerId) const {
  // A negative id gives null without asking the host.
  if (layerId < 0 || !renderCall || !renderCall->render) return nullptr;
  return renderCall->render->GetBuffer(VPBUFFER_POSTEFFECT, layerId);
}

void DisplayDriverData::ClearOutputs() {
  imageArea = nullptr;
  displaySync = nullptr;
  suspended.store(false);
}
