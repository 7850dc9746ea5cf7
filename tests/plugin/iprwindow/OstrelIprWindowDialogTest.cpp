// The IPR window as a dialog: opening through its command, layout, menu bar, dispatch of
// commands and IPR events, the status strip, the sidebar, isolation and the display
// settings, driven headlessly through the host's dialogs.
#include <gtest/gtest.h>

#include <thread>

#include <atomic>

#include <algorithm>
#include <cstdio>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "support/ColorManagerFixture.h"
#include "support/CoreFixture.h"
#include "support/DocFixture.h"
#include "c4d.h"
#include "host_testing.h"
#include "host_testing_app.h"
#include "host_testing_dialogs.h"
#include "host_testing_registry.h"
#include "plugin/entry/CustomGuiRegistrations.h"
#include "plugin/aovs/OstrelAOVDialog.h"
#include "plugin/iprwindow/OstrelIprWindow.h"
#include "support/RendererElements.h"
#include "support/TempFolderTree.h"
#include "plugin/registry/C4DOxImagers.h"
#include "plugin/customgui/OstrelComboPopupCustomGui.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/iprwindow/ImagerTreeView.h"
#include "c4d_videopost.h"
#include "c4d_renderdata.h"
#include "plugin/videopost/OstrelRenderer.h"
#include "plugin/display/DisplayDriverData.h"
#include "plugin/display/IPRImageArea.h"
#include "plugin/render/IPRenderer.h"
#include "plugin/display/RenderContext.h"
#include "plugin/util/documents/DocumentServices.h"

namespace ostrel_ipr_window_dialog_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

constexpr Int32 kWindowId = 1032195;

class OstrelIprWindowDialogTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    hosttest::SetModuleFolder(TAMRIK_PLUGIN_DIR);
    ASSERT_TRUE(g_resource.Init());
    RegisterOstrelRenderer();
    doc = BaseDocument::Alloc();
    InsertBaseDocument(doc);
    SetActiveDocument(doc);
    hosttest::ResetDialogs();
    hosttest::ResetUserInterface();
    HostTestClearCommandCalls();
    RegisterIprWindowCommand();
    RegisterCustomDataTypesAndGuis();
    // The window restores its switches from its settings: a fresh container without auto start.
    hosttest::ResetPluginSettings();
    GetPluginSettingsContainer(kWindowId)->SetBool(1149, false);
    window = OstrelIprWindow::GetInstance();
    window->autoStart = false;
  }
  void TearDown() override {
    if (window->IsOpen()) window->Close();
    OstrelIprWindow::DestroyInstance();
    FreeAovDialog();  // "Setup AOVs..." opens the process-wide window; the plug-in's end is not run here
    IPRenderer* ipr = IPRenderer::GetInstance();
    ipr->Stop(false);
    ipr->SetStatusText(std::string());
    ipr->SetIsolation(IprIsolationSettings());
    RenderContext::GetSharedDisplayData()->ClearOutputs();
    hosttest::ResetDialogs();
    hosttest::ResetUserInterface();
    hosttest::ResetPluginSettings();
    KillDocument(doc);
    CoreTest::TearDown();
  }

  void Open() { ASSERT_TRUE(CallCommand(kWindowId)); }
  bool Visible(Int32 id) const {
    auto gadget = hosttest::DialogGadget(*window, id);
    return gadget && gadget->visible;
  }
  bool Checked(Int32 id) const {
    auto entry = hosttest::DialogMenuEntry(*window, id);
    return entry && entry->checked;
  }
  std::string Text(Int32 id) const {
    String text;
    window->GetString(id, text);
    return text.GetUtf8();
  }

  BaseDocument* doc = nullptr;
  OstrelIprWindow* window = nullptr;
};

