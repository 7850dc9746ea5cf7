#include "raycast.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

#include "raycast_embree.h"
#include "raycast_sky.h"

namespace ox::raycast {
namespace {

constexpr float kEpsilon = 1e-4f;
constexpr float kPi = std::numbers::pi_v<float>;

Vec3 FaceForward(Vec3 n, Vec3 direction) { return Dot(n, direction) > 0.0f ? -n : n; }

// Spheres by angle: u around the y axis, v from the bottom pole to the top one.
Uv SphereUv(Vec3 n) {
  n = Normalize(n);
  return {0.5f + std::atan2(n.x, n.z) / (2.0f * kPi), 0.5f + std::asin(std::clamp(n.y, -1.0f, 1.0f)) / kPi};
}

bool HasLens(const Camera& camera) {
  return camera.aperture_size > 0.0f && camera.focus_distance > 0.0f &&
         (camera.kind == Camera::Kind::Perspective || camera.kind == Camera::Kind::Fisheye);
}

// A point of the unit disk from a point of the unit square, without folding it (concentric
// mapping): evenly spread samples stay evenly spread.
Vec3 ConcentricDisk(float u, float v) {
  const float a = 2.0f * u - 1.0f, b = 2.0f * v - 1.0f;
  if (a == 0.0f && b == 0.0f) return {};
  float r = 0.0f, phi = 0.0f;
  if (std::fabs(a) > std::fabs(b)) {
    r = a;
    phi = kPi / 4.0f * (b / a);
  } else {
    r = b;
    phi = kPi / 2.0f - kPi / 4.0f * (a / b);
  }
  return {r * std::cos(phi), r * std::sin(phi), 0.0f};
}

// The lens point of a sample in the camera's own space (z = 0).
Vec3 LensPoint(const Camera& camera, const LensSample& lens) {
  Vec3 p = ConcentricDisk(lens.u, lens.v);
  if (camera.aperture_blades >= 3) {
    // Pulled in from the circle to the polygon's sides, as far as the blades are straight.
    const float sector = 2.0f * kPi / static_cast<float>(camera.aperture_blades);
    const float angle = std::atan2(p.y, p.x) - Radians(camera.aperture_rotation);
    const float within = angle - sector * std::floor(angle / sector) - sector * 0.5f;
    const float polygon = std::cos(sector * 0.5f) / std::cos(within);
    const float curvature = std::clamp(camera.aperture_blade_curvature, 0.0f, 1.0f);
    p = p * (polygon + (1.0f - polygon) * curvature);
  }
  const float aspect = camera.aperture_aspect_ratio > 0.0f ? camera.aperture_aspect_ratio : 1.0f;
  return {p.x * camera.aperture_size, p.y * camera.aperture_size * aspect, 0.0f};
}

// Where a deforming shape's points are at `time`: between the two steps around it.
float StepWeight(std::size_t steps, float time, std::size_t& first, std::size_t& second) {
  const float position = std::clamp(time, 0.0f, 1.0f) * static_cast<float>(steps - 1);
  first = std::min(static_cast<std::size_t>(position), steps - 1);
  second = std::min(first + 1, steps - 1);
  return position - static_cast<float>(first);
}

Vec3 VertexAt(const Geometry& geometry, uint32_t index, float time) {
  if (geometry.vertex_steps.empty()) return geometry.vertices[index];
  std::size_t a = 0, b = 0;
  const float w = StepWeight(geometry.vertex_steps.size(), time, a, b);
  const Vec3 p = geometry.vertex_steps[a][index];
  return p + (geometry.vertex_steps[b][index] - p) * w;
}

Vec3 SphereCentreAt(const Geometry& geometry, std::size_t prim, float time) {
  const auto centre = [prim](const std::vector<float>& points) {
    return Vec3{points[4 * prim], points[4 * prim + 1], points[4 * prim + 2]};
  };
  if (geometry.point_steps.empty()) return centre(geometry.points);
  std::size_t a = 0, b = 0;
  const float w = StepWeight(geometry.point_steps.size(), time, a, b);
  const Vec3 p = centre(geometry.point_steps[a]);
  return p + (centre(geometry.point_steps[b]) - p) * w;
}

static_assert(kMaxCustomAovs <= 32, "Sample::whole_aovs holds one bit per custom AOV");

// The AOV writes of a network, into `sample`: their constants, or their registers of its
// program run at the point (`registers`).
void WriteAovs(const std::vector<Material::AovWrite>& writes, const shading::Value* registers, Sample& sample) {
  for (const Material::AovWrite& write : writes) {
    if (write.slot < 0 || static_cast<std::size_t>(write.slot) >= kMaxCustomAovs) continue;
    const auto slot = static_cast<std::size_t>(write.slot);
    sample.aovs[slot] = registers ? registers[write.reg] : write.value;
    const uint32_t bit = 1u << slot;
    sample.whole_aovs = write.blend ? sample.whole_aovs & ~bit : sample.whole_aovs | bit;
  }
}

// A surface of this opacity covers what lies behind it in every blended AOV as in its colour:
// its own values count by its opacity (`own`), what shows through it (`behind`, unless null)
// by the rest (`through`).
void CompositeAovs(Sample& sample, float own, const Sample* behind, float through) {
  for (std::size_t k = 0; k < kMaxCustomAovs; ++k) {
    if ((sample.whole_aovs >> k) & 1u) continue;
    shading::Value& value = sample.aovs[k];
    const shading::Value seen = behind ? behind->aovs[k] : shading::Value{};
    value = {value.r * own + seen.r * through, value.g * own + seen.g * through, value.b * own + seen.b * through,
             value.a * own + seen.a * through};
  }
}

}  // namespace

int LightGroupIndex(std::vector<std::string>& groups, const std::string& name) {
  const std::string group = name.empty() ? "default" : name;
  const auto found = std::find(groups.begin(), groups.end(), group);
  if (found != groups.end()) return static_cast<int>(found - groups.begin());
  if (groups.size() >= kMaxLightGroups) return static_cast<int>(kMaxLightGroups) - 1;
  groups.push_back(group);
  return static_cast<int>(groups.size()) - 1;
}

void Contributions::AddTinted(const Contributions& other, Vec3 tint, std::size_t groups) {
  diffuse += other.diffuse * tint;
  emission += other.emission * tint;
  background += other.background * tint;
  for (std::size_t g = 0; g < std::min(groups, kMaxLightGroups); ++g) {
    group_diffuse[g] += other.group_diffuse[g] * tint;
    group_emission[g] += other.group_emission[g] * tint;
  }
}

void Contributions::Add(const Contributions& other, float weight, std::size_t groups) {
  AddTinted(other, Vec3{weight, weight, weight}, groups);
  albedo += other.albedo * weight;
  opacity += other.opacity * weight;
}

void Contributions::Scale(float weight, std::size_t groups) {
  // Added to 0 as Add adds a part to a fresh sample, so that the values stay Add's.
  const Vec3 tint{weight, weight, weight};
  const auto scale = [tint](Vec3& part) { part = Vec3{} + part * tint; };
  scale(diffuse);
  scale(emission);
  scale(background);
  for (std::size_t g = 0; g < std::min(groups, kMaxLightGroups); ++g) {
    scale(group_diffuse[g]);
    scale(group_emission[g]);
  }
}

void Contributions::Clear(std::size_t groups) {
  diffuse = emission = background = albedo = opacity = Vec3{};
  const std::size_t count = std::min(groups, kMaxLightGroups);
  std::fill_n(group_diffuse.begin(), count, Vec3{});
  std::fill_n(group_emission.begin(), count, Vec3{});
}

void Sample::Clear(std::size_t groups) {
  hit = false;
  color = position = normal = object_position = Vec3{};
  alpha = depth = 0;
  material = -1;
  id = 0;
  parts.Clear(groups);
  aovs.fill({});
  whole_aovs = 0;
}

Raycaster::Raycaster(const Scene& scene, int xres, int yres) : Raycaster(scene, scene.camera, xres, yres) {}

Raycaster::Raycaster(const Scene& scene, const Camera& camera, int xres, int yres)
    : scene_(scene),
      camera_(camera),
      xres_(static_cast<float>(std::max(xres, 1))),
      yres_(static_cast<float>(std::max(yres, 1))),
      tan_half_fov_(std::tan(Radians(std::clamp(camera.fov_degrees, 1e-3f, 179.0f)) * 0.5f)),
      camera_origin_(TransformPoint(camera.to_world, {0, 0, 0})),
      embree_(std::make_unique<EmbreeScene>(scene)),
      light_groups_(std::clamp<std::size_t>(scene.light_groups.size(), 1, kMaxLightGroups)) {
  if (camera.kind == Camera::Kind::Uv) BuildUvGrid();
  moves_ = !camera.to_world_steps.empty();
  for (const Placement& placement : scene.placements) moves_ |= !placement.to_world_steps.empty();
  for (const Geometry& geometry : scene.geometries) moves_ |= !geometry.vertex_steps.empty() || !geometry.point_steps.empty();
  samples_lens_ = HasLens(camera) || moves_;
  const auto transmissive = [&scene](int material) {
    const auto index = static_cast<std::size_t>(material);
    return index < scene.materials.size() && scene.materials[index].transmissive;
  };
  for (const Placement& placement : scene.placements)
    any_transmissive_ |= (placement.visibility & kShadowRay) != 0 &&
                         (!placement.opaque || transmissive(scene.geometries[static_cast<std::size_t>(placement.geometry)].material));
}

Raycaster::~Raycaster() = default;

// The ray of image position (px, py) in world space; false where the lens sees nothing
// (outside a fish-eye's circle).
bool Raycaster::CameraRay(float px, float py, const LensSample& lens, Vec3& origin, Vec3& direction) const {
  const Camera& camera = camera_;
  // Normalised device coordinates -1..1 across both sides, y up.
  const float nx = 2.0f * px / xres_ - 1.0f;
  const float ny = 1.0f - 2.0f * py / yres_;
  const float aspect = yres_ / xres_;
  // The screen window maps the device square; y is scaled by the aspect (square pixels).
  const float sx = camera.screen_min.x + (nx + 1.0f) * 0.5f * (camera.screen_max.x - camera.screen_min.x) + camera.lens_shift.x;
  const float sy = (camera.screen_min.y + (ny + 1.0f) * 0.5f * (camera.screen_max.y - camera.screen_min.y)) * aspect +
                   camera.lens_shift.y;
  Vec3 local_origin, local_direction;
  switch (camera.kind) {
    case Camera::Kind::Perspective:
      local_direction = {sx * tan_half_fov_, sy * tan_half_fov_, -1.0f};
      break;
    case Camera::Kind::Orthographic:
      local_origin = {sx, sy, 0.0f};
      local_direction = {0, 0, -1};
      break;
    case Camera::Kind::Fisheye: {
      // Equidistant: the distance from the centre is the angle from the axis.
      const float r = std::sqrt(sx * sx + sy * sy);
      if (r > 1.0f) return false;
      const float theta = r * Radians(camera.fov_degrees) * 0.5f;
      const float phi = std::atan2(sy, sx);
      local_direction = {std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), -std::cos(theta)};
      break;
    }
    case Camera::Kind::Cylindrical: {
      const float h = sx * Radians(camera.fov_degrees) * 0.5f;
      const float v = (sy / aspect) * Radians(camera.vertical_fov_degrees) * 0.5f;
      local_direction = {std::sin(h) * std::cos(v), std::sin(v), -std::cos(h) * std::cos(v)};
      break;
    }
    case Camera::Kind::Spherical: {
      // Latitude and longitude over the whole image.
      const float h = nx * kPi, v = ny * kPi * 0.5f;
      local_direction = {std::sin(h) * std::cos(v), std::sin(v), -std::cos(h) * std::cos(v)};
      break;
    }
    case Camera::Kind::Uv:
      return false;  // texels are not rays: TraceUv
  }
  if (samples_lens_) {
    // Thin lens: the pinhole ray's point at the focus distance (on the focal plane of a
    // perspective camera, the focal sphere of a fish-eye) is seen from the lens point.
    const float along = camera.kind == Camera::Kind::Perspective ? camera.focus_distance
                                                                 : camera.focus_distance / Length(local_direction);
    const Vec3 focus = local_direction * along;
    local_origin = LensPoint(camera, lens);
    local_direction = focus - local_origin;
  }
  const Mat4& to_world = camera.to_world_steps.empty() ? camera.to_world : MatrixAt(camera.to_world_steps, lens.time);
  origin = TransformPoint(to_world, local_origin);
  direction = Normalize(TransformVector(to_world, local_direction));
  return Dot(direction, direction) > 0.0f;
}

