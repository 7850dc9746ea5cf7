// The colour ramp's "load textures" button through `host`: in a shader-network material, the
// ramp's button fills its knots' colour inputs from the folder named in its texture folder,
// with image nodes reading the folder's textures in name order, as the saved document shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "plugin/util/ids/HashName.h"
#include "support/RenderScript.h"

namespace ramp_folder_loader_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;

namespace {

using json = nlohmann::json;
using testsupport::Joined;

constexpr int kNetworkMaterial = 1033991, kRendererNode = 1033990, kColourRampNode = 1034229;
constexpr int kNodeEntry = 200, kTextureFolder = 1103, kLoadButton = 1104, kFirstKnotInput = 10200;
constexpr int kRootSurfacePort = 537905099;

// A ramp with two knots whose texture folder holds b.png, a.exr, notes.txt and a hidden
// .c.png: its knots take a.exr and b.png, each in an image node named after its file.
TEST(RampFolderLoader, TheButtonConnectsAnImageNodePerKnotInNameOrder) {
  const testsupport::RunFolder folder("ramp_folder_loader");
  const fs::path textures = folder.path / "textures";
  fs::create_directories(textures);
  for (const char* name : {"b.png", "a.exr", "notes.txt", ".c.png"}) std::ofstream(textures / name) << "x";
  const json ramp = {{"type", kColourRampNode},
                     {"name", "Ramp"},
                     {"position", {400, 100, 0}},
                     {"parameters", {{std::to_string(kTextureFolder), {{"file", textures.string()}}}}}};
  json document = json::parse(std::ifstream(testsupport::kCubeExample));
  document["materials"].push_back(
      {{"type", kNetworkMaterial},
       {"name", "Net"},
       {"graph", {{"nodes", {ramp}}, {"connections", {{{"from", "Ramp"}, {"to", nullptr}, {"input", kRootSurfacePort}}}}}}});
  const fs::path loaded = folder.path / "ramp.json", saved = folder.path / "saved.json", answers = folder.path / "answers.json";
  std::ofstream(loaded) << document.dump(1);
  std::ofstream(answers) << R"({ "steps": [ { "element": "Ramp", "press": )" << kLoadButton << " } ] }";
  const auto run = testsupport::RunHost(
      {"-plugins", TAMRIK_PLUGINS_DIR, "-load", loaded.string(), "-answers", answers.string(), "-save", saved.string()});
  ASSERT_EQ(run.status, 0) << Joined(run.lines);

  const json after = json::parse(std::ifstream(saved), nullptr, false);
  ASSERT_FALSE(after.is_discarded()) << Joined(run.lines);
  const json* graph = nullptr;
  for (const json& material : after["materials"])
    if (material["name"] == "Net") graph = &material["graph"];
  ASSERT_NE(graph, nullptr) << after.dump(1);
  std::map<std::string, std::string> files;  // image node → its file
  for (const json& node : (*graph)["nodes"])
    if (node["type"] == kRendererNode && node["parameters"].value(std::to_string(kNodeEntry), 0) == NameId("image")) {
      const json& file = node["parameters"][std::to_string(NameId("image", "filename"))];
      files[node["name"]] = file.is_object() ? file.value("file", "") : file.dump();
    }
  std::map<int, std::string> knots;  // knot input → the node feeding it
  for (const json& connection : (*graph)["connections"])
    if (connection["to"] == "Ramp") knots[connection["input"].get<int>()] = connection["from"];
  EXPECT_EQ(files.size(), 2u) << graph->dump(1);
  EXPECT_EQ(knots, (std::map<int, std::string>{{kFirstKnotInput, "a"}, {kFirstKnotInput + 1, "b"}})) << graph->dump(1);
  EXPECT_EQ(fs::path(files["a"]).filename(), "a.exr") << files["a"];
  EXPECT_EQ(fs::path(files["b"]).filename(), "b.png") << files["b"];
}

}  // namespace

}  // namespace ramp_folder_loader_test
