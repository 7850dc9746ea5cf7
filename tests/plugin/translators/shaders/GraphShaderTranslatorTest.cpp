// Shader translators of node-material graph nodes: names, entry, dirty state and the graph
// exporter's writes by renderer type, GUI kind and units, links, node lists, motion-key
// arrays and the user constants written for re-import.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "c4d_basetag.h"
#include "host_testing_app.h"
#include "host_testing_nodes.h"
#include "ox_testing.h"
#include "plugin/entry/CustomGuiRegistrations.h"
#include "plugin/colour/OstrelColorManager.h"
#include "plugin/shader/OstrelGraphShaderNode.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/graph/OstrelShaderParam.h"
#include "plugin/shader/NodeGraphValues.h"
#include "plugin/shader/graph/NodeSpaceIds.h"
#include "plugin/customgui/OstrelDataTypes.h"
#include "plugin/customgui/conversion/OstrelNodeDataTypes.h"
#include "plugin/datatypes/OstrelVColorData.h"
#include "plugin/customgui/conversion/NodeSpaceDataTypes.h"
#include "plugin/translators/framework/AbstractMaterialTranslator.h"
#include "plugin/translators/shaders/GraphShaderTranslatorFactory.h"
#include "plugin/translators/shaders/OstrelLightBlockerTranslator.h"
#include "plugin/translators/shaders/ReferenceShaderTranslator.h"
#include "plugin/translators/shaders/OstrelGraphNodeExporter.h"
#include "plugin/translators/shaders/OstrelShaderTranslator.h"
#include "plugin/translators/materials/ShaderNodeParameterImport.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/translators/shaders/ValueShaderTranslator.h"
#include "plugin/translators/framework/TranslationGraph.h"
#include "plugin/util/core/ValueConversions.h"
#include "support/NodeSpaceModule.h"
#include "support/TempFolderTree.h"
#include "support/TranslatorFixture.h"

namespace graph_shader_translator_test {  // this file's helpers and tests, apart from its neighbours'

using namespace translator_fixture;
using host_testing::NodeTemplate;
using host_testing::NodeTemplatePort;
namespace attr = maxon::graph_attributes;

namespace {

// Entry table of a made-up shader in which almost every parameter stands for one branch of the
// graph exporter. The pmeta lines choose the branch where the type alone does not: units, a
// widget, the array kind, visibility or the exemption from colour conversion. The parameter
// "missing" is left without a port on purpose in the node template below, so that its report can
// be tested.
constexpr const char* kEntry = R"(
entry graph_test shader RGB
  param flag BOOL false
  param count INT 0
  param level BYTE 0
  param ucount UINT 0
  param amount FLOAT 0
  param dist FLOAT 0
  param angle FLOAT 0
  param tint RGB 0 0 0
  param raw RGB 0 0 0
  param tint4 RGBA 0 0 0 1
  param dir VECTOR 0 0 0
  param offset VECTOR 0 0 0
  param uv VECTOR2 0 0
  param label STRING ""
  param space STRING ""
  param mode INT 0
  param choice INT 0
  param xform MATRIX identity
  param target NODE
  param target_name STRING ""
  param objs ARRAY NODE
  param obj_names STRING ""
  param keys ARRAY FLOAT
  param hidden FLOAT 0
  param missing FLOAT 0
  param loose FLOAT 0
  pmeta dist units STRING meter
  pmeta angle units STRING degree
  pmeta offset units STRING meter
  pmeta raw c4d_no_color_transform BOOL true
  pmeta space c4d_widget STRING color_space_no_options
  pmeta mode c4d_widget STRING checkbox
  pmeta choice c4d_widget STRING combobox
  pmeta target_name c4d_widget STRING object_link
  pmeta objs c4d_widget STRING object_list
  pmeta obj_names c4d_widget STRING object_list
  pmeta keys c4d_array_type STRING motion_blur
  pmeta hidden c4d_visible BOOL false
)";

// The last part of the asset id is the name of the renderer entry, and the two must stay equal:
// the translator of such a node reports "graph_test" as its entry.
const maxon::Id kTestAsset("com.quandrel.ostrel.shader.graph_test");

// A port with a default value. Its data type is deduced from the argument, so callers write
// Int64(0) or Float64(0); a bare 0 would make a port of another type.
template <class T>
NodeTemplatePort Port(const char* id, const T& value) {
  return NodeTemplatePort{maxon::Id(id), maxon::GetDataType<T>(), maxon::Data(value), {}, nullptr};
}
// A port with a type but no default value, for types whose tests set the value themselves or leave
// it unset.
template <class T>
NodeTemplatePort TypedPort(const char* id) {
  return NodeTemplatePort{maxon::Id(id), maxon::GetDataType<T>(), maxon::Data(), {}, nullptr};
}

// Makes the shader known on both sides: the entry table for the renderer and a node template for
// the host. Parameter names and port ids must match, because the exporter pairs them by name.
void RegisterTestEntry() {
  // The static makes the entry table go in once per process, however many tests run. The node
  // template is registered on every call, since TearDown clears the templates after each test.
  static const bool added = OxTestingAddEntryTable("graph_test", kEntry) == 0;
  ASSERT_TRUE(added);
  NodeTemplate node;
  // A port's type may differ from its parameter's: "mode" is a bool port for an INT, "keys" a
  // single float for an array. For the lists, "objs" and "obj_names" hold the number of entries
  // and the ports ending in _0, _1 and _2 hold the links. "loose" has no data type, so a test can
  // put a value of a wrong type into it.
  node.inputs = {Port("flag", false),
                 Port("count", Int64(0)),
                 Port("level", Int64(0)),
                 Port("ucount", Int64(0)),
                 Port("amount", Float64(0)),
                 Port("dist", Float64(0)),
                 Port("angle", Float64(0)),
                 TypedPort<maxon::Color>("tint"),
                 TypedPort<maxon::Color>("raw"),
                 TypedPort<maxon::ColorA>("tint4"),
                 TypedPort<Vector>("dir"),
                 TypedPort<Vector>("offset"),
                 TypedPort<Vector2d>("uv"),
                 TypedPort<maxon::String>("label"),
                 TypedPort<maxon::String>("space"),
                 Port("mode", false),
                 Port("choice", Int64(0)),
                 TypedPort<Matrix>("xform"),
                 TypedPort<maxon::ElementLink>("target"),
                 TypedPort<maxon::ElementLink>("target_name"),
                 Port("objs", Int64(0)),
                 TypedPort<maxon::ElementLink>("objs_0"),
                 TypedPort<maxon::ElementLink>("objs_1"),
                 TypedPort<maxon::ElementLink>("objs_2"),
                 Port("obj_names", Int64(0)),
                 TypedPort<maxon::ElementLink>("obj_names_0"),
                 TypedPort<maxon::ElementLink>("obj_names_1"),
                 TypedPort<maxon::ElementLink>("obj_names_2"),
                 Port("keys", Float64(0)),
                 Port("hidden", Float64(0)),
                 NodeTemplatePort{maxon::Id("loose"), maxon::DataType(), maxon::Data(Float64(0)), {}, nullptr}};
  node.outputs = {TypedPort<maxon::Color>("output"), TypedPort<Float64>("output.g")};
  host_testing::RegisterNodeTemplate(kTestAsset, node);
}

// Fixture with one node material in the document and its graph opened in the renderer's node
// space. The member graph hides the base fixture's translation graph of the same name, which is
// why that one is reached through graph_.
class GraphShaderTranslators : public TranslatorTest {
protected:
  // The entry and its template are registered before the material and its graph are made, so that
  // every test can add nodes of the test asset straight away.
  void SetUp() override {
    TranslatorTest::SetUp();
    RegisterTestEntry();
    material = OstrelShaderNetwork::AllocMaterial(0, String("Mat"));
    ASSERT_NE(material, nullptr);
    doc->InsertMaterial(material);
    graph = material->GetGraph(NodeSpaceIds::NODESPACE).GetValue();
  }
  // The node templates go first and the base fixture's objects after them. Templates registered by
  // a single test are cleared here as well.
  void TearDown() override {
    host_testing::ClearNodeTemplates();
    TranslatorTest::TearDown();
  }

