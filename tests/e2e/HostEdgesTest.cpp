// The `host` program at its edges: input it must refuse and writes that fail. Each case ends
// with its exit status and one line that names the place or the reason, and leaves the
// user's files as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "support/RenderScript.h"
#include "support/TempFolderTree.h"

namespace host_edges_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;

namespace {

using testsupport::Joined;

const std::string kExamples = std::string(TAMRIK_SOURCE_DIR) + "/examples/";

// A value nested far past what the host reads: arrays around a number.
std::string Deep(int levels) { return std::string(levels, '[') + "1" + std::string(levels, ']'); }

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::size_t LinesWith(const std::vector<std::string>& lines, const std::string& needle) {
  return static_cast<std::size_t>(
      std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(needle) != std::string::npos; }));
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
testsupport::ProgramRun RunHostWithErrors(std::vector<std::string> args, const fs::path& folder, int fileSizeLimit = 0) {
  const std::string limit = fileSizeLimit > 0 ? "ulimit -f " + std::to_string(fileSizeLimit) + " && " : "";
  args.insert(args.begin(), {"-c", limit + "exec \"$0\" \"$@\" 2>&1", TAMRIK_HOST_EXE});
  return testsupport::RunProgram("/bin/sh", args, folder.string());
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
  std::size_t matching = 0;
  for (const std::string& line : run.lines)
    matching += std::all_of(c.line.begin(), c.line.end(), [&](const std::string& part) { return line.find(part) != std::string::npos; });
  EXPECT_EQ(matching, 1u) << Joined(run.lines);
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
       {"cannot load document", "materials[0].nodeGraphs[0].nodes[0].ports.base: expected a value from 0.0 to 1.0, not -5.0"}},
      {"a number for a parameter of a registered data type",
       {{"doc.json", R"({"renderData": [{"name": "R", "videoPosts": [{"type": 1029988, "parameters": {"2113089010": 5}}]}]})"}},
       {"-load", "{dir}/doc.json"},
       1,
       {"cannot load document", "renderData[0].videoPosts[0].parameters.2113089010: parameter 2113089010",
        "takes a value of data type 1035661", "not 5"}},
  };
  for (const EdgeCase& c : cases) RunCase(c);
}

// A long run says what it is doing: a large scene once printed nothing until its progress
// lines began, mid-way. Each phase has its line, in order.
TEST(HostEdges, ARenderNamesItsPhasesInOrder) {
  const TempFolderTree folder;
  const auto run = RunHostWithErrors({"-plugins", TAMRIK_PLUGINS_DIR, "-render", kExamples + "cube.json", "-oimage", "cube.png"},
                                     folder.Root());
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  const std::vector<std::string> phases = {"host: loading \"", "host: rendering frame 0", "[tamrik] Reading the scene",
                                           "[tamrik] Translating ", "[tamrik] Building the acceleration structure and rendering",
                                           "Progress: ", "host: frame 0 saved to cube.png"};
  auto line = run.lines.begin();
  for (const std::string& phase : phases) {
    line = std::find_if(line, run.lines.end(), [&](const std::string& l) { return l.rfind(phase, 0) == 0; });
    ASSERT_NE(line, run.lines.end()) << phase << "\n" << Joined(run.lines);
  }
}

// What a saved document cannot hold is named, one line per value: a link to an element
// without a name was left out of -save without a word, and the reloaded document differed.
TEST(HostEdges, ValuesASaveLeavesOutAreNamed) {
  const TempFolderTree folder;
  std::ofstream(folder.Path("doc.json"))
      << R"({"objects": [{"type": "null"}, {"type": "null", "name": "B", "parameters": {"9999": {"link": ""}}}]})";
  const auto run = RunHostWithErrors({"-plugins", TAMRIK_PLUGINS_DIR, "-load", "doc.json", "-save", "saved.json"}, folder.Root());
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

}  // namespace

}  // namespace host_edges_test
