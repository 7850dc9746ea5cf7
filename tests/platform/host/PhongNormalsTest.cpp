// Phong normals of polygon objects: every corner takes the normalised sum of the normals of the
// faces at its point that lie within the Phong tag's angle limit of its own face (its face's
// normal where that sum vanishes); without a Phong tag, or with an angle of zero, the face's.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "c4d.h"

namespace phong_normals_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

struct MeshDeleter {
  void operator()(PolygonObject* mesh) const {
    BaseObject* doomed = mesh;
    BaseObject::Free(doomed);
  }
};
using Mesh = std::unique_ptr<PolygonObject, MeshDeleter>;

Mesh MakeMesh(const std::vector<Vector>& points, const std::vector<CPolygon>& polygons) {
  Mesh mesh(PolygonObject::Alloc(static_cast<Int32>(points.size()), static_cast<Int32>(polygons.size())));
  std::copy(points.begin(), points.end(), mesh->GetPointW());
  std::copy(polygons.begin(), polygons.end(), mesh->GetPolygonW());
  return mesh;
}

// A unit cube, its faces wound so that their normals point outwards.
Mesh Cube() {
  std::vector<Vector> points;
  for (int i = 0; i < 8; ++i) points.emplace_back(i & 1, (i >> 1) & 1, (i >> 2) & 1);
  return MakeMesh(points, {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}});
}

// Four triangles sharing the edge from point 0 to point 1, like the pages of a book opened at
// 0, 30, 60 and 90 degrees: the normal of the page at angle t is (0, -sin t, cos t).
Mesh Pages() {
  std::vector<Vector> points = {{0, 0, 0}, {1, 0, 0}};
  std::vector<CPolygon> polygons;
  for (int page = 0; page < 4; ++page) {
    const double t = DegToRad(30.0 * page);
    points.emplace_back(0.5, std::cos(t), std::sin(t));
    polygons.emplace_back(0, 1, 2 + page);
  }
  return MakeMesh(points, polygons);
}

// A bumpy grid of triangles folded along a crease, so that most points are smooth at the
// limits below and the points on the crease are not.
Mesh CreasedGrid() {
  constexpr int kSide = 13;
  std::vector<Vector> points;
  for (int z = 0; z < kSide; ++z)
    for (int x = 0; x < kSide; ++x)
      points.emplace_back(x, 0.1 * ((x * 7 + z * 3) % 5) + (x > 6 ? (x - 6) * 1.5 : 0.0), z);
  std::vector<CPolygon> polygons;
  for (int z = 0; z + 1 < kSide; ++z)
    for (int x = 0; x + 1 < kSide; ++x) {
      const Int32 a = z * kSide + x, b = a + 1, c = a + kSide + 1, d = a + kSide;
      if ((x + z) % 3 == 0) {
        polygons.emplace_back(a, b, c, d);
      } else {
        polygons.emplace_back(a, b, c);
        polygons.emplace_back(a, c, d);
      }
    }
  return MakeMesh(points, polygons);
}

// A triangle naming a point that does not exist, one of no area and one quad, all at point 0.
Mesh Broken() {
  return MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0.2}, {2, 0, 0}},
                  {{0, 1, 7}, {0, 4, 1}, {0, 1, 3, 2}, {0, -1, 2}});
}

Vector FaceNormalOf(const PolygonObject& mesh, const CPolygon& p) {
  auto at = [&](Int32 i) { return i >= 0 && i < mesh.GetPointCount() ? mesh.GetPointR()[i] : Vector(); };
  const Vector n = p.IsTriangle() ? Cross(at(p.b) - at(p.a), at(p.c) - at(p.a)) : Cross(at(p.b) - at(p.d), at(p.c) - at(p.a));
  return n.GetNormalized();
}

