// The host's bitmap loader for the renderer's tiled .tx textures: a file whose suffix is
// "tx" loads its top resolution level through the core's texture functions, one or three
// channels only, into a host bitmap of 8, 16 or 32 (float) bits per channel by the file's
// bit depth, values cut to [0, 1]. Loads may come from several threads: the core query runs one at a
// time under the loader's mutex, the conversion into the bitmap after it, on the caller's
// thread.
#pragma once
#include <mutex>

#include "c4d.h"
#include "c4d_bitmaploader.h"

inline constexpr Int32 kOstrelTxLoaderId = 1035950;
inline constexpr const char* kOstrelTxLoaderName = "Ostrel Tx loader";

class OstrelTxLoader : public BitmapLoaderData {
public:
  // True for the suffix "tx"; the probe bytes are not looked at.
  Bool Identify(const Filename& name, UChar* probe, Int32 size) override;
  // IMAGERESULT_OK when the bitmap was filled; IMAGERESULT_FILEERROR for an empty name or a
  // file the core cannot read; IMAGERESULT_WRONGTYPE for other channel counts than 1 and 3;
  // IMAGERESULT_OUTOFMEMORY when the bitmap or the line buffer cannot be had. frame is unused.
  IMAGERESULT Load(const Filename& name, BaseBitmap* bm, Int32 frame) override;

private:
  std::mutex mutex_;
};
