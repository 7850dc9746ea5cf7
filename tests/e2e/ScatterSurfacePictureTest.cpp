// The scatter object puts its shapes on the polygons a selection tag of its surface names, and
// turns them as its orientation settings say: the render shows a long red bar lying or standing
// on the selected polygon alone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "support/PictureFile.h"
#include "support/RenderScript.h"

namespace scatter_surface_picture_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using testsupport::Joined;
using testsupport::PixelAt;

bool Red(const testsupport::Rgb& c) { return c.r > 2 * c.g + 1; }

// A plane of four 100-unit squares around the origin at z 100 (a polygon selection tag "Top
// right" holds its upper right square, 3), seen from z -500: a unit spans 160 / 600 pixels, the
// squares' centres stand about 13 pixels off the picture's centre (80, 60). The scatter puts one
// 120 x 30 x 30 red bar at each selected polygon's centre.
json Document(const json& orientation) {
  json scatter = {{"200", {{"link", "Plane"}}}, {"201", 2}, {"229", "Top right"}};
  scatter.update(orientation);
  return {
      {"name", "scatter_surface"}, {"fps", 30}, {"frame", 0}, {"camera", "Camera"},
      {"materials",
       {{{"type", "material"}, {"name", "White"}, {"parameters", {{"2100", {0.8, 0.8, 0.8}}}}},
        {{"type", "material"}, {"name", "Red"}, {"parameters", {{"2100", {0.8, 0.1, 0.1}}}}}}},
      {"objects",
       {{{"type", "camera"}, {"name", "Camera"}, {"position", {0, 0, -500}}, {"parameters", {{"1001", 0}}}},
        {{"type", "light"}, {"name", "Sun"}, {"position", {0, 0, 0}}, {"rotation", {0, -10, 0}}, {"parameters", {{"90002", 3}}}},
        {{"type", "polygon"},
         {"name", "Plane"},
         {"points",
          {{-100, -100, 100}, {0, -100, 100}, {100, -100, 100}, {-100, 0, 100}, {0, 0, 100}, {100, 0, 100},
           {-100, 100, 100}, {0, 100, 100}, {100, 100, 100}}},
         {"polygons", {{3, 4, 1, 0}, {4, 5, 2, 1}, {6, 7, 4, 3}, {7, 8, 5, 4}}},
         {"tags",
          {{{"type", "texture"}, {"name", "Texture"}, {"material", "White"}},
           {{"type", 5673}, {"name", "Top right"}, {"elements", {3}}}}}},
        {{"type", 1055097},
         {"name", "Scatter"},
         {"parameters", scatter},
         {"children",
          {{{"type", "cube"},
            {"name", "Bar"},
            {"parameters", {{"1100", {120, 30, 30}}}},
            {"tags", {{{"type", "texture"}, {"name", "Texture"}, {"material", "Red"}}}}}}}}}},
      {"renderData",
       {{{"name", "Ostrel"},
         {"active", true},
         {"parameters", {{"5008", 160}, {"5009", 120}, {"5036", true}, {"5300", 1029988}}},
         {"videoPosts", {{{"type", 1029988}, {"name", "Ostrel"}}}}}}}};
}

// A run of `host` on a document of the folder and the picture it left (null when none).
struct PictureRun {
  testsupport::ProgramRun run;
  testsupport::Picture picture;
  // The run ended well and left its picture.
  bool Shown() const { return run.status == 0 && picture; }
  std::string Lines() const { return Joined(run.lines); }
};

// The document rendered (scripts/render.sh).
PictureRun Rendered(const fs::path& folder, const json& document) {
  const fs::path input = folder / "scatter.json", image = folder / "scatter.png";
  std::ofstream(input) << document.dump(2);
  PictureRun rendered{testsupport::RenderScript(input.string(), image), nullptr};
  rendered.picture = testsupport::LoadPicture(image);
  return rendered;
}

