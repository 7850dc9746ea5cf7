// Material previews: the value and its host preview settings, the registry that takes a
// swatch to every gadget of a material (also from the drawing thread), the gadget's size,
// menu, choices and drag, and the material-preview window.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "c4d.h"
#include "c4d_materialpreview_library.h"
#include "host_testing_app.h"
#include "host_testing_dialogs.h"
#include "host_testing_drags.h"
#include "host_testing_gui.h"
#include "host_testing_materials.h"
#include "host_testing_registry.h"
#include "host_testing_swatch.h"
#include "hostapp/host.h"
#include "plugin/customgui/MatPreviewRegistry.h"
#include "plugin/customgui/MatPreviewSwatchCache.h"
#include "plugin/customgui/OstrelDataTypes.h"
#include "plugin/customgui/OstrelMatPreviewCustomGui.h"
#include "plugin/customgui/OstrelMatPreviewWindow.h"
#include "plugin/customgui/ParentElementsQuery.h"
#include "c4d_customguiplugin.h"
#include "plugin/entry/CustomGuiRegistrations.h"
#include "plugin/util/documents/OstrelRequest.h"
#include "plugin/util/documents/DocumentServices.h"
#include "support/ShaderNetworkDoubles.h"
#include "support/TempFolderTree.h"

namespace mat_preview_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// Drives material-preview gadgets through a small host dialog and then the separate preview
// window, and checks what reaches the screen and the material. A value set on a gadget ties it to
// a material in the registry; a swatch refresh goes through the registry to the gadgets of that
// material, while a choice in a gadget goes to the materials its dialog lists and on to their
// gadgets. The fixtures reset the host's shared state, register the plug-in's types before they
// make materials or gadgets, and take everything down in the opposite direction. The window tests
// add a document that takes over the materials.
constexpr Int32 kFirstGadget = 1300;

// The caller owns the result: a test frees it itself, while SetSwatch hands it to the material's
// record.
BaseBitmap* Filled(Int32 size, Int32 r, Int32 g, Int32 b) {
  BaseBitmap* bitmap = BaseBitmap::Alloc();
  bitmap->Init(size, size, 24);
  bitmap->Clear(r, g, b);
  return bitmap;
}

// Samples the pixel at half the width and height, (60, 60) in a 120-pixel image. The channels come
// back as one vector so that a single EXPECT_EQ compares the whole colour.
std::vector<Int32> Centre(ImageArea& area) {
  std::uint16_t r = 0, g = 0, b = 0;
  area.GetImage()->GetPixel(area.GetImageWidth() / 2, area.GetImageHeight() / 2, &r, &g, &b);
  return {r, g, b};
}

// The material's swatch record, as the preview render fills it.
void SetSwatch(BaseMaterial* material, Int32 r, Int32 g, Int32 b) {
  OstrelRequest ask(OSTREL_REQUEST_SWATCH_CACHE);
  ask.Send(material);
  // The answer is a pointer to the material's own record, not a copy, so the change below is what
  // a gadget later finds. A failed assertion here leaves this helper alone; the calling test runs
  // on.
  auto* swatch = static_cast<SwatchCache*>(ask.Data().GetVoid(OSTREL_REQUEST_ANSWER1));
  ASSERT_NE(swatch, nullptr);
  // Held over both the free and the replacement, so that whoever reads the record under the same
  // mutex cannot meet the freed bitmap.
  const std::lock_guard lock(swatch->mutex);
  BaseBitmap::Free(swatch->bitmap);
  swatch->bitmap = Filled(120, r, g, b);
}

// Reads the size from the host's own settings rather than the plug-in's copy. Missing settings or
// a failed read give -1, which matches none of the size entries from 2000 to 2004.
Int32 HostPreviewSize(BaseMaterial* material) {
  const auto* host = static_cast<const MaterialPreviewData*>(
      material->GetDataInstance()->GetCustomDataType(MATERIAL_PREVIEW_SETTINGS, CUSTOMDATATYPE_MATPREVIEW));
  Int32 size = 0;
  return host && MaterialPreviewGetPreviewSize(*host, size) ? size : -1;
}

