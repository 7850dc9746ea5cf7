// Collecting the files a document depends on: the walk over materials, objects with their
// tags and render settings, the modes, node-material image nodes, and folder listings.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../shader/NodeMaterialFixture.h"
#include "c4d.h"
#include "host_testing_nodes.h"
#include "plugin/shader/OstrelGraphShaderNode.h"
#include "plugin/textures/OstrelNodeMaterialTextureAsset.h"
#include "plugin/textures/TextureCollection.h"
#include "plugin/util/documents/NodeEntrySelectorIds.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/ids/RendererIds.h"
#include "support/ColorManagerFixture.h"
#include "support/TempFolderTree.h"
#include "TxFixtures.h"

namespace texture_collection_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

constexpr Int32 kBitmapFile = 1000;
constexpr Int32 kShaderLinkMark = 99887765;

std::string Text(const Filename& file) { return file.GetString().GetUtf8(); }

void InsertMaterialLast(BaseDocument* document, BaseMaterial* material) {
  BaseMaterial* last = document->GetFirstMaterial();
  while (last && last->GetNext()) last = last->GetNext();
  document->InsertMaterial(material, last);
}

class TextureCollectionTest : public ColorManagerTest {
protected:
  std::string Image(const std::string& name) {
    const std::string path = folder.Path(name);
    EXPECT_TRUE(txfixtures::WriteImage(path, 2, 2, 3, OIIO::TypeDesc::UINT8, [](int, int, int) { return 0.5f; }));
    return path;
  }
  BaseShader* Bitmap(BaseList2D* holder, const std::string& path) {
    BaseShader* made = BaseShader::Alloc(Xbitmap);
    made->GetDataInstance()->SetFilename(kBitmapFile, Filename(String(path)));
    holder->InsertShader(made);
    return made;
  }
  BaseMaterial* Material(const char* name) {
    BaseMaterial* made = BaseMaterial::Alloc(Mmaterial);
    made->SetName(String(name));
    InsertMaterialLast(doc, made);
    return made;
  }
  // "kind:file" per asset ("t" texture, "a" other file), in list order.
  static std::vector<std::string> Listing(const AssetList& assets, const std::string& root) {
    std::vector<std::string> lines;
    for (const auto& asset : assets) {
      std::string file = Text(asset->file);
      if (file.rfind(root, 0) == 0) file = file.substr(root.size() + 1);
      lines.push_back(std::string(asset->IsTexture() ? "t:" : "a:") + file);
    }
    return lines;
  }

  TempFolderTree folder;
  AssetList assets;
};

// Materials in order (a shader below a shader-link mark is not the material's own), then
// objects with their tags and children; the same file used twice is listed twice. Other
// files join unless only textures are asked for.
TEST_F(TextureCollectionTest, WalksMaterialsObjectsAndTags) {
  const std::string wood = Image("wood.png"), stone = Image("stone.png"), hidden = Image("hidden.png");
  Bitmap(Material("First"), wood);
  BaseMaterial* second = Material("Second");
  Bitmap(second, stone);
  BaseShader* linkHolder = BaseShader::Alloc(Xbitmap);
  linkHolder->GetDataInstance()->SetBool(kShaderLinkMark, true);
  second->InsertShader(linkHolder);
  Bitmap(linkHolder, hidden);
  Bitmap(Material("Third"), wood);

  BaseObject* parent = BaseObject::Alloc(Onull);
  doc->InsertObject(parent, nullptr, nullptr);
  BaseObject* light = BaseObject::Alloc(Olight);
  light->InsertUnder(parent);
  BaseContainer* lightData = light->GetDataInstance();
  lightData->SetInt32(90002, 9);
  lightData->SetBool(90042, true);
  lightData->SetFilename(90036, Filename(String(folder.Path("spot.ies"))));
  BaseObject* dark = BaseObject::Alloc(Olight);
  dark->InsertUnderLast(parent);
  dark->GetDataInstance()->SetInt32(90002, 9);
  dark->GetDataInstance()->SetFilename(90036, Filename(String(folder.Path("off.ies"))));

  AssetCollectionSettings settings;
  CollectAssets(doc, settings, assets);
  EXPECT_EQ(Listing(assets, folder.Root()),
            (std::vector<std::string>{"t:wood.png", "t:stone.png", "t:wood.png", "a:spot.ies"}));
  const OstrelAsset& ies = *assets.back();
  EXPECT_TRUE(ies.writeAsData);
  EXPECT_TRUE(ies.missing);
  EXPECT_EQ(ies.link->ForceGetLink(), light);
  EXPECT_EQ(static_cast<const OstrelTextureAsset&>(*assets[0]).status, TxStatus::Untiled);

  settings.mode = kCollectTexturesOnly;
  CollectAssets(doc, settings, assets);
  EXPECT_EQ(Listing(assets, folder.Root()), (std::vector<std::string>{"t:wood.png", "t:stone.png", "t:wood.png"}));

  CollectAssets(nullptr, settings, assets);
  EXPECT_TRUE(assets.empty()) << "the previous assets go first";
}

TEST_F(TextureCollectionTest, TheFrameListNarrowsASequence) {
  for (int frame = 1; frame <= 8; ++frame) Image("seq.000" + std::to_string(frame) + ".png");
  Bitmap(Material("Seq"), folder.Path("seq.####.png"));
  AssetCollectionSettings settings;
  settings.frameList = "1-3;7";
  CollectAssets(doc, settings, assets);
  ASSERT_EQ(assets.size(), 1u);
  const auto& texture = static_cast<const OstrelTextureAsset&>(*assets[0]);
  std::vector<std::string> expected;
  for (const char* frame : {"1", "2", "3", "7"}) expected.push_back(folder.Path(std::string("seq.000") + frame + ".png"));
  // The frames come in the folder listing's order.
  EXPECT_EQ(std::multiset<std::string>(texture.sourceFiles.begin(), texture.sourceFiles.end()),
            std::multiset<std::string>(expected.begin(), expected.end()));
}

