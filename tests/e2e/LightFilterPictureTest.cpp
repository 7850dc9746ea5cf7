// Light filters through the `host` program: a user's click on a light's "Add Light Filter"
// button (an answers step on the light's attributes, its menu answered "light_blocker" or
// "gobo") puts a new filter material in the light's filter list, which the saved document holds
// by name. Placed over half of a lit floor, the blocker darkens that half and leaves the other
// as it was; a gobo in front of a spot light projects its slide's colours onto the floor.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

#include "c4d.h"
#include "support/LinearPictures.h"
#include "support/PictureFile.h"
#include "support/RenderScript.h"

namespace light_filter_picture_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

using testsupport::Joined;

const std::string kExamples = std::string(TAMRIK_SOURCE_DIR) + "/examples/";
constexpr const char* kFilterList = "100103";
// The blocker's parameters (ids of its renderer parameters).
constexpr const char* kDensity = "945478356";
constexpr const char* kGeometryMatrix = "1369565716";
constexpr const char* kGeometry = "1101";  // the blocker's geometry object (with "use_geometry" 1100 on)
constexpr int kBlockerGeometry = 1035772;
constexpr int kBlockerNode = 1035773;  // the blocker's own operator
// The light's entry and a spot light's cone.
constexpr const char* kLightType = "101";
constexpr int kSpotLight = 876943490;
constexpr const char* kConeAngle = "1541806011";
// A shader-network node, the renderer entry it stands for, and those of the gobo and checker.
constexpr int kShaderNode = 1033990;
constexpr const char* kNodeType = "200";
constexpr int kGobo = 2090299340;
constexpr int kSlidemap = 376897207;  // the gobo's input port
constexpr int kCheckerboard = 1208643042;
constexpr const char* kCheckerColor1 = "158917504";
constexpr const char* kCheckerColor2 = "158917503";
constexpr const char* kCheckerVFrequency = "34844599";

json ReadJson(const fs::path& file) {
  std::ifstream in(file);
  return json::parse(in, nullptr, false);
}

json* Named(json& list, const std::string& name) {
  for (json& element : list)
    if (element.value("name", "") == name) return &element;
  return nullptr;
}

// The graph node of a material whose node stands for a renderer entry.
json* NodeOfEntry(json& material, int entry) {
  if (!material.contains("graph")) return nullptr;
  for (json& node : material["graph"]["nodes"])
    if (node.contains("parameters") && node["parameters"].value(kNodeType, 0) == entry) return &node;
  return nullptr;
}

// The graph node of a material of an operator: a saved node's values may all be a new node's,
// which a saved document leaves out, and its operator is what it is.
json* NodeOfOperator(json& material, int op) {
  if (!material.contains("graph")) return nullptr;
  for (json& node : material["graph"]["nodes"])
    if (node.value("type", 0) == op) return &node;
  return nullptr;
}

struct Halves {
  testsupport::Rgb left, right;  // the floor's -x and +x halves, away from the seam
};

class LightFilterPicture : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  Halves Render(json document, const std::string& name) {
    testsupport::WithoutDisplayView(document);
    const fs::path file = folder / (name + ".json");
    std::ofstream(file) << document.dump(2);
    const fs::path image = folder / (name + ".png");
    const auto run = testsupport::RenderScript(file.string(), image);
    EXPECT_EQ(run.status, 0) << name << "\n" << Joined(run.lines);
    const testsupport::Picture picture = testsupport::LoadPicture(image);
    if (!picture) {
      ADD_FAILURE() << "no picture " << image;
      return {};
    }
    const Int32 w = picture->GetBw(), h = picture->GetBh();
    const auto mean = [&](Int32 x0, Int32 x1) {
      testsupport::Rgb sum;
      int count = 0;
      for (Int32 y = h * 2 / 5; y < h * 3 / 5; ++y)
        for (Int32 x = x0; x < x1; ++x, ++count) {
          const testsupport::Rgb p = testsupport::PixelAt(picture, x, y);
          sum.r += p.r, sum.g += p.g, sum.b += p.b;
        }
      return testsupport::Rgb{sum.r / count, sum.g / count, sum.b / count};
    };
    return {mean(w * 3 / 10, w * 9 / 20), mean(w * 11 / 20, w * 7 / 10)};
  }

  // The example with the user's click on the light's "Add Light Filter" button, its menu
  // answered `filter`, saved; the document read back.
  json AddFilter(const std::string& filter) {
    const fs::path answers = folder / ("add_" + filter + ".json");
    std::ofstream(answers) << json{{"steps", {{{"element", "Light"}, {"press", 100105}}, {{"popupMenu", filter}}}}}.dump();
    const fs::path saved = folder / ("with_" + filter + ".json");
    const auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load", kExamples + "light_filter.json",
                                           "-answers", answers.string(), "-save", saved.string()},
                                          folder.string());
    EXPECT_EQ(run.status, 0) << Joined(run.lines);
    return ReadJson(saved);
  }

  const fs::path folder = testsupport::TempPath("light_filter");
};

}  // namespace

