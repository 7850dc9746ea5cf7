// The node editor's "Create reference" (command 1059166) on a node material: the branch
// selected in the node editor moves into a new node material that a reference node in the
// edited graph stands for, as one undo step; selections that are not one branch, and graphs
// that cannot be read, change nothing.
#include "ShaderEditorFixture.h"

#include "host_testing_nodes.h"
#include "plugin/shader/OstrelGraphShaderNode.h"
#include "plugin/shader/graph/NodeGraphUtils.h"
#include "plugin/shader/graph/NodeSpaceIds.h"
#include "plugin/shader/graph/ShaderParamTable.h"
#include "plugin/shader/node/NodeEditorServices.h"

namespace shader_editor_test {
namespace {

constexpr Int32 kCreateReference = 1059166;

// The node material "Wood", active: image A feeds color_correct B, which feeds the surface;
// flat C feeds the displacement.
class NodeMaterialReference : public ShaderEditorTest {
protected:
  void SetUp() override {
    ShaderEditorTest::SetUp();
    // This material takes over as the active one from the fixture's "Net", so the command works on
    // its graph.
    wood = AddActiveNodeMaterial("Wood");
    ASSERT_NE(wood, nullptr);
    graph = wood->GetGraph(NodeSpaceIds::NODESPACE).GetValue();
    // Node graphs are changed inside a transaction, and what is added here stays only if Commit()
    // succeeds.
    maxon::GraphTransaction edit = graph.BeginTransaction().GetValue();
    a = Add("image", "A");
    // Gives A a value of its own, so that a test can tell a moved node from one freshly made under
    // the same id.
    OstrelGraphShaderNode(a).SetFilename(ShaderParamTable::image::FILENAME, Filename(String("wood.png")));
    b = Add("color_correct", "B");
    c = Add("flat", "C");
    OstrelShaderNetwork::ConnectGraphPorts(a, "output", b, "input");
    OstrelShaderNetwork::ConnectGraphRoot(b, "output", OSTREL_ROOT_PORT_SHADER);
    OstrelShaderNetwork::ConnectGraphRoot(c, "output", OSTREL_ROOT_PORT_DISPLACEMENT);
    ASSERT_TRUE(edit.Commit());
    // Drops what the setup may have printed, so that console checks see the command's lines alone.
    hosttest::ClearConsole();
  }

  // Adds a node under a fixed id, by which tests find it again after the move. A failure is
  // recorded with EXPECT, as ASSERT cannot be used in a function that returns a value, and an
  // invalid node is returned.
  maxon::GraphNode Add(const char* entry, const char* id) {
    maxon::Result<maxon::GraphNode> node =
        graph.AddChild(maxon::Id(id), maxon::Id(("com.quandrel.ostrel.shader." + std::string(entry)).c_str()));
    EXPECT_TRUE(node) << entry;
    return node ? node.GetValue() : maxon::GraphNode();
  }
  // Runs the command as the host does. It takes no selection as an argument, so the nodes have to
  // be selected in the graph beforehand.
  void CreateFromNodeEditor() { EXPECT_TRUE(Command(kCreateReference)->Execute(doc, nullptr)); }

  // The ids of the nodes under a graph's root, the end node left out.
  static std::vector<std::string> NodeIds(const maxon::GraphModelRef& of) {
    std::vector<maxon::GraphNode> children;
    EXPECT_TRUE(of.GetRoot().GetChildren(children, maxon::NODE_KIND::NODE));
    // The end node belongs to the graph itself, so listing it would add an entry that no test put
    // there.
    const maxon::GraphNode end = OstrelShaderNetwork::FindGraphEndNode(of);
    std::vector<std::string> ids;
    for (const maxon::GraphNode& child : children)
      if (!(child == end)) ids.push_back(child.GetId().ToString().GetUtf8());
    return ids;
  }
  // Gives the path of the node feeding a root port as text, empty when nothing is connected.
  static std::string RootSource(const BaseMaterial* of, Int32 rootPort) {
    return OstrelShaderNetwork::GetGraphRootNode(of, rootPort, false).ToString().GetUtf8();
  }
  // Finds the new material by the name derived from "Wood". Null means that none was made, which
  // the failure tests rely on.
  BaseMaterial* Made() const {
    for (BaseMaterial* m = doc->GetFirstMaterial(); m; m = m->GetNext())
      if (m->GetName().GetUtf8() == "Wood reference") return m;
    return nullptr;
  }

