// The layers of a light-mixer imager, one per light group, as stored in the imager
// shader's settings: layer i from id 10000 + 50 i on, the list ending at the first empty
// name.
#pragma once
#include <string>
#include <vector>

#include "c4d.h"

struct LightGroupLayer {
  std::string name;  // "default" and "<residual_lights>" are the special names
  bool solo = false;
  bool mute = false;
  double intensity = 1.0;
  double exposure = 0.0;
  double tint[3] = {1.0, 1.0, 1.0};
};

// Appends the stored layers of the imager (video post or shader) in order; missing values
// take the defaults.
void ReadLightGroupLayers(BaseList2D* imager, std::vector<LightGroupLayer>& out);
// Stores the list, an empty name after the last layer, and counts the change.
void WriteLightGroupLayers(BaseList2D* imager, const std::vector<LightGroupLayer>& layers);
