// Which colour space the renderer reads a host shader's texture in: the override of the
// host-shader graph node holding the shader, else the shader's colour profile (basic colour
// management) or its OCIO colour space (the host's OCIO colour management).
#pragma once
#include "c4d.h"

// Colour-space modes of GetShaderColorSpaceMode.
enum : Int32 {
  kShaderColorSpaceOverride = 0,  // the holder's override name (C4D_SHADER_NODE_COLOR_SPACE)
  kShaderColorSpaceProfile = 1,   // the shader's colour profile (BITMAPSHADER_COLORPROFILE)
  kShaderColorSpaceOcio = 2,      // the shader's OCIO colour space (BITMAPSHADER_OCIO_COLORSPACE)
};

// Where a shader's node-level settings live: the operator container of the graph-view node
// that owns the shader, else the shader's own settings; null for a null shader.
BaseContainer* GetC4DShaderNodeContainer(BaseList2D* shader);
Int32 GetShaderColorSpaceMode(BaseList2D* shader);
// The colour-space name ("auto", "linear sRGB", "sRGB" or an OCIO space's name); empty when
// nothing is decided here and callers keep their own default.
String GetC4DShaderColorSpace(BaseList2D* shader);
