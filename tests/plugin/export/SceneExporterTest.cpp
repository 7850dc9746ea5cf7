// The scene exporter run through the host's document render and the renderer's video post,
// on the cube example: file names per frame range and format, the write options and the
// metadata of each file, per-object files, failures and interruption.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "c4d.h"
#include "c4d_documentload.h"
#include "host_testing.h"
#include "ox_testing.h"
#include "ox_testing_scene.h"
#include "plugin/entry/Tamrik.h"
#include "plugin/export/SceneExporter.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/translators/framework/AbstractTranslator.h"
#include "plugin/util/ids/PluginIds.h"
#include "support/RenderScript.h"
#include "support/StartedPluginFixture.h"
#include "support/TempFolderTree.h"

namespace scene_exporter_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;

namespace {

// Reads the whole file into one string, so a test can search across line breaks. A file that can't
// be opened gives an empty string rather than an error: a search that expects text then fails, but
// one that expects absence passes, so absence checks need a presence check on the same file beside
// them.
std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Names of the entries directly in the folder, without their paths. The order of directory
// iteration is unspecified, hence the sort: expected lists must be written in byte order, where
// capitals come before the underscore. A folder that doesn't exist throws instead of giving an
// empty list.
std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Runs real exports of the loaded example document into a temporary folder. GoogleTest builds a
// new fixture object for each test, so files and changes to the fixture's members don't carry over
// from one test to the next.
class SceneExport : public StartedPluginTest {
protected:
  // A failed ASSERT here leaves SetUp at once, and GoogleTest then skips the test body, so the
  // tests can use cube without checking it. The comparison with doc proves that loading made
  // another document the active one.
  void SetUp() override {
    StartedPluginTest::SetUp();
    ASSERT_TRUE(PluginStarted);
    ASSERT_TRUE(LoadFile(Filename(String(testsupport::kCubeExample))));
    cube = GetActiveDocument();
    ASSERT_NE(cube, doc);
    // The expected bounds and placements are in metres, one document unit each.
    UnitScaleData* metres = UnitScaleData::Alloc();
    metres->SetUnitScale(1.0, DOCUMENT_UNIT_M);
    // This is a copy of the document's settings. The new unit takes effect only when the container
    // is written back with SetDocumentData below.
    BaseContainer general = cube->GetDocumentData(DOCUMENTSETTINGS_GENERAL);
    general.SetData(DOCUMENT_DOCUNIT, GeData(CUSTOMDATATYPE_UNITSCALE, *metres));
    UnitScaleData::Free(metres);
    cube->SetDocumentData(DOCUMENTSETTINGS_GENERAL, general);
  }

  // Exports the cube over the frames into the file; the exporter's result.
  Int32 Export(SceneExporter& exporter, const std::string& file, Int32 first, Int32 last, Int32 formatId = 0,
               bool binary = true, bool compressed = false) {
    // A formatId of 0 stands for the OSC format. The file name is taken relative to the temporary
    // folder, and the flags fixed to false here are the ones that tests set by calling SetOptions
    // themselves.
    exporter.SetOptions(Filename(String(tree.Path(file))), formatId ? formatId : OscSceneFormatId(), binary, false,
                        compressed, false, false, false);
    exporter.SetFrameRange(first, last, 1, 0);
    // Stop is the call that carries out the export and returns its result. The tests below expect
    // 0 for success, 9 after a failed write and 6 after an interruption.
    return exporter.Stop();
  }

