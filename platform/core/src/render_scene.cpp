/*
 * Turns a node universe into a RenderJob for the ray caster. BuildRenderJob checks the options,
 * then a SceneReader copies camera, shapes and lights into the job's raycast::Scene, adding
 * materials, textures and ramps as shapes refer to them. The "outputs" lines are then parsed,
 * grouped by driver and made into sinks. That order matters: custom AOVs are matched against the
 * scene's materials, so the shapes must be read first. Bad output lines, textures and mesh indices
 * give a warning and the job goes on, while an empty image or an empty region ends it with an
 * error code.
 */
#include "render_scene.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string_view>
#include <thread>
#include <set>
#include <unordered_map>

#include "core_internal.h"
#include "ox/array.h"
#include "ox/message.h"
#include "ox/node.h"
#include "ox/node_entry.h"
#include "ox/params.h"
#include "ox/render.h"
#include "ox/texture.h"
#include "ox/universe.h"
#include "render_drivers.h"
#include "render_file_driver.h"

namespace ox::render {
namespace {

using raycast::Mat4;
using raycast::Vec3;

// Asks the node's type, not the node: true means the parameter is declared, even if nobody has set
// it.
bool HasParam(const OtNode* node, OtString name) {
  return OxNodeEntryLookUpParameter(OxNodeGetNodeEntry(node), name) != nullptr;
}

// Element for element, so the row and column order stays the same; translation sits in row 3, as
// the offsets in ReadSphere and ReadPoints show.
Mat4 ToMat4(const OtMatrix& m) {
  Mat4 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.m[i][j] = m.data[i][j];
  return r;
}

Vec3 ToVec3(OtVector v) { return {v.x, v.y, v.z}; }
Vec3 ToVec3(OtRGB c) { return {c.r, c.g, c.b}; }

// The node's world matrix: "matrix" (its first motion key when it holds several).
Mat4 NodeMatrix(const OtNode* node) {
  return HasParam(node, "matrix") ? ToMat4(OxNodeGetMatrix(node, "matrix")) : Mat4{};
}

// The fallback is for node types that do not declare the parameter. A declared one gives the
// node's value, set or not.
Vec3 VecParam(const OtNode* node, OtString name, Vec3 fallback) {
  return HasParam(node, name) ? ToVec3(OxNodeGetVec(node, name)) : fallback;
}

float FltParam(const OtNode* node, OtString name, float fallback) {
  return HasParam(node, name) ? OxNodeGetFlt(node, name) : fallback;
}

// The driver methods of an installed driver type, or null.
const OxDriverMethods* DriverMethodsOf(const OtNode* node) {
  // The result points into the node's entry, so it must not be kept longer than the entry lives.
  const OtNodeEntry* entry = node->entry;
  return entry && entry->installed && entry->has_driver_methods ? &entry->driver : nullptr;
}

// Appends what it reads to a scene it does not own, which must outlive it. Use one reader for a
// whole scene: the material cache and the list of textures already warned about span all its
// calls.
class SceneReader {
 public:
  explicit SceneReader(raycast::Scene& scene) : scene_(scene) {}

  void ReadCamera(const OtNode* camera) {
    const Vec3 position = VecParam(camera, "position", {0, 0, 0});
    const Vec3 look_at = VecParam(camera, "look_at", {0, 0, -1});
    const Vec3 up = VecParam(camera, "up", {0, 1, 0});
    // Matrices apply left to right: the look-at frame places the camera first, and the node's
    // matrix then moves the result.
    scene_.camera.to_world = raycast::Multiply(raycast::LookAt(position, look_at, up), NodeMatrix(camera));
    scene_.camera.fov_degrees = FltParam(camera, "fov", 54.43f);
  }

  void ReadShape(const OtNode* shape) {
    if (OxNodeIsDisabled(shape)) return;
    // Tested before visibility, so an instancer's own "visibility" is not consulted; ReadInstancer
    // checks "instance_visibility" per entry instead.
    if (OxNodeIs(shape, "instancer")) {
      ReadInstancer(shape);
      return;
    }
    // A shape that camera rays do not see (such as the shapes an instancer places) is left
    // out; its instances are drawn through the instancer.
    if (HasParam(shape, "visibility") && (OxNodeGetByte(shape, "visibility") & kCameraRays) == 0) return;
    ReadGeometry(shape);
  }

  void ReadLight(const OtNode* light) {
    if (OxNodeIsDisabled(light)) return;
    raycast::Light out;
    const Vec3 color = HasParam(light, "color") ? ToVec3(OxNodeGetRGB(light, "color")) : Vec3{1, 1, 1};
    const float exposure = FltParam(light, "exposure", 0.0f);
    // Exposure counts in stops, each doubling the light: intensity 2 with exposure 3 scales the
    // colour by 2 * 8 = 16.
    out.radiance = color * (FltParam(light, "intensity", 1.0f) * std::exp2(exposure));
    const Mat4 matrix = NodeMatrix(light);
    if (OxNodeIs(light, "point_light")) {
      out.kind = raycast::Light::Kind::Point;
      // The position is given in the light's own space, so the matrix applies on top of it.
      out.position = raycast::TransformPoint(matrix, VecParam(light, "position", {0, 0, 0}));
    } else if (OxNodeIs(light, "distant_light")) {
      out.kind = raycast::Light::Kind::Distant;
      out.direction = raycast::Normalize(raycast::TransformVector(matrix, VecParam(light, "direction", {0, 0, -1})));
    } else if (OxNodeIs(light, "skydome_light")) {
      // A sky has no place or direction here, so its matrix goes unused.
      out.kind = raycast::Light::Kind::Sky;
    } else {
      // Any other light type is dropped before it reaches the scene.
      return;
    }
    scene_.lights.push_back(out);
  }

