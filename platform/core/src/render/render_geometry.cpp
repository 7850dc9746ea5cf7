#include "render_geometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <string_view>

#include "base/core_internal.h"
#include "ox/array.h"
#include "ox/message.h"
#include "ox/node.h"
#include "ox/node_entry.h"
#include "ox/params.h"
#include "raycast/raycast_volume.h"

namespace ox::render {
namespace {

using raycast::Geometry;
using raycast::Mat4;
using raycast::Vec3;

constexpr uint8_t kTracedRays = raycast::kCameraRay | raycast::kShadowRay;
constexpr int kMaxInstanceDepth = 16;  // instances of instances; deeper chains are cycles
constexpr int kRoundSegments = 32;     // tessellation of disks, cylinders and cones

// The unsigned values of an integer array: read in place when it holds UINTs (a render
// reads its scene before the caller gets control back), converted once otherwise.
class UIntView {
 public:
  explicit UIntView(const OtArray* array) {
    if (!array || array->elements == 0) return;
    size_ = array->elements;
    if (array->type == OX_TYPE_UINT) {
      data_ = reinterpret_cast<const uint32_t*>(array->data.data());
      return;
    }
    converted_.resize(size_);
    for (uint32_t i = 0; i < size_; ++i) converted_[i] = OxArrayGetUInt(array, i);
    data_ = converted_.data();
  }
  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }
  uint32_t operator[](std::size_t i) const { return data_[i]; }
  const uint32_t* begin() const { return data_; }
  const uint32_t* end() const { return data_ + size_; }

 private:
  const uint32_t* data_ = nullptr;
  uint32_t size_ = 0;
  std::vector<uint32_t> converted_;
};

std::vector<float> Floats(const OtArray* array) {
  std::vector<float> out;
  if (!array || array->elements == 0 || array->type != OX_TYPE_FLOAT) return out;
  out.resize(array->elements);
  std::memcpy(out.data(), array->data.data(), out.size() * sizeof(float));
  return out;
}

std::string EnumName(const OtNode* node, OtString name) {
  return HasParam(node, name) ? std::string(OxNodeGetStr(node, name).c_str()) : std::string();
}

Vec3 RgbParam(const OtNode* node, OtString name, Vec3 fallback) {
  return HasParam(node, name) ? ToVec3(OxNodeGetRGB(node, name)) : fallback;
}

// Two unit vectors at right angles to `axis` (unit length) and to each other.
void Frame(Vec3 axis, Vec3& u, Vec3& v) {
  const Vec3 helper = std::fabs(axis.x) < 0.9f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
  u = raycast::Normalize(raycast::Cross(axis, helper));
  v = raycast::Cross(axis, u);
}

uint32_t AddVertex(Geometry& g, Vec3 p) {
  g.vertices.push_back(p);
  return static_cast<uint32_t>(g.vertices.size() - 1);
}

void AddTriangle(Geometry& g, uint32_t a, uint32_t b, uint32_t c) {
  g.indices.push_back(a);
  g.indices.push_back(b);
  g.indices.push_back(c);
}

// A ring of kRoundSegments vertices round `centre` in the plane of u and v.
uint32_t AddRing(Geometry& g, Vec3 centre, Vec3 u, Vec3 v, float radius) {
  const auto first = static_cast<uint32_t>(g.vertices.size());
  for (int i = 0; i < kRoundSegments; ++i) {
    const float angle = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / kRoundSegments;
    g.vertices.push_back(centre + u * (radius * std::cos(angle)) + v * (radius * std::sin(angle)));
  }
  return first;
}

// The band between two rings (or a ring and a point when one radius is 0).
void AddBand(Geometry& g, uint32_t ring_a, uint32_t ring_b) {
  for (uint32_t i = 0; i < kRoundSegments; ++i) {
    const uint32_t j = (i + 1) % kRoundSegments;
    AddTriangle(g, ring_a + i, ring_a + j, ring_b + j);
    AddTriangle(g, ring_a + i, ring_b + j, ring_b + i);
  }
}

void AddCap(Geometry& g, uint32_t ring, Vec3 centre) {
  const uint32_t middle = AddVertex(g, centre);
  for (uint32_t i = 0; i < kRoundSegments; ++i) AddTriangle(g, middle, ring + i, ring + (i + 1) % kRoundSegments);
}

// A closed tube from `bottom` to `top` with its two radii: cylinders and cones.
bool BuildTube(Geometry& g, Vec3 bottom, Vec3 top, float bottom_radius, float top_radius) {
  const Vec3 axis = top - bottom;
  if (raycast::Length(axis) <= 0.0f || (bottom_radius <= 0.0f && top_radius <= 0.0f)) return false;
  Vec3 u, v;
  Frame(raycast::Normalize(axis), u, v);
  const uint32_t low = AddRing(g, bottom, u, v, std::max(bottom_radius, 0.0f));
  const uint32_t high = AddRing(g, top, u, v, std::max(top_radius, 0.0f));
  AddBand(g, low, high);
  if (bottom_radius > 0.0f) AddCap(g, low, bottom);
  if (top_radius > 0.0f) AddCap(g, high, top);
  return true;
}

bool BuildDisk(Geometry& g, Vec3 centre, Vec3 normal, float radius, float hole) {
  if (radius <= 0.0f || raycast::Length(normal) <= 0.0f) return false;
  Vec3 u, v;
  Frame(raycast::Normalize(normal), u, v);
  const uint32_t outer = AddRing(g, centre, u, v, radius);
  if (hole > 0.0f && hole < radius)
    AddBand(g, AddRing(g, centre, u, v, hole), outer);
  else
    AddCap(g, outer, centre);
  return true;
}

bool BuildBox(Geometry& g, Vec3 lo, Vec3 hi) {
  if (!(hi.x > lo.x && hi.y > lo.y && hi.z > lo.z)) return false;
  for (int corner = 0; corner < 8; ++corner)
    AddVertex(g, {(corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y, (corner & 4) ? hi.z : lo.z});
  static const uint32_t kFaces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto& f : kFaces) {
    AddTriangle(g, f[0], f[1], f[2]);
    AddTriangle(g, f[0], f[2], f[3]);
  }
  return true;
}

// The radius of control point `j` of a curve of `n` points whose radii start at `first`
// and number `count`: spread evenly along the curve.
float CurveRadius(const std::vector<float>& radii, std::size_t first, std::size_t count, std::size_t j, std::size_t n) {
  if (radii.empty()) return 0.0f;
  if (count <= 1 || n <= 1) return radii[std::min(first, radii.size() - 1)];
  const std::size_t at = first + static_cast<std::size_t>(std::lround(static_cast<double>(j) * static_cast<double>(count - 1) /
                                                                      static_cast<double>(n - 1)));
  return radii[std::min(at, radii.size() - 1)];
}

}  // namespace

