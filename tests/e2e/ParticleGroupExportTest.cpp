// Particle systems' groups through the `host` program. The host's particle group exports as
// one points shape with the group's particles where the group stores them (the group's own
// placement does not move them); a multi-group exports none unless its tag asks. The
// Thinking Particles object exports the live particles of the group it picks by index, with
// those of its subgroups. A saved document keeps the particles, their ids and the groups.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "c4d.h"
#include "ox/ox.h"
#include "support/RenderScript.h"

namespace particle_group_export_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

using testsupport::Joined;

const json kParticles = {{-50, 0, 0}, {0, 25, 0}, {50, 0, 10}};

json Document(const json& objects) {
  json document = {{"name", "groups"},
                   {"objects", json::array({{{"type", "camera"}, {"name", "Camera"}, {"position", {0, 0, -600}}}})},
                   {"camera", "Camera"},
                   {"renderData", json::array({{{"name", "Ostrel"},
                                                {"active", true},
                                                {"parameters", {{"5300", 1029988}}},
                                                {"videoPosts", json::array({{{"type", 1029988}, {"name", "Ostrel"}}})}}})}};
  for (const json& object : objects) document["objects"].push_back(object);
  return document;
}

// The document's own particle groups: host groups, and Thinking Particles groups "Sparks"
// (with a subgroup "Embers") and "Smoke", picked by index (0 Sparks, 1 Embers, 2 Smoke).
json HostGroupsDocument() {
  return Document(json::array({{{"type", 1060887}, {"name", "Group"}, {"position", {500, 0, 0}}, {"points", kParticles}, {"particleIds", {7, 3, 12}}},
                               {{"type", 1062038}, {"name", "Multi"}, {"points", kParticles}}}));
}

json ThinkingParticlesDocument() {
  json document = Document(json::array({{{"type", 1030371}, {"name", "TP"}, {"parameters", {{"492453792", 0}}}}}));
  document["particleGroups"] = {
      {{"name", "Sparks"},
       {"particles", {{{"position", kParticles[0]}}, {{"position", {0, 0, 0}}, {"alive", false}}, {{"position", kParticles[1]}}}},
       {"groups", {{{"name", "Embers"}, {"particles", {{{"position", kParticles[2]}, {"size", 2.5}}}}}}}},
      {{"name", "Smoke"}, {"particles", {{{"position", {900, 900, 900}}}}}}};
  return document;
}

class ParticleGroupExport : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  // The points shapes of the document's exported scene: name → their positions.
  std::map<std::string, std::vector<OtVector>> ExportedPoints(const json& document) {
    const fs::path file = folder / "groups.json", scene = folder / "groups.osc";
    std::ofstream(file) << document.dump(2);
    const auto run = testsupport::RunHost(
        {"-plugins", TAMRIK_PLUGINS_DIR, "-ostrelSceneExport", "scene=" + file.string() + ";filename=" + scene.string() + ";asciiOsc"});
    EXPECT_EQ(run.status, 0) << Joined(run.lines);
    std::map<std::string, std::vector<OtVector>> shapes;
    OxBegin();
    OtUniverse* universe = OxUniverse();
    EXPECT_TRUE(OxSceneLoad(universe, scene.string().c_str(), nullptr)) << Joined(run.lines);
    OtNodeIterator* it = OxUniverseGetNodeIterator(universe, OX_NODE_SHAPE);
    while (!OxNodeIteratorFinished(it)) {
      const OtNode* node = OxNodeIteratorGetNext(it);
      if (!OxNodeIs(node, OtString("points"))) continue;
      std::vector<OtVector>& points = shapes[OxNodeGetName(node).c_str()];
      const OtArray* array = OxNodeGetArray(node, OtString("points"));
      for (uint32_t i = 0; array && i < OxArrayGetNumElements(array); ++i) points.push_back(OxArrayGetVec(array, i));
    }
    OxNodeIteratorDestroy(it);
    OxUniverseDestroy(universe);
    OxEnd();
    return shapes;
  }

  json Saved(const json& document) {
    const fs::path file = folder / "given.json", saved = folder / "saved.json";
    std::ofstream(file) << document.dump(2);
    const auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load", file.string(), "-save", saved.string()});
    EXPECT_EQ(run.status, 0) << Joined(run.lines);
    for (const std::string& line : run.lines) EXPECT_EQ(line.find("Warning"), std::string::npos) << line;
    std::ifstream in(saved);
    return json::parse(in, nullptr, false);
  }

  const fs::path folder = testsupport::TempPath("particle_groups");
};

