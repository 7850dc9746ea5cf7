// The AOV settings section of the AOV-list GUI in the started plug-in, with the light-groups
// GUI (1039278) that it embeds: the section edits the selected AOVs that have an expression.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "host_testing_dialogs.h"
#include "plugin/aovs/OstrelAOVListCustomGui.h"
#include "plugin/customgui/OstrelLightGroupsCustomGui.h"
#include "plugin/aovs/OstrelAOVDialog.h"
#include "plugin/entry/Tamrik.h"
#include "plugin/objects/AovListEdits.h"
#include "plugin/objects/OstrelAov.h"
#include "plugin/objects/OstrelAovObjects.h"
#include "plugin/registry/LightGroupTable.h"
#include "plugin/util/ids/HashName.h"
#include "support/StartedPluginFixture.h"

namespace aov_settings_section_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// The light-groups GUI is addressed by these hashes: the same value is the key for GetState and
// the gadget id for PickValue. Their numeric order need not follow the alphabet.
Int32 GroupId(const char* name) { return static_cast<Int32>(HashName(name)); }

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
  // A function that returns a value cannot use ASSERT_TRUE, so a failed opening is recorded and
  // execution goes on. The cast gives null for a gadget of another type, which callers must check
  // before use.
  iOstrelAOVListCustomGui* Open() {
    EXPECT_TRUE(OpenSetupAovs(nullptr));
    return dynamic_cast<iOstrelAOVListCustomGui*>(
        GetAovDialog().FindCustomGui(OstrelAOVDialog::kAovListGadget, kOstrelAovListGuiId));
  }
  // Matches by prefix and takes the first hit, so pass enough of the name to be unique: "key"
  // would also find "key_lpe". A miss records a failure and returns -1, but the test keeps
  // running. The rows are read afresh at each call.
  static Int32 Line(const TreeViewCustomGui* tree, const char* name) {
    const auto rows = hosttest::TreeViewRows(*tree);
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].name.rfind(name, 0) == 0) return static_cast<Int32>(i);  // labels may carry " (custom)"
    ADD_FAILURE() << "no row " << name;
    return -1;
  }
};

