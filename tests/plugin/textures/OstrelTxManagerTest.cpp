// The texture manager as a user meets it: opened by its command in the started plug-in,
// listing a document's textures, converting them through the job queue, switching them to
// their .tx files, and showing what a job left behind; its gadget states and settings.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "c4d_basematerial.h"
#include "maxon/graph.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/graph/NodeSpaceIds.h"
#include "c4d.h"
#include "c4d_graphview.h"
#include "host_testing.h"
#include "host_testing_app.h"
#include "host_testing_dialogs.h"
#include "host_testing_nodes.h"
#include "hostapp/host.h"
#include "ox/make_tx.h"
#include "plugin/customgui/ImgPreviewRegistry.h"
#include "plugin/entry/Tamrik.h"
#include "plugin/shader/OstrelGraphShaderNode.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/graph/NodeSpaceIds.h"
#include "plugin/textures/OstrelTxManager.h"
#include "plugin/textures/TxJobManager.h"
#include "plugin/textures/TxListViewFunctions.h"
#include "plugin/util/documents/DocumentServices.h"
#include "plugin/util/ids/PluginIds.h"
#include "support/ShaderNetworkDoubles.h"
#include "support/StartedPluginFixture.h"
#include "support/TempFolderTree.h"
#include "TxFixtures.h"

namespace ostrel_tx_manager_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

constexpr Int32 kBitmapFile = 1000;
constexpr Int32 kImageFile = 1737748425;
constexpr Int32 kImageShaderType = 262700200;

std::string Text(const String& text) { return text.GetUtf8(); }

class TxManagerTest : public StartedPluginTest {
protected:
  void SetUp() override {
    StartedPluginTest::SetUp();
    ASSERT_TRUE(PluginStarted);
    hosttest::ResetPluginSettings();
  }
  void TearDown() override {
    if (dialog && dialog->IsOpen()) {
      hosttest::ScriptDialogAnswer(GEMB_R_YES);
      dialog->Close();
    }
    TxJobManager::Get().CancelAll(true);
    Deliver();
    host_testing::ClearNodeTemplates();
    StartedPluginTest::TearDown();
  }

  // A 4 x 4 RGB picture whose pixels differ, written as an 8-bit PNG.
  std::string Image(const std::string& name, float tint) {
    const std::string path = folder.Path(name);
    EXPECT_TRUE(txfixtures::WriteImage(path, 4, 4, 3, OIIO::TypeDesc::UINT8,
                                       [tint](int x, int y, int c) { return (x * 4 + y + c * 5) / 40.0f * tint; }));
    return path;
  }
  BaseShader* BitmapMaterial(const char* name, const std::string& path) {
    BaseMaterial* material = BaseMaterial::Alloc(Mmaterial);
    material->SetName(String(name));
    doc->InsertMaterial(material);
    BaseShader* shader = BaseShader::Alloc(Xbitmap);
    shader->GetDataInstance()->SetFilename(kBitmapFile, Filename(String(path)));
    material->InsertShader(shader);
    return shader;
  }
  OstrelTxManager& Open() {
    EXPECT_TRUE(CallCommand(kTxManagerId));
    dialog = static_cast<OstrelTxManager*>(hosttest::FindOpenDialog(kTxManagerId));
    EXPECT_NE(dialog, nullptr);
    Deliver();
    return *dialog;
  }
  static void Deliver() {
    while (hostapp::DeliverSpecialEvents() > 0) {
    }
  }
  // Delivers the queue's reports until the status line reads text (bounded).
  bool WaitForStatus(const std::string& text) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end) {
      Deliver();
      if (Gadget(kTxmStatus).value.GetString().GetUtf8() == text) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  hosttest::GadgetRecord Gadget(Int32 id) { return hosttest::DialogGadget(*dialog, id).value_or(hosttest::GadgetRecord()); }
  std::vector<std::string> Column(Int32 column) {
    return dialog->GetList() ? hosttest::DrawTreeCells(*dialog->GetList(), column) : std::vector<std::string>();
  }
  // Posts a progress report of a job as the queue's callback would.
  void PostProgress(Int32 jobId, TxJobAction action, Float32 fraction) {
    TxJobProgressInfo info{jobId, static_cast<Int32>(action), 4, 1, fraction};
    OstrelTxManager::OnTxJobStatus(TxJobStatus::Progress, &info, dialog);
    Deliver();
  }
  void PostFinished(Int32 jobId, TxJobAction action, const std::shared_ptr<TxJobResult>& result) {
    TxJobFinishInfo info{jobId, static_cast<Int32>(action), result};
    OstrelTxManager::OnTxJobStatus(TxJobStatus::Finished, &info, dialog);
    Deliver();
  }

  TempFolderTree folder;
  OstrelTxManager* dialog = nullptr;
};

