// The tone-map imager's LUT: the folder list, the three settings kept in agreement, the
// preferences' defaults and files of older versions.
#include <string>
#include <vector>

#include "support/RendererElements.h"
#include "support/TempFolderTree.h"
#include "support/TranslatorFixture.h"
#include "c4d_baseshader.h"
#include "c4d_filerequest.h"
#include "c4d_videopost.h"
#include "host_testing.h"
#include "plugin/imagers/OstrelImager.h"
#include "plugin/imagers/TonemapLut.h"
#include "plugin/preferences/OstrelPreferences.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/C4DOxImagers.h"
#include "plugin/util/documents/OstrelRequest.h"
#include "plugin/util/host/HostConversions.h"

namespace tonemap_lut_test {  // this file's helpers and tests, apart from its neighbours'

using namespace translator_fixture;

namespace {

Int32 Id(const char* name) { return ParamIdHash(name); }
const Int32 kFilename = Id("imager_tonemap.lut_filename");
const Int32 kFolder = Id("imager_tonemap.lut_folder");
const Int32 kFile = Id("imager_tonemap.lut_file");
const Int32 kMode = Id("imager_tonemap.lut_mode");

class TonemapLutTest : public TranslatorTest {
protected:
  void SetUp() override {
    TranslatorTest::SetUp();
    renderer_elements::RegisterRendererElements();
    imager = renderer_elements::AllocImager("Tone", "imager_tonemap", &settings);
    doc->GetActiveRenderData()->InsertVideoPostLast(imager);
    shader = imager->GetFirstShader();
    tree.AddFile("luts/a.cube");
    tree.AddFile("luts/notes.txt");
    tree.AddFile("luts/README");
    tree.AddFile("luts/S/b.CUBE");
  }
  void Set(Int32 id, const GeData& value) { shader->SetParameter(DescID(id), value, DESCFLAGS_SET_NONE); }
  std::string FilenameText() { return StringToStdString(settings->GetFilename(kFilename).GetString()); }
  std::string FolderText() { return StringToStdString(settings->GetFilename(kFolder).GetString()); }
  std::vector<std::string> Choices() {
    BaseContainer choices;
    RequestLutChoiceList(imager, choices);
    std::vector<std::string> names;
    for (Int i = 0; i < choices.GetCount(); ++i) names.push_back(StringToStdString(choices.GetIndexData(i)->GetString()));
    return names;
  }

