#pragma once
// The ray caster's materials from the shaders of a universe: the shape's first shader,
// compiled into a shading program when its network varies over the surface, and the
// textures the background samples.
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ox/types.h"
#include "raycast/raycast.h"
#include "shading/render_shading_compiler.h"

namespace ox::render {

// The shape's constant user data for the slots of a network's user-data names; per-vertex
// data is not read (its slot holds alpha -1, which the network reads as absent).
std::vector<shading::Value> ShapeUserValues(const OtNode* shape, const std::vector<std::string>& names);

class MaterialReader {
 public:
  MaterialReader(raycast::Scene& scene, OtUniverse* universe) : scene_(scene), context_(universe) {}

  // The material of the shape's first shader ("shader" holds one node, or an array of
  // them), or of the override shader when the options name one; 0, the default material,
  // without either. A network that reads user data gets a material per shape.
  int MaterialOf(const OtNode* shape);
  // The options' "shader_override": every shape is shaded with it (debug shading).
  void SetOverride(const OtNode* shader) { override_ = shader; }
  // A copy of `material` that also emits `emission` (a mesh light's mesh).
  int WithEmission(int material, raycast::Vec3 emission);
  // An "image" node linked into a colour; -1 for any other source. A file that cannot be
  // read renders its missing-texture colour, with one warning per file.
  int TextureOf(const OtNode* shader, const OtNode* source, int component);
  // Compiles what is linked into input `param` of the background shader into a program of
  // the scene; the program's index with `reg` the register of its colour, -1 when the network
  // is too large. The background is no shape: the network reads no user data.
  int BackgroundProgram(const OtNode* shader, const std::string& param, uint16_t& reg);
  // The shaders of the options' "aov_shaders", compiled for every point the camera sees; a
  // shader that writes no AOV is said once and left out.
  void ReadAovShaders(const OtNode* options);
  // The warnings of this render's shading.
  ShadingContext& context() { return context_; }
  // The shape's first shader node, or null.
  static const OtNode* FirstShader(const OtNode* shape);
  // The attribute names of the user-data slots of a material (MaterialOf's answer); null
  // when its network reads none.
  const std::vector<std::string>* UserNames(int material) const;

 private:
  raycast::Material ShaderMaterial(const OtNode* shader, std::vector<std::string>& user_names);
  // The slot of an AOV shaders write in the scene's list; -1 (said once) past the last one.
  int AovSlot(const std::string& name);

  raycast::Scene& scene_;
  ShadingContext context_;
  const OtNode* override_ = nullptr;
  std::unordered_map<const OtNode*, int> materials_;
  // Materials whose network reads user data: the attribute names of its slots, and the
  // copy made for each shape.
  std::unordered_map<int, std::vector<std::string>> user_names_;
  std::map<std::pair<int, const OtNode*>, int> shape_materials_;
};

}  // namespace ox::render