void GeometryReader::ReadShape(const OtNode* shape) {
  if (OxNodeIsDisabled(shape)) return;
  Rays rays;
  if (!OxNodeIs(shape, "instancer")) {
    rays.visibility = HasParam(shape, "visibility") ? OxNodeGetByte(shape, "visibility") : 0xFF;
    if ((rays.visibility & kTracedRays) == 0) return;
    rays.opaque = BoolParam(shape, "opaque", true);
  }
  Place(shape, NodeTransform(shape), 0, rays);
}

GeometryReader::Transform GeometryReader::NodeTransform(const OtNode* node) const {
  return {time_.Matrix(node), time_.MatrixSteps(node)};
}

GeometryReader::Transform GeometryReader::Combine(const Transform& local, const Transform& parent) {
  Transform out{raycast::Multiply(local.middle, parent.middle), {}};
  const std::size_t steps = std::max(local.steps.size(), parent.steps.size());
  if (steps == 0) return out;
  // Two moving matrices with different steps meet at the larger count, each blended there.
  const auto at = [steps](const Transform& t, std::size_t j) {
    if (t.steps.empty()) return t.middle;
    if (t.steps.size() == steps) return t.steps[j];
    return raycast::MatrixAt(t.steps, static_cast<float>(j) / static_cast<float>(steps - 1));
  };
  out.steps.reserve(steps);
  for (std::size_t j = 0; j < steps; ++j) out.steps.push_back(raycast::Multiply(at(local, j), at(parent, j)));
  return out;
}

void GeometryReader::Place(const OtNode* node, const Transform& to_world, int depth, Rays rays) {
  if (!node || OxNodeIsDisabled(node) || depth > kMaxInstanceDepth) return;
  // A matrix scaled to nothing on some axis leaves nothing to draw: the shape is skipped with
  // its name, not lost from the picture without a word.
  if (Mat4 inverse; !raycast::Invert(to_world.middle, inverse)) {
    const std::string name = OxNodeGetName(node).str();
    warnings_.Once("singular:" + name, "[render] " + name + ": its matrix is singular (scaled to nothing); not drawn");
    return;
  }
  // A shape shown through an instance lets shadows through when either says so.
  if (depth > 0) rays.opaque = rays.opaque && BoolParam(node, "opaque", true);
  if (OxNodeIs(node, "ginstance")) {
    // The instance shows its node under its own matrix, after the node's own one unless
    // "inherit_xform" is off.
    const OtNode* target = NodeParam(node, "node");
    if (!target) return;
    if (BoolParam(node, "inherit_xform", true))
      Place(target, Combine(NodeTransform(target), to_world), depth + 1, rays);
    else
      Place(target, to_world, depth + 1, rays);
  } else if (OxNodeIs(node, "instancer")) {
    PlaceInstancerEntries(node, to_world, depth, rays);
  } else if (OxNodeIs(node, "list_aggregate")) {
    const OtArray* shapes = HasParam(node, "shapes") ? OxNodeGetArray(node, "shapes") : nullptr;
    for (uint32_t i = 0, n = shapes ? OxArrayGetNumElements(shapes) : 0; i < n; ++i) {
      const auto* child = static_cast<const OtNode*>(OxArrayGetPtr(shapes, i));
      if (child) Place(child, Combine(NodeTransform(child), to_world), depth + 1, rays);
    }
  } else if (OxNodeIs(node, "procedural") || OxNodeIs(node, "usd")) {
    // Its file's nodes were loaded into the universe before the render; they draw themselves.
    // One whose file could not be loaded is named as such (the load said why).
    if (!WasProceduralExpanded(node)) {
      const std::string name = OxNodeGetName(node).str();
      warnings_.Once("unloaded:" + name, "[render] " + name + ": its file was not loaded; not drawn");
    }
  } else if (OxNodeIs(node, "plane")) {
    ReadPlane(node, to_world.middle, rays);
  } else if (OxNodeIs(node, "volume") || OxNodeIs(node, "volume_implicit")) {
    if (rays.visibility & raycast::kCameraRay) ReadVolume(node, to_world.middle);
  } else if (OxNodeIs(node, "volume_tfd")) {
    if (rays.visibility & raycast::kCameraRay) ReadFluidCache(node, to_world.middle);
  } else if (OxNodeIs(node, "volume_voxel_field")) {
    if (rays.visibility & raycast::kCameraRay) ReadVoxelField(node, to_world.middle);
  } else if (IsPointVolume(node)) {
    if (rays.visibility & raycast::kCameraRay) ReadPointVolume(node, to_world.middle);
  } else {
    const int geometry = GeometryOf(node);
    if (geometry >= 0) scene_.placements.push_back({geometry, to_world.middle, rays.visibility, rays.opaque, to_world.steps});
  }
}