void Raycaster::PlaceOnScreen(float px, float py, shading::Point& point) const {
  point.sx = 2.0f * px / xres_ - 1.0f;
  point.sy = 1.0f - 2.0f * py / yres_;
  point.x = static_cast<int>(px);
  point.y = static_cast<int>(py);
}

void Raycaster::Trace(float px, float py, const LensSample& lens, Sample& sample) const {
  sample.Clear(light_groups_);
  sample.depth = std::numeric_limits<float>::infinity();
  if (camera_.kind == Camera::Kind::Uv) {
    TraceUv(px, py, sample);
    return;
  }
  const Camera& camera = camera_;
  LensSample at = lens;
  // A triangle shutter lets most light in at its middle: times drawn by its shape.
  if (camera.triangle_shutter)
    at.time = at.time < 0.5f ? std::sqrt(0.5f * at.time) : 1.0f - std::sqrt(0.5f * (1.0f - at.time));
  Vec3 origin, direction;
  if (!CameraRay(px, py, at, origin, direction)) return;
  origin = origin + direction * camera.near_clip;
  TraceRay(origin, direction, std::max(camera.far_clip - camera.near_clip, 0.0f), px, py, at.time, 0, sample);
}

void Raycaster::TraceRay(Vec3 origin, Vec3 direction, float t_max, float px, float py, float time, int layer,
                         Sample& sample) const {
  constexpr int kMaxLayers = 8;
  Hit hit;
  const bool surface = Intersect(origin, direction, t_max, hit, time);
  Vec3 light_radiance;
  float light_t = 0.0f;
  int light_group = 0;
  const bool emitter = HitsEmitter(origin, direction, surface ? hit.t : t_max, light_radiance, light_t, light_group);
  const float end = emitter ? light_t : surface ? hit.t : t_max;
  // The volumes in front of what the ray meets dim it and add their own light.
  VolumeLight volumes;
  VolumesAlong(origin, direction, end, time, volumes);
  const float transmittance = volumes.transmittance;
  if (emitter) {
    if (layer == 0) {
      sample.hit = true;
      sample.depth = light_t;
      sample.position = sample.object_position = origin + direction * light_t;
    }
    sample.color = light_radiance * transmittance;
    sample.alpha = 1.0f;
    sample.parts.emission = sample.color;
    sample.parts.group_emission[static_cast<std::size_t>(light_group)] = sample.color;
    sample.parts.opacity = {1, 1, 1};
    AddVolumeLight(volumes, sample);
    return;
  }
  if (!surface) {
    // What a ray that misses every shape sees is the background, a sky light the camera
    // sees as well as a background shader. It counts to its group, so that the groups add
    // up to the beauty.
    sample.color = BackgroundColor(px, py, origin, direction) * transmittance;
    // A volume covers the background by what it absorbs.
    sample.alpha = 1.0f - transmittance;
    sample.parts.background = sample.color;
    sample.parts.group_emission[static_cast<std::size_t>(scene_.background.group)] = sample.color;
    if (!scene_.aov_shaders.empty()) {
      // The options' AOV shaders see the background too, in its own shading context.
      shading::Point point;
      point.sc = shading::Point::kBackground;
      point.P = point.Ro = origin;
      point.Rd = direction;
      point.N = -direction;
      PlaceOnScreen(px, py, point);
      RunAovShaders(point, sample);
    }
    AddVolumeLight(volumes, sample);
    return;
  }
  if (layer == 0) {
    sample.hit = true;
    sample.depth = hit.t;
    sample.position = hit.position;
    sample.object_position = hit.object_position;
    sample.normal = hit.normal;
    sample.material = hit.material;
    sample.id = hit.id;
  }
  const std::size_t index = static_cast<std::size_t>(hit.material);
  if (index < scene_.materials.size() && scene_.materials[index].hold_out) {  // black, alpha 0, behind the volumes
    AddVolumeLight(volumes, sample);
    return;
  }
  hit.px = px;
  hit.py = py;
  Surface shaded;
  // The sample is fresh: the surface's parts are shaded into it and weighted there.
  const Vec3 colour = Shade(hit, sample.parts, shaded, &sample) * transmittance;
  const Vec3 albedo = sample.parts.albedo;
  const float opacity = shaded.opacity;
  sample.color = colour * opacity;
  sample.alpha = opacity;
  CompositeAovs(sample, opacity, nullptr, 0.0f);
  sample.parts.Scale(transmittance * opacity, light_groups_);
  if (std::max({shaded.transmission.x, shaded.transmission.y, shaded.transmission.z}) > 0.0f && layer + 1 < kMaxLayers)
    TraceTransmission(hit, shaded, std::max(t_max - hit.t, 0.0f), transmittance * opacity, layer + 1, sample);
  sample.parts.albedo = albedo;
  sample.parts.opacity = Vec3{1, 1, 1} * opacity;
  AddVolumeLight(volumes, sample);
  if (opacity >= 1.0f || layer + 1 >= kMaxLayers) return;
  // What lies behind a partly transparent surface shows through it.
  Sample behind;
  const float step = hit.t + kEpsilon * 10.0f;
  TraceRay(origin + direction * step, direction, std::max(t_max - step, 0.0f), px, py, time, layer + 1, behind);
  const float through = 1.0f - opacity;
  sample.color += behind.color * through;
  sample.alpha += behind.alpha * through;
  CompositeAovs(sample, 1.0f, &behind, through);  // its own share is weighed already
  sample.parts.Add(behind.parts, through, light_groups_);
  sample.parts.albedo = albedo;
  sample.parts.opacity = Vec3{1, 1, 1} * sample.alpha;
}

