/*
 * Clamps and gamma-encodes colour triples in place, one component at a time, and maps kind numbers
 * to names.
 */
#include "plugin/util/colour/ColorValues.h"

#include <algorithm>
#include <cmath>

void ClampVector32(Vector32& v, Float32 low, Float32 high) {
  for (int c = 0; c < 3; ++c) v[c] = std::max(low, std::min(v[c], high));
}

// Raises each component to 1/gamma: with gamma 2, 0.25 becomes 0.5.
void ApplyGamma(Vector32& v, Float32 gamma) {
  const float inverse = 1.0f / gamma;
  for (int c = 0; c < 3; ++c) v[c] = std::pow(v[c], inverse);
}

const char* ColorSpaceKindName(Int32 kind) {
  switch (kind) {
    case 1: return "linear";
    case 2: return "sRGB";
    case 3: return "Rec709";
    default: return "auto";
  }
}
