/*
 * Turns image positions into shaded samples. Trace builds a camera ray, Intersect finds the
 * nearest surface along it, and Shade adds up the lights there, sending shadow rays back through
 * Intersect by way of Occluded. The scene is held by reference and must outlive the Raycaster. The
 * camera's origin and field of view are worked out once in the constructor, so later changes to
 * them are not picked up.
 */
#include "raycast.h"

#include <algorithm>
#include <limits>
#include <numbers>

namespace ox::raycast {
namespace {

// Smallest distance that counts as a hit, so a ray does not meet the surface it starts on.
constexpr float kEpsilon = 1e-4f;

// Slab test: [t0, t1] is the part of the ray inside the slabs checked so far, and the box is
// missed once it becomes empty.
bool HitsBox(Vec3 origin, Vec3 direction, Vec3 lo, Vec3 hi, float t_max) {
  float t0 = 0.0f, t1 = t_max;
  const float o[3] = {origin.x, origin.y, origin.z};
  const float d[3] = {direction.x, direction.y, direction.z};
  const float l[3] = {lo.x, lo.y, lo.z};
  const float h[3] = {hi.x, hi.y, hi.z};
  for (int axis = 0; axis < 3; ++axis) {
    // A ray parallel to this pair of faces would need a division by zero; it can hit only if it
    // starts between them.
    if (d[axis] == 0.0f) {
      if (o[axis] < l[axis] || o[axis] > h[axis]) return false;
      continue;
    }
    const float inv = 1.0f / d[axis];
    float near = (l[axis] - o[axis]) * inv, far = (h[axis] - o[axis]) * inv;
    // A negative direction meets the high face first, so the two distances are put in order.
    if (near > far) std::swap(near, far);
    t0 = std::max(t0, near);
    t1 = std::min(t1, far);
    // The tolerance keeps rounding from rejecting flat boxes, where near and far coincide.
    if (t0 > t1 + kEpsilon) return false;
  }
  return true;
}

// Moeller-Trumbore, two-sided; (b1, b2) are the weights of p1 and p2 at the hit.
bool HitsTriangle(Vec3 origin, Vec3 direction, const Triangle& tri, float t_max, float& t, float& b1, float& b2) {
  const Vec3 e1 = tri.p1 - tri.p0, e2 = tri.p2 - tri.p0;
  const Vec3 p = Cross(direction, e2);
  const float det = Dot(e1, p);
  // A determinant near zero means the ray runs parallel to the triangle or the triangle has no
  // area; dividing by it would be meaningless.
  if (std::fabs(det) < 1e-12f) return false;
  const float inv = 1.0f / det;
  const Vec3 s = origin - tri.p0;
  const float u = Dot(s, p) * inv;
  if (u < 0.0f || u > 1.0f) return false;
  const Vec3 q = Cross(s, e1);
  const float v = Dot(direction, q) * inv;
  // With u already in 0..1, these two tests keep the hit inside all three edges.
  if (v < 0.0f || u + v > 1.0f) return false;
  t = Dot(e2, q) * inv;
  b1 = u;
  b2 = v;
  return t > kEpsilon && t < t_max;
}

// Ray against a sphere of the given radius at the object-space origin; t is measured
// along the world-space ray because the direction is transformed, not normalised.
bool HitsSphere(Vec3 origin, Vec3 direction, const Sphere& sphere, float t_max, float& t) {
  const Vec3 o = TransformPoint(sphere.to_object, origin);
  const Vec3 d = TransformVector(sphere.to_object, direction);
  const float a = Dot(d, d);
  const float b = 2.0f * Dot(o, d);
  const float c = Dot(o, o) - sphere.radius * sphere.radius;
  const float disc = b * b - 4.0f * a * c;
  // Tested before the roots, which divide by a and need a real square root.
  if (a == 0.0f || disc < 0.0f) return false;
  const float root = std::sqrt(disc);
  const float near = (-b - root) / (2.0f * a);
  const float far = (-b + root) / (2.0f * a);
  // When the near root lies behind or at the origin, the ray may start inside the sphere, and the
  // far root is the exit point.
  t = near > kEpsilon ? near : far;
  return t > kEpsilon && t < t_max;
}

// Flips the normal against the ray, so both sides of a surface shade alike.
Vec3 FaceForward(Vec3 n, Vec3 direction) { return Dot(n, direction) > 0.0f ? -n : n; }

}  // namespace

// Resolutions are raised to at least 1 because Trace divides by them. Degrees times pi / 360 is
// half the angle in radians: 90 degrees gives a tangent of 1. The clamp keeps the half angle below
// 90 degrees, where the tangent has no finite value.
Raycaster::Raycaster(const Scene& scene, int xres, int yres)
    : scene_(scene),
      xres_(static_cast<float>(std::max(xres, 1))),
      yres_(static_cast<float>(std::max(yres, 1))),
      tan_half_fov_(std::tan(std::clamp(scene.camera.fov_degrees, 1e-3f, 179.0f) *
                             std::numbers::pi_v<float> / 360.0f)),
      camera_origin_(TransformPoint(scene.camera.to_world, {0, 0, 0})) {}

Sample Raycaster::Trace(float px, float py) const {
  // Screen window -1..1 across the width; square pixels.
  const float u = 2.0f * px / xres_ - 1.0f;
  // Pixel y runs down and v runs up, hence the flip. At 200 x 100 the top edge is v = 0.5 while
  // the right edge is u = 1.
  const float v = (1.0f - 2.0f * py / yres_) * (yres_ / xres_);
  const Vec3 local{u * tan_half_fov_, v * tan_half_fov_, -1.0f};
  // Unit length makes hit.t, and so the depth, a distance along the ray in world units.
  const Vec3 direction = Normalize(TransformVector(scene_.camera.to_world, local));

  Sample sample;
  sample.depth = std::numeric_limits<float>::infinity();
  Hit hit;
  if (!Intersect(camera_origin_, direction, std::numeric_limits<float>::max(), hit)) return sample;
  sample.hit = true;
  sample.depth = hit.t;
  sample.position = hit.position;
  sample.normal = hit.normal;
  sample.material = hit.material;
  sample.id = hit.id;
  const std::size_t index = static_cast<std::size_t>(hit.material);
  // A hold-out keeps its depth, position and id but leaves colour and alpha at zero.
  if (index < scene_.materials.size() && scene_.materials[index].hold_out) return sample;  // black, alpha 0
  sample.alpha = 1.0f;
  sample.color = Shade(hit);
  return sample;
}

// Each accepted hit shortens `best`, so later shapes must be strictly nearer and the first of two
// equal hits wins. Normal and uv are computed for the winner alone. `hit` is left untouched when
// nothing is met.
bool Raycaster::Intersect(Vec3 origin, Vec3 direction, float t_max, Hit& hit) const {
  bool found = false;
  float best = t_max;
  const Triangle* best_triangle = nullptr;
  float best_b1 = 0, best_b2 = 0;
  const Sphere* best_sphere = nullptr;
  for (const Mesh& mesh : scene_.meshes) {
    // Passing the current best distance also skips meshes that lie wholly behind a hit already
    // found.
    if (!HitsBox(origin, direction, mesh.bounds_min, mesh.bounds_max, best)) continue;
    for (const Triangle& tri : mesh.triangles) {
      float t, b1, b2;
      if (HitsTriangle(origin, direction, tri, best, t, b1, b2)) {
        best = t;
        best_triangle = &tri;
        best_b1 = b1;
        best_b2 = b2;
        best_sphere = nullptr;
        found = true;
      }
    }
  }
  for (const Sphere& sphere : scene_.spheres) {
    float t;
    if (HitsSphere(origin, direction, sphere, best, t)) {
      best = t;
      best_sphere = &sphere;
      best_triangle = nullptr;
      found = true;
    }
  }
  const Plane* best_plane = nullptr;
  for (const Plane& plane : scene_.planes) {
    const float facing = Dot(direction, plane.normal);
    if (std::fabs(facing) < 1e-12f) continue;  // parallel: never met
    const float t = Dot(plane.point - origin, plane.normal) / facing;
    if (t > 1e-4f && t < best) {
      best = t;
      best_plane = &plane;
      best_sphere = nullptr;
      best_triangle = nullptr;
      found = true;
    }
  }
  if (!found) return false;
  hit.t = best;
  hit.position = origin + direction * best;
  if (best_plane) {
    hit.normal = best_plane->normal;
    hit.material = best_plane->material;
    hit.id = best_plane->id;
  } else if (best_triangle) {
    hit.normal = Normalize(Cross(best_triangle->p1 - best_triangle->p0, best_triangle->p2 - best_triangle->p0));
    hit.material = best_triangle->material;
    hit.id = best_triangle->id;
    // The three weights sum to 1, so uv is interpolated across the triangle.
    const float b0 = 1.0f - best_b1 - best_b2;
    hit.uv = {b0 * best_triangle->uv0.u + best_b1 * best_triangle->uv1.u + best_b2 * best_triangle->uv2.u,
              b0 * best_triangle->uv0.v + best_b1 * best_triangle->uv1.v + best_b2 * best_triangle->uv2.v};
  } else {
    // The sphere is centred at its object-space origin, so the local position also gives the
    // direction of the normal.
    const Vec3 local = TransformPoint(best_sphere->to_object, hit.position);
    hit.normal = Normalize(TransformNormal(best_sphere->to_object, local));
    hit.material = best_sphere->material;
    hit.id = best_sphere->id;
    // Spheres by angle: u around the y axis, v from the bottom pole to the top one.
    const Vec3 n = Normalize(local);
    // The local direction (0, 0, 1) gives uv (0.5, 0.5), and (1, 0, 0) gives u = 0.75.
    hit.uv = {0.5f + std::atan2(n.x, n.z) / (2.0f * std::numbers::pi_v<float>),
              0.5f + std::asin(std::clamp(n.y, -1.0f, 1.0f)) / std::numbers::pi_v<float>};
  }
  hit.normal = FaceForward(hit.normal, direction);
  return true;
}

bool Raycaster::Occluded(Vec3 origin, Vec3 direction, float t_max) const {
  Hit ignored;
  return Intersect(origin, direction, t_max, ignored);
}

Vec3 Raycaster::Shade(const Hit& hit) const {
  const std::size_t index = static_cast<std::size_t>(hit.material);
  // A negative index turns into a huge unsigned number and falls back to material 0, so the list
  // must not be empty.
  const Material& material = index < scene_.materials.size() ? scene_.materials[index] : scene_.materials[0];
  // Lifted off the surface along the normal, ten times kEpsilon, so that shadow rays do not hit it
  // again.
  const Vec3 origin = hit.position + hit.normal * (kEpsilon * 10.0f);
  Vec3 irradiance;
  for (const Light& light : scene_.lights) {
    switch (light.kind) {
      case Light::Kind::Sky:
        // A uniform dome over the hemisphere integrates to pi x radiance; no occlusion.
        irradiance += light.radiance * std::numbers::pi_v<float>;
        break;
      case Light::Kind::Distant: {
        const Vec3 to_light = Normalize(-light.direction);
        const float cosine = Dot(hit.normal, to_light);
        if (cosine > 0.0f && !Occluded(origin, to_light, std::numeric_limits<float>::max()))
          irradiance += light.radiance * cosine;
        break;
      }
      case Light::Kind::Point: {
        const Vec3 offset = light.position - hit.position;
        const float distance = Length(offset);
        // A light exactly on the point has no direction and would divide by zero.
        if (distance <= 0.0f) break;
        const Vec3 to_light = offset * (1.0f / distance);
        const float cosine = Dot(hit.normal, to_light);
        // The ray ends at the light, so shapes beyond it cast no shadow. At distance 2, facing the
        // light, a quarter of the radiance arrives.
        if (cosine > 0.0f && !Occluded(origin, to_light, distance))
          irradiance += light.radiance * (cosine / (distance * distance));
        break;
      }
    }
  }
  // A valid texture index wins over a ramp; with neither, the material's own albedo stands.
  Vec3 albedo = material.albedo;
  if (material.texture >= 0 && static_cast<std::size_t>(material.texture) < scene_.textures.size())
    albedo = SampleTexture(scene_.textures[static_cast<std::size_t>(material.texture)], hit.uv) * material.weight;
  else if (material.ramp >= 0 && static_cast<std::size_t>(material.ramp) < scene_.ramps.size())
    albedo = EvaluateRamp(scene_.ramps[static_cast<std::size_t>(material.ramp)], hit.uv) * material.weight;
  // Lambertian reflection: albedo / pi x irradiance.
  return albedo * irradiance * (1.0f / std::numbers::pi_v<float>);
}

}  // namespace ox::raycast
