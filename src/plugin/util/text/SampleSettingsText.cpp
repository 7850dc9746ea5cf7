/*
 * Formats sample counts into a fixed buffer, choosing among four layouts by device and by whether
 * the AA count is a range.
 */
#include "plugin/util/text/SampleSettingsText.h"

#include <algorithm>
#include <cstdio>

std::string FormatSampleSettings(int aa, int aaMax, int diffuse, int specular, int transmission, int subsurface,
                                 int volume, bool gpu) {
  char text[64];
  // An aaMax of 0 or 1 never makes a range: aa 0 with aaMax 1 prints a single number, 3 with 6
  // prints "3-6".
  const bool ranges = aaMax > std::max(aa, 1);
  if (gpu && ranges)
    std::snprintf(text, sizeof(text), "[%d-%d AA]", aa, aaMax);
  else if (gpu)
    std::snprintf(text, sizeof(text), "[%d AA]", aa);
  else if (ranges)
    std::snprintf(text, sizeof(text), "[%d-%d/%d/%d/%d/%d/%d]", aa, aaMax, diffuse, specular, transmission, subsurface,
                  volume);
  else
    std::snprintf(text, sizeof(text), "[%d/%d/%d/%d/%d/%d]", aa, diffuse, specular, transmission, subsurface, volume);
  return text;
}
