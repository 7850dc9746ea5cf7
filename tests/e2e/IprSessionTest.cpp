// The `host` program's interactive-render session (-ipr -edits): the renderer's IPR window
// opened by its command, a picture once the render has settled and one after each edit. The
// pictures change where an edit says and nowhere else; a bad edits file and a render that
// does not settle in time fail the run with their message.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "c4d.h"
#include "host_testing_app.h"
#include "plugin/presets/OstrelAssetBrowserPresetManager.h"
#include "support/PresetLibrary.h"
#include "support/RedPictureRender.h"
#include "support/RenderScript.h"
#include "support/ScopedEnvironment.h"

namespace ipr_session_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;

namespace {

using testsupport::Joined;

struct BitmapDeleter {
  void operator()(BaseBitmap* bitmap) const { BaseBitmap::Free(bitmap); }
};

// A picture of the window: its pixels, and which of them show something other than the empty
// (black) background.
struct Picture {
  Int32 width = 0, height = 0;
  std::vector<std::uint16_t> rgb;

  const std::uint16_t* At(Int32 x, Int32 y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
  bool Covered(Int32 x, Int32 y) const {
    const std::uint16_t* p = At(x, y);
    return p[0] + p[1] + p[2] > 6;
  }
  bool Differs(const Picture& other, Int32 x, Int32 y) const {
    const std::uint16_t* a = At(x, y);
    const std::uint16_t* b = other.At(x, y);
    for (int c = 0; c < 3; ++c)
      if (std::abs(a[c] - b[c]) > 2) return true;
    return false;
  }
  int CoveredCount() const {
    int count = 0;
    for (Int32 y = 0; y < height; ++y)
      for (Int32 x = 0; x < width; ++x) count += Covered(x, y) ? 1 : 0;
    return count;
  }
  // The horizontal centre of the covered pixels.
  double CoveredCentreX() const {
    double sum = 0.0;
    int count = 0;
    for (Int32 y = 0; y < height; ++y)
      for (Int32 x = 0; x < width; ++x)
        if (Covered(x, y)) sum += x, ++count;
    return count ? sum / count : -1.0;
  }
};

Picture Load(const fs::path& file) {
  Picture picture;
  std::unique_ptr<BaseBitmap, BitmapDeleter> bitmap(BaseBitmap::Alloc());
  if (bitmap->InitFromFile(Filename(String(file.string()))) != IMAGERESULT_OK) {
    ADD_FAILURE() << "no picture " << file;
    return picture;
  }
  picture.width = bitmap->GetBw();
  picture.height = bitmap->GetBh();
  picture.rgb.resize(static_cast<size_t>(picture.width) * picture.height * 3);
  for (Int32 y = 0; y < picture.height; ++y)
    for (Int32 x = 0; x < picture.width; ++x) {
      std::uint16_t* p = &picture.rgb[(static_cast<size_t>(y) * picture.width + x) * 3];
      bitmap->GetPixel(x, y, &p[0], &p[1], &p[2]);
    }
  return picture;
}

// A session's run and its pictures, removed with the object.
class Session {
 public:
  // edits: the edits file's text, or (without a "{") its path.
  // view: the document's view is open too (-view), whose pictures are saved beside the window's.
  // options: more of the program's options (-pixelratio 2).
  Session(const std::string& name, const std::string& edits, const std::string& document = testsupport::kCubeExample,
          bool view = false, const std::vector<std::string>& options = {})
      : image_(testsupport::TempPath(name + ".png")) {
    fs::path editsFile = edits;
    if (edits.find('{') != std::string::npos) {
      editsFile = testsupport::TempPath(name + "_edits.json");
      std::ofstream(editsFile) << edits;
      written_ = editsFile;
    }
    std::vector<std::string> arguments = {"-plugins", TAMRIK_PLUGINS_DIR, "-load", document};
    if (view) arguments.push_back("-view");
    arguments.insert(arguments.end(), options.begin(), options.end());
    for (const std::string& argument : {std::string("-ipr"), std::string("-edits"), editsFile.string(),
                                        std::string("-oimage"), image_.string()})
      arguments.push_back(argument);
    run = testsupport::RunHost(arguments);
  }
  ~Session() {
    for (int i = 0; i < 16; ++i) {
      fs::remove(File(i));
      fs::remove(ViewFile(i));
    }
    if (!written_.empty()) fs::remove(written_);
  }
  fs::path File(int number) const { return Numbered(image_.stem().string(), number); }
  fs::path ViewFile(int number) const { return Numbered(image_.stem().string() + "_view", number); }
  Picture Get(int number) const { return Load(File(number)); }
  Picture GetView(int number) const { return Load(ViewFile(number)); }
  // What a gadget of the window read in a "window" edit showed, in order.
  std::vector<std::string> Shown(Int32 gadget) const {
    const std::string prefix = "host: the gadget " + std::to_string(gadget) + " of ";
    std::vector<std::string> shown;
    for (const std::string& line : run.lines) {
      if (line.rfind(prefix, 0) != 0) continue;
      const std::size_t at = line.find(") shows ");
      if (at != std::string::npos) shown.push_back(line.substr(at + 8));
    }
    return shown;
  }

  testsupport::ProgramRun run;

 private:
  fs::path Numbered(const std::string& stem, int number) const {
    char suffix[24];  // "_", any int and ".png"
    std::snprintf(suffix, sizeof suffix, "_%04d.png", number);
    return image_.parent_path() / (stem + suffix);
  }

  fs::path image_;
  fs::path written_;
};

// Every differing pixel lies where one of the pictures in `where` is covered.
void ExpectChangesOnlyWhereCovered(const Picture& before, const Picture& after, const std::vector<const Picture*>& where,
                                   const char* what) {
  int changed = 0, elsewhere = 0;
  for (Int32 y = 0; y < before.height; ++y)
    for (Int32 x = 0; x < before.width; ++x) {
      if (!before.Differs(after, x, y)) continue;
      ++changed;
      const bool covered = std::any_of(where.begin(), where.end(), [&](const Picture* p) { return p->Covered(x, y); });
      if (!covered) ++elsewhere;
    }
  EXPECT_GT(changed, 100) << what;
  EXPECT_EQ(elsewhere, 0) << what << ": pixels changed outside the object";
}

TEST(IprSession, TheExampleMovesTheCubeThenRecoloursOnlyIt) {
  const Session session("ipr_example", std::string(TAMRIK_SOURCE_DIR) + "/examples/cube_ipr_edits.json");
  ASSERT_EQ(session.run.status, 0) << Joined(session.run.lines);
  const Picture first = session.Get(0), moved = session.Get(1), blue = session.Get(2);
  ASSERT_EQ(first.width, 320);
  ASSERT_EQ(first.height, 240);
  ASSERT_GT(first.CoveredCount(), 1000) << "the cube is in the first picture";
  EXPECT_FALSE(fs::exists(session.File(3)));

  // The move: the cube's pixels go right, and only its old and new places change.
  EXPECT_GT(moved.CoveredCentreX(), first.CoveredCentreX() + 10.0);
  ExpectChangesOnlyWhereCovered(first, moved, {&first, &moved}, "move");

  // The colour: the same pixels are covered, they turn from red to blue, nothing else changes.
  ExpectChangesOnlyWhereCovered(moved, blue, {&moved}, "colour");
  EXPECT_EQ(blue.CoveredCount(), moved.CoveredCount());
  const Int32 cx = static_cast<Int32>(moved.CoveredCentreX()), cy = moved.height / 2;
  EXPECT_GT(moved.At(cx, cy)[0], 2 * moved.At(cx, cy)[2]) << "red before";
  EXPECT_GT(blue.At(cx, cy)[2], 2 * blue.At(cx, cy)[0]) << "blue after";
}

// A user who edits in the interactive render and then saves keeps the edits: the document and
// the project saved after the session hold the moved cube and its new colour. A session whose
// edit fails saves nothing.
TEST(IprSession, TheDocumentSavedAfterTheSessionHoldsItsEdits) {
  const testsupport::RunFolder folder("ipr_saved");
  const fs::path saved = folder.path / "saved.json", project = folder.path / "project";
  const std::string example = std::string(TAMRIK_SOURCE_DIR) + "/examples/cube_ipr_edits.json";
  {
    const Session session("ipr_saved", example, testsupport::kCubeExample, false,
                          {"-save", saved.string(), "-saveproject", project.string()});
    ASSERT_EQ(session.run.status, 0) << Joined(session.run.lines);
    // The save follows the session's last picture.
    const std::vector<std::string>& lines = session.run.lines;
    const auto lastPicture = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.find(session.File(2).filename().string()) != std::string::npos;
    });
    const auto save = std::find_if(lines.begin(), lines.end(),
                                   [](const std::string& line) { return line.rfind("host: document saved to", 0) == 0; });
    ASSERT_NE(lastPicture, lines.end()) << Joined(lines);
    ASSERT_NE(save, lines.end()) << Joined(lines);
    EXPECT_GT(save - lines.begin(), lastPicture - lines.begin()) << Joined(lines);
  }
  fs::path projectDocument;
  for (const fs::directory_entry& entry : fs::directory_iterator(project))
    if (entry.path().extension() == ".json") projectDocument = entry.path();
  for (const fs::path& file : {saved, projectDocument}) {
    std::ifstream in(file);
    const nlohmann::json document = nlohmann::json::parse(in, nullptr, false);
    ASSERT_FALSE(document.is_discarded()) << file;
    EXPECT_EQ(document["materials"][0]["name"], "Red") << file;
    EXPECT_EQ(document["materials"][0]["parameters"]["2100"], nlohmann::json({0.1, 0.2, 0.9})) << file;
    nlohmann::json position;
    for (const nlohmann::json& object : document["objects"])
      if (object["name"] == "Cube") position = object["parameters"].value("903", nlohmann::json());
    EXPECT_EQ(position, nlohmann::json({60.0, 0.0, 0.0})) << file;
  }

  fs::remove(saved);
  const Session failed("ipr_saved_failed",
                       R"({ "edits": [ { "edit": "move", "object": "Cube", "position": [60, 0, 0] },
                                       { "edit": "move", "object": "Sphere", "position": [0, 0, 0] } ] })",
                       testsupport::kCubeExample, false, {"-save", saved.string()});
  EXPECT_EQ(failed.run.status, 1) << Joined(failed.run.lines);
  EXPECT_FALSE(fs::exists(saved)) << Joined(failed.run.lines);
}

// A deleted object leaves the picture: the undo step that holds it once kept it there, as if
// it were still in the document.
TEST(IprSession, ADeletedObjectLeavesThePicture) {
  const Session session("ipr_delete", R"({ "edits": [ { "edit": "delete", "object": "Cube" } ] })");
  ASSERT_EQ(session.run.status, 0) << Joined(session.run.lines);
  EXPECT_GT(session.Get(0).CoveredCount(), 1000) << "the cube is in the first picture";
  EXPECT_EQ(session.Get(1).CoveredCount(), 0) << "deleted, the cube leaves an empty picture";
}

// The number of pixels in which two pictures differ.
int DifferingCount(const Picture& a, const Picture& b) {
  int count = 0;
  for (Int32 y = 0; y < a.height; ++y)
    for (Int32 x = 0; x < a.width; ++x) count += a.Differs(b, x, y) ? 1 : 0;
  return count;
}

