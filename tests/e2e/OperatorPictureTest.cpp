// The `host` program renders documents with an operator graph, and the picture shows what
// the graph's operators do: the example's cube lifted and lit brighter, a cube turned red by
// a shader assigned by selection, moved by a transform operator, disabled, and chosen by a
// switch.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "c4d.h"
#include "support/RenderScript.h"

namespace operator_picture_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

using testsupport::Joined;

struct BitmapDeleter {
  void operator()(BaseBitmap* bitmap) const { BaseBitmap::Free(bitmap); }
};

// The id the host keeps a renderer name under: the absolute 32-bit djb2 hash of the text.
std::int32_t HashId(const std::string& text) {
  std::int32_t h = 5381;
  for (const char c : text) h = static_cast<std::int32_t>(static_cast<std::uint32_t>(h) * 33u + static_cast<std::uint32_t>(static_cast<signed char>(c)));
  return h < 0 ? -h : h;
}

json Example() {
  std::ifstream in(std::string(TAMRIK_SOURCE_DIR) + "/examples/operator_graph.json");
  return json::parse(in);
}

json& Objects(json& document, const std::string& name) {
  for (json& object : document["objects"])
    if (object["name"] == name) return object;
  throw std::runtime_error("no object " + name);
}

// A graph of operator nodes whose last node feeds the root; each node's inputs as listed.
json Graph(const std::vector<std::pair<json, std::vector<std::string>>>& nodes) {
  json graph{{"nodes", json::array()}, {"connections", json::array()}};
  for (const auto& [node, inputs] : nodes) {
    graph["nodes"].push_back(node);
    for (size_t i = 0; i < inputs.size(); ++i)
      graph["connections"].push_back({{"from", inputs[i]}, {"to", node["name"]}, {"input", 10000 + int(i)}});
  }
  graph["connections"].push_back({{"from", nodes.back().first["name"]}, {"to", nullptr}, {"input", 537911716}});
  return graph;
}

json OperatorNode(const std::string& name, const std::string& entry, json parameters) {
  parameters["200"] = HashId(entry);
  parameters["204"] = 0;  // an expression selects
  return {{"type", 1040805}, {"name", name}, {"position", {100, 100, 0}}, {"parameters", parameters}};
}

// The example's document with its cube grey (no material) and the given operator graph.
json GreyCubeWith(const json& graph) {
  json document = Example();
  Objects(document, "Cube").erase("tags");
  Objects(document, "Operators")["graph"] = graph;
  return document;
}

struct Picture {
  std::unique_ptr<BaseBitmap, BitmapDeleter> image{BaseBitmap::Alloc()};
  std::string log;
  bool Opaque(Int32 x, Int32 y) const { return image->GetAlphaPixel(x, y) > 127; }
  // The highest row that shows the cube in the picture's middle column, -1 when none does.
  Int32 TopRow() const {
    for (Int32 y = 0; y < image->GetBh(); ++y)
      if (Opaque(image->GetBw() / 2, y)) return y;
    return -1;
  }
  void Colour(Int32 x, Int32 y, std::uint16_t& r, std::uint16_t& g, std::uint16_t& b) const { image->GetPixel(x, y, &r, &g, &b); }
  // The mean red of the pixels that show the cube.
  double MeanRedOfTheCube() const {
    double sum = 0.0;
    long count = 0;
    for (Int32 y = 0; y < image->GetBh(); ++y)
      for (Int32 x = 0; x < image->GetBw(); ++x)
        if (image->GetAlphaPixel(x, y) == 255) {
          std::uint16_t r = 0, g = 0, b = 0;
          Colour(x, y, r, g, b);
          sum += r;
          ++count;
        }
    return count ? sum / static_cast<double>(count) : 0.0;
  }
};

void Render(const json& document, const std::string& name, Picture& picture) {
  const fs::path folder = testsupport::TempPath("operator_picture");
  fs::create_directories(folder);
  const fs::path path = folder / (name + ".json"), image = folder / (name + ".png");
  std::ofstream(path) << document.dump(2);
  const auto run = testsupport::RenderScript(path.string(), image, {"-ostrelLogToConsole", "on"});
  picture.log = Joined(run.lines);
  ASSERT_EQ(run.status, 0) << picture.log;
  ASSERT_EQ(picture.image->InitFromFile(Filename(String(image.string()))), IMAGERESULT_OK) << picture.log;
}

// The cube's middle in the example's 320 x 240 picture.
constexpr Int32 kX = 160, kY = 130;

}  // namespace

