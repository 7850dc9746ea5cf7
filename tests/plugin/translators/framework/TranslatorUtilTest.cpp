// Entry records from node entries and metadata: key precedence, visibility, widgets, units,
// ranges, cycles, defaults, descriptions, array sizes, sub-channels and the record cache.
#include <cmath>
#include <memory>
#include <string>
#include <thread>

#include "support/TranslatorFixture.h"
#include "support/EntryRecordFixture.h"
#include "c4d_customdata.h"
#include "c4d_description.h"
#include "plugin/entry/CustomGuiRegistrations.h"
#include "plugin/registry/GuiProperties.h"
#include "plugin/datatypes/OstrelArrayData.h"
#include "plugin/customgui/OstrelDataTypes.h"
#include "plugin/datatypes/OstrelFloatPerChannelData.h"
#include "plugin/datatypes/OstrelVColorData.h"
#include "plugin/registry/C4DOxParam.h"
#include "plugin/registry/C4DOxParamExtensions.h"
#include "plugin/registry/C4DOxParamSet.h"
#include "plugin/parameters/GVShaderTranslatorUtil.h"
#include "plugin/parameters/ShaderTranslatorUtil.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/util/ids/HashName.h"

namespace translator_util_test {  // this file's helpers and tests, apart from its neighbours'

using namespace translator_fixture;

namespace {

constexpr double kPi = 3.141592653589793;

// Matches part of a line, so a test need not know what the console puts before or after the
// message.
bool ConsoleContains(const std::string& text) {
  for (const std::string& line : hosttest::ConsoleLines())
    if (line.find(text) != std::string::npos) return true;
  return false;
}

// Tests look up parameters of the installed test entries through one util and check the records
// behind them, or the containers, descriptions and nodes made from those records. Most lookups go
// through Param, which builds the entry's record when it is first needed.
class TranslatorUtilTest : public TranslatorTest {
protected:
  void SetUp() override {
    TranslatorTest::SetUp();
    RegisterCustomDataTypesAndGuis();
    tutil_fixture::InstallTestEntries();
  }
  // Reports a missing entry or parameter as a failure and returns null. It uses EXPECT because
  // ASSERT cannot be used in a function that returns a value; callers that dereference the result
  // rely on the name being present.
  const C4DOxParam* Param(const char* entry, const char* name) {
    C4DOxParamSet* set = util.GetEntryParameters(entry, true);
    const C4DOxParam* param = set ? set->FindParamByName(OtString(name)) : nullptr;
    EXPECT_NE(param, nullptr) << entry << "." << name;
    return param;
  }
  // Hashes text into a host id. Parameters use their full name, such as tutil_shader.distance,
  // while menu options are hashed by their own text.
  static Int32 Id(const std::string& text) { return static_cast<Int32>(HashName(text.c_str())); }
  // Gives null for a missing parameter and also for properties of another class, so a null check
  // on the result tests the kind of properties too.
  template <class T>
  static const T* Properties(const C4DOxParam* param) {
    return param ? dynamic_cast<const T*>(param->guiProperties.get()) : nullptr;
  }

