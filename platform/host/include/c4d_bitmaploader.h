// Bitmap loaders: image formats that plug-ins add. `BaseBitmap::InitFromFile` asks every
// registered loader, in registration order, before the host's own formats; the first whose
// Identify accepts the file loads it.
#pragma once
#pragma GCC visibility push(default)
#include "c4d_bitmap.h"
#include "c4d_string.h"
#include "c4d_types.h"

class Filename;

class BitmapLoaderData {
public:
  virtual ~BitmapLoaderData() = default;
  // True when the loader reads the file; probe holds up to size of its first bytes.
  virtual Bool Identify(const Filename& name, UChar* probe, Int32 size) = 0;
  // Fills the bitmap from the file (frame: the frame of an animated file); an IMAGERESULT.
  virtual IMAGERESULT Load(const Filename& name, BaseBitmap* bm, Int32 frame) = 0;
  // The saver of the same format (0: none).
  virtual Int32 GetSaver() { return 0; }
};

// Registers a loader under id; the host owns the loader object from then on (also when the
// registration is refused).
Bool RegisterBitmapLoaderPlugin(Int32 id, const String& name, Int32 info, BitmapLoaderData* loader);
#pragma GCC visibility pop
