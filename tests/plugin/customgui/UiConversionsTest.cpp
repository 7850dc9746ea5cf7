// The node editor's UI conversions after the plug-in and its module started: found by their
// GUI ids, they add a classic parameter for a port with the settings its GUI reads, record
// the port for the host and convert its value both ways.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "c4d.h"
#include "maxon/uiconversions.h"
#include "plugin/datatypes/OstrelVColorData.h"
#include "plugin/customgui/conversion/OstrelCustomGuiConversion.h"
#include "plugin/util/ids/PluginIds.h"
#include "support/StartedPluginFixture.h"

namespace ui_conversions_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// Key the conversions read the port's own identifier from. The record's path is the parent path
// plus this id, and a UI description without it makes CreateC4DDescription fail.
const maxon::Id kIdentifier("net.maxon.description.base.identifier");
const maxon::Id kDefault("net.maxon.description.data.base.defaultvalue");

// Holds what one conversion call reads and writes: the description it adds to, the context it
// records in and the parent path. GoogleTest makes a new object for each test, so this state
// carries over only between Build calls inside one test. A test that needs a parameter on its own
// clears the description first.
class UiConversionsTest : public StartedPluginTest {
protected:
  void TearDown() override {
    // The built parameters hold values of the plug-in's data types: they go while it runs.
    description.Clear();
    StartedPluginTest::TearDown();
  }
  // Makes a new conversion object for a GUI id. A failed lookup is recorded with EXPECT and
  // answered with null, because ASSERT cannot be used in a function that returns a value. A caller
  // that must stop there checks the pointer itself.
  static std::unique_ptr<maxon::UiConversionInterface> Conversion(const char* uiId) {
    maxon::Result<std::unique_ptr<maxon::UiConversionInterface>> made = maxon::UiConversions::Create(maxon::Id(uiId));
    EXPECT_TRUE(made) << uiId;
    return made ? std::move(made).GetValue() : nullptr;
  }
  // Passing null leaves the identifier out, which is how the recording test provokes the failing
  // call.
  static maxon::DataDictionary Ui(const char* identifier = "port") {
    maxon::DataDictionary ui;
    if (identifier) ui.Set(kIdentifier, maxon::Data(maxon::Id(identifier)));
    return ui;
  }
  // Builds the port's parameter under main id 5000 and answers its settings (null when none).
  const BaseContainer* Build(const char* uiId, const maxon::DataType& type, const maxon::DataDictionary& data,
                             const maxon::DataDictionary& ui, maxon::Result<void>* result = nullptr) {
    std::unique_ptr<maxon::UiConversionInterface> conversion = Conversion(uiId);
    if (!conversion) return nullptr;
    // DescID(100) is the group handed in by the caller, used when the UI description names no
    // group the context knows. The null argument stands where a settings callback could go; tests
    // of the callback call the conversion directly.
    const maxon::Result<void> done = conversion->CreateC4DDescription(
        type, description, data, ui, DescID(5000), DescID(100), nullptr, context, parentPath);
    // A caller that passes a result judges the outcome itself, so an expected failure does not
    // fail the test here.
    if (result) *result = done;
    else EXPECT_TRUE(done) << uiId;
    // The walk overwrites lastId and lastGroup for each parameter, so they end on the last one in
    // the description. Tests that compare them keep a single parameter at a time, either by
    // clearing first or by building under the same id again.
    void* browse = description.BrowseInit();
    const BaseContainer* settings = nullptr;
    DescID id, group;
    while (description.GetNext(browse, &settings, id, group)) lastId = id, lastGroup = group;
    description.BrowseFree(browse);
    // The count decides, not lastId, because lastId keeps its value from an earlier Build when
    // this one added nothing. The container belongs to the description, so fetch it again after
    // clearing or building.
    return description.GetCount() ? description.GetParameterI(lastId) : nullptr;
  }

  Description description;
  // Works in both directions: a test fills groups to map group ids to classic groups, and the
  // conversion fills parameters with one record for each parameter id.
  maxon::UiConversionContext context;
  std::vector<maxon::Id> parentPath{maxon::Id("node")};
  DescID lastId, lastGroup;
};