  TranslatorUtil util;
};

}  // namespace

TEST_F(TranslatorUtilTest, MetadataKeysAndBuiltInHiddenParameters) {
  struct Row {
    const char* entry;
    const char* param;
    bool visible;
    Int32 guiKind;
  };
  const Row rows[] = {
      {"tutil_meta", "vis_under", false, PARAM_GUI_NONE},          // underscore key wins
      {"tutil_meta", "vis_dotted", false, PARAM_GUI_NONE},         // dotted key when alone
      {"tutil_meta", "vis_widget_null", false, PARAM_GUI_NONE},    // widget null hides
      {"tutil_meta", "vis_widget_null_shown", true, PARAM_GUI_NONE},
      {"tutil_meta", "name", false, PARAM_GUI_NONE},
      {"tutil_meta", "int_checkbox", true, PARAM_GUI_CHECKBOX},
      {"tutil_meta", "float_popup", true, PARAM_GUI_NONE},
      {"tutil_meta", "string_mapper", true, PARAM_GUI_COMBOBOX},
      {"tutil_meta", "string_filename", true, PARAM_GUI_FILENAME},
      {"tutil_meta", "gui_type_over", true, 5},                    // c4d.gui_type replaces the kind
      {"tutil_meta", "gui_type_units", true, PARAM_GUI_DEGREE},   // units still override it
      {"tutil_meta", "widget_over_c4d", true, PARAM_GUI_COMBOBOX},
      {"tutil_camera", "id", false, PARAM_GUI_NONE},
      {"tutil_camera", "matrix", false, PARAM_GUI_NONE},
      {"tutil_camera", "position", false, PARAM_GUI_NONE},
      {"tutil_camera", "up", false, PARAM_GUI_NONE},
      {"tutil_camera", "look_at", false, PARAM_GUI_NONE},
      {"tutil_camera", "fov", true, PARAM_GUI_NONE},
      {"tutil_operator", "enable", false, PARAM_GUI_NONE},
      {"tutil_operator", "selection", false, PARAM_GUI_NONE},
      {"tutil_operator", "inputs", false, PARAM_GUI_NONE},
      {"tutil_operator", "amount", true, PARAM_GUI_NONE},
      {"tutil_shader", "p_matrix", true, PARAM_GUI_NONE},  // matrix is hidden only on cameras, lights, shapes
  };
  // A missing parameter skips only its own row, and each message names entry and parameter, so one
  // run shows every row that fails.
  for (const Row& row : rows) {
    const C4DOxParam* param = Param(row.entry, row.param);
    if (!param) continue;
    EXPECT_EQ(param->visible, row.visible) << row.entry << "." << row.param;
    EXPECT_EQ(param->guiKind, row.guiKind) << row.entry << "." << row.param;
  }
  EXPECT_EQ(Param("tutil_meta", "label_order")->label, "Dotted");
  // Only a save path keeps the file extension, and names its files with it.
  EXPECT_EQ(Param("tutil_meta", "save_path")->fileExtension, "exr");
  // The suffix is the extension with a dot in front: exr becomes .exr.
  EXPECT_EQ(Param("tutil_meta", "save_path")->savePathSuffix, ".exr");
  EXPECT_EQ(Param("tutil_meta", "string_filename")->fileExtension, "");

  // Export and display are separate questions: this parameter is left out of the interface but
  // still goes to the renderer.
  const C4DOxParam* exportOff = Param("tutil_meta", "export_off");
  EXPECT_TRUE(util.IsParameterExported(exportOff));
  EXPECT_FALSE(util.IsParameterShown(exportOff));
  // The same record gets two answers. The plain util exports the parameter and the shared tag util
  // does not, so the rule lies in the util and not in the parameter.
  const C4DOxParam* tagHidden = Param("tutil_meta", "tag_hidden");
  EXPECT_TRUE(util.IsParameterExported(tagHidden));
  EXPECT_FALSE(SharedTagTranslatorUtil()->IsParameterExported(tagHidden));

  // Outputs read only the label and the port flag.
  const C4DOxParam* output = util.GetEntryOutputs("tutil_shader")->FindParamByName(OtString("out_value"));
  ASSERT_NE(output, nullptr);
  EXPECT_TRUE(output->visible);
  EXPECT_TRUE(output->exportable);
}

TEST_F(TranslatorUtilTest, HostIdsComponentsAndCustomNames) {
  const C4DOxParam* distance = Param("tutil_shader", "distance");
  EXPECT_EQ(distance->fullName, "tutil_shader.distance");
  // The id is the hash of the full name, so the same parameter name in two entries does not lead
  // to the same hashed text.
  EXPECT_EQ(distance->hostId, Id("tutil_shader.distance"));

  TranslatorUtilEntry* record = util.GetEntryRecord("tutil_shader");
  ASSERT_TRUE(record && record->built);
  EXPECT_EQ(record->outputs->GetParams().size(), 3u);
  const C4DOxParam* color = record->outputs->FindParamByName(OtString("out_color"));
  ASSERT_NE(color, nullptr);
  // RGBA: four components, VECTOR: three, FLOAT: none.
  EXPECT_EQ(record->components.size(), 7u);
  // A component's id hashes the output's full name plus the channel, as in
  // tutil_shader.out_color.r. Its outputId leads back to the whole output.
  for (const char* c : {"r", "g", "b", "a"}) {
    auto found = record->components.find(Id(std::string("tutil_shader.out_color.") + c));
    ASSERT_NE(found, record->components.end()) << c;
    EXPECT_EQ(found->second.name, std::string("out_color.") + c);
    EXPECT_EQ(found->second.outputId, color->hostId);
  }
  // A small number yields a bare channel name: 3 gives b, while 0 and 8 give empty text. A hashed
  // id yields the longer name, out_color.g for a component or out_color for the output. With the
  // last argument false the id is looked up among the parameters instead.
  EXPECT_EQ(util.GetOutputParameterName("tutil_shader", 3, true), "b");
  EXPECT_EQ(util.GetOutputParameterName("tutil_shader", 0, true), "");
  EXPECT_EQ(util.GetOutputParameterName("tutil_shader", 8, true), "");
  EXPECT_EQ(util.GetOutputParameterName("tutil_shader", Id("tutil_shader.out_color.g"), true), "out_color.g");
  EXPECT_EQ(util.GetOutputParameterName("tutil_shader", color->hostId, true), "out_color");
  EXPECT_EQ(util.GetOutputParameterName("tutil_shader", distance->hostId, false), "distance");

  // Ids that are not 32-bit decimals are skipped; the dotted key is not read.
  const C4DOxParamSet* params = record->params.get();
  EXPECT_EQ(params->GetParamName(12), "base");
  EXPECT_EQ(params->GetParamName(13), "specular");
  EXPECT_EQ(params->GetParamName(14), "");
  // A failed search by name returns 0, while a failed search by id returns empty text.
  EXPECT_EQ(params->FindIdByParamName("big"), 0);
  EXPECT_EQ(params->FindIdByParamName("bad"), 0);

  // An entry without outputs has none.
  EXPECT_TRUE(util.GetEntryOutputs("tutil_camera")->GetParams().empty());
  EXPECT_TRUE(util.GetEntryRecord("tutil_camera")->components.empty());
}

TEST_F(TranslatorUtilTest, UnitsRangesAndDefaults) {
  // The record holds host units already: default, minimum and step are all converted, and
  // DefaultsIntoHostContainers expects the same 150.0 in the object's data.
  const C4DOxParam* distance = Param("tutil_shader", "distance");
  EXPECT_EQ(distance->guiKind, PARAM_GUI_METER);
  EXPECT_DOUBLE_EQ(distance->defaultValue.GetFloat(), 150.0);
  const auto* d = Properties<FloatGuiProperties>(distance);
  ASSERT_NE(d, nullptr);
  EXPECT_DOUBLE_EQ(d->minimum, 50.0);
  EXPECT_EQ(d->maximum, 1e18);
  EXPECT_DOUBLE_EQ(d->step, 0.01);
  EXPECT_EQ(d->unit, DESC_UNIT_METER);

  const C4DOxParam* angle = Param("tutil_shader", "angle");
  // Angles are held in radians although the unit shown is degrees: the default is 90 degrees, pi /
  // 2, and the maximum 180 degrees, pi.
  EXPECT_NEAR(angle->defaultValue.GetFloat(), kPi / 2, 1e-6);
  const auto* a = Properties<FloatGuiProperties>(angle);
  ASSERT_NE(a, nullptr);
  EXPECT_NEAR(a->maximum, kPi, 1e-6);
  // One hundredth of a degree in radians: 0.01 * pi / 180 is about 0.0001745.
  EXPECT_NEAR(a->step, 0.00017453292519943296, 1e-12);
  EXPECT_EQ(a->unit, DESC_UNIT_DEGREE);

  const Vector offset = Param("tutil_shader", "offset")->defaultValue.GetVector();
  EXPECT_DOUBLE_EQ(offset.x, 200.0);
  EXPECT_DOUBLE_EQ(offset.z, -600.0);  // the default keeps the renderer's sign

  // A fraction is 0 to 1 whatever its metadata; the slider is clamped into that range.
  const auto* f = Properties<FloatGuiProperties>(Param("tutil_shader", "fraction"));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->minimum, 0.0);
  EXPECT_EQ(f->maximum, 1.0);
  EXPECT_EQ(f->sliderMinimum, 0.0);
  const auto* clamped = Properties<IntGuiProperties>(Param("tutil_shader", "clamped"));
  ASSERT_NE(clamped, nullptr);
  EXPECT_EQ(clamped->sliderMinimum, 0);

