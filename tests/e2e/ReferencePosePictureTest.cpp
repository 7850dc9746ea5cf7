// A mesh's reference pose through the `host` program: the renderer's tag records the mesh's
// points when its "Pref" export is switched on, the mesh is then reshaped, and a material that
// shows the "Pref" user data colours the reshaped mesh by the recorded points. The recorded
// pose is the tag's own data: a document saved with it renders the same picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "support/PictureFile.h"
#include "support/ProgramRun.h"
#include "support/RedPictureRender.h"
#include "support/RenderScript.h"

namespace reference_pose_picture_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using testsupport::Joined;

// A quad of those points facing the camera 600 units away, with the renderer's tag exporting
// "Pref" and a material whose flat colour is the "Pref" user data.
json PoseMaterialDocument(const std::string& attribute) {
  json document = testsupport::CameraAndLightDocument("reference_pose");
  document["materials"] = json::array(
      {{{"type", "material"},
        {"name", "Pose"},
        {"nodeGraphs",
         json::array({{{"space", "com.quandrel.ostrel.nodespace"},
                       {"nodes", json::array({{{"id", "material"}, {"asset", "com.quandrel.ostrel.material"}},
                                              {{"id", "surface"}, {"asset", "com.quandrel.ostrel.shader.flat"}},
                                              {{"id", "pose"},
                                               {"asset", "com.quandrel.ostrel.shader.user_data_rgb"},
                                               {"ports", {{"attribute", attribute}}}}})},
                       {"connections", json::array({{{"from", {"surface", "output"}}, {"to", {"material", "shader"}}},
                                                    {{"from", {"pose", "output"}}, {"to", {"surface", "color"}}}})}}})}}});
  return document;
}

json QuadDocument(const json& points) {
  json document = PoseMaterialDocument("Pref");
  document["objects"].push_back({{"type", "polygon"},
                                 {"name", "Quad"},
                                 {"points", points},
                                 {"polygons", {{3, 2, 1, 0}}},
                                 {"tags", json::array({{{"type", 1029989}, {"name", "Ostrel"}, {"parameters", {{"1106", true}}}},
                                                       {{"type", "texture"}, {"name", "Texture"}, {"material", "Pose"}}})}});
  return document;
}

// A cube of edge 200 turned to show three faces, its renderer's tag exporting "Nref": each
// corner of a face keeps that face's normal, so its 24 normals outnumber its 8 points.
json CubeDocument() {
  json document = PoseMaterialDocument("Nref");
  document["objects"].push_back(
      {{"type", "polygon"},
       {"name", "Cube"},
       {"rotation", {45, -35, 0}},
       {"points", {{-100, -100, -100}, {100, -100, -100}, {100, 100, -100}, {-100, 100, -100},
                   {-100, -100, 100}, {100, -100, 100}, {100, 100, 100}, {-100, 100, 100}}},
       {"polygons", {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {3, 7, 6, 2}, {0, 4, 7, 3}, {1, 2, 6, 5}}},
       {"tags", json::array({{{"type", 1029989}, {"name", "Ostrel"}, {"parameters", {{"1107", true}}}},
                             {{"type", "texture"}, {"name", "Texture"}, {"material", "Pose"}}})}});
  return document;
}

json Read(const fs::path& file) {
  std::ifstream in(file);
  return json::parse(in, nullptr, false);
}

}  // namespace

