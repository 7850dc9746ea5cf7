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

#include "c4d.h"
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

}  // namespace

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
