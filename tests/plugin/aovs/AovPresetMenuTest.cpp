// The AOV-list GUI's preset menu (button 1026) in the started plug-in: saving the selected
// drivers' AOVs as a preset, loading one into them in one undo step, deleting one, and the
// message boxes of what cannot be done.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host_testing_dialogs.h"
#include "plugin/aovs/OstrelAOVListCustomGui.h"
#include "plugin/aovs/OstrelAOVDialog.h"
#include "plugin/entry/Tamrik.h"
#include "plugin/objects/OstrelAovObjects.h"
#include "plugin/presets/OstrelAssetBrowserPresetManager.h"
#include "plugin/presets/PresetLists.h"
#include "plugin/util/ids/PluginIds.h"
#include "support/PresetLibrary.h"
#include "support/StartedPluginFixture.h"

namespace aov_preset_menu_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// Gadgets of the text-input dialog that asks for the preset's name.
constexpr Int32 kNameField = 201;
constexpr Int32 kOkButton = 300;

class AovPresetMenu : public StartedPluginTest {
protected:
  void SetUp() override {
    StartedPluginTest::SetUp();
    ASSERT_TRUE(PluginStarted);
    hosttest::ResetDialogs();
  }
  void TearDown() override {
    FreeAovDialog();
    hosttest::ResetDialogs();
    StartedPluginTest::TearDown();
  }
  iOstrelAOVListCustomGui* Open() {
    EXPECT_TRUE(OpenSetupAovs(nullptr));
    return dynamic_cast<iOstrelAOVListCustomGui*>(GetAovDialog().FindCustomGui(OstrelAOVDialog::kAovListGadget, kOstrelAovListGuiId));
  }
  // The user opens the preset menu and picks the entry; the menu shown.
  static BaseContainer Choose(iOstrelAOVListCustomGui& gui, Int32 entry) {
    hosttest::ScriptPopupAnswer(entry);
    hosttest::PressButton(gui, AOVLIST_PRESETS);
    const auto popups = hosttest::Popups();
    return popups.empty() ? BaseContainer() : popups.back().menu;
  }
  static void TypeName(const char* name) {
    hosttest::ScriptModalSession([name](GeDialog& open) {
      hosttest::EditText(open, kNameField, String(name));
      hosttest::PressButton(open, kOkButton);
    });
  }
  static std::vector<std::string> Names() {
    std::vector<std::string> names;
    GetPresetManager()->GetAovPresetNames(names);
    std::sort(names.begin(), names.end());
    return names;
  }
  static std::vector<std::string> Aovs(BaseObject* driver) {
    std::vector<std::string> names;
    for (BaseObject* child = driver->GetDown(); child; child = child->GetNext())
      if (child->GetType() == kOstrelAovObjectId) names.push_back(child->GetName().GetUtf8());
    return names;
  }
  static std::string LastMessage() {
    const auto dialogs = hosttest::Dialogs();
    return dialogs.empty() ? std::string() : dialogs.back().text;
  }

  testsupport::ScopedHostRoot root;
};

TEST_F(AovPresetMenu, SavesLoadsAndDeletesPresetsOfTheSelectedDrivers) {
  BaseObject* display = CreateDisplayDriverObject(doc);
  ASSERT_NE(display, nullptr);
  CreateAovObject(display, String("diffuse"), true);
  iOstrelAOVListCustomGui* gui = Open();
  ASSERT_NE(gui, nullptr);

  // Without presets the menu offers saving only.
  BaseContainer menu = Choose(*gui, 0);
  EXPECT_EQ(menu.GetString(900000).GetUtf8(), "Load&d&");
  EXPECT_EQ(menu.GetString(900001).GetUtf8(), "Save...");
  EXPECT_EQ(menu.GetString(900002).GetUtf8(), "Delete&d&");

  TypeName("Diffuse set");
  Choose(*gui, 900001);
  ASSERT_EQ(Names(), std::vector<std::string>{"Diffuse set"});

  CreateAovObject(display, String("specular"), true);
  const size_t steps = doc->GetUndoSteps().size();
  menu = Choose(*gui, 901000);
  const BaseContainer* load = menu.GetContainerInstance(900000);
  ASSERT_NE(load, nullptr);
  EXPECT_EQ(load->GetString(1).GetUtf8(), "Load");
  EXPECT_EQ(load->GetString(901000).GetUtf8(), "Diffuse set");
  ASSERT_NE(menu.GetContainerInstance(900002), nullptr);
  EXPECT_EQ(menu.GetContainerInstance(900002)->GetString(902000).GetUtf8(), "Diffuse set");
  EXPECT_EQ(Aovs(display), (std::vector<std::string>{"beauty", "diffuse"}));
  EXPECT_EQ(doc->GetUndoSteps().size(), steps + 1) << "one undo step for the load";

  Choose(*gui, 902000);
  EXPECT_TRUE(Names().empty());
  EXPECT_TRUE(hosttest::Dialogs().empty()) << LastMessage();
}

