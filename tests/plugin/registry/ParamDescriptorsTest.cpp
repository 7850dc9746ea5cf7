// Parameter descriptors, their sets and extensions, and the component and linked-output
// helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "host_testing.h"
#include "plugin/registry/GuiProperties.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/C4DOxParam.h"
#include "plugin/registry/C4DOxParamExtensions.h"
#include "plugin/registry/C4DOxParamSet.h"
#include "plugin/registry/ParamComponents.h"
#include "plugin/util/core/RendererSession.h"

namespace param_descriptors_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// Builds a descriptor with the full name "entry.name", from which its host id is hashed, for the
// parameter set tests. The file first checks single descriptors: parsing of GUI words,
// linkability, unit conversion and cloning. Sets then index such descriptors by id and name and
// either own or borrow them, while extensions parse preset texts and report bad values on the host
// console. The last tests follow component codes from a parameter type to the port of a linked
// node, which needs a running renderer session.
std::unique_ptr<C4DOxParam> MakeParam(const char* entry, const char* name, Int32 type) {
  auto param = std::make_unique<C4DOxParam>();
  param->SetFullName(entry, name);
  param->name = OtString(name);
  param->type = type;
  return param;
}

// Reads everything on the console so far, so a test has to clear it before the step whose warnings
// it counts.
std::vector<std::string> WarningLines() {
  std::vector<std::string> warnings;
  for (const std::string& line : hosttest::ConsoleLines())
    if (line.find("WARNING") != std::string::npos) warnings.push_back(line);
  return warnings;
}

}  // namespace

TEST(ParamDescriptorTest, GuiKindAndLayoutWordsAreExactInternedWords) {
  // Matching is by exact case, so "checkBox" gives -1 while "checkbox" gives 29; unknown words
  // such as "meter" also give -1.
  const std::pair<const char*, Int32> kinds[] = {
      {"", -1},          {"filename", 0},          {"directory", 1},         {"save", 2},
      {"texture", 3},    {"shader_link", 4},       {"additional_material_link", 5},
      {"curve_editor", 8}, {"visibility", 9},      {"material_link", 11},    {"searchpath", 12},
      {"object_link", 13}, {"camera_link", 14},    {"vcolor", 15},           {"savepath", 16},
      {"color_space", 19}, {"color_space_no_options", 20}, {"filter_list", 21},
      {"material_list", 22}, {"object_list", 23},  {"camera_list", 24},      {"multiline", 25},
      {"param_name", 26}, {"color_space_auto", 27}, {"float_per_channel", 28}, {"checkbox", 29},
      {"combobox", 30},  {"visibility_sss", 31},   {"preset", 32},           {"ostrel_shader_link", 100},
      {"checkBox", -1},  {"Preset", -1},           {"meter", -1},            {"percent", -1},
  };
  for (const auto& [word, kind] : kinds) EXPECT_EQ(C4DOxParam::ParseParamGuiKind(OtString(word)), kind) << word;
  EXPECT_EQ(C4DOxParam::ParseParamGuiKind(OtString()), -1);

  // Unlike the GUI kind, an unknown or differently cased layout word falls back to 0, the standard
  // layout.
  const std::pair<const char*, Int32> layouts[] = {
      {"", 0}, {"standard", 0}, {"motion_blur", 1}, {"motion_blur_array", 2}, {"standard_with_checkbox", 3},
      {"Motion_Blur", 0}, {"other", 0},
  };
  for (const auto& [word, layout] : layouts)
    EXPECT_EQ(C4DOxParam::ParseParamLayoutKind(OtString(word)), layout) << word;
}

