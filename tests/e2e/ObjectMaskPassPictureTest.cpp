// The `host` program's render of a document whose render settings turn the object-mask pass on:
// the selected cube is rendered over the chosen background (black, an image file, the picture
// on the clipboard), and the unselected sphere beside it is not rendered at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/ColourImageFile.h"
#include "support/PictureFile.h"
#include "support/RenderScript.h"
#include "support/SmallSceneDocument.h"

namespace object_mask_pass_picture_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;
using json = nlohmann::json;
using testsupport::Joined;
using testsupport::PixelAt;
using testsupport::RenderScript;
using testsupport::Rgb;

namespace {

constexpr Int32 kCubeX = 16, kSphereX = 50, kMiddleY = 24;  // pixels of the 64 x 48 frame

// A red cube (selected) on the left and a green sphere on the right; `pass` holds the
// object-mask settings of the render engine (none: an ordinary render).
// greenSelected: the material "Green" is selected in the material manager as well.
// cubeChild: an object under the cube.
fs::path WriteDocument(const fs::path& folder, const std::string& name, const json& pass, bool greenSelected = false,
                       const json& cubeChild = nullptr) {
  testsupport::SmallScene scene{name};
  scene.materials = {{{"type", "material"}, {"name", "Red"}, {"parameters", {{"2100", {1, 0, 0}}}}},
                     {{"type", "material"}, {"name", "Green"}, {"parameters", {{"2100", {0, 1, 0}}}}}};
  if (greenSelected) scene.materials[1]["selected"] = true;
  json cube = testsupport::TexturedObject("cube", "Cube", "Red", {{"1100", {120, 120, 120}}});
  cube["position"] = {-110, 0, 0};
  cube["selected"] = true;
  if (!cubeChild.is_null()) cube["children"] = json::array({cubeChild});
  json sphere = testsupport::TexturedObject("sphere", "Sphere", "Green", {{"1110", 70}});
  sphere["position"] = {110, 0, 0};
  scene.objects = {cube, sphere};
  scene.renderSettings = {{"5036", true}};
  scene.rendererSettings = pass;
  return scene.Write(folder);
}

bool HasLine(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& line : lines)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

// Colours as the saved 8-bit picture holds them (after the display view).
bool IsRed(const Rgb& c) { return c.r > 60 && c.g < 15 && c.b < 15; }
bool IsGreen(const Rgb& c) { return c.g > 60 && c.r < 15 && c.b < 15; }
bool IsBlack(const Rgb& c) { return c.Sum() < 6; }
bool IsBlue(const Rgb& c) { return c.b > 120 && c.r < 15 && c.g < 15; }
bool IsYellow(const Rgb& c) { return c.r > 120 && c.g > 120 && c.b < c.r / 2; }

TEST(ObjectMaskPass, TheSelectedObjectIsRenderedOverEachBackgroundAndTheOthersAreLeftOut) {
  const testsupport::RunFolder run("object_mask_pass");
  const fs::path blue = run.path / "blue.png", yellow = run.path / "yellow.png";
  ASSERT_TRUE(testsupport::WriteColourImage(blue, 32, 24, 0, 0, 1));  // half the frame's size: scaled to it
  ASSERT_TRUE(testsupport::WriteColourImage(yellow, 64, 48, 1, 1, 0));

  const fs::path plainPicture = run.path / "plain.png";
  const auto plain = RenderScript(WriteDocument(run.path, "plain", nullptr).string(), plainPicture);
  ASSERT_EQ(plain.status, 0) << Joined(plain.lines);
  const testsupport::Picture ordinary = testsupport::LoadPicture(plainPicture);
  ASSERT_TRUE(ordinary);
  ASSERT_TRUE(IsRed(PixelAt(ordinary, kCubeX, kMiddleY)));
  ASSERT_TRUE(IsGreen(PixelAt(ordinary, kSphereX, kMiddleY))) << "without the pass the sphere is seen";

  struct Case {
    const char* name;
    json background;  // background mode and file
    std::vector<std::string> hostOptions;
    bool (*backgroundColour)(const Rgb&);
    const char* line;  // a console line the pass writes, or null
  };
  const Case cases[] = {
      {"black", {{"1134", 0}}, {}, IsBlack, nullptr},
      {"file", {{"1134", 1}, {"1136", blue.string()}}, {}, IsBlue,
       "Background image resolution does not match the render, image will be scaled. (Background: 32x24 - Render: 64x48)"},
      {"clipboard", {{"1134", 2}}, {"-clipboard", yellow.string()}, IsYellow, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    json pass = c.background;
    pass["1132"] = true;  // the object-mask pass, on the selected objects (mode 0)
    const fs::path picture = run.path / (std::string(c.name) + ".png");
    const auto render = RenderScript(WriteDocument(run.path, c.name, pass).string(), picture, c.hostOptions);
    EXPECT_EQ(render.status, 0) << Joined(render.lines);
    if (c.line) {
      EXPECT_TRUE(HasLine(render.lines, c.line)) << Joined(render.lines);
    }
    const testsupport::Picture masked = testsupport::LoadPicture(picture);
    ASSERT_TRUE(masked);
    const Rgb cube = PixelAt(masked, kCubeX, kMiddleY), sphere = PixelAt(masked, kSphereX, kMiddleY);
    const Rgb corner = PixelAt(masked, 2, 2);
    EXPECT_TRUE(IsRed(cube)) << cube.r << " " << cube.g << " " << cube.b;
    const Rgb expected = PixelAt(ordinary, kCubeX, kMiddleY);
    EXPECT_NEAR(cube.r, expected.r, 2) << "the selected cube is rendered as in the ordinary render";
    EXPECT_TRUE(c.backgroundColour(sphere)) << "the sphere's place shows the background: " << sphere.r << " " << sphere.g
                                            << " " << sphere.b;
    EXPECT_TRUE(c.backgroundColour(corner)) << corner.r << " " << corner.g << " " << corner.b;
  }
}

// What each selection mode chooses (the cube is the selected object in every document): the
// selected materials' shapes, objects and materials both, or the elements of the pass's list.
TEST(ObjectMaskPass, EachSelectionModeRendersTheShapesItChooses) {
  const testsupport::RunFolder run("object_mask_pass_modes");
  struct Case {
    const char* name;
    json pass;  // beside the pass's switch and the black background
    bool greenSelected;
    bool cubeShown, sphereShown;
  };
  const Case cases[] = {
      {"selected materials", {{"1133", 1}}, true, false, true},
      {"objects and materials", {{"1133", 2}}, true, true, true},
      {"list", {{"1133", 3}, {"1135", {{"inexclude", {{{"link", "Sphere"}}}}}}}, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    json pass = c.pass;
    pass["1132"] = true;
    pass["1134"] = 0;
    std::string file = c.name;
    std::replace(file.begin(), file.end(), ' ', '_');
    const fs::path picture = run.path / (file + ".png");
    const auto render = RenderScript(WriteDocument(run.path, file, pass, c.greenSelected).string(), picture);
    EXPECT_EQ(render.status, 0) << Joined(render.lines);
    const testsupport::Picture masked = testsupport::LoadPicture(picture);
    ASSERT_TRUE(masked);
    const Rgb cube = PixelAt(masked, kCubeX, kMiddleY), sphere = PixelAt(masked, kSphereX, kMiddleY);
    EXPECT_EQ(IsRed(cube), c.cubeShown) << cube.r << " " << cube.g << " " << cube.b;
    EXPECT_EQ(IsGreen(sphere), c.sphereShown) << sphere.r << " " << sphere.g << " " << sphere.b << "\n" << Joined(render.lines);
    if (!c.cubeShown) {
      EXPECT_TRUE(IsBlack(cube)) << cube.r << " " << cube.g << " " << cube.b;
    }
  }
}

// A green ball under the selected cube, above the frame's middle: it joins the mask with the
// cube's children, the default, and stays out when they are left out (1140 off).
TEST(ObjectMaskPass, TheSelectedObjectsChildrenJoinUnlessLeftOut) {
  const testsupport::RunFolder run("object_mask_pass_children");
  json ball = testsupport::TexturedObject("sphere", "Ball", "Green", {{"1110", 25}});
  ball["position"] = {110, 100, 0};  // in the cube's frame: above the middle of the picture
  for (const bool children : {true, false}) {
    SCOPED_TRACE(children ? "with children" : "without children");
    const std::string name = children ? "with" : "without";
    const fs::path picture = run.path / (name + ".png");
    const auto render =
        RenderScript(WriteDocument(run.path, name, {{"1132", true}, {"1134", 0}, {"1140", children}}, false, ball).string(),
                     picture);
    EXPECT_EQ(render.status, 0) << Joined(render.lines);
    const testsupport::Picture masked = testsupport::LoadPicture(picture);
    ASSERT_TRUE(masked);
    EXPECT_TRUE(IsRed(PixelAt(masked, kCubeX, kMiddleY)));
    const Rgb top = PixelAt(masked, 32, 8);
    EXPECT_EQ(IsGreen(top), children) << top.r << " " << top.g << " " << top.b;
    if (!children) {
      EXPECT_TRUE(IsBlack(top)) << top.r << " " << top.g << " " << top.b;
    }
  }
}

// A background that is an image sequence of two frames, blue then yellow: each rendered frame
// of a range shows the image its frame maps to, the last one held, looped, or none past the
// sequence's end (which is named, and leaves the background black).
TEST(ObjectMaskPass, AnImageSequenceBackgroundShowsTheImageOfEachFrame) {
  const testsupport::RunFolder run("object_mask_pass_sequence");
  ASSERT_TRUE(testsupport::WriteColourImage(run.path / "sky_0000.png", 64, 48, 0, 0, 1));
  ASSERT_TRUE(testsupport::WriteColourImage(run.path / "sky_0001.png", 64, 48, 1, 1, 0));
  struct Case {
    const char* name;
    int after;  // 1147: after the last frame
    bool (*frames[3])(const Rgb&);
  };
  const Case cases[] = {
      {"hold", 1, {IsBlue, IsYellow, IsYellow}},
      {"loop", 2, {IsBlue, IsYellow, IsBlue}},
      {"none", 0, {IsBlue, IsYellow, IsBlack}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The file named is the sequence's first; its number gives the place of the frame's.
    const json pass = {{"1132", true},  {"1134", 1}, {"1136", (run.path / "sky_0000.png").string()},
                       {"1142", true},  {"1143", 0}, {"1144", 1},
                       {"1147", c.after}};
    const fs::path picture = run.path / (std::string(c.name) + ".png");
    const auto render = RenderScript(WriteDocument(run.path, c.name, pass).string(), picture, {"-frame", "0", "2"});
    EXPECT_EQ(render.status, c.after == 0 ? 1 : 0) << Joined(render.lines);
    EXPECT_EQ(HasLine(render.lines, "Failed to load background image"), c.after == 0) << Joined(render.lines);
    for (int frame = 0; frame < 3; ++frame) {
      const testsupport::Picture masked =
          testsupport::LoadPicture(run.path / (std::string(c.name) + "_000" + std::to_string(frame) + ".png"));
      ASSERT_TRUE(masked) << "frame " << frame << "\n" << Joined(render.lines);
      const Rgb sphere = PixelAt(masked, kSphereX, kMiddleY);
      EXPECT_TRUE(c.frames[frame](sphere)) << "frame " << frame << ": " << sphere.r << " " << sphere.g << " " << sphere.b;
      EXPECT_TRUE(IsRed(PixelAt(masked, kCubeX, kMiddleY))) << "frame " << frame;
    }
  }
}

TEST(ObjectMaskPass, AnEmptyClipboardIsNamedAndLeavesTheBackgroundAlone) {
  const testsupport::RunFolder run("object_mask_pass_clipboard");
  const fs::path picture = run.path / "empty.png";
  const auto render =
      RenderScript(WriteDocument(run.path, "empty", {{"1132", true}, {"1134", 2}}).string(), picture);
  EXPECT_TRUE(HasLine(render.lines, "Failed to load bitmap from clipboard (clipboard type: empty)")) << Joined(render.lines);
  EXPECT_EQ(render.status, 1) << "the error is one of the run";
  const testsupport::Picture masked = testsupport::LoadPicture(picture);
  ASSERT_TRUE(masked);
  EXPECT_TRUE(IsRed(PixelAt(masked, kCubeX, kMiddleY)));
  EXPECT_FALSE(IsGreen(PixelAt(masked, kSphereX, kMiddleY)));
}

}  // namespace

}  // namespace object_mask_pass_picture_test
