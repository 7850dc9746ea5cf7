// Modules in registration order and the built-in module "main".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_testing.h"
#include "plugin/translators/factory/BuiltinModule.h"
#include "plugin/util/core/ModuleManager.h"
#include "plugin/translators/factory/BuiltinTranslatorFactory.h"
#include "plugin/util/core/RendererSession.h"
#include "plugin/util/text/StringUtils.h"
#include "support/TempFolderTree.h"

namespace module_manager_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// Modules are added to the one shared ModuleManager and read back through its iterator, both
// hand-made ones and the built-in "main" that RegisterBuiltinModule creates from the plug-in
// folder. Tests that need a certain folder point the host at it before registering, and those that
// follow the metadata into the core reset the session state before loading it. Since the manager
// outlives each test, the fixture clears it afterwards, so that module counts start from zero
// again.
class ModuleManagerTest : public ::testing::Test {
protected:
  void TearDown() override { ModuleManager::GetInstance().Clear(); }

  static std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const auto& module : ModuleManager::GetInstance()) names.push_back(module->GetName().GetUtf8());
    return names;
  }
};

}  // namespace

TEST_F(ModuleManagerTest, ModulesKeepRegistrationOrderAndNullIsIgnored) {
  ModuleManager& manager = ModuleManager::GetInstance();
  manager.Add(nullptr);
  EXPECT_EQ(manager.Size(), 0u);
  // The manager takes the raw pointer; the test keeps none and leaves the removal to Clear.
  manager.Add(new Module(maxon::String("A")));
  manager.Add(new Module(maxon::String("B")));
  RegisterBuiltinModule();
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "main"}));
  manager.Clear();
  EXPECT_EQ(manager.Size(), 0u);
}

TEST_F(ModuleManagerTest, ANewModuleIsEmptyAndNamedAfterItsFolderWhenUnnamed) {
  const Module unnamed{maxon::String()};
  // An empty name is replaced by the last part of the module's folder, which is the plug-in path
  // here.
  EXPECT_EQ(unnamed.GetName().GetUtf8(), GeGetPluginPath().GetFileString().GetUtf8());
  EXPECT_EQ(unnamed.GetFolder(), GeGetPluginPath());
  EXPECT_EQ(unnamed.GetDescriptionFolder(), GeGetPluginPath() + Filename("res") + Filename("description"));
  EXPECT_EQ(unnamed.GetTranslatorFactory(), nullptr);
  EXPECT_TRUE(unnamed.GetPluginSearchPath().empty());
  EXPECT_TRUE(unnamed.GetMetadataFiles().empty());
  EXPECT_TRUE(unnamed.GetTagTranslatorUtils().empty());
}

TEST_F(ModuleManagerTest, MetadataFilesCollapseAndUtilitiesKeepTheirOrder) {
  Module module{maxon::String("m")};
  module.AddMetadataFile("/b.mtd");
  module.AddMetadataFile("/a.mtd");
  module.AddMetadataFile("/b.mtd");
  EXPECT_EQ(module.GetMetadataFiles(), (std::set<std::string>{"/a.mtd", "/b.mtd"}));
  // These addresses are made up and only compared, so nothing may dereference them. The higher one
  // is added first, which tells insertion order from pointer order.
  auto* first = reinterpret_cast<TagTranslatorUtil*>(0x10);
  auto* second = reinterpret_cast<TagTranslatorUtil*>(0x20);
  module.AddTagTranslatorUtil(second);
  module.AddTagTranslatorUtil(first);
  EXPECT_EQ(module.GetTagTranslatorUtils(), (std::vector<TagTranslatorUtil*>{second, first}));
  int userData = 0;
  module.SetTranslatorFactory(BuiltinTranslatorFactory, &userData);
  EXPECT_EQ(module.GetTranslatorFactory(), &BuiltinTranslatorFactory);
  EXPECT_EQ(module.GetFactoryUserData(), &userData);
}

