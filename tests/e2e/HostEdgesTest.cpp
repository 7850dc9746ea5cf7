// The `host` program at its edges: input it must refuse and writes that fail. Each case ends
// with its exit status and one line that names the place or the reason, and leaves the
// user's files as they were.
#include <gtest/gtest.h>

#include <OpenImageIO/imageio.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "support/PictureFile.h"
#include "support/RenderScript.h"
#include "support/TempFolderTree.h"
#include "support/UserCaseFiles.h"

namespace host_edges_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;

namespace {

using testsupport::Joined;
using testsupport::LinesWith;

const std::string kExamples = std::string(TAMRIK_SOURCE_DIR) + "/examples/";

// A value nested far past what the host reads: arrays around a number.
std::string Deep(int levels) { return std::string(levels, '[') + "1" + std::string(levels, ']'); }

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}


// A run of the host on files of a folder of its own: "{dir}" in an argument stands for it.
struct EdgeCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;  // name → text
  std::vector<std::string> args;
  int status;
  std::vector<std::string> line;  // the one line holds each of these
  int fileSizeLimit = 0;          // in blocks of 512 bytes; 0: none
  std::vector<std::string> alsoLine = {};  // when given, one other line holds each of these
};

// The host with its standard error among the lines (refusals of arguments go there), under a
// file-size limit when one is given (in blocks of 512 bytes): the shell sets it and becomes
// the host.
testsupport::ProgramRun RunHostUnder(const std::string& limits, std::vector<std::string> args, const fs::path& folder) {
  args.insert(args.begin(), {"-c", limits + "exec \"$0\" \"$@\" 2>&1", TAMRIK_HOST_EXE});
  return testsupport::RunProgram("/bin/sh", args, folder.string());
}

testsupport::ProgramRun RunHostWithErrors(std::vector<std::string> args, const fs::path& folder, int fileSizeLimit = 0) {
  return RunHostUnder(fileSizeLimit > 0 ? "ulimit -f " + std::to_string(fileSizeLimit) + " && " : "", std::move(args), folder);
}

void RunCase(const EdgeCase& c) {
  SCOPED_TRACE(c.name);
  const TempFolderTree folder;
  const fs::path dir = folder.Root();
  for (const auto& [name, text] : c.files) std::ofstream(dir / name, std::ios::binary) << text;
  std::vector<std::string> args{"-plugins", TAMRIK_PLUGINS_DIR};
  for (std::string arg : c.args) {
    if (const std::size_t at = arg.find("{dir}"); at != std::string::npos) arg.replace(at, 5, dir.string());
    args.push_back(arg);
  }
  const auto run = RunHostWithErrors(args, dir, c.fileSizeLimit);
  EXPECT_EQ(run.status, c.status) << Joined(run.lines);
  ASSERT_FALSE(c.line.empty());
  EXPECT_EQ(testsupport::LinesWithAll(run.lines, c.line), 1u) << Joined(run.lines);
  if (!c.alsoLine.empty()) {
    std::size_t also = 0;
    for (const std::string& line : run.lines)
      also += std::all_of(c.alsoLine.begin(), c.alsoLine.end(), [&](const std::string& part) { return line.find(part) != std::string::npos; });
    EXPECT_EQ(also, 1u) << Joined(run.lines);
  }
  for (const auto& [name, text] : c.files) EXPECT_EQ(ReadText(dir / name), text) << name;
  // Nothing else is left behind, a half-written temporary file included.
  for (const auto& entry : fs::directory_iterator(dir))
    EXPECT_TRUE(std::any_of(c.files.begin(), c.files.end(), [&](const auto& file) { return file.first == entry.path().filename(); }))
        << entry.path();
}

