// The node editor's command plug-ins on the active material: the set-root commands take the
// first selected node, every command but "delete unused" leaves other materials alone.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "NodeMaterialFixture.h"
#include "host_testing_registry.h"
#include "plugin/shader/node/NodeEditorCommands.h"
#include "plugin/shader/node/OstrelNodeSpace.h"

namespace node_editor_commands_test {  // this file's helpers and tests, apart from its neighbours'

using namespace node_material_test;

namespace {

// Runs the node editor's commands by id through the host's CallCommand and reads their effect back
// from the graph. The fixture makes its document and material active and commits two unconnected
// image nodes before any command runs. Each test then sets the selection, because the set-root
// commands take their node from there and not from an argument. The list of host command calls is
// cleared last in the set-up, so a test counts only the calls it causes itself.
constexpr Int32 kSetShaderRoot = 1059135;
constexpr Int32 kSetAlphaRoot = 1059138;

class NodeEditorCommands : public NodeMaterial {
protected:
  void SetUp() override {
    NodeMaterial::SetUp();
    // Registered commands outlast a single test, so one known id is looked up first and the whole
    // set is registered only when it is absent.
    if (!FindPlugin(kSetShaderRoot)) OstrelNodeSpace::RegisterCommands();
    InsertBaseDocument(doc);
    SetActiveDocument(doc);
    doc->SetActiveMaterial(material, SELECTION_NEW);
    Begin();
    end = EndNode();
    first = Add("image", "first");
    second = Add("image", "second");
    Commit();
    HostTestClearCommandCalls();
  }
  void TearDown() override {
    // Lets go of a transaction that a test left open, before the document holding its graph goes
    // away.
    build = maxon::GraphTransaction();
    KillDocument(doc);  // leaves the application's documents
    NodeMaterial::TearDown();
  }

  // The nodes feeding a root port of the end node.
  std::vector<maxon::GraphNode> Feeding(const char* root) {
    std::vector<maxon::GraphConnection> connections;
    EXPECT_TRUE(PortOf(end, root).GetConnections(maxon::PORT_DIR::INPUT, connections));
    std::vector<maxon::GraphNode> nodes;
    // The connection's port is the one at the far end of the wire; its NODE ancestor is the node
    // that the tests compare.
    for (const maxon::GraphConnection& c : connections) nodes.push_back(c.port.GetAncestor(maxon::NODE_KIND::NODE).GetValue());
    return nodes;
  }

  maxon::GraphNode end, first, second;
};

TEST_F(NodeEditorCommands, SetRootConnectsTheFirstSelectedNodeInPlaceOfTheOldOne) {
  host_testing::SelectNodes(graph, {first});
  EXPECT_TRUE(CallCommand(kSetShaderRoot));
  EXPECT_EQ(Feeding("shader"), std::vector<maxon::GraphNode>{first});

  // "second" was added to the graph after "first" but leads the selection, so the result shows
  // that selection order decides, not graph order.
  host_testing::SelectNodes(graph, {second, first});
  EXPECT_TRUE(CallCommand(kSetShaderRoot));
  EXPECT_EQ(Feeding("shader"), std::vector<maxon::GraphNode>{second}) << "replaced, by the first of the selection";
  EXPECT_TRUE(CallCommand(kSetAlphaRoot));
  EXPECT_EQ(Feeding("alpha"), std::vector<maxon::GraphNode>{second});

  // Nothing selected: nothing changes.
  host_testing::SelectNodes(graph, {});
  // The call returns true although no node gets connected: the result tells that the command ran,
  // not that it changed the graph.
  EXPECT_TRUE(CallCommand(1059137));
  EXPECT_TRUE(Feeding("viewport").empty());
  EXPECT_TRUE(hosttest::ConsoleLines().empty());
}

TEST_F(NodeEditorCommands, OtherMaterialsAreLeftAloneButUnusedNodesAreStillDeleted) {
  BaseMaterial* legacy = BaseMaterial::Alloc(Mmaterial);
  doc->InsertMaterial(legacy);
  doc->SetActiveMaterial(legacy, SELECTION_NEW);
  host_testing::SelectNodes(graph, {first});
  // Taken after the selection is set, so only what the commands do could move it.
  const maxon::Int stamp = graph.GetModificationStamp();
  for (Int32 id : {1059135, 1059136, 1059137, 1059138, 1059139, 1059140, 1059166, 1059169}) EXPECT_TRUE(CallCommand(id)) << id;
  EXPECT_EQ(graph.GetModificationStamp(), stamp);
  const std::vector<std::pair<Int32, Int32>> calls = HostTestCommandCalls();
  // Of the eight commands run above, exactly one passes on to the host's own command.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), std::make_pair(kNodeEditorDeleteUnusedHostCommand, 0)), 1);

  EXPECT_EQ(FindPlugin(kSetShaderRoot)->GetInfo() & PLUGINFLAG_HIDEPLUGINMENU, PLUGINFLAG_HIDEPLUGINMENU);
}

}  // namespace

}  // namespace node_editor_commands_test
