// Pictures of one colour that the tests give the `host` program, written by the image library.
#pragma once
#include <OpenImageIO/imageio.h>

#include <filesystem>
#include <vector>

namespace testsupport {

// An 8-bit RGB picture of one colour (each 0 to 1); false when it cannot be written. Tiled
// (16 x 16 tiles, a TIFF whatever the suffix), it is laid out as the renderer's .tx files are.
inline bool WriteColourImage(const std::filesystem::path& file, int width, int height, float r, float g, float b,
                             bool tiled = false) {
  std::vector<float> pixels;
  for (int i = 0; i < width * height; ++i) pixels.insert(pixels.end(), {r, g, b});
  auto out = OIIO::ImageOutput::create(tiled ? "tif" : file.string());
  if (!out) return false;
  OIIO::ImageSpec layout(width, height, 3, OIIO::TypeDesc::UINT8);
  if (tiled) layout.tile_width = layout.tile_height = 16;
  if (!out->open(file.string(), layout) || !out->write_image(OIIO::TypeDesc::FLOAT, pixels.data())) return false;
  return out->close();
}

}  // namespace testsupport
