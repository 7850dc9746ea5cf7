// What a new user tried with the example documents, with unusual textures and imports, with
// the exports' options and with the render script: each run through the `host` program shows
// its feature or says what it did and why, in one line of the console. And every example
// document shows its feature in its picture: where it shows, its colours differ from a plain
// cube's.
#include <gtest/gtest.h>

#include <OpenImageIO/imageio.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "support/PictureFile.h"
#include "support/RenderScript.h"
#include "support/TempFolderTree.h"
#include "support/UserCaseFiles.h"

namespace examples_and_messages_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;

namespace {

using testsupport::Joined;
using testsupport::LinesWith;
using testsupport::Picture;
using testsupport::Rgb;

const std::string kExamples = std::string(TAMRIK_SOURCE_DIR) + "/examples/";

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}


// A program run in `folder` with its standard error among the lines.
testsupport::ProgramRun RunWithErrors(const std::string& program, std::vector<std::string> args, const fs::path& folder) {
  args.insert(args.begin(), {"-c", "exec \"$0\" \"$@\" 2>&1", program});
  return testsupport::RunProgram("/bin/sh", args, folder.string());
}

// The cube example with a change: its document text.
std::string CubeWith(const std::function<void(nlohmann::json&)>& change) {
  nlohmann::json document = nlohmann::json::parse(ReadText(kExamples + "cube.json"));
  change(document);
  return document.dump(1);
}

// The cube's material takes its colour from a bitmap of `file` (in the case's folder).
std::string CubeTexturedBy(const std::string& file) {
  return CubeWith([&](nlohmann::json& document) {
    nlohmann::json& red = document["materials"][0];
    red["shaders"] = {{{"type", "bitmap"}, {"name", "Tex"}, {"parameters", {{"1000", {{"file", "{dir}/" + file}}}}}}};
    red["parameters"]["8000"] = {{"link", "Tex"}};
  });
}

// An 8 x 8 EXR whose only channels are the named ones, as the image library writes it.
std::string ExrWithChannels(const std::vector<std::string>& names) {
  const TempFolderTree folder;
  const std::string file = folder.Path("channels.exr");
  OIIO::ImageSpec layout(8, 8, static_cast<int>(names.size()), OIIO::TypeDesc::HALF);
  layout.channelnames = names;
  std::vector<float> pixels(8 * 8 * names.size(), 0.5f);
  auto out = OIIO::ImageOutput::create(file);
  if (!out || !out->open(file, layout) || !out->write_image(OIIO::TypeDesc::FLOAT, pixels.data()) || !out->close())
    return std::string();
  return ReadText(file);
}

// How many pixels of two pictures of one size differ in colour by more than a few levels.
long DifferingPixels(const Picture& a, const Picture& b) {
  long differing = 0;
  for (Int32 y = 0; y < a->GetBh(); ++y)
    for (Int32 x = 0; x < a->GetBw(); ++x) {
      const Rgb p = testsupport::PixelAt(a, x, y), q = testsupport::PixelAt(b, x, y);
      differing += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 24 ? 1 : 0;
    }
  return differing;
}

// The plain cube at the size of `picture`, rendered in `folder`.
Picture PlainCubeLike(const Picture& picture, const fs::path& folder) {
  const fs::path document = folder / "plain_cube.json", image = folder / "plain_cube.png";
  std::ofstream(document) << CubeWith([&](nlohmann::json& cube) {
    cube["renderData"][0]["parameters"]["5008"] = picture->GetBw();
    cube["renderData"][0]["parameters"]["5009"] = picture->GetBh();
  });
  const auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-render", document.string(), "-oimage", image.string()});
  EXPECT_EQ(run.status, 0) << Joined(run.lines);
  return testsupport::LoadPicture(image);
}

// The picture of `file` shows something beside a plain cube: a fortieth of it differs in colour
// (the displaced cube's bumps differ in about a twenty-fifth; a picture that shows nothing of
// its feature, in none).
void DiffersFromAPlainCube(const fs::path& file) {
  const Picture picture = testsupport::LoadPicture(file);
  ASSERT_TRUE(picture) << file;
  const Picture cube = PlainCubeLike(picture, file.parent_path());
  ASSERT_TRUE(cube);
  EXPECT_GT(DifferingPixels(picture, cube), long(picture->GetBw()) * picture->GetBh() / 40) << file;
}

