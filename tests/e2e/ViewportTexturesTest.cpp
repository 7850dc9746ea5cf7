// The `host` program's viewport view of materials (-viewport), read back by the image library.
// A node material: the plug-in's viewport material names the parameters a texture feeds, its
// texture request names its provider, and the provider's swatch of the feeding node is the
// texture the viewport draws with. A shader-network material: the textured view asks it for its
// texture, which it samples from the network on its viewport port on the CPU.
#include <gtest/gtest.h>

#include <OpenImageIO/imagebuf.h>
#include <OpenImageIO/imagebufalgo.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include <OpenImageIO/strutil.h>

#include "c4d_hyperfile.h"
#include "host_testing_registry.h"
#include "plugin/customgui/OstrelDataTypes.h"
#include "plugin/datatypes/OstrelVColorData.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/ids/PluginIds.h"
#include "support/ProgramRun.h"
#include "support/RenderScript.h"

namespace viewport_textures_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;
namespace OIIO = OIIO_NAMESPACE;
using json = nlohmann::json;
using testsupport::Joined;

namespace {

constexpr const char* kSpace = "com.quandrel.ostrel.nodespace";

// A node material whose surface takes its base colour from the node given, or its own.
json NodeMaterial(const std::string& name, const json& baseColourNode) {
  json nodes = json::array({{{"id", "material"}, {"asset", "com.quandrel.ostrel.material"}},
                            {{"id", "surface"},
                             {"asset", "com.quandrel.ostrel.shader.standard_surface"},
                             {"ports", {{"base_color", {0.1, 0.7, 0.2}}}}}});
  json connections = json::array({{{"from", {"surface", "output"}}, {"to", {"material", "shader"}}}});
  if (!baseColourNode.is_null()) {
    nodes.push_back(baseColourNode);
    connections.push_back({{"from", {baseColourNode["id"], "output"}}, {"to", {"surface", "base_color"}}});
  }
  return {{"type", "material"},
          {"name", name},
          {"nodeGraphs", json::array({{{"space", kSpace}, {"nodes", nodes}, {"connections", connections}}})}};
}

bool HasLine(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& line : lines)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

TEST(ViewportTextures, TheTexturedBaseColourIsDrawnWithTheFeedingNodesSwatch) {
  const fs::path folder = testsupport::TempPath("viewport_textures");
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::ifstream example(testsupport::kCubeExample);
  json document = json::parse(example, nullptr, false);
  ASSERT_FALSE(document.is_discarded());
  document["materials"].push_back(NodeMaterial("Plain", nullptr));
  document["materials"].push_back(NodeMaterial(
      "Textured", {{"id", "flat"}, {"asset", "com.quandrel.ostrel.shader.flat"}, {"ports", {{"color", {0.9, 0.1, 0.1}}}}}));
  const fs::path source = folder / "viewport.json";
  std::ofstream(source) << document.dump();

  const fs::path textures = folder / "viewport";
  const auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load", source.string(), "-viewport",
                                         textures.string()},
                                        folder.string());
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  EXPECT_TRUE(HasLine(run.lines, "host: the viewport shows the material \"Plain\" without textures")) << Joined(run.lines);
  EXPECT_TRUE(HasLine(run.lines, "host: viewport texture \"base.color\" of the material \"Textured\" saved to"))
      << Joined(run.lines);
  // Only the base colour has a texture: the other parameters are the surface's own values.
  std::vector<std::string> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(textures)) files.push_back(entry.path().filename().string());
  EXPECT_EQ(files, std::vector<std::string>{"Textured_base.color.png"}) << Joined(run.lines);

  OIIO::ImageBuf image((textures / "Textured_base.color.png").string());
  ASSERT_TRUE(image.read(0, 0, true, OIIO::TypeDesc::FLOAT)) << image.geterror();
  EXPECT_EQ(image.roi().width(), 64);
  EXPECT_EQ(image.roi().height(), 64);
  const OIIO::ImageBufAlgo::PixelStats stats = OIIO::ImageBufAlgo::computePixelStats(image);
  EXPECT_GT(stats.avg[0], 0.5) << "the flat node's red";
  EXPECT_LT(stats.avg[1], 0.5 * stats.avg[0]);
  EXPECT_LT(stats.avg[2], 0.5 * stats.avg[0]);
}

