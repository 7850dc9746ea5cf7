#pragma once
// The ray caster's lights from the light nodes of a universe: point, spot, distant, sky
// dome (a picture round the scene where a network feeds its colour), photometric (as a point light) and the area lights (quad, disk, cylinder, mesh)
// as fixed stratified points of their surfaces; lights that the camera sees also become
// emitters. Each light's shadow settings and filters go with it. Light portals change nothing here;
// anything else is said once and left out.
#include "ox/types.h"
#include "raycast/raycast.h"
#include "render_geometry.h"
#include "shading/render_node_values.h"
#include "shading/render_shading_compiler.h"

namespace ox::render {

// A light's "color": its value, or the network linked into it, evaluated once per render at
// the middle of its texture space (u, v 0.5): a light here is one colour all over, except a
// sky dome, whose network is its picture round the scene (SkyDome).
raycast::Vec3 LightColour(const OtNode* light, ShadingContext& shading);

// A sky dome whose "color" is a network: its radiance (times `power`) from each of the dome's
// directions, the network run at the texture coordinates its "format" gives each direction in
// the sky's own space (`to_world` its matrix); empty when nothing is linked into its colour.
std::vector<raycast::Vec3> SkyDome(const OtNode* light, const raycast::Mat4& to_world, float power, ShadingContext& shading);

class LightReader {
 public:
  LightReader(raycast::Scene& scene, const MotionTime& time, RenderWarnings& warnings, GeometryReader& geometry,
              ShadingContext& shading)
      : scene_(scene), time_(time), warnings_(warnings), geometry_(geometry), shading_(shading) {}

  void ReadLight(const OtNode* light);

 private:
  // Surface points of an area light (world space) with the area they stand for in total.
  void AddArea(const OtNode* node, raycast::Light& light, std::vector<raycast::Vec3> triangles, float area);
  // The light kinds with more to read than a position or direction (render_lights.cpp).
  void ReadSpotLight(const OtNode* node, const raycast::Mat4& matrix, raycast::Light& light);
  void ReadQuadLight(const OtNode* node, const raycast::Mat4& matrix, const raycast::Vec3& facing,
                     raycast::Light& light);
  void ReadDiskLight(const OtNode* node, const raycast::Mat4& matrix, raycast::Light& light);
  void ReadCylinderLight(const OtNode* node, const raycast::Mat4& matrix, raycast::Light& light);
  void ReadMeshLight(const OtNode* node, raycast::Light& light);

  raycast::Scene& scene_;
  const MotionTime& time_;
  RenderWarnings& warnings_;
  GeometryReader& geometry_;
  ShadingContext& shading_;  // compiles the networks of the lights' colours and filters
};

}  // namespace ox::render