// The host's Undo and Redo during a session: the scene hook hears each and rescans the scene,
// so the picture goes back to what it showed before the step and forward again. A moved
// object, a deleted one and a texture tag the material edit made (whose insertion the hook
// hears too) each return.
TEST(IprSession, UndoAndRedoTakeThePictureBackAndForth) {
  const Session session("ipr_undo", R"({ "edits": [
    { "edit": "move", "object": "Cube", "position": [120, 0, 0] },
    { "edit": "undo" },
    { "edit": "redo" },
    { "edit": "delete", "object": "Cube" },
    { "edit": "undo" },
    { "edit": "add", "add": { "type": "sphere", "name": "Ball", "position": [-180, 0, 0], "parameters": { "1110": 60 } } },
    { "edit": "material", "object": "Ball", "material": "Red" },
    { "edit": "undo" },
    { "edit": "undo" },
    { "edit": "undo" }
  ] })");
  ASSERT_EQ(session.run.status, 0) << Joined(session.run.lines);
  std::vector<Picture> p;
  for (int i = 0; i <= 10; ++i) p.push_back(session.Get(i));
  ASSERT_EQ(p[0].width, 320);

  EXPECT_GT(p[1].CoveredCentreX(), p[0].CoveredCentreX() + 20) << "moved right";
  EXPECT_EQ(DifferingCount(p[2], p[0]), 0) << "undone, the cube is back where it was";
  EXPECT_EQ(DifferingCount(p[3], p[1]), 0) << "redone, it is moved again";
  EXPECT_EQ(p[4].CoveredCount(), 0) << "deleted";
  EXPECT_EQ(DifferingCount(p[5], p[3]), 0) << "the undone deletion brings the cube back";
  ExpectChangesOnlyWhereCovered(p[6], p[7], {&p[6]}, "the material on the ball");
  EXPECT_EQ(DifferingCount(p[8], p[6]), 0) << "the undone material edit takes the new tag away";
  EXPECT_EQ(DifferingCount(p[9], p[5]), 0) << "the undone add takes the ball away";
  EXPECT_EQ(DifferingCount(p[10], p[0]), 0) << "the move undone: the first picture again";
}

// An object saved as an asset keeps what the document keeps of it: dragged back into the
// document after the object was deleted, the asset brings its points and its texture tag (with
// the material the tag links), and the picture is the first one again.
TEST(IprSession, AnObjectAssetDraggedBackIntoTheDocumentRendersAsTheObjectDid) {
  std::ifstream example(testsupport::kCubeExample);
  nlohmann::json document = nlohmann::json::parse(example, nullptr, false);
  ASSERT_FALSE(document.is_discarded());
  document["materials"].push_back({{"type", "material"}, {"name", "Green"}, {"parameters", {{"2100", {0.1, 0.8, 0.1}}}}});
  document["objects"].push_back(nlohmann::json::parse(R"({"type": "polygon", "name": "Card",
      "points": [[-260, -60, -150], [-140, -60, -150], [-140, 60, -150], [-260, 60, -150]], "polygons": [[3, 2, 1, 0]],
      "tags": [{"type": "texture", "name": "Texture", "material": "Green"}, {"type": 5671, "name": "UVW"}]})"));
  const fs::path source = testsupport::TempPath("ipr_object_asset.json");
  std::ofstream(source) << document.dump();
  const Session session("ipr_object_asset", R"({ "edits": [
    { "edit": "storeAsset", "object": "Card", "asset": "Green card" },
    { "edit": "delete", "object": "Card" },
    { "edit": "dropAsset", "asset": "Green card" },
    { "edit": "undo" }
  ] })", source.string());
  fs::remove(source);
  ASSERT_EQ(session.run.status, 0) << Joined(session.run.lines);
  std::vector<Picture> p;
  for (int i = 0; i <= 4; ++i) p.push_back(session.Get(i));
  ASSERT_EQ(p[0].width, 320);
  int green = 0;
  for (Int32 y = 0; y < p[0].height; ++y)
    for (Int32 x = 0; x < p[0].width; ++x) green += p[0].At(x, y)[1] > 2 * p[0].At(x, y)[0] + 20 ? 1 : 0;
  ASSERT_GT(green, 200) << "the green card is in the first picture";
  EXPECT_EQ(DifferingCount(p[1], p[0]), 0) << "saving the asset changes nothing in the document";
  EXPECT_GT(DifferingCount(p[2], p[0]), 200) << "the card deleted";
  EXPECT_EQ(DifferingCount(p[3], p[0]), 0) << "the asset brings the card back whole: its points, its tag, its green";
  EXPECT_EQ(DifferingCount(p[4], p[2]), 0) << "the drop is one undo step";
}

// A wire the node graph refuses (it would close a loop) is no step of the undo history: the
// Undo after it takes back the edit before it, and the hidden cube shows again.
TEST(IprSession, AnUndoAfterARefusedWireTakesBackTheEditBeforeIt) {
  std::ifstream example(testsupport::kCubeExample);
  nlohmann::json document = nlohmann::json::parse(example, nullptr, false);
  ASSERT_FALSE(document.is_discarded());
  document["materials"].push_back(nlohmann::json::parse(R"({"type": "material", "name": "Looped", "nodeGraphs": [
      {"space": "com.quandrel.ostrel.nodespace",
       "nodes": [{"id": "material", "asset": "com.quandrel.ostrel.material"},
                 {"id": "surface", "asset": "com.quandrel.ostrel.shader.standard_surface", "name": "Surface"},
                 {"id": "flat", "asset": "com.quandrel.ostrel.shader.flat", "name": "Flat"}],
       "connections": [{"from": ["surface", "output"], "to": ["material", "shader"]},
                       {"from": ["flat", "output"], "to": ["surface", "base_color"]}]}]})"));
  const fs::path file = testsupport::TempPath("ipr_refused_wire_document.json");
  std::ofstream(file) << document.dump();
  const Session session("ipr_refused_wire", R"({ "edits": [
    { "edit": "hide", "object": "Cube" },
    { "edit": "connect", "material": "Looped", "from": ["Surface", "output"], "to": ["Flat", "color"] },
    { "edit": "undo" }
  ] })",
                        file.string());
  fs::remove(file);
  ASSERT_EQ(session.run.status, 0) << Joined(session.run.lines);
  EXPECT_NE(Joined(session.run.lines).find("host: edits[1]: the node editor does not connect Surface.output to Flat.color"),
            std::string::npos)
      << Joined(session.run.lines);
  std::vector<Picture> p;
  for (int i = 0; i <= 3; ++i) p.push_back(session.Get(i));
  EXPECT_GT(p[0].CoveredCount(), 1000) << "the cube";
  EXPECT_EQ(p[1].CoveredCount(), 0) << "hidden";
  EXPECT_EQ(DifferingCount(p[2], p[1]), 0) << "the refused wire changes nothing";
  EXPECT_EQ(DifferingCount(p[3], p[0]), 0) << "the undo shows the cube again";
}

// One session with an edit of every other kind, each picture compared with the one before,
// on the cube example with a second camera nearer the cube.
TEST(IprSession, EveryKindOfEditReachesThePicture) {
  std::ifstream in(testsupport::kCubeExample);
  std::string cube((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string objects = "\"objects\": [";
  ASSERT_NE(cube.find(objects), std::string::npos);
  cube.insert(cube.find(objects) + objects.size(), R"({ "type": "camera", "name": "Near", "position": [0, 0, -300] },)");
  const fs::path document = testsupport::TempPath("ipr_two_cameras.json");
  std::ofstream(document) << cube;

  const Session session("ipr_kinds", R"({ "edits": [
    { "edit": "hide", "object": "Cube" },
    { "edit": "hide", "object": "Cube", "hidden": false },
    { "edit": "add", "add": { "type": "sphere", "name": "Ball", "position": [-180, 0, 0], "parameters": { "1110": 60 } } },
    { "edit": "material", "object": "Ball", "material": "Red" },
    { "edit": "camera", "camera": "Near" },
    { "edit": "parameters", "object": "Cube", "parameters": { "1100": [100, 100, 100] } },
    { "edit": "aov", "aov": "alpha" }
  ] })", document.string());
  fs::remove(document);
  ASSERT_EQ(session.run.status, 0) << Joined(session.run.lines);
  std::vector<Picture> p;
  for (int i = 0; i <= 7; ++i) p.push_back(session.Get(i));
  ASSERT_EQ(p[0].width, 320);

  EXPECT_EQ(p[1].CoveredCount(), 0) << "hidden, the cube leaves an empty picture";
  EXPECT_EQ(p[2].CoveredCount(), p[0].CoveredCount()) << "shown again";
  ExpectChangesOnlyWhereCovered(p[2], p[3], {&p[3]}, "added sphere");
  EXPECT_LT(p[3].CoveredCentreX(), p[2].CoveredCentreX()) << "the sphere is left of the cube";
  ExpectChangesOnlyWhereCovered(p[3], p[4], {&p[3], &p[4]}, "assigned material");
    EXPECT_GT(p[5].CoveredCount(), p[4].CoveredCount() + 10000) << "the nearer camera shows the cube larger";
  ExpectChangesOnlyWhereCovered(p[5], p[6], {&p[5]}, "smaller cube");
  EXPECT_LT(p[6].CoveredCount(), p[5].CoveredCount()) << "the smaller cube covers less";
  // The alpha AOV: grey everywhere, white where the objects are.
  int lost = 0, coloured = 0;
  for (Int32 y = 0; y < p[7].height; ++y)
    for (Int32 x = 0; x < p[7].width; ++x) {
      lost += p[6].Covered(x, y) && !p[7].Covered(x, y) ? 1 : 0;
      coloured += p[7].At(x, y)[0] != p[7].At(x, y)[1] || p[7].At(x, y)[0] != p[7].At(x, y)[2] ? 1 : 0;
    }
  EXPECT_EQ(lost, 0);
  EXPECT_EQ(coloured, 0);
  const Int32 cx = static_cast<Int32>(p[7].CoveredCentreX()), cy = p[7].height / 2;
  EXPECT_GT(p[7].At(cx, cy)[0], 250);
  EXPECT_EQ(p[7].At(cx, cy)[0], p[7].At(cx, cy)[2]);
}

// The window's own gadgets through "window" edits, as the user works its toolbar: the zoom
// field halves the picture's size, then the channel selector shows the red channel as grey.
TEST(IprSession, TheToolbarsZoomAndChannelSelectorReachThePicture) {
  const Session session("ipr_toolbar", R"({ "edits": [
    { "edit": "window", "steps": [ { "dialog": 1032195, "set": 1010, "value": 0.5 } ] },
    { "edit": "window", "steps": [ { "dialog": 1032195, "menu": 1100 }, { "dialog": 1032195, "set": 1118, "value": "Red as grey" } ] }
  ] })");
  ASSERT_EQ(session.run.status, 0) << Joined(session.run.lines);
  const Picture first = session.Get(0), zoomed = session.Get(1), grey = session.Get(2);
  const auto redCount = [](const Picture& p) {
    int count = 0;
    for (Int32 y = 0; y < p.height; ++y)
      for (Int32 x = 0; x < p.width; ++x) count += p.At(x, y)[0] > p.At(x, y)[1] + 10 ? 1 : 0;
    return count;
  };
  ASSERT_GT(redCount(first), 10000) << "the red cube fills much of the first picture";
  EXPECT_GT(redCount(zoomed), redCount(first) / 8);
  EXPECT_LT(redCount(zoomed), redCount(first) * 2 / 5) << "at half the size, about a quarter of the pixels";
  int coloured = 0, offRed = 0;
  for (Int32 y = 0; y < grey.height; ++y)
    for (Int32 x = 0; x < grey.width; ++x) {
      const std::uint16_t* g = grey.At(x, y);
      coloured += g[0] != g[1] || g[0] != g[2] ? 1 : 0;
      offRed += std::abs(g[0] - zoomed.At(x, y)[0]) > 2 ? 1 : 0;
    }
  EXPECT_EQ(coloured, 0) << "every pixel grey";
  EXPECT_EQ(offRed, 0) << "at the level of its red channel";
}

