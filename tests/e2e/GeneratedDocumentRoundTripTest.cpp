// The `host` program's saves of a generated document of shader-network materials, node
// materials, tags and takes: a saved document leaves out the values a new element holds,
// keeping it near the size of what was written by hand, and loads back to the same document
// (saved again it is the same bytes; it renders the same picture and exports the same scene), in
// JSON and in the host's own format.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/PictureFile.h"
#include "support/ProgramRun.h"
#include "support/RenderScript.h"

namespace generated_document_round_trip_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using testsupport::Joined;

constexpr int kNetworks = 8;     // shader-network materials
constexpr int kNodes = 4;        // renderer shader nodes in each
constexpr int kNodeMaterials = 2;
constexpr Int32 kShaderNode = 1033990, kNetworkMaterial = 1033991;
constexpr const char* kColourPort = "1044225467";  // a shader node's colour
const json kRed = json::array({0.9, 0.05, 0.05});

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An exported scene without its line naming the document it came from.
std::string SceneOf(const fs::path& file) {
  std::istringstream in(Bytes(file));
  std::string scene;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("metadata scene ", 0) != 0) scene += line + "\n";
  return scene;
}

json ReadJson(const fs::path& file) {
  std::ifstream in(file);
  return json::parse(in, nullptr, false);
}

json NodeColour(int material, int node) { return json::array({0.1 * (material % 8 + 1), 0.2 * node, 0.5}); }

// The camera, light and render settings of the network example, with a row of cubes, each
// wearing one material of its own through a texture tag (some a Phong tag too), and a take
// that paints the last one red.
json GeneratedDocument() {
  std::ifstream example(std::string(TAMRIK_SOURCE_DIR) + "/examples/network_graph.json");
  json document = json::parse(example);
  document["name"] = "generated";
  json materials = json::array();
  for (int m = 0; m < kNetworks; ++m) {
    json nodes = json::array();
    for (int n = 0; n < kNodes; ++n)
      nodes.push_back({{"type", kShaderNode}, {"name", "N" + std::to_string(n)}, {"position", {100 * n, 100, 0}},
                       {"parameters", {{"200", 314733630}, {kColourPort, NodeColour(m, n)}}}});
    materials.push_back({{"type", kNetworkMaterial}, {"name", "Net" + std::to_string(m)},
                         {"graph", {{"nodes", nodes}, {"connections", json::parse(R"([{"from": "N0", "output": 0, "to": null, "input": 537905099}])")}}}});
  }
  for (int m = 0; m < kNodeMaterials; ++m)
    materials.push_back(json::parse(R"({"type": "material", "nodeGraphs": [{"space": "com.quandrel.ostrel.nodespace",
        "nodes": [{"id": "material", "asset": "com.quandrel.ostrel.material"},
                  {"id": "standard_surface", "asset": "com.quandrel.ostrel.shader.standard_surface", "name": "Surface",
                   "ports": {"specular": 0.2}}],
        "connections": [{"from": ["standard_surface", "output"], "to": ["material", "shader"]}]}]})"));
  for (int m = 0; m < kNodeMaterials; ++m) {
    json& material = materials[static_cast<std::size_t>(kNetworks + m)];
    material["name"] = "Node" + std::to_string(m);
    material["nodeGraphs"][0]["nodes"][1]["ports"]["base_color"] = {0.1, 0.3 + 0.3 * m, 0.2};
  }
  materials.push_back({{"type", "material"}, {"name", "Paint"}, {"parameters", {{"2100", {0.1, 0.7, 0.1}}}}});
  document["materials"] = materials;
  json objects = json::array();
  for (const json& object : document["objects"])
    if (object["type"] != "cube") objects.push_back(object);
  for (std::size_t i = 0; i < materials.size(); ++i) {
    json tags = json::array({{{"type", "texture"}, {"name", "Texture"}, {"material", materials[i]["name"]}}});
    if (i % 3 == 0) tags.push_back({{"type", 5612}, {"name", "Phong"}, {"parameters", {{"1000", 0.5}}}});
    objects.push_back({{"type", "cube"}, {"name", "Cube" + std::to_string(i)},
                       {"position", {static_cast<double>(i % 6) * 70.0 - 175.0, static_cast<double>(i / 6) * 70.0, 0}},
                       {"parameters", {{"1100", {50, 50, 50}}}}, {"tags", tags}});
  }
  document["objects"] = objects;
  document["takes"] = {{"takes", {{{"name", "Red"}, {"overrides", {{{"element", {{"link", "Paint"}}}, {"parameters", {{"2100", kRed}}}}}}}}}};
  return document;
}

struct GeneratedDocumentRoundTrip : ::testing::Test {
  testsupport::RunFolder folder{"generated_round_trip"};
  fs::path original = folder.path / "original.json";

  void SetUp() override { std::ofstream(original) << GeneratedDocument().dump(1); }

  // Runs `host` with the plug-ins; the run must succeed.
  void Host(std::vector<std::string> args) {
    args.insert(args.begin(), {"-plugins", TAMRIK_PLUGINS_DIR});
    const testsupport::ProgramRun run = testsupport::RunHost(args);
    ASSERT_EQ(run.status, 0) << Joined(run.lines);
  }
  void Resave(const fs::path& from, const fs::path& to) { Host({"-load", from.string(), "-save", to.string()}); }
};

