// Renderer parameters described as ports: data types and widgets, limits, options, links.
#include <gtest/gtest.h>

#include <climits>

#include "maxon/uiconversions.h"
#include "support/DescriptionDump.h"
#include "plugin/registry/GuiProperties.h"
#include "plugin/registry/C4DOxParam.h"
#include "plugin/registry/C4DOxParamExtensions.h"
#include "plugin/shader/node/NodeDescriptionKeys.h"
#include "plugin/shader/node/OstrelDescriptionDatabase.h"
#include "plugin/shader/node/OstrelNodeBuilder.h"
#include "plugin/shader/node/ParameterDescriptions.h"
#include "plugin/parameters/TranslatorUtil.h"

namespace parameter_descriptions_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

namespace dk = DescriptionKeys;

// The entry and parameter name go into the full name, while the bare name is set separately.
// Fields such as hostDataType, guiProperties, extension or mainPort keep the defaults of
// C4DOxParam, so a test that depends on one has to set it between this call and Describe().
std::unique_ptr<C4DOxParam> Param(const char* entry, const char* name, Int32 type, Int32 guiKind = PARAM_GUI_NONE) {
  auto param = std::make_unique<C4DOxParam>();
  param->SetFullName(entry, name);
  param->name = OtString(name);
  param->type = type;
  param->guiKind = guiKind;
  return param;
}

// min and max are the hard limits, softMin and softMax the range of the slider. The step is fixed
// at 1, which is why the integer rows below all expect "i32 1".
std::unique_ptr<IntGuiProperties> IntRange(Int32 min, Int32 max, Int32 softMin, Int32 softMax) {
  auto p = std::make_unique<IntGuiProperties>();
  p->minimum = min, p->maximum = max, p->sliderMinimum = softMin, p->sliderMaximum = softMax, p->step = 1;
  return p;
}

// Works like IntRange() but with a fixed step of 0.5 and a unit. The vector test relies on that
// step when it expects "vec(0.5,0.5,0.5)".
std::unique_ptr<FloatGuiProperties> FloatRange(double min, double max, double softMin, double softMax, Int32 unit) {
  auto p = std::make_unique<FloatGuiProperties>();
  p->minimum = min, p->maximum = max, p->sliderMinimum = softMin, p->sliderMaximum = softMax, p->step = 0.5;
  p->unit = unit;
  return p;
}

// A float range from -kOpen to kOpen stands for "no limit": as a hard range it has to come out as
// "id none", not as two huge numbers.
constexpr double kOpen = 1e18;

// Describes parameters into a node and reads the entries back.
class ParameterDescriptions : public ::testing::Test {
protected:
  // The node has to be open before the first Describe(), because entries are added to the node the
  // builder is working on. gtest builds a new fixture for each test, so a port id such as "code"
  // can be used again in another test.
  void SetUp() override { builder.StartNode(maxon::Id("com.quandrel.ostrel.shader.test")); }

  // The defaults describe a plain port: no host settings, no prefix on the port id, and entry key
  // 0. Entries pile up in the one open node, so a test should give each parameter its own name;
  // Entry() returns the first match.
  void Describe(const C4DOxParam& param, const BaseContainer* settings = nullptr, const char* prefix = "",
                Int32 entryKey = 0) {
    const maxon::Result<void> done = DescribeRendererParameter(builder, entryKey, &param, util, settings,
                                                               maxon::String(), maxon::Id(), maxon::Id(), prefix);
    // A fatal assertion leaves only this helper, not the test that called it. After a failed
    // description the test goes on, and its expectations then see "none" for the absent values.
    ASSERT_TRUE(done) << done.GetError().GetMessage().GetUtf8();
  }
  // The entry of a section by its identifier; an empty dictionary when there is none.
  maxon::DataDictionary Entry(const maxon::Id& section, const char* id) {
    // A failed section lookup ends in the same empty dictionary as an unknown identifier. The scan
    // runs from the front and stops at the first match. It reads the identifier of each entry it
    // passes without a null check, so entries in the section must carry one.
    maxon::Result<maxon::DataDescriptionDefinition*> definition = builder.GetSectionDefinition(section);
    if (definition)
      for (maxon::Int i = 0; i < definition.GetValue()->GetEntryCount(); ++i)
        if (*definition.GetValue()->GetEntry(i).Find(maxon::DESCRIPTION_BASE_IDENTIFIER) == maxon::Data(maxon::Id(id)))
          return definition.GetValue()->GetEntry(i);
    return maxon::DataDictionary();
  }
  // "none" means that the key, or the whole entry, is absent. It differs from "id none", which is
  // a stored id whose name is none. Expecting "none" therefore does not prove that the port
  // exists. The entry is held in a local so that the pointer from Find() stays valid until the
  // value is dumped.
  std::string Value(const maxon::Id& section, const char* id, const maxon::Id& key) {
    const maxon::DataDictionary entry = Entry(section, id);
    const maxon::Data* value = entry.Find(key);
    return value ? DumpValue(*value) : "none";
  }
  // Shortcut for options that belong to a single widget; their keys are spelled as text and are
  // read from the GUI section.
  std::string Named(const char* id, const char* key) { return Value(maxon::DATADESCRIPTION_CATEGORY_GUI, id, maxon::Id(key)); }