namespace {

// The share of light a smooth dielectric reflects (unpolarised), for the cosines of the
// incoming and the refracted ray and eta, the ratio of the indices of refraction.
float FresnelReflectance(float cos_in, float cos_out, float eta) {
  const float s = (eta * cos_in - cos_out) / (eta * cos_in + cos_out);
  const float p = (cos_in - eta * cos_out) / (cos_in + eta * cos_out);
  return std::clamp(0.5f * (s * s + p * p), 0.0f, 1.0f);
}

}  // namespace

void Raycaster::TraceTransmission(const Hit& hit, const Surface& surface, float t_max, float weight, int layer,
                                  Sample& sample) const {
  const Vec3 d = hit.ray_direction, n = hit.normal;  // n faces the incoming ray
  const float ior = surface.ior > 0.0f ? surface.ior : 1.0f;
  const float eta = hit.front ? 1.0f / ior : ior;
  const float cos_in = std::clamp(-Dot(d, n), 0.0f, 1.0f);
  const float sin2_out = eta * eta * (1.0f - cos_in * cos_in);
  const float offset = kEpsilon * 10.0f * std::max(1.0f, Length(hit.position) * 0.01f);
  Vec3 next, origin;
  float passes = 1.0f;
  if (sin2_out >= 1.0f) {
    // Total internal reflection: the light stays inside and goes on by the mirror direction.
    next = d + n * (2.0f * cos_in);
    origin = hit.position + n * offset;
  } else {
    const float cos_out = std::sqrt(1.0f - sin2_out);
    next = d * eta + n * (eta * cos_in - cos_out);
    origin = hit.position - n * offset;
    passes = 1.0f - FresnelReflectance(cos_in, cos_out, eta);
  }
  Sample through;
  TraceRay(origin, Normalize(next), t_max, hit.px, hit.py, hit.time, layer, through);
  const Vec3 tint = surface.transmission * (passes * weight);
  sample.color += through.color * tint;
  sample.parts.AddTinted(through.parts, tint, light_groups_);
}

