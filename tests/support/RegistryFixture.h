// Registries built from the core stand-in's entry table with the test's own metadata file,
// which reaches the core the way a renderer plug-in folder's metadata does.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "support/TempFolderTree.h"
#include "plugin/util/core/ModuleManager.h"
#include "plugin/util/core/RendererSession.h"

class RegistryTest : public ::testing::Test {
protected:
  // Metadata the tests rely on; a test may add lines before the first build.
  static constexpr const char* kMetadata = R"(
node persp_camera
c4d_label STRING "Perspective"
label STRING "ignored: c4d_label comes first"
c4d_use_label_as_alias BOOL true
c4d_helpURL STRING "https://example.org/persp"

node ortho_camera
c4d.label STRING "Orthographic"
dcc STRING "c4d"

node closest_filter
dcc STRING "other_host"

node gaussian_filter
c4d_visible BOOL false
)";

  void SetUp() override {
    metadataFile = folders.AddFile("plugins/registry_test.mtd", kMetadata);
    auto* module = new Module(maxon::String("registry-test"));
    module->SetPluginSearchPath(folders.Path("plugins").c_str());
    ModuleManager::GetInstance().Add(module);
    RendererSessionState::Get(false).Reset();
  }

  void TearDown() override {
    RendererSessionState::Get(false).Reset();
    ModuleManager::GetInstance().Clear();
  }

  void AddMetadata(const std::string& lines) {
    folders.AddFile("plugins/registry_test_extra.mtd", lines);
  }

  TempFolderTree folders;
  std::string metadataFile;
};