// A node material whose surface node is named "Surface".
json SurfaceMaterial(const std::string& name) {
  json material = NodeMaterial(name, nullptr);
  material["nodeGraphs"][0]["nodes"][1]["name"] = "Surface";
  return material;
}

// What a "the viewport draws the material ... with ..." line says of the parameter, in the
// order drawn (the first draw, then one after each edit).
std::vector<std::string> DrawnValues(const std::vector<std::string>& lines, const std::string& material,
                                     const std::string& parameter) {
  std::vector<std::string> values;
  const std::string start = "host: the viewport draws the material \"" + material + "\" with \"" + parameter + "\" ";
  for (const std::string& line : lines)
    if (line.rfind(start, 0) == 0) values.push_back(line.substr(start.size()));
  return values;
}

testsupport::ProgramRun ViewportSession(const fs::path& folder, const json& materials, const std::string& edits,
                                        const std::vector<std::string>& options = {}) {
  std::ifstream example(testsupport::kCubeExample);
  json document = json::parse(example, nullptr, false);
  EXPECT_FALSE(document.is_discarded());
  for (const json& material : materials) document["materials"].push_back(material);
  const fs::path source = folder / "surface.json";
  std::ofstream(source) << document.dump();
  std::ofstream(folder / "edits.json") << edits;
  std::vector<std::string> arguments = {"-plugins", TAMRIK_PLUGINS_DIR, "-load", source.string(), "-viewport",
                                        (folder / "viewport").string(), "-edits", (folder / "edits.json").string()};
  arguments.insert(arguments.end(), options.begin(), options.end());
  return testsupport::RunHost(arguments, folder.string());
}

// The user picks a metal preset of the surface node while the viewport shows the material: the
// plug-in follows the edit (the preset writes the metal's colours and is reset), and the
// viewport, drawing the material again, draws it copper. The material nobody edited stays as it
// was.
TEST(ViewportTextures, ANodeEditWhileTheViewportShowsTheMaterialIsFollowedAndDrawnAgain) {
  const testsupport::RunFolder folder("viewport_edits");
  const auto run = ViewportSession(folder.path, json::array({SurfaceMaterial("Edited"), SurfaceMaterial("Untouched")}),
                                   R"({"edits": [{"edit": "ports", "material": "Edited", "node": "Surface",
                                                  "ports": {"metal_presets": 2}}]})");
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  const std::vector<std::string> edited = DrawnValues(run.lines, "Edited", "base.color");
  ASSERT_EQ(edited.size(), 2u) << Joined(run.lines);
  EXPECT_EQ(edited[0], "[0.1, 0.7, 0.2]");
  const json copper = json::parse(edited[1]);
  EXPECT_GT(copper[0].get<double>(), copper[1].get<double>()) << edited[1];
  EXPECT_GT(copper[1].get<double>(), copper[2].get<double>()) << edited[1];
  EXPECT_EQ(DrawnValues(run.lines, "Edited", "specular.color")[1], edited[1]) << "the edge tint";
  EXPECT_NE(DrawnValues(run.lines, "Edited", "type")[1], DrawnValues(run.lines, "Edited", "type")[0]) << "a metal now";
  EXPECT_EQ(DrawnValues(run.lines, "Untouched", "base.color"),
            (std::vector<std::string>{"[0.1, 0.7, 0.2]", "[0.1, 0.7, 0.2]"}));
}

// The user edits a node's port while the viewport shows the material and then saves: the saved
// document holds the edited colour.
TEST(ViewportTextures, TheDocumentSavedAfterAnEditedViewportHoldsTheEdit) {
  const testsupport::RunFolder folder("viewport_edit_saved");
  const auto run = ViewportSession(folder.path, json::array({SurfaceMaterial("Edited")}),
                                   R"({"edits": [{"edit": "ports", "material": "Edited", "node": "Surface",
                                                  "ports": {"base_color": [0.9, 0.1, 0.1]}}]})",
                                   {"-save", "saved.json"});
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  EXPECT_EQ(DrawnValues(run.lines, "Edited", "base.color"), (std::vector<std::string>{"[0.1, 0.7, 0.2]", "[0.9, 0.1, 0.1]"}));
  std::ifstream in(folder.path / "saved.json");
  const json saved = json::parse(in, nullptr, false);
  ASSERT_FALSE(saved.is_discarded()) << Joined(run.lines);
  json colour;
  for (const json& material : saved["materials"])
    if (material["name"] == "Edited")
      for (const json& node : material["nodeGraphs"][0]["nodes"])
        if (node.value("name", "") == "Surface") colour = node["ports"]["base_color"];
  EXPECT_EQ(colour, json({0.9, 0.1, 0.1})) << saved["materials"].dump(1);
}

