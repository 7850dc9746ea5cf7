#pragma once
// Texture queries: the facts of an image file and its pixels, read through the core's
// texture system (every image format the core reads, tiled and mip-mapped files included).
#include <cstddef>
#include "ox/types.h"

// Each query answers false, leaving its outputs alone, when the file cannot be read.
bool OxTextureGetResolution(const char* path, unsigned* width, unsigned* height);
bool OxTextureGetNumChannels(const char* path, unsigned* channels);
// Bits per channel of the stored pixels (8, 16, 32).
bool OxTextureGetBitDepth(const char* path, unsigned* bit_depth);
// Type code of the stored pixels: OX_TYPE_BYTE, OX_TYPE_USHORT, OX_TYPE_HALF, OX_TYPE_UINT
// or OX_TYPE_FLOAT.
bool OxTextureGetFormat(const char* path, unsigned* format);
// Reads the pixels of a mip level (0: full resolution), row after row from the top, every
// channel of a pixel together: as floats, or in the stored format. False when the file or
// the level cannot be read or `buffer_size` bytes do not hold the level.
bool OxTextureLoad(OtString path, bool as_float, int mip_level, void* buffer, std::size_t buffer_size);
// Forgets what the texture system cached of a file, so that the next query reads it again.
void OxTextureInvalidate(const char* path);
// The name of the .tx file the core makes for a source file: the source with its suffix
// replaced by "tx". The colour spaces (of the source and of rendering; null strings: none)
// do not change the name here; a null path gives the null string.
OtString OxTextureGetTxFileName(OtString path, OtString color_space, OtString render_space, const OtNode* color_manager);
