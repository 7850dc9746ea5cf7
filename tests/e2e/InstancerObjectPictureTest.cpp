// Another maker's instancer object through the `host` program: the repeater plug-in, loaded
// beside the renderer's, answers the renderer's instancer requests with copies of its first
// child in a row, each seen or hidden as its settings say, and the picture shows the copies
// the object answers for (not the child on its own).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "c4d.h"
#include "support/RedPictureRender.h"

namespace instancer_object_picture_test {  // this file's helpers and tests, apart from its neighbours'

using json = nlohmann::json;

namespace {

constexpr int kRepeater = 1065517;

class InstancerObjectPicture : public testsupport::RedPictureRender {
 protected:
  InstancerObjectPicture() : RedPictureRender("instancer_object") {}

  // Red pixels of each fifth of the picture's width, left to right.
  std::vector<int> RedColumns(const json& parameters, const std::string& name) {
    json document = testsupport::CameraAndLightDocument("repeater");
    document["materials"] = testsupport::RedMaterials();
    // Five copies 118 units apart from the child's place, x -236.
    json repeater = {{"type", kRepeater}, {"name", "Row"}, {"parameters", {{"1000", 5}, {"1001", {118, 0, 0}}}}};
    repeater["parameters"].update(parameters);
    repeater["children"] = json::array({{{"type", "sphere"},
                                         {"name", "Ball"},
                                         {"position", {-236, 0, 0}},
                                         {"parameters", {{"1110", 30.0}}},
                                         {"tags", json::array({{{"type", "texture"}, {"name", "Texture"}, {"material", "Red"}}})}}});
    document["objects"].push_back(repeater);
    std::vector<int> columns(5, 0);
    // The view is about 590 units wide where the copies stand: 118 units apart, each falls in
    // the middle of a fifth of the picture of its own.
    Render(document, name, [&](Int32 width, Int32, Int32 x, Int32, const testsupport::Rgb&) {
      ++columns[static_cast<size_t>(x * 5 / width)];
    });
    return columns;
  }
};

}  // namespace

TEST_F(InstancerObjectPicture, TheCopiesTheObjectAnswersForShowWhereItPlacesThem) {
  const std::vector<int> all = RedColumns(json::object(), "all");
  for (size_t i = 0; i < all.size(); ++i) EXPECT_GT(all[i], 20) << "copy " << i << " shows";

  // Every other copy hidden from the camera: the first, third and fifth stay.
  const std::vector<int> every = RedColumns({{"1002", 2}}, "every_other");
  for (size_t i = 0; i < every.size(); ++i)
    if (i % 2 == 0)
      EXPECT_GT(every[i], 20) << "copy " << i << " shows";
    else
      EXPECT_EQ(every[i], 0) << "copy " << i << " is hidden";

  // Switched off, the object answers for nothing and its child renders on its own, once.
  const std::vector<int> off = RedColumns({{"906", false}}, "off");
  EXPECT_GT(off[0], 20) << "the child where it stands";
  for (size_t i = 1; i < off.size(); ++i) EXPECT_EQ(off[i], 0) << "no copy " << i;
}

}  // namespace instancer_object_picture_test