  TempFolderTree tree;
  // The document, not the cube in it; tests look that object up by the name "Cube".
  BaseDocument* cube = nullptr;
};

// 0xC700 is the five bits that stay set with all flags off: 8, 9, 10, 14 and 15. The eleven flags
// fill the other eleven bits, 0x38FF, so all flags on give 0xFFFF. Flag order isn't bit order
// throughout: k[4] sets bit 4 (0x0010), but k[7] sets bit 13 (0x2000).
TEST_F(SceneExport, NodeMaskKeepsTheFiveFixedBitsAndTheChosenTypes) {
  SceneExporter exporter;
  const struct {
    bool keep[11];
    UInt32 mask;
  } cases[] = {
      {{false, false, false, false, false, false, false, false, false, false, false}, 0xC700},
      {{false, false, false, false, false, false, false, true, false, false, false}, 0xE700},
      {{false, false, false, false, true, false, false, false, false, false, false}, 0xC710},
      {{true, false, false, false, false, false, false, false, false, false, false}, 0xC701},
      {{true, true, true, true, true, true, true, true, true, true, true}, 0xFFFF},
  };
  // One exporter serves all rows, so the table also shows that a call replaces the previous mask:
  // the third row gives 0xC710, without the 0x2000 that the second row had set.
  for (const auto& c : cases) {
    const bool* k = c.keep;
    exporter.SetNodeMask(k[0], k[1], k[2], k[3], k[4], k[5], k[6], k[7], k[8], k[9], k[10]);
    EXPECT_EQ(exporter.GetNodeMask(), c.mask);
  }
}

// A range of several frames puts a four-digit number before the extension, while a single frame
// gets none. A run of # sets the place and width of the number and is filled in even for one
// frame: "a_###.osc" at frame 5 gives "a_005.osc". A missing extension is added, and the
// compressed option alone decides about ".gz": it is appended when on, and dropped from the given
// name when off.
TEST_F(SceneExport, FileNamesFollowTheFrameRangeAndFormat) {
  const struct {
    std::string file;
    Int32 first, last;
    bool compressed;
    std::vector<std::string> written;
  } cases[] = {
      {"a.osc", 1, 3, false, {"a.0001.osc", "a.0002.osc", "a.0003.osc"}},
      {"a.osc", 2, 2, false, {"a.osc"}},
      {"a", 0, 0, false, {"a.osc"}},
      {"a_###.osc", 5, 7, false, {"a_005.osc", "a_006.osc", "a_007.osc"}},
      {"a_###.osc", 5, 5, false, {"a_005.osc"}},
      {"a.osc", 0, 0, true, {"a.osc.gz"}},
      {"a.osc.gz", 0, 0, false, {"a.osc"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // Several rows write the same names, so a file left by the row before could hide one that this
    // row failed to write.
    fs::remove_all(tree.Path("out"));
    SceneExporter exporter;
    EXPECT_EQ(Export(exporter, "out/" + c.file, c.first, c.last, 0, true, c.compressed), 0);
    EXPECT_EQ(FilesIn(tree.Path("out")), c.written);
  }
}

// With binary off, ".usd" becomes ".usda". Without a pattern, frame 1 creates the file and frames
// 2 and 3 are appended to it; with "####" each frame starts a file of its own, so no write
// appends.
TEST_F(SceneExport, AUsdRangeGoesIntoOneFileUnlessTheNameHasAFramePattern) {
  const struct {
    std::string file;
    std::vector<std::string> written;
    std::vector<bool> append;
  } cases[] = {
      {"a.usd", {"a.usda"}, {false, true, true}},
      {"a_####.usd", {"a_0001.usda", "a_0002.usda", "a_0003.usda"}, {false, false, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    fs::remove_all(tree.Path("out"));
    // Clears the recorded writes, so that the second row is compared with its own three writes and
    // not with those of both rows.
    OxTestingReset();
    SceneExporter exporter;
    EXPECT_EQ(Export(exporter, "out/" + c.file, 1, 3, UsdSceneFormatId(), false), 0);
    EXPECT_EQ(FilesIn(tree.Path("out")), c.written);
    std::vector<bool> append;
    for (const OxTestingSceneWrite& write : OxTestingSceneWrites()) append.push_back(write.append);
    // Comparing whole vectors checks the number of writes too: three in both rows, even where they
    // end in one file.
    EXPECT_EQ(append, c.append);
  }
}

TEST_F(SceneExport, FramesAppendedToTheSingleUsdFileAreScopesOfTheirOwn) {
  SceneExporter exporter;
  ASSERT_EQ(Export(exporter, "a.usd", 1, 3, UsdSceneFormatId(), false), 0);
  const std::string text = ReadText(tree.Path("a.usda"));
  // rfind with start position 0 can match only at the beginning, so this tests that the text
  // starts with the header.
  EXPECT_EQ(text.rfind("#usda 1.0\n", 0), 0u);
  EXPECT_NE(text.find("class \"frame_0002\""), std::string::npos);
  EXPECT_NE(text.find("class \"frame_0003\""), std::string::npos);
  // The search begins behind the first character and so passes over the header at position 0. A
  // second hit would mean that an appended frame had brought its own file header into the middle
  // of the file.
  EXPECT_EQ(text.find("#usda", 1), std::string::npos);
}

// The same failure on the main thread opens a dialog, as AFailedWriteIsReportedAndTheRunFails
// shows. A worker thread must get the same result code, 9, but leave its message in the console.
TEST_F(SceneExport, OffTheMainThreadAFailedWriteIsAnErrorLineNotABox) {
  OxTestingFailNextSceneWrites(1);
  // No expected result has this value, so a worker that never stored one can't pass for a failed
  // write.
  Int32 result = -1;
  std::thread worker([&] {
    SceneExporter exporter;
    result = Export(exporter, "a.osc", 0, 0);
  });
  // The join must come before result is read: it ends the worker's access to the variable, which
  // the lambda holds by reference.
  worker.join();
  EXPECT_EQ(result, 9);
  EXPECT_TRUE(hosttest::Dialogs().empty());
  const auto lines = hosttest::ConsoleLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "[tamrik] ERROR | Writing to " + tree.Path("a.osc") + " failed"),
            lines.end());
}

TEST_F(SceneExport, EachFileGetsTheWriteOptionsAndMetadataOfItsFrame) {
  SceneExporter exporter;
  // The seventh flag is off, which clears bit 6: 0xFFFF without 0x0040 is the 0xFFBF expected
  // below.
  exporter.SetNodeMask(true, true, true, true, true, true, false, true, true, true, true);
  // Set directly because the Export helper keeps the fourth and sixth flags false. The fourth
  // comes back as openProcs in the recorded writes.
  exporter.SetOptions(Filename(String(tree.Path("a.osc"))), OscSceneFormatId(), false, true, false, true, false, false);
  exporter.SetFrameRange(1, 2, 1, 0);
  ASSERT_EQ(exporter.Stop(), 0);

  const std::vector<OxTestingSceneWrite> writes = OxTestingSceneWrites();
  ASSERT_EQ(writes.size(), 2u);
  // Frames start at 1 and the index at 0, so write i belongs to frame i + 1.
  for (std::size_t i = 0; i < writes.size(); ++i) {
    EXPECT_EQ(writes[i].path, tree.Path(i == 0 ? "a.0001.osc" : "a.0002.osc"));
    EXPECT_EQ(writes[i].mask, 0xFFBF);
    EXPECT_FALSE(writes[i].binary);
    EXPECT_TRUE(writes[i].openProcs);
    EXPECT_EQ(writes[i].frame, static_cast<float>(i + 1));
    EXPECT_FALSE(writes[i].append);
    EXPECT_TRUE(writes[i].written);
  }
  // The second file is read on purpose of the frame value: 2 shows that the metadata follows the
  // frame being written and isn't kept from the first one.
  const std::string text = ReadText(tree.Path("a.0002.osc"));
  EXPECT_NE(text.find("metadata frame FLOAT 2\n"), std::string::npos) << text.substr(0, 400);
  EXPECT_NE(text.find("metadata fps FLOAT 30\n"), std::string::npos);
  // The search text has an opening quote but no closing one, so it matches a value that begins
  // with the document's path and name.
  EXPECT_NE(text.find("metadata scene STRING \"" + StringToStdString((cube->GetDocumentPath() + cube->GetDocumentName()).GetString())),
            std::string::npos);
  EXPECT_NE(text.find("metadata user STRING \""), std::string::npos);
  // The 200-unit cube about the origin.
  EXPECT_NE(text.find("metadata bounds STRING \"-100.000000 -100.000000 -100.000000 100.000000 100.000000 100.000000\""),
            std::string::npos)
      << text.substr(0, 400);
  // No renderer plug-in library was used: no "plugins" entry, no note.
  EXPECT_EQ(text.find("metadata plugins"), std::string::npos);
  // The elapsed seconds differ from run to run, so the status is compared only up to them.
  EXPECT_EQ(hosttest::StatusText().rfind("Scene export finished successfully 00:00:", 0), 0u) << hosttest::StatusText();
  EXPECT_EQ(hosttest::StatusText().find("NOTE"), std::string::npos);
  // The drivers were left out: the options node is there, no driver node.
  EXPECT_NE(text.find("\noptions\n"), std::string::npos);
  // The leading line break ties the match to the start of a line, where the node's type stands;
  // "driver_" inside a value doesn't count.
  EXPECT_EQ(text.find("\ndriver_"), std::string::npos);
}

// An instance counts with the instanced cube where it places it.
TEST_F(SceneExport, TheBoundsHoldWhatInstancesPlace) {
  BaseObject* box = cube->SearchObject(String("Cube"));
  ASSERT_NE(box, nullptr);
  BaseObject* instance = BaseObject::Alloc(Oinstance);
  instance->GetDataInstance()->SetLink(INSTANCEOBJECT_LINK, box);
  // The cube reaches 100 units to either side, so its copy at x = 1000 ends at 1100. The expected
  // box therefore grows in its largest x alone, and its smallest x stays at -100 from the original
  // cube.
  instance->SetRelPos(Vector(1000, 0, 0));
  cube->InsertObject(instance, nullptr, nullptr);
  SceneExporter exporter;
  exporter.SetOptions(Filename(String(tree.Path("i.osc"))), OscSceneFormatId(), false, false, false, true, false, false);
  exporter.SetFrameRange(0, 0, 1, 0);
  ASSERT_EQ(exporter.Stop(), 0);
  const std::string text = ReadText(tree.Path("i.osc"));
  EXPECT_NE(text.find("metadata bounds STRING \"-100.000000 -100.000000 -100.000000 1100.000000 100.000000 100.000000\""),
            std::string::npos)
      << text.substr(0, 400);
}

// The null is selected too but yields no file, so three selected objects give two files. A file is
// named after the output name, an underscore and the object's name, with dots and slashes turned
// into underscores: "../up/side" becomes "___up_side", which makes "out____up_side.osc".
TEST_F(SceneExport, PerObjectExportWritesOneFilePerSelectedObjectWithAFileSafeName) {
  BaseObject* null = BaseObject::Alloc(Onull);
  cube->InsertObject(null, nullptr, nullptr);
  BaseObject* box = cube->SearchObject(String("Cube"));
  ASSERT_NE(box, nullptr);
  // The clone differs from the cube in its name, which is what tells the two files' contents apart
  // below.
  BaseObject* second = static_cast<BaseObject*>(box->GetClone(COPYFLAGS_NONE, nullptr));
  second->SetName(String("../up/side"));
  cube->InsertObject(second, nullptr, box);

  SceneExporter exporter;
  exporter.AddSelectedObject(box, false);
  exporter.AddSelectedObject(null, false);
  exporter.AddSelectedObject(second, false);
  exporter.SetExportPerObject(true);
  ASSERT_EQ(Export(exporter, "out/out.osc", 0, 0), 0);
  EXPECT_EQ(FilesIn(tree.Path("out")), (std::vector<std::string>{"out_Cube.osc", "out____up_side.osc"}));
  // The slashes of the object's name must not act as path separators, so no "up" entry may appear
  // next to the output folder.
  EXPECT_FALSE(fs::exists(tree.Path("up")));
  // Each file holds its own object only.
  EXPECT_NE(ReadText(tree.Path("out/out_Cube.osc")).find("name \"/Cube"), std::string::npos);
  EXPECT_EQ(ReadText(tree.Path("out/out_Cube.osc")).find("up/side"), std::string::npos);
  EXPECT_NE(ReadText(tree.Path("out/out____up_side.osc")).find("up/side"), std::string::npos);
}

TEST_F(SceneExport, ChosenMaterialsAreExportedAndAnOperatorObjectOnlyWhenLinkedOrChosen) {
  // An exporter that lists the elements it made translators for (in the document it renders).
  struct Probe : SceneExporter {
    // Names are kept instead of pointers, so the check doesn't depend on the rendered document
    // holding the same objects as cube.
    std::set<std::string> translated;
    void CreateTranslators() override {
      // The base call comes first because it fills the graph that the loop reads. Translators
      // without an element are skipped.
      SceneExporter::CreateTranslators();
      for (size_t i = 0; i < GetGraph().Size(); ++i)
        if (BaseList2D* element = GetGraph().At(i)->GetElement()) translated.insert(StringToStdString(element->GetName()));
    }
  };
  // No object uses this material, so nothing but its selection can bring it into an export.
  BaseMaterial* loose = BaseMaterial::Alloc(Mmaterial);
  loose->SetName(String("Loose"));
  cube->InsertMaterial(loose);
  BaseObject* spare = BaseObject::Alloc(kOstrelOperatorObjectId);
  spare->SetName(String("Spare"));
  cube->InsertObject(spare, nullptr, nullptr);

  Probe whole;
  ASSERT_EQ(Export(whole, "whole.osc", 0, 0), 0);
  EXPECT_TRUE(whole.translated.count("Cube"));
  EXPECT_FALSE(whole.translated.count("Spare")) << "no link of the options reaches it";
  EXPECT_FALSE(whole.translated.count("Loose"));

  Probe chosen;
  chosen.AddSelectedObject(cube->SearchObject(String("Cube")), false);
  chosen.AddSelectedObject(loose, false);
  chosen.AddSelectedObject(spare, false);
  // Written as text, unlike the first run, because the material's name is searched for in the
  // file.
  ASSERT_EQ(Export(chosen, "chosen.osc", 0, 0, 0, false), 0);
  EXPECT_TRUE(chosen.translated.count("Loose"));
  EXPECT_TRUE(chosen.translated.count("Spare"));
  EXPECT_NE(ReadText(tree.Path("chosen.osc")).find("name \"/Loose"), std::string::npos);
}

TEST_F(SceneExport, AFailedWriteIsReportedAndTheRunFails) {
  // Just one write is made to fail, so the second run on the same exporter can succeed and show
  // that the failure wasn't kept.
  OxTestingFailNextSceneWrites(1);
  SceneExporter exporter;
  EXPECT_EQ(Export(exporter, "a.osc", 0, 0), 9);
  EXPECT_EQ(hosttest::StatusText(), "Scene export failed");
  const auto dialogs = hosttest::Dialogs();
  // An ASSERT, because the next line reads the first element.
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].text, "Writing to " + tree.Path("a.osc") + " failed");
  // The next run starts afresh.
  EXPECT_EQ(Export(exporter, "a.osc", 0, 0), 0);
  EXPECT_TRUE(fs::exists(tree.Path("a.osc")));
}

// The writer is handed the empty name and its refusal decides, as for any failed write.
TEST_F(SceneExport, AnEmptyOutputNameFailsAtTheWriter) {
  SceneExporter exporter;
  // SetOptions is not called, which leaves the output name empty. The Export helper wouldn't do
  // here, since it puts the temporary folder in front of the name.
  exporter.SetFrameRange(0, 0, 1, 0);
  EXPECT_EQ(exporter.Stop(), 9);
  const auto writes = OxTestingSceneWrites();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].path, "");
  EXPECT_FALSE(writes[0].written);
  EXPECT_EQ(hosttest::StatusText(), "Scene export failed");
  const auto dialogs = hosttest::Dialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  // The two spaces are right: the empty path stands between them.
  EXPECT_EQ(dialogs[0].text, "Writing to  failed");
}