// Init runs first and the size is set over it, so the size passed in wins over whatever Init took
// from the material.
GeData ValueOf(BaseList2D* material, Int32 size = 2000) {
  OstrelMatPreviewData value;
  value.Init(material);
  value.size = size;
  return GeData(kOstrelMatPreviewDataType, value);
}

// An attribute view showing the preview parameter of the elements it lists: it holds the
// gadgets and answers their question for the elements.
class AttributeDialog : public GeDialog {
public:
  Bool CreateLayout() override {
    for (Int32 i = 0; i < 3; ++i) {
      gadgets[i] = static_cast<iOstrelMatPreviewCustomGui*>(
          AddCustomGui(kFirstGadget + i, kOstrelMatPreviewCustomGui, String(), BFH_LEFT, 0, 0, BaseContainer()));
      // The expanded layout, the one that shows the swatch.
      if (gadgets[i]) gadgets[i]->SetLayoutMode(LAYOUTMODE_MAXIMIZED);
    }
    // All three must exist, because the fixture's Gadget() dereferences these pointers without a
    // check.
    return gadgets[0] && gadgets[1] && gadgets[2];
  }
  Int32 Message(const BaseContainer& msg, BaseContainer& result) override {
    // Both the message id and the action value must match, and the record must be there, before
    // the question is answered.
    if (msg.GetId() == 30 && msg.GetInt32(BFM_ACTION_VALUE) == 30)
      if (auto* record = static_cast<CustomGuiElementQuery*>(msg.GetVoid(CUSTOMGUI_QUERY_RECORD))) {
        record->id = DescID(kOstrelMatPreviewEntry);
        // Links are stored under 0, 1, 2 and so on in the order of the list. A null entry keeps
        // its place as a link that does not resolve, which is how a test cuts the walk short.
        for (size_t i = 0; i < shown.size(); ++i) record->elements.SetLink(static_cast<Int32>(i), shown[i]);
        // Counted so that a test can tell that one choice asks once, however many materials are
        // listed.
        ++questions;
      }
    return GeDialog::Message(msg, result);
  }
  iOstrelMatPreviewCustomGui* gadgets[3] = {nullptr, nullptr, nullptr};
  // Borrowed pointers: a test that frees a listed material must also take it out of here before
  // the next question.
  std::vector<BaseList2D*> shown;
  int questions = 0;
};

class MatPreviewTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The registry is emptied before anything is registered below, so registrations left by an
    // earlier test cannot count in this one.
    HostTestResetRegistry();
    hosttest::ResetLibrariesAndPreferences();
    hosttest::ResetDialogs();
    hosttest::ResetUserInterface();
    hosttest::ResetEvents();
    hosttest::ClearStartedMouseDrags();
    ASSERT_TRUE(RegisterMatPreviewGui());
    shader_doubles::RegisterShaderNetworkDoubles();
    RegisterCustomDataTypesAndGuis();
    // Allocated after the doubles are registered, since the material kind has to be known by then.
    // Index 0 is Red, 1 Green and 2 Blue; no gadget belongs to any of them until SetData.
    for (const char* name : {"Red", "Green", "Blue"}) materials.push_back(shader_doubles::AllocNetworkMaterial(name));
    // Comes last because opening runs CreateLayout, which needs the gadget type registered above.
    ASSERT_TRUE(dialog.Open(DLG_TYPE::ASYNC, 1));
  }
  void TearDown() override {
    // The dialog closes while the materials its gadgets refer to are still alive.
    dialog.Close();
    // Taken by reference so that Free can null the entry itself. A test that has already freed one
    // has left null there, and freeing null does nothing.
    for (BaseMaterial*& material : materials) BaseMaterial::Free(material);
    // The scene folder is host-wide, and the menu test points it at a temporary folder that ends
    // with that test.
    hosttest::SetPreviewSceneFolder("");
    hosttest::ResetEvents();
    hosttest::ResetUserInterface();
    hosttest::ClearStartedMouseDrags();
  }
  iOstrelMatPreviewCustomGui& Gadget(int i) { return *dialog.gadgets[i]; }

  // Owned by this fixture and freed in TearDown, unless a derived fixture gives them to a document
  // and empties the list first.
  std::vector<BaseMaterial*> materials;
  AttributeDialog dialog;
};