TEST_F(OstrelIprWindowDialogTest, CommandOpensTheOneWindowAndRebuildsItAtEachOpening) {
  Open();
  EXPECT_TRUE(window->IsOpen());
  EXPECT_EQ(hosttest::FindOpenDialog(kWindowId), window);
  EXPECT_EQ(hosttest::DialogTitle(*window), "Ostrel IPR Window v4.7.7.1 (Ostrel 7.3.4.1)");
  EXPECT_EQ(hosttest::DialogFocus(*window), OstrelIprWindow::kImageArea);
  EXPECT_TRUE(window->layoutReady);
  // The strip starts with the progress, the marker and the counters hidden.
  for (Int32 id : {1150, 1154, 1155, 1156, 1157, 1158}) EXPECT_FALSE(Visible(id)) << id;
  EXPECT_EQ(Text(1156), "0");
  EXPECT_EQ(Text(1158), "0");
  // Without autoStart the IPR stays stopped.
  EXPECT_TRUE(IPRenderer::GetInstance()->IsStopped());
  EXPECT_FALSE(Checked(1149));

  // The menu bar: the entries the dispatch handles are there.
  for (Int32 id : {1023, 1224, 1225, 1226, 1227, 1144, 1120, 1121, 1272, 1037, 1033, 1103, 1274, 1275, 1276,
                   1116, 1104, 1107, 1020, 1043, 1018, 1149, 99000, 99001})
    EXPECT_TRUE(hosttest::DialogMenuEntry(*window, id).has_value()) << id;
  // Without a user debug preset the "User" sub-menu says so under 99000, the id of "Copy to
  // render settings": choosing the empty entry copies the debug shading too.
  const auto entries = hosttest::DialogMenu(*window);
  const auto noUser = std::find_if(entries.begin(), entries.end(),
                                   [](const auto& e) { return e.text == "<no user shader available>"; });
  ASSERT_NE(noUser, entries.end());
  EXPECT_EQ(noUser->id, 99000);
  EXPECT_TRUE(noUser->enabled);
  EXPECT_EQ(noUser->path, (std::vector<std::string>{"Render", "Debug shading", "User"}));
  const auto copy = std::find_if(entries.begin(), entries.end(),
                                 [](const auto& e) { return e.text == "Copy to render settings"; });
  ASSERT_NE(copy, entries.end());
  EXPECT_EQ(copy->id, 99000);

  // Closing keeps the object; the command opens the same one again, laid out anew.
  ASSERT_TRUE(hosttest::ClickCloseBox(*window));
  EXPECT_FALSE(window->layoutReady);
  EXPECT_EQ(OstrelIprWindow::PeekInstance(), window);
  Open();
  EXPECT_TRUE(window->IsOpen());
  EXPECT_EQ(OstrelIprWindow::PeekInstance(), window);
  EXPECT_TRUE(hosttest::DialogGadget(*window, 1140).has_value());

  // Auto start flips with its menu entry, whose check follows.
  hosttest::PressButton(*window, 1149);
  EXPECT_TRUE(window->autoStart);
  EXPECT_TRUE(Checked(1149));
}

TEST_F(OstrelIprWindowDialogTest, EveryCommandLeavesTheFocusOnTheImage) {
  Open();
  for (Int32 id : {1149, 1023, 1037, 1272, 424242, 100042}) {
    window->Activate(1140);
    hosttest::PressButton(*window, id);
    EXPECT_EQ(hosttest::DialogFocus(*window), OstrelIprWindow::kImageArea) << id;
  }
}

TEST_F(OstrelIprWindowDialogTest, IprEventsWhileStoppedOrUnboundChangeNothing) {
  Open();
  IPRenderer* ipr = IPRenderer::GetInstance();
  BaseContainer event(kWindowId);
  event.SetInt64(BFM_CORE_PAR1, 1010);
  window->CoreMessage(kWindowId, event);
  EXPECT_TRUE(ipr->IsStopped());
  window->renderer = nullptr;
  event.SetInt64(BFM_CORE_PAR1, 1102);
  window->CoreMessage(kWindowId, event);
  EXPECT_TRUE(ipr->IsStopped());
  // 1001 without a bound renderer leaves the status line alone.
  window->SetString(1140, String("untouched"));
  event.SetInt64(BFM_CORE_PAR1, 1001);
  window->CoreMessage(kWindowId, event);
  EXPECT_EQ(Text(1140), "untouched");
}


TEST_F(OstrelIprWindowDialogTest, StatusLineCarriesTheColourSpaceTheReadoutAndTheFailureMarker) {
  Open();
  IPRenderer::GetInstance()->SetStatusText("S");
  window->GetImageArea()->SetDisplayColorSpace("ACES");
  struct Case {
    bool showPixelInfo;
    const char* readout;
    const char* line;
  };
  for (const Case& c : {Case{false, "P", "S  (ACES)"}, Case{true, "P", "S  (ACES) / P"}, Case{true, "", "S  (ACES)"}}) {
    window->showPixelInfo = c.showPixelInfo;
    std::snprintf(window->pixelReadout, sizeof(window->pixelReadout), "%s", c.readout);
    window->RefreshStatusLine();
    EXPECT_EQ(Text(1140), c.line) << c.showPixelInfo << c.readout;
  }
  window->GetImageArea()->SetDisplayColorSpace("");
  for (auto [status, marked] : {std::pair{"render failed! lower case", false}, std::pair{"Render failed! no camera", true}}) {
    IPRenderer::GetInstance()->SetStatusText(status);
    window->RefreshStatusLine();
    EXPECT_EQ(Visible(1154), marked) << status;
    EXPECT_EQ(Text(1140), status);
  }
  // Nothing was reported: the counters stay hidden and read 0.
  EXPECT_FALSE(Visible(1155));
  EXPECT_FALSE(Visible(1157));
  EXPECT_EQ(Text(1158), "0");
}

