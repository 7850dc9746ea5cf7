#pragma once
// A shape's displacement map ("disp_map") compiled into a shading program as surface
// networks are, so that every node a surface can be shaded with also displaces. It runs at
// the vertices of the refined mesh, in the shape's object space.
#include <cstdint>
#include <vector>

#include "ox/types.h"
#include "raycast/raycast.h"
#include "raycast/render_shading_program.h"
#include "shading/render_shading_compiler.h"

namespace ox::render {

class Displacement {
 public:
  // The map of `shape` with the shape's "disp_height", "disp_zero_value" and "disp_padding";
  // `to_world` places the shape (for networks that read world positions).
  Displacement(const OtNode* shape, const OtNode* map, ShadingContext& context, const raycast::Mat4& to_world);

  // How far the vertex at `position` with unit `normal` moves. A map that gives a vector
  // moves it by that vector; any other value moves it along the normal by that value (its
  // first component). Both less the zero value along the normal, times the height, and no
  // longer than the padding when that is set.
  raycast::Vec3 Offset(raycast::Vec3 position, raycast::Vec3 normal, raycast::Uv uv, bool has_uv) const;

 private:
  shading::Program program_;
  uint16_t result_ = 0;
  bool usable_ = false;
  bool vector_ = false;
  float height_ = 1.0f, zero_ = 0.0f, padding_ = 0.0f;
  raycast::Mat4 to_world_;
  uint32_t id_ = 0;
  std::vector<shading::Value> user_;
};

}  // namespace ox::render
