// Classic host description parameters described as node ports, and the nodes of the host
// shaders (noise, vertex map, Substance) built from the host's descriptions of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "c4d_customdata.h"
#include "c4d_description.h"
#include "maxon/uiconversions.h"
#include "support/DescriptionDump.h"
#include "support/RegistryFixture.h"
#include "plugin/parameters/GVShaderTranslatorUtil.h"
#include "plugin/shader/node/HostShaderDescriptions.h"
#include "plugin/shader/node/NodeDescriptionKeys.h"
#include "plugin/shader/node/OstrelDescriptionDatabase.h"
#include "plugin/shader/node/OstrelNodeBuilder.h"

namespace host_shader_descriptions_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

namespace dk = DescriptionKeys;

// On the core's entries, which record the renderer names of the noise shader's parameters.
class HostShaderDescriptions : public RegistryTest {
protected:
  // The translator util is shared beyond one test, so entries left by an earlier one are cleared
  // before anything is described. The builder needs a started node before parameters can be added
  // to it.
  void SetUp() override {
    RegistryTest::SetUp();
    SharedGVShaderTranslatorUtil()->ClearEntries();
    builder.StartNode(maxon::Id("com.quandrel.ostrel.shader.c4d_test"));
  }
  void TearDown() override {
    SharedGVShaderTranslatorUtil()->ClearEntries();
    RegistryTest::TearDown();
  }

  // Describes one parameter the way the tests need it: always in group_1000, with the host type in
  // the description level. Without values there is no element to take defaults from, and customGui
  // 0 keeps the widget that belongs to the type. The default owner is the noise shader, the same
  // id that DescribeHostShaderNode gets below.
  maxon::Result<void> Describe(const char* portId, Int32 id, Int32 hostType, const BaseContainer& settings,
                               const BaseContainer* values = nullptr, Int32 owner = 1011116, Int32 customGui = 0) {
    return DescribeHostParameter(builder, owner, portId, DescID(DescLevel(id, hostType, 0)), settings, values,
                                 maxon::Id("group_1000"), maxon::Id(), customGui);
  }
  // Searches a section by identifier and gives an empty dictionary when the section or the entry
  // is missing. Every entry is expected to have an identifier, since the result of Find is
  // dereferenced.
  maxon::DataDictionary Entry(const maxon::Id& section, const char* id) {
    maxon::Result<maxon::DataDescriptionDefinition*> definition = builder.GetSectionDefinition(section);
    if (definition)
      for (maxon::Int i = 0; i < definition.GetValue()->GetEntryCount(); ++i)
        if (*definition.GetValue()->GetEntry(i).Find(maxon::DESCRIPTION_BASE_IDENTIFIER) == maxon::Data(maxon::Id(id)))
          return definition.GetValue()->GetEntry(i);
    return maxon::DataDictionary();
  }
  // Gives the dumped value, or "none" when the key or the whole entry is missing. A stored id
  // called none reads "id none" instead, so the two cases stay apart in the expectations.
  std::string Value(const maxon::Id& section, const char* id, const maxon::Id& key) {
    const maxon::Data* value = Entry(section, id).Find(key);
    return value ? DumpValue(*value) : "none";
  }
  // Gui and Data spell a key out as text, while Value takes an id such as the constants in dk.
  std::string Gui(const char* id, const char* key) { return Value(maxon::DATADESCRIPTION_CATEGORY_GUI, id, maxon::Id(key)); }
  std::string Data(const char* id, const char* key) { return Value(maxon::DATADESCRIPTION_CATEGORY_DATA, id, maxon::Id(key)); }
  // The identifiers of a section's entries in order, without the base node's include.
  std::vector<std::string> Ids(const maxon::Id& section) {
    // Keeps the order of the section, which lets the Substance test compare a whole list rather
    // than look for single names.
    std::vector<std::string> ids;
    maxon::Result<maxon::DataDescriptionDefinition*> definition = builder.GetSectionDefinition(section);
    if (definition)
      for (maxon::Int i = 0; i < definition.GetValue()->GetEntryCount(); ++i)
        ids.push_back(definition.GetValue()->GetEntry(i).Find(maxon::DESCRIPTION_BASE_IDENTIFIER)->GetTypedPtr<maxon::Id>()->ToString().GetUtf8());
    // The include is an entry of the section like the others and would otherwise show up in each
    // list.
    std::erase(ids, std::string("net.maxon.node.base"));
    return ids;
  }

