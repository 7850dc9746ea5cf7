// The bake texture window opened by its command on the cube example: its defaults and what
// it stores, the AOV list, formats and edge extension, per-object settings, refusals, a bake
// followed to its result, Cancel during a bake, and the progress line.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "c4d.h"
#include "c4d_customgui_description.h"
#include "c4d_customgui_filename.h"
#include "c4d_gui_interaction.h"
#include "c4d_customgui_inexclude.h"
#include "c4d_customgui_linkbox.h"
#include "c4d_documentload.h"
#include "host_testing.h"
#include "host_testing_app.h"
#include "host_testing_dialogs.h"
#include "hostapp/host.h"
#include "ox_testing.h"
#include "ox_testing_render.h"
#include "plugin/bake/OstrelBakeTextureDialog.h"
#include "plugin/dialog/StatusLine.h"
#include "plugin/entry/Tamrik.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "support/RenderScript.h"
#include "support/StartedPluginFixture.h"
#include "support/TempFolderTree.h"

namespace bake_texture_dialog_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;

namespace {

// The fixture opens the bake texture window on the cube example, and the tests act as its user:
// they fill gadgets, press buttons and compare status, stored container and files. Open must come
// first, because the helpers for gadgets, objects and folder use the window pointer it sets.
// Results of a bake reach the window as special events, which arrive here only when Deliver or
// WaitUntil hands them over. Tests that need a bake to stay running install a render script that
// holds each image, and they install it before pressing Bake. The last test needs no window and
// checks the text of the progress line alone.
class BakeTextureWindow : public StartedPluginTest {
protected:
  void SetUp() override {
    StartedPluginTest::SetUp();
    ASSERT_TRUE(PluginStarted);
    ASSERT_TRUE(LoadFile(Filename(String(testsupport::kCubeExample.c_str()))));
    scene = GetActiveDocument();
    cube = scene->SearchObject(String("Cube"));
    ASSERT_NE(cube, nullptr);
  }
  void TearDown() override {
    if (window && window->IsOpen()) {
      // Closing during a bake asks a question, so the Yes is queued before Close. Without it a
      // test that stops early with a held render would have no answer ready.
      hosttest::ScriptDialogAnswer(GEMB_R_YES);
      window->Close();
    }
    // Events still queued for this window are handed over now, before the base fixture ends the
    // plug-in and the next test begins.
    Deliver();
    // The script is set through a global call and not through the fixture, so it would otherwise
    // stay in force for the tests that follow.
    OxTestingClearRenderScript();
    StartedPluginTest::TearDown();
  }
  OstrelBakeTextureDialog& Open() {
    EXPECT_TRUE(CallCommand(kBakeTextureWindowId));
    window = static_cast<OstrelBakeTextureDialog*>(hosttest::FindOpenDialog(kBakeTextureWindowId));
    EXPECT_NE(window, nullptr);
    return *window;
  }
  // Repeats until a round delivers nothing, because handling one event may queue another.
  static void Deliver() {
    while (hostapp::DeliverSpecialEvents() > 0) {
    }
  }
  hosttest::GadgetRecord Gadget(Int32 id) { return hosttest::DialogGadget(*window, id).value_or(hosttest::GadgetRecord()); }
  std::string Status() { return Gadget(kBtdStatus).value.GetString().GetUtf8(); }
  Vector StatusColor() { return Gadget(kBtdStatus).colors[COLOR_TEXT]; }
  InExcludeCustomGui& Objects() {
    return *static_cast<InExcludeCustomGui*>(window->FindCustomGui(kBtdObjects, CUSTOMGUI_INEXCLUDE_LIST));
  }
  void SetFolder(const std::string& path) {
    static_cast<FilenameCustomGui*>(window->FindCustomGui(kBtdOutputFolder, CUSTOMGUI_FILENAME))
        ->SetData(GeData(Filename(String(path.c_str()))));
  }
  // Sends the message the host sends when a user finishes an edit. Tests call it before they read
  // Stored or check gadgets that depend on the driver's data.
  void EndInteraction() {
    BaseContainer end(BFM_INTERACTEND), result;
    window->Message(end, result);
  }
  // Reads the document's container anew on each call. GetContainer gives an empty container when
  // there is none, so use GetContainerInstance to tell a missing one from an empty one.
  BaseContainer Stored() {
    return scene->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT)->GetContainer(kBakeTextureWindowId);
  }
  // Collects the shown names from top to bottom, stopping at the first line number the list has no
  // row for. Entry 1 of a row's data is its name; the row's id is a separate value.
  std::vector<std::string> AovRows() {
    std::vector<std::string> rows;
    BaseContainer data;
    for (Int32 line = 0; window->GetAovList().GetItemLine(line, nullptr, &data); ++line)
      rows.push_back(data.GetString(1).GetUtf8());
    return rows;
  }
  // The cube listed, a folder, a small PNG: a bake that starts.
  void PrepareCubeBake() {
    Objects().UserDrop(cube);
    SetFolder(tree.Root());
    hosttest::PickValue(*window, kBtdFormat, GeData(ParamIdHash("driver_png")));
    window->SetInt32(kBtdResolution, 8);
    window->SetInt32(kBtdCameraSamples, 1);
  }
  // Delivers events before each check, since a condition on the window can only change once its
  // events are handled on this thread. It polls every 5 ms and returns false after 60 seconds, so
  // a bake that hangs becomes a failed assertion and not a stuck test run.
  bool WaitUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end) {
      Deliver();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  BaseDocument* scene = nullptr;
  BaseObject* cube = nullptr;
  // Null until Open has run. Open sets it again after a close, so references taken from the
  // earlier window should not be kept.
  OstrelBakeTextureDialog* window = nullptr;
  // Serves as the output folder. gtest destroys fixture members after TearDown, so this object
  // still exists while the window closes and the last events are delivered.
  TempFolderTree tree;
};