// The road: a bitmap shader, a shader-network "image" node and a node-material
// "image" node over real PNGs are listed untiled; Create converts them; the switch points
// each at its .tx file, which opens through the plug-in's loader with its source's pixels;
// deleting the .tx files points each back at its source.
TEST_F(TxManagerTest, OpensListsConvertsAndSwitchesEveryKindOfTexture) {
  const std::string a = Image("a.png", 1.0f), b = Image("b.png", 0.5f), c = Image("c.png", 0.8f);
  BaseShader* bitmap = BitmapMaterial("Std", a);

  BaseMaterial* network = shader_doubles::AllocNetworkMaterial("Net");
  doc->InsertMaterial(network);
  GvNode* image = OstrelShaderNetwork::CreateGvShaderNode(OstrelShaderNetwork::GetNodeMaster(network),
                                                          kOstrelShaderNodeId, kImageShaderType, 0, 0, nullptr);
  ASSERT_NE(image, nullptr);
  image->GetOpContainerInstance()->SetFilename(kImageFile, Filename(String(b)));

  // The started plug-in registered its shader nodes.
  BaseMaterial* nodeMaterial = OstrelShaderNetwork::AllocMaterial(0, String("Node"));
  ASSERT_NE(nodeMaterial, nullptr);
  doc->InsertMaterial(nodeMaterial);
  const maxon::GraphModelRef graph = nodeMaterial->GetGraph(NodeSpaceIds::NODESPACE).GetValue();
  maxon::GraphNode graphImage;
  {
    maxon::GraphTransaction edit = graph.BeginTransaction().GetValue();
    graphImage = graph.AddChild(maxon::Id("tex"), maxon::Id("com.quandrel.ostrel.shader.image")).GetValue();
    OstrelGraphShaderNode(graphImage).SetFilename(OstrelShaderParam("filename"), Filename(String(c)));
    ASSERT_TRUE(edit.Commit());
  }

  Open();
  EXPECT_EQ(Text(Gadget(kTxmTotal).value.GetString()), "Total Files: 3");
  EXPECT_FALSE(Gadget(kTxmMissing).visible);
  EXPECT_EQ(Column(kTxColumnState), (std::vector<std::string>{"", "", ""})) << "untiled";
  EXPECT_EQ(Column(kTxColumnNode), (std::vector<std::string>{"Node | " + Text(OstrelGraphShaderNode(graphImage).GetName()),
                                                             "Net | " + Text(image->GetName()), "Std"}));

  // Plain options (no colour conversion), then switch the textures to their .tx files.
  hosttest::PickValue(*dialog, kTxmDefaultSettings, GeData(false));
  hosttest::PickValue(*dialog, kTxmSwitchAfterCreate, GeData(true));
  Deliver();
  EXPECT_TRUE(Gadget(kTxmOptions).enabled);
  hosttest::PressButton(*dialog, kTxmSelectAll);
  hosttest::PressButton(*dialog, kTxmCreate);
  ASSERT_TRUE(WaitForStatus("Successfully created Tx files")) << Text(Gadget(kTxmStatus).value.GetString());
  Deliver();
  EXPECT_EQ(Column(kTxColumnState), (std::vector<std::string>{"(tx)", "(tx)", "(tx)"}));
  EXPECT_TRUE(Gadget(kTxmCreate).visible && Gadget(kTxmCreate).enabled) << "idle again";

  const std::string written[] = {
      Text(bitmap->GetDataInstance()->GetFilename(kBitmapFile).GetString()),
      Text(image->GetOpContainerInstance()->GetFilename(kImageFile).GetString()),
      Text(OstrelGraphShaderNode(graphImage).GetFilename(OstrelShaderParam("filename")).GetString()),
  };
  const std::string sources[] = {a, b, c};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(written[i], folder.Path(std::string(1, char('a' + i)) + ".tx"));
    BaseBitmap* tx = BaseBitmap::Alloc();
    BaseBitmap* png = BaseBitmap::Alloc();
    ASSERT_EQ(tx->InitFromFile(Filename(String(written[i])), -1), IMAGERESULT_OK) << written[i];
    ASSERT_EQ(png->InitFromFile(Filename(String(sources[i])), -1), IMAGERESULT_OK);
    for (Int32 y = 0; y < 4; ++y)
      for (Int32 x = 0; x < 4; ++x) {
        std::uint16_t r1, g1, b1, r2, g2, b2;
        tx->GetPixel(x, y, &r1, &g1, &b1);
        png->GetPixel(x, y, &r2, &g2, &b2);
        EXPECT_TRUE(r1 == r2 && g1 == g2 && b1 == b2) << written[i] << " at " << x << "," << y;
      }
    BaseBitmap::Free(tx);
    BaseBitmap::Free(png);
  }

  // Deleting the .tx files points the textures back at their sources.
  hosttest::PressButton(*dialog, kTxmSelectAll);
  hosttest::PressButton(*dialog, kTxmDelete);
  ASSERT_TRUE(WaitForStatus("Successfully deleted Tx files")) << Text(Gadget(kTxmStatus).value.GetString());
  Deliver();
  EXPECT_EQ(Text(bitmap->GetDataInstance()->GetFilename(kBitmapFile).GetString()), a);
  EXPECT_EQ(Text(image->GetOpContainerInstance()->GetFilename(kImageFile).GetString()), b);
  EXPECT_EQ(Text(OstrelGraphShaderNode(graphImage).GetFilename(OstrelShaderParam("filename")).GetString()), c);
  EXPECT_FALSE(std::filesystem::exists(folder.Path("a.tx")));
  EXPECT_EQ(Column(kTxColumnState), (std::vector<std::string>{"", "", ""}));
}