TEST(ParamDescriptorTest, FreshDescriptorsAndKindQueries) {
  const C4DOxParam param;
  EXPECT_EQ(param.hostId, -1);
  EXPECT_EQ(param.type, 255);
  EXPECT_EQ(param.entryType, -1);
  EXPECT_EQ(param.guiKind, -1);
  EXPECT_TRUE(param.visible && param.visibleInTag && param.exportable);
  EXPECT_FALSE(param.IsLinkable());
  EXPECT_EQ(param.extension, nullptr);
  EXPECT_EQ(param.guiProperties, nullptr);

  C4DOxParamArray colours;
  // For an array GetType() answers with the element type, whereas the type field stays at 13
  // whatever the elements are.
  EXPECT_EQ(colours.GetType(), 1);
  colours.elementType = OX_TYPE_RGB;
  EXPECT_FALSE(colours.IsColor());
  EXPECT_EQ(colours.GetType(), OX_TYPE_RGB);
  EXPECT_EQ(colours.type, 13);
  colours.SetDefaultCount(0);
  // A count of zero leaves no array at all, so the count must be checked before the values are
  // read.
  EXPECT_EQ(colours.defaultValues, nullptr);

  C4DOxParam kind;
  // Each row gives the GUI kind and the expected link, list and visibility answers; no kind here
  // belongs to more than one group.
  const std::tuple<Int32, bool, bool, bool> kindRows[] = {
      {11, true, false, false}, {13, true, false, false}, {14, true, false, false}, {22, false, true, false},
      {23, false, true, false}, {24, false, true, false}, {9, false, false, true},  {31, false, false, true},
      {4, false, false, false}, {-1, false, false, false},
  };
  for (const auto& [gui, link, list, visibility] : kindRows) {
    kind.guiKind = gui;
    EXPECT_EQ(kind.IsObjectLink(), link) << gui;
    EXPECT_EQ(kind.IsObjectList(), list) << gui;
    EXPECT_EQ(kind.IsVisibility(), visibility) << gui;
  }
}

TEST(ParamDescriptorTest, LinkableFollowsMetadataElseShaderValueTypes) {
  struct Row {
    Int32 entryType, type;
    // linkableSet records whether metadata spoke at all; only then does linkable count.
    bool linkableSet, linkable, expected;
  };
  // Without metadata a shader's float and RGB are linkable, its boolean and enum are not, and
  // nothing on a camera is. With metadata the stated value wins both ways: false blocks a shader
  // float, true opens a camera float.
  const Row rows[] = {
      {OX_NODE_SHADER, OX_TYPE_FLOAT, false, false, true},   {OX_NODE_SHADER, OX_TYPE_RGB, false, false, true},
      {OX_NODE_SHADER, OX_TYPE_BOOLEAN, false, false, false}, {OX_NODE_SHADER, OX_TYPE_ENUM, false, false, false},
      {OX_NODE_SHADER, OX_TYPE_FLOAT, true, false, false},   {OX_NODE_CAMERA, OX_TYPE_FLOAT, true, true, true},
      {OX_NODE_CAMERA, OX_TYPE_FLOAT, false, false, false},
  };
  for (const Row& row : rows) {
    C4DOxParam param;
    param.entryType = row.entryType;
    param.type = row.type;
    param.linkableSet = row.linkableSet;
    param.linkable = row.linkable;
    EXPECT_EQ(param.IsLinkable(), row.expected) << row.entryType << " " << row.type;
  }
}

TEST(ParamDescriptorTest, UnitConversionsConvertMetresAndDegreesOnly) {
  struct Row {
    Int32 guiKind;
    bool toRenderer;
    double scale;
    double in[3], out[3];
  };
  const double pi = 3.141592653589793;
  // Kind 10 is scaled and has its z negated, so (1, 2, 3) at 0.01 becomes (0.01, 0.02, -0.03).
  // Kind 18 turns degrees into radians towards the host and back towards the renderer. The other
  // kinds stay as they are, even with a scale of 100.
  const Row rows[] = {
      {10, true, 0.01, {1, 2, 3}, {0.01, 0.02, -0.03}},
      {10, false, 100, {1, 2, 3}, {100, 200, -300}},
      {18, false, 1, {180, 90, 0}, {pi, pi / 2, 0}},
      {18, true, 1, {pi, pi / 2, 0}, {180, 90, 0}},
      {17, true, 100, {1, 2, 3}, {1, 2, 3}},
      {7, false, 100, {1, 2, 3}, {1, 2, 3}},
      {-1, true, 100, {1, 2, 3}, {1, 2, 3}},
  };
  for (const Row& row : rows) {
    C4DOxParam param;
    param.guiKind = row.guiKind;
    double x = row.in[0], y = row.in[1], z = row.in[2];
    if (row.toRenderer)
      C4DOxParam::ToRendererUnits(x, y, z, param, row.scale);
    else
      C4DOxParam::ToHostUnits(x, y, z, param, row.scale);
    // The tolerance absorbs rounding from the scaling and from pi.
    EXPECT_NEAR(x, row.out[0], 1e-9) << row.guiKind;
    EXPECT_NEAR(y, row.out[1], 1e-9) << row.guiKind;
    EXPECT_NEAR(z, row.out[2], 1e-9) << row.guiKind;
    // The other direction brings the value back: a distance keeps its z through a round trip.
    if (row.scale == 0.0) continue;
    // The way back needs the reciprocal scale: 3 becomes -0.03 at 0.01, then 3 again at 100, as z
    // is negated twice.
    if (row.toRenderer)
      C4DOxParam::ToHostUnits(x, y, z, param, 1.0 / row.scale);
    else
      C4DOxParam::ToRendererUnits(x, y, z, param, 1.0 / row.scale);
    EXPECT_NEAR(x, row.in[0], 1e-9) << row.guiKind;
    EXPECT_NEAR(y, row.in[1], 1e-9) << row.guiKind;
    EXPECT_NEAR(z, row.in[2], 1e-9) << row.guiKind;
  }
}

