// Saving the host program's pictures in the format of their file's suffix.
#pragma once
#include <string>

#include "c4d_bitmap.h"

// Saves `picture` as `file` (format by suffix); false, with the file and why in words on the
// console, when it is not saved.
bool SavePictureFile(const BaseBitmap& picture, const std::string& file, Int32 saveBits);
