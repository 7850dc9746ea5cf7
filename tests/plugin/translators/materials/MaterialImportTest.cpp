// Materials rebuilt from renderer shader nodes: one host node per renderer node (its type,
// name, values and "c4d_" settings), links as connections (ramp knots included), roots, the
// editor flag of shader-network materials and the groups of node materials; and a material
// exported to a scene file, read back into a fresh universe and imported again.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "c4d_baseshader.h"
#include "c4d_customdata.h"
#include "c4d_graphview.h"
#include "c4d_hosttypes.h"
#include "host_testing_nodes.h"
#include "plugin/translators/factory/BuiltinModule.h"
#include "plugin/colour/OstrelColorManager.h"
#include "plugin/registry/C4DOxShaders.h"
#include "plugin/util/core/ModuleManager.h"
#include "plugin/shader/NodeMaterialFixture.h"
#include "plugin/parameters/GVShaderTranslatorUtil.h"
#include "plugin/util/core/RendererSession.h"
#include "support/NodeSpaceModule.h"
#include "plugin/shader/OstrelGraphShaderNode.h"
#include "plugin/shader/OstrelGvShaderNode.h"
#include "plugin/shader/OstrelMaterialGraph.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/shader/NodeGraphValues.h"
#include "plugin/translators/framework/TranslatorHostIds.h"
#include "plugin/translators/framework/CreateTranslator.h"
#include "plugin/translators/materials/NodeMaterialImport.h"
#include "plugin/translators/materials/OstrelNodeMaterialTranslator.h"
#include "plugin/translators/materials/OstrelShaderNetworkMaterialTranslator.h"
#include "plugin/translators/materials/ShaderNetworkMaterialImport.h"
#include "plugin/translators/materials/ShaderNodeImport.h"
#include "plugin/util/documents/GraphNodeLayout.h"
#include "plugin/util/ids/HashName.h"
#include "support/ShaderNetworkDoubles.h"
#include "support/TempFolderTree.h"
#include "support/TranslatorFixture.h"

namespace material_import_test {  // this file's helpers and tests, apart from its neighbours'

using namespace translator_fixture;
using namespace node_material_test;
namespace Net = OstrelShaderNetwork;

namespace {

// Serves entry names and "entry.parameter" strings alike: Id("ramp_float") finds a shader entry,
// while Id("standard_surface.base_color") is both the container id and the input port id of that
// parameter on a graph-view node.
Int32 Id(const char* text) { return static_cast<Int32>(HashName(text)); }

// The host console's lines so far, joined.
std::string ConsoleText() {
  std::string text;
  // Each line gets its own line break, the last one too, so a comparison against the whole text
  // has to end in one.
  for (const std::string& line : hosttest::ConsoleLines()) text += line + "\n";
  return text;
}

// Sets a shader-network material ("network", "master") beside the node material of the base
// fixture ("material", "graph"), so that one test can import the same renderer node into both
// kinds. Source nodes are made by hand in "read", and the helpers describe what feeds a port as a
// short string that tests compare.
class MaterialImport : public NodeMaterialTest<TranslatorTest> {
protected:
  // The plug-in's module, from its folder as the host loads it; the shader nodes are
  // registered after it, as the plug-in's start registers them: the session and the entries'
  // records are read again with the module's metadata (the ramps' curve ports are named there).
  void BeforeNodeSpaceStarts() override {
    ModuleManager::GetInstance().Clear();
    // The folder has to be in place before the module is registered from it; TearDown puts the
    // earlier one back.
    hosttest::SetModuleFolder(TAMRIK_PLUGIN_DIR);
    RegisterBuiltinModule();
    shader_doubles::RegisterShaderNetworkDoubles();
    RendererSessionState::Get(false).Reset();
    SharedGVShaderTranslatorUtil()->ClearEntries();
  }
  void SetUp() override {
    NodeMaterialTest<TranslatorTest>::SetUp();
    context.SetDocument(doc);
    // The ramps registered their own graph-view nodes.
    RegisterGvNode("ramp_float", kOstrelRampFloatNodeId);
    // Both ramp entries are given their own operator id, which the import then has to choose over
    // the generic shader node.
    RegisterGvNode("ramp_rgb", kOstrelRampRgbNodeId);
    network = shader_doubles::AllocNetworkMaterial("Net");
    doc->InsertMaterial(network);
    master = Net::GetNodeMaster(network);
    // The nodes to import live in a universe of their own. The export writes to "universe", so
    // whatever is found in "read" was made by the test or came out of the scene file.
    read = OxUniverse();
  }
  void TearDown() override {
    OxUniverseDestroy(read);
    // The entries belong to the shared C4DOxShaders instance and not to this fixture, so the ids
    // overwritten by RegisterGvNode have to be put back by hand.
    for (auto& [info, hostId] : savedHostIds) info->hostId = hostId;
    translators.Clear(true);
    // The node space goes before the folder, the entries and the module that were set up ahead of
    // it; the base fixture is torn down last.
    nodeSpace.reset();
    hosttest::SetModuleFolder(previousFolder);
    SharedGVShaderTranslatorUtil()->ClearEntries();
    ModuleManager::GetInstance().Clear();
    NodeMaterialTest<TranslatorTest>::TearDown();
  }
  // A missing entry fails the test but leaves just this helper, because a gtest ASSERT returns
  // from the function it stands in; SetUp then carries on.
  void RegisterGvNode(const char* entry, Int32 gvPluginId) {
    auto* info = C4DOxShaders::GetInstance(true)->Find(Id(entry));
    ASSERT_NE(info, nullptr);
    savedHostIds.emplace_back(info, info->hostId);
    info->hostId = gvPluginId;
  }

  // The node belongs to "read", so tests can leave it there: TearDown destroys the universe.
  OtNode* Make(const char* entry, const char* name) { return OxNode(read, OtString(entry), OtString(name)); }
  // The array helpers fill the parallel arrays of a ramp: element i of the positions, of the
  // values or colours and of the interpolations together describe knot i, so a test gives them
  // equal lengths.
  static void SetFloats(OtNode* node, const char* name, std::initializer_list<float> values) {
    OtArray* array = OxArrayAllocate(static_cast<uint32_t>(values.size()), 1, OX_TYPE_FLOAT);
    uint32_t i = 0;
    for (float v : values) OxArraySetFlt(array, i++, v);
    OxNodeSetArray(node, OtString(name), array);
  }
  static void SetInts(OtNode* node, const char* name, std::initializer_list<int> values) {
    OtArray* array = OxArrayAllocate(static_cast<uint32_t>(values.size()), 1, OX_TYPE_INT);
    uint32_t i = 0;
    for (int v : values) OxArraySetInt(array, i++, v);
    OxNodeSetArray(node, OtString(name), array);
  }
  // Takes no parameter name because the colour ramp keeps its knot colours in "color"; the float
  // ramp uses "value" and goes through SetFloats.
  static void SetColors(OtNode* node, std::initializer_list<OtRGB> values) {
    OtArray* array = OxArrayAllocate(static_cast<uint32_t>(values.size()), 1, OX_TYPE_RGB);
    uint32_t i = 0;
    for (const OtRGB& v : values) OxArraySetRGB(array, i++, v);
    OxNodeSetArray(node, OtString("color"), array);
  }
  static void Label(OtNode* node, const char* name, const char* text) {
    // The parameter is not one of the node's own, so it has to be declared before a value can be
    // set.
    OxNodeDeclare(node, OtString(name), "constant STRING");
    OxNodeSetStr(node, OtString(name), OtString(text));
  }