// Every entry: the shape of its node ("node_idxs", else the first node) under the entry's
// matrix and the instancer's, whether or not the shape itself is visible. The entry's matrix
// places the shape as it is in the world (its node's own matrix already in it) unless
// "instance_inherit_xform" is on for the entry.
void GeometryReader::PlaceInstancerEntries(const OtNode* instancer, const Transform& to_world, int depth, Rays rays) {
  const OtArray* nodes = OxNodeGetArray(instancer, "nodes");
  const OtArray* matrices = OxNodeGetArray(instancer, "instance_matrix");
  if (!nodes || !matrices || OxArrayGetNumElements(nodes) == 0) return;
  const OtArray* indices = OxNodeGetArray(instancer, "node_idxs");
  const OtArray* visibility = OxNodeGetArray(instancer, "instance_visibility");
  const OtArray* inherit = OxNodeGetArray(instancer, "instance_inherit_xform");
  const uint32_t visibility_count = visibility ? OxArrayGetNumElements(visibility) : 0;
  const uint32_t inherit_count = inherit ? OxArrayGetNumElements(inherit) : 0;
  const uint32_t index_count = indices ? OxArrayGetNumElements(indices) : 0;
  const uint32_t entries = OxArrayGetNumElements(matrices);
  for (uint32_t k = 0; k < entries; ++k) {
    Rays entry_rays = rays;
    if (visibility_count > 0)
      entry_rays.visibility = OxArrayGetByte(visibility, visibility_count == 1 ? 0 : std::min(k, visibility_count - 1));
    if ((entry_rays.visibility & kTracedRays) == 0) continue;
    const uint32_t index = k < index_count ? OxArrayGetUInt(indices, k) : 0;
    if (index >= OxArrayGetNumElements(nodes)) continue;
    const auto* shape = static_cast<const OtNode*>(OxArrayGetPtr(nodes, index));
    if (!shape) continue;
    const bool inherits = inherit_count > 0 && OxArrayGetBool(inherit, inherit_count == 1 ? 0 : std::min(k, inherit_count - 1));
    const Transform entry =
        Combine({time_.ArrayMatrix(instancer, matrices, k), time_.ArrayMatrixSteps(instancer, matrices, k)}, to_world);
    Place(shape, inherits ? Combine(NodeTransform(shape), entry) : entry, depth + 1, entry_rays);
  }
}

int GeometryReader::GeometryOf(const OtNode* node) {
  if (auto found = geometry_of_.find(node); found != geometry_of_.end()) return found->second;
  Geometry geometry;
  int index = -1;
  if (Build(node, geometry) && geometry.PrimitiveCount() > 0) {
    geometry.material = materials_.MaterialOf(node);
    ReadPointUserData(node, geometry);
    ReadMeshUserSlots(geometry);
    geometry.id = HasParam(node, "id") ? static_cast<uint32_t>(OxNodeGetUInt(node, "id")) : 0;
    scene_.geometries.push_back(std::move(geometry));
    index = static_cast<int>(scene_.geometries.size()) - 1;
  }
  geometry_of_.emplace(node, index);
  return index;
}