TEST(ParamDescriptorTest, CloneCopiesOwnedPartsIndependently) {
  auto source = std::make_unique<C4DOxParamArray>();
  source->SetFullName("image", "uvcoords");
  source->guiKind = PARAM_GUI_PRESET;
  source->extension = std::make_unique<C4DOxParamPresetPopupExtension>("image.uvcoords", OX_TYPE_INT, "Low;High", "cb");
  // Built under its own type first, because maximum cannot be reached through the base pointer it
  // is moved into.
  auto range = std::make_unique<FloatGuiProperties>();
  range->maximum = 10.0;
  source->guiProperties = std::move(range);
  source->cycle.SetString(1, String("one"));
  source->SetDefaultCount(2);
  source->defaultValues[1] = GeData(Int32(7));

  const std::unique_ptr<C4DOxParam> clone = source->Clone();
  // The source is destroyed before any check, so a part shared with the clone instead of copied
  // would now be dangling.
  source.reset();

  // The cast succeeds only if Clone made an array descriptor, not just a copy of the base part.
  auto* array = dynamic_cast<C4DOxParamArray*>(clone.get());
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(array->hostId, ParamIdHash("image.uvcoords"));
  EXPECT_EQ(array->descId, DescID(DescLevel(ParamIdHash("image.uvcoords"), 0, 0)));
  EXPECT_EQ(array->cycle.GetString(1), String("one"));
  ASSERT_EQ(array->defaultCount, 2);
  EXPECT_EQ(array->defaultValues[1].GetInt32(), 7);
  auto* presets = dynamic_cast<C4DOxParamPresetPopupExtension*>(array->extension.get());
  ASSERT_NE(presets, nullptr);
  // Preset labels are numbered from 100, so "High", the second of "Low;High", is under 101.
  EXPECT_EQ(presets->labels.GetString(101), String("High"));
  EXPECT_EQ(presets->callback, "cb");
  auto* clonedRange = dynamic_cast<FloatGuiProperties*>(array->guiProperties.get());
  ASSERT_NE(clonedRange, nullptr);
  EXPECT_EQ(clonedRange->maximum, 10.0);
}