// The host's Undo takes a node edit back: the graph is as it was before the edit, and the
// viewport draws the material as it did; Redo makes the edit again.
TEST(ViewportTextures, AnUndoneNodeEditIsDrawnAsBeforeAndARedoAgain) {
  const testsupport::RunFolder folder("viewport_undo");
  const auto run = ViewportSession(folder.path, json::array({SurfaceMaterial("Edited")}),
                                   R"({"edits": [{"edit": "ports", "material": "Edited", "node": "Surface",
                                                  "ports": {"metal_presets": 2}},
                                                 {"edit": "undo"}, {"edit": "redo"}]})");
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  const std::vector<std::string> drawn = DrawnValues(run.lines, "Edited", "base.color");
  ASSERT_EQ(drawn.size(), 4u) << Joined(run.lines);
  EXPECT_EQ(drawn[0], "[0.1, 0.7, 0.2]");
  EXPECT_NE(drawn[1], drawn[0]) << "copper";
  EXPECT_EQ(drawn[2], drawn[0]) << "undone: the surface's own colour again";
  EXPECT_EQ(drawn[3], drawn[1]) << "redone: copper again";
}

// An edit that names what the graph lacks, or a value the port cannot take, ends the session
// with the place and the reason.
TEST(ViewportTextures, AnEditOfAPortTheGraphLacksEndsTheSession) {
  const struct {
    const char* edit;
    const char* reason;
  } cases[] = {
      {R"({"edit": "ports", "material": "Edited", "node": "Cloud", "ports": {"metal_presets": 2}})",
       "host: edits[0].node: the material \"Edited\" has no node \"Cloud\""},
      {R"({"edit": "ports", "material": "Edited", "node": "Surface", "ports": {"metal_presets": "copper"}})",
       "host: edits[0].ports.metal_presets: expected a whole number"},
      {R"({"edit": "ports", "material": "Red", "node": "Surface", "ports": {"metal_presets": 2}})",
       "has no node graph of the node space"},
  };
  for (const auto& c : cases) {
    const testsupport::RunFolder folder("viewport_bad_edits");
    const auto run = ViewportSession(folder.path, json::array({SurfaceMaterial("Edited")}), std::string(R"({"edits": [)") + c.edit + "]}");
    EXPECT_EQ(run.status, 1) << c.edit;
    EXPECT_TRUE(HasLine(run.lines, c.reason)) << c.edit << "\n" << Joined(run.lines);
  }
}

// The user drags a wire from the surface's output back into the flat node that feeds it while
// the viewport shows the material: the node editor refuses the loop with the graph's message,
// the graph stays as it was and the viewport draws the same texture again. The edit after it
// is followed: the flat node's colour turns the texture blue.
TEST(ViewportTextures, AWireThatWouldCloseALoopIsRefusedAndTheMaterialDrawsAsBefore) {
  const testsupport::RunFolder folder("viewport_loop");
  json material = NodeMaterial("Looped", {{"id", "flat"}, {"asset", "com.quandrel.ostrel.shader.flat"}, {"name", "Flat"},
                                          {"ports", {{"color", {0.9, 0.1, 0.1}}}}});
  material["nodeGraphs"][0]["nodes"][1]["name"] = "Surface";
  const auto run = ViewportSession(folder.path, json::array({material}),
                                   R"({"edits": [{"edit": "connect", "material": "Looped", "from": ["Surface", "output"],
                                                  "to": ["Flat", "color"]},
                                                 {"edit": "ports", "material": "Looped", "node": "Flat", "ports": {"color": [0.1, 0.1, 0.9]}}]})");
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  EXPECT_TRUE(HasLine(run.lines, "host: edits[0]: the node editor does not connect Surface.output to Flat.color: Illegal state: "
                                 "the connection would close a loop of connections."))
      << Joined(run.lines);
  const auto average = [&](const char* frame) {
    OIIO::ImageBuf image((folder.path / "viewport" / (std::string("Looped_base.color_") + frame + ".png")).string());
    EXPECT_TRUE(image.read(0, 0, true, OIIO::TypeDesc::FLOAT)) << frame << ": " << image.geterror() << "\n" << Joined(run.lines);
    const OIIO::ImageBufAlgo::PixelStats stats = OIIO::ImageBufAlgo::computePixelStats(image);
    return std::array<float, 3>{stats.avg.size() > 2 ? stats.avg[0] : 0.0f, stats.avg.size() > 2 ? stats.avg[1] : 0.0f,
                                stats.avg.size() > 2 ? stats.avg[2] : 0.0f};
  };
  const std::array<float, 3> before = average("0000"), refused = average("0001"), blue = average("0002");
  EXPECT_GT(before[0], 2 * before[2]) << "the flat node's red";
  EXPECT_EQ(refused, before) << "the graph stays as it was";
  EXPECT_GT(blue[2], 2 * blue[0]) << "the edit after the refused one is followed";
}

