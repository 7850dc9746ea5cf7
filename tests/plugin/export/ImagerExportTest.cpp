// Imager chains written to a text USD file and read back: order, links, selection, several
// roots, units, and the two commands with their request containers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "c4d.h"
#include "host_testing.h"
#include "ox_testing.h"
#include "ox_testing_scene.h"
#include "plugin/entry/Tamrik.h"
#include "plugin/export/ImagerExport.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/C4DOxImagers.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/ids/PluginIds.h"
#include "support/RendererElements.h"
#include "support/StartedPluginFixture.h"
#include "support/TempFolderTree.h"

namespace imager_export_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;

namespace {

// The tests fill the active render data with imager video posts, or write small USD texts by hand,
// then run the export and import functions, the exporter object and the two commands on them.
// Posts made with Add belong to the document, while posts returned by Import belong to the
// fixture, which frees them in TearDown before the plug-in ends. Results are checked as codes, 0
// for success and 9 for failure, together with the files on disk, the names of the chain read back
// and the console lines.
Int32 Id(const char* name) { return ParamIdHash(name); }

// The stream state is not checked: a file that cannot be opened gives an empty string, and the
// caller's comparison of the text is what fails.
std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The search moves on by one character after each hit, so overlapping occurrences count too: "aa"
// is found twice in "aaa".
std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class ImagerExport : public StartedPluginTest {
protected:
  // ASSERT_TRUE returns from SetUp on failure and the test body is then skipped, so the doubles
  // are registered only once the plug-in has started.
  void SetUp() override {
    StartedPluginTest::SetUp();
    ASSERT_TRUE(PluginStarted);
    // Until the imager plug-in registers them, its video post and shader are doubles.
    renderer_elements::RegisterRendererElements();
  }
  void TearDown() override {
    // Imported video posts go while the plug-in's data types, which their settings use, exist.
    owned.clear();
    StartedPluginTest::TearDown();
  }

  // Each post goes to the end of the list, so the order of the calls is the order of the chain.
  // Through the optional settings pointer a test can still change parameters after the post is in
  // the document.
  BaseVideoPost* Add(BaseDocument* document, const char* name, const char* entry, BaseContainer** settings = nullptr) {
    BaseVideoPost* imager = renderer_elements::AllocImager(name, entry, settings);
    document->GetActiveRenderData()->InsertVideoPostLast(imager);
    return imager;
  }

  // Names of a chain, in order.
  static std::vector<std::string> Names(const std::vector<BaseVideoPost*>& chain) {
    std::vector<std::string> names;
    for (BaseVideoPost* post : chain) names.push_back(StringToStdString(post->GetName()));
    return names;
  }

  // The result code is a non-fatal expectation, so the posts are returned and taken into owned
  // whatever it was. The raw pointers stay valid until TearDown; a test must neither free them nor
  // insert them into a document.
  std::vector<BaseVideoPost*> Import(const std::string& file, Int32 expected = 0) {
    std::vector<BaseVideoPost*> imported;
    EXPECT_EQ(ImportImagers(doc, Filename(String(file)), imported), expected);
    for (BaseVideoPost* post : imported) owned.emplace_back(post);
    return imported;
  }

  // Video posts are released through the host's Free and not with delete, so the smart pointer
  // needs its own deleter.
  struct PostDeleter {
    void operator()(BaseVideoPost* post) const { BaseVideoPost::Free(post); }
  };
  // This must be emptied in TearDown, because the fixture's destructor runs only after it.
  std::vector<std::unique_ptr<BaseVideoPost, PostDeleter>> owned;
  TempFolderTree tree;
};

TEST_F(ImagerExport, AChainOfThreeRoundTripsInOrderThroughATextUsdFile) {
  BaseContainer* exposure = nullptr;
  Add(doc, "Brighter", "imager_exposure", &exposure);
  Add(doc, "Balance", "imager_white_balance");
  Add(doc, "Tone", "imager_tonemap");
  exposure->SetFloat(Id("imager_exposure.exposure"), 1.5);

  // The extension asked for is replaced: look.osc is requested, and only look.usda may appear.
  ASSERT_EQ(ExportImagers(Filename(String(tree.Path("look.osc"))), doc), 0);
  EXPECT_FALSE(fs::exists(tree.Path("look.osc")));
  const std::string text = ReadText(tree.Path("look.usda"));
  // With start position 0, rfind can match only at the very beginning, which makes this a
  // starts-with test.
  EXPECT_EQ(text.rfind("#usda 1.0\n", 0), 0u);
  EXPECT_EQ(Count(text, "custom string ostrel:entry = \"imager_"), 3u);
  // Three imagers give two links, because the first has nothing before it: Balance takes Brighter
  // as input, and Tone takes Balance.
  EXPECT_EQ(Count(text, "custom rel ostrel:param:input = </"), 2u);
  EXPECT_EQ(text.find("customLayerData"), std::string::npos) << "no metadata";
  // A single recorded write shows that the whole chain goes out at once and not imager by imager.
  const auto writes = OxTestingSceneWrites();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].mask, 0xE700);
  EXPECT_FALSE(writes[0].append);

  const std::vector<BaseVideoPost*> chain = Import(tree.Path("look.usda"));
  EXPECT_EQ(Names(chain), (std::vector<std::string>{"Brighter", "Balance", "Tone"}));
  // The size check has to be fatal, since the lines below index the chain up to element 2.
  ASSERT_EQ(chain.size(), 3u);
  EXPECT_EQ(GetImagerSettings(chain[0])->GetInt32(IMAGER_TYPE), Id("imager_exposure"));
  EXPECT_EQ(GetImagerSettings(chain[2])->GetInt32(IMAGER_TYPE), Id("imager_tonemap"));
  EXPECT_FLOAT_EQ(GetImagerSettings(chain[0])->GetFloat(Id("imager_exposure.exposure")), 1.5f);
}

