#pragma once
// The ray caster's geometry from the shapes of a universe: each drawable node once, in its
// own object space, placed by its own matrix and by every instance ("ginstance", instancer
// entries, list aggregates, nested as deep as they go) that shows it. Planes and volumes
// go to their own lists; what cannot be drawn is said once per node entry.
#include <string>
#include <unordered_map>

#include "ox/types.h"
#include "raycast/raycast.h"
#include "render_materials.h"
#include "shading/render_node_values.h"

namespace ox::render {

class GeometryReader {
 public:
  GeometryReader(raycast::Scene& scene, MaterialReader& materials, const MotionTime& time, RenderWarnings& warnings)
      : scene_(scene), materials_(materials), time_(time), warnings_(warnings) {}

  // A shape of the universe: drawn for the rays its "visibility" names (camera, shadow);
  // shapes hidden from both (such as those an instancer places) are drawn only through
  // their instances.
  void ReadShape(const OtNode* shape);

  // The mesh a uv camera covers: its geometry and world matrix; nothing unless a polymesh.
  void ReadUvTarget(const OtNode* mesh, raycast::Camera& camera);

  // The world-space triangles of a polygon mesh (mesh lights); empty for any other node.
  std::vector<raycast::Vec3> WorldTriangles(const OtNode* mesh);

 private:
  // The rays that meet a placement and whether it blocks shadow rays whole, from the
  // shape that shows it and, below instances, from the shape placed.
  struct Rays {
    uint8_t visibility = 0xFF;
    bool opaque = true;
  };
  // A matrix at the shutter's middle and, when it moves, at steps evenly over the shutter.
  struct Transform {
    raycast::Mat4 middle;
    std::vector<raycast::Mat4> steps;
  };
  // A node's own matrix (`name`, else "matrix").
  Transform NodeTransform(const OtNode* node) const;
  // `local` placed by `parent`.
  static Transform Combine(const Transform& local, const Transform& parent);
  void Place(const OtNode* node, const Transform& to_world, int depth, Rays rays);
  void PlaceInstancerEntries(const OtNode* instancer, const Transform& to_world, int depth, Rays rays);
  int GeometryOf(const OtNode* node);
  bool Build(const OtNode* node, raycast::Geometry& geometry);
  bool BuildPolymesh(const OtNode* node, raycast::Geometry& geometry);
  // A polymesh that is subdivided, displaced or carries user data (render_refined_mesh.cpp).
  static bool NeedsRefining(const OtNode* node);
  bool BuildRefinedPolymesh(const OtNode* node, raycast::Geometry& geometry);
  bool BuildCurves(const OtNode* node, raycast::Geometry& geometry);
  bool BuildPoints(const OtNode* node, raycast::Geometry& geometry);
  // Points' and curves' own user data for the slots of their material (see Geometry::primitive_user).
  void ReadPointUserData(const OtNode* node, raycast::Geometry& geometry) const;
  // A mesh's own user data for the slots of its material (see Geometry::user_slot_data).
  void ReadMeshUserSlots(raycast::Geometry& geometry) const;
  void ReadPlane(const OtNode* node, const raycast::Mat4& to_world, Rays rays);
  void ReadVolume(const OtNode* node, const raycast::Mat4& to_world);
  void ReadVoxelField(const OtNode* node, const raycast::Mat4& to_world);
  // Points whose volume shader and step size make them gas, and their gas (render_point_volume.cpp).
  bool IsPointVolume(const OtNode* node) const;
  void ReadPointVolume(const OtNode* node, const raycast::Mat4& to_world);
  // A fluid container's cache frame, found through its simulation's library (render_fluid_cache.cpp).
  void ReadFluidCache(const OtNode* node, const raycast::Mat4& to_world);
  // How a volume's shader shades it: a "standard_volume"'s parameters (its defaults for
  // any other shader or none).
  static raycast::VolumeShading VolumeShadingOf(const OtNode* shader);
  // The grids of a volume file (`bytes`: its bytes held in memory) that the shader names
  // for its emission, temperature and scatter colour channels, into `volume`.
  static void ReadFileChannels(const OtNode* shader, const std::string& path, const std::string& bytes,
                               raycast::Volume& volume);

  raycast::Scene& scene_;
  MaterialReader& materials_;
  const MotionTime& time_;
  RenderWarnings& warnings_;
  std::unordered_map<const OtNode*, int> geometry_of_;  // -1: nothing to draw
};

}  // namespace ox::render
