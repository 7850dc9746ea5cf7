// The family's gadgets in the host's attribute view: each parameter that names a GUI gets the
// plug-in's gadget with the element's value, a user change reaches the element once, the
// gadgets that work on the shown elements find them through the view, and the host's
// messages and events reach them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "c4d.h"
#include "c4d_customguiplugin.h"
#include "host_testing_app.h"
#include "host_testing_customguis.h"
#include "host_testing_dialogs.h"
#include "host_testing_registry.h"
#include "hostapp/host.h"
#include "plugin/colour/ColorSpaceKeywords.h"
#include "plugin/customgui/OstrelArrayCustomGui.h"
#include "plugin/customgui/OstrelColorSpaceCustomGui.h"
#include "plugin/customgui/OstrelComboArrowsCustomGui.h"
#include "plugin/customgui/OstrelFloatPerChannelCustomGui.h"
#include "plugin/customgui/OstrelLightGroupsCustomGui.h"
#include "plugin/customgui/OstrelMultilineCustomGui.h"
#include "plugin/customgui/OstrelPresetPopupCustomGui.h"
#include "plugin/customgui/OstrelVColorCustomGui.h"
#include "plugin/entry/CustomGuiRegistrations.h"
#include "plugin/registry/LightGroupTable.h"
#include "plugin/util/ids/HashName.h"

namespace attribute_view_gadgets_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// Both test elements are of this plug-in type. The id only has to match between the registration
// and the Alloc calls in SetUp.
constexpr Int32 kDescribedObject = 1990177;  // a test element naming the GUIs in its description
// The ids run on from 3000, so kLevel is 3001 and kSpace is 3008. Each is both the parameter's id
// in the description and its key in the element's container, which is why the tests can set a
// value through Data() and find it through a gadget.
enum : Int32 {
  kText = 3000,
  kLevel,
  kTint,
  kScale,
  kSamples,
  kGroups,
  kPreset,
  kCallbackTarget,
  kSpace,
};

// A light group's checkbox is addressed by this number, and comparing two of them gives the order
// in which the gadget writes its list.
Int32 Id(const char* name) { return static_cast<Int32>(HashName(name)); }

// The element messages the described objects received, oldest first.
std::vector<Int32> receivedMessages;

// One parameter per GUI, as renderer parameters are described.
struct DescribedObject : ObjectData {
  static NodeData* Alloc() { return NewObjClear<DescribedObject>(); }
  // Every described element records into the same vector, so a count covers both elements
  // together. A test that counts has to clear it just before the step it measures.
  Bool Message(GeListNode* node, Int32 type, void* data) override {
    receivedMessages.push_back(type);
    return ObjectData::Message(node, type, data);
  }
  // The base class is not asked for its own parameters, so the description holds just the nine
  // added here. The && chain stops at the first one that cannot be added and returns false.
  Bool GetDDescription(const GeListNode*, Description* description, DESCFLAGS_DESC&) const override {
    // The settings come by value: the GUI id and the name are added to a copy, on top of whatever
    // the caller put in, such as the entries of "level" or the presets of "preset".
    auto add = [description](Int32 id, Int32 type, Int32 gui, BaseContainer settings, const char* name) {
      settings.SetInt32(DESC_CUSTOMGUI, gui);
      settings.SetString(DESC_NAME, String(name));
      return description->SetParameter(DescID(DescLevel(id, type, 0)), settings, DescID());
    };
    // An entry's key is the value the parameter takes when it is chosen: 1 for "low", 2 for
    // "high". The tests rely on this when one step forward turns 1 into 2.
    BaseContainer cycle, levels;
    cycle.SetString(1, String("low"));
    cycle.SetString(2, String("high"));
    levels.SetContainer(14, cycle);
    // Key 100 ties the label "four" to the value 4.4. The fraction is there on purpose, since the
    // target parameter is an integer and the conversion to 4 can then be seen.
    BaseContainer names, values, preset;
    names.SetString(100, String("four"));
    values.SetFloat(100, 4.4);
    preset.SetInt32(PRESETPOPUP_VALUE_TYPE, DA_REAL);
    preset.SetContainer(PRESETPOPUP_NAMES, names);
    preset.SetContainer(PRESETPOPUP_VALUES, values);
    // The callback finds its parameter by the name in the description, so this string has to stay
    // equal to the name given to kCallbackTarget below.
    preset.SetString(PRESETPOPUP_CALLBACK, String("target"));
    return add(kText, DA_STRING, kMultilineCustomGuiId, BaseContainer(), "text") &&
           add(kLevel, DA_LONG, kComboArrowsCustomGuiId, levels, "level") &&
           add(kTint, kVertexColorDataTypeId, kVColorCustomGuiId, BaseContainer(), "tint") &&
           add(kScale, kOstrelFloatPerChannelDataType, kFloatPerChannelCustomGuiId, BaseContainer(), "scale") &&
           add(kSamples, kOstrelArrayDataType, kArrayCustomGuiId, BaseContainer(), "samples") &&
           add(kGroups, DA_STRING, kLightGroupsGuiId, BaseContainer(), "groups") &&
           add(kPreset, DA_REAL, kPresetPopupCustomGuiId, preset, "preset") &&
           add(kCallbackTarget, DA_LONG, 0, BaseContainer(), "target") &&
           add(kSpace, DA_STRING, kColorSpaceCustomGuiId, BaseContainer(), "space");
  }
};

