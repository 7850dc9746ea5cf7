// The material export window opened through the material export command on the cube
// example: its defaults and rows, materials and looks written through the command with the
// status texts, the requests it refuses, and the options entry it never leaves behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "c4d.h"
#include "c4d_customgui_filename.h"
#include "c4d_documentload.h"
#include "host_testing.h"
#include "host_testing_app.h"
#include "host_testing_dialogs.h"
#include "plugin/entry/Tamrik.h"
#include "plugin/export/OstrelMaterialExportCommand.h"
#include "plugin/export/OstrelMaterialExportDialog.h"
#include "support/RenderScript.h"
#include "support/StartedPluginFixture.h"
#include "support/TempFolderTree.h"

namespace material_export_dialog_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;

namespace {

// The tests act on the dialog as a user would: they select materials or objects in the scene, open
// the window, set its fields, press the export button, gadget 1000, and then read the status line,
// its colour and the files on disk. The fixture loads the cube example for each test and keeps its
// Red material at hand. Open must come before Gadget, Status, StatusColor and SetPath, which all
// work on the window pointer it sets. Every test has its own temporary folder for the output.
class MaterialExportWindow : public StartedPluginTest {
protected:
  void SetUp() override {
    StartedPluginTest::SetUp();
    ASSERT_TRUE(PluginStarted);
    // Loading makes the scene the active document, which is why it can be fetched on the next
    // line.
    ASSERT_TRUE(LoadFile(Filename(String(testsupport::kCubeExample))));
    scene = GetActiveDocument();
    red = scene->SearchMaterial(String("Red"));
    ASSERT_NE(red, nullptr);
  }
  void TearDown() override {
    // TearDown also runs when SetUp stopped at an assertion, and window is then still null. An
    // open window is closed before the base class shuts down.
    if (window && window->IsOpen()) window->Close();
    StartedPluginTest::TearDown();
  }
  // The way a user opens it: the material export command's plain run.
  OstrelMaterialExportDialog& Open() {
    EXPECT_TRUE(CallCommand(kMaterialExportCommandId));
    // The command only tells whether it ran, so the dialog is looked up among the open ones. The
    // cast relies on this id belonging to this dialog class alone.
    window = static_cast<OstrelMaterialExportDialog*>(hosttest::FindOpenDialog(kMaterialExportDialogCommandId));
    EXPECT_NE(window, nullptr);
    return *window;
  }
  // An id the dialog does not have gives a default record, so a missing gadget shows up as a
  // failed comparison.
  hosttest::GadgetRecord Gadget(Int32 id) { return hosttest::DialogGadget(*window, id).value_or(hosttest::GadgetRecord()); }
  std::string Status() { return Gadget(kMedStatus).value.GetString().GetUtf8(); }
  Vector StatusColor() { return Gadget(kMedStatus).colors[COLOR_TEXT]; }
  void SetPath(const std::string& path) {
    // The path field is a custom gadget, so its value is set on the control itself and not through
    // the pick and edit helpers used for the other fields.
    static_cast<FilenameCustomGui*>(window->FindCustomGui(kMedPath, CUSTOMGUI_FILENAME))
        ->SetData(GeData(Filename(String(path.c_str()))));
  }
  bool OptionsLeftBehind() {
    // GetContainerInstance gives null when there is no entry, and the pointer becomes the bool.
    // GetContainer would return an empty container instead and hide the difference.
    return scene->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT)->GetContainerInstance(kMaterialExportCommandId);
  }
  // The scene owns the copy from the insertion on. Each copy goes directly after Red, so calls for
  // A, B and C leave the materials in the order Red, C, B, A.
  BaseMaterial* CopyOfRed(const char* name) {
    auto* copy = static_cast<BaseMaterial*>(red->GetClone(COPYFLAGS_NONE, nullptr));
    copy->SetName(String(name));
    scene->InsertMaterial(copy, red);
    return copy;
  }

  TempFolderTree tree;
  BaseDocument* scene = nullptr;
  BaseMaterial* red = nullptr;
  // Null until Open has run.
  OstrelMaterialExportDialog* window = nullptr;
};

TEST_F(MaterialExportWindow, OpensWithTheDefaultsAndShowsTheRowsOfTheChosenFormatAndMode) {
  Open();
  EXPECT_EQ(hosttest::DialogTitle(*window), "Ostrel Material Export");
  EXPECT_EQ(Gadget(kMedFormat).value.GetInt32(), kMaterialExportOsc);
  EXPECT_EQ(Gadget(kMedMode).value.GetInt32(), kMaterialxMaterialsMode);
  EXPECT_EQ(Gadget(kMedLook).value.GetString().GetUtf8(), "look1");
  EXPECT_TRUE(Gadget(kMedRelative).value.GetBool());
  // The mode row belongs to the MaterialX format and the look row to its look mode, so OSC shows
  // neither.
  EXPECT_FALSE(Gadget(kMedMode).visible);
  EXPECT_FALSE(Gadget(kMedLook).visible);
  hosttest::PickValue(*window, kMedFormat, GeData(Int32(kMaterialExportMaterialx)));
  EXPECT_TRUE(Gadget(kMedMode).visible);
  // A new format leaves the mode at materials, so the look row stays hidden until the mode changes
  // too.
  EXPECT_FALSE(Gadget(kMedLook).visible);
  hosttest::PickValue(*window, kMedMode, GeData(Int32(kMaterialxLookMode)));
  for (const Int32 id : {kMedLook, kMedRelative, kMedProperties}) EXPECT_TRUE(Gadget(id).visible) << id;
  // Every action is stored in the document.
  const BaseContainer stored =
      scene->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT)->GetContainer(kMaterialExportDialogCommandId);
  // The gadget ids serve as the keys of the stored container.
  EXPECT_EQ(stored.GetInt32(kMedFormat), kMaterialExportMaterialx);
  EXPECT_EQ(stored.GetInt32(kMedMode), kMaterialxLookMode);
  EXPECT_EQ(stored.GetInt32(1), 1000167);
}

