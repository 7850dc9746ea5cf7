// The colour-space keyword of a host bitmap shader for the renderer.
#pragma once
#include "c4d.h"

class BaseShader;

// From the bitmap shader's colour profile (Int32 2017: 0 "auto", 1 "linear sRGB", 2 "sRGB");
// empty for other shaders and other profiles.
String GetC4DShaderColorSpace(const BaseShader* shader);
