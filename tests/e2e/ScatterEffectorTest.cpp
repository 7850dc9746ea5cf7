// A user with a scatter object selected makes an effector from the menu: the new effector
// joins the scatter's effector list, switched on, and the saved document keeps it there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "c4d.h"
#include "c4d_mograph.h"
#include "support/RenderScript.h"

namespace scatter_effector_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using testsupport::Joined;

const std::string kExamples = std::string(TAMRIK_SOURCE_DIR) + "/examples/";

const json* ObjectNamed(const json& document, const std::string& name) {
  for (const json& object : document["objects"])
    if (object.value("name", "") == name) return &object;
  return nullptr;
}

}  // namespace

TEST(ScatterEffector, AnEffectorMadeWhileAScatterIsSelectedJoinsItsEffectorList) {
  std::ifstream example(kExamples + "scatter_cubes.json");
  json document = json::parse(example);
  for (json& object : document["objects"])
    if (object["name"] == "Scatter") object["selected"] = true;
  const fs::path input = testsupport::TempPath("scatter_selected.json");
  std::ofstream(input) << document.dump(2);
  const fs::path saved = testsupport::TempPath("scatter_with_effector.json");
  const auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load", input.string(), "-command",
                                         std::to_string(Omgplain), "-save", saved.string()});
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  std::ifstream in(saved);
  const json result = json::parse(in, nullptr, false);
  ASSERT_TRUE(result.is_object()) << Joined(run.lines);
  ASSERT_NE(ObjectNamed(result, "Plain"), nullptr) << result.dump(2);
  const json* scatter = ObjectNamed(result, "Scatter");
  ASSERT_NE(scatter, nullptr);
  const json& list = (*scatter)["parameters"]["2009"];
  EXPECT_EQ(list, json::parse(R"({"inexclude": [{"link": "Plain", "flags": 1}]})")) << scatter->dump(2);
  fs::remove(input);
  fs::remove(saved);
}

}  // namespace scatter_effector_test
