// The complex-IOR presets (built-ins and user preset files) and the complex-IOR node that
// keeps its two parameter sets in step and offers the presets.
#include "ShaderGraphNodeFixture.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host_testing_app.h"
#include "host_testing_dialogs.h"
#include "plugin/shadernodes/ComplexIorPresets.h"
#include "plugin/shadernodes/OstrelComplexIORShader.h"
#include "plugin/util/documents/MaterialQueries.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolderTree.h"

namespace complex_ior_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

namespace fs = std::filesystem;

// ---- preset files

TEST(ComplexIorPresetFile, ReadsWhatTheFormatAllows) {
  // The expected values apply to refused texts as well: mode 0 and zero vectors show that a text
  // without the header leaves the preset at its defaults.
  struct Case {
    const char* text;
    bool read;
    Int32 mode;
    Vector n, k;
  };
  const Case cases[] = {
      {"# complex_ior preset v1\n\nmode: 1\nn: 0.5 0.25 2\nk: 3 4 5\n", true, 1, {0.5, 0.25, 2}, {3, 4, 5}},
      {"# COMPLEX_IOR PRESET V7\nn: 1 2 3\nmode: 1", true, 1, {1, 2, 3}, {0, 0, 0}},  // any version, no k
      {"# complex_ior preset v1\nn : 1 2 3\nk: 1 1 1\nk: 2 2 2\n", true, 0, {0, 0, 0}, {2, 2, 2}},  // "n " is no key
      {"# complex_ior preset v1\nn: 1 x 3\n", true, 0, {1, 0, 0}, {0, 0, 0}},  // values up to the first bad one
      {"complex_ior\nn: 1 2 3\n", false, 0, {0, 0, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    // A new preset for every case, so that a key absent from the text shows its default and not a
    // value from the case before.
    ComplexIorPreset preset;
    EXPECT_EQ(ParseComplexIorPreset(c.text, preset), c.read) << c.text;
    EXPECT_EQ(preset.mode, c.mode) << c.text;
    EXPECT_EQ(preset.n, c.n) << c.text;
    // A repeated key overwrites the earlier one: of "k: 1 1 1" and "k: 2 2 2" the second remains.
    EXPECT_EQ(preset.k, c.k) << c.text;
  }
}

TEST(ComplexIorPresetFile, WritesSixDecimalsInTheCLocale) {
  ComplexIorPreset preset;
  preset.mode = 1;
  preset.n = Vector(0.18309, 0.42203, 1.373);
  preset.k = Vector(3.4241, 2.3461, 1.7706);
  // The text is compared as a whole, including the blank line after the header and the order mode,
  // n, k. Short numbers are padded, so 1.373 is written as 1.373000.
  EXPECT_EQ(FormatComplexIorPreset(preset),
            "# complex_ior preset v1\n\nmode: 1\nn: 0.183090 0.422030 1.373000\nk: 3.424100 2.346100 1.770600\n");
}

// Gives each test a temporary folder as the host's folder root. The preset list is shared by the
// whole process, so it is loaded anew at both ends of a test and user presets don't leak into the
// next one.
class ComplexIorTest : public ShaderGraphNodeTest {
protected:
  void SetUp() override {
    ShaderGraphNodeTest::SetUp();
    // The root has to be set before Load, which looks for the preset folder below it.
    hosttest::SetHostFolderRoot(home.Path(""));
    hosttest::ResetUserInterface();
    hosttest::ResetDialogs();
    GetComplexIorPresets().Load();
  }
  void TearDown() override {
    hosttest::SetHostFolderRoot("");
    // Reloading after the root was changed removes this test's user presets from the shared list;
    // the temporary folder is deleted later, together with the fixture.
    GetComplexIorPresets().Load();
    hosttest::ResetDialogs();
    ShaderGraphNodeTest::TearDown();
  }
  std::string PresetFolder() const { return FilenameToStdString(GetComplexIorPresetFolder()); }
  // Creates the folder on demand, since a test starts without one. The list doesn't notice the new
  // file by itself: Load has to be called afterwards.
  void AddPresetFile(const std::string& name, const std::string& text) {
    fs::create_directories(PresetFolder());
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement, before a test can load it.
    std::ofstream(fs::path(PresetFolder()) / name) << text;
  }
  // User presets get a trailing "*", which keeps a built-in and a user preset of the same name
  // apart, as in "gold" and "gold*".
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const ComplexIorPreset& preset : GetComplexIorPresets().GetPresets())
      names.push_back(preset.name + (preset.user ? "*" : ""));
    return names;
  }
  // Collects the texts of the dialogs shown so far. Tests that count them for a single step call
  // ResetUserInterface() before it.
  std::vector<std::string> Warnings() const {
    std::vector<std::string> texts;
    for (const auto& dialog : hosttest::Dialogs()) texts.push_back(dialog.text);
    return texts;
  }
  GvNode* NewNode() {
    GvNode* node = master->CreateNode(master->GetRoot(), kOstrelComplexIorNodeId);
    EXPECT_NE(node, nullptr);
    return node;
  }

  TempFolderTree home;
};