// The sidebar's Display filter page: the exposure slider darkens the picture, and the grid
// guide, switched on, draws in the colour picked in its colour field.
TEST(IprSession, TheDisplayFilterSlidersAndGuideColourReachThePicture) {
  const Session session("ipr_display_filter", R"({ "edits": [
    { "edit": "window", "steps": [ { "dialog": 1032195, "menu": 1120 },
      { "dialog": 1032195, "set": 1046, "value": true }, { "dialog": 1032195, "set": 1077, "value": true },
      { "dialog": 1032195, "set": 1050, "value": -2 } ] },
    { "edit": "window", "steps": [ { "dialog": 1032195, "set": 1050, "value": 0 }, { "dialog": 1032195, "press": 100052 },
      { "dialog": 1032195, "set": 1240, "value": true }, { "dialog": 1032195, "set": 1242, "value": [0, 1, 0] } ] }
  ] })");
  ASSERT_EQ(session.run.status, 0) << Joined(session.run.lines);
  const Picture first = session.Get(0), darker = session.Get(1), grid = session.Get(2);
  ASSERT_EQ(first.width, 320);
  int cube = 0, darkened = 0;
  for (Int32 y = 0; y < first.height; ++y)
    for (Int32 x = 0; x < first.width; ++x) {
      if (first.At(x, y)[0] < 80) continue;
      ++cube;
      darkened += darker.At(x, y)[0] < first.At(x, y)[0] * 3 / 4 ? 1 : 0;
    }
  ASSERT_GT(cube, 10000) << "the red cube fills much of the first picture";
  EXPECT_GT(darkened, cube * 9 / 10) << "two stops down: the cube darker";
  const auto green = [](const Picture& p) {
    int count = 0;
    for (Int32 y = 0; y < p.height; ++y)
      for (Int32 x = 0; x < p.width; ++x) {
        const std::uint16_t* c = p.At(x, y);
        count += c[1] > 150 && c[0] < 80 && c[2] < 80 ? 1 : 0;
      }
    return count;
  };
  EXPECT_EQ(green(first), 0);
  EXPECT_GT(green(grid), 320 + 240) << "the grid's lines across the picture (two each way), in the colour picked";
}

// The cube example with a shader-network material "Net" whose surface is blue, on no object.
fs::path CubeAndBlueNetworkDocument() {
  std::ifstream in(testsupport::kCubeExample);
  nlohmann::json document = nlohmann::json::parse(in);
  constexpr int kNetworkMaterial = 1033991, kRendererShaderNode = 1033990, kEntryParameter = 200;
  constexpr int kSurfaceEntry = 314733630, kBaseColor = 1044225467, kRootSurfacePort = 537905099;
  const nlohmann::json surface = {{"type", kRendererShaderNode},
                                  {"name", "Surface"},
                                  {"position", {400, 100, 0}},
                                  {"parameters", {{std::to_string(kEntryParameter), kSurfaceEntry},
                                                  {std::to_string(kBaseColor), {0.1, 0.2, 0.9}}}}};
  document["materials"].push_back(
      {{"type", kNetworkMaterial},
       {"name", "Net"},
       {"graph", {{"nodes", {surface}}, {"connections", {{{"from", "Surface"}, {"to", nullptr}, {"input", kRootSurfacePort}}}}}}});
  const fs::path file = testsupport::TempPath("ipr_cube_and_network.json");
  std::ofstream(file) << document.dump(1);
  return file;
}

// The shader network editor's material preview dragged out of its window and let go over the
// interactive render's picture, on the cube: the window puts the material on the object under
// the pointer, which the next picture shows.
TEST(IprSession, APreviewLetGoOverThePictureGivesTheObjectUnderItsPointerTheMaterial) {
  const fs::path document = CubeAndBlueNetworkDocument();
  const Session session("ipr_preview_drop", R"({ "edits": [
    { "edit": "window", "steps": [
      { "element": "Net", "press": 200 },
      { "dialog": 1033989, "mouse": 1003, "at": [10, 10], "onto": { "dialog": 1032195, "drop": 1005, "at": [160, 120] } } ] }
  ] })", document.string());
  ASSERT_EQ(session.run.status, 0) << Joined(session.run.lines);
  const Picture before = session.Get(0), after = session.Get(1);
  const std::uint16_t* red = before.At(160, 120);
  const std::uint16_t* blue = after.At(160, 120);
  EXPECT_GT(red[0], red[2] + 40) << "the red cube first";
  EXPECT_GT(blue[2], blue[0] + 40) << "then the cube shows the dropped blue material";
  fs::remove(document);
}

// The cube example with a sphere beside the cube, the cube selected (what "isolate selected"
// keeps).
fs::path CubeAndBallDocument() {
  std::ifstream in(testsupport::kCubeExample);
  std::string cube((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string name = "\"name\": \"Cube\",";
  const std::string objects = "\"objects\": [";
  if (cube.find(name) == std::string::npos || cube.find(objects) == std::string::npos) return {};
  cube.insert(cube.find(name) + name.size(), R"( "active": true,)");
  cube.insert(cube.find(objects) + objects.size(),
              R"({ "type": "sphere", "name": "Ball", "position": [-180, 0, 0], "parameters": { "1110": 60 },
                   "tags": [ { "type": "texture", "name": "Texture", "material": "Red" } ] },)");
  const fs::path document = testsupport::TempPath("ipr_cube_and_ball.json");
  std::ofstream(document) << cube;
  return document;
}

// The red pixels of a picture of that document: in its left fifth, where the ball is, and
// right of it, where the cube is.
struct RedSides {
  int ball = 0, cube = 0;
};
RedSides RedPixels(const Picture& p) {
  RedSides sides;
  for (Int32 y = 0; y < p.height; ++y)
    for (Int32 x = 0; x < p.width; ++x)
      if (p.At(x, y)[0] > 2 * p.At(x, y)[1] + 10) (x < p.width / 5 ? sides.ball : sides.cube) += 1;
  return sides;
}

// The presets behind the toolbar buttons' popups, as the user picks them: a debug-shading
// preset from the button's popup and from the window's menu by their names (their ids are
// hashes of the names), then the button turns debug shading off; isolate selected keeps the
// selected cube, and the isolate popup's "Objects" lets the unselected ball back in; the
// snapshot popup's settings name the snapshot the button takes.
TEST(IprSession, TheToolbarsPopupPresetsReachThePicture) {
  const fs::path temp = testsupport::TempPath("ipr_presets");
  fs::create_directories(temp);
  const std::string previous = fs::path(GeGetStartupPath().GetString().GetUtf8()).parent_path().string();
  hosttest::SetHostFolderRoot((temp / "tamrik-host").string());  // the `host` program's root under this TMPDIR
  OstrelAssetBrowserPresetManager* manager = GetPresetManager();
  for (const auto& [name, colour] : {std::pair{"Green", Vector(0, 1, 0)}, std::pair{"Blue", Vector(0, 0, 1)}}) {
    BaseMaterial* material = testsupport::ColourMaterial(name, colour);
    EXPECT_TRUE(manager->SavePreset(material, String((std::string("Shaders/debug/") + name).c_str())));
    BaseMaterial::Free(material);
  }
  hosttest::SetHostFolderRoot(previous);
  const fs::path document = CubeAndBallDocument();
  ASSERT_FALSE(document.empty());
  const ScopedEnvironment tmpdir("TMPDIR", temp.string().c_str());
  const Session session("ipr_presets", R"({ "edits": [
    { "edit": "window", "steps": [ { "dialog": 1032195, "popup": 1034 }, { "popupMenu": "Green" } ] },
    { "edit": "window", "steps": [ { "dialog": 1032195, "menu": "Debug shading > User > Blue" } ] },
    { "edit": "window", "steps": [ { "dialog": 1032195, "press": 1034 } ] },
    { "edit": "window", "steps": [ { "dialog": 1032195, "press": 1103 } ] },
    { "edit": "window", "steps": [ { "dialog": 1032195, "popup": 1103 }, { "popupMenu": "Objects" } ] },
    { "edit": "window", "steps": [ { "dialog": 1032195, "popup": 1011 }, { "popupMenu": "Settings..." },
      { "dialog": "Ostrel IPR snapshot settings", "set": 203, "value": "shot of <camera>" },
      { "dialog": "Ostrel IPR snapshot settings", "press": 300 }, { "dialog": 1032195, "press": 1011 } ] }
  ] })", document.string());
  fs::remove(document);
  ASSERT_EQ(session.run.status, 0) << Joined(session.run.lines);
  std::vector<Picture> p;
  for (int i = 0; i <= 5; ++i) p.push_back(session.Get(i));
  ASSERT_EQ(p[0].width, 320);

  const RedSides first = RedPixels(p[0]);
  ASSERT_GT(first.ball, 2000) << "the red ball in the left fifth";
  ASSERT_GT(first.cube, 10000) << "the red cube right of it";
  // Debug shading: the preset's colour in place of the materials', on the same pixels.
  const auto dominant = [](const Picture& picture, int channel) {
    int count = 0;
    for (Int32 y = 0; y < picture.height; ++y)
      for (Int32 x = 0; x < picture.width; ++x) {
        const std::uint16_t* c = picture.At(x, y);
        count += c[channel] > 2 * c[(channel + 1) % 3] + 10 && c[channel] > 2 * c[(channel + 2) % 3] + 10 ? 1 : 0;
      }
    return count;
  };
  EXPECT_EQ(dominant(p[1], 0), 0) << "no red left";
  EXPECT_GT(dominant(p[1], 1), (first.ball + first.cube) * 9 / 10) << "green where the objects were red";
  EXPECT_EQ(dominant(p[2], 1), 0) << "no green left";
  EXPECT_GT(dominant(p[2], 2), (first.ball + first.cube) * 9 / 10) << "blue, the preset picked from the menu";
  const RedSides off = RedPixels(p[3]);
  EXPECT_GT(off.ball + off.cube, (first.ball + first.cube) * 9 / 10) << "debug shading off: red again";
  EXPECT_EQ(dominant(p[3], 2), 0);
  // Isolation: the unselected ball leaves the picture, the cube stays; with objects no longer
  // isolated the ball is back.
  const RedSides isolated = RedPixels(p[4]);
  EXPECT_EQ(isolated.ball, 0) << "the unselected ball is gone";
  EXPECT_GT(isolated.cube, first.cube * 9 / 10) << "the selected cube stays";
  const RedSides objectsOff = RedPixels(p[5]);
  EXPECT_GT(objectsOff.ball, first.ball * 9 / 10) << "the ball is back once objects are not isolated";
  // The snapshot, named by the pattern its popup's settings took, goes to the picture viewer.
  const auto shown = std::find_if(session.run.lines.begin(), session.run.lines.end(), [](const std::string& line) {
    return line.find("host: the picture viewer shows") != std::string::npos;
  });
  ASSERT_NE(shown, session.run.lines.end()) << Joined(session.run.lines);
  EXPECT_EQ(*shown, "host: the picture viewer shows \"shot of Camera\" (320 x 240)");
  std::error_code ec;
  fs::remove_all(temp, ec);
}