bool GeometryReader::Build(const OtNode* node, Geometry& g) {
  g.kind = Geometry::Kind::Triangles;
  bool built = false;
  if (OxNodeIs(node, "polymesh")) {
    return BuildPolymesh(node, g);
  } else if (OxNodeIs(node, "curves")) {
    return BuildCurves(node, g);
  } else if (OxNodeIs(node, "points")) {
    return BuildPoints(node, g);
  } else if (OxNodeIs(node, "sphere")) {
    const Vec3 centre = VecParam(node, "center", {0, 0, 0}) + VecParam(node, "position", {0, 0, 0});
    const float radius = FltParam(node, "radius", 0.5f);
    if (!(radius > 0.0f)) return false;
    g.kind = Geometry::Kind::Spheres;
    g.points = {centre.x, centre.y, centre.z, radius};
    return true;
  } else if (OxNodeIs(node, "box")) {
    built = BuildBox(g, VecParam(node, "min", {-0.5f, -0.5f, -0.5f}), VecParam(node, "max", {0.5f, 0.5f, 0.5f}));
  } else if (OxNodeIs(node, "disk")) {
    built = BuildDisk(g, VecParam(node, "center", {0, 0, 0}), VecParam(node, "normal", {0, 0, 1}),
                      FltParam(node, "radius", 0.5f), FltParam(node, "hole", 0.0f));
  } else if (OxNodeIs(node, "cylinder")) {
    const float radius = FltParam(node, "radius", 0.5f);
    built = BuildTube(g, VecParam(node, "bottom", {0, 0, 0}), VecParam(node, "top", {0, 1, 0}), radius, radius);
  } else if (OxNodeIs(node, "cone")) {
    built = BuildTube(g, VecParam(node, "bottom", {0, 0, 0}), VecParam(node, "top", {0, 1, 0}),
                      FltParam(node, "bottom_radius", 0.5f), FltParam(node, "top_radius", 0.0f));
  } else {
    warnings_.NotDrawn(node);
    return false;
  }
  if (built) g.vertices.push_back({});  // Embree reads past the last vertex
  return built;
}

bool GeometryReader::BuildPolymesh(const OtNode* node, Geometry& g) {
  if (NeedsRefining(node)) return BuildRefinedPolymesh(node, g);
  const OtArray* vlist = OxNodeGetArray(node, "vlist");
  g.vertices = time_.Vectors(node, vlist, 1);
  g.vertex_steps = time_.VectorSteps(node, vlist, 1);
  for (std::vector<Vec3>& step : g.vertex_steps) step.push_back({});  // Embree reads past the last vertex
  const auto vertex_count = static_cast<uint32_t>(g.vertices.size());
  if (vertex_count == 0) return false;
  const UIntView vidxs(OxNodeGetArray(node, "vidxs"));
  const UIntView nsides(OxNodeGetArray(node, "nsides"));
  // Without indices the vertices are used in order; without side counts every polygon
  // is a triangle.
  const auto index_count = static_cast<uint32_t>(vidxs.empty() ? vertex_count : vidxs.size());
  auto index_at = [&](uint32_t i) { return vidxs.empty() ? i : vidxs[i]; };
  const auto polygon_count = static_cast<uint32_t>(nsides.empty() ? index_count / 3 : nsides.size());

  // Texture coordinates per face corner ("uvidxs", laid out as "vidxs"), else per vertex.
  const OtArray* uvlist = OxNodeGetArray(node, "uvlist");
  const uint32_t uv_count = uvlist && uvlist->type == OX_TYPE_VECTOR2 ? uvlist->elements : 0;
  const UIntView uvidxs(uv_count ? OxNodeGetArray(node, "uvidxs") : nullptr);
  const bool corner_uvs = uvidxs.size() >= index_count;
  const auto* uvs = uv_count ? reinterpret_cast<const OtVector2*>(uvlist->data.data()) : nullptr;
  auto uv_at = [&](uint32_t corner, uint32_t vertex) -> raycast::Uv {
    const uint32_t i = corner_uvs ? uvidxs[corner] : vertex;
    return i < uv_count ? raycast::Uv{uvs[i].x, uvs[i].y} : raycast::Uv{};
  };
  // Normals per face corner ("nidxs", laid out as "vidxs"), else per vertex.
  const std::vector<Vec3> nlist = time_.Vectors(node, OxNodeGetArray(node, "nlist"));
  const UIntView nidxs(nlist.empty() ? nullptr : OxNodeGetArray(node, "nidxs"));
  const bool has_normals = !nlist.empty() && (nidxs.size() >= index_count || nlist.size() >= vertex_count);
  auto normal_at = [&](uint32_t corner, uint32_t vertex) {
    const uint32_t i = nidxs.size() >= index_count ? nidxs[corner] : vertex;
    return i < nlist.size() ? nlist[i] : Vec3{};
  };

  // The polygons that fit in the indices, and the triangles of their fans: room for those
  // is made once.
  uint32_t polygons = 0;
  std::size_t triangles = 0;
  for (uint32_t first = 0; polygons < polygon_count; ++polygons) {
    const uint32_t sides = nsides.empty() ? 3u : nsides[polygons];
    if (sides > index_count || first > index_count - sides) break;
    triangles += sides > 2 ? sides - 2 : 0;
    first += sides;
  }
  bool bad_index = false;
  if (nsides.empty() && !uv_count && !has_normals && !vidxs.empty() &&
      std::all_of(vidxs.begin(), vidxs.begin() + std::size_t(polygons) * 3, [&](uint32_t i) { return i < vertex_count; })) {
    // Triangles whose indices are all good: taken as they are.
    g.indices.assign(vidxs.begin(), vidxs.begin() + std::size_t(polygons) * 3);
  } else {
    g.indices.reserve(triangles * 3);
    if (uv_count) g.corner_uvs.reserve(triangles * 3);
    if (has_normals) g.corner_normals.reserve(triangles * 3);
    for (uint32_t p = 0, first = 0; p < polygons; ++p) {
      const uint32_t sides = nsides.empty() ? 3u : nsides[p];
      for (uint32_t k = 1; k + 1 < sides; ++k) {  // a fan from the polygon's first corner
        const uint32_t a = index_at(first), b = index_at(first + k), c = index_at(first + k + 1);
        if (a >= vertex_count || b >= vertex_count || c >= vertex_count) {
          bad_index = true;
          continue;
        }
        AddTriangle(g, a, b, c);
        if (uv_count) {
          g.corner_uvs.push_back(uv_at(first, a));
          g.corner_uvs.push_back(uv_at(first + k, b));
          g.corner_uvs.push_back(uv_at(first + k + 1, c));
        }
        if (has_normals) {
          g.corner_normals.push_back(normal_at(first, a));
          g.corner_normals.push_back(normal_at(first + k, b));
          g.corner_normals.push_back(normal_at(first + k + 1, c));
        }
      }
      first += sides;
    }
  }
  if (bad_index)
    ox::EmitMessagef(OX_LOG_WARNINGS, OX_SEVERITY_WARNING, OxNodeGetUniverse(node),
                     "[render] polymesh %s: vertex indices out of range are skipped", OxNodeGetName(node).c_str());
  g.vertices.push_back({});  // Embree reads past the last vertex
  return !g.indices.empty();
}

