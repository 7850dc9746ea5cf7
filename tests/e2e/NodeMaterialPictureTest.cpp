// Node materials seen through the `host` program: two nodes of one kind both take part, whatever
// names the document gives them, and a saved document keeps the ids the host gave its nodes.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

#include "c4d.h"
#include "support/LinearPictures.h"
#include "support/PictureFile.h"
#include "support/RenderScript.h"

namespace node_material_picture_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

using testsupport::Joined;

const std::string kExamples = std::string(TAMRIK_SOURCE_DIR) + "/examples/";

class NodeMaterialPicture : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(folder); }
  void TearDown() override { fs::remove_all(folder); }
  const fs::path folder = testsupport::TempPath("node_materials");
};

// Two noise nodes, each with one flat colour: the first gives the surface red, the second
// its blue emission. Both colours show on the cube.
TEST_F(NodeMaterialPicture, TwoNodesOfOneKindBothTakePart) {
  std::ifstream in(kExamples + "node_material.json");
  json document = json::parse(in);
  testsupport::WithoutDisplayView(document);
  json& graph = document["materials"][0]["nodeGraphs"][0];
  graph["nodes"][1]["ports"]["emission"] = 1.0;
  const auto noise = [&](const char* id, json colour) {
    graph["nodes"].push_back({{"id", id},
                              {"asset", "com.quandrel.ostrel.shader.noise"},
                              {"ports", {{"color1", colour}, {"color2", colour}}}});
  };
  noise("noise", {0.8, 0.0, 0.0});
  noise("noise_2", {0.0, 0.0, 0.5});
  graph["connections"].push_back({{"from", {"noise", "output"}}, {"to", {"standard_surface", "base_color"}}});
  graph["connections"].push_back({{"from", {"noise_2", "output"}}, {"to", {"standard_surface", "emission_color"}}});
  const fs::path file = folder / "two_noises.json", image = folder / "two_noises.png", saved = folder / "saved.json";
  std::ofstream(file) << document.dump(2);

  const auto run = testsupport::RenderScript(file.string(), image, {"-save", saved.string()});
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  EXPECT_EQ(Joined(run.lines).find("unknown node entry"), std::string::npos) << Joined(run.lines);
  const testsupport::Picture picture = testsupport::LoadPicture(image);
  ASSERT_TRUE(picture);
  const testsupport::Rgb middle = testsupport::PixelAt(picture, picture->GetBw() / 2, picture->GetBh() / 2);
  EXPECT_GT(middle.r, 20) << "the first noise";
  EXPECT_GT(middle.b, 60) << "the second noise";
  EXPECT_LT(middle.g, 10);

  // The saved nodes carry the host's ids: the kind's id and "@" with a unique part.
  std::ifstream savedIn(saved);
  const json savedDocument = json::parse(savedIn);
  int noises = 0;
  for (const json& node : savedDocument["materials"][0]["nodeGraphs"][0]["nodes"]) {
    const std::string id = node["id"];
    if (node["asset"] != "com.quandrel.ostrel.shader.noise") continue;
    ++noises;
    EXPECT_EQ(id.rfind("com.quandrel.ostrel.shader.noise", 0), 0u) << id;
  }
  EXPECT_EQ(noises, 2);
}

}  // namespace

}  // namespace node_material_picture_test
