// Node materials edited through the client library and the plug-in's material library: node
// values that name nodes of one material only, and the module's own graph transactions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "api/ModuleApi.h"
#include "api/tamrik_material_lib.h"
#include "host_testing.h"
#include "plugin/shader/NodeMaterialFixture.h"
#include "plugin/shader/OstrelGraphShaderNetwork.h"
#include "support/ShaderNodeNames.h"

namespace node_material_library_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

using namespace tamrik_lib;

class NodeLibrary : public node_material_test::NodeMaterial {
protected:
  void SetUp() override {
    node_material_test::NodeMaterial::SetUp();
    hosttest::ResetLibrariesAndPreferences();
    ASSERT_TRUE(InstallModuleApiBase());
    ASSERT_TRUE(InstallModuleApiMaterials());
    hosttest::ClearConsole();
  }
  void TearDown() override {
    hosttest::ResetLibrariesAndPreferences();
    node_material_test::NodeMaterial::TearDown();
  }

  // The names of the material's shader nodes as the plug-in reads them.
  static std::vector<std::string> NodeNames(BaseMaterial* of) {
    OstrelGraphShaderNetwork snapshot;
    EXPECT_FALSE(snapshot.Read(of, OstrelGraphShaderNetwork::READ_ALL, false, false, false));
    return testsupport::ShaderNodeNames(snapshot);
  }
};

TEST_F(NodeLibrary, ReadsBackWhatItBuiltAndListsNeitherEndNodeNorRootConnections) {
  OstrelNodeMaterial skin(material);
  skin.BeginTransaction();
  const NodesGraphNode surface = skin.CreateShader("standard_surface", maxon::String("Skin"));
  const NodesGraphNode map = skin.CreateShader("image", maxon::String("Map"));
  ASSERT_FALSE(surface.IsEmpty());
  skin.Connect(map, "output", surface, "base_color");
  skin.ConnectRoot(surface, "output", kShaderRoot);
  skin.EndTransaction();
  EXPECT_TRUE(hosttest::ConsoleLines().empty());

  const maxon::BaseArray<NodesGraphNode> shaders = skin.GetShaders();
  ASSERT_EQ(shaders.GetCount(), 2);
  EXPECT_EQ(std::memcmp(shaders[0].bytes, surface.bytes, sizeof surface.bytes), 0);
  EXPECT_EQ(std::memcmp(shaders[1].bytes, map.bytes, sizeof map.bytes), 0);
  const maxon::BaseArray<tamrik_lib::NodeConnection> connections = skin.GetConnections();
  ASSERT_EQ(connections.GetCount(), 1);
  EXPECT_EQ(std::memcmp(connections[0].source.bytes, map.bytes, sizeof map.bytes), 0);
  EXPECT_EQ(connections[0].sourcePortId, maxon::Id("output"));
  EXPECT_EQ(std::memcmp(connections[0].target.bytes, surface.bytes, sizeof surface.bytes), 0);
  EXPECT_EQ(connections[0].targetPortId, maxon::Id("base_color"));
  EXPECT_EQ(std::memcmp(skin.GetSurfaceShader().bytes, surface.bytes, sizeof surface.bytes), 0);
  EXPECT_TRUE(skin.GetDisplacementShader().IsEmpty());
  EXPECT_TRUE(skin.GetRootShader(7).IsEmpty());
  EXPECT_EQ(NodeNames(material), (std::vector<std::string>{"Skin", "Map"}));

  // A removal needs no transaction of the module: it runs in its own.
  skin.RemoveShader(map);
  EXPECT_EQ(NodeNames(material), (std::vector<std::string>{"Skin"}));
  EXPECT_EQ(skin.GetConnections().GetCount(), 0);
  // The value of a removed node names nothing any more.
  skin.BeginTransaction();
  skin.Connect(map, "output", surface, "base_color");
  skin.ConnectRoot(map, "output", kDisplacementRoot);
  skin.EndTransaction();
  EXPECT_TRUE(skin.GetDisplacementShader().IsEmpty());
  EXPECT_TRUE(hosttest::ConsoleLines().empty());
}

TEST_F(NodeLibrary, ANodeOfAnotherMaterialIsRefusedWithALogLine) {
  BaseMaterial* other = NewMaterial("Other");
  OstrelNodeMaterial skin(material);
  OstrelNodeMaterial second(other);
  skin.BeginTransaction();
  const NodesGraphNode surface = skin.CreateShader("standard_surface", maxon::String("Skin"));
  const NodesGraphNode map = skin.CreateShader("image", maxon::String("Map"));
  skin.EndTransaction();

  second.BeginTransaction();
  hosttest::ClearConsole();
  second.Connect(map, "output", surface, "base_color");
  second.ConnectRoot(surface, "output", kShaderRoot);
  second.RemoveShader(map);
  second.EndTransaction();
  const std::string refused = "[tamrik] ERROR | Node of another material ignored in material: Other";
  EXPECT_EQ(hosttest::ConsoleLines(), (std::vector<std::string>{refused, refused, refused}));
  EXPECT_EQ(NodeNames(material), (std::vector<std::string>{"Skin", "Map"}));
  EXPECT_EQ(skin.GetConnections().GetCount(), 0);
  EXPECT_TRUE(second.GetShaders().GetCount() == 0 && second.GetSurfaceShader().IsEmpty());
  // The empty node is no node of any material, and refused silently.
  hosttest::ClearConsole();
  skin.BeginTransaction();
  skin.Connect(NodesGraphNode(), "output", surface, "base_color");
  skin.EndTransaction();
  EXPECT_TRUE(hosttest::ConsoleLines().empty());
  EXPECT_EQ(skin.GetConnections().GetCount(), 0);
}

