// The preset popups of a renderer shader's parameters worked through `host` answers files: the
// renderer's metadata beside the user's renderer plug-ins gives an image node's scale and
// multiply a list of named presets, and the preset the user picks in the attribute manager's
// popup is what the saved document holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "c4d.h"
#include "ox/ox.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "support/ProgramRun.h"
#include "support/RenderScript.h"

namespace preset_popup_answers_test {  // this file's helpers and tests, apart from its neighbours'

using json = nlohmann::json;
namespace fs = std::filesystem;

namespace {

using testsupport::Joined;

constexpr int kRendererShaderNode = 1033990;
constexpr int kPresetButton = 1003;  // the popup of the preset GUIs

// The network example with an image node "Tex" feeding the surface's colour; the render settings
// name the folder of the renderer metadata as their plug-in search path.
fs::path Document(const fs::path& folder, const std::string& metadata) {
  fs::create_directories(folder / "renderer");
  std::ofstream(folder / "renderer" / "presets.mtd") << metadata;
  std::ifstream example(std::string(TAMRIK_SOURCE_DIR) + "/examples/network_graph.json");
  json document = json::parse(example);
  document["materials"][0]["graph"]["nodes"].push_back(
      {{"type", kRendererShaderNode}, {"name", "Tex"}, {"position", {100, 100, 0}}, {"parameters", {{"200", ParamIdHash("image")}}}});
  document["materials"][0]["graph"]["connections"].push_back(
      {{"from", "Tex"}, {"output", 0}, {"to", "Surface"}, {"input", ParamIdHash("standard_surface.base_color")}});
  document["renderData"][0]["videoPosts"][0]["parameters"][std::to_string(ParamIdHash("options.plugin_searchpath"))] =
      (folder / "renderer").string();
  std::ofstream(folder / "document.json") << document.dump(1);
  return folder / "document.json";
}

// `host -load DOC -answers STEPS -save after.json`: the image node's parameters as saved (null
// when nothing was saved).
json SavedTexParameters(const fs::path& folder, const fs::path& document, const std::string& steps,
                        testsupport::ProgramRun& run) {
  std::ofstream(folder / "answers.json") << "{\"steps\": [" + steps + "]}";
  const fs::path saved = folder / "after.json";
  run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load", document.string(), "-answers",
                              (folder / "answers.json").string(), "-save", saved.string()},
                             folder.string());
  std::ifstream in(saved);
  const json written = in ? json::parse(in, nullptr, false) : json();
  if (!written.is_object()) return json();
  for (const json& node : written["materials"][0]["graph"]["nodes"])
    if (node.value("name", "") == "Tex") return node.value("parameters", json::object());
  return json();
}

std::string Row(const char* parameter) {
  return R"({"attributes": {"element": "Tex", "parameter": )" + std::to_string(ParamIdHash(parameter)) + "}, ";
}

}  // namespace

// A float, a colour (the colour preset popup) and a callback that writes another parameter of
// the node: each picked by its name in the popup.
TEST(PresetPopupInHost, APickedPresetIsWhatTheSavedDocumentHolds) {
  struct Case {
    const char* what;
    const char* metadata;
    const char* row;
    const char* preset;
    const char* saved;  // the parameter the preset reaches
    json value;
  };
  const Case cases[] = {
      {"float", "node image\nparam sscale\nc4d_widget STRING \"preset\"\nc4d_presets STRING \"half=0.5;double=2\"\n",
       "image.sscale", "double", "image.sscale", 2.0},
      {"colour", "node image\nparam multiply\nc4d_widget STRING \"preset\"\nc4d_presets STRING \"red=1,0,0;grey=0.5,0.5,0.5\"\n",
       "image.multiply", "grey", "image.multiply", json::array({0.5, 0.5, 0.5})},
      // The callback names the node's first parameter labelled "Scale" (its S scale), which takes the
      // preset as its own type; the popup's own parameter stays.
      {"callback", "node image\nparam mipmap_bias\nc4d_widget STRING \"preset\"\nc4d_presets STRING \"sharp=-2;soft=3\"\n"
                   "c4d_preset_callback STRING \"Scale\"\n",
       "image.mipmap_bias", "soft", "image.sscale", 3.0},
  };
  for (const Case& c : cases) {
    const testsupport::RunFolder folder(std::string("preset_popup_") + c.what);
    const fs::path document = Document(folder.path, c.metadata);
    testsupport::ProgramRun run;
    const json parameters = SavedTexParameters(
        folder.path, document, Row(c.row) + R"("set": )" + std::to_string(kPresetButton) + R"(, "value": ")" + c.preset + "\"}",
        run);
    ASSERT_EQ(run.status, 0) << c.what << "\n" << Joined(run.lines);
    const std::string key = std::to_string(ParamIdHash(c.saved));
    ASSERT_TRUE(parameters.contains(key)) << c.what << "\n" << parameters.dump(1);
    EXPECT_EQ(parameters[key], c.value) << c.what << "\n" << parameters.dump(1);
    if (std::string(c.row) != c.saved) {
      // The popup's own parameter stays a new node's, which a saved document leaves out: loaded
      // back, the saved document's scene has the node's value as before, beside the preset's.
      const std::string own = std::to_string(ParamIdHash(c.row));
      if (parameters.contains(own)) { EXPECT_EQ(parameters[own], 0) << c.what << ": the popup's own parameter stays"; }
      const fs::path scene = folder.path / "after.osc";
      const auto exported = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-ostrelSceneExport",
                                                  "scene=" + (folder.path / "after.json").string() + ";filename=" +
                                                      scene.string() + ";asciiOsc"},
                                                 folder.path.string());
      ASSERT_EQ(exported.status, 0) << Joined(exported.lines);
      OxBegin();
      OtUniverse* universe = OxUniverse();
      ASSERT_TRUE(OxSceneLoad(universe, scene.string().c_str(), nullptr));
      const OtNode* tex = OxNodeLookUpByName(universe, OtString("/Blue|Tex"));
      ASSERT_NE(tex, nullptr) << c.what;
      EXPECT_EQ(OxNodeGetInt(tex, OtString("mipmap_bias")), 0) << c.what << ": the popup's own parameter stays";
      EXPECT_EQ(OxNodeGetFlt(tex, OtString("sscale")), 3.0f) << c.what;
      OxUniverseDestroy(universe);
      OxEnd();
    }
  }
}

}  // namespace preset_popup_answers_test