// The order matters beyond this comparison: the material parameter counts the metals from 1, with
// 0 for custom values, so material 3 is gold and is found at index 2 of the list.
const std::vector<std::string> kBuiltIns = {"aluminum", "copper",  "gold",     "iron",   "lead",  "magnesium",
                                            "mercury",  "nickel",  "platinum", "silver", "sodium"};

TEST_F(ComplexIorTest, TheListHoldsTheBuiltInsThenTheReadableUserFilesByPath) {
  EXPECT_EQ(Names(), kBuiltIns) << "no preset folder";
  const ComplexIorPreset* aluminum = GetComplexIorPresets().Find(ParamIdHash("aluminum"));
  ASSERT_NE(aluminum, nullptr);
  // The comparison is exact on purpose: 1.3424 rounded to a float and widened gives this number,
  // while the same value kept in double precision would fail.
  EXPECT_EQ(aluminum->n.x, 1.3423999547958374) << "single precision, widened";

  AddPresetFile("My Metal.preset", "# COMPLEX_IOR PRESET V7\nmode: 1\nn: 1 2 3\n");
  // A header alone makes a valid preset, and the file extension is matched regardless of case.
  AddPresetFile("Bright.PRESET", "# complex_ior preset v1\n");
  // The content would be valid, so it is the extension that keeps this file out of the list.
  AddPresetFile("notes.txt", "# complex_ior preset v1\n");
  AddPresetFile("broken.preset", "mode: 1\n");
  hosttest::ClearConsole();
  GetComplexIorPresets().Load();
  std::vector<std::string> expected = kBuiltIns;
  // User files follow the built-ins in the order of their paths, not in the order they were
  // created: Bright comes before My Metal.
  expected.insert(expected.end(), {"Bright*", "My Metal*"});
  EXPECT_EQ(Names(), expected);
  const auto lines = hosttest::ConsoleLines();
  const std::string broken = fs::path(PresetFolder()) / "broken.preset";
  // The report is searched for in all lines, because its position and the text around it aren't
  // part of what is tested.
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
    return line.find("invalid complex_ior preset: " + broken) != std::string::npos;
  }));
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
    return line.find("   missing header: # complex_ior preset v[version]") != std::string::npos;
  }));
}

