// The family's gadgets laid out in a dialog as the host holds them: what each builds from
// its settings and value, what a user change in its own layout does, and the one action it
// reports to the dialog.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "c4d.h"
#include "host_testing_app.h"
#include "host_testing_customguis.h"
#include "host_testing_dialogs.h"
#include "host_testing_registry.h"
#include "plugin/customgui/OstrelArrayCustomGui.h"
#include "plugin/customgui/OstrelComboArrowsCustomGui.h"
#include "plugin/customgui/OstrelDirectoryCustomGui.h"
#include "plugin/customgui/OstrelFloatPerChannelCustomGui.h"
#include "plugin/customgui/OstrelMultilineCustomGui.h"
#include "plugin/customgui/OstrelPresetPopupCustomGui.h"
#include "plugin/customgui/OstrelStaticTextCustomGui.h"
#include "plugin/customgui/OstrelVColorCustomGui.h"
#include "plugin/entry/CustomGuiRegistrations.h"

namespace custom_gui_layouts_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// The dialog that holds the gadgets: records every action they report.
class HolderDialog : public GeDialog {
public:
  // Actions stop here and are not passed to the base class, and the 1 marks them as handled. All
  // other messages take the normal path, which the dialog needs to work at all.
  Int32 Message(const BaseContainer& msg, BaseContainer& result) override {
    if (msg.GetId() != BFM_ACTION) return GeDialog::Message(msg, result);
    actions.push_back(msg);
    return 1;
  }
  // Tests look at this list directly to show that nothing was reported. That works only if earlier
  // actions were already taken out with OneAction().
  std::vector<BaseContainer> actions;
};

// The value of a custom type that a GeData holds (a default value, and a failure, when none).
template <class T>
T ValueOf(const GeData& data, Int32 type) {
  // The pointer is null when the data holds another type. EXPECT is used because ASSERT can't be
  // used in a function that returns a value, so the null case needs its own return.
  const T* value = data.GetCustomDataType<T>(type);
  EXPECT_NE(value, nullptr);
  return value ? *value : T();
}

// Here the gadgets sit in a plain dialog, with no document, element or view behind them. What a
// gadget reports is therefore seen just as it leaves the gadget.
class CustomGuiLayoutsTest : public ::testing::Test {
protected:
  void SetUp() override {
    HostTestResetRegistry();
    hosttest::ResetLibrariesAndPreferences();
    hosttest::ResetDialogs();
    RegisterArrayGui();
    RegisterVColorGui();
    RegisterPlainCustomGuis();
    RegisterFloatPerChannelGui();
    RegisterPresetPopupGuis();
    // The dialog has to be open before Add() can put gadgets into it, and the GUIs have to be
    // registered by then.
    ASSERT_TRUE(holder->Open(DLG_TYPE::ASYNC, 1));
  }
  void TearDown() override {
    holder.reset();  // the gadgets go before their GUIs
    hosttest::ResetDialogs();
    HostTestResetRegistry();
    hosttest::ResetLibrariesAndPreferences();
  }
  template <class Gadget>
  Gadget* Add(Int32 guiId, const BaseContainer& settings = BaseContainer()) {
    // Each gadget gets the next id, 501 for the first, and lastId stays on it so that OneAction()
    // knows whom to expect. The result is null, with a failure recorded, when the GUI is missing
    // or has another interface.
    auto* gadget = dynamic_cast<Gadget*>(holder->AddCustomGui(++lastId, guiId, String(), 0, 0, 0, settings));
    EXPECT_NE(gadget, nullptr) << guiId;
    return gadget;
  }
  // A control that is not in the layout gives "none", so a test can check that a row is gone in
  // the same way as it checks its kind.
  static std::string Kind(const GeDialog& layout, Int32 id) {
    const auto record = hosttest::DialogGadget(layout, id);
    return record ? record->kind : std::string("none");
  }
  // The value of the one action reported since the last call (nil when not exactly one), sent
  // by the gadget (by default the last one added).
  GeData OneAction(const iCustomGui* from = nullptr) {
    // The list is emptied before anything is checked, so a wrong count in one step does not carry
    // over and fail the next one too.
    const std::vector<BaseContainer> actions = std::move(holder->actions);
    holder->actions.clear();
    EXPECT_EQ(actions.size(), 1u);
    if (actions.size() != 1) return GeData();
    // With several gadgets in the dialog the default sender is the last one added. A test that
    // operates an earlier one has to pass it in.
    EXPECT_EQ(actions[0].GetInt32(BFM_ACTION_ID), from ? from->GetId() : lastId);
    const GeData* value = actions[0].GetDataPointer(BFM_ACTION_VALUE);
    return value ? *value : GeData();
  }

