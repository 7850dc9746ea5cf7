// The `host` program's viewport view of node materials (-viewport): the plug-in's viewport
// material names the parameters a texture feeds, its texture request names its provider,
// and the provider's swatch of the feeding node is the texture the viewport draws with, read
// back by the image library.
#include <gtest/gtest.h>

#include <OpenImageIO/imagebuf.h>
#include <OpenImageIO/imagebufalgo.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "support/ProgramRun.h"
#include "support/RenderScript.h"

namespace viewport_textures_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;
namespace OIIO = OIIO_NAMESPACE;
using json = nlohmann::json;
using testsupport::Joined;

namespace {

constexpr const char* kSpace = "com.quandrel.ostrel.nodespace";

// A node material whose surface takes its base colour from the node given, or its own.
json NodeMaterial(const std::string& name, const json& baseColourNode) {
  json nodes = json::array({{{"id", "material"}, {"asset", "com.quandrel.ostrel.material"}},
                            {{"id", "surface"},
                             {"asset", "com.quandrel.ostrel.shader.standard_surface"},
                             {"ports", {{"base_color", {0.1, 0.7, 0.2}}}}}});
  json connections = json::array({{{"from", {"surface", "output"}}, {"to", {"material", "shader"}}}});
  if (!baseColourNode.is_null()) {
    nodes.push_back(baseColourNode);
    connections.push_back({{"from", {baseColourNode["id"], "output"}}, {"to", {"surface", "base_color"}}});
  }
  return {{"type", "material"},
          {"name", name},
          {"nodeGraphs", json::array({{{"space", kSpace}, {"nodes", nodes}, {"connections", connections}}})}};
}

bool HasLine(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& line : lines)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

TEST(ViewportTextures, TheTexturedBaseColourIsDrawnWithTheFeedingNodesSwatch) {
  const fs::path folder = testsupport::TempPath("viewport_textures");
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::ifstream example(testsupport::kCubeExample);
  json document = json::parse(example, nullptr, false);
  ASSERT_FALSE(document.is_discarded());
  document["materials"].push_back(NodeMaterial("Plain", nullptr));
  document["materials"].push_back(NodeMaterial(
      "Textured", {{"id", "flat"}, {"asset", "com.quandrel.ostrel.shader.flat"}, {"ports", {{"color", {0.9, 0.1, 0.1}}}}}));
  const fs::path source = folder / "viewport.json";
  std::ofstream(source) << document.dump();

  const fs::path textures = folder / "viewport";
  const auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load", source.string(), "-viewport",
                                         textures.string()},
                                        folder.string());
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  EXPECT_TRUE(HasLine(run.lines, "host: the viewport shows the material \"Plain\" without textures")) << Joined(run.lines);
  EXPECT_TRUE(HasLine(run.lines, "host: viewport texture \"base.color\" of the material \"Textured\" saved to"))
      << Joined(run.lines);
  // Only the base colour has a texture: the other parameters are the surface's own values.
  std::vector<std::string> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(textures)) files.push_back(entry.path().filename().string());
  EXPECT_EQ(files, std::vector<std::string>{"Textured_base.color.png"}) << Joined(run.lines);

  OIIO::ImageBuf image((textures / "Textured_base.color.png").string());
  ASSERT_TRUE(image.read(0, 0, true, OIIO::TypeDesc::FLOAT)) << image.geterror();
  EXPECT_EQ(image.roi().width(), 64);
  EXPECT_EQ(image.roi().height(), 64);
  const OIIO::ImageBufAlgo::PixelStats stats = OIIO::ImageBufAlgo::computePixelStats(image);
  EXPECT_GT(stats.avg[0], 0.5) << "the flat node's red";
  EXPECT_LT(stats.avg[1], 0.5 * stats.avg[0]);
  EXPECT_LT(stats.avg[2], 0.5 * stats.avg[0]);
}

}  // namespace

}  // namespace viewport_textures_test