// The document shown in its view while an interactive render runs: the view's picture.
PictureRun Viewed(const fs::path& folder, const json& document) {
  const fs::path input = folder / "scatter.json", image = folder / "ipr.png";
  std::ofstream(input) << document.dump(2);
  PictureRun viewed{testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load", input.string(), "-view", "-ipr", "-oimage",
                                          image.string()}),
                    nullptr};
  viewed.picture = testsupport::LoadPicture(folder / "ipr_view.png");
  return viewed;
}

}  // namespace

// Up mode (210: 0 an axis of the surface, 1 its normal), up axis (211) and face axis (215, face
// mode 0; axes 0 +X, 2 +Y, 4 +Z): the bar's own x axis, its long one, comes out along the
// world's x (lying) or y (standing). Along the normal (the world's z) and faced along +Z, the
// face direction gives no x axis and the fallback turns the bar upright.
TEST(ScatterSurfacePicture, ShapesStandOnTheSelectedPolygonTurnedByTheOrientation) {
  const struct Case {
    const char* name;
    json orientation;
    bool lying;
  } cases[] = {
      {"up +Y, face +Z", {{"210", 0}, {"211", 2}, {"214", 0}, {"215", 4}}, true},
      {"up +X, face +Z", {{"210", 0}, {"211", 0}, {"214", 0}, {"215", 4}}, false},
      {"up the normal, face +Y", {{"210", 1}, {"214", 0}, {"215", 2}}, true},
      {"up the normal, face +Z", {{"210", 1}, {"214", 0}, {"215", 4}}, false},
  };
  const testsupport::RunFolder folder("scatter_surface");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PictureRun rendered = Rendered(folder.path, Document(c.orientation));
    ASSERT_TRUE(rendered.Shown()) << rendered.Lines();
    const testsupport::Picture& picture = rendered.picture;
    EXPECT_TRUE(Red(PixelAt(picture, 93, 47))) << "the bar on the selected square\n" << rendered.Lines();
    // The bar spans 32 pixels along its length, 8 across.
    EXPECT_EQ(Red(PixelAt(picture, 93 - 12, 47)), c.lying) << "beside its middle";
    EXPECT_EQ(Red(PixelAt(picture, 93, 47 - 12)), !c.lying) << "above its middle";
    for (const auto& [x, y] : {std::pair{67, 47}, std::pair{67, 73}, std::pair{93, 73}})
      EXPECT_FALSE(Red(PixelAt(picture, x, y))) << "nothing on the square at (" << x << ", " << y << ")";
  }
}