// ---- shader-network materials

constexpr int kNetworkMaterial = 1033991, kRendererNode = 1033990, kColourRampNode = 1034229;
constexpr int kNodeEntry = 200, kViewportRootPort = 537906863;

// A node of the network: a renderer node of that entry, or an own node plug-in's (entry null).
json NetworkNode(const std::string& name, int type, const char* entry, json parameters = json::object()) {
  if (entry) parameters[std::to_string(kNodeEntry)] = NameId(entry);
  return {{"type", type}, {"name", name}, {"position", {100, 100, 0}}, {"parameters", parameters}};
}

// A shader-network material whose viewport port is fed by the node.
json NetworkMaterial(const std::string& name, const json& node) {
  return {{"type", kNetworkMaterial},
          {"name", name},
          {"graph",
           {{"nodes", json::array({node})},
            {"connections",
             json::array({{{"from", node["name"]}, {"output", 0}, {"to", nullptr}, {"input", kViewportRootPort}}})}}}};
}

json ImageNode(const fs::path& file) {
  return NetworkNode("Image", kRendererNode, "image",
                     {{std::to_string(NameId("image", "filename")), {{"file", file.string()}}}});
}

struct Texture {
  int width = 0, height = 0;
  std::vector<unsigned char> pixels;  // RGB, row after row from the top
  std::array<int, 3> At(int x, int y) const {
    const size_t at = (static_cast<size_t>(y) * width + x) * 3;
    return {pixels[at], pixels[at + 1], pixels[at + 2]};
  }
};

Texture ReadTexture(const fs::path& file) {
  Texture texture;
  OIIO::ImageBuf image(file.string());
  if (!image.read(0, 0, true, OIIO::TypeDesc::UINT8)) {
    ADD_FAILURE() << file << ": " << image.geterror();
    return texture;
  }
  texture.width = image.roi().width();
  texture.height = image.roi().height();
  texture.pixels.resize(static_cast<size_t>(texture.width) * texture.height * 3);
  image.get_pixels(OIIO::ROI(0, texture.width, 0, texture.height, 0, 1, 0, 3), OIIO::TypeDesc::UINT8,
                   texture.pixels.data());
  return texture;
}

// A 4 x 4 picture of four quadrants: green, blue above; white, orange (255, 128, 0) below.
void WriteQuadrants(const fs::path& file) {
  std::vector<unsigned char> pixels;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      const std::array<unsigned char, 3> colour = y < 2 ? (x < 2 ? std::array<unsigned char, 3>{0, 255, 0}
                                                                  : std::array<unsigned char, 3>{0, 0, 255})
                                                         : (x < 2 ? std::array<unsigned char, 3>{255, 255, 255}
                                                                  : std::array<unsigned char, 3>{255, 128, 0});
      pixels.insert(pixels.end(), colour.begin(), colour.end());
    }
  OIIO::ImageBuf image(OIIO::ImageSpec(4, 4, 3, OIIO::TypeDesc::UINT8), pixels.data());
  ASSERT_TRUE(image.write(file.string())) << image.geterror();
}

testsupport::ProgramRun ShowInViewport(const fs::path& folder, const json& materials) {
  std::ifstream example(testsupport::kCubeExample);
  json document = json::parse(example, nullptr, false);
  EXPECT_FALSE(document.is_discarded());
  for (const json& material : materials) document["materials"].push_back(material);
  const fs::path source = folder / "network.json";
  std::ofstream(source) << document.dump();
  return testsupport::RunHost(
      {"-plugins", TAMRIK_PLUGINS_DIR, "-load", source.string(), "-viewport", (folder / "viewport").string()},
      folder.string());
}