// Interrupts itself once its first frame is written.
// Records whether the translators of the frame look file paths up (and write them absolute).
class PathSearchProbe : public SceneExporter {
public:
  Int32 doRender() override {
    // Read before the base call, while the run's context exists; the test looks at the value after
    // Stop has returned.
    pathSearch = GetContext()->IsPathSearch();
    return SceneExporter::doRender();
  }
  // Starts at -1, neither of the two expected values, so a run that never reached doRender fails
  // the test.
  int pathSearch = -1;
};

TEST_F(SceneExport, RelativePathsKeepTheDocumentsFilePathsElseTheyAreResolved) {
  for (const bool relative : {false, true}) {
    PathSearchProbe exporter;
    exporter.SetOptions(Filename(String(tree.Path("a.osc"))), OscSceneFormatId(), true, false, false, false, false,
                        relative);
    exporter.SetFrameRange(1, 1, 1, 0);
    ASSERT_EQ(exporter.Stop(), 0);
    EXPECT_EQ(exporter.pathSearch, relative ? 0 : 1) << relative;
  }
}

// Lets the base class finish the frame and then raises the interruption. The frame's own result is
// passed on unchanged, so the run ends because of the interruption and not because of a failed
// frame.
class SelfInterruptingExporter : public SceneExporter {
public:
  Int32 render() override {
    const Int32 result = SceneExporter::render();
    Interrupt();
    return result;
  }
};