TEST_F(MatPreviewTest, OneRefreshReachesEveryGadgetOfTheMaterialFromTheDrawingThread) {
  Gadget(0).SetData(ValueOf(materials[0]));
  Gadget(1).SetData(ValueOf(materials[0]));
  Gadget(2).SetData(ValueOf(materials[1]));
  EXPECT_EQ(GetMatPreviewRegistry().GetGadgets(materials[0]).size(), 2u);
  BaseBitmap* swatch = Filled(120, 255, 0, 0);
  // Counted after the values are set, so that redraws caused by SetData itself do not enter the
  // comparison.
  const Int32 redraws = hosttest::UserAreaRedrawRequests(Gadget(0).GetArea());
  std::thread drawing([&] { GetMatPreviewRegistry().Refresh(materials[0], swatch); });
  // Joining before the checks means the pictures are read after the refresh has ended, with no
  // race between the threads.
  drawing.join();
  EXPECT_EQ(Centre(Gadget(0).GetArea()), (std::vector<Int32>{255, 0, 0}));
  EXPECT_EQ(Centre(Gadget(1).GetArea()), (std::vector<Int32>{255, 0, 0}));
  EXPECT_EQ(Centre(Gadget(2).GetArea()), (std::vector<Int32>{0, 0, 0})) << "another material's gadget";
  EXPECT_EQ(hosttest::UserAreaRedrawRequests(Gadget(0).GetArea()), redraws + 1);
  // A gadget that goes is not reached any more; one that moves on leaves the material.
  Gadget(1).SetData(ValueOf(materials[2]));
  EXPECT_EQ(GetMatPreviewRegistry().GetGadgets(materials[0]).size(), 1u);
  {
    // Made outside the dialog: SetData alone registers it, and the end of the block destroys it,
    // so the count goes from 1 to 2 and back to 1.
    iOstrelMatPreviewCustomGui passing(BaseContainer(), nullptr, 9);
    passing.SetData(ValueOf(materials[0]));
    EXPECT_EQ(GetMatPreviewRegistry().GetGadgets(materials[0]).size(), 2u);
  }
  EXPECT_EQ(GetMatPreviewRegistry().GetGadgets(materials[0]).size(), 1u) << "a destroyed gadget unregistered";
  // Refresh leaves the bitmap with its caller, so it is freed here, after the last use.
  BaseBitmap::Free(swatch);
}

// A drawing thread refreshes the material once per round while the round's gadget is made,
// sized and destroyed: each side waits for the other on a condition, never spins.
TEST_F(MatPreviewTest, RefreshesWhileGadgetsComeAndGoNeverReachAGoneGadget) {
  BaseBitmap* swatch = Filled(60, 0, 255, 0);
  std::mutex mutex;
  std::condition_variable changed;
  // The two halves of the handshake: round is the last one the test has opened, refreshed the last
  // one the thread has finished. Both start at -1, equal to the thread's seen, so it sleeps until
  // round 0 is opened.
  int round = -1, refreshed = -1;
  bool stop = false;
  std::thread drawing([&] {
    std::unique_lock lock(mutex);
    for (int seen = -1;;) {
      // The predicate compares state instead of relying on the wake-up, so a notification sent
      // before the thread waits is not lost.
      changed.wait(lock, [&] { return stop || round != seen; });
      if (stop) return;
      seen = round;
      // The test's mutex is released for the refresh, so the only ordering between it and the
      // gadget's sizing or destruction is what the plug-in's own code provides.
      lock.unlock();
      GetMatPreviewRegistry().Refresh(materials[0], swatch);
      lock.lock();
      refreshed = seen;
      changed.notify_all();
    }
  });
  for (int i = 0; i < 50; ++i) {
    {
      iOstrelMatPreviewCustomGui gadget(BaseContainer(), nullptr, 1);
      gadget.SetData(ValueOf(materials[0]));
      {
        // The inner block ends the lock before the notification, so the woken thread does not run
        // straight into a held mutex.
        const std::lock_guard lock(mutex);
        round = i;
      }
      changed.notify_all();
      // The refresh may be under way during this resize and during the destruction at the end of
      // the block; that overlap is what the test is after.
      gadget.GetArea().InitImage(90, 90);
    }
    std::unique_lock lock(mutex);
    // Waits for this round's refresh before opening the next. Otherwise round could move from 4 to
    // 5 unseen, and a gadget would go by without a refresh of its own.
    changed.wait(lock, [&] { return refreshed == i; });
  }
  {
    const std::lock_guard lock(mutex);
    // Set after round 49 has been refreshed, so the thread is waiting, or about to wait, when it
    // is told to end.
    stop = true;
  }
  changed.notify_all();
  drawing.join();
  EXPECT_TRUE(GetMatPreviewRegistry().GetGadgets(materials[0]).empty());
  BaseBitmap::Free(swatch);
}