  // Adds a node in a transaction of its own. On failure the test is marked as failed and an empty
  // node comes back, so the caller still has something to return from.
  maxon::GraphNode AddNode(const maxon::Id& asset, const char* id) {
    maxon::GraphTransaction t = graph.BeginTransaction().GetValue();
    maxon::Result<maxon::GraphNode> node = graph.AddChild(maxon::Id(id), asset);
    EXPECT_TRUE(node) << node.GetError().GetMessage().GetUtf8();
    EXPECT_TRUE(t.Commit());
    return node ? node.GetValue() : maxon::GraphNode();
  }
  // Opens and commits a transaction for each value. Tests that already have a transaction open
  // call SetGraphPortValue themselves instead.
  void Set(const maxon::GraphNode& node, const char* port, const maxon::Data& value) {
    maxon::GraphTransaction t = graph.BeginTransaction().GetValue();
    const maxon::Result<void> set = SetGraphPortValue(node, maxon::Id(port), value);
    EXPECT_TRUE(set) << port;
    EXPECT_TRUE(t.Commit());
  }
  // Link values are made relative to the fixture's material, so they fit ports in its graph; a
  // port in another material's graph needs a value made with that material. A null element gives a
  // link without a target.
  maxon::Data Link(BaseList2D* element) {
    return maxon::MakeLinkValue(material, NodeSpaceIds::NODESPACE, element).GetValue();
  }
  // A graph-form translator with its node, owned by the graph.
  OstrelShaderTranslator* Translate(const maxon::GraphNode& node) {
    // Unlike the usual helper of a translator test, this one stops before the export: the tests
    // call Export themselves, often several times with changed ports or context flags in between.
    auto* translator = new OstrelShaderTranslator(node, material, &context);
    graph_.AddTranslator(translator);
    translator->EnsureNode();
    translator->PrepareMotionKeys(1);
    return translator;
  }

