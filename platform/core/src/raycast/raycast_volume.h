#pragma once
// Volumes of the ray caster: float grids read from volume files or made of dense voxels,
// the march along a ray through a volume's channels, and what a volume emits.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "raycast.h"

namespace ox::raycast {

// The first float grid of `grid_names` found in the file (without names: "density", else the
// file's first float grid); null with `error` filled when there is none or the file cannot
// be read.
std::shared_ptr<const VoxelGrid> LoadVoxelGrid(const std::string& path, const std::vector<std::string>& grid_names,
                                               std::string& error);

// The same, from the bytes of a volume file held in memory.
std::shared_ptr<const VoxelGrid> LoadVoxelGridFromBytes(const std::string& bytes, const std::vector<std::string>& grid_names,
                                                        std::string& error);

// The float or vector grid `name` of a volume file (or of its bytes, when `bytes` is not
// empty) as one or three float grids (a vector's x, y and z, read as red, green and blue);
// none when the file has no such grid. Channels beside the density are optional: a file
// that cannot be read has none.
std::vector<std::shared_ptr<const VoxelGrid>> LoadChannel(const std::string& path, const std::string& bytes,
                                                          const std::string& name);

// A float grid of dense voxel values: nx x ny x nz voxels (x fastest, then y, then z)
// filling the box from `min` to `max` of the volume's own space; null when the counts and
// the values do not agree, the box is empty or no voxel holds a value above 0.
std::shared_ptr<const VoxelGrid> MakeVoxelGrid(int nx, int ny, int nz, Vec3 min, Vec3 max, const std::vector<float>& values);

// What a volume holds at a point of a ray: its channels' values there.
struct VolumePoint {
  Vec3 position;        // in the world
  float density = 0.0f;  // the density grid's value (the shader's density not applied)
  float emission = 0.0f;
  float temperature = 0.0f;
  Vec3 scatter_color{1, 1, 1};  // the colour channel (white without one)
};

// Marches the volume between origin and origin + direction x t_max (direction of unit
// length) where its density grid has voxels, front to back in steps of half a voxel (4096
// at most), calling visit(point, t, length) for each step: its middle at distance t, and its
// length. The march stops when visit answers false.
void MarchVolume(const Volume& volume, Vec3 origin, Vec3 direction, float t_max,
                 const std::function<bool(const VolumePoint&, float, float)>& visit);

// The light a volume emits per unit of length at a point, as its shading says: the
// emission x its colour x the emission channel (and x the density, its shader's density
// applied, in density mode), or a blackbody of temperature T = the temperature channel x
// `temperature` x `blackbody_kelvin` in its colour, of luminance `blackbody_intensity` x
// T / `blackbody_kelvin` (none below 800 K, which shows no light, coming in by 1000 K).
Vec3 VolumeEmission(const VolumeShading& shading, const VolumePoint& point);

// The linear Rec. 709 colour of a blackbody at `kelvin` (its chromaticity on the Planckian
// locus from 1000 K to 15000 K, clamped outside), of luminance 1.
Vec3 BlackbodyColour(float kelvin);

}  // namespace ox::raycast
