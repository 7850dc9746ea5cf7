// The `host` program's project save tells the document's scene hooks of it, before the files
// are collected and after the document was written, with the project save's own kinds: the
// plug-in's hook takes the viewport shaders out of its network materials for the write (the
// project's document goes without them), and does not stamp the data version, which belongs
// to a plain save.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "support/ProgramRun.h"
#include "support/RenderScript.h"

namespace project_save_document_info_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;
using json = nlohmann::json;
using testsupport::Joined;

namespace {

constexpr int kNetworkMaterial = 1033991;
constexpr int kViewportShader = 1037542;
// The plug-in's settings in the document settings (kind 2), under the renderer's id.
constexpr const char* kPluginSettings = "1029988";
constexpr const char* kDataVersionEntry = "1001";

json Read(const fs::path& path) {
  std::ifstream in(path);
  return json::parse(in, nullptr, false);
}

// The shader types of the document's material of that name, in order.
std::vector<int> ShaderTypes(const json& document, const std::string& material) {
  std::vector<int> types;
  for (const json& m : document.value("materials", json::array()))
    if (m.value("name", "") == material)
      for (const json& shader : m.value("shaders", json::array())) types.push_back(shader.value("type", 0));
  return types;
}

bool Stamped(const json& document) {
  const json settings = document.value("settings", json::object());
  return settings.contains("2") && settings["2"].contains(kPluginSettings) &&
         settings["2"][kPluginSettings].value("container", json::object()).contains(kDataVersionEntry);
}

TEST(ProjectSaveDocumentInfo, TheProjectsDocumentGoesWithoutViewportShadersAndWithoutThePlainSavesStamp) {
  const fs::path folder = testsupport::TempPath("project_save_document_info");
  fs::remove_all(folder);
  fs::create_directories(folder);
  json document = Read(testsupport::kCubeExample);
  ASSERT_FALSE(document.is_discarded());
  document["name"] = "network";
  document["materials"].push_back(
      {{"type", kNetworkMaterial},
       {"name", "Blue"},
       {"shaders", json::array({{{"type", kViewportShader}, {"name", "Viewport"}}, {{"type", "bitmap"}, {"name", "Other"}}})}});
  const fs::path source = folder / "network.json";
  std::ofstream(source) << document.dump();

  const auto run = testsupport::RunHost(
      {"-plugins", TAMRIK_PLUGINS_DIR, "-load", source.string(), "-saveproject", (folder / "project").string()},
      folder.string());
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  const json project = Read(folder / "project" / "network.json");
  ASSERT_FALSE(project.is_discarded()) << Joined(run.lines);
  // The other shader stays; the viewport shader, which the document loaded, is not written.
  const std::vector<int> types = ShaderTypes(project, "Blue");
  ASSERT_EQ(types.size(), 1u) << project.dump();
  EXPECT_NE(types[0], kViewportShader);
  EXPECT_FALSE(Stamped(project)) << project.dump();
}

}  // namespace

}  // namespace project_save_document_info_test