TEST_F(BakeTextureWindow, ADocumentWithoutSettingsOpensWithTheDefaultsAndStoresAnEmptyContainerAtOnce) {
  // Makes sure the example brings no settings of its own; otherwise the check after Open would
  // pass without the window storing anything.
  ASSERT_FALSE(scene->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT)->GetContainerInstance(kBakeTextureWindowId));
  Open();
  EXPECT_TRUE(scene->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT)->GetContainerInstance(kBakeTextureWindowId));
  EXPECT_EQ(hosttest::DialogTitle(*window), "Ostrel Bake Texture");
  EXPECT_EQ(Gadget(kBtdResolution).value.GetInt32(), 512);
  EXPECT_EQ(Gadget(kBtdCameraSamples).value.GetInt32(), 3);
  EXPECT_EQ(Gadget(kBtdCameraSamples).kind, "slider");
  EXPECT_EQ(Gadget(kBtdFormat).value.GetInt32(), EntryIds::kDriverExr);
  EXPECT_EQ(Gadget(kBtdSurfaceOffset).value.GetFloat(), 0.001);
  EXPECT_EQ(Gadget(kBtdUdimList).value.GetString().GetUtf8(), "0:0,0:1,1:0,1:1");
  EXPECT_EQ(Gadget(kBtdFrameMode).value.GetInt32(), 1);
  EXPECT_EQ(Gadget(kBtdFrameEnd).value.GetInt32(), 90);
  // The row is labelled "beauty" although its id is that of the RGBA AOV, as the removal test
  // shows.
  EXPECT_EQ(AovRows(), std::vector<std::string>{"beauty"});
  // Udim and Animation are folded, the driver options hidden, the custom range disabled.
  EXPECT_FALSE(Gadget(kBtdUdimBody).visible);
  EXPECT_FALSE(Gadget(kBtdAnimationBody).visible);
  EXPECT_TRUE(Gadget(kBtdObjectBody).visible);
  EXPECT_FALSE(Gadget(kBtdDriverView).visible);
  EXPECT_FALSE(Gadget(kBtdFrameStart).enabled);
  EXPECT_FALSE(Gadget(kBtdCancel).visible);
  EXPECT_NE(window->GetBakeDriver(), nullptr);
  // The Format box offers the file drivers by their short names, never deep EXR or the display.
  std::vector<std::string> formats;
  for (const auto& [id, text] : Gadget(kBtdFormat).entries) formats.push_back(text);
  for (const char* name : {"EXR", "JPEG", "PNG", "TIFF"})
    EXPECT_NE(std::find(formats.begin(), formats.end(), name), formats.end()) << name;
  // Absence is checked by id and not by text, so a driver offered under an unexpected label would
  // still be found.
  for (const auto& [id, text] : Gadget(kBtdFormat).entries) {
    EXPECT_NE(id, ParamIdHash("driver_deepexr"));
    EXPECT_NE(id, ParamIdHash("driver_c4d_display"));
  }
}

