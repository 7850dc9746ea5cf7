// Shaders of the scatter object: variation shaders modulate offset, scale and rotation per
// point; the density shader (or a vertex map through the vertex-map shader) keeps each point
// with the probability of its value; shaders that cannot be prepared are reported.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "c4d.h"
#include "c4d_basetag.h"
#include "host_testing_app.h"
#include "ScatterTestFixture.h"

namespace scatter_shader_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

using namespace scatter_fixture;

// A grey shader whose level (Float 1000) and preparation result (Int32 1001) the test sets.
constexpr Int32 kGreyShaderId = 1999682;
constexpr Int32 kGreyLevel = 1000;
constexpr Int32 kGreyInitResult = 1001;
struct GreyShader : ShaderData {
  static NodeData* Alloc() { return NewObjClear<GreyShader>(); }
  INITRENDERRESULT InitRender(BaseShader* sh, const void*) override {
    return static_cast<INITRENDERRESULT>(sh->GetDataInstance()->GetInt32(kGreyInitResult));
  }
  Vector Output(BaseShader* sh, ChannelData*) override { return Vector(sh->GetDataInstance()->GetFloat(kGreyLevel)); }
};

class ScatterShaderTest : public OstrelScatterTest {
protected:
  void SetUp() override {
    OstrelScatterTest::SetUp();
    if (!FindPlugin(kGreyShaderId)) RegisterShaderPlugin(kGreyShaderId, String("Grey"), 0, &GreyShader::Alloc, String(), 0);
    SetSurface(10.0);
    Data()->SetInt32(SCATTER_COUNT, 200);
  }
  // A shader in the object's shader list, linked at id.
  BaseShader* LinkShader(Int32 id, Int32 type) {
    BaseShader* shader = BaseShader::Alloc(type);
    scatter->InsertShader(shader);
    Data()->SetLink(id, shader);
    return shader;
  }
  BaseShader* Grey(Int32 id, Float level, Int32 initResult = 0) {
    BaseShader* shader = LinkShader(id, kGreyShaderId);
    shader->GetDataInstance()->SetFloat(kGreyLevel, level);
    shader->GetDataInstance()->SetInt32(kGreyInitResult, initResult);
    return shader;
  }
  // A vertex map of the plane with the same weight on every point, read through a vertex-map
  // shader linked at id.
  BaseShader* VertexMap(Int32 id, Float32 weight, bool invert) {
    auto* plane = static_cast<PolygonObject*>(Data()->GetLink(SCATTER_SURFACE, doc));
    VariableTag* map = VariableTag::Alloc(Tvertexmap, plane->GetPointCount());
    for (Int32 i = 0; i < plane->GetPointCount(); ++i) static_cast<Float32*>(map->GetLowlevelDataAddressW())[i] = weight;
    plane->InsertTag(map);
    BaseShader* shader = LinkShader(id, Xvertexmap);
    shader->GetDataInstance()->SetLink(1001, map);
    shader->GetDataInstance()->SetBool(1002, invert);
    return shader;
  }
};

// How many of the first n values of the density generator are at most p.
UInt32 DrawsAtMost(Float p, UInt32 n) {
  RandomGenerator random;
  random.Init(42);
  UInt32 kept = 0;
  for (UInt32 i = 0; i < n; ++i) kept += random.Get01() <= p;
  return kept;
}

}  // namespace