void ExpectPixel(const Texture& texture, int x, int y, std::array<int, 3> expected, const char* what) {
  const std::array<int, 3> pixel = texture.At(x, y);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(pixel[c], expected[c], 1) << what << " at " << x << ", " << y << " component " << c;
}

// u runs along a row, v down the rows: the texture's corners are the picture's, the orange
// quadrant taken from display gamma to linear (128 gives 255 x (128/255)^2.2 = 55), and the
// default ramp runs from black at u = 0 to white at u = 1.
TEST(ViewportTextures, AShaderNetworkMaterialIsDrawnWithItsNetworkSampledOnTheCpu) {
  const testsupport::RunFolder folder("viewport_network");
  const fs::path picture = folder.path / "quadrants.png";
  WriteQuadrants(picture);
  const json ramp = NetworkNode("Ramp", kColourRampNode, nullptr, {{std::to_string(NameId("ramp_rgb", "type")), 1}});
  const auto run = ShowInViewport(folder.path, {NetworkMaterial("Photo", ImageNode(picture)), NetworkMaterial("Ramp", ramp)});
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  EXPECT_TRUE(HasLine(run.lines, "host: viewport texture of the material \"Photo\" saved to")) << Joined(run.lines);
  EXPECT_FALSE(HasLine(run.lines, "WARNING")) << Joined(run.lines);

  const Texture photo = ReadTexture(folder.path / "viewport" / "Photo.png");
  ASSERT_EQ(photo.width, 64);
  ASSERT_EQ(photo.height, 64);
  ExpectPixel(photo, 2, 2, {0, 255, 0}, "green");
  ExpectPixel(photo, 61, 2, {0, 0, 255}, "blue");
  ExpectPixel(photo, 2, 61, {255, 255, 255}, "white");
  ExpectPixel(photo, 61, 61, {255, 55, 0}, "orange");

  const Texture gradient = ReadTexture(folder.path / "viewport" / "Ramp.png");
  ASSERT_EQ(gradient.width, 64);
  for (const int x : {0, 21, 42, 63}) {
    const int level = static_cast<int>(x / 63.0 * 255.0);
    ExpectPixel(gradient, x, 10, {level, level, level}, "the ramp");
  }
}

// A network node holding the host's own bitmap shader of the quadrants picture: the viewport
// samples the host shader, which shows its picture as the image node does (the document works
// in linear colour: the orange quadrant's 128 comes out 55).
TEST(ViewportTextures, AHostBitmapShadersNodeShowsItsPicture) {
  const testsupport::RunFolder folder("viewport_host_bitmap");
  const fs::path picture = folder.path / "quadrants.png";
  WriteQuadrants(picture);
  constexpr int kHostShaderNode = 1034190;
  const json node = {{"type", kHostShaderNode},
                     {"name", "Held"},
                     {"position", {100, 100, 0}},
                     {"shaders", json::array({{{"type", "bitmap"},
                                               {"name", "Quadrants"},
                                               {"parameters", {{"1000", {{"file", picture.string()}}}}}}})},
                     {"parameters", {{"201", {{"link", "Quadrants"}}}}}};
  const auto run = ShowInViewport(folder.path, json::array({NetworkMaterial("Held", node)}));
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  const Texture held = ReadTexture(folder.path / "viewport" / "Held.png");
  ASSERT_EQ(held.width, 64) << Joined(run.lines);
  ExpectPixel(held, 2, 2, {0, 255, 0}, "green");
  ExpectPixel(held, 61, 2, {0, 0, 255}, "blue");
  ExpectPixel(held, 2, 61, {255, 255, 255}, "white");
  ExpectPixel(held, 61, 61, {255, 55, 0}, "orange");
}