TEST_F(UiConversionsTest, TheSixConversionsAreFoundByTheirGuiIdsAndServeTheirTypes) {
  struct Row {
    const char* id;
    std::vector<maxon::DataType> types;
  };
  // Compared by position with the ids the registry returns, so the rows must stay in that order,
  // which here is alphabetical. A new conversion needs its row at the matching place. The types
  // within a row are compared in order too.
  const Row rows[] = {
      {"com.quandrel.ostrel.ui.color_space", {maxon::GetDataType<maxon::String>()}},
      {"com.quandrel.ostrel.ui.directory", {maxon::GetDataType<maxon::Url>()}},
      {"com.quandrel.ostrel.ui.multiline", {maxon::GetDataType<maxon::String>()}},
      {"com.quandrel.ostrel.ui.preset_popup",
       {maxon::GetDataType<Int64>(), maxon::GetDataType<Float64>(), maxon::GetDataType<maxon::Color>(),
        maxon::GetDataType<maxon::ColorA>(), maxon::GetDataType<Vector>()}},
      {"com.quandrel.ostrel.ui.statictext", {maxon::GetDataType<maxon::String>()}},
      {"com.quandrel.ostrel.ui.vcolor", {maxon::DataType(maxon::Id("com.quandrel.ostrel.datatype.vcolor"))}},
  };
  const std::vector<maxon::Id> ids = maxon::UiConversions::GetIds();
  // Must stop the test on a mismatch, as the loop indexes rows with the size of ids.
  ASSERT_EQ(ids.size(), std::size(rows));
  for (size_t i = 0; i < ids.size(); ++i) {
    EXPECT_EQ(ids[i], maxon::Id(rows[i].id));
    // Lives for one pass of the loop, so no conversion object is left when the module is freed
    // below.
    std::unique_ptr<maxon::UiConversionInterface> conversion = Conversion(rows[i].id);
    ASSERT_TRUE(conversion);
    std::vector<maxon::DataType> types;
    EXPECT_TRUE(conversion->QuerySupportedDataTypes(types));
    EXPECT_EQ(types, rows[i].types) << rows[i].id;
  }
  // The data types came with the module's initialisation, which the node space's follows.
  EXPECT_TRUE(maxon::FindDataType(maxon::Id("com.quandrel.ostrel.datatype.vcolor")));
  EXPECT_TRUE(maxon::FindDataType(maxon::Id("com.quandrel.ostrel.datatype.closure")));
  // The module's end takes them away.
  host_testing::FreeModuleInitializations();
  EXPECT_TRUE(maxon::UiConversions::GetIds().empty());
  // Calls Create directly, because the Conversion helper would record the expected failure as a
  // test failure.
  EXPECT_FALSE(maxon::UiConversions::Create(maxon::Id("com.quandrel.ostrel.ui.vcolor")));
  EXPECT_FALSE(maxon::FindDataType(maxon::Id("com.quandrel.ostrel.datatype.vcolor")));
  EXPECT_FALSE(maxon::FindDataType(maxon::Id("com.quandrel.ostrel.datatype.closure")));
}

