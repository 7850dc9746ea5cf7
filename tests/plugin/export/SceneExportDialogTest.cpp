// The scene export window opened by its command: its defaults, the path and format keeping
// step with each other, the export type's enabling, an export on its thread with its progress
// texts and result, Stop and closing during an export, the procedural replacement in the
// exported document, and the plug-in's end with an export running.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "c4d.h"
#include "c4d_customgui_filename.h"
#include "c4d_gui_interaction.h"
#include "c4d_documentload.h"
#include "host_testing.h"
#include "host_testing_app.h"
#include "host_testing_dialogs.h"
#include "hostapp/host.h"
#include "ox/ox.h"
#include "ox_testing.h"
#include "plugin/entry/OstrelMessage.h"
#include "plugin/entry/Tamrik.h"
#include "plugin/export/OstrelSceneExportDialog.h"
#include "plugin/registry/C4DOxSceneFormats.h"
#include "plugin/util/ids/PluginIds.h"
#include "support/RenderScript.h"
#include "support/StartedPluginFixture.h"
#include "support/TempFolderTree.h"

namespace scene_export_dialog_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;

namespace {

// Each test works on a freshly loaded cube example. Set up the document first, then call Open: the
// window takes its defaults from the active document, and the gadget helpers below use the window
// pointer that Open sets.
class SceneExportWindow : public StartedPluginTest {
protected:
  void SetUp() override {
    StartedPluginTest::SetUp();
    ASSERT_TRUE(PluginStarted);
    ASSERT_TRUE(LoadFile(Filename(String(testsupport::kCubeExample.c_str()))));
    scene = GetActiveDocument();
    cube = scene->SearchObject(String("Cube"));
    ASSERT_NE(cube, nullptr);
  }
  // The order matters: freeing the window ends an export that a test left running, and the
  // messages still queued are then delivered with no window to act on them, before the base class
  // takes the plug-in down.
  void TearDown() override {
    FreeSceneExportDialog();
    Deliver();
    StartedPluginTest::TearDown();
  }
  // Opens the window through its command, as a user does, and then looks it up by id. A test that
  // opens it a second time must go through here again so that the pointer is renewed.
  OstrelSceneExportDialog& Open() {
    EXPECT_TRUE(CallCommand(kSceneExportDialogId));
    window = static_cast<OstrelSceneExportDialog*>(hosttest::FindOpenDialog(kSceneExportDialogId));
    EXPECT_NE(window, nullptr);
    return *window;
  }
  // Messages from the export's thread wait in a queue until this runs, so a test decides when the
  // window learns of them. It repeats until a pass delivers nothing, which also covers messages
  // queued while others are handled.
  static void Deliver() {
    while (hostapp::DeliverSpecialEvents() > 0) {
    }
  }
  // The record is a copy of the gadget's state, so ask again after a change. An unknown id gives a
  // default record and no error.
  hosttest::GadgetRecord Gadget(Int32 id) { return hosttest::DialogGadget(*window, id).value_or(hosttest::GadgetRecord()); }
  FilenameCustomGui& PathGui() {
    return *static_cast<FilenameCustomGui*>(window->FindCustomGui(kSedPath, CUSTOMGUI_FILENAME));
  }
  std::string Path() { return PathGui().GetData().GetFilename().GetString().GetUtf8(); }
  // The user types a path.
  void TypePath(const std::string& path) {
    // The gadget holds the new path before the pick is sent, so the window finds it there when it
    // reacts.
    PathGui().SetData(GeData(Filename(String(path.c_str()))));
    hosttest::PickValue(*window, kSedPath, GeData(Filename(String(path.c_str()))));
  }
  // The host's message at the end of the user's work with a gadget.
  void EndInteraction() {
    BaseContainer end(BFM_INTERACTEND), result;
    window->Message(end, result);
  }
  // Joins the export's thread, as the window does when its result arrives.
  bool WaitForThread() {
    // Afterwards the exporter may be read from the test, but its messages are still queued: the
    // window does not handle the result until Deliver.
    window->GetThread().Wait(false);
    return !window->GetThread().IsRunning();
  }
  // Holds the text of every recorded box, whatever its kind, so an empty list means that no box
  // was shown at all.
  std::vector<std::string> Warnings() {
    std::vector<std::string> texts;
    for (const auto& record : hosttest::Dialogs()) texts.push_back(record.text);
    return texts;
  }