// The directions towards objects turn the bar, whose x axis is its length: faced (214) towards a
// target (3) or the surface object (1) far off to the side (+X), about its up axis +Y, it stands
// its length along the line of sight, end-on; towards the render view's camera (2), here looking
// along -X at the point from 600 units away, it lies across the camera's picture, where the
// surface's +Z (face mode 0) shows it end-on. Its up axis towards a target (210 2) to the side,
// faced +Z, stands it upright.
TEST(ScatterSurfacePicture, ShapesTurnTowardsTheirTargetsOrTheCamera) {
  const json sideCamera = {{"offset", {650, 50, 100}}, {"v1", {0, 0, 1}}, {"v2", {0, 1, 0}}, {"v3", {-1, 0, 0}}};
  enum class Seen { kLying, kStanding, kEndOn };
  const struct Case {
    const char* name;
    json orientation;
    bool surfaceAside;  // the plane's origin stands at (1050, 50, 100), its points where they were
    bool fromTheSide;   // the camera and the light look along -X at the point
    Seen seen;
  } cases[] = {
      {"faced towards a target to the side", {{"210", 0}, {"211", 2}, {"214", 3}, {"216", {{"link", "Target"}}}}, false,
       false, Seen::kEndOn},
      {"faced towards the surface object to the side", {{"210", 0}, {"211", 2}, {"214", 1}}, true, false, Seen::kEndOn},
      {"faced +Z, from the front", {{"210", 0}, {"211", 2}, {"214", 0}, {"215", 4}}, false, false, Seen::kLying},
      {"faced towards the camera, from the side", {{"210", 0}, {"211", 2}, {"214", 2}}, false, true, Seen::kLying},
      {"faced +Z, from the side", {{"210", 0}, {"211", 2}, {"214", 0}, {"215", 4}}, false, true, Seen::kEndOn},
      {"up towards a target to the side", {{"210", 2}, {"212", {{"link", "Target"}}}, {"214", 0}, {"215", 4}}, false,
       false, Seen::kStanding},
  };
  const testsupport::RunFolder folder("scatter_face");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    json document = Document(c.orientation);
    document["objects"].push_back({{"type", "null"}, {"name", "Target"}, {"position", {1050, 50, 100}}});
    if (c.surfaceAside) {
      json& plane = document["objects"][2];
      plane["position"] = {1050, 50, 100};
      for (json& point : plane["points"]) point = {point[0].get<int>() - 1050, point[1].get<int>() - 50, 0};
    }
    if (c.fromTheSide)
      for (const int i : {0, 1}) {
        document["objects"][i].erase("position");
        document["objects"][i].erase("rotation");
        document["objects"][i]["matrix"] = sideCamera;
      }
    const PictureRun rendered = Rendered(folder.path, document);
    ASSERT_TRUE(rendered.Shown()) << rendered.Lines();
    const testsupport::Picture& picture = rendered.picture;
    // The point stands at (93, 47) from the front, at the picture's centre from the side; the
    // bar is 32 pixels long and 8 across, end-on a square of about 8.
    const int x = c.fromTheSide ? 80 : 93, y = c.fromTheSide ? 60 : 47;
    EXPECT_TRUE(Red(PixelAt(picture, x, y))) << "the bar\n" << rendered.Lines();
    EXPECT_EQ(Red(PixelAt(picture, x - 12, y)), c.seen == Seen::kLying) << "beside its middle";
    EXPECT_EQ(Red(PixelAt(picture, x + 12, y)), c.seen == Seen::kLying) << "on its other side";
    EXPECT_EQ(Red(PixelAt(picture, x, y - 12)), c.seen == Seen::kStanding) << "above its middle";
  }
}

// Inside a generator that takes its children as input (a cloner) the scatter object is not
// drawn; inside a null it is: its point's handle at (93, 46).
TEST(ScatterSurfacePicture, AScatterInsideAClonerIsNotDrawn) {
  const testsupport::RunFolder folder("scatter_cloner_view");
  for (const bool cloner : {false, true}) {
    SCOPED_TRACE(cloner ? "inside a cloner" : "inside a null");
    json document = Document({{"210", 0}, {"211", 2}, {"214", 0}, {"215", 4}, {"231", 1}, {"245", 1}});
    document["objects"][3]["children"][0]["parameters"].update({{"907", 2}, {"908", {0, 1, 0}}});
    const json scatter = document["objects"][3];
    document["objects"][3] = {
        {"type", cloner ? json(1018544) : json("null")}, {"name", "Group"}, {"children", {scatter}}};
    const PictureRun viewed = Viewed(folder.path, document);
    ASSERT_TRUE(viewed.Shown()) << viewed.Lines();
    const testsupport::Picture& view = viewed.picture;
    const testsupport::Rgb p = PixelAt(view, 93, 46);
    EXPECT_EQ(p.g > 200 && p.r < 60 && p.b < 60, !cloner) << "the point's handle\n" << viewed.Lines();
  }
}

