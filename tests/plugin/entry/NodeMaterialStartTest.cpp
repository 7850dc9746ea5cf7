// Node materials through the started plug-in, as a user meets them: the host's module
// initialisation and the plug-in's start register the node space and its nodes; a new node
// material switches the document to the renderer and holds the end node; a shader node
// built from its registered template is connected to "shader" by the node editor's command;
// ending the plug-in and freeing the module leave no registration behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "c4d_basematerial.h"
#include "c4d_renderdata.h"
#include "host_testing_nodes.h"
#include "maxon/datadescriptiondatabase.h"
#include "maxon/nodeslib.h"
#include "maxon/nodespaces.h"
#include "maxon/serialization.h"
#include "plugin/shader/OstrelGraphShaderNode.h"
#include "plugin/shader/OstrelGraphTransaction.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/graph/ShaderParamTable.h"
#include "plugin/shader/graph/NodeSpaceIds.h"
#include "plugin/shader/node/OstrelNodeSpace.h"
#include "host_testing_nodesystem.h"
#include "hostapp/host.h"
#include "maxon/previewimageprovider.h"
#include "plugin/entry/OstrelMessage.h"
#include "plugin/shader/node/NodeSystemObserverRegistry.h"
#include "plugin/shader/preview/OstrelShaderPreviewProvider.h"
#include "support/StartedPluginFixture.h"

namespace node_material_start_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// The value the first test expects in RDATA_RENDERENGINE once a node material has been allocated.
constexpr Int32 kRendererVideoPostId = 1029988;

// Collects the port ids of one direction in the order the port list gives them. Callers rely on
// that order: one compares the whole vector, another takes index 0 as the image node's main
// output.
std::vector<std::string> PortIds(const maxon::GraphNode& node, maxon::PORT_DIR direction) {
  std::vector<maxon::GraphNode> ports;
  node.GetPortList(direction).GetChildren(ports, maxon::NODE_KIND::PORT_MASK);
  std::vector<std::string> ids;
  for (const maxon::GraphNode& port : ports) ids.push_back(port.GetId().ToString().GetUtf8());
  return ids;
}

// Adds no state of its own to StartedPluginTest; the subclass gives these tests their own suite
// name.
class NodeMaterialStart : public StartedPluginTest {};