TEST_F(ModuleManagerTest, BuiltInModuleListsThePluginFoldersBreadthFirst) {
  TempFolderTree plugin;
  plugin.AddFolder("shaders/A/C");
  plugin.AddFolder("shaders/B");
  plugin.AddFolder("shaders/.hidden");
  // This must precede the registration, which builds the search path from the folder set here.
  hosttest::SetModuleFolder(plugin.Root());
  RegisterBuiltinModule();
  ASSERT_EQ(ModuleManager::GetInstance().Size(), 1u);
  const Module& main = **ModuleManager::GetInstance().begin();
  EXPECT_EQ(main.GetName().GetUtf8(), "main");
  EXPECT_EQ(main.GetTranslatorFactory(), &BuiltinTranslatorFactory);
  EXPECT_EQ(main.GetMetadataFiles(), (std::set<std::string>{plugin.Root() + "/tamrik.mtd"}));

  std::vector<std::string> folders;
  SplitByChar(main.GetPluginSearchPath().c_str(), ';', folders);
  // Four entries are shaders, A, B and A/C; the folder starting with a dot is left out. The
  // assertion also guards the fixed indices below.
  ASSERT_EQ(folders.size(), 4u) << main.GetPluginSearchPath();
  EXPECT_EQ(folders[0], plugin.Path("shaders"));
  // The two sibling folders may come in either order, so indices 1 and 2 are compared as a set.
  EXPECT_EQ(std::set<std::string>(folders.begin() + 1, folders.begin() + 3),
            (std::set<std::string>{plugin.Path("shaders/A"), plugin.Path("shaders/B")}));
  EXPECT_EQ(folders[3], plugin.Path("shaders/A/C"));  // sub-folders of sub-folders come last
}

TEST_F(ModuleManagerTest, WithoutPluginFoldersTheBuiltInModuleContributesNothing) {
  TempFolderTree plugin;
  // The metadata file exists but there is no shaders folder, and so the module offers neither a
  // search path nor this file.
  plugin.AddFile("tamrik.mtd", "node persp_camera\nc4d_label STRING \"Unused\"\n");
  hosttest::SetModuleFolder(plugin.Root());
  RegisterBuiltinModule();
  EXPECT_TRUE((*ModuleManager::GetInstance().begin())->GetPluginSearchPath().empty());
  RendererSessionState& state = RendererSessionState::Get(false);
  // Without a reset, GetLoaded could return what an earlier test loaded; the second reset keeps
  // this temporary folder's state from later tests.
  state.Reset();
  EXPECT_EQ(RendererSessionState::GetLoaded().metadataFiles.count(plugin.Root() + "/tamrik.mtd"), 0u);
  state.Reset();
}

TEST_F(ModuleManagerTest, TheShippedMetadataFileLoadsIntoTheCore) {
  hosttest::SetModuleFolder(TAMRIK_PLUGIN_DIR);
  RegisterBuiltinModule();
  RendererSessionState::Get(false).Reset();
  // Stops here if the file was not loaded, since the lookups below would then fail without showing
  // why.
  ASSERT_EQ(RendererSessionState::GetLoaded().metadataFiles.count(std::string(TAMRIK_PLUGIN_DIR) + "/tamrik.mtd"), 1u);
  BeginRendererSession(0, true, true, nullptr);
  OtString label;
  // The empty parameter name asks for metadata of the entry itself rather than of one of its
  // parameters.
  EXPECT_TRUE(OxMetaDataGetStr(OxNodeEntryLookUp(OtString("persp_camera")), OtString(), OtString("c4d_label"), &label));
  EXPECT_STREQ(label.c_str(), "Perspective");
  for (auto [entry, nodeId] : {std::pair{"ramp_float", 1034228}, std::pair{"ramp_rgb", 1034229}}) {
    // Starting from 0 in each round keeps a failed lookup from passing with the previous entry's
    // id.
    int id = 0;
    EXPECT_TRUE(OxMetaDataGetInt(OxNodeEntryLookUp(OtString(entry)), OtString(), OtString("c4d_node_id"), &id)) << entry;
    EXPECT_EQ(id, nodeId) << entry;
  }
  // The session ends only after the last lookup, because the node entries belong to it.
  EndRendererSession();
  RendererSessionState::Get(false).Reset();
}

}  // namespace module_manager_test
