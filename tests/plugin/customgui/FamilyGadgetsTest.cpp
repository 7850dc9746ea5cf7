// Gadgets of the closure and filter-list GUIs in a dialog, as the host shows a parameter:
// what they show, the values they take and give, and the one action a choice sends.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "c4d.h"
#include "host_testing_app.h"
#include "host_testing_dialogs.h"
#include "host_testing_registry.h"
#include "host_testing_resources.h"
#include "plugin/customgui/OstrelArrayCustomGui.h"
#include "plugin/customgui/OstrelClosureCustomGui.h"
#include "plugin/customgui/OstrelFilterListCustomGui.h"
#include "plugin/entry/CustomGuiRegistrations.h"
#include "plugin/util/ids/HashName.h"
#include "support/RegistryFixture.h"

namespace family_gadgets_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

constexpr Int32 kDescribedObject = 1990176;  // a test element naming the GUIs in its description
constexpr Int32 kFilterParameter = 3000;
constexpr Int32 kClosureParameter = 3001;
constexpr Int32 kClosure = 1100;
constexpr Int32 kFilter = 1101;
constexpr Int32 kFilterWithNone = 1102;

Int32 Id(const char* name) { return static_cast<Int32>(HashName(name)); }

// Describes a filter name with the filter list (and "<none>") and a closure with its GUI, as
// renderer parameters are described.
struct DescribedObject : ObjectData {
  static NodeData* Alloc() { return NewObjClear<DescribedObject>(); }
  Bool GetDDescription(const GeListNode*, Description* description, DESCFLAGS_DESC&) const override {
    BaseContainer filter;
    filter.SetInt32(DESC_CUSTOMGUI, kFilterListCustomGuiId);
    filter.SetBool(FILTERLIST_SHOW_NONE, true);
    BaseContainer closure;
    closure.SetInt32(DESC_CUSTOMGUI, kClosureCustomGuiId);
    return description->SetParameter(DescID(DescLevel(kFilterParameter, DTYPE_STRING, 0)), filter, DescID()) &&
           description->SetParameter(DescID(DescLevel(kClosureParameter, kClosureDataTypeId, 0)), closure, DescID());
  }
};

class GadgetDialog : public GeDialog {
public:
  Bool CreateLayout() override {
    BaseContainer showNone;
    showNone.SetBool(FILTERLIST_SHOW_NONE, true);
    closure = static_cast<iOstrelClosureCustomGui*>(
        AddCustomGui(kClosure, kClosureCustomGuiId, String(), BFH_SCALEFIT, 0, 0, BaseContainer()));
    filter = static_cast<iOstrelFilterListCustomGui*>(
        AddCustomGui(kFilter, kFilterListCustomGuiId, String(), BFH_SCALEFIT, 0, 0, BaseContainer()));
    filterWithNone = static_cast<iOstrelFilterListCustomGui*>(
        AddCustomGui(kFilterWithNone, kFilterListCustomGuiId, String(), BFH_SCALEFIT, 0, 0, showNone));
    return closure && filter && filterWithNone;
  }
  Bool Command(Int32 id, const BaseContainer& msg) override {
    const GeData* value = msg.GetDataPointer(BFM_ACTION_VALUE);
    actions.emplace_back(id, value ? value->GetString().GetUtf8() : std::string("?"));
    return true;
  }
  iOstrelClosureCustomGui* closure = nullptr;
  iOstrelFilterListCustomGui* filter = nullptr;
  iOstrelFilterListCustomGui* filterWithNone = nullptr;
  std::vector<std::pair<Int32, std::string>> actions;
};

class FamilyGadgetsTest : public RegistryTest {
protected:
  void SetUp() override {
    RegistryTest::SetUp();
    HostTestResetRegistry();
    hosttest::ResetLibrariesAndPreferences();
    hosttest::ResetDialogs();
    hosttest::ResetUserInterface();
    ASSERT_TRUE(RegisterFilterGui());
    ASSERT_TRUE(RegisterClosureGui());
    ASSERT_TRUE(RegisterArrayGui());
    ASSERT_TRUE(dialog.Open(DLG_TYPE::ASYNC, 1));
  }
  void TearDown() override {
    // The gadgets go with the dialog, before their GUIs are unregistered.
    owned.reset();
    hosttest::ResetDialogs();
    hosttest::ResetUserInterface();
    HostTestResetRegistry();
    hosttest::ResetLibrariesAndPreferences();
    RegistryTest::TearDown();
  }
  std::unique_ptr<GadgetDialog> owned = std::make_unique<GadgetDialog>();
  GadgetDialog& dialog = *owned;
};