 private:
  // The camera bit of both a shape's "visibility" and an instancer's "instance_visibility".
  static constexpr uint8_t kCameraRays = 0x1;

  // Shared by ReadShape and ReadInstancer, which do their own disabled and visibility checks
  // first. A type not listed here draws nothing.
  void ReadGeometry(const OtNode* shape) {
    if (OxNodeIs(shape, "sphere")) ReadSphere(shape);
    else if (OxNodeIs(shape, "polymesh")) ReadPolymesh(shape);
    else if (OxNodeIs(shape, "plane")) ReadPlane(shape);
    else if (OxNodeIs(shape, "points")) ReadPoints(shape);
  }

  // Every entry: the shape of its node ("node_idxs", else the first node) under the entry's
  // key-0 matrix, whether or not the shape itself is visible.
  void ReadInstancer(const OtNode* instancer) {
    const OtArray* nodes = OxNodeGetArray(instancer, "nodes");
    const OtArray* matrices = OxNodeGetArray(instancer, "instance_matrix");
    if (!nodes || !matrices || OxArrayGetNumElements(nodes) == 0) return;
    const OtArray* indices = OxNodeGetArray(instancer, "node_idxs");
    const OtArray* visibility = OxNodeGetArray(instancer, "instance_visibility");
    // The matrices set the number of entries; the other arrays may be shorter or absent.
    const uint32_t entries = OxArrayGetNumElements(matrices);
    for (uint32_t k = 0; k < entries; ++k) {
      if (visibility && OxArrayGetNumElements(visibility) > 0) {
        // A single value holds for all entries. With a shorter array the entries past its end
        // count as visible: 3 values for 5 entries leave entries 3 and 4 untested.
        const uint32_t at = OxArrayGetNumElements(visibility) == 1 ? 0 : k;
        if (at < OxArrayGetNumElements(visibility) && (OxArrayGetByte(visibility, at) & kCameraRays) == 0) continue;
      }
      const uint32_t index = indices && k < OxArrayGetNumElements(indices) ? OxArrayGetUInt(indices, k) : 0;
      // An index beyond "nodes" drops this entry alone, and the loop goes on.
      if (index >= OxArrayGetNumElements(nodes)) continue;
      const auto* shape = static_cast<const OtNode*>(OxArrayGetPtr(nodes, index));
      // Instancers inside instancers are not expanded, which also rules out endless recursion. The
      // shape's own "visibility" is deliberately not tested, since hidden source shapes are the
      // usual case.
      if (!shape || OxNodeIsDisabled(shape) || OxNodeIs(shape, "instancer")) continue;
      instance_matrix_ = ToMat4(OxArrayGetMtx(matrices, k));
      // Makes ShapeMatrix return the entry's matrix. It must be lowered again after the shape, or
      // shapes read later would lose their own matrices.
      placing_instance_ = true;
      ReadGeometry(shape);
      placing_instance_ = false;
    }
  }

  // The entry's matrix replaces the shape's own matrix; the two are not multiplied.
  Mat4 ShapeMatrix(const OtNode* node) const { return placing_instance_ ? instance_matrix_ : NodeMatrix(node); }

  void ReadSphere(const OtNode* node) {
    raycast::Sphere sphere;
    // A type may declare either name; if it has both, they add up.
    const Vec3 center = VecParam(node, "center", {0, 0, 0}) + VecParam(node, "position", {0, 0, 0});
    Mat4 offset;
    // The offset is on the left and so applies first, which lets the matrix act on the centre too:
    // centre (1, 0, 0) under a scale of 2 ends up at (2, 0, 0).
    offset.m[3] = {center.x, center.y, center.z, 1};
    sphere.to_world = raycast::Multiply(offset, ShapeMatrix(node));
    if (!raycast::Invert(sphere.to_world, sphere.to_object)) return;  // degenerate matrix: nothing to see
    // The radius stays in object space; any scale comes from to_world.
    sphere.radius = FltParam(node, "radius", 0.5f);
    sphere.material = MaterialOf(node);
    sphere.id = static_cast<uint32_t>(OxNodeGetUInt(node, "id"));
    scene_.spheres.push_back(sphere);
  }

