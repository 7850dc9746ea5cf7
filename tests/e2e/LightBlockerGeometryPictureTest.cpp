// A light blocker placed by its geometry object, through the `host` program: the blocker node
// of a light's filter material uses the light-blocker geometry object it links, a box the
// object draws 100 units wide around its matrix. In a centimetre document the render blocks
// that box: the floor darkens in the box's shadow and nowhere else. A document that turns the
// node's geometry on and links an object of its own keeps that one object, whatever the order
// of its keys.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

#include "c4d.h"
#include "support/LinearPictures.h"
#include "support/PictureFile.h"
#include "support/RenderScript.h"

namespace light_blocker_geometry_picture_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

using testsupport::Joined;

constexpr int kBlockerGeometryObject = 1035772;
constexpr int kFilterMaterial = 1033991;
constexpr int kBlockerNode = 1035773;
constexpr int kMaterialOutput = 537905099;
constexpr const char* kFilterList = "100103";
constexpr const char* kDensity = "945478356";
constexpr const char* kUseGeometry = "1100";
constexpr const char* kGeometry = "1101";

// The node's parameters as a document text, the geometry switch before or after its link.
std::string BlockerParameters(bool switchFirst) {
  const std::string density = std::string("\"") + kDensity + "\": 1.0";
  const std::string use = std::string("\"") + kUseGeometry + "\": true";
  const std::string link = std::string("\"") + kGeometry + "\": {\"link\": \"Blocker geometry\"}";
  return "{" + density + ", " + (switchFirst ? use + ", " + link : link + ", " + use) + "}";
}

// A floor of 400 x 400 cm lit by a distant light shining straight down, seen from above (5 cm
// a pixel, +x to the right); the light's filter material holds a blocker that uses the box of
// its geometry object: 150 x 100 x 100 cm, its middle at (-100, 250, 0).
std::string DocumentText(bool switchFirst) {
  return R"({
  "name": "blocker_geometry", "fps": 30, "frame": 0, "camera": "Camera",
  "materials": [
    { "type": "material", "name": "White", "parameters": { "2100": [0.8, 0.8, 0.8] } },
    { "type": )" + std::to_string(kFilterMaterial) + R"(, "name": "Blocker",
      "graph": { "nodes": [ { "type": )" + std::to_string(kBlockerNode) + R"(, "name": "Block", "parameters": )" +
         BlockerParameters(switchFirst) + R"( } ],
                 "connections": [ { "from": "Block", "output": 0, "to": null, "input": )" +
         std::to_string(kMaterialOutput) + R"( } ] } }
  ],
  "objects": [
    { "type": "camera", "name": "Camera", "position": [0, 800, 0], "rotation": [0, 90, 0] },
    { "type": )" + std::to_string(kBlockerGeometryObject) + R"(, "name": "Blocker geometry", "position": [-100, 250, 0], "scale": [1.5, 1, 1] },
    { "type": 1030424, "name": "Light", "position": [0, 500, 0], "rotation": [0, 90, 0],
      "parameters": { "101": 1381557517, ")" + kFilterList + R"(": { "inexclude": [ { "link": "Blocker", "flags": 0 } ] } } },
    { "type": "plane", "name": "Floor", "parameters": { "1230": 400, "1231": 400, "1232": 2, "1233": 2 },
      "tags": [ { "type": "texture", "name": "Texture", "material": "White" } ] }
  ],
  "renderData": [ { "name": "Ostrel", "active": true,
      "parameters": { "5008": 160, "5009": 120, "5036": true, "5300": 1029988 },
      "videoPosts": [ { "type": 1029988, "name": "Ostrel" } ] } ]
})";
}

json ReadJson(const fs::path& file) {
  std::ifstream in(file);
  return json::parse(in, nullptr, false);
}

class LightBlockerGeometryPicture : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  testsupport::Picture Render(json document, const std::string& name) {
    testsupport::WithoutDisplayView(document);
    const fs::path file = folder / (name + ".json");
    std::ofstream(file) << document.dump(2);
    const fs::path image = folder / (name + ".png");
    const auto run = testsupport::RenderScript(file.string(), image);
    EXPECT_EQ(run.status, 0) << name << "\n" << Joined(run.lines);
    return testsupport::LoadPicture(image);
  }

  // The loaded document as the host saves it.
  json Saved(const std::string& text, const std::string& name) {
    const fs::path file = folder / (name + ".json");
    std::ofstream(file) << text;
    const fs::path saved = folder / (name + "_saved.json");
    const auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load", file.string(), "-save", saved.string()},
                                          folder.string());
    EXPECT_EQ(run.status, 0) << Joined(run.lines);
    return ReadJson(saved);
  }

  const fs::path folder = testsupport::TempPath("light_blocker_geometry");
};

