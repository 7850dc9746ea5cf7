// The `host` program loads a document of an older version with an enabled legacy text
// overlay and a driver whose beauty AOV is marked for denoising: the scene hook makes an
// OptiX denoiser imager and an overlay imager, a scene export writes the chain in that
// order with the overlay's host-side tokens expanded, and the imager export (which carries
// the export flag) keeps the tokens.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "c4d.h"
#include "support/OutsideReaders.h"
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

struct BitmapDeleter {
  void operator()(BaseBitmap* bitmap) const { BaseBitmap::Free(bitmap); }
};
using Picture = std::unique_ptr<BaseBitmap, BitmapDeleter>;

// Renders the example with its legacy overlay settings replaced; null when it fails.
Picture RenderOverlay(const fs::path& folder, const std::string& name, const nlohmann::json& overlay) {
  nlohmann::json document = nlohmann::json::parse(ReadText(kLegacyExample));
  for (const auto& [id, value] : overlay.items()) document["renderData"][0]["videoPosts"][0]["parameters"][id] = value;
  const fs::path copy = folder / "legacy_overlay_denoiser.json", image = folder / (name + ".png");
  std::ofstream(copy) << document.dump(1);
  const auto run = testsupport::RenderScript(copy.string(), image);
  EXPECT_EQ(run.status, 0) << Joined(run.lines);
  Picture picture(BaseBitmap::Alloc());
  if (picture->InitFromFile(Filename(String(image.string()))) != IMAGERESULT_OK) return nullptr;
  return picture;
}

int Difference(const Picture& a, const Picture& b, Int32 x) {
  int differing = 0;
  for (Int32 y = 0; y < a->GetBh(); ++y) {
    std::uint16_t r1, g1, b1, r2, g2, b2;
    a->GetPixel(x, y, &r1, &g1, &b1);
    b->GetPixel(x, y, &r2, &g2, &b2);
    differing += r1 != r2 || g1 != g2 || b1 != b2;
  }
  return differing;
}

// The renderer fills in the frame and the render device of the overlay's text, as if they
// had been written out, keeps the text inside the picture and draws it over a lit sphere.
TEST(LegacyImagers, TheOverlaysRendererTokensAreFilledInAndItsTextStaysInThePicture) {
  const fs::path folder = testsupport::TempPath("legacy_overlay");
  fs::create_directories(folder);
  const Picture tokens = RenderOverlay(folder, "tokens", nlohmann::json::object());
  const Picture written = RenderOverlay(folder, "written", {{"4201", "Scene legacy_overlay_denoiser frame 0"}, {"4202", "on CPU"}});
  const Picture bare = RenderOverlay(folder, "bare", {{"4200", false}});
  ASSERT_TRUE(tokens && written && bare);
  const Int32 w = tokens->GetBw();
  int overlaid = 0;
  for (Int32 x = 0; x < w; ++x) {
    EXPECT_EQ(Difference(tokens, written, x), 0) << "column " << x;
    overlaid += Difference(tokens, bare, x);
  }
  EXPECT_GT(overlaid, 0) << "the overlay shows";
  // The margins of the picture's sides stay as the render left them.
  EXPECT_EQ(Difference(tokens, bare, 0), 0);
  EXPECT_EQ(Difference(tokens, bare, w - 1), 0);
  // The sun lights the sphere in the middle.
  std::uint16_t r = 0, g = 0, b = 0;
  bare->GetPixel(w / 2, bare->GetBh() / 2, &r, &g, &b);
  EXPECT_GT(r + g + b, 60);
  fs::remove_all(folder);
}

// A text-overlay preset of an older version in the user's presets folder becomes an imager
// preset of the overlay imager at the first start of this version; files that are no such
// preset are left alone, and once the preferences keep this version the start converts no more.
TEST(LegacyImagers, AnOldTextOverlayPresetBecomesAnOverlayImagerPresetAtTheFirstStart) {
  const testsupport::RunFolder folder("legacy_overlay_presets");
  const fs::path presets = folder.path / "tamrik-host" / "prefs" / "Tamrik" / "presets";
  fs::create_directories(presets / "text_overlay");
  std::ofstream(presets / "text_overlay" / "Stamp.preset")
      << "# Text Overlay Preset\ntext: Frame <frame>\\non <device> in <render_time>\nposition: 3\nmargin: 1 2 3 4\n"
         "font_size: 30.7\nfont_color: 1 0.5 0\nbackground_opacity: 0.25\nbackground_color: 0 0 1\n";
  std::ofstream(presets / "text_overlay" / "Notes.preset") << "my notes\ntext: not an overlay\n";
  std::ofstream(folder.path / "answers.json") << R"({"steps": [{"preferences": 1036062, "read": 1103}]})";
  // The user also opens the preferences once: from then on the host keeps them.
  const std::vector<std::string> environment{"TMPDIR=" + folder.path.string()};
  auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-answers", (folder.path / "answers.json").string()},
                                  folder.path.string(), environment);
  ASSERT_EQ(run.status, 0) << Joined(run.lines);

  const fs::path converted = presets / "imager" / "imager_overlay" / "Stamp.usda";
  ASSERT_TRUE(fs::exists(converted)) << Joined(run.lines);
  EXPECT_FALSE(fs::exists(presets / "imager" / "imager_overlay" / "Notes.usda"));
  EXPECT_TRUE(fs::exists(presets / "text_overlay" / "Stamp.preset")) << "the old file stays";
  const std::string usd = ReadText(converted);
  for (const char* line : {R"(custom string ostrel:entry = "imager_overlay")",
                           R"(custom string ostrel:param:text = "Frame <frame>\non <render_device> in <frame_time>")",
                           R"(custom string ostrel:param:font = "Arial")", "custom int ostrel:param:font_size = 30",
                           "custom color3f ostrel:param:font_color = (1, 0.5, 0)",
                           "custom float ostrel:param:background_opacity = 0.25", "custom int ostrel:param:valign = 0",
                           "custom int ostrel:param:halign = 2", "custom int ostrel:param:margin_bottom = 4"})
    EXPECT_NE(usd.find(line), std::string::npos) << line << "\n" << usd;

  // The next start finds this version recorded in the kept preferences: nothing is converted.
  const fs::path kept = folder.path / "Stamp.usda";
  fs::rename(converted, kept);
  run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-menus"}, folder.path.string(), environment);
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  EXPECT_FALSE(fs::exists(converted));

  // A USD program reads the converted preset.
  RUN_OUTSIDE_READER(reader, "usd_summary.mjs", {kept.string()});
  ASSERT_EQ(reader.run.status, 0) << Joined(reader.run.lines);
  EXPECT_NE(Joined(reader.run.lines).find("\"/Render/Ostrel_overlay\""), std::string::npos) << Joined(reader.run.lines);
}

}  // namespace

}  // namespace legacy_imagers_test