// The rule, corner by corner over every face of the mesh. limit < 0: no Phong tag.
std::vector<Vector> Expected(const PolygonObject& mesh, double limit) {
  const CPolygon* polygons = mesh.GetPolygonR();
  std::vector<Vector> out;
  for (Int32 i = 0; i < mesh.GetPolygonCount(); ++i) {
    const Vector own = FaceNormalOf(mesh, polygons[i]);
    const int n = polygons[i].IsTriangle() ? 3 : 4;
    for (int k = 0; k < 4; ++k) {
      const Int32 point = polygons[i][k < n ? k : 2];
      Vector sum;
      if (limit > 0 && point >= 0 && point < mesh.GetPointCount())
        for (Int32 j = 0; j < mesh.GetPolygonCount(); ++j)
          for (int m = 0; m < (polygons[j].IsTriangle() ? 3 : 4); ++m)
            if (polygons[j][m] == point && Dot(FaceNormalOf(mesh, polygons[j]), own) >= std::cos(limit) - 1e-12)
              sum += FaceNormalOf(mesh, polygons[j]);
      out.push_back(sum.IsZero() ? own : sum.GetNormalized());
    }
  }
  return out;
}

constexpr double kNoTag = -1.0;
constexpr double kNoLimit = 10.0;

void SetPhong(PolygonObject& mesh, double limit) {
  if (limit == kNoTag) return;
  BaseContainer* settings = mesh.MakeTag(Tphong)->GetDataInstance();
  settings->SetBool(PHONGTAG_PHONG_ANGLELIMIT, limit != kNoLimit);
  if (limit != kNoLimit) settings->SetFloat(PHONGTAG_PHONG_ANGLE, limit);
}

struct PhongCase {
  std::string name;
  std::function<Mesh()> mesh;
  double limit;  // radians; kNoTag, kNoLimit
};

TEST(PhongNormals, EveryCornerFollowsTheRule) {
  const std::vector<PhongCase> cases = {
      {"cube without tag", Cube, kNoTag},
      {"cube at 80 degrees", Cube, DegToRad(80.0)},
      {"cube at 100 degrees", Cube, DegToRad(100.0)},
      {"cube without limit", Cube, kNoLimit},
      {"cube at 0 degrees", Cube, 0.0},
      {"pages at 45 degrees", Pages, DegToRad(45.0)},
      {"pages at 20 degrees", Pages, DegToRad(20.0)},
      {"pages at 170 degrees", Pages, DegToRad(170.0)},
      {"creased grid at 40 degrees", CreasedGrid, DegToRad(40.0)},
      {"creased grid at 80 degrees", CreasedGrid, DegToRad(80.0)},
      {"creased grid without limit", CreasedGrid, kNoLimit},
      {"broken at 80 degrees", Broken, DegToRad(80.0)},
      {"broken at 120 degrees", Broken, DegToRad(120.0)},
      {"broken without limit", Broken, kNoLimit},
  };
  for (const PhongCase& c : cases) {
    SCOPED_TRACE(c.name);
    Mesh mesh = c.mesh();
    SetPhong(*mesh, c.limit);
    Vector32* normals = mesh->CreatePhongNormals();
    ASSERT_NE(normals, nullptr);
    const std::vector<Vector> expected = Expected(*mesh, c.limit == kNoLimit ? PI : c.limit);
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_NEAR(normals[i].x, expected[i].x, 1e-6) << "corner " << i;
      EXPECT_NEAR(normals[i].y, expected[i].y, 1e-6) << "corner " << i;
      EXPECT_NEAR(normals[i].z, expected[i].z, 1e-6) << "corner " << i;
    }
    DeleteMem(normals);
  }
}