  TempFolderTree tree;
  BaseVideoPost* imager = nullptr;
  BaseShader* shader = nullptr;
  BaseContainer* settings = nullptr;
};

TEST_F(TonemapLutTest, TheFolderListOffersItsLutFilesAndAChoiceNamesTheFile) {
  Set(kMode, GeData(Int32(1)));
  Set(kFolder, GeData(Filename(String(tree.Path("luts").c_str()))));
  // Only files with an accepted extension (any case); those of subfolders after.
  EXPECT_EQ(Choices(), (std::vector<std::string>{"a.cube", "b.CUBE"}));
  Set(kFile, GeData(Id("b.CUBE")));
  EXPECT_EQ(FilenameText(), tree.Path("luts") + "/S/b.CUBE");
  EXPECT_EQ(FolderText(), tree.Path("luts"));
}

// A folder named with a trailing separator lists the same relative paths.
TEST_F(TonemapLutTest, ATrailingSeparatorKeepsRelativePathsWhole) {
  Set(kFolder, GeData(Filename(String((tree.Path("luts") + "/").c_str()))));
  Set(kFile, GeData(Id("b.CUBE")));
  EXPECT_EQ(FilenameText(), tree.Path("luts") + "//S/b.CUBE");
  LutCache* cache = OstrelImager::GetLutCache(shader);
  ASSERT_NE(cache, nullptr);
  EXPECT_EQ(cache->relativePaths.at(Id("b.CUBE")), "S/b.CUBE");
}

// A link back up the tree is listed as a file, never walked into.
TEST_F(TonemapLutTest, LinksToFoldersAreNotFollowed) {
  tree.AddSymlink("luts/S/up", tree.Path("luts"));
  std::vector<std::string> files;
  CollectFilesByExtension(tree.Path("luts"), files, true, {"cube"});
  EXPECT_EQ(files, (std::vector<std::string>{tree.Path("luts/a.cube"), tree.Path("luts/S/b.CUBE")}));
}

TEST_F(TonemapLutTest, AFileOutsideTheFolderMovesTheFolderAndSelectsIt) {
  tree.AddFile("other/c.cube");
  Set(kFolder, GeData(Filename(String(tree.Path("luts").c_str()))));
  Set(kFilename, GeData(Filename(String(tree.Path("other/c.cube").c_str()))));
  EXPECT_EQ(FolderText(), tree.Path("other"));
  EXPECT_EQ(settings->GetInt32(kFile), Id("c.cube"));
  EXPECT_EQ(Choices(), (std::vector<std::string>{"c.cube"}));
}

TEST_F(TonemapLutTest, AFolderWithoutTheChoiceTakesItsFirstEntryOrNone) {
  tree.AddFile("other/c.cube");
  tree.AddFolder("empty");
  Set(kFolder, GeData(Filename(String(tree.Path("luts").c_str()))));
  Set(kFile, GeData(Id("a.cube")));
  settings->SetFilename(kFolder, Filename(String(tree.Path("other").c_str())));
  Choices();
  EXPECT_EQ(settings->GetInt32(kFile), Id("c.cube"));
  settings->SetFilename(kFolder, Filename(String(tree.Path("empty").c_str())));
  Choices();
  EXPECT_EQ(settings->GetInt32(kFile), -1);
}

// With nothing to list (no folder setting, a document without a folder) the new cache is the
// list of that folder: the first request keeps a stored choice (it once became -1).
TEST_F(TonemapLutTest, WithNothingToListAStoredChoiceStays) {
  doc->SetDocumentPath(Filename());
  settings->SetFilename(kFolder, Filename());
  settings->SetInt32(kFile, Id("b.CUBE"));
  LutCache fresh;
  EXPECT_TRUE(IsLutListCurrent(fresh, shader));
  EXPECT_TRUE(Choices().empty());
  EXPECT_EQ(settings->GetInt32(kFile), Id("b.CUBE"));
}

TEST_F(TonemapLutTest, NewImagersTakeTheDefaultLutOfThePreferences) {
  BaseContainer* preferences = GetOstrelPreferences();
  const BaseContainer saved = *preferences;
  preferences->SetFilename(POSTREL_TONEMAP_LUT_FOLDER, Filename(String(tree.Path("luts").c_str())));
  preferences->SetFilename(POSTREL_TONEMAP_LUT_FILE, Filename(String(tree.Path("luts/S/b.CUBE").c_str())));
  BaseContainer* fresh = nullptr;
  BaseVideoPost* post = renderer_elements::AllocImager("New", "imager_tonemap", &fresh);
  EXPECT_EQ(StringToStdString(fresh->GetFilename(kFilename).GetString()), tree.Path("luts/S/b.CUBE"));
  EXPECT_EQ(StringToStdString(fresh->GetFilename(kFolder).GetString()), tree.Path("luts"));
  EXPECT_EQ(fresh->GetInt32(kFile), Id("b.CUBE"));
  EXPECT_EQ(fresh->GetInt32(kMode), 1);  // the mode stays
  BaseVideoPost::Free(post);
  *preferences = saved;
}

TEST_F(TonemapLutTest, OlderFilesGetConsistentSettingsOnLoad) {
  struct Case {
    Int32 level;
    bool normalised;
  };
  for (const Case c : {Case{1000153, true}, Case{1000154, false}}) {
    SCOPED_TRACE(c.level);
    settings->SetInt32(kMode, 0);
    settings->SetFilename(kFilename, Filename(String(tree.Path("luts/a.cube").c_str())));
    settings->SetFilename(kFolder, Filename());
    settings->SetInt32(kFile, 0);
    shader->GetNodeData<NodeData>()->Read(shader, nullptr, c.level);
    EXPECT_EQ(FolderText() == tree.Path("luts"), c.normalised);
    EXPECT_EQ(settings->GetInt32(kFile) == Id("a.cube"), c.normalised);
  }
}

TEST_F(TonemapLutTest, TheInteractiveWindowsHelpersFindOrMakeTheLutImager) {
  EXPECT_EQ(FindTonemapLutImager({imager}), imager);  // mode 2 by default
  settings->SetInt32(Id("imager_tonemap.mode"), 0);
  EXPECT_EQ(FindTonemapLutImager({imager}), nullptr);
  BaseVideoPost* made = CreateTonemapLutImager(doc);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(FindTonemapLutImager({imager, made}), made);
  EXPECT_EQ(made->GetPred(), imager);
  BaseDocument* bare = BaseDocument::Alloc();
  while (RenderData* rd = bare->GetFirstRenderData()) {
    rd->Remove();
    RenderData::Free(rd);
  }
  EXPECT_EQ(CreateTonemapLutImager(bare), nullptr);
  BaseDocument::Free(bare);
}

// The host's request for a document's files names the LUT file with the setting that holds
// it; a request that leaves imagers' files out, an empty file or another kind names none.
TEST_F(TonemapLutTest, TheHostsFileRequestNamesTheLutFile) {
  Set(kFilename, GeData(Filename(String(tree.Path("luts/a.cube").c_str()))));
  // The host asks every element of the document, the render settings' imagers included.
  FileListRequest request;
  doc->MultiMessage(MULTIMSG_ROUTE_BROADCAST, MSG_COLLECT_FILES, &request);
  ASSERT_EQ(request.entries.size(), 1u);
  EXPECT_EQ(StringToStdString(request.entries[0].file.GetString()), tree.Path("luts/a.cube"));
  EXPECT_EQ(request.entries[0].container, settings);
  EXPECT_EQ(request.entries[0].id, kFilename);
  EXPECT_TRUE(request.entries[0].flag);

  FileListRequest withoutOwners;
  withoutOwners.flags = FILELIST_FLAG_NOOWNER;
  shader->Message(MSG_COLLECT_FILES, &withoutOwners);
  ASSERT_EQ(withoutOwners.entries.size(), 1u);
  EXPECT_EQ(withoutOwners.entries[0].container, nullptr);
  EXPECT_EQ(withoutOwners.entries[0].id, -1);

  FileListRequest skipped;
  skipped.flags = FILELIST_FLAG_TEXTURESONLY;
  shader->Message(MSG_COLLECT_FILES, &skipped);
  EXPECT_TRUE(skipped.entries.empty());

  settings->SetInt32(IMAGER_TYPE, Id("imager_color_correct"));
  FileListRequest otherKind;
  shader->Message(MSG_COLLECT_FILES, &otherKind);
  EXPECT_TRUE(otherKind.entries.empty());

  settings->SetInt32(IMAGER_TYPE, Id("imager_tonemap"));
  settings->SetFilename(kFilename, Filename());
  FileListRequest empty;
  shader->Message(MSG_COLLECT_FILES, &empty);
  EXPECT_TRUE(empty.entries.empty());
}

// Making a document's files local turns a LUT asset URL into its file, and the folder and
// choice follow; a bare file name stays as it is.
TEST_F(TonemapLutTest, MakingFilesLocalResolvesALutAssetUrl) {
  constexpr Int32 kMakeFilesLocal = 200000040;
  hosttest::ClearAssetUrls();
  tree.AddFile("library/looks/warm.cube");
  hosttest::RegisterAssetUrl("asset:///looks/warm.cube", tree.Path("library/looks/warm.cube"));
  Set(kFolder, GeData(Filename(String(tree.Path("luts").c_str()))));
  settings->SetFilename(kFilename, Filename(String("asset:///looks/warm.cube")));
  doc->MultiMessage(MULTIMSG_ROUTE_BROADCAST, kMakeFilesLocal, nullptr);
  EXPECT_EQ(FilenameText(), tree.Path("library/looks/warm.cube"));
  EXPECT_EQ(FolderText(), tree.Path("library/looks"));
  EXPECT_EQ(settings->GetInt32(kFile), Id("warm.cube"));

  settings->SetFilename(kFilename, Filename(String("plain.cube")));
  shader->Message(kMakeFilesLocal, nullptr);
  EXPECT_EQ(FilenameText(), "plain.cube");
  EXPECT_EQ(FolderText(), tree.Path("library/looks"));

  // A reference the asset library cannot resolve is kept, not emptied.
  settings->SetFilename(kFilename, Filename(String("asset:///looks/gone.cube")));
  shader->Message(kMakeFilesLocal, nullptr);
  EXPECT_EQ(FilenameText(), "asset:///looks/gone.cube");
  EXPECT_EQ(FolderText(), tree.Path("library/looks"));
  hosttest::ClearAssetUrls();
}

}  // namespace

}  // namespace tonemap_lut_test