// The operator example: the cube the operators round, lift and light brighter is there, and
// not where the plain cube is.
void TheOperatedCubeShows(const fs::path& dir) {
  const Picture picture = testsupport::LoadPicture(dir / "out.png");
  ASSERT_TRUE(picture);
  long opaque = 0;
  for (Int32 y = 0; y < picture->GetBh(); ++y)
    for (Int32 x = 0; x < picture->GetBw(); ++x) opaque += picture->GetAlphaPixel(x, y) > 127;
  EXPECT_GT(opaque, long(picture->GetBw()) * picture->GetBh() / 10) << "the cube is there";
  DiffersFromAPlainCube(dir / "out.png");
}

// The legacy overlay's text is light ink near the picture's bottom, over the dark sphere and
// the see-through background alike.
void TheOverlayShows(const fs::path& dir) {
  const Picture picture = testsupport::LoadPicture(dir / "out.png");
  ASSERT_TRUE(picture);
  long ink = 0;
  for (Int32 y = picture->GetBh() * 2 / 3; y < picture->GetBh(); ++y)
    for (Int32 x = 0; x < picture->GetBw(); ++x)
      ink += picture->GetAlphaPixel(x, y) == 255 && testsupport::PixelAt(picture, x, y).Sum() > 3 * 200;
  EXPECT_GT(ink, 50) << "the overlay's letters";
}

// A run of the host as a user tried it, in a folder of its own: "{dir}" in a file's text or
// an argument stands for the folder.
struct UserCase {
  const char* tried;
  std::vector<std::pair<std::string, std::string>> files;  // name → text
  std::vector<std::string> args;
  int status;
  std::vector<std::vector<std::string>> lines;  // for each entry, exactly one line holds all its parts
  std::vector<std::string> absent = {};         // texts no line holds
  std::vector<std::string> written = {};        // files the run writes into the folder
  std::function<void(const fs::path& dir)> check = {};
  std::vector<std::pair<std::string, std::string>> links = {};  // symbolic link → its target
};

void RunUserCase(const UserCase& c) {
  SCOPED_TRACE(c.tried);
  const TempFolderTree folder;
  const fs::path dir = folder.Root();
  const auto withFolder = [&](std::string text) { return testsupport::WithFolder(std::move(text), dir); };
  testsupport::WriteCaseFiles(c.files, dir);
  for (const auto& [link, target] : c.links) fs::create_symlink(target, dir / link);
  std::vector<std::string> args{"-plugins", TAMRIK_PLUGINS_DIR};
  for (const std::string& arg : c.args) args.push_back(withFolder(arg));
  const auto run = RunWithErrors(TAMRIK_HOST_EXE, args, dir);
  EXPECT_EQ(run.status, c.status) << Joined(run.lines);
  for (const std::vector<std::string>& parts : c.lines) {
    EXPECT_EQ(testsupport::LinesWithAll(run.lines, parts), 1u) << parts.front() << "\n" << Joined(run.lines);
  }
  for (const std::string& text : c.absent) EXPECT_EQ(LinesWith(run.lines, text), 0u) << text << "\n" << Joined(run.lines);
  for (const std::string& name : c.written) EXPECT_TRUE(fs::exists(dir / name)) << name << "\n" << Joined(run.lines);
  if (c.check) c.check(dir);
}

const char* const kUnknownNodeMaterialx = R"(<?xml version="1.0"?>
<materialx version="1.38">
  <fancy_surface name="surf" type="surfaceshader">
    <input name="base_color" type="color3" value="1, 0, 0" />
  </fancy_surface>
  <surfacematerial name="Mat" type="material">
    <input name="surfaceshader" type="surfaceshader" nodename="surf" />
  </surfacematerial>
</materialx>
)";

