// The bake geometry window opened by its command on the cube example: the stored values it
// reads at once and never overwrites before, the OBJ it writes for the selected cube, and
// the selections it refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "c4d.h"
#include "c4d_customgui_filename.h"
#include "c4d_customgui_unitscale.h"
#include "c4d_documentload.h"
#include "host_testing.h"
#include "host_testing_app.h"
#include "host_testing_dialogs.h"
#include "plugin/bake/OstrelBakeGeoDialog.h"
#include "plugin/entry/Tamrik.h"
#include "support/RenderScript.h"
#include "support/StartedPluginFixture.h"
#include "support/TempFolderTree.h"
#include "ObjCounts.h"

namespace bake_geo_dialog_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;

namespace {

// The fixture starts the plug-in, loads the cube example and drives the window through the host's
// test helpers. SetUp fills scene and cube, and Open fills window, the pointer that Gadget, Status
// and SetPath go through, so none of those may be called earlier. Tests that depend on stored
// values or on a selection put them into the document before calling Open. A press of the bake
// button is followed directly by checks of status and file, with no waiting, so the whole bake has
// to run inside that press.
class BakeGeoWindow : public StartedPluginTest {
protected:
  void SetUp() override {
    StartedPluginTest::SetUp();
    ASSERT_TRUE(PluginStarted);
    ASSERT_TRUE(LoadFile(Filename(String(testsupport::kCubeExample.c_str()))));
    scene = GetActiveDocument();
    // Evaluated as the main window shows it before the user opens the window: the cube has
    // its cache.
    scene->ExecutePasses(nullptr, true, true, true, BUILDFLAGS_NONE);
    cube = scene->SearchObject(String("Cube"));
    ASSERT_NE(cube, nullptr);
  }
  // The window goes before the base fixture ends the rest. A test that failed before opening one
  // leaves the pointer null and skips this.
  void TearDown() override {
    if (window && window->IsOpen()) window->Close();
    StartedPluginTest::TearDown();
  }
  // A missing window is reported with EXPECT because gtest's ASSERT macros only compile in
  // functions returning void.
  OstrelBakeGeoDialog& Open() {
    EXPECT_TRUE(CallCommand(kBakeGeoDialogId));
    window = static_cast<OstrelBakeGeoDialog*>(hosttest::FindOpenDialog(kBakeGeoDialogId));
    EXPECT_NE(window, nullptr);
    return *window;
  }
  // Gives a snapshot by value, so it has to be asked again after an action. An id without a gadget
  // yields a default record.
  hosttest::GadgetRecord Gadget(Int32 id) { return hosttest::DialogGadget(*window, id).value_or(hosttest::GadgetRecord()); }
  std::string Status() { return Gadget(kBgdStatus).value.GetString().GetUtf8(); }
  void SetPath(const std::string& path) {
    static_cast<FilenameCustomGui*>(window->FindCustomGui(kBgdPath, CUSTOMGUI_FILENAME))
        ->SetData(GeData(Filename(String(path.c_str()))));
  }
  BaseContainer Stored() { return scene->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT)->GetContainer(kBakeGeoDialogId); }

  BaseDocument* scene = nullptr;
  BaseObject* cube = nullptr;
  OstrelBakeGeoDialog* window = nullptr;
  TempFolderTree tree;
};

TEST_F(BakeGeoWindow, AFirstActionKeepsTheStoredValuesThatTheOpeningRead) {
  // Normals, flip X and the scale differ from the defaults checked in the next test, so finding
  // them in the window proves they were read. UVs are left out and must fall back to checked.
  BaseContainer stored;
  stored.SetFilename(kBgdPath, Filename(String(tree.Path("mesh.obj").c_str())));
  stored.SetBool(kBgdNormals, false);
  stored.SetBool(kBgdFlipX, true);
  BaseContainer scale;
  scale.SetFloat(101, 2.5);
  scale.SetInt32(102, DOCUMENT_UNIT_MM);
  stored.SetContainer(kBgdScale, scale);
  // Has to happen before Open, because the container is read while the window opens.
  scene->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT)->SetContainer(kBakeGeoDialogId, stored);
  Open();
  EXPECT_EQ(hosttest::DialogTitle(*window), "Ostrel Bake Geometry");
  EXPECT_FALSE(Gadget(kBgdNormals).value.GetBool());
  EXPECT_TRUE(Gadget(kBgdUvs).value.GetBool());
  EXPECT_TRUE(Gadget(kBgdFlipX).value.GetBool());
  Float value = 0;
  Int32 unit = 0;
  window->GetScale(value, unit);
  EXPECT_EQ(value, 2.5);
  EXPECT_EQ(unit, DOCUMENT_UNIT_MM);

  // The user's first action, before anything else the host sends, stores the loaded values.
  hosttest::PickValue(*window, kBgdFlipZ, GeData(true));
  // Only flip Z was touched, yet the path, normals and scale must come back too: one action writes
  // the full set of values.
  const BaseContainer after = Stored();
  EXPECT_EQ(after.GetFilename(kBgdPath).GetString().GetUtf8(), tree.Path("mesh.obj"));
  // The default of true makes a missing entry fail here; only a stored false passes.
  EXPECT_FALSE(after.GetBool(kBgdNormals, true));
  EXPECT_TRUE(after.GetBool(kBgdFlipX));
  EXPECT_TRUE(after.GetBool(kBgdFlipZ));
  EXPECT_EQ(after.GetContainer(kBgdScale).GetFloat(101), 2.5);
  EXPECT_EQ(after.GetInt32(1), 1000167);
}

