// The shader network editor's texture menu through `host` answers files: "Write texture..."
// renders the shader selected in the graph into a picture of the size, format and depth the
// write-texture dialog asks for (read back with the image library: its colour in the space the
// depth calls for; one picture per tile or frame for a UDIM, TILE or '#' name), and "Load
// textures..." makes an image node for every texture of a folder.
#include <gtest/gtest.h>

#include <OpenImageIO/imagebuf.h>
#include <OpenImageIO/imagebufalgo.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>
#include <vector>

#include "plugin/util/ids/HashName.h"
#include "support/RenderScript.h"
#include "support/TempFolderTree.h"

namespace shader_network_textures_test {  // this file's helpers and tests, apart from its neighbours'

using json = nlohmann::json;

namespace {

using testsupport::Joined;

constexpr const char* kImageFilename = "1737748425";

// examples/network_graph.json: the material Blue, whose graph holds its surface alone.
json NetworkGraphExample() {
  std::ifstream in(std::string(TAMRIK_SOURCE_DIR) + "/examples/network_graph.json");
  return json::parse(in);
}

// A picture of 4 x 4 pixels of one colour.
bool WriteFlatPicture(const std::string& path, const std::array<float, 3>& colour, OIIO::TypeDesc type) {
  OIIO::ImageBuf picture(OIIO::ImageSpec(4, 4, 3, type));
  OIIO::ImageBufAlgo::fill(picture, colour);
  return picture.write(path);
}

// An image node of the graph reading the file.
json ImageNode(const std::string& name, int x, int y, const std::string& file) {
  return {{"type", 1033990},
          {"name", name},
          {"position", {x, y, 0}},
          {"parameters", {{"200", NameId("image")}, {kImageFilename, {{"file", file}}}}}};
}

// An "add" node "Sum" at (200, 300) of the image nodes "Wood" (at (20, 250)) and "Stone" (at
// (20, 350)) reading the files.
void AddSumOfTwoImages(json& graph, const std::string& wood, const std::string& stone) {
  graph["nodes"].push_back(ImageNode("Wood", 20, 250, wood));
  graph["nodes"].push_back(ImageNode("Stone", 20, 350, stone));
  graph["nodes"].push_back({{"type", 1033990}, {"name", "Sum"}, {"position", {200, 300, 0}}, {"parameters", {{"200", NameId("add")}}}});
  for (const auto& [from, input] : {std::pair{"Wood", "input1"}, std::pair{"Stone", "input2"}})
    graph["connections"].push_back({{"from", from}, {"output", 0}, {"to", "Sum"}, {"input", NameId("add", input)}});
}

// The steps that click the shader at the point of the graph and write it through the dialog: to
// the file, in the format and depth when given, width x height pixels; then the message box's OK.
std::string WriteTextureSteps(std::pair<int, int> at, const std::string& file, int width, int height, const char* format = nullptr,
                              const char* depth = nullptr) {
  const auto set = [](int gadget, const std::string& value) {
    return R"({"dialog": 1037830, "set": )" + std::to_string(gadget) + R"(, "value": )" + value + "},\n";
  };
  std::string steps = R"({"dialog": 1033989, "mouse": 1002, "at": [)" + std::to_string(at.first) + ", " + std::to_string(at.second) +
                      "]},\n" + R"({"dialog": 1033989, "menu": "Write texture..."},)" + "\n";
  steps += set(101, "\"" + file + "\"");
  if (format) steps += set(103, "\"" + std::string(format) + "\"");
  if (depth) steps += set(105, "\"" + std::string(depth) + "\"");
  steps += set(107, std::to_string(width)) + set(109, std::to_string(height));
  return steps + R"({"dialog": 1037830, "press": 112}, {"messageBox": "ok"})";
}

// examples/network_graph.json whose material Blue holds, beside its surface, an unconnected
// flat shader of a linear colour (0.2, 0.6, 0.9) at (100, 300).
std::string WithFlatShader(TempFolderTree& folder) {
  json document = NetworkGraphExample();
  document["materials"][0]["graph"]["nodes"].push_back(
      {{"type", 1033990},
       {"name", "Flat"},
       {"position", {100, 300, 0}},
       {"parameters", {{"200", NameId("flat")}, {std::to_string(NameId("flat", "color")), {0.2, 0.6, 0.9}}}}});
  const std::string path = folder.Path("flat_shader.json");
  std::ofstream(path) << document.dump(1);
  return path;
}

testsupport::ProgramRun RunEditor(TempFolderTree& folder, const std::string& document, const std::string& steps,
                                  const std::string& saved = "") {
  const std::string answers = folder.AddFile("answers.json", "{\"steps\": [" + steps + "]}");
  std::vector<std::string> args = {"-plugins", TAMRIK_PLUGINS_DIR, "-load", document, "-command", "1033989", "-answers", answers};
  if (!saved.empty()) args.insert(args.end(), {"-save", saved});
  return testsupport::RunHost(args, folder.Root());
}

}  // namespace

// The flat shader, clicked in the graph, written as an 8-bit PNG shows its colour in the
// display's narrow space (sRGB: 124, 203, 243 of 255), as a 32-bit EXR in the rendering space
// (the linear colour itself); either picture has the size the dialog was given, and the run
// ends with the success message.
TEST(ShaderNetworkTextures, WriteTextureRendersTheSelectedShaderIntoThePictureTheDialogAsksFor) {
  const struct {
    const char* file;
    const char* format;
    const char* depth;
    std::array<float, 3> colour;
  } cases[] = {{"flat.png", "PNG", "8 Bit/Channel", {124 / 255.0f, 203 / 255.0f, 243 / 255.0f}},
               {"flat.exr", "OpenEXR", "32 Bit/Channel", {0.2f, 0.6f, 0.9f}}};
  TempFolderTree folder;
  const std::string document = WithFlatShader(folder);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string picture = folder.Path(c.file);
    const testsupport::ProgramRun run =
        RunEditor(folder, document, WriteTextureSteps({110, 310}, picture, 16, 8, c.format, c.depth));
    ASSERT_EQ(run.status, 0) << Joined(run.lines);
    EXPECT_NE(Joined(run.lines).find("host: message box: Texture is written successfully"), std::string::npos)
        << Joined(run.lines);
    OIIO::ImageBuf image(picture);
    ASSERT_TRUE(image.read()) << image.geterror();
    EXPECT_EQ(image.roi().width(), 16);
    EXPECT_EQ(image.roi().height(), 8);
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{15, 7}}) {
      std::array<float, 3> pixel{};
      image.getpixel(x, y, pixel.data(), 3);
      for (int channel = 0; channel < 3; ++channel)
        EXPECT_NEAR(pixel[channel], c.colour[channel], 0.01f) << "channel " << channel << " at " << x << ", " << y;
    }
  }
}