// A job's reports reach the dialog as core messages: progress shows the job and hides the
// other start button; abort says so; a failed create names its files in a message box and
// on the console.
TEST_F(TxManagerTest, FollowsAJobAndReportsItsFailures) {
  BitmapMaterial("Std", Image("a.png", 1.0f));
  Open();
  PostProgress(7, TxJobAction::Create, 0.996f);
  EXPECT_EQ(Text(Gadget(kTxmStatus).value.GetString()), "Creating Tx files 1 of 4 [100 %]");
  EXPECT_FALSE(Gadget(kTxmCreate).visible);
  EXPECT_TRUE(Gadget(kTxmAbortCreate).visible && Gadget(kTxmAbortCreate).enabled);
  EXPECT_TRUE(Gadget(kTxmDelete).visible && !Gadget(kTxmDelete).enabled);
  EXPECT_TRUE(Gadget(kTxmProgress).visible);
  EXPECT_FALSE(Gadget(kTxmClose).enabled);

  hosttest::PressButton(*dialog, kTxmAbortCreate);
  EXPECT_EQ(Text(Gadget(kTxmStatus).value.GetString()), "Aborting...");
  EXPECT_FALSE(Gadget(kTxmAbortCreate).enabled);

  auto result = std::make_shared<TxJobResult>();
  result->outcome = static_cast<Int32>(TxJobOutcome::Failed);
  result->failed = 1;
  result->files.push_back({nullptr, 1, "/t/broken.png", "/t/broken.tx", "/t/broken.tx"});
  result->unwritableFolders.push_back("/t");
  hosttest::ClearConsole();
  PostFinished(7, TxJobAction::Create, result);
  EXPECT_EQ(Text(Gadget(kTxmStatus).value.GetString()),
            "Creating Tx files finished with errors. Check the console (Shift + F10) for more details.");
  EXPECT_EQ(Gadget(kTxmStatus).colors[COLOR_TEXT], Vector(0.95, 0.2, 0.1));
  const auto boxes = hosttest::Dialogs();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().text, "Failed to generate 1 Tx files.\nPlease check the console (Shift + F10) for more details.");
  const std::vector<std::string> lines = hosttest::ConsoleLines();
  const std::vector<std::string> expected = {
      "[tamrik] ERROR | Failed to generate 1 Tx files:", "[tamrik]   /t/broken.png",
      "[tamrik] WARNING | Please make sure you have write permission in the following folders:", "[tamrik]   /t"};
  EXPECT_EQ(lines, expected);
  EXPECT_TRUE(Gadget(kTxmCreate).visible && Gadget(kTxmClose).enabled) << "the job is over";
}