// Each test starts with two fresh elements in an active document and a view that shows the first.
// The order in SetUp matters: clean registry, then GUIs and object type, then elements, then the
// view that builds gadgets from those GUIs.
class AttributeViewGadgetsTest : public ::testing::Test {
protected:
  void SetUp() override {
    HostTestResetRegistry();
    hosttest::ResetLibrariesAndPreferences();
    hosttest::ResetDialogs();
    hosttest::ResetUserInterface();
    hosttest::ClearConsole();
    receivedMessages.clear();
    RegisterArrayGui();
    RegisterVColorGui();
    RegisterPlainCustomGuis();
    RegisterFloatPerChannelGui();
    RegisterPresetPopupGuis();
    // A failed assertion here skips the test body but not TearDown, which therefore has to cope
    // with a view that was never made.
    ASSERT_TRUE(
        RegisterObjectPlugin(kDescribedObject, String("Described"), 0, &DescribedObject::Alloc, String(), nullptr, 0));
    doc = BaseDocument::Alloc();
    InsertBaseDocument(doc);
    SetActiveDocument(doc);
    // The loop variable is a reference to the pointer, so the allocated elements land in the
    // fixture's array. Once inserted they belong to the document, and a test that frees one must
    // take it out first.
    for (BaseObject*& element : elements) {
      element = BaseObject::Alloc(kDescribedObject);
      ASSERT_NE(element, nullptr);
      doc->InsertObject(element, nullptr, nullptr);
    }
    view = std::make_unique<DescriptionCustomGui>(BaseContainer(), nullptr, 1);
    view->SetObject(elements[0]);
  }
  void TearDown() override {
    // The view goes before the registry is cleared, because its gadgets were made by GUIs
    // registered there.
    view.reset();
    hosttest::ResetDialogs();
    hosttest::ResetUserInterface();
    HostTestResetRegistry();
    hosttest::ResetLibrariesAndPreferences();
  }
  // This is the element's live container, not a copy. Writing through it bypasses view and gadget,
  // so a gadget that already exists needs a Refresh() to show the new value. The index is 0 or 1,
  // and the element must still exist.
  BaseContainer& Data(Int32 i) { return *elements[i]->GetDataInstance(); }

  BaseDocument* doc = nullptr;
  BaseObject* elements[2] = {};
  std::unique_ptr<DescriptionCustomGui> view;
};