// The number fields of the Baking section take typed values from -10 to 100, beyond the
// slider's range; the frame step never below 1.
TEST_F(BakeTextureWindow, BakingNumbersTakeTypedValuesWithinTheirLimits) {
  Open();
  struct Case {
    Int32 id;
    Float min, max, typedMin, typedMax;
  };
  // Each row gives the slider's range first and the limits for typed values second. For the camera
  // samples the slider covers 1 to 10, while a typed 50 is still accepted because it lies within
  // -10 to 100. With a range of 1e18 either way, the typed limits are the ones that count. The
  // largest Int32 fits a Float exactly, so comparing with EXPECT_EQ is sound.
  const Case cases[] = {
      {kBtdCameraSamples, 1, 10, -10, 100},
      {kBtdUOffset, -1e18, 1e18, -10, 100},
      {kBtdVScale, -1e18, 1e18, -10, 100},
      {kBtdSurfaceOffset, -1e18, 1e18, -10, 100},
      {kBtdFrameStep, 1, std::numeric_limits<Int32>::max(), 1, std::numeric_limits<Int32>::max()},
  };
  for (const Case& c : cases) {
    const hosttest::GadgetRecord gadget = Gadget(c.id);
    EXPECT_EQ(gadget.rangeMin, c.min) << c.id;
    EXPECT_EQ(gadget.rangeMax, c.max) << c.id;
    EXPECT_EQ(gadget.typedMin, c.typedMin) << c.id;
    EXPECT_EQ(gadget.typedMax, c.typedMax) << c.id;
  }
  EXPECT_EQ(Gadget(kBtdUOffset).format, FORMAT_REAL);
}

// The list's selection holds the rows' ids (the AOV ids): "-" removes what is selected.
TEST_F(BakeTextureWindow, RemovingTheLastAovStoresNoneAndTheNextOpeningShowsBeautyAgain) {
  Open();
  // The answer is queued before the press, because the popup opens and is answered while the
  // button press is being handled.
  hosttest::ScriptPopupAnswer(ParamIdHash("N"));
  hosttest::PressButton(*window, kBtdAddAov);
  ASSERT_EQ(AovRows(), (std::vector<std::string>{"beauty", "N"}));
  BaseSelect normals;
  // Selects by AOV id. A row number such as 1 would select nothing useful here.
  normals.Select(ParamIdHash("N"));
  window->GetAovList().SetSelection(normals);
  hosttest::PressButton(*window, kBtdRemoveAov);
  EXPECT_EQ(AovRows(), std::vector<std::string>{"beauty"});

  BaseSelect beauty;
  beauty.Select(ParamIdHash("RGBA"));
  window->GetAovList().SetSelection(beauty);
  hosttest::PressButton(*window, kBtdRemoveAov);
  EXPECT_TRUE(AovRows().empty());
  EndInteraction();
  // The emptied list is stored as an empty container.
  EXPECT_EQ(Stored().GetContainer(kBtdAovs).GetCount(), 0);
  EXPECT_EQ(Stored().GetInt32(kBtdVersion), 1000167);
  window->Close();
  Open();
  // An empty stored list is read as "beauty" alone, so a list without AOVs does not survive
  // closing and reopening.
  EXPECT_EQ(AovRows(), std::vector<std::string>{"beauty"});
}

