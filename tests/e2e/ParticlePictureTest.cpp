// Particles through the `host` program: an emitter of a document gives birth to particles as
// the document's time goes on, and the plug-in renders them as instances of the emitter's
// child (or, when the emitter shows its objects, as the copies of its cache), where the emitter
// sent them and coloured by the child's material; the points of a polygon object with the
// mesh-particles tag render in the object's material, with the radius, orientation and user
// data its tag's modes and the object's vertex maps give them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "c4d.h"
#include "support/ProgramRun.h"
#include "support/RedPictureRender.h"

namespace particle_picture_test {  // this file's helpers and tests, apart from its neighbours'

using json = nlohmann::json;

namespace {

// Red pixels of a picture, counted by rows.
struct RedPixels {
  int above = 0;  // in the picture's upper half
  int below = 0;  // in its lower half
  testsupport::Rgb mean;
};

// A camera looking along +z at the origin from 600 units away, lit by a distant light from
// behind the camera, with the objects given.
json Scene(const json& objects, int frame) {
  json document = testsupport::CameraAndLightDocument("particles");
  document.update({{"fps", 30}, {"frame", frame}, {"maxFrame", 90}});
  document["materials"] = testsupport::RedMaterials();
  for (const json& object : objects) document["objects"].push_back(object);
  return document;
}

class ParticlePicture : public testsupport::RedPictureRender {
 protected:
  ParticlePicture() : RedPictureRender("particles") {}