  BaseDocument* scene = nullptr;
  BaseObject* cube = nullptr;
  // Not owned here: FreeSceneExportDialog ends its life, and a test that calls it must drop this
  // pointer.
  OstrelSceneExportDialog* window = nullptr;
  TempFolderTree tree;
};

TEST_F(SceneExportWindow, ANewDocumentOpensWithTheDefaults) {
  scene->SetDocumentName(Filename(String("shot.c4d")));
  // BaseTime(5, fps) is 5/fps seconds, which is frame 5 of this document, and 40 likewise. The two
  // frame fields must show these numbers below, so the range has to be set before the window
  // opens.
  scene->SetMinTime(BaseTime(5, scene->GetFps()));
  scene->SetMaxTime(BaseTime(40, scene->GetFps()));
  Open();
  // The document's name with its extension swapped: shot.c4d becomes shot.osc.
  EXPECT_EQ(Path(), "shot.osc");
  EXPECT_EQ(Gadget(kSedFormat).value.GetInt32(), OscSceneFormatId());
  EXPECT_TRUE(Gadget(kSedBinary).value.GetBool());
  EXPECT_FALSE(Gadget(kSedCompressed).value.GetBool());
  EXPECT_FALSE(Gadget(kSedExpandProcedurals).value.GetBool());
  for (const Int32 id : {kSedOptionsNode, kSedCameras, kSedLights, kSedShapes, kSedShaders, kSedDrivers, kSedImagers,
                         kSedFilters})
    EXPECT_TRUE(Gadget(id).value.GetBool()) << id;
  EXPECT_EQ(Gadget(kSedFrameMode).value.GetInt32(), 0);
  EXPECT_EQ(Gadget(kSedFirstFrame).value.GetInt32(), 5);
  EXPECT_EQ(Gadget(kSedLastFrame).value.GetInt32(), 40);
  EXPECT_EQ(Gadget(kSedFrameStep).value.GetInt32(), 1);
  EXPECT_EQ(Gadget(kSedObjects).value.GetInt32(), 0);
  EXPECT_EQ(Gadget(kSedExportType).value.GetInt32(), 0);
  EXPECT_FALSE(Gadget(kSedReplace).value.GetBool());
  EXPECT_FALSE(Gadget(kSedRelativePaths).value.GetBool());
  // OSC options shown, USD options hidden; custom frames, children and replace disabled.
  EXPECT_TRUE(Gadget(kSedOscGroup).visible);
  EXPECT_FALSE(Gadget(kSedUsdGroup).visible);
  // Frame mode 0 disables the field, although it already shows the document's first frame.
  EXPECT_FALSE(Gadget(kSedFirstFrame).enabled);
  EXPECT_FALSE(Gadget(kSedWithChildren).enabled);
  EXPECT_FALSE(Gadget(kSedReplace).enabled);
  EXPECT_TRUE(Gadget(kSedExport).visible);
  EXPECT_FALSE(Gadget(kSedStop).visible);
}

TEST_F(SceneExportWindow, ThePathAndTheFormatKeepStep) {
  const SceneFormatInfo* usd = C4DOxSceneFormats::GetInstance(true)->Get(UsdSceneFormatId());
  ASSERT_NE(usd, nullptr);
  ASSERT_FALSE(usd->extensions.empty());
  // Drops the leading dot, so that an extension such as ".usd" can be appended to "/out/a." below.
  // The check for an empty list comes first because front() needs an element.
  const std::string usdSuffix = usd->extensions.front().substr(1);
  Open();
  TypePath("/out/a.osc");
  // Compression shows in the path at once: switching it on appends ".gz" and switching it off
  // removes it again.
  hosttest::PickValue(*window, kSedCompressed, GeData(true));
  EXPECT_EQ(Path(), "/out/a.osc.gz");
  hosttest::PickValue(*window, kSedCompressed, GeData(false));
  EXPECT_EQ(Path(), "/out/a.osc");
  hosttest::PickValue(*window, kSedFormat, GeData(UsdSceneFormatId()));
  EXPECT_EQ(Path(), "/out/a." + usdSuffix);
  EXPECT_TRUE(Gadget(kSedUsdGroup).visible);
  EXPECT_FALSE(Gadget(kSedOscGroup).visible);
  // An extension no format knows stays, whatever the format.
  TypePath("/out/a.txt");
  hosttest::PickValue(*window, kSedFormat, GeData(OscSceneFormatId()));
  EXPECT_EQ(Path(), "/out/a.txt");
  // A typed known extension chooses its format; ".osc.gz" alone does not choose OSC.
  TypePath("/out/b." + usdSuffix);
  // The format was OSC until the path was typed, so finding USD here proves that the typed
  // extension made the change.
  EXPECT_EQ(Gadget(kSedFormat).value.GetInt32(), UsdSceneFormatId());
  TypePath("/out/b.osc.gz");
  EXPECT_EQ(Gadget(kSedFormat).value.GetInt32(), UsdSceneFormatId());
  // Every change is stored in the document.
  const BaseContainer stored = scene->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT)->GetContainer(kSceneExportDialogId);
  // The window keeps its values under its own id, apart from the container that the scene export
  // command reads.
  EXPECT_EQ(stored.GetFilename(kSedPath).GetString().GetUtf8(), "/out/b.osc.gz");
}