TEST_F(NodeMaterialStart, ANewNodeMaterialHoldsTheEndNodeAndTheSelectedShaderFeedsIt) {
  // Engine 0 puts the document on the standard node space, as the next check confirms. Without
  // this start value the checks after AllocMaterial could pass on a document that used the
  // renderer already.
  doc->GetActiveRenderData()->GetDataInstance()->SetInt32(RDATA_RENDERENGINE, 0);
  EXPECT_EQ(maxon::GetActiveNodeSpaceId(), maxon::Id("net.maxon.nodespace.standard"));
  BaseMaterial* material = OstrelShaderNetwork::AllocMaterial(0, String("Node"));
  ASSERT_NE(material, nullptr);
  // Checked before InsertMaterial, so the allocation alone has to switch the engine. Moving the
  // insertion above this line would blur which call did it.
  EXPECT_EQ(doc->GetActiveRenderData()->GetDataInstance()->GetInt32(RDATA_RENDERENGINE), kRendererVideoPostId)
      << "the renderer command ran first";
  EXPECT_EQ(maxon::GetActiveNodeSpaceId(), NodeSpaceIds::NODESPACE);
  doc->InsertMaterial(material);
  // CallCommand below receives an id and nothing else. The active material and the selected node
  // are therefore all that the test offers the command to work on.
  doc->SetActiveMaterial(material, SELECTION_NEW);

  const maxon::GraphModelRef graph = material->GetGraph(NodeSpaceIds::NODESPACE).GetValue();
  const maxon::GraphNode end = graph.GetRoot().FindChild(maxon::Id("material"), maxon::NODE_KIND::NODE).GetValue();
  ASSERT_TRUE(end.IsValid());
  // The whole list is compared, so an added, missing or reordered input of the end node fails
  // here.
  EXPECT_EQ(PortIds(end, maxon::PORT_DIR::INPUT),
            (std::vector<std::string>{"shader", "displacement", "viewport", "alpha"}));

  maxon::GraphNode image;
  {
    // The braces end this transaction before the node is selected and the command runs, because
    // the command makes its own change to the same graph.
    maxon::GraphTransaction edit = graph.BeginTransaction().GetValue();
    image = graph.AddChild(maxon::Id("image"), NodeSpaceIds::SHADER_IMAGE).GetValue();
    ASSERT_TRUE(edit.Commit());
  }
  EXPECT_EQ(PortIds(image, maxon::PORT_DIR::OUTPUT)[0], "output");
  host_testing::SelectNodes(graph, {image});
  ASSERT_TRUE(CallCommand(1059135));
  const maxon::GraphNode shader =
      end.GetPortList(maxon::PORT_DIR::INPUT).FindChild(maxon::Id("shader"), maxon::NODE_KIND::INPORT).GetValue();
  std::vector<maxon::GraphConnection> sources;
  // Asked in the INPUT direction, the port reports what feeds it, so each entry in sources names
  // the port at the far end of the wire.
  ASSERT_TRUE(shader.GetConnections(maxon::PORT_DIR::INPUT, sources));
  // Exactly one source is required; this also guards the indexing of sources[0] below.
  ASSERT_EQ(sources.size(), 1u);
  // A connection names a port and not a node, so the check climbs from the port to the node that
  // owns it before comparing with image.
  EXPECT_EQ(sources[0].port.GetAncestor(maxon::NODE_KIND::NODE).GetValue(), image);
  EXPECT_EQ(sources[0].port.GetId(), maxon::Id("output"));
}