  // The builder is given the address of the database, so the database must be declared first:
  // members are constructed in declaration order and destroyed in reverse.
  OstrelDescriptionDatabase database{maxon::Id("com.quandrel.ostrel.nodes")};
  OstrelNodeBuilder builder{&database};
  TranslatorUtil util;
};

// The renderer type alone does not decide the port: the widget kind and the host data type can
// override it. A float with a checkbox becomes a bool, and a string with a combo box becomes an
// int64 with an enum widget.
TEST_F(ParameterDescriptions, TypeAndWidgetByCodeAndKind) {
  struct Case {
    Int32 type, guiKind, hostDataType;
    const char* dataType;
    const char* widget;
  };
  // The two directory rows differ only in hostDataType: with DTYPE_FILENAME the port is a url,
  // with 130 it is a string with the directory widget. Row order matters, because ports are named
  // by position and the checks after the loop address p0 and p8.
  const Case cases[] = {
      {OX_TYPE_INT, PARAM_GUI_NONE, 15, "int64", "net.maxon.ui.number"},
      {OX_TYPE_FLOAT, PARAM_GUI_CHECKBOX, 19, "bool", "net.maxon.ui.bool"},
      {OX_TYPE_STRING, PARAM_GUI_COMBOBOX, 130, "int64", "net.maxon.ui.enum"},
      {OX_TYPE_STRING, PARAM_GUI_NONE, DTYPE_FILENAME, "net.maxon.datatype.url", "net.maxon.ui.url"},
      {OX_TYPE_STRING, PARAM_GUI_DIRECTORY, DTYPE_FILENAME, "net.maxon.datatype.url", "net.maxon.ui.url"},
      {OX_TYPE_STRING, PARAM_GUI_DIRECTORY, 130, "net.maxon.datatype.string", "com.quandrel.ostrel.ui.directory"},
      {OX_TYPE_STRING, PARAM_GUI_COLOR_SPACE, 130, "net.maxon.datatype.string", "com.quandrel.ostrel.ui.color_space"},
      {OX_TYPE_STRING, PARAM_GUI_MULTILINE, 130, "net.maxon.datatype.string", "com.quandrel.ostrel.ui.multiline"},
      {OX_TYPE_RGB, PARAM_GUI_VCOLOR, 3, "com.quandrel.ostrel.datatype.vcolor", "com.quandrel.ostrel.ui.vcolor"},
      {OX_TYPE_NODE, PARAM_GUI_OBJECT_LINK, 133, "net.maxon.parametrictype.cowreference<net.maxon.interface.uuid>",
       "net.maxon.ui.baselink"},
      {OX_TYPE_RGBA, PARAM_GUI_NONE, 3, "net.maxon.parametrictype.col<4,float64>", "net.maxon.ui.coloralpha"},
      {OX_TYPE_CLOSURE, PARAM_GUI_NONE, 3, "com.quandrel.ostrel.datatype.closure", "net.maxon.ui.linkedport"},
  };
  // Numbers the ports p0, p1 and so on, which keeps the rows apart in the single node they share.
  int i = 0;
  for (const Case& c : cases) {
    const std::string name = "p" + std::to_string(i++);
    auto param = Param("test", name.c_str(), c.type, c.guiKind);
    param->hostDataType = c.hostDataType;
    Describe(*param);
    // DumpValue() writes an id with "id " in front, so the prefix is added to the bare names in
    // the table.
    EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_DATA, name.c_str(), maxon::DESCRIPTION_DATA_BASE_DATATYPE),
              std::string("id ") + c.dataType) << name;
    EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_GUI, name.c_str(), maxon::DESCRIPTION_UI_BASE_GUITYPEID),
              std::string("id ") + c.widget) << name;
  }
  // p8 is the ninth row, the PARAM_GUI_VCOLOR one. Inserting a row above it shifts the number and
  // makes this check read another port.
  EXPECT_EQ(Named("p8", "com.quandrel.ostrel.ui.vcolor.linear"), "true");
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_DATA, "p0", dk::CONSTANTPARAMETER), "true") << "not linkable: constant";
}

