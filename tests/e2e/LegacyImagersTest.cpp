// The `host` program loads a document of an older version with an enabled legacy text
// overlay and a driver whose beauty AOV is marked for denoising: the scene hook makes an
// OptiX denoiser imager and an overlay imager, a scene export writes the chain in that
// order with the overlay's host-side tokens expanded, and the imager export (which carries
// the export flag) keeps the tokens.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/RenderScript.h"

namespace legacy_imagers_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;

namespace {

using testsupport::Joined;

const std::string kLegacyExample = std::string(TAMRIK_SOURCE_DIR) + "/examples/legacy_overlay_denoiser.json";

std::string ReadText(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(LegacyImagers, AnOldDocumentsOverlayAndDenoiseMarksBecomeImagersOfTheRenderedChain) {
  const fs::path folder = testsupport::TempPath("legacy_imagers");
  fs::remove_all(folder);
  const fs::path scene = folder / "scene.usda";
  const auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-ostrelSceneExport",
                                         "scene=" + kLegacyExample + ";filename=" + scene.string() +
                                             ";startFrame=0;endFrame=0;mask=65535"});
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  const std::string text = ReadText(scene);
  ASSERT_FALSE(text.empty()) << Joined(run.lines);
  const size_t denoiser = text.find("ostrel:entry = \"imager_denoiser_optix\"");
  const size_t overlay = text.find("ostrel:entry = \"imager_overlay\"");
  ASSERT_NE(denoiser, std::string::npos) << text;
  ASSERT_NE(overlay, std::string::npos) << text;
  EXPECT_LT(denoiser, overlay) << "the denoiser comes first in the chain";
  EXPECT_NE(text.find("Scene legacy_overlay_denoiser frame <frame>\\non <render_device>"), std::string::npos) << text;
  EXPECT_NE(text.find("rel ostrel:param:input = </Render/Ostrel_optix_denoiser>"), std::string::npos) << text;

  // The imager export command on the same document: the tokens stay for the renderer.
  std::string document = ReadText(kLegacyExample);
  const fs::path presetFile = folder / "chain.usda";
  const std::string request = "\"settings\": { \"2\": { \"1059814\": { \"container\": { \"0\": { \"file\": \"" +
                              presetFile.string() + "\" } } } } },\n  \"level\"";
  document.replace(document.find("\"level\""), 7, request);
  const fs::path copy = folder / "legacy_overlay_denoiser.json";
  std::ofstream(copy) << document;
  const auto exported = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-command", "1059814", "-render",
                                              copy.string(), "-oimage", (folder / "frame.png").string()});
  ASSERT_EQ(exported.status, 0) << Joined(exported.lines);
  const std::string chain = ReadText(presetFile);
  EXPECT_NE(chain.find("Scene <scene> frame <frame>\\non <render_device>"), std::string::npos) << chain;
  const size_t chainDenoiser = chain.find("ostrel:entry = \"imager_denoiser_optix\"");
  ASSERT_NE(chainDenoiser, std::string::npos) << chain;
  EXPECT_LT(chainDenoiser, chain.find("ostrel:entry = \"imager_overlay\"")) << chain;
  fs::remove_all(folder);
}

}  // namespace

}  // namespace legacy_imagers_test