// The blocker's own matrix (with its geometry object off) places the box, in the renderer's
// metres around a box of unit size.
TEST_F(LightFilterPicture, TheAddedBlockerDarkensTheHalfItsMatrixCoversAlone) {
  json document = AddFilter("light_blocker");
  ASSERT_FALSE(document.is_discarded());
  json* light = Named(document["objects"], "Light");
  ASSERT_NE(light, nullptr);
  const json expectedList = {{"inexclude", {{{"link", "Light light_blocker"}, {"flags", 0}}}}};
  ASSERT_EQ((*light)["parameters"][kFilterList], expectedList);
  json* material = Named(document["materials"], "Light light_blocker");
  ASSERT_NE(material, nullptr) << document["materials"].dump();
  json* blocker = NodeOfOperator(*material, kBlockerNode);
  ASSERT_NE(blocker, nullptr) << material->dump();

  // A box from x = -200 to 0 cm between the light and the floor, blocking fully. The node's
  // own matrix is the renderer's, in its metres, around a box of unit size.
  (*blocker)["parameters"][kDensity] = 1.0;
  (*blocker)["parameters"][kGeometryMatrix] = {
      {"matrix", {{"offset", {-1, 2.5, 0}}, {"v1", {2, 0, 0}}, {"v2", {0, 1, 0}}, {"v3", {0, 0, 8}}}}};
  const Halves filtered = Render(document, "filtered");
  (*light)["parameters"][kFilterList] = {{"inexclude", json::array()}};
  const Halves plain = Render(document, "plain");

  ASSERT_GT(plain.left.Sum(), 60) << "the floor is lit";
  EXPECT_NEAR(plain.left.Sum(), plain.right.Sum(), 6);
  EXPECT_LT(filtered.left.Sum(), plain.left.Sum() / 4) << "the blocked half is darker";
  EXPECT_NEAR(filtered.right.r, plain.right.r, 2) << "the unblocked half is unchanged";
  EXPECT_NEAR(filtered.right.g, plain.right.g, 2);
  EXPECT_NEAR(filtered.right.b, plain.right.b, 2);
}

// The example's answers add the blocker, set its density, switch its geometry object on and
// place that object over the floor's left half: the saved document renders that half dark and
// the other as without the filter.
TEST_F(LightFilterPicture, TheExamplesBlockerDarkensTheHalfItsObjectCoversAlone) {
  const fs::path saved = folder / "with_filter.json";
  const auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load", kExamples + "light_filter.json",
                                         "-answers", kExamples + "answers/add_light_filter.json", "-save",
                                         saved.string()},
                                        folder.string());
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  json document = ReadJson(saved);
  ASSERT_FALSE(document.is_discarded());
  json* light = Named(document["objects"], "Light");
  ASSERT_NE(light, nullptr);
  const json expectedList = {{"inexclude", {{{"link", "Light light_blocker"}, {"flags", 0}}}}};
  ASSERT_EQ((*light)["parameters"][kFilterList], expectedList);
  json* material = Named(document["materials"], "Light light_blocker");
  ASSERT_NE(material, nullptr) << document["materials"].dump();
  json* blocker = NodeOfOperator(*material, kBlockerNode);
  ASSERT_NE(blocker, nullptr) << material->dump();
  EXPECT_EQ((*blocker)["parameters"][kDensity], 1.0);
  EXPECT_EQ((*blocker)["parameters"][kGeometry], (json{{"link", "light_blocker_geo"}}));
  int geometries = 0;
  for (const json& object : document["objects"]) geometries += object["type"] == kBlockerGeometry ? 1 : 0;
  EXPECT_EQ(geometries, 1);

  const Halves filtered = Render(document, "filtered");
  (*light)["parameters"][kFilterList] = {{"inexclude", json::array()}};
  const Halves plain = Render(document, "plain");

  ASSERT_GT(plain.left.Sum(), 60) << "the floor is lit";
  EXPECT_NEAR(plain.left.Sum(), plain.right.Sum(), 6);
  EXPECT_LT(filtered.left.Sum(), plain.left.Sum() / 4) << "the blocked half is darker";
  EXPECT_NEAR(filtered.right.r, plain.right.r, 2) << "the unblocked half is unchanged";
  EXPECT_NEAR(filtered.right.g, plain.right.g, 2);
  EXPECT_NEAR(filtered.right.b, plain.right.b, 2);
}

