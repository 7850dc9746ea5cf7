// A user's debug preset across host runs on one folder root: saved by the preset manager as the
// asset browser would file it, then chosen in a document's render settings (debug shading by
// preset, by its menu id) and rendered by the `host` program: the blue cube comes out red.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "c4d.h"
#include "host_testing_app.h"
#include "maxon/assets.h"
#include "plugin/presets/OstrelAssetBrowserPresetManager.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "support/PresetLibrary.h"
#include "support/RenderScript.h"

namespace user_preset_render_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;

namespace {

using testsupport::Joined;

struct BitmapDeleter {
  void operator()(BaseBitmap* bitmap) const { BaseBitmap::Free(bitmap); }
};

std::string CubeDocument(Int32 debugPresetId) {
  return R"({
  "name": "blue cube", "fps": 30, "frame": 0, "camera": "Camera",
  "materials": [ { "type": "material", "name": "Blue", "parameters": { "2100": [0.1, 0.1, 0.8] } } ],
  "objects": [
    { "type": "camera", "name": "Camera", "position": [0, 150, -500], "rotation": [0, 16.7, 0], "parameters": { "1001": 0 } },
    { "type": "light", "name": "Sun", "position": [-300, 400, -400], "rotation": [20, 35, 0], "parameters": { "90002": 3 } },
    { "type": "cube", "name": "Cube", "parameters": { "1100": [200, 200, 200] },
      "tags": [ { "type": "texture", "name": "Texture", "material": "Blue" } ] }
  ],
  "renderData": [ { "name": "Ostrel", "active": true,
    "parameters": { "5008": 320, "5009": 240, "5036": true, "5300": 1029988 },
    "videoPosts": [ { "type": 1029988, "name": "Ostrel", "parameters": { "5101": 1, "5104": )" +
         std::to_string(debugPresetId) + R"( } } ] } ]
})";
}

// The centre pixel's colour.
void CentreOf(const fs::path& image, std::uint16_t& r, std::uint16_t& g, std::uint16_t& b) {
  std::unique_ptr<BaseBitmap, BitmapDeleter> bitmap(BaseBitmap::Alloc());
  ASSERT_EQ(bitmap->InitFromFile(Filename(String(image.string()))), IMAGERESULT_OK) << image;
  bitmap->GetPixel(160, 120, &r, &g, &b);
}

bool Has(const std::vector<std::string>& lines, const std::string& text) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

TEST(UserPresetRender, AUserDebugPresetChosenInTheRenderSettingsShadesTheCube) {
  const fs::path temp = testsupport::TempPath("presets");
  fs::create_directories(temp);
  const fs::path hostRoot = temp / "tamrik-host";  // the `host` program's root under this TMPDIR
  const std::string previous = fs::path(GeGetStartupPath().GetString().GetUtf8()).parent_path().string();
  hosttest::SetHostFolderRoot(hostRoot.string());

  // The first run: the user files a red material under "Shaders/debug" and a second one.
  OstrelAssetBrowserPresetManager* manager = GetPresetManager();
  for (const auto& [name, colour] : {std::pair{"Red", Vector(1, 0, 0)}, std::pair{"Green", Vector(0, 1, 0)}}) {
    BaseMaterial* material = testsupport::ColourMaterial(name, colour);
    EXPECT_TRUE(manager->SavePreset(material, String((std::string("Shaders/debug/") + name).c_str())));
    BaseMaterial::Free(material);
  }
  const fs::path document = temp / "blue_cube.json";
  std::ofstream(document) << CubeDocument(ParamIdHash("user/Red"));

  const ScopedEnvironment tmpdir("TMPDIR", temp.string().c_str());
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    const fs::path image = temp / ("cube" + std::to_string(run) + ".png");
    const auto result = testsupport::RenderScript(document.string(), image);
    ASSERT_EQ(result.status, 0) << Joined(result.lines);
    EXPECT_FALSE(Has(result.lines, "Failed to load debug shader")) << Joined(result.lines);
    std::uint16_t r = 0, g = 0, b = 0;
    CentreOf(image, r, g, b);
    EXPECT_GT(r, 40) << r << " " << g << " " << b;
    EXPECT_GE(r, 2 * b) << "the debug preset's red, not the cube's blue: " << r << " " << g << " " << b;
  }
  {
    testsupport::ScopedHostRoot elsewhere;  // the list is read again from disk afterwards
    maxon::GetDatabases();
  }
  EXPECT_EQ(maxon::GetDatabases().GetValue().size(), 1u) << "the runs add no database entry";

  // A damaged asset is named at the next run; the other presets still work.
  std::vector<PresetMenuEntry> entries;
  manager->GetDebugPresets(entries);
  const auto green = std::find_if(entries.begin(), entries.end(), [](const PresetMenuEntry& e) { return e.label == "Green"; });
  ASSERT_NE(green, entries.end());
  const std::string greenId = green->value.substr(std::string("asset:///").size());
  const fs::path library = hostRoot / "prefs" / "2024" / "Tamrik" / "assets" / "ostrel user library";
  std::ofstream(library / (greenId + ".asset")) << "tamrik asset 1\nid\t" << greenId << "\ntype";
  const fs::path image = temp / "damaged.png";
  const auto result = testsupport::RenderScript(document.string(), image);
  ASSERT_EQ(result.status, 0) << Joined(result.lines);
  EXPECT_TRUE(Has(result.lines, greenId + ".asset skipped")) << Joined(result.lines);
  std::uint16_t r = 0, g = 0, b = 0;
  CentreOf(image, r, g, b);
  EXPECT_GE(r, 2 * b) << r << " " << g << " " << b;

  hosttest::SetHostFolderRoot(previous);
  std::error_code ec;
  fs::remove_all(temp, ec);
}

}  // namespace

}  // namespace user_preset_render_test
