// Imager presets: the chain's presets (menu, save with its questions, load through the
// "USD" files, delete) and the presets of one imager, in a temporary preset folder.
#include <fstream>
#include <string>
#include <vector>

#include "support/RendererElements.h"
#include "support/RendererVideoPost.h"
#include "support/TempFolderTree.h"
#include "support/TranslatorFixture.h"
#include "c4d_baseshader.h"
#include "c4d_file.h"
#include "c4d_videopost.h"
#include "host_testing_app.h"
#include "host_testing_dialogs.h"
#include "plugin/imagers/ImagerPresets.h"
#include "plugin/translators/scene/ImagerTranslatorUtil.h"
#include "plugin/imagers/OstrelImager.h"
#include "plugin/preferences/OstrelPreferences.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/C4DOxImagers.h"
#include "plugin/util/host/HostConversions.h"

namespace imager_presets_test {  // this file's helpers and tests, apart from its neighbours'

using namespace translator_fixture;

namespace {

// Settings are addressed by the hash of their "kind.parameter" name, so a misspelt name raises no
// error but leads to another id, which reads as unset.
Int32 Id(const char* name) { return ParamIdHash(name); }

// The preset functions take neither a document nor a folder: they work on the active document and
// on the folder in the preferences. The fixture therefore swaps both for its own and puts them
// back afterwards. A test builds a chain with AddImager, scripts the dialog answers, calls the
// preset function and then looks at Chain(), the files and Boxes().
class ImagerPresetsTest : public TranslatorTest {
protected:
  void SetUp() override {
    RegisterRendererVideoPostForProcess();  // the exports render through it
    TranslatorTest::SetUp();
    renderer_elements::RegisterRendererElements();
    // Remembered before the test document becomes the active one, since afterwards it could no
    // longer be asked for.
    previousActive = GetActiveDocument();
    InsertBaseDocument(doc);  // the presets act on the active document
    SetActiveDocument(doc);
    // A copy of the whole container, taken before the folder is changed, so that TearDown restores
    // the preferences in one assignment.
    saved = *GetOstrelPreferences();
    GetOstrelPreferences()->SetFilename(POSTREL_IMAGER_PRESET_FOLDER, Filename(String(tree.Path("presets").c_str())));
    // Drops scripted answers and recorded boxes, so that a script left unused by one test cannot
    // answer a dialog of the next.
    hosttest::ResetUserInterface();
  }
  void TearDown() override {
    // The earlier document becomes active again before this one is freed, otherwise the
    // application would be left with a freed document as its active one.
    SetActiveDocument(previousActive);
    KillDocument(doc);  // taken out of the application and freed
    *GetOstrelPreferences() = saved;
    hosttest::ResetUserInterface();
    TranslatorTest::TearDown();
  }
  // The render data owns the imager once it is inserted. Calls append, so their order is the
  // chain's order. The returned pointer is good until the chain is replaced.
  BaseVideoPost* AddImager(const char* name, const char* kind) {
    BaseVideoPost* imager = renderer_elements::AllocImager(name, kind);
    doc->GetActiveRenderData()->InsertVideoPostLast(imager);
    return imager;
  }
  // Other video posts are skipped and each name is followed by a blank: "Grade" and "Tone" give
  // "Grade Tone ", an empty chain gives "".
  std::string Chain() {
    std::string names;
    for (BaseVideoPost* vp = doc->GetActiveRenderData()->GetFirstVideoPost(); vp; vp = vp->GetNext())
      if (vp->GetType() == kOstrelImagerVideoPostId) names += StringToStdString(vp->GetName()) + " ";
    return names;
  }
  // The save dialog, answered with the text (OK pressed).
  static void ScriptName(const char* text) {
    // The script runs later, when the dialog opens, so it has to be set before
    // ShowSavePresetDialog. It keeps the bare pointer, so the text must live until then, as the
    // string literals passed here do.
    hosttest::ScriptModalSession([text](GeDialog& dialog) {
      // The name goes in before the button is pressed, because the press ends the dialog with
      // whatever the field holds.
      hosttest::EditText(dialog, 201, String(text));
      hosttest::PressButton(dialog, 300);
    });
  }
  std::string Preset(const char* name) { return tree.Path(std::string("presets/") + name + ".usda"); }
  // The texts of the dialogs recorded since the last reset, oldest first, so back() is the newest.
  static std::vector<std::string> Boxes() {
    std::vector<std::string> texts;
    for (const auto& record : hosttest::Dialogs()) texts.push_back(record.text);
    return texts;
  }