// Points draw as spheres of their radius whatever their mode; a point of radius 0 is not
// there.
namespace {

float PointRadius(const std::vector<float>& radii, std::size_t i) {
  return radii.empty() ? 0.5f : radii[std::min(i, radii.size() - 1)];
}

// The points a "points" node draws (those of a positive radius), in order: the node's point
// of each sphere.
std::vector<std::size_t> DrawnPoints(const OtNode* node) {
  const OtArray* array = OxNodeGetArray(node, "points");
  const std::vector<float> radii = Floats(OxNodeGetArray(node, "radius"));
  std::vector<std::size_t> drawn;
  for (std::size_t i = 0, n = array ? OxArrayGetNumElements(array) : 0; i < n; ++i)
    if (PointRadius(radii, i) > 0.0f) drawn.push_back(i);
  return drawn;
}

// Element `i` of a user-data array as a network reads it.
shading::Value ArrayValue(const OtArray* values, uint32_t i) {
  switch (OxArrayGetType(values)) {
    case OX_TYPE_FLOAT: return shading::Value::Scalar(OxArrayGetFlt(values, i));
    case OX_TYPE_INT: return shading::Value::Scalar(static_cast<float>(OxArrayGetInt(values, i)));
    case OX_TYPE_UINT: return shading::Value::Scalar(static_cast<float>(OxArrayGetUInt(values, i)));
    case OX_TYPE_RGB: {
      const OtRGB c = OxArrayGetRGB(values, i);
      return {c.r, c.g, c.b, 1.0f};
    }
    case OX_TYPE_RGBA: {
      const OtRGBA c = OxArrayGetRGBA(values, i);
      return {c.r, c.g, c.b, std::max(c.a, 0.0f)};
    }
    case OX_TYPE_VECTOR: {
      const OtVector v = OxArrayGetVec(values, i);
      return {v.x, v.y, v.z, 0.0f};
    }
    case OX_TYPE_VECTOR2: {
      const OtVector2 v = OxArrayGetVec2(values, i);
      return {v.x, v.y, 0.0f, 0.0f};
    }
    default: return {0, 0, 0, -1};
  }
}

}  // namespace

bool GeometryReader::BuildPoints(const OtNode* node, Geometry& g) {
  const OtArray* array = OxNodeGetArray(node, "points");
  const std::vector<Vec3> points = time_.Vectors(node, array);
  const std::vector<float> radii = Floats(OxNodeGetArray(node, "radius"));
  g.kind = Geometry::Kind::Spheres;
  // Moving points: the same points at every step over the shutter.
  const std::vector<std::vector<Vec3>> steps = time_.VectorSteps(node, array);
  g.point_steps.resize(steps.size());
  g.points.reserve(points.size() * 4);
  for (std::size_t i = 0; i < points.size(); ++i) {
    const float radius = PointRadius(radii, i);
    if (!(radius > 0.0f)) continue;
    g.points.insert(g.points.end(), {points[i].x, points[i].y, points[i].z, radius});
    for (std::size_t j = 0; j < steps.size(); ++j)
      g.point_steps[j].insert(g.point_steps[j].end(), {steps[j][i].x, steps[j][i].y, steps[j][i].z, radius});
  }
  return !g.points.empty();
}

