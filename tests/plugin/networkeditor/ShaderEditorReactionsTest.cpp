// How the shader network editor answers edits (new nodes from its list, root changes) and
// drops onto its graph area (materials as references, objects and tags, vertex maps, image
// and OSL files).
#include "ShaderEditorFixture.h"

#include <fstream>

#include "c4d_userarea_drag.h"
#include "maxon/urldata.h"

#include "plugin/dialog/NodeTreeEntry.h"
#include "plugin/shader/OstrelGvShaderNode.h"
#include "plugin/shader/graph/ShaderParamTable.h"
#include "support/TempFolderTree.h"

namespace shader_editor_test {
namespace {

// Puts nodes into the edited network the way a user does, from the node list or by a drop, and
// then reads back which nodes, wires and parameters resulted. The fixture gives the graph area a
// size and an origin, since a drop carries dialog coordinates and has to be turned into a place in
// the graph. A drop runs in two phases, hovering and release: hovering yields an answer and a
// cursor, and the release creates the nodes. Root change flags are tested by comparing two
// readings of the same network.
constexpr Int32 kDisplacementNode = 1051169;
constexpr Int32 kObjectShaderNode = 1055077;
constexpr Int32 kCursorAccept = 19;

class EditorReactions : public ShaderEditorTest {
protected:
  void SetUp() override {
    ShaderEditorTest::SetUp();
    editor = OpenEditor();
    hosttest::SetGadgetSize(*editor, NODE_EDITOR_GRAPH_AREA, 800, 600);
    // With the area at 100, 50 the default drop point 300, 250 is 200, 200 inside the graph area,
    // which is well within 800 by 600.
    hosttest::SetGadgetOrigin(*editor, NODE_EDITOR_GRAPH_AREA, 100, 50);
  }
  // Builds the list entry by hand, on the stack, so it lives only as long as the call. Returns the
  // node the editor made, which the callers check for null.
  GvNode* CreateFromList(Int32 operatorId, Int32 typeId) {
    NodeTreeEntry entry;
    entry.name = String("node");
    entry.nodeTypeId = typeId;
    entry.gvOperatorId = operatorId;
    return editor->CreateNodeFromEntry(&entry, 10, 10, false);
  }
  // Coordinates are the dialog's, not the graph area's. With finished false the pointer only
  // hovers, and with true it is released; the result is the dialog's answer to the drag message.
  Int32 Drop(Int32 type, void* object, bool finished, Int32 x = 300, Int32 y = 250) {
    return hosttest::DragOverDialog(*editor, x, y, type, object, finished);
  }
  // Wraps the elements in the array this drag type carries. The array holds plain pointers, so
  // freeing it afterwards leaves the dropped materials and objects alone.
  Int32 DropElements(std::initializer_list<C4DAtom*> elements, bool finished) {
    AtomArray* list = AtomArray::Alloc();
    for (C4DAtom* element : elements) list->Append(element);
    const Int32 answer = Drop(DRAGTYPE_ATOMARRAY, list, finished);
    AtomArray::Free(list);
    return answer;
  }
  // Reads the fixture's own network even while the editor shows another one or none. Tests that
  // open a different network have to ask for that one by itself.
  std::vector<GvNode*> Nodes() {
    std::vector<GvNode*> nodes;
    OstrelShaderNetwork::CollectGvNodes(master, nodes);
    return nodes;
  }