TEST_F(OstrelIprWindowDialogTest, ProgressBarIsSwitchedOffOnce) {
  Open();
  window->SetStatus("rendering", true, 0.25f);
  EXPECT_TRUE(Visible(1150));
  window->RefreshStatusLine();
  window->RefreshStatusLine();
  EXPECT_FALSE(Visible(1150));
  const auto messages = hosttest::DialogGadget(*window, 1151)->messages;
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].GetId(), 0x73746174);
  EXPECT_TRUE(messages[0].GetBool(1));
  EXPECT_FLOAT_EQ(static_cast<float>(messages[0].GetFloat(3)), 0.25f);
  EXPECT_FALSE(messages[1].GetBool(1));
  EXPECT_EQ(messages[1].GetFloat(3), 0.0);
}

TEST_F(OstrelIprWindowDialogTest, LogMenuOpensOrClearsTheConsole) {
  Open();
  HostTestClearCommandCalls();
  hosttest::ScriptPopupAnswer(101);
  ASSERT_TRUE(window->logButtonGuis[0]);
  EXPECT_TRUE(window->logButtonGuis[0]->OpenPopup());  // the errors button's popup
  const auto popups = hosttest::Popups();
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(popups[0].menu.GetString(101).GetUtf8(), "Open Console...");
  EXPECT_EQ(popups[0].menu.GetString(102).GetUtf8(), "Clear Log");
  // Without a bound renderer "Clear Log" still clears the host console.
  window->renderer = nullptr;
  hosttest::ScriptPopupAnswer(102);
  hosttest::PressButton(*window, 1155);
  hosttest::PressButton(*window, 1154);
  EXPECT_EQ(HostTestCommandCalls(), (std::vector<std::pair<Int32, Int32>>{{12305, 0}, {13957, 0}, {12305, 0}}));
}

TEST_F(OstrelIprWindowDialogTest, PageCommandsShowSwitchAndHideTheSidebar) {
  Open();
  ASSERT_EQ(window->sidebarPosition, 3);
  hosttest::PressButton(*window, 1144);
  EXPECT_TRUE(window->sidebarShown);
  EXPECT_TRUE(window->IsPostTabShown());
  EXPECT_TRUE(Checked(1144));
  EXPECT_TRUE(Visible(1199));
  ASSERT_TRUE(window->sidebarTabGuis[0]);
  EXPECT_EQ(window->sidebarTabGuis[0]->GetImage(), 1055675);  // vertical strip, active

  hosttest::PressButton(*window, 1120);  // another page: switches without hiding
  EXPECT_TRUE(window->sidebarShown);
  EXPECT_FALSE(Checked(1144));
  EXPECT_TRUE(Checked(1120));
  EXPECT_EQ(window->sidebarTabGuis[0]->GetImage(), 1055674);
  EXPECT_EQ(window->sidebarTabGuis[1]->GetImage(), 1053045);

  hosttest::PressButton(*window, 1120);  // the page already shown: hides
  EXPECT_FALSE(window->sidebarShown);
  for (Int32 id : {1144, 1120, 1121}) EXPECT_FALSE(Checked(id)) << id;
  EXPECT_EQ(window->sidebarTabGuis[1]->GetImage(), 1053043);
  EXPECT_FALSE(Visible(1199));
  EXPECT_TRUE(Visible(1195));  // the strip stays
  for (Int32 id : {1192, 1193, 1194, 1196, 1197, 1198}) EXPECT_FALSE(Visible(id)) << id;
}

TEST_F(OstrelIprWindowDialogTest, PixelMenuLockShowsTheUnlockButton) {
  Open();
  hosttest::PressButton(*window, 1121);  // the pixel information page
  ASSERT_TRUE(window->pixelInfoPanel);
  EXPECT_FALSE(Visible(1131));
  hosttest::ScriptPopupAnswer(200);  // "Lock pixel info"
  window->ShowPixelMenu(0, 0);
  EXPECT_TRUE(window->pixelInfoLocked);
  EXPECT_TRUE(Visible(1131));
  hosttest::ScriptPopupAnswer(201);  // "Unlock pixel info"
  window->ShowPixelMenu(0, 0);
  EXPECT_FALSE(window->pixelInfoLocked);
  EXPECT_FALSE(Visible(1131));
}

