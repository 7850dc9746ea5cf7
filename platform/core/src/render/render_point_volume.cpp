// Points that are gas: a "points" node whose shader is a volume shader ("xp_gaseous",
// "standard_volume") and whose "step_size" is above 0 is drawn as a volume, each point's
// sphere filled with gas, in place of solid spheres. Gas of a gaseous shader lets through
// 1 - "smoke_opacity" of the light across a point's diameter, whatever its size; a standard
// volume's "density" is its optical density per unit of length. Overlapping points add up.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ox/array.h"
#include "ox/node.h"
#include "ox/node_entry.h"
#include "ox/params.h"
#include "raycast/raycast_volume.h"
#include "render_geometry.h"
#include "render_materials.h"
#include "shading/render_node_values.h"

namespace ox::render {

namespace {

constexpr int kLongestSide = 64;  // voxels along the gas's longest side

std::string EntryName(const OtNode* node) { return OxNodeEntryGetName(OxNodeGetNodeEntry(node)).c_str(); }

}  // namespace

bool GeometryReader::IsPointVolume(const OtNode* node) const {
  if (!OxNodeIs(node, "points") || !(FltParam(node, "step_size", 0.0f) > 0.0f)) return false;
  const OtNode* shader = MaterialReader::FirstShader(node);
  if (!shader) return false;
  const std::string entry = EntryName(shader);
  return entry == "xp_gaseous" || entry == "standard_volume";
}

void GeometryReader::ReadPointVolume(const OtNode* node, const raycast::Mat4& to_world) {
  const OtArray* array = OxNodeGetArray(node, "points");
  const std::vector<raycast::Vec3> points = time_.Vectors(node, array);
  const OtArray* radii = OxNodeGetArray(node, "radius");
  const uint32_t radius_count = radii ? OxArrayGetNumElements(radii) : 0;
  const auto radius_of = [&](std::size_t i) {
    return radius_count == 0 ? 0.5f : OxArrayGetFlt(radii, static_cast<uint32_t>(std::min<std::size_t>(i, radius_count - 1)));
  };
  const OtNode* shader = MaterialReader::FirstShader(node);
  const bool gaseous = EntryName(shader) == "xp_gaseous";
  const float opacity = std::clamp(FltParam(shader, "smoke_opacity", 1.0f), 0.0f, 0.999f);
  const float density = FltParam(shader, "density", 1.0f);
  raycast::Vec3 low{1e30f, 1e30f, 1e30f}, high{-1e30f, -1e30f, -1e30f};
  for (std::size_t i = 0; i < points.size(); ++i) {
    const float r = radius_of(i);
    if (!(r > 0.0f)) continue;
    low = {std::min(low.x, points[i].x - r), std::min(low.y, points[i].y - r), std::min(low.z, points[i].z - r)};
    high = {std::max(high.x, points[i].x + r), std::max(high.y, points[i].y + r), std::max(high.z, points[i].z + r)};
  }
  if (!(high.x > low.x && high.y > low.y && high.z > low.z)) return;
  const float size = std::max({high.x - low.x, high.y - low.y, high.z - low.z}) / kLongestSide;
  const int nx = std::max(1, static_cast<int>(std::ceil((high.x - low.x) / size)));
  const int ny = std::max(1, static_cast<int>(std::ceil((high.y - low.y) / size)));
  const int nz = std::max(1, static_cast<int>(std::ceil((high.z - low.z) / size)));
  high = {low.x + nx * size, low.y + ny * size, low.z + nz * size};
  std::vector<float> values(std::size_t(nx) * std::size_t(ny) * std::size_t(nz), 0.0f);
  const auto cell = [&](float v, float from, int count) {
    return std::clamp(static_cast<int>(std::floor((v - from) / size)), 0, count - 1);
  };
  for (std::size_t i = 0; i < points.size(); ++i) {
    const float r = radius_of(i);
    if (!(r > 0.0f)) continue;
    const float gas = gaseous ? -std::log(1.0f - opacity) / (2.0f * r) : density;
    const raycast::Vec3& p = points[i];
    for (int k = cell(p.z - r, low.z, nz); k <= cell(p.z + r, low.z, nz); ++k)
      for (int j = cell(p.y - r, low.y, ny); j <= cell(p.y + r, low.y, ny); ++j)
        for (int c = cell(p.x - r, low.x, nx); c <= cell(p.x + r, low.x, nx); ++c) {
          const float x = low.x + (c + 0.5f) * size - p.x, y = low.y + (j + 0.5f) * size - p.y,
                      z = low.z + (k + 0.5f) * size - p.z;
          if (x * x + y * y + z * z <= r * r) values[(std::size_t(k) * ny + j) * nx + c] += gas;
        }
  }
  raycast::Volume volume;
  volume.grid = raycast::MakeVoxelGrid(nx, ny, nz, low, high, values);
  if (!volume.grid) return;
  volume.to_world = to_world;
  // The gas's values are its optical density already; a standard volume's light is its own,
  // a gaseous shader's smoke only absorbs.
  volume.shading = VolumeShadingOf(gaseous ? nullptr : shader);
  volume.shading.density = 1.0f;
  if (gaseous) {
    volume.shading.scatter = 0.0f;
    volume.shading.emission_mode = raycast::VolumeShading::Emission::None;
  }
  scene_.volumes.push_back(std::move(volume));
}

}  // namespace ox::render