// Each case sets at most one attribute and checks the entries it should change, or the fallbacks
// when it is missing or has the wrong type. The default, the sub id and the classic type are the
// same for the three string GUIs and are checked for each case.
TEST_F(UiConversionsTest, StringPortsGetTheirGuiAndSettingsFromTheUiDescription) {
  const maxon::DataType string = maxon::GetDataType<maxon::String>();
  struct Case {
    const char* id;
    const char* attribute;  // set on the UI description, or null
    maxon::Data value;
    Int32 gui;
    // Only the entries listed are checked; a case says nothing about the others.
    std::vector<std::pair<Int32, Int32>> expected;  // entry -> Int32 (Bools as 0/1)
  };
  // The multiline height shows the type rule: Int32 300 arrives as 300, while the Float64 2.5 is
  // not converted and leaves the fallback 100. Static text takes its width from the multiline key,
  // giving 240; the same number under a statictext key is not read and the width stays 100. The
  // attribute keys must match letter by letter, including "hightlightline".
  const Case cases[] = {
      {"com.quandrel.ostrel.ui.color_space", "com.quandrel.ostrel.ui.color_space.hide_raw", maxon::Data(true), 1038998,
       {{2000, 0}, {2002, 1}, {2003, 0}, {2005, 0}}},
      {"com.quandrel.ostrel.ui.multiline", nullptr, maxon::Data(), 1050985,
       {{1011, 100}, {1012, 0}, {1013, 0}, {1014, 0}, {1015, 0}, {1016, 0}, {1017, 0}, {1018, 0}}},
      {"com.quandrel.ostrel.ui.multiline", "com.quandrel.ostrel.ui.multiline.height", maxon::Data(Int32(300)), 1050985,
       {{1011, 300}}},
      {"com.quandrel.ostrel.ui.multiline", "com.quandrel.ostrel.ui.multiline.height", maxon::Data(2.5), 1050985,
       {{1011, 100}}},
      {"com.quandrel.ostrel.ui.multiline", "com.quandrel.ostrel.ui.multiline.hightlightline", maxon::Data(true), 1050985,
       {{1012, 1}}},
      {"com.quandrel.ostrel.ui.statictext", "com.quandrel.ostrel.ui.multiline.width", maxon::Data(Int32(240)), 1056455,
       {{1021, 240}}},
      {"com.quandrel.ostrel.ui.statictext", "com.quandrel.ostrel.ui.statictext.width", maxon::Data(Int32(240)), 1056455,
       {{1021, 100}}},
  };
  for (const Case& c : cases) {
    // Without this the parameter of the previous case would still be there, and its settings could
    // answer for the current one.
    description.Clear();
    maxon::DataDictionary ui = Ui();
    if (c.attribute) ui.Set(maxon::Id(c.attribute), c.value);
    const BaseContainer* settings = Build(c.id, string, maxon::DataDictionary(), ui);
    ASSERT_TRUE(settings) << c.id;
    EXPECT_EQ(settings->GetInt32(DESC_CUSTOMGUI), c.gui) << c.id;
    EXPECT_EQ(settings->GetData(DESC_DEFAULT).GetType(), DA_STRING) << c.id;
    EXPECT_TRUE(settings->GetString(DESC_DEFAULT).IsEmpty()) << c.id;
    // The fallback -1 separates a missing entry from a stored 0, which many of the cases expect.
    for (const auto& [entry, value] : c.expected)
      EXPECT_EQ(settings->GetInt32(entry, -1), value) << c.id << " " << (c.attribute ? c.attribute : "") << " " << entry;
    // Looks for the entry itself, since reading it as a number could not tell an absent entry from
    // a stored false.
    EXPECT_EQ(settings->GetDataPointer(2004), nullptr) << c.id;  // "linear sRGB" stays offered
    // The parameter id has two levels: the main id passed in, then sub id 1, which carries the
    // classic type and creator 0. Code that looks a parameter up by id has to build the same two
    // levels.
    ASSERT_EQ(lastId.GetDepth(), 2);
    EXPECT_EQ(lastId[0].id, 5000);
    EXPECT_EQ(lastId[1].id, 1);
    EXPECT_EQ(lastId[1].dtype, DA_STRING);
    EXPECT_EQ(lastId[1].creator, 0);
  }
  // A default text is the classic default; values convert both ways, other values are refused.
  description.Clear();
  maxon::DataDictionary data;
  data.Set(kDefault, maxon::Data(maxon::String("ACES")));
  const BaseContainer* settings = Build("com.quandrel.ostrel.ui.color_space", string, data, Ui());
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->GetString(DESC_DEFAULT), String("ACES"));
  std::unique_ptr<maxon::UiConversionInterface> multiline = Conversion("com.quandrel.ostrel.ui.multiline");
  // Starts with a known text, so the check after the refused call shows that the output was left
  // as it was.
  GeData classic(String("kept"));
  // A Url wraps text as well, but only a String value is accepted for this port.
  EXPECT_FALSE(multiline->ConvertToC4D(classic, string, maxon::Data(maxon::Url(maxon::String("/tmp/x")))));
  EXPECT_EQ(classic.GetString(), String("kept"));
  // The type passed is Int64, yet the result is a String: this conversion goes by the classic
  // value and not by the type argument. The preset popup does the opposite.
  const maxon::Result<maxon::Data> back = multiline->ConvertToCore(maxon::GetDataType<Int64>(), GeData(String("line")));
  ASSERT_TRUE(back);
  EXPECT_EQ(back.GetValue(), maxon::Data(maxon::String("line")));
}

