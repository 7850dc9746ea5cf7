// Texture files for the texture tests: images written with the image library in a chosen
// pixel type and channel count, and .tx files made from them by the make-tx tool.
#pragma once
#include <OpenImageIO/imageio.h>

#include <string>
#include <vector>

#include "support/ProgramRun.h"

namespace txfixtures {

// Writes a width × height image of the given channel count; pixel(x, y, c) gives each value.
template <class Pixel>
bool WriteImage(const std::string& path, int width, int height, int channels, OIIO::TypeDesc type, Pixel pixel) {
  auto out = OIIO::ImageOutput::create(path);
  if (!out) return false;
  OIIO::ImageSpec spec(width, height, channels, type);
  if (!out->open(path, spec)) return false;
  std::vector<float> values(std::size_t(width) * height * channels);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < channels; ++c) values[(std::size_t(y) * width + x) * channels + c] = pixel(x, y, c);
  const bool ok = out->write_image(OIIO::TypeDesc::FLOAT, values.data());
  return out->close() && ok;
}

// Runs the make-tx tool on source, writing tx (plain options, no colour conversion).
inline bool MakeTx(const std::string& source, const std::string& tx, const std::vector<std::string>& extra = {}) {
  std::vector<std::string> args = {"--threads", "1"};
  args.insert(args.end(), extra.begin(), extra.end());
  args.insert(args.end(), {source, "-o", tx});
  return testsupport::RunProgram("/usr/bin/maketx", args).status == 0;
}

}  // namespace txfixtures
