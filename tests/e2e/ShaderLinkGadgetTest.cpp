// The shader-link gadget of a renderer light's colour, worked through `host` answers files on
// the light's attributes: a constant typed into its colour field, a texture file chosen through
// its mode popup or dropped onto it, or a texture material linked or dropped, colours the floor
// the light shines on ("Clear" takes the texture away again), and the saved document keeps the
// chosen source, which renders the same when the saved document is opened again.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <cstdlib>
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

// The light-filter example with a shader-network material "Glow" whose network is a texture
// of the picture: a material the gadget can link into the light's colour.
fs::path WriteScene(const fs::path& folder, const fs::path& picture) {
  std::ifstream example(std::string(TAMRIK_SOURCE_DIR) + "/examples/light_filter.json");
  json scene = json::parse(example);
  const json image = {{"type", 1033990},
                      {"name", "Picture"},
                      {"position", {100, 100, 0}},
                      {"parameters", {{"200", ParamIdHash("image")}, {std::to_string(ParamIdHash("image.filename")), {{"file", picture.string()}}}}}};
  scene["materials"].push_back({{"type", 1033991},
                                {"name", "Glow"},
                                {"graph",
                                 {{"nodes", {image}},
                                  {"connections", {{{"from", "Picture"}, {"output", 0}, {"to", nullptr}, {"input", 537905099}}}}}}});
  // A host material "Moss" (on no object) whose colour channel links a bitmap shader of the picture.
  scene["materials"].push_back({{"type", "material"},
                                {"name", "Moss"},
                                {"parameters", {{"8000", {{"link", "Moss picture"}}}}},
                                {"shaders", {{{"type", "bitmap"}, {"name", "Moss picture"}, {"parameters", {{"1000", {{"file", picture.string()}}}}}}}}});
  std::ofstream(folder / "scene.json") << scene.dump(1);
  return folder / "scene.json";
}

// The object "Light" of the document saved to `saved`; null where the file holds no document or
// the document no such object.
json SavedLight(const fs::path& saved) {
  std::ifstream in(saved);
  const json document = json::parse(in, nullptr, false);
  if (!document.is_object()) return json();
  for (const json& object : document.value("objects", json::array()))
    if (object.value("name", "") == "Light") return object;
  return json();
}

