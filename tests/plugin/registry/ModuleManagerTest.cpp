// Modules in registration order and the built-in module "main".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugin/BuiltinModule.h"
#include "plugin/registry/ModuleManager.h"
#include "plugin/translators/BuiltinTranslatorFactory.h"

namespace {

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
  manager.Add(new Module(maxon::String("A")));
  manager.Add(new Module(maxon::String("B")));
  RegisterBuiltinModule();
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "main"}));
  manager.Clear();
  EXPECT_EQ(manager.Size(), 0u);
}

TEST_F(ModuleManagerTest, ANewModuleIsEmptyAndNamedAfterItsFolderWhenUnnamed) {
  const Module unnamed{maxon::String()};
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