  // Points draw as spheres of their radius (the first motion key of both arrays), whatever
  // their mode; a point of radius 0 is not there.
  void ReadPoints(const OtNode* node) {
    const OtArray* points = OxNodeGetArray(node, "points");
    if (!points) return;
    const OtArray* radii = OxNodeGetArray(node, "radius");
    const uint32_t count = OxArrayGetNumElements(points);
    // Zero stands for both a missing and an empty radius array.
    const uint32_t radiusCount = radii ? OxArrayGetNumElements(radii) : 0;
    const Mat4 matrix = NodeMatrix(node);
    const int material = MaterialOf(node);
    const uint32_t id = static_cast<uint32_t>(OxNodeGetUInt(node, "id"));
    for (uint32_t i = 0; i < count; ++i) {
      // No radii gives 0.5, one radius serves all points, and a short array repeats its last
      // value: radii {1, 2} on four points give 1, 2, 2, 2.
      const float radius = radiusCount == 0 ? 0.5f : OxArrayGetFlt(radii, radiusCount == 1 ? 0 : std::min(i, radiusCount - 1));
      // Written as a negation so that a NaN radius is skipped as well.
      if (!(radius > 0.0f)) continue;
      const OtVector p = OxArrayGetVec(points, i);
      raycast::Sphere sphere;
      Mat4 offset;
      offset.m[3] = {p.x, p.y, p.z, 1};
      sphere.to_world = raycast::Multiply(offset, matrix);
      // All points share the node's matrix, so a degenerate one ends up skipping every point.
      if (!raycast::Invert(sphere.to_world, sphere.to_object)) continue;
      sphere.radius = radius;
      sphere.material = material;
      sphere.id = id;
      scene_.spheres.push_back(sphere);
    }
  }

  void ReadPlane(const OtNode* node) {
    const Mat4 matrix = ShapeMatrix(node);
    raycast::Plane plane;
    plane.point = raycast::TransformPoint(matrix, VecParam(node, "point", {0, 0, 0}));
    const Mat4* to_object = nullptr;
    Mat4 inverse;
    if (raycast::Invert(matrix, inverse)) to_object = &inverse;
    if (!to_object) return;  // degenerate matrix: nothing to see
    // Normals go through the inverse matrix so that they stay perpendicular to the surface under
    // uneven scaling; transforming them like points would tilt them.
    const Vec3 normal = raycast::TransformNormal(*to_object, VecParam(node, "normal", {0, 0, 1}));
    // A zero normal has no direction and could not be normalized, so the plane is left out.
    if (raycast::Dot(normal, normal) <= 0.0f) return;
    plane.normal = raycast::Normalize(normal);
    plane.material = MaterialOf(node);
    plane.id = static_cast<uint32_t>(OxNodeGetUInt(node, "id"));
    scene_.planes.push_back(plane);
  }

  void ReadPolymesh(const OtNode* node) {
    const OtArray* vlist = OxNodeGetArray(node, "vlist");
    if (!vlist || OxArrayGetNumElements(vlist) == 0) return;
    const uint32_t vertex_count = OxArrayGetNumElements(vlist);
    const OtArray* vidxs = OxNodeGetArray(node, "vidxs");
    const OtArray* nsides = OxNodeGetArray(node, "nsides");
    const Mat4 matrix = ShapeMatrix(node);

    // Vertices are moved to world space once, up front. The triangles store these points directly,
    // so the mesh needs no matrix of its own.
    std::vector<Vec3> points(vertex_count);
    for (uint32_t i = 0; i < vertex_count; ++i)
      points[i] = raycast::TransformPoint(matrix, ToVec3(OxArrayGetVec(vlist, i)));

    // Without indices the vertices are used in order; without side counts every polygon
    // is a triangle.
    const uint32_t index_count = vidxs && OxArrayGetNumElements(vidxs) ? OxArrayGetNumElements(vidxs) : vertex_count;
    // Maps a corner's position in the index list to a vertex number. The result is not
    // range-checked here; the triangle loop does that.
    auto index_at = [&](uint32_t i) { return vidxs && OxArrayGetNumElements(vidxs) ? OxArrayGetUInt(vidxs, i) : i; };
    // Without side counts, leftover indices are ignored: 8 indices make 2 triangles.
    const uint32_t polygon_count = nsides && OxArrayGetNumElements(nsides) ? OxArrayGetNumElements(nsides)
                                                                           : index_count / 3;
    auto sides_of = [&](uint32_t p) { return nsides && OxArrayGetNumElements(nsides) ? OxArrayGetUInt(nsides, p) : 3u; };

    // Texture coordinates per face corner ("uvidxs", laid out as "vidxs"), else per vertex.
    const OtArray* uvlist = OxNodeGetArray(node, "uvlist");
    const OtArray* uvidxs = OxNodeGetArray(node, "uvidxs");
    const uint32_t uv_count = uvlist ? OxArrayGetNumElements(uvlist) : 0;
    // Corner indices count only if they cover all corners; a shorter "uvidxs" is ignored as a
    // whole and the vertex number picks the coordinate.
    const bool corner_uvs = uvidxs && OxArrayGetNumElements(uvidxs) >= index_count;
    auto uv_at = [&](uint32_t corner, uint32_t vertex) -> raycast::Uv {
      const uint32_t i = corner_uvs ? OxArrayGetUInt(uvidxs, corner) : vertex;
      // Also covers a mesh with no "uvlist", where uv_count is 0 and each corner gets the default
      // Uv.
      if (i >= uv_count) return {};
      const OtVector2 uv = OxArrayGetVec2(uvlist, i);
      return {uv.x, uv.y};
    };

    raycast::Mesh mesh;
    const int material = MaterialOf(node);
    const auto id = static_cast<uint32_t>(OxNodeGetUInt(node, "id"));
    // Position of the current polygon's first corner in the index list.
    uint32_t first = 0;
    bool bad_index = false;
    for (uint32_t p = 0; p < polygon_count; ++p) {
      const uint32_t sides = sides_of(p);
      // Side counts that run past the indices end the mesh here; the polygons before that point
      // are kept.
      if (first + sides > index_count) break;
      // A quad gives (0, 1, 2) and (0, 2, 3). Comparing k + 1 with sides, not k with sides - 1,
      // keeps a count of 0 from wrapping around; fewer than 3 sides give no triangle.
      for (uint32_t k = 1; k + 1 < sides; ++k) {  // fan from the polygon's first vertex
        const uint32_t a = index_at(first), b = index_at(first + k), c = index_at(first + k + 1);
        if (a >= vertex_count || b >= vertex_count || c >= vertex_count) {
          // Drops this triangle alone; the rest of the fan may still be valid. The flag leads to
          // one warning per mesh rather than one per triangle.
          bad_index = true;
          continue;
        }
        // Texture lookup needs both numbers: the corner's position for "uvidxs", the vertex for
        // the per-vertex fallback.
        mesh.triangles.push_back({points[a], points[b], points[c], uv_at(first, a), uv_at(first + k, b),
                                  uv_at(first + k + 1, c), material, id});
      }
      // Advances past polygons that gave no triangles too, or the following ones would start at
      // the wrong corner.
      first += sides;
    }
    if (bad_index)
      ox::EmitMessagef(OX_LOG_WARNINGS, OX_SEVERITY_WARNING, OxNodeGetUniverse(node), "[render] polymesh %s: vertex indices out of range are skipped", OxNodeGetName(node).c_str());
    // Needed before front() below, which must not be called on an empty list.
    if (mesh.triangles.empty()) return;
    // Starts from a real vertex, so the box does not stretch to the origin when the mesh lies away
    // from it.
    mesh.bounds_min = mesh.bounds_max = mesh.triangles.front().p0;
    for (const raycast::Triangle& t : mesh.triangles)
      for (const Vec3& v : {t.p0, t.p1, t.p2}) {
        mesh.bounds_min = {std::min(mesh.bounds_min.x, v.x), std::min(mesh.bounds_min.y, v.y),
                           std::min(mesh.bounds_min.z, v.z)};
        mesh.bounds_max = {std::max(mesh.bounds_max.x, v.x), std::max(mesh.bounds_max.y, v.y),
                           std::max(mesh.bounds_max.z, v.z)};
      }
    scene_.meshes.push_back(std::move(mesh));
  }

