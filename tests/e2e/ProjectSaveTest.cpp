// The `host` program's project save (Save Project with Assets): the procedural object names
// its scene file when the host collects the document's files, the file is copied into the
// project's tex folder, the saved document keeps only the file's name, and the project
// renders on its own once the original file is gone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "c4d.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "support/ProgramRun.h"
#include "support/RenderScript.h"
#include "support/SquareSceneFile.h"

namespace project_save_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

using testsupport::Joined;
using testsupport::RenderScript;
using testsupport::WriteSquareScene;
using testsupport::TempPath;

struct BitmapDeleter {
  void operator()(BaseBitmap* bitmap) const { BaseBitmap::Free(bitmap); }
};

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The parameters of the document's object of that name; null when there is none.
const json* ObjectParameters(const json& document, const std::string& name) {
  if (!document.contains("objects")) return nullptr;
  for (const json& object : document["objects"])
    if (object.value("name", "") == name && object.contains("parameters")) return &object["parameters"];
  return nullptr;
}

bool HasLine(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& line : lines)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

// The file that the graph node of that name of the document's first material names; empty
// when there is none.
std::string NodeFile(const json& document, const std::string& node, const std::string& parameter) {
  for (const json& n : document["materials"][0]["graph"]["nodes"])
    if (n.value("name", "") == node && n.contains("parameters") && n["parameters"].contains(parameter))
      return n["parameters"][parameter].value("file", "");
  return std::string();
}

// Every file name the document holds ("file" values at any depth).
void CollectFiles(const json& value, std::vector<std::string>& out) {
  if (value.is_object()) {
    for (const auto& [key, member] : value.items()) {
      if (key == "file" && member.is_string()) out.push_back(member.get<std::string>());
      else CollectFiles(member, out);
    }
  } else if (value.is_array()) {
    for (const json& member : value) CollectFiles(member, out);
  }
}

// The files the document's materials name that its project folder does not hold (a name without a
// folder is looked for in the project's tex folder, where the host's project save puts it).
std::vector<std::string> FilesOutside(const json& document, const fs::path& project) {
  std::vector<std::string> files, outside;
  CollectFiles(document["materials"], files);
  for (const std::string& file : files) {
    const fs::path path(file);
    const bool held = path.has_parent_path() ? path.lexically_normal().string().rfind(project.string() + "/", 0) == 0
                                             : fs::exists(project / "tex" / path);
    if (!file.empty() && !held) outside.push_back(file);
  }
  return outside;
}

}  // namespace