TEST_F(ParameterDescriptions, IntegerAndFloatLimits) {
  // limit, minValue and maxValue are expected in the data section, where the hard range goes.
  // slider and softLimit are expected in the GUI section, where the soft range goes.
  struct IntCase {
    const char* name;
    Int32 min, max, softMin, softMax;
    const char* limit;
    const char* minValue;
    const char* maxValue;
    const char* slider;
    const char* softLimit;
  };
  // The full Int32 range counts as open and leaves no minimum or maximum. One closed side is
  // enough for "both": from_zero keeps 0 and writes its open side out as 2147483647, yet it gets
  // no slider. bounded has a hard range of 0 to 10 and a narrower soft range of 2 to 8, so it gets
  // a slider and a soft limit.
  const IntCase ints[] = {
      {"open", INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, "id none", "none", "none", "false", "none"},
      {"from_zero", 0, INT32_MAX, 0, INT32_MAX, "id both", "i32 0", "i32 2147483647", "false", "none"},
      {"bounded", 0, 10, 2, 8, "id both", "i32 0", "i32 10", "true", "true"},
  };
  for (const IntCase& c : ints) {
    auto param = Param("test", c.name, OX_TYPE_INT);
    param->guiProperties = IntRange(c.min, c.max, c.softMin, c.softMax);
    Describe(*param);
    EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_DATA, c.name, dk::LIMITVALUE), c.limit) << c.name;
    EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_DATA, c.name, maxon::DESCRIPTION_DATA_BASE_MINVALUE), c.minValue) << c.name;
    EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_DATA, c.name, maxon::DESCRIPTION_DATA_BASE_MAXVALUE), c.maxValue) << c.name;
    EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_GUI, c.name, dk::SLIDER), c.slider) << c.name;
    EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_GUI, c.name, dk::ADDMINMAX_LIMITVALUE), c.softLimit) << c.name;
    // The step does not depend on the limits: even the open row, without limits or slider, must
    // carry it.
    EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_GUI, c.name, maxon::DESCRIPTION_UI_BASE_ADDMINMAX_STEPVALUE), "i32 1") << c.name;
  }
  // The soft minimum 2 must arrive in the GUI section while the hard minimum 0 stays in the data
  // section; mixing up the two ranges would show here.
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_GUI, "bounded", maxon::DESCRIPTION_UI_BASE_ADDMINMAX_MINVALUE), "i32 2");

  // With an open hard range and a soft range of 0 to 5, the value itself stays unlimited, but the
  // port still gets a slider and a soft limit that ends at 5.
  auto soft = Param("test", "soft", OX_TYPE_FLOAT);
  soft->guiProperties = FloatRange(-kOpen, kOpen, 0.0, 5.0, DESC_UNIT_DEGREE);
  Describe(*soft);
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_DATA, "soft", dk::LIMITVALUE), "id none");
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_GUI, "soft", dk::SLIDER), "true");
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_GUI, "soft", dk::ADDMINMAX_LIMITVALUE), "true");
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_GUI, "soft", maxon::DESCRIPTION_UI_BASE_ADDMINMAX_MAXVALUE), "f64 5");
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_DATA, "soft", maxon::DESCRIPTION_DATA_BASE_UNIT), "id degree");
  // DESC_UNIT_FLOAT must be written as the id none. A missing unit key would dump as plain "none"
  // and fail.
  auto plain = Param("test", "plain", OX_TYPE_FLOAT);
  plain->guiProperties = FloatRange(-kOpen, kOpen, -kOpen, kOpen, DESC_UNIT_FLOAT);
  Describe(*plain);
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_DATA, "plain", maxon::DESCRIPTION_DATA_BASE_UNIT), "id none");
  // Without guiProperties the slider key is still written, as false, while the step is left out.
  auto bare = Param("test", "bare", OX_TYPE_FLOAT);
  Describe(*bare);
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_GUI, "bare", dk::SLIDER), "false");
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_GUI, "bare", maxon::DESCRIPTION_UI_BASE_ADDMINMAX_STEPVALUE),
            "none") << "no properties, no step";

  // A vector has just one scalar range, which is spread over the three components: 2.0 becomes
  // vec(2,2,2). Unlike a float, it gets no slider key at all, not even false.
  auto vector = Param("test", "scale", OX_TYPE_VECTOR);
  vector->guiProperties = FloatRange(0.0, 2.0, -kOpen, kOpen, DESC_UNIT_METER);
  Describe(*vector);
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_DATA, "scale", maxon::DESCRIPTION_DATA_BASE_MINVALUE), "vec(0,0,0)");
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_DATA, "scale", maxon::DESCRIPTION_DATA_BASE_MAXVALUE), "vec(2,2,2)");
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_GUI, "scale", maxon::DESCRIPTION_UI_BASE_ADDMINMAX_STEPVALUE), "vec(0.5,0.5,0.5)");
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_DATA, "scale", maxon::DESCRIPTION_DATA_BASE_UNIT), "id meter");
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_GUI, "scale", dk::SLIDER), "none");
}