// Input nested deeper than the host reads is refused as it is read, with the place: copying
// or printing such a value once crashed the program.
TEST(HostEdges, DeepInputIsRefusedWithThePlace) {
  const std::string deep = Deep(20000);
  const std::vector<EdgeCase> cases = {
      {"spline segment counts",
       {{"doc.json", R"({"objects": [{"type": "spline", "points": [[0, 0, 0], [1, 0, 0]], "segments": )" + deep + "}]}"}},
       {"-load", "{dir}/doc.json"},
       1,
       {"cannot load document", "objects[0].segments[0]", "nests deeper than 1024 levels"}},
      {"a node graph's port value",
       {{"doc.json", R"({"materials": [{"type": "material", "nodeGraphs": [{"space": "com.quandrel.ostrel.nodespace",
            "nodes": [{"id": "s", "asset": "com.quandrel.ostrel.shader.standard_surface", "ports": {"specular": )" +
                         deep + "}}]}]}]}"}},
       {"-load", "{dir}/doc.json"},
       1,
       {"cannot load document", "materials[0].nodeGraphs[0].nodes[0].ports.specular", "nests deeper than 1024 levels"}},
      {"an edit's parameters",
       {{"edits.json", R"({"edits": [{"edit": "parameters", "material": "Red", "parameters": {"2100": )" + deep + "}}]}"}},
       {"-load", kExamples + "cube.json", "-ipr", "-edits", "{dir}/edits.json", "-oimage", "{dir}/ipr.png"},
       1,
       {"bad edits file", "edits[0].parameters.2100", "nests deeper than 1024 levels"}},
      {"an edit's added object",
       {{"edits.json", R"({"edits": [{"edit": "add", "add": {"type": "null", "parameters": {"7": )" + deep + "}}}]}"}},
       {"-load", kExamples + "cube.json", "-ipr", "-edits", "{dir}/edits.json", "-oimage", "{dir}/ipr.png"},
       1,
       {"bad edits file", "edits[0].add.parameters.7", "nests deeper than 1024 levels"}},
      {"an answers step's value",
       {{"answers.json", R"({"steps": [{"dialog": "Ostrel Bake Geometry", "set": 201, "value": )" + deep + "}]}"}},
       {"-load", kExamples + "cube.json", "-command", "1051627", "-answers", "{dir}/answers.json"},
       1,
       {"answers file", "steps[0].value", "nests deeper than 1024 levels"}},
  };
  for (const EdgeCase& c : cases) RunCase(c);
}

// A write that fails half-way (here: past a file-size limit) leaves the old file as it was,
// says why, and fails the run: the document, a rendered picture, an interactive render's.
TEST(HostEdges, FailedWritesKeepTheOldFileAndSayWhy) {
  const std::string oldDocument = R"({"objects": []})";
  const std::string oldPicture = "the picture of the last run";
  const std::vector<EdgeCase> cases = {
      {"-save",
       {{"doc.json", oldDocument}},
       {"-load", kExamples + "cube.json", "-save", "{dir}/doc.json"},
       1,
       {"Document \"", "doc.json\" not saved: File too large"},
       2},
      {"-oimage of a render",
       {{"cube.png", oldPicture}},
       {"-render", kExamples + "cube.json", "-oimage", "{dir}/cube.png"},
       1,
       {"Image \"", "cube.png\" not saved: File too large"},
       2},
      {"-oimage of an interactive render",
       {{"ipr.png", oldPicture}},
       {"-load", kExamples + "cube.json", "-ipr", "-oimage", "{dir}/ipr.png"},
       1,
       {"Image \"", "ipr.png\" not saved: File too large"},
       2},
      {"a folder that does not exist",
       {},
       {"-load", kExamples + "cube.json", "-save", "{dir}/missing/doc.json"},
       1,
       {"Document \"", "doc.json\" not saved: cannot create a file in", "No such file or directory"}},
  };
  for (const EdgeCase& c : cases) RunCase(c);
}

// What the program does not know is refused before anything runs: a misspelt option once
// rendered and threw the picture away, and a run without arguments started everything.
TEST(HostEdges, UnknownArgumentsAreRefusedBeforeAnythingRuns) {
  const std::vector<EdgeCase> cases = {
      {"a misspelt option",
       {},
       {"-render", kExamples + "cube.json", "-oimg", "{dir}/cube.png"},
       2,
       {"host: unknown option \"-oimg\" (host -help lists the options)"}},
      {"a stray argument", {}, {"-render", kExamples + "cube.json", "cube.png"}, 2, {"host: unknown argument \"cube.png\""}},
      {"edits without an interactive render",
       {{"edits.json", R"({"edits": []})"}},
       {"-load", kExamples + "cube.json", "-edits", "{dir}/edits.json"},
       2,
       {"host: -edits needs -ipr"}},
  };
  for (const EdgeCase& c : cases) RunCase(c);

  const TempFolderTree folder;
  const auto bare = RunHostWithErrors({}, folder.Root());
  EXPECT_EQ(bare.status, 2);
  EXPECT_EQ(LinesWith(bare.lines, "usage: host"), 1u) << Joined(bare.lines);
  EXPECT_EQ(LinesWith(bare.lines, "Tamrik started"), 0u) << Joined(bare.lines);

  // The usage lists the plug-in's options beside the host's.
  const auto help = RunHostWithErrors({"-help"}, folder.Root());
  EXPECT_EQ(help.status, 0);
  for (const char* option : {"-ostrelSceneExport ITEMS", "-ostrelMaterialExport ITEMS", "-ostrelBakeTexture ITEMS", "-oimage OUT"})
    EXPECT_EQ(LinesWith(help.lines, option), 1u) << option << "\n" << Joined(help.lines);
}

// Exports and imports that do nothing or not what was asked say so, and a run that reported an
// error fails: each of these once ended with status 0 and, but for the first, without a word.
TEST(HostEdges, ExportsAndImportsThatDoNothingSaySoAndFailTheRun) {
  const std::string cube = kExamples + "cube.json";
  const std::vector<EdgeCase> cases = {
      {"a scene export of a missing scene",
       {},
       {"-ostrelSceneExport", "scene={dir}/missing.json;filename={dir}/out.osc"},
       1,
       {"ERROR | Failed to load scene: ", "missing.json"}},
      {"a scene export to a format the renderer does not write",
       {},
       {"-ostrelSceneExport", "scene=" + cube + ";filename={dir}/out.fbx;format=FBX"},
       1,
       {"WARNING | The renderer writes no scene format named \"FBX\": the file's extension decides the format"}},
      {"a MaterialX export without its mode",
       {},
       {"-ostrelMaterialExport", "scene=" + kExamples + "materials.json;filename={dir}/out.mtlx;format=mtlx"},
       1,
       {"ERROR | Nothing exported: the material export needs mtlx_mode=look|material"}},
      {"a material export without its format",
       {},
       {"-ostrelMaterialExport", "scene=" + kExamples + "materials.json;filename={dir}/out.mtlx"},
       1,
       {"ERROR | Nothing exported: the material export needs format=osc|mtlx"}},
      {"a bake into a folder that cannot be made",
       {{"afile", "a file where the folder should be"}},
       {"-ostrelBakeTexture", "scene=" + kExamples + "bake.json;outputDir={dir}/afile/sub;object=Plane;format=png;resolution=16"},
       1,
       {"ERROR   | [render] driver /driver_Plane cannot write \"", "afile/sub/Plane.png\""}},
      {"a bake window told to bake nothing (its status line)",
       {{"answers.json", R"({"steps": [{"dialog": "Ostrel Bake Texture", "press": 1000}]})"}},
       {"-load", kExamples + "bake.json", "-command", "1041323", "-answers", "{dir}/answers.json"},
       1,
       {"ERROR | No object is specified."}},
      // The window's bake ends on its thread: what it shows then reaches the console, and the
      // driver names the file and the reason.
      {"a bake window into a folder that cannot be written",
       {{"answers.json", R"({"steps": [{"dialog": "Ostrel Bake Texture", "drop": 201, "element": "Plane"},
            {"dialog": "Ostrel Bake Texture", "set": 203, "value": "afile"},
            {"dialog": "Ostrel Bake Texture", "set": 205, "value": 16},
            {"dialog": "Ostrel Bake Texture", "set": 209, "value": "PNG"},
            {"dialog": "Ostrel Bake Texture", "press": 1000}]})"},
        {"afile", "a file where the folder should be"}},
       {"-load", kExamples + "bake.json", "-command", "1041323", "-answers", "{dir}/answers.json"},
       1,
       {"ERROR", "[render] driver /driver_Plane cannot write \"", "afile/Plane.png\": cannot create a file in \"",
        "afile\": Not a directory"},
       0,
       {"ERROR | Bake texture failed."}},
      {"a material import of a missing file",
       {{"answers.json", R"({"steps": [{"fileRequest": "missing.osc"}]})"}},
       {"-load", cube, "-command", "1053547", "-answers", "{dir}/answers.json"},
       1,
       {"ERROR | Cannot import materials from ", "missing.osc"}},
      {"a material import of a file that is no MaterialX document",
       {{"answers.json", R"({"steps": [{"fileRequest": "garbage.mtlx"}]})"}, {"garbage.mtlx", "no XML at all"}},
       {"-load", cube, "-command", "1053547", "-answers", "{dir}/answers.json"},
       1,
       {"ERROR | Cannot import materials from ", "garbage.mtlx: the file cannot be read as XML"}},
  };
  for (const EdgeCase& c : cases) RunCase(c);
}

