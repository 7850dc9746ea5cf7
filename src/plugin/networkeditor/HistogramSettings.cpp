/*
 * Stores the panel's settings in a material's container and reads them back, bringing sizes and
 * markers into range on the way in.
 */
#include "plugin/networkeditor/HistogramSettings.h"

#include <algorithm>

#include "plugin/networkeditor/OstrelShaderNetworkEditor.h"

void HistogramSettings::Write(BaseContainer& data) const {
  data.SetInt32(SHADER_EDITOR_MATERIAL_HISTOGRAM_MODE, mode);
  data.SetInt32(SHADER_EDITOR_MATERIAL_HISTOGRAM_WIDTH, width);
  data.SetInt32(SHADER_EDITOR_MATERIAL_HISTOGRAM_HEIGHT, height);
  for (Int32 i = 0; i < kMarkerCount; ++i) data.SetInt32(SHADER_EDITOR_MATERIAL_HISTOGRAM_MARKERS + i, markers[i]);
}

HistogramSettings HistogramSettings::Read(const BaseContainer& data) {
  HistogramSettings settings;
  // Passed on unchecked; OstrelHistogram::SetMode clamps it when the panel applies the settings.
  settings.mode = data.GetInt32(SHADER_EDITOR_MATERIAL_HISTOGRAM_MODE, 0);
  settings.width = std::clamp(data.GetInt32(SHADER_EDITOR_MATERIAL_HISTOGRAM_WIDTH, 800), kMinSize, kMaxSize);
  settings.height = std::clamp(data.GetInt32(SHADER_EDITOR_MATERIAL_HISTOGRAM_HEIGHT, 600), kMinSize, kMaxSize);
  // A document may hold any number here; a marker names a bin, so others are dropped.
  for (Int32 i = 0; i < kMarkerCount; ++i) {
    const Int32 marker = data.GetInt32(SHADER_EDITOR_MATERIAL_HISTOGRAM_MARKERS + i, -1);
    // 249 stays and 250 becomes -1. That may leave a gap between markers, which SetSettings closes
    // by adding them one at a time.
    settings.markers[i] = marker >= 0 && marker < kBinCount ? marker : -1;
  }
  return settings;
}
