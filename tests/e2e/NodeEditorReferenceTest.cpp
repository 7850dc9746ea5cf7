// The node editor's "Create reference" (command 1059166) run by the `host` program on the
// node-material example, whose surface node the document marks as selected in the node
// editor: the surface moves into "Green reference", a reference node in its place feeds the
// material's surface, and the cube renders as before, also once the document is saved and
// loaded again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "c4d.h"
#include "support/RenderScript.h"

namespace node_editor_reference_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

using testsupport::Joined;

struct BitmapDeleter {
  void operator()(BaseBitmap* bitmap) const { BaseBitmap::Free(bitmap); }
};

json ReadJson(const fs::path& file) {
  std::ifstream in(file);
  return json::parse(in, nullptr, false);
}

struct Rgb {
  int r = 0, g = 0, b = 0;
};

Rgb CentreOf(const fs::path& image) {
  std::unique_ptr<BaseBitmap, BitmapDeleter> picture(BaseBitmap::Alloc());
  EXPECT_EQ(picture->InitFromFile(Filename(String(image.string()))), IMAGERESULT_OK) << image;
  std::uint16_t r = 0, g = 0, b = 0;
  picture->GetPixel(picture->GetBw() / 2, picture->GetBh() / 2, &r, &g, &b);
  return {r, g, b};
}

const json* MaterialNamed(const json& document, const std::string& name) {
  for (const json& material : document["materials"])
    if (material.value("name", "") == name) return &material;
  return nullptr;
}

TEST(NodeEditorReference, TheSelectedSurfaceMovesIntoAReferencedMaterialAndRendersAsBefore) {
  json document = ReadJson(std::string(TAMRIK_SOURCE_DIR) + "/examples/node_material.json");
  ASSERT_FALSE(document.is_discarded());
  json& green = document["materials"][0];
  green["active"] = true;
  json& surface = green["nodeGraphs"][0]["nodes"][1];
  ASSERT_EQ(surface["id"], "standard_surface");
  surface["selected"] = true;
  const fs::path file = testsupport::TempPath("node_reference.json");
  std::ofstream(file) << document.dump(2);

  const fs::path before = testsupport::TempPath("node_reference_before.png");
  const fs::path after = testsupport::TempPath("node_reference_after.png");
  const fs::path saved = testsupport::TempPath("node_reference.saved.json");
  const auto plain = testsupport::RunHost(
      {"-plugins", TAMRIK_PLUGINS_DIR, "-render", file.string(), "-oimage", before.string()});
  ASSERT_EQ(plain.status, 0) << Joined(plain.lines);
  const auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-command", "1059166", "-render", file.string(),
                                         "-oimage", after.string(), "-save", saved.string()});
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  EXPECT_EQ(Joined(run.lines).find("refrence"), std::string::npos) << Joined(run.lines);

  const json result = ReadJson(saved);
  ASSERT_FALSE(result.is_discarded());
  const json* referenced = MaterialNamed(result, "Green reference");
  ASSERT_NE(referenced, nullptr) << result.dump(2);
  std::vector<std::string> moved;
  for (const json& node : (*referenced)["nodeGraphs"][0]["nodes"]) moved.push_back(node["id"]);
  // The surface keeps the id the host gave it when the document was loaded.
  const std::string surfaceId = "com.quandrel.ostrel.shader.standard_surface";
  EXPECT_EQ(moved, (std::vector<std::string>{"material", surfaceId}));
  EXPECT_EQ((*referenced)["nodeGraphs"][0]["connections"],
            json::array({{{"from", {surfaceId, "output"}}, {"to", {"material", "shader"}}}}));

  const json* edited = MaterialNamed(result, "Green");
  ASSERT_NE(edited, nullptr);
  const json& nodes = (*edited)["nodeGraphs"][0]["nodes"];
  ASSERT_EQ(nodes.size(), 2u) << nodes.dump(2);
  EXPECT_EQ(nodes[1]["asset"], "com.quandrel.ostrel.shader.reference");
  EXPECT_EQ(nodes[1]["name"], "Green reference");
  EXPECT_EQ((*edited)["nodeGraphs"][0]["connections"],
            json::array({{{"from", {nodes[1]["id"], "shader"}}, {"to", {"material", "shader"}}}}));

  // The reference renders the moved surface: the cube stays green.
  const Rgb was = CentreOf(before), is = CentreOf(after);
  EXPECT_GT(was.g, 2 * was.r) << "a green cube in the middle";
  EXPECT_NEAR(is.r, was.r, 1);
  EXPECT_NEAR(is.g, was.g, 1);
  EXPECT_NEAR(is.b, was.b, 1);

  // The saved document keeps the reference's link to its material: reloaded, the cube is
  // still green, not the grey of a reference to nothing.
  EXPECT_EQ(nodes[1]["ports"]["ref"], json({{"link", "Green reference"}})) << nodes.dump(2);
  const fs::path reloaded = testsupport::TempPath("node_reference_reloaded.png");
  const auto again = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-render", saved.string(), "-oimage", reloaded.string()});
  ASSERT_EQ(again.status, 0) << Joined(again.lines);
  const Rgb back = CentreOf(reloaded);
  EXPECT_NEAR(back.r, was.r, 1);
  EXPECT_NEAR(back.g, was.g, 1);
  EXPECT_NEAR(back.b, was.b, 1);
  for (const fs::path& made : {file, before, after, saved, reloaded}) fs::remove(made);
}

}  // namespace

}  // namespace node_editor_reference_test
