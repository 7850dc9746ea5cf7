// Shapes: the geometry base (ids, colour, matrix keys, visibility, cache index), polygon meshes
// (topology, winding, normals, UV sets, shader indices) and the floor.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "support/RendererVideoPost.h"
#include "support/TranslatorFixture.h"
#include "c4d_hosttypes.h"
#include "plugin/translators/geometry/FloorTranslator.h"
#include "plugin/translators/geometry/GeoPointsTranslator.h"
#include "plugin/translators/geometry/GeometryTranslator.h"
#include "plugin/translators/framework/TranslatorHostIds.h"
#include "plugin/translators/geometry/UvSetBuilder.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/translators/factory/BuiltinTranslatorFactory.h"
#include "support/NodeArrays.h"

namespace geometry_translator_test {  // this file's helpers and tests, apart from its neighbours'

using namespace translator_fixture;
using namespace node_arrays;

namespace {

std::vector<std::pair<float, float>> Vec2s(OtNode* node, const char* param) {
  std::vector<std::pair<float, float>> values;
  const OtArray* array = OxNodeGetArray(node, param);
  for (uint32_t i = 0; array && i < OxArrayGetNumElements(array); ++i) {
    const OtVector2 v = OxArrayGetVec2(array, i);
    values.emplace_back(v.x, v.y);
  }
  return values;
}

class GeometryTest : public TranslatorTest {
protected:
  // A polygon object of the given points and polygons at the end of the document.
  PolygonObject* Mesh(const char* name, const std::vector<Vector>& points, const std::vector<CPolygon>& polygons) {
    PolygonObject* mesh = PolygonObject::Alloc(static_cast<Int32>(points.size()), static_cast<Int32>(polygons.size()));
    mesh->SetName(String(name));
    for (size_t i = 0; i < points.size(); ++i) mesh->GetPointW()[i] = points[i];
    for (size_t i = 0; i < polygons.size(); ++i) mesh->GetPolygonW()[i] = polygons[i];
    doc->InsertObject(mesh, nullptr, nullptr);
    return mesh;
  }
  // Two quads sharing the edge 1–4 (points 0..5 on a 3 × 2 grid).
  PolygonObject* TwoQuads() {
    return Mesh("TwoQuads", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 0, 1}, {1, 0, 1}, {2, 0, 1}},
                {CPolygon(0, 1, 4, 3), CPolygon(1, 2, 5, 4)});
  }
  // The translator's node after one job's export at step 0.
  OtNode* Translate(AbstractTranslator& translator) {
    translator.EnsureNode();
    OtNode* node = translator.GetNode();
    if (node) {
      translator.PrepareMotionKeys(1);
      translator.Export(0);
    }
    return node;
  }
};

TEST(GeometryNodeId, IsTheAbsoluteNameHash) {
  EXPECT_EQ(AbstractGeometryTranslator::NodeNameId(nullptr), 0u);
  EXPECT_EQ(AbstractGeometryTranslator::NodeNameId(""), 5381u);
  // h = 5381 × 33 + 'a' = 177670.
  EXPECT_EQ(AbstractGeometryTranslator::NodeNameId("a"), 177670u);
  EXPECT_EQ(AbstractGeometryTranslator::NodeNameId("/Cube"), AbstractGeometryTranslator::NodeNameId("/Cube"));
}

TEST(UvSetBuilderTest, SortsDeduplicatesAndOrdersSpecialValues) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Face vertices: duplicates, a signed zero, NaNs of both signs and infinities.
  const std::vector<std::pair<float, float>> input = {
      {0.5f, 0.5f}, {0.0f, 1.0f}, {-0.0f, 1.0f}, {nan, 0.0f}, {-nan, 0.0f}, {inf, 0.0f}, {-1.0f, 2.0f}, {0.5f, 0.5f},
      {0.5f, 0.25f}};
  UvSetBuilder builder(static_cast<uint32_t>(input.size()));
  for (size_t i = 0; i < input.size(); ++i) builder.Set(static_cast<uint32_t>(i), input[i].first, input[i].second);
  builder.Build();
  const auto& unique = builder.Unique();
  ASSERT_EQ(unique.size(), 6u);
  EXPECT_EQ(unique[0], (OtVector2{-1.0f, 2.0f}));
  EXPECT_EQ(unique[1], (OtVector2{0.0f, 1.0f}));
  EXPECT_EQ(unique[2], (OtVector2{0.5f, 0.25f}));
  EXPECT_EQ(unique[3], (OtVector2{0.5f, 0.5f}));
  EXPECT_EQ(unique[4], (OtVector2{inf, 0.0f}));
  EXPECT_TRUE(std::isnan(unique[5].x));
  EXPECT_EQ(builder.Indices(), (std::vector<uint32_t>{3, 1, 1, 5, 5, 4, 0, 3, 2}));
}

// Enough pairs for every pass of the sort, whose bits differ in every digit of the key (any
// finite float of either sign), many of them repeated: the distinct pairs come out in the
// order of their keys and every face vertex names its own pair.
TEST(UvSetBuilderTest, ManyPairsOfAnyBitsComeOutSortedAndEachFaceVertexFindsItsPair) {
  uint32_t state = 12345;
  auto next = [&] {
    state = state * 1664525u + 1013904223u;
    return state;
  };
  auto anyFloat = [&] {
    const float value = std::bit_cast<float>(next());
    return std::isfinite(value) ? value : 0.25f;
  };
  std::vector<std::pair<float, float>> input(20000);
  for (size_t i = 0; i < input.size(); ++i)
    input[i] = i % 3 == 2 ? input[next() % i] : std::pair{anyFloat(), i % 5 == 0 ? 0.5f : anyFloat()};
  UvSetBuilder builder(static_cast<uint32_t>(input.size()));
  for (size_t i = 0; i < input.size(); ++i) builder.Set(static_cast<uint32_t>(i), input[i].first, input[i].second);
  builder.Build();
  auto key = [](float u, float v) { return std::pair{UvSetBuilder::OrderKey(u), UvSetBuilder::OrderKey(v)}; };
  std::vector<std::pair<uint32_t, uint32_t>> expected;
  for (const auto& [u, v] : input) expected.push_back(key(u, v));
  std::sort(expected.begin(), expected.end());
  expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
  const std::vector<OtVector2> unique = builder.Unique();
  ASSERT_EQ(unique.size(), expected.size());
  for (size_t i = 0; i < unique.size(); ++i) ASSERT_EQ(key(unique[i].x, unique[i].y), expected[i]) << i;
  const std::vector<uint32_t> indices = builder.Indices();
  ASSERT_EQ(indices.size(), input.size());
  for (size_t i = 0; i < input.size(); ++i) {
    ASSERT_LT(indices[i], unique.size());
    ASSERT_EQ(key(unique[indices[i]].x, unique[indices[i]].y), key(input[i].first, input[i].second)) << i;
  }
}

