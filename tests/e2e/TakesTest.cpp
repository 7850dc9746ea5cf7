// Takes of a host document through the `host` program: the command-line scene export of a
// take named by -take, a document that shows its current take, and a save that keeps the take
// tree with the main take's values.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "c4d.h"
#include "ox/ox.h"
#include "support/CoreRenderCapture.h"
#include "support/RenderScript.h"

namespace takes_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;
using testsupport::Joined;

const nlohmann::json kGreen = {0.1, 0.7, 0.1};
const nlohmann::json kRed = {0.8, 0.1, 0.1};

// The cube example painted green, with a take "Red" below the main take that paints it red;
// `current` names the document's current take (none: the main take).
fs::path WriteTakesDocument(const fs::path& folder, const std::string& current = std::string()) {
  nlohmann::json document = nlohmann::json::parse(std::ifstream(testsupport::kCubeExample));
  document["materials"][0]["name"] = "Paint";
  document["materials"][0]["parameters"]["2100"] = kGreen;
  for (nlohmann::json& object : document["objects"])
    if (object.contains("tags")) object["tags"][0]["material"] = "Paint";
  document["takes"] = {
      {"takes", {{{"name", "Red"}, {"overrides", {{{"element", {{"link", "Paint"}}}, {"parameters", {{"2100", kRed}}}}}}}}}};
  if (!current.empty()) document["takes"]["current"] = current;
  const fs::path file = folder / "takes.json";
  std::ofstream(file) << document.dump(1);
  return file;
}

enum class Colour { kRed, kGreen };

// The colour at the middle of a picture, red or green, where the cube is.
void ExpectColourAt(float r, float g, Colour colour, const std::string& what) {
  if (colour == Colour::kRed) {
    EXPECT_GT(r, 2 * g) << what << ": red expected, r " << r << " g " << g;
  } else {
    EXPECT_GT(g, 2 * r) << what << ": green expected, r " << r << " g " << g;
  }
}

// Renders an exported scene with the core alone, through a driver that keeps the pixels.
void ExpectSceneColour(const fs::path& scene, Colour colour) {
  OxBegin();
  OtUniverse* universe = OxUniverse();
  ASSERT_TRUE(OxSceneLoad(universe, scene.string().c_str(), nullptr)) << scene;
  testsupport::AddCaptureDriver(universe);
  OtArray* outputs = OxArrayAllocate(1, 1, OX_TYPE_STRING);
  OxArraySetStr(outputs, 0, "RGBA RGBA default_filter capture");
  OxNodeSetArray(OxUniverseGetOptions(universe), "outputs", outputs);
  const testsupport::CapturedRender render = testsupport::RenderCaptured(universe);
  OxUniverseDestroy(universe);
  OxEnd();
  ASSERT_EQ(render.result, OX_SUCCESS);
  const std::vector<float> middle = render.At("RGBA", render.width / 2, render.height / 2);
  ExpectColourAt(middle[0], middle[1], colour, scene.string());
}

void ExpectPictureColour(const fs::path& picture, Colour colour) {
  std::unique_ptr<BaseBitmap, void (*)(BaseBitmap*)> bitmap(BaseBitmap::Alloc(), [](BaseBitmap* b) { BaseBitmap::Free(b); });
  ASSERT_EQ(bitmap->InitFromFile(Filename(String(picture.string()))), IMAGERESULT_OK) << picture;
  std::uint16_t r = 0, g = 0, b = 0;
  bitmap->GetPixel(bitmap->GetBw() / 2, bitmap->GetBh() / 2, &r, &g, &b);
  ExpectColourAt(r, g, colour, picture.string());
}

bool HasLine(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& line : lines)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

// -take names the take the export writes; a name no take below the main take has is said, and
// the scene comes out in the current take.
TEST(Takes, TheCommandLineExportWritesTheTakeItNames) {
  const testsupport::RunFolder folder("takes_export");
  const fs::path document = WriteTakesDocument(folder.path);
  const std::string kMissing = "No take with name 'Blue' found, current take is used.";
  struct Case {
    std::string take;
    Colour colour;
    bool missing;
  };
  for (const Case& c : {Case{"Red", Colour::kRed, false}, Case{"Blue", Colour::kGreen, true}}) {
    SCOPED_TRACE(c.take);
    const fs::path scene = folder.path / (c.take + ".osc");
    const auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-ostrelSceneExport",
                                           "scene=" + document.string() + ";filename=" + scene.string(), "-take", c.take});
    ASSERT_EQ(run.status, 0) << Joined(run.lines);
    EXPECT_TRUE(HasLine(run.lines, "Select take: " + c.take)) << Joined(run.lines);
    EXPECT_EQ(HasLine(run.lines, kMissing), c.missing) << Joined(run.lines);
    ExpectSceneColour(scene, c.colour);
  }
}

