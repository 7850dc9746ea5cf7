#pragma once
// The ray caster's materials from the shaders of a universe: the shape's first shader,
// layered shaders, emission, and the textures and ramps linked into a surface colour.
#include <set>
#include <string>
#include <unordered_map>

#include "ox/types.h"
#include "raycast.h"

namespace ox::render {

class MaterialReader {
 public:
  explicit MaterialReader(raycast::Scene& scene) : scene_(scene) {}

  // The material of the shape's first shader ("shader" holds one node, or an array of
  // them), or of the override shader when the options name one; 0, the default material,
  // without either.
  int MaterialOf(const OtNode* shape);
  // The options' "shader_override": every shape is shaded with it (debug shading).
  void SetOverride(const OtNode* shader) { override_ = shader; }
  // A copy of `material` that also emits `emission` (a mesh light's mesh).
  int WithEmission(int material, raycast::Vec3 emission);
  // An "image" node linked into a colour; -1 for any other source. A file that cannot be
  // read renders its missing-texture colour, with one warning per file.
  int TextureOf(const OtNode* shader, const OtNode* source, int component);
  // The shape's first shader node, or null.
  static const OtNode* FirstShader(const OtNode* shape);

 private:
  int RampOf(const OtNode* source, int component);
  raycast::Material LayeredMaterial(const OtNode* layers, int depth);
  raycast::Material ShaderMaterial(const OtNode* shader, int depth = 0);

  raycast::Scene& scene_;
  const OtNode* override_ = nullptr;
  std::unordered_map<const OtNode*, int> materials_;
  std::set<std::string> warned_textures_;
};

}  // namespace ox::render