TEST_F(ComplexIorTest, SavedPresetsComeBackAndDeletingTwiceSucceeds) {
  ComplexIorPresets& list = GetComplexIorPresets();
  ComplexIorPreset gold;
  gold.name = "gold";
  gold.id = ParamIdHash("gold");
  gold.mode = 1;
  gold.n = Vector(1.1234567, 2, 3);
  ASSERT_TRUE(SaveComplexIorPreset(list, &gold));
  EXPECT_TRUE(fs::exists(fs::path(PresetFolder()) / "gold.preset"));
  // Nothing calls Load here: saving brings the list up to date by itself.
  EXPECT_EQ(Names().back(), "gold*");
  // Both presets have the same id. Find returns the first match, and the built-ins stand at the
  // front of the list.
  EXPECT_FALSE(list.Find(gold.id)->user) << "the built-in of the name is found first";
  // The value passes through the file: 1.1234567 is written as 1.123457 and read back as a float,
  // so digits beyond that are lost.
  EXPECT_EQ(list.GetPresets().back().n.x, static_cast<Float>(1.123457f)) << "six decimals, single precision";

  ComplexIorPreset dotted;
  // A dot inside the name must not be taken for a file extension: ".preset" is appended and ".v2"
  // stays, so the file of the preset "gold" isn't touched.
  dotted.name = "gold.v2";
  ASSERT_TRUE(SaveComplexIorPreset(list, &dotted));
  EXPECT_TRUE(fs::exists(fs::path(PresetFolder()) / "gold.v2.preset"));
  EXPECT_EQ(Names().back(), "gold.v2*");

  EXPECT_TRUE(DeleteComplexIorPreset(list, &dotted));
  EXPECT_TRUE(DeleteComplexIorPreset(list, &dotted)) << "a file already gone";
  // No preset at all counts as success for both functions, without a dialog.
  EXPECT_TRUE(SaveComplexIorPreset(list, nullptr));
  EXPECT_TRUE(DeleteComplexIorPreset(list, nullptr));
  EXPECT_TRUE(Warnings().empty());
}

// A save that fails part-way (the disk full) reports it and leaves the preset of that name as
// it was, with nothing else left in the folder.
TEST_F(ComplexIorTest, AFailedSaveKeepsTheOldPresetWhole) {
  ComplexIorPresets& list = GetComplexIorPresets();
  ComplexIorPreset gold;
  gold.name = "gold";
  gold.n = Vector(1, 2, 3);
  ASSERT_TRUE(SaveComplexIorPreset(list, &gold));
  const fs::path file = fs::path(PresetFolder()) / "gold.preset";
  std::ifstream before(file);
  // The bytes of the first save are kept to compare the file with them after the failure.
  const std::string saved((std::istreambuf_iterator<char>(before)), {});
  gold.n = Vector(4, 5, 6);
  {
    // The limit holds for this block. The header line alone has 23 characters, far more than 8, so
    // the save can't get its text written in full.
    FileSizeLimit full(8);
    EXPECT_FALSE(SaveComplexIorPreset(list, &gold));
  }
  EXPECT_EQ(Warnings().size(), 1u);
  std::ifstream after(file);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), {}), saved);
  // Counts all entries of the folder: a partly written helper file left beside the preset would
  // make it two.
  EXPECT_EQ(std::distance(fs::directory_iterator(PresetFolder()), fs::directory_iterator()), 1);
}

// A typed name becomes a file name: one that leaves the preset folder, hides itself or
// cannot be held is refused whole, never shortened.
TEST_F(ComplexIorTest, NamesThatAreNoPlainFileNameAreRefused) {
  // Covers separators of both kinds, a parent folder with and without a name after it, a leading
  // dot, a control character and a name that is too long.
  const std::string names[] = {"../escape", "a/b", "a\\b", ".hidden", "tab\tname", "..", std::string(600, 'x')};
  for (const std::string& name : names) {
    // Resets the recorded dialogs, so that exactly one warning is expected for each name.
    hosttest::ResetUserInterface();
    ComplexIorPreset preset;
    preset.name = name;
    EXPECT_FALSE(SaveComplexIorPreset(GetComplexIorPresets(), &preset)) << name;
    EXPECT_EQ(Warnings().size(), 1u) << name;
  }
  std::error_code error;
  // Either state is fine: the folder may never have been created, or it may exist without content.
  EXPECT_TRUE(!fs::exists(PresetFolder(), error) || fs::is_empty(PresetFolder())) << "nothing written";
  // This is where "../escape" would have ended up, outside the folder checked above.
  EXPECT_FALSE(fs::exists(fs::path(PresetFolder()).parent_path() / "escape.preset"));
}

