// The asset family: equality, clones, colour spaces, switching between a texture and its .tx
// file, the texts of the texture list, selecting the owner and writing a new file name.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "../shader/NodeMaterialFixture.h"
#include "c4d.h"
#include "c4d_graphview.h"
#include "c4d_nodematerial.h"
#include "host_testing_attributes.h"
#include "plugin/shader/OstrelBaseShaderNode.h"
#include "plugin/shader/OstrelGraphShaderNode.h"
#include "plugin/shader/OstrelGvShaderNode.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/shader/graph/NodeCommandServices.h"
#include "plugin/textures/OstrelMaterialTextureAsset.h"
#include "plugin/textures/OstrelNodeMaterialTextureAsset.h"
#include "plugin/textures/TxJob.h"
#include "support/ColorManagerFixture.h"
#include "support/ShaderNetworkDoubles.h"
#include "support/TempFolderTree.h"
#include "TxFixtures.h"

namespace ostrel_asset_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// The shader's file name is read and written straight through this id, while kFileParam wraps the
// same id for the assets; the two must stay equal, or a test would check another parameter than
// the asset edits.
constexpr Int32 kBitmapFile = 1000;
const OstrelShaderParam kFileParam(kBitmapFile);

std::string Text(const String& text) { return text.GetUtf8(); }
std::string Text(const Filename& file) { return file.GetString().GetUtf8(); }
Filename File(const std::string& path) { return Filename(String(path)); }

// Gives each test a material "Wood" holding one bitmap shader with no file name yet. Tests fill in
// the shader's data first and then build an asset from it, because an asset takes the name and
// colour space as they are when it is set up.
class AssetTest : public ColorManagerTest {
protected:
  // The base class goes first, since doc and manager are used right after it. The recorded
  // attribute manager calls are cleared last, so the call counts in the tests start from zero.
  void SetUp() override {
    ColorManagerTest::SetUp();
    material = BaseMaterial::Alloc(Mmaterial);
    material->SetName(String("Wood"));
    doc->InsertMaterial(material);
    shader = Bitmap(material, "");
    state.colorManager = &manager;
    hosttest::ClearAttributeManagerCalls();
  }

  // Writes a real 2 by 2 image with three channels, so it can also serve as the source of a .tx
  // conversion. A failed write is reported but does not stop the test, and the path comes back
  // either way.
  std::string Image(const std::string& name) {
    const std::string path = folder.Path(name);
    EXPECT_TRUE(txfixtures::WriteImage(path, 2, 2, 3, OIIO::TypeDesc::UINT8, [](int, int, int) { return 0.5f; }));
    return path;
  }
  // The holder owns the shader once it is inserted, so the returned pointer is only borrowed and
  // must not be freed by the test.
  BaseShader* Bitmap(BaseList2D* holder, const std::string& path) {
    BaseShader* made = BaseShader::Alloc(Xbitmap);
    made->GetDataInstance()->SetFilename(kBitmapFile, File(path));
    holder->InsertShader(made);
    return made;
  }
  // A texture asset of a bitmap shader as the collection sets it up.
  std::unique_ptr<OstrelTextureAsset> TextureOf(BaseShader* bitmap) {
    auto asset = std::make_unique<OstrelTextureAsset>();
    // This wrapper is gone when the function returns, yet the asset goes on reading and writing
    // the shader afterwards. An asset must therefore not keep a pointer to the node it was given.
    const OstrelBaseShaderNode wrapped(bitmap);
    asset->Setup(bitmap->GetDataInstance()->GetFilename(kBitmapFile), &wrapped, kFileParam, OstrelShaderParam(), &state);
    return asset;
  }
  // Reads from the shader and not from an asset, so the tests see what was really written to the
  // scene.
  std::string FileOf(BaseShader* bitmap) { return Text(bitmap->GetDataInstance()->GetFilename(kBitmapFile)); }

  TempFolderTree folder;
  AssetScanState state;
  // Both pointers are borrowed: the document owns the material, and the material owns the shader.
  BaseMaterial* material = nullptr;
  BaseShader* shader = nullptr;
};