TEST_F(MatPreviewTest, TheSwatchSizeFollowsTheSizeChoice) {
  // 2000 is the default and gives the same 120 pixels as 2003. The 7 is no size entry and falls
  // back to 90, the same as 2002. One gadget takes all the sizes in turn, so growing and shrinking
  // are both covered.
  const std::pair<Int32, Int32> cases[] = {{2000, 120}, {2001, 60}, {2002, 90}, {2003, 120}, {2004, 150}, {7, 90}};
  for (const auto& [size, pixels] : cases) {
    Gadget(0).SetData(ValueOf(materials[0], size));
    EXPECT_EQ(Gadget(0).GetArea().GetImageWidth(), pixels) << size;
    EXPECT_EQ(Gadget(0).GetArea().GetImageHeight(), pixels) << size;
    EXPECT_EQ(Gadget(0).GetArea().GetWidth(), pixels) << size << ": the host lays the swatch out at its new size";
    EXPECT_EQ(Gadget(0).GetArea().GetHeight(), pixels) << size;
  }
}

TEST_F(MatPreviewTest, AGadgetTakesItsMaterialsSwatchAndForgetsAFreedMaterial) {
  // Stored before the gadget gets its value: no refresh is sent here, so the blue can come only
  // from the material's record.
  SetSwatch(materials[0], 0, 0, 255);
  Gadget(0).SetData(ValueOf(materials[0]));
  EXPECT_EQ(Centre(Gadget(0).GetArea()), (std::vector<Int32>{0, 0, 255}));
  EXPECT_EQ(Gadget(0).GetLiveMaterial(), materials[0]);
  BaseMaterial::Free(materials[0]);
  // Asked through the gadget's value, because Free has nulled materials[0].
  EXPECT_TRUE(GetMatPreviewRegistry().GetGadgets(Gadget(0).GetValue().material).empty());
  EXPECT_EQ(Gadget(0).GetLiveMaterial(), nullptr);
  // Nothing is sent to the freed material any more; the gadget keeps its picture.
  EXPECT_TRUE(Gadget(0).InitValues());
  Gadget(0).SetLayoutMode(1);
  Gadget(0).SetLayoutMode(2);
  EXPECT_EQ(Centre(Gadget(0).GetArea()), (std::vector<Int32>{0, 0, 255}));
}

TEST_F(MatPreviewTest, ALeftDragDragsTheMaterial) {
  Gadget(0).SetData(ValueOf(materials[1]));
  BaseContainer click(BFM_INPUT), result;
  click.SetInt32(BFM_INPUT_DEVICE, BFM_INPUT_MOUSE);
  click.SetInt32(BFM_INPUT_CHANNEL, BFM_INPUT_MOUSELEFT);
  // The click goes straight to the gadget's message handler, which starts the drag; the host
  // records it instead of tracking a mouse.
  EXPECT_TRUE(Gadget(0).Message(click, result));
  const auto drags = hosttest::StartedMouseDrags();
  // Asserted, not just expected, because the lines below index the first drag.
  ASSERT_EQ(drags.size(), 1u);
  EXPECT_EQ(drags[0].area, &Gadget(0).GetArea());
  EXPECT_EQ(drags[0].type, DRAGTYPE_ATOMARRAY);
  EXPECT_EQ(drags[0].flags, 2);
  EXPECT_EQ(drags[0].atoms, std::vector<C4DAtom*>{materials[1]});
}

