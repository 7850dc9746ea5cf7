// OSL shader nodes seen through the `host` program: a shader-network material whose surface
// colour comes from an OSL node renders what the node's code computes with the node's
// parameters; in the interactive render a new code compiles again, its parameter list
// replacing the old one, as the attribute manager edits the node; and a material exported to
// a scene file comes back through the material import with its OSL node's code, values and
// link.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "c4d.h"
#include "plugin/util/ids/HashName.h"
#include "support/LinearPictures.h"
#include "support/PictureFile.h"
#include "support/RenderScript.h"

namespace osl_shader_picture_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

using testsupport::Joined;
using testsupport::Rgb;
using testsupport::RunFolder;

constexpr int kOslNode = 1050718, kEntryParameter = 200, kBaseColor = 1044225467;
const std::string kCode = std::to_string(NameId("osl", "code"));

// A 2 x 2 checker over each face's uv: red where u and v fall in the same half, else blue.
const std::string kChecker =
    "shader checker(float scale = 2,\n"
    "    color a = color(0.9, 0.1, 0.1), color b = color(0.1, 0.1, 0.9),\n"
    "    output color Cout = 0)\n"
    "{\n"
    "    float s = floor(u * scale) + floor(v * scale);\n"
    "    Cout = fmod(s, 2) < 1 ? a : b;\n"
    "}\n";

// Other code with another input: green (its input "left") on the left half, grey on the right.
const std::string kStripes =
    "shader stripes(color left = color(0.1, 0.8, 0.1),\n"
    "    output color Cout = 0)\n"
    "{\n"
    "    Cout = u < 0.5 ? left : color(0.8);\n"
    "}\n";

// The shader-network example, its surface's colour linked from the OSL node "Checker".
fs::path OslDocument(const fs::path& folder, const json& oslParameters = json::object()) {
  std::ifstream in(std::string(TAMRIK_SOURCE_DIR) + "/examples/network_graph.json");
  json document = json::parse(in);
  testsupport::WithoutDisplayView(document);
  json parameters = {{std::to_string(kEntryParameter), NameId("osl")}, {kCode, kChecker}};
  parameters.update(oslParameters);
  json& graph = document["materials"][0]["graph"];
  graph["nodes"].push_back({{"type", kOslNode}, {"name", "Checker"}, {"position", {100, 100, 0}}, {"parameters", parameters}});
  graph["connections"].push_back({{"from", "Checker"}, {"output", 0}, {"to", "Surface"}, {"input", kBaseColor}});
  const fs::path path = folder / "osl.json";
  std::ofstream(path) << document.dump(1);
  return path;
}

// The mean colour of a 7 x 7 square around a point given as shares of the picture's size.
Rgb MeanAt(const testsupport::Picture& picture, double fx, double fy) {
  const Int32 cx = static_cast<Int32>(fx * picture->GetBw()), cy = static_cast<Int32>(fy * picture->GetBh());
  Rgb sum;
  int count = 0;
  for (Int32 y = cy - 3; y <= cy + 3; ++y)
    for (Int32 x = cx - 3; x <= cx + 3; ++x, ++count) {
      const Rgb p = testsupport::PixelAt(picture, x, y);
      sum.r += p.r, sum.g += p.g, sum.b += p.b;
    }
  return {sum.r / count, sum.g / count, sum.b / count};
}

// The four quarters of the cube's front face (it spans about 0.28 to 0.75 across and 0.28
// to 0.87 down); u grows to the right, so the upper left and lower right quarters have u and v
// in the same half.
struct Quarters {
  Rgb upperLeft, upperRight, lowerLeft, lowerRight;
};
Quarters FrontFace(const testsupport::Picture& picture) {
  if (!picture) return {};
  return {MeanAt(picture, 0.38, 0.42), MeanAt(picture, 0.62, 0.42), MeanAt(picture, 0.38, 0.75), MeanAt(picture, 0.62, 0.75)};
}

bool Dominant(const Rgb& c, int Rgb::*channel) {
  const int others = c.r + c.g + c.b - c.*channel;
  return c.*channel > 40 && c.*channel > others;  // more than the other two together
}

std::string Show(const Rgb& c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

}  // namespace