TEST_F(OstrelIprWindowDialogTest, PixelPageShowsTheReadout) {
  Open();
  hosttest::PressButton(*window, 1121);
  window->pixelX = 12;
  window->pixelY = 7;
  window->objectName = String("Cube");
  window->renderValue[0] = 0.5f;
  window->displayColour[0] = 255;
  window->UpdatePixelInfo();
  EXPECT_EQ(Text(1124), "12, 7");
  EXPECT_EQ(Text(1126), "Cube");
  EXPECT_NE(Text(1128).find("Render: 0.50000 0.00000 0.00000 (127 0 0)\n"), std::string::npos) << Text(1128);
  Vector swatch;
  Float brightness = 0.0;
  ASSERT_TRUE(window->GetColorField(1127, swatch, brightness));
  EXPECT_EQ(swatch, Vector(1.0, 0.0, 0.0));
}

// Every caption the sidebar shows reads as words from the string resource: the page titles,
// labels, buttons and section bars of its three pages and the tooltips of its tab strip. Only
// the readout fields that the pixel information fills in start empty.
TEST_F(OstrelIprWindowDialogTest, EverySidebarCaptionAndTabTooltipReadsAsWords) {
  Open();
  hosttest::PressButton(*window, 1120);  // the Display filter page, the sidebar shown
  const std::vector<hosttest::GadgetRecord> gadgets = hosttest::DialogGadgets(*window);
  const auto inSidebar = [&](const hosttest::GadgetRecord& gadget) {
    for (Int32 parent = gadget.parent; parent != 0;) {
      if (parent == OstrelIprWindow::kSidebarTabs) return true;
      const auto up = std::find_if(gadgets.begin(), gadgets.end(), [&](const auto& g) { return g.id == parent; });
      parent = up == gadgets.end() ? 0 : up->parent;
    }
    return false;
  };
  const std::set<Int32> filledByTheReadout = {1124, 1126};
  const std::set<Int32> pages = {OstrelIprWindow::kPostPage, OstrelIprWindow::kDisplayFilterPage,
                                 OstrelIprWindow::kPixelInfoPage};
  int labels = 0, buttons = 0, sectionBars = 0, titles = 0;
  for (const hosttest::GadgetRecord& g : gadgets) {
    if (!inSidebar(g)) continue;
    std::string caption;
    if (g.kind == "static" && !filledByTheReadout.count(g.id)) {
      caption = g.name, ++labels;
    } else if (g.kind == "button") {
      caption = g.name, ++buttons;
    } else if (g.kind == "group" && pages.count(g.id)) {
      caption = g.name, ++titles;
    } else if (g.kind == "customgui" && g.customGuiId == CUSTOMGUI_QUICKTAB) {
      caption = g.settings.GetString(QUICKTAB_BARTITLE).GetUtf8(), ++sectionBars;
    } else {
      continue;
    }
    EXPECT_FALSE(caption.empty()) << g.kind << " " << g.id << " under " << g.parent;
  }
  // 43 labels: 1206, 1123, 1125, the eight of the display switch and the colour adjustments,
  // the eight guide enables, the 23 guide settings and the status-line switch; the buttons
  // 1148, 1162 and 1131; the ten section bars; the three pages.
  EXPECT_EQ(labels, 43);
  EXPECT_EQ(buttons, 3);
  EXPECT_EQ(sectionBars, 10);
  EXPECT_EQ(titles, 3);
  EXPECT_EQ(hosttest::DialogGadget(*window, OstrelIprWindow::kPixelInfoPage)->name, "Pixel information");
  for (const BitmapButtonCustomGui* tab : window->sidebarTabGuis) {
    ASSERT_TRUE(tab);
    EXPECT_FALSE(tab->GetTooltip().GetUtf8().empty());
  }
}