TEST_F(FamilyGadgetsTest, AClosureParameterIsShownNeverEdited) {
  const auto label = hosttest::DialogGadget(*dialog.closure, kSingleGadget);
  ASSERT_TRUE(label);
  EXPECT_EQ(label->kind, "static");
  EXPECT_EQ(label->name, " <empty> ");
  EXPECT_EQ(label->flags, BFH_SCALEFIT | BFV_SCALEFIT);
  EXPECT_EQ(label->width, 50);
  EXPECT_EQ(label->height, 10);
  EXPECT_TRUE(dialog.closure->SetData(GeData(Int32(5))));
  EXPECT_EQ(dialog.closure->GetData().GetType(), DA_NIL);
  EXPECT_EQ(hosttest::DialogGadget(*dialog.closure, kSingleGadget)->name, " <empty> ");
  hosttest::ClickCustomGui(dialog, kClosure);
  EXPECT_TRUE(dialog.actions.empty());
}

TEST_F(FamilyGadgetsTest, TheFilterListShowsANameAndSendsTheChosenName) {
  // Given by name, by id, or by another type (kept).
  struct Case {
    GeData value;
    Int32 shown;
  };
  const Case cases[] = {
      {GeData(String("box_filter")), Id("box_filter")},
      {GeData(Int32(Id("gaussian_filter"))), Id("gaussian_filter")},
      {GeData(Float(1.0)), Id("gaussian_filter")},
      {GeData(String()), kNoFilterId},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(dialog.filter->SetData(c.value));
    EXPECT_EQ(dialog.filter->GetData().GetInt32(), c.shown);
  }

  // Only the list with "SHOW_NONE" offers "<none>", first, with a blank row after it.
  const BaseContainer plain = dialog.filter->BuildEntries();
  const BaseContainer withNone = dialog.filterWithNone->BuildEntries();
  EXPECT_EQ(plain.GetDataPointer(kNoFilterId), nullptr);
  EXPECT_NE(plain.GetDataPointer(Id("box_filter")), nullptr);
  EXPECT_EQ(withNone.GetIndexId(0), kNoFilterId);
  EXPECT_EQ(withNone.GetString(kNoFilterId), String("<none>"));
  EXPECT_EQ(withNone.GetIndexId(1), 0);

  // The combo box lists the same entries and shows the filter given.
  const auto combo = hosttest::DialogGadget(*dialog.filterWithNone, kSingleGadget);
  ASSERT_TRUE(combo);
  EXPECT_EQ(combo->kind, "combo");
  EXPECT_EQ(combo->flags, BFH_SCALEFIT | BFV_SCALEFIT);
  ASSERT_GE(combo->entries.size(), 3u);
  EXPECT_EQ(combo->entries[0], std::make_pair(kNoFilterId, std::string("<none>")));
  EXPECT_EQ(combo->entries[1], std::make_pair(Int32(0), std::string()));
  EXPECT_EQ(hosttest::DialogGadget(*dialog.filter, kSingleGadget)->value.GetInt32(), kNoFilterId);  // the last value given

  hosttest::PickValue(*dialog.filter, kSingleGadget, GeData(Int32(Id("box_filter"))));
  hosttest::PickValue(*dialog.filterWithNone, kSingleGadget, GeData(Int32(kNoFilterId)));
  const std::vector<std::pair<Int32, std::string>> expected = {{kFilter, "box_filter"}, {kFilterWithNone, ""}};
  EXPECT_EQ(dialog.actions, expected);
  EXPECT_EQ(dialog.filter->GetFilterId(), Id("box_filter"));
  EXPECT_EQ(hosttest::DialogGadget(*dialog.filter, kSingleGadget)->value.GetInt32(), Id("box_filter"));
  EXPECT_EQ(dialog.filterWithNone->GetFilterId(), kNoFilterId);
}