void GeometryReader::ReadPointUserData(const OtNode* node, Geometry& g) const {
  const bool curves = OxNodeIs(node, "curves");
  if (!curves && !OxNodeIs(node, "points")) return;
  const std::vector<std::string>* names = materials_.UserNames(g.material);
  if (!names) return;
  // A point is a primitive of points; a curve segment takes the value of its first control
  // point (a segment's index in the node's points is where it starts).
  const std::vector<std::size_t> drawn =
      curves ? std::vector<std::size_t>(g.segments.begin(), g.segments.end()) : DrawnPoints(node);
  for (std::size_t slot = 0; slot < names->size(); ++slot) {
    const OtString name((*names)[slot].c_str());
    const ox::ParamRef ref = ox::FindParamRef(node, name);
    if (!ref.user_param || ref.user_param->category == OX_USERDEF_CONSTANT) continue;
    const OtArray* values = OxNodeGetArray(node, name);
    const uint32_t count = values ? OxArrayGetNumElements(values) : 0;
    if (count == 0) continue;
    g.primitive_user.resize(names->size());
    std::vector<shading::Value>& out = g.primitive_user[slot];
    out.reserve(drawn.size());
    // One value a point; a shorter array leaves the points past its end without one.
    for (std::size_t point : drawn)
      out.push_back(point < count ? ArrayValue(values, static_cast<uint32_t>(point)) : shading::Value{0, 0, 0, -1});
  }
}

void GeometryReader::ReadMeshUserSlots(Geometry& g) const {
  if (g.kind != Geometry::Kind::Triangles || g.user_data.empty()) return;
  const std::vector<std::string>* names = materials_.UserNames(g.material);
  if (!names) return;
  g.user_slot_data.assign(names->size(), -1);
  for (std::size_t slot = 0; slot < names->size(); ++slot)
    for (std::size_t n = 0; n < g.user_data.size(); ++n)
      if (g.user_data[n].name == (*names)[slot]) g.user_slot_data[slot] = static_cast<int>(n);
}

// Curves of "num_points" control points each, in their basis; "radius" holds one value,
// one per curve, one per point, or one per segment end (cubic curves), spread along each
// curve. Ribbons face the ray; "thick" curves are round tubes.
bool GeometryReader::BuildCurves(const OtNode* node, Geometry& g) {
  const std::vector<Vec3> points = time_.Vectors(node, OxNodeGetArray(node, "points"));
  const UIntView counts(OxNodeGetArray(node, "num_points"));
  const std::vector<float> radii = Floats(OxNodeGetArray(node, "radius"));
  if (points.empty() || counts.empty()) return false;
  g.kind = Geometry::Kind::Curves;
  const std::string basis = EnumName(node, "basis");
  g.basis = basis == "bezier" ? Geometry::Basis::Bezier
            : basis == "b-spline" ? Geometry::Basis::BSpline
            : basis == "catmull-rom" ? Geometry::Basis::CatmullRom
                                     : Geometry::Basis::Linear;
  g.flat = EnumName(node, "mode") != "thick";
  std::size_t total = 0;
  for (const uint32_t n : counts) total += n;
  const std::size_t curves = counts.size();
  for (std::size_t c = 0, first = 0, radius_first = 0; c < curves && first < points.size(); ++c) {
    const std::size_t n = std::min<std::size_t>(counts[c], points.size() - first);
    // How many radii this curve has.
    std::size_t per_curve = n;
    if (radii.size() == 1) per_curve = 1;
    else if (radii.size() == curves && total != curves) per_curve = 1;
    else if (radii.size() + 2 * curves == total && n >= 2) per_curve = n - 2;
    else if (g.basis == Geometry::Basis::Bezier && radii.size() != total && n >= 4) per_curve = (n - 1) / 3 + 1;
    const std::size_t base = radii.size() == 1 ? 0 : radius_first;
    const auto start = static_cast<uint32_t>(g.points.size() / 4);
    for (std::size_t j = 0; j < n; ++j) {
      const Vec3& p = points[first + j];
      g.points.insert(g.points.end(), {p.x, p.y, p.z, CurveRadius(radii, base, per_curve, j, n)});
    }
    switch (g.basis) {
      case Geometry::Basis::Linear:
        for (std::size_t s = 0; s + 1 < n; ++s) g.segments.push_back(start + static_cast<uint32_t>(s));
        break;
      case Geometry::Basis::Bezier:
        for (std::size_t s = 0; s + 3 < n; s += 3) g.segments.push_back(start + static_cast<uint32_t>(s));
        break;
      case Geometry::Basis::BSpline:
      case Geometry::Basis::CatmullRom:
        for (std::size_t s = 0; s + 3 < n; ++s) g.segments.push_back(start + static_cast<uint32_t>(s));
        break;
    }
    first += n;
    radius_first += per_curve;
  }
  return !g.segments.empty();
}

void GeometryReader::ReadUvTarget(const OtNode* mesh, raycast::Camera& camera) {
  camera.uv_geometry = -1;
  if (!mesh || !OxNodeIs(mesh, "polymesh")) return;
  camera.uv_geometry = GeometryOf(mesh);
  camera.uv_to_world = time_.Matrix(mesh);
}

std::vector<Vec3> GeometryReader::WorldTriangles(const OtNode* mesh) {
  std::vector<Vec3> out;
  if (!mesh || !OxNodeIs(mesh, "polymesh")) return out;
  Geometry g;
  if (!BuildPolymesh(mesh, g)) return out;
  const Mat4 to_world = time_.Matrix(mesh);
  out.reserve(g.indices.size());
  for (const uint32_t i : g.indices) out.push_back(raycast::TransformPoint(to_world, g.vertices[i]));
  return out;
}

