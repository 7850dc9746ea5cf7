// The sample settings shown in render status lines.
#pragma once
#include <string>

// Sample settings for status lines ("[3/2/2/2/2/2]", "[3-6 AA]", ...), at most 63 characters.
std::string FormatSampleSettings(int aa, int aaMax, int diffuse, int specular, int transmission, int subsurface,
                                 int volume, bool gpu);
