// Output files of the host program's pictures.
#pragma once
#include <cstdio>
#include <string>

// The output file of a frame: "<name>_<frame>.<suffix>" when several frames are rendered.
inline std::string FrameFile(const std::string& image, long frame, bool several) {
  if (!several) return image;
  char number[16];
  std::snprintf(number, sizeof number, "_%04ld", frame);
  const std::size_t slash = image.find_last_of('/');
  const std::size_t dot = image.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return image + number;
  return image.substr(0, dot) + number + image.substr(dot);
}