  EXPECT_EQ(Param("tutil_shader", "sample_count")->label, "*Sample count");
  // An enum's default is kept as its index, but a string with options keeps its text here. The
  // text turns into a hashed id only when the default is written into a container.
  EXPECT_EQ(Param("tutil_shader", "p_enum")->defaultValue.GetInt32(), 1);
  EXPECT_EQ(Param("tutil_shader", "mode")->defaultValue.GetString().GetUtf8(), "linear");

  const auto* ints = dynamic_cast<const C4DOxParamArray*>(Param("tutil_shader", "p_ints"));
  ASSERT_NE(ints, nullptr);
  // The count is asserted first because the next line reads the third element.
  ASSERT_EQ(ints->defaultCount, 3);
  EXPECT_EQ(ints->defaultValues[2].GetInt32(), 9);
  const auto* floats = dynamic_cast<const C4DOxParamArray*>(Param("tutil_shader", "p_floats"));
  ASSERT_NE(floats, nullptr);
  ASSERT_EQ(floats->defaultCount, 3);
  EXPECT_DOUBLE_EQ(floats->defaultValues[1].GetFloat(), 2.0);
  // A motion-blurred array without values defaults to its element type's zero.
  const C4DOxParam* motion = Param("tutil_shader", "p_motion");
  EXPECT_EQ(motion->defaultValue.GetType(), DA_REAL);
  EXPECT_EQ(motion->hostDataType, DTYPE_REAL);
}

TEST_F(TranslatorUtilTest, EnumAndOptionCycles) {
  // Separators get ids no value uses, so "First" survives beside them.
  const BaseContainer& menu = Param("tutil_shader", "menu_enum")->cycle;
  // Three rows for values 0 and 2: the separator takes a row of its own, and value 1 has none.
  ASSERT_EQ(menu.GetCount(), 3);
  EXPECT_EQ(menu.GetIndexId(0), 0);
  EXPECT_EQ(menu.GetString(0).GetUtf8(), "First");
  // Enum values count from 0, so a negative id cannot collide with one. The separator's text is
  // empty.
  EXPECT_LT(menu.GetIndexId(1), 0);
  EXPECT_TRUE(menu.GetIndexData(1)->GetString().IsEmpty());
  EXPECT_EQ(menu.GetIndexId(2), 2);
  EXPECT_EQ(menu.GetString(2).GetUtf8(), "c");

  const BaseContainer& plain = Param("tutil_shader", "plain_enum")->cycle;
  ASSERT_EQ(plain.GetCount(), 4);
  EXPECT_EQ(plain.GetString(0).GetUtf8(), "a");
  EXPECT_LT(plain.GetIndexId(1), 0);
  // Row and value drift apart after a separator: row 1 is the separator, so row 2 holds value 1
  // and row 3 holds value 2.
  EXPECT_EQ(plain.GetIndexId(2), 1);
  EXPECT_EQ(plain.GetIndexId(3), 2);

  const BaseContainer& options = Param("tutil_shader", "options")->cycle;
  ASSERT_EQ(options.GetCount(), 3);
  EXPECT_EQ(options.GetString(1).GetUtf8(), "Low");
  EXPECT_EQ(options.GetString(2).GetUtf8(), "High");
  // Low and High are found under the numbers 1 and 2, whereas Auto is found under the hash of its
  // own text.
  EXPECT_EQ(options.GetString(Id("Auto")).GetUtf8(), "Auto");
  // An id that is no number, or -1, becomes the lowest 32-bit number.
  const BaseContainer& mode = Param("tutil_shader", "mode")->cycle;
  EXPECT_EQ(mode.GetString(INT32_MIN).GetUtf8(), "Minus");
}