  // An "image" node linked into a surface colour; -1 for any other source. A file that
  // cannot be read renders its missing-texture colour, with one warning per file.
  int TextureOf(const OtNode* shader, OtString input, const OtNode* source, int component) {
    if (!source || !OxNodeIs(source, "image")) return -1;
    raycast::Texture texture;
    texture.path = OxNodeGetStr(source, "filename").str();
    const OtRGBA missing = OxNodeGetRGBA(source, "missing_texture_color");
    texture.missing_color = {missing.r, missing.g, missing.b};
    unsigned width = 0, height = 0;
    // Asking for the resolution serves as the test that the file can be read; the size itself is
    // not used.
    texture.missing = !OxTextureGetResolution(texture.path.c_str(), &width, &height);
    // The path enters the set only when the texture is missing, and insert reports true the first
    // time, which limits the warning to one per file.
    if (texture.missing && warned_textures_.insert(texture.path).second)
      ox::EmitMessagef(OX_LOG_WARNINGS, OX_SEVERITY_WARNING, OxNodeGetUniverse(shader),
                       "[render] image %s: cannot read texture \"%s\"; rendering its missing-texture colour",
                       OxNodeGetName(source).c_str(), texture.path.c_str());
    texture.sscale = OxNodeGetFlt(source, "sscale");
    texture.tscale = OxNodeGetFlt(source, "tscale");
    texture.soffset = OxNodeGetFlt(source, "soffset");
    texture.toffset = OxNodeGetFlt(source, "toffset");
    texture.sflip = OxNodeGetBool(source, "sflip");
    texture.tflip = OxNodeGetBool(source, "tflip");
    texture.swap_st = OxNodeGetBool(source, "swap_st");
    // Any wrap mode other than "clamp" leaves the flag false.
    texture.sclamp = std::string_view(OxNodeGetStr(source, "swrap").c_str()) == "clamp";
    texture.tclamp = std::string_view(OxNodeGetStr(source, "twrap").c_str()) == "clamp";
    texture.single_channel = OxNodeGetBool(source, "single_channel");
    texture.start_channel = OxNodeGetByte(source, "start_channel");
    texture.multiply = ToVec3(OxNodeGetRGB(source, "multiply"));
    texture.offset = ToVec3(OxNodeGetRGB(source, "offset"));
    // The component reported by the link, passed on unchanged.
    texture.component = component;
    (void)input;
    scene_.textures.push_back(texture);
    // Each call adds a new entry, even for a file already listed, because two image nodes may use
    // one file with different settings.
    return static_cast<int>(scene_.textures.size()) - 1;
  }