TEST(ShaderLinkGadget, AConstantOrAChosenTextureColoursTheLightAndIsSaved) {
  const testsupport::RunFolder folder("shader_link_gadget");
  const fs::path green = folder.path / "green.png";
  ASSERT_TRUE(testsupport::WriteColourImage(green, 8, 8, 0.0f, 1.0f, 0.0f));
  const fs::path scene = WriteScene(folder.path, green);
  struct Case {
    const char* what;
    std::string steps;
    int mode;      // the source the saved state holds
    int dominant;  // the channel that leads in the middle of the floor; -1: none (a white light)
    const char* colourSpace = nullptr;  // the light's texture's colour space, when one is chosen
  };
  const std::string chooseGreen = Row() + R"("set": 1100, "value": 2}, {"fileRequest": ")" + green.string() +
                                  R"("}, {"messageBox": "no"})";
  const Case cases[] = {
      {"a constant", Row() + R"("set": 1101, "value": [1, 0, 0]})", 1, 0},
      {"a texture", chooseGreen + ", " + Row() + R"("read": 1104})", 2, 1},
      // A picture's file dragged from the file browser onto the gadget is its texture.
      {"a dropped texture", Row() + R"("drop": 1, "file": ")" + green.string() + R"("})", 2, 1},
      // "Clear" takes the texture away again: the light shines in its own white.
      {"a cleared texture", chooseGreen + ", " + Row() + R"("set": 1103, "value": 1})", 2, -1},
      {"a texture's colour space", chooseGreen + ", " + Row() + R"("press": 1112}, {"popupMenu": "ACEScg"})", 2, 1,
       "ACEScg"},
      // A texture material linked in the material mode's link box, or dropped onto the gadget.
      {"a linked material", Row() + R"("set": 1100, "value": 3}, )" + Row() + R"("drop": 1110, "element": "Glow"})", 3, 1},
      {"a dropped material", Row() + R"("drop": 1, "element": "Glow"})", 3, 1},
      // A bitmap shader dragged from another element's link field: the light takes a copy.
      {"a dragged bitmap shader", Row() + R"("drop": 1, "shader": {"element": "Moss", "parameter": 8000}})", 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(folder.path / "answers.json") << R"({"steps": [)" << c.steps << "]}";
    const fs::path picture = folder.path / "light.png", saved = folder.path / "saved.json";
    const testsupport::ProgramRun run = testsupport::RunHost(
        {"-plugins", TAMRIK_PLUGINS_DIR, "-render", scene.string(),
         "-answers", (folder.path / "answers.json").string(), "-save", saved.string(), "-oimage", picture.string()},
        folder.path.string());
    ASSERT_EQ(run.status, 0) << Joined(run.lines);
    const testsupport::Picture image = testsupport::LoadPicture(picture);
    ASSERT_TRUE(image);
    const testsupport::Rgb centre = testsupport::PixelAt(image, image->GetBw() / 2, image->GetBh() / 2);
    const int channels[3] = {centre.r, centre.g, centre.b};
    for (int i = 0; i < 3; ++i) {
      if (c.dominant < 0) {
        EXPECT_GT(channels[i], 40) << centre.r << " " << centre.g << " " << centre.b;
        EXPECT_LT(std::abs(channels[i] - channels[0]), 8) << centre.r << " " << centre.g << " " << centre.b;
      } else if (i != c.dominant) {
        EXPECT_GT(channels[c.dominant], 4 * channels[i] + 10) << centre.r << " " << centre.g << " " << centre.b;
      }
    }

    std::ifstream in(saved);
    const json document = json::parse(in, nullptr, false);
    ASSERT_TRUE(document.is_object());
    for (const json& object : document["objects"]) {
      if (object.value("name", "") == "Light") {
        const json& state =
            object["parameters"]["9988000"]["container"][std::to_string(ParamIdHash("distant_light.color"))]["container"];
        EXPECT_EQ(state.value("101", 0), c.mode) << state.dump();
        if (c.mode == 3) {
          EXPECT_EQ(state.value("104", json()), json({{"link", "Glow"}})) << state.dump();
        }
        if (c.dominant < 0) {
          EXPECT_EQ(object.value("shaders", json::array()), json::array()) << "the cleared texture is gone";
          EXPECT_FALSE(state.contains("103")) << state.dump();
        } else if (c.mode == 2) {
          // The chosen texture is the light's own shader, linked by the id the document gives it.
          const json shaders = object.value("shaders", json::array());
          ASSERT_EQ(shaders.size(), 1U) << shaders.dump();
          const json& shader = shaders[0];
          EXPECT_EQ(shader.value("parameters", json::object()).value("1000", json::object()).value("file", ""), green.string());
          EXPECT_EQ(state.value("103", json()), json({{"linkId", shader.value("id", 0)}}));
          if (c.colourSpace) {
            EXPECT_EQ(shader["parameters"].value("10101", ""), c.colourSpace) << shader.dump();
            EXPECT_EQ(shader["parameters"].value("10102", 0), 1) << "the colour space is set: " << shader.dump();
          }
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

// What the gadget does not take fails the run: a host material (no shader network) and a file
// that is no picture.
TEST(ShaderLinkGadget, ADropOfWhatTheGadgetDoesNotTakeFailsTheRun) {
  const testsupport::RunFolder folder("shader_link_refused");
  const fs::path notes = folder.path / "notes.txt";
  std::ofstream(notes) << "no picture";
  const fs::path scene = WriteScene(folder.path, notes);
  const std::string gadget = "the gadget 1 of attributes \"Light\" (parameter " +
                             std::to_string(ParamIdHash("distant_light.color")) + ") does not take ";
  const struct {
    std::string drop, refusal;
  } cases[] = {
      {R"("element": "White")", gadget + "\"White\""},
      {R"("file": ")" + notes.string() + "\"", gadget + "the file \"" + notes.string() + "\""},
  };
  for (const auto& c : cases) {
    std::ofstream(folder.path / "answers.json") << R"({"steps": [)" << Row() << R"("drop": 1, )" << c.drop << "}]}";
    const testsupport::ProgramRun run = testsupport::RunHost(
        {"-plugins", TAMRIK_PLUGINS_DIR, "-load", scene.string(), "-answers", (folder.path / "answers.json").string()},
        folder.path.string());
    EXPECT_EQ(run.status, 1) << Joined(run.lines);
    EXPECT_NE(Joined(run.lines).find(c.refusal), std::string::npos) << c.refusal << "\n" << Joined(run.lines);
  }
}

// The expanded gadget shows the chosen texture's own attributes through the light's additional
// link parameter (the renderer parameter's own name and "_link"), which then links the light's
// own shader; the compact gadget empties it again.
TEST(ShaderLinkGadget, TheExpandedGadgetLinksItsTextureInTheAdditionalLinkParameter) {
  const testsupport::RunFolder folder("shader_link_expanded");
  const fs::path green = folder.path / "green.png";
  ASSERT_TRUE(testsupport::WriteColourImage(green, 8, 8, 0.0f, 1.0f, 0.0f));
  const fs::path scene = WriteScene(folder.path, green);
  const std::string link = std::to_string(ParamIdHash("color_link"));
  const std::string chooseGreen = Row() + R"("set": 1100, "value": 2}, {"fileRequest": ")" + green.string() +
                                  R"("}, {"messageBox": "no"}, )" + Row() + R"("layout": "expanded"})";
  for (const bool compactAgain : {false, true}) {
    SCOPED_TRACE(compactAgain ? "compact again" : "expanded");
    std::ofstream(folder.path / "answers.json")
        << R"({"steps": [)" << chooseGreen << (compactAgain ? ", " + Row() + R"("layout": "compact"})" : "") << "]}";
    const fs::path saved = folder.path / "saved.json";
    const testsupport::ProgramRun run = testsupport::RunHost(
        {"-plugins", TAMRIK_PLUGINS_DIR, "-load", scene.string(), "-answers", (folder.path / "answers.json").string(),
         "-save", saved.string()},
        folder.path.string());
    ASSERT_EQ(run.status, 0) << Joined(run.lines);
    const json light = SavedLight(saved);
    ASSERT_TRUE(light.is_object()) << "no light in the saved document";
    const json shaders = light.value("shaders", json::array());
    ASSERT_EQ(shaders.size(), 1U) << light.dump();
    const json linked = light["parameters"].value(link, json());
    if (compactAgain)
      EXPECT_TRUE(linked.is_null() || linked == json({{"link", nullptr}})) << linked.dump();
    else
      EXPECT_EQ(linked, json({{"linkId", shaders[0].value("id", 0)}})) << light.dump();
  }
}

