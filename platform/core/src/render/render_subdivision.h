#pragma once
// Subdivision of polygon meshes for renders: Catmull-Clark or linear, a given number of
// times, with the data the mesh carries per vertex, per face corner (texture coordinates,
// indexed user data) and per face; and displacement of the vertices along their normals.
#include <cstdint>
#include <vector>

#include "raycast/raycast_math.h"

namespace ox::render {

struct SubdivMesh {
  // Data that travels with the mesh: `width` floats per vertex, per face corner or per face.
  struct Channel {
    enum class Scope { Vertex, Corner, Face };
    Scope scope = Scope::Vertex;
    std::size_t width = 1;
    std::vector<float> values;
  };
  std::vector<raycast::Vec3> points;
  std::vector<uint32_t> sizes;    // corners of each face
  std::vector<uint32_t> corners;  // the vertex of each face corner, face after face
  std::vector<Channel> channels;

  std::size_t FaceCount() const { return sizes.size(); }
};

enum class SubdivScheme { CatmullClark, Linear };

// One step: every face of n corners becomes n quads (its corner, the middles of its two
// edges there and its centre). Catmull-Clark moves the points by its smoothing rules
// (boundary edges and their vertices as a cubic B-spline curve, corners of two edges
// stay); linear keeps every point on the cage. Vertex and corner data are interpolated
// linearly, face data goes to each child face.
SubdivMesh Subdivide(const SubdivMesh& mesh, SubdivScheme scheme);

// Each point's normal: the area-weighted sum of its faces' normals, unit length (zero for
// a point on no face with area).
std::vector<raycast::Vec3> VertexNormals(const SubdivMesh& mesh);

}  // namespace ox::render