TEST_F(MatPreviewTest, TheMenuMarksTheSizeAndSceneAndListsOnlyOstrelScenes) {
  TempFolderTree folders;
  // The lower-case name shows that the filter on the beginning of a name ignores case; "Studio" is
  // there to be left out.
  for (const char* scene : {"Ostrel Sphere.json", "ostrel cube.json", "Studio.json"}) folders.AddFile(scene, "{}");
  hosttest::SetPreviewSceneFolder(folders.Root());
  Gadget(0).SetData(ValueOf(materials[0], 2003));
  const BaseContainer menu = Gadget(0).BuildMenu();
  std::vector<std::pair<Int32, std::string>> entries;
  // Walked by position, since both separators have the id 0 and a lookup by id would find the
  // first one twice.
  for (Int i = 0; i < menu.GetCount(); ++i) entries.emplace_back(menu.GetIndexId(i), menu.GetIndexData(i)->GetString().GetUtf8());
  // The "&c&" suffix is the host's check mark, here on the size 2003 and on the current scene.
  // Scene ids count the whole scene list, hidden ones included, so leaving out "Studio" makes a
  // gap instead of renumbering "ostrel cube".
  const std::vector<std::pair<Int32, std::string>> expected = {
      {100, "Open Window..."}, {0, ""},           {2000, "Default"},
      {2001, "Small"},         {2002, "Medium"},  {2003, "Large&c&"},
      {2004, "Huge"},          {0, ""},           {2000001050, "Ostrel Sphere&c&"},  // "Studio" is 2000001051
      {2000001052, "ostrel cube"}};
  EXPECT_EQ(entries, expected);

  // Right button: the menu at the mouse; a chosen scene reaches the material's settings.
  hosttest::ScriptPopupAnswer(2000001052);
  BaseContainer click(BFM_INPUT), result;
  click.SetInt32(BFM_INPUT_DEVICE, BFM_INPUT_MOUSE);
  click.SetInt32(BFM_INPUT_CHANNEL, BFM_INPUT_MOUSERIGHT);
  // The popup's answer is scripted before this call because the menu opens and is answered inside
  // it.
  EXPECT_TRUE(Gadget(0).Message(click, result));
  // The choice must arrive in three places: the gadget's value, the material's preview data and,
  // below, the host's own settings.
  EXPECT_EQ(Gadget(0).GetValue().sceneName.GetUtf8(), "ostrel cube");
  EXPECT_EQ(GetMatPreviewData(materials[0])->sceneName.GetUtf8(), "ostrel cube");
  const auto* host = static_cast<const MaterialPreviewData*>(
      materials[0]->GetDataInstance()->GetCustomDataType(MATERIAL_PREVIEW_SETTINGS, CUSTOMDATATYPE_MATPREVIEW));
  String scene;
  ASSERT_TRUE(host && host->GetUserScene(scene));
  EXPECT_EQ(scene.GetUtf8(), "ostrel cube");
  // Without the library the menu has no scenes, and nothing chosen changes nothing.
  host_testing::SetMaterialPreviewLibraryAvailable(false);
  // One window entry, a separator, five sizes and the second separator make 8.
  EXPECT_EQ(Gadget(0).BuildMenu().GetCount(), 8);
  host_testing::SetMaterialPreviewLibraryAvailable(true);
  // 0 is what a popup gives when it is dismissed.
  Gadget(0).Choose(0);
  EXPECT_EQ(Gadget(0).GetValue().size, 2003);
}

