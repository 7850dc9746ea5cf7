// Work handed to core threads (OxThreadCreate): texture queries and setting OSL code.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "ox/ox.h"

// A texture query run on a core thread.
struct TextureQueryJob {
  int32_t mode = 0;  // 0 full query and load, 1 channel count only
  std::string path;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t channels = 0;
  uint32_t bitDepth = 0;
  uint32_t format = 0;
  std::unique_ptr<float[]> pixels;  // mode 0: width × height × channels floats
  int32_t failed = 0;
};
// Entry for OxThreadCreate with a TextureQueryJob; returns the job's failed flag.
unsigned TextureQueryThread(void* job);

// Setting an OSL node's code on a core thread.
struct OslCodeJob {
  OtNode* node = nullptr;
  std::string code;
};
// Entry for OxThreadCreate with an OslCodeJob; always 0.
unsigned OslCodeThreadProc(void* job);
