// Layer nodes seen through the `host` program: a layer node whose first layer alone is used
// shows that layer, in a node material, in a shader-network material and in the network the
// conversion of a standard material with a mixed texture builds; the layers nobody uses hide
// nothing.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "c4d.h"
#include "support/LinearPictures.h"
#include "support/PictureFile.h"
#include "support/RenderScript.h"

namespace layer_node_picture_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

using testsupport::Joined;

// Keep the trailing slash: ReadExample appends the bare file name to this.
const std::string kExamples = std::string(TAMRIK_SOURCE_DIR) + "/examples/";

// A missing or unreadable example makes the parse throw, so the test fails here instead of
// rendering an empty document.
json ReadExample(const std::string& name) {
  std::ifstream in(kExamples + name);
  return json::parse(in);
}

// GoogleTest builds a new fixture for each test, and its folder is removed with everything in it
// afterwards. RenderMiddle derives both the scene's and the picture's file name from its name
// argument, so renders within one test need different names.
class LayerNodePicture : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(folder); }
  void TearDown() override { fs::remove_all(folder); }

  // The mean colour of the picture's middle, where the cube of the examples stands.
  testsupport::Rgb RenderMiddle(json document, const std::string& name, const std::vector<std::string>& commands = {}) {
    // The document is a by-value copy, so what changes here stays out of the caller's, which one
    // test renders twice.
    testsupport::WithoutDisplayView(document);
    const fs::path file = folder / (name + ".json");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // host starts.
    std::ofstream(file) << document.dump(2);
    const fs::path image = folder / (name + ".png");
    std::vector<std::string> args{"-plugins", TAMRIK_PLUGINS_DIR};
    args.insert(args.end(), commands.begin(), commands.end());
    args.insert(args.end(), {"-render", file.string(), "-oimage", image.string()});
    const auto run = testsupport::RunHost(args);
    // ASSERT_ macros return void and can't be used in a function with a result; a failed run is
    // recorded and the code goes on to look for the picture.
    EXPECT_EQ(run.status, 0) << name << "\n" << Joined(run.lines);
    const testsupport::Picture picture = testsupport::LoadPicture(image);
    if (!picture) {
      ADD_FAILURE() << "no picture " << image;
      return {};
    }
    const Int32 w = picture->GetBw(), h = picture->GetBh();
    testsupport::Rgb sum;
    int count = 0;
    // The middle fifth in each direction: a 320 by 240 picture gives columns 128 to 191 and rows
    // 96 to 143, 3072 pixels.
    for (Int32 y = h * 2 / 5; y < h * 3 / 5; ++y)
      for (Int32 x = w * 2 / 5; x < w * 3 / 5; ++x, ++count) {
        const testsupport::Rgb p = testsupport::PixelAt(picture, x, y);
        sum.r += p.r, sum.g += p.g, sum.b += p.b;
      }
    return {sum.r / count, sum.g / count, sum.b / count};
  }

  const fs::path folder = testsupport::TempPath("layer_nodes");
};

// The floor of 40 rejects a nearly black picture such as (4, 1, 1), which the ratios alone would
// accept; the ratios reject a grey (200, 200, 200), which passes the floor.
void ExpectRed(const testsupport::Rgb& middle, const char* what) {
  EXPECT_GT(middle.r, 40) << what << ": the used layer's red is lost";
  EXPECT_GT(middle.r, 3 * middle.g) << what;
  EXPECT_GT(middle.r, 3 * middle.b) << what;
}

TEST_F(LayerNodePicture, ANodeMaterialsLayerNodeShowsItsOnlyLayer) {
  json document = ReadExample("node_material.json");
  // Must be a reference, or the additions below would miss the document that is rendered.
  json& graph = document["materials"][0]["nodeGraphs"][0];
  // Only input1 is set; the other layers are left out of the ports.
  graph["nodes"].push_back({{"id", "layer_rgba"},
                            {"asset", "com.quandrel.ostrel.shader.layer_rgba"},
                            {"ports", {{"input1", {0.9, 0.1, 0.1, 1.0}}}}});
  // Each end is a pair of node id and port name, so "layer_rgba" must match the id given above.
  graph["connections"].push_back({{"from", {"layer_rgba", "output"}}, {"to", {"standard_surface", "base_color"}}});
  ExpectRed(RenderMiddle(document, "node_material"), "node material");
}

TEST_F(LayerNodePicture, AShaderNetworkMaterialsLayerNodeShowsItsOnlyLayer) {
  constexpr int kRendererShaderNode = 1033990, kEntryParameter = 200;
  constexpr int kLayerRgba = 671414013, kInput1 = 219029452, kBaseColor = 1044225467;
  json document = ReadExample("network_graph.json");
  json& graph = document["materials"][0]["graph"];
  // JSON object keys are strings, hence the converted ids; the entry parameter's value selects the
  // layer node.
  graph["nodes"].push_back({{"type", kRendererShaderNode},
                            {"name", "Layer"},
                            {"position", {100, 100, 0}},
                            {"parameters", {{std::to_string(kEntryParameter), kLayerRgba},
                                            {std::to_string(kInput1), {0.9, 0.1, 0.1}}}}});
  // Here the ends are node names, with the output given as an index and the input as a parameter
  // id.
  graph["connections"].push_back({{"from", "Layer"}, {"output", 0}, {"to", "Surface"}, {"input", kBaseColor}});
  ExpectRed(RenderMiddle(document, "network"), "shader-network material");
}

// A texture multiplied into the colour makes the conversion build a layer node of two layers.
TEST_F(LayerNodePicture, AConvertedStandardMaterialWithAMixedTextureLooksAsBefore) {
  json document = ReadExample("cube.json");
  // The link "Noise" finds its shader by name, so the two must stay equal.
  document["materials"] = json::array({{{"type", "material"},
                                        {"name", "Red"},
                                        {"parameters", {{"2100", {0.8, 0.1, 0.1}}, {"2102", 0.5}, {"2103", 3},
                                                        {"8000", {{"link", "Noise"}}}}},
                                        {"shaders", json::array({{{"type", 1011116}, {"name", "Noise"}}})}}});
  // Both renders use the same document; only the extra command differs.
  const testsupport::Rgb standard = RenderMiddle(document, "standard");
  const testsupport::Rgb converted = RenderMiddle(document, "converted", {"-command", "1058953"});
  // Without this, two black pictures would agree and pass.
  ASSERT_GT(standard.r, 10);
  EXPECT_NEAR(converted.r, standard.r, 3);
  EXPECT_NEAR(converted.g, standard.g, 3);
  EXPECT_NEAR(converted.b, standard.b, 3);
}

}  // namespace

}  // namespace layer_node_picture_test