// The view follows edits as the user makes them: the shape's display colour turned blue makes
// the scatter regenerate its points (the shape's dirty stamp changed), so the handle turns
// blue; the display fraction 0 leaves no point to mark.
TEST(ScatterSurfacePicture, TheViewFollowsEditsOfTheShapeAndTheDisplayFraction) {
  const testsupport::RunFolder folder("scatter_view_edits");
  json document = Document({{"210", 0}, {"211", 2}, {"214", 0}, {"215", 4}, {"231", 1}, {"245", 1}});
  document["objects"][3]["children"][0]["parameters"].update({{"907", 2}, {"908", {0, 1, 0}}});
  const json edits = {{"edits",
                       {{{"edit", "parameters"}, {"object", "Bar"}, {"parameters", {{"908", {0, 0, 1}}}}},
                        {{"edit", "parameters"}, {"object", "Scatter"}, {"parameters", {{"230", 0.0}}}}}}};
  const fs::path input = folder.path / "scatter.json", editsFile = folder.path / "edits.json",
                 image = folder.path / "ipr.png";
  std::ofstream(input) << document.dump(2);
  std::ofstream(editsFile) << edits.dump(2);
  const auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load", input.string(), "-view", "-ipr",
                                         "-edits", editsFile.string(), "-oimage", image.string()});
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  const struct {
    const char* picture;
    testsupport::Rgb handle;
  } expected[] = {
      {"ipr_view_0000.png", {0, 255, 0}}, {"ipr_view_0001.png", {0, 0, 255}}, {"ipr_view_0002.png", {40, 40, 40}}};
  for (const auto& e : expected) {
    SCOPED_TRACE(e.picture);
    const testsupport::Picture view = testsupport::LoadPicture(folder.path / e.picture);
    ASSERT_TRUE(view) << Joined(run.lines);
    const testsupport::Rgb p = PixelAt(view, 93, 46);
    EXPECT_TRUE(std::abs(p.r - e.handle.r) < 30 && std::abs(p.g - e.handle.g) < 30 && std::abs(p.b - e.handle.b) < 30)
        << "the handle is (" << p.r << ", " << p.g << ", " << p.b << ")\n" << Joined(run.lines);
  }
}

// The invert switches turn the direction they follow about: with a shape that reaches from the
// point along its x axis alone (the bar moved 60 along x under a null), faced towards a target
// between the point and the camera the bar reaches to the right, away from the target (face
// invert, 217) to the left; up along the surface's normal, towards the camera, and faced +X it
// reaches upwards, with the up axis inverted (213) downwards.
TEST(ScatterSurfacePicture, TheInvertSwitchesTurnTheShapesAbout) {
  const struct Case {
    const char* name;
    json orientation;
    std::pair<int, int> reached, empty;  // a pixel the bar reaches, and its mirror about the point
  } cases[] = {
      {"faced towards the target", {{"210", 0}, {"211", 2}, {"214", 3}, {"216", {{"link", "Target"}}}}, {105, 47},
       {81, 47}},
      {"faced away from it", {{"210", 0}, {"211", 2}, {"214", 3}, {"216", {{"link", "Target"}}}, {"217", true}},
       {81, 47}, {105, 47}},
      {"up the normal", {{"210", 1}, {"214", 0}, {"215", 0}}, {93, 35}, {93, 59}},
      {"up the inverted normal", {{"210", 1}, {"213", true}, {"214", 0}, {"215", 0}}, {93, 59}, {93, 35}},
  };
  const testsupport::RunFolder folder("scatter_invert");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    json document = Document(c.orientation);
    document["objects"].push_back({{"type", "null"}, {"name", "Target"}, {"position", {50, 50, -400}}});
    json bar = document["objects"][3]["children"][0];
    bar["position"] = {60, 0, 0};
    document["objects"][3]["children"][0] = {{"type", "null"}, {"name", "Shape"}, {"children", {bar}}};
    const PictureRun rendered = Rendered(folder.path, document);
    ASSERT_TRUE(rendered.Shown()) << rendered.Lines();
    const testsupport::Picture& picture = rendered.picture;
    EXPECT_TRUE(Red(PixelAt(picture, c.reached.first, c.reached.second)))
        << "where the bar reaches\n" << rendered.Lines();
    EXPECT_FALSE(Red(PixelAt(picture, c.empty.first, c.empty.second))) << "the other side of the point";
  }
}