  BaseMaterial* material = nullptr;
  maxon::GraphModelRef graph;
  TranslationGraph& graph_ = TranslatorTest::graph;
};

TEST_F(GraphShaderTranslators, NamesEntryAndDirtyState) {
  const maxon::GraphNode node = AddNode(kTestAsset, "graph_test");
  auto* translator = new OstrelShaderTranslator(node, material, &context);
  graph_.AddTranslator(translator);
  EXPECT_TRUE(translator->IsGraphNode());
  EXPECT_TRUE(translator->IsA("AbstractOstrelShaderTranslator"));
  EXPECT_TRUE(translator->IsEnabled()) << "enabled without a host element";
  EXPECT_EQ(translator->GetElement(), nullptr);
  EXPECT_EQ(translator->GetGvNode(), nullptr);
  EXPECT_EQ(translator->GetOwnerMaterial(), material);
  EXPECT_STREQ(translator->GetNodeEntryName(), "graph_test");
  EXPECT_EQ(translator->GetElementName(), String("graph_test"));
  // The path is the prefix, a bar and the node's name. Without a prefix the bar stays, so the path
  // is "|graph_test", and with the prefix "Mat" it is "Mat|graph_test".
  EXPECT_EQ(translator->GetElementPath(), String("|graph_test")) << "the bar even without a prefix";
  translator->SetNamePrefix("Mat");
  EXPECT_EQ(translator->GetElementPath(), String("Mat|graph_test"));
  {
    maxon::GraphTransaction t = graph.BeginTransaction().GetValue();
    ASSERT_TRUE(node.SetValue(attr::NAME, maxon::Data(maxon::String("Tint"))));
    ASSERT_TRUE(t.Commit());
  }
  EXPECT_EQ(translator->GetElementPath(), String("Mat|Tint")) << "the effective name";
  // The renderer node takes its name from the path at this moment, with a slash in front. The
  // prefix and the node's name attribute therefore have to be set before EnsureNode.
  translator->EnsureNode();
  ASSERT_NE(translator->GetNode(), nullptr);
  EXPECT_STREQ(OxNodeGetName(translator->GetNode()).c_str(), "/Mat|Tint");
  EXPECT_TRUE(OxNodeIs(translator->GetNode(), OtString("graph_test")));
  EXPECT_EQ(translator->GetProfileConversionMode(), context.GetColorManager().GetHostOcioFlag());

  // Dirty only while the node-material translator says the node changed.
  EXPECT_TRUE(translator->GetGraphExporter()->IsChanged()) << "changed from the start";
  translator->StoreDirtySnapshot();
  EXPECT_FALSE(translator->IsDirty());
  // The translator does not watch the graph itself; its owner tells it about an edit.
  // InvalidateDirtyState drops the cached answer so that the new mark is seen, as dirty bit 0x2,
  // and the next snapshot clears it.
  translator->SetGraphNodeChanged(true);
  translator->InvalidateDirtyState();
  EXPECT_TRUE(translator->IsDirtyFor(0x2));
  translator->StoreDirtySnapshot();
  EXPECT_FALSE(translator->IsDirty());
  // A graph node has no host element, and a null element must not be taken for a replaced one,
  // which would ask for a rebuild.
  translator->CheckElementReplaced();
  EXPECT_NE(translator->GetRebuildState(), 1);

  // A node deleted from the graph names itself by its stored path and exports nothing.
  translator->PrepareMotionKeys(1);
  {
    maxon::GraphTransaction t = graph.BeginTransaction().GetValue();
    ASSERT_TRUE(node.Remove());
    ASSERT_TRUE(t.Commit());
  }
  // The name attribute went away with the node, so "Tint" can no longer be read. The path falls
  // back to the id stored in the translator, and the export that follows passes without an error
  // message.
  EXPECT_EQ(translator->GetElementPath(), String("Mat|graph_test"));
  translator->Export(0);
  EXPECT_EQ(RendererMessageCount("Failed to export"), 0);
}

TEST_F(GraphShaderTranslators, PortsWrittenByTypeGuiKindAndUnits) {
  context.SetUnitScale(0.5);
  BaseObject* a = Add(Onull, "A");
  BaseObject* b = Add(Onull, "B");
  BaseObject* c = Add(Onull, "C");
  // A and C get a translator and a renderer node, B gets neither. This is what the list checks
  // below rest on: of three linked objects, two can be written.
  TestTranslator* aTranslator = Make(a);
  TestTranslator* cTranslator = Make(c);
  graph_.AddTranslator(aTranslator);
  graph_.AddTranslator(cTranslator);
  aTranslator->EnsureNode();
  cTranslator->EnsureNode();

  const maxon::GraphNode node = AddNode(kTestAsset, "graph_test");
  Matrix xform;
  // Only the offset is set, so the check on the matrix can look at its translation row alone.
  xform.off = Vector(1, 2, 3);
  Set(node, "flag", maxon::Data(true));
  Set(node, "count", maxon::Data(Int64(7)));
  Set(node, "level", maxon::Data(Int64(300)));
  Set(node, "ucount", maxon::Data(Int64(5)));
  Set(node, "amount", maxon::Data(Float64(0.25)));
  Set(node, "dist", maxon::Data(Float64(2)));
  Set(node, "angle", maxon::Data(Float64(3.141592653589793)));
  Set(node, "tint", maxon::Data(maxon::Color{0.5, 0.25, 1.0}));
  Set(node, "raw", maxon::Data(maxon::Color{0.5, 0.25, 1.0}));
  Set(node, "tint4", maxon::Data(maxon::ColorA{0.5, 0.25, 1.0, 0.5}));
  // "dir" and "offset" are both vectors and differ only in the units entry. "dir" is copied as it
  // stands, while "offset" is a length: (2, 4, 6) times 0.5 is (1, 2, 3), and with z mirrored (1,
  // 2, -3).
  Set(node, "dir", maxon::Data(Vector(1, 2, 3)));
  Set(node, "offset", maxon::Data(Vector(2, 4, 6)));
  Set(node, "uv", maxon::Data(Vector2d(0.25, 0.75)));
  Set(node, "label", maxon::Data(maxon::String("text")));
  Set(node, "space", maxon::Data(maxon::String("linear")));
  Set(node, "mode", maxon::Data(true));
  Set(node, "choice", maxon::Data(Int64(2)));
  Set(node, "xform", maxon::Data(xform));
  Set(node, "target", Link(a));
  Set(node, "target_name", Link(a));
  Set(node, "objs", maxon::Data(Int64(3)));
  Set(node, "objs_0", Link(a));
  Set(node, "objs_1", Link(b));
  Set(node, "objs_2", Link(c));
  Set(node, "obj_names", maxon::Data(Int64(3)));
  Set(node, "obj_names_0", Link(a));
  Set(node, "obj_names_1", Link(b));
  Set(node, "obj_names_2", Link(c));
  Set(node, "hidden", maxon::Data(Float64(9)));

  OstrelShaderTranslator* translator = Translate(node);
  OtNode* out = translator->GetNode();
  ASSERT_NE(out, nullptr);
  translator->Export(0);

  const auto name = [](const char* text) { return OtString(text); };
  EXPECT_TRUE(OxNodeGetBool(out, name("flag")));
  EXPECT_EQ(OxNodeGetInt(out, name("count")), 7);
  // 300 is 256 + 44, and the byte parameter keeps 44. The value is cut down, not clamped to 255.
  EXPECT_EQ(OxNodeGetByte(out, name("level")), 44) << "the low eight bits";
  EXPECT_EQ(OxNodeGetUInt(out, name("ucount")), 5u);
  EXPECT_FLOAT_EQ(OxNodeGetFlt(out, name("amount")), 0.25f);
  EXPECT_FLOAT_EQ(OxNodeGetFlt(out, name("dist")), 1.0f) << "times the unit scale";
  EXPECT_FLOAT_EQ(OxNodeGetFlt(out, name("angle")), 180.0f) << "radians to degrees";
  const Int32 mode = context.GetColorManager().GetHostOcioFlag();
  // The expected colour is computed with the same colour manager and flag that the translator
  // uses, so the test holds for whatever colour setup is active. "raw" has the same input but is
  // exempt through its metadata, and the alpha of "tint4" passes through unchanged.
  const ColorA managed = context.GetColorManager().ConvertColorA(ColorA(0.5, 0.25, 1.0, 0.5), mode, true);
  const OtRGB tint = OxNodeGetRGB(out, name("tint"));
  EXPECT_FLOAT_EQ(tint.r, float(managed.x));
  EXPECT_FLOAT_EQ(tint.b, float(managed.z));
  EXPECT_EQ(OxNodeGetRGB(out, name("raw")), (OtRGB{0.5f, 0.25f, 1.0f})) << "no colour conversion";
  EXPECT_FLOAT_EQ(OxNodeGetRGBA(out, name("tint4")).a, 0.5f);
  EXPECT_EQ(OxNodeGetVec(out, name("dir")), (OtVector{1, 2, 3}));
  EXPECT_EQ(OxNodeGetVec(out, name("offset")), (OtVector{1, 2, -3})) << "scaled, z mirrored";
  EXPECT_EQ(OxNodeGetVec2(out, name("uv")), (OtVector2{0.25f, 0.75f}));
  EXPECT_STREQ(OxNodeGetStr(out, name("label")).c_str(), "text");
  EXPECT_STREQ(OxNodeGetStr(out, name("space")).c_str(), "linear");
  EXPECT_EQ(OxNodeGetInt(out, name("mode")), 1);
  EXPECT_EQ(OxNodeGetInt(out, name("choice")), 2);
  OtMatrix expected;
  ConvertMatrixToOx(xform, expected, true, 0.5);
  EXPECT_EQ(OxNodeGetMatrix(out, name("xform"))[3][2], expected[3][2]);
  EXPECT_EQ(OxNodeGetPtr(out, name("target")), aTranslator->GetNode());
  EXPECT_STREQ(OxNodeGetStr(out, name("target_name")).c_str(), OxNodeGetName(aTranslator->GetNode()).c_str());
  // "target_name" holds the name of a node as text, which the renderer does not treat as a link.
  // The graph therefore records the connection itself, so the text can be renewed. "target" holds
  // a real node pointer and needs no such record.
  EXPECT_NE(graph_.FindConnection(out, "target_name"), nullptr) << "relinked when the object is rebuilt";
  EXPECT_EQ(graph_.FindConnection(out, "target"), nullptr);
  const OtArray* objs = OxNodeGetArray(out, name("objs"));
  ASSERT_NE(objs, nullptr);
  // Entries without a translator are skipped and the rest move up, so C lands at index 1. The list
  // of names follows the same rule and joins the names with a semicolon.
  ASSERT_EQ(OxArrayGetNumElements(objs), 2u) << "B has no translator";
  EXPECT_EQ(OxArrayGetPtr(objs, 0), aTranslator->GetNode());
  EXPECT_EQ(OxArrayGetPtr(objs, 1), cTranslator->GetNode());
  EXPECT_EQ(OxNodeGetStr(out, name("obj_names")).str(),
            OxNodeGetName(aTranslator->GetNode()).str() + ";" + OxNodeGetName(cTranslator->GetNode()).str());
  EXPECT_FLOAT_EQ(OxNodeGetFlt(out, name("hidden")), 0.0f) << "not shown, not written";
  // The message names the node, the parameter and the entry. It is expected exactly once, after a
  // single export.
  EXPECT_EQ(RendererMessageCount("Failed to export parameter " + OxNodeGetName(out).str() + ".missing (graph_test)"), 1)
      << "a parameter without port is reported, the others are written";

  // A value of another type is reported and the walk goes on.
  Set(node, "loose", maxon::Data(maxon::String("wrong")));
  Set(node, "count", maxon::Data(Int64(8)));
  translator->Export(0);
  EXPECT_EQ(RendererMessageCount(".loose (graph_test)"), 1);
  EXPECT_EQ(OxNodeGetInt(out, name("count")), 8);

  // No list entries: an empty array and an empty string.
  Set(node, "objs", maxon::Data(Int64(0)));
  Set(node, "obj_names", maxon::Data(Int64(0)));
  translator->Export(0);
  EXPECT_EQ(OxArrayGetNumElements(OxNodeGetArray(out, name("objs"))), 0u);
  EXPECT_STREQ(OxNodeGetStr(out, name("obj_names")).c_str(), "");
}

TEST_F(GraphShaderTranslators, MotionKeyArraysTakeOneValuePerKey) {
  const maxon::GraphNode node = AddNode(kTestAsset, "graph_test");
  OstrelShaderTranslator* translator = Translate(node);
  OtNode* out = translator->GetNode();
  ASSERT_NE(out, nullptr);
  const OtString keys("keys");
  // The array is removed first, because the export of a key only fills an array that is already
  // there.
  OxNodeSetArray(out, keys, nullptr);
  Set(node, "keys", maxon::Data(Float64(5)));
  translator->Export(0);
  EXPECT_EQ(OxArrayGetNumElements(OxNodeGetArray(out, keys)), 0u) << "no array yet: untouched";

  // The array as the export of key 0 left it: every value written.
  OtArray* made = OxArrayAllocate(2, 2, OX_TYPE_FLOAT);
  for (uint32_t i = 0; i < 4; ++i) OxArraySetFlt(made, i, 0.0f);
  OxNodeSetArray(out, keys, made);
  translator->Export(1);
  const OtArray* array = OxNodeGetArray(out, keys);
  EXPECT_FLOAT_EQ(OxArrayGetFlt(array, 2), 5.0f) << "the first element of key 1";
  EXPECT_FLOAT_EQ(OxArrayGetFlt(array, 0), 0.0f);
  // Key 2 would start at index 2 * 2 = 4, just behind the last value. The exporter must skip it
  // without a write and without a message.
  translator->Export(2);  // past the array's keys: no place to write
  EXPECT_FLOAT_EQ(OxArrayGetFlt(array, 3), 0.0f);
  EXPECT_EQ(RendererMessageCount(".keys (graph_test)"), 0);
}

TEST_F(GraphShaderTranslators, UserConstantsOnlyUnderTheExportFlag) {
  const maxon::GraphNode node = AddNode(kTestAsset, "graph_test");
  OstrelShaderTranslator* translator = Translate(node);
  translator->Export(0);
  EXPECT_EQ(OxNodeLookUpUserParameter(translator->GetNode(), OtString("c4d.group")), nullptr);
  // Both settings are made together: a scene export and the wish to write the shader graph. Before
  // them no user constant may appear, and after them this node still has none, because it lies
  // directly in the graph's root.
  context.SetRenderKind(RenderContext::kSceneExport);
  context.SetShaderGraphExport(true);
  translator->Export(0);
  EXPECT_EQ(OxNodeLookUpUserParameter(translator->GetNode(), OtString("c4d.group")), nullptr)
      << "a node at the graph's root has no group";
}

TEST_F(GraphShaderTranslators, LegacyVertexColoursExportTheirValueAndType) {
  // As with the main test entry, the table is added once per process. The node template that
  // belongs to it is registered in the test and cleared again by TearDown.
  static const bool added = OxTestingAddEntryTable("graph_vcolor", R"(
entry graph_vcolor shader RGB
  param kept RGB 0 0 0
  param managed RGB 0 0 0
  pmeta kept c4d_widget STRING vcolor
  pmeta managed c4d_widget STRING vcolor
)") == 0;
  ASSERT_TRUE(added);
  RegisterCustomDataTypesAndGuis();
  // The node space's vertex colour type must exist before ports of that type are declared and
  // before the legacy values are converted into them. The matching free call stands at the end of
  // the test, after the last use of the type.
  RegisterNodeSpaceDataTypes();
  const maxon::DataType vcolorType(NodeSpaceIds::DATATYPE_VCOLOR);
  NodeTemplate vcolorNode;
  vcolorNode.inputs = {NodeTemplatePort{maxon::Id("kept"), vcolorType, {}, {}, nullptr},
                       NodeTemplatePort{maxon::Id("managed"), vcolorType, {}, {}, nullptr}};
  vcolorNode.outputs = {TypedPort<maxon::Color>("output")};
  const maxon::Id asset("com.quandrel.ostrel.shader.graph_vcolor");
  host_testing::RegisterNodeTemplate(asset, vcolorNode);
  const maxon::GraphNode node = AddNode(asset, "graph_vcolor");

  // Legacy values as the material conversion writes them: a vector (type 2) and a colour.
  OstrelVColorData vector, colour;
  // Mode 2 marks a plain vector, which must arrive unconverted as 0.2, 0.4, 0.6. Mode 1 marks a
  // colour, which goes through the colour manager. Both end up in RGB parameters, so the mode is
  // the only thing that tells them apart.
  vector.mode = 2;
  vector.color = Vector(0.2, 0.4, 0.6);
  colour.mode = 1;
  colour.color = Vector(0.5, 0.25, 1.0);
  {
    maxon::GraphTransaction t = graph.BeginTransaction().GetValue();
    OstrelGraphShaderNode shaderNode(node);
    ConvertVColorData(&shaderNode, OstrelShaderParam("kept"), GeData(kVertexColorDataTypeId, vector));
    ConvertVColorData(&shaderNode, OstrelShaderParam("managed"), GeData(kVertexColorDataTypeId, colour));
    ASSERT_TRUE(t.Commit());
  }
  OstrelShaderTranslator* translator = Translate(node);
  context.SetRenderKind(RenderContext::kSceneExport);
  context.SetShaderGraphExport(true);
  translator->Export(0);
  OtNode* exported = translator->GetNode();
  const OtRGB kept = OxNodeGetRGB(exported, OtString("kept"));
  EXPECT_NEAR(kept.r, 0.2f, 1e-6);
  EXPECT_NEAR(kept.g, 0.4f, 1e-6);
  EXPECT_NEAR(kept.b, 0.6f, 1e-6);
  const Vector converted = context.GetColorManager().ConvertVector(colour.color, translator->GetProfileConversionMode(), true);
  EXPECT_NEAR(OxNodeGetRGB(exported, OtString("managed")).b, static_cast<float>(converted.z), 1e-6);
  // The mode cannot be read back from an RGB value, so the export stores it beside the parameter
  // as a user constant whose name is "c4d.vcolor_type_" and the parameter's name.
  EXPECT_EQ(OxNodeGetInt(exported, OtString("c4d.vcolor_type_kept")), 2);
  EXPECT_EQ(OxNodeGetInt(exported, OtString("c4d.vcolor_type_managed")), 1);
  for (const std::string& line : hosttest::ConsoleLines()) EXPECT_EQ(line.find("Failed"), std::string::npos) << line;
  FreeNodeSpaceDataTypes();
}

TEST_F(GraphShaderTranslators, ValueNodeColoursKeepTheirAlpha) {
  // The module object registers the plugin's own shader nodes, and it has to be made before the
  // first node of such an asset is added. It is a local variable, so it stays in force until the
  // test ends.
  const NodeSpaceModule started(NodeSpaceModule::Nodes::ShaderNodes);
  const maxon::GraphNode node = AddNode(maxon::Id("com.quandrel.ostrel.shader.value"), "value");
  // The data type is set before EnsureNode because it decides which renderer entry the node is
  // made from. Type 3 is a colour, and on a graph node that leads to the entry with alpha.
  Set(node, "data_type", maxon::Data(Int64(3)));
  Set(node, "input_color", maxon::Data(maxon::ColorA{0.5, 0.25, 1.0, 0.5}));

  auto* translator = new ValueShaderTranslator(node, material, &context);
  graph_.AddTranslator(translator);
  EXPECT_EQ(translator->GetValueKind(), kValueKindColorA) << "a colour of a graph node has alpha";
  EXPECT_STREQ(translator->GetNodeEntryName(), "user_data_rgba");
  translator->EnsureNode();
  OtNode* out = translator->GetNode();
  ASSERT_NE(out, nullptr);
  // An attribute left from earlier would make the node read user data instead of its constant. The
  // export must write an empty name over it, not just leave the parameter alone.
  OxNodeSetStr(out, OtString("attribute"), OtString("leftover"));
  translator->Export(0);
  EXPECT_TRUE(OxNodeGetStr(out, OtString("attribute")).empty());
  const ColorA expected = context.GetColorManager().ConvertColorA(ColorA(0.5, 0.25, 1.0, 0.5),
                                                                  context.GetColorManager().GetHostOcioFlag(), true);
  const OtRGBA written = OxNodeGetRGBA(out, OtString("default"));
  EXPECT_FLOAT_EQ(written.r, float(expected.x));
  // The alpha is compared with the plain 0.5, since the colour conversion may change red, green
  // and blue but not the alpha.
  EXPECT_FLOAT_EQ(written.a, 0.5f);

  // The entry name follows the port at once, without another export. The renderer node made above
  // is still of the old entry and is not used after this.
  Set(node, "data_type", maxon::Data(Int64(1)));
  EXPECT_STREQ(translator->GetNodeEntryName(), "user_data_float");
}

TEST_F(GraphShaderTranslators, ParticleDataNodesReadTheirChannel) {
  const NodeSpaceModule started(NodeSpaceModule::Nodes::ShaderNodes);
  const maxon::GraphNode node = AddNode(maxon::Id("com.quandrel.ostrel.shader.xparticles"), "xparticles");
  // The channel number selects the name of the attribute that is read: 12 stands for "xp_fuel".
  // The default of red 1, green 0, blue 1 is what the node shows where the attribute is absent.
  Set(node, "channel", maxon::Data(Int64(12)));
  AbstractShaderTranslator* translator = CreateGraphShaderTranslator(node, material, &context);
  ASSERT_NE(translator, nullptr);
  graph_.AddTranslator(translator);
  EXPECT_STREQ(translator->GetNodeEntryName(), "user_data_rgba");
  translator->EnsureNode();
  OtNode* out = translator->GetNode();
  ASSERT_NE(out, nullptr);
  translator->Export(0);
  EXPECT_EQ(OxNodeGetStr(out, OtString("attribute")).str(), "xp_fuel");
  const OtRGBA missing = OxNodeGetRGBA(out, OtString("default"));
  EXPECT_FLOAT_EQ(missing.r, 1.0f);
  EXPECT_FLOAT_EQ(missing.g, 0.0f);
  EXPECT_FLOAT_EQ(missing.b, 1.0f);

  Set(node, "channel", maxon::Data(Int64(15)));
  // The attribute was "xp_fuel" after the first export, so an empty name here proves that the
  // export clears the old value when the channel is not known.
  translator->Export(0);
  EXPECT_TRUE(OxNodeGetStr(out, OtString("attribute")).empty()) << "an unknown channel names no attribute";
}

TEST_F(GraphShaderTranslators, ObjectNodesReadTheLinkedObjectsMatrix) {
  const NodeSpaceModule started(NodeSpaceModule::Nodes::ShaderNodes);
  const maxon::Id asset("com.quandrel.ostrel.shader.object");
  BaseObject* target = Add(Onull, "Target");
  // Only the position is set, and it is compared below in the matrix's last row: input_30,
  // input_31 and input_32 are row 3, columns 0 to 2.
  target->SetRelPos(Vector(1, 2, 3));
  const maxon::GraphNode node = AddNode(asset, "object");
  Set(node, "ref", Link(target));
  Set(node, "param", maxon::Data(Int64(900093)));
  // With a matrix as the data type the translator makes a node that builds a matrix from single
  // floats. The ports are set before the translator is asked for its entry, because the entry
  // depends on them.
  Set(node, "param_datatype", maxon::Data(Int64(25)));  // the matrix type
  AbstractShaderTranslator* translator = CreateGraphShaderTranslator(node, material, &context);
  ASSERT_NE(translator, nullptr);
  graph_.AddTranslator(translator);
  EXPECT_EQ(translator->GetClassName(), "ObjectShaderTranslator");
  EXPECT_STREQ(translator->GetNodeEntryName(), "float_to_matrix");
  translator->EnsureNode();
  ASSERT_NE(translator->GetNode(), nullptr);
  translator->Export(0);
  OtMatrix expected;
  ConvertMatrixToOx(target->GetMg(), expected, true, 1.0);
  EXPECT_FLOAT_EQ(OxNodeGetFlt(translator->GetNode(), OtString("input_30")), expected[3][0]);
  EXPECT_FLOAT_EQ(OxNodeGetFlt(translator->GetNode(), OtString("input_31")), expected[3][1]);
  EXPECT_FLOAT_EQ(OxNodeGetFlt(translator->GetNode(), OtString("input_32")), expected[3][2]);

  // Without a linked object the node is a plain colour.
  Set(node, "ref", maxon::Data(maxon::ElementLink{}));
  EXPECT_EQ(static_cast<ValueShaderTranslator*>(translator)->GetValueKind(), kValueKindColor);
}

// The factory looks at the last part of the asset id. Names with a class of their own get that
// class; "image" stands for the shaders that the general translator handles.
TEST_F(GraphShaderTranslators, ClassChosenByTheBareShaderName) {
  const struct {
    const char* name;
    const char* className;  // null: no translator
  } cases[] = {{"osl", "OstrelOslTranslator"},       {"value", "ValueShaderTranslator"},
               {"object", "ObjectShaderTranslator"}, {"xparticles", "XparticlesShaderTranslator"},
               {"image", "OstrelShaderTranslator"},  {"displacement", "DisplacementShaderTranslator"},
               {"reference", "ReferenceShaderTranslator"}, {"ramp_rgb", "RampRgbTranslator"},
               {"ramp_float", "RampFloatTranslator"}, {"c4d_noise", "NoiseShaderTranslator"},
               {"c4d_vertex_map", "VertexMapShaderTranslator"}, {"light_blocker", "LightBlockerTranslator"}};
  const NodeSpaceModule started(NodeSpaceModule::Nodes::ShaderNodes);
  for (const auto& c : cases) {
    const maxon::Id asset(("com.quandrel.ostrel.shader." + std::string(c.name)).c_str());
    AbstractShaderTranslator* translator = CreateGraphShaderTranslator(AddNode(asset, c.name), material, &context);
    if (!c.className) {
      EXPECT_EQ(translator, nullptr) << c.name;
      continue;
    }
    ASSERT_NE(translator, nullptr) << c.name;
    EXPECT_EQ(translator->GetClassName(), c.className);
    EXPECT_TRUE(translator->IsGraphNode());
    // The graph takes over the translator, so the loop does not delete it.
    graph_.AddTranslator(translator);
  }
  // An empty node has no asset id, and the factory answers with null instead of a general
  // translator.
  EXPECT_EQ(CreateGraphShaderTranslator(maxon::GraphNode(), material, &context), nullptr);
}

// How many console lines contain the text.
int ConsoleCount(const std::string& text) {
  // Counts lines, not occurrences: a line that holds the text twice adds one.
  int count = 0;
  for (const std::string& line : hosttest::ConsoleLines()) count += line.find(text) != std::string::npos;
  return count;
}

// A material translator as the node-material translator presents itself: its node, its root
// shader translator, and (when given) the node that a reference on its "shader" root port
// stands for.
class MaterialDouble : public AbstractMaterialTranslator {
public:
  MaterialDouble(BaseList2D* material, RenderContext* context)
      : AbstractMaterialTranslator("MaterialDouble", material, context) {}
  // A plain search by node path, null when the path is not listed. Tests fill the list by hand,
  // and until a node is in it, connections from that node cannot be resolved to a translator.
  AbstractTranslator* FindGraphNode(const maxon::NodePath& path) override {
    for (const auto& [nodePath, translator] : graphNodes)
      if (nodePath == path) return translator;
    return nullptr;
  }
  std::vector<std::pair<maxon::NodePath, AbstractTranslator*>> graphNodes;
  const char* GetNodeEntryName() override { return "standard_surface"; }
  // Hands over the translator that the test has put in root. The tests set root before they call
  // Init, so that it is there when the root shader is looked for.
  void FindRootShader() override { _rootShaderTranslator = root; }
  // With a shader reference set, the material has no node to offer but the one its reference leads
  // to. Two of these doubles that refer to each other therefore call one another in turn, which is
  // what the test for reference cycles needs.
  OtNode* GetNode() const override {
    return shaderReference ? shaderReference->GetOutputNode("shader") : AbstractTranslator::GetNode();
  }
  AbstractTranslator* root = nullptr;
  ReferenceShaderTranslator* shaderReference = nullptr;
};

TEST_F(GraphShaderTranslators, ReferenceStandsForItsTarget) {
  const NodeSpaceModule started(NodeSpaceModule::Nodes::ShaderNodes);
  const maxon::Id referenceAsset("com.quandrel.ostrel.shader.reference");

  BaseMaterial* other = OstrelShaderNetwork::AllocMaterial(0, String("Other"));
  doc->InsertMaterial(other);
  auto* otherTranslator = new MaterialDouble(other, &context);
  graph_.AddTranslator(otherTranslator);
  otherTranslator->EnsureNode();
  BaseObject* object = Add(Onull, "Obj");
  TestTranslator* rootShader = Make(object, "image");
  graph_.AddTranslator(rootShader);
  rootShader->EnsureNode();
  // The root shader is in place before Init, and the reference made further down reads it through
  // the other material's translator for its "displacement" output.
  otherTranslator->root = rootShader;
  otherTranslator->Init();

  const maxon::GraphNode node = AddNode(referenceAsset, "reference");
  Set(node, "ref", Link(other));
  AbstractShaderTranslator* created = CreateGraphShaderTranslator(node, material, &context);
  ASSERT_NE(created, nullptr);
  ASSERT_TRUE(created->IsA("ReferenceShaderTranslator"));
  auto* translator = static_cast<ReferenceShaderTranslator*>(created);
  graph_.AddTranslator(translator);
  translator->Init();
  translator->EnsureNode();
  // The empty entry name keeps EnsureNode from making a node. What GetNode returns belongs to the
  // target's translator, so the reference must not be treated as its owner.
  EXPECT_STREQ(translator->GetNodeEntryName(), "");
  EXPECT_EQ(translator->GetTarget(), other);
  EXPECT_EQ(translator->GetNode(), otherTranslator->GetNode());
  EXPECT_EQ(translator->GetOutputNode("shader"), otherTranslator->GetNode());
  EXPECT_EQ(translator->GetOutputNode("displacement"), rootShader->GetNode()) << "the material's root shader";
  EXPECT_EQ(translator->GetOutputNode("alpha"), otherTranslator->GetNode());
  EXPECT_EQ(translator->GetReferencedRootShaderTranslator(), rootShader);
  EXPECT_EQ(OxNodeLookUpByName(universe, OtString("/Mat|reference")), nullptr) << "no node of its own";

  // Another target sets dirty bit 4 once; a rebuilt target reaches the reference.
  otherTranslator->StoreDirtySnapshot();
  rootShader->StoreDirtySnapshot();
  translator->StoreDirtySnapshot();
  EXPECT_FALSE(translator->IsDirty());
  Set(node, "ref", Link(object));
  translator->InvalidateDirtyState();
  EXPECT_TRUE(translator->IsDirtyFor(0x4));
  // The target is now an object with a shader translator instead of a material. A shader has a
  // single node, which serves for every output, and there is no root shader to report.
  EXPECT_EQ(translator->GetOutputNode("displacement"), rootShader->GetNode()) << "a shader's own node";
  EXPECT_EQ(translator->GetReferencedRootShaderTranslator(), nullptr);
  translator->StoreDirtySnapshot();
  EXPECT_FALSE(translator->IsDirty());
  rootShader->InvalidateDirtyState();
  // The flag is set on the target alone. The reference's own port has not changed since its
  // snapshot, so its dirty bit can only come from the target.
  rootShader->SetDirtyFlags(0x4);
  translator->InvalidateDirtyState();
  EXPECT_TRUE(translator->IsDirtyFor(0x4));

  // Without a target: null everywhere.
  Set(node, "ref", Link(nullptr));
  // The accessors read the link afresh on each call, so the empty link takes effect without Init
  // or a new export.
  EXPECT_EQ(translator->GetNode(), nullptr);
  EXPECT_EQ(translator->GetOutputNode("shader"), nullptr);
  EXPECT_EQ(translator->GetReferencedRootShaderTranslator(), nullptr);
}

// Finds a port by its list, "<" for inputs and ">" for outputs, and its name. The results are
// unpacked without a check, so both must exist on the node.
maxon::GraphNode PortOf(const maxon::GraphNode& node, const char* list, const char* name) {
  const maxon::GraphNode ports = node.FindChild(maxon::Id(list), maxon::NODE_KIND::ALL_MASK).GetValue();
  return ports.FindChild(maxon::Id(name), maxon::NODE_KIND::ALL_MASK).GetValue();
}

TEST_F(GraphShaderTranslators, InputSourcesThroughTheMaterialTranslator) {
  // Shader nodes are named after their entry; a second one gets "@" and a number.
  const maxon::GraphNode upstream = AddNode(kTestAsset, "graph_test");
  const maxon::GraphNode target = AddNode(kTestAsset, "graph_test");
  auto* materialTranslator = new MaterialDouble(material, &context);
  graph_.AddTranslator(materialTranslator);
  OstrelShaderTranslator* source = Translate(upstream);
  OstrelShaderTranslator* translator = Translate(target);
  ASSERT_NE(source->GetNode(), nullptr);
  ASSERT_NE(translator->GetNode(), nullptr);
  const OstrelShaderParam tint("tint");
  EXPECT_FALSE(translator->IsInputConnected(tint));
  OtNode* found = nullptr;
  // Starting with a word in the string shows that GetInputSource empties it when there is no
  // source, so a caller cannot go on with the output name of an earlier call.
  std::string output = "stale";
  translator->GetInputSource(tint, found, output);
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(output, "");

  // Moves the input to another output of the upstream node. The old wire is removed first so that
  // the input has exactly one source, and both steps share a transaction, so the graph is not left
  // half connected.
  const auto connect = [&](const char* from) {
    maxon::GraphTransaction t = graph.BeginTransaction().GetValue();
    ASSERT_TRUE(PortOf(target, "<", "tint").RemoveConnections(maxon::PORT_DIR::INPUT, maxon::WIRES_ALL_MASK));
    ASSERT_TRUE(PortOf(upstream, ">", from).Connect(PortOf(target, "<", "tint")));
    ASSERT_TRUE(t.Commit());
  };
  connect("output.g");
  EXPECT_TRUE(translator->IsInputConnected(tint));
  translator->GetInputSource(tint, found, output);
  // The input is connected at this point, yet no node is found: the source is looked up by its
  // path in the material translator, and that list is still empty. The next line adds the entry.
  EXPECT_EQ(found, nullptr) << "the material translator knows no translator of the node yet";
  materialTranslator->graphNodes.push_back({upstream.GetPath(), source});
  translator->GetInputSource(tint, found, output);
  EXPECT_EQ(found, source->GetNode());
  EXPECT_EQ(output, "g");
  translator->LinkInput(tint, translator->GetNode(), OtString("tint"));
  // The start value is no valid component, so a call that leaves the variable untouched cannot
  // pass for a result. The port "output.g" gives the suffix "g", and green is component 1.
  int component = -2;
  EXPECT_EQ(OxNodeGetLink(translator->GetNode(), OtString("tint"), &component), source->GetNode());
  EXPECT_EQ(component, 1) << "the green output";

  connect("output");
  translator->GetInputSource(tint, found, output);
  EXPECT_EQ(found, source->GetNode());
  EXPECT_EQ(output, "") << "the whole output";

  // Connections that cannot be read (a node is no port) leave the input unconnected and say
  // so on the console, with the host's reason.
  hosttest::ClearConsole();
  rendererMessages.clear();
  output = "stale";
  // A node is passed where a port is expected, which makes the host refuse to list the
  // connections. The function must return null, clear the output name and write a single line to
  // the console, with nothing sent to the renderer's log.
  EXPECT_EQ(translator->GetGraphExporter()->GetPortSourceTranslator(target, &output), nullptr);
  EXPECT_EQ(output, "");
  const std::vector<std::string> lines = hosttest::ConsoleLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("[tamrik] ERROR | Failed to read input connection of ", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find(": Illegal state"), std::string::npos) << lines[0];
  EXPECT_TRUE(rendererMessages.empty());
}

TEST_F(GraphShaderTranslators, LightBlockerNodeTakesItsShaderFromTheGraphOrTheObject) {
  const NodeSpaceModule started(NodeSpaceModule::Nodes::ShaderNodes);
  const maxon::Id blockerAsset("com.quandrel.ostrel.shader.light_blocker");

  auto* materialTranslator = new MaterialDouble(material, &context);
  graph_.AddTranslator(materialTranslator);
  const maxon::GraphNode upstream = AddNode(kTestAsset, "graph_test");
  OstrelShaderTranslator* source = Translate(upstream);
  materialTranslator->graphNodes.push_back({upstream.GetPath(), source});
  const maxon::GraphNode blocker = AddNode(blockerAsset, "light_blocker");

  BaseObject* shape = Add(Onull, "Shape");
  shape->SetRelPos(Vector(0, 0, 5));
  BaseMaterial* tagMaterial = BaseMaterial::Alloc(Mmaterial);
  doc->InsertMaterial(tagMaterial);
  // The tag gives the shape a material, and the material has a translator with a node. That node
  // is what the blocker should use as its shader as long as its own input is open.
  static_cast<TextureTag*>(shape->MakeTag(Ttexture))->SetMaterial(tagMaterial);
  TestTranslator* tagTranslator = Make(tagMaterial);
  graph_.AddTranslator(tagTranslator);
  tagTranslator->EnsureNode();
  // With use_geometry on, the linked object's matrix fills "geometry_matrix". The object stands at
  // z = 5, so its matrix differs from the identity and a missing write would be noticed.
  Set(blocker, "use_geometry", maxon::Data(true));
  Set(blocker, "geometry", Link(shape));
  Set(blocker, "density", maxon::Data(Float64(0.5)));

  AbstractShaderTranslator* translator = CreateGraphShaderTranslator(blocker, material, &context);
  ASSERT_NE(translator, nullptr);
  ASSERT_TRUE(translator->IsA("LightBlockerTranslator"));
  graph_.AddTranslator(translator);
  translator->Init();
  translator->EnsureNode();
  translator->PrepareMotionKeys(1);
  OtNode* node = translator->GetNode();
  ASSERT_NE(node, nullptr);
  EXPECT_TRUE(OxNodeIs(node, OtString("light_blocker")));

  // Nothing connected: the shape's placement and its texture tag's material.
  translator->Export(0);
  OtMatrix expected;
  ConvertMatrixToOx(shape->GetMg(), expected, true, 1.0);
  EXPECT_EQ(OxNodeGetMatrix(node, OtString("geometry_matrix")), expected);
  EXPECT_FLOAT_EQ(OxNodeGetFlt(node, OtString("density")), 0.5f);
  EXPECT_EQ(OxNodeGetLink(node, OtString("shader")), tagTranslator->GetNode());

  // A connected shader node wins over the material.
  {
    maxon::GraphTransaction t = graph.BeginTransaction().GetValue();
    ASSERT_TRUE(PortOf(upstream, ">", "output").Connect(PortOf(blocker, "<", "shader")));
    ASSERT_TRUE(t.Commit());
  }
  // Another export is enough to change the link; the node is neither made again nor reset. The
  // upstream node is already listed in the material translator, so its translator can be found.
  translator->Export(0);
  EXPECT_EQ(OxNodeGetLink(node, OtString("shader")), source->GetNode());
}

TEST_F(GraphShaderTranslators, GenericTranslatorSpecialCasesOnGraphNodes) {
  const NodeSpaceModule started(NodeSpaceModule::Nodes::ShaderNodes);
  // The unit scale of 0.01 turns the subsurface radius (1, 2, 3) into (0.01, 0.02, 0.03).
  context.SetUnitScale(0.01);
  const maxon::GraphNode image = AddNode(maxon::Id("com.quandrel.ostrel.shader.image"), "image");
  const maxon::GraphNode surface = AddNode(maxon::Id("com.quandrel.ostrel.shader.standard_surface"), "standard_surface");
  Set(image, "filename", maxon::Data(maxon::Url(maxon::String("/maps/tex.0012.exr"))));
  Set(surface, "subsurface_radius", maxon::Data(maxon::Color{1, 2, 3}));
  {
    maxon::GraphTransaction t = graph.BeginTransaction().GetValue();
    ASSERT_TRUE(PortOf(image, ">", "output").Connect(PortOf(surface, "<", "subsurface_radius")));
    ASSERT_TRUE(t.Commit());
  }
  auto* materialTranslator = new MaterialDouble(material, &context);
  graph_.AddTranslator(materialTranslator);
  OstrelShaderTranslator* texture = Translate(image);
  OstrelShaderTranslator* shader = Translate(surface);
  // The image's translator is listed before the surface is exported, because that export writes
  // the scaled radius into a connected parameter and then has to find the source to link it again.
  materialTranslator->graphNodes.push_back({image.GetPath(), texture});
  EXPECT_STREQ(texture->GetNodeEntryName(), "image");
  texture->Export(0);
  shader->Export(0);
  const OtRGB radius = OxNodeGetRGB(shader->GetNode(), OtString("subsurface_radius"));
  EXPECT_FLOAT_EQ(radius.r, 0.01f) << "scene units to renderer units";
  EXPECT_FLOAT_EQ(radius.b, 0.03f);
  EXPECT_EQ(OxNodeGetLink(shader->GetNode(), OtString("subsurface_radius")), texture->GetNode()) << "linked again";
  EXPECT_STREQ(OxNodeGetStr(texture->GetNode(), OtString("filename")).c_str(), "/maps/tex.0012.exr");
  // Exporting an image adds a record of the texture to the context, and the record carries the
  // renderer node that uses the file.
  ASSERT_FALSE(context.GetTextureRecords().empty());
  EXPECT_EQ(context.GetTextureRecords().back().node, texture->GetNode());
}

TEST_F(GraphShaderTranslators, ImageColourSpaceEditAsksForARefresh) {
  const NodeSpaceModule started(NodeSpaceModule::Nodes::ShaderNodes);
  const maxon::GraphNode image = AddNode(maxon::Id("com.quandrel.ostrel.shader.image"), "image");
  Set(image, "filename", maxon::Data(maxon::Url(maxon::String("/maps/plain.exr"))));
  Set(image, "color_space", maxon::Data(maxon::String("auto")));
  OstrelShaderTranslator* texture = Translate(image);
  texture->Export(0);
  texture->StoreDirtySnapshot();
  context.SetTextureChecks(false);  // no automatic .tx mode
  // The last exported frame is set to the current one, so a change of frame cannot be the reason
  // for what follows. That leaves the colour space edit.
  context.SetLastExportedFrame(context.GetDocumentFrame());

  // The node-material translator reports the edited node; its .tx file is stale.
  Set(image, "color_space", maxon::Data(maxon::String("linear")));
  texture->SetGraphNodeChanged(true);
  texture->InvalidateDirtyState();
  EXPECT_TRUE(texture->IsDirty());
  EXPECT_TRUE(context.HasTimeDependentShaders());
  // The flag served as the request for a refresh. It belongs to the context, so it is put back
  // after the check.
  context.SetTimeDependentShaders(false);
}

TEST_F(GraphShaderTranslators, SceneFileRoundTripOfANodeMaterial) {
  const NodeSpaceModule started(NodeSpaceModule::Nodes::ShaderNodes);
  context.SetRenderKind(RenderContext::kSceneExport);
  context.SetShaderGraphExport(true);
  maxon::GraphNode image, surface, osl;
  {
    maxon::GraphTransaction t = graph.BeginTransaction().GetValue();
    // The image and the surface are placed inside a group and the OSL node at the graph's root, so
    // the file shows a group constant for the first two.
    const maxon::GraphNode group = host_testing::AddGroupNode(graph.GetRoot(), maxon::Id("grp"), {}, {}).GetValue();
    image = host_testing::AddChildNode(group, maxon::Id("image"), maxon::Id("com.quandrel.ostrel.shader.image")).GetValue();
    surface = host_testing::AddChildNode(group, maxon::Id("standard_surface"),
                                         maxon::Id("com.quandrel.ostrel.shader.standard_surface")).GetValue();
    osl = graph.AddChild(maxon::Id("osl"), maxon::Id("com.quandrel.ostrel.shader.osl")).GetValue();
    ASSERT_TRUE(SetGraphPortValue(image, maxon::Id("filename"), maxon::Data(maxon::Url(maxon::String("/maps/a.png")))));
    ASSERT_TRUE(SetGraphPortValue(image, maxon::Id("sscale"), maxon::Data(Float64(2))));
    ASSERT_TRUE(SetGraphPortValue(surface, maxon::Id("base"), maxon::Data(Float64(0.25))));
    // The code declares an input called gain. The renderer builds the parameter "param_gain" from
    // it, and its presence after loading shows that the code itself came through the file.
    ASSERT_TRUE(SetGraphPortValue(osl, maxon::Id("code"), maxon::Data(maxon::String("shader s(float gain = 1) {}"))));
    ASSERT_TRUE(PortOf(image, ">", "output").Connect(PortOf(surface, "<", "base_color")));
    ASSERT_TRUE(t.Commit());
  }
  auto* materialTranslator = new MaterialDouble(material, &context);
  graph_.AddTranslator(materialTranslator);
  std::vector<AbstractShaderTranslator*> translators;
  for (const maxon::GraphNode& node : {image, surface, osl}) {
    AbstractShaderTranslator* translator = CreateGraphShaderTranslator(node, material, &context);
    ASSERT_NE(translator, nullptr);
    graph_.AddTranslator(translator);
    translator->SetNamePrefix("Mat");
    translator->EnsureNode();
    translator->PrepareMotionKeys(1);
    materialTranslator->graphNodes.push_back({node.GetPath(), translator});
    translators.push_back(translator);
  }
  // The exports run in a second loop, after every node has been made and listed. In this way no
  // translator meets a neighbour that does not exist yet.
  for (AbstractShaderTranslator* translator : translators) translator->Export(0);
  // The material translator links the graph's connections.
  translators[1]->LinkInput(OstrelShaderParam("base_color"), translators[1]->GetNode(), OtString("base_color"));

  TempFolderTree folders;
  const std::string path = folders.Path("material.osc");
  ASSERT_TRUE(OxSceneWrite(universe, path.c_str(), nullptr, nullptr));
  std::ifstream in(path);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The host-side switches of the nodes (on in a new node) are written as user constants.
  for (const char* expected : {"image", "standard_surface", "osl", "declare c4d.group \"constant STRING\"",
                               "c4d.group \"grp\"", "link \"base_color\"", "/maps/a.png", "sscale 2",
                               "c4d_uniform_sss_radius true", "c4d_uniform_scale true"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;

  // Read back, the values return into a node of a node material.
  OtUniverse* read = OxUniverse();
  ASSERT_TRUE(OxSceneLoad(read, path.c_str(), nullptr));
  const OtNode* readSurface = OxNodeLookUpByName(read, OxNodeGetName(translators[1]->GetNode()));
  const OtNode* readImage = OxNodeLookUpByName(read, OxNodeGetName(translators[0]->GetNode()));
  ASSERT_NE(readSurface, nullptr);
  ASSERT_NE(readImage, nullptr);
  EXPECT_EQ(OxNodeGetLink(readSurface, OtString("base_color")), readImage);
  EXPECT_STREQ(OxNodeGetStr(readImage, OtString("c4d.group")).c_str(), "grp");
  const OtNode* readOsl = OxNodeLookUpByName(read, OxNodeGetName(translators[2]->GetNode()));
  ASSERT_NE(readOsl, nullptr);
  EXPECT_NE(OxNodeEntryLookUpParameter(OxNodeGetNodeEntry(readOsl), OtString("param_gain")), nullptr)
      << "the code read back gives the node its parameters again";
  const maxon::GraphNode fresh = AddNode(maxon::Id("com.quandrel.ostrel.shader.standard_surface"), "standard_surface");
  OstrelGraphShaderNode freshNode(fresh, true);
  {
    maxon::GraphTransaction t = graph.BeginTransaction().GetValue();
    // Takes the values from the node that was read back, not from the original, so the 0.25
    // checked below has travelled through the scene file. With a scale of 1 lengths are left as
    // they are.
    ImportShaderNodeParameters(readSurface, &freshNode, SharedTranslatorUtil(), &context.GetColorManager(), 1.0);
    ASSERT_TRUE(t.Commit());
  }
  EXPECT_DOUBLE_EQ(freshNode.GetFloat(OstrelShaderParam("base")), 0.25);
  // The nodes read back belong to this universe and go with it, so it is destroyed after the last
  // use of readSurface, readImage and readOsl.
  OxUniverseDestroy(read);
}

TEST_F(GraphShaderTranslators, RebindFindsTheNodeAgainInTheMaterial) {
  const maxon::GraphNode node = AddNode(kTestAsset, "graph_test");
  Set(node, "amount", maxon::Data(Float64(0.25)));
  OstrelShaderTranslator* translator = Translate(node);
  translator->Export(0);
  EXPECT_FLOAT_EQ(OxNodeGetFlt(translator->GetNode(), OtString("amount")), 0.25f);

  // The material re-resolved: a material whose graph holds a node at the same path.
  BaseMaterial* other = OstrelShaderNetwork::AllocMaterial(0, String("Other"));
  doc->InsertMaterial(other);
  maxon::GraphModelRef otherGraph = other->GetGraph(NodeSpaceIds::NODESPACE).GetValue();
  {
    maxon::GraphTransaction t = otherGraph.BeginTransaction().GetValue();
    // The copy gets the same id as the first node, since the path is what leads the translator to
    // it. The amount of 0.5 instead of 0.25 shows which of the two nodes is read.
    const maxon::GraphNode copy = otherGraph.AddChild(maxon::Id("graph_test"), kTestAsset).GetValue();
    ASSERT_TRUE(SetGraphPortValue(copy, maxon::Id("amount"), maxon::Data(Float64(0.5))));
    ASSERT_TRUE(t.Commit());
  }
  // The translator keeps its renderer node and changes only the graph node it reads from. The next
  // export therefore writes 0.5 over the 0.25 without another EnsureNode.
  translator->RebindGraphNode(other);
  EXPECT_EQ(translator->GetOwnerMaterial(), other);
  EXPECT_TRUE(static_cast<OstrelGraphShaderNode*>(translator->GetShaderNode())->GetReadEffectiveValue());
  translator->Export(0);
  EXPECT_FLOAT_EQ(OxNodeGetFlt(translator->GetNode(), OtString("amount")), 0.5f);
}

TEST_F(GraphShaderTranslators, NodesInsideAGroupCarryItsPathForReimport) {
  maxon::GraphNode inner;
  {
    maxon::GraphTransaction t = graph.BeginTransaction().GetValue();
    const maxon::GraphNode group = host_testing::AddGroupNode(graph.GetRoot(), maxon::Id("grp"), {}, {}).GetValue();
    inner = host_testing::AddChildNode(group, maxon::Id("graph_test"), kTestAsset).GetValue();
    ASSERT_TRUE(t.Commit());
  }
  OstrelShaderTranslator* translator = Translate(inner);
  translator->Export(0);
  EXPECT_EQ(OxNodeLookUpUserParameter(translator->GetNode(), OtString("c4d.group")), nullptr) << "not in a render";
  context.SetRenderKind(RenderContext::kSceneExport);
  context.SetShaderGraphExport(true);
  translator->Export(0);
  ASSERT_NE(OxNodeLookUpUserParameter(translator->GetNode(), OtString("c4d.group")), nullptr);
  EXPECT_STREQ(OxNodeGetStr(translator->GetNode(), OtString("c4d.group")).c_str(), "grp");
  // A second motion key goes through the same code again. The user constant is already declared
  // then, and it must keep its value.
  translator->Export(1);
  EXPECT_STREQ(OxNodeGetStr(translator->GetNode(), OtString("c4d.group")).c_str(), "grp") << "declared once";
}

TEST_F(GraphShaderTranslators, ReferenceCyclesEndWithOneWarning) {
  const NodeSpaceModule started(NodeSpaceModule::Nodes::ShaderNodes);
  const maxon::Id referenceAsset("com.quandrel.ostrel.shader.reference");

  // A's shader is a reference to B, B's a reference back to A.
  BaseMaterial* other = OstrelShaderNetwork::AllocMaterial(0, String("Other"));
  doc->InsertMaterial(other);
  auto* aTranslator = new MaterialDouble(material, &context);
  auto* bTranslator = new MaterialDouble(other, &context);
  graph_.AddTranslator(aTranslator);
  graph_.AddTranslator(bTranslator);
  const maxon::GraphNode aNode = AddNode(referenceAsset, "reference");
  Set(aNode, "ref", Link(other));
  maxon::GraphModelRef otherGraph = other->GetGraph(NodeSpaceIds::NODESPACE).GetValue();
  maxon::GraphNode bNode;
  {
    maxon::GraphTransaction t = otherGraph.BeginTransaction().GetValue();
    bNode = otherGraph.AddChild(maxon::Id("reference"), referenceAsset).GetValue();
    // This port lies in the other material's graph, so its link value is made with that material
    // and not through the fixture's Link helper, which always uses the first one.
    ASSERT_TRUE(SetGraphPortValue(bNode, maxon::Id("ref"), maxon::MakeLinkValue(other, NodeSpaceIds::NODESPACE, material).GetValue()));
    ASSERT_TRUE(t.Commit());
  }
  auto* aReference = new ReferenceShaderTranslator(aNode, material, &context);
  auto* bReference = new ReferenceShaderTranslator(bNode, other, &context);
  graph_.AddTranslator(aReference);
  graph_.AddTranslator(bReference);
  // From here on GetNode of A asks A's reference, which asks material B, whose reference asks A
  // again. Without a guard in the references the call would not come to an end.
  aTranslator->shaderReference = aReference;
  bTranslator->shaderReference = bReference;
  aReference->Init();
  bReference->Init();
  // Cleared after the setup, so that the count of two comes from the lookups below and not from
  // the calls to Init.
  rendererMessages.clear();

  EXPECT_EQ(aTranslator->GetNode(), nullptr);
  EXPECT_EQ(aReference->GetOutputNode("shader"), nullptr);
  EXPECT_EQ(bReference->GetNode(), nullptr);
  EXPECT_EQ(RendererMessageCount("leads back to itself"), 2) << "one warning for each reference on the cycle";
  aTranslator->GetNode();
  EXPECT_EQ(RendererMessageCount("leads back to itself"), 2) << "and only once";

  // A material whose reference points at itself.
  Set(aNode, "ref", Link(material));
  EXPECT_EQ(aTranslator->GetNode(), nullptr);
}

TEST_F(GraphShaderTranslators, RendererValuesImportIntoTheGraphNode) {
  const maxon::GraphNode graphNode = AddNode(kTestAsset, "graph_test");
  OstrelGraphShaderNode shaderNode(graphNode, true);
  // The source is a renderer node filled directly, without a translator, as a node from a loaded
  // scene would be. Its name appears in the console messages checked below.
  OtNode* node = OxNode(universe, OtString("graph_test"), OtString("/imported"), nullptr);
  ASSERT_NE(node, nullptr);
  OxNodeSetFlt(node, OtString("amount"), 0.25f);
  OxNodeSetFlt(node, OtString("dist"), 1.0f);
  OxNodeSetFlt(node, OtString("angle"), 180.0f);
  OxNodeSetRGB(node, OtString("tint"), 0.5f, 0.25f, 1.0f);
  OxNodeSetInt(node, OtString("mode"), 1);
  OxNodeSetInt(node, OtString("choice"), 2);
  OxNodeSetStr(node, OtString("label"), OtString("text"));
  OxNodeSetFlt(node, OtString("hidden"), 9.0f);
  OxNodeSetFlt(node, OtString("loose"), 4.0f);
  hosttest::ClearConsole();

  OstrelColorManager& colors = context.GetColorManager();
  {
    maxon::GraphTransaction t = graph.BeginTransaction().GetValue();
    // The reverse of the export with a scale of 2: the distance 1 becomes 2, the angle of 180
    // degrees becomes pi, and the integer 1 of "mode" goes into a bool port. The writes need an
    // open transaction, which the caller provides.
    ImportShaderNodeParameters(node, &shaderNode, SharedTranslatorUtil(), &colors, 2.0);
    ASSERT_TRUE(t.Commit());
  }
  using Param = OstrelShaderParam;
  EXPECT_DOUBLE_EQ(shaderNode.GetFloat(Param("amount")), 0.25);
  EXPECT_DOUBLE_EQ(shaderNode.GetFloat(Param("dist")), 2.0) << "renderer units times the scale";
  EXPECT_NEAR(shaderNode.GetFloat(Param("angle")), 3.141592653589793, 1e-6);
  // The last argument is false here and true where the export tests compute their colours, so this
  // is the opposite direction of the conversion, with the same mode.
  const Vector tint = colors.ConvertColor(Vector(0.5, 0.25, 1.0), colors.GetHostOcioFlag(), false);
  EXPECT_NEAR(shaderNode.GetColor(Param("tint")).x, tint.x, 1e-6) << "converted with the host-OCIO flag as mode";
  EXPECT_TRUE(shaderNode.GetBool(Param("mode")));
  EXPECT_EQ(shaderNode.GetInt32(Param("choice")), 2);
  EXPECT_EQ(shaderNode.GetString(Param("label")), String("text"));
  EXPECT_DOUBLE_EQ(shaderNode.GetFloat(Param("hidden")), 0.0) << "not shown: not copied";
  EXPECT_EQ(ConsoleCount("hidden"), 0) << "and not reported";
  EXPECT_EQ(ConsoleCount("Import '/imported' graph_test node parameter 'keys' is ignored, array type parameter is not supported"), 1);
  EXPECT_EQ(ConsoleCount("Import '/imported' graph_test node parameter 'objs' is ignored, array type parameter is not supported"), 1);
  EXPECT_EQ(ConsoleCount("Import '/imported' graph_test node parameter 'target_name' is ignored, node link type parameter is not supported"), 1);
  EXPECT_EQ(ConsoleCount("Import '/imported' graph_test node parameter 'obj_names' is ignored, node list type parameter is not supported"), 1);
  // The total shows that the four parameters named above are the only ones reported. The node
  // pointer "target" and the parameter "missing" cause no such line.
  EXPECT_EQ(ConsoleCount("is ignored"), 4);

  // Vertex colours need the node space's own data type: unregistered, the value is reported.
  RegisterCustomDataTypesAndGuis();
  OstrelVColorData vcolor;
  vcolor.color = Vector(1, 0, 0);
  // Only the general custom data types were registered, not those of the node space. The converter
  // must report the failed write and return.
  ConvertVColorData(&shaderNode, Param("tint"), GeData(kVertexColorDataTypeId, vcolor));
  EXPECT_EQ(ConsoleCount("Failed to set parameter tint (vcolor)"), 1);

  // Nothing to read or nowhere to write: nothing happens.
  hosttest::ClearConsole();
  // Each call leaves out one side, first the renderer node and then the graph node. The console
  // was emptied just before, so even a single message would fail the test.
  ImportShaderNodeParameters(nullptr, &shaderNode, SharedTranslatorUtil(), &colors, 1.0);
  ImportShaderNodeParameters(node, nullptr, SharedTranslatorUtil(), &colors, 1.0);
  EXPECT_TRUE(hosttest::ConsoleLines().empty());
}

}  // namespace

}  // namespace graph_shader_translator_test