// A delete job of nothing is queued all the same and ends well; a dialog closed during a
// job asks first and, once closed, hears nothing more.
TEST_F(TxManagerTest, DeleteOfNothingAndClosingDuringAJob) {
  Open();
  hosttest::PressButton(*dialog, kTxmDelete);
  EXPECT_EQ(Text(Gadget(kTxmStatus).value.GetString()), "Deleting Tx files 0 of 0 [0 %]");
  ASSERT_TRUE(WaitForStatus("Successfully deleted Tx files"));
  EXPECT_EQ(Gadget(kTxmStatus).colors[COLOR_TEXT], Vector(0.45, 0.85, 0.2));

  PostProgress(9, TxJobAction::Delete, 0.5f);
  EXPECT_TRUE(Gadget(kTxmAbortDelete).visible);
  hosttest::ScriptDialogAnswer(GEMB_R_NO);
  EXPECT_FALSE(hosttest::ClickCloseBox(*dialog));
  EXPECT_TRUE(dialog->IsOpen());
  hosttest::ScriptDialogAnswer(GEMB_R_YES);
  EXPECT_TRUE(hosttest::ClickCloseBox(*dialog));
  // A job that runs now reports to its own callback but no longer to the closed dialog.
  hosttest::ResetEvents();
  static std::atomic<bool> finished;
  finished = false;
  TxJob job;
  job.Setup(doc, TxJobAction::Delete, false, false, false,
            [](TxJobStatus status, void*, void*) {
              if (status == TxJobStatus::Finished) finished = true;
            },
            nullptr);
  TxJobManager::Get().AddJob(job);
  TxJobManager::Get().StartThread();
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!finished && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(finished);
  for (const auto& event : hosttest::PostedSpecialEvents()) EXPECT_NE(event.id, kTxManagerId);
}

// Stored settings fill the gadgets; settings of version 1000139 or older had no default
// switch, so it comes back off. The frame list reloads only once editing has ended.
TEST_F(TxManagerTest, SettingsAndTheFrameList) {
  BaseContainer* settings = GetPluginSettingsContainer(kTxManagerId);
  ASSERT_NE(settings, nullptr);
  struct Case {
    Int32 version;
    bool defaults;
  };
  for (const Case& c : {Case{0, true}, Case{1000139, false}, Case{1000167, true}}) {
    settings->FlushAll();
    if (c.version) settings->SetInt32(1, c.version);
    settings->SetString(kTxmOptions, String("-u"));
    Open();
    EXPECT_EQ(Gadget(kTxmDefaultSettings).value.GetInt32() != 0, c.defaults) << c.version;
    EXPECT_EQ(Gadget(kTxmOptions).enabled, !c.defaults) << c.version;
    EXPECT_EQ(Text(Gadget(kTxmOptions).value.GetString()), "-u");
    dialog->Close();
    EXPECT_EQ(settings->GetInt32(1), 1000167) << "written on close";
  }

  BitmapMaterial("Std", Image("a.png", 1.0f));
  Open();
  BaseContainer editing(BFM_ACTION);
  editing.SetInt32(BFM_ACTION_ID, kTxmFrames);
  editing.SetData(BFM_ACTION_VALUE, GeData(String("1-")));
  editing.SetBool(BFM_ACTION_STRCHG, true);
  BaseContainer answer;
  dialog->Message(editing, answer);
  EXPECT_EQ(hosttest::PendingSpecialEventCount(), 0) << "still typing";
  EXPECT_EQ(Text(settings->GetString(kTxmFrames)), "1-");
  hosttest::EditText(*dialog, kTxmFrames, String("1-3"));
  EXPECT_EQ(Column(kTxColumnFile), std::vector<std::string>{"Loading assets..."});
  Deliver();
  EXPECT_EQ(Column(kTxColumnFile), std::vector<std::string>{folder.Path("a.png")});
}