TEST_F(OstrelIprWindowDialogTest, MovingTheSidebarToTheTopRebuildsAHorizontalStrip) {
  Open();
  hosttest::PressButton(*window, 1121);
  hosttest::PressButton(*window, 1224);
  EXPECT_EQ(window->sidebarPosition, 0);
  EXPECT_TRUE(Checked(1224));
  EXPECT_FALSE(Checked(1227));
  EXPECT_EQ(hosttest::DialogGadget(*window, 1204)->parent, 1192);
  EXPECT_EQ(hosttest::DialogGadget(*window, 1073)->parent, 1196);
  EXPECT_TRUE(Visible(1192));
  EXPECT_TRUE(Visible(1196));
  EXPECT_FALSE(Visible(1195));
  EXPECT_TRUE(hosttest::DialogChildren(*window, 1195).empty());
  // Still on the Pixel information page, with the horizontal icon set.
  EXPECT_TRUE(Checked(1121));
  EXPECT_EQ(window->sidebarTabGuis[2]->GetImage(), 1061434);
  EXPECT_EQ(window->sidebarTabGuis[1]->GetImage(), 1061431);
  EXPECT_TRUE(window->pixelInfoPanel);
}

TEST_F(OstrelIprWindowDialogTest, DisplaySwitchGatesTheAdjustmentsAndTheGuideSettings) {
  Open();
  auto enabled = [&](Int32 id) { return hosttest::DialogGadget(*window, id)->enabled; };
  IPRImageArea* area = window->GetImageArea();
  window->sectionFolds[4] = true;  // the grid's section open
  window->UpdateSidebar();
  EXPECT_FALSE(enabled(1063));
  EXPECT_FALSE(enabled(1229));
  EXPECT_FALSE(enabled(1239));
  EXPECT_TRUE(Visible(1239));
  EXPECT_FALSE(Visible(1235));  // a closed section

  hosttest::PressButton(*window, 1046);
  EXPECT_TRUE(window->displaySwitch);
  Bool box = false;
  window->GetBool(1046, box);
  EXPECT_TRUE(box);
  EXPECT_TRUE(enabled(1063));
  EXPECT_TRUE(enabled(1229));
  EXPECT_FALSE(enabled(1239));  // guides off
  // The grid switched on: its settings follow (the reader of the guide gadgets fills the
  // same record from the checkbox).
  area->guides.gridOn = true;
  area->guides.guidesOn = true;
  hosttest::PickValue(*window, 1240, GeData(true));
  EXPECT_TRUE(enabled(1239));
  EXPECT_FALSE(enabled(1231));  // the first safe frame is not enabled

  hosttest::PressButton(*window, 100083);  // fold the colour adjustments
  EXPECT_FALSE(window->sectionFolds[0]);
  EXPECT_FALSE(Visible(1063));
}

// A render thread's flush refilters the view while the user edits the display filter: the
// window hands its settings to the area under the area's lock, which the filtering holds.
TEST_F(OstrelIprWindowDialogTest, FilterEditsWhileARenderThreadRefilters) {
  Open();
  IPRImageArea* area = window->GetImageArea();
  area->SetImageSize(64, 64);
  hosttest::PickValue(*window, 1118, GeData(Int32(1)));  // the red channel: filtering is on
  ASSERT_TRUE(area->GetFilter().IsActive());
  std::atomic<bool> done{false};
  std::thread flusher([&] {
    while (!done) area->FilterBitmap(0, 0, 64, 64, true);
  });
  for (int i = 1; i <= 40; ++i) hosttest::PickValue(*window, 1050, GeData(Float(i % 8) * 0.25));
  done = true;
  flusher.join();
  EXPECT_FLOAT_EQ(area->GetFilter().exposure, 0.0f);  // 40 % 8
  hosttest::PickValue(*window, 1050, GeData(Float(1.5)));
  EXPECT_FLOAT_EQ(area->GetFilter().exposure, 1.5f);
}

TEST_F(OstrelIprWindowDialogTest, DisplaySettingsMenuWhileOffShowsOnlyTheChosenItem) {
  Open();
  window->SetBool(1077, true);
  window->SetBool(1232, true);
  window->GetImageArea()->filter.on = true;
  hosttest::ScriptPopupAnswer(1240);
  window->ShowDisplaySettingsMenu();
  // While off no entry is marked, whatever the gadgets hold.
  const BaseContainer menu = hosttest::Popups().back().menu;
  EXPECT_EQ(menu.GetString(1077).GetUtf8().find("&c&"), std::string::npos);
  const BaseContainer* guides = menu.GetContainerInstance(99000);
  ASSERT_NE(guides, nullptr);
  EXPECT_EQ(guides->GetString(1232).GetUtf8().find("&c&"), std::string::npos);
  EXPECT_TRUE(window->displaySwitch);
  auto value = [&](Int32 id) {
    Bool on = false;
    window->GetBool(id, on);
    return on;
  };
  EXPECT_FALSE(value(1077));
  EXPECT_FALSE(value(1232));
  EXPECT_TRUE(value(1240));
  // With the switch on a choice flips only its own entry.
  hosttest::ScriptPopupAnswer(1232);
  window->ShowDisplaySettingsMenu();
  EXPECT_TRUE(value(1232));
  EXPECT_TRUE(value(1240));
  EXPECT_FALSE(value(1077));
  // "Settings" opens the Display filter page.
  hosttest::ScriptPopupAnswer(99001);
  window->ShowDisplaySettingsMenu();
  EXPECT_EQ(window->GetShownSidebarPage(), OstrelIprWindow::kDisplayFilterPage);
}