// The red pixels of a picture (the red cube on black or on the view's grey background).
int RedCount(const Picture& p) {
  int count = 0;
  for (Int32 y = 0; y < p.height; ++y)
    for (Int32 x = 0; x < p.width; ++x) count += p.At(x, y)[0] > p.At(x, y)[1] + 10 ? 1 : 0;
  return count;
}

// The red pixels outside the box [x0, x1) x [y0, y1).
int RedOutside(const Picture& p, Int32 x0, Int32 x1, Int32 y0, Int32 y1) {
  int count = 0;
  for (Int32 y = 0; y < p.height; ++y)
    for (Int32 x = 0; x < p.width; ++x)
      if (x < x0 || x >= x1 || y < y0 || y >= y1) count += p.At(x, y)[0] > p.At(x, y)[1] + 10 ? 1 : 0;
  return count;
}

// The toolbar's resolution modes on the cube in a 320 x 240 view: a fixed 160 x 120 draws a
// picture half as wide in the view's middle; the view size renders what the view holds
// whatever the render settings say; the fitted scale fits the render settings' 640 x 240
// into the view, a band 120 pixels high.
TEST(IprSession, TheResolutionModesSizeThePicture) {
  const Session session("ipr_resolution", R"({ "edits": [
    { "edit": "window", "steps": [ { "dialog": 1032195, "set": 1163, "value": 1 },
      { "dialog": 1032195, "set": 1025, "value": 160 }, { "dialog": 1032195, "set": 1026, "value": 120 } ] },
    { "edit": "window", "steps": [ { "dialog": 1032195, "set": 1163, "value": 4 } ] },
    { "edit": "parameters", "renderData": "Ostrel", "parameters": { "5008": 640, "5009": 240 } },
    { "edit": "window", "steps": [ { "dialog": 1032195, "set": 1163, "value": 3 } ] }
  ] })");
  ASSERT_EQ(session.run.status, 0) << Joined(session.run.lines);
  std::vector<Picture> p;
  for (int i = 0; i <= 4; ++i) p.push_back(session.Get(i));
  ASSERT_EQ(p[0].width, 320);
  const int first = RedCount(p[0]);
  ASSERT_GT(first, 10000) << "the red cube fills much of the first picture";

  EXPECT_EQ(RedOutside(p[1], 80, 240, 60, 180), 0) << "fixed size: the picture is 160 x 120 in the view's middle";
  EXPECT_GT(RedCount(p[1]), first / 8);
  EXPECT_LT(RedCount(p[1]), first * 2 / 5) << "at half the size, about a quarter of the pixels";
  EXPECT_LT(DifferingCount(p[0], p[2]), 100) << "view size: the view's 320 x 240, as the first picture";
  EXPECT_LT(DifferingCount(p[0], p[3]), 100) << "view size: the render settings' new size changes nothing";
  EXPECT_EQ(RedOutside(p[4], 0, 320, 60, 180), 0) << "fitted: 640 x 240 at half size is a band 120 high";
  EXPECT_GT(RedCount(p[4]), first / 3) << "the band shows the cube";
}

// The toolbar's test render: with the interactive render stopped and the picture cleared, a
// test render draws the document into the window.
TEST(IprSession, ATestRenderDrawsTheDocumentIntoTheWindow) {
  const Session session("ipr_test_render", R"({ "edits": [
    { "edit": "window", "steps": [ { "dialog": 1032195, "press": 1001 }, { "dialog": 1032195, "menu": 1037 } ] },
    { "edit": "window", "steps": [ { "dialog": 1032195, "press": 1174 } ] }
  ] })");
  ASSERT_EQ(session.run.status, 0) << Joined(session.run.lines);
  const Picture first = session.Get(0), cleared = session.Get(1), tested = session.Get(2);
  ASSERT_GT(RedCount(first), 10000) << "the red cube fills much of the first picture";
  EXPECT_EQ(RedCount(cleared), 0) << "stopped and cleared";
  EXPECT_GT(RedCount(tested), RedCount(first) * 9 / 10) << "the test render draws the cube";
  EXPECT_LT(DifferingCount(first, tested), 2000) << "where the interactive render drew it";
}

// The cube turned by 45 degrees with a display driver whose "N" AOV is a vector, shown in the
// window: set to a float, the AOV shows the normals' x as grey, on the face turned to +x.
TEST(IprSession, AnAovsNewPixelTypeReachesThePicture) {
  std::ifstream in(testsupport::kCubeExample);
  nlohmann::json document = nlohmann::json::parse(in);
  constexpr int kDriver = 1030141, kAov = 1030369, kDriverType = 101, kDisplayDriver = 1927516736, kPixelType = 104;
  constexpr int kVector = 7;
  for (nlohmann::json& object : document["objects"])
    if (object["name"] == "Cube") object["rotation"] = {45, 0, 0};
  document["objects"].push_back({{"type", kDriver},
                                 {"name", "Display"},
                                 {"parameters", {{std::to_string(kDriverType), kDisplayDriver}}},
                                 {"children", {{{"type", kAov}, {"name", "N"}, {"parameters", {{std::to_string(kPixelType), kVector}}}}}}});
  const fs::path file = testsupport::TempPath("ipr_cube_normals.json");
  std::ofstream(file) << document.dump(1);
  const Session session("ipr_pixel_type", R"({ "edits": [
    { "edit": "aov", "aov": "N" },
    { "edit": "window", "steps": [ { "element": "N", "set": 104, "value": 4 } ] }
  ] })", file.string());
  fs::remove(file);
  ASSERT_EQ(session.run.status, 0) << Joined(session.run.lines);
  const Picture vector = session.Get(1), scalar = session.Get(2);
  int coloured = 0, grey = 0, stillColoured = 0, greyOutside = 0;
  for (Int32 y = 0; y < vector.height; ++y)
    for (Int32 x = 0; x < vector.width; ++x) {
      const std::uint16_t* v = vector.At(x, y);
      const std::uint16_t* s = scalar.At(x, y);
      coloured += v[0] != v[1] || v[1] != v[2] ? 1 : 0;
      stillColoured += s[0] != s[1] || s[1] != s[2] ? 1 : 0;
      const bool lit = s[0] > 50;
      grey += lit ? 1 : 0;
      greyOutside += lit && !vector.Covered(x, y) ? 1 : 0;
    }
  EXPECT_GT(coloured, 10000) << "the normals in colour";
  EXPECT_EQ(stillColoured, 0) << "a float shows as grey";
  EXPECT_GT(grey, 3000) << "the face turned to +x";
  EXPECT_LT(grey, coloured * 2 / 3) << "only that face";
  EXPECT_EQ(greyOutside, 0);
}

// The cube with an object-mask tag and a display driver with a float AOV "mask", the window on
// the beauty: the tag is set to write "mask" while the beauty shows, then "mask" is chosen.
// The cube's shading is exported again with the tag's AOV shader (the beauty alone needs
// none), and the window shows the cube white on black.
TEST(IprSession, ChoosingAnAovReexportsTheObjectsItsTagsWrite) {
  std::ifstream in(testsupport::kCubeExample);
  nlohmann::json document = nlohmann::json::parse(in);
  constexpr int kDriver = 1030141, kAov = 1030369, kDriverType = 101, kDisplayDriver = 1927516736, kPixelType = 104;
  constexpr int kFloat = 4, kObjectMaskTag = 1034693;
  for (nlohmann::json& object : document["objects"])
    if (object["name"] == "Cube")
      object["tags"].push_back(
          {{"type", kObjectMaskTag}, {"name", "Mask"}, {"parameters", {{"2107", 0}, {"2100", "other"}, {"2102", 0}}}});
  document["objects"].push_back({{"type", kDriver},
                                 {"name", "Display"},
                                 {"parameters", {{std::to_string(kDriverType), kDisplayDriver}}},
                                 {"children",
                                  {{{"type", kAov}, {"name", "mask"}, {"parameters", {{std::to_string(kPixelType), kFloat}}}}}}});
  const fs::path file = testsupport::TempPath("ipr_cube_mask.json");
  std::ofstream(file) << document.dump(1);
  const Session session("ipr_mask_aov", R"({ "edits": [
    { "edit": "window", "steps": [ { "element": "Mask", "set": 2100, "value": "mask" } ] },
    { "edit": "aov", "aov": "mask" }
  ] })", file.string());
  fs::remove(file);
  ASSERT_EQ(session.run.status, 0) << Joined(session.run.lines);
  const Picture beauty = session.Get(1), mask = session.Get(2);
  int cube = 0, white = 0, outside = 0;
  for (Int32 y = 0; y < beauty.height; ++y)
    for (Int32 x = 0; x < beauty.width; ++x) {
      const std::uint16_t* b = beauty.At(x, y);
      const std::uint16_t* m = mask.At(x, y);
      const bool red = b[0] > 2 * b[1] + 10;
      cube += red ? 1 : 0;
      white += red && m[0] > 200 && m[0] == m[1] && m[1] == m[2] ? 1 : 0;
      outside += !red && !beauty.Covered(x, y) && mask.Covered(x, y) ? 1 : 0;
    }
  ASSERT_GT(cube, 10000) << "the red cube while the beauty shows\n" << Joined(session.run.lines);
  EXPECT_GT(white, cube * 9 / 10) << "the mask covers the cube\n" << Joined(session.run.lines);
  EXPECT_EQ(outside, 0) << "and nothing else";
}

