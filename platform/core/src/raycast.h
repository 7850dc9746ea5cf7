#pragma once
// A small deterministic ray caster: primary rays from a perspective camera, diffuse
// shading from point, distant and sky lights with hard shadows. It knows nothing of
// nodes; render_scene.cpp builds its Scene from a universe.
#include <cstdint>
#include <string>
#include <vector>

#include "raycast_math.h"

namespace ox::raycast {

struct Camera {
  Mat4 to_world;            // camera looks down its local -Z axis, +Y is up
  float fov_degrees = 54.43f;  // horizontal field of view
};

// Texture coordinates of a surface point: (0, 0) is the image's bottom-left corner.
struct Uv {
  float u = 0, v = 0;
};

// An "image" node linked into a surface colour, as far as the caster samples it: the
// nearest texel of the file's top level, no colour spaces, no filtering.
struct Texture {
  std::string path;
  bool missing = false;  // the file cannot be read: the missing-texture colour
  Vec3 missing_color;
  float sscale = 1, tscale = 1, soffset = 0, toffset = 0;
  bool sflip = false, tflip = false, swap_st = false;
  bool sclamp = false, tclamp = false;  // clamp, else periodic
  bool single_channel = false;
  int start_channel = 0;
  Vec3 multiply{1, 1, 1}, offset;
  int component = -1;  // -1: the colour; 0 to 3 one of its channels as grey
};

// A "ramp_rgb" or "ramp_float" node linked into a surface colour: knots sorted by
// position, each with its colour (a float ramp's value as grey) and the interpolation code
// of the interval that starts at it (0 constant, 1 linear, 2 Catmull-Rom, 3 smooth). The
// lookup coordinate comes from the surface's uv as "type" says, or is "input" (custom).
struct Ramp {
  enum class Type { V, U, Diagonal, Radial, Circular, Box, Custom };
  Type type = Type::Custom;
  float input = 0;
  std::vector<float> positions;
  std::vector<Vec3> colors;
  std::vector<int> interpolations;
  int component = -1;  // -1: the colour; 0 to 2 one of its channels as grey
};

struct Material {
  Vec3 albedo{0.7f, 0.7f, 0.7f};  // diffuse reflectance (weight x colour)
  int texture = -1;               // index into Scene::textures: the colour comes from it
  int ramp = -1;                  // index into Scene::ramps: the colour comes from it
  float weight = 1.0f;            // with a texture: albedo = weight x texture colour
  // An AOV-writing shader ("aov_write_float"): where the surface is seen, the AOV of this
  // name holds aov_value; every other AOV of that name is 0.
  std::string aov_name;
  float aov_value = 0;
  bool hold_out = false;          // a "matte" shader: the surface renders black with alpha 0
};

struct Triangle {
  Vec3 p0, p1, p2;
  Uv uv0, uv1, uv2;
  int material = 0;
  uint32_t id = 0;  // the shape's "id"
};

struct Mesh {
  std::vector<Triangle> triangles;
  Vec3 bounds_min, bounds_max;  // world-space box of all triangles
};

struct Sphere {
  Mat4 to_world;   // object space: centre at the origin
  Mat4 to_object;  // inverse of to_world
  float radius = 0.5f;
  int material = 0;
  uint32_t id = 0;
};

// An infinite plane through a world point with a world normal.
struct Plane {
  Vec3 point;
  Vec3 normal{0, 0, 1};  // unit length
  int material = 0;
  uint32_t id = 0;
};

struct Light {
  enum class Kind { Point, Distant, Sky };
  Kind kind = Kind::Point;
  Vec3 position;                 // point lights
  Vec3 direction{0, 0, -1};      // distant lights: the direction the light travels
  Vec3 radiance{1, 1, 1};        // colour x intensity x 2^exposure
};

struct Scene {
  Camera camera;
  std::vector<Material> materials{Material{}};  // index 0: the default material
  std::vector<Texture> textures;
  std::vector<Ramp> ramps;
  std::vector<Mesh> meshes;
  std::vector<Sphere> spheres;
  std::vector<Plane> planes;
  std::vector<Light> lights;
};

struct Hit {
  float t = 0;
  Vec3 position;
  Vec3 normal;  // unit length, facing the incoming ray
  Uv uv;
  int material = 0;
  uint32_t id = 0;  // "id" of the shape hit
};

// The colour of a texture at a surface point (texture.cpp reads the texel).
Vec3 SampleTexture(const Texture& texture, Uv uv);
// The colour of a ramp at a surface point: the first knot's below it, the last knot's
// above it, black without knots.
Vec3 EvaluateRamp(const Ramp& ramp, Uv uv);

// One camera sample. Background samples have alpha 0, colour 0 and infinite depth.
struct Sample {
  bool hit = false;
  Vec3 color;
  float alpha = 0;
  float depth = 0;
  Vec3 position;
  Vec3 normal;
  int material = -1;  // index into Scene::materials; -1 where nothing was hit
  uint32_t id = 0;    // "id" of the shape hit; 0 on the background
};

class Raycaster {
 public:
  Raycaster(const Scene& scene, int xres, int yres);

  // Traces the camera ray through image position (px, py): x to the right and y down,
  // in pixels, with (0, 0) at the top-left corner of the display window.
  Sample Trace(float px, float py) const;

  bool Intersect(Vec3 origin, Vec3 direction, float t_max, Hit& hit) const;

 private:
  bool Occluded(Vec3 origin, Vec3 direction, float t_max) const;
  Vec3 Shade(const Hit& hit) const;

  const Scene& scene_;
  float xres_, yres_;
  float tan_half_fov_;
  Vec3 camera_origin_;
};

}  // namespace ox::raycast