TEST_F(ParameterDescriptions, TextOptions) {
  // The second value is the expected hide_auto. NO_OPTIONS hides both auto and raw, AUTO hides
  // only raw, and the plain kind writes neither key. The kind goes into the port name to keep the
  // three entries apart.
  const std::pair<Int32, const char*> spaces[] = {{PARAM_GUI_COLOR_SPACE_NO_OPTIONS, "true"},
                                                  {PARAM_GUI_COLOR_SPACE_AUTO, "false"},
                                                  {PARAM_GUI_COLOR_SPACE, "none"}};
  for (const auto& [kind, hideAuto] : spaces) {
    const std::string name = "space" + std::to_string(kind);
    auto param = Param("test", name.c_str(), OX_TYPE_STRING, kind);
    param->hostDataType = 130;
    Describe(*param);
    EXPECT_EQ(Named(name.c_str(), "com.quandrel.ostrel.ui.color_space.hide_auto"), hideAuto) << kind;
    EXPECT_EQ(Named(name.c_str(), "com.quandrel.ostrel.ui.color_space.hide_raw"),
              kind == PARAM_GUI_COLOR_SPACE ? "none" : "true")
        << kind;
  }
  // Without a settings container the multiline flag is still set, but no height is written.
  auto bare = Param("test", "notes", OX_TYPE_STRING, PARAM_GUI_MULTILINE);
  Describe(*bare);
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_GUI, "notes", dk::MULTILINE), "true");
  EXPECT_EQ(Named("notes", "com.quandrel.ostrel.ui.multiline.height"), "none");
  auto code = Param("test", "code", OX_TYPE_STRING, PARAM_GUI_MULTILINE);
  // Passing a container makes the layout options appear. The height of 100 is not taken from it,
  // since it holds only two bools; DESC_SCALEH comes back as the SCALEH key.
  BaseContainer settings;
  settings.SetBool(1018, true);
  settings.SetBool(DESC_SCALEH, true);
  Describe(*code, &settings);
  EXPECT_EQ(Named("code", "com.quandrel.ostrel.ui.multiline.height"), "i32 100");
  EXPECT_EQ(Named("code", "com.quandrel.ostrel.ui.multiline.monospaced"), "false");
  EXPECT_EQ(Named("code", "com.quandrel.ostrel.ui.multiline.wordwrap"), "true");
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_GUI, "code", dk::SCALEH), "true");

  auto texture = Param("test", "file", OX_TYPE_STRING, PARAM_GUI_TEXTURE);
  texture->hostDataType = DTYPE_FILENAME;
  Describe(*texture);
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_GUI, "file", dk::TEXTUREHANDLING), "true");

  // The parameter owns its extension. "on_look" given here must come back as the callback option
  // of the widget.
  auto preset = Param("test", "look", OX_TYPE_FLOAT, PARAM_GUI_PRESET);
  preset->extension = std::make_unique<C4DOxParamPresetPopupExtension>("test.look", OX_TYPE_FLOAT, nullptr, "on_look");
  Describe(*preset);
  EXPECT_EQ(Named("look", "com.quandrel.ostrel.ui.preset_popup.names"),
            "<net.maxon.parametrictype.basearray<net.maxon.datatype.string>>");
  // An array is dumped by its type alone, so its length has to be read from the stored vector. The
  // values key must exist even though the list is empty; without it Find() would give no value to
  // read.
  EXPECT_EQ(Entry(maxon::DATADESCRIPTION_CATEGORY_GUI, "look").Find(maxon::Id("com.quandrel.ostrel.ui.preset_popup.values"))->Get<std::vector<maxon::Data>>().GetValue().size(),
            0u);
  EXPECT_EQ(Named("look", "com.quandrel.ostrel.ui.preset_popup.callback"), "\"on_look\"");
}