// Two image nodes name files of one name from two folders. The project keeps both: the second
// file gets a name of its own and its node is told so (the renderer's metadata beside the
// user's renderer plug-ins shows the image's file as a texture, which the rename applies to).
TEST(ProjectSave, TwoTexturesOfOneNameFromTwoFoldersStayTwoFilesInTheProject) {
  const testsupport::RunFolder run("project_save_rename");
  const fs::path& folder = run.path;
  fs::create_directories(folder / "a");
  fs::create_directories(folder / "b");
  fs::create_directories(folder / "renderer");
  std::ofstream(folder / "a" / "wood.png") << "the oak";
  std::ofstream(folder / "b" / "wood.png") << "the pine";
  std::ofstream(folder / "renderer" / "textures.mtd") << "node image\nparam filename\nc4d.gui_type INT 3\n";  // a texture

  const std::string filename = std::to_string(ParamIdHash("image.filename"));
  std::ifstream example(std::string(TAMRIK_SOURCE_DIR) + "/examples/network_graph.json");
  json document = json::parse(example);
  for (const char* name : {"a", "b"}) {
    document["materials"][0]["graph"]["nodes"].push_back(
        {{"type", 1033990},
         {"name", std::string("Wood ") + name},
         {"position", {100, 100, 0}},
         {"parameters", {{"200", ParamIdHash("image")}, {filename, {{"file", (folder / name / "wood.png").string()}}}}}});
  }
  document["renderData"][0]["videoPosts"][0]["parameters"][std::to_string(ParamIdHash("options.plugin_searchpath"))] =
      (folder / "renderer").string();
  std::ofstream(folder / "woods.json") << document.dump(2);

  const fs::path project = folder / "project";
  const auto saved = testsupport::RunHost(
      {"-plugins", TAMRIK_PLUGINS_DIR, "-load", (folder / "woods.json").string(), "-saveproject", project.string()},
      folder.string());
  ASSERT_EQ(saved.status, 0) << Joined(saved.lines);
  EXPECT_TRUE(HasLine(saved.lines, "host: project saved to " + project.string() + " with 2 files")) << Joined(saved.lines);
  EXPECT_TRUE(HasLine(saved.lines, "goes into the project as \"wood_1.png\" (1 references renamed)")) << Joined(saved.lines);
  EXPECT_EQ(Contents(project / "tex" / "wood.png"), "the oak");
  EXPECT_EQ(Contents(project / "tex" / "wood_1.png"), "the pine");

  std::ifstream in(project / "woods.json");
  const json written = json::parse(in, nullptr, false);
  ASSERT_FALSE(written.is_discarded());
  const std::string oak = NodeFile(written, "Wood a", filename), pine = NodeFile(written, "Wood b", filename);
  EXPECT_EQ(fs::path(oak).filename(), "wood.png") << written.dump();
  EXPECT_EQ(fs::path(pine).filename(), "wood_1.png") << "the pine would read the oak's file\n" << written.dump();
  // The project names its own copies only: moved elsewhere, it keeps its textures.
  EXPECT_EQ(FilesOutside(written, project), std::vector<std::string>());
}

// 160 x 120 through a 36 mm lens 500 units away: 100 units span 32 pixels, centre (80, 60).
TEST(ProjectSave, TheProceduralsSceneFileGoesWithTheProjectWhichRendersOnItsOwn) {
  const fs::path folder = TempPath("project_save");
  fs::remove_all(folder);
  fs::create_directories(folder / "scenes");
  const fs::path scene = folder / "scenes" / "square.osc";
  ASSERT_TRUE(WriteSquareScene(scene));
  const fs::path document = folder / "procedural.json";
  std::ofstream(document) << testsupport::SquareProceduralDocument(scene);
  const fs::path project = folder / "project";
  const auto run = testsupport::RunHost(
      {"-plugins", TAMRIK_PLUGINS_DIR, "-load", document.string(), "-saveproject", project.string()}, folder.string());
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  EXPECT_TRUE(HasLine(run.lines, "host: project saved to " + project.string() + " with 1 files")) << Joined(run.lines);
  EXPECT_EQ(Contents(project / "tex" / "square.osc"), Contents(scene));

  std::ifstream in(project / "procedural.json");
  const json saved = json::parse(in, nullptr, false);
  ASSERT_FALSE(saved.is_discarded());
  const json* parameters = ObjectParameters(saved, "Procedural");
  ASSERT_NE(parameters, nullptr) << saved.dump();
  ASSERT_TRUE(parameters->contains("200")) << parameters->dump();
  EXPECT_EQ((*parameters)["200"].value("file", ""), "square.osc") << parameters->dump();

  // The project finds the file in its own tex folder.
  fs::remove_all(folder / "scenes");
  const fs::path image = folder / "project.png";
  const auto render = RenderScript((project / "procedural.json").string(), image);
  ASSERT_EQ(render.status, 0) << Joined(render.lines);
  std::unique_ptr<BaseBitmap, BitmapDeleter> picture(BaseBitmap::Alloc());
  ASSERT_EQ(picture->InitFromFile(Filename(String(image.string()))), IMAGERESULT_OK) << Joined(render.lines);
  EXPECT_EQ(picture->GetAlphaPixel(80, 60), 255) << Joined(render.lines);
  EXPECT_EQ(picture->GetAlphaPixel(20, 60), 0) << "left of the square\n" << Joined(render.lines);
  fs::remove_all(folder);
}

}  // namespace project_save_test
