// Images in a HyperFile: the host writes a bitmap in an image file format (here TIFF,
// FILTER_TIF 1100) as one block of the file and reads it back into a bitmap. Pixels are
// kept at 8 bits per channel, so a 24-bit bitmap comes back as it was written.
#pragma once
#pragma GCC visibility push(default)
#include "c4d_hyperfile.h"

class BaseBitmap;

// False for a null file or bitmap, an empty bitmap or a format other than TIFF.
Bool HyperFileWriteImage(HyperFile* hf, const BaseBitmap* bitmap, Int32 format, const BaseContainer* data);
// Initialises the bitmap (24 bits) with the next image of the file; false when the next
// value is no image or its bytes are damaged (the bitmap is then left as it was).
Bool HyperFileReadImage(HyperFile* hf, BaseBitmap* bitmap);
#pragma GCC visibility pop