TEST_F(BakeTextureWindow, OnlyFloatFormatsExtendEdges) {
  Open();
  const Int32 tiffFormat = 1495967600;
  // TIFF appears twice because the driver alone does not decide: with the value 0 the edge
  // extension is disabled, with 2 it is enabled. EXR is enabled and PNG and JPEG are disabled with
  // the same 0.
  const struct {
    const char* driver;
    Int32 tiffFormat;
    bool enabled;
  } cases[] = {
      {"driver_exr", 0, true}, {"driver_png", 0, false}, {"driver_jpeg", 0, false},
      {"driver_tiff", 0, false}, {"driver_tiff", 2, true},
  };
  for (const auto& c : cases) {
    hosttest::PickValue(*window, kBtdFormat, GeData(ParamIdHash(c.driver)));
    // This writes straight into the driver's data, past the window's gadgets, so the window has to
    // look at the data again when the interaction ends.
    window->GetBakeDriver()->GetDataInstance()->SetInt32(tiffFormat, c.tiffFormat);
    EndInteraction();
    EXPECT_EQ(Gadget(kBtdExtendEdges).enabled, c.enabled) << c.driver << " " << c.tiffFormat;
    // Entry 101 holds the driver type, which has to follow the Format box.
    EXPECT_EQ(window->GetBakeDriver()->GetDataInstance()->GetInt32(101), ParamIdHash(c.driver));
  }
  // The driver view shows the common driver data and hides the type and the file name.
  EXPECT_TRUE(window->IsDriverParameterShown(103));
  EXPECT_TRUE(window->IsDriverParameterShown(1500));
  EXPECT_FALSE(window->IsDriverParameterShown(101));
  EXPECT_FALSE(window->IsDriverParameterShown(104));
  // The loop ended on TIFF, so this is the file name of the driver now chosen and not one that is
  // missing because another driver is active.
  EXPECT_FALSE(window->IsDriverParameterShown(ParamIdHash("driver_tiff.filename")));
}

// The driver view lists the chosen driver's own options and the common driver data, never the
// driver type, the AOV set-up button, the object's own parameters or the file name; a hidden
// parameter cannot be edited there.
TEST_F(BakeTextureWindow, TheDriverViewShowsOnlyTheChosenDriversOwnOptions) {
  Open();
  auto* view = static_cast<DescriptionCustomGui*>(window->FindCustomGui(kBtdDriverView, CUSTOMGUI_DESCRIPTION));
  ASSERT_NE(view, nullptr);
  // Keeps only the first level of each id, so parameters with sub-ids count once and can be
  // compared with plain parameter ids.
  const auto firstLevels = [](const std::vector<DescID>& ids) {
    std::set<Int32> levels;
    for (const DescID& id : ids) levels.insert(id[0].id);
    return levels;
  };
  // The TIFF case also lists a PNG option as hidden: after a switch, the options of the driver
  // chosen before must be gone.
  const struct {
    const char* driver;
    std::vector<const char*> shown;
    std::vector<const char*> hidden;
  } cases[] = {
      {"driver_png", {"driver_png.format", "driver_png.dither", "driver_png.skip_alpha"}, {"driver_png.filename"}},
      {"driver_tiff", {"driver_tiff.compression", "driver_tiff.tiled"}, {"driver_tiff.filename", "driver_png.dither"}},
  };
  for (const auto& c : cases) {
    hosttest::PickValue(*window, kBtdFormat, GeData(ParamIdHash(c.driver)));
    // The view is tied to the window's own driver object, and changing the format must keep it so.
    ASSERT_EQ(view->GetObjects(), std::vector<C4DAtom*>{window->GetBakeDriver()});
    // The same driver in a view without a filter: what the description holds.
    DescriptionCustomGui plain(BaseContainer(), nullptr, 1);
    plain.SetObject(window->GetBakeDriver());
    const std::set<Int32> all = firstLevels(hosttest::ShownDescriptionParameters(plain));
    const std::set<Int32> shown = firstLevels(hosttest::ShownDescriptionParameters(*view));
    // Proves that the description really holds these parameters. Without this, their absence from
    // the filtered view below could just mean that they do not exist.
    for (const Int32 described : {101, 103, 104, static_cast<Int32>(ID_BASELIST_NAME), ParamIdHash(std::string(c.driver) + ".filename")})
      ASSERT_TRUE(all.count(described)) << c.driver << " " << described;
    for (const char* name : c.shown) EXPECT_TRUE(shown.count(ParamIdHash(name))) << c.driver << " " << name;
    for (const char* name : c.hidden) EXPECT_FALSE(shown.count(ParamIdHash(name))) << c.driver << " " << name;
    for (const Int32 hidden : {101, 104, static_cast<Int32>(ID_BASELIST_NAME)}) EXPECT_FALSE(shown.count(hidden)) << c.driver << " " << hidden;
    EXPECT_TRUE(shown.count(103)) << c.driver;
  }
  // The type is hidden, so the edit must be refused and the data must still say TIFF, the last
  // format picked in the loop.
  EXPECT_FALSE(hosttest::EditDescriptionValue(*view, DescID(DescLevel(101)), GeData(ParamIdHash("driver_exr"))));
  EXPECT_EQ(window->GetBakeDriver()->GetDataInstance()->GetInt32(101), ParamIdHash("driver_tiff"));
  // The counterpart to the refusal: an edit of a shown parameter goes through the same call and
  // reaches the driver's data.
  EXPECT_TRUE(hosttest::EditDescriptionValue(*view, DescID(DescLevel(ParamIdHash("driver_tiff.tiled"))), GeData(true)));
  EXPECT_TRUE(window->GetBakeDriver()->GetDataInstance()->GetBool(ParamIdHash("driver_tiff.tiled")));
}

