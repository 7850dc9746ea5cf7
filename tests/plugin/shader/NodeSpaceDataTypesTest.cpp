// The node space's own data types: vertex colours written from classic values, read and
// written through the scene hook's requests 1093 and 1094, and the node system's rules for
// connections and templates.
#include <gtest/gtest.h>

#include <string>

#include "NodeMaterialFixture.h"
#include "plugin/parameters/GVShaderTranslatorUtil.h"
#include "plugin/registry/C4DOxShaders.h"
#include "host_testing_app.h"
#include "ox_testing_metadata.h"
#include "plugin/entry/CustomGuiRegistrations.h"
#include "plugin/customgui/OstrelDataTypes.h"
#include "plugin/customgui/conversion/OstrelNodeDataTypes.h"
#include "plugin/datatypes/OstrelVColorData.h"
#include "plugin/customgui/conversion/OstrelCustomGuiConversion.h"
#include "plugin/scenehook/OstrelSceneHook.h"
#include "plugin/render/SceneHookMessages.h"
#include "plugin/shader/OstrelGraphShaderNode.h"
#include "plugin/shader/OstrelGraphTransaction.h"
#include "plugin/util/documents/OstrelRequest.h"
#include "plugin/shader/graph/NodeGraphTypes.h"
#include "plugin/customgui/conversion/NodeSpaceDataTypes.h"
#include "plugin/shader/node/OstrelNodeSystemClass.h"
#include "support/RegistryFixture.h"

namespace node_space_data_types_test {  // this file's helpers and tests, apart from its neighbours'

using namespace node_material_test;

namespace {

// Checks the vertex-colour and closure types the plug-in adds to the node space: through requests
// to the document's scene hook, through direct conversion of classic values, and through the node
// system's answers about connections and templates. The fixture puts metadata in place before the
// node space starts, because that decides which type the user-data node's port gets, and undoes
// this process-wide state afterwards. Refused writes are recognised by unchanged ports and by the
// console, whose lines holding a given text are counted here.
int ConsoleCount(const std::string& text) {
  int count = 0;
  for (const std::string& line : hosttest::ConsoleLines()) count += line.find(text) != std::string::npos;
  return count;
}

// A user-data node whose default is a vertex colour, as a renderer plug-in folder's metadata
// asks for; its attribute is a port of another type.
class NodeSpaceDataTypes : public NodeMaterialTest<RegistryTest> {
protected:
  // Hook and data types are registered before the base set-up, which starts the node space and
  // creates the document whose scene hook Send looks up. The node itself can only be added after
  // it, once the graph exists.
  void SetUp() override {
    if (!FindPlugin(kOstrelSceneHookId))
      RegisterSceneHookPlugin(kOstrelSceneHookId, String("hook"), 0, &OstrelSceneHook::Alloc, 3000, kTamrikDataLevel);
    RegisterCustomDataTypesAndGuis();  // the classic vertex-colour values
    RegisterNodeSpaceDataTypes();
    NodeMaterialTest<RegistryTest>::SetUp();
    Begin();
    node = Add("user_data_rgb", "udata");
    Commit();
  }
  void BeforeNodeSpaceStarts() override {
    // The widget entry makes "default" a vertex-colour port. "attribute" gets none and stays a
    // string port, which the tests use as the mismatch.
    AddMetadata(R"(
node user_data_rgb
param default
c4d_widget STRING "vcolor"
)");
    ReadEntriesAgain();
  }
  void TearDown() override {
    // One test has already freed the types when this runs, so the function has to bear being
    // called twice.
    FreeNodeSpaceDataTypes();
    NodeMaterialTest<RegistryTest>::TearDown();
    // Forgotten before the entries are read again; in the other order the registry would pick the
    // widget up once more and hand it to later tests.
    OxTestingForgetParamMetadata("user_data_rgb", "default", "c4d_widget");  // metadata lives with the process
    ReadEntriesAgain();
  }
  // The registry and the entries' records are built once per process: again, from the
  // metadata now in place.
  static void ReadEntriesAgain() {
    C4DOxShaders::GetInstance(false)->Reset();
    SharedGVShaderTranslatorUtil()->ClearEntries();
  }