  // Declared before builder, which takes its address: members are constructed in this order and
  // destroyed in reverse, so the database outlives the builder.
  OstrelDescriptionDatabase database{maxon::Id("com.quandrel.ostrel.nodes")};
  OstrelNodeBuilder builder{&database};
};

// The least a parameter has in these tests, a label; each test adds the settings it is about.
BaseContainer Named(const char* name) {
  BaseContainer settings;
  settings.SetString(DESC_NAME, String(name));
  return settings;
}

TEST_F(HostShaderDescriptions, HostTypesGiveTheirDataTypeWidgetAndLinking) {
  // One row for each host type and what its port should look like. cycle gives the parameter a
  // list of choices, mapped marks it as linkable, and constant is the expected outcome: true means
  // that nothing can be connected.
  struct Case {
    Int32 hostType;
    bool cycle, mapped;
    const char* dataType;
    const char* widget;
    bool constant;
  };
  const Case cases[] = {
      {DTYPE_COLOR, false, true, "net.maxon.parametrictype.col<3,float64>", "net.maxon.ui.color", false},
      {DTYPE_STRING, false, false, "net.maxon.datatype.string", "net.maxon.ui.string", true},
      {DTYPE_STATICTEXT, false, true, "net.maxon.datatype.string", "net.maxon.ui.string", true},  // never a port
      {DTYPE_LONG, false, true, "int64", "net.maxon.ui.number", false},
      {DTYPE_LONG, true, true, "int64", "net.maxon.ui.enum", false},
      {DTYPE_REAL, false, true, "float64", "net.maxon.ui.number", false},
      {DTYPE_TIME, false, false, "net.maxon.datatype.timevalue", "net.maxon.ui.number.timevalue", true},
      {DTYPE_VECTOR, false, true, "net.maxon.parametrictype.vec<3,float64>", "net.maxon.ui.number", false},
      {DTYPE_FILENAME, false, true, "net.maxon.datatype.url", "net.maxon.ui.url", false},
      {DTYPE_BASELISTLINK, false, false, "net.maxon.parametrictype.cowreference<net.maxon.interface.uuid>",
       "net.maxon.ui.baselink", true},
      {DTYPE_BOOL, false, true, "bool", "net.maxon.ui.bool", false},
      {400007013, false, true, "net.maxon.parametrictype.col<4,float64>", "net.maxon.ui.coloralpha", false},
      {CUSTOMDATATYPE_GRADIENT, false, false, "net.maxon.render.portbundle.gradient", "net.maxon.ui.variadicport", false},
      {CUSTOMDATATYPE_SPLINE, false, false, "net.maxon.render.portbundle.spline", "net.maxon.ui.variadicport", false},
  };
  int i = 0;
  for (const Case& c : cases) {
    // Ports are named by row, p0 upwards, and the checks after the loop rely on that: p2 is the
    // static text, p12 the gradient and p13 the spline. A row inserted above them shifts these
    // names.
    const std::string port = "p" + std::to_string(i);
    BaseContainer settings = Named("Label");
    // A single choice is enough to turn a whole number into an enum: the two DTYPE_LONG rows
    // differ in nothing else.
    if (c.cycle) {
      BaseContainer cycle;
      cycle.SetString(1, String("One"));
      settings.SetContainer(DESC_CYCLE, cycle);
    }
    // Most types become connectable through this setting. Gradient and spline are connectable
    // without it, and static text stays constant in spite of it.
    if (c.mapped) settings.SetBool(kSettingLinkable, true);
    // i advances here, after the port name was made from it, so row 0 gets port p0 and id 5000.
    const maxon::Result<void> done = Describe(port.c_str(), 5000 + i++, c.hostType, settings);
    ASSERT_TRUE(done) << port << ": " << done.GetError().GetMessage().GetUtf8();
    EXPECT_EQ(Data(port.c_str(), "net.maxon.description.data.base.datatype"), std::string("id ") + c.dataType) << port;
    EXPECT_EQ(Gui(port.c_str(), "net.maxon.description.ui.base.guitypeid"), std::string("id ") + c.widget) << port;
    EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_DATA, port.c_str(), dk::CONSTANTPARAMETER), c.constant ? "true" : "false") << port;
    EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_GUI, port.c_str(), maxon::DESCRIPTION_UI_BASE_GROUPID), "id group_1000") << port;
  }
  EXPECT_EQ(Gui("p2", "net.maxon.description.ui.net.maxon.ui.string.readonly"), "true");
  // A gradient is a bundle of two needles that offers adding one; a spline opens its group.
  EXPECT_EQ(Data("p12", "net.maxon.description.data.base.isvariadic"), "true");
  EXPECT_EQ(Data("p12", "net.maxon.description.data.base.variadiccount"), "i64 2");
  EXPECT_EQ(Data("p12", "net.maxon.description.data.base.commands"), "[addneedle]");
  EXPECT_EQ(Gui("p12", "net.maxon.description.ui.net.maxon.ui.variadicport.complexcustomui"), "i32 200001011");
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_GUI, "p13", dk::GROUPDEFAULTOPEN), "true");
}

