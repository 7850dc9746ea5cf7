// Node-graph identifiers, data types of parameter type codes, port lists and owners, group
// and reroute tests.
#include <gtest/gtest.h>

#include "NodeMaterialFixture.h"
#include "c4d_baseshader.h"
#include "c4d_gedata.h"
#include "c4d_hosttypes.h"
#include "c4d_nodedata.h"
#include "c4d_registry.h"
#include "ox/metadata.h"
#include "ox/node_entry.h"
#include "plugin/parameters/GVShaderTranslatorUtil.h"
#include "plugin/registry/C4DOxParamSet.h"
#include "plugin/registry/C4DOxShaders.h"
#include "plugin/shader/graph/NodeGraphPorts.h"
#include "plugin/shader/graph/NodeGraphTypes.h"
#include "plugin/shader/graph/NodeGraphUtils.h"
#include "plugin/shader/NodeGraphValues.h"
#include "plugin/util/core/OxValueTypes.h"
#include "plugin/util/core/RendererSession.h"
#include "plugin/util/core/ValueConversions.h"
#include "support/RegistryFixture.h"

namespace node_graph_services_test {  // this file's helpers and tests, apart from its neighbours'

using namespace node_material_test;

namespace {

// Pins down the helpers that translate between renderer parameters and the host's node graph:
// texts to port ids, type codes to data types, nodes to their ports and back, and classic shaders
// to node values. The identifier and type tests call them on plain values. The graph tests build
// nodes between Begin and Commit and query them after the commit. The host's console counts as a
// second result, so it has to be empty before a test counts the lines a failed lookup or
// conversion writes.
TEST(NodeGraphIdentifiers, NamesPortIdsAndBaseTypes) {
  // The id is made from the text between the last dot and the at-sign, "reference" in both of
  // these cases, so they give the same number.
  EXPECT_EQ(ParamIdOfPortIdText("com.x.reference@4"), 1491778796);
  EXPECT_EQ(ParamIdOfPortIdText("reference@4"), 1491778796) << "no dot: the text before the at-sign";
  EXPECT_EQ(ParamIdOfPortIdText(nullptr), 0);
  EXPECT_EQ(GroupIdForName("base"), "base_group");
  EXPECT_EQ(GroupPortId(2002, ""), "group_2002");
  // The prefix brings its own dot and is put in front unchanged; the helper adds no separator.
  EXPECT_EQ(GroupPortId(3, "color_correct."), "color_correct.group_3");
  EXPECT_EQ(HostBaseIdForType(5155), maxon::Id("Obase"));
  EXPECT_EQ(HostBaseIdForType(5707), maxon::Id("Xbase"));
  // A type without a known name falls back to its number as decimal text.
  EXPECT_EQ(HostBaseIdForType(1234), maxon::Id("1234"));
  EXPECT_TRUE(IsMatrixPort(maxon::Id("xform__matrix_v2")));
  EXPECT_FALSE(IsMatrixPort(maxon::Id()));
  MatrixPortIds ports;
  // The text is cut at "__matrix" and the sibling ids are built from what stands before it:
  // "xform__matrix_v2" gives "xform", then "xform__matrix_off" and "xform__matrix_v3". Starting
  // from one port of a matrix is therefore enough to find the others.
  ports.InitFromPortId(maxon::Id("xform__matrix_v2"));
  EXPECT_EQ(ports.id, maxon::Id("xform"));
  EXPECT_EQ(ports.offset, maxon::Id("xform__matrix_off"));
  EXPECT_EQ(ports.v3, maxon::Id("xform__matrix_v3"));
  // The same object is filled again, so the earlier "xform" must be replaced. Cutting at position
  // 0 would leave an empty id.
  ports.InitFromPortId(maxon::Id("__matrix_off"));
  EXPECT_EQ(ports.id, maxon::Id("__matrix_off")) << "a leading __matrix keeps the whole text";
  EXPECT_TRUE(StringToHostId(maxon::String()).IsEmpty());
  EXPECT_TRUE(ToHostStringFromStd("").IsNull());
  EXPECT_EQ(ToHostString(maxon::String("ä")).GetUtf8(), "ä");
  EXPECT_EQ(CStringToStdString(nullptr), "");

  C4DOxParamSet params;
  auto output = std::make_unique<C4DOxParam>();
  output->SetFullName("image", "output");
  output->name = "output";
  // Read before the move below, which leaves the pointer null.
  const Int32 outputId = output->hostId;
  params.AddParam(std::move(output));
  params.SetParamName(77, "custom");
  // The parameter named "output" becomes "_output" and drops the prefix, while the custom name
  // below keeps it. An id with no recorded name, 78, ends up as its own digits.
  EXPECT_EQ(ParamPortIdByHostId(params, outputId, "color_correct."), "_output");
  EXPECT_EQ(ParamPortIdByHostId(params, 77, "p."), "p.custom");
  EXPECT_EQ(RecordedParamPortId(params, 78, ""), "78");
  EXPECT_EQ(ParamPortId(nullptr, "x"), "");
}

TEST(NodeGraphTypes, ParameterTypeCodes) {
  struct Case {
    Int32 code;
    const char* type;
    const char* gui;
  };
  // An empty gui text means that the code has no gui id; the loop turns it into an empty
  // maxon::Id. Codes 8 and 19 share one data type, so the way back from type to code cannot be
  // unique.
  const Case cases[] = {
      {1, "int64", "net.maxon.ui.number"},
      {3, "bool", "net.maxon.ui.bool"},
      {5, "net.maxon.parametrictype.col<3,float64>", "net.maxon.ui.color"},
      {8, "net.maxon.parametrictype.col<4,float64>", ""},
      {16, "com.quandrel.ostrel.datatype.closure", "net.maxon.ui.linkedport"},
      {18, "float64", "net.maxon.ui.number"},
      {19, "net.maxon.parametrictype.col<4,float64>", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DataTypeIdForParamType(c.code), maxon::Id(c.type)) << c.code;
    EXPECT_EQ(GuiIdForParamType(c.code), c.gui[0] ? maxon::Id(c.gui) : maxon::Id()) << c.code;
  }
  // The zero of a closure is a colour with alpha 1, not an all-zero value.
  EXPECT_EQ(ZeroValueForDataType(maxon::Id("com.quandrel.ostrel.datatype.closure")), maxon::Data(maxon::ColorA{0, 0, 0, 1}));
  EXPECT_EQ(ZeroValueForDataType(maxon::Id("int64")), maxon::Data(Int64(0)));
  // An unknown id gives empty data, which callers must tell apart from a real zero.
  EXPECT_TRUE(ZeroValueForDataType(maxon::Id("other")).IsEmpty());
  EXPECT_EQ(ParamTypeForDataType(maxon::GetDataType<maxon::Url>()), 10);
  // Matrix has no code in this direction and gives 255, although DA_MATRIX maps to 14 in the table
  // below; the two functions are not mirror images.
  EXPECT_EQ(ParamTypeForDataType(maxon::GetDataType<Matrix>()), 255);
  EXPECT_EQ(*DataTypeForParamType(7), maxon::GetDataType<Vector>());

  hosttest::ClearConsole();
  EXPECT_EQ(*DataTypeForParamType(12), maxon::GetDataType<maxon::Uuid>()) << "object-link ports resolve";
  EXPECT_TRUE(hosttest::ConsoleLines().empty());
  EXPECT_FALSE(DataTypeFromId(maxon::Id("com.example.unknown")));
  ASSERT_EQ(hosttest::ConsoleLines().size(), 1u);
  // rfind with position 0 tests only how the line begins, so the host's own error text after the
  // last colon may vary.
  EXPECT_EQ(hosttest::ConsoleLines()[0].rfind("[tamrik] ERROR | Failed to get Maxon data type of id com.example.unknown: ", 0),
            0u);

  // Several host types share a code, such as DA_REAL and DA_TIME with 4, or DA_STRING and
  // DA_FILENAME with 10, so the host type cannot be recovered from it. DA_CONTAINER gets 255, as
  // the unmapped Matrix does above.
  const std::pair<Int32, Int32> classic[] = {{DA_LONG, 1}, {DA_REAL, 4}, {DA_TIME, 4}, {3, 5}, {DA_VECTOR, 7},
                                             {DA_MATRIX, 14}, {DA_STRING, 10}, {DA_FILENAME, 10}, {400006001, 3},
                                             {1038804, 16}, {DA_CONTAINER, 255}};
  for (const auto& [hostType, code] : classic) EXPECT_EQ(DescriptionTypeToOxType(hostType), code) << hostType;
}

using NodeGraphPorts = NodeMaterial;

TEST_F(NodeGraphPorts, ListsOwnersGroupsAndReroutes) {
  Begin();
  const maxon::GraphNode mix = Add("mix_rgba", "mix");
  const maxon::GraphNode reroute = Add("reroute", "reroute");
  const maxon::GraphNode group = host_testing::AddGroupNode(graph.GetRoot(), maxon::Id("group"), {}, {}).GetValue();
  const maxon::GraphNode port = PortOf(mix, "input1");
  Commit();
  EXPECT_TRUE(GetInputPortList(mix).GetValue() == port.GetParent());
  // An empty node is an error with a fixed message here, not an empty result.
  EXPECT_EQ(GetInputPortList(maxon::GraphNode()).GetError().GetMessage().GetUtf8(), kNodeWithoutNodeSystem);
  EXPECT_TRUE(GetPortOwnerNode(port).GetValue() == mix);
  EXPECT_EQ(GetPortOwnerNode(maxon::GraphNode()).GetError().GetMessage().GetUtf8(), kNodeWithoutNodeSystem);
  EXPECT_TRUE(FindPortInList(mix.GetPortList(maxon::PORT_DIR::OUTPUT), "output").GetValue().IsValid());
  // Searching an empty list fails as a result; it does not succeed with an invalid port.
  EXPECT_FALSE(FindPortInList(maxon::GraphNode(), "output"));
  EXPECT_EQ(GetGraphNodeAttribute(mix, maxon::graph_attributes::ASSET_ID, maxon::GetDataType<maxon::Id>()).GetError().IsError(),
            true) << "a value of another type";
  // An attribute that is absent is a success holding empty data, whereas one of the wrong type, as
  // above, is an error. Callers have to check both.
  EXPECT_TRUE(GetGraphNodeAttribute(mix, maxon::Id("absent")).GetValue().IsEmpty());

  EXPECT_TRUE(IsRerouteNode(reroute));
  EXPECT_FALSE(IsRerouteNode(mix));
  EXPECT_TRUE(IsRerouteNodeAtPath(reroute.GetPath(), graph));
  EXPECT_FALSE(HasChildNodes(group)) << "an empty group";
  // A second transaction adds a child to the group, and the handle obtained in the first one sees
  // it after the commit.
  Begin();
  host_testing::AddChildNode(group, maxon::Id("inner"), maxon::Id("com.quandrel.ostrel.shader.image"));
  Commit();
  EXPECT_TRUE(HasChildNodes(group));
  EXPECT_TRUE(HasChildNodesAtPath(group.GetPath(), graph));
  // The root does hold nodes here, so the answer comes from the empty path and not from a lack of
  // children.
  EXPECT_FALSE(HasChildNodesAtPath(maxon::NodePath(), graph)) << "the root is no group";
  EXPECT_FALSE(HasChildNodes(mix));
  EXPECT_TRUE(FindGraphNode(mix, graph) == mix);
  EXPECT_TRUE(FindGraphNode(mix, maxon::GraphModelRef()).IsEmpty());
  EXPECT_FALSE(FindGraphNode(maxon::GraphNode(), graph).IsValid()) << "an empty node names no node, not the root";

  // A node of one material names the node at its path in another: a copy's, or none.
  auto* copy = static_cast<BaseMaterial*>(material->GetClone(COPYFLAGS_NONE, nullptr));
  ASSERT_NE(copy, nullptr);
  // The lookup goes by path only: the clone has its own "mix" at the same path, which is a
  // different node in a different graph.
  const maxon::GraphNode copied = GetMaterialGraphNode(mix, copy);
  ASSERT_TRUE(copied.IsValid());
  EXPECT_FALSE(copied == mix);
  EXPECT_TRUE(copied.GetPath() == mix.GetPath());
  // A new material holds no node at the path of "mix", so the lookup gives an invalid node.
  EXPECT_FALSE(GetMaterialGraphNode(mix, NewMaterial("Other")).IsValid());
  EXPECT_FALSE(GetMaterialGraphNode(mix, nullptr).IsValid());
  // The clone was never inserted into the document, so the test has to free it.
  BaseMaterial::Free(copy);
}

// A node's first output is the first port of its output list, whatever order index the ports
// were given (here the second port claims the first place); without an "output" port it is
// also the node's output.
TEST_F(NodeGraphPorts, TheFirstOutputIsTheFirstPortOfTheOutputList) {
  Begin();
  const maxon::GraphNode group =
      host_testing::AddGroupNode(graph.GetRoot(), maxon::Id("group"), {}, {maxon::Id("a"), maxon::Id("b")}).GetValue();
  const maxon::GraphNode outputs = group.GetPortList(maxon::PORT_DIR::OUTPUT);
  const maxon::GraphNode a = outputs.FindChild(maxon::Id("a"), maxon::NODE_KIND::OUTPORT).GetValue();
  const maxon::GraphNode b = outputs.FindChild(maxon::Id("b"), maxon::NODE_KIND::OUTPORT).GetValue();
  ASSERT_TRUE(a.SetValue(maxon::graph_attributes::ORDER_INDEX, maxon::Data(Int64(1))));
  ASSERT_TRUE(b.SetValue(maxon::graph_attributes::ORDER_INDEX, maxon::Data(Int64(0))));
  Commit();
  EXPECT_TRUE(GetPrimaryOutputPort(group) == a);
  EXPECT_TRUE(GetNodeOutputPort(group) == a);
  // No error for an empty node this time, unlike GetInputPortList and GetPortOwnerNode: the answer
  // is an empty port.
  EXPECT_TRUE(GetPrimaryOutputPort(maxon::GraphNode()).IsEmpty());
}

// The noise's settings as the renderer plug-in folder's metadata names them, all but the speed
// (1020): its port is named by the bare id, as the node's description names it.
class HostShaderNodePorts : public NodeMaterialTest<RegistryTest> {
protected:
  static constexpr const char* kNames = "c4d_custom_param_names";
  // Takes the noise entry's current list of names, cuts one item out and loads the rest as
  // metadata. This must happen before the node space starts, because the ports are registered from
  // these names.
  void BeforeNodeSpaceStarts() override {
    OtString names;
    ASSERT_TRUE(OxMetaDataGetStr(OxNodeEntryLookUp(OtString("c4d_noise")), OtString(), OtString(kNames), &names));
    // Kept whole for TearDown, which writes it back.
    original = names.c_str();
    std::string shortened = original;
    // The trailing comma is part of the search, so the remaining list stays well formed once the
    // item is erased.
    const size_t speed = shortened.find("1020:speed,");
    ASSERT_NE(speed, std::string::npos);
    shortened.erase(speed, std::string("1020:speed,").size());
    AddMetadata(Names(shortened));
  }
  void TearDown() override {
    NodeMaterialTest<RegistryTest>::TearDown();
    // Metadata lives with the process: the entry's own names come back.
    EXPECT_TRUE(OxMetaDataLoadFile(folders.AddFile("plugins/restored.mtd", Names(original)).c_str()));
    // Both hold what was built from the shortened names; emptying them makes later tests in the
    // process build again from the restored metadata.
    C4DOxShaders::GetInstance(false)->Reset();
    SharedGVShaderTranslatorUtil()->ClearEntries();
  }
  static std::string Names(const std::string& list) { return "node c4d_noise\n" + std::string(kNames) + " STRING \"" + list + "\"\n"; }
  std::string original;
};

TEST_F(HostShaderNodePorts, HostShaderSettingsPassToTheNode) {
  BaseShader* bitmap = BaseShader::Alloc(Xbitmap);
  bitmap->GetDataInstance()->SetFilename(1000, Filename("/maps/wood.png"));
  bitmap->GetDataInstance()->SetInt32(2017, 2);
  bitmap->GetDataInstance()->SetInt32(2003, 3);
  // Three halves of a second, read back below as a time value of 1.5 from "timing_rangeto".
  bitmap->GetDataInstance()->SetTime(2007, BaseTime(3.0, 2.0));
  BaseShader* noise = BaseShader::Alloc(Xnoise);
  // Removes the settings a new noise shader may start with, so only those set here can reach the
  // node.
  noise->GetDataInstance()->FlushAll();
  noise->GetDataInstance()->SetFloat(1002, 2.5);
  noise->GetDataInstance()->SetMatrix(1003, Matrix());  // not a kind that passes
  // A shader type of the test's own, which the conversion cannot know, for the unsupported case at
  // the end.
  struct PlainShader : ShaderData {
    static NodeData* Alloc() { return NewObjClear<PlainShader>(); }
  };
  constexpr Int32 kPlainShader = 1999601;
  if (!FindPlugin(kPlainShader)) RegisterShaderPlugin(kPlainShader, String("Plain"), 0, &PlainShader::Alloc, String(), 0);
  BaseShader* other = BaseShader::Alloc(kPlainShader);
  ASSERT_NE(other, nullptr);
  noise->GetDataInstance()->SetFloat(1020, 0.5);  // no renderer name recorded: the port is the bare id
  BeginRendererSession(0, true, true, nullptr);
  Begin();
  const maxon::GraphNode image = Add("image", "image");
  const maxon::GraphNode noiseNode = Add("c4d_noise", "noise");
  // Both conversions write into the transaction opened above; their values are read after its
  // commit.
  ConvertHostShaderToNode(bitmap, image);
  ConvertHostShaderToNode(noise, noiseNode);
  Commit();
  auto value = [](const maxon::GraphNode& node, const char* name) { return GetPortValue(node, maxon::Id(name)).GetValue(); };
  EXPECT_EQ(value(image, "filename"), maxon::Data(maxon::Url(maxon::String("/maps/wood.png"))));
  EXPECT_EQ(value(image, "color_space"), maxon::Data(maxon::String("sRGB")));
  EXPECT_EQ(value(image, "timing_loops"), maxon::Data(Int32(3)));
  EXPECT_EQ(value(image, "timing_rangeto"), maxon::Data(maxon::TimeValue{1.5}));
  EndRendererSession();
  // The node's own ports take the values, so its translator reads them.
  auto portDefault = [](const maxon::GraphNode& node, const char* name) {
    return PortOf(node, name).GetValue(maxon::Id("net.maxon.description.data.base.defaultvalue")).GetValue();
  };
  EXPECT_EQ(portDefault(noiseNode, "global_scale"), maxon::Data(2.5));
  EXPECT_EQ(portDefault(noiseNode, "1020"), maxon::Data(0.5));
  EXPECT_TRUE(value(noiseNode, "relative_scale").IsEmpty()) << "a matrix does not pass";
  // Setting 1002 has landed on the "global_scale" port, so no second copy may sit under a name
  // made from its number.
  EXPECT_TRUE(value(noiseNode, "param.1002").IsEmpty());
  // The supported shaders, and even the matrix that is left out, report nothing. The single line
  // counted below therefore belongs to the unsupported shader.
  EXPECT_TRUE(hosttest::ConsoleLines().empty());
  ConvertHostShaderToNode(other, image);
  ASSERT_EQ(hosttest::ConsoleLines().size(), 1u);
  EXPECT_EQ(hosttest::ConsoleLines()[0].rfind("[tamrik] WARNING | Unsupported C4D shader type: ", 0), 0u)
      << hosttest::ConsoleLines()[0];
  // None of the three was inserted into a material or document, so the test still owns them.
  for (BaseShader* shader : {bitmap, noise, other}) BaseShader::Free(shader);
}

}  // namespace

}  // namespace node_graph_services_test