TEST_F(BakeTextureWindow, ObjectSettingsFollowTheSelectedEntriesAndLeaveWithTheirObject) {
  BaseObject* second = BaseObject::Alloc(Ocube);
  second->SetName(String("Second"));
  // Insertion hands the allocated cube to the document, which frees it with the scene; the same
  // holds for the material below.
  scene->InsertObject(second, nullptr, nullptr);
  BaseMaterial* blue = BaseMaterial::Alloc(Mmaterial);
  scene->InsertMaterial(blue);
  BaseMaterial* red = scene->SearchMaterial(String("Red"));
  Open();
  ASSERT_TRUE(Objects().UserDrop(cube));
  ASSERT_TRUE(Objects().UserDrop(second));
  // Both objects are listed, but the settings below the list belong to selected entries, so they
  // stay disabled until one is selected.
  EXPECT_FALSE(Gadget(kBtdMaterial).enabled);  // nothing selected yet
  auto* link = static_cast<LinkBoxGui*>(window->FindCustomGui(kBtdMaterial, CUSTOMGUI_LINKBOX));

  Objects().UserSelect({0});
  link->SetLink(red);
  // SetLink only fills the box. The press sends the gadget's command, which makes the window take
  // the link over for the selected entry, here index 0, the cube.
  hosttest::PressButton(*window, kBtdMaterial);
  hosttest::EditText(*window, kBtdUvSet, String("uvmap 1"));
  Objects().UserSelect({1});
  link->SetLink(blue);
  hosttest::PressButton(*window, kBtdMaterial);
  EXPECT_FALSE(Gadget(kBtdMaterial).mixed);
  // Both selected: different materials and UV sets show mixed values; a typed UV set goes to
  // both and shows alone.
  Objects().UserSelect({0, 1});
  EXPECT_TRUE(Gadget(kBtdMaterial).enabled);
  // With red on one entry and blue on the other there is no common link, so the box is empty and
  // marked as mixed.
  EXPECT_EQ(link->GetLink(scene), nullptr);
  EXPECT_TRUE(Gadget(kBtdMaterial).mixed);
  EXPECT_TRUE(Gadget(kBtdUvSet).mixed);
  hosttest::EditText(*window, kBtdUvSet, String("uvmap 2"));
  EXPECT_FALSE(Gadget(kBtdUvSet).mixed);
  EXPECT_EQ(window->GetObjectSettings(cube)->GetString(kBtdUvSet).GetUtf8(), "uvmap 2");
  EXPECT_EQ(window->GetObjectSettings(second)->GetString(kBtdUvSet).GetUtf8(), "uvmap 2");
  // Typing a common UV set must leave the materials alone: the cube keeps red although the
  // material field was mixed at that moment.
  EXPECT_EQ(window->GetObjectSettings(cube)->GetLink(kBtdMaterial, scene), red);

  // The stored list holds both objects with their settings.
  EndInteraction();
  EXPECT_EQ(Stored().GetContainer(kBtdObjects).GetCount(), 2);

  // Removed from the list, the object's settings go; listed again it starts with none.
  Objects().UserRemove(0);
  // Null and not an empty container: the settings are dropped along with the entry, which had
  // index 0.
  EXPECT_EQ(window->GetObjectSettings(cube), nullptr);
  Objects().UserDrop(cube);
  // Listing the cube again creates new settings at once, and the checks below make sure that
  // neither red nor "uvmap 2" comes back.
  ASSERT_NE(window->GetObjectSettings(cube), nullptr);
  EXPECT_EQ(window->GetObjectSettings(cube)->GetLink(kBtdMaterial, scene), nullptr);
  EXPECT_TRUE(window->GetObjectSettings(cube)->GetString(kBtdUvSet).IsEmpty());
}

