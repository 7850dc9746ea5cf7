// The particle plug-in's emitters through the `host` program, with the plug-in installed
// beside the renderer's: an emitter's particles fly up from it in their own colour, and the
// particles of a group render through the group object, in the colour its particle material
// gives them; particles of a group that has no object stay with their emitter, which is said.
// Its fluid simulation object renders its grids: a ball of smoke in front of a red wall, whose
// hot middle glows orange and whose colour channel tints the smoke a volume material scatters. Its
// trail object draws the paths of an emitter's particles as curves in their colour. Particles
// wearing its gaseous material are smoke: they darken the wall behind them as their opacity
// says and show no surface of their own. Its generator object places a copy of its child at
// every particle, and a copy stays with its particle across the motion keys of a frame although
// the generator lists its copies in another order once a particle is born between them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <map>
#include <string>

#include "c4d.h"
#include "ox/ox.h"
#include "plugin/util/ids/HashName.h"
#include "support/LinearPictures.h"
#include "support/PictureFile.h"
#include "support/RedPictureRender.h"
#include "support/RenderScript.h"

namespace xparticles_picture_test {  // this file's helpers and tests, apart from its neighbours'

using json = nlohmann::json;
using testsupport::Joined;

namespace {

constexpr int kEmitter = 1027133;
constexpr int kGroup = 1029007;
constexpr int kParticleMaterial = 1027417;
constexpr int kFluidSimulation = 1039162;
constexpr int kTrail = 1027501;
constexpr int kGaseousMaterial = 1034684;
constexpr int kGenerator = 1027654;

// An emitter 100 units below the middle, its +z axis turned up, sending 30 particles a
// second up at 100 units a second from a square 40 units wide.
json Emitter(const std::string& name, double x, const json& parameters) {
  json emitter = {{"type", kEmitter},
                  {"name", name},
                  {"position", {x, -100, 0}},
                  {"rotation", {0, -90, 0}},
                  {"parameters", {{"1000", 30.0}, {"1001", 100.0}, {"1002", 8.0}, {"1005", 40.0}}}};
  emitter["parameters"].update(parameters);
  return emitter;
}

struct Pixels {
  int red = 0, blue = 0;
  int redAbove = 0;  // red ones above the emitters' height
  int redRight = 0, blueLeft = 0;  // on the other emitter's side of the picture
};

// Counts the picture's clearly red and clearly blue pixels.
Pixels Count(const testsupport::Picture& picture) {
  Pixels count;
  for (Int32 y = 0; y < picture->GetBh(); ++y)
    for (Int32 x = 0; x < picture->GetBw(); ++x) {
      const testsupport::Rgb p = testsupport::PixelAt(picture, x, y);
      if (p.r > 20 && p.r > 3 * p.g && p.r > 3 * p.b) {
        ++count.red;
        // The emitters stand 100 units below the middle: a sixth of the picture's height.
        count.redAbove += y < picture->GetBh() * 2 / 3;
        count.redRight += x >= picture->GetBw() / 2;
      } else if (p.b > 20 && p.b > 3 * p.r && p.b > 3 * p.g) {
        ++count.blue;
        count.blueLeft += x < picture->GetBw() / 2;
      }
    }
  return count;
}

class XParticlesPicture : public ::testing::Test {
 protected:
  // Renders the document at `frame`; the run's lines land in `lines`.
  testsupport::Picture Render(json document, int frame, const std::string& name, std::string& lines) {
    document.update({{"name", name}, {"fps", 30}, {"frame", frame}, {"maxFrame", 90}});
    const std::filesystem::path file = folder_.path / (name + ".json");
    std::ofstream(file) << document.dump(2);
    const std::filesystem::path image = folder_.path / (name + ".png");
    const auto run = testsupport::RenderScript(file.string(), image);
    lines = Joined(run.lines);
    EXPECT_EQ(run.status, 0) << lines;
    return testsupport::LoadPicture(image);
  }