// ---- the node

TEST_F(ComplexIorTest, EditingOneParameterSetRecomputesTheOther) {
  GvNode* node = NewNode();
  BaseContainer& data = Data(node);
  EXPECT_EQ(data.GetInt32(COMPLEX_IOR_CUSTOM_PRESET), 0);
  EXPECT_NEAR(data.GetVector(COMPLEX_IOR_N).z, 1.3164, 1e-6) << "the entry's defaults";

  const Vector n(0.18309, 0.42203, 1.373), k(3.4241, 2.3461, 1.7706);
  // K is written straight into the container and triggers nothing. The user edit of N that follows
  // starts the conversion, which then uses both values.
  data.SetVector(COMPLEX_IOR_K, k);
  SetByUser(node, COMPLEX_IOR_N, GeData(n));
  const Vector reflectivity = data.GetVector(COMPLEX_IOR_REFLECTIVITY), edgeTint = data.GetVector(COMPLEX_IOR_EDGETINT);
  EXPECT_NE(reflectivity, Vector(0.955, 0.638, 0.538));
  // The old values are overwritten with 9, so getting n and k back can only come from the
  // conversion of reflectivity and edge tint.
  data.SetVector(COMPLEX_IOR_N, Vector(9.0));
  data.SetVector(COMPLEX_IOR_K, Vector(9.0));
  SetByUser(node, COMPLEX_IOR_REFLECTIVITY, GeData(reflectivity));
  for (int c = 0; c < 3; ++c) {
    // The way there and back isn't exact in floating point, hence the tolerance.
    EXPECT_NEAR(data.GetVector(COMPLEX_IOR_N)[c], n[c], 1e-4) << c;
    EXPECT_NEAR(data.GetVector(COMPLEX_IOR_K)[c], k[c], 1e-4) << c;
  }
  // Editing one value of a set recomputes the other set and leaves its partner exactly as it was.
  EXPECT_EQ(data.GetVector(COMPLEX_IOR_EDGETINT), edgeTint);

  // Reflectivity 1 and above, and edge tints outside [0, 1], still give finite values.
  data.SetVector(COMPLEX_IOR_EDGETINT, Vector(2.0, -1.0, 0.5));
  // The components are converted independently: the first pairs reflectivity 1.0 with tint 2.0,
  // the second 1.5 with -1.0, and the third stays within range.
  SetByUser(node, COMPLEX_IOR_REFLECTIVITY, GeData(Vector(1.0, 1.5, 0.5)));
  for (int c = 0; c < 3; ++c) {
    EXPECT_TRUE(std::isfinite(data.GetVector(COMPLEX_IOR_N)[c])) << c;
    EXPECT_TRUE(std::isfinite(data.GetVector(COMPLEX_IOR_K)[c])) << c;
  }
}

