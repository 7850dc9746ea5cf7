// Core renders captured in memory: a driver type that keeps the float pixels of every
// output it is given, a render that waits for its end, and the warnings and errors said
// meanwhile.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "ox/ox.h"

namespace testsupport {

struct CapturedRender {
  int width = 0, height = 0;
  int result = OX_ERROR;  // of OxRenderBegin
  std::map<std::string, std::vector<float>> images;  // by AOV name, rows from the top
  std::map<std::string, int> channels;
  std::vector<std::string> warnings;
  std::vector<std::string> errors;
  // Pixel (x, y) of an output; a test failure and zeros when the output is missing.
  std::vector<float> At(const std::string& aov, int x, int y) const;
  // The mean of every pixel of an output, per channel.
  std::vector<float> Mean(const std::string& aov) const;
  // Warnings that contain `text`.
  int CountWarnings(const std::string& text) const;
};

// A node of the capturing driver type (installed on first use after each OxBegin).
OtNode* AddCaptureDriver(OtUniverse* universe, const char* name = "capture");

// Renders the universe through its options' outputs and answers what the capturing
// drivers received.
CapturedRender RenderCaptured(OtUniverse* universe);
// The same on a session the caller keeps (and so its kept state) from render to render.
CapturedRender RenderCaptured(OtRenderSession* session);

}  // namespace testsupport
