// The process-wide preview cache: sharing by key and options, boxes evaluated once, Clear,
// removal of unused contents, length units, and the lifetime of geometry that drawing
// threads hold while the main thread clears and releases.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "support/CoreFixture.h"
#include "ProceduralNodes.h"
#include "support/TempFolderTree.h"
#include "host_testing.h"
#include "plugin/procedural/ProceduralCache.h"

namespace procedural_cache_test {  // this file's helpers and tests, apart from its neighbours'

using namespace procedural_nodes;

namespace {

std::atomic<int> g_loads{0};

// A loader that expands nothing: each content gets one unit square.
void SquareLoader(BaseObject*, ProceduralContent& content) {
  ++g_loads;
  OtUniverse* universe = OxUniverse();
  Mesh(universe, "/square", Square(), {4}, {0, 1, 2, 3});
  content.CollectGeometry(nullptr, universe);
  OxUniverseDestroy(universe);
}

class ProceduralCacheTest : public CoreTest {
protected:
  void SetUp() override {
    CoreTest::SetUp();
    HostTestResetRegistry();
    g_loads = 0;
    cache.Clear();
    cache.SetLoader(&SquareLoader);
  }
  void TearDown() override {
    cache.SetLoader(nullptr);
    cache.Clear();
    HostTestResetRegistry();
    CoreTest::TearDown();
  }
  ProceduralCache& cache = GetProceduralCache();
  TempFolderTree folders;
  int user1 = 0, user2 = 0, user3 = 0;
};

}  // namespace

TEST_F(ProceduralCacheTest, ObjectsShareAContentPerKeyAndMatchingOptions) {
  const ProceduralPreviewOptions plain, optimized{false, true, 0.5};
  ProceduralContent* a = cache.GetContent(nullptr, "/k.osc", plain, &user1);
  ProceduralContent* b = cache.GetContent(nullptr, "/k.osc", plain, &user2);
  ProceduralContent* c = cache.GetContent(nullptr, "/k.osc", optimized, &user3);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  EXPECT_EQ(g_loads, 2);
  EXPECT_EQ(cache.GetContentCount("/k.osc"), 2u);
  EXPECT_EQ(cache.GetContent(nullptr, "", plain, &user1), nullptr);
  // The last user's release removes the content; the key stays with the other.
  cache.ReleaseContent(c, &user3);
  EXPECT_EQ(cache.GetContentCount("/k.osc"), 1u);
  cache.ReleaseContent(a, &user1);
  EXPECT_EQ(cache.GetContentCount("/k.osc"), 1u) << "still shown by the second object";
  cache.ReleaseContent(b, &user2);
  EXPECT_EQ(cache.GetContentCount("/k.osc"), 0u);
}

TEST_F(ProceduralCacheTest, BoundsAreEvaluatedOnceUntilClear) {
  ProceduralBounds b;
  ASSERT_TRUE(cache.GetBounds(nullptr, "object:7", b));
  ASSERT_TRUE(cache.GetBounds(nullptr, "object:7", b));
  EXPECT_EQ(g_loads, 1);
  EXPECT_DOUBLE_EQ(b.max[0], 1.0);
  EXPECT_EQ(cache.GetContentCount("object:7"), 1u);
  const uint64_t generation = cache.GetGeneration();
  cache.Clear();
  EXPECT_NE(cache.GetGeneration(), generation);
  ASSERT_TRUE(cache.GetBounds(nullptr, "object:7", b));
  EXPECT_EQ(g_loads, 2);
  cache.ForgetKey("object:7");
  EXPECT_EQ(cache.GetContentCount("object:7"), 0u);
}

TEST_F(ProceduralCacheTest, SceneFilesGiveTheirBoxWithoutAPreview) {
  struct Case {
    const char* file;
    const char* contents;
    const char* toc;  // beside the file, or null
    int loads;
    double maxX;
  };
  const Case cases[] = {
      {"meta.osc", "### osc 1\nmetadata bounds STRING \"0 0 0 4 4 4\"\n", nullptr, 0, 4.0},
      {"TOC.OSC", "### osc 1\n", "toc 0 0 0 5 5 5\n", 0, 5.0},
      {"packed.osc.gz", "### osc 1\nmetadata bounds STRING \"0 0 0 4 4 4\"\n", nullptr, 1, 1.0},
      {"empty.osc", "### osc 1\n", nullptr, 1, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    g_loads = 0;
    const std::string path = folders.AddFile(c.file, c.contents);
    if (c.toc) folders.AddFile(std::string(c.file).substr(0, std::string(c.file).find('.')) + ".osctoc", c.toc);
    ProceduralBounds b;
    ASSERT_TRUE(cache.GetBounds(nullptr, path, b));
    EXPECT_EQ(g_loads, c.loads);
    EXPECT_DOUBLE_EQ(b.max[0], c.maxX);
    // Geometry loaded only for a box goes at once.
    if (c.loads) {
      ProceduralContent* content = cache.GetContent(nullptr, path, {}, &user1);
      EXPECT_EQ(g_loads, 2) << "reloaded for an object that shows it";
      cache.ReleaseContent(content, &user1);
    }
  }
}

TEST_F(ProceduralCacheTest, LengthUnitsAreReadOnceAndOnlyWhenGiven) {
  const std::string withUnits = folders.AddFile("units.osc", "### osc 1\nmetadata meters_per_unit STRING \"0.01\"\n");
  const std::string without = folders.AddFile("plain.osc", "### osc 1\n");
  EXPECT_FLOAT_EQ(GetSceneMetersPerUnitCached(withUnits), 0.01f);
  EXPECT_FLOAT_EQ(GetSceneMetersPerUnitCached(without), 1.0f);
  EXPECT_FLOAT_EQ(GetSceneMetersPerUnitCached(""), 0.0f);
  folders.AddFile("units.osc", "### osc 1\nmetadata meters_per_unit STRING \"2\"\n");
  EXPECT_FLOAT_EQ(GetSceneMetersPerUnitCached(withUnits), 0.01f) << "kept until Clear";
  cache.Clear();
  EXPECT_FLOAT_EQ(GetSceneMetersPerUnitCached(withUnits), 2.0f);
}

// Drawing threads walk geometry snapshots and ask for boxes while the main thread clears the
// cache and releases contents; every snapshot stays whole while it is walked.
TEST_F(ProceduralCacheTest, GeometryOutlivesClearAndReleaseWhileThreadsDraw) {
  std::atomic<bool> stop{false};
  std::atomic<long> walked{0};
  std::vector<std::thread> drawers;
  for (int t = 0; t < 3; ++t)
    drawers.emplace_back([&, t] {
      int user = 0;
      const std::string key = "object:" + std::to_string(t % 2);
      while (!stop) {
        ProceduralContent* content = cache.GetContent(nullptr, key, {}, &user);
        ProceduralGeometrySnapshot geometry = content ? content->GetGeometry() : nullptr;
        ProceduralBounds b;
        cache.GetBounds(nullptr, key, b);
        cache.ReleaseContent(content, &user);
        if (!geometry) continue;
        for (const auto& g : *geometry)
          walked += static_cast<const OstrelPolymeshGeometry&>(*g).GetPolygonObject()->GetPointCount();
      }
    });
  for (int i = 0; i < 200; ++i) {
    cache.Clear();
    cache.ForgetKey("object:1");
    std::this_thread::yield();
  }
  stop = true;
  for (std::thread& t : drawers) t.join();
  EXPECT_EQ(walked % 4, 0) << "every walked square had its four points";
}

}  // namespace procedural_cache_test