// What cannot be done is told in a message box and changes nothing.
TEST_F(AovPresetMenu, IndicesOutsideTheListAreReported) {
  BaseObject* display = CreateDisplayDriverObject(doc);
  ASSERT_NE(display, nullptr);
  iOstrelAOVListCustomGui* gui = Open();
  ASSERT_NE(gui, nullptr);
  EXPECT_FALSE(gui->DeleteAovPreset(0));
  EXPECT_EQ(LastMessage(), "[ERROR] No Ostrel AOV presets found");
  TypeName("One");
  ASSERT_TRUE(gui->SaveAovPreset());
  TypeName("Two");
  ASSERT_TRUE(gui->SaveAovPreset());
  const struct {
    Int32 index;
    bool load;
  } cases[] = {{3, true}, {-1, true}, {2, false}};
  for (const auto& c : cases) {
    hosttest::ResetUserInterface();
    EXPECT_FALSE(c.load ? gui->LoadAovPreset(c.index) : gui->DeleteAovPreset(c.index)) << c.index;
    EXPECT_EQ(LastMessage(), "[ERROR] Invalid Ostrel AOV preset index") << c.index;
  }
  EXPECT_EQ(Names(), (std::vector<std::string>{"One", "Two"}));
  EXPECT_EQ(Aovs(display), std::vector<std::string>{"beauty"});
}

// Two selected drivers save as a copy of the first with the AOVs only the second has after its
// own; a long name is cut on a character boundary.
TEST_F(AovPresetMenu, SavingSeveralDriversMergesTheirAovsUnderTheFirst) {
  BaseObject* first = CreateDisplayDriverObject(doc);
  BaseObject* second = CreateDisplayDriverObject(doc);
  ASSERT_TRUE(first && second);
  CreateAovObject(second, String("y"), true);
  CreateAovObject(first, String("x"), true);
  iOstrelAOVListCustomGui* gui = Open();
  ASSERT_NE(gui, nullptr);
  ASSERT_EQ(gui->CollectSelectedDrivers().size(), 2u);
  std::string longName;
  for (int i = 0; i < 200; ++i) longName += "\xc3\xa9";  // "é", two bytes each
  TypeName(longName.c_str());
  ASSERT_TRUE(gui->SaveAovPreset());

  PresetLists lists;
  GetPresetManager()->FindPresets(kUserPresets, {"AOVs"}, lists.user);
  ASSERT_EQ(lists.user.size(), 1u);
  EXPECT_EQ(lists.user[0]->GetName().GetUtf8(), longName.substr(0, 254));
  BaseObject* stored = lists.user[0]->LoadObject();
  ASSERT_NE(stored, nullptr);
  const std::vector<BaseObject*> drivers = gui->CollectSelectedDrivers();
  const std::vector<std::string> expected = drivers.front() == first ? std::vector<std::string>{"beauty", "x", "y"}
                                                                     : std::vector<std::string>{"beauty", "y", "x"};
  EXPECT_EQ(Aovs(stored), expected);
  BaseObject::Free(stored);
}

}  // namespace

}  // namespace aov_preset_menu_test