  BaseMaterial* wood = nullptr;
  maxon::GraphModelRef graph;
  maxon::GraphNode a, b, c;
};

TEST_F(NodeMaterialReference, MovesTheBranchIntoANewMaterialThatAReferenceNodeStandsFor) {
  host_testing::SelectNodes(graph, {a, b});
  // Taken before the command, so that the comparison at the end covers everything it did.
  const size_t undoSteps = doc->GetUndoSteps().size();
  CreateFromNodeEditor();
  EXPECT_TRUE(Messages().empty());
  EXPECT_TRUE(hosttest::ConsoleLines().empty());

  BaseMaterial* made = Made();
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(IsOstrelNodeMaterial(made));
  const maxon::GraphModelRef moved = made->GetGraph(NodeSpaceIds::NODESPACE).GetValue();
  EXPECT_EQ(NodeIds(moved), (std::vector<std::string>{"A", "B"}));
  EXPECT_TRUE(RootSource(made, OSTREL_ROOT_PORT_DISPLACEMENT).empty()) << "C stayed behind";
  // The node is looked up by its old id: ids and parameter values both have to survive the move.
  const maxon::GraphNode movedImage = moved.GetRoot().FindChild(maxon::Id("A"), maxon::NODE_KIND::NODE).GetValue();
  EXPECT_EQ(OstrelGraphShaderNode(movedImage).GetFilename(ShaderParamTable::image::FILENAME).GetString().GetUtf8(),
            "wood.png");
  // B fed the surface in "Wood" and has to feed the surface of the new material as well. Paths
  // belong to a graph, so B's path is taken from the new one.
  EXPECT_EQ(RootSource(made, OSTREL_ROOT_PORT_SHADER),
            moved.GetRoot().FindChild(maxon::Id("B"), maxon::NODE_KIND::NODE).GetValue().GetPath().ToString().GetUtf8());

  // The edited graph keeps C; a reference node to the new material feeds what B fed.
  std::vector<std::string> left = NodeIds(graph);
  // Two nodes remain, C and the new reference. The id of the reference is not fixed by the test,
  // so it is found through the root port it feeds.
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0], "C");
  const maxon::GraphNode reference = graph.GetNode(OstrelShaderNetwork::GetGraphRootNode(wood, OSTREL_ROOT_PORT_SHADER, false));
  ASSERT_TRUE(reference.IsValid());
  OstrelGraphShaderNode referenceNode(reference);
  // The link must lead to the very material found above, not merely to one of the same name.
  EXPECT_EQ(referenceNode.GetLink(ShaderParamTable::reference::REF), made);
  EXPECT_EQ(referenceNode.GetName().GetUtf8(), "Wood reference");
  EXPECT_EQ(RootSource(wood, OSTREL_ROOT_PORT_DISPLACEMENT), c.GetPath().ToString().GetUtf8());
  // What the reference stands for is the moved branch's top.
  const maxon::Result<OstrelShaderPort> resolved = OstrelShaderNetwork::ResolveReferenceShader(&referenceNode, maxon::Id("shader"));
  ASSERT_TRUE(resolved);
  ASSERT_NE(resolved.GetValue().node, nullptr);
  EXPECT_EQ(resolved.GetValue().node->GetName().GetUtf8(), "B");
  // Making the material, moving the nodes and adding the reference must share one step, so that a
  // single undo takes all of it back.
  EXPECT_EQ(doc->GetUndoSteps().size(), undoSteps + 1);
}

