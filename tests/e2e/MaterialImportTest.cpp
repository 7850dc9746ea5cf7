// The material import command through the `host` program: materials exported to a scene
// file come back as shader-network materials whose surface node holds the exported values,
// and a save keeps them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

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

}  // namespace

}  // namespace material_import_test