TEST_F(TranslatorUtilTest, HostDataTypesByKindAndType) {
  struct Row {
    const char* param;
    Int32 dataType;
  };
  // The way a parameter is shown can outrank its renderer type. The number count is a checkbox and
  // so a boolean, and the string mode is a menu and so an integer that holds the chosen option's
  // id.
  const Row rows[] = {
      {"p_byte", DTYPE_LONG},     {"p_uint", DTYPE_LONG},     {"p_bool", DTYPE_BOOL},
      {"p_float", DTYPE_REAL},    {"p_rgba", DTYPE_COLOR},    {"p_vector2", DTYPE_VECTOR},
      {"p_string", DTYPE_STRING}, {"tex", DTYPE_FILENAME},    {"p_node", DTYPE_BASELISTLINK},
      {"p_matrix", DTYPE_MATRIX}, {"p_enum", DTYPE_LONG},     {"p_floats", kOstrelArrayDataType},
      {"count", DTYPE_BOOL},      {"mode", DTYPE_LONG},       {"vcolor", kVertexColorDataTypeId},
      {"fpc", kOstrelFloatPerChannelDataType},
  };
  for (const Row& row : rows) EXPECT_EQ(Param("tutil_shader", row.param)->hostDataType, row.dataType) << row.param;
  // Made by hand, with nothing but a type set, so the type alone decides the result.
  C4DOxParam closure;
  closure.type = OX_TYPE_CLOSURE;
  EXPECT_EQ(util.GetParameterHostDataType(closure), 1038804);
  closure.type = OX_TYPE_NONE;
  // The result is stored in the parameter before the export check. -1 means that the host has no
  // type for it, and such a parameter is not exported.
  closure.hostDataType = util.GetParameterHostDataType(closure);
  EXPECT_EQ(closure.hostDataType, -1);
  EXPECT_FALSE(util.IsParameterExported(&closure));
}

TEST_F(TranslatorUtilTest, LinkableParametersOfOtherEntriesGetTheShaderLink) {
  // The link consists of two parts that must both be there: the gui kind, and an extension on the
  // parameter for the additional link.
  EXPECT_EQ(Param("tutil_light", "color")->guiKind, PARAM_GUI_OSTREL_SHADER_LINK);
  EXPECT_NE(dynamic_cast<const C4DOxParamAdditionalLinkExtension*>(Param("tutil_light", "color")->extension.get()),
            nullptr);
  // A boolean cannot take one: it keeps its kind, with one warning.
  EXPECT_EQ(Param("tutil_light", "flag")->guiKind, PARAM_GUI_NONE);
  EXPECT_TRUE(ConsoleContains("Ostrel shader link custom gui is not valid for tutil_light.flag (type: BOOL)"));
  // Being in a light entry is not enough for a link: this parameter keeps its plain kind.
  EXPECT_EQ(Param("tutil_light", "intensity")->guiKind, PARAM_GUI_NONE);
}

