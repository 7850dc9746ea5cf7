// The files that entry parameters name, for the host's request for files: tile sets,
// sequences, .tx copies beside textures in .tx mode, and which parameters take part.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "c4d_projectsave.h"
#include "support/TranslatorFixture.h"
#include "support/EntryRecordFixture.h"
#include "c4d_filerequest.h"
#include "c4d_general.h"
#include "plugin/preferences/OstrelPreferences.h"
#include "plugin/registry/C4DOxParam.h"
#include "plugin/registry/C4DOxParamSet.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/util/documents/RenderSettingIds.h"
#include "support/TempFolderTree.h"

namespace translator_util_assets_test {  // this file's helpers and tests, apart from its neighbours'

using namespace translator_fixture;

namespace {

// Each test fills the parameters of one null object, runs the util on it and compares the files
// gathered in request. The entries are cleared between calls so that a check sees one call's files
// alone.
class TranslatorUtilAssetsTest : public TranslatorTest {
protected:
  void SetUp() override {
    TranslatorTest::SetUp();
    tutil_fixture::InstallTestEntries();
    holder = Add(Onull, "Holder");
    data = holder->GetDataInstance();
    const BaseContainer* world = GetWorldContainerInstance();
    // The world container outlives the test, so SetUp notes whether preferences were there at all
    // and copies them; an absent container and an empty one are restored differently.
    hadPreferences = world->GetContainerInstance(ID_OSTREL_PREFERENCES) != nullptr;
    if (hadPreferences) savedPreferences = world->GetContainer(ID_OSTREL_PREFERENCES);
  }
  void TearDown() override {
    BaseContainer* world = GetWorldContainerInstance();
    if (hadPreferences) world->SetContainer(ID_OSTREL_PREFERENCES, savedPreferences);
    else world->RemoveData(ID_OSTREL_PREFERENCES);
    TranslatorTest::TearDown();
  }
  // The preference's texture mode (no render settings in the document).
  void SetTxMode(Int32 mode) {
    // The new container replaces all the preferences, not just the mode; TearDown puts the others
    // back.
    BaseContainer preferences;
    preferences.SetInt32(POSTREL_TX_MODE, mode);
    GetWorldContainerInstance()->SetContainer(ID_OSTREL_PREFERENCES, preferences);
  }
  // The name must belong to tutil_shader, since the lookup's result is used without a null check.
  Int32 Id(const char* name) {
    return util.GetEntryParameters("tutil_shader", true)->FindParamByName(OtString(name))->hostId;
  }
  std::vector<std::string> Files() const {
    std::vector<std::string> files;
    for (const FileListEntry& entry : request.entries) files.push_back(entry.file.GetString().GetUtf8());
    return files;
  }
  // Drops the order but keeps duplicates, so a file listed twice still fails the comparison.
  std::multiset<std::string> FileSet() const {
    const std::vector<std::string> files = Files();
    return std::multiset<std::string>(files.begin(), files.end());
  }