// Sets whose u and v each take few distinct values (as on a grid) are sorted by the values'
// ranks, or ranked in a table of the grid's cells where the pairs fill much of it: the result
// is the same as by the whole keys, on sparse and dense grids, at an axis's limit of distinct
// values, with one value past it arriving last, with a single pair, and with special values.
TEST(UvSetBuilderTest, PairsOfFewDistinctValuesPerAxisComeOutAsByTheirWholeKeys) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  auto key = [](float u, float v) { return std::pair{UvSetBuilder::OrderKey(u), UvSetBuilder::OrderKey(v)}; };
  uint32_t state = 4242;
  auto next = [&] {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  const struct {
    const char* name;
    uint32_t pairs, uValues, vValues;
    bool oneMoreLast;
  } cases[] = {{"sparse grid", 60000, 709, 709, false}, {"dense grid", 60000, 245, 245, false},
               {"at the limit", 40000, 4096, 3, false},
               {"past it last", 40000, 4096, 3, true}, {"one pair", 20000, 1, 1, false},
               {"v at the limit", 40000, 2, 4096, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each axis's values: every one appears (in a shuffled order), special ones among them.
    auto value = [&](uint32_t index, uint32_t of) {
      if (of > 8 && index == 1) return -0.0f;
      if (of > 8 && index == 2) return nan;
      if (of > 8 && index == 3) return -inf;
      return static_cast<float>(index) / static_cast<float>(of) - 0.25f;
    };
    std::vector<std::pair<float, float>> input(c.pairs);
    for (uint32_t i = 0; i < c.pairs; ++i) {
      const uint32_t u = i < c.uValues ? i : next() % c.uValues, v = i < c.vValues ? i : next() % c.vValues;
      input[i] = {value(u, c.uValues), value(v, c.vValues)};
    }
    std::swap(input[0], input[c.pairs / 2]);
    if (c.oneMoreLast) input.back().first = 7.5f;
    UvSetBuilder builder(static_cast<uint32_t>(input.size()));
    for (size_t i = 0; i < input.size(); ++i) builder.Set(static_cast<uint32_t>(i), input[i].first, input[i].second);
    builder.Build();
    std::vector<std::pair<uint32_t, uint32_t>> expected;
    for (const auto& [u, v] : input) expected.push_back(key(u, v));
    std::sort(expected.begin(), expected.end());
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    const std::vector<OtVector2> unique = builder.Unique();
    ASSERT_EQ(unique.size(), expected.size());
    for (size_t i = 0; i < unique.size(); ++i) ASSERT_EQ(key(unique[i].x, unique[i].y), expected[i]) << i;
    const std::vector<uint32_t> indices = builder.Indices();
    ASSERT_EQ(indices.size(), input.size());
    for (size_t i = 0; i < input.size(); ++i) {
      ASSERT_LT(indices[i], unique.size());
      ASSERT_EQ(key(unique[indices[i]].x, unique[indices[i]].y), key(input[i].first, input[i].second)) << i;
    }
  }
}

// Builders one after another on a thread work in the buffers the last one left, of other
// sizes and holding its pairs (built, or dropped before it), one also while another is
// alive: each finds its own pairs, whatever the last one's points held.
TEST(UvSetBuilderTest, BuildsOneAfterAnotherFindTheirOwnPairsAtTheirPoints) {
  uint32_t state = 777;
  auto next = [&] {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  auto key = [](float u, float v) { return std::pair{UvSetBuilder::OrderKey(u), UvSetBuilder::OrderKey(v)}; };
  struct Corner {
    uint32_t point;
    float u, v;
  };
  // Face vertices at `points` points, most taking their point's pair (offset by `shift`),
  // some a pair of their own.
  auto make = [&](size_t faceVertices, uint32_t points, float shift) {
    std::vector<Corner> corners(faceVertices);
    for (Corner& corner : corners) {
      corner.point = next() % points;
      const bool own = next() % 4 == 0;
      corner.u = shift + static_cast<float>(own ? next() % 1000 : corner.point) / 1000.0f;
      corner.v = own ? static_cast<float>(next() % 1000) : 0.5f;
    }
    return corners;
  };
  auto check = [&](UvSetBuilder& builder, const std::vector<Corner>& corners) {
    builder.Build();
    std::vector<std::pair<uint32_t, uint32_t>> expected;
    for (const Corner& corner : corners) expected.push_back(key(corner.u, corner.v));
    std::sort(expected.begin(), expected.end());
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    const std::vector<OtVector2> unique = builder.Unique();
    ASSERT_EQ(unique.size(), expected.size());
    for (size_t i = 0; i < unique.size(); ++i) ASSERT_EQ(key(unique[i].x, unique[i].y), expected[i]) << i;
    const std::vector<uint32_t> indices = builder.Indices();
    ASSERT_EQ(indices.size(), corners.size());
    for (size_t i = 0; i < corners.size(); ++i) {
      ASSERT_LT(indices[i], unique.size());
      ASSERT_EQ(key(unique[indices[i]].x, unique[indices[i]].y), key(corners[i].u, corners[i].v)) << i;
    }
  };
  const struct {
    size_t faceVertices;
    uint32_t points;
  } builds[] = {{30000, 8000}, {5000, 3000}, {40000, 12000}, {200, 9000}, {60000, 500}};
  // Two builds in turn give their points the same pairs: the second finds the first's at
  // its points, with the first's ids.
  for (size_t b = 0; b < std::size(builds); ++b) {
    const auto& build = builds[b];
    const float shift = 1.0f + static_cast<float>(b / 2);
    const std::vector<Corner> corners = make(build.faceVertices, build.points, shift);
    {
      // One given the same pairs backwards and dropped unbuilt: its points hold them, with
      // other ids.
      UvSetBuilder dropped(static_cast<uint32_t>(corners.size()), build.points);
      for (size_t i = corners.size(); i-- > 0;)
        dropped.Set(static_cast<uint32_t>(corners.size() - 1 - i), corners[i].point, corners[i].u, corners[i].v);
    }
    UvSetBuilder builder(static_cast<uint32_t>(corners.size()), build.points);
    for (size_t i = 0; i < corners.size(); ++i)
      builder.Set(static_cast<uint32_t>(i), corners[i].point, corners[i].u, corners[i].v);
    // One built and gone while this one is alive, into a caller's index array, set in order.
    const std::vector<Corner> inner = make(build.faceVertices / 2 + 1, build.points / 3 + 1, -shift);
    {
      std::vector<uint32_t> innerIndices(inner.size());
      UvSetBuilder innerBuilder(static_cast<uint32_t>(inner.size()), build.points / 3 + 1, innerIndices.data());
      innerBuilder.SetInOrder([&](const auto& put) {
        for (const Corner& corner : inner) put(corner.point, corner.u, corner.v);
      });
      check(innerBuilder, inner);
    }
    check(builder, corners);
  }
}

TEST_F(GeometryTest, QuadsAndTrianglesAreWoundBackwards) {
  PolygonObject* mesh = Mesh("Mixed", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
                             {CPolygon(0, 1, 2, 3), CPolygon(0, 1, 2)});
  GeometryTranslator translator(mesh, &context);
  OtNode* node = Translate(translator);
  ASSERT_NE(node, nullptr);
  EXPECT_TRUE(OxNodeIs(node, "polymesh"));
  EXPECT_EQ(UInts(node, "nsides"), (std::vector<unsigned>{4, 3}));
  EXPECT_EQ(UInts(node, "vidxs"), (std::vector<unsigned>{0, 3, 2, 1, 2, 1, 0}));
  EXPECT_EQ(UInts(node, "nidxs"), (std::vector<unsigned>{0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(OxArrayGetNumElements(OxNodeGetArray(node, "nlist")), 7u);
  // Points with z negated; the flat quad faces -z in the host, +z in the renderer.
  const OtArray* vlist = OxNodeGetArray(node, "vlist");
  EXPECT_EQ(OxArrayGetVec(vlist, 2), (OtVector{1, 1, 0}));
  EXPECT_NEAR(std::fabs(OxArrayGetVec(OxNodeGetArray(node, "nlist"), 0).z), 1.0f, 1e-6f);
  EXPECT_TRUE(OxNodeGetBool(node, "smoothing"));
  EXPECT_TRUE(UInts(node, "uvidxs").empty());  // no UVW tag
  EXPECT_TRUE(UInts(node, "shidxs").empty());  // no selection entries
}

TEST_F(GeometryTest, SharedUvCornersShareEntriesAndVIsFlipped) {
  PolygonObject* mesh = TwoQuads();
  UVWTag* uvw = UVWTag::Alloc(2);
  // Corner UVs from the grid position: u = x / 2, v = z.
  uvw->SetSlow(0, {{0, 0, 0}, {0.5, 0, 0}, {0.5, 1, 0}, {0, 1, 0}});
  uvw->SetSlow(1, {{0.5, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0.5, 1, 0}});
  mesh->InsertTag(uvw);
  GeometryTranslator translator(mesh, &context);
  OtNode* node = Translate(translator);
  ASSERT_NE(node, nullptr);
  const auto uvlist = Vec2s(node, "uvlist");
  ASSERT_EQ(uvlist.size(), 6u);
  EXPECT_EQ(uvlist.front(), (std::pair<float, float>{0.0f, 0.0f}));
  EXPECT_EQ(uvlist.back(), (std::pair<float, float>{1.0f, 1.0f}));
  const auto uvidxs = UInts(node, "uvidxs");
  ASSERT_EQ(uvidxs.size(), 8u);
  // First quad a, d, c, b: host (0,0) → (0,1); (0,1) → (0,0); (0.5,1) → (0.5,0); (0.5,0) → (0.5,1).
  EXPECT_EQ(uvlist[uvidxs[0]], (std::pair<float, float>{0.0f, 1.0f}));
  EXPECT_EQ(uvlist[uvidxs[1]], (std::pair<float, float>{0.0f, 0.0f}));
  // The shared corners (points 1 and 4) point at the same entries from both quads.
  EXPECT_EQ(uvidxs[3], uvidxs[4]);  // point 1: first quad's b, second quad's a
  EXPECT_EQ(uvidxs[2], uvidxs[5]);  // point 4: first quad's c, second quad's d
}

TEST_F(GeometryTest, PointsWithSeveralPairsAndPairsAtSeveralPointsKeepTheirOwnEntries) {
  // Three triangles around point 0, which has pair A in the first and last and B in the
  // middle one (a seam crossing it twice); points 1 and 4 have the same pair P.
  PolygonObject* mesh = Mesh("Fan", {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {-1, 0, 1}},
                             {CPolygon(0, 1, 2), CPolygon(0, 2, 3), CPolygon(0, 3, 4)});
  const Vector a(0, 0, 0), b(0.9, 0.9, 0), p(0.25, 0.5, 0), q(0.5, 0.5, 0), r(0.75, 0.5, 0);
  UVWTag* uvw = UVWTag::Alloc(3);
  uvw->SetSlow(0, {a, p, q, q});
  uvw->SetSlow(1, {b, q, r, r});
  uvw->SetSlow(2, {a, r, p, p});
  mesh->InsertTag(uvw);
  GeometryTranslator translator(mesh, &context);
  OtNode* node = Translate(translator);
  ASSERT_NE(node, nullptr);
  // v flipped and sorted by u: A (0, 1), P (0.25, 0.5), Q (0.5, 0.5), R (0.75, 0.5), B (0.9, 0.1).
  const auto uvlist = Vec2s(node, "uvlist");
  ASSERT_EQ(uvlist.size(), 5u);
  EXPECT_EQ(uvlist[0], (std::pair<float, float>{0.0f, 1.0f}));
  EXPECT_EQ(uvlist[4], (std::pair<float, float>{0.9f, static_cast<float>(1.0 - 0.9)}));
  // Triangles wound c, b, a.
  EXPECT_EQ(UInts(node, "uvidxs"), (std::vector<unsigned>{2, 1, 0, 3, 2, 4, 1, 3, 0}));
}

TEST_F(GeometryTest, ExtraUvSetsWithEqualSafeNamesAreSkippedWithAWarning) {
  PolygonObject* mesh = TwoQuads();
  for (const char* name : {"main", "set b", "set_b"}) {
    UVWTag* uvw = UVWTag::Alloc(2);
    uvw->SetName(String(name));
    mesh->InsertTag(uvw, mesh->GetLastTag());
  }
  GeometryTranslator translator(mesh, &context);
  OtNode* node = Translate(translator);
  ASSERT_NE(node, nullptr);
  EXPECT_NE(OxNodeLookUpUserParameter(node, "set_b"), nullptr);
  EXPECT_EQ(UInts(node, "set_bidxs").size(), 8u);
  EXPECT_EQ(RendererMessageCount("UV set set_b of object TwoQuads is skipped"), 1);
}

TEST_F(GeometryTest, SelectionEntriesGiveShaderIndices) {
  // Polygons 0..3; selections "A" {0, 1, 2} and "B" {1, 3}; entry 1 "A" has a shader,
  // entry 2 "B" none: polygon 1 keeps A's shader, polygon 3 takes B.
  PolygonObject* mesh = Mesh("Sel", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}},
                             {CPolygon(0, 1, 2), CPolygon(0, 1, 2), CPolygon(0, 1, 2), CPolygon(0, 1, 2),
                              CPolygon(0, 1, 2)});
  auto addSelection = [&](const char* name, std::vector<Int32> polygons) {
    auto* tag = static_cast<SelectionTag*>(mesh->MakeTag(Tpolygonselection, mesh->GetLastTag()));
    tag->SetName(String(name));
    for (Int32 p : polygons) tag->GetBaseSelect()->Select(p);
  };
  addSelection("A", {0, 1, 2});
  addSelection("B", {1, 3});
  GeometryTranslator translator(mesh, &context);
  TestTranslator shader(nullptr, &context);
  translator.GetMaterialAssignment().selections = {{"A", &shader, nullptr, true}, {"B", nullptr, nullptr, true}};
  OtNode* node = Translate(translator);
  ASSERT_NE(node, nullptr);
  std::vector<unsigned> shidxs;
  const OtArray* array = OxNodeGetArray(node, "shidxs");
  for (uint32_t i = 0; array && i < OxArrayGetNumElements(array); ++i) shidxs.push_back(OxArrayGetByte(array, i));
  EXPECT_EQ(shidxs, (std::vector<unsigned>{1, 1, 1, 2, 0}));
}

TEST_F(GeometryTest, ShaderIndicesPastAByteFallBackToTheMainShaderWithOneWarning) {
  PolygonObject* mesh = Mesh("Many", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {CPolygon(0, 1, 2), CPolygon(0, 1, 2)});
  TestTranslator shader(nullptr, &context);
  std::vector<SelectionShading> entries;
  for (int i = 1; i <= 300; ++i) entries.push_back({"S" + std::to_string(i), &shader, nullptr, true});
  for (const char* name : {"S256", "S300"}) {
    auto* tag = static_cast<SelectionTag*>(mesh->MakeTag(Tpolygonselection, mesh->GetLastTag()));
    tag->SetName(String(name));
    tag->GetBaseSelect()->Select(std::string(name) == "S256" ? 0 : 1);
  }
  GeometryTranslator translator(mesh, &context);
  translator.GetMaterialAssignment().selections = entries;
  OtNode* node = Translate(translator);
  ASSERT_NE(node, nullptr);
  const OtArray* shidxs = OxNodeGetArray(node, "shidxs");
  ASSERT_NE(shidxs, nullptr);
  // 256 and 300 would wrap to 0 and 44 (another selection's shader).
  EXPECT_EQ(OxArrayGetByte(shidxs, 0), 0);
  EXPECT_EQ(OxArrayGetByte(shidxs, 1), 0);
  EXPECT_EQ(RendererMessageCount("more than 255 shaded selections"), 1);
}

TEST_F(GeometryTest, AMeshGrowingAfterPreparationWritesOnlyThePreparedArrays) {
  PolygonObject* mesh = TwoQuads();
  GeometryTranslator translator(mesh, &context);
  translator.EnsureNode();
  OtNode* node = translator.GetNode();
  ASSERT_NE(node, nullptr);
  translator.PrepareMotionKeys(1);
  // Three more quads and points appear before the export.
  mesh->ResizeObject(10, 5);
  for (Int32 i = 2; i < 5; ++i) mesh->GetPolygonW()[i] = CPolygon(6, 7, 8, 9);
  translator.Export(0);
  EXPECT_EQ(OxArrayGetNumElements(OxNodeGetArray(node, "nlist")), 8u);
  EXPECT_EQ(OxArrayGetNumElements(OxNodeGetArray(node, "vlist")), 6u);
  // Indices past the prepared points are clamped to the last one.
  for (unsigned index : UInts(node, "vidxs")) EXPECT_LT(index, 6u);
  for (unsigned index : UInts(node, "nidxs")) EXPECT_LT(index, 8u);
  EXPECT_EQ(RendererMessageCount("has changing topology"), 1);
}

// "vlist" and "nlist" keep the sizes of the preparation: whatever the export cannot fill (a
// mesh that shrank or lost its polygons since the preparation) reads zero, and a render stopped
// between the preparation and the export reads empty arrays, never undefined values.
TEST_F(GeometryTest, WhatAnExportCannotFillOfThePreparedKeysIsZero) {
  struct Case {
    const char* what;
    Int32 points, polygons;  // after the preparation
    size_t pointsKept, normalsKept;
  };
  for (const Case& c : {Case{"one quad and five points left", 5, 1, 5, 4}, Case{"no polygons left", 6, 0, 0, 0}}) {
    PolygonObject* mesh = TwoQuads();
    GeometryTranslator translator(mesh, &context);
    translator.EnsureNode();
    OtNode* node = translator.GetNode();
    ASSERT_NE(node, nullptr);
    translator.PrepareMotionKeys(1);
    EXPECT_TRUE(Vectors(node, "vlist").empty() && Vectors(node, "nlist").empty()) << c.what;
    mesh->ResizeObject(c.points, c.polygons);
    translator.Export(0);
    const std::vector<OtVector> points = Vectors(node, "vlist"), normals = Vectors(node, "nlist");
    ASSERT_EQ(points.size(), 6u) << c.what;
    ASSERT_EQ(normals.size(), 8u) << c.what;
    for (size_t i = 0; i < points.size(); ++i) {
      const OtVector expected = i < c.pointsKept ? OtVector{float(i % 3), 0.0f, -float(i / 3)} : OtVector{0, 0, 0};
      EXPECT_EQ(points[i], expected) << c.what << ", point " << i;
    }
    for (size_t i = 0; i < normals.size(); ++i) {
      const OtVector& n = normals[i];
      EXPECT_FLOAT_EQ(n.x * n.x + n.y * n.y + n.z * n.z, i < c.normalsKept ? 1.0f : 0.0f) << c.what << ", normal " << i;
    }
    translator.StoreDirtySnapshot();
  }
}

// A mesh big enough that its per-corner arrays are written in several pieces: they are
// still the host's Phong normals and the tag's colours in the renderer's winding (quad a, d,
// c, b; triangle c, b, a), z negated, each face vertex indexing its own.
TEST_F(GeometryTest, ABigMeshGetsTheHostsNormalsInItsWinding) {
  constexpr int kSide = 111;  // 111 × 111 cells, every third a quad, the rest two triangles
  std::vector<Vector> points;
  for (int z = 0; z <= kSide; ++z)
    for (int x = 0; x <= kSide; ++x) points.emplace_back(x, 0.3 * ((x * 7 + z * 3) % 5), z);
  std::vector<CPolygon> polygons;
  for (int z = 0; z < kSide; ++z)
    for (int x = 0; x < kSide; ++x) {
      const Int32 a = z * (kSide + 1) + x, b = a + 1, c = a + kSide + 2, d = a + kSide + 1;
      if ((x + z) % 3 == 0) {
        polygons.emplace_back(a, b, c, d);
      } else {
        polygons.emplace_back(a, b, c);
        polygons.emplace_back(a, c, d);
      }
    }
  PolygonObject* mesh = Mesh("Big", points, polygons);
  mesh->MakeTag(Tphong);
  // Colours per polygon corner too, each naming its polygon and corner.
  auto* colors = static_cast<VertexColorTag*>(mesh->MakeTag(Tvertexcolor, mesh->GetLastTag()));
  colors->SetName(String("Paint"));
  colors->SetPerPointMode(false, static_cast<Int32>(polygons.size()));
  for (size_t i = 0; i < polygons.size(); ++i)
    for (Int32 corner = 0; corner < 4; ++corner)
      colors->SetPolygonColor(static_cast<Int32>(i), corner, ColorA32(static_cast<Float32>(i), static_cast<Float32>(corner), 0, 1));
  GeometryTranslator translator(mesh, &context);
  OtNode* node = Translate(translator);
  ASSERT_NE(node, nullptr);

  Vector32* host = mesh->CreatePhongNormals();
  ASSERT_NE(host, nullptr);
  std::vector<OtVector> expected;
  std::vector<std::pair<float, float>> expectedColours;  // (polygon, corner)
  for (size_t i = 0; i < polygons.size(); ++i) {
    const bool triangle = polygons[i].c == polygons[i].d;
    for (int slot : triangle ? std::vector<int>{2, 1, 0} : std::vector<int>{0, 3, 2, 1}) {
      const Vector32& n = host[i * 4 + static_cast<size_t>(slot)];
      expected.push_back(OtVector{n.x, n.y, -n.z});
      expectedColours.emplace_back(static_cast<float>(i), static_cast<float>(slot));
    }
  }
  DeleteMem(host);
  ASSERT_GE(expected.size(), 65536u);  // past the size whose normals get a thread
  EXPECT_EQ(Vectors(node, "nlist"), expected);
  const std::vector<unsigned> indices = UInts(node, "nidxs");
  ASSERT_EQ(indices.size(), expected.size());
  for (size_t i = 0; i < indices.size(); ++i) ASSERT_EQ(indices[i], i);
  const OtArray* colours = OxNodeGetArray(node, "vmap_paint");
  ASSERT_NE(colours, nullptr);
  std::vector<std::pair<float, float>> written;
  for (uint32_t i = 0; i < OxArrayGetNumElements(colours); ++i)
    written.emplace_back(OxArrayGetRGBA(colours, i).r, OxArrayGetRGBA(colours, i).g);
  EXPECT_EQ(written, expectedColours);
  const std::vector<unsigned> colourIndices = UInts(node, "vmap_paintidxs");
  ASSERT_EQ(colourIndices.size(), expected.size());
  for (size_t i = 0; i < colourIndices.size(); ++i) ASSERT_EQ(colourIndices[i], i);
}

TEST_F(GeometryTest, EmptyOrUnresolvableObjectsMakeNoMesh) {
  PolygonObject* empty = Mesh("Empty", {}, {});
  GeometryTranslator emptyTranslator(empty, &context);
  EXPECT_FALSE(emptyTranslator.IsEnabled());

  BaseObject* generator = Add(kTestGenerator, "NoCache");
  GeometryTranslator generated(generator, &context);
  EXPECT_EQ(generated.CreateNode(), nullptr);
  EXPECT_EQ(RendererMessageCount("Failed to setup polygon object of node NoCache"), 1);
}

TEST_F(GeometryTest, SinglePolygonCacheIsUsedWithoutConversion) {
  BaseObject* generator = Add(kTestGenerator, "Gen");
  PolygonObject* cache = PolygonObject::Alloc(3, 1);
  cache->GetPolygonW()[0] = CPolygon(0, 1, 2);
  generator->SetCache(cache);
  GeometryTranslator translator(generator, &context);
  EXPECT_EQ(translator.ResolvePolygonObject(), cache);
}

TEST_F(GeometryTest, ShapeBaseWritesIdColourFlagsAndVisibility) {
  PolygonObject* mesh = TwoQuads();
  mesh->GetDataInstance()->SetInt32(ID_BASEOBJECT_USECOLOR, ID_BASEOBJECT_USECOLOR_ALWAYS);
  mesh->GetDataInstance()->SetVector(ID_BASEOBJECT_COLOR, Vector(1, 0, 0));
  BaseTag* compositing = mesh->MakeTag(Tcompositing);
  ASSERT_NE(compositing, nullptr);
  compositing->GetDataInstance()->SetBool(1001, false);
  compositing->GetDataInstance()->SetBool(1126, true);
  GeometryTranslator translator(mesh, &context);
  OtNode* node = Translate(translator);
  ASSERT_NE(node, nullptr);
  const char* name = OxNodeGetStr(node, "name").data();
  EXPECT_EQ(OxNodeGetUInt(node, "id"), AbstractGeometryTranslator::NodeNameId(name));
  EXPECT_NE(OxNodeLookUpUserParameter(node, "display_color"), nullptr);
  EXPECT_EQ(translator.GetDisplayColor(), (std::array<Float, 3>{1, 0, 0}));
  EXPECT_FALSE(OxNodeGetBool(node, "receive_shadows"));
  EXPECT_TRUE(OxNodeGetBool(node, "self_shadows"));
  EXPECT_EQ(OxNodeLookUpUserParameter(node, "index"), nullptr);  // outside any cache
  // One matrix key without transformation motion, even when the job asks for three.
  translator.PrepareMotionKeys(3);
  EXPECT_EQ(OxArrayGetNumKeys(OxNodeGetArray(node, "matrix")), 1);

  PolygonObject* hidden = Mesh("Hidden", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {CPolygon(0, 1, 2)});
  hidden->SetRenderMode(MODE_OFF);
  GeometryTranslator hiddenTranslator(hidden, &context);
  hiddenTranslator.CreateNode();
  ASSERT_NE(hiddenTranslator.GetNode(), nullptr);
  hiddenTranslator.PrepareMotionKeys(1);
  hiddenTranslator.Export(0);
  EXPECT_EQ(OxNodeGetByte(hiddenTranslator.GetNode(), "visibility"), 0);
  EXPECT_EQ(OxNodeLookUpUserParameter(hiddenTranslator.GetNode(), "display_color"), nullptr);
}

TEST_F(GeometryTest, MotionBlurWritesTheShutterAndUserDataComesFromTagsAndParents) {
  ASSERT_NO_FATAL_FAILURE(RegisterRendererVideoPostForProcess());
  BaseVideoPost* videoPost = BaseVideoPost::Alloc(kRendererVideoPostId);
  ASSERT_NE(videoPost, nullptr);
  doc->GetActiveRenderData()->InsertVideoPostLast(videoPost);
  context.SetVideoPost(videoPost);
  context.SetShutter(-0.25, 0.5);
  BaseObject* parent = Add(Onull, "Parent");
  PolygonObject* mesh = TwoQuads();
  mesh->Remove();
  mesh->InsertUnder(parent);
  auto addUserData = [](BaseList2D* element, const char* name, Float value) {
    BaseContainer settings = GetCustomDataTypeDefault(DTYPE_REAL);
    settings.SetString(DESC_NAME, String(name));
    const DescID id = element->GetDynamicDescription()->Alloc(settings);
    ASSERT_TRUE(element->SetParameter(id, GeData(value)));
  };
  addUserData(parent, "from_parent", 2.0);
  addUserData(mesh, "own", 1.0);
  BaseTag* userDataTag = mesh->MakeTag(Tuserdata);
  ASSERT_NE(userDataTag, nullptr);
  addUserData(userDataTag, "from_tag", 3.0);

  GeometryTranslator still(mesh, &context);
  OtNode* node = Translate(still);
  ASSERT_NE(node, nullptr);
  EXPECT_FLOAT_EQ(OxNodeGetFlt(node, "motion_start"), 0.0f);  // motion blur off
  for (auto [name, value] : {std::pair{"own", 1.0f}, {"from_parent", 2.0f}, {"from_tag", 3.0f}}) {
    EXPECT_NE(OxNodeLookUpUserParameter(node, name), nullptr) << name;
    EXPECT_FLOAT_EQ(OxNodeGetFlt(node, name), value) << name;
  }

  videoPost->GetDataInstance()->SetBool(1200, true);
  GeometryTranslator blurred(mesh, &context);
  node = Translate(blurred);
  ASSERT_NE(node, nullptr);
  EXPECT_FLOAT_EQ(OxNodeGetFlt(node, "motion_start"), -0.25f);
  EXPECT_FLOAT_EQ(OxNodeGetFlt(node, "motion_end"), 0.5f);
  context.SetVideoPost(nullptr);
}

TEST_F(GeometryTest, CacheClonesTakeTheNearestInstanceIndex) {
  BaseObject* generator = Add(kTestGenerator, "Gen");
  BaseObject* group = BaseObject::Alloc(Onull);
  group->GetDataInstance()->SetInt32(440000062, 7);
  PolygonObject* clone = PolygonObject::Alloc(3, 1);
  clone->GetPolygonW()[0] = CPolygon(0, 1, 2);
  clone->InsertUnder(group);
  generator->SetCache(group);
  ASSERT_EQ(clone->GetCacheParent(), generator);
  GeometryTranslator translator(clone, &context);
  OtNode* node = translator.CreateNode();
  ASSERT_NE(node, nullptr);
  translator.PrepareMotionKeys(1);
  translator.Export(0);
  ASSERT_NE(OxNodeLookUpUserParameter(node, "index"), nullptr);
  EXPECT_EQ(OxNodeGetInt(node, "index"), 7);
}

TEST_F(GeometryTest, DisplayColourSwitchedOnMakesTheShapeDirty) {
  PolygonObject* mesh = TwoQuads();
  GeometryTranslator translator(mesh, &context);
  ASSERT_NE(Translate(translator), nullptr);
  translator.StoreDirtySnapshot();
  translator.SetDirtyFlags(0);
  translator.ComputeDirtyFlags();
  EXPECT_EQ(translator.GetDirtyFlags() & kDirtyData, 0);
  mesh->GetDataInstance()->SetInt32(ID_BASEOBJECT_USECOLOR, ID_BASEOBJECT_USECOLOR_ALWAYS);
  translator.SetDirtyFlags(0);
  translator.ComputeDirtyFlags();
  EXPECT_NE(translator.GetDirtyFlags() & kDirtyData, 0);
}

// Under motion blur the keys belong to the time they were exported at: a frame change makes
// them stale, the matrix keys and the deformed points alike.
TEST_F(GeometryTest, AnotherFrameUnderMotionBlurMakesTheKeysStale) {
  PolygonObject* mesh = TwoQuads();
  GeometryTranslator translator(mesh, &context);
  ASSERT_NE(Translate(translator), nullptr);
  translator.StoreDirtySnapshot();
  context.SetRenderTime(doc->GetTime());
  context.SetMotionKeyCount(3);
  doc->SetTime(BaseTime(5, doc->GetFps()));
  translator.SetDirtyFlags(0);
  translator.ComputeDirtyFlags();
  EXPECT_NE(translator.GetDirtyFlags() & kDirtyMatrix, 0);
  // Without motion keys only what the frame itself changes counts.
  context.SetMotionKeyCount(1);
  translator.SetDirtyFlags(0);
  translator.ComputeDirtyFlags();
  EXPECT_EQ(translator.GetDirtyFlags() & kDirtyMatrix, 0);
}

// An update of what the shape shows alone (a mesh light letting go of its mesh) writes the
// visibility again; the shape's own settings choose none here, so it sees every ray again.
TEST_F(GeometryTest, AVisibilityOnlyUpdateWritesTheVisibilityAgain) {
  PolygonObject* mesh = TwoQuads();
  GeometryTranslator translator(mesh, &context);
  OtNode* node = Translate(translator);
  ASSERT_NE(node, nullptr);
  OxNodeSetByte(node, "visibility", 2);  // what a mesh light without emission leaves
  translator.AddUpdateFlags(0);
  translator.AddUpdateFlags(kGeometryDirtyVisibility);
  translator.Export(0);
  EXPECT_EQ(OxNodeGetByte(node, "visibility"), 255);
}

// An interactive update: a matrix-only edit writes "matrix" again on the same node and leaves
// the geometry alone; a data-only edit rebuilds the node with the new points.
TEST_F(GeometryTest, MatrixAndDataChangesReachTheirOwnUpdatePaths) {
  struct Case {
    const char* label;
    void (*edit)(PolygonObject*);
    Int32 expectedBit;
    Int32 absentBit;
    bool geometryExported;
  };
  const Case cases[] = {
      {"matrix only", [](PolygonObject* mesh) { mesh->SetMg(Matrix(Vector(5, 0, 0), Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1))); }, kDirtyMatrix, kDirtyData,
       false},
      {"data only",
       [](PolygonObject* mesh) {
         mesh->GetPointW()[0] = Vector(0, 3, 0);
         mesh->SetDirty(DIRTYFLAGS_DATA);
       },
       kDirtyData, kDirtyMatrix, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    PolygonObject* mesh = TwoQuads();
    GeometryTranslator translator(mesh, &context);
    OtNode* before = Translate(translator);
    ASSERT_NE(before, nullptr);
    const OtArray* pointsBefore = OxNodeGetArray(before, "vlist");
    translator.StoreDirtySnapshot();

    c.edit(mesh);
    ASSERT_TRUE(translator.IsDirty());
    EXPECT_NE(translator.GetDirtyFlags() & c.expectedBit, 0);
    EXPECT_EQ(translator.GetDirtyFlags() & c.absentBit, 0);
    translator.PropagateUpdateFlags();
    OtNode* after = Translate(translator);
    ASSERT_NE(after, nullptr);

    const OtMatrix matrix = OxArrayGetMtx(OxNodeGetArray(after, "matrix"), 0);
    EXPECT_FLOAT_EQ(matrix[3][0], c.expectedBit == kDirtyMatrix ? 5.0f : 0.0f);
    const OtVector first = OxArrayGetVec(OxNodeGetArray(after, "vlist"), 0);
    EXPECT_FLOAT_EQ(first.y, c.geometryExported ? 3.0f : 0.0f);
    if (!c.geometryExported) {
      EXPECT_EQ(after, before);
      EXPECT_EQ(OxNodeGetArray(after, "vlist"), pointsBefore);
    }
    translator.StoreDirtySnapshot();
    EXPECT_FALSE(translator.IsDirty());
  }
}

// The host marks only the tag or the user-data container that an edit touches: the shape's
// dirty test compares the counts of its own tags and of the user data it inherits with the
// snapshot's, entry by entry, and an edit anywhere in the list makes the shape's data dirty.
TEST_F(GeometryTest, EditsOfItsTagsAndInheritedUserDataMakeTheShapesDataDirty) {
  auto addUserData = [](BaseList2D* element, const char* name) {
    BaseContainer settings = GetCustomDataTypeDefault(DTYPE_REAL);
    settings.SetString(DESC_NAME, String(name));
    const DescID id = element->GetDynamicDescription()->Alloc(settings);
    EXPECT_TRUE(element->SetParameter(id, GeData(1.0)));
    return id;
  };
  struct Case {
    const char* label;
    int edited;  // -1 none, else the element of the list below whose data is edited
    bool dirty;
  };
  // Elements: 0 the parent's user data, 1 the first user-data tag's, 2 the second's, 3 a
  // phong tag.
  const Case cases[] = {
      {"nothing", -1, false},
      {"the parent's user data", 0, true},
      {"the first user-data tag", 1, true},
      {"the last user-data tag", 2, true},
      {"a tag the shape reads itself", 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    BaseObject* parent = Add(Onull, "Parent");
    PolygonObject* mesh = TwoQuads();
    mesh->Remove();
    mesh->InsertUnder(parent);
    BaseTag* first = mesh->MakeTag(Tuserdata);
    BaseTag* second = mesh->MakeTag(Tuserdata, first);
    BaseTag* phong = mesh->MakeTag(Tphong, second);
    ASSERT_TRUE(first && second && phong);
    const DescID ids[] = {addUserData(parent, "p"), addUserData(first, "a"), addUserData(second, "b")};
    GeometryTranslator translator(mesh, &context);
    ASSERT_NE(Translate(translator), nullptr);
    translator.StoreDirtySnapshot();
    ASSERT_FALSE(translator.IsDirty());
    translator.Invalidate();

    BaseList2D* elements[] = {parent, first, second};
    if (c.edited >= 0 && c.edited < 3) {
      EXPECT_TRUE(elements[c.edited]->SetParameter(ids[c.edited], GeData(2.0)));
    }
    if (c.edited == 3) phong->SetDirty(DIRTYFLAGS_DATA);
    EXPECT_EQ(translator.IsDirty(), c.dirty);
    EXPECT_EQ((translator.GetDirtyFlags() & kDirtyData) != 0, c.dirty);
  }
}

// The unit scale reaches the points and the matrix offset once each: a point's place in the
// renderer's world (matrix × "vlist") is its host world place times the scale, z mirrored.
TEST_F(GeometryTest, TheUnitScaleIsAppliedOnceToPointsAndOffset) {
  context.SetUnitScale(100.0);
  PolygonObject* mesh = Mesh("Scaled", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {CPolygon(0, 1, 2)});
  mesh->SetMg(Matrix(Vector(1, 2, 3), Vector(2, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1)));
  GeometryTranslator translator(mesh, &context);
  OtNode* node = Translate(translator);
  ASSERT_NE(node, nullptr);
  const OtMatrix m = OxArrayGetMtx(OxNodeGetArray(node, "matrix"), 0);
  const OtVector world = OxM4PointByMatrixMult(m, OxArrayGetVec(OxNodeGetArray(node, "vlist"), 0));
  // Host world place of point 0: (1, 2, 3) + 2 × (1, 0, 0) = (3, 2, 3).
  EXPECT_FLOAT_EQ(world.x, 300.0f);
  EXPECT_FLOAT_EQ(world.y, 200.0f);
  EXPECT_FLOAT_EQ(world.z, -300.0f);
  EXPECT_FLOAT_EQ(m[0][0], 2.0f);  // the axes carry no unit scale
}

// Generated UVs: the object tag names a texture tag whose projection replaces the UVW tag's
// coordinates as the main set; anything else leaves the UVW tag's.
TEST_F(GeometryTest, GeneratedUvsComeFromTheNamedTextureTagsProjection) {
  struct Case {
    const char* label;
    bool generate;
    Int32 projection;  // of the linked texture tag; -1 links the UVW tag instead
    std::pair<float, float> firstCorner;
  };
  // The flat projection maps x, y in -1..1 to u, v in 0..1 (v running down); the renderer
  // flips v again. Corner a of the quad is point 0 at (1, 1, 0): u = 1, host v = 0.
  const Case cases[] = {
      {"flat projection", true, TEXTURETAG_PROJECTION_FLAT, {1.0f, 1.0f}},
      {"switched off", false, TEXTURETAG_PROJECTION_FLAT, {0.25f, 0.75f}},
      {"projection without generation", true, TEXTURETAG_PROJECTION_SPHERICAL, {0.25f, 0.75f}},
      {"link to a UVW tag", true, -1, {0.25f, 0.75f}},
  };
  static const Int32 kGenerateUvs = static_cast<Int32>(HashName("polymesh.generate_uvs"));
  static const Int32 kGenerateUvsTag = static_cast<Int32>(HashName("polymesh.generate_uvs_tag"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    PolygonObject* mesh = Mesh("Projected", {{1, 1, 0}, {-1, 1, 0}, {-1, -1, 0}, {1, -1, 0}}, {CPolygon(0, 1, 2, 3)});
    UVWTag* uvw = UVWTag::Alloc(1);
    uvw->SetSlow(0, {{0.25, 0.25, 0}, {0.5, 0.25, 0}, {0.5, 0.5, 0}, {0.25, 0.5, 0}});
    mesh->InsertTag(uvw);
    TextureTag* texture = TextureTag::Alloc();
    texture->GetDataInstance()->SetInt32(TEXTURETAG_PROJECTION, c.projection < 0 ? TEXTURETAG_PROJECTION_FLAT : c.projection);
    mesh->InsertTag(texture, mesh->GetLastTag());
    BaseContainer* settings = mesh->MakeTag(kOstrelObjectTagId, mesh->GetLastTag())->GetDataInstance();
    settings->SetBool(kGenerateUvs, c.generate);
    settings->SetLink(kGenerateUvsTag, c.projection < 0 ? static_cast<BaseList2D*>(uvw) : texture);
    GeometryTranslator translator(mesh, &context);
    OtNode* node = Translate(translator);
    ASSERT_NE(node, nullptr);
    const auto uvlist = Vec2s(node, "uvlist");
    const auto uvidxs = UInts(node, "uvidxs");
    ASSERT_EQ(uvidxs.size(), 4u);
    ASSERT_EQ(uvlist.size(), 4u);
    // Face vertex 0 is corner a (winding a, d, c, b).
    EXPECT_EQ(uvlist[uvidxs[0]], c.firstCorner);
  }
}

struct FloorCase {
  const char* label;
  Matrix floor;
  Matrix expected;
};

TEST_F(GeometryTest, FloorMatrixTurnsTheUpAxisIntoTheThirdAxis) {
  const FloorCase cases[] = {
      {"identity", Matrix(), Matrix(Vector(0, 0, 0), Vector(1, 0, 0), Vector(0, 0, 1), Vector(0, -1, 0))},
      {"moved up", Matrix(Vector(0, 5, 0), Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1)),
       Matrix(Vector(0, 5, 0), Vector(1, 0, 0), Vector(0, 0, 1), Vector(0, -1, 0))},
      {"scaled up", Matrix(Vector(0, 0, 0), Vector(1, 0, 0), Vector(0, 2, 0), Vector(0, 0, 1)),
       Matrix(Vector(0, 0, 0), Vector(1, 0, 0), Vector(0, 0, 1), Vector(0, -2, 0))},
  };
  for (const FloorCase& c : cases) {
    BaseObject* floor = Add(Ofloor, c.label);
    floor->SetMg(c.floor);
    FloorTranslator translator(floor, &context);
    EXPECT_EQ(translator.GetGlobalMatrix(), c.expected) << c.label;
  }
  FloorTranslator none(nullptr, &context);
  EXPECT_EQ(none.GetGlobalMatrix(), Matrix());
}

TEST_F(GeometryTest, FloorBecomesAPlaneThroughTheFactory) {
  BaseObject* floor = Add(Ofloor, "Floor");
  std::unique_ptr<AbstractTranslator> translator(CreateObjectTranslator(floor, &context));
  ASSERT_NE(translator, nullptr);
  EXPECT_TRUE(translator->IsA("FloorTranslator"));
  EXPECT_TRUE(translator->IsA("AbstractGeometryTranslator"));
  OtNode* node = Translate(*translator);
  ASSERT_NE(node, nullptr);
  EXPECT_TRUE(OxNodeIs(node, "plane"));
  EXPECT_EQ(OxArrayGetNumElements(OxNodeGetArray(node, "matrix")), 1u);
  EXPECT_NE(OxNodeGetUInt(node, "id"), 0u);
  // The plane's default normal, its local third axis, points up in the renderer.
  const OtMatrix m = OxArrayGetMtx(OxNodeGetArray(node, "matrix"), 0);
  EXPECT_FLOAT_EQ(m.data[2][0], 0.0f);
  EXPECT_FLOAT_EQ(m.data[2][1], 1.0f);
  EXPECT_FLOAT_EQ(m.data[2][2], 0.0f);
  EXPECT_FLOAT_EQ(OxNodeGetVec(node, "normal").z, 1.0f);
}

}  // namespace

TEST_F(GeometryTest, AMeshParticlesTagRendersThePointsThroughOneChildPerTag) {
  if (!FindPlugin(kMeshParticlesTagId))
    RegisterTagPlugin(kMeshParticlesTagId, String("Mesh Particles"), TAG_VISIBLE, &BareTag::Alloc, String(), nullptr, 0);
  PolygonObject* mesh = TwoQuads();
  BaseTag* first = mesh->MakeTag(kMeshParticlesTagId, mesh->GetLastTag());
  mesh->MakeTag(kMeshParticlesTagId, mesh->GetLastTag());
  auto* translator = new GeometryTranslator(mesh, &context);
  translator->Init();
  graph.AddTranslator(translator);
  translator->EnsureNode();
  EXPECT_EQ(translator->GetNode(), nullptr);
  EXPECT_STREQ(translator->GetNodeEntryName(), "");
  ASSERT_NE(translator->GetPointsTranslators(), nullptr);
  ASSERT_EQ(translator->GetPointsTranslators()->size(), 2u);
  GeoPointsTranslator* child = translator->GetPointsTranslators()->at(first);
  EXPECT_EQ(child->GetExplicitName(), "TwoQuads|points");
  EXPECT_TRUE(child->IsPropagatingLinker(translator));
  EXPECT_FALSE(child->HasPointQuadruples());
  // A second initialisation keeps the children it had.
  translator->Init();
  EXPECT_EQ(translator->GetPointsTranslators()->at(first), child);
}

// Whether a mesh renders as points is kept for one change scan only: a mesh-particles tag
// added between two scans of the interactive render turns the mesh into points in the next.
TEST_F(GeometryTest, AMeshParticlesTagAddedBetweenChangeScansIsSeenByTheNext) {
  if (!FindPlugin(kMeshParticlesTagId))
    RegisterTagPlugin(kMeshParticlesTagId, String("Mesh Particles"), TAG_VISIBLE, &BareTag::Alloc, String(), nullptr, 0);
  PolygonObject* mesh = TwoQuads();
  GeometryTranslator translator(mesh, &context);
  context.BeginChangeScan();
  EXPECT_STREQ(translator.GetNodeEntryName(), "polymesh");
  context.EndChangeScan();
  mesh->MakeTag(kMeshParticlesTagId, mesh->GetLastTag());
  context.BeginChangeScan();
  EXPECT_STREQ(translator.GetNodeEntryName(), "");
  context.EndChangeScan();
}

}  // namespace geometry_translator_test