TEST_F(UiConversionsTest, DirectoryAndVectorColourPortsConvertTheirValues) {
  // Directory: a Url default becomes the Filename default; nothing else is written.
  maxon::DataDictionary data;
  data.Set(kDefault, maxon::Data(maxon::Url(maxon::String("/tmp/textures"))));
  const BaseContainer* settings = Build("com.quandrel.ostrel.ui.directory", maxon::GetDataType<maxon::Url>(), data, Ui());
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->GetFilename(DESC_DEFAULT).GetString(), String("/tmp/textures"));
  EXPECT_EQ(settings->GetInt32(DESC_CUSTOMGUI), 1059186);
  // Goes through the whole container, so any additional entry the conversion started to write
  // would be reported by its id.
  for (Int32 i = 0; i < settings->GetCount(); ++i)
    EXPECT_TRUE(settings->GetIndexId(i) == DESC_DEFAULT || settings->GetIndexId(i) == DESC_CUSTOMGUI)
        << settings->GetIndexId(i);
  EXPECT_EQ(lastId[1].dtype, DA_FILENAME);
  std::unique_ptr<maxon::UiConversionInterface> directory = Conversion("com.quandrel.ostrel.ui.directory");
  // An empty data type is enough here, as the Filename value alone leads to a Url.
  const maxon::Result<maxon::Data> url = directory->ConvertToCore(maxon::DataType(), GeData(Filename(String("/tmp/out"))));
  ASSERT_TRUE(url);
  EXPECT_EQ(url.GetValue(), maxon::Data(maxon::Url(maxon::String("/tmp/out"))));

  // Vector colour: without a default a black colour; linear shown when asked.
  description.Clear();
  const maxon::DataType vcolor = GetVColorDataType().GetValue();
  maxon::DataDictionary ui = Ui();
  ui.Set(maxon::Id("com.quandrel.ostrel.ui.vcolor.linear"), maxon::Data(true));
  settings = Build("com.quandrel.ostrel.ui.vcolor", vcolor, maxon::DataDictionary(), ui);
  ASSERT_TRUE(settings);
  // Answers null when the default is not of this custom type, hence the check before its fields
  // are read.
  const auto* value = settings->GetData(DESC_DEFAULT).GetCustomDataType<OstrelVColorData>(kVertexColorDataTypeId);
  ASSERT_NE(value, nullptr);
  // The default is mode 1 with a black colour, so a port without a default still gets a complete
  // value.
  EXPECT_EQ(value->mode, 1);
  EXPECT_EQ(value->color, Vector());
  EXPECT_EQ(settings->GetInt32(DESC_CUSTOMGUI), 1035786);
  EXPECT_TRUE(settings->GetBool(2000));
  EXPECT_EQ(lastId[1].dtype, kVertexColorDataTypeId);

  std::unique_ptr<maxon::UiConversionInterface> conversion = Conversion("com.quandrel.ostrel.ui.vcolor");
  maxon::Data node;
  // Mode 2 differs from the default mode 1, so a round trip that dropped the mode and kept only
  // the colour would fail the comparison below.
  ASSERT_TRUE(SetVColorData(node, Vector(0.1, 0.2, 0.3), 2));
  GeData classic;
  ASSERT_TRUE(conversion->ConvertToC4D(classic, vcolor, node));
  const maxon::Result<maxon::Data> back = conversion->ConvertToCore(vcolor, classic);
  ASSERT_TRUE(back);
  EXPECT_EQ(back.GetValue(), node);
  // A classic value of another type is refused, not read as a vector colour.
  EXPECT_FALSE(conversion->ConvertToCore(vcolor, GeData(Vector(1, 2, 3))));
  EXPECT_FALSE(conversion->ConvertToC4D(classic, vcolor, maxon::Data(2.5)));
}