// A document whose current take is "Red" renders red; its save keeps the takes, the current
// one and, in the main take, the green the take replaced: without the choice of "Red" the
// saved document is green again.
TEST(Takes, ADocumentShowsItsCurrentTakeAndItsSaveKeepsTheMainTakesValues) {
  const testsupport::RunFolder folder("takes_current");
  const fs::path document = WriteTakesDocument(folder.path, "Red");
  const fs::path saved = folder.path / "saved.json";
  const auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-render", document.string(), "-oimage",
                                         (folder.path / "current.png").string(), "-save", saved.string()});
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  ExpectPictureColour(folder.path / "current.png", Colour::kRed);

  nlohmann::json written = nlohmann::json::parse(std::ifstream(saved));
  ASSERT_TRUE(written.contains("takes")) << written.dump(1);
  const nlohmann::json& takes = written["takes"];
  EXPECT_EQ(takes.value("current", ""), "Red");
  EXPECT_EQ(takes.value("name", ""), "Main");
  ASSERT_EQ(takes["takes"].size(), 1u);
  EXPECT_EQ(takes["takes"][0]["name"], "Red");
  const nlohmann::json override = {{"element", {{"link", "Paint"}}}, {"parameters", {{"2100", kRed}}}};
  EXPECT_EQ(takes["takes"][0]["overrides"], nlohmann::json::array({override}));
  // The material as the current take shows it, the main take's green beside it.
  EXPECT_EQ(written["materials"][0]["parameters"]["2100"], kRed);
  EXPECT_EQ(takes["overrides"], nlohmann::json::parse(R"([{"element": {"link": "Paint"}, "parameters": {"2100": [0.1, 0.7, 0.1]}}])"));

  for (const bool keepCurrent : {true, false}) {
    SCOPED_TRACE(keepCurrent ? "current take Red" : "main take");
    nlohmann::json again = written;
    if (!keepCurrent) again["takes"].erase("current");
    const fs::path file = folder.path / "again.json";
    std::ofstream(file) << again.dump();
    const fs::path picture = folder.path / "again.png";
    const auto rerun = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-render", file.string(), "-oimage", picture.string()});
    ASSERT_EQ(rerun.status, 0) << Joined(rerun.lines);
    ExpectPictureColour(picture, keepCurrent ? Colour::kRed : Colour::kGreen);
  }
}

// A document saved while a take that gives an element a parameter it lacked is current: its
// main take keeps that the parameter had no value (null), so that the document loaded from the
// save and saved again is the same document, not one whose main take gained the take's value.
TEST(Takes, ASaveOfALoadedDocumentIsTheDocumentLoaded) {
  const testsupport::RunFolder folder("takes_stable");
  const std::string source = std::string(TAMRIK_SOURCE_DIR) + "/fuzz/corpus/document_json/takes.json";
  const auto save = [&](const std::string& from, const std::string& to) {
    const auto run = testsupport::RunHost({"-load", from, "-save", (folder.path / to).string()});
    EXPECT_EQ(run.status, 0) << Joined(run.lines);
    return nlohmann::json::parse(std::ifstream(folder.path / to), nullptr, false);
  };
  const nlohmann::json first = save(source, "first.json");
  const nlohmann::json second = save((folder.path / "first.json").string(), "second.json");
  ASSERT_TRUE(first.is_object()) << first;
  EXPECT_EQ(second, first) << "saved again:\n" << second.dump(1) << "\nfirst save:\n" << first.dump(1);
  EXPECT_EQ(first["takes"]["overrides"][1]["parameters"]["5"], nullptr) << first["takes"].dump(1);
}

// A take block that does not fit the document ends the run with its place.
TEST(Takes, ATakeThatDoesNotFitEndsTheRunWithItsLine) {
  const testsupport::RunFolder folder("takes_refused");
  const nlohmann::json base = nlohmann::json::parse(std::ifstream(WriteTakesDocument(folder.path)));
  const struct {
    const char* what;
    const char* pointer;  // the value replaced, as a JSON pointer
    nlohmann::json value;
    const char* line;
  } cases[] = {
      {"a current take nobody has", "/takes/current", "Blue", "takes.current: no take named \"Blue\""},
      {"an override of no element", "/takes/takes/0/overrides/0/element/link", "Varnish",
       "takes.takes[0].overrides[0].element.link: no element named \"Varnish\""},
      {"a word for a colour", "/takes/takes/0/overrides/0/parameters/2100", "red",
       "takes.takes[0].overrides[0].parameters.2100: parameter 2100 \"Color\" of \"Paint\" takes [x, y, z], not \"red\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    nlohmann::json document = base;
    document[nlohmann::json::json_pointer(c.pointer)] = c.value;
    const fs::path file = folder.path / "refused.json";
    std::ofstream(file) << document.dump();
    const auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-render", file.string(), "-oimage",
                                           (folder.path / "refused.png").string()});
    EXPECT_EQ(run.status, 1) << Joined(run.lines);
    EXPECT_TRUE(HasLine(run.lines, c.line)) << Joined(run.lines);
  }
}

}  // namespace takes_test