bool Raycaster::Intersect(Vec3 origin, Vec3 direction, float t_max, Hit& hit, float time) const {
  EmbreeScene::SurfaceHit surface;
  bool found = embree_->Intersect(origin, direction, kEpsilon, t_max, surface, kCameraRay, time);
  float best = found ? surface.t : t_max;
  const Plane* best_plane = nullptr;
  for (const Plane& plane : scene_.planes) {
    if ((plane.visibility & kCameraRay) == 0) continue;
    const float facing = Dot(direction, plane.normal);
    if (std::fabs(facing) < 1e-12f) continue;  // parallel: never met
    const float t = Dot(plane.point - origin, plane.normal) / facing;
    if (t > kEpsilon && t < best) {
      best = t;
      best_plane = &plane;
    }
  }
  if (!found && !best_plane) return false;
  hit.time = time;
  if (!best_plane) {
    DescribeHit(origin, direction, surface, hit);
    return true;
  }
  hit.t = best;
  hit.position = origin + direction * best;
  hit.object_position = hit.position;
  hit.ray_origin = origin;
  hit.ray_direction = direction;
  hit.normal = best_plane->normal;
  hit.material = best_plane->material;
  hit.id = best_plane->id;
  hit.front = Dot(hit.normal, direction) < 0.0f;
  hit.normal = FaceForward(hit.normal, direction);
  return true;
}