// An item whose type the host could not resolve (a resource data type that is not registered
// reads as no type) would give a port without a data type, and the node could never be added:
// it fails its node instead, naming the parameter.
TEST_F(HostShaderDescriptions, ATypeNoPortHoldsFailsAndDescribesNothing) {
  for (const Int32 hostType : {Int32(DTYPE_NONE), Int32(DTYPE_SUBCONTAINER), Int32(1029992)}) {
    const maxon::Result<void> done = Describe("filename", 5000, hostType, Named("File"));
    ASSERT_FALSE(done) << hostType;
    // The message has to contain the port name, so that a failing node can be traced to its
    // parameter.
    EXPECT_NE(done.GetError().GetMessage().GetUtf8().find("filename"), std::string::npos) << hostType;
    // A failure must leave no half-made entry behind. All three types use the same port name, so a
    // leftover would also be found in the following rounds.
    EXPECT_EQ(Entry(maxon::DATADESCRIPTION_CATEGORY_DATA, "filename").GetCount(), 0) << hostType;
  }
}

TEST_F(HostShaderDescriptions, LimitsChoicesAndOptionsComeFromTheSettings) {
  BaseContainer count = Named("Count");
  // With both limits inside the accepted range the entry says both, and minimum, maximum and step
  // keep their integer type.
  count.SetInt32(DESC_MIN, 0), count.SetInt32(DESC_MAX, 10), count.SetInt32(DESC_STEP, 2);
  ASSERT_TRUE(Describe("count", 1, DTYPE_LONG, count));
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_DATA, "count", dk::LIMITVALUE), "id both");
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_DATA, "count", maxon::DESCRIPTION_DATA_BASE_MINVALUE), "i32 0");
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_DATA, "count", maxon::DESCRIPTION_DATA_BASE_MAXVALUE), "i32 10");
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_GUI, "count", maxon::DESCRIPTION_UI_BASE_ADDMINMAX_STEPVALUE), "i32 2");

  BaseContainer amount = Named("Amount");
  // -1e30 lies beyond 1e18 and is dropped. As no maximum is set either, the parameter ends up with
  // no limits at all.
  amount.SetFloat(DESC_MIN, -1e30), amount.SetInt32(DESC_UNIT, DESC_UNIT_PERCENT);
  ASSERT_TRUE(Describe("amount", 2, DTYPE_REAL, amount));
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_DATA, "amount", dk::LIMITVALUE), "id none") << "limits beyond 1e18 are no limits";
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_DATA, "amount", maxon::DESCRIPTION_DATA_BASE_UNIT), "id percent");

  ASSERT_TRUE(Describe("open", 3, DTYPE_VECTOR, Named("Open")));
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_DATA, "open", dk::LIMITVALUE), "id none");
  // Here "none" means that no unit is stored, whereas the "id none" one line above is a stored
  // value.
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_DATA, "open", maxon::DESCRIPTION_DATA_BASE_UNIT), "none");
  BaseContainer size = Named("Size");
  // Limits one component only: x may not go below 0, while -1e18 leaves y and z practically open.
  // This magnitude is still accepted as a limit, so the vector is stored unchanged and the entry
  // says both, although no maximum is set.
  size.SetVector(DESC_MIN, Vector(0.0, -1e18, -1e18)), size.SetInt32(DESC_UNIT, DESC_UNIT_METER);
  ASSERT_TRUE(Describe("size", 4, DTYPE_VECTOR, size));
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_DATA, "size", dk::LIMITVALUE), "id both");
  EXPECT_EQ(*Entry(maxon::DATADESCRIPTION_CATEGORY_DATA, "size").Find(maxon::DESCRIPTION_DATA_BASE_MINVALUE),
            maxon::Data(Vector(0.0, -1e18, -1e18)));
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_DATA, "size", maxon::DESCRIPTION_DATA_BASE_UNIT), "id meter");

  ASSERT_TRUE(Describe("time", 5, DTYPE_TIME, Named("Time")));
  // The settings name no unit; it follows from the time type itself.
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_DATA, "time", maxon::DESCRIPTION_DATA_BASE_UNIT), "id time");

  BaseContainer folder = Named("Folder");
  // The three file parameters differ in these flags alone. 10000 selects the directory widget and
  // 10001 by itself turns on texture handling, but together with 10002 the texture key is left
  // out.
  folder.SetBool(10000, true);
  BaseContainer texture = Named("Texture");
  texture.SetBool(10001, true);
  BaseContainer other = Named("Other");
  other.SetBool(10001, true), other.SetBool(10002, true);
  ASSERT_TRUE(Describe("folder", 6, DTYPE_FILENAME, folder));
  ASSERT_TRUE(Describe("texture", 7, DTYPE_FILENAME, texture));
  ASSERT_TRUE(Describe("other", 8, DTYPE_FILENAME, other));
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_GUI, "folder", maxon::DESCRIPTION_UI_BASE_GUITYPEID),
            "id com.quandrel.ostrel.ui.directory");
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_GUI, "texture", dk::TEXTUREHANDLING), "true");
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_GUI, "other", dk::TEXTUREHANDLING), "none");

  BaseContainer link = Named("Object");
  BaseContainer accepted;
  // The accepted types are the keys of the container, not its values. 5155 is written by its name
  // Obase, while 1032106 has no name here and stays a number.
  accepted.SetBool(5155, true), accepted.SetBool(1032106, true);
  link.SetContainer(DESC_ACCEPT, accepted);
  ASSERT_TRUE(Describe("object", 9, DTYPE_BASELISTLINK, link));
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_GUI, "object", dk::ACCEPT), "[Obase,1032106]");

  BaseContainer hidden = Named("Hidden");
  hidden.SetBool(DESC_HIDE, true), hidden.SetBool(DESC_SCALEH, true);
  ASSERT_TRUE(Describe("hidden", 10, DTYPE_BOOL, hidden));
  // Visibility is stored as the text false, hence the inner quotes, unlike the plain bool of
  // scaleh below.
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_GUI, "hidden", dk::SHOW), "'false'");
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_GUI, "hidden", dk::SCALEH), "true");

  // Defaults are the element's current values; a custom widget replaces the type's.
  BaseContainer values;
  // Stored under 11, the id passed to Describe below: the default is looked up by the parameter's
  // own id.
  values.SetString(11, String("ACEScg"));
  // The last argument replaces the string widget that a DTYPE_STRING parameter gets in the table
  // above.
  ASSERT_TRUE(Describe("space", 11, DTYPE_STRING, Named("Space"), &values, 1011116, 1038998));
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_DATA, "space", maxon::DESCRIPTION_DATA_BASE_DEFAULTVALUE), "\"ACEScg\"");
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_GUI, "space", maxon::DESCRIPTION_UI_BASE_GUITYPEID),
            "id com.quandrel.ostrel.ui.color_space");
}