// The mean colour of the floor's square of side 40 cm around (x, z), 5 cm a pixel from the
// picture's middle.
testsupport::Rgb FloorAt(const testsupport::Picture& picture, int x, int z) {
  const Int32 cx = picture->GetBw() / 2 + x / 5, cy = picture->GetBh() / 2 + z / 5;
  testsupport::Rgb sum;
  int count = 0;
  for (Int32 py = cy - 4; py < cy + 4; ++py)
    for (Int32 px = cx - 4; px < cx + 4; ++px, ++count) {
      const testsupport::Rgb p = testsupport::PixelAt(picture, px, py);
      sum.r += p.r, sum.g += p.g, sum.b += p.b;
    }
  return {sum.r / count, sum.g / count, sum.b / count};
}

}  // namespace

TEST_F(LightBlockerGeometryPicture, TheFloorDarkensInTheBoxsShadowAndNowhereElse) {
  json document = json::parse(DocumentText(true));
  const testsupport::Picture blocked = Render(document, "blocked");
  for (json& object : document["objects"])
    if (object["name"] == "Light") object["parameters"][kFilterList] = {{"inexclude", json::array()}};
  const testsupport::Picture plain = Render(document, "plain");
  ASSERT_TRUE(blocked && plain);

  // The light shines straight down: the box's shadow is its own floor plan, x from -175 to
  // -25 cm and z from -50 to 50 cm.
  const struct {
    int x, z;
    bool shadowed;
  } places[] = {
      {-150, 0, true}, {-50, 0, true}, {-100, 25, true}, {-100, -25, true},  // behind the box
      {100, 0, false}, {150, 150, false}, {20, 0, false}, {0, -150, false},  // the other half
      {-100, 100, false}, {-100, -100, false},                             // beside it on its side
  };
  for (const auto& place : places) {
    const testsupport::Rgb lit = FloorAt(plain, place.x, place.z);
    const testsupport::Rgb seen = FloorAt(blocked, place.x, place.z);
    ASSERT_GT(lit.Sum(), 60) << "the floor is lit at " << place.x << ", " << place.z;
    if (place.shadowed) {
      EXPECT_LT(seen.Sum(), lit.Sum() / 4) << "shadowed at " << place.x << ", " << place.z;
    } else {
      EXPECT_NEAR(seen.r, lit.r, 2) << "unchanged at " << place.x << ", " << place.z;
      EXPECT_NEAR(seen.g, lit.g, 2) << place.x << ", " << place.z;
      EXPECT_NEAR(seen.b, lit.b, 2) << place.x << ", " << place.z;
    }
  }
}

TEST_F(LightBlockerGeometryPicture, TheDocumentsGeometryObjectIsTheOnlyOneWhateverTheKeyOrder) {
  for (const bool switchFirst : {true, false}) {
    const json saved = Saved(DocumentText(switchFirst), switchFirst ? "switch_first" : "link_first");
    ASSERT_FALSE(saved.is_discarded());
    int geometryObjects = 0;
    for (const json& object : saved["objects"])
      if (object.value("type", 0) == kBlockerGeometryObject) ++geometryObjects;
    EXPECT_EQ(geometryObjects, 1) << saved["objects"].dump();
    const json* material = nullptr;
    for (const json& m : saved["materials"])
      if (m.value("name", "") == "Blocker") material = &m;
    ASSERT_NE(material, nullptr) << saved["materials"].dump();
    const json& node = (*material)["graph"]["nodes"][0];
    EXPECT_EQ(node["parameters"][kGeometry], json({{"link", "Blocker geometry"}})) << node.dump();
    EXPECT_NE(node["parameters"].value(kUseGeometry, json(0)), json(0)) << node.dump();
  }
}

}  // namespace light_blocker_geometry_picture_test
