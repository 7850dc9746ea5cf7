// The derived texts and values computed from the render settings held by the renderer's video
// post (their ids are in util/documents/RenderSettingIds.h). Renderer "options" parameters live
// in the same container under the hash of "options.<name>" (OptionsSettingId, util/documents/RenderSettingsQueries.h).
#pragma once
#include <string>

#include "c4d.h"
#include "plugin/util/documents/RenderSettingIds.h"
#include "plugin/util/documents/RenderSettingsQueries.h"

// Rays of one type for a camera-sample count: rays per pixel and their maximum with depth.
struct RaySampleCounts {
  Int32 count = 0;
  Int32 maximum = 0;
};
RaySampleCounts ComputeRaySampleCounts(Int32 cameraSamples, Int32 samples, Int32 depth);
// The ray-sample summary text of 1105 for the stored "options" sample values.
std::string SamplesSummaryText(const BaseContainer& settings);
// The shutter angle in degrees: the custom range, else the shutter length, times 360.
Float GetShutterAngle(const BaseContainer& settings);