TEST_F(SceneExportWindow, TheFormatOptionsBarIsTitledWithTheChosenFormat) {
  Open();
  auto* bar = static_cast<QuickTabCustomGui*>(window->FindCustomGui(kSedFormatTitle, CUSTOMGUI_QUICKTAB));
  ASSERT_NE(bar, nullptr);
  // Collects all checked title entries, so the comparison below also fails when a second title is
  // left standing.
  const auto title = [&] {
    std::vector<std::string> texts;
    for (const QuickTabCustomGui::Entry& entry : bar->GetStrings())
      if (entry.id == QUICKTAB_BARTITLE && entry.checked) texts.push_back(entry.text.GetUtf8());
    return texts;
  };
  // The first pick repeats the default, the second changes it and the third goes back, which shows
  // that a title is replaced and not added to the one before.
  for (const Int32 format : {OscSceneFormatId(), UsdSceneFormatId(), OscSceneFormatId()}) {
    hosttest::PickValue(*window, kSedFormat, GeData(format));
    EXPECT_EQ(title(), std::vector<std::string>{C4DOxSceneFormats::GetInstance(true)->Get(format)->name}) << format;
  }
}

TEST_F(SceneExportWindow, APartialExportHoldsOnlyLightsShapesAndShaders) {
  scene->SetActiveObject(cube);
  Open();
  TypePath(tree.Path("partial.osc"));
  hosttest::PickValue(*window, kSedExportType, GeData(Int32(1)));
  // Choosing export type 1 moves the object choice from 0 to 1 by itself; the test never picks it.
  EXPECT_EQ(Gadget(kSedObjects).value.GetInt32(), 1);
  // The enabling is checked after the host's end message, so it has to hold once the user lets go
  // of the gadget.
  EndInteraction();
  for (const Int32 id : {kSedOptionsNode, kSedCameras, kSedDrivers, kSedImagers, kSedFilters})
    EXPECT_FALSE(Gadget(id).enabled) << id;
  EXPECT_TRUE(Gadget(kSedReplace).enabled);
  EXPECT_TRUE(Gadget(kSedWithChildren).enabled);
  hosttest::PressButton(*window, kSedExport);
  ASSERT_TRUE(WaitForThread());
  // 0x0004, 0x0008 and 0x0010 make 0x001C, and with 0xC700 the mask is 0xC71C. The disabled boxes
  // add no bits, though the test never unticked them. Bits above the lower sixteen are cut off and
  // not compared.
  EXPECT_EQ(window->GetThread().GetExporter().GetNodeMask() & 0xFFFF, 0x0004u | 0x0008u | 0x0010u | 0xC700u);
}

TEST_F(SceneExportWindow, AnExportRunsOnItsThreadShowsItsProgressAndClosesTheWindow) {
  Open();
  TypePath(tree.Path("scene.osc"));
  hosttest::PickValue(*window, kSedFrameMode, GeData(Int32(1)));
  hosttest::PressButton(*window, kSedExport);
  // The result is handled in Deliver, which runs on this same thread, so even a very fast export
  // cannot switch the buttons back before these checks.
  EXPECT_TRUE(window->IsExporting());
  EXPECT_FALSE(Gadget(kSedExport).visible);
  EXPECT_TRUE(Gadget(kSedStop).visible);
  ASSERT_TRUE(WaitForThread());
  // The exporter's texts wait for the main thread, the result last.
  const auto pending = hosttest::PendingSpecialEvents();
  ASSERT_FALSE(pending.empty());
  // The result has to come last: its delivery closes the window, and a text queued behind it would
  // find no status line.
  EXPECT_EQ(pending.back().id, kSceneExportDialogId);
  EXPECT_EQ(pending.back().p1, static_cast<UInt64>(kSceneExportResultMessage));
  // For a result, p2 is the exporter's code, and 0 means success.
  EXPECT_EQ(pending.back().p2, 0u);
  EXPECT_TRUE(std::any_of(pending.begin(), pending.end(), [](const hosttest::PendingEvent& e) {
    return e.id == kSceneExportDialogId && e.p1 == static_cast<UInt64>(kSceneExportProgressText);
  }));
  // Counted once the thread has ended, so the difference comes from the delivery alone. How many
  // texts there are depends on the exporter, hence the check for fewer and not for an exact
  // number.
  const long live = OxTestingLiveAllocationCount();
  Deliver();
  EXPECT_FALSE(window->IsOpen());
  EXPECT_FALSE(window->IsExporting());
  EXPECT_TRUE(fs::exists(tree.Path("scene.osc")));
  EXPECT_LT(OxTestingLiveAllocationCount(), live);  // the progress texts were freed
  EXPECT_TRUE(Warnings().empty());
}

