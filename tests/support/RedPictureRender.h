// Pictures of red objects rendered through the `host` program (scripts/render.sh): a document
// seen by a camera 600 units in front of the origin and lit by a distant light from behind it,
// and a fixture that renders such documents in a folder of its own and calls on each clearly
// red pixel of the picture.
#pragma once
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <string>

#include "c4d.h"
#include "support/LinearPictures.h"
#include "support/PictureFile.h"
#include "support/RenderScript.h"

namespace testsupport {

// A red material named "Red".
inline nlohmann::json RedMaterials() {
  return nlohmann::json::array(
      {{{"type", "material"}, {"name", "Red"}, {"parameters", {{"2100", {0.9, 0.05, 0.05}}}}}});
}

// The wall "Wall" behind the origin, 800 x 600 units at z = 150, facing the camera and
// wearing the material "Red" of RedMaterials.
inline nlohmann::json RedWall() {
  return {{"type", "polygon"},
          {"name", "Wall"},
          {"points", {{-400, -300, 150}, {400, -300, 150}, {400, 300, 150}, {-400, 300, 150}}},
          {"polygons", {{3, 2, 1, 0}}},
          {"tags", nlohmann::json::array({{{"type", "texture"}, {"name", "Texture"}, {"material", "Red"}}})}};
}

// The camera "Camera" at (0, 0, -600) looking along +z, a distant light there, and the renderer's
// settings of a 160 x 120 picture in linear values; the caller adds its objects and materials.
inline nlohmann::json CameraAndLightDocument(const std::string& name) {
  constexpr int kRendererVideoPostId = 1029988;
  constexpr int kDistantLightEntry = 1381557517;
  nlohmann::json document = {{"name", name}, {"camera", "Camera"}};
  document["objects"] = nlohmann::json::array({
      {{"type", "camera"}, {"name", "Camera"}, {"position", {0, 0, -600}}},
      {{"type", 1030424}, {"name", "Light"}, {"position", {0, 0, -600}}, {"parameters", {{"101", kDistantLightEntry}}}},
  });
  document["renderData"] = nlohmann::json::array(
      {{{"name", "Ostrel"},
        {"active", true},
        {"parameters", {{"5008", 160}, {"5009", 120}, {"5036", true}, {"5300", kRendererVideoPostId}}},
        {"videoPosts", nlohmann::json::array({{{"type", kRendererVideoPostId}, {"name", "Ostrel"}}})}}});
  WithoutDisplayView(document);
  return document;
}

class RedPictureRender : public ::testing::Test {
 protected:
  explicit RedPictureRender(const std::string& folderName) : folder_(folderName) {}

  // Writes the document as <name>.json, renders <name>.png and calls `red` with the picture's size
  // and each clearly red pixel (red at least 20 and above twice green and twice blue). A failed
  // run or a missing picture fails the test.
  void Render(const nlohmann::json& document, const std::string& name,
              const std::function<void(Int32 width, Int32 height, Int32 x, Int32 y, const Rgb&)>& red) {
    const Picture picture = RenderPicture(document, name);
    if (!picture) return;
    for (Int32 y = 0; y < picture->GetBh(); ++y)
      for (Int32 x = 0; x < picture->GetBw(); ++x) {
        const Rgb p = PixelAt(picture, x, y);
        if (p.r < 20 || p.r < 2 * p.g || p.r < 2 * p.b) continue;
        red(picture->GetBw(), picture->GetBh(), x, y, p);
      }
  }

  // Writes the document as <name>.json and renders <name>.png; a failed run or a missing
  // picture fails the test (and gives null).
  Picture RenderPicture(const nlohmann::json& document, const std::string& name) {
    const std::filesystem::path file = folder_.path / (name + ".json");
    std::ofstream(file) << document.dump(2);
    const std::filesystem::path image = folder_.path / (name + ".png");
    const auto run = RenderScript(file.string(), image);
    EXPECT_EQ(run.status, 0) << name << "\n" << Joined(run.lines);
    Picture picture = LoadPicture(image);
    if (!picture) ADD_FAILURE() << "no picture " << image;
    return picture;
  }

  // The folder the documents and pictures are written to.
  const std::filesystem::path& Folder() const { return folder_.path; }

private:
  RunFolder folder_;
};

}  // namespace testsupport