// A pixel-filter value describes the choice of the visible filters (hidden when the parameter
// holding it says so) and the chosen filter's parameters; an array value loads its own
// description.
TEST_F(FamilyGadgetsTest, FilterAndArrayValuesDescribeTheirSubParameters) {
  // The plug-in's own description resources, as its start registers them.
  GeResource resources;
  ASSERT_TRUE(resources.Init(Filename(TAMRIK_PLUGIN_DIR)));
  struct Forget {
    ~Forget() { hosttest::ForgetResourceFolder(Filename(TAMRIK_PLUGIN_DIR "/res")); }
  } forget;
  CustomDataTypeClass* filterType = FindCustomDataTypePlugin(kOstrelFilterDataType);
  ASSERT_NE(filterType, nullptr);
  OstrelFilterData value;
  value.type = Id("box_filter");
  constexpr Int32 kHolder = 5000;
  for (const bool hide : {false, true}) {
    Description* description = Description::Alloc();
    ASSERT_NE(description, nullptr);
    BaseContainer holder;
    holder.SetBool(FILTER_HIDE_TYPES, hide);
    description->SetParameter(DescID(kHolder), holder, DescID());
    DESCFLAGS_DESC flags = DESCFLAGS_DESC_NONE;
    EXPECT_TRUE(filterType->GetDescription(&value, *description, flags, DescID(kHolder), nullptr));
    EXPECT_EQ(flags & DESCFLAGS_DESC_LOADED, DESCFLAGS_DESC_LOADED);
    const BaseContainer* choice = description->GetParameterI(DescID(kFilterTypeParameter));
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->GetBool(DESC_HIDE), hide);
    const BaseContainer* cycle = choice->GetContainerInstance(DESC_CYCLE);
    ASSERT_NE(cycle, nullptr);
    EXPECT_FALSE(cycle->GetString(Id("box_filter")).IsEmpty());
    EXPECT_EQ(cycle->GetDataPointer(Id("gaussian_filter")), nullptr);  // not visible
    EXPECT_NE(description->GetParameterI(DescID(Id("box_filter.width"))), nullptr);
    Description::Free(description);
  }

  CustomDataTypeClass* arrayType = FindCustomDataTypePlugin(kOstrelArrayDataType);
  ASSERT_NE(arrayType, nullptr);
  Description* description = Description::Alloc();
  DESCFLAGS_DESC flags = DESCFLAGS_DESC_NONE;
  OstrelArrayData array;
  EXPECT_TRUE(arrayType->GetDescription(&array, *description, flags, DescID(), nullptr));
  EXPECT_EQ(flags & DESCFLAGS_DESC_LOADED, DESCFLAGS_DESC_LOADED);
  Description::Free(description);
}

// The attribute view shows the parameters with the plug-in's gadgets; a choice in the
// filter list is written into the element as the entry name, once.
TEST_F(FamilyGadgetsTest, TheAttributeViewShowsThePluginsGadgets) {
  ASSERT_TRUE(RegisterObjectPlugin(kDescribedObject, String("Described"), 0, &DescribedObject::Alloc, String(), nullptr, 0));
  BaseDocument* doc = BaseDocument::Alloc();
  BaseObject* element = BaseObject::Alloc(kDescribedObject);
  ASSERT_NE(element, nullptr);
  doc->InsertObject(element, nullptr, nullptr);
  element->GetDataInstance()->SetString(kFilterParameter, String("box_filter"));
  DescriptionCustomGui view(BaseContainer(), nullptr, 1);
  view.SetObject(element);
  {
    hosttest::DescriptionItemGadget filterItem(view, DescID(kFilterParameter));
    EXPECT_EQ(filterItem.GetGuiId(), kFilterListCustomGuiId);
    auto* filter = dynamic_cast<iOstrelFilterListCustomGui*>(filterItem.GetGadget());
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->GetFilterId(), Id("box_filter"));

    hosttest::PickValue(*filter, kSingleGadget, GeData(Int32(Id("gaussian_filter"))));
    ASSERT_EQ(filterItem.GetActions().size(), 1u);
    EXPECT_EQ(filterItem.GetActions()[0].GetString(), String("gaussian_filter"));
    EXPECT_EQ(element->GetDataInstance()->GetString(kFilterParameter), String("gaussian_filter"));

    // A change from outside reaches the gadget silently.
    element->GetDataInstance()->SetString(kFilterParameter, String());
    filterItem.Refresh();
    EXPECT_EQ(filter->GetFilterId(), kNoFilterId);
    EXPECT_EQ(filterItem.GetActions().size(), 1u);

    hosttest::DescriptionItemGadget closureItem(view, DescID(kClosureParameter));
    auto* closure = dynamic_cast<iOstrelClosureCustomGui*>(closureItem.GetGadget());
    ASSERT_NE(closure, nullptr);
    BaseContainer result;
    closure->Message(BaseContainer(BFM_INTERACTSTART), result);
    EXPECT_TRUE(closureItem.GetActions().empty());
  }
  BaseDocument::Free(doc);
}

}  // namespace

}  // namespace family_gadgets_test