TEST_F(NodeMaterialReference, SelectionsThatAreNotOneBranchChangeNothing) {
  struct Case {
    const char* what;
    // Pointers to the fixture's nodes. A null entry stands for the graph's end node, which the
    // loop looks up.
    std::vector<const maxon::GraphNode*> selected;
    const char* message;
  };
  const char* const kMultiple =
      "Can not create reference from shaders which belong to multiple branches.\n\nPlease refine your selection.";
  // An empty selection and one of the end node alone get the same message, since the end node is
  // no shader to move. B and C feed two different root ports, which makes them two branches.
  const Case cases[] = {
      {"nothing", {}, "Please select the shaders you want to add to a reference material."},
      {"the end node alone", {nullptr}, "Please select the shaders you want to add to a reference material."},
      {"two branches", {&b, &c}, kMultiple},
      // A also feeds the viewport root: moving it would lose that connection.
      {"a lower node feeding the root", {&a, &b}, kMultiple},
  };
  {
    maxon::GraphTransaction edit = graph.BeginTransaction().GetValue();
    // After this A leaves the selection {A, B} by two ways, through B and straight to the viewport
    // port, while one reference node can stand for one top only.
    OstrelShaderNetwork::ConnectGraphRoot(a, "output", OSTREL_ROOT_PORT_VIEWPORT);
    ASSERT_TRUE(edit.Commit());
  }
  // Read after the connection above is committed, so that a later difference can come only from
  // the command.
  const maxon::Int stamp = graph.GetModificationStamp();
  for (const Case& test : cases) {
    // Clears the message boxes, so that Messages() holds just the one of this case.
    hosttest::ResetUserInterface();
    std::vector<maxon::GraphNode> selection;
    for (const maxon::GraphNode* node : test.selected)
      selection.push_back(node ? *node : OstrelShaderNetwork::FindGraphEndNode(graph));
    host_testing::SelectNodes(graph, selection);
    CreateFromNodeEditor();
    EXPECT_EQ(Messages(), std::vector<std::string>{test.message}) << test.what;
    EXPECT_EQ(Made(), nullptr) << test.what;
    EXPECT_EQ(graph.GetModificationStamp(), stamp) << test.what;
  }
  // Called directly, because the command takes the active material. A null material must be
  // accepted and make nothing.
  CreateNodeMaterialReference(nullptr);
  EXPECT_EQ(Made(), nullptr);
}

TEST_F(NodeMaterialReference, FailuresToReadTheGraphOrItsSelectionAreReported) {
  // A selection inside a group cannot leave it for another material.
  maxon::GraphNode inner;
  {
    maxon::GraphTransaction edit = graph.BeginTransaction().GetValue();
    const maxon::GraphNode group = host_testing::AddGroupNode(graph.GetRoot(), maxon::Id("G"), {}, {}).GetValue();
    // D lies one level below the root, inside G, and is the whole selection.
    inner = host_testing::AddChildNode(group, maxon::Id("D"), maxon::Id("com.quandrel.ostrel.shader.flat")).GetValue();
    ASSERT_TRUE(edit.Commit());
  }
  host_testing::SelectNodes(graph, {inner});
  CreateFromNodeEditor();
  const std::string failure = "Failed to create refrence from selection in material: Wood";
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], failure);
  // The console line carries the text of the message box and also the reason, recognised here by
  // the word "groups". The box itself shows no reason.
  ASSERT_EQ(hosttest::ConsoleLines().size(), 1u);
  EXPECT_NE(hosttest::ConsoleLines()[0].find(failure), std::string::npos);
  EXPECT_NE(hosttest::ConsoleLines()[0].find("groups"), std::string::npos);

  hosttest::ResetUserInterface();
  hosttest::ClearConsole();
  host_testing::SelectNodes(graph, {a, b});
  // The refusal stays in force until it is switched off, and it has to be off before NodeIds()
  // reads the graph below. A and B would be a valid selection, so the refusal is what makes this
  // attempt fail.
  host_testing::RefuseGraphRequests(true);
  CreateFromNodeEditor();
  host_testing::RefuseGraphRequests(false);
  EXPECT_EQ(Messages(), std::vector<std::string>{failure});
  EXPECT_FALSE(hosttest::ConsoleLines().empty());
  EXPECT_EQ(Made(), nullptr);
  // Nothing was moved out. D is not listed because just the direct children of the root are
  // collected.
  EXPECT_EQ(NodeIds(graph), (std::vector<std::string>{"A", "B", "C", "G"}));
}

}  // namespace
}  // namespace shader_editor_test