// An output name with a UDIM or TILE token writes one picture per tile the selected image node
// finds on disk, a '#' run one per frame of its sequence; each is rendered from its own tile or
// frame (red, green, blue), and a frame's picture ends under the name the '#' run gives it.
TEST(ShaderNetworkTextures, WriteTextureWritesAPictureForEveryTileOrFrameOfTheSelectedImage) {
  using Colour = std::array<float, 3>;
  const struct {
    const char* mode;
    const char* texture;
    const char* output;
    std::vector<std::tuple<std::string, std::string, Colour>> pictures;  // texture file, written file, colour
  } cases[] = {
      {"udim", "wood_<UDIM>.png", "out_<UDIM>.png",
       {{"wood_1001.png", "out_1001.png", {1, 0, 0}}, {"wood_1002.png", "out_1002.png", {0, 0, 1}}}},
      {"frames", "wood_#.png", "out_##.png",
       {{"wood_0.png", "out_00.png", {1, 0, 0}}, {"wood_1.png", "out_01.png", {0, 1, 0}}, {"wood_2.png", "out_02.png", {0, 0, 1}}}},
      {"tile", "wood<TILE>.png", "out<TILE>.png",
       {{"wood_u1_v1.png", "out_u1_v1.png", {1, 0, 0}}, {"wood_u2_v1.png", "out_u2_v1.png", {0, 1, 0}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    TempFolderTree folder;
    std::filesystem::create_directories(folder.Path("tex"));
    std::filesystem::create_directories(folder.Path("out"));
    for (const auto& [texture, written, colour] : c.pictures)
      ASSERT_TRUE(WriteFlatPicture(folder.Path("tex/" + texture), colour, OIIO::TypeDesc::UINT8)) << texture;
    json document = NetworkGraphExample();
    document["materials"][0]["graph"]["nodes"].push_back(ImageNode("Wood", 100, 300, folder.Path(std::string("tex/") + c.texture)));
    const std::string path = folder.Path("image_shader.json");
    std::ofstream(path) << document.dump(1);
    const testsupport::ProgramRun run =
        RunEditor(folder, path, WriteTextureSteps({110, 310}, folder.Path(std::string("out/") + c.output), 8, 8, "PNG"));
    ASSERT_EQ(run.status, 0) << Joined(run.lines);
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path("out"))) files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, c.pictures.size()) << "no picture is left under another name\n" << Joined(run.lines);
    for (const auto& [texture, written, colour] : c.pictures) {
      SCOPED_TRACE(written);
      OIIO::ImageBuf picture(folder.Path("out/" + written));
      ASSERT_TRUE(picture.read()) << picture.geterror() << "\n" << Joined(run.lines);
      Colour pixel{};
      picture.getpixel(4, 4, pixel.data(), 3);
      for (int channel = 0; channel < 3; ++channel) EXPECT_NEAR(pixel[channel], colour[channel], 0.01f) << "channel " << channel;
    }
  }
}