// Find and replace previews the new path in column 4 of the selected rows only; Apply writes
// it into the shader.
TEST_F(TxManagerTest, FindAndReplaceInTheDirectory) {
  folder.AddFolder("old");
  BaseShader* first = BitmapMaterial("A", Image("old/t.png", 1.0f));
  BitmapMaterial("B", Image("u.png", 1.0f));
  Open();
  hosttest::ClickTreeRow(*dialog->GetList(), 1, SELECTION_NEW);  // "A" was inserted first, so it lists second
  Deliver();
  hosttest::EditText(*dialog, kTxmFind, String("old"));
  hosttest::EditText(*dialog, kTxmReplace, String("new"));
  hosttest::PickValue(*dialog, kTxmScope, GeData(Int32(2)));
  EXPECT_EQ(Column(kTxColumnNewPath), (std::vector<std::string>{"", folder.Path("new/t.png")}));
  hosttest::PressButton(*dialog, kTxmApplyPaths);
  EXPECT_EQ(Text(first->GetDataInstance()->GetFilename(kBitmapFile).GetString()), folder.Path("new/t.png"));
  EXPECT_TRUE(Gadget(kTxmFind).value.GetString().IsEmpty());
}

// Folder mode hides what needs a document and shows the folder's gadgets.
TEST_F(TxManagerTest, FolderModeGadgets) {
  Open();
  EXPECT_FALSE(Gadget(kTxmFolderGroup).visible);
  hosttest::PickValue(*dialog, kTxmMode, GeData(Int32(kCollectFolder)));
  Deliver();
  for (Int32 id : {kTxmSelectMissing, kTxmRelink, kTxmSwitchMenu}) EXPECT_FALSE(Gadget(id).visible) << id;
  EXPECT_TRUE(Gadget(kTxmFolderGroup).visible);
  EXPECT_FALSE(Gadget(kTxmSwitchAfterCreate).enabled);
  EXPECT_EQ(GetPluginSettingsContainer(kTxManagerId)->GetInt32(kTxmMode), kCollectFolder);
}