TEST_F(SceneExport, AnInterruptionStopsAtTheNextFrameAndTheNextRunStartsCleared) {
  SelfInterruptingExporter exporter;
  // Frame 1 is complete on disk, and frames 2 and 3 are never started; the name keeps its number
  // because the range had three frames.
  EXPECT_EQ(Export(exporter, "a.osc", 1, 3), 6);
  EXPECT_EQ(FilesIn(tree.Root()), std::vector<std::string>{"a.0001.osc"});
  EXPECT_EQ(hosttest::StatusText(), "Scene export failed");

  // A plain exporter, since another SelfInterruptingExporter would raise the interruption again.
  // It shows that the earlier one doesn't reach a later run.
  SceneExporter next;
  EXPECT_EQ(Export(next, "b.osc", 0, 0), 0);
  EXPECT_TRUE(fs::exists(tree.Path("b.osc")));
}

TEST_F(SceneExport, StopResetsTheOptionsToTheirDefaults) {
  SceneExporter exporter;
  exporter.SetExportPerObject(true);
  // All flags are switched on, against the defaults, so an option that survived the first run
  // would show in the second.
  exporter.SetOptions(Filename(String(tree.Path("a.osc"))), OscSceneFormatId(), false, true, true, true, true, true);
  exporter.SetFrameRange(0, 0, 1, 0);
  exporter.AddSelectedObject(cube->GetFirstObject(), false);
  exporter.Stop();
  // The second run keeps the file name but writes the whole scene, binary and uncompressed,
  // over the default range 1 to 50; only its first frame is looked at here.
  exporter.SetFrameRange(0, 0, 1, 0);
  EXPECT_EQ(exporter.Stop(), 0);
  const auto writes = OxTestingSceneWrites();
  ASSERT_FALSE(writes.empty());
  // The record also holds the writes of the first run, so the last entry is the one to look at.
  // Its path without ".gz" or an object's name shows that compression and per-object export are
  // off again.
  EXPECT_TRUE(writes.back().binary);
  EXPECT_FALSE(writes.back().openProcs);
  EXPECT_EQ(writes.back().path, tree.Path("a.osc"));
}

}  // namespace

}  // namespace scene_exporter_test
