// The graph-view layer where it reads the renderer shader registry: node types of
// registered operators, classifications through generic shaders, names and colours.
#include <gtest/gtest.h>

#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "c4d_graphview.h"
#include "c4d_hosttypes.h"
#include "plugin/registry/C4DOxShaders.h"
#include "support/RegistryFixture.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "support/ShaderNetworkDoubles.h"

namespace gv_shader_registry_test {  // this file's helpers and tests, apart from its neighbours'

using namespace shader_doubles;
namespace Net = OstrelShaderNetwork;

namespace {

// Checks what the graph-view functions answer about shader nodes whose entries stand in the
// registry. The fixture registers metadata for four shaders, then sets up a document with one
// network material, whose node master is the graph the tests fill. The tests create nodes by entry
// name or by type id and compare their type, name, root flags or colour with that metadata. The
// metadata has to be added before the nodes are created, since a node's operator depends on its
// entry.
class GvShaderRegistry : public RegistryTest {
protected:
  void SetUp() override {
    RegistryTest::SetUp();
    // noise is the one entry here with a c4d.node_id. Its node therefore differs from the others:
    // the first test expects kRegisteredShaderOperator for it, but kOstrelShaderNodeId for image.
    AddMetadata(R"(
node image
c4d_classification STRING "texture"
node standard_surface
c4d_classification STRING "surface"
node layer_rgba
c4d_classification STRING "generic"
node noise
c4d_classification STRING "texture"
c4d.node_id INT 1999502
)");
    doc = BaseDocument::Alloc();
    material = AllocNetworkMaterial("Net");
    doc->InsertMaterial(material);
    master = Net::GetNodeMaster(material);
  }
  void TearDown() override {
    BaseDocument::Free(doc);
    RegistryTest::TearDown();
  }

  GvNode* Shader(const char* entry) {
    return Net::CreateGvShaderNode(master, -1, ParamIdHash(entry), 0, 0, nullptr);
  }

  BaseDocument* doc = nullptr;
  BaseMaterial* material = nullptr;
  GvNodeMaster* master = nullptr;
};

TEST_F(GvShaderRegistry, RegisteredOperatorsCarryTheirShadersType) {
  GvNode* noise = Shader("noise");
  ASSERT_NE(noise, nullptr);
  EXPECT_EQ(noise->GetOperatorID(), kRegisteredShaderOperator) << "the shader's own node replaces the generic one";
  EXPECT_EQ(Net::GetGvShaderTypeId(noise), ParamIdHash("noise"));
  EXPECT_EQ(Net::GetGvNodeTypeId(noise), ParamIdHash("noise"));
  EXPECT_EQ(Net::GetGvNodeRendererName(noise), String("noise"));
  GvNode* image = Shader("image");
  EXPECT_EQ(image->GetOperatorID(), kOstrelShaderNodeId);
  EXPECT_EQ(Net::GetGvNodeRendererName(image), String("image"));
  // 4242 is the type of no entry added here. The node is still created, but its renderer name is
  // empty and, further down, its entry is null.
  EXPECT_EQ(Net::GetGvNodeRendererName(Net::CreateGvShaderNode(master, -1, 4242, 0, 0, nullptr)), String()) << "unknown type";
  EXPECT_EQ(Net::GetGvShaderTypeId(master->CreateNode(nullptr, kForeignOperator)), 0);
  ASSERT_NE(Net::GetGvNodeEntry(image), nullptr);
  EXPECT_EQ(Net::GetGvNodeEntry(image)->name, "image");
  EXPECT_EQ(Net::GetGvNodeEntry(Net::CreateGvShaderNode(master, -1, 4242, 0, 0, nullptr)), nullptr);
  EXPECT_EQ(Net::GetGvNodeEntry(nullptr), nullptr);
}

TEST_F(GvShaderRegistry, RootFlagsLookThroughGenericShadersBreadthFirst) {
  GvNode* layer = Shader("layer_rgba");
  GvNode* inner = Shader("layer_rgba");
  const Int32 input1 = ParamIdHash("layer_rgba.input1"), input2 = ParamIdHash("layer_rgba.input2");
  Net::ConnectGvNodes(inner, 0, layer, input1);
  Net::ConnectGvNodes(Shader("image"), 0, layer, input2);
  Net::ConnectGvNodes(Shader("standard_surface"), 0, inner, input1);
  Net::ConnectToGvRoot(layer, 0, OSTREL_ROOT_PORT_SHADER);
  // Seen from the root, layer is generic, so its inputs inner and image come next, and image
  // answers with 64. standard_surface sits one level deeper behind inner; a depth-first walk would
  // meet it first, because inner is on input1.
  EXPECT_EQ(Net::GetGvRootShaderFlags(master, OSTREL_ROOT_PORT_SHADER, 0), 64) << "the image is one layer closer";
  EXPECT_EQ(Net::GetGvRootShaderFlags(master, OSTREL_ROOT_PORT_SHADER, 256), 0) << "a masked generic node answers at once";
  Net::ConnectToGvRoot(Net::CreateGvShaderNode(master, -1, 4242, 0, 0, nullptr), 0, OSTREL_ROOT_PORT_DISPLACEMENT);
  EXPECT_EQ(Net::GetGvRootShaderFlags(master, OSTREL_ROOT_PORT_DISPLACEMENT, 0), 0) << "an unregistered shader";
}

TEST_F(GvShaderRegistry, NodeColoursComeFromTheRegistryAndPreferences) {
  GvNode* image = Shader("image");
  GvNode* host = Net::CreateGvShaderNode(master, -1, Xnoise, 0, 0, nullptr);
  GvNode* unknown = Net::CreateGvShaderNode(master, -1, 4242, 0, 0, nullptr);
  // Set by hand before the refresh, so that the last check can tell an untouched colour from one
  // written by the refresh.
  unknown->SetParameter(DescID(GV_NODE_COLOR), GeData(Vector(9.0)));
  Net::RefreshAllGvNodeColors(doc);
  GeData color;
  image->GetParameter(DescID(GV_NODE_COLOR), color);
  const auto* info = static_cast<C4DOxShaderInfo*>(C4DOxShaders::GetInstance(true)->Find(ParamIdHash("image")));
  EXPECT_EQ(color.GetVector(), info->GetNodeColor());
  host->GetParameter(DescID(GV_NODE_COLOR), color);
  // These components are 97, 98 and 100 divided by 255.
  EXPECT_EQ(color.GetVector(), Vector(0.3803921568627451, 0.3843137254901961, 0.39215686274509803));
  unknown->GetParameter(DescID(GV_NODE_COLOR), color);
  EXPECT_EQ(color.GetVector(), Vector(9.0)) << "nodes of unknown types keep their colour";
}

}  // namespace

}  // namespace gv_shader_registry_test
