// "Write texture...": the chosen shader rendered into image files of the chosen size, one
// per UDIM tile that its textures have, or one per frame of their sequences; sizes that no
// bitmap can hold and empty tile sets are refused with a message. Node materials write the
// node selected in the node editor.
#include "ShaderEditorFixture.h"

#include <functional>

#include "host_testing_nodes.h"
#include "plugin/shader/OstrelGraphShaderNode.h"
#include "plugin/shader/graph/NodeSpaceIds.h"
#include "plugin/networkeditor/OstrelWriteTextureDialog.h"
#include "plugin/networkeditor/TextureWriting.h"
#include "plugin/shader/OstrelGvShaderNode.h"
#include "plugin/shader/node/NodeEditorServices.h"
#include "plugin/shader/graph/ShaderParamTable.h"
#include "support/TempFolderTree.h"

namespace shader_editor_test {
namespace {

// Tests here arrange the dialog's answer first and run the writing command afterwards. The results
// are then read from the messages and from the files in a temporary folder.
class TextureWriting : public ShaderEditorTest {
protected:
  void SetUp() override {
    ShaderEditorTest::SetUp();
    // The dialog is one shared object that keeps its options, so it is freed before each test; a
    // file name or size from an earlier test would otherwise still be set.
    FreeWriteTextureDialog();
    editor = OpenEditor();
  }
  // The user confirms the dialog with these options.
  void Confirm(const std::string& file, Int32 width, Int32 height, Int32 format = 1023671) {
    WriteTextureOptions options;
    options.file = Filename(String(file.c_str()));
    options.format = format;
    options.width = width;
    options.height = height;
    GetWriteTextureDialog().SetOptions(options);
    // This only queues the press of the OK button, which happens when the command opens its modal
    // dialog. Confirm must therefore be called before the command; called after it, the dialog
    // would have no one to answer it.
    hosttest::ScriptModalSession([](GeDialog& shown) { hosttest::PressButton(shown, WRITE_TEXTURE_OK); });
  }
  GvNode* Flat(const Vector& colour) {
    GvNode* flat = AddNode("flat", "flat");
    flat->GetOpContainerInstance()->SetVector(ShaderParamTable::EntryId("flat", "color"), colour);
    return flat;
  }
  static void WriteImage(const std::string& path, Int32 size) {
    BaseBitmap* bitmap = BaseBitmap::Alloc();
    // Nothing is painted into the bitmap: the tests using these files look at which tiles and
    // frames exist, not at what they show.
    bitmap->Init(size, size, 24);
    ASSERT_EQ(bitmap->Save(Filename(String(path.c_str())), FILTER_PNG), IMAGERESULT_OK) << path;
    BaseBitmap::Free(bitmap);
  }
  // The written image has that size and, inside, the one primary colour of that channel.
  static void ExpectImageIn(const std::string& file, Int32 width, Int32 height, int channel) {
    BaseBitmap* written = BaseBitmap::Alloc();
    ASSERT_EQ(written->InitFromFile(Filename(String(file.c_str()))), IMAGERESULT_OK);
    EXPECT_EQ(written->GetBw(), width);
    EXPECT_EQ(written->GetBh(), height);
    std::uint16_t rgb[3] = {};
    // The pixel lies a quarter of the way in from both sides, away from the border, so the check
    // does not depend on how the edges are filtered.
    written->GetPixel(width / 4, height / 4, &rgb[0], &rgb[1], &rgb[2]);
    BaseBitmap::Free(written);
    EXPECT_GT(rgb[channel], 100);
    for (int other = 0; other < 3; ++other)
      if (other != channel) { EXPECT_LT(rgb[other] * 10, rgb[channel]) << "channel " << other; }
  }
  GvNode* Image(const char* name, const std::string& file) {
    GvNode* image = AddNode("image", name);
    OstrelGvShaderNode(image).SetFilename(ShaderParamTable::image::FILENAME, Filename(String(file.c_str())));
    return image;
  }