// The checker's colours by pixel, first with its defaults, then with the node's own value for
// its input "a": the parameters of the compiled code are the node's.
TEST(OslShaderPicture, ACheckerNodeRendersItsCodeWithTheNodesParameters) {
  const RunFolder folder("osl_checker");
  const struct {
    const char* what;
    json parameters;
    int Rgb::*first;  // the colour where u and v fall in the same half
  } cases[] = {
      {"defaults", json::object(), &Rgb::r},
      {"the node's value of a", {{std::to_string(NameId("osl", "param_a")), {0.1, 0.9, 0.1}}}, &Rgb::g},
  };
  for (const auto& c : cases) {
    const fs::path document = OslDocument(folder.path, c.parameters);
    const fs::path image = folder.path / "osl.png";
    fs::remove(image);
    const auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-render", document.string(), "-oimage", image.string()});
    ASSERT_EQ(run.status, 0) << Joined(run.lines);
    const testsupport::Picture picture = testsupport::LoadPicture(image);
    ASSERT_TRUE(picture) << c.what;
    const Quarters q = FrontFace(picture);
    EXPECT_TRUE(Dominant(q.upperLeft, c.first)) << c.what << ": upper left " << Show(q.upperLeft);
    EXPECT_TRUE(Dominant(q.lowerRight, c.first)) << c.what << ": lower right " << Show(q.lowerRight);
    EXPECT_TRUE(Dominant(q.upperRight, &Rgb::b)) << c.what << ": upper right " << Show(q.upperRight);
    EXPECT_TRUE(Dominant(q.lowerLeft, &Rgb::b)) << c.what << ": lower left " << Show(q.lowerLeft);
  }
}

// In the interactive render the user types new code into the node's attributes: the picture
// shows the new code, and its new input "left" (the checker's inputs gone) takes the value the
// user then gives it.
TEST(OslShaderPicture, NewCodeInTheInteractiveRenderCompilesAgainAndItsParametersFollow) {
  const RunFolder folder("osl_ipr");
  const fs::path document = OslDocument(folder.path);
  const json edits = {
      {"edits",
       {{{"edit", "window"}, {"steps", {{{"element", "Checker"}, {"set", NameId("osl", "code")}, {"value", kStripes}}}}},
        {{"edit", "window"},
         {"steps", {{{"element", "Checker"}, {"set", NameId("osl", "param_left")}, {"value", {0.9, 0.9, 0.1}}}}}}}}};
  std::ofstream(folder.path / "edits.json") << edits.dump();
  const fs::path image = folder.path / "ipr.png";
  const auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load", document.string(), "-ipr", "-edits",
                                         (folder.path / "edits.json").string(), "-oimage", image.string()});
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  const auto picture = [&](int number) {
    return testsupport::LoadPicture(folder.path / ("ipr_000" + std::to_string(number) + ".png"));
  };
  const testsupport::Picture checker = picture(0), stripe = picture(1), yellow = picture(2);
  ASSERT_TRUE(checker && stripe && yellow) << Joined(run.lines);

  const Quarters before = FrontFace(checker);
  EXPECT_TRUE(Dominant(before.upperLeft, &Rgb::r)) << Show(before.upperLeft);
  EXPECT_TRUE(Dominant(before.lowerLeft, &Rgb::b)) << Show(before.lowerLeft);

  const Quarters code = FrontFace(stripe);
  for (const Rgb& left : {code.upperLeft, code.lowerLeft}) EXPECT_TRUE(Dominant(left, &Rgb::g)) << "new code: " << Show(left);
  for (const Rgb& right : {code.upperRight, code.lowerRight}) {
    EXPECT_GT(right.r, 60) << "new code, grey: " << Show(right);
    EXPECT_NEAR(right.r, right.g, 8) << Show(right);
    EXPECT_NEAR(right.g, right.b, 8) << Show(right);
  }

  const Quarters value = FrontFace(yellow);
  for (const Rgb& left : {value.upperLeft, value.lowerLeft}) {
    EXPECT_GT(left.r, 3 * left.b) << "the new input's value: " << Show(left);
    EXPECT_GT(left.g, 3 * left.b) << Show(left);
  }
  EXPECT_NEAR(value.upperRight.r, code.upperRight.r, 4) << "the grey half stays as it was";
}