// A misspelt key once left its element as if it were not there, without a word: each key the
// host does not read is named with its place, and the document loads as before.
TEST(HostEdges, UnknownDocumentKeysAreNamed) {
  const std::vector<EdgeCase> cases = {
      {"an object's misspelt position",
       {{"doc.json", R"({"objects": [{"type": "null", "name": "N", "postion": [0, 50, 0]}]})"}},
       {"-load", "{dir}/doc.json"},
       0,
       {"Warning: objects[0].postion: unknown key, ignored"}},
      {"a material's misspelt parameters",
       {{"doc.json", R"({"materials": [{"type": "material", "paramters": {"2000": [1, 0, 0]}}]})"}},
       {"-load", "{dir}/doc.json"},
       0,
       {"Warning: materials[0].paramters: unknown key, ignored"}},
      {"a tag below a child, and the document's own key",
       {{"doc.json", R"({"fsp": 30, "objects": [{"type": "null", "children": [{"type": "cube", "tags": [{"type": "texture", "materal": "M"}]}]}]})"}},
       {"-load", "{dir}/doc.json"},
       0,
       {"Warning: objects[0].children[0].tags[0].materal: unknown key, ignored"}},
      {"a node graph's misspelt ports",
       {{"doc.json", R"({"materials": [{"type": "material", "nodeGraphs": [{"space": "com.quandrel.ostrel.nodespace",
            "nodes": [{"id": "s", "asset": "com.quandrel.ostrel.shader.standard_surface", "prots": {"base": 0.5}}]}]}]})"}},
       {"-load", "{dir}/doc.json"},
       0,
       {"Warning: materials[0].nodeGraphs[0].nodes[0].prots: unknown key, ignored"}},
  };
  for (const EdgeCase& c : cases) RunCase(c);
}