TEST_F(MatPreviewTest, ASizeChosenInOneGadgetReachesItsTwinAndEverySelectedShaderNetworkMaterial) {
  // A material of another kind, listed before Blue, so that Blue's new size proves the walk steps
  // over it and goes on.
  BaseMaterial* plain = BaseMaterial::Alloc(Mmaterial);
  Gadget(0).SetData(ValueOf(materials[0]));
  Gadget(1).SetData(ValueOf(materials[0]));
  Gadget(2).SetData(ValueOf(materials[1]));
  dialog.shown = {materials[0], materials[1], plain, materials[2]};
  const Int32 updates = materials[2]->GetUpdateCount();
  const Int32 events = hosttest::EventAddCount();
  Gadget(0).Choose(2003);
  EXPECT_EQ(dialog.questions, 1);
  // The index means two things here: gadgets 0, 1 and 2 show Red, Red and Green, while
  // materials[i] is Red, Green and Blue. Blue has no gadget and is reached through the dialog's
  // list alone.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Gadget(i).GetValue().size, 2003) << i;
    EXPECT_EQ(Gadget(i).GetArea().GetImageWidth(), 120) << i;
    EXPECT_EQ(HostPreviewSize(materials[i]), 2003) << i;
    EXPECT_EQ(GetMatPreviewData(materials[i])->size, 2003) << i;
    EXPECT_EQ(GetMatPreviewData(materials[i])->material, materials[i]) << i;
  }
  EXPECT_EQ(Gadget(2).GetValue().material, materials[1]) << "a gadget keeps its own material";
  EXPECT_EQ(materials[2]->GetUpdateCount(), updates + 1) << "the material is asked for a new swatch";
  EXPECT_GT(hosttest::EventAddCount(), events);
  EXPECT_EQ(GetMatPreviewData(plain), nullptr) << "a material of another kind is left alone";
  // The walk stops at the first link that does not resolve.
  BaseMaterial::Free(plain);
  // Replaces the pointer just freed and at the same time breaks the walk at index 2: Red and Green
  // take 2001, while Blue behind the gap keeps 2003.
  dialog.shown[2] = nullptr;
  Gadget(0).Choose(2001);
  EXPECT_EQ(GetMatPreviewData(materials[1])->size, 2001);
  EXPECT_EQ(GetMatPreviewData(materials[2])->size, 2003);
}

TEST_F(MatPreviewTest, ValuesCompareByMaterialFirstAndStoreNothing) {
  CustomDataTypeClass* type = FindCustomDataTypePlugin(kOstrelMatPreviewDataType);
  ASSERT_NE(type, nullptr);
  OstrelMatPreviewData a, b;
  a.Init(materials[0]);
  b.Init(materials[1]);
  // The order of two separate allocations differs from run to run, so the expected sign is worked
  // out here. std::less gives unrelated pointers a total order, which a plain < does not promise.
  const Int32 byAddress = std::less<const void*>()(materials[0], materials[1]) ? -1 : 1;
  EXPECT_EQ(type->Compare(&a, &b), byAddress);
  b.Init(materials[0]);
  EXPECT_EQ(type->Compare(&a, &b), 0);
  b.size = 2004;
  EXPECT_NE(type->Compare(&a, &b), 0) << "a changed size is a change";

  BaseContainer stored;
  // Differs from the default 2000, so a size that had been written to the file would show up after
  // reading.
  a.size = 2002;
  stored.SetData(1, GeData(kOstrelMatPreviewDataType, a));
  HyperFile file;
  ASSERT_TRUE(file.WriteContainer(stored));
  file.Rewind();
  BaseContainer read;
  ASSERT_TRUE(file.ReadContainer(&read, true));
  const auto* back = static_cast<const OstrelMatPreviewData*>(read.GetCustomDataType(1, kOstrelMatPreviewDataType));
  // The entry itself survives the round trip; its contents come back as the defaults.
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->material, nullptr);
  EXPECT_EQ(back->size, 2000);
  EXPECT_EQ(back->sceneName.GetUtf8(), "Ostrel Sphere");
}

TEST_F(MatPreviewTest, WithoutHostPreviewSettingsAMaterialKeepsTheDefaultsAndIgnoresChoices) {
  BaseMaterial* plain = BaseMaterial::Alloc(Mmaterial);
  // Takes away the place where choices are kept, so ApplyToMaterial has nothing to write to and
  // must not ask for a new swatch either.
  plain->GetDataInstance()->RemoveData(MATERIAL_PREVIEW_SETTINGS);
  OstrelMatPreviewData value;
  value.Init(plain);
  EXPECT_EQ(value.material, plain);
  EXPECT_EQ(value.size, 2000);
  EXPECT_EQ(value.previewType, 1050);
  value.size = 2004;
  value.ApplyToMaterial();
  EXPECT_EQ(plain->GetUpdateCount(), 0);
  EXPECT_EQ(GetMatPreviewData(plain), nullptr);
  BaseMaterial::Free(plain);
}