TEST_F(ScatterShaderTest, VariationShadersModulateTheChannels) {
  // A black scale shader: every axis becomes zero.
  BaseShader* scale = Grey(SCATTER_SCALE_SHADER, 0.0);
  std::unique_ptr<ScatterPointData> points = Request1901(scatter);
  ASSERT_EQ(points->count, 200u);
  for (UInt32 i = 0; i < points->count; ++i) EXPECT_EQ(points->matrices[i].v2, Vector()) << i;
  EXPECT_EQ(scale->GetPreparedCount(), 0);  // the clones are released, the original untouched

  // A half-grey offset shader halves the offset; with offset (0, 0, 0) nothing moves.
  Data()->SetLink(SCATTER_SCALE_SHADER, nullptr);
  Grey(SCATTER_OFFSET_SHADER, 0.5);
  Data()->SetVector(SCATTER_OFFSET, Vector(0, 10, 0));
  points = Request1901(scatter);
  for (UInt32 i = 0; i < points->count; ++i) EXPECT_DOUBLE_EQ(points->matrices[i].off.y, 5.0) << i;
  Data()->SetVector(SCATTER_OFFSET, Vector());
  Data()->SetFloat(SCATTER_OFFSET_RANDOM, 0.5);
  points = Request1901(scatter);
  for (UInt32 i = 0; i < points->count; ++i) EXPECT_EQ(points->matrices[i].off.y, 0.0) << i;

  // A vertex map of weight 0.25 scales by 0.25, inverted by 0.75.
  Data()->SetLink(SCATTER_OFFSET_SHADER, nullptr);
  Data()->SetFloat(SCATTER_OFFSET_RANDOM, 0.0);
  for (const auto& [invert, expected] : {std::pair{false, 0.25}, std::pair{true, 0.75}}) {
    VertexMap(SCATTER_SCALE_SHADER, 0.25f, invert);
    points = Request1901(scatter);
    ASSERT_GT(points->count, 0u);
    EXPECT_NEAR(points->matrices[0].v1.GetLength(), expected, 1e-6) << invert;
  }
}

TEST_F(ScatterShaderTest, ShaderThatCannotBePreparedLeavesTheChannelAlone) {
  Grey(SCATTER_SCALE_SHADER, 0.0, INITRENDERRESULT_ASSETMISSING);
  std::unique_ptr<ScatterPointData> points = Request1901(scatter);
  ASSERT_EQ(points->count, 200u);
  EXPECT_NEAR(points->matrices[0].v1.GetLength(), 1.0, 1e-12);
}

TEST_F(ScatterShaderTest, DensityShaderKeepsPointsByItsValue) {
  const struct {
    const char* what;
    Float level;
    UInt32 kept;
  } cases[] = {{"white", 1.0, 200}, {"black", 0.0, 0}, {"grey", 0.3, DrawsAtMost(0.3, 200)}};
  for (const auto& c : cases) {
    Grey(SCATTER_DENSITY_SHADER, c.level);
    std::unique_ptr<ScatterPointData> points = Request1901(scatter);
    EXPECT_EQ(points->count, c.kept) << c.what;
    EXPECT_EQ(points->requestedCount, 200u) << c.what;
  }
  // An inverted vertex map of weight 0.25 keeps the points whose draw is at most 0.75.
  VertexMap(SCATTER_DENSITY_SHADER, 0.25f, true);
  EXPECT_EQ(Request1901(scatter)->count, DrawsAtMost(0.75, 200));
}

TEST_F(ScatterShaderTest, DensityShaderFailuresAreReportedAndKeepThePoints) {
  const struct {
    Int32 result;
    const char* reason;
  } cases[] = {{-100, "out of memory error"}, {-101, "asset missing"}, {-102, "unknown error"},
               {-103, "user interrupt"},      {-7, "unknown error"}};
  for (const auto& c : cases) {
    Grey(SCATTER_DENSITY_SHADER, 0.0, c.result);
    hosttest::ClearConsole();
    EXPECT_EQ(Request1901(scatter)->count, 200u) << c.result;
    const std::vector<std::string> lines = hosttest::ConsoleLines();
    const std::string expected =
        std::string("Scatter: Failed to sample density shader in Ostrel Scatter object, ") + c.reason;
    bool found = false;
    for (const std::string& line : lines) found = found || line.find(expected) != std::string::npos;
    EXPECT_TRUE(found) << c.result;
  }
}

}  // namespace scatter_shader_test