TEST_F(HostShaderDescriptions, ButtonsMatricesAndTheDisplacementNode) {
  ASSERT_TRUE(Describe("press", 1, DTYPE_BUTTON, Named("Press")));
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_GUI, "press", dk::COMMANDTYPE), "id button");
  // A matrix is described from its current value, so without values the call fails. The same port
  // name is then used again with id 3, for which the container holds a matrix.
  EXPECT_FALSE(Describe("frame", 2, DTYPE_MATRIX, Named("Frame"))) << "no current value, no matrix";
  BaseContainer matrix;
  matrix.SetMatrix(3, Matrix());
  ASSERT_TRUE(Describe("frame", 3, DTYPE_MATRIX, Named("Frame"), &matrix));
  // A matrix does not end up as a single entry under its own name: further ports such as the mode
  // are named after it with a suffix.
  EXPECT_NE(Entry(maxon::DATADESCRIPTION_CATEGORY_DATA, "frame__matrix_mode").Find(maxon::DESCRIPTION_BASE_IDENTIFIER), nullptr);

  // On the displacement node exactly its six parameters are ports, the two inputs main ports.
  constexpr Int32 kDisplacement = 1227821282;
  // connectable is the opposite of a constant parameter, and main marks the ports that also appear
  // in the node graph. ns shows that the two are separate: it can be connected but is hidden in
  // the graph.
  struct Case {
    Int32 id;
    const char* port;
    bool connectable, main;
  };
  const Case cases[] = {
      {737403364, "ni", true, true},   {748850620, "ns", true, false}, {382360462, "vi", true, true},
      {529719848, "cs", false, false}, {1127687121, "mode", false, false},
  };
  for (const Case& c : cases) {
    BaseContainer mapped = Named("x");
    // Every row is marked linkable, yet cs and mode must come out constant. For this owner the
    // parameter id decides, not the setting.
    mapped.SetBool(kSettingLinkable, true);
    ASSERT_TRUE(Describe(c.port, c.id, DTYPE_REAL, mapped, nullptr, kDisplacement));
    EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_DATA, c.port, dk::CONSTANTPARAMETER), c.connectable ? "false" : "true") << c.port;
    EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_DATA, c.port, dk::ISCONVERTERPORT), c.main ? "true" : "false") << c.port;
    EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_DATA, c.port, dk::HIDEPORTINNODEGRAPH), c.main ? "false" : "true") << c.port;
  }
}

