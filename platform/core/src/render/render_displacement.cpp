/*
 * Compiles a shape's displacement map once, then evaluates it vertex by vertex. The constructor
 * reads the shape's settings, builds the program and remembers the register of its result; Offset
 * fills a shading point, runs the program and turns the value into an object-space movement.
 * Offset changes no member.
 */
#include "render_displacement.h"

#include <string>

#include "base/core_internal.h"
#include "ox/node.h"
#include "render_materials.h"
#include "shading/render_node_values.h"

namespace ox::render {

Displacement::Displacement(const OtNode* shape, const OtNode* map, ShadingContext& context, const raycast::Mat4& to_world)
    : height_(FltParam(shape, "disp_height", 1.0f)),
      zero_(FltParam(shape, "disp_zero_value", 0.0f)),
      padding_(FltParam(shape, "disp_padding", 0.0f)),
      to_world_(to_world),
      id_(HasParam(shape, "id") ? static_cast<uint32_t>(OxNodeGetUInt(shape, "id")) : 0) {
  std::vector<std::string> user_names;
  NetworkCompiler compiler(program_, context, user_names);
  result_ = compiler.Output(map);
  if (compiler.Failed()) {
    context.WarnOnce("too large:" + OxNodeGetName(map).str(),
                     "[render] displacement " + OxNodeGetName(map).str() + ": its network is too large; nothing moves");
    // usable_ stays false, which makes Offset answer a zero movement.
    return;
  }
  usable_ = true;
  vector_ = map->entry && map->entry->output_type == OX_TYPE_VECTOR;
  // Done after compiling, with the same name list the compiler was given.
  user_ = ShapeUserValues(shape, user_names);
}

raycast::Vec3 Displacement::Offset(raycast::Vec3 position, raycast::Vec3 normal, raycast::Uv uv, bool has_uv) const {
  if (!usable_) return {};
  shading::Point point;
  point.P = raycast::TransformPoint(to_world_, position);
  point.Po = position;
  point.N = normal;
  point.u = uv.u;
  point.v = uv.v;
  point.has_uv = has_uv;
  point.id = id_;
  point.sc = shading::Point::kDisplacement;
  point.user = user_.data();
  point.user_count = user_.size();
  const shading::Value value = program_.Evaluate(point, result_);
  const raycast::Vec3 moved = vector_ ? value.Rgb() : normal * value.r;
  // The zero value is taken off before scaling: a value of 0.75 with zero 0.5 and height 2 moves
  // the vertex 0.5 along a unit normal.
  raycast::Vec3 offset = (moved - normal * zero_) * height_;
  // The bounds the padding gives: nothing moves beyond them.
  const float length = raycast::Length(offset);
  // Shortens the offset but keeps its direction. A padding of 0 or less sets no limit.
  if (padding_ > 0.0f && length > padding_) offset = offset * (padding_ / length);
  return offset;
}

}  // namespace ox::render
