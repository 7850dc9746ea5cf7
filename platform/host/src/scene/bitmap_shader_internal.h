// The host's bitmap shader (Xbitmap): what it renders when a caller samples it.
#pragma once
#include "c4d_nodedata.h"

namespace host_scene {

// Prepared for a render, the shader loads its picture (BITMAPSHADER_FILENAME, a relative name
// taken from the document's folder) and answers the pixel at the texture position's u and v
// (0 to 1 across it, v = 0 the top row; the picture repeats beyond), the nearest one. In a
// document of linear workflow the picture's values are display (sRGB) values and come out
// linear, as the host's renderer reads them; otherwise as they stand. Without a picture it
// answers black.
DataAllocator* BitmapShaderAllocator();

}  // namespace host_scene
