// The imager export and import commands through the `host` program: a document's imager
// chain written to a file comes back as the chain of another document, which a save keeps.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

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

}  // namespace

}  // namespace imager_import_test
