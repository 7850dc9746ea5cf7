// The sRGB transfer curve, as the host's bitmaps, image files, basic colour management and
// bitmap shader apply it (in float or double precision).
#pragma once
#include <cmath>

namespace host_srgb {

template <class T>
T SrgbToLinear(T v) {
  return v <= T(0.04045) ? v / T(12.92) : std::pow((v + T(0.055)) / T(1.055), T(2.4));
}

template <class T>
T LinearToSrgb(T v) {
  return v <= T(0.0031308) ? v * T(12.92) : T(1.055) * std::pow(v, T(1) / T(2.4)) - T(0.055);
}

}  // namespace host_srgb