TEST_F(OstrelIprWindowDialogTest, IsolationSwitchesMarkTheMenuAndLockingCapturesOnce) {
  Open();
  const IprIsolationSettings& isolation = IPRenderer::GetInstance()->GetIsolation();
  hosttest::PressButton(*window, 1104);  // lock while off: isolate and lock
  EXPECT_TRUE(isolation.on);
  EXPECT_TRUE(isolation.keep);
  EXPECT_TRUE(Checked(1103));
  EXPECT_TRUE(Checked(1104));
  hosttest::PressButton(*window, 1104);  // again: only unlocks
  EXPECT_TRUE(isolation.on);
  EXPECT_FALSE(isolation.keep);
  hosttest::PressButton(*window, 1104);
  hosttest::PressButton(*window, 1103);  // off clears the lock
  EXPECT_FALSE(isolation.on);
  EXPECT_FALSE(isolation.keep);
  EXPECT_FALSE(Checked(1103));

  const bool objects = isolation.objects;
  hosttest::PressButton(*window, 1274);
  EXPECT_NE(isolation.objects, objects);
  EXPECT_EQ(Checked(1274), isolation.objects);

  // The popup marks the renderer's flags; its choice runs the matching toggle.
  hosttest::ScriptPopupAnswer(1116);
  const bool descendants = isolation.descendants;
  window->ShowIsolateMenu();
  const BaseContainer menu = hosttest::Popups().back().menu;
  EXPECT_EQ(menu.GetString(1274).GetUtf8(), isolation.objects ? "Objects&c&" : "Objects");
  EXPECT_EQ(menu.GetString(1275).GetUtf8(), isolation.lights ? "Lights&c&" : "Lights");
  EXPECT_EQ(menu.GetString(1104).GetUtf8(), "Locked");
  EXPECT_NE(isolation.descendants, descendants);
  EXPECT_TRUE(IPRenderer::GetInstance()->IsStopped());
}

TEST_F(OstrelIprWindowDialogTest, AovMenuListsEveryIdOnceAndFallsBackToBeauty) {
  Open();
  BaseContainer menu;
  window->FillAovMenu(menu);
  EXPECT_EQ(menu.GetString(OstrelIprWindow::RgbaAovId()).GetUtf8(), "beauty");
  EXPECT_EQ(menu.GetString(OstrelIprWindow::AlphaAovId()).GetUtf8(), "alpha");
  const BaseContainer* inactive = menu.GetContainerInstance(10000);
  ASSERT_NE(inactive, nullptr);
  EXPECT_EQ(inactive->GetString(1).GetUtf8(), "Inactive");
  std::set<Int32> ids;
  for (Int i = 0; i < menu.GetCount(); ++i) {
    if (Int32 id = menu.GetIndexId(i); id != 0) {
      EXPECT_TRUE(ids.insert(id).second) << id;
    }
  }
  for (Int i = 0; i < inactive->GetCount(); ++i) {
    if (Int32 id = inactive->GetIndexId(i); id != 1) {
      EXPECT_TRUE(ids.insert(id).second) << id;
    }
  }
  EXPECT_EQ(menu.GetString(1033).GetUtf8(), "Render all AOVs");
  window->renderAllAovs = true;
  BaseContainer marked;
  window->FillAovMenu(marked);
  EXPECT_EQ(marked.GetString(1033).GetUtf8(), "Render all AOVs&c&");

  // An id the window does not know becomes the beauty; a known one is chosen and stored.
  window->SetAovGadget(12345);
  Int32 shown = 0;
  ASSERT_TRUE(window->GetInt32(OstrelIprWindow::kAovSelector, shown));
  EXPECT_EQ(shown, OstrelIprWindow::RgbaAovId());
  AovMenuChoiceCallback(OstrelIprWindow::AlphaAovId(), window);
  window->GetInt32(OstrelIprWindow::kAovSelector, shown);
  EXPECT_EQ(shown, OstrelIprWindow::AlphaAovId());
  EXPECT_EQ(GetPluginSettingsContainer(kWindowId)->GetInt32(OstrelIprWindow::kAovSelector), OstrelIprWindow::AlphaAovId());
  // "Setup AOVs..." leaves the choice alone.
  window->OnAovMenuChoice(1161);
  window->GetInt32(OstrelIprWindow::kAovSelector, shown);
  EXPECT_EQ(shown, OstrelIprWindow::AlphaAovId());
  // The toolbar's selector is the combo popup: a click shows the window's menu, the choice
  // goes through the window and the selector then shows it.
  auto* selector = static_cast<iOstrelComboPopupCustomGui*>(
      window->FindCustomGui(OstrelIprWindow::kAovSelector, kComboPopupCustomGuiId));
  ASSERT_NE(selector, nullptr);
  EXPECT_EQ(selector->GetShownLabel().GetUtf8(), "alpha");
  hosttest::ScriptPopupAnswer(OstrelIprWindow::RgbaAovId());
  EXPECT_EQ(hosttest::ClickCustomGui(*window, OstrelIprWindow::kAovSelector), 1);
  EXPECT_EQ(hosttest::Popups().back().menu.GetString(1161).GetUtf8(), "Setup AOVs...");
  EXPECT_EQ(GetPluginSettingsContainer(kWindowId)->GetInt32(OstrelIprWindow::kAovSelector), OstrelIprWindow::RgbaAovId());
  EXPECT_EQ(selector->GetShownLabel().GetUtf8(), "beauty");
  // A callback without a window reports and does nothing.
  EXPECT_EQ(AovMenuFillCallback(&menu, nullptr), &menu);
}