// Without a change of the document a reload keeps the out-of-date marks of the last check
// (and the selection); a change of a texture's owner runs the check again.
TEST_F(TxManagerTest, ReloadRunsTheTxCheckOnlyAfterChanges) {
  BaseContainer* settings = GetPluginSettingsContainer(kTxManagerId);
  settings->SetInt32(1, 1000167);
  settings->SetBool(kTxmDefaultSettings, false);
  settings->SetString(kTxmOptions, String("-u --oiio"));
  const std::string a = Image("a.png", 1.0f), tx = folder.Path("a.tx");
  BaseShader* shaderA = BitmapMaterial("A", a);
  BitmapMaterial("B", Image("b.png", 1.0f));
  ASSERT_TRUE(txfixtures::MakeTx(a, tx));  // other options than the dialog's
  Open();
  EXPECT_EQ(Column(kTxColumnState), (std::vector<std::string>{"", "(!tx)"}));
  hosttest::ClickTreeRow(*dialog->GetList(), 1, SELECTION_NEW);
  Deliver();

  // Made again with the dialog's own options: current now, but nothing says so yet.
  std::filesystem::remove(tx);
  OxMakeTx(a.c_str(), ("-u --oiio -o \"" + tx + "\"").c_str(), nullptr);
  const int* statuses = nullptr;
  const char* const* sources = nullptr;
  unsigned count = 0;
  while (OxMakeTxWaitJob(statuses, sources, count) > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  hosttest::PickValue(*dialog, kTxmMode, GeData(Int32(kCollectEveryFile)));
  Deliver();
  EXPECT_EQ(Column(kTxColumnState), (std::vector<std::string>{"", "(!tx)"})) << "restored from the last check";
  EXPECT_EQ(hosttest::TreeViewRows(*dialog->GetList())[1].selected, true) << "the selection is kept";

  shaderA->SetDirty(DIRTYFLAGS_DATA);
  hosttest::PickValue(*dialog, kTxmMode, GeData(Int32(kCollectEveryFile)));
  Deliver();
  EXPECT_EQ(Column(kTxColumnState), (std::vector<std::string>{"", "(tx)"}));
}

// Rows: colours by state, the context menu by what is selected, arrow keys moving the
// selection that the preview follows, and the preview's size menu.
TEST_F(TxManagerTest, RowsColoursMenusKeysAndPreview) {
  const std::string untiled = Image("u.png", 1.0f);
  BitmapMaterial("Missing", folder.Path("m.png"));
  BitmapMaterial("Untiled", untiled);
  BaseObject* light = BaseObject::Alloc(Olight);
  light->GetDataInstance()->SetInt32(90002, 9);
  light->GetDataInstance()->SetBool(90042, true);
  light->GetDataInstance()->SetFilename(90036, Filename(String(untiled)));
  doc->InsertObject(light, nullptr, nullptr);
  Open();
  TreeViewCustomGui& tree = *dialog->GetList();
  const std::vector<std::string> headers{"", "Asset", "Node", "Color Space", "New File Path (Replace)"};
  for (Int32 column = 0; column < 5; ++column)
    EXPECT_EQ(hosttest::TreeViewHeaderText(tree, column), headers[static_cast<size_t>(column)]) << column;
  const auto rows = hosttest::TreeViewRows(tree);
  ASSERT_EQ(rows.size(), 3u);  // Untiled, Missing (materials, last inserted first), the light's file
  auto colorOf = [&](std::size_t row) {
    return TxListViewFunctions::CellColor(*dialog, *static_cast<TxTreeItem*>(rows[row].object), kTxColumnFile);
  };
  EXPECT_EQ(colorOf(0), GeData(Vector(1.0, 1.0, 0.4)));
  EXPECT_EQ(colorOf(1), GeData(Vector(0.95, 0.2, 0.1)));
  EXPECT_EQ(colorOf(2), GeData(Int32(1160))) << "a file that is not a texture";
  EXPECT_EQ(Text(Gadget(kTxmMissing).value.GetString()), "Missing Files: 1");
  EXPECT_TRUE(Gadget(kTxmMissing).visible);

  hosttest::ClickTreeRow(tree, 2, SELECTION_NEW);
  const BaseContainer plainMenu = hosttest::OpenTreeContextMenu(tree, 2, kTxColumnFile, 0);
  EXPECT_EQ(plainMenu.GetString(kTxMenuReplaceColorSpace).GetUtf8(), "Replace Color Space...&d&");
  EXPECT_EQ(plainMenu.GetString(kTxMenuSelectSameColorSpace).GetUtf8(), "Select Textures With Same Color Space&d&");
  EXPECT_EQ(plainMenu.FindIndex(kTxMenuOpenInViewer), -1);
  hosttest::ClickTreeRow(tree, 0, SELECTION_NEW);
  GeData selectedBackground, plainBackground;
  TxListViewFunctions::Get().GetBackgroundColor(dialog->GetRoot(), dialog, rows[0].object, 0, &selectedBackground);
  TxListViewFunctions::Get().GetBackgroundColor(dialog->GetRoot(), dialog, rows[1].object, 1, &plainBackground);
  EXPECT_EQ(selectedBackground, GeData(Int32(1348))) << "the theme's selected-row background";
  EXPECT_EQ(plainBackground, GeData(Int32(1000)));
  const BaseContainer textureMenu = hosttest::OpenTreeContextMenu(tree, 0, kTxColumnFile, 0);
  EXPECT_EQ(textureMenu.GetString(kTxMenuReplaceColorSpace).GetUtf8(), "Replace Color Space...");
  EXPECT_EQ(textureMenu.GetString(kTxMenuOpenInViewer).GetUtf8(), "Open in Picture Viewer");

  hosttest::PressKeyInTree(tree, KEY_UP, 0);
  Deliver();
  EXPECT_TRUE(hosttest::TreeViewRows(tree)[0].selected) << "nothing above the first row";
  // The picture comes from the thumbnail cache the gadgets share, read at the picture's size.
  EXPECT_EQ(Text(dialog->GetPreview().GetDescription()).rfind("Resolution 4 x 4", 0), 0u)
      << Text(dialog->GetPreview().GetDescription());
  const Filename cached{String(untiled)};
  EXPECT_TRUE(GetImgPreviewRegistry().Contains(cached, dialog->GetPreview().GetImageWidth()));
  hosttest::PressKeyInTree(tree, KEY_DOWN, 0);
  Deliver();
  const auto moved = hosttest::TreeViewRows(tree);
  EXPECT_TRUE(!moved[0].selected && moved[1].selected && !moved[2].selected);
  EXPECT_EQ(hosttest::TreeViewFocusRow(tree), moved[1].object);
  TxPreviewImageArea& preview = dialog->GetPreview();
  ASSERT_NE(preview.GetAsset(), nullptr);
  EXPECT_TRUE(preview.GetAsset()->IsEqual(*static_cast<TxTreeItem*>(moved[1].object)->asset));
  EXPECT_EQ(Text(preview.GetDescription()), "File does not exist");

  hosttest::ScriptPopupAnswer(104);
  preview.ShowPopupMenu();
  EXPECT_EQ(preview.GetSizeId(), kTxPreviewHuge);
  EXPECT_EQ(preview.GetImageWidth(), 512);
  hosttest::ScriptPopupAnswer(103);
  preview.ShowPopupMenu();
  EXPECT_EQ(preview.GetSizeId(), kTxPreviewLarge);
  EXPECT_EQ(preview.GetImageWidth(), 256);
  const BaseContainer sizes = hosttest::Popups().back().menu;
  int checked = 0;
  for (Int32 id : {101, 102, 103, 104}) checked += sizes.GetString(id).GetUtf8().find("&c&") != std::string::npos;
  EXPECT_EQ(checked, 1);
  dialog->Close();
  EXPECT_EQ(GetPluginSettingsContainer(kTxManagerId)->GetInt32(kTxmPreview), kTxPreviewLarge);
  // Closed, the manager forgets the thumbnails: files may change before it opens again.
  EXPECT_FALSE(GetImgPreviewRegistry().Contains(cached, 128));
}

// Relinking finds a UDIM texture's first tile in a sub-folder and keeps the token.
TEST_F(TxManagerTest, RelinkKeepsTheTokens) {
  BaseShader* wall = BitmapMaterial("Wall", "/gone/wall.<UDIM>.png");
  folder.AddFolder("found/sub");
  Image("found/sub/wall.1001.png", 1.0f);
  Open();
  hosttest::ClickTreeRow(*dialog->GetList(), 0, SELECTION_NEW);
  Deliver();
  hosttest::ScriptFileSelection(folder.Path("found"));
  hosttest::PressButton(*dialog, kTxmRelink);
  EXPECT_EQ(Text(wall->GetDataInstance()->GetFilename(kBitmapFile).GetString()), folder.Path("found/sub/wall.<UDIM>.png"));
}

}  // namespace

}  // namespace ostrel_tx_manager_test