// Two AOVs the red cube's tags write, chosen in turn in the IPR's AOV selector: an object-mask
// tag of RGB type with only its green channel on shows the cube green, and a custom-AOV tag of
// RGB type linked to a blue material shows it in that material's colour; around the cube both
// stay black.
TEST(IprSession, TheAovsOfAnObjectsMaskAndCustomAovTagsShowTheirColours) {
  std::ifstream in(testsupport::kCubeExample);
  nlohmann::json document = nlohmann::json::parse(in);
  constexpr int kDriver = 1030141, kAov = 1030369, kDriverType = 101, kDisplayDriver = 1927516736, kPixelType = 104;
  constexpr int kRgb = 5, kObjectMaskTag = 1034693, kCustomAovTag = 1036856;
  document["materials"].push_back({{"type", "material"}, {"name", "Blue"}, {"parameters", {{"2100", {0.1, 0.2, 0.9}}}}});
  for (nlohmann::json& object : document["objects"])
    if (object["name"] == "Cube") {
      object["tags"].push_back({{"type", kObjectMaskTag},
                                {"name", "Mask"},
                                {"parameters",
                                 {{"2107", 0}, {"2100", "mask"}, {"2102", 1}, {"2103", false}, {"2104", true}, {"2105", false}}}});
      object["tags"].push_back({{"type", kCustomAovTag},
                                {"name", "Tint"},
                                {"parameters", {{"2100", "tint"}, {"2101", kRgb}, {"2102", {{"link", "Blue"}}}}}});
    }
  const auto aov = [&](const char* name) {
    return nlohmann::json{{"type", kAov}, {"name", name}, {"parameters", {{std::to_string(kPixelType), kRgb}}}};
  };
  document["objects"].push_back({{"type", kDriver},
                                 {"name", "Display"},
                                 {"parameters", {{std::to_string(kDriverType), kDisplayDriver}}},
                                 {"children", {aov("mask"), aov("tint")}}});
  const fs::path file = testsupport::TempPath("ipr_cube_tag_aovs.json");
  std::ofstream(file) << document.dump(1);
  const Session session("ipr_tag_aovs", R"({ "edits": [
    { "edit": "aov", "aov": "mask" },
    { "edit": "aov", "aov": "tint" }
  ] })", file.string());
  fs::remove(file);
  ASSERT_EQ(session.run.status, 0) << Joined(session.run.lines);
  const Picture beauty = session.Get(0), mask = session.Get(1), tint = session.Get(2);
  int cube = 0, green = 0, blue = 0, outside = 0;
  for (Int32 y = 0; y < beauty.height; ++y)
    for (Int32 x = 0; x < beauty.width; ++x) {
      const std::uint16_t* b = beauty.At(x, y);
      const std::uint16_t* m = mask.At(x, y);
      const std::uint16_t* t = tint.At(x, y);
      const bool red = b[0] > 2 * b[1] + 10;
      cube += red ? 1 : 0;
      green += red && m[1] > 150 && m[1] > 2 * m[0] && m[1] > 2 * m[2] ? 1 : 0;  // (0, 1, 0) as the display shows it
      blue += red && t[2] > t[1] + 60 && t[1] > t[0] + 15 ? 1 : 0;  // (0.1, 0.2, 0.9) as the display shows it
      outside += !red && !beauty.Covered(x, y) && (mask.Covered(x, y) || tint.Covered(x, y)) ? 1 : 0;
    }
  ASSERT_GT(cube, 10000) << "the red cube while the beauty shows\n" << Joined(session.run.lines);
  EXPECT_GT(green, cube * 9 / 10) << "the mask's green channel covers the cube\n" << Joined(session.run.lines);
  EXPECT_GT(blue, cube * 9 / 10) << "the custom AOV shows the blue material there\n" << Joined(session.run.lines);
  EXPECT_EQ(outside, 0) << "and nothing else";
}

// The red cube keyed from x -100 at frame 0 to 100 at frame 1, with the renderer's motion blur
// on (3 keys over a shutter of one frame from the frame on): the IPR draws it still until its
// motion-blur button (shown from the toolbar's menu) is pressed, then as a red smear along its
// path, dimmer where the cube passed for part of the shutter only.
TEST(IprSession, TheMotionBlurButtonSmearsAMovingCubeAlongItsPath) {
  std::ifstream in(testsupport::kCubeExample);
  nlohmann::json document = nlohmann::json::parse(in);
  for (nlohmann::json& object : document["objects"])
    if (object["name"] == "Cube")
      object["tracks"] = {{{"id", {903, 1000}}, {"keys", {{{"frame", 0}, {"value", -100}}, {{"frame", 1}, {"value", 100}}}}}};
  document["renderData"][0]["videoPosts"][0]["parameters"] = {{"1200", true}, {"1210", 3}, {"1207", 1.0}, {"1211", 0}};
  const fs::path file = testsupport::TempPath("ipr_moving_cube.json");
  std::ofstream(file) << document.dump(1);
  const Session session("ipr_motion_blur", R"({ "edits": [
    { "edit": "window", "steps": [ { "dialog": 1032195, "menu": 1093 }, { "dialog": 1032195, "press": 1035 } ] }
  ] })", file.string());
  fs::remove(file);
  ASSERT_EQ(session.run.status, 0) << Joined(session.run.lines);
  const Picture still = session.Get(0), blurred = session.Get(1);
  const Int32 row = still.height / 2;
  const auto red = [](const std::uint16_t* c) { return c[0] > 2 * c[1] + 10 && c[0] > 2 * c[2] + 10; };
  const auto redColumns = [&](const Picture& p, Int32 from, Int32 to) {
    int count = 0;
    for (Int32 x = from; x < to; ++x) count += red(p.At(x, row)) ? 1 : 0;
    return count;
  };
  const Int32 right = still.width * 3 / 4;
  ASSERT_GT(redColumns(still, 0, still.width), 100) << "the cube at frame 0";
  EXPECT_EQ(redColumns(still, right, still.width), 0) << "still: nothing right of the cube";
  EXPECT_GT(redColumns(blurred, right, still.width), still.width / 8) << "blurred: red along the cube's path";
  int dimmer = 0, compared = 0;
  for (Int32 x = 0; x < still.width; ++x) {
    if (!red(still.At(x, row)) || !red(blurred.At(x, row))) continue;
    ++compared;
    dimmer += blurred.At(x, row)[0] + 8 < still.At(x, row)[0] ? 1 : 0;
  }
  ASSERT_GT(compared, 50);
  EXPECT_GT(dimmer, compared / 2) << "the cube covered these pixels for part of the shutter";
}

// An emitter sends red drops up at 1000 units a second, 100 a second, and the document stands
// at frame 6: the IPR draws the drops as round dots until its motion-blur button is pressed,
// then as streaks along their way over the shutter (a frame: 33 units), which cover more of
// the picture, each of its pixels for part of the shutter only. The drops are simulated
// content: the clone is brought to the frame from frame 0 and each key reads its particles.
TEST(IprSession, TheMotionBlurButtonStreaksEmittedParticlesAlongTheirFlight) {
  nlohmann::json document = testsupport::CameraAndLightDocument("ipr_emitter_blur");
  document.update({{"fps", 30}, {"frame", 6}, {"maxFrame", 90}});
  document["materials"] = testsupport::RedMaterials();
  document["objects"].push_back(
      {{"type", 5109},
       {"name", "Emitter"},
       {"position", {0, -150, 0}},
       {"rotation", {0, -90, 0}},
       {"parameters", {{"1001", 100.0}, {"1008", 1000.0}, {"1014", 200.0}, {"1015", 0.0}}},
       {"children", nlohmann::json::array({{{"type", "sphere"},
                                            {"name", "Drop"},
                                            {"parameters", {{"1110", 10.0}}},
                                            {"tags", nlohmann::json::array({{{"type", "texture"},
                                                                             {"name", "Texture"},
                                                                             {"material", "Red"}}})}}})}});
  document["renderData"][0]["videoPosts"][0]["parameters"] = {{"1200", true}, {"1210", 3}, {"1207", 1.0}, {"1211", 0}};
  const fs::path file = testsupport::TempPath("ipr_emitter_blur.json");
  std::ofstream(file) << document.dump(1);
  const Session session("ipr_emitter_blur", R"({ "edits": [
    { "edit": "window", "steps": [ { "dialog": 1032195, "menu": 1093 }, { "dialog": 1032195, "press": 1035 } ] }
  ] })", file.string());
  fs::remove(file);
  ASSERT_EQ(session.run.status, 0) << Joined(session.run.lines);
  const Picture still = session.Get(0), blurred = session.Get(1);
  const auto red = [](const std::uint16_t* c) { return c[0] > 2 * c[1] + 10 && c[0] > 2 * c[2] + 10; };
  int stillRed = 0, blurredRed = 0, brightestStill = 0, brightestBlurred = 0;
  for (Int32 y = 0; y < still.height; ++y)
    for (Int32 x = 0; x < still.width; ++x) {
      if (red(still.At(x, y))) ++stillRed, brightestStill = std::max<int>(brightestStill, still.At(x, y)[0]);
      if (red(blurred.At(x, y))) ++blurredRed, brightestBlurred = std::max<int>(brightestBlurred, blurred.At(x, y)[0]);
    }
  ASSERT_GT(stillRed, 40) << "the drops at frame 6\n" << Joined(session.run.lines);
  EXPECT_GT(blurredRed, stillRed * 3 / 2) << "streaks along the drops' way";
  EXPECT_LT(brightestBlurred + 8, brightestStill) << "each pixel covered for part of the shutter";
}

// A stereo camera (parallel eyes 100 units apart) with stereoscopic rendering on: the camera
// list offers the camera and its two eyes. The camera shows as an anaglyph, the left eye's
// picture in red and the right eye's in green and blue; each eye picked shows that eye's
// picture alone, the left one further right (its camera sits further left).
TEST(IprSession, TheCameraListsEyesShowEachEyeAndTheAnaglyphBoth) {
  std::ifstream in(testsupport::kCubeExample);
  nlohmann::json document = nlohmann::json::parse(in);
  for (nlohmann::json& object : document["objects"])
    if (object["name"] == "Camera") object["parameters"].update({{"1400", 1}, {"1401", 100}});
  document["renderData"][0]["parameters"]["8000"] = true;
  const fs::path file = testsupport::TempPath("ipr_stereo_camera.json");
  std::ofstream(file) << document.dump(1);
  const Session session("ipr_stereo", R"({ "edits": [
    { "edit": "window", "steps": [ { "dialog": 1032195, "set": 1022, "value": "Camera" } ] },
    { "edit": "window", "steps": [ { "dialog": 1032195, "set": 1022, "value": "Camera [left]" } ] },
    { "edit": "window", "steps": [ { "dialog": 1032195, "set": 1022, "value": "Camera [right]" } ] }
  ] })", file.string());
  fs::remove(file);
  ASSERT_EQ(session.run.status, 0) << Joined(session.run.lines);
  const Picture anaglyph = session.Get(1), left = session.Get(2), right = session.Get(3);
  ASSERT_GT(left.CoveredCount(), 10000) << "the left eye's cube";
  ASSERT_GT(right.CoveredCount(), 10000) << "the right eye's cube";
  EXPECT_GT(left.CoveredCentreX(), right.CoveredCentreX() + 40) << "the eyes see the cube from 100 units apart";
  int leftOnly = 0, rightOnly = 0, both = 0, redAmiss = 0, cyanAmiss = 0;
  for (Int32 y = 0; y < anaglyph.height; ++y)
    for (Int32 x = 0; x < anaglyph.width; ++x) {
      const std::uint16_t* a = anaglyph.At(x, y);
      const bool red = a[0] > 6, cyan = a[1] + a[2] > 6;
      leftOnly += red && !cyan ? 1 : 0;
      rightOnly += cyan && !red ? 1 : 0;
      both += red && cyan ? 1 : 0;
      redAmiss += red != left.Covered(x, y) ? 1 : 0;
      cyanAmiss += cyan != right.Covered(x, y) ? 1 : 0;
    }
  EXPECT_GT(leftOnly, 3000) << "red where only the left eye sees the cube";
  EXPECT_GT(rightOnly, 3000) << "green and blue where only the right eye sees it";
  EXPECT_GT(both, 3000) << "all three where both do";
  EXPECT_LT(redAmiss, 200) << "the anaglyph's red is the left eye's picture";
  EXPECT_LT(cyanAmiss, 200) << "its green and blue are the right eye's";
  EXPECT_LT(DifferingCount(session.Get(0), anaglyph), 100) << "the render camera, stereo, shows as the anaglyph";
}