// A point selection gives the vertices it holds (Vertices mode, 201 0) and, in Polygons mode,
// the polygons whose corners it holds all; an edge selection (index 4 x polygon + side) gives
// its edges (Edges mode, one centred point an edge) and the polygons whose sides it holds all.
// Faced along +X the bar is seen end-on, a square of 8 pixels about each point: the corner
// (100, 100) at (106, 33), the upper right square's centre at (93, 47), the middle of its top
// side at (93, 33).
TEST(ScatterSurfacePicture, ShapesStandOnTheSelectedPointsOrEdges) {
  const struct Case {
    const char* name;
    int tagType;
    json elements;
    json settings;
    std::pair<int, int> bar;
  } cases[] = {
      {"points, Vertices", 5674, {8}, {{"201", 0}}, {106, 33}},
      {"points, Polygons", 5674, {4, 5, 7, 8, 0}, {{"201", 2}}, {93, 47}},
      {"edges, Edges", 5701, {12}, {{"201", 1}, {"203", 1}, {"204", true}}, {93, 33}},
      {"edges, Polygons", 5701, {12, 13, 14, 15, 0, 1}, {{"201", 2}}, {93, 47}},
  };
  const std::pair<int, int> places[] = {{106, 33}, {93, 47}, {93, 33}, {67, 73}, {53, 86}};
  const testsupport::RunFolder folder("scatter_selections");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    json settings = c.settings;
    settings.update({{"210", 0}, {"211", 2}, {"214", 0}, {"215", 0}});
    json document = Document(settings);
    document["objects"][2]["tags"][1] = {{"type", c.tagType}, {"name", "Top right"}, {"elements", c.elements}};
    const PictureRun rendered = Rendered(folder.path, document);
    ASSERT_TRUE(rendered.Shown()) << rendered.Lines();
    const testsupport::Picture& picture = rendered.picture;
    for (const auto& [x, y] : places)
      EXPECT_EQ(Red(PixelAt(picture, x, y)), (std::pair{x, y} == c.bar))
          << "the bar at (" << x << ", " << y << ")\n" << rendered.Lines();
  }
}

// With the document's view open, the scatter draws its bar where the render shows it, in the
// bar's own display colour, green (display colour mode 1, the shapes' colours): shaded (display mode 5) the bar is filled, as
// boxes (3) and wireframes (4) its outline alone. The view's picture looks through the same camera.
TEST(ScatterSurfacePicture, TheViewDrawsTheScatteredShapesWhereTheyStand) {
  const struct Case {
    const char* name;
    int mode;
    bool filled;
  } cases[] = {{"shaded", 5, true}, {"boxes", 3, false}, {"wireframes", 4, false}};
  const testsupport::RunFolder folder("scatter_surface_view");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    json document = Document({{"210", 0}, {"211", 2}, {"214", 0}, {"215", 4}, {"231", c.mode}, {"245", 1}});
    document["objects"][3]["children"][0]["parameters"].update({{"907", 2}, {"908", {0, 1, 0}}});
    const PictureRun viewed = Viewed(folder.path, document);
    ASSERT_TRUE(viewed.Shown()) << viewed.Lines();
    const testsupport::Picture& view = viewed.picture;
    const auto green = [&](int x, int y) {
      const testsupport::Rgb p = PixelAt(view, x, y);
      return p.g > 60 && p.r < p.g / 2 && p.b < p.g / 2;
    };
    // The bar lies 32 pixels long about (93, 47), 8 high: its ends near columns 77 and 109.
    EXPECT_EQ(green(93, 47), c.filled) << "the bar's middle\n" << viewed.Lines();
    bool end = false;
    for (int x = 75; x <= 79; ++x) end = end || green(x, 47);
    EXPECT_TRUE(end) << "its left end";
    EXPECT_FALSE(green(93, 73)) << "nothing on the squares the tag leaves out";
  }
}