  testsupport::RunFolder folder_{"xparticles_picture"};
};

}  // namespace

TEST_F(XParticlesPicture, EmittersParticlesFlyInTheirColourAndAGroupsWearItsMaterial) {
  json document = testsupport::CameraAndLightDocument("xparticles");
  document["materials"] = json::array(
      {{{"type", kParticleMaterial}, {"name", "Blue particles"}, {"parameters", {{"1000", {0.05, 0.1, 0.9}}}}}});
  document["objects"].push_back(Emitter("Red", -100, {{"1003", {0.9, 0.05, 0.05}}}));
  document["objects"].push_back(Emitter("Grouped", 100, {{"1006", 1}}));
  document["objects"].push_back(
      {{"type", kGroup},
       {"name", "Group"},
       {"parameters", {{"34020", 1}}},
       {"tags", json::array({{{"type", "texture"}, {"name", "Texture"}, {"material", "Blue particles"}}})}});

  std::string lines;
  const testsupport::Picture start = Render(document, 0, "frame0", lines);
  const testsupport::Picture later = Render(document, 30, "frame30", lines);
  ASSERT_TRUE(start && later);
  const Pixels first = Count(start), second = Count(later);
  EXPECT_GT(first.red, 0) << "the first particle is born at once";
  EXPECT_GT(second.red, 4 * first.red) << "a second later thirty have been born";
  EXPECT_GT(second.redAbove, 40) << "they flew up from the emitter";
  EXPECT_GT(second.blue, 40) << "the group's particles take the colour its material samples\n" << lines;
  EXPECT_EQ(second.redRight, 0) << "the grouped emitter's particles all render through the group";
  EXPECT_EQ(second.blueLeft, 0);
  EXPECT_EQ(lines.find("has no group object"), std::string::npos) << lines;
}

TEST_F(XParticlesPicture, ParticlesOfAGroupWithoutObjectStayWithTheirEmitterAndAreNamed) {
  json document = testsupport::CameraAndLightDocument("xparticles");
  document["objects"].push_back(Emitter("Lonely", 0, {{"1003", {0.9, 0.05, 0.05}}, {"1006", 2}}));
  std::string lines;
  const testsupport::Picture picture = Render(document, 30, "ungrouped", lines);
  ASSERT_TRUE(picture);
  EXPECT_GT(Count(picture).red, 40) << lines;
  EXPECT_NE(lines.find("Lonely: X-Particles group 2 has no group object; its particles render with the emitter"),
            std::string::npos)
      << lines;
}

// A render renders a copy of the document, whose scene hook holds each group's id at the value it
// had when the render began: a group whose id is keyed to change during the sequence still
// gathers its emitter's particles on the last frame.
TEST_F(XParticlesPicture, AGroupKeepsItsIdThroughARenderOfACopy) {
  json document = testsupport::CameraAndLightDocument("xparticles");
  document.update({{"name", "group_id_kept"}, {"fps", 1}, {"frame", 0}, {"maxFrame", 90}});
  document["materials"] = json::array(
      {{{"type", kParticleMaterial}, {"name", "Blue particles"}, {"parameters", {{"1000", {0.05, 0.1, 0.9}}}}}});
  document["objects"].push_back(Emitter("Grouped", 0, {{"1003", {0.9, 0.05, 0.05}}, {"1006", 1}}));
  document["objects"].push_back(
      {{"type", kGroup},
       {"name", "Group"},
       {"parameters", {{"34020", 1}}},
       {"tracks", json::array({{{"id", {34020}}, {"keys", {{{"frame", 0}, {"value", 1}}, {{"frame", 1}, {"value", 2}}}}}})},
       {"tags", json::array({{{"type", "texture"}, {"name", "Texture"}, {"material", "Blue particles"}}})}});
  const std::filesystem::path file = folder_.path / "group_id_kept.json";
  std::ofstream(file) << document.dump(2);
  const auto run = testsupport::RenderScript(file.string(), folder_.path / "kept.png", {"-frame", "0", "1"});
  const std::string lines = Joined(run.lines);
  ASSERT_EQ(run.status, 0) << lines;
  const testsupport::Picture last = testsupport::LoadPicture(folder_.path / "kept_0001.png");
  ASSERT_TRUE(last) << lines;
  const Pixels count = Count(last);
  EXPECT_GT(count.blue, 40) << "a second in, the group's particles wear its material\n" << lines;
  EXPECT_EQ(count.red, 0) << "none is left with the emitter";
  EXPECT_EQ(lines.find("has no group object"), std::string::npos) << lines;
}

// The simulation's grid is a cube 128 units wide round its place, its smoke a ball in it 100
// units across: the red wall behind shows dark through the ball, and as it is round the
// cube's corners beside it.
TEST_F(XParticlesPicture, AFluidSimulationShowsItsBallOfSmokeInFrontOfAWall) {
  json document = testsupport::CameraAndLightDocument("xparticles");
  document["materials"] = testsupport::RedMaterials();
  document["objects"].push_back(
      testsupport::RedWall());
  document["objects"].push_back({{"type", kFluidSimulation},
                                 {"name", "Blast"},
                                 {"position", {60, 0, 0}},
                                 {"parameters", {{"1000", 32}, {"1001", 4.0}}}});
  std::string lines;
  const testsupport::Picture picture = Render(document, 0, "simulation", lines);
  ASSERT_TRUE(picture);
  // The camera's 160 pixels show 600 units across at the simulation's distance (a 36 mm lens
  // on a 36 mm film, 600 units away).
  const double unitsPerPixel = 600.0 / 160.0;
  const auto pixel = [&](double x, double y) {
    return testsupport::PixelAt(picture, static_cast<Int32>(80 + x / unitsPerPixel), static_cast<Int32>(60 - y / unitsPerPixel));
  };
  const testsupport::Rgb middle = pixel(60, 0), corner = pixel(60 + 58, 58), wall = pixel(-200, 0);
  EXPECT_GT(wall.r, 40) << lines;
  EXPECT_LT(middle.r * 2, wall.r) << "the smoke hides the wall\n" << lines;
  EXPECT_EQ(corner.r, wall.r) << "the ball leaves the grid's corners clear";
}

// Thin smoke (0.01 a unit) round the simulation's place, unlit, nothing behind it: the hot
// inner half of its ball glows orange through the smoke (the renderer's default shader of the
// simulation is a blackbody of half its temperature channel's 5000 K), the outer half, smoke
// of a fifth of that temperature, stays dark.
TEST_F(XParticlesPicture, AFluidSimulationsFireGlowsOrangeInsideItsSmoke) {
  json document = testsupport::CameraAndLightDocument("xparticles");
  document["objects"].erase(1);  // the light: what shows is the fire's own
  document["objects"].push_back(
      {{"type", kFluidSimulation}, {"name", "Blast"}, {"parameters", {{"1000", 32}, {"1001", 8.0}, {"1002", 0.01}}}});
  std::string lines;
  const testsupport::Picture picture = Render(document, 0, "fire", lines);
  ASSERT_TRUE(picture);
  // The ball is 205 units across, its fire 102: 3.75 units a pixel at its distance.
  const testsupport::Rgb fire = testsupport::PixelAt(picture, 80, 60), smoke = testsupport::PixelAt(picture, 80 + 20, 60);
  EXPECT_GT(fire.r, 60) << "it glows\n" << lines;
  EXPECT_GT(2 * fire.r, 3 * fire.g) << "orange: " << fire.r << " " << fire.g << " " << fire.b;
  EXPECT_GT(fire.g, 2 * fire.b) << fire.r << " " << fire.g << " " << fire.b;
  EXPECT_LT(smoke.r * 4, fire.r) << "the cooler smoke round it does not glow: " << smoke.r;
}

// A node material of a standard volume on the simulation, lit all round by a sky the camera
// does not see: its smoke scatters the sky's white in grey, or, with the simulation's colour
// channel as its scatter colour, in that channel's red (1, 0.3, 0.3 in the outer half).
TEST_F(XParticlesPicture, TheSimulationsColourChannelTintsItsSmoke) {
  const auto document = [](bool tinted) {
    json document = testsupport::CameraAndLightDocument("xparticles");
    document["objects"][1]["parameters"] = {{"101", NameId("skydome_light")}, {std::to_string(NameId("skydome_light", "camera")), 0.0}};
    json volume = {{"id", "volume"},
                   {"asset", "com.quandrel.ostrel.shader.standard_volume"},
                   {"ports", {{"density_channel", "smoke"}, {"emission_mode", 0}}}};
    if (tinted) volume["ports"]["scatter_color_channel"] = "color";
    document["materials"] = json::array(
        {{{"type", "material"},
          {"name", "Smoke"},
          {"nodeGraphs",
           json::array({{{"space", "com.quandrel.ostrel.nodespace"},
                         {"nodes", json::array({{{"id", "material"}, {"asset", "com.quandrel.ostrel.material"}}, volume})},
                         {"connections", json::array({{{"from", {"volume", "output"}}, {"to", {"material", "shader"}}}})}}})}}});
    document["objects"].push_back({{"type", kFluidSimulation},
                                   {"name", "Blast"},
                                   {"parameters", {{"1000", 32}, {"1001", 4.0}, {"1002", 0.05}}},
                                   {"tags", json::array({{{"type", "texture"}, {"name", "Texture"}, {"material", "Smoke"}}})}});
    return document;
  };
  std::string lines;
  const testsupport::Picture grey = Render(document(false), 0, "grey_smoke", lines);
  const std::string greyLines = lines;
  const testsupport::Picture red = Render(document(true), 0, "red_smoke", lines);
  ASSERT_TRUE(grey && red);
  const testsupport::Rgb plain = testsupport::PixelAt(grey, 80 + 10, 60), tint = testsupport::PixelAt(red, 80 + 10, 60);
  EXPECT_GT(plain.r, 40) << "the sky lights the smoke\n" << greyLines;
  EXPECT_NEAR(plain.g, plain.r, 3) << "in grey";
  EXPECT_GT(tint.r, 40) << lines;
  EXPECT_GT(2 * tint.r, 3 * tint.g) << "in the channel's red: " << tint.r << " " << tint.g << " " << tint.b;
  EXPECT_NEAR(tint.g, tint.b, 3);
}

// A material whose surface colour is the curves' "xp_color" user data.
json TrailColourMaterial() {
  return {{"type", "material"},
          {"name", "Trail colour"},
          {"nodeGraphs",
           json::array({{{"space", "com.quandrel.ostrel.nodespace"},
                         {"nodes", json::array({{{"id", "material"}, {"asset", "com.quandrel.ostrel.material"}},
                                                {{"id", "surface"}, {"asset", "com.quandrel.ostrel.shader.standard_surface"}},
                                                {{"id", "colour"},
                                                 {"asset", "com.quandrel.ostrel.shader.user_data_rgb"},
                                                 {"ports", {{"attribute", "xp_color"}}}}})},
                         {"connections", json::array({{{"from", {"surface", "output"}}, {"to", {"material", "shader"}}},
                                                      {{"from", {"colour", "output"}}, {"to", {"surface", "base_color"}}}})}}})}};
}

struct Trails {
  int covered = 0, red = 0;
  int below = 0;  // covered ones below the emitter
};

// The pixels curves cover (the filter's faint spread past their edges left out), and of those
// the clearly red ones.
Trails CountTrails(const testsupport::Picture& picture) {
  Trails count;
  for (Int32 y = 0; y < picture->GetBh(); ++y)
    for (Int32 x = 0; x < picture->GetBw(); ++x) {
      if (picture->GetAlphaPixel(x, y) < 64) continue;
      const testsupport::Rgb p = testsupport::PixelAt(picture, x, y);
      ++count.covered;
      count.red += p.r > 20 && p.r > 3 * p.g && p.r > 3 * p.b;
      // The emitter stands 100 units below the middle: 27 pixels.
      count.below += y > picture->GetBh() / 2 + 28;
    }
  return count;
}

// The emitter itself does not render; its particles' trails do, as curves (the renderer tag
// on the trail object says so) in the particles' colour and as wide as the trails are.
// Intermediate points of the trails' splines are not drawn, which is said.
TEST_F(XParticlesPicture, TrailsDrawTheParticlesPathsInTheirColourAsWideAsTheTrailsAre) {
  const auto document = [](double width, int intermediate) {
    constexpr int kRendererTag = 1029989;
    json document = testsupport::CameraAndLightDocument("xparticles");
    document["materials"] = json::array({TrailColourMaterial()});
    // Six particles a second: a few trails, apart from each other.
    json emitter = Emitter("Source", 0, {{"1000", 6.0}, {"1003", {0.9, 0.05, 0.05}}});
    emitter["parameters"]["902"] = 1;  // not in the render
    document["objects"].push_back(emitter);
    document["objects"].push_back(
        {{"type", kTrail},
         {"name", "Trails"},
         {"parameters", {{"1000", {{"link", "Source"}}}, {"1001", 0.5}, {"1003", width}, {"11710", intermediate}}},
         {"tags", json::array({{{"type", kRendererTag},
                                {"name", "Curves"},
                                {"parameters", {{"1156761653", true}, {"1587027400", 1.0}}}},
                               {{"type", "texture"}, {"name", "Texture"}, {"material", "Trail colour"}}})}});
    return document;
  };
  std::string lines;
  const testsupport::Picture thin = Render(document(4.0, 0), 30, "thin", lines);
  EXPECT_EQ(lines.find("intermediate points"), std::string::npos) << lines;
  const testsupport::Picture wide = Render(document(16.0, 1), 30, "wide", lines);
  EXPECT_NE(lines.find("Trails: xpTrail Spline intermediate points are not supported"), std::string::npos) << lines;
  ASSERT_TRUE(thin && wide);
  const Trails narrow = CountTrails(thin), broad = CountTrails(wide);
  EXPECT_GT(narrow.red, 10) << "the trails show in the particles' red\n" << lines;
  EXPECT_GE(10 * narrow.red, 9 * narrow.covered) << "nearly every pixel they cover is red";
  EXPECT_EQ(narrow.below, 0) << "they rise from the emitter";
  EXPECT_GT(broad.red, 2 * narrow.red) << lines;
}

// A red wall behind an emitter of large blue particles that wear the gaseous material: the
// particles are smoke, so no blue shows; the wall darkens behind them, as much as the
// material's smoke opacity says.
TEST_F(XParticlesPicture, ParticlesWearingTheGaseousMaterialAreSmokeThatDarkensTheWallBehind) {
  const auto document = [](double opacity) {
    json document = testsupport::CameraAndLightDocument("xparticles");
    document["materials"] = testsupport::RedMaterials();
    document["materials"].push_back({{"type", kGaseousMaterial}, {"name", "Smoke"}, {"parameters", {{"7010", opacity}}}});
    document["objects"].push_back(
        testsupport::RedWall());
    json emitter = Emitter("Puffs", 0, {{"1002", 20.0}, {"1003", {0.05, 0.1, 0.9}}});
    emitter["tags"] = json::array({{{"type", "texture"}, {"name", "Texture"}, {"material", "Smoke"}}});
    document["objects"].push_back(emitter);
    return document;
  };
  // The wall's mean red in the emitter's column, from its height up 100 units, and far beside it.
  const auto wall = [](const testsupport::Picture& picture, int& column, int& beside) {
    const double unitsPerPixel = 600.0 / 160.0;
    column = beside = 0;
    for (int y = -90; y <= 10; y += 10) {
      const Int32 row = static_cast<Int32>(60 - y / unitsPerPixel);
      column += testsupport::PixelAt(picture, 80, row).r;
      beside += testsupport::PixelAt(picture, static_cast<Int32>(80 + 200 / unitsPerPixel), row).r;
    }
  };
  std::string lines;
  const testsupport::Picture thick = Render(document(0.9), 30, "smoke", lines);
  const std::string thickLines = lines;
  const testsupport::Picture clear = Render(document(0.0), 30, "clear", lines);
  ASSERT_TRUE(thick && clear);
  EXPECT_EQ(Count(thick).blue, 0) << "smoke shows no particle surface\n" << thickLines;
  int column = 0, beside = 0;
  wall(thick, column, beside);
  EXPECT_GT(beside, 200) << thickLines;
  EXPECT_LT(column * 3, beside * 2) << "the smoke darkens the wall behind it\n" << thickLines;
  wall(clear, column, beside);
  EXPECT_EQ(Count(clear).blue, 0);
  EXPECT_GT(column * 10, beside * 9) << "smoke of no opacity lets the wall show\n" << lines;
}

// A generator of copies of a red sphere at the particles of an emitter that does not render
// itself, `rate` particles a second.
json GeneratorDocument(double rate) {
  json document = testsupport::CameraAndLightDocument("xparticles");
  document["materials"] = testsupport::RedMaterials();
  json emitter = Emitter("Source", 0, {{"1000", rate}, {"1002", 1.0}, {"1003", {0.05, 0.1, 0.9}}});
  emitter["parameters"]["902"] = 1;  // not in the render
  document["objects"].push_back(emitter);
  json generator = {{"type", kGenerator}, {"name", "Copies"}, {"parameters", {{"1000", {{"link", "Source"}}}}}};
  generator["children"] = json::array({{{"type", "sphere"},
                                        {"name", "Ball"},
                                        {"parameters", {{"1110", 10.0}}},
                                        {"tags", json::array({{{"type", "texture"}, {"name", "Texture"}, {"material", "Red"}}})}}});
  document["objects"].push_back(generator);
  return document;
}

// The copies stand where the particles fly, above the emitter, red as the child; the child
// itself (at the middle) is the generator's input and does not render, nor do the particles.
TEST_F(XParticlesPicture, AGeneratorPlacesACopyOfItsChildAtEveryParticle) {
  std::string lines;
  const testsupport::Picture start = Render(GeneratorDocument(6.0), 0, "generator0", lines);
  const testsupport::Picture later = Render(GeneratorDocument(6.0), 30, "generator30", lines);
  ASSERT_TRUE(start && later);
  const Pixels first = Count(start), second = Count(later);
  EXPECT_GT(first.red, 0) << "a copy at the first particle\n" << lines;
  EXPECT_EQ(first.redAbove, 0) << "it is still at the emitter, 100 units below the middle";
  EXPECT_GT(second.red, 3 * first.red) << "a second later, seven copies";
  EXPECT_GT(second.redAbove, 2 * first.red) << "they flew up";
  EXPECT_EQ(second.blue, 0) << "the particles do not render";
  const testsupport::Rgb middle = testsupport::PixelAt(later, 80, 60);
  EXPECT_LT(middle.r, 20) << "the child where it stands is the generator's input";
}

// The scene of frame 30 exported with motion blur over one frame in three keys, forty particles
// a second: one is born between the last two keys, so the generator's last key lists every copy
// one place on. Each copy's matrix still follows one particle: its keys step up the 100 units a
// second of the particles' flight (a sixtieth of a second: 1.67 units, 0.0167 in the renderer's
// metres) and never jump sideways to another particle's place.
TEST_F(XParticlesPicture, AGeneratorsCopiesFollowTheirParticlesThroughTheMotionKeys) {
  json document = GeneratorDocument(40.0);
  json& settings = document["renderData"][0]["videoPosts"][0]["parameters"];
  settings["1200"] = true;  // motion blur, 3 keys over a shutter that opens on the frame for one frame
  settings["1210"] = 3;
  settings["1207"] = 1.0;
  settings["1211"] = 0;
  document.update({{"name", "generator_keys"}, {"fps", 30}, {"frame", 30}, {"maxFrame", 90}});
  const std::filesystem::path file = folder_.path / "generator_keys.json";
  std::ofstream(file) << document.dump(2);
  const std::filesystem::path scene = folder_.path / "generator_keys.osc";
  const auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-ostrelSceneExport",
                                         "scene=" + file.string() + ";filename=" + scene.string() +
                                             ";startFrame=30;endFrame=30;asciiOsc"});
  const std::string lines = Joined(run.lines);
  ASSERT_EQ(run.status, 0) << lines;

  OxBegin();
  OtUniverse* universe = OxUniverse();
  ASSERT_TRUE(OxSceneLoad(universe, scene.string().c_str(), nullptr)) << lines;
  int copies = 0;
  OtNodeIterator* nodes = OxUniverseGetNodeIterator(universe, OX_NODE_SHAPE);
  while (!OxNodeIteratorFinished(nodes)) {
    const OtNode* node = OxNodeIteratorGetNext(nodes);
    const std::string name = OxNodeGetName(node).c_str();
    if (name.rfind("/Copies|", 0) != 0) continue;
    ++copies;
    const OtArray* matrix = OxNodeGetArray(node, OtString("matrix"));
    ASSERT_NE(matrix, nullptr) << name;
    ASSERT_EQ(OxArrayGetNumKeys(matrix), 3) << name;
    for (uint32_t key = 1; key < 3; ++key) {
      const OtMatrix before = OxArrayGetMtx(matrix, key - 1), after = OxArrayGetMtx(matrix, key);
      EXPECT_NEAR(after[3][1] - before[3][1], 0.0167f, 0.002f) << name << " key " << key;
      EXPECT_NEAR(after[3][0], before[3][0], 1e-4f) << name << " key " << key;
      EXPECT_NEAR(after[3][2], before[3][2], 1e-4f) << name << " key " << key;
    }
  }
  OxNodeIteratorDestroy(nodes);
  EXPECT_EQ(copies, 41) << "the particles of frame 30, not the one born after it\n" << lines;
  OxUniverseDestroy(universe);
  OxEnd();
}

}  // namespace xparticles_picture_test