// Builds the same port several times with small changes and looks at what the context holds
// afterwards: the group chosen, the path recorded and the number of records.
TEST_F(UiConversionsTest, PortsAreRecordedInTheirGroupUnderTheirPath) {
  const maxon::DataType string = maxon::GetDataType<maxon::String>();
  const char* const id = "com.quandrel.ostrel.ui.multiline";
  // Makes "advanced" a known group, so the port has to land in 700 and not in the 100 that Build
  // passes.
  context.groups[maxon::Id("advanced")] = DescID(700);
  maxon::DataDictionary ui = Ui("text");
  ui.Set(maxon::Id("net.maxon.description.ui.base.groupid"), maxon::Data(maxon::Id("advanced")));
  ui.Set(maxon::Id("net.maxon.description.ui.base.guitypeid"), maxon::Data(maxon::Id(id)));
  maxon::DataDictionary data;
  data.Set(maxon::Id("net.maxon.description.data.base.datatype"), maxon::Data(maxon::Id("net.maxon.datatype.string")));
  ASSERT_TRUE(Build(id, string, data, ui));
  EXPECT_EQ(lastGroup, DescID(700));
  ASSERT_EQ(context.parameters.size(), 1u);
  const maxon::UiConversionPortRecord& record = context.parameters.begin()->second;
  EXPECT_EQ(context.parameters.begin()->first, lastId);
  // The port's own identifier is appended to the parent path: {"node"} plus "text" gives {"node",
  // "text"}.
  EXPECT_EQ(record.path, (std::vector<maxon::Id>{maxon::Id("node"), maxon::Id("text")}));
  EXPECT_EQ(record.guiType, maxon::Id(id));
  EXPECT_EQ(record.dataType, maxon::Id("net.maxon.datatype.string"));
  EXPECT_TRUE(record.reserved.IsEmpty());
  EXPECT_EQ(record.uiDescription, ui);

  // Built again as a variadic port of an unknown group: one record, the parent's path.
  ui.Set(maxon::Id("net.maxon.description.ui.base.groupid"), maxon::Data(maxon::Id("unknown")));
  // The variadic flag is set on the UI description, next to the group id, although its key belongs
  // to the data names.
  ui.Set(maxon::Id("net.maxon.description.data.base.isvariadic"), maxon::Data(true));
  ASSERT_TRUE(Build(id, string, data, ui));
  EXPECT_EQ(lastGroup, DescID(100));
  // The second build uses the same parameter id, so it takes the place of the first in the
  // description and in the context's map, and both counts stay at 1.
  EXPECT_EQ(description.GetCount(), 1);
  ASSERT_EQ(context.parameters.size(), 1u);
  // For a variadic port the identifier is not appended, so the path stays {"node"}.
  EXPECT_EQ(context.parameters.begin()->second.path, parentPath);

  // Without an identifier the parameter is added, unrecorded, and the call fails.
  context.parameters.clear();
  maxon::Result<void> result;
  EXPECT_TRUE(Build(id, string, data, Ui(nullptr), &result));
  EXPECT_FALSE(result);
  EXPECT_TRUE(context.parameters.empty());

  // A failing settings callback adds nothing.
  description.Clear();
  // Used directly from here on, as Build has no way to pass a settings callback.
  std::unique_ptr<maxon::UiConversionInterface> conversion = Conversion(id);
  const maxon::Result<void> refused = conversion->CreateC4DDescription(
      string, description, data, Ui(), DescID(5000), DescID(100),
      [](BaseContainer&) -> maxon::Result<void> { return maxon::Error(maxon::String("refused")); }, context, parentPath);
  EXPECT_FALSE(refused);
  EXPECT_EQ(description.GetCount(), 0);
  // The callback sees the settings before the conversion writes its own.
  ASSERT_TRUE(conversion->CreateC4DDescription(
      string, description, data, Ui(), DescID(5000), DescID(100),
      [](BaseContainer& settings) -> maxon::Result<void> {
        // Entry 1011 is one the conversion writes itself, so the 5 must end up as its fallback
        // 100. The name is not written by the conversion and has to survive. Swapping the order of
        // callback and conversion would break the first check.
        settings.SetInt32(1011, 5);
        settings.SetString(DESC_NAME, String("Text"));
        return maxon::OK;
      },
      context, parentPath));
  // The id is spelled out because lastId is set only by Build, which did not make this parameter.
  const BaseContainer* settings = description.GetParameterI(DescID(DescLevel(5000), DescLevel(1, DA_STRING, 0)));
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->GetString(DESC_NAME), String("Text"));
  EXPECT_EQ(settings->GetInt32(1011), 100);
}