TEST_F(TranslatorUtilTest, DefaultsIntoHostContainers) {
  BaseContainer data;
  util.SetEntryDefaults(&data, "tutil_shader");
  EXPECT_EQ(data.GetInt32(Param("tutil_shader", "p_byte")->hostId), 3);
  EXPECT_TRUE(data.GetBool(Param("tutil_shader", "p_bool")->hostId));
  EXPECT_DOUBLE_EQ(data.GetFloat(Param("tutil_shader", "distance")->hostId), 150.0);
  EXPECT_TRUE(data.GetBool(Param("tutil_shader", "count")->hostId));  // checkbox of 3
  EXPECT_EQ(data.GetInt32(Param("tutil_shader", "mode")->hostId), Id("linear"));
  // Hidden parameters get no entry at all. The index is checked because reading a missing value
  // would return 0, which looks like a stored default.
  EXPECT_FALSE(data.FindIndex(Param("tutil_shader", "hidden_float")->hostId) >= 0);
  EXPECT_FALSE(data.FindIndex(Param("tutil_shader", "name")->hostId) >= 0);

  // The data type id passed to the getter is what makes the static_cast valid; the null check
  // after it catches a value that is missing.
  const auto* array = static_cast<const OstrelArrayData*>(
      data.GetCustomDataType(Param("tutil_shader", "p_floats")->hostId, kOstrelArrayDataType));
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(array->GetCount(), 3);
  EXPECT_EQ(array->elementDataType, DTYPE_REAL);
  // The array has a switch beside its elements, and it starts switched on.
  // ArraySizesAndSubChannels turns it off to get a count of 0.
  EXPECT_EQ(array->enabled, 1);
  // A motion-blurred array stores one value of its element type.
  EXPECT_EQ(data.GetType(Param("tutil_shader", "p_motion")->hostId), DA_REAL);

  // Visibility: eight switches from the mask, none under the parameter's own id.
  const C4DOxParam* vis = Param("tutil_shader", "vis_sss");
  // The order of rayIds differs from the order of the mask's bits: bit 0 goes to slot 1, bit 1 to
  // slot 0, bit 2 to slot 3 and bit 3 to slot 5. Here the low four bits are 1 + 2 + 4 = 7, so the
  // first three switches are on and the fourth is off.
  const auto* rays = dynamic_cast<const C4DOxParamVisibilityExtension*>(vis->extension.get());
  ASSERT_NE(rays, nullptr);
  EXPECT_FALSE(data.FindIndex(vis->hostId) >= 0);
  EXPECT_TRUE(data.GetBool(rays->rayIds[1]));   // primary, bit 0
  EXPECT_TRUE(data.GetBool(rays->rayIds[0]));   // casts shadows, bit 1
  EXPECT_TRUE(data.GetBool(rays->rayIds[3]));   // diffuse transmit, bit 2
  EXPECT_FALSE(data.GetBool(rays->rayIds[5]));  // specular transmit, bit 3

  const auto* vcolor = static_cast<const OstrelVColorData*>(
      data.GetCustomDataType(Param("tutil_shader", "vcolor")->hostId, kVertexColorDataTypeId));
  ASSERT_NE(vcolor, nullptr);
  EXPECT_EQ(vcolor->mode, 1);
  const auto* fpc = static_cast<const OstrelFloatPerChannelData*>(
      data.GetCustomDataType(Param("tutil_shader", "fpc")->hostId, kOstrelFloatPerChannelDataType));
  ASSERT_NE(fpc, nullptr);
  EXPECT_EQ(fpc->mode, kFloatPerChannelUniform);
  // In uniform mode the single default value is read from a.
  EXPECT_DOUBLE_EQ(fpc->a, 0.5);

  // Types without a host counterpart are reported, not stored.
  C4DOxParam none;
  // Filled in by hand with just a name for the message and an id to look for afterwards; the type
  // comes in as an argument of the call.
  none.fullName = "tutil_shader.none";
  none.hostId = 42;
  util.SetParameterDefault(&none, &data, OX_TYPE_NONE);
  EXPECT_TRUE(ConsoleContains("Unknown parameter type: tutil_shader.none (8)"));
  EXPECT_FALSE(data.FindIndex(42) >= 0);
}

TEST_F(TranslatorUtilTest, DescriptionItemsByKindAndType) {
  Description description;
  // Without a template every shown parameter is placed by the util itself, under one group named
  // Main.
  util.BuildEntryDescription(nullptr, nullptr, &description, "tutil_shader");
  const BaseContainer* main = description.GetParameterI(DescID(DescLevel(kMainGroupId, DTYPE_GROUP, 0)));
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->GetString(DESC_NAME).GetUtf8(), "Main");

  // Returns null when the parameter has no item in the description, which is how the check on
  // hidden_float works. The rows below assert on it before reading settings.
  auto item = [&](const char* name) -> const BaseContainer* {
    const C4DOxParam* param = Param("tutil_shader", name);
    return param ? description.GetParameterI(DescID(DescLevel(param->hostId, param->hostDataType, 0))) : nullptr;
  };
  struct Row {
    const char* param;
    Int32 setting;
    // GeData lets one table hold integers, floats, booleans and text. The casts in the rows make
    // sure that constants are stored as 32-bit integers.
    GeData value;
  };
  const Row rows[] = {
      {"distance", DESC_UNIT, GeData(static_cast<Int32>(DESC_UNIT_METER))},
      {"distance", DESC_MIN, GeData(50.0)},
      {"angle", DESC_UNIT, GeData(static_cast<Int32>(DESC_UNIT_DEGREE))},
      {"offset", DESC_UNIT, GeData(static_cast<Int32>(DESC_UNIT_METER))},
      {"fraction", DESC_CUSTOMGUI, GeData(static_cast<Int32>(1000489))},
      {"tex", 10001, GeData(true)},
      {"fpc", DESC_CUSTOMGUI, GeData(static_cast<Int32>(1055696))},
      {"fpc", 1020, GeData(true)},
      {"p_ints", 2000, GeData(true)},
      {"p_ints", 1001, GeData(static_cast<Int32>(INT32_MIN))},
      {"p_floats", 1006, GeData(-1e18)},
      {"p_floats", DESC_MIN, GeData(-1e18)},
      {"p_string", kSettingLinkable, GeData(true)},  // a shader's string
      {"p_bool", kSettingLinkable, GeData(false)},
      {"base_color", DESC_NAME, GeData(String("Base color"))},
      {"sample_count", DESC_NAME, GeData(String("*Sample count"))},
  };
  for (const Row& row : rows) {
    const BaseContainer* settings = item(row.param);
    ASSERT_NE(settings, nullptr) << row.param;
    EXPECT_EQ(settings->GetData(row.setting), row.value) << row.param << " setting " << row.setting;
  }
  // No slider without bounds on both sides.
  EXPECT_FALSE(item("p_int")->FindIndex(DESC_CUSTOMGUI) >= 0);
  // Compare fraction in the table above: it is bounded by 0 and 1 on both sides and does get a
  // custom gui.
  EXPECT_FALSE(item("clamped")->FindIndex(DESC_CUSTOMGUI) >= 0);
  // The separator is carried over from the record's cycle, so the count is three here as well.
  EXPECT_EQ(item("menu_enum")->GetContainer(DESC_CYCLE).GetCount(), 3);
  EXPECT_EQ(item("hidden_float"), nullptr);
  // Visibility parameters become switches only.
  const C4DOxParam* vis = Param("tutil_shader", "vis_sss");
  EXPECT_EQ(description.GetParameterI(DescID(DescLevel(vis->hostId, vis->hostDataType, 0))), nullptr);
  const auto* rays = dynamic_cast<const C4DOxParamVisibilityExtension*>(vis->extension.get());
  // Slot 7 is the subsurface switch. The switches are boolean items under ids of their own, since
  // the parameter itself has no item.
  const BaseContainer* subsurface = description.GetParameterI(DescID(DescLevel(rays->rayIds[7], DTYPE_BOOL, 0)));
  ASSERT_NE(subsurface, nullptr);
  EXPECT_EQ(subsurface->GetString(DESC_NAME).GetUtf8(), "Subsurface scattering");
  // This parameter has the extension too, but its slot 7 must not show up as an item: the
  // subsurface switch belongs to vis_sss and not to vis.
  const C4DOxParam* vis7 = Param("tutil_shader", "vis");
  const auto* rays7 = dynamic_cast<const C4DOxParamVisibilityExtension*>(vis7->extension.get());
  EXPECT_EQ(description.GetParameterI(DescID(DescLevel(rays7->rayIds[7], DTYPE_BOOL, 0))), nullptr);

  // Every item lies in the main group.
  void* handle = description.BrowseInit();
  const BaseContainer* settings = nullptr;
  DescID id, group;
  int items = 0;
  while (description.GetNext(handle, &settings, id, group)) {
    // The main group is skipped because it is not its own parent.
    if (id[0].id == kMainGroupId) continue;
    ++items;
    // EXPECT and not ASSERT, since an early return would leave the loop without the BrowseFree
    // that has to match BrowseInit.
    EXPECT_EQ(group[0].id, kMainGroupId);
  }
  description.BrowseFree(handle);
  // Keeps the loop from passing on an empty or nearly empty description.
  EXPECT_GT(items, 30);
}

