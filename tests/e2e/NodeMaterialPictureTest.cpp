// Node materials seen through the `host` program: two nodes of one kind both take part, whatever
// names the document gives them, and a saved document keeps the ids the host gave its nodes;
// nodes inside a group render as if the group were not there, and keep their group in a save
// and in an exported material file.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <tuple>
#include <string>

#include "c4d.h"
#include "ox/ox.h"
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


// A group "Tint" holds a red noise that feeds its output "base" through a reroute node, and
// passes what reaches its input "glow_in" (a blue noise outside) straight on to its output
// "glow". The surface takes "base" as its colour and "glow" as its emission: the cube shows
// both, red and blue. A save keeps the group with its ports, nodes and connections, and renders
// the same; an exported material file names the group of the node inside it.
TEST_F(NodeMaterialPicture, NodesInsideAGroupRenderThroughItsPorts) {
  std::ifstream in(kExamples + "node_material.json");
  json document = json::parse(in);
  testsupport::WithoutDisplayView(document);
  json& graph = document["materials"][0]["nodeGraphs"][0];
  graph["nodes"][1]["ports"]["emission"] = 1.0;
  const auto noise = [](const char* id, json colour) {
    return json{{"id", id}, {"asset", "com.quandrel.ostrel.shader.noise"}, {"ports", {{"color1", colour}, {"color2", colour}}}};
  };
  graph["nodes"].push_back(noise("blue", {0.0, 0.0, 0.5}));
  graph["nodes"].push_back(
      {{"id", "tint"},
       {"name", "Tint"},
       {"inputs", {"glow_in"}},
       {"outputs", {"base", "glow"}},
       {"nodes", {noise("red", {0.8, 0.0, 0.0}), {{"id", "hop"}, {"asset", "net.maxon.node.reroute"}}}},
       {"connections",
        {{{"from", {"red", "output"}}, {"to", {"hop", "in"}}},
         {{"from", {"hop", "out"}}, {"to", {"", "base"}}},
         {{"from", {"", "glow_in"}}, {"to", {"", "glow"}}}}}});
  graph["connections"].push_back({{"from", {"blue", "output"}}, {"to", {"tint", "glow_in"}}});
  graph["connections"].push_back({{"from", {"tint", "base"}}, {"to", {"standard_surface", "base_color"}}});
  graph["connections"].push_back({{"from", {"tint", "glow"}}, {"to", {"standard_surface", "emission_color"}}});
  const fs::path file = folder / "group.json", saved = folder / "saved.json";
  std::ofstream(file) << document.dump(2);

  const auto middleOf = [](const fs::path& image) {
    const testsupport::Picture picture = testsupport::LoadPicture(image);
    EXPECT_TRUE(picture) << image;
    return picture ? testsupport::PixelAt(picture, picture->GetBw() / 2, picture->GetBh() / 2) : testsupport::Rgb{};
  };
  auto run = testsupport::RenderScript(file.string(), folder / "group.png", {"-save", saved.string()});
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  const testsupport::Rgb middle = middleOf(folder / "group.png");
  EXPECT_GT(middle.r, 20) << "the noise inside the group";
  EXPECT_GT(middle.b, 60) << "the noise outside, passed through the group";
  EXPECT_LT(middle.g, 10);

  std::ifstream savedIn(saved);
  const json savedGraph = json::parse(savedIn)["materials"][0]["nodeGraphs"][0];
  const json* group = nullptr;
  for (const json& node : savedGraph["nodes"])
    if (node["id"] == "tint") group = &node;
  ASSERT_NE(group, nullptr) << savedGraph.dump(1);
  EXPECT_EQ((*group)["name"], "Tint");
  EXPECT_FALSE(group->contains("asset"));
  EXPECT_EQ((*group)["inputs"], json({"glow_in"}));
  EXPECT_EQ((*group)["outputs"], json({"base", "glow"}));
  ASSERT_EQ((*group)["nodes"].size(), 2u) << group->dump(1);
  EXPECT_EQ((*group)["nodes"][1]["asset"], "net.maxon.node.reroute");
  EXPECT_EQ((*group)["connections"].size(), 3u) << group->dump(1);
  const std::string inner = (*group)["nodes"][0]["id"];
  EXPECT_NE(std::find((*group)["connections"].begin(), (*group)["connections"].end(),
                      json{{"from", {inner, "output"}}, {"to", {(*group)["nodes"][1]["id"], "in"}}}),
            (*group)["connections"].end())
      << group->dump(1);

  run = testsupport::RenderScript(saved.string(), folder / "again.png");
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  const testsupport::Rgb again = middleOf(folder / "again.png");
  EXPECT_EQ(std::tie(again.r, again.g, again.b), std::tie(middle.r, middle.g, middle.b));

  // A material file records the group of each node inside one, by the group's path.
  const fs::path scene = folder / "group.osc";
  run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-ostrelMaterialExport",
                              "scene=" + file.string() + ";filename=" + scene.string() + ";format=osc;materials=Green"});
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  OxBegin();
  OtUniverse* universe = OxUniverse();
  ASSERT_TRUE(OxSceneLoad(universe, scene.string().c_str(), nullptr)) << Joined(run.lines);
  std::map<std::string, std::string> groups;  // noise colour's red → "c4d.group"
  OtNodeIterator* it = OxUniverseGetNodeIterator(universe, OX_NODE_SHADER);
  while (!OxNodeIteratorFinished(it)) {
    const OtNode* node = OxNodeIteratorGetNext(it);
    if (!OxNodeIs(node, OtString("noise"))) continue;
    const bool hasGroup = OxNodeLookUpUserParameter(node, OtString("c4d.group")) != nullptr;
    groups[OxNodeGetRGB(node, OtString("color1")).r > 0.5f ? "red" : "blue"] =
        hasGroup ? OxNodeGetStr(node, OtString("c4d.group")).c_str() : "(none)";
  }
  OxNodeIteratorDestroy(it);
  OxEnd();
  EXPECT_EQ(groups, (std::map<std::string, std::string>{{"blue", "(none)"}, {"red", "tint"}}));
}

}  // namespace

}  // namespace node_material_picture_test
