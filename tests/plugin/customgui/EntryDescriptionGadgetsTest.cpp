// Parameters of a renderer node entry, described by the translator utilities, in the host's
// attribute view of the started plug-in: each kind of widget gets the plug-in's own gadget
// (registered at start), made with the element's value, and a change made in it reaches the
// element.
#include <gtest/gtest.h>

#include <string>

#include "c4d.h"
#include "host_testing_dialogs.h"
#include "ox_testing.h"
#include "plugin/entry/Tamrik.h"
#include "plugin/registry/C4DOxParam.h"
#include "plugin/registry/C4DOxParamSet.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "support/StartedPluginFixture.h"

namespace entry_description_gadgets_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

constexpr Int32 kEntryElement = 1990179;  // a test element described by the entry below
constexpr const char* kEntryName = "tgui_widgets";

constexpr const char* kEntries = R"(
entry tgui_widgets shader RGB
  param notes STRING ""
  pmeta notes c4d_widget STRING multiline
  param space STRING "auto"
  pmeta space c4d_widget STRING color_space
  param filter STRING "gaussian_filter"
  pmeta filter c4d_widget STRING filter_list
  param shading CLOSURE
  param scale RGBA 1 1 1 1
  pmeta scale c4d_widget STRING float_per_channel
  param amount FLOAT 1
  pmeta amount c4d_widget STRING preset
  pmeta amount c4d_presets STRING "low=0.25;high=4"
  param tint RGB 1 1 1
  pmeta tint c4d_widget STRING preset
  pmeta tint c4d_presets STRING "red=1,0,0"
)";

struct EntryElement : ObjectData {
  static NodeData* Alloc() { return NewObjClear<EntryElement>(); }
  Bool GetDDescription(const GeListNode* node, Description* description, DESCFLAGS_DESC& flags) const override {
    SharedTranslatorUtil()->BuildEntryDescription(static_cast<BaseList2D*>(const_cast<GeListNode*>(node)), nullptr,
                                                  description, kEntryName);
    flags = DESCFLAGS_DESC(flags | DESCFLAGS_DESC_LOADED);
    return true;
  }
};

class EntryDescriptionGadgetsTest : public StartedPluginTest {
protected:
  void SetUp() override {
    StartedPluginTest::SetUp();
    ASSERT_TRUE(PluginStarted);
    static const int malformed = OxTestingAddEntryTable("tgui", kEntries);
    ASSERT_EQ(malformed, 0);
    ASSERT_TRUE(RegisterObjectPlugin(kEntryElement, String("Entry element"), 0, &EntryElement::Alloc, String(),
                                     nullptr, 0));
    element = BaseObject::Alloc(kEntryElement);
    ASSERT_NE(element, nullptr);
    doc->InsertObject(element, nullptr, nullptr);
    view.SetObject(element);
  }
  DescID Id(const char* name) {
    C4DOxParamSet* params = SharedTranslatorUtil()->GetEntryParameters(kEntryName, true);
    const C4DOxParam* param = params ? params->FindParamByName(OtString(name)) : nullptr;
    EXPECT_NE(param, nullptr) << name;
    return param ? DescID(DescLevel(param->hostId, param->hostDataType, 0)) : DescID();
  }

  BaseObject* element = nullptr;
  DescriptionCustomGui view{BaseContainer(), nullptr, 1};
};

TEST_F(EntryDescriptionGadgetsTest, EveryWidgetKindShowsThePluginsGadget) {
  const struct {
    const char* param;
    Int32 gui;
  } rows[] = {
      {"notes", 1050985}, {"space", 1038998},  {"filter", 1040393}, {"shading", 1038807},
      {"scale", 1055696}, {"amount", 1063953}, {"tint", 1064120},
  };
  for (const auto& row : rows) {
    hosttest::DescriptionItemGadget item(view, Id(row.param));
    EXPECT_EQ(item.GetGuiId(), row.gui) << row.param;
    // Made only for a GUI the plug-in registered: the host would show a stock gadget else.
    EXPECT_NE(item.GetGadget(), nullptr) << row.param;
  }
}

TEST_F(EntryDescriptionGadgetsTest, AChangeInTheGadgetReachesTheElement) {
  const DescID notes = Id("notes");
  element->SetParameter(notes, GeData(String("first")), DESCFLAGS_SET_NONE);
  hosttest::DescriptionItemGadget item(view, notes);
  ASSERT_NE(item.GetGadget(), nullptr);
  EXPECT_EQ(item.GetGadget()->GetData().GetString().GetUtf8(), "first");
  item.GetGadget()->NotifyDialog(GeData(String("second")));
  GeData value;
  ASSERT_TRUE(element->GetParameter(notes, value, DESCFLAGS_GET_NONE));
  EXPECT_EQ(value.GetString().GetUtf8(), "second");
  EXPECT_EQ(item.GetActions().size(), 1u);
}

}  // namespace

}  // namespace entry_description_gadgets_test