TEST_F(AovSettingsSection, EditsTheSelectedAovsThatHaveAnExpression) {
  LightGroupTable table(doc);
  table.Add("fill");
  table.Add("key");
  table.Store(doc);
  BaseObject* display = CreateDisplayDriverObject(doc);
  BaseObject* key = FindAovObject(display, AddCustomAov(doc, {display}, String("key_lpe"), 5, String("C.*<L.'key'>")));
  BaseObject* rim = FindAovObject(display, AddCustomAov(doc, {display}, String("rim_lpe"), 5, String("C.*<L.'rim'>")));
  // Relies on the driver's first child still being its beauty AOV after the two custom ones were
  // added.
  BaseObject* beauty = display->GetDown();
  ASSERT_TRUE(key && rim && beauty);
  // The two AOVs get opposite values so that selecting both later has a difference to show.
  key->GetDataInstance()->SetBool(AOV_IMAGE_LAYER, true);
  rim->GetDataInstance()->SetBool(AOV_IMAGE_LAYER, false);

  iOstrelAOVListCustomGui* gui = Open();
  ASSERT_NE(gui, nullptr);
  auto* groups = dynamic_cast<iOstrelLightGroupsCustomGui*>(gui->GetLightGroupsGui());
  ASSERT_NE(groups, nullptr) << "the section embeds the registered light-groups GUI";
  EXPECT_TRUE(groups->IsElementsFromOwner());
  TreeViewCustomGui* active = gui->GetActiveTree();
  // Written straight into the container, so it has to precede the click: the new selection is what
  // the checks below see reflected in the groups.
  key->GetDataInstance()->SetString(AOV_LIGHT_GROUPS, String("key"));
  hosttest::ClickTreeRow(*active, Line(active, "key_lpe"), SELECTION_NEW);
  EXPECT_EQ(groups->GetState(GroupId("key")), kLightGroupChecked);
  EXPECT_EQ(groups->GetGroupString(key), String("key"));
  EXPECT_TRUE(groups->GetGroupString(rim).IsEmpty());
  EXPECT_TRUE(hosttest::DialogGadget(*gui, AOVLIST_IMAGE_LAYER)->value.GetInt32());
  EXPECT_FALSE(hosttest::DialogGadget(*gui, AOVLIST_IMAGE_LAYER)->mixed);
  EXPECT_TRUE(hosttest::DialogGadget(*gui, AOVLIST_SECTION_CONTENT)->enabled);

  // Both AOVs with expressions, and the beauty (none: never edited). Differing values show
  // the check box mixed.
  hosttest::ClickTreeRow(*active, Line(active, "rim_lpe"), SELECTION_ADD);
  hosttest::ClickTreeRow(*active, Line(active, "beauty"), SELECTION_ADD);
  EXPECT_EQ(groups->GetState(GroupId("key")), kLightGroupMixed);
  // A mixed check box also reads as off, so the value alone cannot tell the two apart; the flag
  // checked next does.
  EXPECT_FALSE(hosttest::DialogGadget(*gui, AOVLIST_IMAGE_LAYER)->value.GetInt32());
  EXPECT_TRUE(hosttest::DialogGadget(*gui, AOVLIST_IMAGE_LAYER)->mixed);
  EXPECT_FALSE(hosttest::DialogGadget(*gui, AOVLIST_ALL_LIGHT_GROUPS)->mixed) << "both off: one value";

  // The check boxes of the embedded GUI write the groups into the edited AOVs themselves.
  hosttest::PickValue(*gui, AOVLIST_ALL_LIGHT_GROUPS, GeData(true));
  hosttest::PickValue(*groups, GroupId("fill"), GeData(true));
  // This group starts out mixed: the first AOV holds "key" and the second does not. Picking true
  // adds it where it is absent without doubling it, so both end with the same two names.
  hosttest::PickValue(*groups, GroupId("key"), GeData(true));
  // The stored list is ordered by the signed group id, not by name or by click. "fill" is picked
  // first, yet the text is "key;fill" if the id of "key" is the smaller one.
  const std::string both = GroupId("fill") < GroupId("key") ? "fill;key" : "key;fill";
  for (BaseObject* aov : {key, rim}) {
    EXPECT_TRUE(aov->GetDataInstance()->GetBool(AOV_LIGHT_GROUP_LAYERS));
    EXPECT_EQ(aov->GetDataInstance()->GetString(AOV_LIGHT_GROUPS).GetUtf8(), both);
  }
  // The beauty is still selected here, so its unchanged values show that the edits skip it for
  // lacking an expression, not for being unselected.
  EXPECT_FALSE(beauty->GetDataInstance()->GetBool(AOV_LIGHT_GROUP_LAYERS));
  EXPECT_TRUE(beauty->GetDataInstance()->GetString(AOV_LIGHT_GROUPS).IsEmpty());

  // Nothing selected: nothing to edit.
  hosttest::ClickTreeRow(*active, Line(active, "key_lpe"), SELECTION_SUB);
  hosttest::ClickTreeRow(*active, Line(active, "rim_lpe"), SELECTION_SUB);
  hosttest::ClickTreeRow(*active, Line(active, "beauty"), SELECTION_SUB);
  // The AOV was last given both groups, so the empty answer comes from its no longer being among
  // the edited elements. GetGroupString is therefore no substitute for reading the container.
  EXPECT_TRUE(groups->GetGroupString(key).IsEmpty());
  EXPECT_FALSE(hosttest::DialogGadget(*gui, AOVLIST_SECTION_CONTENT)->enabled);
}

// The AOV's own "Light Groups" parameter shows the light-groups GUI in the attribute view,
// which edits the AOV through the view.
TEST_F(AovSettingsSection, TheAovsLightGroupsParameterShowsTheLightGroupsGui) {
  LightGroupTable table(doc);
  table.Add("key");
  table.Store(doc);
  BaseObject* display = CreateDisplayDriverObject(doc);
  // The first child is the beauty, which the section above refuses to edit; through its own
  // parameter its groups can be set.
  BaseObject* aov = display->GetDown();
  ASSERT_NE(aov, nullptr);
  DescriptionCustomGui view(BaseContainer(), nullptr, 1);
  view.SetObject(aov);
  // Stands for the gadget the view shows for this one parameter, giving access to both its GUI id
  // and the live GUI object.
  hosttest::DescriptionItemGadget item(view, DescID(AOV_LIGHT_GROUPS));
  EXPECT_EQ(item.GetGuiId(), kLightGroupsGuiId);
  auto* groups = dynamic_cast<iOstrelLightGroupsCustomGui*>(item.GetGadget());
  ASSERT_NE(groups, nullptr);
  hosttest::PickValue(*groups, GroupId("key"), GeData(true));
  EXPECT_EQ(aov->GetDataInstance()->GetString(AOV_LIGHT_GROUPS), String("key"));
}

}  // namespace

}  // namespace aov_settings_section_test