// Every kind: the gadget shows the element's value, and one change in its layout sends one
// action that the view writes into the element.
TEST_F(AttributeViewGadgetsTest, EveryGadgetShowsTheValueAndReportsAChangeOnce) {
  OstrelVColorData tint;
  tint.color = Vector(0.1, 0.2, 0.3);
  OstrelFloatPerChannelData scale;
  scale.value = scale.r = scale.g = scale.b = 0.5;
  OstrelArrayData samples;
  samples.elementDataType = DA_LONG;
  samples.values = {GeData(Int32(3))};
  Data(0).SetString(kText, String("before"));
  Data(0).SetInt32(kLevel, 1);
  Data(0).SetData(kTint, GeData(kVertexColorDataTypeId, tint));
  Data(0).SetData(kScale, GeData(kOstrelFloatPerChannelDataType, scale));
  Data(0).SetData(kSamples, GeData(kOstrelArrayDataType, samples));

  // One row holds a parameter, the GUI it must get, the control to operate, what to send that
  // control, and a check on what the element stores afterwards. The edit is the control's input
  // and need not equal the stored result.
  struct Case {
    Int32 parameter;
    Int32 gui;
    Int32 gadget;  // in the GUI's own layout
    GeData edit;
    std::function<void(const GeData& stored)> check;
  };
  // In the kLevel row the 1 only goes to the arrow button. The stored value becomes 2 because the
  // button steps on from the element's 1.
  const Case cases[] = {
      {kText, kMultilineCustomGuiId, kSingleGadget, GeData(String("after")),
       [](const GeData& v) { EXPECT_EQ(v.GetString(), String("after")); }},
      {kLevel, kComboArrowsCustomGuiId, COMBOARROWS_NEXT, GeData(Int32(1)),
       [](const GeData& v) { EXPECT_EQ(v.GetInt32(), 2); }},
      {kTint, kVColorCustomGuiId, VCOLOR_MODE, GeData(Int32(2)),
       [](const GeData& v) {
         // An ASSERT inside a check leaves only that lambda, so the loop still goes on to the
         // remaining cases.
         const auto* stored = v.GetCustomDataType<OstrelVColorData>(kVertexColorDataTypeId);
         ASSERT_NE(stored, nullptr);
         EXPECT_EQ(stored->mode, 2);
         EXPECT_EQ(stored->color, Vector(0.1, 0.2, 0.3));
       }},
      {kScale, kFloatPerChannelCustomGuiId, FLOATPERCHANNEL_VALUE, GeData(Float(0.75)),
       [](const GeData& v) {
         // The edit goes to the single value, yet blue is read: it started at 0.5 and must have
         // followed to 0.75.
         const auto* stored = v.GetCustomDataType<OstrelFloatPerChannelData>(kOstrelFloatPerChannelDataType);
         ASSERT_NE(stored, nullptr);
         EXPECT_EQ(stored->b, 0.75);
       }},
      {kSamples, kArrayCustomGuiId, ARRAY_WIDGET, GeData(Int32(8)),
       [](const GeData& v) {
         const auto* stored = v.GetCustomDataType<OstrelArrayData>(kOstrelArrayDataType);
         ASSERT_NE(stored, nullptr);
         ASSERT_EQ(stored->GetCount(), 1);
         EXPECT_EQ(stored->values[0].GetInt32(), 8);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parameter);
    // The value is read from the element before the gadget exists, so the comparison below cannot
    // be met by something the gadget itself wrote back.
    GeData before;
    elements[0]->GetParameter(DescID(c.parameter), before, DESCFLAGS_GET_NONE);
    hosttest::DescriptionItemGadget item(*view, DescID(c.parameter));
    EXPECT_EQ(item.GetGuiId(), c.gui);
    auto* gadget = dynamic_cast<iCustomGui*>(item.GetGadget());
    ASSERT_NE(gadget, nullptr);
    EXPECT_EQ(gadget->GetGuiId(), c.gui);
    EXPECT_TRUE(gadget->GetData() == before);  // shown as stored
    // Control ids such as VCOLOR_MODE are known only in the GUI's own layout, so the edit has to
    // go there and not to the view.
    GeDialog* layout = hosttest::GadgetLayout(item);
    ASSERT_NE(layout, nullptr);
    if (c.edit.GetType() == DA_STRING)
      hosttest::EditText(*layout, c.gadget, c.edit.GetString());
    else
      hosttest::PickValue(*layout, c.gadget, c.edit);
    // No action would mean that the change was lost, two that the gadget reported it again, for
    // instance when its fields were refilled.
    ASSERT_EQ(item.GetActions().size(), 1u);
    // Reading from the element, and not from the gadget, shows that the view took the action and
    // wrote it.
    GeData stored;
    elements[0]->GetParameter(DescID(c.parameter), stored, DESCFLAGS_GET_NONE);
    c.check(stored);
  }
}

// The element starts at 1 and the gadget is told 2 by message. If that went out as an action the
// view would write it, so an element still at 1 is a second proof of silence.
TEST_F(AttributeViewGadgetsTest, TheHostsValueMessagesReachTheGadgetSilently) {
  Data(0).SetInt32(kLevel, 1);
  hosttest::DescriptionItemGadget item(*view, DescID(kLevel));
  BaseContainer set(BFM_SETVALUE);
  set.SetInt32(BFM_SETVALUE_VALUE, 2);
  EXPECT_EQ(hosttest::SendGadgetMessage(item, set), 1);
  // The answer to this message is the value itself, 2, and not a handled flag as for the message
  // before.
  EXPECT_EQ(hosttest::SendGadgetMessage(item, BaseContainer(BFM_GETVALUE)), 2);
  BaseContainer entries;
  entries.SetString(5, String("only"));
  BaseContainer pops(1936748400);  // the host's children message ('pops') by its number
  pops.SetContainer(BFM_SETCHILDREN_ENTRIES, entries);
  hosttest::SendGadgetMessage(item, pops);
  EXPECT_EQ(hosttest::DialogGadget(*hosttest::GadgetLayout(item), COMBOARROWS_COMBO)->entries.size(), 1u);
  EXPECT_TRUE(item.GetActions().empty());
  EXPECT_EQ(Data(0).GetInt32(kLevel), 1);
}

// Two elements, one listing A and B, one A alone: A checked, B mixed, the others not; a
// check on B writes both lists in one undo step, keeping a name no group has.
TEST_F(AttributeViewGadgetsTest, LightGroupsEditTheShownElementsInOneUndoStep) {
  // The table has to be stored in the document before the gadget is made, since the gadget takes
  // its boxes from the scene's groups.
  LightGroupTable groups(doc);
  groups.Add("A");
  groups.Add("B");
  groups.Add("C");
  groups.Store(doc);
  Data(0).SetString(kGroups, String("A;B"));
  Data(1).SetString(kGroups, String("A; B;future"));  // " B" and "future" name no group
  AtomArray shown;
  shown.Append(elements[0]);
  shown.Append(elements[1]);
  view->SetObjects(&shown);

  hosttest::DescriptionItemGadget item(*view, DescID(kGroups));
  auto* gadget = dynamic_cast<iOstrelLightGroupsCustomGui*>(item.GetGadget());
  ASSERT_NE(gadget, nullptr);
  // A is listed by both elements. B is listed only by the first, because " B" with its space is
  // another name, so it is mixed. C is listed by neither.
  EXPECT_EQ(gadget->GetState(Id("A")), kLightGroupChecked);
  EXPECT_EQ(gadget->GetState(Id("B")), kLightGroupMixed);
  EXPECT_EQ(gadget->GetState(Id("C")), kLightGroupUnchecked);
  EXPECT_TRUE(hosttest::GadgetShowsMixed(*gadget, Id("B")));
  // The value leaves out a mixed group: B is in one list only, so just A remains.
  EXPECT_EQ(gadget->GetData().GetString(), String("A"));
  // Sorted by name, "default" last.
  const std::vector<Int32> boxes = hosttest::DialogChildren(*gadget, LIGHTGROUPS_BOXES);
  EXPECT_EQ(boxes, (std::vector<Int32>{Id("A"), Id("B"), Id("C"), Id("default")}));

  const size_t undoSteps = doc->GetUndoSteps().size();
  receivedMessages.clear();
  hosttest::PickValue(*gadget, Id("B"), GeData(true));
  // The written list follows the order of the hashed ids, unlike the boxes, which are sorted by
  // name. The expected text is therefore worked out and not fixed.
  const std::string both = Id("A") < Id("B") ? "A;B" : "B;A";
  EXPECT_EQ(Data(0).GetString(kGroups).GetUtf8(), both);
  // The list is written anew from the scene's groups: the names no group has leave it, and
  // the log names them for the element that listed them.
  EXPECT_EQ(Data(1).GetString(kGroups).GetUtf8(), both);
  std::vector<std::string> warnings;
  for (const std::string& line : hosttest::ConsoleLines())
    if (line.find("WARNING") != std::string::npos) warnings.push_back(line);
  // One warning for two written elements: the first listed only known groups, and the second has
  // both its unknown names in a single line.
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("\" B\", \"future\""), std::string::npos) << warnings[0];
  // Two entries in one step mean that a single undo brings back both elements.
  ASSERT_EQ(doc->GetUndoSteps().size(), undoSteps + 1);
  EXPECT_EQ(doc->GetUndoSteps().back().entries.size(), 2u);
  // Each written element hears of its new data through the host's update message.
  EXPECT_EQ(std::count(receivedMessages.begin(), receivedMessages.end(), MSG_DATA_UPDATE), 2);
  EXPECT_TRUE(item.GetActions().empty());  // written by the gadget, no action
  EXPECT_EQ(gadget->GetState(Id("B")), kLightGroupChecked);

  // A group added to the scene shows after the host's scene-change message.
  LightGroupTable more(doc);
  // The new table is read from the document, so A, B and C are still in it when D is added and all
  // four are stored.
  more.Add("D");
  more.Store(doc);
  hosttest::SendGadgetCoreMessage(item, 604, BaseContainer());
  EXPECT_EQ(hosttest::DialogChildren(*gadget, LIGHTGROUPS_BOXES),
            (std::vector<Int32>{Id("A"), Id("B"), Id("C"), Id("D"), Id("default")}));

  // An element deleted meanwhile is not written.
  BaseObject* gone = elements[1];
  // The element is taken out of the document before it is freed, and the view then gets the
  // remaining one. The gadget is still the one made for two elements, so it has to go by what the
  // view shows now.
  gone->Remove();
  BaseObject::Free(gone);
  elements[1] = nullptr;
  view->SetObject(elements[0]);
  hosttest::PickValue(*gadget, Id("C"), GeData(true));
  EXPECT_NE(Data(0).GetString(kGroups).GetUtf8().find('C'), std::string::npos);
}