  // A "ramp_rgb" or "ramp_float" node linked into a surface colour; -1 for any other source.
  int RampOf(const OtNode* source, int component) {
    // Tells the two node types apart from here on: "color" holds RGB values, "value" holds floats.
    // A null source is neither and gives -1.
    const bool colour = source && OxNodeIs(source, "ramp_rgb");
    if (!colour && !(source && OxNodeIs(source, "ramp_float"))) return -1;
    raycast::Ramp ramp;
    static const std::pair<std::string_view, raycast::Ramp::Type> kTypes[] = {
        {"v", raycast::Ramp::Type::V},          {"u", raycast::Ramp::Type::U},
        {"diagonal", raycast::Ramp::Type::Diagonal}, {"radial", raycast::Ramp::Type::Radial},
        {"circular", raycast::Ramp::Type::Circular}, {"box", raycast::Ramp::Type::Box}};
    const std::string_view type = OxNodeGetStr(source, "type").c_str();
    // A type name missing from the table leaves the Ramp's default type.
    for (const auto& [name, value] : kTypes)
      if (type == name) ramp.type = value;
    ramp.input = OxNodeGetFlt(source, "input");
    ramp.component = component;
    const OtArray* positions = OxNodeGetArray(source, "position");
    const OtArray* values = OxNodeGetArray(source, colour ? "color" : "value");
    const OtArray* interpolations = OxNodeGetArray(source, "interpolation");
    // Knots need both a position and a value, so the shorter array sets the count; if either is
    // missing the ramp is still added, with no knots.
    const uint32_t count = positions && values ? std::min(OxArrayGetNumElements(positions), OxArrayGetNumElements(values)) : 0;
    // Knots in position order; equal positions keep their array order.
    std::vector<uint32_t> order(count);
    // Sorts indices instead of the arrays, so position, value and interpolation of a knot stay
    // together: positions {1, 0, 0.5} give the order 1, 2, 0.
    for (uint32_t i = 0; i < count; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
      return OxArrayGetFlt(positions, a) < OxArrayGetFlt(positions, b);
    });
    for (const uint32_t i : order) {
      ramp.positions.push_back(OxArrayGetFlt(positions, i));
      if (colour) {
        ramp.colors.push_back(ToVec3(OxArrayGetRGB(values, i)));
      } else {
        // A float ramp is stored as grey, so both kinds share one colour list.
        const float grey = OxArrayGetFlt(values, i);
        ramp.colors.push_back({grey, grey, grey});
      }
      // Indexed by the knot's original place i, not its sorted one. A knot without an entry gets
      // 1.
      ramp.interpolations.push_back(interpolations && i < OxArrayGetNumElements(interpolations)
                                        ? OxArrayGetInt(interpolations, i) : 1);
    }
    scene_.ramps.push_back(std::move(ramp));
    return static_cast<int>(scene_.ramps.size()) - 1;
  }

  // The shape's first shader ("shader" holds one node, or an array of them).
  int MaterialOf(const OtNode* shape) {
    // Stays null if "shader" is missing, empty or unset, and the shape then gets material 0.
    const OtNode* shader = nullptr;
    const ox::ParamRef ref = ox::FindParamRef(shape, "shader");
    if (ref.slot && ref.slot->value.type == OX_TYPE_ARRAY) {
      const OtArray* shaders = OxNodeGetArray(shape, "shader");
      if (shaders && OxArrayGetNumElements(shaders) > 0)
        shader = static_cast<const OtNode*>(OxArrayGetPtr(shaders, 0));
    } else if (ref.slot) {
      shader = static_cast<const OtNode*>(OxNodeGetPtr(shape, "shader"));
    }
    if (!shader) return 0;
    // Shapes with the same shader share one material, so its textures and ramps are added once for
    // them.
    if (auto found = materials_.find(shader); found != materials_.end()) return found->second;
    scene_.materials.push_back(ShaderMaterial(shader));
    // Valid because ShaderMaterial adds textures and ramps but no materials, so the new one is
    // last.
    const int index = static_cast<int>(scene_.materials.size()) - 1;
    materials_.emplace(shader, index);
    return index;
  }

  // A "layer_shader" stacks its enabled inputs bottom first, each over the ones below by its
  // mix. The caster shades a surface with one material: a layer that fully covers replaces
  // what lies below, a partial one blends its colour in. A mix driven by a link (a mask)
  // counts as covering: the caster has no per-point masks.
  raycast::Material LayeredMaterial(const OtNode* layers, int depth) {
    raycast::Material result;
    bool any = false;
    for (int n = 1; n <= 8; ++n) {
      const std::string suffix = std::to_string(n);
      // Inputs are numbered from 1, giving names such as "enable1", "input1" and "mix1".
      if (!OxNodeGetBool(layers, OtString(("enable" + suffix).c_str()))) continue;
      int output = -1, component = -1;
      const OtNode* input = OxNodeGetLinkOutput(layers, OtString(("input" + suffix).c_str()), output, component);
      // An enabled input with nothing linked to it adds no layer.
      if (!input) continue;
      const OtString mixName(("mix" + suffix).c_str());
      const float mix = OxNodeIsLinked(layers, mixName) ? 1.0f : OxNodeGetFlt(layers, mixName);
      if (mix <= 0.0f) continue;
      const raycast::Material layer = ShaderMaterial(input, depth + 1);
      // The first layer that counts is taken whole even at a partial mix, since nothing lies below
      // it to blend with.
      if (!any || mix >= 1.0f) {
        result = layer;
        any = true;
        continue;
      }
      // Linear blend: 0.2 below and 1.0 above at mix 0.25 give 0.2 * 0.75 + 1.0 * 0.25 = 0.4.
      result.albedo = result.albedo * (1.0f - mix) + layer.albedo * mix;
      // The blend exists as a plain colour alone, so texture and ramp are cleared. Other fields,
      // such as hold_out and aov_name, stay those of the stack below.
      result.texture = result.ramp = -1;
    }
    return result;
  }