TEST_F(BakeTextureWindow, RefusedStartsSayWhyAndBringBackTheBakeButton) {
  Open();
  const Vector failure(0.95, 0.2, 0.1);
  // The start checks objects, then the folder, then the frame range. Each step below supplies just
  // what was missing, so the next refusal shows up.
  hosttest::PressButton(*window, kBtdBake);
  EXPECT_EQ(Status(), "No object is specified.");
  EXPECT_EQ(StatusColor(), failure);
  EXPECT_TRUE(Gadget(kBtdBake).visible);
  EXPECT_FALSE(Gadget(kBtdCancel).visible);

  Objects().UserDrop(cube);
  hosttest::PressButton(*window, kBtdBake);
  EXPECT_EQ(Status(), "No output folder is specified.");

  SetFolder(tree.Root());
  hosttest::PickValue(*window, kBtdFrameMode, GeData(Int32(2)));
  // The first range ends before it starts (5 to 2); the second has a step of 0 and would never
  // advance.
  const struct {
    Int32 start, end, step;
  } ranges[] = {{5, 2, 1}, {0, 10, 0}};
  for (const auto& range : ranges) {
    window->SetInt32(kBtdFrameStart, range.start);
    window->SetInt32(kBtdFrameEnd, range.end);
    window->SetInt32(kBtdFrameStep, range.step);
    // Both ranges give the same text, so it is cleared first; otherwise the second case could pass
    // on what the first left behind.
    window->SetString(kBtdStatus, String());
    hosttest::PressButton(*window, kBtdBake);
    EXPECT_EQ(Status(), "The specified frame range is invalid.") << range.start << ".." << range.end;
    EXPECT_TRUE(Gadget(kBtdBake).visible);
  }
  // None of the refused starts may leave anything in the output folder.
  EXPECT_TRUE(fs::is_empty(tree.Root()));
}

TEST_F(BakeTextureWindow, ABakeRunsOnTheWindowsThreadAndEndsInTheSuccessText) {
  Open();
  PrepareCubeBake();
  hosttest::PressButton(*window, kBtdBake);
  // Checked before any event is delivered, so the buttons must swap within the press itself.
  EXPECT_FALSE(Gadget(kBtdBake).visible);
  EXPECT_TRUE(Gadget(kBtdCancel).visible);
  // Waits for the button as well as for the flag, so that the window has finished its own handling
  // of the result before the status is read.
  ASSERT_TRUE(WaitUntil([&] { return !window->IsBaking() && Gadget(kBtdBake).visible; }));
  EXPECT_EQ(Status(), "Bake texture finished successfully");
  EXPECT_EQ(StatusColor(), Vector(0.45, 0.85, 0.2));
  // The file takes its name from the object and its extension from the format: "Cube" and PNG give
  // Cube.png.
  EXPECT_TRUE(fs::exists(fs::path(tree.Root()) / "Cube.png"));
  // The user's document keeps no bake driver; the window's own is not in any document.
  EXPECT_EQ(window->GetBakeDriver()->GetDocument(), nullptr);
}

TEST_F(BakeTextureWindow, ABakeWithRendererWarningsShowsTheWarningsText) {
  // The scripted render logs a warning but still finishes, so the bake counts as a success with
  // its own text and colour and not as a failure.
  OxTestingRenderScript script;
  script.warning = "[render] something could not be drawn";
  script.update_kinds = {OX_RENDER_UPDATE_FINISHED};
  OxTestingSetRenderScript(script);
  Open();
  PrepareCubeBake();
  hosttest::PressButton(*window, kBtdBake);
  ASSERT_TRUE(WaitUntil([&] { return !window->IsBaking() && Gadget(kBtdBake).visible; }));
  EXPECT_EQ(Status(),
            "Bake texture finished successfully with warnings. Check the console (Shift + F10) for more details.");
  EXPECT_EQ(StatusColor(), Vector(1.0, 1.0, 0.4));
}