// Leaving out the middle imager must not split the chain. A link from Third to Skipped would name
// a node that is not in the file; Third takes First as input instead. If that link were lost,
// Third would be a second root, and the import, which follows one root, would return First alone.
TEST_F(ImagerExport, ASelectionExportsItsMembersLinkedToThePreviousExportedOne) {
  BaseVideoPost* first = Add(doc, "First", "imager_exposure");
  Add(doc, "Skipped", "imager_white_balance");
  BaseVideoPost* third = Add(doc, "Third", "imager_tonemap");
  OstrelImagerExporter exporter(Filename(String(tree.Path("part.usda"))), doc);
  exporter.AddSelectedObject(first, false);
  exporter.AddSelectedObject(third, false);
  ASSERT_EQ(exporter.Stop(), 0);
  EXPECT_EQ(Names(Import(tree.Path("part.usda"))), (std::vector<std::string>{"First", "Third"}));
}

// The roots are a, which b takes as input, and c, which has no links. The import returns a and b,
// leaves out c and still gives 0, the code Import expects by default. These nodes name their kind
// in the prim type and use a plain input relation, unlike exported files, so this spelling is read
// as well.
TEST_F(ImagerExport, OfSeveralChainsTheFirstRootsIsImportedWithAWarning) {
  const std::string file = tree.AddFile("two.usda", R"(#usda 1.0

def Ostrel_imager_exposure "a"
{
    custom string ostrel:name = "a"
}

def Ostrel_imager_tonemap "b"
{
    custom string ostrel:name = "b"
    custom rel input = </a>
}

def Ostrel_imager_exposure "c"
{
    custom string ostrel:name = "c"
}
)");
  // Cleared so that the warning found below must come from this import.
  hosttest::ClearConsole();
  EXPECT_EQ(Names(Import(file)), (std::vector<std::string>{"a", "b"}));
  const auto lines = hosttest::ConsoleLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "[tamrik] WARNING | Multiple root imager nodes found in '" + file + "', using the first one"),
            lines.end());
}

// A text file without nodes, a path with no file and a stub of a .usdc file each give 9. An empty
// path is no failure: it gives 0 and no posts.
TEST_F(ImagerExport, FilesWithoutAChainFailAndAnEmptyPathChangesNothing) {
  Import(tree.AddFile("empty.usda", "#usda 1.0\n"), 9);
  Import(tree.Path("missing.usda"), 9);
  Import(tree.AddFile("binary.usdc", "PXR-USDC"), 9);
  EXPECT_TRUE(Import("", 0).empty());
  std::vector<BaseVideoPost*> none;
  // The document is null here as well; the call still returns 9 and leaves the list empty.
  EXPECT_EQ(ImportImagers(nullptr, Filename(String(tree.AddFile("chainless.usda", "#usda 1.0\n"))), none), 9);
  EXPECT_TRUE(none.empty());
}

// The presets and the export command trust the result: a save that writes nothing must fail
// and say why in the log.
void ExpectExport(BaseDocument* document, const std::string& file, Int32 expected) {
  hosttest::ClearConsole();
  EXPECT_EQ(ExportImagers(Filename(String(file)), document), expected);
  // File and code must agree both ways. The path must therefore be unused before the call and end
  // in .usda, as another extension would be replaced and the file looked for under the wrong name.
  EXPECT_EQ(fs::exists(file), expected == 0);
  const auto lines = hosttest::ConsoleLines();
  const bool logged = std::any_of(lines.begin(), lines.end(),
                                  [](const std::string& line) { return line.find("ERROR") != std::string::npos; });
  // The equality works in both directions: a successful export that logs an ERROR line fails here
  // too.
  EXPECT_EQ(logged, expected != 0);
}