  // Calls LayeredMaterial for stacks, which calls back here with depth + 1 for each input. Types
  // that match no branch keep the default material.
  raycast::Material ShaderMaterial(const OtNode* shader, int depth = 0) {
    raycast::Material material;
    // Stacks nest only a few levels; a linked cycle must not recurse for ever.
    if (OxNodeIs(shader, "layer_shader")) return depth < 16 ? LayeredMaterial(shader, depth) : material;
    // Names the input whose link may bring a texture or ramp; while null, no link is looked up.
    const char* colorInput = nullptr;
    if (OxNodeIs(shader, "matte")) {
      material.hold_out = true;
    } else if (OxNodeIs(shader, "standard_surface")) {
      // The weight is multiplied into albedo and also kept by itself: base 0.8 with base_color 0.5
      // gives albedo 0.4 and weight 0.8.
      material.weight = OxNodeGetFlt(shader, "base");
      material.albedo = ToVec3(OxNodeGetRGB(shader, "base_color")) * material.weight;
      colorInput = "base_color";
    } else if (OxNodeIs(shader, "lambert")) {
      material.weight = OxNodeGetFlt(shader, "Kd");
      material.albedo = ToVec3(OxNodeGetRGB(shader, "Kd_color")) * material.weight;
      colorInput = "Kd_color";
    } else if (OxNodeIs(shader, "aov_write_float")) {
      // The surface itself is black; its name and value are what ReadOutputs looks for when an
      // output asks for a custom AOV.
      material.albedo = {0, 0, 0};
      material.aov_name = OxNodeGetStr(shader, "aov_name").c_str();
      material.aov_value = OxNodeGetFlt(shader, "aov_input");
    } else if (HasParam(shader, "color")) {
      material.albedo = ToVec3(OxNodeGetRGB(shader, "color"));
      colorInput = "color";
    }
    if (colorInput) {
      int output = -1, component = -1;
      const OtNode* source = OxNodeGetLinkOutput(shader, colorInput, output, component);
      // A link from any other node type leaves both indices negative, and the parameter's own
      // colour in albedo stands.
      material.texture = TextureOf(shader, colorInput, source, component);
      if (material.texture < 0) material.ramp = RampOf(source, component);
    }
    return material;
  }