TEST(ParamSetTest, IndexOrderNamesAndOwnership) {
  // The entry lookups further down need a running session, so it spans the whole test.
  BeginRendererSession(0, false, false, nullptr);
  C4DOxParamSet set("standard_surface");
  set.AddParam(MakeParam("standard_surface", "base", OX_TYPE_FLOAT));
  auto first = MakeParam("standard_surface", "base_color", OX_TYPE_RGB);
  // The set takes ownership on AddParam, so the raw pointer has to be saved before the move.
  C4DOxParam* firstPtr = first.get();
  set.AddParam(std::move(first));
  auto second = MakeParam("standard_surface", "base_color", OX_TYPE_RGBA);
  C4DOxParam* secondPtr = second.get();
  set.AddParam(std::move(second));

  ASSERT_EQ(set.GetParams().size(), 3u);
  // Two descriptors with the same full name both stay in the list. The id lookup returns the later
  // one, while the search by name returns the earlier.
  EXPECT_EQ(set.GetParams()[1], firstPtr);
  EXPECT_EQ(set.GetParam(ParamIdHash("standard_surface.base_color")), secondPtr);
  EXPECT_EQ(set.GetParam(12345), nullptr);
  EXPECT_EQ(set.FindParamByName(OtString("base_color")), firstPtr);
  const OtNodeEntry* entry = OxNodeEntryLookUp(OtString("standard_surface"));
  EXPECT_EQ(set.GetParamByEntry(entry, OtString("base")), set.GetParams()[0]);

  // A full name longer than 127 characters is cut, and the lookup cuts the same way.
  const std::string longName(140, 'p');
  set.AddParam(MakeParam("standard_surface", longName.c_str(), OX_TYPE_FLOAT));
  // "standard_surface." takes 17 characters, so 110 of the 140 p's remain. The host id is hashed
  // from the cut name.
  EXPECT_EQ(set.GetParams().back()->fullName.size(), 127u);
  EXPECT_EQ(set.GetParams().back()->hostId, ParamIdHash(("standard_surface." + longName).substr(0, 127)));
  EXPECT_EQ(set.GetParamByEntry(entry, OtString(longName)), set.GetParams().back());

  set.SetParamName(77, "custom_a");
  set.SetParamName(77, "custom_b");
  // Setting a name again for the same id replaces it.
  EXPECT_EQ(set.GetParamName(77), "custom_b");
  EXPECT_EQ(set.GetParamName(78), "");
  EXPECT_EQ(set.FindIdByParamName("custom_b"), 77);
  // Only the whole name matches, and 0 means not found.
  EXPECT_EQ(set.FindIdByParamName("custom"), 0);

  // Appended descriptors stay the other set's; copies are the set's own.
  C4DOxParamSet combined;
  combined.SetParamName(77, "kept");
  // The combined set now holds pointers owned by the other set and may use them only while that
  // set lives. A name it already had, "kept" for 77, is not overwritten by "custom_b".
  combined.AppendFrom(set);
  EXPECT_EQ(combined.GetParams().size(), set.GetParams().size());
  EXPECT_EQ(combined.GetParamName(77), "kept");
  C4DOxParamSet copy;
  // Put in beforehand to show that CopyFrom replaces the contents instead of adding to them.
  copy.AddParam(MakeParam("other", "old", OX_TYPE_INT));
  copy.CopyFrom(set);
  EXPECT_EQ(copy.GetEntryName(), "standard_surface");
  EXPECT_EQ(copy.GetParam(ParamIdHash("other.old")), nullptr);
  EXPECT_NE(copy.GetParam(ParamIdHash("standard_surface.base")), set.GetParam(ParamIdHash("standard_surface.base")));
  // Names given through SetParamName are not taken along by CopyFrom.
  EXPECT_EQ(copy.GetParamName(77), "");
  copy.ClearParams();
  EXPECT_TRUE(copy.GetParams().empty());
  // Clearing must empty the id index as well as the list, or the lookup would return a deleted
  // descriptor.
  EXPECT_EQ(copy.GetParam(ParamIdHash("standard_surface.base")), nullptr);
  EndRendererSession();
}

TEST(ParamExtensionTest, LinkAndVisibilityIdsDependOnTheParameterNameOnly) {
  // The id is hashed from the parameter name plus "_link", without any entry name.
  EXPECT_EQ(C4DOxParamAdditionalLinkExtension("shader").linkId, ParamIdHash("shader_link"));
  const C4DOxParamVisibilityExtension visibility(OtString("visibility"));
  // The order matters: position i in this list has to match slot i of rayIds.
  const char* texts[] = {"visibility_castsShadows",    "visibility_primary",         "visibility_diffusereflect",
                         "visibility_diffusetransmit", "visibility_specularreflect", "visibility_speculartransmit",
                         "visibility_volume",          "visibility_subsurface"};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(visibility.rayIds[i], ParamIdHash(texts[i])) << texts[i];
  // An empty parameter name still yields ids, hashed from the bare suffixes.
  EXPECT_EQ(C4DOxParamVisibilityExtension(OtString()).rayIds[1], ParamIdHash("_primary"));
}