TEST_F(MaterialExportWindow, SelectedMaterialsGoToAMaterialxFileAndTheSuccessTextCountsThem) {
  scene->SetActiveMaterial(red);
  Open();
  // The path has no extension; the export adds .mtlx.
  SetPath(tree.Path("looks"));
  hosttest::PickValue(*window, kMedFormat, GeData(Int32(kMaterialExportMaterialx)));
  hosttest::PressButton(*window, 1000);
  EXPECT_TRUE(fs::exists(tree.Path("looks.mtlx")));
  EXPECT_EQ(Status(), "1 material (Red) exported successfully");
  EXPECT_EQ(StatusColor(), Vector(0.45, 0.85, 0.2));
  EXPECT_FALSE(OptionsLeftBehind());
  // The button must be usable again, because the same window exports a second time below.
  EXPECT_TRUE(Gadget(1000).enabled);

  // SELECTION_ADD keeps Red selected, so the second export has 1 + 3 = 4 materials.
  for (const char* name : {"A", "B", "C"}) scene->SetActiveMaterial(CopyOfRed(name), SELECTION_ADD);
  hosttest::PressButton(*window, 1000);
  const std::string text = Status();
  EXPECT_EQ(text.rfind("4 materials (", 0), 0u) << text;
  // Longer lists of names are cut short with dots. Only the two ends of the text are checked,
  // which leaves open which names are shown.
  EXPECT_NE(text.find(", ...) exported successfully"), std::string::npos) << text;
}

TEST_F(MaterialExportWindow, TheLookOfTheSelectedObjectsGoesToAMaterialxFile) {
  // The dialog has no field for the objects: they come from the selection in the scene, so Cube
  // must be active before the button is pressed.
  scene->SetActiveObject(scene->SearchObject(String("Cube")));
  Open();
  SetPath(tree.Path("look"));
  hosttest::PickValue(*window, kMedFormat, GeData(Int32(kMaterialExportMaterialx)));
  hosttest::PickValue(*window, kMedMode, GeData(Int32(kMaterialxLookMode)));
  // A name other than the default look1 shows that the typed text reaches the export and the
  // status line.
  hosttest::EditText(*window, kMedLook, String("main"));
  hosttest::PressButton(*window, 1000);
  EXPECT_EQ(Status(), "Look 'main' exported successfully");
  EXPECT_TRUE(fs::exists(tree.Path("look.mtlx")));
  EXPECT_FALSE(OptionsLeftBehind());
}

TEST_F(MaterialExportWindow, RequestsWithoutWhatTheyNeedAreRefusedBeforeTheCommand) {
  // No case selects an object, so the last one can reach the check for it.
  scene->SetActiveObject(nullptr);
  Open();
  SetPath(tree.Path("out"));
  // The second case lacks both the look name and an object, and the text asks for the name, so the
  // name is checked first.
  const struct {
    Int32 format, mode;
    const char* look;
    bool selectMaterial;
    const char* text;
  } cases[] = {
      {kMaterialExportOsc, kMaterialxMaterialsMode, "look1", false, "Please select the Ostrel Materials you want to export"},
      {kMaterialExportMaterialx, kMaterialxLookMode, "", false, "Please set the look name"},
      // Only a material selected: without an object the look would be the whole scene's.
      {kMaterialExportMaterialx, kMaterialxLookMode, "main", true,
       "Please select the objects which look you want to export"},
  };
  // All cases share one open window, so each pass sets the selection and every field again;
  // otherwise values of the case before would remain.
  for (const auto& c : cases) {
    scene->SetActiveMaterial(c.selectMaterial ? red : nullptr);
    hosttest::PickValue(*window, kMedFormat, GeData(c.format));
    hosttest::PickValue(*window, kMedMode, GeData(c.mode));
    hosttest::EditText(*window, kMedLook, String(c.look));
    hosttest::PressButton(*window, 1000);
    EXPECT_EQ(Status(), c.text);
    // Yellow marks a refused request, apart from the green of a success and the red of a failed
    // export.
    EXPECT_EQ(StatusColor(), Vector(1.0, 1.0, 0.4)) << c.text;
    EXPECT_FALSE(OptionsLeftBehind()) << c.text;
  }
  // A valid path was set for all cases, so the empty folder shows that no request wrote a file.
  EXPECT_TRUE(fs::is_empty(tree.Root()));
}

TEST_F(MaterialExportWindow, AFailedExportPointsToTheConsole) {
  scene->SetActiveMaterial(red);
  Open();
  // The request is complete and passes the dialog's own checks; it fails later, because a plain
  // file stands where the folder is needed.
  SetPath(tree.AddFile("blocker") + "/m");
  hosttest::PressButton(*window, 1000);
  EXPECT_EQ(Status(), "Material export failed! Please check the console (Shift + F10) for more details.");
  EXPECT_EQ(StatusColor(), Vector(0.95, 0.2, 0.1));
  // The options entry must be removed after a failure just as after a success.
  EXPECT_FALSE(OptionsLeftBehind());
}

}  // namespace

}  // namespace material_export_dialog_test
