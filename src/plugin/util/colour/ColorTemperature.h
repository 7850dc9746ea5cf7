// Black-body colours through the CIE 1931 colour-matching functions.
#pragma once
#include "c4d_math.h"

// Colour of a black body at the temperature (kelvin), largest channel 1.
Vector32 TemperatureToRGB(Float32 kelvin);
// Spectral radiant exitance of a black body at a wavelength (nanometres).
Float BlackbodyRadiance(Float wavelengthNm, Float kelvin);
// CIE 1931 RGB (equal-energy white) from chromaticity-weighted XYZ.
Vector32 XyzToCieRgb(Float x, Float y, Float z);
