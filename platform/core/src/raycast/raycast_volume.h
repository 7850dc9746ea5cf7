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

// The same, from the bytes of a volume file held in memory.
std::shared_ptr<const DensityGrid> LoadDensityGridFromBytes(const std::string& bytes, const std::vector<std::string>& grid_names,
                                                            std::string& error);

// A density grid of dense voxel values: nx x ny x nz voxels (x fastest, then y, then z)
// filling the box from `min` to `max` of the volume's own space; null when the counts and
// the values do not agree, the box is empty or no voxel holds a value above 0.
std::shared_ptr<const DensityGrid> MakeDensityGrid(int nx, int ny, int nz, Vec3 min, Vec3 max, const std::vector<float>& values);

// exp(-optical depth) of the volume between origin and origin + direction x t_max
// (direction of unit length).
float VolumeTransmittance(const Volume& volume, Vec3 origin, Vec3 direction, float t_max);

}  // namespace ox::raycast
