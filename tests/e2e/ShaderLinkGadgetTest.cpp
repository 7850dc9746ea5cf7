// The shader-link gadget of a renderer light's colour, worked through `host` answers files on
// the light's attributes: a constant typed into its colour field, or a texture file chosen
// through its mode popup, colours the floor the light shines on, and the saved document keeps
// the chosen source, which renders the same when the saved document is opened again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "c4d.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "support/ColourImageFile.h"
#include "support/PictureFile.h"
#include "support/RenderScript.h"

namespace shader_link_gadget_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;
using json = nlohmann::json;
using testsupport::Joined;

namespace {

std::string Row() {
  return R"({"attributes": {"element": "Light", "parameter": )" + std::to_string(ParamIdHash("distant_light.color")) +
         "}, ";
}

TEST(ShaderLinkGadget, AConstantOrAChosenTextureColoursTheLightAndIsSaved) {
  const testsupport::RunFolder folder("shader_link_gadget");
  const fs::path green = folder.path / "green.png";
  ASSERT_TRUE(testsupport::WriteColourImage(green, 8, 8, 0.0f, 1.0f, 0.0f));
  struct Case {
    const char* what;
    std::string steps;
    int mode;      // the source the saved state holds
    int dominant;  // the channel that leads in the middle of the floor
  };
  const Case cases[] = {
      {"a constant", Row() + R"("set": 1101, "value": [1, 0, 0]})", 1, 0},
      {"a texture", Row() + R"("set": 1100, "value": 2}, {"fileRequest": ")" + green.string() +
                        R"("}, {"messageBox": "no"}, )" + Row() + R"("read": 1104})",
       2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(folder.path / "answers.json") << R"({"steps": [)" << c.steps << "]}";
    const fs::path picture = folder.path / "light.png", saved = folder.path / "saved.json";
    const testsupport::ProgramRun run = testsupport::RunHost(
        {"-plugins", TAMRIK_PLUGINS_DIR, "-render", std::string(TAMRIK_SOURCE_DIR) + "/examples/light_filter.json",
         "-answers", (folder.path / "answers.json").string(), "-save", saved.string(), "-oimage", picture.string()},
        folder.path.string());
    ASSERT_EQ(run.status, 0) << Joined(run.lines);
    const testsupport::Picture image = testsupport::LoadPicture(picture);
    ASSERT_TRUE(image);
    const testsupport::Rgb centre = testsupport::PixelAt(image, image->GetBw() / 2, image->GetBh() / 2);
    const int channels[3] = {centre.r, centre.g, centre.b};
    for (int i = 0; i < 3; ++i) {
      if (i == c.dominant) continue;
      EXPECT_GT(channels[c.dominant], 4 * channels[i] + 10) << centre.r << " " << centre.g << " " << centre.b;
    }

    std::ifstream in(saved);
    const json document = json::parse(in, nullptr, false);
    ASSERT_TRUE(document.is_object());
    for (const json& object : document["objects"]) {
      if (object.value("name", "") == "Light") {
        const json& state =
            object["parameters"]["9988000"]["container"][std::to_string(ParamIdHash("distant_light.color"))]["container"];
        EXPECT_EQ(state.value("101", 0), c.mode) << state.dump();
        if (c.mode == 2) {
          // The chosen texture is the light's own shader, linked by the id the document gives it.
          const json shaders = object.value("shaders", json::array());
          ASSERT_EQ(shaders.size(), 1U) << shaders.dump();
          const json& shader = shaders[0];
          EXPECT_EQ(shader.value("parameters", json::object()).value("1000", json::object()).value("file", ""), green.string());
          EXPECT_EQ(state.value("103", json()), json({{"linkId", shader.value("id", 0)}}));
        }
      }
    }

    // The saved document, opened afresh, keeps the light's own shader and the link to it.
    const fs::path again = folder.path / "again.png";
    const testsupport::ProgramRun reload = testsupport::RunHost(
        {"-plugins", TAMRIK_PLUGINS_DIR, "-render", saved.string(), "-oimage", again.string()}, folder.path.string());
    ASSERT_EQ(reload.status, 0) << Joined(reload.lines);
    for (const std::string& line : run.lines) EXPECT_EQ(line.find("Not saved in the document"), std::string::npos) << line;
    const testsupport::Picture reloaded = testsupport::LoadPicture(again);
    ASSERT_TRUE(reloaded);
    const testsupport::Rgb same = testsupport::PixelAt(reloaded, reloaded->GetBw() / 2, reloaded->GetBh() / 2);
    EXPECT_NEAR(same.r, centre.r, 2);
    EXPECT_NEAR(same.g, centre.g, 2);
    EXPECT_NEAR(same.b, centre.b, 2);
  }
}

}  // namespace

}  // namespace shader_link_gadget_test