  bool hadPreferences = false;
  BaseContainer savedPreferences;
  TranslatorUtil util;
  TempFolderTree folder;
  FileListRequest request;
  BaseObject* holder = nullptr;
  // Points into the holder's own container, so values set here are what the util reads from the
  // object.
  BaseContainer* data = nullptr;
};

}  // namespace

TEST_F(TranslatorUtilAssetsTest, TileSetsListEveryTileWithTxCopiesFirst) {
  const std::string t1 = folder.AddFile("tex/wood.1001.png");
  const std::string t2 = folder.AddFile("tex/wood.1002.png");
  const std::string t3 = folder.AddFile("tex/wood.1003.png");
  const std::string tx2 = folder.AddFile("tex/wood.1002.tx");
  // No file has this literal name; the three tiles can only come from expanding the token to 1001,
  // 1002 and 1003.
  data->SetFilename(Id("tex"), Filename(String(folder.Path("tex/wood.<udim>.png"))));

  SetTxMode(2);
  EXPECT_EQ(GetDocumentTxMode(doc), 2);
  // The tiles come in the folder listing's order; a tile's .tx copy comes right before it.
  util.CollectAssets(holder, "tutil_shader", &request);
  EXPECT_EQ(FileSet(), (std::multiset<std::string>{t1, t2, t3}));

  // In mode 2 the .tx file was left out although it lay in the folder. Mode 1 adds it, which makes
  // four entries from three tiles.
  request.entries.clear();
  SetTxMode(1);
  util.CollectAssets(holder, "tutil_shader", &request);
  const std::vector<std::string> files = Files();
  EXPECT_EQ(FileSet(), (std::multiset<std::string>{t1, tx2, t2, t3}));
  const auto copy = std::find(files.begin(), files.end(), tx2);
  // Both iterators are checked before use: copy + 1 needs a found element, and reading it needs a
  // further one behind it.
  ASSERT_NE(copy, files.end());
  ASSERT_NE(copy + 1, files.end());
  EXPECT_EQ(*(copy + 1), t2);
  for (const FileListEntry& entry : request.entries) {
    EXPECT_FALSE(entry.flag);  // images and their copies
    EXPECT_EQ(entry.id, Id("tex"));
  }
}

TEST_F(TranslatorUtilAssetsTest, FilesThatAreNotImagesAndSkippedParameters) {
  SetTxMode(1);
  const std::string scene = folder.AddFile("scene.osc");
  // Lies beside scene.osc under the same base name, yet must not be listed: even in mode 1 a file
  // that is not an image brings no .tx copy.
  folder.AddFile("scene.tx");
  data->SetFilename(Id("file"), Filename(String(scene)));
  const std::string tx = folder.AddFile("ready.tx");
  data->SetFilename(Id("tex"), Filename(String(tx)));
  // A string parameter that is neither a texture nor a file name is not looked at.
  data->SetString(Id("p_string"), String(folder.AddFile("other.png")));
  util.CollectAssets(holder, "tutil_shader", &request);
  ASSERT_EQ(request.entries.size(), 2u);
  // The texture comes first although the scene file was set first, so the request does not follow
  // the order in which values were set.
  EXPECT_EQ(request.entries[0].file.GetString().GetUtf8(), tx);  // only itself
  EXPECT_FALSE(request.entries[0].flag);
  EXPECT_EQ(request.entries[1].file.GetString().GetUtf8(), scene);
  EXPECT_TRUE(request.entries[1].flag);

  request.entries.clear();
  // An empty entry name and an unknown one both add nothing, even though the object still holds
  // two file names.
  util.CollectAssets(holder, "", &request);
  util.CollectAssets(holder, "tutil_nothing", &request);
  EXPECT_TRUE(request.entries.empty());
}

TEST_F(TranslatorUtilAssetsTest, SequencesByFrameNumber) {
  for (const char* name : {"seq/shot.0011.exr", "seq/shot.0012.exr", "seq/shot.0013.exr"}) folder.AddFile(name);
  data->SetFilename(Id("file"), Filename(String(folder.Path("seq/shot.0012.exr"))));
  util.CollectFileAssetsWithFrames(holder, Id("file"), 1, {12, 13}, &request);
  // Without the sequence switch the name is one file.
  EXPECT_EQ(Files(), (std::vector<std::string>{folder.Path("seq/shot.0012.exr")}));
  request.entries.clear();
  // With the sequence switch on, the frame list selects the files: 12 and 13 are listed, and frame
  // 11 is left out though it is on disk.
  util.CollectFileAssetsForFrames(holder, Id("file"), true, 1, {12, 13}, &request);
  EXPECT_EQ(Files(), (std::vector<std::string>{folder.Path("seq/shot.0012.exr"), folder.Path("seq/shot.0013.exr")}));
  request.entries.clear();
  // Without a frame list the whole sequence is taken, so frame 11 comes back and the count is
  // three.
  util.CollectFileAssets(holder, Id("file"), true, 1, &request);
  EXPECT_EQ(Files().size(), 3u);
}

TEST_F(TranslatorUtilAssetsTest, RenameTexturesChangesOnlyMatchingTextures) {
  const std::string old = folder.AddFile("tex/old.png");
  // Only a path, with no file made for it: the rename is expected to work on the parameter's text.
  const std::string renamed = folder.Path("tex/new.png");
  data->SetFilename(Id("tex"), Filename(String(old)));
  // Both parameters hold the same old path, so only the kind of parameter can decide which one
  // changes.
  data->SetFilename(Id("file"), Filename(String(old)));
  RenameTextureMessage rename;
  rename.oldName = Filename(String(old));
  rename.newName = Filename(String(renamed));
  util.RenameTextures(holder, "tutil_shader", &rename);
  EXPECT_EQ(rename.changed, 1);
  EXPECT_EQ(data->GetFilename(Id("tex")).GetString().GetUtf8(), renamed);
  EXPECT_EQ(data->GetFilename(Id("file")).GetString().GetUtf8(), old);  // file names are not textures
}

TEST_F(TranslatorUtilAssetsTest, TxModeFromRenderSettingsOrPreferences) {
  GetWorldContainerInstance()->RemoveData(ID_OSTREL_PREFERENCES);
  BaseContainer renderSettings;
  renderSettings.SetInt32(RS_TEXTURE_MODE, 1);
  EXPECT_EQ(GetTxMode(&renderSettings), 1);
  // Mode 1 was taken from the render settings directly, but 3 hands the choice to the preferences:
  // 0 while there are none, and 2 once SetTxMode(2) has written them.
  renderSettings.SetInt32(RS_TEXTURE_MODE, 3);
  EXPECT_EQ(GetTxMode(&renderSettings), 0);  // defers to preferences that are not there
  EXPECT_EQ(GetTxMode(nullptr), 0);
  SetTxMode(2);
  EXPECT_EQ(GetTxMode(&renderSettings), 2);
}

}  // namespace translator_util_assets_test
