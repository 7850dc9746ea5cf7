// Volumes in a document that measures in centimetres (a new document's unit): a volume
// object, an instance of it and a volume loader cover the picture where a mesh of the same
// size at the same place covers it, and nowhere else.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "c4d.h"
#include "ox_testing.h"
#include "support/LinearPictures.h"
#include "support/PictureFile.h"
#include "support/RenderScript.h"

namespace volume_units_picture_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;

namespace {

using testsupport::Joined;
using testsupport::Picture;

constexpr Int32 kOstrelVolume = 1033693;
constexpr Int32 kVolumeLoader = 1039866;
constexpr Int32 kInstance = 5126;

// Three places in centimetres, side by side in front of the camera.
const nlohmann::json kPlaces[] = {{-150, 0, 0}, {0, 40, 0}, {150, 0, 0}};

nlohmann::json Document(const std::string& name, nlohmann::json objects) {
  objects.insert(objects.begin(), nlohmann::json::object({{"type", "camera"}, {"name", "Camera"}, {"position", {0, 0, -500}}}));
  nlohmann::json document = {
      {"name", name},
      {"fps", 30},
      {"frame", 0},
      {"camera", "Camera"},
      {"objects", objects},
      {"renderData",
       nlohmann::json::array({nlohmann::json::object(
           {{"name", "Ostrel"},
            {"active", true},
            {"parameters", {{"5008", 160}, {"5009", 120}, {"5036", true}, {"5300", 1029988}}},
            {"videoPosts", nlohmann::json::array({nlohmann::json::object({{"type", 1029988}, {"name", "Ostrel"}})})}})})}};
  testsupport::WithoutDisplayView(document);
  return document;
}

// A square of 60 cm facing the camera, centred on its object's place.
nlohmann::json Quad(const std::string& name, const nlohmann::json& place) {
  return nlohmann::json::object({{"type", "polygon"},
                                 {"name", name},
                                 {"position", place},
                                 {"points", {{-30, -30, 0}, {30, -30, 0}, {30, 30, 0}, {-30, 30, 0}}},
                                 {"polygons", {{3, 2, 1, 0}}}});
}

Picture Render(const fs::path& folder, const nlohmann::json& document) {
  const fs::path path = folder / (document["name"].get<std::string>() + ".json");
  std::ofstream(path) << document.dump(2);
  const fs::path image = folder / (document["name"].get<std::string>() + ".png");
  const auto run = testsupport::RenderScript(path.string(), image);
  EXPECT_EQ(run.status, 0) << Joined(run.lines);
  EXPECT_EQ(Joined(run.lines).find("cannot be read"), std::string::npos) << Joined(run.lines);
  return testsupport::LoadPicture(image);
}

// Whether every pixel within `reach` of (x, y) in the picture has the given coverage.
bool AllAround(const Picture& image, Int32 x, Int32 y, Int32 reach, bool covered) {
  for (Int32 dy = -reach; dy <= reach; ++dy)
    for (Int32 dx = -reach; dx <= reach; ++dx) {
      const Int32 px = std::clamp(x + dx, 0, image->GetBw() - 1), py = std::clamp(y + dy, 0, image->GetBh() - 1);
      if ((image->GetAlphaPixel(px, py) == 255) != covered) return false;
    }
  return true;
}

TEST(VolumeUnitsPicture, VolumesInACentimetreDocumentCoverWhereMeshesOfTheirSizeAtTheirPlaceDo) {
  const fs::path folder = testsupport::TempPath("volume_units");
  fs::create_directories(folder);
  // A cube of fog 60 cm wide round its origin, in a file measured in metres.
  const fs::path fog = folder / "fog.vdb";
  ASSERT_TRUE(OxTestingWriteVolumeFile(fog.string(), {{"density", false, {-15, -15, -15}, {14, 14, 14}, 0.02}}));

  const Picture meshes = Render(
      folder, Document("meshes", nlohmann::json::array({Quad("Left", kPlaces[0]), Quad("Middle", kPlaces[1]), Quad("Right", kPlaces[2])})));
  nlohmann::json fogObject = nlohmann::json::object(
      {{"type", kOstrelVolume},
       {"name", "Fog"},
       {"position", kPlaces[0]},
       {"parameters", {{"2000", 590714877}, {"1869200172", {{"file", fog.string()}}}}}});
  nlohmann::json instance = nlohmann::json::object(
      {{"type", kInstance}, {"name", "Fog instance"}, {"position", kPlaces[1]}, {"parameters", {{"1001", {{"link", "Fog"}}}}}});
  nlohmann::json loader = nlohmann::json::object(
      {{"type", kVolumeLoader}, {"name", "Loader"}, {"position", kPlaces[2]}, {"parameters", {{"6000", {{"file", fog.string()}}}}}});
  const Picture volumes = Render(folder, Document("volumes", nlohmann::json::array({fogObject, instance, loader})));
  ASSERT_TRUE(meshes && volumes);
  ASSERT_EQ(meshes->GetBw(), volumes->GetBw());
  // Slack at the edges: the cubes' near faces are nearer the camera than the squares, so a
  // cube beside the middle shows a little more, and a side seen at a slant.
  int inside = 0, outside = 0, missed = 0, spilled = 0;
  std::string first;
  for (Int32 y = 0; y < meshes->GetBh(); ++y)
    for (Int32 x = 0; x < meshes->GetBw(); ++x) {
      const int alpha = volumes->GetAlphaPixel(x, y);
      bool wrong = false;
      if (AllAround(meshes, x, y, 2, true)) {
        ++inside;
        wrong = alpha <= 40;
        missed += wrong;
      } else if (AllAround(meshes, x, y, 5, false)) {
        ++outside;
        wrong = alpha != 0;
        spilled += wrong;
      }
      if (wrong && first.empty()) first = std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(alpha);
    }
  EXPECT_GT(inside, 3 * 100);  // each of the three squares shows
  EXPECT_GT(outside, inside);
  EXPECT_EQ(missed, 0) << "pixels of a square without fog, first " << first;
  EXPECT_EQ(spilled, 0) << "pixels of fog away from the squares, first " << first;
  fs::remove_all(folder);
}

}  // namespace

}  // namespace volume_units_picture_test