void Raycaster::DescribeHit(Vec3 origin, Vec3 direction, const PlacedHit& surface, Hit& hit) const {
  hit.t = surface.t;
  hit.position = origin + direction * surface.t;
  hit.object_position = hit.position;
  hit.ray_origin = origin;
  hit.ray_direction = direction;
  const Placement& placement = scene_.placements[static_cast<std::size_t>(surface.placement)];
  const Geometry& geometry = scene_.geometries[static_cast<std::size_t>(placement.geometry)];
  // Every hit pays only for what its shape uses: a still placement takes the inverse the
  // scene keeps, and a mesh without corner normals its facets' own.
  const Mat4* to_object = &embree_->ToObject(surface.placement);
  std::optional<Mat4> moved;  // a moving placement's inverse at the ray's time
  if (!placement.to_world_steps.empty()) {
    moved.emplace();
    if (Invert(MatrixAt(placement.to_world_steps, hit.time), *moved)) to_object = &*moved;
  }
  hit.material = geometry.material;
  hit.id = geometry.id;
  hit.geometry = &geometry;
  hit.primitive = surface.primitive;
  hit.object_position = TransformPoint(*to_object, hit.position);
  Vec3 object_normal = surface.object_normal;
  Vec3 shading_normal;  // interpolated from the corners' normals, where the mesh has them
  bool smooth = false;
  const std::size_t prim = surface.primitive;
  switch (geometry.kind) {
    case Geometry::Kind::Triangles: {
      // A mesh that keeps its form has Embree's normal of the facet, (p1 - p0) x (p2 - p0) in
      // its own space, without reading its points again.
      if (!geometry.vertex_steps.empty()) {  // a deforming mesh: its points at the ray's time
        const uint32_t* corner = &geometry.indices[3 * prim];
        const Vec3 p0 = VertexAt(geometry, corner[0], hit.time);
        object_normal = Cross(VertexAt(geometry, corner[1], hit.time) - p0, VertexAt(geometry, corner[2], hit.time) - p0);
      }
      const float w = 1.0f - surface.u - surface.v;
      hit.bu = surface.u;
      hit.bv = surface.v;
      if (geometry.corner_uvs.size() >= 3 * prim + 3) {
        const Uv& a = geometry.corner_uvs[3 * prim];
        const Uv& b = geometry.corner_uvs[3 * prim + 1];
        const Uv& c = geometry.corner_uvs[3 * prim + 2];
        hit.uv = {w * a.u + surface.u * b.u + surface.v * c.u, w * a.v + surface.u * b.v + surface.v * c.v};
        hit.has_uv = true;
      }
      if (geometry.corner_normals.size() >= 3 * prim + 3) {
        const Vec3* n = &geometry.corner_normals[3 * prim];
        shading_normal = n[0] * w + n[1] * surface.u + n[2] * surface.v;
        smooth = Dot(shading_normal, shading_normal) > 0.0f;
      }
      break;
    }
    case Geometry::Kind::Spheres: {
      const Vec3 centre = SphereCentreAt(geometry, prim, hit.time);
      object_normal = TransformPoint(*to_object, hit.position) - centre;
      hit.uv = SphereUv(object_normal);
      hit.has_uv = true;
      break;
    }
    case Geometry::Kind::Curves:
      hit.uv = {surface.u, surface.v};
      hit.has_uv = true;
      // A ribbon faces the ray (Embree's normal of a flat curve is its tangent); a tube has
      // its own.
      if (geometry.flat) {
        object_normal = {};
        const std::size_t point = prim < geometry.segments.size() ? geometry.segments[prim] : 0;
        float radius = 0.0f;  // the widest of the segment's control points (four at most)
        for (std::size_t k = point; k < point + 4 && 4 * k + 3 < geometry.points.size(); ++k)
          radius = std::max(radius, geometry.points[4 * k + 3]);
        // The object's radius in the world: to_object shrinks world lengths by the object's scale.
        const float scale = Length(TransformVector(*to_object, {1, 0, 0}));
        hit.clearance = scale > 0.0f ? 2.0f * radius / scale : 0.0f;
      }
      break;
  }
  hit.normal = Normalize(TransformNormal(*to_object, object_normal));
  if (Dot(hit.normal, hit.normal) == 0.0f) hit.normal = -direction;
  hit.front = Dot(hit.normal, direction) < 0.0f;
  hit.normal = FaceForward(hit.normal, direction);
  if (smooth) {
    // The interpolated normal, on the side of the facet the ray sees; its own direction
    // says which side is outside, whatever the facet's winding.
    const Vec3 normal = Normalize(TransformNormal(*to_object, shading_normal));
    hit.front = Dot(normal, direction) < 0.0f;
    hit.normal = Dot(normal, hit.normal) < 0.0f ? -normal : normal;
  }
}

bool Raycaster::HitsEmitter(Vec3 origin, Vec3 direction, float t_max, Vec3& radiance, float& t, int& group) const {
  int emitter = -1;
  if (scene_.emitters.empty() || !embree_->IntersectEmitters(origin, direction, kEpsilon, t_max, t, emitter)) return false;
  if (emitter < 0 || static_cast<std::size_t>(emitter) >= scene_.emitters.size()) return false;
  radiance = scene_.emitters[static_cast<std::size_t>(emitter)].radiance;
  group = scene_.emitters[static_cast<std::size_t>(emitter)].group;
  return true;
}