  std::unique_ptr<HolderDialog> holder = std::make_unique<HolderDialog>();
  Int32 lastId = 500;
};

TEST_F(CustomGuiLayoutsTest, TextGuisTakeTheirSettingsAndReportTheWholeValue) {
  BaseContainer styled;
  styled.SetBool(MULTILINE_READONLY, true);
  styled.SetBool(MULTILINE_WORDWRAP, true);
  auto* multiline = Add<iOstrelMultilineCustomGui>(kMultilineCustomGuiId, styled);
  ASSERT_NE(multiline, nullptr);
  const auto field = hosttest::DialogGadget(*multiline, kSingleGadget);
  ASSERT_TRUE(field);
  EXPECT_EQ(field->kind, "multiline");
  EXPECT_EQ(field->style, 272);
  EXPECT_EQ(field->height, 100);
  hosttest::EditText(*multiline, kSingleGadget, String("first line\nsecond"));
  EXPECT_EQ(OneAction().GetString(), String("first line\nsecond"));
  multiline->SetData(GeData(Int32(4)));  // another type empties it
  EXPECT_EQ(multiline->GetData().GetString(), String());

  auto* label = Add<iOstrelStaticTextCustomGui>(kStaticTextCustomGuiId);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(hosttest::DialogGadget(*label, kSingleGadget)->width, 100);
  const auto group = hosttest::DialogGadget(*label, kStaticTextGroup);
  ASSERT_TRUE(group);
  // The border is a plain array, so it is copied into a vector to compare all four sides at once
  // and print them on a failure.
  EXPECT_EQ(std::vector<Int32>(group->border, group->border + 4), (std::vector<Int32>{4, 0, 4, 0}));
  label->SetData(GeData(String("shown")));
  EXPECT_EQ(hosttest::DialogGadget(*label, kSingleGadget)->value.GetString(), String("shown"));

  // The folder comes from the host's file-name gadget in its folder mode, as a Filename.
  auto* directory = Add<iOstrelDirectoryCustomGui>(kDirectoryCustomGuiId);
  ASSERT_NE(directory, nullptr);
  auto* files = dynamic_cast<FilenameCustomGui*>(directory->FindCustomGui(kSingleGadget, CUSTOMGUI_FILENAME));
  ASSERT_NE(files, nullptr);
  EXPECT_EQ(files->GetSelectMode(), FILESELECT_DIRECTORY);
  // The path is typed into the inner file-name gadget, yet OneAction() expects the outer gadget's
  // id: the directory gadget has to take the inner change and report it as its own.
  hosttest::TypeFilename(*files, Filename("/projects/out"));
  const GeData picked = OneAction();
  EXPECT_EQ(picked.GetType(), DA_FILENAME);
  EXPECT_EQ(picked.GetFilename().GetString(), String("/projects/out"));
  // A string is not turned into a path. The value keeps its Filename type but becomes empty, and
  // the inner field is emptied with it.
  directory->SetData(GeData(String("/not/a/filename")));
  EXPECT_EQ(directory->GetData().GetType(), DA_FILENAME);
  EXPECT_TRUE(directory->GetData().GetFilename().IsEmpty());
  EXPECT_TRUE(files->GetFilename().IsEmpty());
}