// A picture asset dragged from the host's asset browser (its URL, a list of file references) is
// the light's texture: the floor turns green, and the saved light reads the asset's URL, which
// renders the same when the saved document is opened again.
TEST(ShaderLinkGadget, APictureAssetFromTheAssetBrowserIsTheLightsTexture) {
  const testsupport::RunFolder folder("shader_link_asset");
  const fs::path studio = folder.path / "tmp/tamrik-host/app/assets/Studio";
  fs::create_directories(studio);
  std::ofstream(studio / "tex_moss.asset") << "tamrik asset 1\nid\ttex_moss\nversion\t1\ntype\tnet.maxon.assettype.file\n"
                                              "meta\tnet.maxon.object.base.name\tstring\t\tMoss\n";
  ASSERT_TRUE(testsupport::WriteColourImage(studio / "tex_moss~.png", 8, 8, 0.0f, 1.0f, 0.0f));
  const std::vector<std::string> environment{"TMPDIR=" + (folder.path / "tmp").string()};
  const fs::path scene = WriteScene(folder.path, folder.path / "unused.png");
  std::ofstream(folder.path / "answers.json") << R"({"steps": [{"command": 1054225}, )" << Row()
                                              << R"("drop": 1, "asset": "Moss"}]})";
  const fs::path picture = folder.path / "light.png", saved = folder.path / "saved.json", again = folder.path / "again.png";
  const testsupport::ProgramRun run = testsupport::RunHost(
      {"-plugins", TAMRIK_PLUGINS_DIR, "-render", scene.string(), "-answers", (folder.path / "answers.json").string(),
       "-save", saved.string(), "-oimage", picture.string()},
      folder.path.string(), environment);
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  const testsupport::ProgramRun reload = testsupport::RunHost(
      {"-plugins", TAMRIK_PLUGINS_DIR, "-render", saved.string(), "-oimage", again.string()}, folder.path.string(),
      environment);
  ASSERT_EQ(reload.status, 0) << Joined(reload.lines);
  for (const fs::path& rendered : {picture, again}) {
    SCOPED_TRACE(rendered.filename().string());
    const testsupport::Picture image = testsupport::LoadPicture(rendered);
    ASSERT_TRUE(image);
    const testsupport::Rgb centre = testsupport::PixelAt(image, image->GetBw() / 2, image->GetBh() / 2);
    EXPECT_GT(centre.g, 4 * std::max(centre.r, centre.b) + 10) << centre.r << " " << centre.g << " " << centre.b;
  }
  const json light = SavedLight(saved);
  ASSERT_TRUE(light.is_object()) << "no light in the saved document";
  const json shaders = light.value("shaders", json::array());
  ASSERT_EQ(shaders.size(), 1U) << light.dump();
  EXPECT_EQ(shaders[0]["parameters"]["1000"].value("file", ""), "asset:///tex_moss~.png") << shaders.dump();
}

}  // namespace

}  // namespace shader_link_gadget_test