// The viewport samples the colour operators and the layer node on the CPU as the renderer
// would shade them: a colour correction that takes the saturation out of red leaves its
// lightness, a conversion to HSV gives orange's hue, saturation and value, the random node's
// grey follows its seed alone, and a layer multiplied half over the one below blends the two.
TEST(ViewportTextures, ColourOperatorsAndLayersAreSampledWithTheirFormulas) {
  const testsupport::RunFolder folder("viewport_operators");
  const auto id = [](const char* entry, const char* parameter) { return std::to_string(NameId(entry, parameter)); };
  json layers = NetworkNode("Layers", kRendererNode, "layer_rgba",
                            {{id("layer_rgba", "input1"), {0.8, 0.4, 0.2}},
                             {id("layer_rgba", "enable2"), true},
                             {id("layer_rgba", "input2"), {0.5, 0.5, 0.5}},
                             {id("layer_rgba", "operation2"), 23},
                             {id("layer_rgba", "mix2"), 0.5}});
  const struct {
    const char* material;
    json node;
    std::array<int, 3> expected;
  } cases[] = {
      {"Greyed", NetworkNode("Correct", kRendererNode, "color_correct",
                             {{id("color_correct", "input"), {1.0, 0.0, 0.0}}, {id("color_correct", "saturation"), 0.0}}),
       {128, 128, 128}},
      {"Hsv", NetworkNode("Convert", kRendererNode, "color_convert",
                          {{id("color_convert", "input"), {1.0, 0.5, 0.0}}, {id("color_convert", "from"), 0}, {id("color_convert", "to"), 4}}),
       {21, 255, 255}},
      {"Seeded", NetworkNode("Random", kRendererNode, "random", {{id("random", "grayscale"), true}}), {158, 158, 158}},
      {"Reseeded", NetworkNode("Random", kRendererNode, "random", {{id("random", "grayscale"), true}, {id("random", "seed"), 1}}),
       {13, 13, 13}},
      {"Layered", layers, {153, 77, 38}},
  };
  json materials = json::array();
  for (const auto& c : cases) materials.push_back(NetworkMaterial(c.material, c.node));
  const auto run = ShowInViewport(folder.path, materials);
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  for (const auto& c : cases) {
    const Texture texture = ReadTexture(folder.path / "viewport" / (std::string(c.material) + ".png"));
    ASSERT_EQ(texture.width, 64) << c.material << "\n" << Joined(run.lines);
    for (const int at : {0, 40}) ExpectPixel(texture, at, 63 - at, c.expected, c.material);
  }
}

// A vertex colour as a document holds it: the bytes the plug-in's own data type writes, with
// the type registered for the moment as the plug-in registers it (the registry is left as a
// new host has it).
json VertexColour(Int32 mode, const Vector& colour) {
  OstrelVColorData value;
  value.mode = mode;
  value.color = colour;
  std::vector<unsigned char> bytes;
  if (const OstrelDataTypeRow* row = FindOstrelDataTypeRow(kVertexColorDataTypeId); row && RegisterOstrelDataType(*row)) {
    HyperFile file;
    if (file.WriteGeData(GeData(kVertexColorDataTypeId, value))) bytes = file.GetBytes();
  }
  HostTestResetRegistry();
  EXPECT_FALSE(bytes.empty());
  return {{"data", {{"type", kVertexColorDataTypeId}, {"bytes", OIIO::Strutil::base64_encode(std::string(bytes.begin(), bytes.end()))}}}};
}

// The colour arithmetic and the two-layer blend take their constant inputs as vertex colours:
// a colour, or a vector kept as typed (negated here into a colour); the colour mix takes
// plain colours.
TEST(ViewportTextures, ConstantVertexColoursFeedTheColourArithmetic) {
  const testsupport::RunFolder folder("viewport_vertex_colours");
  const auto id = [](const char* entry, const char* parameter) { return std::to_string(NameId(entry, parameter)); };
  const auto binary = [&](const char* entry, const Vector& a, const Vector& b) {
    return NetworkNode("Binary", kRendererNode, entry,
                       {{id(entry, "input1"), VertexColour(1, a)}, {id(entry, "input2"), VertexColour(1, b)}});
  };
  const struct {
    const char* material;
    json node;
    std::array<int, 3> expected;
  } cases[] = {
      {"Added", binary("add", Vector(0.2, 0.1, 0.0), Vector(0.3, 0.2, 0.1)), {128, 77, 26}},
      {"Subtracted", binary("subtract", Vector(0.75, 0.5, 0.25), Vector(0.25, 0.25, 0.25)), {128, 64, 0}},
      {"Multiplied", binary("multiply", Vector(0.5, 1.0, 0.25), Vector(1.0, 0.5, 1.0)), {128, 128, 64}},
      {"Negated", NetworkNode("Negate", kRendererNode, "negate", {{id("negate", "input"), VertexColour(2, Vector(-0.5, -0.25, 0.0))}}),
       {128, 64, 0}},
      {"Blended", NetworkNode("Blend", kRendererNode, "alLayer",
                              {{id("alLayer", "mix"), 0.5},
                               {id("alLayer", "layer1"), VertexColour(1, Vector(1.0, 0.0, 0.0))},
                               {id("alLayer", "layer2"), VertexColour(1, Vector(0.0, 0.0, 1.0))}}),
       {128, 0, 128}},
      // Colour-and-alpha inputs hold plain colours, which the viewport reads as such.
      {"Mixed", NetworkNode("Mix", kRendererNode, "mix_rgba",
                            {{id("mix_rgba", "mix"), 0.5}, {id("mix_rgba", "input1"), {1.0, 0.0, 0.0}},
                             {id("mix_rgba", "input2"), {0.0, 0.0, 1.0}}}),
       {128, 0, 128}},
  };
  json materials = json::array();
  for (const auto& c : cases) materials.push_back(NetworkMaterial(c.material, c.node));
  const auto run = ShowInViewport(folder.path, materials);
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  for (const auto& c : cases) {
    const Texture texture = ReadTexture(folder.path / "viewport" / (std::string(c.material) + ".png"));
    ASSERT_EQ(texture.width, 64) << c.material << "\n" << Joined(run.lines);
    ExpectPixel(texture, 20, 20, c.expected, c.material);
  }
}