TEST_F(SceneExportWindow, ProgressTextsReachTheOpenWindowAndEveryBufferIsFreedOnce) {
  Open();
  const long live = OxTestingLiveAllocationCount();
  // Plays the part of the export's thread: the buffer comes from the core's allocator, its address
  // travels as a number in p2, and whoever handles the message has to free it. The words must fit
  // into 64 bytes with their terminator; "Exporting frame 3" takes 18.
  auto post = [](const char* words) {
    char* text = static_cast<char*>(OxMalloc(64));
    std::strcpy(text, words);
    SpecialEventAdd(kSceneExportDialogId, kSceneExportProgressText, reinterpret_cast<UInt64>(text));
    Deliver();
  };
  post("Exporting frame 3");
  EXPECT_EQ(Gadget(kSedStatus).value.GetString().GetUtf8(), "Exporting frame 3");
  // The buffer is already freed while the status line still shows its words, so the line keeps a
  // copy of its own.
  EXPECT_EQ(OxTestingLiveAllocationCount(), live);
  // A progress message without a text empties the status line.
  SpecialEventAdd(kSceneExportDialogId, kSceneExportProgressText, 0);
  Deliver();
  EXPECT_EQ(Gadget(kSedStatus).value.GetString().GetUtf8(), "");
  window->Close();
  // With the window closed nobody shows the text, but its buffer must be freed all the same.
  post("Exporting frame 4");
  EXPECT_EQ(OxTestingLiveAllocationCount(), live);
  // A result carries its code where a text would be: it is not freed as a buffer.
  SpecialEventAdd(kSceneExportDialogId, kSceneExportResultMessage, 9);
  Deliver();
  EXPECT_EQ(OxTestingLiveAllocationCount(), live);
}

TEST_F(SceneExportWindow, NothingSelectedIsAWarningAndNoExport) {
  scene->SetActiveObject(nullptr);
  Open();
  TypePath(tree.Path("none.osc"));
  // The third case has a material selected but no object, and that selection must not count as
  // something to export.
  const struct {
    Int32 objects;
    bool materialSelected;
  } cases[] = {{1, false}, {2, false}, {2, true}};
  for (const auto& c : cases) {
    // Forgets the boxes of the previous round, so that the comparison below means exactly one
    // warning for this case.
    hosttest::ResetUserInterface();
    scene->SetActiveMaterial(c.materialSelected ? scene->SearchMaterial(String("Red")) : nullptr);
    hosttest::PickValue(*window, kSedObjects, GeData(c.objects));
    hosttest::PressButton(*window, kSedExport);
    EXPECT_EQ(Warnings(), std::vector<std::string>{"Please select the objects you want to export!"}) << c.objects;
    EXPECT_FALSE(window->GetThread().IsRunning());
    EXPECT_FALSE(window->IsExporting());
    EXPECT_TRUE(Gadget(kSedExport).visible);
  }
  // Checked after all three cases: not even an empty file was started.
  EXPECT_TRUE(fs::is_empty(tree.Root()));
}