// Each of these once showed nothing of what it was for, or went on without the word the user
// needed; each now shows its feature or says what it did, and why.
TEST(ExamplesAndMessages, WhatANewUserTriedShowsItsFeatureOrSaysWhy) {
  const std::vector<UserCase> cases = {
      {"the operator graph example",
       {},
       {"-render", kExamples + "operator_graph.json", "-oimage", "{dir}/out.png"},
       0,
       {{"host: frame 0 saved to "}},
       {"WARNING", "changes nothing"},
       {"out.png"},
       TheOperatedCubeShows},
      {"the legacy overlay example",
       {},
       {"-render", kExamples + "legacy_overlay_denoiser.json", "-oimage", "{dir}/out.png"},
       0,
       {{"host: frame 0 saved to "}},
       {"WARNING", "outputs are skipped"},
       {"out.png"},
       TheOverlayShows},
      {"an EXR texture whose only channels are foo.X and foo.Y",
       {{"doc.json", CubeTexturedBy("xy.exr")}, {"xy.exr", ExrWithChannels({"foo.X", "foo.Y"})}},
       {"-render", "{dir}/doc.json", "-oimage", "{dir}/out.png"},
       0,
       {{"WARNING", "texture \"", "xy.exr\" has no colour channel (R, G, B, A or Y), only foo.X, foo.Y",
         "its first is read as grey"}},
       {},
       {"out.png"}},
      {"a texture that is a loop of symbolic links",
       {{"doc.json", CubeTexturedBy("loopA.png")}},
       {"-render", "{dir}/doc.json", "-oimage", "{dir}/out.png"},
       0,
       {{"WARNING", "cannot read texture \"", "loopA.png\": the file cannot be opened: too many levels of symbolic links",
         "rendering its missing-texture colour"}},
       {},
       {"out.png"},
       {},
       {{"loopA.png", "loopB.png"}, {"loopB.png", "loopA.png"}}},
      {"a MaterialX import naming an unknown node type",
       {{"answers.json", R"({"steps": [{"fileRequest": "{dir}/unknown.mtlx"}]})"}, {"unknown.mtlx", kUnknownNodeMaterialx}},
       {"-load", kExamples + "cube.json", "-command", "1053547", "-answers", "{dir}/answers.json"},
       0,
       {{"WARNING", "MaterialX: unknown node type fancy_surface of surf is skipped"},
        {"No materials imported: ", "unknown.mtlx holds no shaders"}}},
      {"the bake texture answers",
       {},
       {"-load", kExamples + "bake.json", "-command", "1041323", "-answers", kExamples + "answers/bake_texture.json"},
       0,
       {{"Bake texture written to ", "/Plane.png"}},
       {},
       {"Plane.png"}},
      {"the write texture answers",
       {},
       {"-load", kExamples + "node_texture.json", "-command", "1059139", "-answers", kExamples + "answers/write_texture.json"},
       0,
       {{"Texture written to ", "/flat.png"}, {"host: message box: Texture is written successfully"}},
       {},
       {"flat.png"}},
      {"a MaterialX export of host standard materials in the material mode",
       {},
       {"-ostrelMaterialExport",
        "scene=" + kExamples + "materials.json;filename={dir}/m.mtlx;format=mtlx;mtlx_mode=material;materials=Plain,Glass"},
       0,
       {{"Exporting Plain, Glass to ", "/m.mtlx"},
        {"WARNING", "Material Plain is written without a shader: mtlx_mode=material writes the renderer's node and "
                    "shader-network materials"},
        {"WARNING", "Material Glass is written without a shader"}},
       {},
       {"m.mtlx"}},
      {"a scene export to a format named by an extension",
       {},
       {"-ostrelSceneExport", "scene=" + kExamples + "cube.json;filename={dir}/s.osc;format=usda"},
       0,
       {{"WARNING", "no scene format named \"usda\"", "the formats it writes: OSC (.osc, .osc.gz), USD (.usd, .usda, .usdc)"}},
       {},
       {"s.osc"}},
  };
  for (const UserCase& c : cases) RunUserCase(c);
}

// A copy of the render script in a tree of its own beside a package script and a build tool
// that stand in for the real ones: `cmake` prints as much as a build does and, unless told to
// fail, makes a host program that names its arguments.
void MakeCloneWithBuildTool(TempFolderTree& clone, bool fails) {
  fs::create_directories(fs::path(clone.Path("scripts")));
  fs::copy_file(std::string(TAMRIK_SOURCE_DIR) + "/scripts/render.sh", clone.Path("scripts/render.sh"));
  clone.AddFile("scripts/deps.sh", "#!/bin/sh\necho 'deps: nothing to install'\n");
  std::string tool = "#!/bin/sh\nfor i in $(seq 1 300); do echo \"[$i/300] Building CXX object unit$i.cpp.o\"; done\n";
  tool += fails ? "echo 'unit300.cpp:1:1: error: the last unit fails'\nexit 1\n"
                : "if [ \"$1\" = --build ]; then mkdir -p \"$2/bin\"; printf '#!/bin/sh\\necho \"host ran: $*\"\\n' > \"$2/bin/host\";"
                  " chmod +x \"$2/bin/host\"; fi\n";
  clone.AddFile("tools/cmake", tool);
  for (const char* script : {"scripts/render.sh", "scripts/deps.sh", "tools/cmake"})
    fs::permissions(clone.Path(script), fs::perms::owner_all, fs::perm_options::add);
}

