// Bitmap savers: image formats that plug-ins add. `BaseBitmap::Save` in a registered
// saver's format hands the image to the saver.
#pragma once
#pragma GCC visibility push(default)
#include "c4d_string.h"
#include "c4d_types.h"

class BaseBitmap;
class BaseContainer;
class Filename;

class BitmapSaverData {
public:
  virtual ~BitmapSaverData() = default;
  // Writes the bitmap to the file; the host's image result (1 for success).
  virtual Int32 Save(const Filename& name, BaseBitmap* bm, BaseContainer* data, Int32 savebits) = 0;
  // Shows the format's options; the host's default has none.
  virtual Bool Edit(BaseContainer* data) {
    (void)data;
    return true;
  }
  // Largest image side the format takes (the host's default limit).
  virtual Int32 GetMaxResolution(Bool layers) {
    (void)layers;
    return 128000;
  }
};

// Registers an image format under id with the file suffix; the host owns the saver object
// from then on (also when the registration is refused).
Bool RegisterBitmapSaverPlugin(Int32 id, const String& name, Int32 info, BitmapSaverData* saver, const String& suffix);
// The saver registered for a format, or null.
BitmapSaverData* FindBitmapSaver(Int32 format);
#pragma GCC visibility pop
