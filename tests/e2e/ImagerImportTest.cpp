// The imager export and import commands through the `host` program: a document's imager
// chain written to a file comes back as the chain of another document, which a save keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <iterator>
#include <string>
#include <vector>

#include "support/RenderScript.h"

namespace imager_import_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;

namespace {

using testsupport::Joined;

constexpr const char* kExportCommand = "1059814";
constexpr const char* kImportCommand = "1059815";
constexpr int kImagerVideoPostType = 1055310;

nlohmann::json ReadJson(const fs::path& file) {
  std::ifstream in(file);
  return nlohmann::json::parse(in, nullptr, false);
}

// The document with a request for a command: the file it reads or writes.
fs::path WithRequest(nlohmann::json document, const char* command, const fs::path& file, const fs::path& out) {
  document["settings"]["2"][command] = {{"container", {{"0", {{"file", file.string()}}}}}};
  std::ofstream(out) << document.dump(2);
  return out;
}

TEST(ImagerImport, AnExportedChainReplacesTheChainOfTheDocumentItIsImportedInto) {
  const testsupport::RunFolder folder("imager_import");
  const nlohmann::json example = ReadJson(std::string(TAMRIK_SOURCE_DIR) + "/examples/imager_exposure.json");
  ASSERT_FALSE(example.is_discarded());
  const fs::path chain = folder.path / "chain.usda";
  auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load",
                                   WithRequest(example, kExportCommand, chain, folder.path / "exporting.json").string(),
                                   "-command", kExportCommand});
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  ASSERT_TRUE(fs::exists(chain)) << Joined(run.lines);

  // The same scene with another imager in place of the exposure one, asked to import the file.
  nlohmann::json other = example;
  nlohmann::json& old = other["renderData"][0]["videoPosts"][1];
  old["name"] = "Old";
  old["shaders"][0]["name"] = "Old";
  old["shaders"][0]["parameters"]["1084404573"] = 0.25;
  const fs::path saved = folder.path / "saved.json";
  run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load",
                              WithRequest(other, kImportCommand, chain, folder.path / "importing.json").string(),
                              "-command", kImportCommand, "-save", saved.string()});
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  const nlohmann::json document = ReadJson(saved);
  ASSERT_FALSE(document.is_discarded()) << Joined(run.lines);
  const nlohmann::json& posts = document["renderData"][0]["videoPosts"];
  ASSERT_GE(posts.size(), 2u) << posts.dump(1);
  EXPECT_EQ(posts[0]["type"], 1029988) << "the render video post stays first";
  for (size_t i = 1; i < posts.size(); ++i) {
    EXPECT_EQ(posts[i]["type"], kImagerVideoPostType) << i;
    EXPECT_NE(posts[i]["name"], "Old") << "the document's own imager gave way";
  }
  const nlohmann::json& exposure = posts[1];
  EXPECT_EQ(exposure["name"], "Exposure");
  ASSERT_EQ(exposure["shaders"].size(), 1u) << exposure.dump(1);
  EXPECT_EQ(exposure["shaders"][0]["parameters"]["101"], 1915884364) << "the exposure imager";
  EXPECT_EQ(exposure["shaders"][0]["parameters"]["1084404573"], 1.0) << exposure.dump(1);
}

// The example with its exposure imager turned into another kind of imager.
nlohmann::json WithImager(nlohmann::json document, const char* name, const nlohmann::json& parameters) {
  nlohmann::json& imager = document["renderData"][0]["videoPosts"][1];
  imager["name"] = name;
  imager["shaders"][0]["name"] = name;
  imager["shaders"][0]["parameters"] = parameters;
  return document;
}

constexpr int kLightMixerKind = 1284065973;    // "imager_light_mixer"
constexpr int kColorCurvesKind = 1712625681;   // "imager_color_curves"