// The snapshot settings dialog as the user works it: with a region dragged, "Snapshot from
// render region" on and the name typed with a token from the dialog's token button, each
// snapshot is the region's part of the picture under a numbered name; Cancel keeps the
// settings; with the option turned off (the Render menu's "Snapshot settings..." opens the
// dialog too) the whole picture is taken.
TEST(IprSession, TheSnapshotSettingsDialogNamesAndCropsTheSnapshots) {
  const Session session("ipr_snapshot_settings", R"({ "edits": [
    { "edit": "window", "steps": [ { "dialog": 1032195, "mouse": 1005, "at": [40, 40], "to": [160, 120], "qualifiers": ["shift"] } ] },
    { "edit": "window", "steps": [ { "dialog": 1032195, "popup": 1011 }, { "popupMenu": "Settings..." },
      { "dialog": "Ostrel IPR snapshot settings", "set": 201, "value": true },
      { "dialog": "Ostrel IPR snapshot settings", "set": 203, "value": "cut " },
      { "dialog": "Ostrel IPR snapshot settings", "set": 220, "value": "<index>" },
      { "dialog": "Ostrel IPR snapshot settings", "press": 300 }, { "dialog": 1032195, "press": 1011 } ] },
    { "edit": "window", "steps": [ { "dialog": 1032195, "popup": 1011 }, { "popupMenu": "Settings..." },
      { "dialog": "Ostrel IPR snapshot settings", "set": 201, "value": false },
      { "dialog": "Ostrel IPR snapshot settings", "set": 203, "value": "other" },
      { "dialog": "Ostrel IPR snapshot settings", "press": 301 }, { "dialog": 1032195, "press": 1011 } ] },
    { "edit": "window", "steps": [ { "dialog": 1032195, "menu": 1107 },
      { "dialog": "Ostrel IPR snapshot settings", "set": 201, "value": false },
      { "dialog": "Ostrel IPR snapshot settings", "press": 300 }, { "dialog": 1032195, "press": 1011 } ] }
  ] })");
  ASSERT_EQ(session.run.status, 0) << Joined(session.run.lines);
  std::vector<std::string> shown;
  for (const std::string& line : session.run.lines)
    if (line.rfind("host: the picture viewer shows", 0) == 0) shown.push_back(line);
  ASSERT_EQ(shown.size(), 3u) << Joined(session.run.lines);
  int w = 0, h = 0;
  char name[64] = {};
  ASSERT_EQ(std::sscanf(shown[0].c_str(), "host: the picture viewer shows \"%63[^\"]\" (%d x %d)", name, &w, &h), 3);
  EXPECT_STREQ(name, "cut 000");
  // The dragged 120 x 80 of the 320 x 240 picture (the frame's border on it).
  EXPECT_GE(w, 120);
  EXPECT_LE(w, 126);
  EXPECT_GE(h, 80);
  EXPECT_LE(h, 86);
  const std::string size = " (" + std::to_string(w) + " x " + std::to_string(h) + ")";
  EXPECT_EQ(shown[1], "host: the picture viewer shows \"cut 001\"" + size) << "Cancel kept the name and the region option";
  EXPECT_EQ(shown[2], "host: the picture viewer shows \"cut 002\" (320 x 240)") << "the whole picture once the option is off";
}

// The box around the region's frame, the bright red lines the window draws over the picture;
// all -1 without one.
struct Box {
  Int32 x0 = -1, x1 = -1, y0 = -1, y1 = -1;
  Int32 Width() const { return x1 - x0; }
  Int32 CentreX() const { return (x0 + x1) / 2; }
  Int32 CentreY() const { return (y0 + y1) / 2; }
};
bool IsFrameRed(const std::uint16_t* c) { return c[0] >= 150 && c[1] <= 80 && c[2] <= 80; }
Box RegionFrame(const Picture& p) {
  Box box;
  for (Int32 y = 0; y < p.height; ++y)
    for (Int32 x = 0; x < p.width; ++x) {
      if (!IsFrameRed(p.At(x, y))) continue;
      if (box.x0 < 0 || x < box.x0) box.x0 = x;
      if (x > box.x1) box.x1 = x;
      if (box.y0 < 0 || y < box.y0) box.y0 = y;
      if (y > box.y1) box.y1 = y;
    }
  return box;
}

// The render region as the user works it in the window: a Shift-drag draws it and the
// render is restricted to it (a move of the cube changes the picture only inside it); the
// View menu fits the view to it, fits the picture to the window and centres the region; the
// region copied into the render settings, whose region switch the user turns on, restricts the
// test render that follows.
TEST(IprSession, TheRenderRegionRestrictsTheRenderAndFramesTheView) {
  const Session session("ipr_region", R"({ "edits": [
    { "edit": "window", "steps": [ { "dialog": 1032195, "mouse": 1005, "at": [40, 40], "to": [160, 120], "qualifiers": ["shift"] } ] },
    { "edit": "move", "object": "Cube", "position": [60, 0, 0] },
    { "edit": "window", "steps": [ { "dialog": 1032195, "menu": 1039 } ] },
    { "edit": "window", "steps": [ { "dialog": 1032195, "menu": 1038 } ] },
    { "edit": "window", "steps": [ { "dialog": 1032195, "menu": 1098 } ] },
    { "edit": "window", "steps": [ { "dialog": 1032195, "menu": 1020 } ] },
    { "edit": "parameters", "renderData": "Ostrel", "parameters": { "7004": true } },
    { "edit": "window", "steps": [ { "dialog": 1032195, "press": 1001 }, { "dialog": 1032195, "menu": 1037 } ] },
    { "edit": "window", "steps": [ { "dialog": 1032195, "press": 1174 } ] }
  ] })");
  ASSERT_EQ(session.run.status, 0) << Joined(session.run.lines);
  std::vector<Picture> p;
  for (int i = 0; i <= 9; ++i) p.push_back(session.Get(i));
  ASSERT_EQ(p[0].width, 320);
  ASSERT_GT(RedCount(p[0]), 10000) << "the red cube fills much of the first picture";

  const Box drawn = RegionFrame(p[1]);
  EXPECT_EQ(RegionFrame(p[0]).x0, -1) << "no region at first";
  EXPECT_NEAR(drawn.x0, 40, 2);
  EXPECT_NEAR(drawn.y0, 40, 2);
  EXPECT_NEAR(drawn.Width(), 120, 6);
  // Only the region renders the move.
  int inside = 0, outside = 0;
  for (Int32 y = 0; y < p[1].height; ++y)
    for (Int32 x = 0; x < p[1].width; ++x) {
      if (!p[1].Differs(p[2], x, y)) continue;
      const bool in = x >= drawn.x0 && x <= drawn.x1 && y >= drawn.y0 && y <= drawn.y1;
      (in ? inside : outside) += 1;
    }
  EXPECT_GT(inside, 500) << "the cube moved inside the region";
  EXPECT_EQ(outside, 0) << "and stayed where it was outside";

  const Box fitted = RegionFrame(p[3]);
  EXPECT_NEAR(fitted.Width(), 0.7 * 320, 12) << "fit to region: the region takes 70 % of the view's width";
  EXPECT_NEAR(fitted.CentreX(), 160, 4) << "centred";
  EXPECT_LT(DifferingCount(p[2], p[4]), 100) << "fit to window: the whole picture at 100 % again";
  const Box centred = RegionFrame(p[5]);
  EXPECT_NEAR(centred.Width(), drawn.Width(), 2) << "centre region keeps the zoom";
  EXPECT_NEAR(centred.CentreX(), 160, 4);
  EXPECT_NEAR(centred.CentreY(), 120, 4);

  // The region's frame stays drawn over the stopped picture: the cube's darker red is counted.
  const auto cubeRed = [](const Picture& picture, const Box& outside) {
    int inside = 0, beyond = 0;
    for (Int32 y = 0; y < picture.height; ++y)
      for (Int32 x = 0; x < picture.width; ++x) {
        const std::uint16_t* c = picture.At(x, y);
        if (c[0] <= c[1] + 10 || IsFrameRed(c)) continue;
        const bool in = x >= outside.x0 && x <= outside.x1 && y >= outside.y0 && y <= outside.y1;
        (in ? inside : beyond) += 1;
      }
    return std::pair{inside, beyond};
  };
  EXPECT_EQ(cubeRed(p[8], centred), std::pair(0, 0)) << "stopped and cleared";
  const auto [tested, testedOutside] = cubeRed(p[9], centred);
  EXPECT_GT(tested, 1000) << "the test render draws the cube";
  EXPECT_EQ(testedOutside, 0) << "only inside the region copied into the render settings";
}

// Whether a pixel within one of (x, y) differs between the pictures.
bool DiffersNear(const Picture& a, const Picture& b, Int32 x, Int32 y) {
  for (Int32 dy = -1; dy <= 1; ++dy)
    for (Int32 dx = -1; dx <= 1; ++dx) {
      const Int32 px = x + dx, py = y + dy;
      if (px >= 0 && py >= 0 && px < a.width && py < a.height && a.Differs(b, px, py)) return true;
    }
  return false;
}

struct GuideCase {
  const char* name;
  int enable;                                     // the guide's checkbox
  std::vector<std::pair<Int32, Int32>> on, off;  // points on its lines and points off them
};

// The composition guides of the sidebar's Display filter page, each switched on alone with
// its default settings over the 320 x 240 picture: each draws its lines where its geometry
// puts them, and nowhere near the points off them.
TEST(IprSession, EachCompositionGuideDrawsItsLines) {
  const std::vector<GuideCase> guides = {
      // 95 %: a 304 x 228 frame from (8, 6).
      {"safe frame A", 1232, {{8, 120}, {312, 120}, {160, 6}, {160, 234}}, {{160, 120}, {6, 120}}},
      // 96.5 %: a 308 x 231 frame from (6, 4).
      {"safe frame B", 1236, {{6, 120}, {314, 120}, {160, 4}, {160, 235}}, {{160, 120}, {8, 120}}},
      // From the top right corner to the bottom left one.
      {"diagonal", 1244, {{160, 119}, {240, 59}}, {{80, 60}, {240, 180}}},
      // The golden split of 320 is 122: from (319, 0) to (198, 239) and from (122, 0) to (0, 239).
      {"golden slants", 1248, {{258, 120}, {61, 120}}, {{160, 120}, {198, 120}}},
      // Lines at 122 and 198 across, 91 and 149 down.
      {"golden sections", 1254, {{122, 30}, {198, 30}, {30, 91}, {30, 149}}, {{160, 120}, {60, 60}}},
      // Arms of 9 pixels about the centre, ticks of 9 across and 7 down at the edges.
      {"centre marks", 1267, {{162, 120}, {160, 118}, {4, 120}, {315, 120}, {160, 3}, {160, 236}}, {{160, 60}, {80, 120}}},
  };
  std::string edits = R"({ "edits": [ { "edit": "window", "steps": [ { "dialog": 1032195, "menu": 1120 },
    { "dialog": 1032195, "set": 1046, "value": true } ] })";
  int previous = 0;
  for (const GuideCase& guide : guides) {
    edits += R"(, { "edit": "window", "steps": [ )";
    if (previous) edits += R"({ "dialog": 1032195, "set": )" + std::to_string(previous) + R"(, "value": false }, )";
    edits += R"({ "dialog": 1032195, "set": )" + std::to_string(guide.enable) + R"(, "value": true } ] })";
    previous = guide.enable;
  }
  // The spiral last, alone.
  edits += R"(, { "edit": "window", "steps": [ { "dialog": 1032195, "set": 1267, "value": false },
    { "dialog": 1032195, "set": 1262, "value": true } ] } ] })";
  const Session session("ipr_guides", edits);
  ASSERT_EQ(session.run.status, 0) << Joined(session.run.lines);
  const Picture plain = session.Get(1);
  ASSERT_EQ(plain.width, 320);
  EXPECT_EQ(DifferingCount(session.Get(0), plain), 0) << "the display switch alone draws no guide";
  for (std::size_t i = 0; i < guides.size(); ++i) {
    const Picture guided = session.Get(static_cast<int>(i) + 2);
    for (const auto& [x, y] : guides[i].on)
      EXPECT_TRUE(DiffersNear(plain, guided, x, y)) << guides[i].name << " draws at " << x << ", " << y;
    for (const auto& [x, y] : guides[i].off)
      EXPECT_FALSE(DiffersNear(plain, guided, x, y)) << guides[i].name << " draws nothing at " << x << ", " << y;
  }
  const Picture spiral = session.Get(static_cast<int>(guides.size()) + 2);
  EXPECT_GT(DifferingCount(plain, spiral), 400) << "the golden spiral's arcs";
  EXPECT_TRUE(DiffersNear(plain, spiral, 198, 238)) << "its first arc ends at the golden split of the bottom edge";
}