// The Post page's list over three imagers A, B and C of the render settings.
class IprWindowImagersTest : public OstrelIprWindowDialogTest {
 protected:
  void SetUp() override {
    OstrelIprWindowDialogTest::SetUp();
    renderer_elements::RegisterRendererElements();
    renderData = doc->GetActiveRenderData();
    for (const char* name : {"A", "B", "C"}) {
      BaseVideoPost* imager = renderer_elements::AllocImager(name, "imager_exposure");
      renderData->InsertVideoPostLast(imager);
    }
    Open();
    window->ShowSidebarPage(OstrelIprWindow::kPostPage);
  }
  std::string Order() const {
    std::string names;
    for (BaseVideoPost* post = renderData->GetFirstVideoPost(); post; post = post->GetNext())
      names += post->GetName().GetUtf8() + " ";
    return names;
  }
  // The list's rows: their names, selected ones in brackets.
  std::string Rows() const {
    std::string rows;
    for (TreeItem* item = window->imagerRoot ? window->imagerRoot->child : nullptr; item; item = item->next)
      rows += (item->selected ? "[" + item->name.GetUtf8() + "]" : item->name.GetUtf8()) + " ";
    return rows;
  }
  void SelectOnly(const char* name) {
    for (TreeItem* item = window->imagerRoot->child; item; item = item->next)
      item->selected = item->name.GetUtf8() == name;
  }
  // Names the newest imager (the one that still carries its automatic name).
  void NameNew(const char* name) {
    for (BaseVideoPost* post = renderData->GetFirstVideoPost(); post; post = post->GetNext())
      if (post->GetName().GetUtf8().rfind("Ostrel ", 0) == 0) post->SetName(String(name));
  }

  RenderData* renderData = nullptr;
};

TEST_F(IprWindowImagersTest, ListFollowsTheChainAndKeepsTheSelectionById) {
  EXPECT_EQ(Rows(), "A B C ");
  const auto* first = static_cast<ImagerTreeItem*>(window->imagerRoot->child);
  EXPECT_EQ(first->label.GetUtf8(), "A (imager_exposure)");
  SelectOnly("B");
  window->RebuildImagerList();
  EXPECT_EQ(Rows(), "A [B] C ");
  // A rename or an enable switch elsewhere makes the check rebuild; nothing else does.
  std::shared_ptr<ImagerTreeItem> before = window->imagerRoot;
  window->CheckImagerList();
  EXPECT_EQ(window->imagerRoot, before);
  renderData->GetFirstVideoPost()->SetName(String("Z"));
  window->CheckImagerList();
  EXPECT_NE(window->imagerRoot, before);
  EXPECT_EQ(Rows(), "Z [B] C ");
}