TEST_F(ParameterDescriptions, LinksListsAndSpecialPorts) {
  auto camera = Param("test", "camera", OX_TYPE_NODE, PARAM_GUI_CAMERA_LINK);
  Describe(*camera);
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_GUI, "camera", dk::ACCEPT), "[Ocamera]");

  // A list is not described as a link, although its type is OX_TYPE_NODE: the port is an int64
  // number in a group of its own, named after the port with "_group" added. The accepted types
  // still go on the port, and the group is kept out of the port list.
  auto list = Param("test", "objects", OX_TYPE_NODE, PARAM_GUI_OBJECT_LIST);
  Describe(*list);
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_GUI, "objects", maxon::DESCRIPTION_UI_BASE_GROUPID), "id objects_group");
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_DATA, "objects", maxon::DESCRIPTION_DATA_BASE_DATATYPE), "id int64");
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_GUI, "objects", maxon::DESCRIPTION_UI_BASE_GUITYPEID), "id net.maxon.ui.number");
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_GUI, "objects", dk::ACCEPT), "[Obase]");
  EXPECT_EQ(Value(dk::STRINGS, "objects_group", dk::TRANSLATEDSTRING), "\"Nodes\"");
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_GUI, "objects_group", dk::SHOWGROUPINPORTLIST), "false");

  // The prefix becomes part of the port id. An embedded port must stay hidden although
  // portVisibleOnNewNode asks for the opposite. SHOW holds condition text, hence the quotes around
  // 'false', whereas HIDEPORTINNODEGRAPH is a real bool.
  auto embedded = Param("color_correct", "input", OX_TYPE_RGBA);
  embedded->portVisibleOnNewNode = true;
  Describe(*embedded, nullptr, "color_correct.");
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_GUI, "color_correct.input", dk::SHOW), "'false'");
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_DATA, "color_correct.input", dk::HIDEPORTINNODEGRAPH), "true");

  // linkable is set to false on purpose, so that only the exception for osl.code can give a port
  // that is not constant.
  auto osl = Param("osl", "code", OX_TYPE_STRING);
  osl->linkable = false;
  osl->linkableSet = true;
  Describe(*osl);
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_DATA, "code", dk::CONSTANTPARAMETER), "false") << "OSL code is always connectable";

  // mainPort puts an underscore in front of the port id, but the title shown to the user stays
  // "Output".
  auto output = Param("test", "output", OX_TYPE_RGB);
  output->mainPort = true;
  Describe(*output);
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_DATA, "_output", dk::ISCONVERTERPORT), "true");
  EXPECT_EQ(Value(dk::STRINGS, "_output", dk::TRANSLATEDSTRING), "\"Output\"");

  // Shows that the condition found for the entry and parameter reaches the ENABLE key. Only the
  // first 29 characters are compared, including the opening quote of the dump;
  // PortConditionsTest.cpp checks the full text.
  auto coat = Param("standard_surface", "subsurface_type", OX_TYPE_ENUM);
  Describe(*coat);
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_GUI, "subsurface_type", dk::ENABLE).substr(0, 29), "'(metalness < 1 || IsConnecte");

  // One matrix parameter becomes several ports: the matrix keeps the plain id, and its vectors add
  // a suffix such as "__matrix_v3".
  auto matrix = Param("test", "place", OX_TYPE_MATRIX);
  Describe(*matrix);
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_DATA, "place", maxon::DESCRIPTION_DATA_BASE_DATATYPE),
            "id net.maxon.parametrictype.mat<vec<3,float64>>");
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_DATA, "place__matrix_v3", maxon::DESCRIPTION_DATA_BASE_DATATYPE),
            "id net.maxon.parametrictype.vec<3,float64>");

  // Skipping a hidden parameter counts as success, since Describe() asserts a good result. The
  // count of 0 comes from the empty dictionary that Entry() returns when it finds nothing.
  auto hidden = Param("test", "hidden", OX_TYPE_FLOAT);
  hidden->visible = false;
  Describe(*hidden);
  EXPECT_EQ(Entry(maxon::DATADESCRIPTION_CATEGORY_DATA, "hidden").GetCount(), 0) << "a parameter that is not exported is not described";
}

}  // namespace

}  // namespace parameter_descriptions_test