// ---- the window ---------------------------------------------------------------------------

class MatPreviewWindowTest : public MatPreviewTest {
protected:
  void SetUp() override {
    // The base runs first, since the document below takes in the materials it makes.
    MatPreviewTest::SetUp();
    hosttest::ResetPluginSettings();
    doc = BaseDocument::Alloc();
    // From here on the document owns the materials.
    for (BaseMaterial* material : materials) doc->InsertMaterial(material);
    previous = GetActiveDocument();
    InsertBaseDocument(doc);
    SetActiveDocument(doc);
  }
  void TearDown() override {
    // The window goes before the document, as it may still refer to one of its materials.
    ReleaseMatPreviewWindow();
    // The earlier document becomes active again before this one is destroyed, so the host is not
    // left with a dead active document.
    SetActiveDocument(previous);
    KillDocument(doc);
    // The materials died with the document; emptying the list keeps the base TearDown from freeing
    // them a second time.
    materials.clear();
    hosttest::ResetPluginSettings();
    MatPreviewTest::TearDown();
  }
  BaseDocument* doc = nullptr;
  BaseDocument* previous = nullptr;
};

TEST_F(MatPreviewWindowTest, TheWindowShowsItsMaterialOnlyWhileOpenAndAskedTo) {
  OstrelMatPreviewWindow* window = GetMatPreviewWindow();
  EXPECT_EQ(GetMatPreviewWindow(), window);
  // A closed window takes note of the material but does not count as showing it.
  window->ShowMaterial(materials[0]);
  EXPECT_EQ(window->GetShownMaterial(), materials[0]);
  EXPECT_FALSE(window->IsShowing(materials[0])) << "closed";
  ASSERT_TRUE(window->Open(DLG_TYPE::ASYNC, kMatPreviewWindowId, -1, -1, 300, 300));
  EXPECT_EQ(hosttest::DialogTitle(*window), "Ostrel Material Preview Window");
  EXPECT_FALSE(window->IsAutoUpdate()) << "Auto starts off";
  EXPECT_FALSE(window->IsShowing(materials[0])) << "neither Auto nor Update";
  // Update: one render of the material shown, whatever asks next.
  const Int32 updates = materials[0]->GetUpdateCount();
  // In this window 2003 is the Update button and 2002 the Auto box; in the gadget's menu the same
  // numbers are sizes.
  hosttest::PressButton(*window, 2003);
  EXPECT_EQ(materials[0]->GetUpdateCount(), updates + 1);
  // The ask for Green comes first, and the ask for Red after it finds the press already spent.
  // With Auto on, further down, repeated asks keep giving true.
  EXPECT_FALSE(window->IsShowing(materials[1]));
  EXPECT_FALSE(window->IsShowing(materials[0])) << "the press was used up";
  // Auto: stored, and the active material is followed.
  doc->SetActiveMaterial(materials[1]);
  hosttest::PickValue(*window, 2002, GeData(true));
  EXPECT_TRUE(window->IsAutoUpdate());
  const BaseContainer* settings = GetPluginSettingsContainer(kMatPreviewWindowId);
  EXPECT_TRUE(settings->GetBool(2002));
  EXPECT_EQ(settings->GetInt32(1), 1000167);
  // Switching Auto on takes over the active material at once, without waiting for a selection
  // message.
  EXPECT_EQ(window->GetShownMaterial(), materials[1]);
  EXPECT_TRUE(window->IsShowing(materials[1]));
  EXPECT_TRUE(window->IsShowing(materials[1])) << "Auto keeps showing";
  EXPECT_FALSE(window->IsShowing(materials[0]));
  // The stored setting comes back with the next opening.
  window->Close();
  // Being open is still required: Auto remains on, yet the closed window shows nothing.
  EXPECT_FALSE(window->IsShowing(materials[1]));
  ASSERT_TRUE(window->Open(DLG_TYPE::ASYNC, kMatPreviewWindowId));
  EXPECT_TRUE(window->IsAutoUpdate());
}