TEST_F(CustomGuiLayoutsTest, ComboArrowsStepThroughTheEntriesWithoutWrapping) {
  // The keys are ten apart, so a step that simply added one to the value would fail. Stepping has
  // to go by position in the list, from 10 to 20 to 30.
  BaseContainer entries;
  entries.SetString(10, String("low"));
  entries.SetString(20, String("medium"));
  entries.SetString(30, String("high"));
  BaseContainer settings;
  settings.SetContainer(14, entries);
  auto* combo = Add<iOstrelComboArrowsCustomGui>(kComboArrowsCustomGuiId, settings);
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(hosttest::DialogGadget(*combo, COMBOARROWS_COMBO)->entries.size(), 3u);

  combo->SetData(GeData(Int32(10)));
  // At either end a press is no change, so it must not be reported either. The same holds for the
  // last press below.
  hosttest::PressButton(*combo, COMBOARROWS_BACK);  // at the first entry
  EXPECT_TRUE(holder->actions.empty());
  hosttest::PressButton(*combo, COMBOARROWS_NEXT);
  EXPECT_EQ(OneAction().GetInt32(), 20);
  hosttest::PressButton(*combo, COMBOARROWS_NEXT);
  EXPECT_EQ(OneAction().GetInt32(), 30);
  hosttest::PressButton(*combo, COMBOARROWS_NEXT);  // at the last entry
  EXPECT_TRUE(holder->actions.empty());
  EXPECT_EQ(hosttest::DialogGadget(*combo, COMBOARROWS_COMBO)->value.GetInt32(), 30);

  // The host sets the value silently, asks for it, and hands in a new list.
  BaseContainer set(BFM_SETVALUE);
  set.SetInt32(BFM_SETVALUE_VALUE, 20);
  BaseContainer result;
  // The first message answers 1 for handled, the second answers with the value, which shows that
  // 20 was taken over.
  EXPECT_EQ(combo->Message(set, result), 1);
  EXPECT_EQ(combo->Message(BaseContainer(BFM_GETVALUE), result), 20);
  BaseContainer shorter;
  shorter.SetString(20, String("medium"));
  BaseContainer pops(BFM_SETCHILDREN);
  pops.SetContainer(BFM_SETCHILDREN_ENTRIES, shorter);
  combo->Message(pops, result);
  EXPECT_EQ(hosttest::DialogGadget(*combo, COMBOARROWS_COMBO)->entries.size(), 1u);
  // In the new list 20 is the only entry and so also the last, and the button has nowhere to go.
  // With the old list the same press would have gone to 30.
  hosttest::PressButton(*combo, COMBOARROWS_NEXT);
  EXPECT_TRUE(holder->actions.empty());
}

// The id VCOLOR_COLOR stays the same while the control behind it changes: colour field, group of
// number fields, or chooser. The checks therefore ask for its kind.
TEST_F(CustomGuiLayoutsTest, VectorColourLayoutFollowsItsModeAndTheLayoutMode) {
  auto* gadget = Add<iOstrelVColorCustomGui>(kVColorCustomGuiId);
  ASSERT_NE(gadget, nullptr);
  EXPECT_EQ(Kind(*gadget, VCOLOR_COLOR), "colorfield");
  OstrelVColorData colour;
  colour.color = Vector(0.2, 0.4, 0.6);
  gadget->SetData(GeData(kVertexColorDataTypeId, colour));

  // "vector": three number fields showing the same numbers, and one action with mode 2.
  hosttest::PickValue(*gadget, VCOLOR_MODE, GeData(Int32(2)));
  EXPECT_EQ(Kind(*gadget, VCOLOR_COLOR), "group");
  EXPECT_DOUBLE_EQ(hosttest::DialogGadget(*gadget, VCOLOR_Y)->value.GetFloat(), 0.4);
  const OstrelVColorData reported = ValueOf<OstrelVColorData>(OneAction(), kVertexColorDataTypeId);
  EXPECT_EQ(reported.mode, 2);
  EXPECT_EQ(reported.color, Vector(0.2, 0.4, 0.6));
  // Only z was edited, so x and y must come back as 0.2 and 0.4. The 1.5 also shows that a
  // component above 1 is kept.
  hosttest::PickValue(*gadget, VCOLOR_Z, GeData(Float(1.5)));
  EXPECT_EQ(ValueOf<OstrelVColorData>(OneAction(), kVertexColorDataTypeId).color, Vector(0.2, 0.4, 1.5));

  // A colour given from outside brings the colour field back; the expanded layout shows the
  // chooser.
  gadget->SetData(GeData(kVertexColorDataTypeId, colour));
  EXPECT_EQ(Kind(*gadget, VCOLOR_COLOR), "colorfield");
  gadget->SetLayoutMode(LAYOUTMODE_MAXIMIZED);
  EXPECT_EQ(Kind(*gadget, VCOLOR_COLOR), "colorchooser");
  // Neither the new value nor the change of layout mode came from the user, so neither may reach
  // the dialog as an action.
  EXPECT_TRUE(holder->actions.empty());

  // A value in vector mode given before anything else shows its number fields at once.
  auto* fresh = Add<iOstrelVColorCustomGui>(kVColorCustomGuiId);
  OstrelVColorData vector;
  vector.mode = 2;
  // This gadget has never held a value, so the mode must build the number fields on the first
  // SetData, without a pick in the mode box.
  fresh->SetData(GeData(kVertexColorDataTypeId, vector));
  EXPECT_EQ(Kind(*fresh, VCOLOR_X), "number");
}