TEST(ParamExtensionTest, PresetTextsByParameterType) {
  struct Row {
    Int32 type;
    const char* text;
    std::vector<std::string> labels;  // under ids 100, 101, ...
    // These line up with labels by index, and both are looked up under 100 + index.
    std::vector<GeData> values;       // empty GeData: no value stored
    int warnings;
  };
  const GeData none;
  // Items are split at ";" and a value follows "=". An integer item without "=" takes its
  // position, counted from 1: Low is 1, High is 2. In "=5;  -3x" the first label is empty with
  // value 5, and the second keeps its spaces and gets 2. A dropped item uses up no id, so Blue
  // follows Red at 101 although Bad stood between them. A boolean preset keeps its label without a
  // value and causes no warning.
  const Row rows[] = {
      {OX_TYPE_INT, "Low;High", {"Low", "High"}, {GeData(Int32(1)), GeData(Int32(2))}, 0},
      {OX_TYPE_FLOAT, "Soft=0.2;Hard=0.8", {"Soft", "Hard"}, {GeData(0.2), GeData(0.8)}, 0},
      {OX_TYPE_RGB, "Red=1,0,0;Bad=1,0;Blue=0,0,1", {"Red", "Blue"},
       {GeData(Vector(1, 0, 0)), GeData(Vector(0, 0, 1))}, 1},
      {OX_TYPE_VECTOR, "Red=1,0,0;Blue=0,0,1;Bad=1,0", {"Red", "Blue"},
       {GeData(Vector(1, 0, 0)), GeData(Vector(0, 0, 1))}, 1},
      {OX_TYPE_BOOLEAN, "On=1", {"On"}, {none}, 0},
      {OX_TYPE_ENUM, "=5;  -3x", {"", "  -3x"}, {GeData(Int32(5)), GeData(Int32(2))}, 0},
      // Values that are no numbers are dropped with a warning, as bad vectors are.
      {OX_TYPE_INT, "A=x=1;B=2", {"B"}, {GeData(Int32(2))}, 1},
      {OX_TYPE_INT, "Huge=99999999999;Ok=-4", {"Ok"}, {GeData(Int32(-4))}, 1},
      {OX_TYPE_FLOAT, "F=abc", {}, {}, 1},
      {OX_TYPE_STRING, "", {}, {}, 0},
  };
  for (const Row& row : rows) {
    // Cleared for each row, so that the warning count belongs to that row's text alone.
    hosttest::ClearConsole();
    const C4DOxParamPresetPopupExtension presets("entry.param", row.type, row.text, nullptr);
    SCOPED_TRACE(row.text);
    EXPECT_EQ(static_cast<int>(WarningLines().size()), row.warnings);
    for (size_t i = 0; i < row.labels.size(); ++i) {
      const Int32 id = 100 + static_cast<Int32>(i);
      EXPECT_EQ(presets.labels.GetString(id), String(row.labels[i].c_str()));
      EXPECT_EQ(presets.values.GetData(id), row.values[i]);
    }
    // The id just after the last expected label must be empty, which shows that dropped items left
    // nothing behind.
    EXPECT_EQ(presets.labels.GetData(100 + static_cast<Int32>(row.labels.size())).GetType(), DA_NIL);
    // A null callback is kept as an empty string.
    EXPECT_EQ(presets.callback, "");
  }
  hosttest::ClearConsole();
  const C4DOxParamPresetPopupExtension bad("shader.tint", OX_TYPE_RGB, "Bad=1,0", "on_pick");
  // The warning names the parameter through the first constructor argument and quotes the whole
  // item, label included.
  EXPECT_EQ(WarningLines(), std::vector<std::string>{"[tamrik] WARNING | Invalid preset vector value in shader.tint: Bad=1,0"});
  EXPECT_EQ(bad.callback, "on_pick");
}

TEST(ParamComponentTest, SuffixesLabelsPortsAndTypeComponents) {
  // Code 0 is the whole output and adds no suffix; codes 1 to 4 are colour channels and 5 to 7
  // vector axes. Codes outside that range, such as 8 and -1, give empty texts and an empty port
  // id.
  const std::tuple<Int32, const char*, const char*, const char*> rows[] = {
      {0, "", "", "output"},      {1, "r", "R", "output.r"}, {4, "a", "A", "output.a"}, {5, "x", "X", "output.x"},
      {7, "z", "Z", "output.z"},  {8, "", "", ""},           {-1, "", "", ""},
  };
  for (const auto& [code, suffix, label, port] : rows) {
    EXPECT_STREQ(GetComponentSuffix(code), suffix) << code;
    EXPECT_STREQ(GetComponentLabel(code), label) << code;
    EXPECT_EQ(GetOutputPortId(code), maxon::Id(port)) << code;
  }

  // Unused slots hold -1: RGB fills three of the four, VECTOR2 two, and a float or an array none.
  const std::pair<Int32, std::array<Int32, 4>> types[] = {
      {OX_TYPE_RGB, {1, 2, 3, -1}},   {OX_TYPE_RGBA, {1, 2, 3, 4}},    {OX_TYPE_VECTOR, {5, 6, 7, -1}},
      {OX_TYPE_VECTOR2, {5, 6, -1, -1}}, {OX_TYPE_FLOAT, {-1, -1, -1, -1}}, {OX_TYPE_ARRAY, {-1, -1, -1, -1}},
  };
  for (const auto& [type, expected] : types) {
    C4DOxParam param;
    param.type = type;
    // Starts as zeros, so a -1 in the result proves that the slot was written.
    std::array<Int32, 4> slots{};
    GetParamComponents(&param, slots.data());
    EXPECT_EQ(slots, expected) << type;
  }
  std::array<Int32, 4> slots{};
  // A null parameter is accepted and marks all four slots as unused.
  GetParamComponents(nullptr, slots.data());
  EXPECT_EQ(slots, (std::array<Int32, 4>{-1, -1, -1, -1}));

  // The index counts from the type's first component, so VECTOR2 with 2 gives 5 + 2 = 7. An index
  // past the vector's three axes, a negative index or a type without components gives 0.
  EXPECT_EQ(GetLinkComponent(OX_TYPE_VECTOR2, 2), 7);
  EXPECT_EQ(GetLinkComponent(OX_TYPE_VECTOR, 3), 0);
  EXPECT_EQ(GetLinkComponent(OX_TYPE_RGBA, -1), 0);
  EXPECT_EQ(GetLinkComponent(OX_TYPE_FLOAT, 1), 0);
  // Without an output name "output" is used, and component 0 adds no suffix to either form.
  EXPECT_EQ(ComposeOutputName(nullptr, OtString(), 1), maxon::Id("output.r"));
  EXPECT_EQ(ComposeOutputName(nullptr, OtString("position"), 0), maxon::Id("position"));
  EXPECT_EQ(ComposeOutputName(nullptr, OtString("position"), 6), maxon::Id("position.y"));
}