TEST_F(TranslatorUtilTest, TemplatesPlaceOnlyTheirPlaceholders) {
  Description templ;
  BaseContainer group = GetCustomDataTypeDefault(DTYPE_GROUP);
  group.SetString(DESC_NAME, String("Surface"));
  const DescID groupId(DescLevel(2000, DTYPE_GROUP, 0));
  templ.SetParameter(groupId, group, DescID(DescLevel(kDescriptionRootId)));
  BaseContainer named;
  named.SetString(DESC_NAME, String("Tint"));
  named.SetBool(DESC_SCALEH, false);
  // A placeholder carries the parameter's host id with the resource type in place of a real data
  // type. The build swaps it for an item of the parameter's own type, here DTYPE_COLOR.
  templ.SetParameter(DescID(DescLevel(Param("tutil_shader", "base_color")->hostId, kOstrelParamResourceType, 0)), named,
                     groupId);
  templ.SetParameter(DescID(DescLevel(Param("tutil_shader", "raw_color")->hostId, kOstrelParamResourceType, 0)),
                     BaseContainer(), groupId);
  templ.SetParameter(DescID(DescLevel(Param("tutil_shader", "hidden_float")->hostId, kOstrelParamResourceType, 0)),
                     BaseContainer(), groupId);
  // No parameter has this id, so the placeholder must vanish, like the one for the hidden
  // parameter above it.
  templ.SetParameter(DescID(DescLevel(12345, kOstrelParamResourceType, 0)), BaseContainer(), groupId);
  BaseContainer button;
  button.SetString(DESC_NAME, String("Reset"));
  templ.SetParameter(DescID(DescLevel(777, DTYPE_BUTTON, 0)), button, groupId);

  Description target;
  util.BuildEntryDescription(nullptr, &templ, &target, "tutil_shader");
  // Six items went in and two placeholders were dropped, which leaves four. It also shows that
  // parameters the template does not mention are not added.
  ASSERT_EQ(target.GetCount(), 4);  // group, two colours, the button
  const BaseContainer* tint =
      target.GetParameterI(DescID(DescLevel(Param("tutil_shader", "base_color")->hostId, DTYPE_COLOR, 0)));
  ASSERT_NE(tint, nullptr);
  EXPECT_EQ(tint->GetString(DESC_NAME).GetUtf8(), "Tint");
  // The template set this to false and the result is true, while the name Tint was kept: a
  // placeholder's name wins over the parameter's label, but this setting does not.
  EXPECT_TRUE(tint->GetBool(DESC_SCALEH));
  const BaseContainer* raw =
      target.GetParameterI(DescID(DescLevel(Param("tutil_shader", "raw_color")->hostId, DTYPE_COLOR, 0)));
  ASSERT_NE(raw, nullptr);
  // The placeholder had no name, so the item falls back to the parameter's own label.
  EXPECT_EQ(raw->GetString(DESC_NAME).GetUtf8(), "Raw color");
  EXPECT_NE(target.GetParameterI(DescID(DescLevel(777, DTYPE_BUTTON, 0))), nullptr);
}