// A linear colour is shown in the document's profile and a picked colour stored linear: the
// colour shown, picked back unchanged, stores the colour it came from.
TEST_F(CustomGuiLayoutsTest, ALinearColourRoundTripsThroughTheDocumentProfile) {
  BaseContainer linear;
  linear.SetBool(VCOLOR_LINEAR, true);
  auto* gadget = Add<iOstrelVColorCustomGui>(kVColorCustomGuiId, linear);
  ASSERT_NE(gadget, nullptr);
  OstrelVColorData colour;
  colour.color = Vector(0.2, 0.5, 0.8);
  gadget->SetData(GeData(kVertexColorDataTypeId, colour));
  // The colour is read from the field and not from GetData(), because the field holds what the
  // user sees, after the conversion.
  const Vector shown = hosttest::DialogGadget(*gadget, VCOLOR_COLOR)->value.GetVector();
  hosttest::PickValue(*gadget, VCOLOR_COLOR, GeData(shown));
  const Vector stored = ValueOf<OstrelVColorData>(OneAction(), kVertexColorDataTypeId).color;
  // The colour was converted there and back in floating point, so it is compared within a
  // tolerance and not for equality.
  EXPECT_NEAR(stored.x, 0.2, 1e-6);
  EXPECT_NEAR(stored.y, 0.5, 1e-6);
  EXPECT_NEAR(stored.z, 0.8, 1e-6);
}

