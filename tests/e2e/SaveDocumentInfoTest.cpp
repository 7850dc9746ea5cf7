// The `host` program's save tells the document's scene hooks of the write, before it and
// after it, as a host's save does: the plug-in's hook stamps the document's plug-in settings
// with the data version it writes, and the saved document carries the stamp.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "support/ProgramRun.h"
#include "support/RenderScript.h"

namespace save_document_info_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

using testsupport::Joined;
using testsupport::TempPath;

// The plug-in's settings in the document settings (kind 2), under the renderer's id.
constexpr const char* kPluginSettings = "1029988";
constexpr const char* kDataVersionEntry = "1001";
constexpr int kDataVersion = 1000167;

TEST(SaveDocumentInfo, TheSavedDocumentCarriesThePluginsDataVersion) {
  const fs::path folder = TempPath("save_document_info");
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path saved = folder / "cube.json";
  // The example states no plug-in settings of its own.
  std::ifstream example(testsupport::kCubeExample);
  const json stated = json::parse(example, nullptr, false);
  ASSERT_FALSE(stated.is_discarded());
  ASSERT_FALSE(stated.contains("settings") && stated["settings"].contains("2") &&
               stated["settings"]["2"].contains(kPluginSettings));

  const auto run = testsupport::RunHost(
      {"-plugins", TAMRIK_PLUGINS_DIR, "-load", testsupport::kCubeExample, "-save", saved.string()}, folder.string());
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  std::ifstream in(saved);
  const json document = json::parse(in, nullptr, false);
  ASSERT_FALSE(document.is_discarded());
  ASSERT_TRUE(document.contains("settings")) << document.dump();
  const json& settings = document["settings"];
  ASSERT_TRUE(settings.contains("2") && settings["2"].contains(kPluginSettings)) << settings.dump();
  const json& plugin = settings["2"][kPluginSettings];
  ASSERT_TRUE(plugin.contains("container")) << plugin.dump();
  ASSERT_TRUE(plugin["container"].contains(kDataVersionEntry)) << plugin.dump();
  EXPECT_EQ(plugin["container"][kDataVersionEntry], kDataVersion) << plugin.dump();
}

}  // namespace

}  // namespace save_document_info_test
