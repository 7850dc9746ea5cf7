// The host's particle groups through the `host` program: a document's group exports as one
// points shape with the group's particles where the group stores them (the group's own
// placement does not move them); a multi-group exports none unless its tag asks; and a saved
// document keeps the particles with their ids.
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

json Document() {
  return {{"name", "groups"},
          {"objects",
           json::array({{{"type", "camera"}, {"name", "Camera"}, {"position", {0, 0, -600}}},
                        {{"type", 1060887}, {"name", "Group"}, {"position", {500, 0, 0}}, {"points", kParticles}, {"particleIds", {7, 3, 12}}},
                        {{"type", 1062038}, {"name", "Multi"}, {"points", kParticles}}})},
          {"camera", "Camera"},
          {"renderData", json::array({{{"name", "Ostrel"},
                                       {"active", true},
                                       {"parameters", {{"5300", 1029988}}},
                                       {"videoPosts", json::array({{{"type", 1029988}, {"name", "Ostrel"}}})}}})}};
}

class ParticleGroupExport : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::ofstream(folder / "groups.json") << Document().dump(2);
  }
  void TearDown() override { fs::remove_all(folder); }

  const fs::path folder = testsupport::TempPath("particle_groups");
};

}  // namespace

TEST_F(ParticleGroupExport, TheGroupsParticlesReachTheSceneAsStored) {
  const fs::path scene = folder / "groups.osc";
  const auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-ostrelSceneExport",
                                         "scene=" + (folder / "groups.json").string() + ";filename=" + scene.string() + ";asciiOsc"});
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  OxBegin();
  OtUniverse* universe = OxUniverse();
  ASSERT_TRUE(OxSceneLoad(universe, scene.string().c_str(), nullptr)) << Joined(run.lines);
  std::vector<std::string> names;
  const OtNode* group = nullptr;
  OtNodeIterator* it = OxUniverseGetNodeIterator(universe, OX_NODE_SHAPE);
  while (!OxNodeIteratorFinished(it)) {
    const OtNode* node = OxNodeIteratorGetNext(it);
    if (!OxNodeIs(node, OtString("points"))) continue;
    names.push_back(OxNodeGetName(node).c_str());
    group = node;
  }
  OxNodeIteratorDestroy(it);
  ASSERT_EQ(names.size(), 1u) << "one points shape, the group's (the multi-group exports none by default): " << Joined(names);
  EXPECT_NE(names[0].find("Group"), std::string::npos) << names[0];
  const OtArray* points = OxNodeGetArray(group, OtString("points"));
  ASSERT_NE(points, nullptr);
  ASSERT_EQ(OxArrayGetNumElements(points), kParticles.size());
  // In the renderer's metres and right-handed axes: the document's centimetres / 100, z turned.
  for (uint32_t i = 0; i < kParticles.size(); ++i) {
    const OtVector p = OxArrayGetVec(points, i);
    EXPECT_FLOAT_EQ(p.x, kParticles[i][0].get<float>() / 100) << i;
    EXPECT_FLOAT_EQ(p.y, kParticles[i][1].get<float>() / 100) << i;
    EXPECT_FLOAT_EQ(p.z, -kParticles[i][2].get<float>() / 100) << i;
  }
  OxUniverseDestroy(universe);
  OxEnd();
}

TEST_F(ParticleGroupExport, ASavedDocumentKeepsTheParticlesAndTheirIds) {
  const fs::path saved = folder / "saved.json";
  const auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load", (folder / "groups.json").string(), "-save", saved.string()});
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  std::ifstream in(saved);
  const json stored = json::parse(in, nullptr, false);
  ASSERT_FALSE(stored.is_discarded());
  std::map<std::string, json> byName;
  for (const json& object : stored["objects"]) byName[object.value("name", "")] = object;
  ASSERT_TRUE(byName.count("Group") && byName.count("Multi"));
  EXPECT_EQ(byName["Group"]["points"].size(), kParticles.size());
  EXPECT_EQ(byName["Group"]["particleIds"], json({7, 3, 12}));
  EXPECT_EQ(byName["Multi"]["points"].size(), kParticles.size());
  EXPECT_FALSE(byName["Multi"].contains("particleIds")) << "ids in order are the default";
}

}  // namespace particle_group_export_test