void GeometryReader::ReadPlane(const OtNode* node, const Mat4& to_world, Rays rays) {
  raycast::Plane plane;
  plane.visibility = rays.visibility;
  plane.opaque = rays.opaque;
  plane.point = raycast::TransformPoint(to_world, VecParam(node, "point", {0, 0, 0}));
  Mat4 inverse;
  if (!raycast::Invert(to_world, inverse)) return;  // degenerate matrix: nothing to see
  const Vec3 normal = raycast::TransformNormal(inverse, VecParam(node, "normal", {0, 0, 1}));
  if (raycast::Dot(normal, normal) <= 0.0f) return;
  plane.normal = raycast::Normalize(normal);
  plane.material = materials_.MaterialOf(node);
  plane.id = static_cast<uint32_t>(OxNodeGetUInt(node, "id"));
  scene_.planes.push_back(plane);
}

raycast::VolumeShading GeometryReader::VolumeShadingOf(const OtNode* shader) {
  raycast::VolumeShading shading;
  if (!shader || std::string_view(OxNodeEntryGetName(OxNodeGetNodeEntry(shader)).c_str()) != "standard_volume") return shading;
  shading.density = FltParam(shader, "density", shading.density);
  shading.scatter = FltParam(shader, "scatter", shading.scatter);
  shading.scatter_color = RgbParam(shader, "scatter_color", shading.scatter_color);
  shading.anisotropy = FltParam(shader, "scatter_anisotropy", shading.anisotropy);
  const std::string mode = EnumName(shader, "emission_mode");
  using Emission = raycast::VolumeShading::Emission;
  shading.emission_mode = mode == "none"      ? Emission::None
                          : mode == "channel" ? Emission::Channel
                          : mode == "density" ? Emission::Density
                                              : Emission::Blackbody;
  shading.emission = FltParam(shader, "emission", shading.emission);
  shading.emission_color = RgbParam(shader, "emission_color", shading.emission_color);
  shading.temperature = FltParam(shader, "temperature", shading.temperature);
  shading.blackbody_kelvin = FltParam(shader, "blackbody_kelvin", shading.blackbody_kelvin);
  shading.blackbody_intensity = FltParam(shader, "blackbody_intensity", shading.blackbody_intensity);
  return shading;
}

namespace {

// The channel a volume shader names by `param` ("" for none, or for a shader that is not a
// standard volume).
std::string ChannelName(const OtNode* shader, OtString param) {
  if (!shader || std::string_view(OxNodeEntryGetName(OxNodeGetNodeEntry(shader)).c_str()) != "standard_volume") return {};
  return EnumName(shader, param);
}

}  // namespace

void GeometryReader::ReadFileChannels(const OtNode* shader, const std::string& path, const std::string& bytes,
                                      raycast::Volume& volume) {
  const raycast::VolumeShading::Emission mode = volume.shading.emission_mode;
  if (mode == raycast::VolumeShading::Emission::Channel || mode == raycast::VolumeShading::Emission::Density) {
    const auto grids = raycast::LoadChannel(path, bytes, ChannelName(shader, "emission_channel"));
    if (!grids.empty()) volume.emission = grids.front();
  }
  if (mode == raycast::VolumeShading::Emission::Blackbody) {
    const auto grids = raycast::LoadChannel(path, bytes, ChannelName(shader, "temperature_channel"));
    if (!grids.empty()) volume.temperature = grids.front();
  }
  const auto colour = raycast::LoadChannel(path, bytes, ChannelName(shader, "scatter_color_channel"));
  if (colour.size() == 3) {
    volume.scatter_color = {colour[0], colour[1], colour[2]};
    volume.has_scatter_color = true;
  }
}

// A volume's density grid dims what lies behind it, and its shader's channels shade it; a
// volume without a readable float grid is said once and left out.
void GeometryReader::ReadVolume(const OtNode* node, const Mat4& to_world) {
  const std::string path = HasParam(node, "filename") ? OxNodeGetStr(node, "filename").c_str() : "";
  const std::string name = OxNodeGetName(node).c_str();
  // A volume file handed over in memory: its bytes, in place of a file name.
  const OtArray* bytes = path.empty() && HasParam(node, "filedata") ? OxNodeGetArray(node, "filedata") : nullptr;
  const uint32_t byteCount = bytes && OxArrayGetType(bytes) == OX_TYPE_BYTE ? OxArrayGetNumElements(bytes) : 0;
  if (path.empty() && byteCount == 0) {
    warnings_.Once("volume:" + name, "[render] " + name + ": volumes without a file are not drawn by this renderer");
    return;
  }
  std::vector<std::string> grids;
  if (const OtArray* names = HasParam(node, "grids") ? OxNodeGetArray(node, "grids") : nullptr)
    for (uint32_t i = 0; i < OxArrayGetNumElements(names); ++i) grids.emplace_back(OxArrayGetStr(names, i).c_str());
  std::string error;
  raycast::Volume volume;
  std::string data;
  if (byteCount > 0) {
    data.assign(byteCount, '\0');
    for (uint32_t i = 0; i < byteCount; ++i) data[i] = static_cast<char>(OxArrayGetByte(bytes, i));
    volume.grid = raycast::LoadVoxelGridFromBytes(data, grids, error);
  } else {
    volume.grid = raycast::LoadVoxelGrid(path, grids, error);
  }
  if (!volume.grid) {
    const std::string what = byteCount > 0 ? "volume data in memory" : "volume file \"" + path + "\"";
    warnings_.Once("volume:" + name, "[render] " + name + ": " + what + " " + error + "; not drawn");
    return;
  }
  volume.to_world = to_world;
  const OtNode* shader = MaterialReader::FirstShader(node);
  volume.shading = VolumeShadingOf(shader);
  ReadFileChannels(shader, path, data, volume);
  scene_.volumes.push_back(std::move(volume));
}

