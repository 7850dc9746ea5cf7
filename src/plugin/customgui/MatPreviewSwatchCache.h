// A material's last swatch, the record a material hands out for the preview request 1018.
// The preview thread that renders the swatch and the GUI thread's preview gadgets both
// reach it through that request; each holds mutex while it reads or writes the fields.
#pragma once
#include <mutex>

#include "c4d.h"

inline constexpr Int32 OSTREL_REQUEST_SWATCH_CACHE = 1018;  // void answer = the SwatchCache

struct SwatchCache {
  SwatchCache() = default;
  ~SwatchCache() { BaseBitmap::Free(bitmap); }
  SwatchCache(const SwatchCache&) = delete;
  SwatchCache& operator=(const SwatchCache&) = delete;

  std::mutex mutex;
  BaseBitmap* bitmap = nullptr;  // owned, 24 bits; null before the first swatch
  Int32 dirtyCount = -1;         // the material's dirty count when the swatch was made
  Bool rendered = true;          // a swatch render was attempted
};