TEST(PhongNormals, HardEdgesStayHardAndSmoothEdgesBlend) {
  // The cube at 80 degrees: every corner keeps its face's normal, -z for the first face.
  Mesh cube = Cube();
  SetPhong(*cube, DegToRad(80.0));
  Vector32* normals = cube->CreatePhongNormals();
  ASSERT_NE(normals, nullptr);
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(normals[k].z, -1.0f, 1e-6f);
  DeleteMem(normals);

  // Without a limit every corner points away from the cube's centre.
  Mesh round = Cube();
  SetPhong(*round, kNoLimit);
  normals = round->CreatePhongNormals();
  ASSERT_NE(normals, nullptr);
  for (Int32 i = 0; i < 6; ++i)
    for (int k = 0; k < 4; ++k) {
      const Vector away = (round->GetPointR()[round->GetPolygonR()[i][k]] - Vector(0.5)).GetNormalized();
      EXPECT_NEAR(Dot(Vector(normals[i * 4 + k]), away), 1.0, 1e-6) << i << " " << k;
    }
  DeleteMem(normals);

  // Pages 30 degrees apart at a 45 degree limit: the second page's corner on the shared edge
  // blends the first three pages, which centre on its own; the first blends the first two.
  Mesh pages = Pages();
  SetPhong(*pages, DegToRad(45.0));
  normals = pages->CreatePhongNormals();
  ASSERT_NE(normals, nullptr);
  const auto along = [](double degrees) {
    return Vector(0, -std::sin(DegToRad(degrees)), std::cos(DegToRad(degrees)));
  };
  EXPECT_NEAR(Dot(Vector(normals[4]), along(30.0)), 1.0, 1e-6);
  EXPECT_NEAR(Dot(Vector(normals[0]), along(15.0)), 1.0, 1e-6);
  EXPECT_NEAR(Dot(Vector(normals[2]), along(0.0)), 1.0, 1e-6);  // the tip has one page
  EXPECT_EQ(normals[3], normals[2]);                               // a triangle's d is its c
  DeleteMem(normals);
}

// A big mesh is worked on in pieces, on several threads: copies of one grid side by side (the
// same coordinates, points of their own), followed by a triangle naming a point that does not
// exist, give every copy the grid's own normals, bit for bit, with and without a limit.
TEST(PhongNormals, EveryCopyOfAGridInABigMeshGetsTheGridsNormals) {
  constexpr Int32 kCopies = 220;  // some 50,000 polygons
  const Mesh grid = CreasedGrid();
  const Int32 gridPoints = grid->GetPointCount(), gridPolygons = grid->GetPolygonCount();
  std::vector<Vector> points;
  std::vector<CPolygon> polygons;
  for (Int32 copy = 0; copy < kCopies; ++copy) {
    points.insert(points.end(), grid->GetPointR(), grid->GetPointR() + gridPoints);
    for (Int32 i = 0; i < gridPolygons; ++i) {
      CPolygon p = grid->GetPolygonR()[i];
      p.a += copy * gridPoints, p.b += copy * gridPoints, p.c += copy * gridPoints, p.d += copy * gridPoints;
      polygons.push_back(p);
    }
  }
  const Int32 stray = static_cast<Int32>(points.size());
  points.insert(points.end(), {{0, 0, 0}, {1, 0, 0}});
  polygons.emplace_back(stray, stray + 1, stray + 2);
  for (double limit : {kNoTag, DegToRad(40.0), kNoLimit}) {
    SCOPED_TRACE(limit);
    Mesh one = CreasedGrid();
    Mesh many = MakeMesh(points, polygons);
    SetPhong(*one, limit);
    SetPhong(*many, limit);
    Vector32* own = one->CreatePhongNormals();
    Vector32* normals = many->CreatePhongNormals();
    ASSERT_NE(own, nullptr);
    ASSERT_NE(normals, nullptr);
    const size_t corners = static_cast<size_t>(gridPolygons) * 4;
    Int32 differing = 0;
    for (Int32 copy = 0; copy < kCopies; ++copy)
      differing += std::memcmp(normals + copy * corners, own, corners * sizeof(Vector32)) != 0;
    EXPECT_EQ(differing, 0);
    DeleteMem(own);
    DeleteMem(normals);
  }
}