  // Meaningful only while placing_instance_ is true.
  Mat4 instance_matrix_;
  bool placing_instance_ = false;
  raycast::Scene& scene_;
  // Shader node to its index in scene_.materials.
  std::unordered_map<const OtNode*, int> materials_;
  std::set<std::string> warned_textures_;
};

// Copies the nodes into a list so that the iterator can be destroyed here and callers have nothing
// to release. Null results from the iterator are left out.
std::vector<OtNode*> NodesOfType(OtUniverse* universe, int mask) {
  std::vector<OtNode*> nodes;
  OtNodeIterator* iter = OxUniverseGetNodeIterator(universe, mask);
  while (!OxNodeIteratorFinished(iter))
    if (OtNode* node = OxNodeIteratorGetNext(iter)) nodes.push_back(node);
  OxNodeIteratorDestroy(iter);
  return nodes;
}

// The camera named in the options wins; otherwise the first one the universe iterates is used.
// Null means there is none.
const OtNode* FindCamera(OtUniverse* universe, const OtNode* options) {
  if (HasParam(options, "camera"))
    if (auto* camera = static_cast<const OtNode*>(OxNodeGetPtr(options, "camera"))) return camera;
  const std::vector<OtNode*> cameras = NodesOfType(universe, OX_NODE_CAMERA);
  return cameras.empty() ? nullptr : cameras.front();
}

// Callback for ParseOutputLine, which passes the universe back as a plain pointer. It lets the
// parser tell the optional leading camera from an AOV name.
bool IsCameraName(std::string_view word, void* universe) {
  const OtNode* node = OxNodeLookUpByName(static_cast<OtUniverse*>(universe), OtString(word));
  return node && OxNodeEntryGetType(OxNodeGetNodeEntry(node)) == OX_NODE_CAMERA;
}

// One driver node, not owned, with all outputs that go to it.
struct DriverGroup {
  OtNode* node = nullptr;
  std::vector<DriverOutput> outputs;
};

// Groups the valid "outputs" lines by driver node, in the order the drivers first appear.
std::vector<DriverGroup> ReadOutputs(OtUniverse* universe, const OtNode* options, const raycast::Scene& scene) {
  std::vector<DriverGroup> groups;
  const OtArray* lines = HasParam(options, "outputs") ? OxNodeGetArray(options, "outputs") : nullptr;
  const uint32_t count = lines ? OxArrayGetNumElements(lines) : 0;
  for (uint32_t i = 0; i < count; ++i) {
    const OtString text = OxArrayGetStr(lines, i);
    const auto line = ParseOutputLine(text.c_str(), &IsCameraName, universe);
    if (!line) {
      ox::EmitMessagef(OX_LOG_WARNINGS, OX_SEVERITY_WARNING, universe, "[render] output \"%s\" is not \"[camera] AOV TYPE filter driver\"; skipped", text.c_str());
      continue;
    }
    OtNode* driver = OxNodeLookUpByName(universe, OtString(line->driver));
    // The name may belong to a node of another kind, so the type is checked as well.
    if (!driver || OxNodeEntryGetType(OxNodeGetNodeEntry(driver)) != OX_NODE_DRIVER) {
      ox::EmitMessagef(OX_LOG_WARNINGS, OX_SEVERITY_WARNING, universe, "[render] output \"%s\": no driver node named \"%s\"; skipped", text.c_str(),
                   line->driver.c_str());
      continue;
    }
    const int pixel_type = PixelTypeOfName(line->type);
    if (pixel_type < 0) {
      ox::EmitMessagef(OX_LOG_WARNINGS, OX_SEVERITY_WARNING, universe, "[render] output \"%s\": unknown type \"%s\"; skipped", text.c_str(), line->type.c_str());
      continue;
    }
    Aov kind = AovOfName(line->aov);
    std::vector<float> custom;
    // Built-in names come first; a name they do not cover may still be one that a material writes.
    if (kind == Aov::Unknown) {
      bool written = false;
      for (const raycast::Material& material : scene.materials) {
        written |= material.aov_name == line->aov;
        // One value per scene material, in the same order, with 0 for those that do not write this
        // AOV: if the second of three writes 0.5, the list is {0, 0.5, 0}.
        custom.push_back(material.aov_name == line->aov ? material.aov_value : 0.0f);
      }
      if (written) kind = Aov::Custom;
      else custom.clear();
    }
    // Unlike the failures above, this one does not skip the line: the driver still receives the
    // output.
    if (kind == Aov::Unknown)
      ox::EmitMessagef(OX_LOG_WARNINGS, OX_SEVERITY_WARNING, universe, "[render] output \"%s\": AOV \"%s\" is not computed and stays black", text.c_str(),
                   line->aov.c_str());
    auto group = std::find_if(groups.begin(), groups.end(), [&](const DriverGroup& g) { return g.node == driver; });
    // insert may move the list's storage, so the iterator is taken from its result.
    if (group == groups.end()) group = groups.insert(groups.end(), DriverGroup{driver, {}});
    group->outputs.push_back({OtString(line->aov), pixel_type, kind, std::move(custom)});
  }
  return groups;
}

// The driver sink of a group, or null when the driver cannot take any of its outputs.
std::unique_ptr<DriverSink> MakeSink(DriverGroup group) {
  const OxDriverMethods* methods = DriverMethodsOf(group.node);
  if (!methods) {
    // A driver type without methods may still be one that the built-in file writer handles.
    if (auto file = MakeFileDriverSink(group.node, group.outputs)) return file;
    ox::EmitMessagef(OX_LOG_WARNINGS, OX_SEVERITY_WARNING, OxNodeGetUniverse(group.node), "[render] driver %s neither has driver methods nor writes a file; its outputs are skipped",
                 OxNodeGetName(group.node).c_str());
    return nullptr;
  }
  // The node is updated before the driver is asked what it supports.
  ox::CallNodeUpdate(group.node);
  const OxDriverMethods& driver = *methods;
  std::vector<DriverOutput> accepted;
  for (const DriverOutput& output : group.outputs) {
    // A driver that does not supply this method is taken to accept all pixel types.
    if (driver.SupportsPixelType && !driver.SupportsPixelType(group.node, static_cast<uint8_t>(output.pixel_type))) {
      ox::EmitMessagef(OX_LOG_WARNINGS, OX_SEVERITY_WARNING, OxNodeGetUniverse(group.node), "[render] driver %s does not take pixel type %d of output %s; skipped",
                   OxNodeGetName(group.node).c_str(), output.pixel_type, output.aov.c_str());
      continue;
    }
    accepted.push_back(output);
  }
  // Counted after the pixel type check, so a refused output does not take the single place from
  // one that would fit.
  if (accepted.size() > 1 && !OxDriverSupportsMultipleOutputs(group.node)) {
    ox::EmitMessagef(OX_LOG_WARNINGS, OX_SEVERITY_WARNING, OxNodeGetUniverse(group.node), "[render] driver %s takes one output; only %s is rendered into it",
                 OxNodeGetName(group.node).c_str(), accepted.front().aov.c_str());
    accepted.resize(1);
  }
  if (accepted.empty()) return nullptr;
  return MakeMethodDriverSink(group.node, driver, std::move(accepted));
}

int ThreadCount(int requested) {
  // hardware_concurrency may return 0 when the count is unknown. A positive request is used as it
  // is, even above the hardware count; with 8 threads, -2 gives 6 and -10 gives 1.
  const int hardware = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
  if (requested > 0) return requested;
  return std::max(1, hardware + requested);  // 0: all; -n: all but n
}

// A region counts when all four bounds were set (the defaults are INT_MIN).
bool ReadRegion(const OtNode* options, Window& region) {
  // One bound stands for all four: a type that declares it is expected to declare the others.
  if (!HasParam(options, "region_min_x")) return false;
  // Written even when the result is false, so callers must check the result before using it.
  region = {OxNodeGetInt(options, "region_min_x"), OxNodeGetInt(options, "region_min_y"),
            OxNodeGetInt(options, "region_max_x"), OxNodeGetInt(options, "region_max_y")};
  return region.min_x != INT_MIN && region.min_y != INT_MIN && region.max_x != INT_MIN && region.max_y != INT_MIN;
}

// "bucket_scanning" is an enumeration; its value's name says the order.
Scanning ReadScanning(const OtNode* options) {
  const OtParamEntry* param = OxNodeEntryLookUpParameter(OxNodeGetNodeEntry(options), "bucket_scanning");
  if (!param) return Scanning::Top;
  const int index = OxNodeGetInt(options, "bucket_scanning");
  // The index is checked before it is used to fetch the value's name; anything unusable falls back
  // to Top.
  if (OxParamGetType(param) != OX_TYPE_ENUM || index < 0 || index >= OxParamGetNumEnumValues(param))
    return Scanning::Top;
  return ScanningOfName(OxParamGetEnumValue(param, index).c_str());
}

}  // namespace

