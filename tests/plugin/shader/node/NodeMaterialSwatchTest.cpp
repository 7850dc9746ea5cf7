// A node material's swatch end to end: the host's preview job asks the started plug-in's
// node space, whose swatch provider renders the material on the preview scene "Ostrel
// Sphere" through the core's ray caster, a coarse pass first.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "c4d_basematerial.h"
#include "host_testing_previews.h"
#include "maxon/nodespaces.h"
#include "ox_testing.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/graph/NodeSpaceIds.h"
#include "plugin/videopost/OstrelRendererSettings.h"
#include "support/StartedPluginFixture.h"
#include "support/ScopedHostRoot.h"

namespace node_material_swatch_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;

namespace {

// Runs preview requests against a started plug-in and checks the images that come back.
// BeforeStart installs a sphere scene with a known sample count, SetUp builds a material whose red
// surface feeds the end node, and the tests send variations of Request() through the host double.
// The sample count ties both ends together: the number written into the scene file has to reappear
// in the list of rendered passes, which shows that the swatch came from this scene and its
// settings.
constexpr int kSceneAaSamples = 2;
// Width and height of the swatch. With 24 the centre pixel is 12 * 24 + 12 = 300, and the two rows
// compared for brightness are 6 and 17, mirror images of each other.
constexpr Int64 kSize = 24;

fs::path PreviewFolder() { return fs::path(GeGetStartupPath().GetString().GetUtf8()) / "library" / "materialpreview"; }

// The host root is a member, so it is in place before SetUp starts the plug-in and goes only after
// TearDown has finished.
class NodeMaterialSwatch : public StartedPluginTest {
protected:
  // The preview scenes are written below host folders of the fixture's own.
  testsupport::ScopedHostRoot hostRoot_;
  // The plug-in loads its preview scenes when it starts: the sphere scene of the plug-in's
  // resources is installed in the host's library first, with samples of its own.
  void BeforeStart() override {
    std::ifstream in(std::string(TAMRIK_SOURCE_DIR) + "/res/previewscenes/Ostrel Sphere.json");
    std::string scene((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The insertion point is found by this exact text, spaces included. A scene file laid out
    // differently stops at the assertion instead of rendering with other samples.
    const std::string post = R"("type": 1029988, "name": "Ostrel")";
    const size_t at = scene.find(post);
    ASSERT_NE(at, std::string::npos);
    // Begins with a comma because it continues the JSON object right after its name member.
    scene.insert(at + post.size(), ", \"parameters\": { \"" + std::to_string(OptionsSettingId("AA_samples")) +
                                       "\": " + std::to_string(kSceneAaSamples) + " }");
    fs::create_directories(PreviewFolder());
    // The unnamed stream is closed at the end of this statement, so the whole scene is on disk
    // before the plug-in looks for it.
    std::ofstream(PreviewFolder() / "Ostrel Sphere.c4d") << scene;
  }
  void SetUp() override {
    // Has to come first: it starts the plug-in and provides the document used below.
    StartedPluginTest::SetUp();
    material = OstrelShaderNetwork::AllocMaterial(0, String("Red"));
    ASSERT_NE(material, nullptr);
    doc->InsertMaterial(material);
    graph = material->GetGraph(NodeSpaceIds::NODESPACE).GetValue();
    maxon::GraphTransaction edit = graph.BeginTransaction().GetValue();
    const maxon::GraphNode end = graph.GetRoot().FindChild(maxon::Id("material"), maxon::NODE_KIND::NODE).GetValue();
    const maxon::GraphNode surface =
        graph.AddChild(maxon::Id("standard_surface"), maxon::Id("com.quandrel.ostrel.shader.standard_surface")).GetValue();
    // Green and blue are exactly zero, which is why the test can demand that they stay below a
    // tenth of the red.
    ASSERT_TRUE(Port(surface, maxon::PORT_DIR::INPUT, "base_color")
                    .SetValue(maxon::DESCRIPTION_DATA_BASE_DEFAULTVALUE, maxon::Data(maxon::Color{1, 0, 0})));
    ASSERT_TRUE(Port(surface, maxon::PORT_DIR::OUTPUT, "output").Connect(Port(end, maxon::PORT_DIR::INPUT, "shader")));
    ASSERT_TRUE(edit.Commit());
    // Comes last so that the counts hold just the passes a test asks for, not what start-up or the
    // graph edits may have rendered.
    OxTestingResetRenderCounts();
  }
  void TearDown() override {
    // The plug-in is shut down before the folder its scenes came from is removed.
    StartedPluginTest::TearDown();
    fs::remove_all(PreviewFolder());
  }

  static maxon::GraphNode Port(const maxon::GraphNode& node, maxon::PORT_DIR direction, const char* id) {
    return node.GetPortList(direction).FindChild(maxon::Id(id), maxon::NODE_KIND::PORT_MASK).GetValue();
  }

  // Sets neither a progression threshold nor a flip. This bare form is the progressive, top-first
  // request; a test that wants something else adds it to its own copy.
  maxon::DataDictionary Request() const {
    maxon::DataDictionary request;
    request.Set(maxon::PREVIEWIMAGEREQUEST_SUBJECT, maxon::GraphNodeToData(graph.GetRoot()));
    request.Set(maxon::PREVIEWIMAGEREQUEST_TEXTURESIZE, maxon::IntVector2ToData({kSize, kSize}));
    request.Set(maxon::PREVIEWIMAGEREQUEST_SCENETYPE, maxon::UInt32ToData(maxon::MatPreviewSphere));
    return request;
  }

  // The mean red of an image row.
  static float RowRed(const maxon::PreviewImageProviderOutputImage& image, Int64 row) {
    float sum = 0.0f;
    // Pixels lie row after row, so row 6 of a 24 pixel wide image starts at index 144. Channel 0
    // is red.
    for (Int64 x = 0; x < image.width; ++x) sum += image.pixels->pixels[static_cast<size_t>(row * image.width + x)][0];
    return sum / static_cast<float>(image.width);
  }

  BaseMaterial* material = nullptr;
  maxon::GraphModelRef graph;
};

TEST_F(NodeMaterialSwatch, ARedSurfaceGivesAProgressiveRedSphere) {
  const host_testing::PreviewImageRun run = host_testing::RunPreviewImageRequest(Request());
  ASSERT_FALSE(run.error.IsError()) << run.error.GetMessage().GetUtf8();
  ASSERT_EQ(run.outputs.size(), 2u);
  // The index is zero-based: the first of two passes reports 0, the last reports 1.
  EXPECT_EQ(run.outputs[0].done, 0);
  EXPECT_EQ(run.outputs[0].count, 2);
  EXPECT_EQ(run.outputs[1].done, 1);
  const auto coarse = run.outputs[0].images.find(maxon::Id());
  const auto fine = run.outputs[1].images.find(maxon::Id());
  ASSERT_NE(coarse, run.outputs[0].images.end());
  ASSERT_NE(fine, run.outputs[1].images.end());
  EXPECT_FALSE(coarse->second.complete);
  EXPECT_TRUE(fine->second.complete);
  EXPECT_NE(coarse->second.pixels, fine->second.pixels) << "every pass hands out a buffer of its own";

  const maxon::PreviewImageProviderOutputImage& image = fine->second;
  ASSERT_EQ(image.width, kSize);
  ASSERT_EQ(image.height, kSize);
  ASSERT_EQ(image.pixels->pixels.size(), static_cast<size_t>(kSize * kSize));
  // Green and blue are judged relative to red, so the test does not depend on the exact lighting:
  // with a red of 0.4 each must stay below 0.04.
  const auto& centre = image.pixels->pixels[static_cast<size_t>(kSize / 2 * kSize + kSize / 2)];
  EXPECT_GT(centre[0], 0.05f);
  EXPECT_LT(centre[1], centre[0] * 0.1f);
  EXPECT_LT(centre[2], centre[0] * 0.1f);
  EXPECT_EQ(image.pixels->pixels[0][0], 0.0f) << "background at the corner";

  EXPECT_EQ(OxTestingRenderAaSamples(), (std::vector<int>{-1, kSceneAaSamples}))
      << "a coarse pass, then the scene's own samples";
  // The start reports the other preview scene it preloads; nothing else fails.
  for (const std::string& line : hosttest::ConsoleLines()) {
    if (line.find("Material preview scene not found") == std::string::npos) {
      EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
    }
  }
}

TEST_F(NodeMaterialSwatch, RowsComeTopFirstUnlessTheHostFlipsThem) {
  maxon::DataDictionary single = Request();
  // A threshold of 0 leaves a single pass at full samples. Both runs use this dictionary, so it
  // applies to the flipped one too.
  single.Set(maxon::PREVIEWIMAGEREQUEST_PROGRESSIONTHRESHOLD, maxon::Data(Int64(0)));
  const host_testing::PreviewImageRun top = host_testing::RunPreviewImageRequest(single);
  single.Set(maxon::PREVIEWIMAGEREQUEST_FLIPVERTICALLY, maxon::Data(true));
  const host_testing::PreviewImageRun bottom = host_testing::RunPreviewImageRequest(single);
  ASSERT_EQ(top.outputs.size(), 1u) << top.error.GetMessage().GetUtf8();
  ASSERT_EQ(bottom.outputs.size(), 1u) << bottom.error.GetMessage().GetUtf8();
  const maxon::PreviewImageProviderOutputImage& a = top.outputs[0].images.at(maxon::Id());
  const maxon::PreviewImageProviderOutputImage& b = bottom.outputs[0].images.at(maxon::Id());
  EXPECT_TRUE(a.complete);
  EXPECT_EQ(OxTestingRenderAaSamples(), (std::vector<int>{kSceneAaSamples, kSceneAaSamples})) << "no coarse pass";
  // The light shines from above: the upper half of the sphere is the brighter one.
  const Int64 upper = kSize / 4, lower = kSize - 1 - kSize / 4;
  EXPECT_GT(RowRed(a, upper), RowRed(a, lower)) << "top row first";
  EXPECT_GT(RowRed(b, lower), RowRed(b, upper)) << "bottom row first";
  // Row 0 is paired with row 23, row 1 with row 22 and so on: the flip may reorder rows but not
  // alter them.
  for (Int64 row = 0; row < kSize; ++row) EXPECT_FLOAT_EQ(RowRed(a, row), RowRed(b, kSize - 1 - row)) << row;
}

}  // namespace

}  // namespace node_material_swatch_test