TEST_F(ComplexIorTest, AChosenMetalDisablesTheCustomValuesUntilItIsCopied) {
  GvNode* node = NewNode();
  BaseContainer& data = Data(node);
  struct Case {
    Int32 material, mode, selected;
    std::vector<Int32> enabled;
  };
  // The enabled ids are collected in this order and compared as a list, so the cases must name
  // theirs in the same order.
  const std::vector<Int32> all = {COMPLEX_IOR_MODE,         COMPLEX_IOR_CUSTOM_PRESET, COMPLEX_IOR_SAVE_PRESET,
                                  COMPLEX_IOR_SAVEAS_PRESET, COMPLEX_IOR_DELETE_PRESET, COMPLEX_IOR_REFLECTIVITY,
                                  COMPLEX_IOR_EDGETINT,      COMPLEX_IOR_N,             COMPLEX_IOR_K,
                                  COMPLEX_IOR_EDIT_PRESET};
  // A chosen metal leaves just the edit button, whatever preset is selected. With custom values
  // the mode decides between reflectivity with edge tint (0) and n with k (1), and deleting needs
  // a selection other than 0.
  const Case cases[] = {
      {3, 0, 5, {COMPLEX_IOR_EDIT_PRESET}},
      {0, 0, 0, {COMPLEX_IOR_MODE, COMPLEX_IOR_CUSTOM_PRESET, COMPLEX_IOR_SAVE_PRESET, COMPLEX_IOR_SAVEAS_PRESET,
                 COMPLEX_IOR_REFLECTIVITY, COMPLEX_IOR_EDGETINT}},
      {0, 1, 5, {COMPLEX_IOR_MODE, COMPLEX_IOR_CUSTOM_PRESET, COMPLEX_IOR_SAVE_PRESET, COMPLEX_IOR_SAVEAS_PRESET,
                 COMPLEX_IOR_DELETE_PRESET, COMPLEX_IOR_N, COMPLEX_IOR_K}},
  };
  for (const Case& c : cases) {
    data.SetInt32(COMPLEX_IOR_MATERIAL, c.material);
    data.SetInt32(COMPLEX_IOR_MODE, c.mode);
    data.SetInt32(COMPLEX_IOR_CUSTOM_PRESET, c.selected);
    std::vector<Int32> enabled;
    for (Int32 id : all)
      if (Enabled(node, id)) enabled.push_back(id);
    EXPECT_EQ(enabled, c.enabled) << c.material << " " << c.mode << " " << c.selected;
  }

  data.SetInt32(COMPLEX_IOR_MATERIAL, 3);
  data.SetInt32(COMPLEX_IOR_MODE, 1);
  Press(node, COMPLEX_IOR_EDIT_PRESET);
  // Material 3 is copied from index 2, as the material parameter reserves 0 for custom values; the
  // copy then sets it back to 0.
  EXPECT_EQ(data.GetVector(COMPLEX_IOR_N), GetComplexIorPresets().GetPresets()[2].n) << "gold";
  EXPECT_EQ(data.GetVector(COMPLEX_IOR_K), GetComplexIorPresets().GetPresets()[2].k);
  EXPECT_EQ(data.GetInt32(COMPLEX_IOR_MATERIAL), 0);
  EXPECT_EQ(data.GetInt32(COMPLEX_IOR_MODE), 1) << "the mode stays";
}