TEST_F(IprWindowImagersTest, AddPutsTheImagerAfterTheSelectionAndTheLightMixerFirst) {
  const Int32 exposure = static_cast<Int32>(HashName("imager_exposure"));
  SelectOnly("B");
  window->AddImager(exposure, 0);
  EXPECT_EQ(Rows(), "A B [Ostrel exposure] C ");  // exactly the new imager is selected, named after its kind
  // It holds its kind and the kind's own defaults.
  const BaseContainer* added = renderData->GetFirstVideoPost()->GetNext()->GetNext()->GetFirstShader()->GetDataInstance();
  EXPECT_EQ(added->GetInt32(IMAGER_TYPE), exposure);
  EXPECT_EQ(added->GetType(NameId("imager_exposure", "exposure")), DA_REAL);
  NameNew("N");
  EXPECT_EQ(Order(), "A B N C ");

  SelectOnly("C");
  window->AddImager(exposure, 0);
  NameNew("M");
  EXPECT_EQ(Order(), "A B N C M ");

  window->AddImager(static_cast<Int32>(HashName("imager_light_mixer")), 0);
  NameNew("L");
  EXPECT_EQ(Order(), "L A B N C M ");

  // An unknown type adds nothing.
  window->AddImager(12345, 0);
  EXPECT_EQ(Order(), "L A B N C M ");
}

// The LUT entries: "Open..." gives the file to the display's tone-map imager (made when
// there is none), a listed LUT chooses it, and without render settings the file is reported.
TEST_F(IprWindowImagersTest, LutEntriesSetTheToneMapImagersLut) {
  TempFolderTree folder;
  const std::string file = folder.AddFile("looks/warm.cube");
  folder.AddFile("looks/cold.cube");
  hosttest::ScriptFileSelection(file);
  window->OpenLutFile();
  BaseVideoPost* last = renderData->GetFirstVideoPost();
  while (last->GetNext()) last = last->GetNext();
  const BaseContainer* tonemap = GetImagerSettings(last);
  ASSERT_EQ(tonemap->GetInt32(IMAGER_TYPE), static_cast<Int32>(HashName("imager_tonemap")));
  EXPECT_EQ(tonemap->GetFilename(static_cast<Int32>(HashName("imager_tonemap.lut_filename"))).GetString().GetUtf8(), file);

  // The menu lists the folder's LUTs after "Open..." and a separator, the chosen one marked.
  hosttest::ScriptPopupAnswer(110000);  // "cold.cube", the first in the folder
  window->ShowImagerMenu();
  const auto popups = hosttest::Popups();
  const BaseContainer* lutMenu = popups.back().menu.GetContainerInstance(99002);
  ASSERT_NE(lutMenu, nullptr);
  EXPECT_EQ(lutMenu->GetString(110000).GetUtf8(), "cold.cube");
  EXPECT_EQ(lutMenu->GetString(110001).GetUtf8(), "warm.cube&c&");
  EXPECT_EQ(tonemap->GetFilename(static_cast<Int32>(HashName("imager_tonemap.lut_filename"))).GetString().GetUtf8(),
            folder.Path("looks/cold.cube"));

  BaseDocument* bare = BaseDocument::Alloc();
  while (RenderData* rd = bare->GetFirstRenderData()) {
    rd->Remove();
    RenderData::Free(rd);
  }
  InsertBaseDocument(bare);
  SetActiveDocument(bare);
  hosttest::ClearConsole();
  hosttest::ScriptFileSelection(file);
  window->OpenLutFile();
  EXPECT_EQ(hosttest::ConsoleLines().back(), "[tamrik] ERROR | Faild to find or create tonemap imager for LUT file: " + file);
  SetActiveDocument(doc);
  KillDocument(bare);
}

TEST_F(IprWindowImagersTest, ImagerButtonAddsOnAnEmptyChainElseSuspendsAndRestores) {
  window->OnImagerButton();
  EXPECT_EQ(window->AnyImagerEnabled(), false);
  window->OnImagerButton();
  EXPECT_TRUE(window->AnyImagerEnabled());

  // The menu disables "Settings" while the Post page is shown.
  hosttest::ScriptPopupAnswer(0);
  window->ShowImagerMenu();
  EXPECT_EQ(hosttest::Popups().back().menu.GetString(99001).GetUtf8(), "Settings&d&");

  BaseDocument* empty = BaseDocument::Alloc();
  InsertBaseDocument(empty);
  SetActiveDocument(empty);
  hosttest::ScriptPopupAnswer(0);
  const size_t popups = hosttest::Popups().size();
  window->OnImagerButton();
  EXPECT_EQ(hosttest::Popups().size(), popups + 1);  // the add menu
  SetActiveDocument(doc);
  KillDocument(empty);
}

}  // namespace

}  // namespace ostrel_ipr_window_dialog_test