// A missing file shows red; a node the viewport has no formula for shows what feeds its
// default input, black with nothing there; neither is reported on the console; the host's
// own materials are not asked.
TEST(ViewportTextures, WhatTheViewportCannotShowHasADefinedColourAndNoLine) {
  const testsupport::RunFolder folder("viewport_network_gaps");
  const fs::path missing = folder.path / "missing.png";
  const auto run = ShowInViewport(folder.path, {NetworkMaterial("Lost", ImageNode(missing)),
                                                NetworkMaterial("Noisy", NetworkNode("Noise", kRendererNode, "noise"))});
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  for (const std::string& line : run.lines) {
    EXPECT_EQ(line.find("The viewport texture of material"), std::string::npos) << Joined(run.lines);
    EXPECT_EQ(line.find(missing.string()), std::string::npos) << Joined(run.lines);
  }
  const Texture lost = ReadTexture(folder.path / "viewport" / "Lost.png");
  const Texture noisy = ReadTexture(folder.path / "viewport" / "Noisy.png");
  ASSERT_EQ(lost.width, 64);
  ASSERT_EQ(noisy.width, 64);
  for (const int at : {0, 31, 63}) {
    ExpectPixel(lost, at, at, {255, 0, 0}, "the missing file");
    ExpectPixel(noisy, at, at, {0, 0, 0}, "the noise node");
  }
  EXPECT_FALSE(fs::exists(folder.path / "viewport" / "Red.png")) << "the cube example's own material";
}

// ---- a node material's texture swatch

// A 2 x 2 picture: red, green above; blue, white below.
constexpr std::array<std::array<int, 3>, 4> kCheckerTexels{{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}}};

void WriteChecker(const fs::path& file) {
  std::vector<unsigned char> pixels;
  for (const auto& texel : kCheckerTexels)
    for (const int c : texel) pixels.push_back(static_cast<unsigned char>(c));
  OIIO::ImageBuf image(OIIO::ImageSpec(2, 2, 3, OIIO::TypeDesc::UINT8), pixels.data());
  ASSERT_TRUE(image.write(file.string())) << image.geterror();
}

// Which of the checker's texels a pixel shows: each channel lit or dark, whatever the light's
// fall-off across the swatch; -1 for a colour that is none of them.
int CheckerTexelAt(const Texture& texture, int x, int y) {
  const std::array<int, 3> pixel = texture.At(x, y);
  for (size_t i = 0; i < kCheckerTexels.size(); ++i) {
    bool same = true;
    for (int c = 0; c < 3; ++c) same = same && (pixel[c] > 128) == (kCheckerTexels[i][c] > 128);
    if (same) return static_cast<int>(i);
  }
  return -1;
}

