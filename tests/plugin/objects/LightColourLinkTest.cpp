// A renderer light's colour edited in the attribute view with the shader-link gadget its
// description names: a constant, then a float EXR texture, then a dropped shader-network
// material, each written into the light in one undo step of the gadget's own.
#include "SceneObjectsFixture.h"

#include <memory>
#include <string>
#include <vector>

#include "host_testing_dialogs.h"
#include "plugin/customgui/OstrelShaderLinkCustomGui.h"
#include "plugin/entry/CustomGuiRegistrations.h"
#include "plugin/objects/OstrelLight.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/tag/ObjectSubContainer.h"
#include "support/TempFolderTree.h"

namespace {

// Drives the real gadget through scripted input and compares the light's container and undo steps
// after each edit.
class LightColourLinkTest : public SceneObjectsTest {
protected:
  void SetUp() override {
    SceneObjectsTest::SetUp();
    HostTestRegisterForProcess([] {
      // The registration counts as done only if the shader-link GUI can be found afterwards, so a
      // failure shows here and not later as a missing gadget.
      RegisterPlainCustomGuis();
      return FindPlugin(kShaderLinkCustomGuiId, PLUGINTYPE_CUSTOMGUI) != nullptr;
    });
  }
  // The kinds of the entries of the undo steps recorded from index `from` on.
  std::vector<std::vector<Int32>> StepsSince(size_t from) const {
    std::vector<std::vector<Int32>> steps;
    const auto& all = doc->GetUndoSteps();
    // Callers pass the number of steps before an edit, so the first list returned belongs to the
    // first step that the edit recorded.
    for (size_t i = from; i < all.size(); ++i) {
      steps.emplace_back();
      for (const UndoEntry& entry : all[i].entries) steps.back().push_back(entry.type);
    }
    return steps;
  }
};

TEST_F(LightColourLinkTest, AQuadLightsColourGoesFromConstantToTextureToMaterial) {
  BaseObject* light = Add(kOstrelLightObjectId, "Quad");
  // The type is set before the view is attached, because the colour parameter asked for below
  // belongs to the quad light.
  light->GetDataInstance()->SetInt32(OSTREL_LIGHT_TYPE, kQuadLightId);
  const Int32 color = ParamIdHash("quad_light.color");
  DescriptionCustomGui view(BaseContainer(), nullptr, 1);
  view.SetObject(light);
  hosttest::DescriptionItemGadget item(view, DescID(DescLevel(color, DTYPE_COLOR, 0)));
  ASSERT_EQ(item.GetGuiId(), kShaderLinkCustomGuiId);
  auto* gadget = dynamic_cast<iOstrelShaderLinkCustomGui*>(item.GetGadget());
  ASSERT_NE(gadget, nullptr);
  EXPECT_EQ(gadget->GetValueKind(), SHADERLINK_VALUE_COLOR);

  size_t steps = doc->GetUndoSteps().size();
  hosttest::PickValue(*gadget, SHADERLINK_CONSTANT, GeData(Vector(1, 0.5, 0)));
  // The gadget keeps its state in a sub-container filed under the colour's id, beside the plain
  // colour. With false the lookup does not create one, so null would mean that nothing was
  // written.
  const BaseContainer* state = GetObjectSubContainer(light->GetDataInstance(), color, false);
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->GetInt32(SHADERLINK_MODE), SHADERLINK_MODE_CONSTANT);
  EXPECT_EQ(state->GetVector(SHADERLINK_VALUE), Vector(1, 0.5, 0));
  // A constant is written to the plain parameter as well as to the state.
  EXPECT_EQ(light->GetDataInstance()->GetVector(color), Vector(1, 0.5, 0));
  EXPECT_EQ(StepsSince(steps).front(), std::vector<Int32>{UNDOTYPE_CHANGE_SMALL});

  TempFolderTree folders;
  BaseBitmap pixels;
  // 96 bits are three channels of 32-bit float, which the save flag keeps. The size of 8 by 2
  // comes back in the info line below.
  pixels.Init(8, 2, 96);
  const std::string exr = folders.Path("glow.exr");
  ASSERT_EQ(pixels.Save(Filename(exr.c_str()), FILTER_EXR, nullptr, SAVEBIT_32BITCHANNELS), IMAGERESULT_OK);
  steps = doc->GetUndoSteps().size();
  // Has to be set before the mode is picked, as choosing the texture mode asks for a file at once.
  hosttest::ScriptFileSelection(exr);
  hosttest::PickValue(*gadget, SHADERLINK_MODE_POPUP, GeData(Int32(SHADERLINK_MODE_TEXTURE)));
  // Fetched again after each edit, because the edit may have replaced the sub-container.
  state = GetObjectSubContainer(light->GetDataInstance(), color, false);
  EXPECT_EQ(state->GetInt32(SHADERLINK_MODE), SHADERLINK_MODE_TEXTURE);
  BaseShader* shader = light->GetFirstShader();
  ASSERT_NE(shader, nullptr);
  // The new shader is inserted under the light, and the state only links to it.
  EXPECT_EQ(state->GetLink(SHADERLINK_SHADER, doc), shader);
  EXPECT_EQ(shader->GetDataInstance()->GetFilename(BITMAPSHADER_FILENAME).GetString().GetUtf8(), exr);
  EXPECT_EQ(shader->GetDataInstance()->GetString(SHADER_COLORSPACE_NAME), String("linear sRGB"));
  EXPECT_EQ(hosttest::DialogGadget(*gadget, SHADERLINK_INFO_FIRST)->value.GetString(), String("Resolution: 8 x 2"));
  EXPECT_FALSE(hosttest::DialogGadget(*gadget, SHADERLINK_INFO_FIRST + 1)->value.GetString().IsEmpty());
  // One step holds both the changed container and the new shader, so undoing it takes back the
  // link and the shader together.
  EXPECT_EQ(StepsSince(steps).front(), (std::vector<Int32>{UNDOTYPE_CHANGE_SMALL, UNDOTYPE_NEWOBJ}));

  BaseMaterial* material = shader_doubles::AllocNetworkMaterial("Glow");
  ASSERT_NE(material, nullptr);
  // The link read below is resolved through the document, so the material has to be part of it
  // before the drop.
  doc->InsertMaterial(material);
  AtomArray dragged;
  dragged.Append(material);
  steps = doc->GetUndoSteps().size();
  EXPECT_EQ(hosttest::DragOverDialog(*gadget, 0, 0, DRAGTYPE_ATOMARRAY, &dragged, true), 1);
  state = GetObjectSubContainer(light->GetDataInstance(), color, false);
  EXPECT_EQ(state->GetInt32(SHADERLINK_MODE), SHADERLINK_MODE_MATERIAL);
  EXPECT_EQ(state->GetLink(SHADERLINK_MATERIAL, doc), material);
  EXPECT_EQ(light->GetFirstShader(), nullptr);  // the texture went into the undo step
  EXPECT_EQ(StepsSince(steps).front(), (std::vector<Int32>{UNDOTYPE_CHANGE_SMALL, UNDOTYPE_DELETEOBJ}));
  // Neither the texture nor the material overwrites the plain colour; the constant picked first is
  // still there.
  EXPECT_EQ(light->GetDataInstance()->GetVector(color), Vector(1, 0.5, 0));
}

}  // namespace