TEST_F(HostShaderDescriptions, TheNoiseNodeOffersItsNoiseTypesAndConnectsMappedParameters) {
  // The list names what to leave out; its one item has no groups in it, so nothing is excluded.
  // The next test passes 1040 in the same place.
  ASSERT_TRUE(DescribeHostShaderNode(builder, 1011116, {{0, {}}}));
  const maxon::DataDictionary noise = Entry(maxon::DATADESCRIPTION_CATEGORY_DATA, "noise");
  const maxon::Data* choices = noise.Find(dk::ENUM);
  ASSERT_NE(choices, nullptr);
  const auto* list = choices->GetTypedPtr<std::vector<std::pair<maxon::Id, maxon::Data>>>();
  // The typed pointer is null if the choices are stored as another type, and the dump then shows
  // what was found.
  ASSERT_NE(list, nullptr) << DumpValue(*choices);
  std::vector<std::string> names;
  for (const auto& [name, value] : *list) names.push_back(name.ToString().GetUtf8());
  // Indices 0 to 24 are followed by the "---" at 25 and seven more entries: 25 + 1 + 7 = 33.
  ASSERT_EQ(names.size(), 33u);
  EXPECT_EQ(names.front(), "Box");
  EXPECT_EQ(names[24], "Wavy Turbulence");
  EXPECT_EQ(names[25], "---");
  EXPECT_EQ(names.back(), "Zada");
  // The value 2018 must not be offered under any name, so the values are checked and not the
  // labels.
  for (const auto& [name, value] : *list) EXPECT_NE(value, maxon::Data(Int64(2018)));

  // Every parameter the noise translator reads is a port, named as the entry records it.
  const std::vector<std::string> ports = Ids(maxon::DATADESCRIPTION_CATEGORY_DATA);
  // Looks for each name and ignores other ports, so an additional parameter does not fail the
  // test, but a renamed or missing one does.
  for (const char* name : {"color1", "color2", "seed", "noise", "octaves", "space", "global_scale", "relative_scale",
                           "animation_speed", "loop_period", "movement", "speed", "absolute", "cycles", "low_clip",
                           "high_clip", "brightness", "contrast", "compatibility"})
    EXPECT_NE(std::find(ports.begin(), ports.end(), name), ports.end()) << name;
  // Renamed by the renderer names the entry records; in the shader's group; mapped ones link.
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_GUI, "color1", maxon::DESCRIPTION_UI_BASE_GROUPID), "id group_1000");
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_DATA, "color1", dk::CONSTANTPARAMETER), "false");
  EXPECT_EQ(*Entry(maxon::DATADESCRIPTION_CATEGORY_DATA, "color1").Find(maxon::DESCRIPTION_DATA_BASE_DEFAULTVALUE),
            maxon::Data(maxon::Color{1.0, 1.0, 1.0}));
  // Hidden but still described: compatibility is also in the list of ports above, where the
  // translator needs it.
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_GUI, "compatibility", dk::SHOW), "'false'");
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_GUI, "group_1040", dk::GROUPCOLUMNS), "i64 2");
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_GUI, "group_1000", maxon::DESCRIPTION_UI_BASE_GROUPID),
            "id <null>") << "a top-level group has no parent";
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_GUI, "group_1030", maxon::DESCRIPTION_UI_BASE_GROUPID),
            "id group_1000") << "the separator";
}

