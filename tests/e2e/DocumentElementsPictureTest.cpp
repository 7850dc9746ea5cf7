// The `host` program on the examples of the document elements a user writes by hand: a node
// material (its graph built through the host's node-graph API, rendered through the plug-in's
// node-material translator), a shader-network material's graph (the marked active material
// on the selected cube) and an imager on the render settings' video posts. Each renders
// cleanly and shows what its material says, not the default grey.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "c4d.h"
#include "support/RenderScript.h"

namespace document_elements_picture_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;

namespace {

using testsupport::Joined;

struct BitmapDeleter {
  void operator()(BaseBitmap* bitmap) const { BaseBitmap::Free(bitmap); }
};

struct Rgb {
  int r = 0, g = 0, b = 0;
};

// Renders the example; the run is clean (but for the preview scenes the stand-in lacks) and
// answers the colour at the picture's centre.
Rgb RenderCentre(const std::string& example) {
  const fs::path image = testsupport::TempPath(example + ".png");
  const auto run = testsupport::RenderScript(std::string(TAMRIK_SOURCE_DIR) + "/examples/" + example + ".json", image);
  const std::string text = Joined(run.lines);
  EXPECT_EQ(run.status, 0) << example << "\n" << text;
  for (const std::string& line : run.lines)
    if (line.find("Material preview scene not found") == std::string::npos) {
      EXPECT_EQ(line.find("ERROR"), std::string::npos) << example << "\n" << text;
    }
  std::unique_ptr<BaseBitmap, BitmapDeleter> picture(BaseBitmap::Alloc());
  Rgb centre;
  if (picture->InitFromFile(Filename(String(image.string()))) != IMAGERESULT_OK) {
    ADD_FAILURE() << example << ": no picture";
    return centre;
  }
  std::uint16_t r = 0, g = 0, b = 0;
  picture->GetPixel(picture->GetBw() / 2, picture->GetBh() / 2, &r, &g, &b);
  fs::remove(image);
  return {r, g, b};
}

TEST(DocumentElements, ANodeMaterialRendersItsGraphsColour) {
  const Rgb centre = RenderCentre("node_material");
  // Green over the grey a standard material without the graph would give.
  EXPECT_GT(2 * centre.g, 3 * centre.r);
  EXPECT_GT(2 * centre.g, 3 * centre.b);
}

TEST(DocumentElements, AShaderNetworkMaterialRendersItsGraphsColour) {
  const Rgb centre = RenderCentre("network_graph");
  EXPECT_GT(centre.b, 2 * centre.r);
  EXPECT_GT(centre.b, 2 * centre.g);
}

TEST(DocumentElements, AnImagerOnTheVideoPostsRendersAndIsKept) {
  const Rgb centre = RenderCentre("imager_exposure");
  EXPECT_GT(centre.r, centre.g) << "the red cube";
  // Saved, the document keeps the imager video post with its exposure imager.
  const fs::path saved = testsupport::TempPath("imager_exposure.saved.json");
  const auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load",
                                         std::string(TAMRIK_SOURCE_DIR) + "/examples/imager_exposure.json", "-save",
                                         saved.string()});
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  std::ifstream in(saved);
  const nlohmann::json document = nlohmann::json::parse(in, nullptr, false);
  ASSERT_FALSE(document.is_discarded());
  const nlohmann::json& posts = document["renderData"][0]["videoPosts"];
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_EQ(posts[1]["type"], 1055310);
  ASSERT_EQ(posts[1]["shaders"].size(), 1u);
  EXPECT_EQ(posts[1]["shaders"][0]["type"], 1055723);
  EXPECT_EQ(posts[1]["shaders"][0]["parameters"]["101"], 1915884364) << "the exposure imager";
  EXPECT_EQ(posts[1]["shaders"][0]["parameters"]["1084404573"], 1.0);
  fs::remove(saved);
}

}  // namespace

}  // namespace document_elements_picture_test