// The image node built from its registered template carries the frame timing of its
// description; its button scans the numbered files as the node editor runs it.
TEST_F(NodeMaterialStart, TheImageNodesTimingButtonFindsTheNumberedFiles) {
  namespace fs = std::filesystem;
  // The process id in the folder name keeps test processes that run at the same time from scanning
  // or deleting each other's files.
  const fs::path folder = fs::temp_directory_path() / ("tamrik-image-timing-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  // Each temporary stream closes at the end of its statement, so the three files are complete on
  // disk before the button scans the folder. Their numbers are 10, 25 and 40.
  for (const char* file : {"seq.0010.exr", "seq.0025.exr", "seq.0040.exr"}) std::ofstream(folder / file) << "x";
  BaseMaterial* material = OstrelShaderNetwork::AllocMaterial(0, String("Node"));
  ASSERT_NE(material, nullptr);
  doc->InsertMaterial(material);
  const maxon::GraphModelRef graph = material->GetGraph(NodeSpaceIds::NODESPACE).GetValue();
  maxon::GraphNode image;
  {
    maxon::GraphTransaction edit = graph.BeginTransaction().GetValue();
    image = graph.AddChild(maxon::Id("image"), NodeSpaceIds::SHADER_IMAGE).GetValue();
    ASSERT_TRUE(edit.Commit());
  }
  const std::vector<std::string> inputs = PortIds(image, maxon::PORT_DIR::INPUT);
  // Tested by presence and not by order, since the image node has more inputs than these five need
  // to cover.
  for (const char* port : {"filename", "timing_from", "timing_to", "color_correct.gamma", "color_correct_added"})
    EXPECT_NE(std::find(inputs.begin(), inputs.end(), port), inputs.end()) << port;
  {
    // Unlike maxon::GraphTransaction above, this wrapper gets no explicit Commit. The test relies
    // on the edit being in the graph once the block closes, so the node command has to stay
    // outside the braces.
    OstrelGraphTransaction transaction(graph);
    // The middle file is chosen on purpose: a result of 10 to 40 cannot be read from the name
    // seq.0025.exr itself and needs the neighbouring files in the folder.
    OstrelGraphShaderNode(image).SetFilename(ShaderParamTable::image::FILENAME,
                                             Filename(String((folder / "seq.0025.exr").string())));
  }
  ASSERT_TRUE(host_testing::RunNodeCommand(image, maxon::Id("timing_calculate")));
  // The tests pass true when the wrapper only reads after an edit, and leave the argument out when
  // it writes inside an OstrelGraphTransaction.
  const OstrelGraphShaderNode node(image, true);
  EXPECT_EQ(node.GetInt32(ShaderParamTable::image::TIMING_FROM), 10);
  EXPECT_EQ(node.GetInt32(ShaderParamTable::image::TIMING_TO), 40);
  const maxon::GraphNode from =
      image.GetPortList(maxon::PORT_DIR::INPUT).FindChild(maxon::Id("timing_from"), maxon::NODE_KIND::INPORT).GetValue();
  // Reads the port directly, past the wrapper, so that a value known only to the wrapper would not
  // pass. The expected number is built as Int64, the type the port is to hold.
  EXPECT_EQ(from.GetValue(maxon::graph_attributes::EFFECTIVE_VALUE).GetValue(), maxon::Data(Int64(10)))
      << "written to the node's port";
  fs::remove_all(folder);
}

// Turns a failed read into an empty Data. A missing attribute then shows up as a failed comparison
// in the calling test, and GetValue is not called on an error.
maxon::Data Attribute(const maxon::GraphNode& node, const char* id) {
  maxon::Result<maxon::Data> value = node.GetValue(maxon::Id(id));
  return value ? value.GetValue() : maxon::Data();
}

// Instantiation finishes every node of the space: colour, preview and icon; an OSL node gets
// the ports of its code each time the code changes.
TEST_F(NodeMaterialStart, InstancesGetColourIconAndTheirCodesPorts) {
  BaseMaterial* material = OstrelShaderNetwork::AllocMaterial(0, String("Node"));
  ASSERT_NE(material, nullptr);
  doc->InsertMaterial(material);
  const maxon::GraphModelRef graph = material->GetGraph(NodeSpaceIds::NODESPACE).GetValue();
  const maxon::GraphNode end = graph.GetRoot().FindChild(maxon::Id("material"), maxon::NODE_KIND::NODE).GetValue();
  ASSERT_TRUE(end.IsValid());
  EXPECT_EQ(Attribute(end, "net.maxon.node.base.color"), maxon::Data(maxon::Color{0.2, 0.2, 0.2}));
  EXPECT_EQ(Attribute(end, "net.maxon.node.base.displaypreview"), maxon::Data(true));
  EXPECT_EQ(Attribute(end, "net.maxon.asset.previewimageurl"), maxon::Data(OstrelNodeSpace::GetInstance()->GetMaterialIcon()));

  maxon::GraphNode image, osl;
  {
    maxon::GraphTransaction edit = graph.BeginTransaction().GetValue();
    image = graph.AddChild(maxon::Id("image"), NodeSpaceIds::SHADER_IMAGE).GetValue();
    osl = graph.AddChild(maxon::Id("osl"), NodeSpaceIds::SHADER_OSL).GetValue();
    ASSERT_TRUE(edit.Commit());
  }
  ASSERT_TRUE(image.IsValid());
  ASSERT_TRUE(osl.IsValid());
  EXPECT_EQ(Attribute(image, "net.maxon.node.base.displaypreview"), maxon::Data(true));
  EXPECT_EQ(Attribute(image, "net.maxon.asset.previewimageurl"), maxon::Data(OstrelNodeSpace::GetInstance()->GetShaderIcon()));
  // Only the type is checked, because the colour itself depends on the shader. A missing attribute
  // arrives from Attribute as empty Data, which holds no Color, and fails as well.
  EXPECT_TRUE(Attribute(image, "net.maxon.node.base.color").GetTypedPtr<maxon::Color>()) << "the shader's node colour";
  const maxon::GraphNode code =
      osl.GetPortList(maxon::PORT_DIR::INPUT).FindChild(maxon::Id("code"), maxon::NODE_KIND::INPORT).GetValue();
  ASSERT_TRUE(code.IsValid());
  // Both marks are expected on this port because its value decides which other ports the node has.
  EXPECT_EQ(Attribute(code, "templateparameter"), maxon::Data(true));
  EXPECT_EQ(Attribute(code, "constantparameter"), maxon::Data(true));
  // The port list before any code is set is the baseline: it shows that param_Kd comes from the
  // shader's code and not from the node's template.
  const std::vector<std::string> bare = PortIds(osl, maxon::PORT_DIR::INPUT);
  EXPECT_EQ(std::find(bare.begin(), bare.end(), "param_Kd"), bare.end()) << "no code, no parameters";

  {
    OstrelGraphTransaction transaction(graph);
    // The code declares two inputs and one output. Each name gains the prefix "param_", so Kd,
    // tint and result are looked up below as param_Kd, param_tint and param_result.
    OstrelGraphShaderNode(osl).SetString(
        OstrelShaderParam("code"),
        String("shader tinted(float Kd = 0.5, color tint = color(1, 0, 0), output color result = color(0)) { result = tint * Kd; }"));
  }
  // The ports have to be listed again after the edit; the ids in bare were copied before the code
  // existed.
  const std::vector<std::string> inputs = PortIds(osl, maxon::PORT_DIR::INPUT);
  for (const char* port : {"param_Kd", "param_tint"})
    EXPECT_NE(std::find(inputs.begin(), inputs.end(), port), inputs.end()) << port;
  const std::vector<std::string> outputs = PortIds(osl, maxon::PORT_DIR::OUTPUT);
  // The one colour output is expected as four ids: the colour as a whole and its r, g and b
  // components.
  for (const char* port : {"param_result", "param_result.r", "param_result.g", "param_result.b"})
    EXPECT_NE(std::find(outputs.begin(), outputs.end(), port), outputs.end()) << port;
  EXPECT_EQ(OstrelGraphShaderNode(osl, true).GetString(OstrelShaderParam("compile_result")).GetUtf8(), "Successfully compiled");
  // Inside the node each input feeds each output.
  const maxon::GraphNode result =
      osl.GetPortList(maxon::PORT_DIR::OUTPUT).FindChild(maxon::Id("param_result"), maxon::NODE_KIND::OUTPORT).GetValue();
  std::vector<maxon::GraphConnection> inner;
  // The mask has every bit set, so no kind of wire is filtered out of the answer.
  ASSERT_TRUE(result.GetConnections(maxon::PORT_DIR::INPUT, inner, ~maxon::Wires(0)));
  // The inputs were counted after the code was set, so param_Kd and param_tint belong to this
  // total along with the node's fixed inputs.
  EXPECT_EQ(inner.size(), inputs.size());
  // 1048576 is 1 << 20, so the inner wires carry that single bit and no other.
  for (const maxon::GraphConnection& wire : inner) EXPECT_EQ(wire.wires, maxon::Wires(1048576));

  // Written and read into another material, the node is instantiated again from its code.
  maxon::Result<maxon::SerializationEntry> written = maxon::WriteGraph(graph);
  ASSERT_TRUE(written);
  BaseMaterial* copy = OstrelShaderNetwork::AllocMaterial(0, String("Copy"));
  ASSERT_NE(copy, nullptr);
  doc->InsertMaterial(copy);
  const maxon::GraphModelRef read = copy->GetGraph(NodeSpaceIds::NODESPACE).GetValue();
  {
    // Reading changes the target graph, so it needs an open transaction like any other edit.
    maxon::GraphTransaction edit = read.BeginTransaction().GetValue();
    // The entry is moved out of written, which must not be read after this line.
    ASSERT_TRUE(maxon::ReadGraph(read, std::move(written).GetValue()));
    ASSERT_TRUE(edit.Commit());
  }
  // The node is found by the instance id it was given in the first graph, so this also checks that
  // ids survive writing and reading.
  const maxon::GraphNode readOsl = read.GetRoot().FindChild(maxon::Id("osl"), maxon::NODE_KIND::NODE).GetValue();
  ASSERT_TRUE(readOsl.IsValid());
  // No code was set on the copy by hand. Equal outputs, in equal order, mean that the ports were
  // rebuilt from what was written.
  EXPECT_EQ(PortIds(readOsl, maxon::PORT_DIR::OUTPUT), outputs);
  for (const std::string& line : hosttest::ConsoleLines()) EXPECT_EQ(line.find("instantiate failed"), std::string::npos) << line;
}

// The registries are checked as filled first; otherwise the zeros after the end would also pass
// for a plug-in that had registered nothing.
TEST_F(NodeMaterialStart, EndAndModuleFreeEmptyEveryRegistry) {
  EXPECT_GT(maxon::GetBuiltinNodeCount(), 2) << "the end node, the shaders and the reference node";
  EXPECT_EQ(maxon::MaterialNodeSpaces::GetCount(), 1);
  // Described at module initialisation, then at start.
  EXPECT_EQ(maxon::DataDescriptionDefinitionDatabaseInterface::GetRegisteredDatabases(),
            (std::vector<maxon::Id>{maxon::Id("com.quandrel.ostrel.endnodes"), maxon::Id("com.quandrel.ostrel"),
                                    maxon::Id("com.quandrel.ostrel.nodes")}));
  EXPECT_EQ(maxon::ImportAdapters::GetCount(), 1);
  // The teardown runs against the order of the start: the activity ends, then the module, and what
  // module initialisation registered is freed last.
  Message(C4DPL_ENDACTIVITY);
  hosttest::EndModule();
  host_testing::FreeModuleInitializations();
  EXPECT_EQ(maxon::GetBuiltinNodeCount(), 0);
  EXPECT_EQ(maxon::MaterialNodeSpaces::GetCount(), 0);
  EXPECT_EQ(maxon::ImportAdapters::GetCount(), 0);
  EXPECT_TRUE(maxon::DataDescriptionDefinitionDatabaseInterface::GetRegisteredDatabases().empty());
  // The node space object is still reachable after the module's end, so its own count and class
  // pointer have to be reset; they do not vanish with the registrations.
  EXPECT_EQ(OstrelNodeSpace::GetInstance()->GetRegistrationCount(), 0);
  EXPECT_EQ(OstrelNodeSpace::GetInstance()->GetNodeSystemClass(), nullptr);
}

}  // namespace
namespace {

// Every node the start registers builds from its registered template and can be added to a
// node material, whatever its output type (a closure output starts from the colour its
// description gives) and whether its ports come from its resource description or the entry.
TEST_F(NodeMaterialStart, RegisteredShaderNodesBuildFromTheirTemplates) {
  const auto database = maxon::DataDescriptionDefinitionDatabaseInterface::FindDatabase(maxon::Id("com.quandrel.ostrel.nodes"));
  ASSERT_NE(database, nullptr);
  // The nodes are taken from the database and not from a list in the test, so a newly registered
  // shader is covered without a change here.
  const maxon::Result<std::vector<maxon::IdAndVersion>> nodes =
      database->GetRegisteredDescriptions(maxon::DATADESCRIPTION_CATEGORY_DATA, maxon::LanguageRef());
  ASSERT_TRUE(nodes);
  BaseMaterial* material = OstrelShaderNetwork::AllocMaterial(0, String("Node"));
  ASSERT_NE(material, nullptr);
  doc->InsertMaterial(material);
  const maxon::GraphModelRef graph = material->GetGraph(NodeSpaceIds::NODESPACE).GetValue();
  // One transaction holds all the trial nodes, and the Rollback after the loop takes them out
  // again.
  maxon::GraphTransaction edit = graph.BeginTransaction().GetValue();
  std::set<std::string> made;
  for (const maxon::IdAndVersion& node : nodes.GetValue()) {
    const std::string id = node.id.ToString().GetUtf8();
    // Loading yields only a lazy template; the call to Get below builds it. The two steps are
    // checked apart so that a failure tells which one broke.
    const maxon::Result<maxon::LazyNodeTemplate> lazy = maxon::LoadTemplate(maxon::Id(), node.id);
    // Stops the test, since the next line needs the value. The later checks use EXPECT, so one
    // node that fails to build does not hide the others. The message is evaluated only on failure,
    // when there is an error to read.
    ASSERT_TRUE(lazy) << id << ": " << lazy.GetError().GetMessage().GetCString();
    const maxon::Result<maxon::NodeTemplate> built = lazy.GetValue().Get();
    EXPECT_TRUE(built) << id << ": " << (built ? "" : built.GetError().GetMessage().GetCString());
    // Instance ids count the successes: n0, n1, n2 and so on. After a failed add the size is
    // unchanged, so the next node reuses that number, which no node has taken.
    const maxon::Result<maxon::GraphNode> added =
        graph.AddChild(maxon::Id(maxon::String("n" + std::to_string(made.size()))), node.id);
    EXPECT_TRUE(added) << id << ": " << (added ? "" : added.GetError().GetMessage().GetCString());
    if (added) made.insert(id);
  }
  edit.Rollback();
  // The loop above would pass on an empty list. These names make sure that well-known entries were
  // really registered and added.
  for (const char* entry : {"standard_surface", "openpbr_surface", "lambert", "image", "flat", "mix_rgba", "layer_rgba",
                            "ramp_rgb", "ramp_float", "displacement", "osl", "c4d_noise", "reference"})
    EXPECT_EQ(made.count(std::string("com.quandrel.ostrel.shader.") + entry), 1u) << entry;
}

// The viewport material that the host makes from the node space's description watches the
// material's graph: a committed "material_type" edit runs the preset on the main thread.
TEST_F(NodeMaterialStart, TheViewportMaterialOfTheSpaceWatchesItsGraph) {
  // Follows the node space's description: its data holds the id of the material exchange class,
  // and the object is created from that id.
  const maxon::Data* exchange = maxon::MaterialNodeSpaces::Find(NodeSpaceIds::NODESPACE)->data.Find(
      maxon::NODESPACE_MATERIALEXCHANGECLASS);
  ASSERT_NE(exchange, nullptr);
  maxon::Result<std::unique_ptr<maxon::MaterialExchangeInterface>> created =
      maxon::MaterialExchangeClasses::Create(*exchange->GetTypedPtr<maxon::Id>());
  ASSERT_TRUE(created);
  std::unique_ptr<maxon::MaterialExchangeInterface> viewport = std::move(created).GetValue();
  BaseMaterial* material = OstrelShaderNetwork::AllocMaterial(0, String("Node"));
  ASSERT_NE(material, nullptr);
  doc->InsertMaterial(material);
  const maxon::GraphModelRef graph = material->GetGraph(NodeSpaceIds::NODESPACE).GetValue();
  // Has to come before the edits below, because it hands the viewport material the graph it is to
  // watch.
  ASSERT_TRUE(viewport->Initialize(graph, {}, {}));
  maxon::GraphNode pbr;
  {
    maxon::GraphTransaction edit = graph.BeginTransaction().GetValue();
    pbr = graph.AddChild(maxon::Id("openpbr_surface@1"), maxon::Id("com.quandrel.ostrel.shader.openpbr_surface")).GetValue();
    ASSERT_TRUE(edit.Commit());
  }
  // Runs whatever jobs adding the node has queued, so that the count of 1 further down belongs to
  // the "material_type" edit alone.
  host_testing::RunMainThreadJobs();
  {
    OstrelGraphTransaction edit(graph);
    OstrelGraphShaderNode(pbr).SetInt32(ShaderParamTable::openpbr_surface::MATERIAL_TYPE, 2);
  }
  // The commit only queues the preset. The metalness of 1.0 can be expected only after this call,
  // and a second job would mean that the edit was handled twice.
  EXPECT_EQ(host_testing::RunMainThreadJobs(), 1);
  const OstrelGraphShaderNode node(pbr, true);
  EXPECT_EQ(node.GetFloat(ShaderParamTable::openpbr_surface::BASE_METALNESS), 1.0);
  EXPECT_EQ(node.GetInt32(ShaderParamTable::openpbr_surface::MATERIAL_TYPE), 2) << "no reset after the preset";
  maxon::Result<maxon::DataDictionary> parameters = viewport->GetMaterialParameters();
  ASSERT_TRUE(parameters);
  // Destroying the viewport material must end its watch on the graph; the registry is asked right
  // afterwards.
  viewport.reset();
  EXPECT_EQ(GetNodeSystemObserverRegistry().GetRegistrationCount(graph), 0);
}

// Previews are answered by the classes the node space names; the end of the activity frees
// what they still hold and empties the change-handler registry.
TEST_F(NodeMaterialStart, PreviewRequestsReachTheProvidersAndTheEndReleasesThem) {
  maxon::DataDictionary request;
  request.Set(maxon::PREVIEWIMAGEREQUEST_INTENT, maxon::Data(maxon::PREVIEWIMAGEREQUEST_INTENT_GRADIENTBAR));
  // The call writes the id of a provider class into the request, and the next line checks that
  // this class can be created.
  ASSERT_TRUE(maxon::MaterialNodeSpaces::Find(NodeSpaceIds::NODESPACE)->configurePreviewImageRequest(&request));
  EXPECT_TRUE(maxon::PreviewImageProviderClasses::Create(*request.Find(maxon::PREVIEWIMAGEREQUEST_PROVIDER)->GetTypedPtr<maxon::Id>()));
  maxon::DataDictionary swatch;
  // The same function is called without an intent; the provider it names for this request is the
  // one kept and tested below.
  ASSERT_TRUE(maxon::MaterialNodeSpaces::Find(NodeSpaceIds::NODESPACE)->configurePreviewImageRequest(&swatch));
  maxon::Result<std::unique_ptr<maxon::PreviewImageProviderInterface>> provider =
      maxon::PreviewImageProviderClasses::Create(*swatch.Find(maxon::PREVIEWIMAGEREQUEST_PROVIDER)->GetTypedPtr<maxon::Id>());
  ASSERT_TRUE(provider);

  BaseMaterial* material = OstrelShaderNetwork::AllocMaterial(0, String("Node"));
  doc->InsertMaterial(material);
  const maxon::GraphModelRef graph = material->GetGraph(NodeSpaceIds::NODESPACE).GetValue();
  {
    // The material's own switch (an attribute of the end node) asks for its swatch.
    maxon::GraphTransaction edit = graph.BeginTransaction().GetValue();
    const maxon::GraphNode end = graph.GetRoot().FindChild(maxon::Id("material"), maxon::NODE_KIND::NODE).GetValue();
    ASSERT_TRUE(end.SetValue(maxon::Id("render_preview"), maxon::Data(true)));
    ASSERT_TRUE(edit.Commit());
  }
  // The subject is added after the provider was chosen, but it must be there before Initialize,
  // which gets nothing else that names the material's graph.
  swatch.Set(maxon::PREVIEWIMAGEREQUEST_SUBJECT, maxon::GraphNodeToData(graph.GetRoot()));
  ASSERT_TRUE(provider.GetValue()->Initialize(swatch, maxon::Data()));
  // The preview material is visible only through the concrete class, so the cast also proves which
  // class the node space named.
  auto* own = dynamic_cast<OstrelShaderPreviewProvider*>(provider.GetValue().get());
  ASSERT_NE(own, nullptr);
  // Needed for the check after the end: a provider that never held a material would pass that one
  // as well.
  EXPECT_TRUE(own->HasPreviewMaterial());
  // Registered by hand so that the registry has an entry for this graph to lose.
  RegisterNodeSystemChangedHandler(graph);
  // The provider is still alive here, so the release has to come from the end of the activity and
  // not from the provider's destructor.
  Message(C4DPL_ENDACTIVITY);
  EXPECT_FALSE(own->HasPreviewMaterial());
  EXPECT_EQ(GetNodeSystemObserverRegistry().GetRegistrationCount(graph), 0);
}

// A viewport material asked while a preview scene loads posts 1037879 / 1098; its handling
// makes the material update.
TEST_F(NodeMaterialStart, TheDeferredPreviewUpdateTouchesTheMaterial) {
  BaseMaterial* material = OstrelShaderNetwork::AllocMaterial(0, String("Node"));
  doc->InsertMaterial(material);
  const maxon::GraphModelRef graph = material->GetGraph(NodeSpaceIds::NODESPACE).GetValue();
  // Taken after the material is inserted, so that a higher stamp later is not due to the
  // insertion.
  const Int before = graph.GetModificationStamp();
  BaseLink* link = BaseLink::Alloc();
  link->SetLink(material);
  // The link travels as a plain pointer inside the event and must stay alive until the event is
  // delivered; the test does not free it after posting.
  ASSERT_TRUE(SpecialEventAdd(kOstrelMessageId, kNodeMaterialPreviewCode, reinterpret_cast<UInt64>(link)));
  // Posting only queues the event. At least one is required and not exactly one, as other events
  // may be waiting too.
  ASSERT_GE(hostapp::DeliverSpecialEvents(), 1);
  EXPECT_GT(graph.GetModificationStamp(), before);
}

// A deferred update the graph refuses names the graph's error on the console.
TEST_F(NodeMaterialStart, ARefusedDeferredPreviewUpdateNamesTheError) {
  // The name is distinctive so that the check near the end can tell whether it has slipped into
  // the error text.
  BaseMaterial* material = OstrelShaderNetwork::AllocMaterial(0, String("Marble"));
  doc->InsertMaterial(material);
  BaseLink* link = BaseLink::Alloc();
  link->SetLink(material);
  hosttest::ClearConsole();
  // The graph is asked when the event is handled, not when it is posted, so the refusal has to
  // last until delivery is over.
  host_testing::RefuseGraphRequests(true);
  ASSERT_TRUE(SpecialEventAdd(kOstrelMessageId, kNodeMaterialPreviewCode, reinterpret_cast<UInt64>(link)));
  ASSERT_GE(hostapp::DeliverSpecialEvents(), 1);
  host_testing::RefuseGraphRequests(false);
  std::vector<std::string> failures;
  for (const std::string& line : hosttest::ConsoleLines())
    if (line.find("Failed to force Node Material preview update: ") != std::string::npos) failures.push_back(line);
  // The failure must be told once, and the lines below need an element at index 0.
  ASSERT_EQ(failures.size(), 1u);
  const std::string prefix = "[tamrik] ERROR | Failed to force Node Material preview update: ";
  // Searching backwards from position 0 can match only at the start, so this tests that the line
  // begins with the prefix.
  ASSERT_EQ(failures[0].rfind(prefix, 0), 0u) << failures[0];
  // The text after the prefix is the error's alone.
  EXPECT_EQ(failures[0].find("Marble"), std::string::npos) << failures[0];
  // Something must follow the prefix; an empty error text would satisfy the checks above.
  EXPECT_GT(failures[0].size(), prefix.size());
}

}  // namespace

}  // namespace node_material_start_test