// Exported with the node's own value of "a" (green) and imported into another document, the
// material keeps the OSL node's code, its value and its link into the surface, and renders the
// green and blue checker there.
TEST(OslShaderPicture, AnImportedMaterialKeepsItsOslNodeWithItsValuesAndLink) {
  const RunFolder folder("osl_import");
  const std::string aId = std::to_string(NameId("osl", "param_a"));
  const fs::path exported = OslDocument(folder.path, {{aId, {0.1, 0.9, 0.1}}});
  const fs::path file = folder.path / "materials.osc";
  auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-ostrelMaterialExport",
                                   "scene=" + exported.string() + ";filename=" + file.string() + ";format=osc;materials=Blue"});
  ASSERT_EQ(run.status, 0) << Joined(run.lines);

  std::ofstream(folder.path / "answers.json") << json({{"steps", {{{"fileRequest", file.string()}}}}}).dump();
  const fs::path saved = folder.path / "imported.json";
  run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load", testsupport::kCubeExample, "-command", "1053547",
                              "-answers", (folder.path / "answers.json").string(), "-save", saved.string()});
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  std::ifstream in(saved);
  json document = json::parse(in, nullptr, false);
  ASSERT_FALSE(document.is_discarded()) << Joined(run.lines);
  json* imported = nullptr;
  for (json& material : document["materials"])
    if (material.value("name", "") == "Blue") imported = &material;
  ASSERT_NE(imported, nullptr) << document["materials"].dump(1).substr(0, 2000);
  const json& graph = (*imported)["graph"];
  const json* osl = nullptr;
  for (const json& node : graph["nodes"])
    if (node.value("type", 0) == kOslNode) osl = &node;
  ASSERT_NE(osl, nullptr) << graph.dump(1).substr(0, 2000);
  EXPECT_EQ((*osl)["parameters"].value(kCode, ""), kChecker);
  const json& a = (*osl)["parameters"][aId];
  ASSERT_TRUE(a.is_array() && a.size() == 3) << osl->dump();
  EXPECT_NEAR(a[1].get<double>(), 0.9, 1e-6) << a.dump();
  const bool linked = std::any_of(graph["connections"].begin(), graph["connections"].end(), [&](const json& c) {
    return c.value("from", "") == (*osl)["name"] && c.value("input", 0) == kBaseColor;
  });
  EXPECT_TRUE(linked) << "the OSL node feeds the surface's colour: " << graph["connections"].dump();

  // The cube wears the imported material.
  for (json& object : document["objects"])
    if (object.contains("tags"))
      for (json& tag : object["tags"])
        if (tag.contains("material")) tag["material"] = "Blue";
  testsupport::WithoutDisplayView(document);
  const fs::path wearing = folder.path / "wearing.json";
  std::ofstream(wearing) << document.dump(1);
  const fs::path image = folder.path / "imported.png";
  run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-render", wearing.string(), "-oimage", image.string()});
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  const Quarters q = FrontFace(testsupport::LoadPicture(image));
  EXPECT_TRUE(Dominant(q.upperLeft, &Rgb::g)) << Show(q.upperLeft);
  EXPECT_TRUE(Dominant(q.upperRight, &Rgb::b)) << Show(q.upperRight);
}

// The OSL node of a node material, its code and then its new input set as the node editor's
// attributes set them: the material renders the checker, then the new code, then the new
// input's value (the node's translator hears of the change through its material).
TEST(OslShaderPicture, ANodeMaterialsOslNodeFollowsNewCodeInTheInteractiveRender) {
  const RunFolder folder("osl_node_material");
  std::ifstream in(std::string(TAMRIK_SOURCE_DIR) + "/examples/node_material.json");
  json document = json::parse(in);
  testsupport::WithoutDisplayView(document);
  json& graph = document["materials"][0]["nodeGraphs"][0];
  graph["nodes"].push_back({{"id", "osl"}, {"asset", "com.quandrel.ostrel.shader.osl"}, {"name", "Checker"}, {"ports", {{"code", kChecker}}}});
  graph["connections"].push_back({{"from", {"osl", "param_Cout"}}, {"to", {"standard_surface", "base_color"}}});
  const fs::path path = folder.path / "node_material.json";
  std::ofstream(path) << document.dump(1);
  const json edits = {{"edits",
                       {{{"edit", "ports"}, {"material", "Green"}, {"node", "Checker"}, {"ports", {{"code", kStripes}}}},
                        {{"edit", "ports"}, {"material", "Green"}, {"node", "Checker"}, {"ports", {{"param_left", {0.9, 0.9, 0.1}}}}}}}};
  std::ofstream(folder.path / "edits.json") << edits.dump();
  const fs::path image = folder.path / "ipr.png";
  const auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load", path.string(), "-ipr", "-edits",
                                         (folder.path / "edits.json").string(), "-oimage", image.string()});
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  const auto picture = [&](int number) {
    return testsupport::LoadPicture(folder.path / ("ipr_000" + std::to_string(number) + ".png"));
  };
  const Quarters checker = FrontFace(picture(0)), stripes = FrontFace(picture(1)), yellow = FrontFace(picture(2));
  EXPECT_TRUE(Dominant(checker.upperLeft, &Rgb::r)) << Show(checker.upperLeft);
  EXPECT_TRUE(Dominant(checker.upperRight, &Rgb::b)) << Show(checker.upperRight);
  EXPECT_TRUE(Dominant(stripes.upperLeft, &Rgb::g)) << "new code: " << Show(stripes.upperLeft);
  EXPECT_NEAR(stripes.upperRight.r, stripes.upperRight.b, 8) << "new code, grey: " << Show(stripes.upperRight);
  EXPECT_GT(yellow.upperLeft.r, 3 * yellow.upperLeft.b) << "the new input's value: " << Show(yellow.upperLeft);
  EXPECT_GT(yellow.upperLeft.g, 3 * yellow.upperLeft.b) << Show(yellow.upperLeft);
}

}  // namespace osl_shader_picture_test