TEST_F(MatPreviewWindowTest, TheActiveMaterialIsFollowedWithAutoOnlyWhenItIsAShaderNetworkMaterial) {
  OstrelMatPreviewWindow* window = GetMatPreviewWindow();
  ASSERT_TRUE(window->Open(DLG_TYPE::ASYNC, kMatPreviewWindowId));
  window->ShowMaterial(materials[0]);
  doc->SetActiveMaterial(materials[1]);
  BaseContainer change(EVMSG_MATERIALSELECTION);
  // The selection message is handed to the window directly, so each step decides when the window
  // learns of the change.
  window->CoreMessage(EVMSG_MATERIALSELECTION, change);
  EXPECT_EQ(window->GetShownMaterial(), materials[0]) << "Auto is off";
  hosttest::PickValue(*window, 2002, GeData(true));
  EXPECT_EQ(window->GetShownMaterial(), materials[1]);
  BaseMaterial* plain = BaseMaterial::Alloc(Mmaterial);
  // The document owns this one too, so the test does not free it.
  doc->InsertMaterial(plain);
  doc->SetActiveMaterial(plain);
  window->CoreMessage(EVMSG_MATERIALSELECTION, change);
  EXPECT_EQ(window->GetShownMaterial(), materials[1]) << "another kind never replaces it";
  doc->SetActiveMaterial(materials[2]);
  window->CoreMessage(EVMSG_MATERIALSELECTION, change);
  EXPECT_EQ(window->GetShownMaterial(), materials[2]);
}

TEST_F(MatPreviewWindowTest, SizingMeasuresThePictureAndRendersStatusFollowsTheMaterialsMessages) {
  OstrelMatPreviewWindow* window = GetMatPreviewWindow();
  ASSERT_TRUE(window->Open(DLG_TYPE::ASYNC, kMatPreviewWindowId));
  hosttest::PickValue(*window, 2002, GeData(true));
  // Set after Auto is switched on, because that switch makes the window look at the active
  // material and could replace this one.
  window->ShowMaterial(materials[0]);
  // The two sides differ, so a swapped width and height would be noticed.
  hosttest::SetGadgetSize(*window, 1000, 400, 250);
  const Int32 updates = materials[0]->GetUpdateCount();
  BaseContainer sized(BFM_SIZED), result;
  // The new size is measured when this message arrives; changing the gadget's size above does not
  // tell the window.
  window->Message(sized, result);
  EXPECT_EQ(window->GetRenderWidth(), 400);
  EXPECT_EQ(window->GetRenderHeight(), 250);
  EXPECT_EQ(materials[0]->GetUpdateCount(), updates + 1) << "with Auto a new size renders again";
  SpecialEventAdd(kMatPreviewWindowId, kMatPreviewRenderStarted);
  // Events are queued when added, so the status changes during this delivery and not before.
  hostapp::DeliverSpecialEvents();
  String status;
  window->GetString(2001, status);
  EXPECT_EQ(status.GetUtf8(), "Rendering...");
  SpecialEventAdd(kMatPreviewWindowId, kMatPreviewRenderEnded);
  hostapp::DeliverSpecialEvents();
  window->GetString(2001, status);
  EXPECT_TRUE(status.IsEmpty());
}

TEST_F(MatPreviewWindowTest, OpenWindowFromAGadgetShowsItsMaterialAt300By300) {
  Gadget(0).SetData(ValueOf(materials[2]));
  // Goes through the same Choose as the sizes and scenes, but opens the window and hands it this
  // gadget's material.
  Gadget(0).Choose(kMatPreviewOpenWindowEntry);
  OstrelMatPreviewWindow* window = GetMatPreviewWindow();
  ASSERT_TRUE(window->IsOpen());
  EXPECT_EQ(window->GetShownMaterial(), materials[2]);
  const hosttest::DialogOpenRecord opened = hosttest::DialogLastOpen(*window);
  EXPECT_EQ(opened.type, DLG_TYPE::ASYNC);
  EXPECT_EQ(opened.pluginId, kMatPreviewWindowId);
  EXPECT_EQ(opened.width, 300);
  EXPECT_EQ(opened.height, 300);
}

}  // namespace

}  // namespace mat_preview_test