// Goes through the port types of the preset popup in turn. Numbers get bounds and a step, Float64
// also a unit, colours and vectors neither bounds nor unit checks but a Vector default. The lists
// of names and values are then tested on a Float64 port.
TEST_F(UiConversionsTest, PresetPopupPortsCarryBoundsUnitsAndPresets) {
  const char* const id = "com.quandrel.ostrel.ui.preset_popup";
  const Int32 int32Min = std::numeric_limits<Int32>::min(), int32Max = std::numeric_limits<Int32>::max();

  // A Float64 port without attributes; units by id.
  const BaseContainer* settings = Build(id, maxon::GetDataType<Float64>(), maxon::DataDictionary(), Ui());
  ASSERT_TRUE(settings);
  // Entry 900001 tells the GUI which classic type it edits, as the same popup serves several.
  EXPECT_EQ(settings->GetInt32(900001), DA_REAL);
  EXPECT_EQ(settings->GetInt32(DESC_CUSTOMGUI), 1063953);
  EXPECT_EQ(lastId[1].dtype, DA_REAL);
  const std::pair<Int32, Float> floatBounds[] = {{5, -1e18}, {6, 1e18}, {27, -1e18}, {28, 1e18}, {9, 0.01}};
  for (const auto& [entry, value] : floatBounds) EXPECT_EQ(settings->GetFloat(entry), value) << entry;
  EXPECT_EQ(settings->GetInt32(DESC_UNIT), 0x66726561);
  // "kelvin" is not a unit the conversion knows, so it gets the same code as a port without any
  // unit. The description is not cleared in this loop: each build has the same id and replaces the
  // settings.
  for (const auto& [unit, code] : std::vector<std::pair<const char*, Int32>>{
           {"degree", 0x66646772}, {"percent", 0x66706374}, {"meter", 0x666D6574}, {"kelvin", 0x66726561}}) {
    maxon::DataDictionary data;
    data.Set(maxon::Id("net.maxon.description.data.base.unit"), maxon::Data(maxon::Id(unit)));
    settings = Build(id, maxon::GetDataType<Float64>(), data, Ui());
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->GetInt32(DESC_UNIT), code) << unit;
  }

  // An Int64 port: Int32 fallbacks, bounds beyond Int32 clamped, a bound of another type 0,
  // its own default read.
  description.Clear();
  settings = Build(id, maxon::GetDataType<Int64>(), maxon::DataDictionary(), Ui());
  ASSERT_TRUE(settings);
  const std::pair<Int32, Int32> intBounds[] = {{5, int32Min}, {6, int32Max}, {27, int32Min}, {28, int32Max}, {9, 1}};
  for (const auto& [entry, value] : intBounds) EXPECT_EQ(settings->GetInt32(entry), value) << entry;
  // Units belong to Float64 ports; for an Int64 port the entry is missing altogether, not set to a
  // neutral code.
  EXPECT_EQ(settings->GetDataPointer(DESC_UNIT), nullptr);
  EXPECT_EQ(settings->GetInt32(900001), DA_LONG);
  maxon::DataDictionary data;
  // Both bounds are chosen so that clamping and cutting off the high bits differ. Cut to 32 bits,
  // -5000000000 would become -705032704 and 4294967296 would become 0; clamped they become the
  // lowest and highest Int32.
  data.Set(maxon::Id("net.maxon.description.data.base.minvalue"), maxon::Data(Int64(-5000000000LL)));
  data.Set(maxon::Id("net.maxon.description.data.base.maxvalue"), maxon::Data(Int64(4294967296LL)));
  data.Set(kDefault, maxon::Data(Int64(7)));
  maxon::DataDictionary ui = Ui();
  // A Float64 step on an Int64 port has the wrong type. Entry 9 then becomes 0, not the fallback 1
  // that a port without a step gets.
  ui.Set(maxon::Id("net.maxon.description.ui.base.addminmax.stepvalue"), maxon::Data(2.0));
  settings = Build(id, maxon::GetDataType<Int64>(), data, ui);
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->GetInt32(5), int32Min);
  EXPECT_EQ(settings->GetInt32(6), int32Max);
  EXPECT_EQ(settings->GetInt32(9), 0);
  EXPECT_EQ(settings->GetInt32(DESC_DEFAULT), 7);

  // Colours and vectors: classic type, GUI and default.
  struct ColourCase {
    maxon::DataType type;
    Int32 classicType;
    Int32 gui;
  };
  // Both colour types share the classic colour type and its own GUI, while a plain Vector keeps
  // the popup GUI that the numbers use.
  for (const ColourCase& c : {ColourCase{maxon::GetDataType<maxon::ColorA>(), DTYPE_COLOR, 1064120},
                              ColourCase{maxon::GetDataType<maxon::Color>(), DTYPE_COLOR, 1064120},
                              ColourCase{maxon::GetDataType<Vector>(), DA_VECTOR, 1063953}}) {
    settings = Build(id, c.type, maxon::DataDictionary(), Ui());
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->GetInt32(900001), c.classicType);
    EXPECT_EQ(settings->GetInt32(DESC_CUSTOMGUI), c.gui);
    // The default is a three-part Vector even for ColorA, so the classic side has no place for
    // alpha.
    EXPECT_EQ(settings->GetData(DESC_DEFAULT).GetType(), DA_VECTOR);
    EXPECT_EQ(settings->GetVector(DESC_DEFAULT), Vector());
    EXPECT_EQ(settings->GetDataPointer(5), nullptr);
  }

  // Names and values are read apart: three names, two values.
  ui = Ui();
  ui.Set(maxon::Id("com.quandrel.ostrel.ui.preset_popup.names"),
         maxon::Data(std::vector<maxon::String>{maxon::String("half"), maxon::String("double"), maxon::String("x")}));
  ui.Set(maxon::Id("com.quandrel.ostrel.ui.preset_popup.values"),
         maxon::Data(std::vector<maxon::Data>{maxon::Data(0.5), maxon::Data(2.0)}));
  ui.Set(maxon::Id("com.quandrel.ostrel.ui.preset_popup.callback"), maxon::Data(maxon::String("scale")));
  settings = Build(id, maxon::GetDataType<Float64>(), maxon::DataDictionary(), ui);
  ASSERT_TRUE(settings);
  // Both lists are stored as sub-containers whose entries count up from 100, so the third name is
  // at 102. A name and its value belong together by having the same entry id.
  const BaseContainer names = settings->GetContainer(1022), values = settings->GetContainer(1023);
  EXPECT_EQ(names.GetString(100), String("half"));
  EXPECT_EQ(names.GetString(102), String("x"));
  EXPECT_EQ(values.GetData(100).GetType(), DA_REAL);
  EXPECT_EQ(values.GetFloat(100), 0.5);
  EXPECT_EQ(values.GetFloat(101), 2.0);
  // The third name has no value, and none is made up to fill the gap.
  EXPECT_EQ(values.GetDataPointer(102), nullptr);
  EXPECT_EQ(settings->GetString(1024), String("scale"));

  // Ports of other types get nothing, and that is no failure.
  description.Clear();
  // Starts from the cleared description, so null from Build means that no parameter was added. The
  // result is passed to check the success separately.
  for (const maxon::DataType& other : {maxon::GetDataType<bool>(), maxon::GetDataType<maxon::String>()}) {
    maxon::Result<void> result;
    EXPECT_EQ(Build(id, other, maxon::DataDictionary(), Ui(), &result), nullptr);
    EXPECT_TRUE(result);
  }
}

