// A spot light's angles through the `host` program: the light holds them in radians, as the
// host's angle fields do, and the exported scene gives the renderer degrees. A new spot light
// holds the renderer's default cone in radians; a cone of 0.698 (40 degrees) reaches the scene
// as 40, not as a cone of 0.7 degrees.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "c4d.h"
#include "support/RenderScript.h"

namespace spot_angles_export_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

using testsupport::Joined;

constexpr double kDegree = 0.017453292519943295;
constexpr const char* kConeAngle = "1541806011";      // spot_light.cone_angle
constexpr const char* kPenumbraAngle = "1015434032";  // spot_light.penumbra_angle

std::string ReadText(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The value of a parameter in the scene file's block of the node named `name`; empty when
// the node or the parameter is missing.
std::string SceneValue(const std::string& scene, const std::string& name, const std::string& parameter) {
  const size_t node = scene.find("name \"/" + name + "\"");
  if (node == std::string::npos) return {};
  const size_t end = scene.find('}', node);
  const size_t line = scene.find("\n " + parameter + " ", node);
  if (line == std::string::npos || line > end) return {};
  const size_t value = line + parameter.size() + 3;
  return scene.substr(value, scene.find('\n', value) - value);
}

}  // namespace

TEST(SpotAnglesExport, TheLightHoldsRadiansAndTheSceneDegrees) {
  const fs::path folder = testsupport::TempPath("spot_angles");
  fs::remove_all(folder);
  fs::create_directories(folder);
  const json document = {
      {"name", "spot_angles"},
      {"objects",
       {{{"type", 1030424}, {"name", "NewSpot"}, {"parameters", {{"101", 876943490}}}},
        {{"type", 1030424},
         {"name", "NarrowSpot"},
         {"parameters", {{"101", 876943490}, {kConeAngle, 0.698}, {kPenumbraAngle, 5 * kDegree}}}}}},
      {"renderData",
       {{{"name", "Ostrel"},
         {"active", true},
         {"parameters", {{"5300", 1029988}}},
         {"videoPosts", {{{"type", 1029988}, {"name", "Ostrel"}}}}}}}};
  const fs::path file = folder / "spots.json";
  std::ofstream(file) << document.dump(2);

  const fs::path scene = folder / "spots.osc";
  const auto exported = testsupport::RunHost(
      {"-plugins", TAMRIK_PLUGINS_DIR, "-ostrelSceneExport", "scene=" + file.string() + ";filename=" + scene.string()},
      folder.string());
  ASSERT_EQ(exported.status, 0) << Joined(exported.lines);
  const std::string text = ReadText(scene);
  const struct {
    const char* light;
    const char* parameter;
    double degrees;
  } cases[] = {{"NewSpot", "cone_angle", 65.0}, {"NarrowSpot", "cone_angle", 40.0}, {"NarrowSpot", "penumbra_angle", 5.0}};
  for (const auto& c : cases) {
    const std::string value = SceneValue(text, c.light, c.parameter);
    ASSERT_FALSE(value.empty()) << c.light << " " << c.parameter << "\n" << text;
    EXPECT_NEAR(std::stod(value), c.degrees, 0.01) << c.light << " " << c.parameter;
  }

  // The saved document holds what the lights hold: radians.
  const fs::path saved = folder / "saved.json";
  const auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load", file.string(), "-save", saved.string()},
                                        folder.string());
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  const json stored = json::parse(ReadText(saved), nullptr, false);
  ASSERT_FALSE(stored.is_discarded());
  // The new spot's cone is a new light's, which a saved document leaves out; the narrow one's
  // was stated and stays.
  for (const json& light : stored["objects"]) {
    const json parameters = light.value("parameters", json::object());
    if (light["name"] == "NarrowSpot") { ASSERT_TRUE(parameters.contains(kConeAngle)) << light.dump(); }
    if (parameters.contains(kConeAngle)) {
      EXPECT_NEAR(parameters[kConeAngle].get<double>(), light["name"] == "NewSpot" ? 65 * kDegree : 0.698, 1e-6) << light["name"];
    }
  }
  // Loaded back, the saved document's lights hold the same angles: its scene shows the same degrees.
  const fs::path again = folder / "saved.osc";
  const auto reexported = testsupport::RunHost(
      {"-plugins", TAMRIK_PLUGINS_DIR, "-ostrelSceneExport", "scene=" + saved.string() + ";filename=" + again.string()},
      folder.string());
  ASSERT_EQ(reexported.status, 0) << Joined(reexported.lines);
  const std::string savedText = ReadText(again);
  for (const auto& c : cases) {
    const std::string value = SceneValue(savedText, c.light, c.parameter);
    ASSERT_FALSE(value.empty()) << c.light << " " << c.parameter << "\n" << savedText;
    EXPECT_NEAR(std::stod(value), c.degrees, 0.01) << "saved: " << c.light << " " << c.parameter;
  }
  fs::remove_all(folder);
}

}  // namespace spot_angles_export_test