// Values a document cannot hold are refused with their place: a frame of 1e300 was saved as
// frame -2147483648, and numbers past the range of a float took their object out of the
// picture without a word.
TEST(HostEdges, ValuesBeyondWhatTheDocumentHoldsAreRefused) {
  const std::vector<EdgeCase> cases = {
      {"the document's frame",
       {{"doc.json", R"({"frame": 1e300, "objects": []})"}},
       {"-load", "{dir}/doc.json"},
       1,
       {"cannot load document", "frame: expected a frame number from -2147483647 to 2147483647, not 1e+300"}},
      {"an object's position",
       {{"doc.json", R"({"objects": [{"type": "cube", "position": [1e39, 0, 0]}]})"}},
       {"-load", "{dir}/doc.json"},
       1,
       {"cannot load document", "objects[0].position: 1e+39 is beyond the range of a float"}},
      {"a parameter's vector",
       {{"doc.json", R"({"objects": [{"type": "cube", "parameters": {"1100": [200, -1e300, 200]}}]})"}},
       {"-load", "{dir}/doc.json"},
       1,
       {"cannot load document", "objects[0].parameters.1100: -1e+300 is beyond the range of a float"}},
      {"a node port below its minimum",
       {{"doc.json", R"({"materials": [{"type": "material", "nodeGraphs": [{"space": "com.quandrel.ostrel.nodespace",
            "nodes": [{"id": "s", "asset": "com.quandrel.ostrel.shader.standard_surface", "ports": {"base": -5}}]}]}]})"}},
       {"-load", "{dir}/doc.json"},
       1,
       {"cannot load document", "materials[0].nodeGraphs[0].nodes[0].ports.base: expected a value from 0 to 1, not -5.0"}},
      {"a number for a parameter of a registered data type",
       {{"doc.json", R"({"renderData": [{"name": "R", "videoPosts": [{"type": 1029988, "parameters": {"2113089010": 5}}]}]})"}},
       {"-load", "{dir}/doc.json"},
       1,
       {"cannot load document", "renderData[0].videoPosts[0].parameters.2113089010: parameter 2113089010",
        "takes a value of data type 1035661", "not 5"}},
  };
  for (const EdgeCase& c : cases) RunCase(c);
}

// A long run says what it is doing: the host names the document it loads and the frame it
// renders, the render's progress follows, then the saved frame, in order.
TEST(HostEdges, ARenderNamesItsPhasesInOrder) {
  const TempFolderTree folder;
  const auto run = RunHostWithErrors({"-plugins", TAMRIK_PLUGINS_DIR, "-render", kExamples + "cube.json", "-oimage", "cube.png"},
                                     folder.Root());
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  const std::vector<std::string> phases = {"host: loading \"", "host: rendering frame 0", "Progress: ",
                                           "host: frame 0 saved to cube.png"};
  auto line = run.lines.begin();
  for (const std::string& phase : phases) {
    line = std::find_if(line, run.lines.end(), [&](const std::string& l) { return l.rfind(phase, 0) == 0; });
    ASSERT_NE(line, run.lines.end()) << phase << "\n" << Joined(run.lines);
  }
}