// The preset choice lists the user presets; saving under a new name selects it, deleting
// clears the selection, and "save" overwrites the selected preset without asking.
TEST_F(ComplexIorTest, UserPresetsAreSavedSelectedListedAppliedAndDeleted) {
  GvNode* node = NewNode();
  BaseContainer& data = Data(node);
  data.SetInt32(COMPLEX_IOR_MODE, 1);
  data.SetVector(COMPLEX_IOR_N, Vector(1.5, 1.25, 1.0));
  // The script acts on the dialog opened by the next button press, so it has to be in place before
  // Press, which returns after the dialog has closed.
  hosttest::ScriptModalSession([](GeDialog& dialog) {
    dialog.SetString(201, String("mine"));
    hosttest::PressButton(dialog, 300);
  });
  Press(node, COMPLEX_IOR_SAVEAS_PRESET);
  // The selection stores the hash of the preset name and not a position, so it stays valid when
  // presets are added or removed.
  const Int32 mine = ParamIdHash("mine");
  EXPECT_EQ(data.GetInt32(COMPLEX_IOR_CUSTOM_PRESET), mine);
  EXPECT_EQ(hosttest::StatusText(), "complex_ior preset mine has been saved");
  {
    OwnedDescription description;
    DESCFLAGS_DESC flags = DESCFLAGS_DESC_NONE;
    ASSERT_TRUE(node->GetNodeData()->GetDDescription(node, description, flags));
    const BaseContainer* choice = description->GetParameterI(DescID(COMPLEX_IOR_CUSTOM_PRESET));
    ASSERT_NE(choice, nullptr);
    // The choice offers user presets under their ids, whereas the metals below are listed by their
    // number and with a capital letter.
    EXPECT_EQ(choice->GetContainer(DESC_CYCLE).GetString(mine), String("mine"));
    const BaseContainer* material = description->GetParameterI(DescID(COMPLEX_IOR_MATERIAL));
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->GetContainer(DESC_CYCLE).GetString(3), String("Gold"));
  }

  data.SetVector(COMPLEX_IOR_N, Vector(2.0));
  Press(node, COMPLEX_IOR_SAVE_PRESET);  // no dialog scripted: none may open
  EXPECT_EQ(GetComplexIorPresets().Find(mine)->n, Vector(2.0));

  // N and the mode are moved away from the saved state, so that the checks below show both being
  // restored by the preset: N to 2.0 and the mode to 1.
  data.SetVector(COMPLEX_IOR_N, Vector(0.0));
  data.SetInt32(COMPLEX_IOR_MODE, 0);
  SetByUser(node, COMPLEX_IOR_CUSTOM_PRESET, GeData(mine));
  EXPECT_EQ(data.GetVector(COMPLEX_IOR_N), Vector(2.0));
  EXPECT_EQ(data.GetInt32(COMPLEX_IOR_MODE), 1);

  Press(node, COMPLEX_IOR_DELETE_PRESET);
  EXPECT_EQ(data.GetInt32(COMPLEX_IOR_CUSTOM_PRESET), 0);
  EXPECT_FALSE(fs::exists(fs::path(PresetFolder()) / "mine.preset"));
  EXPECT_TRUE(Warnings().empty());

  // A user preset named like a built-in is listed, but its id finds the built-in.
  hosttest::ScriptModalSession([](GeDialog& dialog) {
    dialog.SetString(201, String("gold"));
    hosttest::PressButton(dialog, 300);
  });
  Press(node, COMPLEX_IOR_SAVEAS_PRESET);
  data.SetInt32(COMPLEX_IOR_CUSTOM_PRESET, 0);
  SetByUser(node, COMPLEX_IOR_CUSTOM_PRESET, GeData(ParamIdHash("gold")));
  // The user's "gold" was saved with N at 2.0 and mode 1. Getting the metal's own N and mode 0
  // therefore proves that the built-in was applied.
  EXPECT_EQ(data.GetVector(COMPLEX_IOR_N), GetComplexIorPresets().GetPresets()[2].n);
  EXPECT_EQ(data.GetInt32(COMPLEX_IOR_MODE), 0);

  // A typed name too long for a file name is refused, not shortened.
  hosttest::ResetUserInterface();
  hosttest::ScriptModalSession([](GeDialog& dialog) {
    // 300 characters exceed the 255 bytes that common file systems allow for a single name.
    dialog.SetString(201, String(std::string(300, 'm').c_str()));
    hosttest::PressButton(dialog, 300);
  });
  Press(node, COMPLEX_IOR_SAVEAS_PRESET);
  EXPECT_EQ(Warnings().size(), 1u);
  EXPECT_EQ(Names().back(), "gold*") << "nothing saved";

  // A cancelled dialog saves nothing; an unknown id is reported and changes nothing.
  hosttest::ResetUserInterface();
  hosttest::ScriptModalSession([](GeDialog&) {});
  Press(node, COMPLEX_IOR_SAVEAS_PRESET);
  SetByUser(node, COMPLEX_IOR_CUSTOM_PRESET, GeData(Int32(12345)));
  // The list holds this one text, so the cancelled dialog before it didn't raise a warning.
  EXPECT_EQ(Warnings(), std::vector<std::string>{"Preset not found"});
  EXPECT_EQ(data.GetVector(COMPLEX_IOR_N), GetComplexIorPresets().GetPresets()[2].n);
}

}  // namespace

}  // namespace complex_ior_test