  OstrelShaderNetworkEditor* editor = nullptr;
};

TEST_F(EditorReactions, RootChangeFlagsSayWhatTheMaterialMustRedo) {
  GvNode* surface = AddNode("lambert", "surface");
  GvNode* viewport = AddNode("flat", "viewport");
  GvNode* other = AddNode("flat", "other");
  ConnectRoot(surface);
  OstrelGvShaderNetwork before;
  // The reference reading is taken once, with surface at the shader port and nothing at the
  // viewport port.
  before.Read(master);
  struct Case {
    const char* what;
    GvNode* source;
    Int32 port;
    Int32 flags;
  };
  // A new viewport source gives -1, a new surface shader gives 8, and the null source leaves the
  // root as it was, which must give 0.
  const Case cases[] = {
      {"the viewport source", viewport, OSTREL_ROOT_PORT_VIEWPORT, -1},
      {"the surface shader", other, OSTREL_ROOT_PORT_SHADER, 8},
      {"nothing at the root", nullptr, 0, 0},
  };
  for (const Case& c : cases) {
    // Puts the root back to the state that was read first, whatever the case before connected.
    // Without it the last case would still find "other" at the shader port and not give 0.
    OstrelShaderNetwork::RemoveGvRootConnection(master, OSTREL_ROOT_PORT_VIEWPORT);
    ConnectRoot(surface);
    if (c.source) ConnectRoot(c.source, c.port);
    OstrelGvShaderNetwork now;
    now.Read(master);
    EXPECT_EQ(editor->GetRootChangeFlags(now, before), c.flags) << c.what;
  }
}

TEST_F(EditorReactions, ANewDisplacementNodeFeedsAFreeDisplacementPortOnly) {
  GvNode* first = CreateFromList(kDisplacementNode, static_cast<Int32>(HashName("displacement")));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(RootSource(OSTREL_ROOT_PORT_DISPLACEMENT), first);
  // The second node is still created, but the port is taken, so it stays unconnected and the first
  // keeps its place.
  GvNode* second = CreateFromList(kDisplacementNode, static_cast<Int32>(HashName("displacement")));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(RootSource(OSTREL_ROOT_PORT_DISPLACEMENT), first);
}

TEST_F(EditorReactions, ANewImageNodeAsksForItsFileOnceWhenTheOptionIsOn) {
  // Both answers have to be in place before the node is made, because the questions come up inside
  // that call.
  hosttest::ScriptFileSelection(std::string("/textures/wood.png"));
  hosttest::ScriptDialogAnswer(GEMB_R_NO);  // no copy into the project
  GvNode* image = CreateFromList(kOstrelShaderNodeId, EntryIds::kImage);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(hosttest::FileSelections().size(), 1u);
  EXPECT_EQ(OstrelGvShaderNode(image).GetFilename(ShaderParamTable::image::FILENAME).GetString().GetUtf8(),
            "/textures/wood.png");
  // The first node also feeds the free "shader" port.
  EXPECT_EQ(RootSource(), image);

  // Cancelling the file choice does not cancel the node: it is kept, with an empty file name.
  hosttest::ScriptFileSelection(std::nullopt);
  GvNode* cancelled = CreateFromList(kOstrelShaderNodeId, EntryIds::kImage);
  ASSERT_NE(cancelled, nullptr);
  EXPECT_TRUE(OstrelGvShaderNode(cancelled).GetFilename(ShaderParamTable::image::FILENAME).GetString().IsEmpty());

  // Switches the option off. The count below stays at 2, one question for the first node and one
  // for the cancelled one, so the third node asked for nothing.
  editor->Command(SHADER_EDITOR_MENU_AUTO_FILE_BROWSER, BaseContainer());
  CreateFromList(kOstrelShaderNodeId, EntryIds::kImage);
  EXPECT_EQ(hosttest::FileSelections().size(), 2u);
}

TEST_F(EditorReactions, DroppedMaterialsBecomeReferenceNodesUnlessTheyWouldCloseACycle) {
  // Dropping the edited material onto its own editor is refused.
  EXPECT_EQ(DropElements({material}, false), true);
  // The hover is answered with true even though the drop is refused: the editor has dealt with the
  // drag, and the refusal shows in the cursor.
  EXPECT_EQ(hosttest::DialogDragDestination(*editor), MOUSE_FORBIDDEN);
  DropElements({material}, true);
  EXPECT_TRUE(Nodes().empty());

  BaseMaterial* other = AddMaterial("Other");  // inserted empty: the editor shows it
  editor->OpenEditor(master, false);
  EXPECT_EQ(DropElements({other}, false), true);
  EXPECT_EQ(hosttest::DialogDragDestination(*editor), kCursorAccept);
  DropElements({other}, true);
  DropElements({other}, true);
  // Dropping the same material twice is allowed. The second node gets a numbered name, and the
  // material's reference list counts both.
  EXPECT_EQ(NodeNames(), (std::vector<std::string>{"Other", "Other_01"}));
  EXPECT_EQ(other->GetDataInstance()->GetInt32(REFERENCE_LIST_COUNT), 2);
  Int32 x = 0, y = 0;
  GetGraphNodePosition(Nodes().front(), x, y);
  EXPECT_EQ(x, 200);  // the drop point inside the graph area
  EXPECT_EQ(y, 200);

  // "Net" now references "Other": a reference to "Net" inside "Other" would close a cycle.
  editor->OpenEditor(OstrelShaderNetwork::GetNodeMaster(other), false);
  // Dropped while "Other" is being edited, so the network to check is Other's and not the one
  // Nodes() reads.
  DropElements({material}, true);
  EXPECT_TRUE(NodeNames(OstrelShaderNetwork::GetNodeMaster(other)).empty());
}

TEST_F(EditorReactions, DroppedFilesBecomeImageAndOslNodes) {
  TempFolderTree folder;
  const Filename image(String(folder.AddFile("brick.png").c_str()));
  // Drop takes a void pointer without const, hence the cast.
  EXPECT_EQ(Drop(202, const_cast<Filename*>(&image), false), true);
  EXPECT_EQ(hosttest::DialogDragDestination(*editor), kCursorAccept);
  Drop(202, const_cast<Filename*>(&image), true);
  // The file needs real content here, because the node stores the source text itself and not just
  // the path.
  const Filename osl(String(folder.AddFile("stripes.osl", "shader stripes() {}").c_str()));
  Drop(205, const_cast<Filename*>(&osl), true, 320, 280);
  // Neither an image nor an OSL file, so it must leave no trace in the names below.
  const Filename other(String(folder.AddFile("notes.txt").c_str()));
  Drop(205, const_cast<Filename*>(&other), true, 340, 300);

  EXPECT_EQ(NodeNames(), (std::vector<std::string>{"brick", "stripes"}));
  const std::vector<GvNode*> nodes = Nodes();
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_EQ(OstrelShaderNetwork::GetGvNodeTypeId(nodes[0]), EntryIds::kImage);
  EXPECT_EQ(OstrelGvShaderNode(nodes[0]).GetFilename(ShaderParamTable::image::FILENAME).GetString().GetUtf8(),
            folder.Path("brick.png"));
  EXPECT_EQ(OstrelShaderNetwork::GetGvNodeTypeId(nodes[1]), static_cast<Int32>(HashName("osl")));
  EXPECT_EQ(OstrelGvShaderNode(nodes[1]).GetString(ShaderParamTable::osl::CODE).GetUtf8(), "shader stripes() {}");
  // The newest node takes the selection over from the one dropped before it.
  EXPECT_TRUE(nodes[1]->GetSelectState());
  EXPECT_FALSE(nodes[0]->GetSelectState());
}

TEST_F(EditorReactions, DroppedUrlListsBecomeImageNodesNamedAsTheListNamesThem) {
  TempFolderTree folder;
  const maxon::Url wood(String(folder.AddFile("wood_01.png").c_str()));
  const maxon::Url notes(String(folder.AddFile("notes.txt").c_str()));
  const maxon::Url metal(String(folder.AddFile("metal.tx").c_str()));
  // The name attached to the URL wins over the file's stem, so this node is called "Oak planks"
  // and not "wood_01". The metal file gets no such name and falls back to "metal".
  maxon::SetUrlData(wood, maxon::URLDATA_NAME, maxon::String("Oak planks"));
  maxon::BaseArray<maxon::Url> urls;
  (void)urls.Append(notes);
  (void)urls.Append(wood);
  (void)urls.Append(metal);
  EXPECT_EQ(Drop(DRAGTYPE_FILE_REFERENCES, &urls, false), true);
  EXPECT_EQ(hosttest::DialogDragDestination(*editor), kCursorAccept);
  // Hovering may only look at the list; the nodes come with the release.
  EXPECT_TRUE(Nodes().empty());

  Drop(DRAGTYPE_FILE_REFERENCES, &urls, true);
  // Every image of the list, in order: the one without a name takes its file's.
  EXPECT_EQ(NodeNames(), (std::vector<std::string>{"Oak planks", "metal"}));
  const std::vector<GvNode*> nodes = Nodes();
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_EQ(OstrelGvShaderNode(nodes[0]).GetFilename(ShaderParamTable::image::FILENAME).GetString().GetUtf8(),
            folder.Path("wood_01.png"));
  EXPECT_EQ(OstrelShaderNetwork::GetGvNodeTypeId(nodes[1]), EntryIds::kImage);
  // Side by side, not on top of each other.
  Int32 x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  GetGraphNodePosition(nodes[0], x0, y0);
  GetGraphNodePosition(nodes[1], x1, y1);
  EXPECT_TRUE(x0 != x1 || y0 != y1);

  // A list without images is the base's.
  maxon::BaseArray<maxon::Url> text;
  (void)text.Append(notes);
  // The list holds nothing but the text file, so the editor must not claim the drag as its own.
  EXPECT_NE(Drop(DRAGTYPE_FILE_REFERENCES, &text, false), true);
}

TEST_F(EditorReactions, DroppedObjectsAndTagsBecomeObjectShaderNodes) {
  BaseObject* cube = BaseObject::Alloc(Ocube);
  // The document owns the cube from here on, so the test does not free it.
  doc->InsertObject(cube, nullptr, nullptr);
  EXPECT_EQ(DropElements({cube}, false), true);
  DropElements({cube}, true);
  const std::vector<GvNode*> nodes = Nodes();
  ASSERT_EQ(nodes.size(), 1u);
  EXPECT_EQ(nodes[0]->GetOperatorID(), kObjectShaderNode);
  // The node holds a link to the dropped object itself, not a copy of it.
  EXPECT_EQ(OstrelGvShaderNode(nodes[0]).GetLink(OstrelShaderParam(1356912441)), cube);
}

TEST_F(EditorReactions, DropsOutsideTheGraphAreaOrWithoutANetworkCreateNothing) {
  BaseMaterial* other = AddMaterial("Other");
  editor->OpenEditor(master, false);
  // Made by hand instead of through DropElements because the same list serves both drops; it is
  // freed after the second.
  AtomArray* list = AtomArray::Alloc();
  list->Append(other);
  // The point 10, 10 lies before the area's origin at 100, 50 on both axes.
  hosttest::DragOverDialog(*editor, 10, 10, DRAGTYPE_ATOMARRAY, list, true);  // left of the area
  EXPECT_TRUE(Nodes().empty());
  editor->OpenEditor(nullptr, false);
  // This point is inside the area, so only the lack of an open network can stop the drop.
  hosttest::DragOverDialog(*editor, 300, 250, DRAGTYPE_ATOMARRAY, list, true);
  AtomArray::Free(list);
  EXPECT_TRUE(Nodes().empty());
}

}  // namespace
}  // namespace shader_editor_test