TEST_F(UiConversionsTest, APresetPopupPortConvertsBothWays) {
  std::unique_ptr<maxon::UiConversionInterface> conversion = Conversion("com.quandrel.ostrel.ui.preset_popup");
  ASSERT_TRUE(conversion);
  // One round trip: node is converted to classic, and that classic value to back. The two node
  // values differ where the classic type cannot hold everything.
  struct Case {
    maxon::DataType type;
    maxon::Data node;
    GeData classic;
    maxon::Data back;
  };
  // Two rows lose something. Int64 4294967296 is clamped to 2147483647 and comes back as that.
  // ColorA with alpha 0.5 becomes a Vector of its three colour parts and comes back with alpha
  // 1.0.
  const Case cases[] = {
      {maxon::GetDataType<Int64>(), maxon::Data(Int64(42)), GeData(Int32(42)), maxon::Data(Int64(42))},
      {maxon::GetDataType<Int64>(), maxon::Data(Int64(4294967296LL)), GeData(std::numeric_limits<Int32>::max()),
       maxon::Data(Int64(std::numeric_limits<Int32>::max()))},
      {maxon::GetDataType<Float64>(), maxon::Data(0.25), GeData(0.25), maxon::Data(0.25)},
      {maxon::GetDataType<maxon::Color>(), maxon::Data(maxon::Color{0.1, 0.2, 0.3}), GeData(Vector(0.1, 0.2, 0.3)),
       maxon::Data(maxon::Color{0.1, 0.2, 0.3})},
      {maxon::GetDataType<maxon::ColorA>(), maxon::Data(maxon::ColorA{0.1, 0.2, 0.3, 0.5}),
       GeData(Vector(0.1, 0.2, 0.3)), maxon::Data(maxon::ColorA{0.1, 0.2, 0.3, 1.0})},
      {maxon::GetDataType<Vector>(), maxon::Data(Vector(1, 2, 3)), GeData(Vector(1, 2, 3)), maxon::Data(Vector(1, 2, 3))},
  };
  for (const Case& c : cases) {
    GeData classic;
    ASSERT_TRUE(conversion->ConvertToC4D(classic, c.type, c.node)) << c.type.GetId().GetCString();
    EXPECT_EQ(classic, c.classic) << c.type.GetId().GetCString();
    // Takes the value converted just above, not the one from the table, so the two directions are
    // tested as a chain.
    const maxon::Result<maxon::Data> back = conversion->ConvertToCore(c.type, classic);
    ASSERT_TRUE(back);
    EXPECT_EQ(back.GetValue(), c.back) << c.type.GetId().GetCString();
  }
  // The named type decides: a value of another type is refused and leaves the classic value.
  GeData classic(Int32(9));
  // The value is an Int64 while the port is named as Float64, and a number is not converted
  // between the two.
  EXPECT_FALSE(conversion->ConvertToC4D(classic, maxon::GetDataType<Float64>(), maxon::Data(Int64(1))));
  EXPECT_EQ(classic, GeData(Int32(9)));
  // A type the popup does not serve is no error: the call succeeds and writes nothing, so the 9
  // stays. This matches CreateC4DDescription, which skips such ports without failing.
  EXPECT_TRUE(conversion->ConvertToC4D(classic, maxon::GetDataType<bool>(), maxon::Data(true)));
  EXPECT_EQ(classic, GeData(Int32(9)));
  const maxon::Result<maxon::Data> other = conversion->ConvertToCore(maxon::GetDataType<bool>(), GeData(Int32(1)));
  ASSERT_TRUE(other);
  // In this direction an unserved type also succeeds, but a value has to be returned and it is
  // Float64 0.0, whatever the classic value was.
  EXPECT_EQ(other.GetValue(), maxon::Data(0.0));
}

}  // namespace

}  // namespace ui_conversions_test