TEST_F(ImagerExport, ResultsTellWhetherTheFileWasWritten) {
  Add(doc, "Tone", "imager_tonemap");
  // Switches off the renderer video post of the document, the one an earlier export added included.
  auto disableRenderer = [this] {
    RenderData* renderData = doc->GetActiveRenderData();
    BaseVideoPost* post = renderData->GetFirstVideoPost();
    while (post && post->GetType() != kRendererVideoPostId) post = post->GetNext();
    // The assignment inside the call lets the next line work on the post either way, found or
    // newly made.
    if (!post) renderData->InsertVideoPost(post = BaseVideoPost::Alloc(kRendererVideoPostId), nullptr);
    post->SetBit(BIT_VPDISABLED);
  };
  struct Case {
    const char* what;
    std::string file;
    bool rendererDisabled;
    Int32 expected;
  };
  // The cases share one document and run in this order. The disabled video post is not switched on
  // again, so its case has to stay last. In the second case a plain file stands where a folder is
  // needed.
  for (const Case& c : {Case{"a missing folder is made", tree.Path("missing/look.usda"), false, 0},
                        Case{"a file blocks the folder", tree.AddFile("plain", "") + "/look.usda", false, 9},
                        Case{"the renderer video post is disabled", tree.Path("off.usda"), true, 9}}) {
    SCOPED_TRACE(c.what);
    if (c.rendererDisabled) disableRenderer();
    ExpectExport(doc, c.file, c.expected);
  }
}

// The refusal has to be in place before the plug-in starts and registers its video posts, hence
// BeforeStart and not SetUp. The start itself must still succeed, because the inherited SetUp
// asserts it.
class ImagerExportWithoutRendererVideoPost : public ImagerExport {
protected:
  void BeforeStart() override { HostTestRefuseRegistration(kRendererVideoPostId); }
};

TEST_F(ImagerExportWithoutRendererVideoPost, FailsWithAnError) {
  Add(doc, "Tone", "imager_tonemap");
  ExpectExport(doc, tree.Path("look.usda"), 9);
}

// Each command reads its request from the document settings, under its own command id, and writes
// the result into the same container. The default of -1 in the reads keeps a result that was never
// written from passing for 0.
TEST_F(ImagerExport, TheCommandsWorkThroughTheirRequestContainers) {
  Add(doc, "One", "imager_exposure");
  Add(doc, "Two", "imager_tonemap");
  BaseContainer* settings = doc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT);
  BaseContainer request;
  request.SetFilename(kImagerRequestFile, Filename(String(tree.Path("chain.usda"))));
  settings->SetContainer(kImagerExportCommandId, request);
  EXPECT_TRUE(Command(kImagerExportCommandId)->Execute(doc, nullptr));
  // The container is fetched from the settings again, because request is only the local copy that
  // was stored there.
  EXPECT_EQ(settings->GetContainer(kImagerExportCommandId).GetInt32(kImagerRequestResult, -1), 0);

  BaseDocument* other = BaseDocument::Alloc();
  InsertBaseDocument(other);
  // Old gives the import something to replace: afterwards the chain holds One and Two only, so the
  // new imagers are not added to those already there.
  Add(other, "Old", "imager_white_balance");
  other->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT)->SetContainer(kImagerImportCommandId, request);
  EXPECT_TRUE(Command(kImagerImportCommandId)->Execute(other, nullptr));
  std::vector<BaseVideoPost*> chain;
  C4DOxImagers::GetImagerChain(other, chain);
  EXPECT_EQ(Names(chain), (std::vector<std::string>{"One", "Two"}));
  EXPECT_EQ(other->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT)->GetContainer(kImagerImportCommandId).GetInt32(
                kImagerRequestResult, -1),
            0);

  // An empty file name: nothing changes, and the result says success.
  BaseContainer empty;
  other->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT)->SetContainer(kImagerImportCommandId, empty);
  EXPECT_TRUE(Command(kImagerImportCommandId)->Execute(other, nullptr));
  // Emptied first, so that the count below comes from this call alone.
  chain.clear();
  C4DOxImagers::GetImagerChain(other, chain);
  EXPECT_EQ(chain.size(), 2u);
}

}  // namespace

}  // namespace imager_export_test