// What a saved document cannot hold is named, one line per value: a link to an element
// without a name was left out of -save without a word, and the reloaded document differed.
// A link to an unnamed element the document holds is kept by the id the document gives the
// element; one to the unnamed segment tag of a spline, which the document keeps as the
// spline's "segments", cannot be and is named.
TEST(HostEdges, ValuesASaveLeavesOutAreNamed) {
  const TempFolderTree folder;
  std::ofstream(folder.Path("doc.json")) << R"({"objects": [{"type": "null"}, {"type": "null", "name": "B", "parameters": {"9999": {"link": ""}}}]})";
  std::ofstream(folder.Path("spline.json")) << R"({"objects": [{"type": "spline", "name": "S",
      "points": [[0, 0, 0], [1, 0, 0], [2, 0, 0], [3, 0, 0]], "segments": [2, 2]},
      {"type": "null", "name": "B", "parameters": {"9999": {"link": ""}}}]})";
  const auto kept = RunHostWithErrors({"-plugins", TAMRIK_PLUGINS_DIR, "-load", "doc.json", "-save", "saved.json"}, folder.Root());
  ASSERT_EQ(kept.status, 0) << Joined(kept.lines);
  EXPECT_EQ(LinesWith(kept.lines, "Not saved in the document"), 0u) << Joined(kept.lines);
  std::ifstream in(folder.Path("saved.json"));
  const nlohmann::json saved = nlohmann::json::parse(in, nullptr, false);
  ASSERT_TRUE(saved.is_object());
  ASSERT_TRUE(saved["objects"][0].contains("id")) << saved["objects"][0].dump();
  EXPECT_EQ(saved["objects"][1]["parameters"]["9999"], nlohmann::json({{"linkId", saved["objects"][0]["id"]}}));
  const auto again = RunHostWithErrors({"-plugins", TAMRIK_PLUGINS_DIR, "-load", "saved.json", "-save", "again.json"}, folder.Root());
  ASSERT_EQ(again.status, 0) << Joined(again.lines);
  std::ifstream savedText(folder.Path("saved.json")), againText(folder.Path("again.json"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(savedText), {}), std::string(std::istreambuf_iterator<char>(againText), {}));

  const auto run = RunHostWithErrors({"-plugins", TAMRIK_PLUGINS_DIR, "-load", "spline.json", "-save", "spline_saved.json"}, folder.Root());
  EXPECT_EQ(run.status, 0) << Joined(run.lines);
  EXPECT_EQ(LinesWith(run.lines, "Not saved in the document: \"B\" (type 5140) value 9999: a link to an element without a name"),
            1u)
      << Joined(run.lines);
  EXPECT_EQ(LinesWith(run.lines, "Not saved in the document"), 1u) << Joined(run.lines);
}

// What a plug-in keeps of its own beside an element's parameters (written through its
// NodeData::Write) is saved and read back: a reference pose recorded on an Ostrel tag was
// left out of -save, and the reloaded tag said "4 points ... are stored" over an empty pose.
TEST(HostEdges, APluginsOwnDataSurvivesASave) {
  const TempFolderTree folder;
  std::ofstream(folder.Path("doc.json")) << R"({"objects": [{"type": "polygon", "name": "Quad",
      "points": [[0, 0, 0], [100, 0, 0], [100, 100, 0], [0, 100, 0]], "polygons": [[0, 1, 2, 3]],
      "tags": [{"type": 1029989, "name": "Ostrel", "parameters": {"1106": true}}]}]})";
  const auto first = RunHostWithErrors({"-plugins", TAMRIK_PLUGINS_DIR, "-load", "doc.json", "-save", "a.json"}, folder.Root());
  ASSERT_EQ(first.status, 0) << Joined(first.lines);
  const auto second = RunHostWithErrors({"-plugins", TAMRIK_PLUGINS_DIR, "-load", "a.json", "-save", "b.json"}, folder.Root());
  ASSERT_EQ(second.status, 0) << Joined(second.lines);
  const auto tagOf = [&](const char* file) {
    const nlohmann::json document = nlohmann::json::parse(ReadText(folder.Path(file)), nullptr, false);
    return document.is_discarded() ? nlohmann::json() : document["objects"][0]["tags"][0];
  };
  const nlohmann::json recorded = tagOf("a.json"), reloaded = tagOf("b.json");
  EXPECT_EQ(recorded["parameters"]["1110"], "4 points and 4 normals are stored") << recorded.dump(1);
  ASSERT_TRUE(recorded.contains("pluginData")) << recorded.dump(1);
  EXPECT_EQ(reloaded["pluginData"], recorded["pluginData"]) << "the reloaded tag holds the recorded pose";
}

// ---- what a new user tried with damaged, huge or mistyped input

// The cube example with a change: its document text.
std::string CubeWith(const std::function<void(nlohmann::json&)>& change) {
  nlohmann::json document = nlohmann::json::parse(ReadText(kExamples + "cube.json"));
  change(document);
  return document.dump(1);
}

nlohmann::json& ObjectNamed(nlohmann::json& document, const std::string& name) {
  for (nlohmann::json& object : document["objects"])
    if (object["name"] == name) return object;
  throw std::runtime_error("no object " + name);
}