// The wheel over the picture, without a key held, zooms a step about the pointer: from 100 %
// in to 125 %, then twice out, back to 100 % and on to 90 %; the zoom field follows and the
// picture shows the cube larger, then smaller.
TEST(IprSession, TheWheelZoomsThePictureInSteps) {
  const Session session("ipr_wheel_zoom", R"({ "edits": [
    { "edit": "window", "steps": [
      { "dialog": 1032195, "mouse": 1005, "at": [160, 120], "wheel": 120 },
      { "dialog": 1032195, "read": 1010 } ] },
    { "edit": "window", "steps": [
      { "dialog": 1032195, "mouse": 1005, "at": [160, 120], "wheel": -120 },
      { "dialog": 1032195, "mouse": 1005, "at": [160, 120], "wheel": -120 },
      { "dialog": 1032195, "read": 1010 } ] }
  ] })");
  ASSERT_EQ(session.run.status, 0) << Joined(session.run.lines);
  const std::vector<std::string> zoom = session.Shown(1010);
  ASSERT_EQ(zoom.size(), 2u) << Joined(session.run.lines);
  EXPECT_NEAR(std::stod(zoom[0].substr(1)), 1.25, 1e-4);
  EXPECT_NEAR(std::stod(zoom[1].substr(1)), 0.9, 1e-4);
  const int cube = RedCount(session.Get(0));
  ASSERT_GT(cube, 10000) << "the red cube fills much of the first picture";
  EXPECT_NEAR(RedCount(session.Get(1)), cube * 1.5625, cube * 0.1);
  EXPECT_NEAR(RedCount(session.Get(2)), cube * 0.81, cube * 0.06);
}

// The zoom drag: the right button held with Ctrl and moved across the picture zooms about the
// view's centre by 0.001 per pixel of horizontal travel from the press (the vertical travel
// counts for nothing), and the zoom field follows; the picture shows the cube larger.
TEST(IprSession, ACtrlRightDragZoomsThePictureAndTheZoomFieldFollows) {
  const Session session("ipr_zoom_drag", R"({ "edits": [
    { "edit": "window", "steps": [
      { "dialog": 1032195, "mouse": 1005, "at": [60, 120], "to": [260, 60], "button": "right", "qualifiers": ["ctrl"] },
      { "dialog": 1032195, "read": 1010 } ] },
    { "edit": "window", "steps": [
      { "dialog": 1032195, "mouse": 1005, "at": [300, 100], "to": [0, 100], "button": "right", "qualifiers": ["ctrl"] },
      { "dialog": 1032195, "read": 1010 } ] }
  ] })");
  ASSERT_EQ(session.run.status, 0) << Joined(session.run.lines);
  const std::vector<std::string> zoom = session.Shown(1010);
  ASSERT_EQ(zoom.size(), 2u) << Joined(session.run.lines);
  EXPECT_NEAR(std::stod(zoom[0].substr(1)), 1.2, 1e-4) << "200 pixels to the right from 100 %";
  EXPECT_NEAR(std::stod(zoom[1].substr(1)), 0.9, 1e-4) << "300 pixels to the left from 120 %";
  const Picture first = session.Get(0), larger = session.Get(1), smaller = session.Get(2);
  const int cube = RedCount(first);
  ASSERT_GT(cube, 10000) << "the red cube fills much of the first picture";
  // The area goes with the square of the zoom.
  EXPECT_NEAR(RedCount(larger), cube * 1.44, cube * 0.08);
  EXPECT_NEAR(RedCount(smaller), cube * 0.81, cube * 0.06);
  const auto redCentreX = [](const Picture& p) {
    double sum = 0.0;
    int count = 0;
    for (Int32 y = 0; y < p.height; ++y)
      for (Int32 x = 0; x < p.width; ++x)
        if (p.At(x, y)[0] > p.At(x, y)[1] + 10) sum += x, ++count;
    return count ? sum / count : -1.0;
  };
  EXPECT_NEAR(redCentreX(larger), redCentreX(first) * 1.2 - 160 * 0.2, 3) << "about the view's centre";
  // The picture now passes the area's edges: the navigator's panel shows in the corner.
  EXPECT_FALSE(first.Covered(318, 238));
  EXPECT_TRUE(larger.Covered(318, 238));
}

// The sidebar's "Position" menu: moved from the right to the top, the sidebar's strip is
// built anew with the horizontal icons (the shown page's button active), the Display filter
// values typed before the move are in the rebuilt gadgets, and those gadgets work the
// filter; shown again on its page, the sidebar hides and every button is inactive.
TEST(IprSession, TheSidebarMovedToTheTopKeepsItsDisplayFilterValues) {
  const Session session("ipr_sidebar_position", R"({ "edits": [
    { "edit": "window", "steps": [ { "dialog": 1032195, "menu": 1120 },
      { "dialog": 1032195, "set": 1046, "value": true }, { "dialog": 1032195, "set": 1077, "value": true },
      { "dialog": 1032195, "set": 1050, "value": -2 },
      { "dialog": 1032195, "read": 1120 }, { "dialog": 1032195, "read": 1144 } ] },
    { "edit": "window", "steps": [ { "dialog": 1032195, "menu": "View > Sidebar > Position > Top" },
      { "dialog": 1032195, "read": 1050 }, { "dialog": 1032195, "read": 1120 }, { "dialog": 1032195, "read": 1144 } ] },
    { "edit": "window", "steps": [ { "dialog": 1032195, "set": 1050, "value": 0 } ] },
    { "edit": "window", "steps": [ { "dialog": 1032195, "press": 1120 },
      { "dialog": 1032195, "read": 1120 }, { "dialog": 1032195, "read": 1144 } ] }
  ] })");
  ASSERT_EQ(session.run.status, 0) << Joined(session.run.lines);
  // Display filter, post: vertical 1053045 / 1055674 (active / inactive); horizontal 1061432 /
  // 1061429 and 1061431.
  EXPECT_EQ(session.Shown(1120), (std::vector<std::string>{"the icon 1053045", "the icon 1061432", "the icon 1061431"}));
  EXPECT_EQ(session.Shown(1144), (std::vector<std::string>{"the icon 1055674", "the icon 1061429", "the icon 1061429"}));
  EXPECT_EQ(session.Shown(1050), (std::vector<std::string>{"\"-2\""})) << "the exposure typed before the move";
  const Picture first = session.Get(0), darker = session.Get(1), moved = session.Get(2), again = session.Get(3);
  ASSERT_GT(RedCount(first), 10000);
  EXPECT_GT(DifferingCount(first, darker), 10000) << "two stops down";
  EXPECT_EQ(DifferingCount(darker, moved), 0) << "the move changes nothing in the picture";
  EXPECT_EQ(DifferingCount(first, again), 0) << "the rebuilt slider takes the exposure back";
}

// "Render to viewport": the interactive render leaves the window, whose picture shows its empty
// viewport background, for the document's open view, which shows the render as the window
// did; chosen again, the render is back in the window and the view shows none of it. With a
// region drawn in the window, the view shows the region's part alone, where it lies.
TEST(IprSession, RenderToViewportShowsTheRenderInTheViewAndBack) {
  const Session session("ipr_viewport", R"({ "edits": [
    { "edit": "window", "steps": [ { "dialog": 1032195, "menu": 1018 } ] },
    { "edit": "window", "steps": [ { "dialog": 1032195, "menu": "Render > Render to viewport" } ] },
    { "edit": "window", "steps": [ { "dialog": 1032195, "mouse": 1005, "at": [40, 40], "to": [160, 120], "qualifiers": ["shift"] } ] },
    { "edit": "window", "steps": [ { "dialog": 1032195, "menu": 1018 } ] },
    { "edit": "window", "steps": [ { "dialog": 1032195, "menu": 1018 } ] }
  ] })",
                        testsupport::kCubeExample, true);
  ASSERT_EQ(session.run.status, 0) << Joined(session.run.lines);
  const Picture window = session.Get(0), view = session.GetView(0);
  ASSERT_EQ(view.width, 320) << "the view's frame is the render settings' picture";
  ASSERT_EQ(view.height, 240);
  ASSERT_GT(RedCount(window), 10000);
  EXPECT_EQ(RedCount(view), 0) << "the view shows no render at first";
  const Picture inView = session.GetView(1), emptied = session.Get(1);
  EXPECT_EQ(RedCount(emptied), 0) << "the window shows the render no more";
  EXPECT_LT(DifferingCount(window, inView), 200) << "the view shows the picture the window showed";
  EXPECT_LT(DifferingCount(window, session.Get(2)), 200) << "back in the window";
  EXPECT_EQ(RedCount(session.GetView(2)), 0) << "and gone from the view";

  const Box region = RegionFrame(session.Get(3));
  ASSERT_NEAR(region.x0, 40, 2);
  const Picture regionView = session.GetView(4);
  int inside = 0, outside = 0;
  for (Int32 y = 0; y < regionView.height; ++y)
    for (Int32 x = 0; x < regionView.width; ++x) {
      const std::uint16_t* c = regionView.At(x, y);
      if (c[0] == 40 && c[1] == 40 && c[2] == 40) continue;
      const bool in = x >= region.x0 && x <= region.x1 && y >= region.y0 && y <= region.y1;
      (in ? inside : outside) += 1;
    }
  EXPECT_GT(inside, 120 * 80 * 9 / 10) << "the region's part of the render";
  EXPECT_EQ(outside, 0) << "and nothing of the render beyond it";
  EXPECT_EQ(RedCount(session.GetView(5)), 0);
}

// The start/stop button pressed while the render shows in the viewport stops it and redraws the
// host's views: the view shows the render no more.
TEST(IprSession, StoppingARenderShownInTheViewportTakesItOutOfTheView) {
  const Session session("ipr_viewport_stop", R"({ "edits": [
    { "edit": "window", "steps": [ { "dialog": 1032195, "menu": 1018 } ] },
    { "edit": "window", "steps": [ { "dialog": 1032195, "press": 1001 } ] }
  ] })",
                        testsupport::kCubeExample, true);
  ASSERT_EQ(session.run.status, 0) << Joined(session.run.lines);
  ASSERT_GT(RedCount(session.GetView(1)), 10000) << "the render in the view";
  EXPECT_EQ(RedCount(session.GetView(2)), 0) << "gone from the view once stopped";
}

