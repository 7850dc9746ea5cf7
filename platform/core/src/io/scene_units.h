#pragma once
// The length unit a scene file or USD text file declares for what it holds.
#include <string>

namespace ox {

// Metres per unit of the file: its metadata "meters_per_unit" (else "scene_units_in_meters"),
// for USD text the layer's metersPerUnit. False when the file declares none or cannot be read.
bool SceneFileMetersPerUnit(const std::string& path, double& meters);

}  // namespace ox
