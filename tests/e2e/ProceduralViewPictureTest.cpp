// The document's open view draws a procedural object's box where its camera sees it: the box
// comes from the scene file's own "bounds" entry, or else from the table of contents beside
// it, without the file being expanded; the file's z axis points the other way.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "c4d.h"
#include "ox/ox.h"
#include "support/RenderScript.h"
#include "support/SquareSceneFile.h"

namespace procedural_view_picture_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;

namespace {

using testsupport::Joined;

struct BitmapDeleter {
  void operator()(BaseBitmap* bitmap) const { BaseBitmap::Free(bitmap); }
};

// The square scene in centimetres, with a "bounds" entry only when bounds is not empty.
bool WriteScene(const fs::path& path, const std::string& bounds) {
  OxBegin();
  OtUniverse* universe = OxUniverse();
  testsupport::AddSquareMesh(universe, "/square");
  OtMetadataStore* metadata = OxMetadataStore();
  OxMetadataStoreSetStr(metadata, "meters_per_unit", "0.01");
  if (!bounds.empty()) OxMetadataStoreSetStr(metadata, "bounds", bounds.c_str());
  OtParamValueMap* params = OxParamValueMap();
  OxParamValueMapSetInt(params, "mask", OX_NODE_SHAPE);
  const bool written = OxSceneWrite(universe, path.string().c_str(), params, metadata);
  OxParamValueMapDestroy(params);
  OxMetadataStoreDestroy(metadata);
  OxUniverseDestroy(universe);
  OxEnd();
  return written;
}

struct Rgb {
  int r = 0, g = 0, b = 0;
};

Rgb PixelOf(const BaseBitmap& picture, Int32 x, Int32 y) {
  std::uint16_t r = 0, g = 0, b = 0;
  picture.GetPixel(x, y, &r, &g, &b);
  return {r, g, b};
}

bool IsRed(const Rgb& c) { return c.r > 200 && c.g < 60 && c.b < 60; }

// Whether a pixel within a pixel of (x, y) passes the test.
template <class Test>
bool Near(const BaseBitmap& picture, Int32 x, Int32 y, Test test) {
  for (Int32 dy = -1; dy <= 1; ++dy)
    for (Int32 dx = -1; dx <= 1; ++dx)
      if (test(PixelOf(picture, x + dx, y + dy))) return true;
  return false;
}

// Whether a red pixel lies within a pixel of (x, y).
bool RedNear(const BaseBitmap& picture, Int32 x, Int32 y) { return Near(picture, x, y, IsRed); }

// A run of `host -load DOC -view -ipr` on a document in the folder and the picture of the
// document's view it left (null when it left none).
struct ViewRun {
  testsupport::ProgramRun run;
  std::unique_ptr<BaseBitmap, BitmapDeleter> view;
  // The run ended well and left the view's picture.
  bool Shown() const { return run.status == 0 && view; }
  std::string Lines() const { return Joined(run.lines); }
};

ViewRun ShowInView(const fs::path& folder, const std::string& document) {
  const fs::path input = folder / "view.json", image = folder / "ipr.png";
  std::ofstream(input) << document;
  ViewRun shown;
  shown.run =
      testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load", input.string(), "-view", "-ipr", "-oimage", image.string()});
  std::unique_ptr<BaseBitmap, BitmapDeleter> view(BaseBitmap::Alloc());
  if (view->InitFromFile(Filename(String((folder / "ipr_view.png").string()))) == IMAGERESULT_OK) shown.view = std::move(view);
  return shown;
}

}  // namespace