// The example's operators lift the cube to its target and light it brighter (the sun's
// exposure), without a warning; with the operators object no longer linked by the render
// settings, the cube is where the plain cube is.
TEST(OperatorPicture, TheExamplesOperatorsLiftTheCubeAndLightItBrighter) {
  Picture with, without;
  Render(Example(), "example", with);
  json unlinked = Example();
  unlinked["renderData"][0]["videoPosts"][0]["parameters"].erase("931647947");
  Render(unlinked, "unlinked", without);
  ASSERT_TRUE(without.Opaque(kX, kY)) << without.log;
  ASSERT_TRUE(with.Opaque(kX, kY)) << with.log;
  ASSERT_GE(with.TopRow(), 0) << with.log;
  EXPECT_LT(with.TopRow(), without.TopRow() - 10) << with.TopRow() << " " << without.TopRow() << "\n" << with.log;
  // The sun's exposure of 1.5 lights the (rounded) cube brighter on average.
  const double plainRed = without.MeanRedOfTheCube(), red = with.MeanRedOfTheCube();
  EXPECT_GT(red, 1.3 * plainRed) << "exposure 1.5 on the sun: " << plainRed << " -> " << red << "\n" << with.log;
  EXPECT_EQ(with.log.find("WARNING"), std::string::npos) << with.log;
}

// A shader assignment by selection (the Shader mode linking the material "Red") colours the
// grey cube red; the transform operator lifts it by its target's height.
TEST(OperatorPicture, AShaderBySelectionMakesTheCubeRedAndATransformMovesIt) {
  const json assign = OperatorNode("Assign", "set_parameter",
                                   {{"205", "/Cube"}, {"1705629754", 1}, {"10002", 1}, {"10003", {{"link", "Red"}}}});
  Picture grey, red, moved;
  Render(GreyCubeWith(Graph({{OperatorNode("Merge", "merge", json::object()), {}}})), "grey", grey);
  Render(GreyCubeWith(Graph({{assign, {}}})), "red", red);
  std::uint16_t r = 0, g = 0, b = 0;
  grey.Colour(kX, kY, r, g, b);
  ASSERT_TRUE(grey.Opaque(kX, kY)) << grey.log;
  EXPECT_LT(std::abs(int(r) - int(g)), 20) << "grey " << r << " " << g << " " << b << "\n" << grey.log;
  red.Colour(kX, kY, r, g, b);
  ASSERT_TRUE(red.Opaque(kX, kY)) << red.log;
  EXPECT_GT(r, 40) << red.log;
  EXPECT_GE(r, 3 * g) << "red " << r << " " << g << " " << b << "\n" << red.log;
  EXPECT_GE(r, 3 * b) << "red " << r << " " << g << " " << b << "\n" << red.log;

  const json move = OperatorNode("Move", "set_transform", {{"205", "/Cube"}, {"1731757431", {{"link", "Target"}}}});
  Render(GreyCubeWith(Graph({{move, {}}})), "moved", moved);
  ASSERT_GE(grey.TopRow(), 0) << grey.log;
  ASSERT_GE(moved.TopRow(), 0) << moved.log;
  // 50 units up, 500 units away through the example's lens: well over ten rows.
  EXPECT_LT(moved.TopRow(), grey.TopRow() - 10) << grey.TopRow() << " " << moved.TopRow() << "\n" << moved.log;
}

// A disable operator takes the cube out; a switch in front of it and a red assignment shows
// the one its index names.
TEST(OperatorPicture, DisableHidesTheCubeAndASwitchChoosesBetweenOperators) {
  const json disable = OperatorNode("Hide", "disable", {{"205", "/Cube"}});
  const json assign = OperatorNode("Assign", "set_parameter",
                                   {{"205", "/Cube"}, {"1705629754", 1}, {"10002", 1}, {"10003", {{"link", "Red"}}}});
  const auto switched = [&](int index) {
    json node = OperatorNode("Switch", "switch_operator", {{std::to_string(HashId("switch_operator.index")), index}});
    return Graph({{disable, {}}, {assign, {}}, {node, {"Hide", "Assign"}}});
  };
  Picture hidden, first, second;
  Render(GreyCubeWith(Graph({{disable, {}}})), "disabled", hidden);
  EXPECT_EQ(hidden.TopRow(), -1) << hidden.log;
  Render(GreyCubeWith(switched(0)), "switch_0", first);
  EXPECT_EQ(first.TopRow(), -1) << first.log;
  Render(GreyCubeWith(switched(1)), "switch_1", second);
  ASSERT_TRUE(second.Opaque(kX, kY)) << second.log;
  std::uint16_t r = 0, g = 0, b = 0;
  second.Colour(kX, kY, r, g, b);
  EXPECT_GE(r, 3 * g) << "red " << r << " " << g << " " << b << "\n" << second.log;
}

}  // namespace operator_picture_test