// Lists the AA level of each pass, coarse to fine, ending with the target. Progressive with min_aa
// -3 and target 3 gives -3, -2, -1, 1, 3; target -2 gives -3, -2. Not progressive gives the target
// alone. Level 0 does not occur, as a target of 0 becomes 1.
std::vector<int> PassLevels(int aa, bool progressive, int min_aa) {
  if (aa == 0) aa = 1;
  std::vector<int> levels;
  if (progressive)
    for (int level = min_aa; level < 0 && level < aa; ++level) levels.push_back(level);
  // Skipped for a target of 1, which the next line adds anyway, and when min_aa asks to start
  // above 1.
  if (progressive && aa > 1 && min_aa <= 1) levels.push_back(1);
  levels.push_back(aa);
  return levels;
}

// On failure the result carries a code and a message but no job, since the job is moved in at the
// very end.
JobResult BuildRenderJob(OtUniverse* universe, const JobSettings& settings) {
  JobResult result;
  const OtNode* options = OxUniverseGetOptions(universe);
  if (!options) {
    result.code = OX_ERROR_VALIDATION;
    result.error = "the universe has no options node";
    return result;
  }
  auto job = std::make_unique<RenderJob>();
  const int xres = OxNodeGetInt(options, "xres"), yres = OxNodeGetInt(options, "yres");
  if (xres <= 0 || yres <= 0) {
    result.code = OX_ERROR_VALIDATION;
    result.error = "image size " + std::to_string(xres) + "x" + std::to_string(yres) + " is empty";
    return result;
  }
  // Bounds are inclusive: 640x480 gives 0..639 by 0..479.
  job->display = {0, 0, xres - 1, yres - 1};
  job->data = job->display;
  Window region;
  if (ReadRegion(options, region)) {
    if (region.Empty()) {
      result.code = OX_ERROR_RENDER_REGION;
      result.error = "the render region is empty";
      return result;
    }
    // The region is taken as given, without clipping to the image, so data may reach outside
    // display.
    job->data = region;
  }

  // The reader holds a reference into the heap-allocated job, which stays in place when the
  // unique_ptr is moved.
  SceneReader reader(job->scene);
  if (const OtNode* camera = FindCamera(universe, options)) {
    reader.ReadCamera(camera);
  } else if (settings.render_mode == OX_RENDER_MODE_CAMERA) {
    result.code = OX_ERROR_NO_CAMERA;
    result.error = "no camera to render through";
    return result;
  }
  // Must come before ReadOutputs: reading shapes is what fills the material list that custom AOVs
  // are matched against.
  for (const OtNode* shape : NodesOfType(universe, OX_NODE_SHAPE)) reader.ReadShape(shape);
  for (const OtNode* light : NodesOfType(universe, OX_NODE_LIGHT)) reader.ReadLight(light);

  job->bucket_size = HasParam(options, "bucket_size") ? OxNodeGetInt(options, "bucket_size") : 64;
  // Sizes below 1 would give no usable bucket, so they fall back to the default.
  if (job->bucket_size < 1) job->bucket_size = 64;
  job->scanning = ReadScanning(options);
  // "buckets" is read for this order alone; a missing array leaves the list empty.
  if (job->scanning == Scanning::List) {
    const OtArray* list = HasParam(options, "buckets") ? OxNodeGetArray(options, "buckets") : nullptr;
    for (uint32_t i = 0, n = list ? OxArrayGetNumElements(list) : 0; i < n; ++i) {
      const OtVector2 origin = OxArrayGetVec2(list, i);
      job->bucket_list.push_back({origin.x, origin.y});
    }
  }
  job->threads = ThreadCount(HasParam(options, "threads") ? OxNodeGetInt(options, "threads") : 0);

  result.target_aa = HasParam(options, "AA_samples") ? OxNodeGetInt(options, "AA_samples") : 3;
  job->pass_aa = PassLevels(result.target_aa, settings.progressive, settings.progressive_min_aa);
  // The order here fixes the meaning of each gi_samples slot.
  static const char* const kGiSamples[5] = {"GI_diffuse_samples", "GI_specular_samples", "GI_transmission_samples",
                                            "GI_sss_samples", "GI_volume_samples"};
  for (int i = 0; i < 5; ++i)
    result.gi_samples[i] = HasParam(options, kGiSamples[i]) ? OxNodeGetInt(options, kGiSamples[i]) : 0;

  // MakeSink has already warned about drivers it could not use, so a null sink is simply left out
  // and the job may end up with no drivers.
  for (DriverGroup& group : ReadOutputs(universe, options, job->scene))
    if (auto sink = MakeSink(std::move(group))) job->drivers.push_back(std::move(sink));

  result.job = std::move(job);
  return result;
}

}  // namespace ox::render