// In the renderer's metres and right-handed axes: the document's centimetres / 100, z turned.
void ExpectPositions(const std::vector<OtVector>& points, const std::vector<json>& wanted) {
  ASSERT_EQ(points.size(), wanted.size());
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    EXPECT_FLOAT_EQ(points[i].x, wanted[i][0].get<float>() / 100) << i;
    EXPECT_FLOAT_EQ(points[i].y, wanted[i][1].get<float>() / 100) << i;
    EXPECT_FLOAT_EQ(points[i].z, -wanted[i][2].get<float>() / 100) << i;
  }
}

std::vector<std::string> Names(const std::map<std::string, std::vector<OtVector>>& shapes) {
  std::vector<std::string> names;
  for (const auto& [name, points] : shapes) names.push_back(name);
  return names;
}

}  // namespace

TEST_F(ParticleGroupExport, TheGroupsParticlesReachTheSceneAsStored) {
  const auto shapes = ExportedPoints(HostGroupsDocument());
  ASSERT_EQ(shapes.size(), 1u) << "one points shape, the group's (the multi-group exports none by default): "
                               << Joined(Names(shapes));
  EXPECT_NE(shapes.begin()->first.find("Group"), std::string::npos) << shapes.begin()->first;
  ExpectPositions(shapes.begin()->second, {kParticles[0], kParticles[1], kParticles[2]});
}

TEST_F(ParticleGroupExport, TheThinkingParticlesObjectExportsTheLiveParticlesOfItsGroup) {
  const auto shapes = ExportedPoints(ThinkingParticlesDocument());
  ASSERT_EQ(shapes.size(), 1u) << Joined(Names(shapes));
  EXPECT_NE(shapes.begin()->first.find("TP"), std::string::npos) << shapes.begin()->first;
  // Sparks' two live particles, then its subgroup's; the dead one and Smoke's are left out.
  ExpectPositions(shapes.begin()->second, {kParticles[0], kParticles[1], kParticles[2]});
}

TEST_F(ParticleGroupExport, ASavedDocumentKeepsTheParticlesTheirIdsAndTheGroups) {
  const json stored = Saved(HostGroupsDocument());
  ASSERT_FALSE(stored.is_discarded());
  std::map<std::string, json> byName;
  for (const json& object : stored["objects"]) byName[object.value("name", "")] = object;
  ASSERT_TRUE(byName.count("Group") && byName.count("Multi"));
  EXPECT_EQ(byName["Group"]["points"].size(), kParticles.size());
  EXPECT_EQ(byName["Group"]["particleIds"], json({7, 3, 12}));
  EXPECT_EQ(byName["Multi"]["points"].size(), kParticles.size());
  EXPECT_FALSE(byName["Multi"].contains("particleIds")) << "ids in order are the default";

  // Saved again from what was saved: the particle system comes back the same.
  const json tp = Saved(ThinkingParticlesDocument());
  ASSERT_FALSE(tp.is_discarded());
  ASSERT_TRUE(tp.contains("particleGroups"));
  const json& groups = tp["particleGroups"];
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0]["name"], "Sparks");
  EXPECT_EQ(groups[0]["particles"].size(), 3u);
  EXPECT_EQ(groups[0]["particles"][1]["alive"], false);
  ASSERT_EQ(groups[0]["groups"].size(), 1u);
  EXPECT_EQ(groups[0]["groups"][0]["name"], "Embers");
  EXPECT_EQ(groups[0]["groups"][0]["particles"][0]["size"], 2.5);
  EXPECT_EQ(groups[1]["name"], "Smoke");
  EXPECT_EQ(Saved(tp)["particleGroups"], groups);
}

}  // namespace particle_group_export_test
