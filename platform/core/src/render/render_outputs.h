#pragma once
// Lines of the options' "outputs" array and the pixels of each output.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "raycast/raycast.h"

namespace ox::render {

// One line "[camera] AOV TYPE filter driver [layer...]", split into words.
struct OutputLine {
  std::string camera;  // empty: the options' camera
  std::string aov;
  std::string type;
  std::string filter;
  std::string driver;
};

// Splits a line at blanks. `is_camera` tells whether a first word of a five-or-more-word
// line names a camera node (then the line carries a camera). Answers nothing for lines
// with fewer than four words.
std::optional<OutputLine> ParseOutputLine(std::string_view line,
                                          bool (*is_camera)(std::string_view word, void* data) = nullptr,
                                          void* data = nullptr);

// Core pixel type code (OX_TYPE_*) of a type name an output line gives ("RGBA", "RGB",
// "FLOAT", "VECTOR", "VECTOR2", "INT", "UINT"); -1 for anything else.
int PixelTypeOfName(std::string_view type_name);

// Byte size of one value of a pixel type; 0 for unknown codes.
int PixelTypeSize(int pixel_type);

// The AOVs the ray caster computes. Black: an AOV of the renderer that this caster has no
// light for (indirect light, specular and the other lobes, volumes): known, and 0.
// Custom: an AOV that shaders write ("aov_write_*"), valued at each pixel's surface.
enum class Aov {
  RGBA, RGB, A, Z, N, P, Pref, ID, Direct, Diffuse, Emission, Albedo, Background, Opacity, Black, Custom, Unknown
};
Aov AovOfName(std::string_view name);
// An AOV by name, also "<AOV>_<group>" of a light group among `groups` (for the AOVs that
// light groups split: the beauty, direct and diffuse light, emission); `group` is set to
// the group's index, -1 for other AOVs.
Aov AovOfName(std::string_view name, const std::vector<std::string>& groups, int& group);

// The pixel value of a finished pixel, before it is narrowed to an output's type: a
// one-sample pixel is its sample, traced in place; a pixel of several has their colour,
// alpha and parts averaged and the surface (depth, position, normal, material, id) of the
// sample nearest its centre.
using PixelSample = raycast::Sample;

// Writes the AOV's value of `pixel` as one value of `pixel_type` at `dst`
// (PixelTypeSize(pixel_type) bytes). A custom AOV takes the pixel's value of its slot
// (`custom_slot`, of the scene's custom AOVs; 0 where nothing wrote it); a light group's
// AOV (`group` >= 0) the group's share.
void StorePixel(Aov aov, const PixelSample& pixel, int pixel_type, void* dst, int custom_slot = -1, int group = -1);

}  // namespace ox::render