// The filter material's chosen node (202, a link into its own network) and every other link
// the click made are saved in a form the loader reads back: saved again, the file is the same.
TEST_F(LightFilterPicture, TheSavedFilterKeepsItsLinksAndSavesBackTheSame) {
  const fs::path first = folder / "first.json", second = folder / "second.json";
  const auto made = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load", kExamples + "light_filter.json",
                                          "-answers", kExamples + "answers/add_light_filter.json", "-save", first.string()},
                                         folder.string());
  ASSERT_EQ(made.status, 0) << Joined(made.lines);
  for (const std::string& line : made.lines) EXPECT_EQ(line.find("Not saved"), std::string::npos) << line;
  json document = ReadJson(first);
  json* material = Named(document["materials"], "Light light_blocker");
  ASSERT_NE(material, nullptr);
  EXPECT_EQ((*material)["parameters"]["202"], (json{{"link", "light_blocker"}, {"graph", "Light light_blocker"}}));

  const auto again = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load", first.string(), "-save", second.string()},
                                          folder.string());
  ASSERT_EQ(again.status, 0) << Joined(again.lines);
  for (const std::string& line : again.lines) EXPECT_EQ(line.find("Not saved"), std::string::npos) << line;
  EXPECT_EQ(ReadJson(second), document);
}

TEST_F(LightFilterPicture, TheGobosCheckerShowsItsTwoColoursWhereAPlainSpotIsUniform) {
  json document = AddFilter("gobo");
  ASSERT_FALSE(document.is_discarded());
  json* light = Named(document["objects"], "Light");
  ASSERT_NE(light, nullptr);
  const json expectedList = {{"inexclude", {{{"link", "Light gobo"}, {"flags", 0}}}}};
  ASSERT_EQ((*light)["parameters"][kFilterList], expectedList);
  json* material = Named(document["materials"], "Light gobo");
  ASSERT_NE(material, nullptr) << document["materials"].dump();
  const json* gobo = NodeOfEntry(*material, kGobo);
  ASSERT_NE(gobo, nullptr) << material->dump();
  const std::string goboName = (*gobo)["name"];

  // The light becomes a spot whose cone takes in the whole floor; the gobo's slide is a
  // checker of one row: red on its left half, blue on its right.
  (*light)["parameters"][kLightType] = kSpotLight;
  (*light)["parameters"][kConeAngle] = 60.0 * 0.017453292519943295;  // the light holds radians
  material->at("graph")["nodes"].push_back(
      {{"type", kShaderNode},
       {"name", "Checker"},
       {"position", {0, 0, 0}},
       {"parameters",
        {{kNodeType, kCheckerboard}, {kCheckerColor1, {1, 0, 0}}, {kCheckerColor2, {0, 0, 1}}, {kCheckerVFrequency, 0.0}}}});
  material->at("graph")["connections"].push_back(
      {{"from", "Checker"}, {"output", 0}, {"to", goboName}, {"input", kSlidemap}});
  const Halves projected = Render(document, "gobo");
  (*light)["parameters"][kFilterList] = {{"inexclude", json::array()}};
  const Halves plain = Render(document, "plain_spot");

  ASSERT_GT(plain.left.Sum(), 60) << "the spot lights the floor";
  EXPECT_NEAR(plain.left.Sum(), plain.right.Sum(), 6);
  EXPECT_NEAR(plain.left.r, plain.left.b, 3) << "a plain spot is white";
  // Where the slide is red the light's red passes whole and its blue not at all; where it
  // is blue, the other way round.
  EXPECT_NEAR(projected.left.r, plain.left.r, 3);
  EXPECT_LT(projected.left.b, 3);
  EXPECT_LT(projected.left.g, 3);
  EXPECT_NEAR(projected.right.b, plain.right.b, 3);
  EXPECT_LT(projected.right.r, 3);
  EXPECT_LT(projected.right.g, 3);
}

}  // namespace light_filter_picture_test
