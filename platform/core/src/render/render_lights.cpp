#include "render_lights.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "ox/array.h"
#include "ox/node.h"
#include "ox/params.h"
#include "base/search_path.h"
#include "raycast/raycast_sky.h"
#include "render_light_filters.h"

namespace ox::render {
namespace {

using raycast::LightSample;
using raycast::Mat4;
using raycast::Vec3;

constexpr float kPi = std::numbers::pi_v<float>;
constexpr int kStrata = 4;  // area lights: kStrata x kStrata surface points
constexpr int kRing = 32;   // tessellation of disk and cylinder lights as the camera sees them
// Mesh lights: points over the surface, one per triangle within these bounds.
constexpr std::size_t kMinMeshSamples = 64;
constexpr std::size_t kMaxMeshSamples = 256;

float TriangleArea(Vec3 a, Vec3 b, Vec3 c) { return 0.5f * raycast::Length(raycast::Cross(b - a, c - a)); }

void Frame(Vec3 axis, Vec3& u, Vec3& v) {
  const Vec3 helper = std::fabs(axis.x) < 0.9f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
  u = raycast::Normalize(raycast::Cross(axis, helper));
  v = raycast::Cross(axis, u);
}

Vec3 OnCircle(Vec3 centre, Vec3 u, Vec3 v, float radius, float angle) {
  return centre + u * (radius * std::cos(angle)) + v * (radius * std::sin(angle));
}

}  // namespace

Vec3 LightColour(const OtNode* light, ShadingContext& shading) {
  if (!HasParam(light, "color")) return {1, 1, 1};
  const Vec3 own = ToVec3(OxNodeGetRGB(light, "color"));
  shading::Program program;
  std::vector<std::string> user_names;  // a light belongs to no shape: it has no user data
  NetworkCompiler compiler(program, shading, user_names);
  const uint16_t result = compiler.Input(light, "color");
  if (compiler.Failed()) {
    shading.WarnOnce("too large:" + OxNodeGetName(light).str(),
                     "[render] " + OxNodeGetName(light).str() + ": its color network is too large; its own color is used");
    return own;
  }
  if (!compiler.Linked()) return own;
  shading::Point middle;
  middle.u = middle.v = 0.5f;
  middle.has_uv = true;
  return program.Evaluate(middle, result).Rgb();
}

std::vector<Vec3> SkyDome(const OtNode* light, const Mat4& to_world, float power, ShadingContext& shading) {
  std::vector<Vec3> dome;
  if (!HasParam(light, "color")) return dome;
  shading::Program program;
  std::vector<std::string> user_names;
  NetworkCompiler compiler(program, shading, user_names);
  const uint16_t result = compiler.Input(light, "color");
  Mat4 to_light;
  if (compiler.Failed() || !compiler.Linked() || !raycast::Invert(to_world, to_light)) return dome;  // LightColour said why
  const raycast::SkyFormat format =
      raycast::SkyFormatNamed(HasParam(light, "format") ? OxNodeGetStr(light, "format").str() : std::string());
  const std::vector<Vec3>& directions = raycast::DomeDirections();
  dome.reserve(directions.size());
  for (const Vec3& direction : directions) {
    const raycast::Uv uv = raycast::SkyUv(format, raycast::Normalize(raycast::TransformVector(to_light, direction)));
    shading::Point point;
    point.u = uv.u;
    point.v = uv.v;
    point.has_uv = true;
    point.Rd = -direction;  // the light comes in from the direction
    point.N = direction;
    dome.push_back(program.Evaluate(point, result).Rgb() * power);
  }
  return dome;
}

void LightReader::AddArea(const OtNode* node, raycast::Light& light, std::vector<Vec3> triangles, float area) {
  light.kind = raycast::Light::Kind::Area;
  if (!(area > 0.0f) || light.samples.empty()) return;
  const bool normalize = BoolParam(node, "normalize", true);
  // Normalised lights give the same power whatever their size.
  light.sample_area = (normalize ? 1.0f : area) / static_cast<float>(light.samples.size());
  const float camera = FltParam(node, "camera", 0.0f);
  if (camera > 0.0f && !triangles.empty())
    scene_.emitters.push_back({std::move(triangles), light.radiance * (camera / (normalize ? area : 1.0f)), light.group});
  scene_.lights.push_back(std::move(light));
}

// A spot light: its cone, penumbra and the square its slides fit.
void LightReader::ReadSpotLight(const OtNode* node, const Mat4& matrix, raycast::Light& light) {
  light.kind = raycast::Light::Kind::Spot;
  const Vec3 position = VecParam(node, "position", {0, 0, 0});
  light.position = raycast::TransformPoint(matrix, position);
  light.direction = raycast::Normalize(raycast::TransformVector(matrix, VecParam(node, "look_at", {0, 0, -1}) - position));
  // "cone_angle" is the whole opening; the penumbra fades inwards from its edge. A spot light
  // always has both, so an unset one reads its entry's default.
  const float half = raycast::Radians(std::clamp(OxNodeGetFlt(node, "cone_angle"), 0.0f, 180.0f) * 0.5f);
  const float inner = std::max(half - raycast::Radians(std::max(OxNodeGetFlt(node, "penumbra_angle"), 0.0f)), 0.0f);
  light.cos_outer = std::cos(half);
  light.cos_inner = std::max(std::cos(inner), light.cos_outer + 1e-6f);
  // The slides' square: the light's own x axis, kept square to where it shines (its y
  // axis decides where it shines along x). A cone of half a turn or more has no square to
  // fit in; its slides stay at their middle.
  const Vec3 x_axis = raycast::TransformVector(matrix, {1, 0, 0});
  Vec3 right = x_axis - light.direction * raycast::Dot(x_axis, light.direction);
  if (raycast::Length(right) < 1e-6f * raycast::Length(x_axis))
    right = raycast::Cross(light.direction, raycast::TransformVector(matrix, {0, 1, 0}));
  light.slide_frame.origin = light.position;
  light.slide_frame.forward = light.direction;
  light.slide_frame.right = raycast::Normalize(right);
  light.slide_frame.tan_half = half < 0.5f * kPi - 1e-3f ? std::tan(half) : 1e6f;
  scene_.lights.push_back(light);
}

// A quad light: its four corners, sampled bilinearly.
void LightReader::ReadQuadLight(const OtNode* node, const Mat4& matrix, const Vec3& facing, raycast::Light& light) {
  const OtArray* vertices = OxNodeGetArray(node, "vertices");
  if (!vertices || OxArrayGetNumElements(vertices) < 4) return;
  Vec3 v[4];
  for (uint32_t i = 0; i < 4; ++i) v[i] = raycast::TransformPoint(matrix, ToVec3(OxArrayGetVec(vertices, i)));
  // Bilinear over the four corners, one point in the middle of every cell.
  for (int i = 0; i < kStrata; ++i)
    for (int j = 0; j < kStrata; ++j) {
      const float a = (static_cast<float>(i) + 0.5f) / kStrata, b = (static_cast<float>(j) + 0.5f) / kStrata;
      const Vec3 low = v[0] + (v[3] - v[0]) * a, high = v[1] + (v[2] - v[1]) * a;
      light.samples.push_back({low + (high - low) * b, facing});
    }
  AddArea(node, light, {v[0], v[1], v[2], v[0], v[2], v[3]}, TriangleArea(v[0], v[1], v[2]) + TriangleArea(v[0], v[2], v[3]));
}

// A disk light: rings of points over the disk.
void LightReader::ReadDiskLight(const OtNode* node, const Mat4& matrix, raycast::Light& light) {
  const Vec3 centre = raycast::TransformPoint(matrix, VecParam(node, "position", {0, 0, 0}));
  const Vec3 normal = raycast::Normalize(raycast::TransformVector(matrix, VecParam(node, "direction", {0, 0, -1})));
  Vec3 u, v;
  Frame(normal, u, v);
  // The radius in world units along the light's own axes.
  const float radius = FltParam(node, "radius", 0.5f) * raycast::Length(raycast::TransformVector(matrix, {1, 0, 0}));
  for (int ring = 0; ring < kStrata; ++ring)
    for (int k = 0; k < kStrata; ++k) {
      const float r = radius * std::sqrt((static_cast<float>(ring) + 0.5f) / kStrata);
      const float angle = 2.0f * kPi * (static_cast<float>(k) + 0.5f * static_cast<float>(ring % 2)) / kStrata;
      light.samples.push_back({OnCircle(centre, u, v, r, angle), normal});
    }
  std::vector<Vec3> surface;
  for (int k = 0; k < kRing; ++k)
    surface.insert(surface.end(), {centre, OnCircle(centre, u, v, radius, 2.0f * kPi * k / kRing),
                                   OnCircle(centre, u, v, radius, 2.0f * kPi * (k + 1) / kRing)});
  AddArea(node, light, std::move(surface), kPi * radius * radius);
}

// A cylinder light: rings of points along its side.
void LightReader::ReadCylinderLight(const OtNode* node, const Mat4& matrix, raycast::Light& light) {
  const Vec3 bottom = raycast::TransformPoint(matrix, VecParam(node, "bottom", {0, -1, 0}));
  const Vec3 top = raycast::TransformPoint(matrix, VecParam(node, "top", {0, 1, 0}));
  const float height = raycast::Length(top - bottom);
  if (height <= 0.0f) return;
  const Vec3 axis = (top - bottom) * (1.0f / height);
  Vec3 u, v;
  Frame(axis, u, v);
  const float radius = FltParam(node, "radius", 1.0f) * raycast::Length(raycast::TransformVector(matrix, u));
  for (int i = 0; i < kStrata; ++i)
    for (int k = 0; k < kStrata; ++k) {
      const float angle = 2.0f * kPi * (static_cast<float>(k) + 0.5f * static_cast<float>(i % 2)) / kStrata;
      const Vec3 base = bottom + (top - bottom) * ((static_cast<float>(i) + 0.5f) / kStrata);
      const Vec3 point = OnCircle(base, u, v, radius, angle);
      light.samples.push_back({point, raycast::Normalize(point - base)});
    }
  std::vector<Vec3> surface;
  for (int k = 0; k < kRing; ++k) {
    const float a0 = 2.0f * kPi * k / kRing, a1 = 2.0f * kPi * (k + 1) / kRing;
    const Vec3 b0 = OnCircle(bottom, u, v, radius, a0), b1 = OnCircle(bottom, u, v, radius, a1);
    const Vec3 t0 = OnCircle(top, u, v, radius, a0), t1 = OnCircle(top, u, v, radius, a1);
    surface.insert(surface.end(), {b0, b1, t1, b0, t1, t0});
  }
  AddArea(node, light, std::move(surface), 2.0f * kPi * radius * height);
}

// A mesh light: stratified points over its mesh's surface, which emits from both sides.
void LightReader::ReadMeshLight(const OtNode* node, raycast::Light& light) {
  std::vector<Vec3> triangles = geometry_.WorldTriangles(NodeParam(node, "mesh"));
  std::vector<float> cumulative;
  float area = 0.0f;
  for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
    area += TriangleArea(triangles[t], triangles[t + 1], triangles[t + 2]);
    cumulative.push_back(area);
  }
  if (!(area > 0.0f)) return;
  // A stratified pattern over the surface: the area cut into equal strata, one point in
  // each, at least as many strata as triangles (within bounds) so that every part of the
  // mesh has points of its own. Each point sits at a fixed place inside its triangle.
  const std::size_t count = std::clamp<std::size_t>(cumulative.size(), kMinMeshSamples, kMaxMeshSamples);
  light.samples.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const float target = area * (static_cast<float>(i) + 0.5f) / static_cast<float>(count);
    const std::size_t t = std::min<std::size_t>(
        static_cast<std::size_t>(std::lower_bound(cumulative.begin(), cumulative.end(), target) - cumulative.begin()),
        cumulative.size() - 1);
    const Vec3 a = triangles[3 * t], b = triangles[3 * t + 1], c = triangles[3 * t + 2];
    const float k = static_cast<float>(i);
    float s = std::fmod(0.3f + 0.618034f * k, 1.0f), r = std::fmod(0.7f + 0.381966f * k, 1.0f);
    if (s + r > 1.0f) {
      s = 1.0f - s;
      r = 1.0f - r;
    }
    light.samples.push_back({a + (b - a) * s + (c - a) * r, raycast::Normalize(raycast::Cross(b - a, c - a))});
  }
  light.two_sided = true;
  AddArea(node, light, std::move(triangles), area);
}