// The object keeps the normals it made: asked again it hands out a copy of them, or reads
// them in place; every change of what they are made from gives new ones, both ways: points and
// polygons written through the object's writable storage (which sets no dirty count), a new
// size, the Phong tag's angle and the tag's removal.
TEST(PhongNormals, KeptNormalsFollowEveryChangeOfTheMeshAndItsTag) {
  Mesh cube = Cube();
  SetPhong(*cube, kNoLimit);
  auto expectRule = [&](const char* what, double limit) {
    SCOPED_TRACE(what);
    const std::vector<Vector> expected = Expected(*cube, limit);
    const Vector32* kept = cube->GetPhongNormalsR();
    Vector32* normals = cube->CreatePhongNormals();
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(normals, nullptr);
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_NEAR(Dot(Vector(normals[i]), expected[i]), 1.0, 1e-6) << "corner " << i;
      EXPECT_EQ(kept[i], normals[i]) << "corner " << i;
    }
    DeleteMem(normals);
  };
  expectRule("made", PI);
  Vector32* first = cube->CreatePhongNormals();
  Vector32* second = cube->CreatePhongNormals();
  ASSERT_NE(first, second);  // each caller frees its own
  EXPECT_EQ(std::memcmp(first, second, 24 * sizeof(Vector32)), 0);
  DeleteMem(first);
  DeleteMem(second);
  EXPECT_EQ(cube->GetPhongNormalsR(), cube->GetPhongNormalsR());  // read where they are kept

  cube->GetPointW()[7] = Vector(2, 2, 2);
  expectRule("a point moved", PI);
  CPolygon* polygons = cube->GetPolygonW();
  std::swap(polygons[0].b, polygons[0].d);
  expectRule("a polygon turned over", PI);
  BaseTag* phong = cube->GetTag(Tphong);
  phong->GetDataInstance()->SetBool(PHONGTAG_PHONG_ANGLELIMIT, true);
  phong->GetDataInstance()->SetFloat(PHONGTAG_PHONG_ANGLE, DegToRad(30.0));
  expectRule("the angle limited", DegToRad(30.0));
  phong->Remove();
  BaseTag::Free(phong);
  expectRule("the tag removed", kNoTag);
  cube->ResizeObject(8, 5);
  expectRule("a polygon less", kNoTag);
}

// Render threads ask for the normals of one object at once, while they are being made and
// once they are kept: each gets a block of its own holding the same normals.
TEST(PhongNormals, ThreadsAskingAtOnceGetTheSameNormals) {
  Mesh grid = CreasedGrid();
  SetPhong(*grid, DegToRad(40.0));
  const size_t corners = static_cast<size_t>(grid->GetPolygonCount()) * 4;
  const std::vector<Vector> expected = Expected(*grid, DegToRad(40.0));
  std::atomic<int> differing{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 8; ++i) {
        Vector32* normals = grid->CreatePhongNormals();
        if (!normals) {
          ++differing;
          continue;
        }
        for (size_t k = 0; k < corners; ++k)
          if (std::abs(Dot(Vector(normals[k]), expected[k]) - 1.0) > 1e-6) {
            ++differing;
            break;
          }
        DeleteMem(normals);
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(differing.load(), 0);
}

// Render threads read the normals of one object in place at once, while they are being made
// (a new object each round) and once they are kept: all get the same normals, in one block.
TEST(PhongNormals, ThreadsReadingAtOnceShareOneBlock) {
  for (int round = 0; round < 4; ++round) {
    Mesh grid = CreasedGrid();
    SetPhong(*grid, DegToRad(40.0));
    const size_t corners = static_cast<size_t>(grid->GetPolygonCount()) * 4;
    const std::vector<Vector> expected = Expected(*grid, DegToRad(40.0));
    constexpr int kThreads = 4;
    std::vector<const Vector32*> seen(kThreads * 4, nullptr);
    std::atomic<int> differing{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] {
        for (int i = 0; i < 4; ++i) {
          const Vector32* normals = grid->GetPhongNormalsR();
          seen[static_cast<size_t>(t * 4 + i)] = normals;
          if (!normals) {
            ++differing;
            continue;
          }
          for (size_t k = 0; k < corners; ++k)
            if (std::abs(Dot(Vector(normals[k]), expected[k]) - 1.0) > 1e-6) {
              ++differing;
              break;
            }
        }
      });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(differing.load(), 0);
    for (const Vector32* normals : seen) EXPECT_EQ(normals, grid->GetPhongNormalsR());
  }
}

TEST(PhongNormals, NoPolygonsGiveNone) {
  Mesh empty = MakeMesh({{0, 0, 0}}, {});
  SetPhong(*empty, DegToRad(80.0));
  EXPECT_EQ(empty->CreatePhongNormals(), nullptr);
  EXPECT_EQ(empty->GetPhongNormalsR(), nullptr);
}

}  // namespace

}  // namespace phong_normals_test