// The chosen preset goes to the parameter named by the callback instead of the gadget's own. With
// 4.4 chosen the target goes from 0 to 4, while kPreset, the gadget and the undo list stay as they
// were.
TEST_F(AttributeViewGadgetsTest, APresetWithACallbackSetsTheNamedParameterWithoutAnUndoStep) {
  Data(0).SetFloat(kPreset, 1.0);
  Data(0).SetInt32(kCallbackTarget, 0);
  hosttest::DescriptionItemGadget item(*view, DescID(kPreset));
  GeDialog* layout = hosttest::GadgetLayout(item);
  ASSERT_NE(layout, nullptr);
  const size_t undoSteps = doc->GetUndoSteps().size();
  hosttest::PickValue(*layout, PRESETPOPUP_BUTTON, GeData(Int32(100)));
  EXPECT_EQ(Data(0).GetInt32(kCallbackTarget), 4);  // converted to the target's Int32
  EXPECT_EQ(Data(0).GetFloat(kPreset), 1.0);        // the gadget's own value stays
  EXPECT_EQ(item.GetGadget()->GetData().GetFloat(), 1.0);
  EXPECT_TRUE(item.GetActions().empty());
  EXPECT_EQ(doc->GetUndoSteps().size(), undoSteps);
}

TEST_F(AttributeViewGadgetsTest, APresetCallbackThatNamesNoParameterWritesNothing) {
  BaseContainer names, values, settings;
  names.SetString(100, String("four"));
  values.SetFloat(100, 4.4);
  settings.SetInt32(PRESETPOPUP_VALUE_TYPE, DA_REAL);
  settings.SetContainer(PRESETPOPUP_NAMES, names);
  settings.SetContainer(PRESETPOPUP_VALUES, values);
  settings.SetString(PRESETPOPUP_CALLBACK, String("no such parameter"));
  // This dialog stands in for the attribute view. It answers the gadget's question about the shown
  // elements, so the callback does have an element to search and fails only on the name.
  class Parent : public GeDialog {
  public:
    explicit Parent(BaseList2D* element) : element_(element) {}
    Int32 Message(const BaseContainer& msg, BaseContainer& result) override {
      if (msg.GetId() != CUSTOMGUI_QUERY_ELEMENTS) return GeDialog::Message(msg, result);
      // The message carries a pointer to the asker's own record. The answer is written straight
      // into it, and the returned 1 says that the question was answered.
      auto* query = static_cast<CustomGuiElementQuery*>(msg.GetVoid(CUSTOMGUI_QUERY_RECORD));
      query->elements.SetLink(0, element_);
      return 1;
    }

  private:
    BaseList2D* element_;
  } parent(elements[0]);
  ASSERT_TRUE(parent.Open(DLG_TYPE::ASYNC, 2));
  auto* gadget = dynamic_cast<iOstrelPresetPopupCustomGui*>(
      parent.AddCustomGui(10, kPresetPopupCustomGuiId, String(), 0, 0, 0, settings));
  ASSERT_NE(gadget, nullptr);
  // A copy is needed here: a reference from Data() would change along with the element and the
  // comparison would always hold.
  const BaseContainer before = Data(0);
  const size_t undoSteps = doc->GetUndoSteps().size();
  const Int32 updates = hosttest::EventAddCount();
  hosttest::PickValue(*gadget, PRESETPOPUP_BUTTON, GeData(Int32(100)));
  EXPECT_EQ(Data(0), before);
  EXPECT_EQ(doc->GetUndoSteps().size(), undoSteps);
  EXPECT_EQ(hosttest::EventAddCount(), updates + 1) << "the host is asked to update as after any choice";
  parent.Close();
}