TEST_F(BakeTextureWindow, CancelDuringABakeInterruptsItAndClearsTheStatusOnItsResult) {
  OxTestingRenderScript script;
  script.update_kinds = {OX_RENDER_UPDATE_BEFORE_PASS};
  script.hold = true;  // each image renders until it is interrupted
  OxTestingSetRenderScript(script);
  Open();
  PrepareCubeBake();
  hosttest::PressButton(*window, kBtdBake);
  // Waits until the renderer has really begun. A cancel pressed earlier might only stop the
  // preparation and would not show that a running render is interrupted.
  ASSERT_TRUE(WaitUntil([] { return OxTestingGetRenderCounts().begin > 0; }));
  EXPECT_TRUE(window->IsBaking());
  hosttest::PressButton(*window, kBtdCancel);
  // Cancelling has two stages. The press ends the baking state and brings back the Bake button,
  // while the text stays at "Interrupting..." until the bake's result is delivered.
  EXPECT_FALSE(window->IsBaking());
  EXPECT_EQ(Status(), "Interrupting...");
  EXPECT_EQ(StatusColor(), Vector(0.8, 0.8, 0.05));
  EXPECT_TRUE(Gadget(kBtdBake).visible);
  // One delivery without waiting is enough only if the interrupted bake has queued its result by
  // the time the Cancel press returns.
  Deliver();
  EXPECT_EQ(Status(), "");
  // The colour goes back to the host's normal text colour, so a later message does not inherit the
  // yellow.
  EXPECT_EQ(StatusColor(), HostTextColor(*window));
}

TEST_F(BakeTextureWindow, ClosingDuringABakeAsksAndTheAnswerDecides) {
  OxTestingRenderScript script;
  script.update_kinds = {OX_RENDER_UPDATE_BEFORE_PASS};
  script.hold = true;
  OxTestingSetRenderScript(script);
  Open();
  PrepareCubeBake();
  hosttest::PressButton(*window, kBtdBake);
  ASSERT_TRUE(WaitUntil([] { return OxTestingGetRenderCounts().begin > 0; }));
  // An answer is queued before each click, since the question comes up while the click is handled.
  // No keeps both window and bake; Yes stops the bake and lets the window close.
  hosttest::ScriptDialogAnswer(GEMB_R_NO);
  EXPECT_FALSE(hosttest::ClickCloseBox(*window));
  EXPECT_TRUE(window->IsBaking());
  hosttest::ScriptDialogAnswer(GEMB_R_YES);
  EXPECT_TRUE(hosttest::ClickCloseBox(*window));
  EXPECT_FALSE(window->IsBaking());
}

TEST_F(BakeTextureWindow, ThePluginsEndStopsARunningBake) {
  OxTestingRenderScript script;
  script.update_kinds = {OX_RENDER_UPDATE_BEFORE_PASS};
  script.hold = true;
  OxTestingSetRenderScript(script);
  Open();
  PrepareCubeBake();
  hosttest::PressButton(*window, kBtdBake);
  ASSERT_TRUE(WaitUntil([] { return OxTestingGetRenderCounts().begin > 0; }));
  // Called directly, as at the end of the plug-in. The bake must have stopped when it returns,
  // with no event delivered in between, and the window object must still exist for the next check.
  EndBakeTextureWindow();
  EXPECT_FALSE(window->IsBaking());
}

// Frames done, item and tile are counted from zero and shown from one: framesDone 2 of 10 reads
// 3/10, itemIndex 0 of 2 reads 1/2 and tileIndex 1 of 4 reads 2/4. The frame number 12 and the
// tile name 1002 are shown unchanged.
TEST(BakeProgress, TheLineNamesFrameObjectAndTile) {
  TextureBakeProgress progress;
  progress.frame = 12;
  progress.framesDone = 2;
  progress.frameCount = 10;
  progress.itemIndex = 0;
  progress.itemCount = 2;
  progress.udim = 1002;
  progress.tileIndex = 1;
  progress.tileCount = 4;
  EXPECT_EQ(BakeProgressLine(progress, "Cube"), "Frame 12 (3/10) | Baking Cube... (1/2) | UDIM: 1002 (2/4)");
  // A tile count of 0 drops the whole UDIM part, even though udim still holds 1002.
  progress.tileCount = 0;
  EXPECT_EQ(BakeProgressLine(progress, "Cube"), "Frame 12 (3/10) | Baking Cube... (1/2)");
}

}  // namespace

}  // namespace bake_texture_dialog_test
