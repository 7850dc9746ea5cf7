// Making asset paths absolute or relative to the project: tokens kept, search paths
// extended by the folders needed, files still not found copied into "tex" on request.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "c4d.h"
#include "host_testing_app.h"
#include "plugin/shader/OstrelBaseShaderNode.h"
#include "plugin/textures/AssetPathRelocation.h"
#include "plugin/textures/OstrelTextureAsset.h"
#include "plugin/util/ids/PluginIds.h"
#include "support/ColorManagerFixture.h"
#include "support/TempFolderTree.h"

namespace asset_path_relocation_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

constexpr Int32 kBitmapFile = 1000;
constexpr Int32 kLightFile = 90036;
constexpr Int32 kTextureSearchPath = 905641682;
constexpr Int32 kProceduralSearchPath = 1477425010;

std::string Text(const Filename& file) { return file.GetString().GetUtf8(); }

struct InertObject : ObjectData {
  static NodeData* Alloc() { return NewObjClear<InertObject>(); }
};

class AssetPathRelocationTest : public ColorManagerTest {
protected:
  void SetUp() override {
    ColorManagerTest::SetUp();
    if (!FindPlugin(kOstrelProceduralObjectId))
      RegisterObjectPlugin(kOstrelProceduralObjectId, String("Procedural"), 0, &InertObject::Alloc, String(), nullptr, 0);
    project = folder.AddFolder("project");
    doc->SetDocumentPath(Filename(String(project)));
    material = BaseMaterial::Alloc(Mmaterial);
    doc->InsertMaterial(material);
    hosttest::ResetUserInterface();
  }

  std::string File(const std::string& relative) { return folder.AddFile(relative, "x"); }
  // A texture asset of a new bitmap shader holding the name.
  OstrelTextureAsset* Texture(const std::string& name) {
    BaseShader* shader = BaseShader::Alloc(Xbitmap);
    shader->GetDataInstance()->SetFilename(kBitmapFile, Filename(String(name)));
    material->InsertShader(shader);
    auto asset = std::make_unique<OstrelTextureAsset>();
    const OstrelBaseShaderNode wrapped(shader);
    asset->Setup(Filename(String(name)), &wrapped, OstrelShaderParam(kBitmapFile), OstrelShaderParam(), &state);
    owned.push_back(std::move(asset));
    return static_cast<OstrelTextureAsset*>(owned.back().get());
  }
  // A plain file asset of a new element of the type (a host light's photometric file).
  OstrelAsset* Plain(Int32 type, Int32 param, const std::string& name, Int32 mode) {
    BaseObject* object = BaseObject::Alloc(type);
    object->GetDataInstance()->SetFilename(param, Filename(String(name)));
    doc->InsertObject(object, nullptr, nullptr);
    auto asset = std::make_unique<OstrelAsset>();
    asset->SetupFromObject(Filename(String(name)), object, param, &state, mode);
    owned.push_back(std::move(asset));
    return owned.back().get();
  }
  static std::string NameIn(const OstrelAsset* asset) {
    BaseList2D* element = asset->link->ForceGetLink();
    return Text(element->GetDataInstance()->GetFilename(asset->param.id));
  }
  std::string SearchPath(Int32 id) { return videoPost->GetDataInstance()->GetString(id).GetUtf8(); }

  TempFolderTree folder;
  std::string project;
  BaseMaterial* material = nullptr;
  AssetScanState state;
  std::vector<std::unique_ptr<OstrelAsset>> owned;
};

// A relative name becomes the folder it was found in joined with its own file part, so a
// UDIM token stays; a missing or already absolute name is left alone. One undo step.
TEST_F(AssetPathRelocationTest, AbsoluteKeepsTokensAndSkipsMissingFiles) {
  File("project/maps/wall.1001.png");
  OstrelTextureAsset* wall = Texture("maps/wall.<UDIM>.png");
  ASSERT_FALSE(wall->missing) << Text(wall->resolvedFile);
  OstrelTextureAsset* gone = Texture("maps/gone.png");
  const std::string absolute = File("elsewhere/a.png");
  OstrelTextureAsset* already = Texture(absolute);
  const std::size_t stepsBefore = doc->GetUndoSteps().size();

  MakeAssetPathsAbsolute(doc, {wall, gone, already});
  EXPECT_EQ(NameIn(wall), project + "/maps/wall.<UDIM>.png");
  EXPECT_EQ(NameIn(gone), "maps/gone.png");
  EXPECT_EQ(NameIn(already), absolute);
  ASSERT_EQ(doc->GetUndoSteps().size(), stepsBefore + 1);
  EXPECT_EQ(doc->GetUndoSteps().back().entries.size(), 1u);
}

