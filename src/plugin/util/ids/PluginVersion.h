// The plug-in's and the renderer's versions and the disk level of what the plug-in stores.
#pragma once
#include "c4d.h"

inline constexpr const char* kTamrikVersion = "4.7.7.1";
inline constexpr const char* kTamrikRevision = "b4c517da";
inline constexpr const char* kOstrelVersion = "7.3.4.1";
inline constexpr const char* kOstrelRevision = "0bcd9b62";

// A version's four dotted numbers, read from its text when compiling ("4.7.7.1"; a part missing
// reads 0), so that the numbers are never written beside the text.
struct VersionNumbers {
  Int32 parts[4] = {0, 0, 0, 0};
};
constexpr VersionNumbers VersionNumbersOf(const char* text) {
  VersionNumbers numbers;
  for (int part = 0; *text && part < 4; ++text) {
    if (*text == '.') ++part;
    else numbers.parts[part] = numbers.parts[part] * 10 + (*text - '0');
  }
  return numbers;
}
inline constexpr VersionNumbers kTamrikVersionNumbers = VersionNumbersOf(kTamrikVersion);
inline constexpr VersionNumbers kOstrelVersionNumbers = VersionNumbersOf(kOstrelVersion);

// Disk level of every element registration and the preference version stored at start.
inline constexpr Int32 kTamrikDataLevel = 1000167;
// The data level whose release brought the text-overlay preset format and the render
// settings' default denoiser: preferences stored below it convert the text-overlay presets,
// render settings stored at or below it take the default denoiser as already chosen.
inline constexpr Int32 kTextOverlayAndDenoiserLevel = 1000162;