// The image files of a folder: no .tx, hidden or other files; subfolders on request, but
// not through a link (here one back to the folder itself, which would never end).
TEST_F(TextureCollectionTest, FolderModeListsImageFiles) {
  Image("a.png");
  folder.AddFile("a.tx");
  Image(".hidden.png");
  folder.AddFile("notes.txt");
  folder.AddFolder("sub");
  Image("sub/b.jpg");
  folder.AddSymlink("sub/loop", folder.Root());
  const std::map<std::string, std::string> spaces = {{folder.Path("a.png"), "ACEScg"}};

  AssetCollectionSettings settings;
  settings.mode = kCollectFolder;
  settings.folder = Filename(String(folder.Root()));
  settings.folderColorSpaces = &spaces;
  CollectAssets(doc, settings, assets);
  EXPECT_EQ(Listing(assets, folder.Root()), std::vector<std::string>{"t:a.png"});
  const auto& first = static_cast<const OstrelTextureAsset&>(*assets[0]);
  EXPECT_EQ(first.colorSpace, "ACEScg");
  EXPECT_EQ(first.status, TxStatus::Tiled);
  EXPECT_EQ(first.GetOwnerText().GetUtf8(), "");

  settings.includeSubfolders = true;
  CollectAssets(doc, settings, assets);
  EXPECT_EQ(Listing(assets, folder.Root()), (std::vector<std::string>{"t:a.png", "t:sub/b.jpg"}));
  EXPECT_EQ(static_cast<const OstrelTextureAsset&>(*assets[1]).colorSpace, "auto");

  settings.folder = Filename(String(folder.Path("none")));
  CollectAssets(doc, settings, assets);
  EXPECT_TRUE(assets.empty());
}

struct InertObject : ObjectData {
  static NodeData* Alloc() { return NewObjClear<InertObject>(); }
};

// A procedural object's scene file is listed only for the type that reads it from that
// parameter: the scene-file type (1) reads 200, the renderer's "procedural" entry does not.
TEST_F(TextureCollectionTest, AProceduralObjectListsTheSceneFileItsTypeReads) {
  if (!FindPlugin(kOstrelProceduralObjectId))
    RegisterObjectPlugin(kOstrelProceduralObjectId, String("Procedural"), 0, &InertObject::Alloc, String(), nullptr, 0);
  const struct {
    Int32 type;
    std::vector<std::string> listed;
  } cases[] = {
      {1, {"a:scene.osc"}},
      {EntryIds::kProcedural, {}},
  };
  for (const auto& c : cases) {
    BaseObject* procedural = BaseObject::Alloc(kOstrelProceduralObjectId);
    ASSERT_NE(procedural, nullptr);
    procedural->GetDataInstance()->SetInt32(PROCEDURAL_TYPE, c.type);
    procedural->GetDataInstance()->SetFilename(200, Filename(String(folder.Path("scene.osc"))));
    doc->InsertObject(procedural, nullptr, nullptr);
    CollectAssets(doc, AssetCollectionSettings(), assets);
    EXPECT_EQ(Listing(assets, folder.Root()), c.listed) << c.type;
    procedural->Remove();
    BaseObject::Free(procedural);
  }
}

class NodeMaterialCollectionTest : public node_material_test::NodeMaterialTest<TextureCollectionTest> {};

// Image nodes of a node material; one whose file comes through a connection has no file of
// its own. A graph that cannot be read is named and the walk goes on.
TEST_F(NodeMaterialCollectionTest, ImageNodesOfNodeMaterials) {
  const std::string wood = Image("wood.png");
  Begin();
  const maxon::GraphNode free = Add("image", "free");
  const maxon::GraphNode driven = Add("image", "driven");
  const maxon::GraphNode source = Add("image", "source");
  Commit();
  Begin();
  OstrelGraphShaderNode(free).SetFilename(OstrelShaderParam("filename"), Filename(String(wood)));
  Wire(source, "output", driven, "filename");
  Commit();

  AssetCollectionSettings settings;
  CollectAssets(doc, settings, assets);
  ASSERT_EQ(assets.size(), 2u) << "free and source; driven is fed by a connection";
  const auto* texture = dynamic_cast<const OstrelNodeMaterialTextureAsset*>(assets[0].get());
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(Text(texture->file), wood);
  EXPECT_EQ(texture->status, TxStatus::Untiled);
  EXPECT_EQ(texture->GetOwnerText().GetUtf8(), "Node | " + OstrelGraphShaderNode(free).GetName().GetUtf8());

  host_testing::RefuseGraphRequests();
  BaseMaterial* plain = BaseMaterial::Alloc(Mmaterial);
  InsertMaterialLast(doc, plain);
  Bitmap(plain, wood);
  hosttest::ClearConsole();
  CollectAssets(doc, settings, assets);
  EXPECT_EQ(Listing(assets, folder.Root()), std::vector<std::string>{"t:wood.png"}) << "the plain material after it";
  const std::vector<std::string> lines = hosttest::ConsoleLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].rfind("[tamrik] ERROR | Failed to read textures of Node: ", 0), 0u) << lines[0];
}

}  // namespace

}  // namespace texture_collection_test