TEST_F(CustomGuiLayoutsTest, FloatPerChannelRowsFollowTheModeAndTheSettings) {
  struct Case {
    bool bounded;
    const char* kind;
  };
  // Without bounds the value gets a number field, and with both 0 and 1 given as limits it gets a
  // slider.
  for (const Case c : {Case{false, "number"}, Case{true, "slider"}}) {
    BaseContainer settings;
    if (c.bounded) {
      settings.SetFloat(5, 0.0);
      settings.SetFloat(6, 1.0);
    }
    auto* gadget = Add<iOstrelFloatPerChannelCustomGui>(kFloatPerChannelCustomGuiId, settings);
    ASSERT_NE(gadget, nullptr);
    EXPECT_EQ(Kind(*gadget, FLOATPERCHANNEL_VALUE), c.kind);
  }

  BaseContainer withAlpha;
  withAlpha.SetBool(FLOATPERCHANNEL_SHOW_ALPHA, true);
  auto* plain = Add<iOstrelFloatPerChannelCustomGui>(kFloatPerChannelCustomGuiId);
  auto* alpha = Add<iOstrelFloatPerChannelCustomGui>(kFloatPerChannelCustomGuiId, withAlpha);
  // The single value is not set and stays at its default. The check after the green edit uses
  // this: it must still be 0.0.
  OstrelFloatPerChannelData channels;
  channels.mode = kFloatPerChannelSeparate;
  channels.r = 0.3;
  channels.g = 0.5;
  channels.b = 0.7;
  channels.a = 0.9;
  plain->SetData(GeData(kOstrelFloatPerChannelDataType, channels));
  alpha->SetData(GeData(kOstrelFloatPerChannelDataType, channels));
  EXPECT_EQ(Kind(*plain, FLOATPERCHANNEL_BLUE), "number");
  // The row's label has the id right after its field's, so FLOATPERCHANNEL_RED + 1 is the text
  // "R".
  EXPECT_EQ(hosttest::DialogGadget(*plain, FLOATPERCHANNEL_RED + 1)->name, "R");
  // Both gadgets got the same data, alpha included. Only the setting decides whether its row is
  // shown.
  EXPECT_EQ(Kind(*plain, FLOATPERCHANNEL_ALPHA), "none");
  EXPECT_EQ(Kind(*alpha, FLOATPERCHANNEL_ALPHA), "number");
  EXPECT_EQ(Kind(*plain, FLOATPERCHANNEL_VALUE), "none");

  // A channel edit leaves the single value; "single" copies red everywhere; the single
  // field sets all five. Each reports the whole value once, in the command's own message.
  hosttest::PickValue(*plain, FLOATPERCHANNEL_GREEN, GeData(Float(0.6)));
  auto value = [](const GeData& data) {
    return ValueOf<OstrelFloatPerChannelData>(data, kOstrelFloatPerChannelDataType);
  };
  // The sender is named because "alpha" was added after "plain", and lastId belongs to it.
  OstrelFloatPerChannelData reported = value(OneAction(plain));
  EXPECT_EQ(reported.g, 0.6);
  EXPECT_EQ(reported.value, 0.0);
  // Before this step the channels are 0.3, 0.6, 0.7 and 0.9. Red's 0.3 then replaces the others
  // and the single value, alpha too, although this gadget shows no alpha row.
  hosttest::PickValue(*plain, FLOATPERCHANNEL_MODE, GeData(Int32(kFloatPerChannelUniform)));
  reported = value(OneAction(plain));
  EXPECT_EQ(reported.mode, kFloatPerChannelUniform);
  for (Float channel : {reported.value, reported.g, reported.b, reported.a}) EXPECT_EQ(channel, 0.3);
  EXPECT_EQ(Kind(*plain, FLOATPERCHANNEL_VALUE), "number");
  // This time red is checked as well, since the single value is now the source: 2.0 must replace
  // the 0.3 in all five numbers.
  hosttest::PickValue(*plain, FLOATPERCHANNEL_VALUE, GeData(Float(2.0)));
  reported = value(OneAction(plain));
  for (Float channel : {reported.value, reported.r, reported.g, reported.b, reported.a}) EXPECT_EQ(channel, 2.0);
}

