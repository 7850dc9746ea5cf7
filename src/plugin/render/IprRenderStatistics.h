// Statistics of the interactive render in progress: sample settings of the current pass,
// image size and region, wall-clock times and the core's memory at the end. The owner
// (IPRenderer) guards the record with its status lock: the render-update callback writes it on
// core threads while the status line reads it on any thread.
#pragma once
#include <cstdint>
#include <string>

#include "c4d_types.h"

class RenderContext;

struct IprRenderStatistics {
  Int32 aaSamples = 0;  // negative for the coarse first passes
  Int32 targetAaSamples = 0;
  Int32 diffuseSamples = 0;
  Int32 specularSamples = 0;
  Int32 transmissionSamples = 0;
  Int32 sssSamples = 0;
  Int32 volumeSamples = 0;
  Int32 width = 0;
  Int32 height = 0;
  bool regionSet = false;
  Int32 regionX0 = -1, regionX1 = -1, regionY0 = -1, regionY1 = -1;
  bool running = false;
  Int32 frame = 0;
  int64_t startTime = 0;  // wall-clock seconds
  int64_t endTime = 0;
  float duration = 0.0f;  // seconds
  float memory = 0.0f;  // MB at the end
  bool postProcessing = false;  // an imager-only update of a finished render runs
  int64_t postStartTime = 0;
  int64_t postEndTime = 0;

  // Reads the sample settings and size from the universe options, the pixel region from the
  // context's region fractions and the frame, and stamps the start.
  void Begin(RenderContext* context);
  // Stamps the end and the memory in use; returns the memory in MB.
  float End();
  void BeginPostProcessing();
  void EndPostProcessing();
  // "hh:mm:ss" from the start to now while running, else to the end.
  std::string FormatElapsed() const;
  // The same from the post start while post-processing, else empty.
  std::string FormatPostElapsed() const;
  std::string FormatSamples(bool gpu) const;
};

// Core memory in use in MB.
float CoreMemoryMB();