  OstrelShaderNetworkEditor* editor = nullptr;
  TempFolderTree folder;
};

TEST_F(TextureWriting, AConstantColourBecomesAnImageOfTheChosenSizeInThatColour) {
  GvNode* flat = Flat(Vector(1.0, 0.0, 0.0));
  Select({flat});
  const std::string file = folder.Path("red.png");
  // Width and height differ, so an image with its sides swapped would not pass the size check.
  Confirm(file, 32, 16);
  Command(1037823)->Execute(doc, nullptr);
  EXPECT_EQ(Messages(), std::vector<std::string>{"Texture is written successfully"});
  ExpectImageIn(file, 32, 16, 0);
  // The user's material keeps its own root.
  EXPECT_EQ(RootSource(), nullptr);
}

TEST_F(TextureWriting, UdimTexturesWriteOneImagePerTileTheyAllHave) {
  WriteImage(folder.Path("a.1001.png"), 4);
  WriteImage(folder.Path("a.1002.png"), 4);
  GvNode* image = Image("a", folder.Path("a.<UDIM>.png"));
  Select({image});
  // The tile marker in the output name is replaced for each image, so the two tiles give
  // out.1001.png and out.1002.png. Other tests use the marker in lower case, which works as well.
  Confirm(folder.Path("out.<UDIM>.png"), 8, 8);
  editor->WriteSelectedTexture();
  EXPECT_EQ(Messages(), std::vector<std::string>{"Texture is written successfully"});
  EXPECT_TRUE(std::filesystem::exists(folder.Path("out.1001.png")));
  EXPECT_TRUE(std::filesystem::exists(folder.Path("out.1002.png")));
}

TEST_F(TextureWriting, TileSetsIntersectAndAnEmptyOneWritesNothing) {
  for (const char* tile : {"1001", "1002", "1003"}) WriteImage(folder.Path(std::string("b.") + tile + ".png"), 4);
  WriteImage(folder.Path("c.1003.png"), 4);
  WriteImage(folder.Path("d.1001.png"), 4);
  GvNode* mix = AddNode("multiply", "mix");
  GvNode* b = Image("b", folder.Path("b.<udim>.png"));
  GvNode* c = Image("c", folder.Path("c.<udim>.png"));
  GvNode* d = Image("d", folder.Path("d.<udim>.png"));
  Connect(b, mix, ShaderParamTable::EntryId("multiply", "input1"));
  Connect(c, mix, ShaderParamTable::EntryId("multiply", "input2"));
  ConnectRoot(mix);
  std::vector<TileTexture> textures;
  // The textures' tiles are intersected: b has 1001, 1002 and 1003, c has only 1003, so 1003
  // remains. The call also fills the list of textures it met.
  EXPECT_EQ(CollectTileValues(material, textures, true), (std::set<std::string>{"1003"}));
  // A third texture with only tile 1001: no tile is common to all three.
  GvNode* top = AddNode("multiply", "top");
  Connect(mix, top, ShaderParamTable::EntryId("multiply", "input1"));
  Connect(d, top, ShaderParamTable::EntryId("multiply", "input2"));
  ConnectRoot(top);
  // The list is filled by the call, so it is emptied first and then holds only what the second
  // walk finds.
  textures.clear();
  EXPECT_TRUE(CollectTileValues(material, textures, true).empty());

  Select({top});
  Confirm(folder.Path("out.<udim>.png"), 8, 8);
  editor->WriteSelectedTexture();
  EXPECT_EQ(Messages(), std::vector<std::string>{
                            "No UDIM tiles found upstream of the selected shader: no texture was written."});
  // Tile 1001 exists for both b and d but not for c, so writing it would mean rendering with a
  // missing texture. The empty set stops the whole job, with a message.
  EXPECT_FALSE(std::filesystem::exists(folder.Path("out.1001.png")));
}

TEST_F(TextureWriting, ATextureAfterAnEmptiedTileSetStartsItAgain) {
  WriteImage(folder.Path("e.1001.png"), 4);
  WriteImage(folder.Path("f.1002.png"), 4);
  WriteImage(folder.Path("g.1003.png"), 4);
  GvNode* first = AddNode("multiply", "first");
  GvNode* top = AddNode("multiply", "top");
  Connect(Image("e", folder.Path("e.<udim>.png")), first, ShaderParamTable::EntryId("multiply", "input1"));
  Connect(Image("f", folder.Path("f.<udim>.png")), first, ShaderParamTable::EntryId("multiply", "input2"));
  Connect(first, top, ShaderParamTable::EntryId("multiply", "input1"));
  Connect(Image("g", folder.Path("g.<udim>.png")), top, ShaderParamTable::EntryId("multiply", "input2"));
  ConnectRoot(top);
  // e and f share no tile; g, met after them, has 1003.
  std::vector<TileTexture> textures;
  // The result follows from taking the textures one by one: 1001 from e and 1002 from f leave an
  // empty set, and g then starts it again with 1003. In the test before, the set became empty at
  // the last texture, so nothing followed to refill it.
  EXPECT_EQ(CollectTileValues(material, textures, true), (std::set<std::string>{"1003"}));
  // All three textures are listed, including e and f whose tiles dropped out of the set.
  EXPECT_EQ(textures.size(), 3u);
}

TEST_F(TextureWriting, TexturesCountInTheOrderTheyFeedTheShaderNotTheOrderTheyWereMade) {
  WriteImage(folder.Path("e.1001.png"), 4);
  WriteImage(folder.Path("f.1002.png"), 4);
  WriteImage(folder.Path("g.1003.png"), 4);
  // g is made first but met last from the root: e and f share no tile, so g starts the set again.
  GvNode* g = Image("g", folder.Path("g.<udim>.png"));
  GvNode* first = AddNode("multiply", "first");
  GvNode* top = AddNode("multiply", "top");
  Connect(Image("e", folder.Path("e.<udim>.png")), first, ShaderParamTable::EntryId("multiply", "input1"));
  Connect(Image("f", folder.Path("f.<udim>.png")), first, ShaderParamTable::EntryId("multiply", "input2"));
  Connect(first, top, ShaderParamTable::EntryId("multiply", "input1"));
  Connect(g, top, ShaderParamTable::EntryId("multiply", "input2"));
  ConnectRoot(top);
  std::vector<TileTexture> textures;
  // In the order of making, g, e, f, the set would be emptied by e and started again by f, giving
  // 1002. The expected 1003 is possible only when the walk goes from the root through the inputs,
  // e, f and then g.
  EXPECT_EQ(CollectTileValues(material, textures, true), (std::set<std::string>{"1003"}));
  ASSERT_EQ(textures.size(), 3u);
  EXPECT_EQ(textures.front().pattern, folder.Path("e.<udim>.png"));
}

TEST_F(TextureWriting, AConnectionCycleUpstreamEndsTheWalkThere) {
  WriteImage(folder.Path("h.1001.png"), 4);
  GvNode* top = AddNode("multiply", "top");
  GvNode* loop = AddNode("multiply", "loop");
  Connect(Image("h", folder.Path("h.<udim>.png")), top, ShaderParamTable::EntryId("multiply", "input1"));
  Connect(loop, top, ShaderParamTable::EntryId("multiply", "input2"));
  // This closes the circle: top feeds loop and loop feeds top. A walk that did not remember the
  // nodes it had visited would never come to an end.
  Connect(top, loop, ShaderParamTable::EntryId("multiply", "input1"));
  ConnectRoot(top);
  std::vector<TileTexture> textures;
  EXPECT_EQ(CollectTileValues(material, textures, true), (std::set<std::string>{"1001"}));
  // The image is counted once even though the node it feeds can be reached a second time through
  // the circle.
  EXPECT_EQ(textures.size(), 1u);
}

TEST_F(TextureWriting, ASequenceFileWhoseNumberPassesAnyFrameIsLeftOut) {
  // The last number is far above 2147483647, the largest value an Int32 frame can hold. Its file
  // is skipped, and the frames 0 and 1 beside it still count.
  for (const char* frame : {"00", "01", "99999999999"}) WriteImage(folder.Path(std::string("seq_") + frame + ".png"), 4);
  ConnectRoot(Image("seq", folder.Path("seq_##.png")));
  EXPECT_EQ(CollectSequenceFrames(material), (std::vector<Int32>{0, 1}));
}

TEST_F(TextureWriting, SequenceFramesWriteOneImageEachUnderTheirOwnNames) {
  for (const char* frame : {"00", "01", "02"}) WriteImage(folder.Path(std::string("seq_") + frame + ".png"), 4);
  GvNode* image = Image("seq", folder.Path("seq_##.png"));
  Select({image});
  Confirm(folder.Path("tex_##.png"), 8, 8);
  editor->WriteSelectedTexture();
  EXPECT_EQ(Messages(), std::vector<std::string>{"Texture is written successfully"});
  for (const char* name : {"tex_00.png", "tex_01.png", "tex_02.png"})
    EXPECT_TRUE(std::filesystem::exists(folder.Path(name))) << name;
  // The render names its file with a frame number of its own, as in tex_01_0001.png, and the file
  // is then renamed to the name the user asked for. Finding the render's name here would mean that
  // the renaming did not happen.
  EXPECT_FALSE(std::filesystem::exists(folder.Path("tex_01_0001.png")));
}

TEST_F(TextureWriting, AFrameThatCannotTakeItsNameKeepsTheRendersNameAndIsNoSuccess) {
  for (const char* frame : {"00", "01", "02"}) WriteImage(folder.Path(std::string("seq_") + frame + ".png"), 4);
  GvNode* image = Image("seq", folder.Path("seq_##.png"));
  Select({image});
  // A folder holding a file stands where frame 1's texture goes, so the rename cannot replace it.
  std::filesystem::create_directories(folder.Path("tex_01.png"));
  // The file inside keeps the folder from being empty, since a rename may replace an empty folder
  // on some systems.
  WriteImage(folder.Path("tex_01.png/kept.png"), 4);
  Confirm(folder.Path("tex_##.png"), 8, 8);
  editor->WriteSelectedTexture();
  const std::vector<std::string> messages = Messages();
  ASSERT_EQ(messages.size(), 1u);
  // Only the beginning of the message is compared. What follows the last colon is the reason,
  // whose wording can differ between systems.
  EXPECT_EQ(messages[0].rfind("The texture of frame 1 was written as " + folder.Path("tex_01_0001.png") +
                                  ", but could not be renamed to " + folder.Path("tex_01.png") + ": ",
                              0),
            0u)
      << messages[0];
  EXPECT_TRUE(std::filesystem::exists(folder.Path("tex_00.png")));
  // The image of the failed frame is kept under the render's name, which the message tells the
  // user, so the rendered result is not lost. The frame before it has already been renamed and
  // stays.
  EXPECT_TRUE(std::filesystem::exists(folder.Path("tex_01_0001.png")));
  EXPECT_TRUE(std::filesystem::exists(folder.Path("tex_01.png/kept.png")));
  EXPECT_FALSE(std::filesystem::exists(folder.Path("tex_02.png"))) << "the writing stops at the failed frame";
}

TEST_F(TextureWriting, RefusalsNameTheirCause) {
  GvNode* flat = Flat(Vector(0.5));
  Select({flat});
  struct Case {
    const char* what;
    Int32 width, height;
    const char* message;  // null: nothing at all
  };
  // Each limit is passed on its own. 70000 by 2 is only 140000 pixels, but one side is over 65536;
  // 20000 by 20000 has both sides within the limit but comes to 400000000 pixels, more than
  // 268435456. A width of zero ends the command without a word.
  const Case cases[] = {
      {"zero width", 0, 16, nullptr},
      {"a side too long", 70000, 2,
       "The texture size 70000 x 2 is too large: at most 65536 pixels a side and 268435456 pixels in all."},
      {"too many pixels", 20000, 20000,
       "The texture size 20000 x 20000 is too large: at most 65536 pixels a side and 268435456 pixels in all."},
  };
  for (const Case& c : cases) {
    // Messages pile up from case to case, so they are cleared first; each comparison then sees
    // only what its own size caused.
    hosttest::ResetUserInterface();
    Confirm(folder.Path("x.png"), c.width, c.height);
    editor->WriteSelectedTexture();
    EXPECT_EQ(Messages(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{}) << c.what;
  }
  EXPECT_FALSE(std::filesystem::exists(folder.Path("x.png")));

  // A render whose image cannot be written reports the failure, not success.
  hosttest::ResetUserInterface();
  Confirm(folder.Path("x.png"), 8, 8);
  // The failure applies to the next bitmap saved, so it is set right before the writing; any image
  // saved in between would use it up.
  hosttest::FailNextBitmapSave(IMAGERESULT_FILEERROR);
  editor->WriteSelectedTexture();
  EXPECT_EQ(Messages(), std::vector<std::string>{"Failed to render the texture"});
}

// A node material, active in the document, whose nodes the user selects in the node editor;
// the node editor's "Write texture" command (1059139) writes the first selected one.
class NodeMaterialTextureWriting : public TextureWriting {
protected:
  // The base set-up runs first because it prepares the document and the editor. The graph taken
  // here is the one all helpers below edit.
  void SetUp() override {
    TextureWriting::SetUp();
    nodeMaterial = AddActiveNodeMaterial("Node");
    ASSERT_NE(nodeMaterial, nullptr);
    graph = nodeMaterial->GetGraph(NodeSpaceIds::NODESPACE).GetValue();
  }
  // A shader node of the entry, its settings made by set, in one committed edit. Its id is
  // the entry's name (made unique by the graph), as the node editor gives it.
  maxon::GraphNode AddShader(const char* entry, const std::function<void(OstrelGraphShaderNode&)>& set) {
    // Changes to the graph take effect with the commit. When the node cannot be added, the
    // function leaves without one, the edit is dropped and the caller receives an empty node.
    maxon::GraphTransaction edit = graph.BeginTransaction().GetValue();
    maxon::Result<maxon::GraphNode> node =
        graph.AddChild(maxon::Id(entry), maxon::Id(("com.quandrel.ostrel.shader." + std::string(entry)).c_str()));
    EXPECT_TRUE(node) << entry;
    if (!node) return maxon::GraphNode();
    OstrelGraphShaderNode shader(node.GetValue());
    set(shader);
    EXPECT_TRUE(edit.Commit());
    return node.GetValue();
  }
  maxon::GraphNode GraphFlat(const Vector& colour) {
    return AddShader("flat", [&](OstrelGraphShaderNode& node) { node.SetColor(OstrelShaderParam("color"), colour); });
  }
  maxon::GraphNode GraphImage(const std::string& file) {
    return AddShader("image", [&](OstrelGraphShaderNode& node) {
      node.SetFilename(ShaderParamTable::image::FILENAME, Filename(String(file.c_str())));
    });
  }
  void FeedSurface(const maxon::GraphNode& node) {
    // Wiring the surface is an edit of its own, so the nodes must have been committed before:
    // AddShader has finished its transaction by the time it returns them.
    maxon::GraphTransaction edit = graph.BeginTransaction().GetValue();
    OstrelShaderNetwork::ConnectGraphRoot(node, "output", OSTREL_ROOT_PORT_SHADER);
    EXPECT_TRUE(edit.Commit());
  }
  maxon::NodePath SurfaceSource() const {
    return OstrelShaderNetwork::GetGraphRootNode(nodeMaterial, OSTREL_ROOT_PORT_SHADER, false);
  }
  void WriteFromNodeEditor() { EXPECT_TRUE(Command(1059139)->Execute(doc, nullptr)); }

  BaseMaterial* nodeMaterial = nullptr;
  maxon::GraphModelRef graph;
};

TEST_F(NodeMaterialTextureWriting, TheFirstSelectedNodeIsWrittenAndTheMaterialKeepsItsSurface) {
  const maxon::GraphNode blue = GraphFlat(Vector(0.0, 0.0, 1.0));
  const maxon::GraphNode green = GraphFlat(Vector(0.0, 1.0, 0.0));
  FeedSurface(blue);
  // Green is selected first although blue was made first and feeds the surface, so only the order
  // of the selection can explain a green image.
  host_testing::SelectNodes(graph, {green, blue});
  const std::string file = folder.Path("green.png");
  Confirm(file, 16, 8);
  WriteFromNodeEditor();
  EXPECT_EQ(Messages(), std::vector<std::string>{"Texture is written successfully"});
  ExpectImageIn(file, 16, 8, 1);
  EXPECT_EQ(SurfaceSource(), blue.GetPath()) << "only the copy is rewired";
  // The writing works on a copy of the material, and that copy must not remain as the document's
  // active material.
  EXPECT_EQ(doc->GetActiveMaterial(), nodeMaterial);
}

TEST_F(NodeMaterialTextureWriting, UdimImagesUpstreamWriteOneImagePerTile) {
  WriteImage(folder.Path("n.1001.png"), 4);
  WriteImage(folder.Path("n.1002.png"), 4);
  const maxon::GraphNode image = GraphImage(folder.Path("n.<UDIM>.png"));
  host_testing::SelectNodes(graph, {image});
  Confirm(folder.Path("node.<UDIM>.png"), 8, 8);
  WriteFromNodeEditor();
  EXPECT_EQ(Messages(), std::vector<std::string>{"Texture is written successfully"});
  EXPECT_TRUE(std::filesystem::exists(folder.Path("node.1001.png")));
  EXPECT_TRUE(std::filesystem::exists(folder.Path("node.1002.png")));
  EXPECT_EQ(OstrelGraphShaderNode(image).GetFilename(ShaderParamTable::image::FILENAME).GetString().GetUtf8(),
            folder.Path("n.<UDIM>.png"))
      << "the tiles are set on the copy";
}

TEST_F(NodeMaterialTextureWriting, NothingSelectedOrAnUnreadableGraphWritesNothing) {
  // The graph does hold a shader, but it is not selected. The command must refuse rather than fall
  // back to whatever node it finds.
  GraphFlat(Vector(1.0, 0.0, 0.0));
  Confirm(folder.Path("none.png"), 8, 8);
  WriteFromNodeEditor();
  EXPECT_EQ(Messages(), std::vector<std::string>{"No shader is selected"});

  // The selection lies in a graph that the host refuses to hand out.
  hosttest::ResetUserInterface();
  // The console is cleared so that the lines found at the end come from this refusal; the message
  // to the user is general, and the console has to say more.
  hosttest::ClearConsole();
  host_testing::RefuseGraphRequests(true);
  Confirm(folder.Path("none.png"), 8, 8);
  WriteFromNodeEditor();
  // The refusal is lifted before the checks, since it would otherwise stay in force in the testing
  // host for whatever asks for a graph next.
  host_testing::RefuseGraphRequests(false);
  EXPECT_EQ(Messages(), std::vector<std::string>{"Failed to setup the shader network for rendering"});
  EXPECT_FALSE(hosttest::ConsoleLines().empty());
  EXPECT_FALSE(std::filesystem::exists(folder.Path("none.png")));
}

}  // namespace
}  // namespace shader_editor_test