  // Sends a port request for the node's port through the document's scene hook.
  BaseContainer Send(Int32 code, BaseList2D* target, const char* port, const BaseContainer& extra = BaseContainer()) {
    OstrelRequest request(code);
    // Merged first, so the material, path and port set below win over equal keys in the extra
    // data.
    request.Data().MergeContainer(extra);
    request.Data().SetLink(kVColorRequestMaterial, target);
    request.Data().SetString(kVColorRequestNodePath, String("udata"));
    request.Data().SetString(kVColorRequestPortId, String(port));
    // Expects true for requests that match no port as well: delivery is checked here, and whether
    // a port was found shows only in the reply values.
    EXPECT_TRUE(request.Send(doc->FindSceneHook(kOstrelSceneHookId)));
    // The hook answers in the request's own container, so the result holds the fields that were
    // sent next to any reply.
    return request.Data();
  }

  maxon::GraphNode node;
};

TEST_F(NodeSpaceDataTypes, PortRequestsRoundTripAVertexColourThroughTheSceneHook) {
  BaseContainer write;
  write.SetVector(kVColorRequestValue, Vector(0.1, 0.2, 0.3));
  write.SetInt32(kVColorRequestType, 2);
  Send(1094, material, "default", write);
  // A request of its own, so the values must come from the port and not from the container that
  // carried the write.
  BaseContainer read = Send(1093, material, "default");
  EXPECT_EQ(read.GetVector(kVColorReplyValue), Vector(0.1, 0.2, 0.3));
  EXPECT_EQ(read.GetInt32(kVColorReplyType), 2);

  // Without a type the port keeps its own (0 is no valid type).
  BaseContainer valueOnly;
  valueOnly.SetVector(kVColorRequestValue, Vector(0.5, 0.5, 0.5));
  Send(1094, material, "default", valueOnly);
  read = Send(1093, material, "default");
  EXPECT_EQ(read.GetVector(kVColorReplyValue), Vector(0.5, 0.5, 0.5));
  EXPECT_EQ(read.GetInt32(kVColorReplyType), 2);
  EXPECT_TRUE(hosttest::ConsoleLines().empty());
}

TEST_F(NodeSpaceDataTypes, RequestsNamingNoVertexColourPortChangeNothing) {
  BaseMaterial* legacy = BaseMaterial::Alloc(Mmaterial);
  doc->InsertMaterial(legacy);
  const struct {
    const char* what;
    BaseList2D* target;
    const char* port;
  } cases[] = {
      {"a string port", material, "attribute"},
      {"a missing port", material, "nothing"},
      {"a legacy material", legacy, "default"},
      {"no material", nullptr, "default"},
  };
  for (const auto& c : cases) {
    BaseContainer write;
    write.SetVector(kVColorRequestValue, Vector(1, 1, 1));
    write.SetInt32(kVColorRequestType, 1);
    const BaseContainer written = Send(1094, c.target, c.port, write);
    // The value sent is still in this container under its request key; only the reply key has to
    // be missing.
    EXPECT_EQ(written.GetDataPointer(kVColorReplyValue), nullptr) << c.what;
    const BaseContainer read = Send(1093, c.target, c.port);
    EXPECT_EQ(read.GetDataPointer(kVColorReplyValue), nullptr) << c.what;
    EXPECT_EQ(read.GetDataPointer(kVColorReplyType), nullptr) << c.what;
  }
  // "attribute" is a real port of this material, so the graph is checked too: the vector must not
  // have reached it in any form.
  EXPECT_EQ(OstrelGraphShaderNode(node, true).GetString(OstrelShaderParam("attribute")), String());
  EXPECT_TRUE(hosttest::ConsoleLines().empty()) << "mismatches end silently";
}

TEST_F(NodeSpaceDataTypes, ClassicValuesReachGraphPorts) {
  OstrelGraphShaderNode shaderNode(node);
  OstrelVColorData vcolor;
  vcolor.mode = 2;
  vcolor.color = Vector(0.2, 0.4, 0.6);
  {
    // The inner braces end the transaction before the values are read back below.
    OstrelGraphTransaction transaction(graph);
    ConvertVColorData(&shaderNode, OstrelShaderParam("default"), GeData(kVertexColorDataTypeId, vcolor));
    ConvertVColorData(&shaderNode, OstrelShaderParam("attribute"), GeData(String("Cd")));
    // A null node is ignored. Coming last, this call would overwrite "Cd" if it reached the port.
    ConvertVColorData(nullptr, OstrelShaderParam("attribute"), GeData(String("ignored")));
  }
  Vector stored;
  Int32 type = 0;
  ASSERT_TRUE(GetVColorFromData(shaderNode.GetData(OstrelShaderParam("default")), stored, type));
  EXPECT_EQ(stored, vcolor.color);
  EXPECT_EQ(type, vcolor.mode) << "the whole value, type included";
  EXPECT_EQ(shaderNode.GetString(OstrelShaderParam("attribute")), String("Cd")) << "other values: the generic write";

  // Without the node space's type the value is reported and not written.
  FreeNodeSpaceDataTypes();
  {
    OstrelGraphTransaction transaction(graph);
    // A default-made value, so a write that got through would show up as a changed colour in the
    // check below.
    ConvertVColorData(&shaderNode, OstrelShaderParam("default"), GeData(kVertexColorDataTypeId, OstrelVColorData()));
  }
  EXPECT_EQ(ConsoleCount("Failed to set parameter default (vcolor)"), 1);
  // What is already stored can still be read after the type is freed, and it is the colour from
  // the first transaction.
  ASSERT_TRUE(GetVColorFromData(shaderNode.GetData(OstrelShaderParam("default")), stored, type));
  EXPECT_EQ(stored, vcolor.color);
}

TEST_F(NodeSpaceDataTypes, ClosurePortsHaveTheirRegisteredType) {
  // Code 16 is looked up through the registered types, so this holds only after the fixture's
  // registration; the empty console shows that the lookup did not fail.
  const std::optional<maxon::DataType> closure = DataTypeForParamType(16);
  ASSERT_TRUE(closure);
  EXPECT_EQ(closure->GetId(), NodeSpaceIds::DATATYPE_CLOSURE);
  EXPECT_TRUE(hosttest::ConsoleLines().empty());
}

TEST(NodeSystemClass, ConnectionsIntoAndOutOfClosures) {
  const maxon::DataType closure(NodeSpaceIds::DATATYPE_CLOSURE), vcolor(NodeSpaceIds::DATATYPE_VCOLOR);
  const maxon::DataType& colour = maxon::GetDataType<maxon::ColorA>();
  const maxon::DataType& vector = maxon::GetDataType<Vector>();
  // The target type comes first, as in GetConversionFlags, so "closure into colour" has the colour
  // in "to". That is the one fixed row with a flag other than 0. The vector row takes its number
  // from the base class, so a change in the host's answer does not break the test. A missing
  // source type gives 0 and no error.
  const struct {
    const char* what;
    maxon::DataType to, from;
    maxon::Int flags;
  } cases[] = {
      {"closure into closure", closure, closure, 0},
      {"closure into colour", colour, closure, 1024},
      {"colour into closure", closure, colour, 0},
      {"vector into vertex colour", vcolor, vector, 0},
      {"vector into colour: the base's answer", colour, vector, maxon::NodeSystemClass().GetConversionFlags(colour, vector).GetValue()},
      {"missing into closure", closure, maxon::DataType(), 0},
  };
  const OstrelNodeSystemClass system;
  for (const auto& c : cases) EXPECT_EQ(system.GetConversionFlags(c.to, c.from).GetValue(), c.flags) << c.what;
}

TEST(NodeSystemClass, AcceptsItsOwnNodesAndTheHostsGroupsAndReroutes) {
  // The base accepts every template: a refusal shows the override decided.
  const struct {
    const char* id;
    bool supported;
  } cases[] = {
      {"net.maxon.node.reroute", true},
      {"net.maxon.node.group", true},
      {"net.maxon.node.base", false},
      {"NET.MAXON.NODE.GROUP", false},
      {"com.quandrel.ostrel.shader.osl", true},
      {"COM.QUANDREL.OSTREL.SHADER.OSL", true},
      {"com.other.node", true},
      {"", true},
  };
  const OstrelNodeSystemClass system;
  for (const auto& c : cases)
    EXPECT_EQ(system.SupportsImpl(maxon::AssetIdWithVersion{maxon::Id(c.id), maxon::Id()}).GetValue(), c.supported) << c.id;
}

}  // namespace

}  // namespace node_space_data_types_test