// The render script on a fresh clone says in one line that it builds an optimised build first
// and where, keeps the build's output in a log, and shows its end only when the build fails.
TEST(ExamplesAndMessages, TheRenderScriptSaysItBuildsFirstAndKeepsTheBuildsLinesInALog) {
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "a failing build" : "a build that succeeds");
    TempFolderTree clone;
    MakeCloneWithBuildTool(clone, fails);
    const std::string path = clone.Path("tools") + ":" + std::getenv("PATH");
    const auto run = RunWithErrors("/usr/bin/env",
                                   {"-u", "BUILD_DIR", "PATH=" + path, clone.Path("scripts/render.sh"), "doc.json", "out.png"},
                                   clone.Root());
    const std::string build = clone.Path("build-render");
    EXPECT_EQ(LinesWith(run.lines, "making an optimised build in " + build + " first"), 1u) << Joined(run.lines);
    EXPECT_TRUE(fs::exists(build + "/build.log"));
    EXPECT_NE(ReadText(build + "/build.log").find("[300/300] Building CXX object"), std::string::npos);
    if (fails) {
      EXPECT_EQ(run.status, 1) << Joined(run.lines);
      EXPECT_EQ(LinesWith(run.lines, "error: the last unit fails"), 1u) << Joined(run.lines);
      EXPECT_EQ(LinesWith(run.lines, "the optimised build in " + build + " failed"), 1u) << Joined(run.lines);
      EXPECT_LE(run.lines.size(), 50u) << "the log's end, not all of it";
    } else {
      EXPECT_EQ(run.status, 0) << Joined(run.lines);
      EXPECT_EQ(LinesWith(run.lines, "Building CXX object"), 0u) << Joined(run.lines);
      EXPECT_EQ(LinesWith(run.lines, "host ran: -plugins " + build + "/plugins -render doc.json -oimage out.png"), 1u)
          << Joined(run.lines);
    }
  }
}

// ---- every example shows its feature in its picture

// The example documents (not the interactive render's edits beside them), by name.
std::vector<std::string> ExampleDocuments() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(kExamples))
    if (entry.path().extension() == ".json" && entry.path().stem() != "cube_ipr_edits") names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Examples whose feature is not in their picture, and where it shows instead.
const std::map<std::string, std::string> kFeatureElsewhere = {
    {"cube", "the plain cube itself, the others' reference"},
    {"cube_selected", "a selected cube for the commands that work on the selection (HostAnswersTest)"},
    {"denoise", "a cube whose render settings name the denoiser's frames, for its Denoise button (DenoiseAnswersTest)"},
    {"network_material", "the material conversions, which keep the picture as it was (NodeMaterialConversionTest)"},
    {"undrawable", "the warning naming what the renderer cannot draw (SceneKindsPictureTest)"},
};

class ExamplePicture : public testing::TestWithParam<std::string> {};

// A good run of an example says no warning and its picture differs from a plain cube's where
// its feature shows: an example whose feature a render drops looks like the cube (or shows
// nothing at all).
TEST_P(ExamplePicture, DiffersFromAPlainCubesWithoutAWarning) {
  const std::string example = GetParam();
  if (kFeatureElsewhere.count(example)) GTEST_SKIP() << example << ": " << kFeatureElsewhere.at(example);
  // A copy of the folder: the files an example writes beside its picture (its drivers' AOV
  // files) go next to the document, and the files it reads are its neighbours.
  const TempFolderTree folder;
  const fs::path copy = fs::path(folder.Root()) / "examples", image = fs::path(folder.Root()) / "example.png";
  fs::copy(kExamples, copy, fs::copy_options::recursive);
  const auto run = RunWithErrors(TAMRIK_HOST_EXE,
                                 {"-plugins", TAMRIK_PLUGINS_DIR, "-render", (copy / (example + ".json")).string(), "-oimage",
                                  image.string()},
                                 folder.Root());
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  EXPECT_EQ(LinesWith(run.lines, "WARNING"), 0u) << Joined(run.lines);
  EXPECT_EQ(LinesWith(run.lines, "ERROR"), 0u) << Joined(run.lines);
  DiffersFromAPlainCube(image);
}

INSTANTIATE_TEST_SUITE_P(Examples, ExamplePicture, testing::ValuesIn(ExampleDocuments()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace

}  // namespace examples_and_messages_test