TEST_F(TranslatorUtilTest, ShaderUtilMakesPagesForEveryBuild) {
  ShaderTranslatorUtil shaderUtil;
  // Builds twice with the same util and a fresh target each time, so that anything the util
  // remembers from the first build cannot leave the second without its pages.
  for (int build = 0; build < 2; ++build) {
    Description target;
    shaderUtil.BuildEntryDescription(nullptr, nullptr, &target, "tutil_shader");
    EXPECT_NE(target.GetParameterI(DescID(DescLevel(kShaderPageGroupId, DTYPE_GROUP, 0))), nullptr);
    // A page is a boolean item whose id hashes the entry name with the page's own name. It takes
    // its text from the group and holds that group's id in setting 62.
    const BaseContainer* page =
        target.GetParameterI(DescID(DescLevel(Id("tutil_shader.page_9999"), DTYPE_BOOL, 0)));
    ASSERT_NE(page, nullptr) << build;
    EXPECT_EQ(page->GetString(DESC_NAME).GetUtf8(), "Main");
    EXPECT_EQ(page->GetInt32(62), kMainGroupId);
  }
}

TEST_F(TranslatorUtilTest, GraphViewUtilsShareRecordsAndHideConnectedPorts) {
  GVShaderTranslatorUtil first;
  GVShaderTranslatorUtil second;
  // Compares addresses, not contents: both utils hand out the very same record. As the records are
  // shared, the mutex has to be shared too, or each util would lock only against itself.
  EXPECT_EQ(first.GetEntryRecord("tutil_shader"), second.GetEntryRecord("tutil_shader"));
  EXPECT_EQ(&first.GetEntryMutex(), &second.GetEntryMutex());
  EXPECT_TRUE(first.GetApplyDefaults());
  // Null is accepted here and leaves the set of connected ids empty.
  first.CollectConnectedPorts(nullptr);
  EXPECT_TRUE(first.GetConnectedPortIds().empty());
}

TEST_F(TranslatorUtilTest, RecordCacheBuildsOnceAndRetriesUnknownEntries) {
  EXPECT_EQ(util.GetEntryRecord(nullptr), nullptr);
  EXPECT_EQ(util.GetEntryRecord(""), nullptr);
  // With false the record is only created, not built. The later call with true fills that same
  // object, so the pointer stays valid and its built flag changes.
  TranslatorUtilEntry* unbuilt = util.GetEntryRecord("tutil_camera", false);
  ASSERT_NE(unbuilt, nullptr);
  EXPECT_FALSE(unbuilt->built);
  EXPECT_EQ(util.GetEntryRecord("tutil_camera", true), unbuilt);
  EXPECT_TRUE(unbuilt->built);

  // Node entries stay for the process: each run of this test adds one of its own.
  static int runs = 0;
  const std::string late = "tutil_late" + std::to_string(runs++);
  // An unknown entry gives a record and not null, with an empty parameter set and built left
  // false. That flag is what lets a later call try again.
  TranslatorUtilEntry* unknown = util.GetEntryRecord(late.c_str());
  ASSERT_NE(unknown, nullptr);
  EXPECT_FALSE(unknown->built);
  EXPECT_TRUE(unknown->params->GetParams().empty());
  const std::string table = "entry " + late + " shader FLOAT\n  param x FLOAT 1\n";
  // The entry exists only from here on, and the next lookup has to build the record that could not
  // be built before.
  EXPECT_EQ(OxTestingAddEntryTable(late.c_str(), table.c_str()), 0);
  EXPECT_TRUE(util.GetEntryRecord(late.c_str())->built);

  util.ClearEntries();
  // The record is fetched again and not read through the old pointer. Asking without a build shows
  // that the clear really dropped the built state.
  TranslatorUtilEntry* rebuilt = util.GetEntryRecord("tutil_camera", false);
  EXPECT_FALSE(rebuilt->built);

  // Utils leave the list when they go.
  auto* temporary = new TranslatorUtil;
  auto all = AllTranslatorUtils();
  EXPECT_NE(std::find(all.begin(), all.end(), temporary), all.end());
  delete temporary;
  // The list is a copy taken at the time of the call, so it is fetched again after the delete. The
  // old address is only compared, never dereferenced.
  all = AllTranslatorUtils();
  EXPECT_EQ(std::find(all.begin(), all.end(), temporary), all.end());
}

TEST_F(TranslatorUtilTest, ClearingWhileBuildingOnAnotherThreadIsSafe) {
  std::thread builder([this] {
    // The returned pointers are dropped on purpose, as the other thread may clear the record at
    // any moment.
    for (int i = 0; i < 200; ++i) util.GetEntryRecord("tutil_shader");
  });
  for (int i = 0; i < 200; ++i) util.ClearEntries();
  // The thread must be joined before it goes out of scope, or the program ends. The check after it
  // then runs with no other thread at work.
  builder.join();
  EXPECT_TRUE(util.GetEntryRecord("tutil_shader")->built);
}