// A surface shader is no texture: writing it is refused with the reason, and nothing is written.
TEST(ShaderNetworkTextures, WriteTextureOfASurfaceShaderIsRefused) {
  TempFolderTree folder;
  std::filesystem::create_directories(folder.Path("out"));
  const testsupport::ProgramRun run =
      RunEditor(folder, WithFlatShader(folder), WriteTextureSteps({310, 110}, folder.Path("out/surface.png"), 8, 8));
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  EXPECT_NE(Joined(run.lines).find("Invalid shader! Please select a texture type shader or subnetwork!"), std::string::npos)
      << Joined(run.lines);
  EXPECT_TRUE(std::filesystem::is_empty(folder.Path("out")));
}

// A render that cannot write the chosen file (a folder has its name) is told as a failure, not
// as a written texture.
TEST(ShaderNetworkTextures, WriteTextureThatCannotWriteItsFileSaysSo) {
  TempFolderTree folder;
  std::filesystem::create_directories(folder.Path("out/flat.png"));
  const testsupport::ProgramRun run = RunEditor(folder, WithFlatShader(folder), R"({"dialog": 1033989, "mouse": 1002, "at": [110, 310]},
      {"dialog": 1033989, "menu": "Write texture..."},
      {"dialog": 1037830, "set": 101, "value": ")" + folder.Path("out/flat.png") + R"("},
      {"dialog": 1037830, "set": 107, "value": 8},
      {"dialog": 1037830, "set": 109, "value": 8},
      {"dialog": 1037830, "press": 112},
      {"messageBox": "ok"})");
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  const std::string lines = Joined(run.lines);
  EXPECT_NE(lines.find("host: message box: Failed to render the texture"), std::string::npos) << lines;
  EXPECT_EQ(lines.find("Texture is written successfully"), std::string::npos) << lines;
  EXPECT_TRUE(std::filesystem::is_directory(folder.Path("out/flat.png")));
}

// The tiles written are those every image upstream of the selected shader has: an "add" of a
// texture on tiles 1001 and 1002 and one on 1001 and 1003 writes the 1001 tile alone.
TEST(ShaderNetworkTextures, WriteTextureWritesOnlyTheTilesEveryUpstreamTextureHas) {
  TempFolderTree folder;
  std::filesystem::create_directories(folder.Path("tex"));
  std::filesystem::create_directories(folder.Path("out"));
  const std::array<float, 3> red{1, 0, 0}, green{0, 1, 0};
  for (const auto& [file, colour] : {std::pair{"wood_1001.png", red}, std::pair{"wood_1002.png", red},
                                     std::pair{"stone_1001.png", green}, std::pair{"stone_1003.png", green}})
    ASSERT_TRUE(WriteFlatPicture(folder.Path(std::string("tex/") + file), colour, OIIO::TypeDesc::UINT8)) << file;
  json document = NetworkGraphExample();
  AddSumOfTwoImages(document["materials"][0]["graph"], folder.Path("tex/wood_<UDIM>.png"), folder.Path("tex/stone_<UDIM>.png"));
  const std::string path = folder.Path("tiles.json");
  std::ofstream(path) << document.dump(1);
  const testsupport::ProgramRun run =
      RunEditor(folder, path, WriteTextureSteps({210, 310}, folder.Path("out/out_<UDIM>.png"), 8, 8, "PNG"));
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  std::vector<std::string> written;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path("out"))) written.push_back(entry.path().filename().string());
  EXPECT_EQ(written, std::vector<std::string>{"out_1001.png"}) << Joined(run.lines);
}