TEST_F(AssetTest, EqualityIsByNodeParameterAndFileWithoutSuffix) {
  // Both shaders have the same data, so a difference between their assets can come from the node
  // alone.
  BaseShader* other = Bitmap(material, "");
  const OstrelBaseShaderNode first(shader), second(other);
  // Fills the fields directly instead of calling Setup, so nothing is looked up on disk and the
  // paths in the table need not exist.
  auto texture = [&](const OstrelShaderNode* node, const char* path, Int32 param = kBitmapFile) {
    auto asset = std::make_unique<OstrelTextureAsset>();
    asset->SetNode(node);
    asset->param = OstrelShaderParam(param);
    asset->file = File(path);
    return asset;
  };
  auto plain = [&](const OstrelShaderNode* node, const char* path) {
    auto asset = std::make_unique<OstrelAsset>();
    asset->SetNode(node);
    asset->param = kFileParam;
    asset->file = File(path);
    return asset;
  };
  struct Case {
    std::unique_ptr<OstrelAsset> a, b;
    bool equal;
    const char* what;
  };
  // For textures "/t/wood.png" equals "/t/wood.tx", as the suffix is dropped, but not
  // "/t/wood2.png". Plain assets do not compare the file, so "/a.usd" equals "/b.abc". Two missing
  // nodes match each other; a missing node and a present one do not.
  Case cases[] = {
      {texture(&first, "/t/wood.png"), texture(&first, "/t/wood.tx"), true, "suffix ignored"},
      {texture(&first, "/t/wood.png"), texture(&first, "/t/wood2.png"), false, "other file"},
      {texture(&first, "/t/wood.png"), texture(&second, "/t/wood.png"), false, "other node"},
      {texture(&first, "/t/wood.png"), texture(nullptr, "/t/wood.png"), false, "one without node"},
      {texture(nullptr, "/t/a.png"), texture(nullptr, "/t/a.tx"), true, "both without node"},
      {plain(nullptr, "/a.usd"), plain(nullptr, "/b.abc"), true, "plain assets without node"},
      {plain(&first, "/a.usd"), plain(&first, "/b.abc"), true, "plain: node and parameter only"},
      {texture(&first, "/t/a.png", 1000), texture(&first, "/t/a.png", 1001), false, "other parameter"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.a->IsEqual(*c.b), c.equal) << c.what;
}

TEST_F(AssetTest, ClonesCopyTheReferenceButNotTheEditState) {
  const std::string wood = Image("wood.png");
  auto plain = std::make_unique<OstrelAsset>();
  plain->SetupFromObject(File(wood), videoPost, 42, &state, 4);
  // The flag and the pending file are set to values other than those a new asset has, so a clone
  // that copied them by mistake would fail the checks below.
  plain->writeAsData = true;
  plain->pendingFile = File("/elsewhere.png");
  std::unique_ptr<OstrelAsset> copy(plain->Clone());
  EXPECT_FALSE(copy->IsTexture());
  // The two node objects differ in address while the assets still compare equal, so equality has
  // to look at what the nodes refer to and not at the pointers.
  EXPECT_NE(copy->node.get(), plain->node.get()) << "a node copy of its own";
  EXPECT_TRUE(copy->IsEqual(*plain));
  EXPECT_EQ(copy->link->ForceGetLink(), videoPost);
  EXPECT_EQ(Text(copy->file), wood);
  EXPECT_EQ(Text(copy->resolvedFile), wood);
  EXPECT_EQ(copy->param.id, 42);
  // The 4 given to SetupFromObject is not carried over; a clone starts at 0 again, as it does with
  // the write flag and the pending file.
  EXPECT_EQ(copy->resolveMode, 0);
  EXPECT_FALSE(copy->writeAsData);
  EXPECT_TRUE(Text(copy->GetPendingFile()).empty());

  shader->GetDataInstance()->SetFilename(kBitmapFile, File(wood));
  const auto texture = TextureOf(shader);
  // CloneTexture gives the texture type directly, so the texture's own fields can be compared
  // without a cast; the caller owns the result.
  std::unique_ptr<OstrelTextureAsset> textureCopy(texture->CloneTexture());
  EXPECT_TRUE(textureCopy->IsTexture());
  EXPECT_EQ(textureCopy->status, TxStatus::Untiled);
  EXPECT_EQ(textureCopy->sourceFiles, texture->sourceFiles);
  EXPECT_EQ(textureCopy->txFiles, texture->txFiles);
  EXPECT_EQ(textureCopy->colorSpaceKind, texture->colorSpaceKind);
  EXPECT_EQ(textureCopy->colorSpaceParam.id, texture->colorSpaceParam.id);
}

// A bitmap shader's colour space: its own override name (kind 0, switched on by 10102) or
// its colour profile (kind 1); reset writes the neutral value of each kind, and "raw" stays.
TEST_F(AssetTest, BitmapShaderColorSpaceKindsReadAndReset) {
  struct Case {
    const char* what;
    bool overrideOn;
    const char* overrideName;
    Int32 profile;
    Int32 kind;
    const char* space;
    Int32 param;
    bool conversion;
    GeData afterReset;
  };
  // With the switch off and profile 2, for example, the asset is of kind 1 with the space "sRGB"
  // in parameter 2017, and reset writes 0 there. The "raw" row is the exception: it counts as no
  // conversion, and reset leaves the name as it was.
  const Case cases[] = {
      {"override", true, "ACEScg", 0, 0, "ACEScg", 10101, true, GeData(String("auto"))},
      {"raw override", true, "raw", 0, 0, "raw", 10101, false, GeData(String("raw"))},
      {"profile sRGB", false, "", 2, 1, "sRGB", 2017, true, GeData(Int32(0))},
      {"profile linear", false, "", 1, 1, "linear sRGB", 2017, true, GeData(Int32(0))},
  };
  // One shader serves all rows, so each round writes all three values; otherwise an override left
  // on by an earlier row would hide the profile of a later one.
  for (const Case& c : cases) {
    BaseContainer* data = shader->GetDataInstance();
    data->SetBool(10102, c.overrideOn);
    data->SetString(10101, String(c.overrideName));
    data->SetInt32(2017, c.profile);
    const auto asset = TextureOf(shader);
    EXPECT_EQ(asset->colorSpaceKind, c.kind) << c.what;
    EXPECT_EQ(asset->colorSpace, c.space) << c.what;
    EXPECT_EQ(asset->colorSpaceParam.id, c.param) << c.what;
    // Only the override has a switch to turn on with it; for a profile the id is -1, meaning there
    // is none.
    EXPECT_EQ(asset->colorSpaceSwitchParam.id, c.kind == 0 ? 10102 : -1) << c.what;
    EXPECT_EQ(asset->HasColorConversion(), c.conversion) << c.what;
    asset->ResetColorSpace();
    EXPECT_EQ(data->GetData(c.param), c.afterReset) << c.what;
  }
  // An asset that was never set up counts as having no conversion, while the name "auto" is enough
  // to make it count as having one.
  OstrelTextureAsset empty;
  EXPECT_FALSE(empty.HasColorConversion());
  empty.colorSpace = "auto";
  EXPECT_TRUE(empty.HasColorConversion());
}

TEST_F(AssetTest, SetColorSpaceWritesTheShadersOverrideAndLeavesTheAssetAlone) {
  shader->GetDataInstance()->SetBool(10102, true);
  shader->GetDataInstance()->SetString(10101, String("sRGB"));
  const auto asset = TextureOf(shader);
  const UInt32 before = shader->GetDirty(DIRTYFLAGS_DATA);
  // Switched off after the asset was set up, so the asset still treats the override as its kind.
  // SetColorSpace therefore has to turn the switch on again, or the new name would have no effect.
  shader->GetDataInstance()->SetBool(10102, false);
  asset->SetColorSpace(String("ACEScg"));
  EXPECT_TRUE(shader->GetDataInstance()->GetBool(10102)) << "the switch goes on with the name";
  EXPECT_EQ(Text(shader->GetDataInstance()->GetString(10101)), "ACEScg");
  EXPECT_GT(shader->GetDirty(DIRTYFLAGS_DATA), before);
  EXPECT_EQ(asset->colorSpace, "sRGB") << "read again by the next resolve or collection";

  // Only the writer of the asset's own kind writes.
  shader->GetDataInstance()->SetInt32(2017, 1);
  asset->SetColorProfileChoice(2);
  asset->SetOcioColorSpaceChoice(7);
  // The asset is of kind 0, so 2017 keeps the 1 written above instead of becoming 2, and 2019 does
  // not receive the 7: it reads 0, the default for an entry that was not set.
  EXPECT_EQ(shader->GetDataInstance()->GetInt32(2017), 1);
  EXPECT_EQ(shader->GetDataInstance()->GetInt32(2019), 0);
}

TEST_F(AssetTest, SwitchingToThePlainTxFileAndBack) {
  const std::string wood = Image("wood.png");
  // The .tx file is put in place before the asset is set up, because the asset's state follows the
  // files found at that moment.
  folder.AddFile("wood.tx");
  shader->GetDataInstance()->SetFilename(kBitmapFile, File(wood));
  auto asset = TextureOf(shader);
  asset->SwitchToSource();
  EXPECT_EQ(FileOf(shader), wood) << "not a .tx file: nothing to switch back";
  asset->SwitchToTx(&manager);
  EXPECT_EQ(FileOf(shader), folder.Path("wood.tx"));

  // Set up again from the name now in the shader, as a new collection would do. Nothing is
  // remembered from the first asset, and "wood.tx" does not tell the source's suffix, so the way
  // back to "wood.png" has to come from the files on disk.
  asset = TextureOf(shader);
  asset->SwitchToTx(&manager);
  EXPECT_EQ(FileOf(shader), folder.Path("wood.tx")) << "already a .tx file";
  asset->SwitchToSource();
  EXPECT_EQ(FileOf(shader), wood);
}

// The core names the .tx file of a texture read in another space than rendering's
// "<stem>_<space>.<suffix>.tx"; switching back removes that text once, from the file name
// only, even when a folder or the source's own name holds the same text.
TEST_F(AssetTest, SwitchingToTheCoresTxNameAndBackKeepsTheFolders) {
  shader->GetDataInstance()->SetBool(10102, true);
  shader->GetDataInstance()->SetString(10101, String("sRGB"));
  const std::string probe = Image("probe.png");
  auto probeAsset = TextureOf(shader);
  const std::string coreName = Text(GetCoreTxFilename(*probeAsset, File(probe), &manager));
  // Cuts out what the core put between stem and suffix; 4 is the length of ".png" and 3 that of
  // ".tx". If "/d/probe.png" (12 characters) became "/d/probe_sRGB.png.tx" (20), this would take
  // 20 - 12 - 3 = 5 characters from position 8: "_sRGB".
  const std::string inserted = coreName.substr(probe.size() - 4, coreName.size() - probe.size() - 3);
  // With nothing inserted, the names below would hold no repeated text and the test would prove
  // nothing, so it stops here.
  ASSERT_FALSE(inserted.empty()) << coreName;

  const std::string dir = "maps" + inserted;
  folder.AddFolder(dir);
  const std::string wood = Image(dir + "/wood" + inserted + ".png");
  // If the inserted text were "_sRGB", the source would be "maps_sRGB/wood_sRGB.png" and its .tx
  // file "maps_sRGB/wood_sRGB_sRGB.png.tx". Removing each occurrence on the way back would give
  // "maps/wood.png", which does not exist.
  const std::string tx = folder.Path(dir + "/wood" + inserted + inserted + ".png.tx");
  ASSERT_TRUE(txfixtures::MakeTx(wood, tx));
  shader->GetDataInstance()->SetFilename(kBitmapFile, File(wood));
  auto asset = TextureOf(shader);
  // The core's name must be the one listed, not the plain "wood" name with ".tx", or the switch
  // below would test the simpler rule again.
  ASSERT_EQ(asset->txFiles, std::vector<std::string>{tx});
  asset->SwitchToTx(&manager);
  EXPECT_EQ(FileOf(shader), tx);
  EXPECT_EQ(Text(shader->GetDataInstance()->GetString(10101)), "auto") << "the .tx file is in the render space";

  // The switch left "auto" here. The other space is written back by hand so that the next asset is
  // again one whose .tx name carries the inserted text.
  shader->GetDataInstance()->SetString(10101, String("sRGB"));
  asset = TextureOf(shader);
  // Tiled means the source was found beside the .tx file; with TxOnly there would be no source to
  // switch back to.
  ASSERT_EQ(asset->status, TxStatus::Tiled);
  asset->SwitchToSource();
  EXPECT_EQ(FileOf(shader), wood);
}

TEST_F(AssetTest, StatusAndOwnerTextsOfTheList) {
  struct Case {
    TxStatus status;
    const char* text;
  };
  // The last row casts a number beyond the five named states: it has to give an empty text and not
  // fail.
  const Case cases[] = {{TxStatus::Missing, "~~"},
                        {TxStatus::TxOnly, " tx "},
                        {TxStatus::Untiled, ""},
                        {TxStatus::Tiled, "(tx)"},
                        {TxStatus::OutOfDate, "(!tx)"},
                        {static_cast<TxStatus>(9), ""}};
  OstrelTextureAsset texture;
  for (const Case& c : cases) {
    texture.status = c.status;
    EXPECT_EQ(Text(texture.GetStatusText()), c.text);
  }
  OstrelAsset plain;
  EXPECT_EQ(Text(plain.GetStatusText()), "[a]");
  // A plain asset has no .tx state, so its text depends on the missing flag alone.
  plain.missing = true;
  EXPECT_EQ(Text(plain.GetStatusText()), "[~a]");

  EXPECT_EQ(Text(plain.GetOwnerText()), "---") << "no node";
  EXPECT_EQ(Text(TextureOf(shader)->GetOwnerText()), "Wood") << "a shader is named by its material";
  // A node that wraps no shader is not the same as no node at all: the owner text is then empty
  // instead of "---". The file name is passed in directly, as there is no shader to read it from,
  // and is still resolved.
  const OstrelBaseShaderNode nothing(nullptr);
  OstrelTextureAsset folderAsset;
  folderAsset.Setup(File(Image("loose.png")), &nothing, OstrelShaderParam(), OstrelShaderParam(), &state);
  EXPECT_EQ(Text(folderAsset.GetOwnerText()), "") << "a texture of a folder";
  EXPECT_EQ(folderAsset.status, TxStatus::Untiled);
}

TEST_F(AssetTest, SelectOwnerActivatesMaterialObjectOrElement) {
  BaseObject* cube = BaseObject::Alloc(Onull);
  doc->InsertObject(cube, nullptr, nullptr);
  OstrelAsset ofObject, ofVideoPost;
  ofObject.SetupFromObject(File("/a.usd"), cube, 200, &state, 4);
  ofVideoPost.SetupFromObject(File("/lut.cube"), videoPost, 222372816, &state, 0);

  TextureOf(shader)->SelectOwner(doc);
  EXPECT_EQ(doc->GetActiveMaterial(), material);
  ofObject.SelectOwner(doc);
  EXPECT_EQ(doc->GetActiveObject(), cube);
  ofVideoPost.SelectOwner(doc);
  const auto calls = hosttest::AttributeManagerCalls();
  // Material and object are made active in the document without a call to the attribute manager,
  // so the video post accounts for the single call.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].element, videoPost);
  EXPECT_EQ(calls[0].mode, 5);

  // A folder texture and a null document select nothing.
  const OstrelBaseShaderNode nothing(nullptr);
  OstrelTextureAsset folderAsset;
  folderAsset.Setup(File("/none.png"), &nothing, OstrelShaderParam(), OstrelShaderParam(), &state);
  folderAsset.SelectOwner(doc);
  ofVideoPost.SelectOwner(nullptr);
  // The count is still 1 and the cube still active: the two calls neither select anything new nor
  // clear what was selected.
  EXPECT_EQ(hosttest::AttributeManagerCalls().size(), 1u);
  EXPECT_EQ(doc->GetActiveObject(), cube);
}

TEST_F(AssetTest, ApplyPendingFileWritesResolvesAndClears) {
  const std::string wood = Image("wood.png");
  auto asset = TextureOf(shader);
  // The fixture's shader has no file name yet, so the change to Untiled below can come only from
  // the resolve inside ApplyPendingFile; the asset is not set up a second time.
  EXPECT_EQ(asset->status, TxStatus::Missing);
  asset->pendingFile = File(wood);
  asset->ApplyPendingFile();
  EXPECT_EQ(FileOf(shader), wood);
  EXPECT_EQ(asset->status, TxStatus::Untiled);
  EXPECT_TRUE(Text(asset->GetPendingFile()).empty());

  // A plain asset written as data reaches the same parameter.
  OstrelAsset lut;
  lut.SetupFromObject(File(""), videoPost, 5000, &state, 0);
  lut.writeAsData = true;
  lut.pendingFile = File(wood);
  lut.ApplyPendingFile();
  EXPECT_EQ(Text(videoPost->GetDataInstance()->GetFilename(5000)), wood);
  // This way of writing is followed by a resolve too: the asset began without a file and now
  // counts as found.
  EXPECT_FALSE(lut.missing);

  // Without a live node nothing is written and the pending file stays.
  const OstrelBaseShaderNode nothing(nullptr);
  OstrelTextureAsset folderAsset;
  folderAsset.Setup(File(wood), &nothing, OstrelShaderParam(), OstrelShaderParam(), &state);
  folderAsset.pendingFile = File("/other.png");
  folderAsset.ApplyPendingFile();
  // The asset's own file name is left alone as well, so the requested name is not mistaken for the
  // current one.
  EXPECT_EQ(Text(folderAsset.file), wood);
  EXPECT_EQ(Text(folderAsset.GetPendingFile()), "/other.png");
}

// A bitmap shader held by a graph-view node of a shader-network material: the node carries
// the texture, the network's material owns it.
TEST_F(AssetTest, MaterialTextureAssetKnowsItsGraphViewNode) {
  // Done before the network material is allocated, since the host can allocate only types that are
  // registered.
  shader_doubles::RegisterShaderNetworkDoubles();
  BaseMaterial* network = shader_doubles::AllocNetworkMaterial("Net");
  doc->InsertMaterial(network);
  GvNode* gvNode = OstrelShaderNetwork::CreateGvShaderNode(OstrelShaderNetwork::GetNodeMaster(network),
                                                           ID_C4D_SHADER_GV_OPERATOR, Xbitmap, 0, 0, nullptr);
  ASSERT_NE(gvNode, nullptr);
  gvNode->SetName(String("Bitmap node"));
  // The shader belongs to the graph-view node and not directly to the material, which is why the
  // asset has to look up the node from the shader it is given.
  BaseShader* held = gvNode->GetFirstShader();
  ASSERT_NE(held, nullptr);

  OstrelMaterialTextureAsset asset;
  const OstrelBaseShaderNode wrapped(held);
  asset.Setup(File(Image("wood.png")), &wrapped, kFileParam, OstrelShaderParam(), &state);
  EXPECT_EQ(asset.gvNodeLink->ForceGetLink(), gvNode);
  EXPECT_EQ(Text(asset.GetOwnerText()), "Net | Bitmap node");
  std::unique_ptr<OstrelAsset> copy(asset.Clone());
  // The cast relies on Clone giving an asset of the same class; a clone made by a base class would
  // have no link to the node.
  EXPECT_EQ(static_cast<OstrelMaterialTextureAsset&>(*copy).gvNodeLink->ForceGetLink(), gvNode);

  asset.SelectOwner(doc);
  // The network's own material becomes active, not the fixture's "Wood", which is in the same
  // document.
  EXPECT_EQ(doc->GetActiveMaterial(), network);

  OstrelMaterialTextureAsset loose;
  EXPECT_EQ(Text(loose.GetOwnerText()), "---");
}

// Puts the node material fixture on top of AssetTest, so these tests have the graph helpers as
// well as the folder, the scan state and the image writer.
class NodeMaterialAssetTest : public node_material_test::NodeMaterialTest<AssetTest> {};

TEST_F(NodeMaterialAssetTest, EditsOfAGraphNodeRunInATransaction) {
  Begin();
  const maxon::GraphNode image = Add("image", "tex");
  // The test's own transaction ends here, before the asset is used. ApplyPendingFile below
  // therefore has to open and commit one itself, as a node graph cannot be changed outside a
  // transaction.
  Commit();
  const OstrelGraphShaderNode wrapped(image);
  OstrelNodeMaterialTextureAsset asset;
  asset.Setup(File(""), &wrapped, OstrelShaderParam("filename"), OstrelShaderParam(), &state);
  EXPECT_EQ(asset.link->ForceGetLink(), nullptr) << "graph nodes have no host element";
  EXPECT_EQ(Text(asset.GetOwnerText()), "Node | " + Text(wrapped.GetName()));

  const std::string wood = Image("wood.png");
  asset.pendingFile = File(wood);
  asset.ApplyPendingFile();
  // Read through the wrapper made before the edit, which shows that the name reached the graph
  // node itself and not just the asset's copy of the node.
  EXPECT_EQ(Text(wrapped.GetFilename(OstrelShaderParam("filename"))), wood);
  EXPECT_EQ(asset.status, TxStatus::Untiled);
  EXPECT_TRUE(hosttest::ConsoleLines().empty());

  asset.SelectOwner(doc);
  EXPECT_EQ(doc->GetActiveMaterial(), material);
}

// Selecting the owner of a node texture shows its material, the node as the one selected node
// of the graph, and the node's parameters in the attribute manager.
TEST_F(NodeMaterialAssetTest, SelectingTheOwnerSelectsTheNodeAndShowsIt) {
  Begin();
  const maxon::GraphNode image = Add("image", "tex");
  const maxon::GraphNode other = Add("image", "other");
  Commit();
  // Another node is selected first, so the test can tell replacing the selection from adding to
  // it.
  host_testing::SelectNodes(graph, {other});
  const OstrelGraphShaderNode wrapped(image);
  OstrelNodeMaterialTextureAsset asset;
  asset.Setup(File(""), &wrapped, OstrelShaderParam("filename"), OstrelShaderParam(), &state);
  asset.SelectOwner(doc);
  EXPECT_EQ(doc->GetActiveMaterial(), material);
  std::vector<maxon::GraphNode> selected;
  ASSERT_TRUE(maxon::GraphModelHelper::GetSelectedNodes(graph, maxon::NODE_KIND::NODE, [&](const maxon::GraphNode& node) {
    selected.push_back(node);
    // Returning true keeps the listing going; stopping at the first node would hide a second one
    // that was still selected.
    return true;
  }));
  EXPECT_EQ(selected, std::vector<maxon::GraphNode>{image});
  // Asks the host for the element that stands for this node, so the recorded call can be compared
  // with that very element and not merely counted.
  const maxon::Result<BaseList2D*> shown = GetBaseListForNode(material, NodeSpaceIds::NODESPACE, image.GetPath());
  ASSERT_TRUE(shown);
  const std::vector<hosttest::AttributeManagerCall> calls = hosttest::AttributeManagerCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].mode, ACTIVEOBJECTMODE_SHADER);
  EXPECT_EQ(calls[0].element, shown.GetValue());
  EXPECT_TRUE(hosttest::ConsoleLines().empty());
}

// A node texture's .tx files are deleted at once on this thread (the image node's reload
// does this in the plug-in's .tx modes), its source stays.
TEST_F(NodeMaterialAssetTest, ANodeTexturesTxFilesAreDeletedAtOnce) {
  const std::string wood = Image("wood.png");
  const std::string tx = folder.AddFile("wood.tx");
  Begin();
  const maxon::GraphNode image = Add("image", "tex");
  // The wrapper is a temporary, but the name is written to the graph node and stays there after
  // the wrapper is gone. It has to happen before Commit, inside the open transaction.
  OstrelGraphShaderNode(image).SetFilename(OstrelShaderParam("filename"), File(wood));
  Commit();
  DeleteNodeTextureTxFiles(doc, OstrelGraphShaderNode(image), OstrelShaderParam("filename"),
                           OstrelShaderParam("color_space"));
  // Checked right after the call without waiting for any job, so a deletion handed to another
  // thread could fail here.
  EXPECT_FALSE(std::filesystem::exists(tx));
  EXPECT_TRUE(std::filesystem::exists(wood));
}

}  // namespace

}  // namespace ostrel_asset_test