TEST_F(GeneratedDocumentRoundTrip, AJsonSaveIsSmallKeepsTheUsersValuesAndLoadsBackTheSame) {
  const fs::path first = folder.path / "first.json", second = folder.path / "second.json";
  ASSERT_NO_FATAL_FAILURE(Resave(original, first));
  ASSERT_NO_FATAL_FAILURE(Resave(first, second));
  EXPECT_EQ(Bytes(second), Bytes(first)) << "saved again, a loaded document writes the same bytes";
  // Not every renderer shader entry's default in each node (over 800 values): what differs from
  // a new element, near the size of what was written by hand.
  EXPECT_LE(fs::file_size(first), 2 * fs::file_size(original)) << fs::file_size(first) << " bytes";

  const json saved = ReadJson(first);
  ASSERT_TRUE(saved.is_object());
  const json& materials = saved["materials"];
  ASSERT_EQ(materials.size(), static_cast<std::size_t>(kNetworks + kNodeMaterials + 1));
  for (int m = 0; m < kNetworks; ++m) {
    const json& nodes = materials[static_cast<std::size_t>(m)]["graph"]["nodes"];
    ASSERT_EQ(nodes.size(), static_cast<std::size_t>(kNodes));
    for (int n = 0; n < kNodes; ++n) {
      const json& values = nodes[static_cast<std::size_t>(n)]["parameters"];
      EXPECT_EQ(values.value(kColourPort, json()), NodeColour(m, n)) << values.dump();
      EXPECT_EQ(values.size(), 2u) << "a node holds its kind and colour, what differs from a new node: " << values.dump();
    }
  }
  EXPECT_EQ(materials[kNetworks + 1]["nodeGraphs"][0]["nodes"][1]["ports"]["base_color"], json::array({0.1, 0.6, 0.2}));
  EXPECT_EQ(saved["objects"][2]["tags"][1]["parameters"]["1000"], 0.5) << saved["objects"][2].dump();
  EXPECT_EQ(saved["takes"]["takes"][0]["overrides"][0]["parameters"]["2100"], kRed);

  // The same picture and the same scene as the original's.
  const fs::path picture = folder.path / "original.png", again = folder.path / "second.png";
  ASSERT_NO_FATAL_FAILURE(Host({"-render", original.string(), "-oimage", picture.string()}));
  ASSERT_NO_FATAL_FAILURE(Host({"-render", second.string(), "-oimage", again.string()}));
  const testsupport::Picture a = testsupport::LoadPicture(picture), b = testsupport::LoadPicture(again);
  ASSERT_TRUE(a && b);
  ASSERT_EQ(a->GetBw(), b->GetBw());
  ASSERT_EQ(a->GetBh(), b->GetBh());
  int differing = 0, coloured = 0;
  for (Int32 y = 0; y < a->GetBh(); ++y)
    for (Int32 x = 0; x < a->GetBw(); ++x) {
      const testsupport::Rgb p = testsupport::PixelAt(a, x, y), q = testsupport::PixelAt(b, x, y);
      differing += p.r != q.r || p.g != q.g || p.b != q.b;
      coloured += p.Sum() > 0;
    }
  EXPECT_EQ(differing, 0);
  EXPECT_GT(coloured, 0) << "the cubes are in the picture";
  for (const char* take : {"Main", "Red"}) {
    SCOPED_TRACE(take);
    const fs::path sceneA = folder.path / (std::string(take) + "_original.osc");
    const fs::path sceneB = folder.path / (std::string(take) + "_second.osc");
    ASSERT_NO_FATAL_FAILURE(Host({"-take", take, "-ostrelSceneExport", "scene=" + original.string() + ";filename=" + sceneA.string() + ";asciiOsc"}));
    ASSERT_NO_FATAL_FAILURE(Host({"-take", take, "-ostrelSceneExport", "scene=" + second.string() + ";filename=" + sceneB.string() + ";asciiOsc"}));
    EXPECT_NE(SceneOf(sceneA).find("xres 160"), std::string::npos);
    EXPECT_EQ(SceneOf(sceneB), SceneOf(sceneA));
  }
}

TEST_F(GeneratedDocumentRoundTrip, TheHostsOwnFormatIsCompactAndLoadsBackTheSame) {
  const fs::path json1 = folder.path / "first.json", c4d1 = folder.path / "first.c4d", c4d2 = folder.path / "second.c4d";
  const fs::path fromC4d = folder.path / "from_c4d.json";
  ASSERT_NO_FATAL_FAILURE(Resave(original, c4d1));
  ASSERT_NO_FATAL_FAILURE(Resave(c4d1, c4d2));
  EXPECT_EQ(Bytes(c4d2), Bytes(c4d1));
  EXPECT_LE(fs::file_size(c4d1), 2 * fs::file_size(original)) << fs::file_size(c4d1) << " bytes";
  // The JSON save's document in the host's own format, and back (a load gives new nodes ids of
  // their own, which a saved document keeps).
  ASSERT_NO_FATAL_FAILURE(Resave(original, json1));
  ASSERT_NO_FATAL_FAILURE(Resave(json1, c4d1));
  ASSERT_NO_FATAL_FAILURE(Resave(c4d1, fromC4d));
  EXPECT_EQ(Bytes(fromC4d), Bytes(json1)) << "the host's own format holds the document the JSON save writes";
}

}  // namespace

}  // namespace generated_document_round_trip_test
