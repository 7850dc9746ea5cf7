// The registered bitmap loaders as `BaseBitmap::InitFromFile` asks them.
#pragma once
#include "c4d_bitmap.h"

namespace host_bitmap {
// True when a registered loader identified the file; result is then its load result.
bool LoadThroughPlugin(const Filename& file, BaseBitmap* bitmap, Int32 frame, IMAGERESULT& result);
}  // namespace host_bitmap