  // A shader node of the legacy network or of the node material, made from one renderer node.
  std::unique_ptr<OstrelShaderNode> ImportInto(OtNode* source, bool nodeMaterial, Float scale = 1.0) {
    // Which member is filled chooses the kind of node that is made: the graph for a node material,
    // the node master for a shader network. With neither there is nothing to import into and the
    // result is null.
    OstrelMaterialGraph target;
    if (nodeMaterial) target.graph = graph;
    else target.nodeMaster = master;
    // ImportShaderNode leaves the transaction to its caller, and the graph refuses changes outside
    // one. The pair is not needed for the network case but is kept for both.
    Begin();
    std::unique_ptr<OstrelShaderNode> made(ImportShaderNode(source, target, context.GetColorManager(), scale));
    Commit();
    return made;
  }
  static GvNode* GvOf(const std::unique_ptr<OstrelShaderNode>& node) {
    // The cast is unchecked, so this may be used just for nodes imported with nodeMaterial false.
    // A failed import passes through as null.
    return node ? static_cast<OstrelGvShaderNode*>(node.get())->GetGvNode() : nullptr;
  }
  // The graph-view node of that name under the master's root.
  GvNode* FindGv(const char* name, GvNodeMaster* in = nullptr) {
    std::vector<GvNode*> nodes;
    // Searches the fixture's own master unless another is given, as for a material read back. The
    // first match wins, so the nodes of one test need different names.
    Net::CollectGvNodes(in ? in : master, nodes);
    for (GvNode* node : nodes)
      if (node->GetName().GetUtf8() == name) return node;
    return nullptr;
  }
  // The node and port feeding a graph-view input; "-" when free.
  static std::string GvSource(GvNode* node, Int32 portId) {
    GvNode* source = nullptr;
    GvPort* port = nullptr;
    // Leaves the source null for a free input. Otherwise the answer is the source's name and
    // output port, such as "image:2".
    Net::GetGvInputSource(node, portId, source, port);
    return source ? source->GetName().GetUtf8() + ":" + std::to_string(port->GetMainID()) : "-";
  }
  // The port feeding a graph input (by name, "a/b" into child ports); "-" when free.
  static std::string GraphSource(const maxon::GraphNode& node, const char* port) {
    const maxon::Result<maxon::GraphNode> found = Net::FindGraphPort(node, port);
    // A missing port gets its own answer, so that a test expecting "-" fails when the port was
    // never made instead of taking it for a free one.
    if (!found || !found.GetValue().IsValid()) return "<no port>";
    std::vector<maxon::GraphConnection> incoming;
    found.GetValue().GetConnections(maxon::PORT_DIR::INPUT, incoming);
    return incoming.empty() ? "-" : Text(incoming.front().port.GetPath());
  }
  maxon::GraphNode GraphNodeAt(const char* path) { return graph.GetNode(maxon::NodePath::FromCString(path)); }

  // Each entry with the id it had before RegisterGvNode changed it; TearDown writes these back.
  std::vector<std::pair<NodeEntryInfo*, Int32>> savedHostIds;
  // The plain name "graph" means the material's node graph in this class and hides the translation
  // graph of TranslatorTest, which is reached through this reference.
  TranslationGraph& translators = TranslatorTest::graph;
  BaseMaterial* network = nullptr;
  GvNodeMaster* master = nullptr;
  OtUniverse* read = nullptr;
  // Read while the fixture is constructed, which is before SetUp points the host to the plug-in's
  // folder.
  std::string previousFolder = GeGetPluginPath().GetString().GetUtf8();
};

// ---- one node

TEST_F(MaterialImport, TheEntryChoosesTheHostNode) {
  OtNode* noise = Make("c4d_noise", "/Mat|Noise");
  OxNodeSetInt(noise, OtString("noise"), 3);
  OxNodeSetInt(noise, OtString("space"), 1);
  const auto hostNoise = ImportInto(noise, false);
  ASSERT_NE(GvOf(hostNoise), nullptr);
  EXPECT_EQ(GvOf(hostNoise)->GetOperatorID(), ID_C4D_SHADER_GV_OPERATOR);
  EXPECT_EQ(GvOf(hostNoise)->GetName().GetUtf8(), "Noise") << "the leaf of the node's name";
  Int32 x = 0, y = 0;
  // Without a "c4d_node_coords" parameter the node stays at the import's default place, 250;200.
  GetGraphNodePosition(GvOf(hostNoise), x, y);
  EXPECT_EQ(x, 250);
  EXPECT_EQ(y, 200);
  // A host shader is not the graph-view node itself: the operator's container links to it, and the
  // noise settings sit in the shader's own container.
  BaseList2D* held = GvOf(hostNoise)->GetOpContainerInstance()->GetLink(C4D_SHADER_NODE_SHADER, doc);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->GetType(), Xnoise);
  // The values are translated, not copied: the renderer's noise 3 is expected as 2004 and its
  // space 1 as 2100.
  EXPECT_EQ(held->GetDataInstance()->GetInt32(SLA_NOISE_NOISE), 2004);
  EXPECT_EQ(held->GetDataInstance()->GetInt32(SLA_NOISE_SPACE), 2100);

  const auto ramp = ImportInto(Make("ramp_float", "ramp"), false);
  EXPECT_EQ(GvOf(ramp)->GetOperatorID(), kOstrelRampFloatNodeId) << "the entry's own graph-view node";
  // No operator id was registered for this entry, so it falls back to the generic node, which
  // keeps the entry as its type id. The name shows that "/" separates a leaf as "|" does:
  // "a/b/tex" gives "tex".
  const auto image = ImportInto(Make("image", "a/b/tex"), false);
  EXPECT_EQ(GvOf(image)->GetOperatorID(), kOstrelShaderNodeId) << "the generic node";
  EXPECT_EQ(image->GetTypeId(), EntryIds::kImage);
  EXPECT_EQ(GvOf(image)->GetName().GetUtf8(), "tex");