Vec3 Raycaster::BackgroundColor(float px, float py, const Vec3& origin, const Vec3& direction) const {
  const Background& background = scene_.background;
  if (background.texture >= 0 && static_cast<std::size_t>(background.texture) < scene_.textures.size())
    return SampleTexture(scene_.textures[static_cast<std::size_t>(background.texture)], {px / xres_, 1.0f - py / yres_});
  if (background.program >= 0 && static_cast<std::size_t>(background.program) < scene_.programs.size()) {
    const shading::Program& program = scene_.programs[static_cast<std::size_t>(background.program)];
    shading::Point point;
    point.sc = shading::Point::kBackground;
    point.P = point.Po = point.Ro = origin;
    point.Rd = direction;
    point.N = -direction;
    point.u = px / xres_;
    point.v = 1.0f - py / yres_;
    point.has_uv = true;
    PlaceOnScreen(px, py, point);
    shading::ScopedRegisters registers(program.RegisterCount());
    program.Run(point, registers.data());
    const shading::Value colour = registers.data()[background.reg];
    return {colour.r, colour.g, colour.b};
  }
  if (background.sky_program >= 0 && static_cast<std::size_t>(background.sky_program) < scene_.programs.size()) {
    const shading::Program& program = scene_.programs[static_cast<std::size_t>(background.sky_program)];
    const Uv uv = SkyUv(static_cast<SkyFormat>(background.sky_format), Normalize(TransformVector(background.sky_to_light, direction)));
    shading::Point point;
    point.sc = shading::Point::kBackground;
    point.P = point.Po = point.Ro = origin;
    point.Rd = direction;
    point.N = -direction;
    point.u = uv.u;
    point.v = uv.v;
    point.has_uv = true;
    point.x = static_cast<int>(px);
    point.y = static_cast<int>(py);
    shading::ScopedRegisters registers(program.RegisterCount());
    program.Run(point, registers.data());
    const shading::Value colour = registers.data()[background.sky_reg];
    return Vec3{colour.r, colour.g, colour.b} * background.sky_weight;
  }
  return background.color;
}

Vec3 Raycaster::Shade(const Hit& hit, Contributions& parts, Surface& surface, Sample* aovs) const {
  const std::size_t index = static_cast<std::size_t>(hit.material);
  const Material& material = index < scene_.materials.size() ? scene_.materials[index] : scene_.materials[0];
  const Vec3 origin = hit.position + hit.normal * (kEpsilon * 10.0f);
  // Irradiance by light group, gathered in the groups' diffuse slots (0 in a fresh sample's
  // parts) and turned into their reflection below; the scene's groups are all there are.
  for (const Light& light : scene_.lights) {
    if (static_cast<std::size_t>(light.group) >= light_groups_) continue;
    Vec3& irradiance = parts.group_diffuse[static_cast<std::size_t>(light.group)];
    switch (light.kind) {
      case Light::Kind::Sky:
        // A uniform dome over the hemisphere integrates to pi x radiance; a picture's light
        // is gathered from the dome's directions above the surface. No occlusion.
        if (light.dome.empty()) {
          irradiance += light.radiance * kPi;
        } else {
          const std::vector<Vec3>& directions = DomeDirections();
          const float solid_angle = 4.0f * kPi / static_cast<float>(directions.size());
          for (std::size_t i = 0; i < directions.size() && i < light.dome.size(); ++i) {
            const float cosine = Dot(hit.normal, directions[i]);
            if (cosine > 0.0f) irradiance += light.dome[i] * (cosine * solid_angle);
          }
        }
        break;
      case Light::Kind::Distant: {
        const Vec3 to_light = Normalize(-light.direction);
        const float cosine = Dot(hit.normal, to_light);
        if (cosine > 0.0f)
          irradiance += light.radiance *
                        LightPassing(light, origin + to_light * hit.clearance, to_light, std::numeric_limits<float>::max(), hit.time) *
                        cosine;
        break;
      }
      case Light::Kind::Point:
      case Light::Kind::Spot: {
        const Vec3 offset = light.position - hit.position;
        const float distance = Length(offset);
        if (distance <= 0.0f) break;
        const Vec3 to_light = offset * (1.0f / distance);
        const float cone = light.SpotCone(to_light);
        if (cone <= 0.0f) break;
        const float cosine = Dot(hit.normal, to_light);
        if (cosine <= 0.0f) break;
        Vec3 radiance = light.radiance;
        for (const Gobo& gobo : light.gobos) radiance = ThroughGobo(gobo, light.slide_frame, radiance, hit.position, hit.normal);
        irradiance += radiance * LightPassing(light, origin + to_light * hit.clearance, to_light, distance - hit.clearance, hit.time) *
                      (cone * cosine / (distance * distance));
        break;
      }
      case Light::Kind::Area:
        for (const LightSample& point : light.samples) {
          const Vec3 offset = point.position - hit.position;
          const float squared = Dot(offset, offset);
          if (squared <= 0.0f) continue;
          const float distance = std::sqrt(squared);
          const Vec3 to_light = offset * (1.0f / distance);
          const float cosine = Dot(hit.normal, to_light);
          if (cosine <= 0.0f) continue;
          float emitted = 1.0f;
          if (Dot(point.normal, point.normal) > 0.0f) {
            emitted = Dot(point.normal, -to_light);
            if (light.two_sided) emitted = std::fabs(emitted);
            if (emitted <= 0.0f) continue;
          }
          // The shadow ray leaves the light's surface towards the point: a mesh light's own
          // mesh, drawn too, blocks it only where it really lies between them.
          const Vec3 start = point.position + to_light * (-kEpsilon * std::max(1.0f, Length(point.position)));
          const Vec3 path = origin + to_light * hit.clearance - start;
          const float length = Length(path);
          if (!(length > kEpsilon)) continue;
          const Vec3 passing = LightPassing(light, start, path * (1.0f / length), length - kEpsilon, hit.time);
          irradiance += light.radiance * passing * (cosine * emitted * light.sample_area / squared);
        }
        break;
    }
  }
  EvaluateMaterial(material, hit, surface, aovs);
  const Vec3 albedo = surface.albedo, emission = surface.emission;
  // Lambertian reflection: albedo / pi x irradiance, plus what the surface emits (its
  // emission counts to the default group).
  const Vec3 reflectance = albedo * (1.0f / kPi);
  for (std::size_t g = 0; g < light_groups_; ++g) {
    parts.group_diffuse[g] = reflectance * parts.group_diffuse[g];
    parts.diffuse += parts.group_diffuse[g];
  }
  parts.emission = emission;
  parts.group_emission[0] = emission;
  parts.albedo = albedo;
  return parts.diffuse + emission;
}