TEST(ParamComponentTest, LinkedOutputsMapToTheHostPortIds) {
  BeginRendererSession(0, false, false, nullptr);
  OtUniverse* universe = OxUniverse();
  OtNode* surface = OxNode(universe, OtString("standard_surface"), OtString("/surface"));
  OtNode* state = OxNode(universe, OtString("shading_state"), OtString("/state"));
  OtNode* image = OxNode(universe, OtString("image"), OtString("/image"));
  ASSERT_NE(state, nullptr);

  OtNode* source = nullptr;
  OtString output("untouched");
  // Starts at a value the function would not return, so the 0 below shows that an unlinked input
  // is reported explicitly.
  Int32 component = -5;
  GetLinkedOutput(surface, OtString("base_color"), source, output, component);
  EXPECT_EQ(source, nullptr);
  EXPECT_EQ(component, 0);

  // Component z of a named vector output.
  ASSERT_TRUE(OxNodeLinkOutput(state, OtString("position.z"), surface, OtString("normal")));
  GetLinkedOutput(surface, OtString("normal"), source, output, component);
  EXPECT_EQ(source, state);
  EXPECT_EQ(output, OtString("position"));
  // The linked name "position.z" is split into the output "position" and code 7; GetOutputHostId
  // joins them again before hashing.
  EXPECT_EQ(component, 7);
  EXPECT_EQ(GetOutputHostId(source, output, component), ParamIdHash("shading_state.position.z"));

  // The whole output of an entry with an output list: its first output.
  ASSERT_TRUE(OxNodeLink(state, OtString("base_color"), surface));
  GetLinkedOutput(surface, OtString("base_color"), source, output, component);
  EXPECT_EQ(output, OtString("color"));
  EXPECT_EQ(component, 0);
  EXPECT_EQ(GetOutputHostId(source, output, component), ParamIdHash("shading_state.color"));
  // An empty output name also stands for the entry's first output, here "color", and code 2
  // appends ".g".
  EXPECT_EQ(GetOutputHostId(source, OtString(), 2), ParamIdHash("shading_state.color.g"));

  // A single unnamed RGBA output: the name stays as it was, ports are numbered by code.
  ASSERT_TRUE(OxNodeLinkOutput(image, OtString("a"), surface, OtString("specular_color")));
  // Set again because the call before wrote "color" into it, which would hide whether this call
  // leaves the name alone.
  output = OtString("untouched");
  GetLinkedOutput(surface, OtString("specular_color"), source, output, component);
  EXPECT_EQ(source, image);
  EXPECT_EQ(output, OtString("untouched"));
  EXPECT_EQ(component, 4);
  // With no named outputs to hash, the component code itself serves as the port id; a null node
  // gives 0.
  EXPECT_EQ(GetOutputHostId(source, OtString(), component), 4);
  EXPECT_EQ(GetOutputHostId(nullptr, OtString("color"), 0), 0);

  // The nodes live in this universe, so it is destroyed after the last check and before the
  // session ends.
  OxUniverseDestroy(universe);
  EndRendererSession();
}

}  // namespace param_descriptors_test