  const auto graphImage = ImportInto(Make("image", "m|tex"), true);
  ASSERT_NE(graphImage, nullptr);
  // The path comes from the entry and the visible name from the renderer node, so "m|tex" is found
  // at "image" but is called "tex".
  EXPECT_EQ(Text(static_cast<OstrelGraphShaderNode*>(graphImage.get())->GetGraphNode().GetPath()), "image");
  EXPECT_EQ(graphImage->GetName().GetUtf8(), "tex");

  // The renderer can make this node, yet it is no shader the plug-in knows; the import answers
  // null instead of falling back to the generic node.
  EXPECT_EQ(ImportInto(Make("persp_camera", "unknown"), false), nullptr) << "no registered shader";
  EXPECT_EQ(ImportInto(nullptr, false), nullptr);
}

TEST_F(MaterialImport, SubsurfaceRadiusComesBackInDocumentUnits) {
  OtNode* surface = Make("standard_surface", "surface");
  OxNodeSetRGB(surface, OtString("subsurface_radius"), 1.0f, 0.5f, 0.25f);
  for (bool nodeMaterial : {false, true}) {
    // The scale multiplies the radius on import: with 100, the colour (1, 0.5, 0.25) has to come
    // back as (100, 50, 25).
    const auto node = ImportInto(surface, nodeMaterial, 100.0);
    ASSERT_NE(node, nullptr);
    // The parameter is given by id and by name, so that the same read works on a graph-view node
    // and on a node of the graph.
    const Vector radius = node->GetColor(OstrelShaderParam(276268506, "subsurface_radius"));
    EXPECT_NEAR(radius.x, 100.0, 1e-4) << nodeMaterial;
    EXPECT_NEAR(radius.y, 50.0, 1e-4);
    EXPECT_NEAR(radius.z, 25.0, 1e-4);
  }
}

// Settings of the host travel as user parameters of the renderer node. A value that cannot be used
// is reported on the console by its parameter name and leaves the host's setting as it was,
// without stopping the import of the node.
TEST_F(MaterialImport, HostSettingsComeBackFromUserParameters) {
  struct Case {
    const char* coords;
    bool applied;
  };
  // The text holds left, top, width and height. Leading blanks and text after the fourth number
  // are accepted; too few numbers, a letter, a number beyond the Int32 range (99999999999 against
  // 2147483647) and an empty text are refused.
  const Case cases[] = {{"120;40;200;80", true}, {" 120; 40;200;80 tail", true}, {"120;40;200", false},
                        {"120;40;x;80", false},  {"120;40;200;99999999999", false}, {"", false}};
  for (const Case& c : cases) {
    OtNode* image = Make("image", "image");
    Label(image, "c4d_node_coords", c.coords);
    // Cleared for each case, so that a complaint about an earlier text cannot stand in for this
    // one.
    hosttest::ClearConsole();
    const auto node = ImportInto(image, false);
    Int32 left = 0, top = 0, right = 0, bottom = 0;
    GetGraphNodeBounds(GvOf(node), left, top, right, bottom);
    if (c.applied) {
      EXPECT_EQ(left, 120) << c.coords;
      EXPECT_EQ(top, 40);
      // The third number is a width and not a right edge: read as an edge, 200 would leave a width
      // of 80.
      EXPECT_EQ(right - left, 200);
      EXPECT_EQ(bottom - top, 80);
    } else {
      // A refused text is refused whole: "120;40;200" has a good left value, yet the node is still
      // at 250.
      EXPECT_EQ(left, 250) << c.coords << ": the node stays where it was made";
      EXPECT_NE(ConsoleText().find("c4d_node_coords"), std::string::npos) << c.coords;
    }
    // Frees the name "image" in the universe for the next case.
    OxNodeDestroy(image);
  }

  OtNode* image = Make("image", "timed");
  OxNodeDeclare(image, OtString("c4d_timing_enable"), "constant BOOL");
  OxNodeSetBool(image, OtString("c4d_timing_enable"), true);
  OxNodeDeclare(image, OtString("c4d_timing_fps"), "constant FLOAT");
  OxNodeSetFlt(image, OtString("c4d_timing_fps"), 24.0f);
  OxNodeDeclare(image, OtString("c4d_timing_rangeto"), "constant FLOAT");
  // Kept by the host as a time, which is why it is read back below with GetTime, in seconds.
  OxNodeSetFlt(image, OtString("c4d_timing_rangeto"), 2.5f);
  OxNodeDeclare(image, OtString("c4d_timing_from"), "constant STRING");  // of the wrong type
  OxNodeSetStr(image, OtString("c4d_timing_from"), OtString("7"));
  OxNodeDeclare(image, OtString("c4d_node_color"), "constant RGB");
  OxNodeSetRGB(image, OtString("c4d_node_color"), 0.25f, 0.5f, 1.0f);
  Label(image, "c4d_node_coords", "120;40;200;80");
  hosttest::ClearConsole();
  const auto gvImage = ImportInto(image, false);
  // Reads the operator's container directly by id, which checks where the values are stored and
  // not just that the wrapper can find them.
  const BaseContainer* op = GvOf(gvImage)->GetOpContainerInstance();
  EXPECT_TRUE(op->GetBool(682337404)) << "timing_enable";
  EXPECT_DOUBLE_EQ(op->GetFloat(1126913402), 24.0) << "timing_fps";
  EXPECT_DOUBLE_EQ(gvImage->GetTime(OstrelShaderParam(1926253907, "timing_rangeto")).Get(), 2.5);
  EXPECT_EQ(op->GetInt32(1466565553), 0) << "timing_from of the wrong type is left alone";
  EXPECT_NE(ConsoleText().find("c4d_timing_from"), std::string::npos);
  GeData color;
  // The colour is a parameter of the graph-view node itself, so it is not looked for in the
  // operator's container.
  GvOf(gvImage)->GetParameter(DescID(GV_NODE_COLOR), color);
  EXPECT_NEAR(color.GetVector().y, 0.5, 1e-6);

  // A node-material node takes the timing but has no editor box.
  const auto graphImage = ImportInto(image, true);
  EXPECT_TRUE(graphImage->GetBool(OstrelShaderParam(682337404, "timing_enable")));
  EXPECT_DOUBLE_EQ(graphImage->GetFloat(OstrelShaderParam(1126913402, "timing_fps")), 24.0);

  OtNode* surface = Make("standard_surface", "uniform");
  OxNodeDeclare(surface, OtString("c4d_uniform_sss_radius"), "constant BOOL");
  OxNodeSetBool(surface, OtString("c4d_uniform_sss_radius"), true);
  // The temporary wrapper lives until the end of the full expression, long enough for the chain
  // that reads through it.
  EXPECT_TRUE(GvOf(ImportInto(surface, false))->GetOpContainerInstance()->GetBool(830926123));
}

// ---- shader-network materials

TEST_F(MaterialImport, LinksBecomeGraphViewConnections) {
  OtNode* image = Make("image", "/Mat|image");
  OtNode* surface = Make("standard_surface", "/Mat|surface");
  OtNode* ramp = Make("ramp_float", "/Mat|ramp");
  OtNode* knotShader = Make("image", "/Mat|knot");
  // Exists in the same universe but is left out of the set given to the import below, unlike
  // "unknown", which is in the set and cannot be imported. Both links have to be dropped, each for
  // its own reason.
  OtNode* outsider = Make("image", "/Other|image");
  OtNode* unknown = Make("persp_camera", "/Mat|camera");
  // The source comes first, then the input and the node that owns it; OxNodeLinkOutput adds the
  // name of the source's output component after the source.
  OxNodeLink(image, OtString("base_color"), surface);
  OxNodeLinkOutput(image, OtString("g"), surface, OtString("specular_color"));
  OxNodeLink(outsider, OtString("coat_color"), surface);
  OxNodeLink(unknown, OtString("emission_color"), surface);
  SetFloats(ramp, "position", {0.0f, 1.0f});
  SetFloats(ramp, "value", {0.0f, 1.0f});
  SetInts(ramp, "interpolation", {2, 2});
  // Links into one element of the array, the value of the second knot, and not into the parameter
  // as a whole.
  OxNodeLink(knotShader, OtString("value[1]"), ramp);

  hosttest::ClearConsole();
  // The two null arguments are the surface and displacement roots. The set may come in any order,
  // since connections are looked for between the nodes that were made.
  ImportShaderNetworkMaterialShaders({image, surface, ramp, knotShader, unknown}, nullptr, nullptr, network, doc,
                                     context.GetColorManager(), 1.0);
  GvNode* gvSurface = FindGv("surface");
  ASSERT_NE(gvSurface, nullptr);
  EXPECT_EQ(GvSource(gvSurface, Id("standard_surface.base_color")), "image:0") << "the whole output";
  // Output 0 carries the whole colour and the components have ports of their own, so a link from
  // "g" must not end up on port 0.
  EXPECT_EQ(GvSource(gvSurface, Id("standard_surface.specular_color")), "image:2") << "component g";
  EXPECT_EQ(GvSource(gvSurface, Id("standard_surface.coat_color")), "-") << "a source outside the set";
  EXPECT_EQ(GvSource(gvSurface, Id("standard_surface.emission_color")), "-") << "a source that was not imported";
  // On the host's ramp node each knot value has an input port of its own; 10201 is the one that
  // "value[1]" has to reach.
  EXPECT_EQ(GvSource(FindGv("ramp"), 10201), "knot:0") << "knot 1's value";
  EXPECT_EQ(FindGv("camera"), nullptr);
  // A node that cannot be imported is reported once by its full name and the rest of the set is
  // still imported.
  EXPECT_EQ(RendererMessageCount("Failed to import shader /Mat|camera"), 1);
  EXPECT_EQ(Net::GetGvShaderRootNode(master), nullptr) << "no root given";
  // Asks the node editor to arrange the new nodes; the import sets it once it has something to
  // place.
  EXPECT_TRUE(network->GetDataInstance()->GetBool(NODE_EDITOR_OWNER_ALIGN_REQUEST));
}

// The host nodes come in the order of the file, not in the order of the handles' addresses
// (which differ from run to run).
TEST_F(MaterialImport, NodesAreMadeInTheOrderOfTheirUniverse) {
  // Handles freed just before are handed out again last-freed first, so the nodes made next
  // get addresses that fall as they are made.
  std::vector<OtNode*> spare;
  // The six are made first and freed afterwards, so that six separate blocks are free at the same
  // time. Were each freed at once, the next could take the same block again.
  for (int i = 0; i < 6; ++i) spare.push_back(Make("image", ("spare" + std::to_string(i)).c_str()));
  // If the allocator hands out blocks as described, n0 gets the block of spare5, n1 that of
  // spare4, and so on down to n5 with that of spare0.
  for (OtNode* node : spare) OxNodeDestroy(node);
  std::vector<std::string> names;
  // A set of pointers is sorted by address. With falling addresses a plain walk over it would
  // visit n5 first and n0 last, the reverse of what is expected below.
  std::set<OtNode*> nodes;
  for (int i = 0; i < 6; ++i) {
    names.push_back("n" + std::to_string(i));
    nodes.insert(Make("image", names.back().c_str()));
  }
  ImportShaderNetworkMaterialShaders(nodes, nullptr, nullptr, network, doc, context.GetColorManager(), 1.0);
  std::vector<std::string> made;
  // Walks the siblings under the master's root, whose order is the order in which the import put
  // them there.
  for (GvNode* node = master->GetRoot()->GetDown(); node; node = node->GetNext()) {
    const std::string name = node->GetName().GetUtf8();
    // Keeps just the imported names, as the root may hold other nodes besides.
    if (std::find(names.begin(), names.end(), name) != names.end()) made.push_back(name);
  }
  EXPECT_EQ(made, names);
  // Checks the ordering by itself too: it must neither lose nor repeat a node, and must give the
  // names in the order they were made.
  EXPECT_EQ(InImportOrder(nodes).size(), names.size());
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(OxNodeGetName(InImportOrder(nodes)[i]).str(), names[i]);
}

// Covers both root slots, then the inputs for which the import has to return early. The editor
// flag serves as the sign that it went on to do work.
TEST_F(MaterialImport, RootsAreConnectedAndEmptyImportsDoNothing) {
  OtNode* surface = Make("standard_surface", "surface");
  OtNode* displacement = Make("image", "height");
  ImportShaderNetworkMaterialShaders({surface, displacement}, surface, displacement, network, doc,
                                     context.GetColorManager(), 1.0);
  EXPECT_EQ(Net::GetGvShaderRootNode(master), FindGv("surface"));
  EXPECT_EQ(Net::GetGvDisplacementRootNode(master), FindGv("height"));

  // A second material is needed here, because the import above has already set the flag on the
  // first.
  BaseMaterial* other = shader_doubles::AllocNetworkMaterial("Empty");
  doc->InsertMaterial(other);
  ImportShaderNetworkMaterialShaders({}, nullptr, nullptr, other, doc, context.GetColorManager(), 1.0);
  EXPECT_FALSE(other->GetDataInstance()->GetBool(NODE_EDITOR_OWNER_ALIGN_REQUEST)) << "an empty node set";
  // A plain material has no node master, so there is no place for the nodes even though the set
  // and the root are good.
  BaseMaterial* plain = BaseMaterial::Alloc(Mmaterial);
  doc->InsertMaterial(plain);
  ImportShaderNetworkMaterialShaders({surface}, surface, nullptr, plain, doc, context.GetColorManager(), 1.0);
  EXPECT_FALSE(plain->GetDataInstance()->GetBool(NODE_EDITOR_OWNER_ALIGN_REQUEST)) << "no node master";
  // With a null material there is nothing to look at afterwards; the check is that the call
  // returns.
  ImportShaderNetworkMaterialShaders({surface}, surface, nullptr, nullptr, doc, context.GetColorManager(), 1.0);
}

// ---- node materials

TEST_F(MaterialImport, LinksBecomeGraphConnectionsAndRootsFeedTheEndNode) {
  const maxon::GraphNode end = EndNode();
  OtNode* noise = Make("noise", "noise");
  OtNode* surface = Make("standard_surface", "surface");
  OtNode* ramp = Make("ramp_rgb", "ramp");
  OtNode* unknown = Make("persp_camera", "camera");
  OxNodeLinkOutput(noise, OtString("g"), surface, OtString("base"));
  OxNodeLink(ramp, OtString("base_color"), surface);
  OxNodeLink(unknown, OtString("coat_color"), surface);
  SetFloats(ramp, "position", {0.0f, 1.0f});
  SetColors(ramp, {{0, 0, 0}, {1, 1, 1}});
  SetInts(ramp, "interpolation", {2, 2});
  // The same kind of element link as for the shader network, but in the graph it has to arrive at
  // a child port: "color[1]" becomes "gradient/_1/color".
  OxNodeLink(noise, OtString("color[1]"), ramp);

  hosttest::ClearConsole();
  // Called without Begin and Commit, unlike ImportShaderNode: this function opens and closes its
  // own transaction.
  ImportNodeMaterialShaders({noise, surface, ramp, unknown}, surface, nullptr, material, doc, context.GetColorManager(),
                            1.0);
  const maxon::GraphNode graphSurface = GraphNodeAt("standard_surface");
  ASSERT_TRUE(graphSurface.IsValid());
  // The part after "/>/" is the output port, and a component follows the port's name after a dot;
  // the whole output, as for the ramp below, has no such ending.
  EXPECT_EQ(GraphSource(graphSurface, "base"), "noise/>/output.g");
  EXPECT_EQ(GraphSource(graphSurface, "base_color"), "ramp_rgb/>/output");
  EXPECT_EQ(GraphSource(graphSurface, "coat_color"), "-");
  EXPECT_EQ(GraphSource(GraphNodeAt("ramp_rgb"), "gradient/_1/color"),
            "noise/>/output");
  // The first knot has a port too, and the answer "-" shows that it exists and was left free.
  EXPECT_EQ(GraphSource(GraphNodeAt("ramp_rgb"), "gradient/_0/color"), "-");
  EXPECT_EQ(GraphSource(end, "shader"), "standard_surface/>/output");
  EXPECT_EQ(GraphSource(end, "displacement"), "-");
  EXPECT_EQ(RendererMessageCount("Failed to import shader camera"), 1);
  // Adding a node outside a transaction is refused, so a success here would mean that the import
  // had left its own open.
  EXPECT_FALSE(graph.AddChild(maxon::Id("late"), NodeSpaceIds::MATERIAL)) << "the import's transaction is closed";
}

TEST_F(MaterialImport, GroupsAreRebuiltByTheirWholePath) {
  // "A/B" and "A" and, apart, "C/B": a group B inside A and another inside C.
  struct Row {
    const char* name;
    const char* group;  // null: no label
  };
  // Tells apart a missing label, an empty one and one on a node that fails to import. The first
  // two both mean the top level; the last must leave no entry behind.
  const Row rows[] = {{"inB", "A/B"}, {"inA", "A"}, {"inCB", "C/B"}, {"top", nullptr}, {"blank", ""}, {"lost", "A/B"}};
  std::set<OtNode*> nodes;
  for (const Row& row : rows) {
    OtNode* node = Make(std::string(row.name) == "lost" ? "persp_camera" : "image", row.name);
    if (row.group) Label(node, "c4d.group", row.group);
    nodes.insert(node);
  }
  ImportNodeMaterialShaders(nodes, nullptr, nullptr, material, doc, context.GetColorManager(), 1.0);

  // Where each imported node landed, by its name.
  std::map<std::string, std::string> parents;
  std::vector<maxon::GraphNode> walk{graph.GetRoot()};
  // Visits the whole graph with a stack of its own instead of recursion, going down into groups as
  // they are met.
  while (!walk.empty()) {
    const maxon::GraphNode node = walk.back();
    walk.pop_back();
    std::vector<maxon::GraphNode> children;
    node.GetChildren(children, maxon::NODE_KIND::NODE);
    for (const maxon::GraphNode& child : children) {
      walk.push_back(child);
      OstrelGraphShaderNode wrapped(child, false);
      // Groups are the nodes that have child nodes, so this records shader nodes and leaves the
      // groups out. The value is the path of the parent, which is empty for the root.
      if (!HasChildNodes(child)) parents[wrapped.GetName().GetUtf8()] = Text(node.GetPath());
    }
  }
  const std::string inB = parents["inB"], inA = parents["inA"], inCB = parents["inCB"];
  EXPECT_EQ(parents["top"], "");
  EXPECT_EQ(parents["blank"], "");
  // Asked with count, since operator[] would itself add the entry.
  EXPECT_EQ(parents.count("lost"), 0u);
  ASSERT_FALSE(inA.empty());
  // Searching backwards from position 0 can match at the start alone, which makes this a test for
  // a prefix. With A at "x", B has to lie at "x/y": it begins with "x/" and holds one slash.
  EXPECT_EQ(inB.rfind(inA + "/", 0), 0u) << inB << " lies inside " << inA;
  EXPECT_EQ(std::count(inB.begin(), inB.end(), '/'), 1) << "B directly inside A: " << inB;
  // Looking groups up by their last name alone would put both nodes into one B.
  EXPECT_NE(inCB, inB) << "two groups named B under different parents stay two";
  EXPECT_EQ(std::count(inCB.begin(), inCB.end(), '/'), 1) << inCB;
  EXPECT_EQ(inCB.rfind(inA + "/", 0), std::string::npos) << inCB << " is not inside A";
}

TEST_F(MaterialImport, AGroupTheGraphRefusesEndsTheGroupRebuildWithOneError) {
  OtNode* node = Make("image", "image");
  Label(node, "c4d.group", "A");
  const std::set<OtNode*> nodes{node};
  ImportedShaderNodeMap imported;
  Begin();
  // The target has neither a graph nor a node master, so the import has no place to make the node.
  std::unique_ptr<OstrelShaderNode> made(ImportShaderNode(node, OstrelMaterialGraph(), context.GetColorManager(), 1.0));
  EXPECT_EQ(made, nullptr) << "no network";
  const maxon::GraphNode image = Add("image", "image");
  // The map is filled by hand with a node that is already in the graph, so that the group step can
  // be tried without the steps before it.
  imported[node] = std::make_unique<OstrelGraphShaderNode>(image, false);
  Commit();

  // Switched on after the node is in place, so that it meets the group step alone, and off again
  // before the checks, as it is a setting of the host double and not of this graph.
  host_testing::RefuseGraphRequests(true);
  hosttest::ClearConsole();
  Begin();
  ImportNodeMaterialGroups(material, nodes, imported);
  Commit();
  host_testing::RefuseGraphRequests(false);
  // Compares the whole console text, so a second message for the same failure would break the
  // test.
  EXPECT_EQ(ConsoleText(), "[tamrik] ERROR | Failed to import Group nodes in material: Node: The graph of the material cannot be read now. \n");
  // The path is unchanged: the node stays at the top level when its group cannot be made.
  EXPECT_EQ(Text(image.GetPath()), "image");

  hosttest::ClearConsole();
  ImportNodeMaterialGroups(material, nodes, imported);  // outside a transaction: the graph refuses
  EXPECT_NE(ConsoleText().find("Failed to import Group nodes in material: Node"), std::string::npos) << ConsoleText();
  EXPECT_EQ(Text(image.GetPath()), "image");
}

// ---- through a scene file

class MaterialRoundTrip : public MaterialImport {
protected:
  // Exports the material as a scene export would, writes the universe to a scene file and
  // reads it into the import's universe; answers the surface root read back.
  OtNode* ExportAndRead(BaseMaterial* exported) {
    // The context has to say what is being rendered before the translator is created from it.
    context.SetRenderKind(RenderContext::kSceneExport);
    context.SetShaderGraphExport(true);
    AbstractTranslator* translator = CreateTranslator(exported, &context, true);
    // ASSERT cannot be used here, as it needs a function that returns void; the failure is
    // recorded and the null is handed back by hand.
    EXPECT_NE(translator, nullptr);
    if (!translator) return nullptr;
    translators.AddTranslator(translator);
    // Each pass runs over the whole list before the next one starts, so when a translator exports,
    // the nodes of the others in the list exist already and can be linked to.
    for (auto it = translators.Begin(); it != translators.End(); ++it) (*it)->EnsureNode();
    for (auto it = translators.Begin(); it != translators.End(); ++it) (*it)->PrepareMotionKeys(1);
    for (auto it = translators.Begin(); it != translators.End(); ++it) (*it)->Export(0);
    const std::string path = folder.Path("material.osc");
    EXPECT_TRUE(OxSceneWrite(universe, path.c_str(), nullptr, nullptr));
    EXPECT_TRUE(OxSceneLoad(read, path.c_str(), nullptr));
    OtNode* surface = nullptr;
    OtNodeIterator* it = OxUniverseGetNodeIterator(read, OX_NODE_SHADER);
    while (!OxNodeIteratorFinished(it)) {
      OtNode* node = OxNodeIteratorGetNext(it);
      nodesRead.insert(node);
      // The export marks the surface root with this user parameter, which is how it is found again
      // in the file. Without a marked node the answer is null, which callers check.
      if (OxNodeLookUpUserParameter(node, OtString("material_surface"))) surface = node;
    }
    OxNodeIteratorDestroy(it);
    return surface;
  }
  TempFolderTree folder;
  // Filled by ExportAndRead with the shader nodes found in "read", as the set to import; the nodes
  // stay owned by that universe.
  std::set<OtNode*> nodesRead;
};

TEST_F(MaterialRoundTrip, AShaderNetworkMaterialComesBackEqual) {
  // Takes the operator first and then what it holds: a renderer entry for the plug-in's nodes, or
  // a host shader type such as Xnoise for the host's shader operator.
  auto add = [&](Int32 op, Int32 type, const char* name) {
    GvNode* node = Net::CreateGvShaderNode(master, op, type, 10, 10, nullptr);
    node->SetName(String(name));
    return node;
  };
  GvNode* image = add(kOstrelShaderNodeId, EntryIds::kImage, "tex");
  image->GetOpContainerInstance()->SetFilename(Id("image.filename"), Filename(String("/maps/wood.png")));
  image->GetOpContainerInstance()->SetBool(Id("image.timing_enable"), true);
  image->GetOpContainerInstance()->SetFloat(Id("image.timing_fps"), 24.0);
  image->GetOpContainerInstance()->SetInt32(Id("image.timing_to"), 12);
  GvNode* surface = add(kOstrelShaderNodeId, Id("standard_surface"), "surface");
  surface->GetOpContainerInstance()->SetFloat(Id("standard_surface.base"), 0.25);
  GvNode* noise = add(ID_C4D_SHADER_GV_OPERATOR, Xnoise, "grain");
  BaseList2D* noiseShader = noise->GetOpContainerInstance()->GetLink(C4D_SHADER_NODE_SHADER, doc);
  ASSERT_NE(noiseShader, nullptr);
  noiseShader->GetDataInstance()->SetInt32(SLA_NOISE_NOISE, 2003);
  noiseShader->GetDataInstance()->SetInt32(SLA_NOISE_SPACE, 2100);
  GvNode* ramp = add(kOstrelRampFloatNodeId, Id("ramp_float"), "curve");
  {
    SplineData spline;
    // Makes a falling line with knots at (0, 1), (0.5, 0.5) and (1, 0). Position and value differ
    // at both ends, so swapping them would show.
    for (Float x : {0.0, 0.5, 1.0}) {
      CustomSplineKnot knot;
      knot.position = Vector(x, 1.0 - x, 0.0);
      knot.interpolation = 1;
      // InsertKnot answers the index of the new knot; SetKnot then writes the whole knot there,
      // which brings in the interpolation.
      spline.SetKnot(spline.InsertKnot(x, 1.0 - x), knot);
    }
    // The ramp keeps its curve under this container id, and the same id is used to read it back
    // from the imported node.
    ramp->GetOpContainerInstance()->SetData(1100, GeData(CUSTOMDATATYPE_SPLINE, spline));
  }
  Net::ConnectGvNodes(image, 0, surface, Id("standard_surface.base_color"));
  Net::ConnectGvNodes(ramp, 0, surface, Id("standard_surface.specular"));
  // The noise drives the second knot's value, so the curve and a link into the middle of it have
  // to survive together.
  Net::ConnectGvNodes(noise, 0, ramp, 10201);
  Net::ConnectToGvRoot(surface, 0, OSTREL_ROOT_PORT_SHADER);

  OtNode* root = ExportAndRead(network);
  ASSERT_NE(root, nullptr);
  // Imported into a new material, so that nothing of the original can be mistaken for a result.
  BaseMaterial* back = shader_doubles::AllocNetworkMaterial("Back");
  doc->InsertMaterial(back);
  GvNodeMaster* backMaster = Net::GetNodeMaster(back);
  ImportShaderNetworkMaterialShaders(nodesRead, root, nullptr, back, doc, context.GetColorManager(), 1.0);

  GvNode* backImage = FindGv("tex", backMaster);
  GvNode* backSurface = FindGv("surface", backMaster);
  GvNode* backNoise = FindGv("grain", backMaster);
  GvNode* backRamp = FindGv("curve", backMaster);
  ASSERT_TRUE(backImage && backSurface && backNoise && backRamp);
  std::vector<GvNode*> all;
  Net::CollectGvNodes(backMaster, all);
  // Four nodes went out and four have to come back: a helper node made by the export must not
  // appear as a shader of its own.
  EXPECT_EQ(all.size(), 4u);
  EXPECT_EQ(Net::GetGvShaderRootNode(backMaster), backSurface);
  EXPECT_EQ(GvSource(backSurface, Id("standard_surface.base_color")), "tex:0");
  EXPECT_EQ(GvSource(backSurface, Id("standard_surface.specular")), "curve:0");
  EXPECT_EQ(GvSource(backRamp, 10201), "grain:0");

  const BaseContainer* imageOp = backImage->GetOpContainerInstance();
  EXPECT_EQ(imageOp->GetFilename(Id("image.filename")).GetString().GetUtf8(), "/maps/wood.png");
  EXPECT_TRUE(imageOp->GetBool(Id("image.timing_enable")));
  EXPECT_DOUBLE_EQ(imageOp->GetFloat(Id("image.timing_fps")), 24.0);
  EXPECT_EQ(imageOp->GetInt32(Id("image.timing_to")), 12);
  EXPECT_DOUBLE_EQ(backSurface->GetOpContainerInstance()->GetFloat(Id("standard_surface.base")), 0.25);
  BaseList2D* backShader = backNoise->GetOpContainerInstance()->GetLink(C4D_SHADER_NODE_SHADER, doc);
  ASSERT_NE(backShader, nullptr);
  EXPECT_EQ(backShader->GetDataInstance()->GetInt32(SLA_NOISE_NOISE), 2003);
  EXPECT_EQ(backShader->GetDataInstance()->GetInt32(SLA_NOISE_SPACE), 2100);
  const auto* spline =
      static_cast<const SplineData*>(backRamp->GetOpContainerInstance()->GetCustomDataType(1100, CUSTOMDATATYPE_SPLINE));
  ASSERT_NE(spline, nullptr);
  ASSERT_EQ(spline->GetKnotCount(), 3);
  for (Int32 i = 0; i < 3; ++i) {
    // Knot i is expected at (0.5 * i, 1 - 0.5 * i), so the middle one is at (0.5, 0.5) again.
    EXPECT_NEAR(spline->GetKnot(i)->position.x, 0.5 * i, 1e-6);
    EXPECT_NEAR(spline->GetKnot(i)->position.y, 1.0 - 0.5 * i, 1e-6);
    EXPECT_EQ(spline->GetKnot(i)->interpolation, 1);
  }
}

// A shader linked into a ramp's knot reaches the knot through group boundaries, as links into
// plain parameters do.
TEST_F(MaterialRoundTrip, KnotLinksCrossGroupBoundaries) {
  // The values are bits, so that kImage | kRamp (3) asks for both groups at once.
  enum Grouped { kImage = 1, kRamp = 2 };
  struct Case {
    const char* name;
    int grouped;  // which nodes get a group of their own
  } cases[] = {{"the source inside a group", kImage}, {"the ramp inside a group", kRamp}, {"each in its own group", kImage | kRamp}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BaseMaterial* grouped = NewMaterial(c.name);
    // Begin, Add, Wire and Commit work on the fixture's graph, so it is pointed at the material of
    // this case first.
    graph = grouped->GetGraph(NodeSpaceIds::NODESPACE).GetValue();
    Begin();
    const maxon::GraphNode end = EndNode();
    const maxon::GraphNode image = Add("image", "image");
    const maxon::GraphNode ramp = Add("ramp_rgb", "ramp_rgb");
    const maxon::GraphNode surface = Add("standard_surface", "standard_surface");
    Gradient gradient;
    for (Float pos : {0.0, 1.0}) {
      GradientKnot knot;
      knot.pos = pos;
      knot.col = Vector(pos);
      gradient.InsertKnot(knot);
    }
    // The knots are set before the wiring, because the link below goes to a port that belongs to
    // the second knot.
    OstrelGraphShaderNode(ramp, false).SetGradient(OstrelShaderParam("gradient"), &gradient);
    Wire(image, "output", ramp, "gradient/_1/color");
    Wire(ramp, "output", surface, "base_color");
    Wire(surface, "output", end, "shader");
    // Grouping comes after the wiring, so the finished link is the one that ends up crossing the
    // group's border.
    if (c.grouped & kImage) { ASSERT_TRUE(graph.MoveToGroup(maxon::GraphNode(), maxon::Id("a"), {image})); }
    if (c.grouped & kRamp) { ASSERT_TRUE(graph.MoveToGroup(maxon::GraphNode(), maxon::Id("b"), {ramp})); }
    Commit();

    AbstractTranslator* translator = CreateTranslator(grouped, &context, true);
    ASSERT_NE(translator, nullptr);
    translators.AddTranslator(translator);
    // Translators of earlier cases are still in the list and run again; the lookups below go
    // through this case's own translator.
    for (auto it = translators.Begin(); it != translators.End(); ++it) (*it)->EnsureNode();
    for (auto it = translators.Begin(); it != translators.End(); ++it) (*it)->PrepareMotionKeys(1);
    for (auto it = translators.Begin(); it != translators.End(); ++it) (*it)->Export(0);
    // The path is asked for after the move and so includes the group, if the node was given one.
    AbstractTranslator* rampTranslator = translator->FindGraphNode(ramp.GetPath());
    AbstractTranslator* imageTranslator = translator->FindGraphNode(image.GetPath());
    ASSERT_TRUE(rampTranslator && imageTranslator);
    // Needed before the comparison below, where a missing link and a missing node would both be
    // null and count as equal.
    ASSERT_NE(imageTranslator->GetNode(), nullptr);
    EXPECT_EQ(OxNodeGetLink(rampTranslator->GetNode(), OtString("color[1]")), imageTranslator->GetNode());
    // The other knot stays free: the link belongs to one element and must not spread over the
    // array.
    EXPECT_EQ(OxNodeGetLink(rampTranslator->GetNode(), OtString("color[0]")), nullptr);
  }
}

// Takes a node material through the whole round: two nested groups, plain values, a gradient and
// links both into a knot and across the groups. At the end the imported material is exported
// again, to see that its links can be followed like those of the original.
TEST_F(MaterialRoundTrip, ANodeMaterialComesBackEqualWithItsGroups) {
  Begin();
  const maxon::GraphNode end = EndNode();
  const maxon::GraphNode image = Add("image", "image");
  const maxon::GraphNode ramp = Add("ramp_rgb", "ramp_rgb");
  const maxon::GraphNode surface = Add("standard_surface", "standard_surface");
  ASSERT_TRUE(SetGraphPortValue(image, maxon::Id("sscale"), maxon::Data(Float64(2))));
  ASSERT_TRUE(SetGraphPortValue(surface, maxon::Id("base"), maxon::Data(Float64(0.25))));
  {
    Gradient gradient;
    for (Float pos : {0.0, 1.0}) {
      GradientKnot knot;
      knot.pos = pos;
      knot.col = Vector(pos, 0.5, 1.0 - pos);
      knot.interpolation = 3;
      gradient.InsertKnot(knot);
    }
    // Has to come before the wiring, since one of the links goes to the colour port of a knot.
    OstrelGraphShaderNode(ramp, false).SetGradient(OstrelShaderParam("gradient"), &gradient);
  }
  Wire(image, "output", surface, "base_color");
  Wire(image, "output", ramp, "gradient/_1/color");  // the second knot's colour
  Wire(ramp, "output", surface, "specular_color");
  Wire(surface, "output", end, "shader");
  // The image and the ramp in a group inside another.
  const maxon::GraphNode inner = graph.MoveToGroup(maxon::GraphNode(), maxon::Id("grp"), {image, ramp}).GetValue();
  ASSERT_TRUE(graph.MoveToGroup(maxon::GraphNode(), maxon::Id("outer"), {inner}));
  Commit();

  OtNode* root = ExportAndRead(material);
  ASSERT_NE(root, nullptr);
  BaseMaterial* back = NewMaterial("Back");  // with the node space's end node "material"
  const maxon::GraphModelRef backGraph = back->GetGraph(NodeSpaceIds::NODESPACE).GetValue();
  ImportNodeMaterialShaders(nodesRead, root, nullptr, back, doc, context.GetColorManager(), 1.0);

  // The same nodes in the same nesting: image two groups deep, the ramp one group deep.
  std::map<std::string, maxon::GraphNode> byName;
  std::vector<maxon::GraphNode> walk{backGraph.GetRoot()};
  while (!walk.empty()) {
    const maxon::GraphNode node = walk.back();
    walk.pop_back();
    std::vector<maxon::GraphNode> children;
    node.GetChildren(children, maxon::NODE_KIND::NODE);
    for (const maxon::GraphNode& child : children) {
      walk.push_back(child);
      if (!HasChildNodes(child)) byName[OstrelGraphShaderNode(child, false).GetName().GetUtf8()] = child;
    }
  }
  // These come before the lookups with operator[], which would otherwise add an invalid node for a
  // missing name.
  ASSERT_EQ(byName.count("image"), 1u);
  ASSERT_EQ(byName.count("ramp_rgb"), 1u);
  ASSERT_EQ(byName.count("standard_surface"), 1u);
  const std::string imagePath = Text(byName["image"].GetPath());
  const std::string rampPath = Text(byName["ramp_rgb"].GetPath());
  // Two slashes mean two groups above the node, as in outer/grp/image.
  EXPECT_EQ(std::count(imagePath.begin(), imagePath.end(), '/'), 2) << imagePath;
  EXPECT_EQ(std::count(rampPath.begin(), rampPath.end(), '/'), 2) << rampPath;
  // Equal depth is not enough, as each node could have got its own pair of groups; the parents'
  // paths have to be the same.
  EXPECT_EQ(imagePath.substr(0, imagePath.rfind('/')), rampPath.substr(0, rampPath.rfind('/'))) << "one group";
  EXPECT_EQ(Text(byName["standard_surface"].GetPath()).find('/'), std::string::npos);

  OstrelGraphShaderNode backImage(byName["image"], false), backSurface(byName["standard_surface"], false),
      backRamp(byName["ramp_rgb"], false);
  EXPECT_DOUBLE_EQ(backImage.GetFloat(OstrelShaderParam("sscale")), 2.0);
  EXPECT_DOUBLE_EQ(backSurface.GetFloat(OstrelShaderParam("base")), 0.25);
  // The result owns the gradient data, so it is kept in a variable while the knots are read.
  const OwnedGradient gradient = backRamp.GetGradient(OstrelShaderParam("gradient"));
  ASSERT_NE(gradient.data, nullptr);
  ASSERT_EQ(gradient.data->GetKnotCount(), 2);
  // The second knot was written at position 1 as (pos, 0.5, 1 - pos), which is (1, 0.5, 0).
  EXPECT_NEAR(gradient.data->GetKnot(1).col.x, 1.0, 1e-6);
  EXPECT_NEAR(gradient.data->GetKnot(1).col.y, 0.5, 1e-6);
  EXPECT_EQ(gradient.data->GetKnot(1).interpolation, 3);
  // Built from the path found above, so the check does not depend on the ids the import gives to
  // its groups.
  EXPECT_EQ(GraphSource(byName["ramp_rgb"], "gradient/_1/color"), imagePath + "/>/output") << "the knot link";
  EXPECT_EQ(GraphSource(byName["ramp_rgb"], "gradient/_0/color"), "-");

  // The surface feeds the end node; the material translator of the imported material finds
  // the image linked into the surface, as in the original.
  const maxon::GraphNode backEnd = backGraph.GetNode(maxon::NodePath::FromCString("material"));
  EXPECT_EQ(GraphSource(backEnd, "shader"), Text(byName["standard_surface"].GetPath()) + "/>/output");
  AbstractTranslator* translator = CreateTranslator(back, &context, true);
  ASSERT_NE(translator, nullptr);
  translators.AddTranslator(translator);
  for (auto it = translators.Begin(); it != translators.End(); ++it) (*it)->EnsureNode();
  for (auto it = translators.Begin(); it != translators.End(); ++it) (*it)->Export(0);
  // Looked up by the paths in the imported graph, since the groups there were made anew.
  AbstractTranslator* surfaceTranslator = translator->FindGraphNode(byName["standard_surface"].GetPath());
  AbstractTranslator* imageTranslator = translator->FindGraphNode(byName["image"].GetPath());
  ASSERT_TRUE(surfaceTranslator && imageTranslator);
  // The surface is at the top level and the image two groups down, so this link is followed across
  // both borders.
  EXPECT_EQ(OxNodeGetLink(surfaceTranslator->GetNode(), OtString("base_color")), imageTranslator->GetNode());
  AbstractTranslator* rampTranslator = translator->FindGraphNode(byName["ramp_rgb"].GetPath());
  ASSERT_NE(rampTranslator, nullptr);
  EXPECT_EQ(OxNodeGetLink(surfaceTranslator->GetNode(), OtString("specular_color")), rampTranslator->GetNode());
}

}  // namespace

}  // namespace material_import_test