  TempFolderTree tree;
  BaseContainer saved;
  BaseDocument* previousActive = nullptr;
};

TEST_F(ImagerPresetsTest, AnEmptyFolderOffersNoneAndFile) {
  ImagerPresetMenu catalogue;
  const BaseContainer menu = BuildImagerPresetMenu(catalogue);
  // Loading and deleting are submenus, held as containers under 100 and 300, while saving and
  // showing the folder are plain entries under 200 and 400.
  const BaseContainer* load = menu.GetContainerInstance(100);
  const BaseContainer* remove = menu.GetContainerInstance(300);
  ASSERT_NE(load, nullptr);
  ASSERT_NE(remove, nullptr);
  EXPECT_EQ(StringToStdString(load->GetString(2)), "<none>");
  EXPECT_EQ(StringToStdString(load->GetString(103)), "file...");
  EXPECT_EQ(StringToStdString(remove->GetString(2)), "<none>");
  EXPECT_EQ(StringToStdString(menu.GetString(200)), "Save...");
  EXPECT_EQ(StringToStdString(menu.GetString(400)), "Show Folder...");
  catalogue.HandleCommand(2);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(ImagerPresetsTest, CommandIds) {
  struct Case {
    Int32 id;
    bool command;
  };
  // The cases sit on the borders of the ranges. Presets to load count from 10000 and presets to
  // delete from 20000, so 10000 to 29999 are commands, while 9999 and 30000 are not. 100 and 300
  // are the submenus themselves and 2 is the placeholder.
  const Case cases[] = {{2, false}, {100, false}, {103, true}, {200, true}, {300, false}, {400, true},
                        {9999, false}, {10000, true}, {29999, true}, {30000, false}};
  for (const Case& c : cases) EXPECT_EQ(IsImagerPresetCommand(c.id), c.command) << c.id;
}

// A chain saved as a preset comes back in order through its "USD" file.
TEST_F(ImagerPresetsTest, SaveAndLoadTheChainThroughAUsdFile) {
  AddImager("Grade", "imager_color_correct");
  AddImager("Tone", "imager_tonemap");
  ScriptName("Look");
  ShowSavePresetDialog();
  ASSERT_TRUE(GeFExist(Filename(String(Preset("Look").c_str()))));
  std::ifstream file(Preset("Look"));
  std::string first;
  std::getline(file, first);
  // With a start position of 0, rfind can match at the very beginning and nowhere else, so the
  // result is 0 for a line with this prefix and npos for others.
  EXPECT_EQ(first.rfind("#usda 1.0", 0), 0u) << first;

  // Another chain, then the preset: the saved chain replaces it.
  C4DOxImagers::ReplaceImagerChain(doc, {renderer_elements::AllocImager("Other", "imager_exposure")});
  // The catalogue is filled while the menu is built and later turns a chosen id back into its
  // file, so the same object has to serve both calls.
  ImagerPresetMenu catalogue;
  const BaseContainer menu = BuildImagerPresetMenu(catalogue);
  EXPECT_EQ(StringToStdString(menu.GetContainerInstance(100)->GetString(10000)), "Look");
  catalogue.HandleCommand(10000);
  // "Other" is gone and the two imagers stand in their saved order: loading replaces the chain and
  // does not append to it.
  EXPECT_EQ(Chain(), "Grade Tone ");
}

// What a chain preset brings back besides names and order: renderer parameters of each
// type, the host-side switches and the switched-off state.
TEST_F(ImagerPresetsTest, AChainPresetKeepsTheImagersSettingsAndSwitches) {
  BaseContainer* overlay = GetImagerSettings(AddImager("Stamp", "imager_overlay"));
  // Quotes, a line break and angle brackets are the characters most easily lost when a string is
  // written to a text file and read back.
  overlay->SetString(Id("imager_overlay.text"), String("Shot \"A\"\nframe <frame>"));
  overlay->SetInt32(Id("imager_overlay.font_size"), 24);
  overlay->SetVector(Id("imager_overlay.font_color"), Vector(0.25, 0.5, 1.0));
  overlay->SetBool(Id("imager_overlay.use_suffix"), true);
  overlay->SetString(Id("imager_overlay.output_suffix"), String("_stamped"));
  BaseContainer* tone = GetImagerSettings(AddImager("Tone", "imager_tonemap"));
  tone->SetInt32(Id("imager_tonemap.mode"), 1);
  tone->SetFloat(Id("imager_tonemap.reinhard_shadows"), 0.25);
  BaseVideoPost* denoiser = AddImager("Clean", "imager_denoiser_optix");
  GetImagerSettings(denoiser)->SetBool(Id("imager_denoiser_optix.clamp"), true);
  GetImagerSettings(denoiser)->SetFloat(Id("imager_denoiser_optix.clamp_max"), 4.0);
  // The on/off state is set on the video post and not in the settings container, so it needs a
  // check of its own.
  SetVideoPostEnabled(denoiser, false);
  ScriptName("Look");
  ShowSavePresetDialog();

  // From here on the three pointers above refer to the replaced chain, so each one is fetched
  // again before it is read.
  C4DOxImagers::ReplaceImagerChain(doc, {renderer_elements::AllocImager("Other", "imager_exposure")});
  ImagerPresetMenu catalogue;
  BuildImagerPresetMenu(catalogue);
  catalogue.HandleCommand(10000);
  // Fatal on purpose: the checks below step to the second and third imager and would follow a null
  // pointer in a shorter chain.
  ASSERT_EQ(Chain(), "Stamp Tone Clean ");
  // Other video posts may come before the imagers, so the search goes by type instead of taking
  // the first entry.
  BaseVideoPost* first = doc->GetActiveRenderData()->GetFirstVideoPost();
  while (first && first->GetType() != kOstrelImagerVideoPostId) first = first->GetNext();
  ASSERT_NE(first, nullptr);
  overlay = GetImagerSettings(first);
  EXPECT_EQ(StringToStdString(overlay->GetString(Id("imager_overlay.text"))), "Shot \"A\"\nframe <frame>");
  EXPECT_EQ(overlay->GetInt32(Id("imager_overlay.font_size")), 24);
  EXPECT_EQ(overlay->GetVector(Id("imager_overlay.font_color")), Vector(0.25, 0.5, 1.0));
  EXPECT_TRUE(overlay->GetBool(Id("imager_overlay.use_suffix")));
  EXPECT_EQ(StringToStdString(overlay->GetString(Id("imager_overlay.output_suffix"))), "_stamped");
  // Plain GetNext is enough from here, as the loaded imagers follow one another directly.
  tone = GetImagerSettings(first->GetNext());
  EXPECT_EQ(tone->GetInt32(Id("imager_tonemap.mode")), 1);
  EXPECT_DOUBLE_EQ(tone->GetFloat(Id("imager_tonemap.reinhard_shadows")), 0.25);
  denoiser = first->GetNext()->GetNext();
  EXPECT_FALSE(IsVideoPostEnabled(denoiser));
  EXPECT_TRUE(GetImagerSettings(denoiser)->GetBool(Id("imager_denoiser_optix.clamp")));
  EXPECT_DOUBLE_EQ(GetImagerSettings(denoiser)->GetFloat(Id("imager_denoiser_optix.clamp_max")), 4.0);
}

TEST_F(ImagerPresetsTest, AnExistingPresetIsOverwrittenOnlyAfterYes) {
  // The content is no valid preset, which makes any rewriting of the file show up.
  tree.AddFile("presets/Look.usda", "old");
  AddImager("Grade", "imager_color_correct");
  ScriptName("Look");
  // Both answers are set before the call: the name for the dialog, then No for the question that
  // the existing file raises.
  hosttest::ScriptDialogAnswer(GEMB_R_NO);
  ShowSavePresetDialog();
  std::ifstream kept(Preset("Look"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "old");
  // Stops the test here if no question came, because back() on an empty vector is undefined.
  ASSERT_FALSE(Boxes().empty());
  EXPECT_EQ(Boxes().back(), "Preset 'Look' already exists.\n\nDo you want to overwrite it?");
}

// A typed name never leaves the preset folder.
TEST_F(ImagerPresetsTest, NamesThatCouldLeaveTheFolderAreRefused) {
  AddImager("Grade", "imager_color_correct");
  // One step to the parent folder and both kinds of separator. Taken as a path, "../escape" would
  // land beside the preset folder and "a/b" in a subfolder of it.
  for (const char* name : {"../escape", "a/b", "a\\b"}) {
    SCOPED_TRACE(name);
    // Reset for each name, so that the count of one box below belongs to this name alone.
    hosttest::ResetUserInterface();
    ScriptName(name);
    ShowSavePresetDialog();
    EXPECT_TRUE(tree.Path("presets").empty() || !GeFExist(Filename(String(tree.Path("escape.usda").c_str()))));
    EXPECT_FALSE(GeFExist(Filename(String(tree.Path("presets/a/b.usda").c_str()))));
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("Invalid preset name", 0), 0u) << boxes[0];
  }
  std::vector<std::string> files;
  // Looks at the folder once after all three names, which also catches a preset saved there under
  // an altered name.
  CollectImagerPresetFiles(Filename(String(tree.Path("presets").c_str())), files);
  EXPECT_TRUE(files.empty());
}

// The typed name is the file's name as it stands, blanks and all.
TEST_F(ImagerPresetsTest, ATypedNameIsSavedAsItIsTyped) {
  AddImager("Grade", "imager_color_correct");
  ScriptName(" Look ");
  ShowSavePresetDialog();
  EXPECT_TRUE(GeFExist(Filename(String(Preset(" Look ").c_str()))));
  // A trimmed name would have produced this file.
  EXPECT_FALSE(GeFExist(Filename(String(Preset("Look").c_str()))));
}

TEST_F(ImagerPresetsTest, OnlyUsdFilesAreListedSortedAndDeletingAsksByName) {
  // "b" is created before "a", so the expected order cannot come from the order of creation.
  tree.AddFile("presets/b.usda");
  tree.AddFile("presets/a.usda");
  tree.AddFile("presets/notes.txt");
  ImagerPresetMenu catalogue;
  const BaseContainer menu = BuildImagerPresetMenu(catalogue);
  const BaseContainer* remove = menu.GetContainerInstance(300);
  EXPECT_EQ(StringToStdString(remove->GetString(20000)), "a");
  EXPECT_EQ(StringToStdString(remove->GetString(20001)), "b");
  // DA_NIL means that nothing is stored under the id: the text file got no third entry.
  EXPECT_EQ(remove->GetType(20002), DA_NIL);
  hosttest::ScriptDialogAnswer(GEMB_R_NO);
  catalogue.HandleCommand(20001);
  EXPECT_TRUE(GeFExist(Filename(String(Preset("b").c_str()))));
  EXPECT_EQ(Boxes().back(), "Are you sure you want to delete preset 'b'?");
  // No answer is scripted this time and the deletion goes ahead. The refused attempt before left
  // the catalogue's ids valid.
  catalogue.HandleCommand(20001);
  EXPECT_FALSE(GeFExist(Filename(String(Preset("b").c_str()))));
}

// A preset of one imager replaces its settings but not where it applies.
TEST_F(ImagerPresetsTest, ASingleImagerPresetKeepsTheSelectionSettings) {
  BaseVideoPost* tone = AddImager("Tone", "imager_tonemap");
  // The imager's settings live in its first shader, and the preset functions for one imager take
  // that shader.
  BaseShader* shader = tone->GetFirstShader();
  BaseContainer* bc = shader->GetDataInstance();
  bc->SetFloat(Id("imager_tonemap.filmic_white_point"), 4.0);
  // Presets of one imager go into a subfolder named after its kind, below the folder of the chain
  // presets.
  const std::string path = StringToStdString(OstrelImager::GetPresetFolder(shader).GetString()) + "/soft.usda";
  EXPECT_EQ(path, tree.Path("presets/imager_tonemap/soft.usda"));
  OstrelImager::SavePreset(shader, path);
  ASSERT_TRUE(GeFExist(Filename(String(path.c_str()))));

  // All four values change after saving. The load must bring the white point back from 9 to 4,
  // while the driver and layer choices must keep what was set here and not take the preset's
  // state.
  bc->SetFloat(Id("imager_tonemap.filmic_white_point"), 9.0);
  bc->SetInt32(IMAGER_DRIVER_MODE, 1);
  bc->SetInt32(IMAGER_LAYER_SELECTION, 2);
  bc->SetString(IMAGER_LAYER_CUSTOM, String("N"));
  // Both counts are taken right before the load, so the edits above do not count as changes made
  // by it.
  const UInt32 videoPostDirty = tone->GetDirty(DIRTYFLAGS_DATA);
  const UInt32 shaderDirty = shader->GetDirty(DIRTYFLAGS_DATA);
  OstrelImager::LoadPreset(shader, path);
  // The video post is marked changed; the shader's own count is left to the host.
  EXPECT_NE(tone->GetDirty(DIRTYFLAGS_DATA), videoPostDirty);
  EXPECT_EQ(shader->GetDirty(DIRTYFLAGS_DATA), shaderDirty);
  // Fetched again, so the checks do not depend on the old pointer surviving the load.
  bc = shader->GetDataInstance();
  EXPECT_DOUBLE_EQ(bc->GetFloat(Id("imager_tonemap.filmic_white_point")), 4.0);
  EXPECT_EQ(bc->GetInt32(IMAGER_DRIVER_MODE), 1);
  EXPECT_EQ(bc->GetInt32(IMAGER_LAYER_SELECTION), 2);
  EXPECT_EQ(StringToStdString(bc->GetString(IMAGER_LAYER_CUSTOM)), "N");
  EXPECT_EQ(Chain(), "Tone ");

  BaseContainer menu;
  std::unordered_map<Int32, std::string> paths;
  OstrelImager::BuildPresetMenu(menu, shader, paths);
  // The menu id is the hash of the file name without its ending, and the map leads from that id to
  // the full path.
  EXPECT_EQ(StringToStdString(menu.GetString(Id("soft"))), "soft");
  EXPECT_EQ(paths[Id("soft")], path);

  // A missing file is reported and changes nothing.
  OstrelImager::LoadPreset(shader, tree.Path("presets/imager_tonemap/gone.usda"));
  EXPECT_EQ(Boxes().back(), "Failed to load imager preset:\n\n" + tree.Path("presets/imager_tonemap/gone.usda"));
  // Still the 4.0 of the successful load: the failed one did not reset the settings.
  EXPECT_DOUBLE_EQ(shader->GetDataInstance()->GetFloat(Id("imager_tonemap.filmic_white_point")), 4.0);
}

}  // namespace

}  // namespace imager_presets_test
