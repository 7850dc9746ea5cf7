/*
 * Splits every face of a polygon mesh into quads, one step per call, and computes point normals.
 * Subdivide averages the face centres first, FindEdges numbers the shared edges and sums those
 * centres on them, and SmoothedPoints needs both to move the original points. New points are
 * numbered originals, then edges, then faces, and the quads and channel values follow the order of
 * the input corners, so a change of order in one place must be made in the others. The input is
 * only read, and the result can be fed back in for another step.
 */
#include "render_subdivision.h"

#include <unordered_map>

namespace ox::render {
namespace {

using raycast::Vec3;
using Scope = SubdivMesh::Channel::Scope;

// Neighbouring faces usually walk a shared edge in opposite directions, so the smaller index
// always takes the high half: (7, 3) and (3, 7) give the same key.
uint64_t EdgeKey(uint32_t a, uint32_t b) {
  if (a > b) std::swap(a, b);
  return (static_cast<uint64_t>(a) << 32) | b;
}

struct Edge {
  uint32_t a = 0, b = 0;
  // One means a border edge and two an inner one; with three or more the edge point is the plain
  // middle.
  int faces = 0;
  Vec3 face_sum;  // the centres of its faces, added
};

// The mesh's edges, numbered in the order faces first use them, and each corner's edge to
// the next corner of its face.
struct Edges {
  std::vector<Edge> list;
  std::vector<uint32_t> of_corner;
};

// Triangles (0, 1, 2) and (2, 1, 3) give the edges 0-1, 1-2, 2-0, 1-3 and 3-2, and of_corner 0, 1,
// 2, 1, 3, 4; edge 1 ends with two faces.
Edges FindEdges(const SubdivMesh& mesh, const std::vector<Vec3>& centres) {
  Edges edges;
  edges.of_corner.resize(mesh.corners.size());
  std::unordered_map<uint64_t, uint32_t> index;
  index.reserve(mesh.corners.size());
  for (std::size_t f = 0, first = 0; f < mesh.FaceCount(); first += mesh.sizes[f], ++f) {
    const uint32_t n = mesh.sizes[f];
    for (uint32_t i = 0; i < n; ++i) {
      const uint32_t a = mesh.corners[first + i], b = mesh.corners[first + (i + 1) % n];
      // An existing entry is kept, so the list size becomes the number of a new edge only; it has
      // to be read before the push_back below.
      auto [it, added] = index.emplace(EdgeKey(a, b), static_cast<uint32_t>(edges.list.size()));
      if (added) edges.list.push_back({a, b, 0, {}});
      Edge& edge = edges.list[it->second];
      ++edge.faces;
      edge.face_sum += centres[f];
      edges.of_corner[first + i] = it->second;
    }
  }
  return edges;
}

// Catmull-Clark's new place of every original point.
std::vector<Vec3> SmoothedPoints(const SubdivMesh& mesh, const std::vector<Vec3>& centres, const Edges& edges) {
  const std::size_t count = mesh.points.size();
  std::vector<Vec3> face_sum(count), edge_sum(count), boundary_sum(count);
  std::vector<int> faces(count, 0), valence(count, 0), boundary(count, 0);
  for (std::size_t f = 0, first = 0; f < mesh.FaceCount(); first += mesh.sizes[f], ++f)
    for (uint32_t i = 0; i < mesh.sizes[f]; ++i) {
      const uint32_t v = mesh.corners[first + i];
      face_sum[v] += centres[f];
      ++faces[v];
    }
  for (const Edge& edge : edges.list) {
    const Vec3 middle = (mesh.points[edge.a] + mesh.points[edge.b]) * 0.5f;
    for (const uint32_t v : {edge.a, edge.b}) {
      edge_sum[v] += middle;
      ++valence[v];
    }
    // Border vertices gather the far ends of their border edges rather than the middles, because
    // the curve rule below weighs the neighbouring points themselves.
    if (edge.faces == 1) {
      boundary_sum[edge.a] += mesh.points[edge.b];
      boundary_sum[edge.b] += mesh.points[edge.a];
      ++boundary[edge.a];
      ++boundary[edge.b];
    }
  }
  // Starting from a copy leaves every point that no rule below matches, such as one on no face, in
  // its place.
  std::vector<Vec3> out(mesh.points);
  for (std::size_t v = 0; v < count; ++v) {
    const Vec3 p = mesh.points[v];
    // The border weights are 3/4 for the point and 1/8 for each neighbour: a point at 4 between
    // neighbours at 0 and 12 moves to 3 + 1.5 = 4.5.
    if (boundary[v] > 0) {
      // On a border: the border's curve, a corner of two edges pinned; anything not
      // manifold stays where it is.
      if (boundary[v] == 2 && valence[v] > 2) out[v] = p * 0.75f + boundary_sum[v] * 0.125f;
    } else if (faces[v] > 0 && valence[v] >= 3) {
      const float n = static_cast<float>(valence[v]);
      const Vec3 f = face_sum[v] * (1.0f / static_cast<float>(faces[v]));
      const Vec3 r = edge_sum[v] * (1.0f / n);
      // At valence 4 the face mean weighs 1/4, the mean of edge middles 1/2 and the old point 1/4;
      // at valence 3 the old point's own term vanishes.
      out[v] = (f + r * 2.0f + p * (n - 3.0f)) * (1.0f / n);
    }
  }
  return out;
}

}  // namespace

SubdivMesh Subdivide(const SubdivMesh& mesh, SubdivScheme scheme) {
  const std::size_t face_count = mesh.FaceCount();
  std::vector<Vec3> centres(face_count);
  for (std::size_t f = 0, first = 0; f < face_count; first += mesh.sizes[f], ++f) {
    Vec3 sum;
    for (uint32_t i = 0; i < mesh.sizes[f]; ++i) sum += mesh.points[mesh.corners[first + i]];
    centres[f] = sum * (1.0f / static_cast<float>(mesh.sizes[f]));
  }
  const Edges edges = FindEdges(mesh, centres);
  // Edge points follow the original points, face points the edge points.
  const auto vertex_base = static_cast<uint32_t>(mesh.points.size());
  const auto edge_base = vertex_base;
  // A cube has 8 points, 12 edges and 6 faces: edge points start at 8, face points at 20, and the
  // result has 26 points and 24 quads.
  const auto face_base = static_cast<uint32_t>(vertex_base + edges.list.size());

  SubdivMesh out;
  // Points: the original ones, one per edge, one per face.
  out.points = scheme == SubdivScheme::CatmullClark ? SmoothedPoints(mesh, centres, edges) : mesh.points;
  out.points.reserve(std::size_t(face_base) + face_count);
  for (const Edge& edge : edges.list) {
    // Taken from the input cage, because out.points may already hold smoothed positions.
    const Vec3 middle = (mesh.points[edge.a] + mesh.points[edge.b]) * 0.5f;
    const bool smooth = scheme == SubdivScheme::CatmullClark && edge.faces == 2;
    // Half the sum of two centres is their mean, so a smooth edge point is the average of both
    // ends and both face centres.
    out.points.push_back(smooth ? (middle + edge.face_sum * 0.5f) * 0.5f : middle);
  }
  out.points.insert(out.points.end(), centres.begin(), centres.end());

  // Faces: a quad at every corner.
  out.sizes.assign(mesh.corners.size(), 4);
  out.corners.reserve(mesh.corners.size() * 4);
  for (std::size_t f = 0, first = 0; f < face_count; first += mesh.sizes[f], ++f) {
    const uint32_t n = mesh.sizes[f];
    for (uint32_t i = 0; i < n; ++i) {
      // Adding n before taking 1 away keeps the unsigned index from wrapping at i = 0. The
      // previous corner's edge is the one that ends here.
      const std::size_t previous = first + (i + n - 1) % n;
      // Corner, edge ahead, centre, edge behind: this keeps the winding of the parent face. Quad k
      // comes from input corner k, which the face and corner channels below rely on.
      out.corners.insert(out.corners.end(), {mesh.corners[first + i], edge_base + edges.of_corner[first + i],
                                             face_base + static_cast<uint32_t>(f), edge_base + edges.of_corner[previous]});
    }
  }

  for (const SubdivMesh::Channel& channel : mesh.channels) {
    SubdivMesh::Channel result{channel.scope, channel.width, {}};
    const std::size_t w = channel.width;
    const auto& in = channel.values;
    auto& values = result.values;
    // Appends one tuple of w floats, the mean of the given input tuples; a single item is a plain
    // copy.
    auto add_mean = [&](std::initializer_list<std::size_t> items) {
      for (std::size_t k = 0; k < w; ++k) {
        float sum = 0;
        for (const std::size_t item : items) sum += in[item * w + k];
        values.push_back(sum / static_cast<float>(items.size()));
      }
    };
    switch (channel.scope) {
      case Scope::Face:
        // The children of a face are consecutive quads, one per corner, so its tuple is repeated
        // that many times.
        for (std::size_t f = 0; f < face_count; ++f)
          for (uint32_t i = 0; i < mesh.sizes[f]; ++i) values.insert(values.end(), in.begin() + f * w, in.begin() + (f + 1) * w);
        break;
      case Scope::Vertex: {
        values = in;
        // The edge tuples must begin at vertex_base * w to line up with the point numbering; the
        // face tuples follow them. Values are averaged linearly even when the points are smoothed.
        values.resize(std::size_t(vertex_base) * w);
        for (const Edge& edge : edges.list) add_mean({edge.a, edge.b});
        for (std::size_t f = 0, first = 0; f < face_count; first += mesh.sizes[f], ++f)
          for (std::size_t k = 0; k < w; ++k) {
            float sum = 0;
            for (uint32_t i = 0; i < mesh.sizes[f]; ++i) sum += in[mesh.corners[first + i] * w + k];
            values.push_back(sum / static_cast<float>(mesh.sizes[f]));
          }
        break;
      }
      case Scope::Corner:
        for (std::size_t f = 0, first = 0; f < face_count; first += mesh.sizes[f], ++f) {
          const uint32_t n = mesh.sizes[f];
          std::vector<float> centre(w, 0.0f);
          for (uint32_t i = 0; i < n; ++i)
            for (std::size_t k = 0; k < w; ++k) centre[k] += in[(first + i) * w + k] / static_cast<float>(n);
          // Four tuples per quad, in the same order as its entries in out.corners. They are drawn
          // from this face's corners alone, so a seam between two faces stays a seam.
          for (uint32_t i = 0; i < n; ++i) {
            const std::size_t here = first + i, next = first + (i + 1) % n, previous = first + (i + n - 1) % n;
            add_mean({here});
            add_mean({here, next});
            values.insert(values.end(), centre.begin(), centre.end());
            add_mean({previous, here});
          }
        }
        break;
    }
    out.channels.push_back(std::move(result));
  }
  return out;
}

// Face normals are added at their full length, which is what weights them by area; scaling to unit
// length has to wait until all faces are in.
std::vector<Vec3> VertexNormals(const SubdivMesh& mesh) {
  std::vector<Vec3> normals(mesh.points.size());
  for (std::size_t f = 0, first = 0; f < mesh.FaceCount(); first += mesh.sizes[f], ++f) {
    const uint32_t n = mesh.sizes[f];
    // Newell's sum: twice the face's area along its normal, for any polygon.
    Vec3 normal;
    // For the unit square (0,0), (1,0), (1,1), (0,1) the cross products add up to 0 + 1 + 1 + 0 =
    // 2 along z, twice its area.
    for (uint32_t i = 0; i < n; ++i) normal += raycast::Cross(mesh.points[mesh.corners[first + i]], mesh.points[mesh.corners[first + (i + 1) % n]]);
    for (uint32_t i = 0; i < n; ++i) normals[mesh.corners[first + i]] += normal;
  }
  for (Vec3& normal : normals) normal = raycast::Normalize(normal);
  return normals;
}

}  // namespace ox::render