// The points display (1) marks the one point, at (50, 50, 100), with a handle of 3 x 3 pixels
// about (93, 46) in its shape's colour, green; the axes display (2) draws the point's axes, 60
// units long (16 pixels): up +Y and faced +Z, its x axis is Z x Y, red to the left, its y axis
// green upwards, its z axis blue towards the camera.
TEST(ScatterSurfacePicture, TheViewMarksThePointsOrTheirAxes) {
  const testsupport::RunFolder folder("scatter_points_view");
  const auto is = [](const testsupport::Rgb& p, int r, int g, int b) {
    return std::abs(p.r - r) < 30 && std::abs(p.g - g) < 30 && std::abs(p.b - b) < 30;
  };
  for (const int mode : {1, 2}) {
    SCOPED_TRACE(mode == 1 ? "points" : "axes");
    json document = Document({{"210", 0}, {"211", 2}, {"214", 0}, {"215", 4}, {"231", mode}, {"232", 60}, {"245", 1}});
    document["objects"][3]["children"][0]["parameters"].update({{"907", 2}, {"908", {0, 1, 0}}});
    const PictureRun viewed = Viewed(folder.path, document);
    ASSERT_TRUE(viewed.Shown()) << viewed.Lines();
    const testsupport::Picture& view = viewed.picture;
    const auto pixel = [&](int x, int y) { return PixelAt(view, x, y); };
    if (mode == 1) {
      for (int y = 45; y <= 47; ++y)
        for (int x = 92; x <= 94; ++x)
          EXPECT_TRUE(is(pixel(x, y), 0, 255, 0)) << "the handle at (" << x << ", " << y << ")\n" << viewed.Lines();
      for (const auto& [x, y] : {std::pair{91, 46}, std::pair{95, 46}, std::pair{93, 44}, std::pair{93, 48}})
        EXPECT_TRUE(is(pixel(x, y), 40, 40, 40)) << "beside the handle at (" << x << ", " << y << ")";
    } else {
      for (int x = 90; x >= 78; x -= 4)
        EXPECT_TRUE(is(pixel(x, 46), 255, 0, 0)) << "the x axis at column " << x << "\n" << viewed.Lines();
      for (int y = 43; y >= 31; y -= 4) EXPECT_TRUE(is(pixel(93, y), 0, 255, 0)) << "the y axis at row " << y;
      EXPECT_TRUE(is(pixel(94, 45), 0, 0, 255)) << "the z axis, towards the camera";
      EXPECT_TRUE(is(pixel(74, 46), 40, 40, 40)) << "past the x axis' end";
      EXPECT_TRUE(is(pixel(97, 46), 40, 40, 40)) << "nothing to the right";
      EXPECT_TRUE(is(pixel(93, 27), 40, 40, 40)) << "past the y axis' end";
    }
  }
}

// Colour mode 0 marks the points in the scatter object's own display colour (on, blue), not its
// shape's green: the object's colour lives under the host's ids, apart from the scatter's own.
TEST(ScatterSurfacePicture, ColourModeZeroMarksThePointsInTheObjectsOwnColour) {
  const testsupport::RunFolder folder("scatter_own_colour_view");
  json document = Document({{"210", 0}, {"211", 2}, {"214", 0}, {"215", 4}, {"231", 1}, {"245", 0},
                            {"907", 2}, {"908", {0, 0, 1}}});
  document["objects"][3]["children"][0]["parameters"].update({{"907", 2}, {"908", {0, 1, 0}}});
  const PictureRun viewed = Viewed(folder.path, document);
  ASSERT_TRUE(viewed.Shown()) << viewed.Lines();
  const testsupport::Picture& view = viewed.picture;
  const testsupport::Rgb handle = PixelAt(view, 93, 46);
  EXPECT_TRUE(handle.b > 200 && handle.r < 30 && handle.g < 30)
      << "the handle is " << handle.r << ", " << handle.g << ", " << handle.b << "\n" << viewed.Lines();
}

}  // namespace scatter_surface_picture_test
