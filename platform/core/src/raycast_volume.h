#pragma once
// Absorbing volumes of the ray caster: density grids read from volume files and the
// fraction of light that passes through them along a ray.
#include <memory>
#include <string>
#include <vector>

#include "raycast.h"

namespace ox::raycast {

// The first float grid of `grid_names` found in the file (without names: "density", else the
// file's first float grid); null with `error` filled when there is none or the file cannot
// be read.
std::shared_ptr<const DensityGrid> LoadDensityGrid(const std::string& path, const std::vector<std::string>& grid_names,
                                                   std::string& error);

// exp(-optical depth) of the volume between origin and origin + direction x t_max
// (direction of unit length).
float VolumeTransmittance(const Volume& volume, Vec3 origin, Vec3 direction, float t_max);

}  // namespace ox::raycast