TEST_F(CustomGuiLayoutsTest, ArrayRowsFollowTheCountAndTheElementType) {
  BaseContainer sliders;
  sliders.SetFloat(1008, 0.0);
  auto* gadget = Add<iOstrelArrayCustomGui>(kArrayCustomGuiId, sliders);
  ASSERT_NE(gadget, nullptr);
  OstrelArrayData floats;
  floats.elementDataType = DA_REAL;
  floats.values = {GeData(Float(1.0)), GeData(Float(2.0))};
  // The default of 7.0 differs from both elements, so rows added later can be told from copies of
  // an existing one.
  floats.defaultValue = GeData(Float(7.0));
  gadget->SetData(GeData(kOstrelArrayDataType, floats));
  // Control ids count the rows from 0 but the labels count from 1, so the label at offset 1 reads
  // "Value 2".
  EXPECT_EQ(hosttest::DialogGadget(*gadget, ARRAY_LABEL + 1)->name, "Value 2");
  EXPECT_EQ(Kind(*gadget, ARRAY_WIDGET + 1), "slider");
  EXPECT_EQ(Kind(*gadget, ARRAY_ENABLED), "none");

  // Each element is reduced to a number so that a whole array can be compared in one line.
  auto elements = [](const GeData& data) {
    std::vector<Float> numbers;
    for (const GeData& e : ValueOf<OstrelArrayData>(data, kOstrelArrayDataType).values)
      numbers.push_back(e.GetFloat());
    return numbers;
  };
  // Growing from two to four keeps 1.0 and 2.0 and fills the two new places with the default 7.0.
  hosttest::PickValue(*gadget, ARRAY_COUNT, GeData(Int32(4)));
  EXPECT_EQ(elements(OneAction()), (std::vector<Float>{1.0, 2.0, 7.0, 7.0}));
  EXPECT_EQ(Kind(*gadget, ARRAY_WIDGET + 3), "slider");
  // Shrinking cuts from the end, so only the first element is left and the control of the second
  // row is gone from the layout.
  hosttest::PickValue(*gadget, ARRAY_COUNT, GeData(Int32(1)));
  EXPECT_EQ(elements(OneAction()), (std::vector<Float>{1.0}));
  EXPECT_EQ(Kind(*gadget, ARRAY_WIDGET + 1), "none");
  // A negative count is taken as zero. It is still a change from one element, so an action with an
  // empty array is reported.
  hosttest::PickValue(*gadget, ARRAY_COUNT, GeData(Int32(-3)));
  EXPECT_TRUE(elements(OneAction()).empty());
  Float min2 = 0, max2 = 0;
  Int32 format = 0;
  ASSERT_TRUE(hosttest::GadgetTypedRange(*gadget, ARRAY_COUNT, min2, max2, format));
  EXPECT_EQ(max2, kMaxArrayCount);

  // Vector rows: the middle field of the second row is that element's y.
  BaseContainer showEnabled;
  showEnabled.SetBool(ARRAY_SHOW_ENABLED, true);
  auto* vectors = Add<iOstrelArrayCustomGui>(kArrayCustomGuiId, showEnabled);
  OstrelArrayData vectorArray;
  vectorArray.elementDataType = DA_VECTOR;
  vectorArray.values = {GeData(Vector(1, 1, 1)), GeData(Vector(2, 2, 2))};
  vectors->SetData(GeData(kOstrelArrayDataType, vectorArray));
  EXPECT_EQ(Kind(*vectors, ARRAY_WIDGET + 1), "group");
  // Each row has three component ids, so a field is at 3 * row + component. Row 1 and component 1
  // give offset 4, the y of the second vector, and (2, 2, 2) becomes (2, 5, 2).
  hosttest::PickValue(*vectors, ARRAY_COMPONENT + 3 * 1 + 1, GeData(Float(5.0)));
  const OstrelArrayData edited = ValueOf<OstrelArrayData>(OneAction(), kOstrelArrayDataType);
  ASSERT_EQ(edited.GetCount(), 2);
  EXPECT_EQ(edited.values[1].GetVector(), Vector(2, 5, 2));
  // Switched off, the count and the rows are disabled.
  hosttest::PickValue(*vectors, ARRAY_ENABLED, GeData(Int32(0)));
  EXPECT_EQ(ValueOf<OstrelArrayData>(OneAction(), kOstrelArrayDataType).enabled, 0);
  EXPECT_FALSE(hosttest::DialogGadget(*vectors, ARRAY_COUNT)->enabled);
  EXPECT_FALSE(hosttest::DialogGadget(*vectors, ARRAY_ROWS)->enabled);
}