void LightReader::ReadLight(const OtNode* node) {
  if (OxNodeIsDisabled(node)) return;
  raycast::Light light;
  light.group = raycast::LightGroupIndex(scene_.light_groups, HasParam(node, "aov") ? OxNodeGetStr(node, "aov").str() : "");
  const Vec3 color = LightColour(node, shading_);
  const float exposure = FltParam(node, "exposure", 0.0f);
  const float power = time_.Float(node, "intensity", 1.0f) * std::exp2(exposure);
  light.radiance = color * power;
  light.cast_shadows = BoolParam(node, "cast_shadows", true);
  light.shadow_density = FltParam(node, "shadow_density", 1.0f);
  if (HasParam(node, "shadow_color")) light.shadow_color = ToVec3(OxNodeGetRGB(node, "shadow_color"));
  ReadLightFilters(node, power, light, warnings_, shading_);
  const Mat4 matrix = time_.Matrix(node);
  const Vec3 facing = raycast::Normalize(raycast::TransformVector(matrix, {0, 0, -1}));  // area lights face local -Z

  if (OxNodeIs(node, "point_light") || OxNodeIs(node, "photometric_light")) {
    if (OxNodeIs(node, "photometric_light")) {
      warnings_.Once("photometric", "[render] photometric_light nodes light as point lights; their profiles are ignored");
      // A profile that is not there is a mistake of the scene's, not a limit of this renderer.
      // A relative name is looked up in the texture search path, as an image's is.
      const std::string profile = HasParam(node, "filename")
                                      ? FindOnSearchPath(shading_.universe(), "texture_searchpath", OxNodeGetStr(node, "filename").str())
                                      : std::string();
      std::error_code error;
      if (!profile.empty() && !std::filesystem::is_regular_file(profile, error)) {
        const std::filesystem::path name(profile);
        const std::string where = name.is_absolute() ? std::string()
                                                     : " (looked for in the working folder " +
                                                           std::filesystem::current_path(error).string() + " and the texture search path)";
        warnings_.Once("photometric file:" + profile, "[render] " + OxNodeGetName(node).str() + ": cannot find its photometric file \"" +
                                                          profile + "\"" + where + "; it lights as a point light");
      }
    }
    light.kind = raycast::Light::Kind::Point;
    light.position = raycast::TransformPoint(matrix, VecParam(node, "position", {0, 0, 0}));
    scene_.lights.push_back(light);
  } else if (OxNodeIs(node, "spot_light")) {
    ReadSpotLight(node, matrix, light);
  } else if (OxNodeIs(node, "distant_light")) {
    light.kind = raycast::Light::Kind::Distant;
    light.direction = raycast::Normalize(raycast::TransformVector(matrix, VecParam(node, "direction", {0, 0, -1})));
    scene_.lights.push_back(light);
  } else if (OxNodeIs(node, "skydome_light")) {
    light.kind = raycast::Light::Kind::Sky;
    light.dome = SkyDome(node, matrix, power, shading_);
    scene_.lights.push_back(light);
  } else if (OxNodeIs(node, "quad_light")) {
    ReadQuadLight(node, matrix, facing, light);
  } else if (OxNodeIs(node, "disk_light")) {
    ReadDiskLight(node, matrix, light);
  } else if (OxNodeIs(node, "cylinder_light")) {
    ReadCylinderLight(node, matrix, light);
  } else if (OxNodeIs(node, "mesh_light")) {
    ReadMeshLight(node, light);
  } else if (OxNodeIs(node, "light_portal")) {
    // Portals guide the sampling of a sky through openings; without indirect light the
    // picture is the same with or without them.
  } else {
    warnings_.NotDrawn(node);
  }
}

}  // namespace ox::render