// Relative keeps the file name; the folder joins the texture search path relative to the
// project when it lies inside it, else as it is; a procedural object's file extends the
// procedural search path. A second run finds nothing left to do.
TEST_F(AssetPathRelocationTest, RelativeExtendsTheSearchPaths) {
  OstrelTextureAsset* inside = Texture(File("project/sub/a.png"));
  OstrelTextureAsset* outside = Texture(File("elsewhere/b.png"));
  OstrelAsset* procedural = Plain(kOstrelProceduralObjectId, 200, File("caches/c.usd"), 4);
  MakeAssetPathsRelative(doc, {inside, outside, procedural});
  EXPECT_EQ(NameIn(inside), "a.png");
  EXPECT_EQ(NameIn(outside), "b.png");
  EXPECT_EQ(NameIn(procedural), "c.usd");
  EXPECT_EQ(SearchPath(kTextureSearchPath), "sub;" + folder.Path("elsewhere"));
  EXPECT_EQ(SearchPath(kProceduralSearchPath), folder.Path("caches"));
  // The textures are found through the extended texture search path; the second check of a
  // plain file resolves it without search folders, so the procedural file is asked about.
  const auto dialogs = hosttest::Dialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].text, "1 asset is not in the project search path.\nDo you want to create a copy at the project "
                             "location?\n\n" + folder.Path("caches/c.usd"));

  std::vector<std::unique_ptr<OstrelAsset>> again;
  for (OstrelAsset* asset : {static_cast<OstrelAsset*>(inside), static_cast<OstrelAsset*>(outside), procedural}) {
    again.emplace_back(asset->Clone());
    again.back()->Resolve(Filename(String(NameIn(asset))), &state);
  }
  MakeAssetPathsRelative(doc, {again[0].get(), again[1].get(), again[2].get()});
  EXPECT_EQ(SearchPath(kTextureSearchPath), "sub;" + folder.Path("elsewhere"));
}

// Files that the search paths do not find (a light's photometric file is not searched in
// texture folders): the question names ten of twelve; on yes every file is copied into
// "tex", and a second file of a name already copied is named, not copied over it.
TEST_F(AssetPathRelocationTest, FilesStillNotFoundAreCopiedOnRequest) {
  std::vector<OstrelAsset*> lamps;
  for (int i = 0; i < 11; ++i) lamps.push_back(Plain(Olight, kLightFile, File("lamps/lamp" + std::to_string(i) + ".ies"), 0));
  lamps.push_back(Plain(Olight, kLightFile, File("other/lamp0.ies"), 0));
  hosttest::ClearConsole();
  hosttest::ScriptDialogAnswer(GEMB_R_YES);
  MakeAssetPathsRelative(doc, lamps);

  const auto dialogs = hosttest::Dialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  std::string expected = "12 assets are not in the project search path.\nDo you want to create a copy at the project location?\n";
  for (int i = 0; i < 10; ++i) expected += "\n" + folder.Path("lamps/lamp" + std::to_string(i) + ".ies");
  expected += "\n...";
  EXPECT_EQ(dialogs[0].text, expected);
  for (int i = 0; i < 11; ++i) EXPECT_TRUE(std::filesystem::exists(project + "/tex/lamp" + std::to_string(i) + ".ies")) << i;
  const std::vector<std::string> lines = hosttest::ConsoleLines();
  EXPECT_EQ(lines, std::vector<std::string>{"[tamrik] WARNING | Not copied, another file of the same name is in the "
                                            "project:\n  " + folder.Path("other/lamp0.ies")});
}

}  // namespace

}  // namespace asset_path_relocation_test