// A light mixer's layers come back with their mix, and their light groups join the document
// they are imported into.
TEST(ImagerImport, AnImportedLightMixerBringsItsLayersAndTheirLightGroups) {
  const testsupport::RunFolder folder("imager_import_mixer");
  const nlohmann::json example = ReadJson(std::string(TAMRIK_SOURCE_DIR) + "/examples/imager_exposure.json");
  ASSERT_FALSE(example.is_discarded());
  // Layer fields: 10000 + 50 * layer + field (0 name, 1 intensity, 4 mute).
  const nlohmann::json mixer =
      WithImager(example, "Mixer",
                 {{"101", kLightMixerKind}, {"10000", "key"}, {"10001", 2.5}, {"10004", true}, {"10050", "fill"}});
  const fs::path chain = folder.path / "chain.usda";
  auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load",
                                   WithRequest(mixer, kExportCommand, chain, folder.path / "exporting.json").string(),
                                   "-command", kExportCommand});
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  ASSERT_TRUE(fs::exists(chain)) << Joined(run.lines);

  const fs::path saved = folder.path / "saved.json";
  run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load",
                              WithRequest(example, kImportCommand, chain, folder.path / "importing.json").string(),
                              "-command", kImportCommand, "-save", saved.string()});
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  const nlohmann::json document = ReadJson(saved);
  ASSERT_FALSE(document.is_discarded()) << Joined(run.lines);
  const nlohmann::json& imager = document["renderData"][0]["videoPosts"][1];
  EXPECT_EQ(imager["name"], "Mixer");
  const nlohmann::json& values = imager["shaders"][0]["parameters"];
  EXPECT_EQ(values["101"], kLightMixerKind) << imager.dump(1);
  EXPECT_EQ(values["10000"], "key");
  EXPECT_EQ(values["10001"], 2.5);
  EXPECT_EQ(values["10004"], 1) << "the key light stays muted";
  EXPECT_EQ(values["10050"], "fill");
  EXPECT_EQ(values["10054"], 0);
  EXPECT_EQ(values["10100"], "") << "two layers";
  // The document's light groups (the renderer's document settings) now hold both.
  std::vector<std::string> groups;
  for (const auto& [id, group] : document["settings"]["2"]["1029988"]["container"]["1056240"]["container"].items())
    groups.push_back(group["container"]["100"]);
  EXPECT_NE(std::find(groups.begin(), groups.end(), "key"), groups.end()) << document["settings"].dump(1);
  EXPECT_NE(std::find(groups.begin(), groups.end(), "fill"), groups.end());
}

// A colour curve edited in the chain file comes back as the imager's curve: exported again,
// both its knots and the curve the renderer samples say so.
TEST(ImagerImport, AnImportedColourCurveKeepsItsKnots) {
  const testsupport::RunFolder folder("imager_import_curves");
  const nlohmann::json example = ReadJson(std::string(TAMRIK_SOURCE_DIR) + "/examples/imager_exposure.json");
  ASSERT_FALSE(example.is_discarded());
  const nlohmann::json curves = WithImager(example, "Curves", {{"101", kColorCurvesKind}});
  const fs::path chain = folder.path / "chain.usda";
  auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load",
                                   WithRequest(curves, kExportCommand, chain, folder.path / "exporting.json").string(),
                                   "-command", kExportCommand});
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  std::string text;
  {
    std::ifstream in(chain);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The red curve's knots, (0, 0) and (1, 1), lowered to end at half.
  const std::string knots = "c4d_R_value = \"ARRAY 2 1 FLOAT 0 1\"";
  const size_t at = text.find(knots);
  ASSERT_NE(at, std::string::npos) << text;
  text.replace(at, knots.size(), "c4d_R_value = \"ARRAY 2 1 FLOAT 0 0.5\"");
  std::ofstream(chain) << text;

  const fs::path saved = folder.path / "saved.json";
  run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load",
                              WithRequest(example, kImportCommand, chain, folder.path / "importing.json").string(),
                              "-command", kImportCommand, "-save", saved.string()});
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  nlohmann::json document = ReadJson(saved);
  ASSERT_FALSE(document.is_discarded()) << Joined(run.lines);
  EXPECT_EQ(document["renderData"][0]["videoPosts"][1]["shaders"][0]["parameters"]["101"], kColorCurvesKind);

  const fs::path again = folder.path / "again.usda";
  run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load",
                              WithRequest(document, kExportCommand, again, folder.path / "reexporting.json").string(),
                              "-command", kExportCommand});
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  std::ifstream in(again);
  const std::string exported((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(exported.find("c4d_R_value = \"ARRAY 2 1 FLOAT 0 0.5\""), std::string::npos) << exported;
  // The sampled curve the renderer reads ends at half too.
  const size_t sampled = exported.find("ostrel:array:R_value = \"");
  ASSERT_NE(sampled, std::string::npos);
  const size_t end = exported.find('"', sampled + 25);
  const std::string line = exported.substr(sampled, end - sampled);
  EXPECT_NEAR(std::stod(line.substr(line.rfind(' ') + 1)), 0.5, 1e-3) << line;
}

}  // namespace

}  // namespace imager_import_test