// The swatch of the image node feeding the base colour is the texture the viewport draws with:
// each point of it takes the image at its own uv, so the picture's four texels fill the square's
// four quarters, out to its corners, upright as in the picture (and as the shader-network
// material's texture shows it), and the node's s/t scale of 2 repeats the picture twice along
// each side.
TEST(ViewportTextures, AnImageNodesTextureShowsThePictureAtEveryUvAndTilesByItsScale) {
  const testsupport::RunFolder folder("viewport_checker");
  const fs::path picture = folder.path / "checker.png";
  WriteChecker(picture);
  const auto material = [&](const std::string& name, double scale) {
    return NodeMaterial(name, {{"id", "image"},
                               {"asset", "com.quandrel.ostrel.shader.image"},
                               {"ports", {{"filename", "file://" + picture.string()}, {"sscale", scale}, {"tscale", scale}}}});
  };
  const auto run = ShowInViewport(folder.path, {material("Once", 1.0), material("Twice", 2.0)});
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  const Texture once = ReadTexture(folder.path / "viewport" / "Once_base.color.png");
  const Texture twice = ReadTexture(folder.path / "viewport" / "Twice_base.color.png");
  ASSERT_EQ(once.width, 64);
  ASSERT_EQ(twice.width, 64);

  std::array<bool, 4> seen{};
  for (const int row : {0, 1})
    for (const int column : {0, 1}) {
      const int texel = CheckerTexelAt(once, 16 + 32 * column, 16 + 32 * row);
      ASSERT_GE(texel, 0) << "the quarter " << column << ", " << row << " shows none of the picture's texels";
      EXPECT_FALSE(seen[texel]) << "the texel " << texel << " fills two quarters";
      seen[texel] = true;
      EXPECT_EQ(texel, 2 * row + column) << "the quarter " << column << ", " << row << " of the picture";
      EXPECT_EQ(CheckerTexelAt(once, 2 + 59 * column, 2 + 59 * row), texel) << "the corner of the quarter";
    }
  // Twice: each of the sixteen cells shows what the quarter of the same place in the picture does.
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column)
      EXPECT_EQ(CheckerTexelAt(twice, 8 + 16 * column, 8 + 16 * row),
                CheckerTexelAt(once, 16 + 32 * (column % 2), 16 + 32 * (row % 2)))
          << "the cell " << column << ", " << row;
}

// A picture of one colour, 4 x 4.
void WriteSolid(const fs::path& file, std::array<unsigned char, 3> colour) {
  std::vector<unsigned char> pixels;
  for (int i = 0; i < 16; ++i) pixels.insert(pixels.end(), colour.begin(), colour.end());
  OIIO::ImageBuf image(OIIO::ImageSpec(4, 4, 3, OIIO::TypeDesc::UINT8), pixels.data());
  ASSERT_TRUE(image.write(file.string())) << image.geterror();
}

// Another program paints the picture red while the viewport shows the shader-network material
// that reads it. The viewport keeps the blue it read: also once the material changed and is
// sampled anew, since the plug-in keeps the pictures of its image nodes. The host's Reload
// Textures tells the plug-in to let them go (core message 112008) and makes the materials'
// textures again: then the viewport shows the red picture.
TEST(ViewportTextures, APictureChangedOnDiskShowsOnceTheUserReloadsTheTextures) {
  const testsupport::RunFolder folder("viewport_reload");
  const fs::path picture = folder.path / "paint.png";
  WriteSolid(picture, {0, 0, 255});
  WriteSolid(folder.path / "red.png", {255, 0, 0});
  const json edits = {
      {"edits",
       {{{"edit", "file"}, {"file", picture.string()}, {"source", (folder.path / "red.png").string()}},
        {{"edit", "parameters"}, {"material", "Photo"}, {"parameters", {{"208", true}}}},
        {{"edit", "command"}, {"command", 1062010}}}}};
  const auto run = ViewportSession(folder.path, json::array({NetworkMaterial("Photo", ImageNode(picture))}), edits.dump());
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  EXPECT_TRUE(HasLine(run.lines, "host: textures reload: the plug-ins let the pictures they keep go (core message 112008)"))
      << Joined(run.lines);
  const struct {
    const char* frame;
    std::array<int, 3> colour;
  } draws[] = {{"0000", {0, 0, 255}}, {"0001", {0, 0, 255}}, {"0002", {0, 0, 255}}, {"0003", {255, 0, 0}}};
  for (const auto& draw : draws) {
    const Texture texture = ReadTexture(folder.path / "viewport" / (std::string("Photo_") + draw.frame + ".png"));
    ASSERT_EQ(texture.width, 64) << draw.frame << "\n" << Joined(run.lines);
    ExpectPixel(texture, 32, 32, draw.colour, draw.frame);
  }
}

}  // namespace

}  // namespace viewport_textures_test