TEST_F(AttributeViewGadgetsTest, TheChooserSendsItsNameAgainWhenTheColourConfigurationChanges) {
  Data(0).SetString(kSpace, String("raw"));
  hosttest::DescriptionItemGadget item(*view, DescID(kSpace));
  auto* chooser = dynamic_cast<iOstrelColorSpaceCustomGui*>(item.GetGadget());
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(chooser->GetData().GetInt32(), kColorSpaceRawId);
  // The event is only queued here and reaches the gadget with the delivery below, so the item has
  // to exist before that.
  SpecialEventAdd(kColorSpaceCustomGuiId, kColorConfigurationChanged, 0);
  hostapp::DeliverSpecialEvents();
  ASSERT_EQ(item.GetActions().size(), 1u);
  EXPECT_EQ(item.GetActions()[0].GetString(), String("raw"));
  // A space the colour manager does not have survives being picked again from the combo box.
  Data(0).SetString(kSpace, String("no_such_space"));
  // The name was written straight into the container, so the gadget has to be told to read it
  // again.
  item.Refresh();
  GeDialog* layout = hosttest::GadgetLayout(item);
  ASSERT_NE(layout, nullptr);
  hosttest::PickValue(*layout, COLORSPACE_COMBO, chooser->GetData());
  // The item keeps its actions for the whole test, so the second one is at index 1, after the
  // "raw" from the configuration change.
  ASSERT_EQ(item.GetActions().size(), 2u);
  EXPECT_EQ(item.GetActions()[1].GetString(), String("no_such_space"));
  EXPECT_EQ(Data(0).GetString(kSpace), String("no_such_space"));
  // An empty name is "auto" again.
  Data(0).SetString(kSpace, String());
  item.Refresh();
  EXPECT_EQ(chooser->GetData().GetInt32(), kColorSpaceAutoId);
}

}  // namespace

}  // namespace attribute_view_gadgets_test
