// Small operations on colour values and the names of simple colour-space kinds.
#pragma once
#include "c4d_math.h"

void ClampVector32(Vector32& v, Float32 low, Float32 high);
void ApplyGamma(Vector32& v, Float32 gamma);
// 1 "linear", 2 "sRGB", 3 "Rec709", anything else "auto".
const char* ColorSpaceKindName(Int32 kind);