namespace {

// A mesh's user data at the point hit: its three corners' values weighted by the point's place
// in the triangle, as the points' and curves' values are kept (a float in every component, a
// vector's fourth 0); none (alpha -1) where the triangle has no values.
shading::Value CornerUserValue(const Geometry::UserData& data, const Hit& hit) {
  const std::size_t width = data.width, first = 3 * hit.primitive * width;
  if (width == 0 || width > 4 || data.corner_values.size() < first + 3 * width) return {0, 0, 0, -1};
  const float* corner = &data.corner_values[first];
  const float w = 1.0f - hit.bu - hit.bv;
  float v[4] = {0, 0, 0, 0};
  for (std::size_t k = 0; k < width; ++k) v[k] = w * corner[k] + hit.bu * corner[width + k] + hit.bv * corner[2 * width + k];
  if (width == 1) return shading::Value::Scalar(v[0]);
  return {v[0], v[1], v[2], width == 4 ? std::max(v[3], 0.0f) : 0.0f};
}

}  // namespace

void Raycaster::EvaluateMaterial(const Material& material, const Hit& hit, Surface& surface, Sample* aovs) const {
  surface.albedo = material.albedo;
  surface.emission = material.emission;
  surface.opacity = material.opacity;
  surface.transmission = material.transmission;
  surface.ior = material.ior;
  const bool programmed = material.program >= 0 && static_cast<std::size_t>(material.program) < scene_.programs.size();
  if (!programmed && (!aovs || scene_.aov_shaders.empty())) {
    if (aovs) WriteAovs(material.aov_writes, nullptr, *aovs);
    return;
  }
  shading::Point point;
  point.P = hit.position;
  point.Po = hit.object_position;
  point.N = hit.normal;
  point.Ro = hit.ray_origin;
  point.Rd = hit.ray_direction;
  point.u = hit.uv.u;
  point.v = hit.uv.v;
  point.has_uv = hit.has_uv;
  PlaceOnScreen(hit.px, hit.py, point);
  point.id = hit.id;
  point.user = material.user_data.data();
  point.user_count = material.user_data.size();
  // Values of the primitive hit in place of the shape's, where it has its own.
  std::vector<shading::Value> own;
  if (hit.geometry && !hit.geometry->primitive_user.empty()) {
    own = material.user_data;
    const auto& slots = hit.geometry->primitive_user;
    for (std::size_t slot = 0; slot < own.size() && slot < slots.size(); ++slot)
      if (hit.primitive < slots[slot].size()) own[slot] = slots[slot][hit.primitive];
    point.user = own.data();
  }
  // A mesh's own values, interpolated over the triangle hit.
  if (hit.geometry && !hit.geometry->user_slot_data.empty()) {
    if (own.empty()) own = material.user_data;
    const std::vector<int>& slots = hit.geometry->user_slot_data;
    for (std::size_t slot = 0; slot < own.size() && slot < slots.size(); ++slot)
      if (slots[slot] >= 0) own[slot] = CornerUserValue(hit.geometry->user_data[static_cast<std::size_t>(slots[slot])], hit);
    point.user = own.data();
  }
  if (programmed) {
    const shading::Program& program = scene_.programs[static_cast<std::size_t>(material.program)];
    shading::ScopedRegisters registers(program.RegisterCount());
    program.Run(point, registers.data());
    surface.albedo = registers[material.closure.albedo].Rgb();
    surface.emission += registers[material.closure.emission].Rgb();
    const shading::Value o = registers[material.closure.opacity];
    surface.opacity = std::clamp((o.r + o.g + o.b) / 3.0f, 0.0f, 1.0f);
    const shading::Value t = registers[material.closure.transmission];
    surface.transmission = t.Rgb();
    surface.ior = t.a;
    if (aovs) WriteAovs(material.aov_writes, registers.data(), *aovs);
  } else if (aovs) {
    WriteAovs(material.aov_writes, nullptr, *aovs);
  }
  if (aovs) RunAovShaders(point, *aovs);
}

void Raycaster::RunAovShaders(const shading::Point& point, Sample& sample) const {
  // The options' shaders belong to no shape: they read no shape's user data.
  shading::Point at = point;
  at.user = nullptr;
  at.user_count = 0;
  for (const AovShader& shader : scene_.aov_shaders) {
    if (shader.program < 0 || static_cast<std::size_t>(shader.program) >= scene_.programs.size()) continue;
    const shading::Program& program = scene_.programs[static_cast<std::size_t>(shader.program)];
    shading::ScopedRegisters registers(program.RegisterCount());
    program.Run(at, registers.data());
    WriteAovs(shader.writes, registers.data(), sample);
  }
}

}  // namespace ox::raycast