// The cube's material takes its colour from a bitmap of `file` (in the case's folder).
std::string CubeTexturedBy(const std::string& file) {
  return CubeWith([&](nlohmann::json& document) {
    nlohmann::json& red = document["materials"][0];
    red["shaders"] = {{{"type", "bitmap"}, {"name", "Tex"}, {"parameters", {{"1000", {{"file", "{dir}/" + file}}}}}}};
    red["parameters"]["8000"] = {{"link", "Tex"}};
  });
}

// A PNG of noise, size x size, as the image library writes it.
std::string NoisePng(int size) {
  const TempFolderTree folder;
  const std::string file = folder.Path("noise.png");
  std::vector<unsigned char> pixels(static_cast<std::size_t>(size) * size * 3);
  std::uint32_t state = 12345;
  for (unsigned char& value : pixels) value = static_cast<unsigned char>((state = state * 1664525u + 1013904223u) >> 24);
  auto out = OIIO::ImageOutput::create(file);
  if (!out || !out->open(file, OIIO::ImageSpec(size, size, 3, OIIO::TypeDesc::UINT8)) ||
      !out->write_image(OIIO::TypeDesc::UINT8, pixels.data()) || !out->close())
    return std::string();
  return ReadText(file);
}

std::uint32_t Crc32(const std::string& bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const unsigned char byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// A small PNG whose header claims width x height: the pixel data stays that of 16 x 16.
std::string PngClaiming(std::uint32_t width, std::uint32_t height) {
  std::string png = NoisePng(16);
  const auto put = [&](std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) png[at + i] = static_cast<char>(value >> (24 - 8 * i));
  };
  put(16, width), put(20, height);              // the IHDR chunk's data follows its length and type
  put(29, Crc32(png.substr(12, 17)));           // its check sum covers the type and the 13 bytes of data
  return png;
}

// The picture's middle is the missing-texture colour of a bitmap (black), not lit noise.
void MiddleIsBlack(const fs::path& dir) {
  const testsupport::Picture image = testsupport::LoadPicture(dir / "out.png");
  ASSERT_TRUE(image);
  const testsupport::Rgb middle = testsupport::PixelAt(image, image->GetBw() / 2, image->GetBh() / 2);
  EXPECT_LT(middle.Sum(), 30) << middle.r << " " << middle.g << " " << middle.b;
  EXPECT_GT(image->GetAlphaPixel(image->GetBw() / 2, image->GetBh() / 2), 200) << "the cube is there";
}

// The displaced example differs from the plain cube at its size in much of the cube: its
// faces are bumped, not the cube's own.
void CubeIsDisplaced(const fs::path& dir) {
  std::ofstream(dir / "cube.json") << CubeWith([](nlohmann::json& document) {
    document["renderData"][0]["parameters"]["5008"] = 160;
    document["renderData"][0]["parameters"]["5009"] = 120;
  });
  const auto plain = RunHostWithErrors({"-plugins", TAMRIK_PLUGINS_DIR, "-render", "cube.json", "-oimage", "cube.png"}, dir);
  ASSERT_EQ(plain.status, 0) << Joined(plain.lines);
  const testsupport::Picture displaced = testsupport::LoadPicture(dir / "out.png"), cube = testsupport::LoadPicture(dir / "cube.png");
  ASSERT_TRUE(displaced && cube);
  ASSERT_EQ(displaced->GetBw(), cube->GetBw());
  int differing = 0;
  for (Int32 y = 0; y < cube->GetBh(); ++y)
    for (Int32 x = 0; x < cube->GetBw(); ++x) {
      const testsupport::Rgb a = testsupport::PixelAt(displaced, x, y), b = testsupport::PixelAt(cube, x, y);
      differing += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 6 ? 1 : 0;
    }
  EXPECT_GT(differing, cube->GetBw() * cube->GetBh() / 20);
}

// The mesh light's foot on the floor is well lit, not a glow a few levels above black.
void FloorIsLit(const fs::path& dir) {
  const testsupport::Picture image = testsupport::LoadPicture(dir / "out.png");
  ASSERT_TRUE(image);
  EXPECT_GT(testsupport::PixelAt(image, image->GetBw() / 2, image->GetBh() / 2).Sum(), 3 * 120);
}

// A run of the host as a user tried it: "{dir}" in a file's text or an argument stands for the
// case's folder.
struct UserCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;  // name → text
  std::vector<std::string> args;
  int status;
  std::vector<std::string> line;  // exactly one line holds each of these
  std::string limits = {};        // shell limits the host runs under ("ulimit -v N && ")
  std::vector<std::string> written = {};  // the files the run writes
  std::function<void(const fs::path& dir)> check = {};
  std::vector<std::string> absent = {};  // texts no line holds
};