TEST_F(HostShaderDescriptions, ExcludedGroupsAndTheVertexMapFieldsAreLeftOut) {
  // Leaving out a group takes its contents along: animation_speed and loop_period, both present in
  // the full node, vanish with group_1040.
  ASSERT_TRUE(DescribeHostShaderNode(builder, 1011116, {{0, {1040}}}));
  for (const char* gone : {"group_1040", "animation_speed", "loop_period"})
    EXPECT_EQ(Entry(maxon::DATADESCRIPTION_CATEGORY_DATA, gone).Find(maxon::DESCRIPTION_BASE_IDENTIFIER), nullptr) << gone;
  // Skipping has to stop at the end of the group. If it ran on, parameters that follow, such as
  // this one, would be lost too.
  EXPECT_NE(Entry(maxon::DATADESCRIPTION_CATEGORY_DATA, "compatibility").Find(maxon::DESCRIPTION_BASE_IDENTIFIER),
            nullptr) << "after the excluded group";

  // Starts a second node on the same builder, so the ids read below are those of the vertex map
  // and not of the noise node.
  builder.StartNode(maxon::Id("com.quandrel.ostrel.shader.c4d_vertex_map"));
  ASSERT_TRUE(DescribeHostShaderNode(builder, 1011137, {}));
  const std::vector<std::string> ids = Ids(maxon::DATADESCRIPTION_CATEGORY_DATA);
  EXPECT_NE(std::find(ids.begin(), ids.end(), "object"), ids.end()) << "the map, by its entry's name";
  EXPECT_NE(std::find(ids.begin(), ids.end(), "invert"), ids.end());
  // No port may go by the bare number 1003.
  EXPECT_EQ(std::find(ids.begin(), ids.end(), "1003"), ids.end());
}

TEST_F(HostShaderDescriptions, TheSubstanceNodeHasItsFixedPorts) {
  ASSERT_TRUE(DescribeHostShaderNode(builder, 1032171, {}));
  // Compares the complete list with its order, so an added, missing or moved port fails here. The
  // group comes first, ahead of the ports in it.
  EXPECT_EQ(Ids(maxon::DATADESCRIPTION_CATEGORY_GUI),
            (std::vector<std::string>{"group_805", "asset", "channel", "available_channels", "color_space"}));
  // Only one type is accepted here, unlike the object link above, which also takes Obase.
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_GUI, "asset", dk::ACCEPT), "[1032106]");
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_GUI, "channel", maxon::DESCRIPTION_UI_BASE_GUITYPEID), "id net.maxon.ui.enum");
  // The port exists to hold data and is kept from the user in both sections: not shown in the
  // interface and marked as internal in the data.
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_GUI, "available_channels", dk::SHOW), "'false'");
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_DATA, "available_channels", dk::INTERNALHIDDEN), "true");
  // The quotes show that the default is stored as a string, not as an id.
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_DATA, "color_space", maxon::DESCRIPTION_DATA_BASE_DEFAULTVALUE), "\"auto\"");
  EXPECT_EQ(Value(maxon::DATADESCRIPTION_CATEGORY_GUI, "color_space", maxon::DESCRIPTION_UI_BASE_GUITYPEID),
            "id com.quandrel.ostrel.ui.color_space");
}

}  // namespace

}  // namespace host_shader_descriptions_test