// The part of a view's picture that shows a render: the box of the pixels that are neither the
// view's empty background nor the region's red handles.
Box ShownInView(const Picture& p) {
  Box box;
  for (Int32 y = 0; y < p.height; ++y)
    for (Int32 x = 0; x < p.width; ++x) {
      const std::uint16_t* c = p.At(x, y);
      if ((c[0] == 40 && c[1] == 40 && c[2] == 40) || IsFrameRed(c)) continue;
      if (box.x0 < 0 || x < box.x0) box.x0 = x;
      if (x > box.x1) box.x1 = x;
      if (box.y0 < 0 || y < box.y0) box.y0 = y;
      if (y > box.y1) box.y1 = y;
    }
  return box;
}

// The region drawn in the window and then shown in the view ("Render to viewport") is worked
// there as a user's pointer works it: resting over it shows its handles in the view, dragging
// its centre moves it by the pointer's way in view pixels, and the render that follows is
// restricted to where it was dragged (back in the window, a move of the cube changed the
// picture inside the moved region alone).
TEST(IprSession, ARegionDraggedInTheViewMovesThereAndRestrictsTheRender) {
  const Session session("ipr_view_region", R"({ "edits": [
    { "edit": "window", "steps": [ { "dialog": 1032195, "mouse": 1005, "at": [40, 40], "to": [160, 120], "qualifiers": ["shift"] } ] },
    { "edit": "window", "steps": [ { "dialog": 1032195, "menu": 1018 } ] },
    { "edit": "window", "steps": [ { "hover": "view", "at": [100, 80] } ] },
    { "edit": "window", "steps": [ { "mouse": "view", "at": [100, 80], "to": [180, 140] } ] },
    { "edit": "move", "object": "Cube", "position": [60, 0, 0] },
    { "edit": "window", "steps": [ { "dialog": 1032195, "menu": 1018 } ] }
  ] })",
                        testsupport::kCubeExample, true);
  ASSERT_EQ(session.run.status, 0) << Joined(session.run.lines);
  const Box drawn = ShownInView(session.GetView(2));
  ASSERT_NEAR(drawn.x0, 40, 2) << "the window's region shows in the view where it lies";
  ASSERT_NEAR(drawn.y0, 40, 2);
  EXPECT_EQ(RegionFrame(session.GetView(2)).x0, -1) << "no handles before the pointer rests over the region";
  const Box handles = RegionFrame(session.GetView(3));
  EXPECT_NEAR(handles.x0, drawn.x0 - 3, 2) << "the pointer over the region shows its corner handles";
  EXPECT_NEAR(handles.y0, drawn.y0 - 3, 2);

  const Box moved = ShownInView(session.GetView(4));
  EXPECT_NEAR(moved.x0 - drawn.x0, 80, 3) << "the centre dragged 80 pixels to the right";
  EXPECT_NEAR(moved.y0 - drawn.y0, 60, 3) << "and 60 down";
  EXPECT_NEAR(moved.Width(), drawn.Width(), 2) << "keeps the region's size";

  // The window before the drag and after the move: what changed lies in the moved region.
  const Picture before = session.Get(1), after = session.Get(6);
  int inside = 0, outside = 0;
  for (Int32 y = 0; y < after.height; ++y)
    for (Int32 x = 0; x < after.width; ++x) {
      if (!before.Differs(after, x, y) || IsFrameRed(before.At(x, y)) || IsFrameRed(after.At(x, y))) continue;
      const bool in = x >= moved.x0 && x <= moved.x1 && y >= moved.y0 && y <= moved.y1;
      (in ? inside : outside) += 1;
    }
  EXPECT_GT(inside, 500) << "the cube moved inside the dragged region";
  EXPECT_EQ(outside, 0) << "and stayed where it was outside it";
}

// On a screen of pixel ratio 2 the window's area shows the 320 x 240 picture at 100 % in 160 x
// 120 of its units, centred; a region Shift-dragged there covers the image part under the
// pointer, as the view then shows it in its own pixels, twice the window's way.
TEST(IprSession, OnAScreenOfPixelRatioTwoARegionCoversThePictureUnderThePointer) {
  const Session session("ipr_ratio_region", R"({ "edits": [
    { "edit": "window", "steps": [ { "dialog": 1032195, "mouse": 1005, "at": [120, 90], "to": [200, 150], "qualifiers": ["shift"] } ] },
    { "edit": "window", "steps": [ { "dialog": 1032195, "menu": 1018 } ] }
  ] })",
                        testsupport::kCubeExample, true, {"-pixelratio", "2"});
  ASSERT_EQ(session.run.status, 0) << Joined(session.run.lines);
  const Picture first = session.Get(0);
  EXPECT_GT(RedCount(first), 2000);
  EXPECT_EQ(RedOutside(first, 80, 240, 60, 180), 0) << "the picture is 160 x 120 units in the area's middle";
  const Box frame = RegionFrame(session.Get(1));
  EXPECT_NEAR(frame.x0, 120, 2) << "the region's frame starts under the pointer";
  EXPECT_NEAR(frame.y0, 90, 2);
  EXPECT_NEAR(frame.Width(), 82, 3) << "and spans the pointer's way";
  // (120 - 80) / 160 of the picture's width: a quarter, 80 of the view's 320 pixels.
  const Box shown = ShownInView(session.GetView(2));
  EXPECT_NEAR(shown.x0, 80, 2);
  EXPECT_NEAR(shown.y0, 60, 2);
  EXPECT_NEAR(shown.Width(), 2 * frame.Width(), 6);
}

struct BadEditsCase {
  const char* name;
  const char* edits;
  const char* message;
  int pictures;  // saved before the failure
};

// Another maker's instancer copies its first child in a row of five: a child added to that
// object shows in every copy of the running render, not only where the object itself stands.
TEST(IprSession, AChildAddedToAnInstancedObjectShowsInEveryCopy) {
  nlohmann::json document = testsupport::CameraAndLightDocument("ipr_repeater");
  document["materials"] = testsupport::RedMaterials();
  const nlohmann::json redTexture = nlohmann::json::array({{{"type", "texture"}, {"name", "Texture"}, {"material", "Red"}}});
  nlohmann::json repeater = {{"type", 1065517}, {"name", "Row"}, {"parameters", {{"1000", 5}, {"1001", {118, 0, 0}}}}};
  repeater["children"] = nlohmann::json::array(
      {{{"type", "sphere"}, {"name", "Ball"}, {"position", {-236, 0, 0}}, {"parameters", {{"1110", 30.0}}}, {"tags", redTexture}}});
  document["objects"].push_back(repeater);
  const fs::path file = testsupport::TempPath("ipr_repeater.json");
  std::ofstream(file) << document.dump();
  nlohmann::json edits = {{"edits", nlohmann::json::array({{{"edit", "add"},
                                                             {"parent", "Ball"},
                                                             {"add",
                                                              {{"type", "sphere"},
                                                               {"name", "Moon"},
                                                               {"position", {0, 90, 0}},
                                                               {"parameters", {{"1110", 20.0}}},
                                                               {"tags", redTexture}}}}})}};
  const Session session("ipr_repeater", edits.dump(), file.string());
  fs::remove(file);
  ASSERT_EQ(session.run.status, 0) << Joined(session.run.lines);
  const Picture before = session.Get(0), after = session.Get(1);
  ASSERT_GT(before.width, 0);
  ASSERT_EQ(after.width, before.width);
  const auto red = [](const Picture& p, Int32 x, Int32 y) { return p.At(x, y)[0] > 2 * p.At(x, y)[1] + 10; };
  // The row's top edge before the edit; what is red above it afterwards is the moons.
  Int32 top = before.height;
  for (Int32 y = 0; y < before.height && top == before.height; ++y)
    for (Int32 x = 0; x < before.width; ++x)
      if (red(before, x, y)) top = y;
  ASSERT_LT(top, before.height) << "the row shows";
  std::vector<int> moons(5, 0);
  for (Int32 y = 0; y + 2 < top; ++y)
    for (Int32 x = 0; x < after.width; ++x)
      if (red(after, x, y)) ++moons[static_cast<size_t>(x * 5 / after.width)];
  for (size_t i = 0; i < moons.size(); ++i) EXPECT_GT(moons[i], 5) << "the moon of copy " << i << "\n" << Joined(session.run.lines);
}

TEST(IprSession, ABadEditsFileFailsWithItsMessage) {
  const BadEditsCase cases[] = {
      {"unknown_object", R"({ "edits": [ { "edit": "move", "object": "Sphere", "position": [0, 0, 0] } ] })",
       "host: edits[0].object: no object named \"Sphere\"", 1},
      {"unknown_kind", R"({ "edits": [ { "edit": "spin", "object": "Cube" } ] })",
       "edits[0].edit: unknown edit kind \"spin\"", 0},
      {"unknown_aov", R"({ "edits": [ { "edit": "aov", "aov": "shine" } ] })",
       "host: edits[0].aov: the window offers no AOV named \"shine\"", 1},
      {"bad_value", R"({ "edits": [ { "edit": "parameters", "material": "Red", "parameters": { "2100": "blue" } } ] })",
       "edits[0].parameters.2100: parameter 2100", 1},
      {"unknown_camera", R"({ "edits": [ { "edit": "camera", "camera": "Top" } ] })",
       "host: edits[0].camera: the gadget 1022 of \"Ostrel IPR Window", 1},
      {"timeout", R"({ "timeout": 0, "edits": [] })", "host: the interactive render did not settle within 0 seconds", 0},
      {"nothing_to_undo", R"({ "edits": [ { "edit": "redo" } ] })", "host: edits[0]: there is nothing to redo", 1},
      {"undo_with_a_key", R"({ "edits": [ { "edit": "undo", "object": "Cube" } ] })",
       "edits[0].object: not a key of a \"undo\" edit", 0},
      {"fractional_frame", R"({ "edits": [ { "edit": "frame", "frame": 1.5 } ] })",
       "edits[0].frame: expected a whole frame number", 0},
      {"no_steps", R"({ "edits": [ { "edit": "window", "steps": [] } ] })",
       "edits[0].steps: expected a list of answers-file steps", 0},
      {"unknown_gadget", R"({ "edits": [ { "edit": "window", "steps": [ { "dialog": 1032195, "press": 999999 } ] } ] })",
       "host: edits[0].steps[0]: the dialog \"Ostrel IPR Window", 1},
      {"unknown_substance", R"({ "edits": [ { "edit": "substance", "substance": "Metal", "outputs": { "7": [1, 0, 0] } } ] })",
       "host: edits[0].substance: no Substance asset named \"Metal\"", 1},
      {"output_by_name", R"({ "edits": [ { "edit": "substance", "substance": "Metal", "outputs": { "basecolor": [1, 0, 0] } } ] })",
       "edits[0].outputs.basecolor: expected an output's unique id", 0},
      {"unknown_command", R"({ "edits": [ { "edit": "command", "command": 42 } ] })",
       "host: edits[0].command: the host has no command 42", 1},
      {"missing_source", R"({ "edits": [ { "edit": "file", "file": "paint.png", "source": "gone.png" } ] })",
       "host: edits[0].source: cannot read \"gone.png\"", 1},
  };
  for (const BadEditsCase& c : cases) {
    const Session session(std::string("ipr_bad_") + c.name, c.edits);
    const std::string text = Joined(session.run.lines);
    EXPECT_EQ(session.run.status, 1) << c.name << "\n" << text;
    EXPECT_NE(text.find(c.message), std::string::npos) << c.name << "\n" << text;
    EXPECT_EQ(fs::exists(session.File(0)), c.pictures > 0) << c.name;
    EXPECT_FALSE(fs::exists(session.File(1))) << c.name;
  }
}

}  // namespace

}  // namespace ipr_session_test