// An "add" of two image nodes, written as a 32-bit EXR, holds the sum of the two pictures'
// linear colours at every pixel, not either picture alone nor white.
TEST(ShaderNetworkTextures, WriteTextureOfAnAddOfTwoImagesHoldsTheirSum) {
  TempFolderTree folder;
  std::filesystem::create_directories(folder.Path("tex"));
  const std::array<float, 3> wood{0.2f, 0.1f, 0.0f}, stone{0.1f, 0.3f, 0.4f};
  for (const auto& [file, colour] : {std::pair{"wood.exr", wood}, std::pair{"stone.exr", stone}})
    ASSERT_TRUE(WriteFlatPicture(folder.Path(std::string("tex/") + file), colour, OIIO::TypeDesc::FLOAT)) << file;
  json document = NetworkGraphExample();
  AddSumOfTwoImages(document["materials"][0]["graph"], folder.Path("tex/wood.exr"), folder.Path("tex/stone.exr"));
  const std::string path = folder.Path("sum.json");
  std::ofstream(path) << document.dump(1);
  const std::string picture = folder.Path("sum.exr");
  const testsupport::ProgramRun run =
      RunEditor(folder, path, WriteTextureSteps({210, 310}, picture, 8, 8, "OpenEXR", "32 Bit/Channel"));
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  OIIO::ImageBuf image(picture);
  ASSERT_TRUE(image.read()) << image.geterror() << "\n" << Joined(run.lines);
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{4, 4}, std::pair{7, 7}}) {
    std::array<float, 3> pixel{};
    image.getpixel(x, y, pixel.data(), 3);
    for (int channel = 0; channel < 3; ++channel)
      EXPECT_NEAR(pixel[channel], wood[channel] + stone[channel], 0.01f) << "channel " << channel << " at " << x << ", " << y;
  }
}

// Without a selected shader nothing is written and the user is told so.
TEST(ShaderNetworkTextures, WriteTextureWithoutASelectedShaderSaysSo) {
  TempFolderTree folder;
  const testsupport::ProgramRun run =
      RunEditor(folder, WithFlatShader(folder), R"({"dialog": 1033989, "menu": "Write texture..."}, {"messageBox": "ok"})");
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  EXPECT_NE(Joined(run.lines).find("Please select a shader!"), std::string::npos) << Joined(run.lines);
}

// A folder that is empty, or holds no texture, makes no node; the user is told which.
TEST(ShaderNetworkTextures, LoadTexturesFromAFolderWithoutTexturesSaysSo) {
  const struct {
    std::vector<const char*> files;
    const char* message;
  } cases[] = {{{}, "The selected folder is empty"}, {{"readme.txt", "notes.md"}, "The selected folder does not contain any textures"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    TempFolderTree folder;
    std::filesystem::create_directories(folder.Path("tex"));
    for (const char* file : c.files) folder.AddFile(std::string("tex/") + file, "text");
    const std::string saved = folder.Path("after.json");
    const std::string document = folder.Path("network_graph.json");
    std::filesystem::copy_file(std::string(TAMRIK_SOURCE_DIR) + "/examples/network_graph.json", document);
    const testsupport::ProgramRun run = RunEditor(folder, document,
                                                  R"({"dialog": 1033989, "menu": "Load textures..."}, {"fileRequest": ")" +
                                                      folder.Path("tex") + R"("}, {"messageBox": "ok"})",
                                                  saved);
    ASSERT_EQ(run.status, 0) << Joined(run.lines);
    EXPECT_NE(Joined(run.lines).find(std::string("host: message box: ") + c.message), std::string::npos) << Joined(run.lines);
    const json after = json::parse(std::ifstream(saved));
    EXPECT_EQ(after["materials"][0]["graph"]["nodes"].size(), 1u) << "only the surface\n" << after["materials"][0]["graph"].dump(1);
  }
}

// A folder of a PNG, a JPEG with its .tx conversion beside it, a lone .tx and a text file
// gives an image node for the PNG, the JPEG and the lone .tx, each named after its file and
// reading it relative to the project.
TEST(ShaderNetworkTextures, LoadTexturesMakesAnImageNodeForEveryTextureOfTheFolder) {
  TempFolderTree folder;
  for (const char* file : {"tex/wood.png", "tex/metal.jpg", "tex/metal.tx", "tex/stone.tx", "tex/readme.txt"})
    folder.AddFile(file, "");
  const std::string saved = folder.Path("after.json");
  const std::string document = folder.Path("network_graph.json");
  std::filesystem::copy_file(std::string(TAMRIK_SOURCE_DIR) + "/examples/network_graph.json", document);
  const testsupport::ProgramRun run = RunEditor(
      folder, document, R"({"dialog": 1033989, "menu": "Load textures..."}, {"fileRequest": ")" + folder.Path("tex") + "\"}",
      saved);
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  std::ifstream in(saved);
  const json after = json::parse(in);
  std::map<std::string, std::string> files;
  for (const json& node : after["materials"][0]["graph"]["nodes"])
    if (node.value("name", "") != "Surface") files[node.value("name", "")] = node["parameters"][kImageFilename].value("file", "");
  EXPECT_EQ(files, (std::map<std::string, std::string>{{"wood", "tex/wood.png"}, {"metal", "tex/metal.jpg"}, {"stone", "tex/stone.tx"}}))
      << after["materials"][0]["graph"].dump(1);
}

}  // namespace shader_network_textures_test
