// A shader preset kept as a legacy shader-network material reaches a node of a node material
// through the material conversion.
#include <gtest/gtest.h>

#include <memory>

#include "plugin/presets/OstrelAssetBrowserPresetManager.h"
#include "plugin/presets/PresetLists.h"
#include "plugin/shader/conversion/ConversionFixture.h"
#include "support/PresetLibrary.h"

namespace {

class LegacyShaderPreset : public ConversionTest {
protected:
  testsupport::ScopedHostRoot root;
  OstrelAssetBrowserPresetManager* manager = GetPresetManager();
};

TEST_F(LegacyShaderPreset, ALegacyPresetReachesANodeMaterialThroughTheConversion) {
  GvNode* surface = Node("standard_surface", "Surface");
  ASSERT_NE(surface, nullptr);
  Data(surface).SetFloat(ParamIdHash("standard_surface.base"), 0.25);
  OstrelShaderNetwork::ConnectToGvRoot(surface, 0, OSTREL_ROOT_PORT_SHADER);
  ASSERT_TRUE(manager->SavePreset(material, String("Shaders/standard_surface/Legacy")));
  PresetLists filed;
  manager->FindPresets(1, {"Shaders/standard_surface"}, filed.user);
  ASSERT_EQ(filed.user.size(), 1u);
  const String legacy = filed.user[0]->GetIdentifier();

  BaseMaterial* nodeMaterial = NodeMaterial("Node", {"standard_surface", "flat"});
  const std::unique_ptr<OstrelShaderNode> target = GraphNode(nodeMaterial, "standard_surface", "standard_surface");
  const std::unique_ptr<OstrelShaderNode> other = GraphNode(nodeMaterial, "flat", "flat");
  ASSERT_TRUE(target && other);
  EXPECT_NE(target->GetFloat(OstrelShaderParam("base")), 0.25);
  EXPECT_FALSE(manager->ApplyShaderPreset(*other, legacy)) << "a node of another shader type";
  ASSERT_TRUE(manager->ApplyShaderPreset(*target, legacy));
  EXPECT_EQ(target->GetFloat(OstrelShaderParam("base")), 0.25);
}

}  // namespace
