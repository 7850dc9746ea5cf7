// The AOV settings section of the AOV-list GUI in the started plug-in, with a stand-in for
// the light-groups GUI (1039278) that it embeds: the section edits the selected AOVs that
// have an expression.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "host_testing_dialogs.h"
#include "plugin/customgui/LightGroupsGui.h"
#include "plugin/customgui/OstrelAOVListCustomGui.h"
#include "plugin/dialog/OstrelAOVDialog.h"
#include "plugin/entry/Tamrik.h"
#include "plugin/objects/AovListEdits.h"
#include "plugin/objects/OstrelAov.h"
#include "plugin/objects/OstrelAovObjects.h"
#include "support/StartedPluginFixture.h"

namespace {

// Records what the section hands it and answers a fixed group list.
class LightGroupsGuiDouble : public BaseCustomGui, public LightGroupsGui {
 public:
  using BaseCustomGui::BaseCustomGui;
  void SetElementsFromOwner(bool fromOwner) override { elementsFromOwner = fromOwner; }
  void SetElements(const std::vector<BaseList2D*>& shown, Int32 id) override {
    elements = shown;
    parameterId = id;
  }
  String GetGroupString(BaseList2D* element) override {
    return std::find(elements.begin(), elements.end(), element) != elements.end() ? String("fill;key") : String();
  }

  bool elementsFromOwner = false;
  std::vector<BaseList2D*> elements;
  Int32 parameterId = 0;
};

class LightGroupsGuiDoubleData : public CustomGuiData {
 public:
  Int32 GetId() override { return kLightGroupsGuiId; }
  BaseCustomGui* Alloc(const BaseContainer& settings, GeDialog* dialog, Int32 gadgetId) override {
    return new LightGroupsGuiDouble(settings, dialog, gadgetId);
  }
  void Free(BaseCustomGui* gui) override { delete gui; }
};

class AovSettingsSection : public StartedPluginTest {
 protected:
  void SetUp() override {
    StartedPluginTest::SetUp();
    ASSERT_TRUE(PluginStarted);
  }
  void TearDown() override {
    FreeAovDialog();
    StartedPluginTest::TearDown();
  }
  iOstrelAOVListCustomGui* Open() {
    EXPECT_TRUE(OpenSetupAovs(nullptr));
    return dynamic_cast<iOstrelAOVListCustomGui*>(
        GetAovDialog().FindCustomGui(OstrelAOVDialog::kAovListGadget, kOstrelAovListGuiId));
  }
  static Int32 Line(const TreeViewCustomGui* tree, const char* name) {
    const auto rows = hosttest::TreeViewRows(*tree);
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].name.rfind(name, 0) == 0) return static_cast<Int32>(i);  // labels may carry " (custom)"
    ADD_FAILURE() << "no row " << name;
    return -1;
  }
};

TEST_F(AovSettingsSection, EditsTheSelectedAovsThatHaveAnExpression) {
  ASSERT_TRUE(RegisterCustomGuiPlugin(String("OstrelLightGroupsCustomGui"), 0, new LightGroupsGuiDoubleData));
  BaseObject* display = CreateDisplayDriverObject(doc);
  BaseObject* key = FindAovObject(display, AddCustomAov(doc, {display}, String("key_lpe"), 5, String("C.*<L.'key'>")));
  BaseObject* rim = FindAovObject(display, AddCustomAov(doc, {display}, String("rim_lpe"), 5, String("C.*<L.'rim'>")));
  BaseObject* beauty = display->GetDown();
  ASSERT_TRUE(key && rim && beauty);
  key->GetDataInstance()->SetBool(AOV_IMAGE_LAYER, true);
  rim->GetDataInstance()->SetBool(AOV_IMAGE_LAYER, false);

  iOstrelAOVListCustomGui* gui = Open();
  ASSERT_NE(gui, nullptr);
  auto* groups = dynamic_cast<LightGroupsGuiDouble*>(gui->GetLightGroupsGui());
  ASSERT_NE(groups, nullptr) << "the section embeds the registered light-groups GUI";
  EXPECT_TRUE(groups->elementsFromOwner);
  TreeViewCustomGui* active = gui->GetActiveTree();
  hosttest::ClickTreeRow(*active, Line(active, "key_lpe"), SELECTION_NEW);
  EXPECT_EQ(groups->elements, (std::vector<BaseList2D*>{key}));
  EXPECT_EQ(groups->parameterId, AOV_LIGHT_GROUPS);
  EXPECT_TRUE(hosttest::DialogGadget(*gui, AOVLIST_IMAGE_LAYER)->value.GetInt32());
  EXPECT_TRUE(hosttest::DialogGadget(*gui, AOVLIST_SECTION_CONTENT)->enabled);

  // Both AOVs with expressions, and the beauty (none: never edited). Mixed shows off.
  hosttest::ClickTreeRow(*active, Line(active, "rim_lpe"), SELECTION_ADD);
  hosttest::ClickTreeRow(*active, Line(active, "beauty"), SELECTION_ADD);
  EXPECT_EQ(groups->elements, (std::vector<BaseList2D*>{key, rim}));
  EXPECT_FALSE(hosttest::DialogGadget(*gui, AOVLIST_IMAGE_LAYER)->value.GetInt32());

  hosttest::PickValue(*gui, AOVLIST_ALL_LIGHT_GROUPS, GeData(true));
  hosttest::PickValue(*gui, AOVLIST_LIGHT_GROUPS, GeData());
  for (BaseObject* aov : {key, rim}) {
    EXPECT_TRUE(aov->GetDataInstance()->GetBool(AOV_LIGHT_GROUP_LAYERS));
    EXPECT_EQ(aov->GetDataInstance()->GetString(AOV_LIGHT_GROUPS).GetUtf8(), "fill;key");
  }
  EXPECT_FALSE(beauty->GetDataInstance()->GetBool(AOV_LIGHT_GROUP_LAYERS));
  EXPECT_TRUE(beauty->GetDataInstance()->GetString(AOV_LIGHT_GROUPS).IsEmpty());

  // Nothing selected: nothing to edit.
  hosttest::ClickTreeRow(*active, Line(active, "key_lpe"), SELECTION_SUB);
  hosttest::ClickTreeRow(*active, Line(active, "rim_lpe"), SELECTION_SUB);
  hosttest::ClickTreeRow(*active, Line(active, "beauty"), SELECTION_SUB);
  EXPECT_TRUE(groups->elements.empty());
  EXPECT_FALSE(hosttest::DialogGadget(*gui, AOVLIST_SECTION_CONTENT)->enabled);
}

}  // namespace