namespace ox::raycast {
namespace {

const Geometry* UvMesh(const Scene& scene) {
  const int index = scene.camera.uv_geometry;
  if (index < 0 || static_cast<std::size_t>(index) >= scene.geometries.size()) return nullptr;
  const Geometry& mesh = scene.geometries[static_cast<std::size_t>(index)];
  if (mesh.kind != Geometry::Kind::Triangles || mesh.corner_uvs.size() < mesh.indices.size()) return nullptr;
  return &mesh;
}

// Barycentric weights of `p` in the uv triangle (a, b, c); false outside it or when the
// triangle has no area in uv space.
bool UvWeights(Uv p, Uv a, Uv b, Uv c, float& wa, float& wb, float& wc) {
  const float det = (b.v - c.v) * (a.u - c.u) + (c.u - b.u) * (a.v - c.v);
  if (std::fabs(det) < 1e-12f) return false;
  wa = ((b.v - c.v) * (p.u - c.u) + (c.u - b.u) * (p.v - c.v)) / det;
  wb = ((c.v - a.v) * (p.u - c.u) + (a.u - c.u) * (p.v - c.v)) / det;
  wc = 1.0f - wa - wb;
  constexpr float kEdge = -1e-6f;
  return wa >= kEdge && wb >= kEdge && wc >= kEdge;
}

}  // namespace

void Raycaster::BuildUvGrid() {
  const Geometry* mesh = UvMesh(scene_);
  if (!mesh) return;
  const std::size_t triangles = mesh->indices.size() / 3;
  if (triangles == 0) return;
  float min_u = std::numeric_limits<float>::max(), min_v = min_u, max_u = -min_u, max_v = -min_u;
  for (const Uv& uv : mesh->corner_uvs) {
    min_u = std::min(min_u, uv.u), max_u = std::max(max_u, uv.u);
    min_v = std::min(min_v, uv.v), max_v = std::max(max_v, uv.v);
  }
  uv_cells_ = std::clamp(static_cast<int>(std::sqrt(static_cast<float>(triangles))), 1, 256);
  uv_min_u_ = min_u, uv_min_v_ = min_v;
  uv_cell_u_ = std::max((max_u - min_u) / static_cast<float>(uv_cells_), 1e-6f);
  uv_cell_v_ = std::max((max_v - min_v) / static_cast<float>(uv_cells_), 1e-6f);
  uv_grid_.assign(static_cast<std::size_t>(uv_cells_) * uv_cells_, {});
  const auto cell = [this](float value, float min, float size) {
    return std::clamp(static_cast<int>((value - min) / size), 0, uv_cells_ - 1);
  };
  for (std::size_t t = 0; t < triangles; ++t) {
    const Uv* c = &mesh->corner_uvs[t * 3];
    const int u0 = cell(std::min({c[0].u, c[1].u, c[2].u}), min_u, uv_cell_u_);
    const int u1 = cell(std::max({c[0].u, c[1].u, c[2].u}), min_u, uv_cell_u_);
    const int v0 = cell(std::min({c[0].v, c[1].v, c[2].v}), min_v, uv_cell_v_);
    const int v1 = cell(std::max({c[0].v, c[1].v, c[2].v}), min_v, uv_cell_v_);
    for (int v = v0; v <= v1; ++v)
      for (int u = u0; u <= u1; ++u)
        uv_grid_[static_cast<std::size_t>(v) * uv_cells_ + u].push_back(static_cast<uint32_t>(t));
  }
}

void Raycaster::TraceUv(float px, float py, Sample& sample) const {
  const Geometry* mesh = UvMesh(scene_);
  if (!mesh || uv_grid_.empty()) return;
  const Camera& camera = camera_;
  const Uv uv{px / xres_ * camera.u_scale - camera.u_offset, (1.0f - py / yres_) * camera.v_scale - camera.v_offset};
  const float cu = (uv.u - uv_min_u_) / uv_cell_u_, cv = (uv.v - uv_min_v_) / uv_cell_v_;
  if (cu < 0.0f || cv < 0.0f || cu > static_cast<float>(uv_cells_) || cv > static_cast<float>(uv_cells_)) return;
  const int u = std::min(static_cast<int>(cu), uv_cells_ - 1), v = std::min(static_cast<int>(cv), uv_cells_ - 1);
  for (const uint32_t t : uv_grid_[static_cast<std::size_t>(v) * uv_cells_ + u]) {
    const Uv* c = &mesh->corner_uvs[std::size_t(t) * 3];
    float wa = 0, wb = 0, wc = 0;
    if (!UvWeights(uv, c[0], c[1], c[2], wa, wb, wc)) continue;
    const uint32_t* corner = &mesh->indices[std::size_t(t) * 3];
    const Vec3 a = TransformPoint(camera.uv_to_world, mesh->vertices[corner[0]]);
    const Vec3 b = TransformPoint(camera.uv_to_world, mesh->vertices[corner[1]]);
    const Vec3 d = TransformPoint(camera.uv_to_world, mesh->vertices[corner[2]]);
    Hit hit;
    hit.normal = Normalize(Cross(b - a, d - a));
    hit.position = a * wa + b * wb + d * wc + hit.normal * camera.surface_offset;
    hit.uv = uv;
    hit.has_uv = true;
    hit.object_position = mesh->vertices[corner[0]] * wa + mesh->vertices[corner[1]] * wb + mesh->vertices[corner[2]] * wc;
    hit.ray_origin = hit.position;
    hit.ray_direction = -hit.normal;
    hit.px = px;
    hit.py = py;
    hit.material = mesh->material;
    hit.id = mesh->id;
    sample.hit = true;
    sample.depth = camera.surface_offset;
    sample.position = hit.position;
    sample.normal = hit.normal;
    sample.material = hit.material;
    sample.id = hit.id;
    sample.object_position = hit.object_position;
    Surface surface;
    sample.color = Shade(hit, sample.parts, surface, &sample);
    sample.alpha = 1.0f;
    sample.parts.opacity = {1, 1, 1};
    return;
  }
}

}  // namespace ox::raycast