// A material whose graph is replaced by a copy of another's has new nodes under the old
// element numbers: a value of its earlier graph names none of them.
TEST_F(NodeLibrary, AValueOfAGraphTheMaterialNoLongerHasIsRefused) {
  OstrelNodeMaterial skin(material);
  skin.BeginTransaction();
  const NodesGraphNode map = skin.CreateShader("image", maxon::String("Map"));
  skin.EndTransaction();
  ASSERT_FALSE(map.IsEmpty());

  BaseMaterial* other = NewMaterial("Other");
  OstrelNodeMaterial second(other);
  second.BeginTransaction();
  const NodesGraphNode copied = second.CreateShader("image", maxon::String("Copied"));
  second.EndTransaction();
  ASSERT_EQ(std::memcmp(copied.bytes + 8, map.bytes + 8, 8), 0) << "the same element number in both graphs";

  ASSERT_TRUE(other->CopyTo(material, COPYFLAGS_NONE, nullptr));
  material->SetName(String("Skin"));
  ASSERT_EQ(NodeNames(material), (std::vector<std::string>{"Copied"}));
  hosttest::ClearConsole();
  skin.RemoveShader(map);
  EXPECT_EQ(NodeNames(material), (std::vector<std::string>{"Copied"}));
  EXPECT_EQ(hosttest::ConsoleLines(),
            (std::vector<std::string>{"[tamrik] ERROR | Node of another material ignored in material: Skin"}));
  // Values of the graph it has now name its nodes.
  skin.RemoveShader(skin.GetShaders()[0]);
  EXPECT_TRUE(NodeNames(material).empty());
}

TEST_F(NodeLibrary, TransactionsCommitOnEndAndRollBackWhenDropped) {
  {
    // Without a transaction the host refuses the edit.
    OstrelNodeMaterial skin(material);
    EXPECT_TRUE(skin.CreateShader("image", maxon::String("Loose")).IsEmpty());
    EXPECT_FALSE(hosttest::ConsoleLines().empty());
    hosttest::ClearConsole();
  }
  {
    OstrelNodeMaterial skin(material);
    skin.BeginTransaction();
    EXPECT_TRUE(skin.HasTransaction());
    skin.CreateShader("image", maxon::String("Kept"));
    skin.EndTransaction();
    EXPECT_FALSE(skin.HasTransaction());
    // The committed transaction is gone: nothing is left to end.
    skin.EndTransaction();
    EXPECT_EQ(hosttest::ConsoleLines(),
              (std::vector<std::string>{"[ERROR] No tansaction started to modify material Node"}));
  }
  {
    // A second begin drops the pending edit first; the new one commits on its own.
    OstrelNodeMaterial skin(material);
    skin.BeginTransaction();
    skin.CreateShader("image", maxon::String("Dropped"));
    skin.BeginTransaction();
    skin.CreateShader("image", maxon::String("Second"));
    skin.EndTransaction();
  }
  {
    // Destroyed with its transaction pending: nothing of it stays.
    OstrelNodeMaterial skin(material);
    skin.BeginTransaction();
    skin.CreateShader("image", maxon::String("Abandoned"));
  }
  EXPECT_EQ(NodeNames(material), (std::vector<std::string>{"Kept", "Second"}));

  hosttest::ClearConsole();
  host_testing::RefuseGraphCommits(true);
  {
    OstrelNodeMaterial skin(material);
    skin.BeginTransaction();
    skin.CreateShader("image", maxon::String("Refused"));
    skin.EndTransaction();
    EXPECT_FALSE(skin.HasTransaction());
  }
  host_testing::RefuseGraphCommits(false);
  EXPECT_EQ(hosttest::ConsoleLines(),
            (std::vector<std::string>{"[ERROR] Failed to end transaction to modify material Node"}));
  EXPECT_EQ(NodeNames(material), (std::vector<std::string>{"Kept", "Second"}));
}

TEST_F(NodeLibrary, NodeCallsOnOtherMaterialsGiveEmptyResults) {
  BaseMaterial* standard = BaseMaterial::Alloc(Mmaterial);
  BaseMaterial* legacy = OstrelShaderNetwork::AllocMaterial(1, String("Legacy"));
  for (BaseMaterial* each : {standard, legacy, static_cast<BaseMaterial*>(nullptr)}) {
    OstrelNodeMaterial node(each);
    node.BeginTransaction();
    EXPECT_FALSE(node.HasTransaction());
    EXPECT_TRUE(node.CreateShader("image", maxon::String("Map")).IsEmpty());
    EXPECT_EQ(node.GetShaders().GetCount(), 0);
    EXPECT_EQ(node.GetConnections().GetCount(), 0);
    EXPECT_TRUE(node.GetSurfaceShader().IsEmpty());
    node.DisconnectRoot(kShaderRoot);
  }
  EXPECT_TRUE(hosttest::ConsoleLines().empty());
  BaseMaterial::Free(standard);
  BaseMaterial::Free(legacy);
}

}  // namespace

}  // namespace node_material_library_test