// 160 x 120 through a 36 mm lens from z = -500: a unit at distance d spans 160 / d pixels,
// centre (80, 60). The box is drawn in red alone (display "None", own colour).
TEST(ProceduralViewPicture, TheViewDrawsTheBoxTheSceneFileNames) {
  const testsupport::RunFolder folder("procedural_view");
  // Table of contents: x, y -50..50, file z -250..0, so z 0..250 here: the front face's sides
  // at columns 64 and 96 (500 away), the back face's at about 69 and 90 (750 away). Unturned,
  // the front face would stand 250 away, at columns 48 and 112.
  const std::string toc = "scene -50 -50 -250 50 50 0 trailing words\nnot -1 -1 -1 1 1 1\n";
  const struct Case {
    const char* name;
    std::string bounds;         // the file's "bounds" entry
    std::vector<Int32> drawn;   // columns with a red edge in row 60
    std::vector<Int32> empty;   // columns without
  } cases[] = {
      {"table of contents", "", {64, 69, 90, 96}, {48, 80, 112}},
      // x, y -25..25 wins over the table: its sides at columns 72 and 88, then 75 and 85.
      {"bounds entry", "-25 -25 -250 25 25 0", {72, 75, 85, 88}, {64, 80, 96}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path scene = folder.path / "scene.osc";
    ASSERT_TRUE(WriteScene(scene, c.bounds));
    std::ofstream(folder.path / "scene.osctoc") << toc;
    const ViewRun shown =
        ShowInView(folder.path, testsupport::SquareProceduralDocument(scene, "", R"("202": 0, "249": 5, "250": [1, 0, 0])"));
    ASSERT_TRUE(shown.Shown()) << shown.Lines();
    const BaseBitmap* view = shown.view.get();
    ASSERT_EQ(view->GetBw(), 160);
    for (Int32 x : c.drawn) EXPECT_TRUE(RedNear(*view, x, 60)) << "an edge at column " << x;
    for (Int32 x : c.empty) EXPECT_FALSE(RedNear(*view, x, 60)) << "no edge at column " << x;
    // The front face's top edge runs along row 44 (c.drawn's first and last columns apart).
    EXPECT_TRUE(RedNear(*view, 80, c.drawn.front() == 64 ? 44 : 52)) << "the front face's top edge";
  }
}

// A compressed scene file (".osc.gz") is expanded for its box: neither its "bounds" entry (x, y
// -25..25, columns 72 and 88) nor a table of contents beside it (-75..75, columns 56 and 104)
// is read, and the box is the square's own, flat, its sides at columns 64 and 96.
TEST(ProceduralViewPicture, ACompressedFilesBoxComesFromItsExpandedGeometry) {
  const testsupport::RunFolder folder("procedural_view_gz");
  const fs::path scene = folder.path / "scene.osc.gz";
  ASSERT_TRUE(WriteScene(scene, "-25 -25 -250 25 25 0"));
  for (const char* toc : {"scene.osc.osctoc", "scene.osctoc"})
    std::ofstream(folder.path / toc) << "scene -75 -75 -250 75 75 0\n";
  const ViewRun shown =
      ShowInView(folder.path, testsupport::SquareProceduralDocument(scene, "", R"("202": 0, "249": 5, "250": [1, 0, 0])"));
  ASSERT_TRUE(shown.Shown()) << shown.Lines();
  const BaseBitmap* view = shown.view.get();
  for (Int32 x : {64, 96}) EXPECT_TRUE(RedNear(*view, x, 60)) << "an edge at column " << x << "\n" << shown.Lines();
  for (Int32 x : {56, 72, 80, 88, 104}) EXPECT_FALSE(RedNear(*view, x, 60)) << "no edge at column " << x;
  EXPECT_TRUE(RedNear(*view, 80, 44)) << "the top edge";
}

// Selected (active), the object is drawn highlighted: its box in the view's active-box colour,
// orange, in place of its own red. The table of contents gives the box of the first case above.
TEST(ProceduralViewPicture, AnActiveObjectsBoxIsDrawnHighlighted) {
  const testsupport::RunFolder folder("procedural_view_active");
  const fs::path scene = folder.path / "scene.osc";
  ASSERT_TRUE(WriteScene(scene, ""));
  std::ofstream(folder.path / "scene.osctoc") << "scene -50 -50 -250 50 50 0\n";
  const ViewRun shown = ShowInView(
      folder.path, testsupport::SquareProceduralDocument(scene, R"("active": true)", R"("202": 0, "249": 5, "250": [1, 0, 0])"));
  ASSERT_TRUE(shown.Shown()) << shown.Lines();
  const BaseBitmap* view = shown.view.get();
  const auto orange = [](const Rgb& c) { return c.r > 230 && c.g > 120 && c.g < 160 && c.b < 50; };
  for (Int32 x : {64, 69, 90, 96}) {
    EXPECT_TRUE(Near(*view, x, 60, orange)) << "an orange edge at column " << x << "\n" << shown.Lines();
    EXPECT_FALSE(RedNear(*view, x, 60)) << "no red edge at column " << x;
  }
}

// Under a generator that takes its children as input (a cloner) the object draws nothing of its
// own, but selected it still shows its highlighted box.
TEST(ProceduralViewPicture, UnderAClonerOnlyTheHighlightedBoxIsDrawn) {
  const testsupport::RunFolder folder("procedural_view_cloner");
  const fs::path scene = folder.path / "scene.osc";
  ASSERT_TRUE(WriteScene(scene, "-50 -50 -250 50 50 0"));
  for (const bool active : {false, true}) {
    SCOPED_TRACE(active ? "selected" : "not selected");
    nlohmann::json document = nlohmann::json::parse(testsupport::SquareProceduralDocument(
        scene, active ? R"("active": true)" : "", R"("202": 6, "249": 5, "250": [1, 0, 0])"));
    nlohmann::json procedural = document["objects"][2];
    document["objects"][2] = {{"type", 1018544}, {"name", "Cloner"}, {"children", {procedural}}};
    const ViewRun shown = ShowInView(folder.path, document.dump(2));
    ASSERT_TRUE(shown.Shown()) << shown.Lines();
    const auto is = [&](Int32 x, Int32 y, int r, int g, int b) {
      const Rgb c = PixelOf(*shown.view, x, y);
      return std::abs(c.r - r) < 30 && std::abs(c.g - g) < 30 && std::abs(c.b - b) < 30;
    };
    // The box's front face runs along column 64; the square, smooth, would fill (80, 60) red.
    bool orangeEdge = false;
    for (Int32 x = 63; x <= 65; ++x) orangeEdge = orangeEdge || is(x, 60, 255, 140, 26);
    EXPECT_EQ(orangeEdge, active) << "the highlighted box's edge\n" << shown.Lines();
    EXPECT_TRUE(is(80, 60, 40, 40, 40)) << "no square";
    if (!active) {
      EXPECT_TRUE(is(64, 50, 40, 40, 40)) << "no box of its own";
    }
  }
}

// The file's square (x, y -50..50 at z 0: columns and rows 64..96 and 44..76) in the display
// modes, in the object's own green, its box not drawn: smooth fills it to its edges, shaded
// fills it inside black edges, wire draws its edges alone.
TEST(ProceduralViewPicture, TheViewDrawsTheFilesGeometryInTheDisplayMode) {
  const testsupport::RunFolder folder("procedural_view_modes");
  const fs::path scene = folder.path / "square.osc";
  ASSERT_TRUE(testsupport::WriteSquareScene(scene));
  const struct Case {
    const char* name;
    int mode;
    bool filled, greenEdge;
  } cases[] = {{"smooth", 6, true, true}, {"shaded with wire", 4, true, false}, {"wire", 3, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ViewRun shown = ShowInView(folder.path, testsupport::SquareProceduralDocument(
        scene, "", R"("202": )" + std::to_string(c.mode) + R"(, "223": false, "249": 5, "250": [0, 1, 0])"));
    ASSERT_TRUE(shown.Shown()) << shown.Lines();
    const auto green = [&](Int32 x, Int32 y) {
      const auto [r, g, b] = PixelOf(*shown.view, x, y);
      return g > 60 && r < g / 2 && b < g / 2;
    };
    EXPECT_EQ(green(80, 60), c.filled) << "the square's middle\n" << shown.Lines();
    EXPECT_EQ(green(64, 60) || green(63, 60), c.greenEdge) << "its left edge";
    EXPECT_FALSE(green(40, 60)) << "left of it";
  }
}

// The file's square in the two lightest display modes, in the object's own green, its box off:
// as points (2) its four corners are single pixels, (64, 44) to (96, 76), its edges empty; as
// boxes (1) the box of its geometry is its outline.
TEST(ProceduralViewPicture, TheViewDrawsTheFilesPointsOrTheBoxOfItsGeometry) {
  const testsupport::RunFolder folder("procedural_view_points");
  const fs::path scene = folder.path / "square.osc";
  ASSERT_TRUE(testsupport::WriteSquareScene(scene));
  for (const int mode : {2, 1}) {
    SCOPED_TRACE(mode == 2 ? "points" : "boxes");
    const ViewRun shown = ShowInView(folder.path, testsupport::SquareProceduralDocument(
        scene, "", R"("202": )" + std::to_string(mode) + R"(, "223": false, "249": 5, "250": [0, 1, 0])"));
    ASSERT_TRUE(shown.Shown()) << shown.Lines();
    const auto green = [&](Int32 x, Int32 y) {
      const auto [r, g, b] = PixelOf(*shown.view, x, y);
      return g > 200 && r < 60 && b < 60;
    };
    for (const auto& [x, y] : {std::pair{64, 44}, std::pair{96, 44}, std::pair{96, 76}, std::pair{64, 76}})
      EXPECT_TRUE(green(x, y)) << "the corner at (" << x << ", " << y << ")\n" << shown.Lines();
    EXPECT_EQ(green(80, 44), mode == 1) << "the top edge's middle";
    EXPECT_EQ(green(64, 60), mode == 1) << "the left edge's middle";
    EXPECT_FALSE(green(80, 60)) << "the middle";
  }
}

}  // namespace procedural_view_picture_test
