// The material import command through the `host` program: materials exported to a scene
// file come back as shader-network materials whose surface node holds the exported values,
// and a save keeps them; with legacy materials switched off in the preferences they come back
// as node materials, their groups rebuilt.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/RenderScript.h"

namespace material_import_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

using testsupport::Joined;

constexpr int kShaderNetworkMaterialType = 1033991;
constexpr int kRootSurfacePort = 537905099;
// The hashed host ids of "standard_surface.base_color" and "standard_surface.emission_color".
constexpr const char* kBaseColorId = "1044225467";
constexpr const char* kEmissionColorId = "274240561";

const json* MaterialNamed(const json& document, const std::string& name) {
  for (const json& material : document["materials"])
    if (material.value("name", "") == name) return &material;
  return nullptr;
}

void ExpectColour(const json& value, float r, float g, float b, const std::string& what) {
  ASSERT_TRUE(value.is_array() && value.size() == 3) << what << ": " << value.dump();
  EXPECT_NEAR(value[0].get<double>(), r, 1e-6) << what;
  EXPECT_NEAR(value[1].get<double>(), g, 1e-6) << what;
  EXPECT_NEAR(value[2].get<double>(), b, 1e-6) << what;
}

TEST(MaterialImport, ExportedMaterialsComeBackAsNetworkMaterialsWithTheirValues) {
  const testsupport::RunFolder folder("material_import");
  const fs::path file = folder.path / "materials.osc";
  auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-ostrelMaterialExport",
                                   "scene=" + std::string(TAMRIK_SOURCE_DIR) + "/examples/materials.json;filename=" +
                                       file.string() + ";format=osc;materials=Plain,Glow"});
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  ASSERT_TRUE(fs::exists(file)) << Joined(run.lines);

  std::ofstream(folder.path / "answers.json") << R"({"steps": [{"fileRequest": ")" + file.string() + R"("}]})";
  const fs::path saved = folder.path / "saved.json";
  run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load", testsupport::kCubeExample, "-command", "1053547",
                              "-answers", (folder.path / "answers.json").string(), "-save", saved.string()});
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  std::ifstream in(saved);
  const json document = json::parse(in, nullptr, false);
  ASSERT_FALSE(document.is_discarded()) << Joined(run.lines);
  ASSERT_NE(MaterialNamed(document, "Red"), nullptr) << "the document's own material stays";

  const struct Case {
    const char* name;
    const char* param;
    float r, g, b;
  } cases[] = {{"Plain", kBaseColorId, 0.2f, 0.6f, 0.2f}, {"Glow", kEmissionColorId, 1.0f, 0.5f, 0.1f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const json* material = MaterialNamed(document, c.name);
    ASSERT_NE(material, nullptr) << document["materials"].dump(1).substr(0, 2000);
    EXPECT_EQ((*material)["type"], kShaderNetworkMaterialType);
    const json& graph = (*material)["graph"];
    ASSERT_EQ(graph["nodes"].size(), 1u) << graph.dump(1).substr(0, 2000);
    const json& surface = graph["nodes"][0];
    ExpectColour(surface["parameters"][c.param], c.r, c.g, c.b, c.name);
    ASSERT_EQ(graph["connections"].size(), 1u);
    EXPECT_EQ(graph["connections"][0]["from"], surface["name"]);
    EXPECT_EQ(graph["connections"][0]["input"], kRootSurfacePort) << "the node feeds the material's surface";
  }
}

const json* NodeWithId(const json& nodes, const std::string& id) {
  for (const json& node : nodes)
    if (node.value("id", "") == id) return &node;
  return nullptr;
}