TEST_F(SceneExportWindow, StopDuringAnExportInterruptsItAndTheWindowStaysOpen) {
  Open();
  TypePath(tree.Path("long.osc"));
  hosttest::PickValue(*window, kSedFrameMode, GeData(Int32(2)));
  window->SetInt32(kSedFirstFrame, 0);
  // Frames 0 to 5000 are 5001 frames at the default step of 1, enough for the export to be still
  // running when Stop is pressed.
  window->SetInt32(kSedLastFrame, 5000);
  hosttest::PressButton(*window, kSedExport);
  hosttest::PressButton(*window, kSedStop);
  // There is no WaitForThread before this line: pressing Stop must not return until the thread has
  // ended.
  EXPECT_FALSE(window->GetThread().IsRunning());
  EXPECT_FALSE(window->IsExporting());
  EXPECT_TRUE(Gadget(kSedExport).visible);
  EXPECT_FALSE(Gadget(kSedStop).visible);
  // Messages that the interrupted export left in the queue arrive now. Unlike the result of a
  // finished export, they must neither close the window nor bring up a box.
  Deliver();
  EXPECT_TRUE(window->IsOpen());
  EXPECT_TRUE(Warnings().empty());
}

TEST_F(SceneExportWindow, ClosingDuringAnExportStopsItFirst) {
  Open();
  TypePath(tree.Path("long.osc"));
  hosttest::PickValue(*window, kSedFrameMode, GeData(Int32(2)));
  window->SetInt32(kSedLastFrame, 5000);
  hosttest::PressButton(*window, kSedExport);
  EXPECT_TRUE(hosttest::ClickCloseBox(*window));
  // The thread must have ended by the time the click returns, since it belongs to the window that
  // is closing.
  EXPECT_FALSE(window->GetThread().IsRunning());
  Deliver();
  EXPECT_FALSE(window->IsOpen());
}

TEST_F(SceneExportWindow, ThePluginsEndEndsARunningExport) {
  Open();
  TypePath(tree.Path("long.osc"));
  hosttest::PickValue(*window, kSedFrameMode, GeData(Int32(2)));
  window->SetInt32(kSedLastFrame, 5000);
  hosttest::PressButton(*window, kSedExport);
  // The export still runs here, so its thread has to be ended before the window that holds it goes
  // away.
  FreeSceneExportDialog();
  EXPECT_EQ(PeekSceneExportDialog(), nullptr);
  // The window is freed and the pointer dangles. TearDown calls FreeSceneExportDialog once more,
  // so that call also has to cope with no window being there.
  window = nullptr;
  Deliver();  // the result reaches no window
}

TEST_F(SceneExportWindow, ProceduralsReplaceTheExportedObjectsOnlyInTheDocumentThatWasExported) {
  scene->SetActiveObject(cube);
  Open();
  TypePath(tree.Path("part.osc"));
  hosttest::PickValue(*window, kSedExportType, GeData(Int32(1)));
  hosttest::PickValue(*window, kSedFrameMode, GeData(Int32(1)));
  hosttest::PickValue(*window, kSedReplace, GeData(true));
  hosttest::PressButton(*window, kSedExport);
  ASSERT_TRUE(WaitForThread());
  // The replacement is done when the result is delivered, not on the export's thread, so the scene
  // is examined after this call.
  Deliver();
  EXPECT_FALSE(window->IsOpen());
  EXPECT_EQ(scene->SearchObject(String("Cube")), nullptr);
  // The new object takes its name from the exported file: part.osc gives "part".
  EXPECT_NE(scene->SearchObject(String("part")), nullptr);

  // The exported document is gone before the result arrives: nothing is replaced anywhere.
  BaseDocument* other = BaseDocument::Alloc();
  InsertBaseDocument(other);
  // The example is loaded again because the first half has already replaced the cube in the other
  // copy.
  ASSERT_TRUE(LoadFile(Filename(String(testsupport::kCubeExample.c_str()))));
  BaseDocument* exported = GetActiveDocument();
  exported->SetActiveObject(exported->SearchObject(String("Cube")));
  Open();
  TypePath(tree.Path("gone.osc"));
  hosttest::PickValue(*window, kSedExportType, GeData(Int32(1)));
  hosttest::PickValue(*window, kSedFrameMode, GeData(Int32(1)));
  hosttest::PickValue(*window, kSedReplace, GeData(true));
  hosttest::PressButton(*window, kSedExport);
  ASSERT_TRUE(WaitForThread());
  // Timing is the point here: the thread has finished with the document, but the result is still
  // queued. When it arrives, the window must notice that the document is gone and not use the
  // pointer it exported from.
  KillDocument(exported);
  // An empty document becomes the active one, so a replacement that wrongly went to the active
  // document would leave an object in it, and the last check would find it.
  SetActiveDocument(other);
  Deliver();
  EXPECT_FALSE(window->IsOpen());
  EXPECT_EQ(other->GetFirstObject(), nullptr);
}

}  // namespace

}  // namespace scene_export_dialog_test
