#pragma once
// Texture queries: the facts of an image file and its pixels, read through the core's
// texture system (every image format the core reads, tiled and mip-mapped files included).
#pragma GCC visibility push(default)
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
// Reads the pixels of a mip level (0: full resolution), row after row from the bottom (the
// first row is the picture's bottom row), every channel of a pixel together: as floats, or in the stored format. False when the file or
// the level cannot be read or `buffer_size` bytes do not hold the level.
bool OxTextureLoad(OtString path, bool as_float, int mip_level, void* buffer, std::size_t buffer_size);
// Forgets what the texture system cached of a file, so that the next query reads it again.
void OxTextureInvalidate(const char* path);
// The name of the .tx file the core makes for a source file. When the source's colour space
// and the rendering colour space agree (or either is the null string) it is the source with
// its suffix replaced by "tx" ("wood.png" -> "wood.tx"); otherwise the source space goes into
// the name, "<stem>_<space>.<suffix>.tx" ("wood_sRGB.png.tx"), with every character of the
// space other than letters, digits, '.', '-' and '_' written as '_'. A null path gives the
// null string.
OtString OxTextureGetTxFileName(OtString path, OtString color_space, OtString render_space, const OtNode* color_manager);
// The source file a .tx file was made from, as the core's make-tx recorded it in the file
// (its file name, without folder); the null string when the file holds no such record or
// cannot be read.
OtString OxTextureGetTxSourceFileName(OtString tx_path);
// The make-tx options the core's automatic .tx support uses for a source in a colour space
// (the null string: the source is taken as it is): "-u --oiio", followed by a colour
// conversion from that space to the universe's rendering space when the two differ.
OtString OxTextureAutoTxFlags(OtString source, OtString color_space, const OtUniverse* universe);
// True when the .tx file must be made again for the source with these make-tx options: it is
// missing or unreadable, older than the source, or made from another source or with other
// options than the ones recorded in it.
bool OxTextureTxFileNeedsUpdate(const char* source, const char* tx_path, const char* options);
#pragma GCC visibility pop