void RunUserCase(const UserCase& c) {
  SCOPED_TRACE(c.name);
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
  // A sanitizer reserves its shadow memory as address space at start, which an address-space
  // limit refuses: the host could not start at all.
  if (c.limits.find("ulimit -v") != std::string::npos) {
    std::cout << "[ SKIPPED  ] " << c.name << ": an address-space limit under a sanitizer\n";
    return;
  }
#endif
  const TempFolderTree folder;
  const fs::path dir = folder.Root();
  const auto withFolder = [&](std::string text) { return testsupport::WithFolder(std::move(text), dir); };
  testsupport::WriteCaseFiles(c.files, dir);
  std::vector<std::string> args{"-plugins", TAMRIK_PLUGINS_DIR};
  for (const std::string& arg : c.args) args.push_back(withFolder(arg));
  const auto run = RunHostUnder(c.limits, args, dir);
  EXPECT_EQ(run.status, c.status) << Joined(run.lines);
  EXPECT_EQ(testsupport::LinesWithAll(run.lines, c.line), 1u) << Joined(run.lines);
  for (const std::string& text : c.absent) EXPECT_EQ(LinesWith(run.lines, text), 0u) << text << "\n" << Joined(run.lines);
  for (const std::string& name : c.written) EXPECT_TRUE(fs::exists(dir / name)) << name << "\n" << Joined(run.lines);
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(std::any_of(c.files.begin(), c.files.end(), [&](const auto& file) { return file.first == name; }) ||
                std::find(c.written.begin(), c.written.end(), name) != c.written.end())
        << entry.path();
  }
  if (c.check) c.check(dir);
}

// Each of these once crashed, rendered for nothing, went on without a word or showed nothing
// of what it was named for; each now ends with the status and the one line the user needs.
TEST(HostEdges, DamagedHugeAndMistypedInputIsNamed) {
  const std::string cube = kExamples + "cube.json";
  const std::string huge = CubeWith([](nlohmann::json& document) {
    document["renderData"][0]["parameters"]["5008"] = 16000;
    document["renderData"][0]["parameters"]["5009"] = 16000;
  });
  const std::string twoReds = CubeWith([](nlohmann::json& document) {
    document["materials"].push_back({{"type", "material"}, {"name", "Red"}, {"parameters", {{"2100", {0, 0, 1}}}}});
  });
  const std::string cut = NoisePng(512);
  ASSERT_GT(cut.size(), 100000u);
  const std::vector<UserCase> cases = {
      {"a PNG texture whose header claims 60000 x 60000",
       {{"doc.json", CubeTexturedBy("huge.png")}, {"huge.png", PngClaiming(60000, 60000)}},
       {"-render", "{dir}/doc.json", "-oimage", "{dir}/out.png"},
       0,
       {"WARNING", "cannot read texture \"", "huge.png\": its 60000 x 60000 pixels need 10.1 GB, more than the texture cache",
        "rendering its missing-texture colour"},
       {},
       {"out.png"},
       MiddleIsBlack},
      {"a half-downloaded PNG texture",
       {{"doc.json", CubeTexturedBy("cut.png")}, {"cut.png", cut.substr(0, cut.size() / 2)}},
       {"-render", "{dir}/doc.json", "-oimage", "{dir}/out.png"},
       0,
       {"WARNING", "cannot read texture \"", "cut.png\": ", "rendering its missing-texture colour"},
       {},
       {"out.png"},
       MiddleIsBlack},
      {"a 16000 x 16000 render under a memory limit",
       {{"doc.json", huge}},
       {"-render", "{dir}/doc.json", "-oimage", "{dir}/out.png"},
       1,
       {"host: a 16000 x 16000 picture needs about ", " GB, more than the ", "nothing is rendered"},
       "ulimit -v 3000000 && ",
       {},
       {},
       {"host: rendering frame"}},
      {"-oimage of a format the host does not write",
       {},
       {"-render", cube, "-oimage", "{dir}/out.xyz"},
       2,
       {"host: -oimage \"", "out.xyz\": unknown image format \".xyz\""},
       {},
       {},
       {},
       {"host: loading"}},
      {"-oimage of a folder",
       {},
       {"-render", cube, "-oimage", "{dir}"},
       2,
       {"host: -oimage \"", "\" is a folder"},
       {},
       {},
       {},
       {"host: loading"}},
      {"-oimage in a folder that does not exist",
       {},
       {"-render", cube, "-oimage", "{dir}/missing/out.png"},
       2,
       {"host: -oimage \"", "missing/out.png\": the folder \"", "missing\" does not exist"},
       {},
       {},
       {},
       {"host: loading"}},
      {"-render without an output",
       {},
       {"-render", cube},
       2,
       {"host: nothing would keep the picture: -render needs -oimage OUT"},
       {},
       {},
       {},
       {"host: rendering frame"}},
      {"a text for a cube's size",
       {{"doc.json", CubeWith([](nlohmann::json& document) { ObjectNamed(document, "Cube")["parameters"]["1100"] = "big"; })}},
       {"-load", "{dir}/doc.json"},
       1,
       {"cannot load document", "objects[2].parameters.1100: parameter 1100 of \"Cube\" takes [x, y, z], not \"big\""}},
      {"an object scaled to nothing",
       {{"doc.json", CubeWith([](nlohmann::json& document) { ObjectNamed(document, "Cube")["scale"] = {0, 1, 1}; })}},
       {"-render", "{dir}/doc.json", "-oimage", "{dir}/out.png"},
       0,
       {"WARNING", "Cube", "its matrix is singular (scaled to nothing); not drawn"},
       {},
       {"out.png"}},
      {"a camera scaled to nothing",
       {{"doc.json", CubeWith([](nlohmann::json& document) { ObjectNamed(document, "Camera")["scale"] = {0, 0, 0}; })}},
       {"-render", "{dir}/doc.json", "-oimage", "{dir}/out.png"},
       0,
       {"WARNING", "camera ", "Camera", "its matrix is singular (scaled to nothing); it sees nothing of the scene"},
       {},
       {"out.png"}},
      {"-render of a folder",
       {},
       {"-render", "{dir}", "-oimage", "{dir}/out.png"},
       1,
       {"host: cannot load document \"", "\" is a folder"}},
      {"a large document",
       {{"doc.json", R"({"objects": [])" + std::string(3 * 1024 * 1024, ' ') + "}"}},
       {"-load", "{dir}/doc.json"},
       0,
       {"host: loading \"", "doc.json\" (3.0 MB)"}},
      {"two materials of one name, a texture tag naming it",
       {{"doc.json", twoReds}},
       {"-load", "{dir}/doc.json"},
       0,
       {"Warning: objects[2].tags[0].material: 2 materials are named \"Red\"; the first is taken"}},
      {"two materials of one name, an edit naming it",
       {{"doc.json", twoReds},
        {"edits.json", R"({"edits": [{"edit": "parameters", "material": "Red", "parameters": {"2100": [0, 1, 0]}}]})"}},
       {"-load", "{dir}/doc.json", "-ipr", "-edits", "{dir}/edits.json", "-oimage", "{dir}/ipr.png"},
       0,
       {"Warning: edits[0].material: 2 materials are named \"Red\"; the first is taken"},
       {},
       {"ipr_0000.png", "ipr_0001.png"}},
      // Each example shows what it is named for: the displaced cube once rendered as the
      // plain one (eight corners to move by a centimetre), the mesh light nearly black.
      {"examples/displaced_material.json",
       {},
       {"-render", kExamples + "displaced_material.json", "-oimage", "{dir}/out.png"},
       0,
       {"host: frame 0 saved to "},
       {},
       {"out.png"},
       CubeIsDisplaced},
      {"examples/sphere_mesh_light.json",
       {},
       {"-render", kExamples + "sphere_mesh_light.json", "-oimage", "{dir}/out.png"},
       0,
       {"host: frame 0 saved to "},
       {},
       {"out.png"},
       FloorIsLit},
  };
  for (const UserCase& c : cases) RunUserCase(c);
}