// Fluid volumes that carry their voxels: the float channel "ch_<name>" of "<name>_num_voxels"
// voxels filling "<name>_bbox_min" to "<name>_bbox_max" (else the node's own "num_voxels",
// "bbox_min" and "bbox_max"), <name> being the volume shader's "density_channel" or the
// first such channel; the channels its shader names for emission, temperature and scatter
// colour (an RGB or vector channel) likewise. Without a density channel (a cache only the
// simulation's own library reads) the node is said once and left out.
void GeometryReader::ReadVoxelField(const OtNode* node, const Mat4& to_world) {
  const OtNode* shader = MaterialReader::FirstShader(node);
  // The channel's grids, one a component (null where the component holds nothing above 0);
  // none when the node has no such channel or its counts do not fit its values.
  const auto channel_grids = [&](const std::string& channel) {
    std::vector<std::shared_ptr<const raycast::VoxelGrid>> grids;
    const OtString array_name(("ch_" + channel).c_str());
    const OtArray* values = !channel.empty() && OxNodeLookUpUserParameter(node, array_name) ? OxNodeGetArray(node, array_name) : nullptr;
    if (!values) return grids;
    const auto vector = [&](const std::string& suffix, Vec3 fallback) {
      const OtString own((channel + "_" + suffix).c_str());
      if (OxNodeLookUpUserParameter(node, own)) return ToVec3(OxNodeGetVec(node, own));
      return VecParam(node, OtString(suffix.c_str()), fallback);
    };
    const Vec3 counts = vector("num_voxels", {});
    const auto make = [&](const std::vector<float>& floats) {
      return raycast::MakeVoxelGrid(static_cast<int>(counts.x), static_cast<int>(counts.y), static_cast<int>(counts.z),
                                    vector("bbox_min", {}), vector("bbox_max", {}), floats);
    };
    const uint8_t type = OxArrayGetType(values);
    if (type == OX_TYPE_FLOAT) {
      if (auto grid = make(Floats(values))) grids.push_back(grid);
    } else if (type == OX_TYPE_RGB || type == OX_TYPE_VECTOR) {
      const uint32_t n = OxArrayGetNumElements(values);
      std::array<std::vector<float>, 3> parts;
      for (auto& part : parts) part.resize(n);
      for (uint32_t i = 0; i < n; ++i) {
        const Vec3 v = type == OX_TYPE_RGB ? ToVec3(OxArrayGetRGB(values, i)) : ToVec3(OxArrayGetVec(values, i));
        parts[0][i] = v.x;
        parts[1][i] = v.y;
        parts[2][i] = v.z;
      }
      for (const auto& part : parts) grids.push_back(make(part));
    }
    return grids;
  };
  std::vector<std::string> candidates;
  if (shader && HasParam(shader, "density_channel")) candidates.emplace_back(OxNodeGetStr(shader, "density_channel").c_str());
  OtUserParamIterator* it = OxNodeGetUserParamIterator(node);
  while (!OxUserParamIteratorFinished(it))
    if (const OtUserParamEntry* param = OxUserParamIteratorGetNext(it)) {
      const std::string name = OxUserParamGetName(param).c_str();
      if (name.rfind("ch_", 0) == 0) candidates.push_back(name.substr(3));
    }
  OxUserParamIteratorDestroy(it);
  for (const std::string& channel : candidates) {
    const auto density = channel_grids(channel);
    if (density.size() != 1) continue;
    raycast::Volume volume;
    volume.grid = density.front();
    volume.to_world = to_world;
    volume.shading = VolumeShadingOf(shader);
    using Emission = raycast::VolumeShading::Emission;
    if (volume.shading.emission_mode == Emission::Channel || volume.shading.emission_mode == Emission::Density) {
      const auto emission = channel_grids(ChannelName(shader, "emission_channel"));
      if (emission.size() == 1) volume.emission = emission.front();
    } else if (volume.shading.emission_mode == Emission::Blackbody) {
      const auto temperature = channel_grids(ChannelName(shader, "temperature_channel"));
      if (temperature.size() == 1) volume.temperature = temperature.front();
    }
    const auto colour = channel_grids(ChannelName(shader, "scatter_color_channel"));
    if (colour.size() == 3) {
      volume.scatter_color = {colour[0], colour[1], colour[2]};
      volume.has_scatter_color = true;
    }
    scene_.volumes.push_back(std::move(volume));
    return;
  }
  const std::string entry = OxNodeEntryGetName(OxNodeGetNodeEntry(node)).c_str();
  warnings_.Once("voxels:" + entry, "[render] " + entry + " nodes without a voxel channel are not drawn by this renderer");
}

}  // namespace ox::render