TEST_F(BakeGeoWindow, ADocumentWithoutSettingsShowsTheDefaults) {
  Open();
  EXPECT_TRUE(Gadget(kBgdNormals).value.GetBool());
  EXPECT_TRUE(Gadget(kBgdUvs).value.GetBool());
  for (const Int32 id : {kBgdFlipX, kBgdFlipY, kBgdFlipZ}) EXPECT_FALSE(Gadget(id).value.GetBool()) << id;
  Float value = 0;
  Int32 unit = 0;
  window->GetScale(value, unit);
  EXPECT_EQ(value, 1.0);
  EXPECT_EQ(unit, 3);
}

TEST_F(BakeGeoWindow, TheSelectedCubeIsWrittenWithItsCachePointsAndTwelveFaces) {
  scene->SetActiveObject(cube);
  Open();
  SetPath(tree.Path("cube.obj"));
  hosttest::PressButton(*window, kBgdBake);
  EXPECT_EQ(Status(), "Baking finished successfully");
  EXPECT_EQ(Gadget(kBgdStatus).colors[COLOR_TEXT], Vector(0.45, 0.85, 0.2));
  EXPECT_TRUE(Gadget(kBgdBake).enabled);
  // The cube is a generator, so its points are in the cache that SetUp's ExecutePasses built.
  auto* cache = static_cast<PolygonObject*>(cube->GetCache());
  ASSERT_NE(cache, nullptr);
  const ObjCounts counts = ReadObj(tree.Path("cube.obj"));
  EXPECT_EQ(counts.vertices, cache->GetPointCount());
  // Two faces for each of the cube's six sides: 6 * 2 = 12.
  EXPECT_EQ(counts.faces, 12);
  EXPECT_EQ(counts.badFaces, 0);
}

TEST_F(BakeGeoWindow, ASelectionWithoutObjectsIsRefusedInsteadOfWritingTheWholeScene) {
  scene->SetActiveObject(nullptr);
  // With a material active the document still has a selection, just none that contains an object.
  scene->SetActiveMaterial(scene->SearchMaterial(String("Red")));
  Open();
  SetPath(tree.Path("cube.obj"));
  hosttest::PressButton(*window, kBgdBake);
  EXPECT_EQ(Status(), "Please select the objects to bake");
  EXPECT_EQ(Gadget(kBgdStatus).colors[COLOR_TEXT], Vector(1.0, 1.0, 0.4));
  EXPECT_FALSE(fs::exists(tree.Path("cube.obj")));
}

TEST_F(BakeGeoWindow, AFileThatCannotBeWrittenIsAFailure) {
  scene->SetActiveObject(cube);
  Open();
  // The parent of the target path is a regular file, so no file can be created below it.
  SetPath(tree.AddFile("blocker") + "/cube.obj");
  hosttest::PressButton(*window, kBgdBake);
  EXPECT_EQ(Status(), "Baking failed! Please check the console (Shift + F10) for more details.");
  EXPECT_EQ(Gadget(kBgdStatus).colors[COLOR_TEXT], Vector(0.95, 0.2, 0.1));
}

TEST_F(BakeGeoWindow, TheUtilitiesMenuOpensBothBakeWindows) {
  constexpr Int32 kUtilitiesCommand = 1041492;
  // The second argument picks the menu entry: 1000 opens the texture window, 1001 the geometry
  // one.
  EXPECT_TRUE(CallCommand(kUtilitiesCommand, 1000));
  GeDialog* texture = hosttest::FindOpenDialog(1041323);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(hosttest::DialogLastOpen(*texture).width, 600);
  // Closed by hand, since TearDown only closes what the window member points to.
  texture->Close();
  EXPECT_TRUE(CallCommand(kUtilitiesCommand, 1001));
  window = static_cast<OstrelBakeGeoDialog*>(hosttest::FindOpenDialog(kBakeGeoDialogId));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(hosttest::DialogLastOpen(*window).type, DLG_TYPE::ASYNC);
}

}  // namespace

}  // namespace bake_geo_dialog_test
