// Shader-node presets: the node commands' save, load and delete through the preset dialog, and
// the refusals of saving and applying.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "c4d.h"
#include "host_testing.h"
#include "host_testing_app.h"
#include "host_testing_dialogs.h"
#include "plugin/presets/OstrelAssetBrowserPresetManager.h"
#include "plugin/presets/OstrelPresetDialog.h"
#include "plugin/shader/OstrelGraphShaderNode.h"
#include "plugin/shader/node/NodeCommandHandlers.h"
#include "plugin/shader/NodeMaterialFixture.h"
#include "support/PresetLibrary.h"

namespace shader_node_preset_test {  // this file's helpers and tests, apart from its neighbours'

using namespace node_material_test;

namespace {

using namespace PresetDialogIds;

const maxon::Color kWarm{1.0, 0.5, 0.25};  // the surface's base colour has no alpha

class ShaderNodePresetTest : public NodeMaterial {
protected:
  void SetUp() override {
    NodeMaterial::SetUp();
    hosttest::ResetDialogs();
    hosttest::ResetUserInterface();
    Begin();
    source = Add("standard_surface", "standard_surface");
    target = Add("standard_surface", "standard_surface");
    image = Add("image", "image");
    Commit();
    SetValue(source, "base_color", maxon::Data(kWarm));
    SetValue(source, "metalness", maxon::Data(0.75));
  }
  void TearDown() override {
    hosttest::ResetDialogs();
    hosttest::ResetUserInterface();
    NodeMaterial::TearDown();
  }

  void SetValue(const maxon::GraphNode& node, const char* port, const maxon::Data& value) {
    Begin();
    OstrelGraphShaderNode(node).SetData(OstrelShaderParam(port), value);
    Commit();
  }
  static maxon::Data ValueOf(const maxon::GraphNode& node, const char* port) {
    return OstrelGraphShaderNode(node).GetData(OstrelShaderParam(port));
  }
  maxon::DataDictionary ArgumentsFor(const maxon::GraphNode& node) const {
    maxon::DataDictionary arguments;
    arguments.Set(maxon::ARGUMENTS_GRAPHMODEL, maxon::Data(maxon::GraphModelValue{graph.GetImpl()}));
    arguments.Set(maxon::ARGUMENTS_NODEPATH, maxon::Data(node.GetPath()));
    return arguments;
  }
  // The user types a name in the save dialog and presses "Save".
  static void ScriptSaveAs(const char* name) {
    hosttest::ScriptModalSession([name](GeDialog& open) {
      hosttest::EditText(open, kNameField, String(name));
      hosttest::PressButton(open, kSaveButton);
    });
  }
  testsupport::ScopedHostRoot root;
  maxon::GraphNode source, target, image;
  maxon::DataDictionary unused;
};

// The save command: the dialog's typed name, the node's values stored as a node material under
// the shader's category, the status line; a closed dialog saves, applies and deletes nothing.
TEST_F(ShaderNodePresetTest, TheSaveCommandStoresTheNodeUnderItsShadersCategory) {
  ScriptSaveAs("Warm");
  ASSERT_TRUE(OnSavePreset(ArgumentsFor(source), unused));
  EXPECT_EQ(hosttest::StatusText(), "User preset Warm has been saved");
  PresetLists found;
  GetPresetManager()->FindPresets(kUserPresets, {"Shaders/standard_surface"}, found.user);
  ASSERT_EQ(found.user.size(), 1u);
  EXPECT_EQ(found.user[0]->GetName().GetUtf8(), "Warm");

  SetValue(target, "metalness", maxon::Data(0.5));
  for (auto handler : {&OnSavePreset, &OnLoadPreset, &OnDeletePreset}) {
    hosttest::ScriptModalSession([](GeDialog& open) { hosttest::PressButton(open, kCloseButton); });
    EXPECT_TRUE(handler(ArgumentsFor(target), unused));
  }
  EXPECT_EQ(ValueOf(target, "metalness").Get<Float64>().GetValue(), 0.5);
  PresetLists after;
  GetPresetManager()->FindPresets(kUserPresets, {"Shaders/standard_surface"}, after.user);
  EXPECT_EQ(after.user.size(), 1u);
}

// What the manager refuses, leaving the node as it was.
TEST_F(ShaderNodePresetTest, SavingAndApplyingRefuseWhatDoesNotFit) {
  OstrelAssetBrowserPresetManager* manager = GetPresetManager();
  OstrelGraphShaderNode surface(source), other(target), invalid;
  EXPECT_TRUE(manager->SaveShaderNodePreset(surface, String())) << "an empty name is a closed dialog";
  EXPECT_FALSE(manager->SaveShaderNodePreset(invalid, String("X")));
  ASSERT_TRUE(manager->SaveShaderNodePreset(surface, String("warm/Warm")));
  EXPECT_EQ(hosttest::StatusText(), "User preset Warm has been saved");
  PresetLists filed;
  manager->FindPresets(kUserPresets, {"Shaders/warm"}, filed.user);
  ASSERT_EQ(filed.user.size(), 1u) << "the folder part becomes a category below the top one";
  EXPECT_EQ(filed.user[0]->GetName().GetUtf8(), "Warm");

  // A plain material preset has no shader node on its root port.
  BaseMaterial* plain = testsupport::ColourMaterial("Plain", Vector(1, 0, 0));
  ASSERT_TRUE(manager->SavePreset(plain, String("Materials/Plain")));
  BaseMaterial::Free(plain);
  PresetLists materials;
  manager->GetMaterialPresets("", materials, false);
  ASSERT_EQ(materials.user.size(), 1u);

  struct Case {
    const char* what;
    OstrelShaderNode* node;
    String id;
  };
  const Case cases[] = {
      {"empty identifier", &other, String()},
      {"unknown preset", &other, String("asset:///nothing")},
      {"no shader node in the preset", &other, materials.user[0]->GetIdentifier()},
      {"invalid node", &invalid, filed.user[0]->GetIdentifier()},
  };
  SetValue(target, "metalness", maxon::Data(0.5));
  for (const Case& c : cases) EXPECT_FALSE(manager->ApplyShaderPreset(*c.node, c.id)) << c.what;
  EXPECT_EQ(ValueOf(target, "metalness").Get<Float64>().GetValue(), 0.5);
}

}  // namespace

}  // namespace shader_node_preset_test