TEST(ReferencePosePicture, ARecordedPoseColoursTheReshapedMeshAndSurvivesASave) {
  const testsupport::RunFolder folder("reference_pose");
  const auto host = [&](const std::vector<std::string>& args) {
    std::vector<std::string> all = {"-plugins", TAMRIK_PLUGINS_DIR};
    all.insert(all.end(), args.begin(), args.end());
    const auto run = testsupport::RunHost(all, folder.path.string());
    EXPECT_EQ(run.status, 0) << Joined(run.lines);
    return run;
  };
  // The pose is recorded where the quad spans 0 to 100 units, 0 to 1 metre (red the recorded x
  // of its points, green their y); the reshaped quad is twice as large and mirrored along x.
  std::ofstream(folder.path / "small.json") << QuadDocument({{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}}).dump(2);
  host({"-load", "small.json", "-save", "recorded.json"});
  json reshaped = Read(folder.path / "recorded.json");
  ASSERT_FALSE(reshaped.is_discarded());
  json& quad = reshaped["objects"].back();
  ASSERT_TRUE(quad["tags"][0].contains("pluginData")) << quad.dump(1);
  quad["points"] = {{100, -100, 0}, {-100, -100, 0}, {-100, 100, 0}, {100, 100, 0}};
  quad["polygons"] = {{0, 1, 2, 3}};  // still facing the camera
  std::ofstream(folder.path / "reshaped.json") << reshaped.dump(2);
  quad["tags"][0].erase("pluginData");
  std::ofstream(folder.path / "unrecorded.json") << reshaped.dump(2);

  host({"-render", "reshaped.json", "-oimage", "reshaped.png", "-save", "saved.json"});
  host({"-render", "saved.json", "-oimage", "saved.png"});
  host({"-render", "unrecorded.json", "-oimage", "unrecorded.png"});
  const testsupport::Picture shown = testsupport::LoadPicture(folder.path / "reshaped.png");
  const testsupport::Picture again = testsupport::LoadPicture(folder.path / "saved.png");
  const testsupport::Picture lost = testsupport::LoadPicture(folder.path / "unrecorded.png");
  ASSERT_TRUE(shown && again && lost);
  // The reshaped quad's corners by their recorded points: lower right (0, 0) dark, lower left
  // (1, 0) red, upper right (0, 1) green (the pixels looked at lie a sixth inside the corners).
  const Int32 middleX = shown->GetBw() / 2, middleY = shown->GetBh() / 2;
  const testsupport::Rgb lowerLeft = testsupport::PixelAt(shown, middleX - 20, middleY + 20);
  const testsupport::Rgb upperRight = testsupport::PixelAt(shown, middleX + 20, middleY - 20);
  const testsupport::Rgb lowerRight = testsupport::PixelAt(shown, middleX + 20, middleY + 20);
  EXPECT_GT(lowerLeft.r, 2 * lowerLeft.g + 40) << "red where the recorded x is near 1";
  EXPECT_GT(upperRight.g, 2 * upperRight.r + 40) << "green where the recorded y is near 1";
  EXPECT_LT(lowerRight.r + 60, lowerLeft.r) << "darker where the recorded point is near the origin";
  for (const auto& [x, y] : {std::pair{middleX - 20, middleY + 20}, std::pair{middleX + 20, middleY - 20}, std::pair{middleX, middleY}}) {
    const testsupport::Rgb a = testsupport::PixelAt(shown, x, y), b = testsupport::PixelAt(again, x, y);
    EXPECT_EQ(a.r, b.r) << x << "," << y;
    EXPECT_EQ(a.g, b.g) << x << "," << y;
    EXPECT_EQ(a.b, b.b) << x << "," << y;
  }
  const testsupport::Rgb unrecorded = testsupport::PixelAt(lost, middleX - 20, middleY + 20);
  EXPECT_LT(unrecorded.r * 2, lowerLeft.r) << "without the recorded pose the quad shows other colours";
}

TEST(ReferencePosePicture, EachFaceOfACubeShowsItsOwnRecordedNormal) {
  const testsupport::RunFolder folder("reference_normals");
  std::ofstream(folder.path / "cube.json") << CubeDocument().dump(2);
  for (const auto& args : {std::vector<std::string>{"-load", "cube.json", "-save", "recorded.json"},
                           std::vector<std::string>{"-render", "recorded.json", "-oimage", "cube.png"}}) {
    std::vector<std::string> all = {"-plugins", TAMRIK_PLUGINS_DIR};
    all.insert(all.end(), args.begin(), args.end());
    const auto run = testsupport::RunHost(all, folder.path.string());
    ASSERT_EQ(run.status, 0) << Joined(run.lines);
  }
  const testsupport::Picture shown = testsupport::LoadPicture(folder.path / "cube.png");
  ASSERT_TRUE(shown);
  // The faces seen are those whose normals point along +x, +y and +z in the renderer's space
  // (red, green, blue): each shows its own colour whole; only the pixels along the edges mix.
  int pure[3] = {0, 0, 0}, covered = 0;
  for (Int32 y = 0; y < shown->GetBh(); ++y)
    for (Int32 x = 0; x < shown->GetBw(); ++x) {
      const testsupport::Rgb p = testsupport::PixelAt(shown, x, y);
      const int channel[3] = {p.r, p.g, p.b};
      if (channel[0] + channel[1] + channel[2] < 20) continue;
      ++covered;
      for (int c = 0; c < 3; ++c)
        if (channel[c] > 200 && channel[(c + 1) % 3] < 40 && channel[(c + 2) % 3] < 40) ++pure[c];
    }
  for (int c = 0; c < 3; ++c) EXPECT_GT(pure[c], covered / 6) << "face " << c << " of " << covered << " pixels";
  EXPECT_GT(pure[0] + pure[1] + pure[2], covered * 9 / 10) << covered << " pixels";
}

}  // namespace reference_pose_picture_test