TEST_F(CustomGuiLayoutsTest, PresetPopupsShowTheValueFieldOfTheirTypeAndApplyPresets) {
  // The bounds are pairs of settings key and limit. They are held as Float for all types and
  // converted when the settings are filled.
  struct Case {
    Int32 type;
    std::vector<std::pair<Int32, Float>> bounds;
    const char* kind;
  };
  // A slider needs a lower and an upper bound: the integer with only key 5 gets a number field.
  // Bounds as wide as 1e18 do not make a slider, while 0 to 1 under keys 27 and 28 alone do.
  // Vector and string have no value field at all.
  const Case cases[] = {
      {DA_LONG, {{5, 0}, {6, 10}}, "slider"},
      {DA_LONG, {{5, 0}}, "number"},
      {DA_REAL, {{5, -1e18}, {6, 1e18}, {27, -1e18}, {28, 1e18}}, "number"},
      {DA_REAL, {{27, 0}, {28, 1}}, "slider"},
      {DA_VECTOR, {}, "none"},
      {DA_STRING, {}, "none"},
  };
  for (const Case& c : cases) {
    BaseContainer settings;
    settings.SetInt32(PRESETPOPUP_VALUE_TYPE, c.type);
    for (const auto& [id, bound] : c.bounds) {
      // Each bound is stored in the type of the parameter. Only the integer cases are cast, and
      // their limits of 0 and 10 fit an Int32, which 1e18 would not.
      if (c.type == DA_LONG)
        settings.SetInt32(id, static_cast<Int32>(bound));
      else
        settings.SetFloat(id, bound);
    }
    auto* gadget = Add<iOstrelPresetPopupCustomGui>(kPresetPopupCustomGuiId, settings);
    ASSERT_NE(gadget, nullptr);
    EXPECT_EQ(Kind(*gadget, PRESETPOPUP_VALUE), c.kind) << c.type;
    // The button is there for every type, also where there is no value field beside it.
    EXPECT_EQ(Kind(*gadget, PRESETPOPUP_BUTTON), "popupbutton");
  }

  BaseContainer names, values, settings;
  // A preset's label and value share a key, so picking 101 means "half" and sets 0.5.
  names.SetString(100, String("none"));
  names.SetString(101, String("half"));
  values.SetFloat(100, 0.0);
  values.SetFloat(101, 0.5);
  settings.SetInt32(PRESETPOPUP_VALUE_TYPE, DA_REAL);
  settings.SetContainer(PRESETPOPUP_NAMES, names);
  settings.SetContainer(PRESETPOPUP_VALUES, values);
  auto* gadget = Add<iOstrelPresetPopupCustomGui>(kPresetPopupCustomGuiId, settings);
  EXPECT_EQ(hosttest::DialogGadget(*gadget, PRESETPOPUP_BUTTON)->entries.size(), 2u);
  hosttest::PickValue(*gadget, PRESETPOPUP_BUTTON, GeData(Int32(101)));
  EXPECT_EQ(OneAction().GetFloat(), 0.5);
  EXPECT_EQ(gadget->GetData().GetFloat(), 0.5);
  // After the choice the button holds 1 and not the preset's id 101, so code that reads the button
  // must not take its value for an id.
  EXPECT_EQ(hosttest::DialogGadget(*gadget, PRESETPOPUP_BUTTON)->value.GetInt32(), 1);
  // An id without a preset is ignored, and the dialog hears nothing of it.
  hosttest::PickValue(*gadget, PRESETPOPUP_BUTTON, GeData(Int32(7)));  // no such preset
  EXPECT_TRUE(holder->actions.empty());

  // The colour variant offers the expanded layout with the chooser.
  BaseContainer colour;
  colour.SetInt32(PRESETPOPUP_VALUE_TYPE, DTYPE_COLOR);
  // The colour variant is registered under its own GUI id but has the same interface. Only this
  // one supports the layout switch, as the plain gadget made above shows.
  auto* colourGadget = Add<iOstrelPresetPopupCustomGui>(kColorPresetPopupCustomGuiId, colour);
  ASSERT_NE(colourGadget, nullptr);
  EXPECT_EQ(Kind(*colourGadget, PRESETPOPUP_VALUE), "colorfield");
  EXPECT_EQ(hosttest::DialogGadget(*colourGadget, PRESETPOPUP_VALUE)->width, 114);
  EXPECT_TRUE(colourGadget->SupportLayoutSwitch());
  EXPECT_FALSE(gadget->SupportLayoutSwitch());
  colourGadget->SetLayoutMode(LAYOUTMODE_MAXIMIZED);
  EXPECT_EQ(Kind(*colourGadget, PRESETPOPUP_VALUE), "colorchooser");
}

}  // namespace

}  // namespace custom_gui_layouts_test
