// Documents whose procedural object references a file: a scene file the core wrote, or a USD
// text file another program wrote, renders its square where the object stands; a malformed
// file is reported once, with its reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "c4d.h"
#include "support/RenderScript.h"
#include "support/SquareSceneFile.h"

namespace procedural_picture_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;

namespace {

using testsupport::Joined;
using testsupport::RenderScript;
using testsupport::WriteSquareScene;

struct BitmapDeleter {
  void operator()(BaseBitmap* bitmap) const { BaseBitmap::Free(bitmap); }
};

}  // namespace

// 160 x 120 through a 36 mm lens 500 units away: 100 units span 32 pixels, centre (80, 60).
TEST(ProceduralPicture, TheProceduralsFileRendersWhereTheObjectStands) {
  const fs::path folder = testsupport::TempPath("procedural");
  fs::create_directories(folder);
  ASSERT_TRUE(WriteSquareScene(folder / "square.osc"));
  const fs::path document = folder / "procedural.json";
  std::ofstream(document) << testsupport::SquareProceduralDocument(folder / "square.osc", R"("position": [100, 0, 0])");
  const fs::path image = folder / "procedural.png";
  const auto run = RenderScript(document.string(), image, {"-ostrelLogToConsole", "on"});
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  std::unique_ptr<BaseBitmap, BitmapDeleter> picture(BaseBitmap::Alloc());
  ASSERT_EQ(picture->InitFromFile(Filename(String(image.string()))), IMAGERESULT_OK) << Joined(run.lines);
  // The square spans x 50..150 (pixels 96..128), y -50..50 (pixels 44..76).
  EXPECT_EQ(picture->GetAlphaPixel(112, 60), 255) << Joined(run.lines);
  EXPECT_EQ(picture->GetAlphaPixel(60, 60), 0) << "left of the square\n" << Joined(run.lines);
  EXPECT_EQ(Joined(run.lines).find("cannot draw"), std::string::npos) << Joined(run.lines);
  fs::remove_all(folder);
}

namespace {

// What another USD program writes: a plain mesh under a moved transform, large enough to
// fill the picture whatever units the render takes it in.
constexpr const char* kForeignUsd = R"(#usda 1.0
(
    upAxis = "Y"
)

def Xform "World"
{
    double3 xformOp:translate = (1, 0, 0)
    uniform token[] xformOpOrder = ["xformOp:translate"]

    def Mesh "Square"
    {
        int[] faceVertexCounts = [4]
        int[] faceVertexIndices = [0, 1, 2, 3]
        point3f[] points = [(-500, -500, 0), (500, -500, 0), (500, 500, 0), (-500, 500, 0)]
    }
}
)";

std::string UsdProceduralDocument(const fs::path& file) {
  return R"({
  "name": "usd", "fps": 30, "frame": 0, "camera": "Camera",
  "objects": [
    { "type": "camera", "name": "Camera", "position": [0, 0, -500], "parameters": { "1001": 0 } },
    { "type": "light", "name": "Sun", "position": [0, 0, -300], "parameters": { "90002": 3 } },
    { "type": 1032509, "name": "Procedural",
      "parameters": { "199": 193508305, "617912960": { "file": ")" + file.string() + R"(" } } }
  ],
  "renderData": [ { "name": "Ostrel", "active": true,
      "parameters": { "5008": 160, "5009": 120, "5036": true, "5300": 1029988 },
      "videoPosts": [ { "type": 1029988, "name": "Ostrel" } ] } ]
})";
}

}  // namespace

// The "usd" procedural with its file as a file name: the square another program wrote fills
// the picture, and the render says nothing about it; a malformed file is named once.
TEST(ProceduralPicture, AUsdFileAnotherProgramWroteRendersWithoutComplaint) {
  const fs::path folder = testsupport::TempPath("usd_procedural");
  fs::create_directories(folder);
  std::ofstream(folder / "square.usda") << kForeignUsd;
  std::ofstream(folder / "broken.usda") << "#usda 1.0\ndef Mesh \"Square\"\n{\n";
  // The same square in millimetres: a metre wide, it leaves the picture's corners empty.
  std::string millimetres = kForeignUsd;
  millimetres.insert(millimetres.find("(\n") + 2, "    metersPerUnit = 0.001\n");
  std::ofstream(folder / "small.usda") << millimetres;
  const struct Case {
    const char* file;
    bool drawn;
    bool fills;  // the square covers the corners too
  } cases[] = {{"square.usda", true, true}, {"small.usda", true, false}, {"broken.usda", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path document = folder / "usd.json", image = folder / "usd.png";
    std::ofstream(document) << UsdProceduralDocument(folder / c.file);
    const auto run = RenderScript(document.string(), image, {"-ostrelLogToConsole", "on"});
    const std::string text = Joined(run.lines);
    EXPECT_EQ(text.find("nodes are not drawn by this renderer"), std::string::npos) << text;
    EXPECT_EQ(text.find("'operator'"), std::string::npos) << text;
    if (!c.drawn) {
      EXPECT_NE(text.find("broken.usda"), std::string::npos) << "the malformed file is named\n" << text;
      continue;
    }
    EXPECT_EQ(text.find("not drawn"), std::string::npos) << text;
    ASSERT_EQ(run.status, 0) << text;
    EXPECT_EQ(text.find("WARNING"), std::string::npos) << text;
    std::unique_ptr<BaseBitmap, BitmapDeleter> picture(BaseBitmap::Alloc());
    ASSERT_EQ(picture->InitFromFile(Filename(String(image.string()))), IMAGERESULT_OK) << text;
    EXPECT_EQ(picture->GetAlphaPixel(80, 60), 255) << text;
    EXPECT_EQ(picture->GetAlphaPixel(4, 4), c.fills ? 255 : 0) << text;
  }
  fs::remove_all(folder);
}

}  // namespace procedural_picture_test
