// Polygon meshes that are more than their cage: subdivided by "subdiv_type" and
// "subdiv_iterations", displaced by their "disp_map", and carrying their user
// data to every triangle corner of what is drawn.
#include <string>

#include "base/core_internal.h"
#include "base/type_components.h"
#include "ox/array.h"
#include "ox/message.h"
#include "ox/node.h"
#include "ox/params.h"
#include "shading/render_node_values.h"
#include "render_displacement.h"
#include "render_geometry.h"
#include "render_subdivision.h"

namespace ox::render {
namespace {

using raycast::Geometry;
using raycast::Uv;
using raycast::Vec3;
using Scope = SubdivMesh::Channel::Scope;

// Subdivision stops before a mesh passes this many faces.
constexpr std::size_t kMaxFaces = std::size_t(1) << 22;

// Floats per element. For a type that is carried this must equal what AppendValue appends, because
// the channels are addressed as index times width.
std::size_t WidthOf(uint8_t type) { return type == OX_TYPE_FLOAT ? 1 : std::size_t(ox::TupleComponents(type)); }

// Appends one element's components in order; a type not listed appends nothing.
void AppendValue(const OtArray* array, uint32_t index, std::vector<float>& out) {
  switch (OxArrayGetType(array)) {
    case OX_TYPE_FLOAT: out.push_back(OxArrayGetFlt(array, index)); break;
    case OX_TYPE_VECTOR2: {
      const OtVector2 v = OxArrayGetVec2(array, index);
      out.insert(out.end(), {v.x, v.y});
      break;
    }
    case OX_TYPE_RGB: {
      const OtRGB c = OxArrayGetRGB(array, index);
      out.insert(out.end(), {c.r, c.g, c.b});
      break;
    }
    case OX_TYPE_VECTOR: {
      const OtVector v = OxArrayGetVec(array, index);
      out.insert(out.end(), {v.x, v.y, v.z});
      break;
    }
    case OX_TYPE_RGBA: {
      const OtRGBA c = OxArrayGetRGBA(array, index);
      out.insert(out.end(), {c.r, c.g, c.b, c.a});
      break;
    }
    default: break;
  }
}

// The values of `array` at `indices` (each index, or zeros past the array's end).
void Gather(const OtArray* array, const std::vector<uint32_t>& indices, std::size_t width, std::vector<float>& out) {
  // Zeros stand in for a missing element so that the n-th index's values still begin at n * width.
  const uint32_t count = OxArrayGetNumElements(array);
  out.reserve(indices.size() * width);
  for (const uint32_t i : indices) {
    if (i < count) AppendValue(array, i, out);
    else out.insert(out.end(), width, 0.0f);
  }
}

// The parameter may hold one node or an array of nodes, of which the first counts. Null when the
// parameter is absent or the array is empty.
const OtNode* FirstNode(const OtNode* node, OtString name) {
  const ox::ParamRef ref = ox::FindParamRef(node, name);
  if (!ref.slot) return nullptr;
  if (ref.slot->value.type == OX_TYPE_ARRAY) {
    const OtArray* nodes = OxNodeGetArray(node, name);
    return nodes && OxArrayGetNumElements(nodes) > 0 ? static_cast<const OtNode*>(OxArrayGetPtr(nodes, 0)) : nullptr;
  }
  return static_cast<const OtNode*>(OxNodeGetPtr(node, name));
}

// 0 unless the type is "catclark" or "linear"; a node with such a type but no iteration count gets
// 1.
int Iterations(const OtNode* node) {
  const std::string type = HasParam(node, "subdiv_type") ? OxNodeGetStr(node, "subdiv_type").c_str() : "none";
  if (type != "catclark" && type != "linear") return 0;
  return HasParam(node, "subdiv_iterations") ? OxNodeGetByte(node, "subdiv_iterations") : 1;
}

// Where each polygon and corner kept by ReadPolygons sits among the node's own.
struct MeshSources {
  // These run parallel to the mesh before subdivision: corner[i] belongs to mesh.corners[i],
  // face[i] to mesh.sizes[i]. With a quad, a skipped triangle and a good triangle, face is {0, 2}
  // and corner is {0, 1, 2, 3, 7, 8, 9}.
  std::vector<uint32_t> corner, face;
};

// The polygons whose indices are all good, and where each of their corners sits among the
// node's corners (for per-corner data); polygons with an index out of range are said once.
void ReadPolygons(const OtNode* node, uint32_t index_count, uint32_t polygon_count, SubdivMesh& mesh,
                  MeshSources& sources) {
  const auto vertex_count = static_cast<uint32_t>(mesh.points.size());
  const OtArray* vidxs = OxNodeGetArray(node, "vidxs");
  const OtArray* nsides = OxNodeGetArray(node, "nsides");
  bool bad_index = false;
  for (uint32_t p = 0, first = 0; p < polygon_count; ++p) {
    const uint32_t sides = nsides ? OxArrayGetUInt(nsides, p) : 3u;
    // Testing sides first keeps the subtraction from wrapping, and comparing `first` with the
    // difference avoids overflow in first + sides. A polygon that runs past the corners ends the
    // reading, as later ones have no sure start.
    if (sides > index_count || first > index_count - sides) break;
    // Polygons of fewer than three sides are dropped without the warning, which is for bad indices
    // alone.
    bool good = sides >= 3;
    // Without "vidxs" the corners take the vertices in order, so a corner's number is also its
    // vertex.
    for (uint32_t k = 0; good && k < sides; ++k) good = (vidxs ? OxArrayGetUInt(vidxs, first + k) : first + k) < vertex_count;
    bad_index |= !good && sides >= 3;
    if (good) {
      mesh.sizes.push_back(sides);
      sources.face.push_back(p);
      for (uint32_t k = 0; k < sides; ++k) {
        mesh.corners.push_back(vidxs ? OxArrayGetUInt(vidxs, first + k) : first + k);
        sources.corner.push_back(first + k);
      }
    }
    // Skipped polygons move `first` on too; otherwise later ones would read their neighbours'
    // corners.
    first += sides;
  }
  if (bad_index)
    ox::EmitMessagef(OX_LOG_WARNINGS, OX_SEVERITY_WARNING, OxNodeGetUniverse(node),
                     "[render] polymesh %s: polygons with vertex indices out of range are skipped", OxNodeGetName(node).c_str());
}

// Texture coordinates per face corner ("uvidxs"), else per vertex, as the mesh's first
// channel; whether the node has them.
bool ReadUvChannel(const OtNode* node, uint32_t index_count, const MeshSources& sources, SubdivMesh& mesh) {
  const OtArray* uvlist = OxNodeGetArray(node, "uvlist");
  const bool has_uvs = uvlist && OxArrayGetType(uvlist) == OX_TYPE_VECTOR2 && OxArrayGetNumElements(uvlist) > 0;
  if (!has_uvs) return false;
  const OtArray* uvidxs = OxNodeGetArray(node, "uvidxs");
  std::vector<uint32_t> at;
  at.reserve(mesh.corners.size());
  // The indices are used only if they cover the node's corners; a shorter array falls back to one
  // coordinate per vertex.
  const bool per_corner = uvidxs && OxArrayGetNumElements(uvidxs) >= index_count;
  for (std::size_t c = 0; c < mesh.corners.size(); ++c)
    at.push_back(per_corner ? OxArrayGetUInt(uvidxs, sources.corner[c]) : mesh.corners[c]);
  SubdivMesh::Channel uv{Scope::Corner, 2, {}};
  Gather(uvlist, at, 2, uv.values);
  // This has to be the mesh's first channel: DisplaceMesh reads the front one and Triangulate
  // counts the user data from the next.
  mesh.channels.push_back(std::move(uv));
  return true;
}

// The user data of the node's uniform, varying and indexed parameters as channels of the mesh;
// their names.
std::vector<std::string> ReadUserChannels(const OtNode* node, uint32_t vertex_count, const MeshSources& sources,
                                          SubdivMesh& mesh) {
  // Grows in step with the channels pushed here, so names[n] belongs to channel n, or n + 1 when
  // texture coordinates come first.
  std::vector<std::string> names;
  OtUserParamIterator* it = OxNodeGetUserParamIterator(node);
  while (!OxUserParamIteratorFinished(it)) {
    const OtUserParamEntry* param = OxUserParamIteratorGetNext(it);
    const uint8_t category = param ? OxUserParamGetCategory(param) : OX_USERDEF_CONSTANT;
    // A constant has one value for the whole node, so there is nothing to spread over corners.
    if (category == OX_USERDEF_CONSTANT) continue;
    const OtString name = OxUserParamGetName(param);
    const OtArray* values = OxNodeGetArray(node, name);
    const std::size_t width = values ? WidthOf(OxArrayGetType(values)) : 0;
    if (width == 0) continue;
    SubdivMesh::Channel channel{Scope::Vertex, width, {}};
    std::vector<uint32_t> at;
    if (category == OX_USERDEF_UNIFORM) {
      channel.scope = Scope::Face;
      // One value per polygon, picked by the polygon's number in the node, so skipped polygons do
      // not shift the rest.
      at = sources.face;
    } else if (category == OX_USERDEF_VARYING) {
      at.resize(vertex_count);
      for (uint32_t v = 0; v < vertex_count; ++v) at[v] = v;
    } else {
      channel.scope = Scope::Corner;
      // The indices sit in a parameter named after the data: "tint" is indexed by "tintidxs".
      const OtArray* indices = OxNodeGetArray(node, OtString((std::string(name.c_str()) + "idxs").c_str()));
      const uint32_t given = indices ? OxArrayGetNumElements(indices) : 0;
      // A corner without an index uses its own number in the node, as if the values were listed
      // corner by corner.
      for (const uint32_t corner : sources.corner) at.push_back(corner < given ? OxArrayGetUInt(indices, corner) : corner);
    }
    Gather(values, at, width, channel.values);
    mesh.channels.push_back(std::move(channel));
    names.emplace_back(name.c_str());
  }
  OxUserParamIteratorDestroy(it);
  return names;
}

// The node's subdivision iterations, stopped (and said) once the faces grow past kMaxFaces.
void SubdivideMesh(const OtNode* node, SubdivMesh& mesh) {
  const std::string type = HasParam(node, "subdiv_type") ? OxNodeGetStr(node, "subdiv_type").c_str() : "";
  // Other types also land on Catmull-Clark, but for them Iterations gives 0 and the loop does not
  // run.
  const SubdivScheme scheme = type == "linear" ? SubdivScheme::Linear : SubdivScheme::CatmullClark;
  const int iterations = Iterations(node);
  for (int i = 0; i < iterations; ++i) {
    // Corners are counted because a Catmull-Clark step makes one face per corner: a cube's 24
    // corners become 24 quads. A mesh of 1,500,000 quads has 6,000,000 corners, above the limit of
    // 4,194,304, so it is not divided again.
    if (mesh.corners.size() > kMaxFaces) {
      ox::EmitMessagef(OX_LOG_WARNINGS, OX_SEVERITY_WARNING, OxNodeGetUniverse(node),
                       "[render] polymesh %s: subdivision stops after %d of %d iterations at %zu faces",
                       OxNodeGetName(node).c_str(), i, iterations, mesh.FaceCount());
      break;
    }
    // The channels must come back in the same order and scope, since the later steps find them by
    // position.
    mesh = Subdivide(mesh, scheme);
  }
}

// Displacement by the map's network run at each vertex (at the texture coordinates of its
// first corner).
void DisplaceMesh(const Displacement& displacement, bool has_uvs, SubdivMesh& mesh) {
  std::vector<Uv> vertex_uv(mesh.points.size());
  if (has_uvs) {
    // A vertex on a texture seam has several coordinates, but it is moved once, by those of its
    // first corner; the faces that share it stay joined.
    std::vector<bool> seen(mesh.points.size(), false);
    const std::vector<float>& uvs = mesh.channels.front().values;
    for (std::size_t c = 0; c < mesh.corners.size(); ++c)
      if (!seen[mesh.corners[c]]) {
        seen[mesh.corners[c]] = true;
        vertex_uv[mesh.corners[c]] = {uvs[2 * c], uvs[2 * c + 1]};
      }
  }
  // The normals are computed before any vertex moves, so each offset follows the undisplaced
  // surface and does not depend on the vertex order.
  const std::vector<Vec3> normals = VertexNormals(mesh);
  for (std::size_t v = 0; v < mesh.points.size(); ++v)
    mesh.points[v] += displacement.Offset(mesh.points[v], normals[v], vertex_uv[v], has_uvs);
}

// Triangles: a fan over every face, with their corners' texture coordinates and user data.
void Triangulate(SubdivMesh& mesh, bool has_uvs, const std::vector<std::string>& names, Geometry& g) {
  // Empties the mesh's points, so this has to be the last step; sizes, corners and channels are
  // still read below.
  g.vertices = std::move(mesh.points);
  const std::size_t channel_base = has_uvs ? 1 : 0;
  // The entries are found again below by n, which relies on g.user_data being empty on entry.
  for (std::size_t n = 0; n < names.size(); ++n)
    g.user_data.push_back({names[n], mesh.channels[channel_base + n].width, {}});
  // `first` must grow by this face's size before f moves on, hence the order of the two steps.
  for (std::size_t f = 0, first = 0; f < mesh.FaceCount(); first += mesh.sizes[f], ++f) {
    // A face of n sides gives n - 2 triangles that share its first corner: a quad gives corners
    // (0, 1, 2) and (0, 2, 3). A concave face may therefore be covered wrongly outside its
    // outline.
    for (uint32_t k = 1; k + 1 < mesh.sizes[f]; ++k) {
      const std::size_t corners[3] = {first, first + k, first + k + 1};
      for (const std::size_t c : corners) g.indices.push_back(mesh.corners[c]);
      if (has_uvs)
        for (const std::size_t c : corners)
          g.corner_uvs.push_back({mesh.channels[0].values[2 * c], mesh.channels[0].values[2 * c + 1]});
      for (std::size_t n = 0; n < names.size(); ++n) {
        const SubdivMesh::Channel& channel = mesh.channels[channel_base + n];
        std::vector<float>& out = g.user_data[n].corner_values;
        for (const std::size_t c : corners) {
          // The channel's scope decides the index: the corner itself, its vertex, or the face. The
          // output is per corner in each case, in step with g.indices.
          const std::size_t at = channel.scope == Scope::Corner ? c : channel.scope == Scope::Vertex ? mesh.corners[c] : f;
          out.insert(out.end(), channel.values.begin() + at * channel.width, channel.values.begin() + (at + 1) * channel.width);
        }
      }
    }
  }
  // No index refers to this one, so g.vertices holds one more entry than the mesh has vertices.
  g.vertices.push_back({});  // Embree reads past the last vertex
}

}  // namespace

// True when the mesh is subdivided, displaced, or has user data that is not constant. The search
// stops at the first such parameter, and the iterator is destroyed either way.
bool GeometryReader::NeedsRefining(const OtNode* node) {
  if (Iterations(node) > 0 || FirstNode(node, "disp_map")) return true;
  OtUserParamIterator* it = OxNodeGetUserParamIterator(node);
  bool data = false;
  while (!data && !OxUserParamIteratorFinished(it)) {
    const OtUserParamEntry* param = OxUserParamIteratorGetNext(it);
    data = param && OxUserParamGetCategory(param) != OX_USERDEF_CONSTANT;
  }
  OxUserParamIteratorDestroy(it);
  return data;
}

// The order matters: polygons first, as the channels need their sources, then texture coordinates
// before user data, then subdivision, so that displacement also moves the vertices it adds. False
// when there are no vertices, no good polygon or no triangle.
bool GeometryReader::BuildRefinedPolymesh(const OtNode* node, Geometry& g) {
  SubdivMesh mesh;
  mesh.points = time_.Vectors(node, OxNodeGetArray(node, "vlist"));
  const auto vertex_count = static_cast<uint32_t>(mesh.points.size());
  if (vertex_count == 0) return false;
  const OtArray* vidxs = OxNodeGetArray(node, "vidxs");
  const OtArray* nsides = OxNodeGetArray(node, "nsides");
  const uint32_t index_count = vidxs ? OxArrayGetNumElements(vidxs) : vertex_count;
  // Without "nsides" the indices are taken in threes: 8 indices give 2 triangles, and the last two
  // are unused.
  const uint32_t polygon_count = nsides ? OxArrayGetNumElements(nsides) : index_count / 3;
  MeshSources sources;
  ReadPolygons(node, index_count, polygon_count, mesh, sources);
  if (mesh.sizes.empty()) return false;
  const bool has_uvs = ReadUvChannel(node, index_count, sources, mesh);
  // The vertex count is that of the cage, as the node's data is laid out; subdivision comes after.
  const std::vector<std::string> names = ReadUserChannels(node, vertex_count, sources, mesh);
  SubdivideMesh(node, mesh);
  if (const OtNode* map = FirstNode(node, "disp_map"))
    DisplaceMesh(Displacement(node, map, materials_.context(), time_.Matrix(node)), has_uvs, mesh);
  Triangulate(mesh, has_uvs, names, g);
  return !g.indices.empty();
}

}  // namespace ox::render