  RedPixels RenderRows(const json& document, const std::string& name) {
    RedPixels red;
    testsupport::Rgb sum;
    Render(document, name, [&](Int32, Int32 height, Int32, Int32 y, const testsupport::Rgb& p) {
      ++(y < height / 2 ? red.above : red.below);
      sum.r += p.r, sum.g += p.g, sum.b += p.b;
    });
    const int count = red.above + red.below;
    if (count) red.mean = {sum.r / count, sum.g / count, sum.b / count};
    return red;
  }
};

}  // namespace

// The emitter stands below the middle and sends its particles up (its +z axis turned up)
// at 100 units a second, 30 a second: after one second they fill the band from 150 to 50
// units below the middle, and none has reached the upper half.
TEST_F(ParticlePicture, EmittedParticlesFlyWhereTheEmitterSendsThemInTheirMaterial) {
  const json emitter = {{"type", 5109},
                        {"name", "Emitter"},
                        {"position", {0, -150, 0}},
                        {"rotation", {0, -90, 0}},
                        {"parameters", {{"1001", 30.0}, {"1008", 100.0}, {"1014", 200.0}, {"1015", 0.0}}},
                        {"children", json::array({{{"type", "sphere"},
                                                   {"name", "Drop"},
                                                   {"parameters", {{"1110", 10.0}}},
                                                   {"tags", json::array({{{"type", "texture"}, {"name", "Texture"}, {"material", "Red"}}})}}})}};
  const RedPixels before = RenderRows(Scene(json::array({emitter}), 0), "frame0");
  EXPECT_EQ(before.above + before.below, 0) << "no particle is born at the start";
  const RedPixels after = RenderRows(Scene(json::array({emitter}), 30), "frame30");
  EXPECT_GT(after.below, 40) << "the particles show below the middle";
  EXPECT_EQ(after.above, 0) << "no particle flew past 50 units below the middle";
  EXPECT_GT(after.mean.r, 4 * (after.mean.g + after.mean.b) / 2) << "the particles wear the red material";
}

// A polygon object whose points render as particles (the mesh-particles tag) wears its
// texture tag's material, as the mesh would.
TEST_F(ParticlePicture, PointsOfAMeshWithTheParticlesTagWearItsMaterial) {
  const json mesh = {{"type", "polygon"},
                     {"name", "Cloud"},
                     {"points", {{-100, -100, 0}, {100, -100, 0}, {100, 100, 0}, {-100, 100, 0}}},
                     {"polygons", {{0, 1, 2, 3}}},
                     {"tags", json::array({{{"type", 1036721}, {"name", "Particles"}},
                                           {{"type", "texture"}, {"name", "Texture"}, {"material", "Red"}}})}};
  const RedPixels red = RenderRows(Scene(json::array({mesh}), 0), "points");
  EXPECT_GT(red.above + red.below, 8) << "the points are red, not the default grey";
  EXPECT_GT(red.mean.r, 4 * (red.mean.g + red.mean.b) / 2);
}

// The mesh-particles tag's radius modes: "Unchanged" gives every point the same radius, "Polygon
// Area" scales each point's by the mean area of the polygons it is a corner of, over the largest
// polygon's: the points of a quad a sixteenth of its neighbour's size render much smaller.
TEST_F(ParticlePicture, TheParticlesTagsPolygonAreaRadiusShrinksThePointsOfSmallPolygons) {
  const auto mesh = [](int radiusMode) {
    return json{{"type", "polygon"},
                {"name", "Cloud"},
                {"points", {{-200, -100, 0}, {0, -100, 0}, {0, 100, 0}, {-200, 100, 0}, {50, -25, 0}, {50, 25, 0}}},
                {"polygons", {{0, 1, 2, 3}, {1, 4, 5, 2}}},
                {"tags", json::array({{{"type", 1036721}, {"name", "Particles"}, {"parameters", {{"1100", radiusMode}}}},
                                      {{"type", "texture"}, {"name", "Texture"}, {"material", "Red"}}})}};
  };
  // Red pixels right of x 60 units (past the big quad's spheres' reach): the small quad's
  // own points (x 50) alone.
  const auto right = [&](int radiusMode, const std::string& name) {
    int count = 0;
    Render(Scene(json::array({mesh(radiusMode)}), 0), name,
           [&](Int32 width, Int32, Int32 x, Int32, const testsupport::Rgb&) { count += x > width / 2 + 16; });
    return count;
  };
  const int unchanged = right(0, "unchanged"), area = right(3, "area");
  EXPECT_GT(unchanged, 200) << "radius 100 units each: large spheres";
  EXPECT_GT(area, 0) << "the small quad's points still show";
  EXPECT_LT(area * 4, unchanged) << "a sixth of the radius or less";
}

// The tag's orientation modes, on plates instanced at a quad's corners (its points mode 101:
// the object's children are the shapes, which do not render on their own): "None" leaves each
// plate facing the camera as the child does, "Random" turns each its own way, so they cover
// less of the picture.
TEST_F(ParticlePicture, TheParticlesTagsRandomOrientationTurnsEachInstanceItsOwnWay) {
  const auto mesh = [](int orientation) {
    return json{{"type", "polygon"},
                {"name", "Cloud"},
                {"points", {{-150, -100, 0}, {150, -100, 0}, {150, 100, 0}, {-150, 100, 0}}},
                {"polygons", {{0, 1, 2, 3}}},
                {"tags", json::array({{{"type", 1036721},
                                       {"name", "Particles"},
                                       {"parameters", {{"152074603", 101}, {"1103", orientation}, {"1104", 3}}}}})},
                {"children", json::array({{{"type", "cube"},
                                           {"name", "Plate"},
                                           {"parameters", {{"1100", {90, 90, 2}}}},
                                           {"tags", json::array({{{"type", "texture"}, {"name", "Texture"}, {"material", "Red"}}})}}})}};
  };
  // The plate is the points' shape: it does not render a second time where it stands itself,
  // in the middle of the picture (a cube, whose own cache would otherwise render).
  int face = 0, middle = 0;
  Render(Scene(json::array({mesh(0)}), 0), "facing", [&](Int32 width, Int32 height, Int32 x, Int32 y, const testsupport::Rgb&) {
    ++face;
    middle += std::abs(x - width / 2) < 10 && std::abs(y - height / 2) < 10;
  });
  const RedPixels turned = RenderRows(Scene(json::array({mesh(1)}), 0), "turned");
  const int random = turned.above + turned.below;
  EXPECT_GT(face, 4 * 400) << "four plates 24 pixels wide, face on";
  EXPECT_EQ(middle, 0) << "the shape itself stays out of the picture";
  EXPECT_GT(random, 4 * 40) << "the turned plates still show";
  EXPECT_LT(random * 10, face * 9) << "turned plates show less of themselves";
}

// An emitter that shows its objects holds copies of its child at its particles in its cache,
// and the plug-in renders that cache: the copies are where the particles are, in the child's
// material (scaled when a radius scale asks for it), and the exported scene holds them as
// objects of their own, no instancer.
TEST_F(ParticlePicture, AnEmitterShowingItsObjectsRendersTheCopiesOfItsCache) {
  const json emitter = {{"type", 5109},
                        {"name", "Emitter"},
                        {"position", {0, -150, 0}},
                        {"rotation", {0, -90, 0}},
                        {"parameters", {{"1001", 30.0}, {"1008", 100.0}, {"1013", true}, {"1014", 200.0}, {"1015", 0.0}}},
                        {"children", json::array({{{"type", "sphere"},
                                                   {"name", "Drop"},
                                                   {"parameters", {{"1110", 10.0}}},
                                                   {"tags", json::array({{{"type", "texture"}, {"name", "Texture"}, {"material", "Red"}}})}}})}};
  const RedPixels red = RenderRows(Scene(json::array({emitter}), 30), "shown");
  EXPECT_GT(red.below, 40) << "the copies show below the middle";
  EXPECT_EQ(red.above, 0);
  EXPECT_GT(red.mean.r, 4 * (red.mean.g + red.mean.b) / 2) << "the copies wear the child's material";

  // The renderer's tag (instancing the children, as without it) doubles the particles' radius:
  // the plug-in renders doubled copies of the cache's objects in their place.
  json doubled = emitter;
  doubled["tags"] = json::array(
      {{{"type", 1029989}, {"name", "Ostrel Tag"}, {"parameters", {{"152074603", 101}, {"1544413730", 2.0}}}}});
  const RedPixels twice = RenderRows(Scene(json::array({doubled}), 30), "doubled");
  EXPECT_GT(twice.below, 2 * red.below) << "copies twice as large";
  EXPECT_GT(twice.mean.r, 4 * (twice.mean.g + twice.mean.b) / 2);

  const std::filesystem::path document = Folder() / "shown.json";
  const std::filesystem::path scene = Folder() / "shown.osc";
  const auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-ostrelSceneExport",
                                         "scene=" + document.string() + ";filename=" + scene.string() +
                                             ";asciiOsc;startFrame=30;endFrame=30"});
  ASSERT_EQ(run.status, 0) << testsupport::Joined(run.lines);
  std::ifstream in(scene);
  const std::string osc((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(osc.find("\ninstancer\n"), std::string::npos) << "the cache's copies, not instances";
  size_t copies = 0;
  for (size_t at = osc.find("\npolymesh\n{\n name \"/Emitter|Emitter/Drop"); at != std::string::npos;
       at = osc.find("\npolymesh\n{\n name \"/Emitter|Emitter/Drop", at + 1))
    ++copies;
  EXPECT_EQ(copies, 30u) << "a mesh of its own for each of the 30 copies";
}

// A mesh's vertex maps reach its points through the mesh-particles tag: the radius mode
// "Vertex Map" scales each point's radius by its weight, the orientation mode "Vertex Maps"
// turns each instance by its angle maps (a quarter turn about x leaves a plate edge on), and
// with every vertex map as user data a vertex-map shader of the points' material shows each
// point's own weight.
TEST_F(ParticlePicture, TheVertexMapsOfAMeshGiveItsPointsTheirRadiusTurnAndColour) {
  const json points = {{-150, -100, 0}, {150, -100, 0}, {150, 100, 0}, {-150, 100, 0}};
  const json weights = {{"type", 5682}, {"name", "Weights"}, {"values", {1.0, 1.0, 0.2, 0.2}}};
  const json turn = {{"type", 5682}, {"name", "Turn"}, {"values", {0.0, 0.0, 0.25, 0.25}}};
  const json red = {{"type", "texture"}, {"name", "Texture"}, {"material", "Red"}};

  const json sized = {{"type", "polygon"}, {"name", "Cloud"}, {"points", points}, {"polygons", {{0, 1, 2, 3}}},
                      {"tags", json::array({weights,
                                            {{"type", 1036721},
                                             {"name", "Particles"},
                                             {"parameters", {{"1100", 2}, {"1102", {{"link", "Weights"}}}}}},
                                            red})}};
  const RedPixels radius = RenderRows(Scene(json::array({sized}), 0), "radius");
  EXPECT_GT(radius.below, 400) << "weight 1: the full radius below";
  EXPECT_GT(radius.above, 0) << "weight 0.2: small points above";
  EXPECT_LT(radius.above * 10, radius.below) << "a fifth of the radius, a twenty-fifth of the area";

  json plate = {{"type", "cube"}, {"name", "Plate"}, {"parameters", {{"1100", {90, 90, 2}}}}, {"tags", json::array({red})}};
  const json turned = {{"type", "polygon"}, {"name", "Cloud"}, {"points", points}, {"polygons", {{0, 1, 2, 3}}},
                       {"tags", json::array({turn,
                                             {{"type", 1036721},
                                              {"name", "Particles"},
                                              {"parameters", {{"152074603", 101}, {"1103", 2}, {"1106", {{"link", "Turn"}}}}}}})},
                       {"children", json::array({plate})}};
  const RedPixels orientation = RenderRows(Scene(json::array({turned}), 0), "orientation");
  EXPECT_GT(orientation.below, 2 * 400) << "two plates face on below";
  EXPECT_LT(orientation.above * 10, orientation.below) << "the plates above stand edge on";

  // The points' material takes its colour from a vertex-map shader of the map "Weights".
  json document = Scene(json::array({{{"type", "polygon"},
                                      {"name", "Cloud"},
                                      {"points", points},
                                      {"polygons", {{0, 1, 2, 3}}},
                                      {"tags", json::array({weights,
                                                            {{"type", 1036721}, {"name", "Particles"}, {"parameters", {{"1109", 2}}}},
                                                            {{"type", "texture"}, {"name", "Texture"}, {"material", "Weighted"}}})}}}),
                        0);
  document["materials"].push_back({{"type", "material"},
                                   {"name", "Weighted"},
                                   {"parameters", {{"8000", {{"link", "Map"}}}}},
                                   {"shaders", json::array({{{"type", 1011137}, {"name", "Map"}, {"parameters", {{"1001", {{"link", "Weights"}}}}}}})}});
  const testsupport::Picture picture = RenderPicture(document, "userdata");
  ASSERT_TRUE(picture);
  // The spheres' middles: the points at x ±150, y ±100 fall 20 pixels across and 13 rows from
  // the picture's middle.
  const Int32 middleX = picture->GetBw() / 2, middleY = picture->GetBh() / 2;
  const testsupport::Rgb heavy = testsupport::PixelAt(picture, middleX - 20, middleY + 13);
  const testsupport::Rgb light = testsupport::PixelAt(picture, middleX - 20, middleY - 13);
  EXPECT_GT(heavy.r, 0);
  EXPECT_GT(heavy.r, 2 * light.r) << "weight 1 below, 0.2 above: " << heavy.r << " and " << light.r;
  EXPECT_GT(light.r, 0) << "a weight of 0.2 is not black";
}

// A mesh's vertex colour tag reaches its points as user data as its vertex maps do: a vertex-map
// shader of the points' material that reads the tag shows each point's own colour, red for the
// points below, blue for those above; the document keeps the colours through a save.
TEST_F(ParticlePicture, TheVertexColoursOfAMeshColourItsPoints) {
  const json paint = {{"type", 431000045},
                      {"name", "Paint"},
                      {"colors", {{0.9, 0.05, 0.05}, {0.9, 0.05, 0.05}, {0.05, 0.05, 0.9}, {0.05, 0.05, 0.9}}}};
  json document = Scene(json::array({{{"type", "polygon"},
                                      {"name", "Cloud"},
                                      {"points", {{-150, -100, 0}, {150, -100, 0}, {150, 100, 0}, {-150, 100, 0}}},
                                      {"polygons", {{0, 1, 2, 3}}},
                                      {"tags", json::array({paint,
                                                            {{"type", 1036721}, {"name", "Particles"}, {"parameters", {{"1109", 2}}}},
                                                            {{"type", "texture"}, {"name", "Texture"}, {"material", "Painted"}}})}}}),
                        0);
  document["materials"].push_back({{"type", "material"},
                                   {"name", "Painted"},
                                   {"parameters", {{"8000", {{"link", "Map"}}}}},
                                   {"shaders", json::array({{{"type", 1011137}, {"name", "Map"}, {"parameters", {{"1001", {{"link", "Paint"}}}}}}})}});
  const testsupport::Picture picture = RenderPicture(document, "paint");
  ASSERT_TRUE(picture);
  // The spheres' middles: 20 pixels across and 13 rows from the picture's middle.
  const Int32 middleX = picture->GetBw() / 2, middleY = picture->GetBh() / 2;
  for (const Int32 x : {middleX - 20, middleX + 20}) {
    const testsupport::Rgb below = testsupport::PixelAt(picture, x, middleY + 13);
    const testsupport::Rgb above = testsupport::PixelAt(picture, x, middleY - 13);
    EXPECT_GT(below.r, 2 * (below.g + below.b) + 10) << "red below at " << x;
    EXPECT_GT(above.b, 2 * (above.r + above.g) + 10) << "blue above at " << x;
  }

  const std::filesystem::path input = Folder() / "paint_input.json", saved = Folder() / "paint_saved.json";
  std::ofstream(input) << document.dump(2);
  const auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load", input.string(), "-save", saved.string()});
  ASSERT_EQ(run.status, 0) << testsupport::Joined(run.lines);
  std::ifstream in(saved);
  const json written = json::parse(in, nullptr, false);
  ASSERT_FALSE(written.is_discarded());
  const json& colors = written["objects"].back()["tags"][0]["colors"];
  ASSERT_EQ(colors.size(), 4u) << written["objects"].back().dump(1);
  EXPECT_NEAR(colors[2][2].get<double>(), 0.9, 1e-6);
  EXPECT_EQ(colors[2][3], 1.0) << "opaque where the document gave no alpha";
}

// The points take the vertex colour tag named in the particles tag's list as they take those of
// the object; a vertex colour tag that holds colours per polygon corner gives its points no
// colour of their own, so the shader reading it shows them black.
TEST_F(ParticlePicture, ListedVertexColoursColourThePointsAndCornerColoursLeaveThemBlack) {
  const json pointColours = {{0.9, 0.05, 0.05}, {0.9, 0.05, 0.05}, {0.05, 0.05, 0.9}, {0.05, 0.05, 0.9}};
  const json cornerColours = json::array({pointColours});
  const struct {
    const char* what;
    const char* key;  // of the tag's colours
    json colours;
    json particleParameters;
    bool coloured;
  } cases[] = {
      {"the tag of the list", "colors", pointColours, {{"1109", 1}, {"1110", {{"inexclude", json::array({{{"link", "Paint"}}})}}}}, true},
      {"colours per polygon corner", "polygonColors", cornerColours, {{"1109", 2}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const json paint = {{"type", 431000045}, {"name", "Paint"}, {c.key, c.colours}};
    json document = Scene(json::array({{{"type", "polygon"},
                                        {"name", "Cloud"},
                                        {"points", {{-150, -100, 0}, {150, -100, 0}, {150, 100, 0}, {-150, 100, 0}}},
                                        {"polygons", {{0, 1, 2, 3}}},
                                        {"tags", json::array({paint,
                                                              {{"type", 1036721}, {"name", "Particles"}, {"parameters", c.particleParameters}},
                                                              {{"type", "texture"}, {"name", "Texture"}, {"material", "Painted"}}})}}}),
                          0);
    document["materials"].push_back({{"type", "material"},
                                     {"name", "Painted"},
                                     {"parameters", {{"8000", {{"link", "Map"}}}}},
                                     {"shaders", json::array({{{"type", 1011137}, {"name", "Map"}, {"parameters", {{"1001", {{"link", "Paint"}}}}}}})}});
    const testsupport::Picture picture = RenderPicture(document, c.coloured ? "listed" : "corners");
    ASSERT_TRUE(picture);
    const Int32 middleX = picture->GetBw() / 2, middleY = picture->GetBh() / 2;
    for (const Int32 x : {middleX - 20, middleX + 20}) {
      const testsupport::Rgb below = testsupport::PixelAt(picture, x, middleY + 13);
      const testsupport::Rgb above = testsupport::PixelAt(picture, x, middleY - 13);
      if (c.coloured) {
        EXPECT_GT(below.r, 2 * (below.g + below.b) + 10) << "red below at " << x;
        EXPECT_GT(above.b, 2 * (above.r + above.g) + 10) << "blue above at " << x;
      } else {
        EXPECT_LT(below.r + below.g + below.b, 30) << "black below at " << x;
        EXPECT_LT(above.r + above.g + above.b, 30) << "black above at " << x;
        EXPECT_GT(picture->GetAlphaPixel(x, middleY + 13), 200) << "a point is there at " << x;
      }
    }
  }
}

}  // namespace particle_picture_test