// The plug-in's answer to the command line decides the host's render: a job it ran (an
// export) takes the run, and a plug-in option that runs none (a log level) keeps no picture.
TEST(HostEdges, APluginsCommandLineJobTakesTheRun) {
  const std::string cube = kExamples + "cube.json";
  const std::vector<UserCase> cases = {
      {"-render with the plug-in's scene export",
       {},
       {"-render", cube, "-oimage", "{dir}/out.png", "-ostrelSceneExport",
        "scene=" + cube + ";filename={dir}/cube.osc;startFrame=0;endFrame=0;asciiOsc"},
       0,
       {"host: a plug-in took the command line and ran its job; the host renders nothing of its own"},
       {},
       {"cube.osc"},
       {},
       {"host: rendering frame", "saved to"}},
      {"-render with a scene export that cannot run",
       {},
       {"-render", cube, "-oimage", "{dir}/out.png", "-ostrelSceneExport", "filename={dir}/cube.osc"},
       1,
       {"host: a plug-in took the command line and ran its job; the host renders nothing of its own"},
       {},
       {},
       {},
       {"host: rendering frame", "saved to"}},
      {"-render without an output, a plug-in option that runs no job",
       {},
       {"-render", cube, "-ostrelLogLevel", "2"},
       2,
       {"host: nothing would keep the picture: -render needs -oimage OUT"},
       {},
       {},
       {},
       {"host: rendering frame", "took the command line"}},
  };
  for (const UserCase& c : cases) RunUserCase(c);
}

}  // namespace

}  // namespace host_edges_test