TEST_F(TranslatorUtilTest, RecordsCopyAndMerge) {
  TranslatorUtilEntry* shader = util.GetEntryRecord("tutil_shader");
  TranslatorUtilEntry copy(*shader);
  EXPECT_TRUE(copy.built);
  EXPECT_EQ(copy.params->GetParams().size(), shader->params->GetParams().size());
  // The sizes match but the addresses differ: the parameters are duplicated, so the copy does not
  // share them with the cached record.
  EXPECT_NE(copy.params->GetParams()[0], shader->params->GetParams()[0]);
  // Assigning a record to itself must not clear the parameters it is about to copy.
  copy.Assign(copy);
  EXPECT_EQ(copy.params->GetParams().size(), shader->params->GetParams().size());

  // Merges into a copy, so the util's cached camera record keeps its own parameters.
  TranslatorUtilEntry merged(*util.GetEntryRecord("tutil_camera"));
  const std::size_t before = merged.params->GetParams().size();
  merged.Merge(shader);
  merged.Merge(nullptr);
  // The merge with null adds nothing, so the total is just the sum of both sets. The components
  // equal the shader's alone, because the camera has no outputs.
  EXPECT_EQ(merged.params->GetParams().size(), before + shader->params->GetParams().size());
  EXPECT_EQ(merged.components.size(), shader->components.size());
  // Names under custom ids are carried over by the merge as well, not only the parameters.
  EXPECT_EQ(merged.params->GetParamName(12), "base");
}

TEST_F(TranslatorUtilTest, ArraySizesAndSubChannels) {
  BaseObject* holder = Add(Onull, "Holder");
  BaseContainer* data = holder->GetDataInstance();
  // Gives the object the entry's defaults first; the count of 3 below comes from the default array
  // of p_floats.
  util.SetObjectDefaults(holder, "tutil_shader");
  const C4DOxParam* floats = Param("tutil_shader", "p_floats");
  EXPECT_EQ(util.GetArrayParameterCount(floats, holder), 3);
  EXPECT_EQ(util.GetArrayParameterCount(floats, nullptr), 0);

  Int32 flags = 0;
  GeData value;
  // The second level of the id picks a part of the array. Elements start at 100, so 100 is the
  // first one, with the value 1.0.
  EXPECT_TRUE(util.GetDParameter(holder, DescID(DescLevel(floats->hostId), DescLevel(100)), value, flags, "tutil_shader"));
  EXPECT_DOUBLE_EQ(value.GetFloat(), 1.0);
  EXPECT_EQ(flags & 2, 2);
  GeData untouched(5);
  flags = 0;
  // 103 asks for a fourth element where there are three. The call still reports the request as
  // handled and sets the flag, but leaves the passed value alone.
  EXPECT_TRUE(util.GetDParameter(holder, DescID(DescLevel(floats->hostId), DescLevel(103)), untouched, flags, "tutil_shader"));
  EXPECT_EQ(untouched.GetInt32(), 5);
  EXPECT_EQ(flags & 2, 2);

  // A negative count is refused and the elements stay.
  flags = 0;
  util.SetDParameter(holder, DescID(DescLevel(floats->hostId), DescLevel(1)), GeData(-4), flags, "tutil_shader");
  EXPECT_EQ(util.GetArrayParameterCount(floats, holder), 3);
  // Sub-id 1 is the element count and sub-id 2 the switch. Growing from 3 to 5 works, and
  // switching off then makes the count 0 without a new count being set.
  util.SetDParameter(holder, DescID(DescLevel(floats->hostId), DescLevel(1)), GeData(5), flags, "tutil_shader");
  EXPECT_EQ(util.GetArrayParameterCount(floats, holder), 5);
  util.SetDParameter(holder, DescID(DescLevel(floats->hostId), DescLevel(2)), GeData(0), flags, "tutil_shader");
  EXPECT_EQ(util.GetArrayParameterCount(floats, holder), 0);  // disabled

  OtNode* node = OxNode(universe, OtString("tutil_shader"), OtString("/tutil"));
  ASSERT_NE(node, nullptr);
  // The 3 is the number of motion keys: p_motion gets three below, while p_floats, which is not
  // motion-blurred, keeps one.
  util.ExportHostParameters(node, holder, 3);
  const OtArray* standard = OxNodeGetArray(node, OtString("p_floats"));
  ASSERT_NE(standard, nullptr);
  // A switched-off array is still written to the node, as an array with no elements, and not left
  // out.
  EXPECT_EQ(OxArrayGetNumElements(standard), 0u);
  EXPECT_EQ(OxArrayGetNumKeys(standard), 1);
  const OtArray* motion = OxNodeGetArray(node, OtString("p_motion"));
  ASSERT_NE(motion, nullptr);
  // The object stores one value for this parameter, so the array has one element for each of the
  // three keys.
  EXPECT_EQ(OxArrayGetNumElements(motion), 1u);
  EXPECT_EQ(OxArrayGetNumKeys(motion), 3);
  const OtArray* ints = OxNodeGetArray(node, OtString("p_ints"));
  ASSERT_NE(ints, nullptr);
  // This array was not touched after the defaults were set, so all three of its default elements
  // arrive.
  EXPECT_EQ(OxArrayGetNumElements(ints), 3u);
  (void)data;
}

}  // namespace translator_util_test