// A node material whose group holds a red noise (its output feeding the surface's colour) and
// whose blue noise outside feeds the emission, exported to a scene file and imported with the
// preferences' legacy materials off: a node material again, the red noise inside a group that
// feeds the surface through its output, the blue one at the root, both with their colours, and
// the red one with the host-only setting its export carried (its uniform scale switched off).
TEST(MaterialImport, ANodeMaterialsGroupComesBackAsAGroupOfNodes) {
  const testsupport::RunFolder folder("material_import_groups");
  std::ifstream in(std::string(TAMRIK_SOURCE_DIR) + "/examples/node_material.json");
  json document = json::parse(in);
  json& graph = document["materials"][0]["nodeGraphs"][0];
  const auto noise = [](const char* id, json colour) {
    return json{{"id", id}, {"asset", "com.quandrel.ostrel.shader.noise"}, {"ports", {{"color1", colour}, {"color2", colour}}}};
  };
  graph["nodes"].push_back(noise("blue", {0.0, 0.0, 0.5}));
  graph["nodes"].push_back({{"id", "tint"},
                            {"outputs", {"base"}},
                            {"nodes", {[&] {
                               json red = noise("red", {0.8, 0.0, 0.0});
                               red["ports"]["uniform_scale"] = false;  // the default is on
                               return red;
                             }()}},
                            {"connections", {{{"from", {"red", "output"}}, {"to", {"", "base"}}}}}});
  graph["connections"].push_back({{"from", {"tint", "base"}}, {"to", {"standard_surface", "base_color"}}});
  graph["connections"].push_back({{"from", {"blue", "output"}}, {"to", {"standard_surface", "emission_color"}}});
  const fs::path source = folder.path / "group.json", file = folder.path / "group.osc";
  std::ofstream(source) << document.dump(1);
  auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-ostrelMaterialExport",
                                   "scene=" + source.string() + ";filename=" + file.string() + ";format=osc;materials=Green"});
  ASSERT_EQ(run.status, 0) << Joined(run.lines);

  // Both runs keep their preferences in one folder, as one user's host does.
  const std::vector<std::string> sameUser = {"TMPDIR=" + folder.path.string()};
  std::ofstream(folder.path / "prefs.json") << R"({"steps": [{"preferences": 1036062, "set": 1400, "value": false}]})";
  run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-answers", (folder.path / "prefs.json").string()}, "", sameUser);
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  std::ofstream(folder.path / "answers.json") << R"({"steps": [{"fileRequest": ")" + file.string() + R"("}]})";
  const fs::path saved = folder.path / "saved.json";
  run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load", testsupport::kCubeExample, "-command", "1053547",
                              "-answers", (folder.path / "answers.json").string(), "-save", saved.string()},
                             "", sameUser);
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  std::ifstream savedIn(saved);
  const json result = json::parse(savedIn, nullptr, false);
  ASSERT_FALSE(result.is_discarded()) << Joined(run.lines);
  const json* material = MaterialNamed(result, "Green");
  ASSERT_NE(material, nullptr) << result["materials"].dump(1).substr(0, 2000);
  ASSERT_TRUE(material->contains("nodeGraphs")) << "a node material";
  const json& imported = (*material)["nodeGraphs"][0];

  const json* group = nullptr;
  for (const json& node : imported["nodes"])
    if (node.contains("nodes")) group = &node;
  ASSERT_NE(group, nullptr) << imported.dump(1).substr(0, 3000);
  ASSERT_EQ((*group)["nodes"].size(), 1u) << group->dump(1);
  const json& red = (*group)["nodes"][0];
  EXPECT_EQ(red["asset"], "com.quandrel.ostrel.shader.noise");
  ExpectColour(red["ports"]["color1"], 0.8f, 0.0f, 0.0f, "the noise inside the group");
  EXPECT_EQ(red["ports"]["uniform_scale"], false) << red.dump(1);
  ASSERT_EQ((*group)["outputs"].size(), 1u) << group->dump(1);
  const json groupOutput = (*group)["outputs"][0];
  EXPECT_EQ((*group)["connections"], json::array({{{"from", {red["id"], "output"}}, {"to", {"", groupOutput}}}}));

  const json* surface = nullptr;
  const json* blue = nullptr;
  for (const json& node : imported["nodes"]) {
    if (node.value("asset", "") == "com.quandrel.ostrel.shader.standard_surface") surface = &node;
    if (node.value("asset", "") == "com.quandrel.ostrel.shader.noise") blue = &node;
  }
  ASSERT_TRUE(surface && blue) << imported.dump(1).substr(0, 3000);
  ExpectColour((*blue)["ports"]["color1"], 0.0f, 0.0f, 0.5f, "the noise outside");
  const json& connections = imported["connections"];
  const auto has = [&](const json& connection) {
    return std::find(connections.begin(), connections.end(), connection) != connections.end();
  };
  EXPECT_TRUE(has({{"from", {(*group)["id"], groupOutput}}, {"to", {(*surface)["id"], "base_color"}}})) << connections.dump();
  EXPECT_TRUE(has({{"from", {(*blue)["id"], "output"}}, {"to", {(*surface)["id"], "emission_color"}}})) << connections.dump();
  EXPECT_EQ(NodeWithId(imported["nodes"], red["id"]), nullptr) << "the red noise is inside the group only";
}

}  // namespace

}  // namespace material_import_test
