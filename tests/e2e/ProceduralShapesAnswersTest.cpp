// The shapes of a procedural's scene file, worked through `host` answers files: the object's
// "Shapes" button lists them in the shape browser (the filter keeps the matching ones), and the
// ">" button of an override row opens the shape picker, whose choice becomes the row's
// selection in the saved document.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "c4d.h"
#include "ox/ox.h"
#include "support/RenderScript.h"
#include "support/SquareSceneFile.h"

namespace procedural_shapes_answers_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

using testsupport::Joined;
using testsupport::RunFolder;

// A scene file of three squares: two under "/world", one beside it.
bool WriteShapesScene(const fs::path& path) {
  OxBegin();
  OtUniverse* universe = OxUniverse();
  for (const char* name : {"/world/leaf_a", "/world/leaf_b", "/ground"}) testsupport::AddSquareMesh(universe, name);
  OtParamValueMap* params = OxParamValueMap();
  OxParamValueMapSetInt(params, "mask", OX_NODE_SHAPE);
  const bool written = OxSceneWrite(universe, path.string().c_str(), params, nullptr);
  OxParamValueMapDestroy(params);
  OxUniverseDestroy(universe);
  OxEnd();
  return written;
}

// `host -load DOC -answers STEPS -save after.json` in the folder, on the procedural of the
// scene file with two override rows (500: their count).
testsupport::ProgramRun RunOnProcedural(const fs::path& folder, const std::string& steps) {
  const fs::path scene = folder / "shapes.osc", document = folder / "procedural.json", answers = folder / "answers.json";
  if (!fs::exists(scene)) {
    EXPECT_TRUE(WriteShapesScene(scene));
  }
  std::ofstream(document) << testsupport::SquareProceduralDocument(scene, "", R"("500": 2)");
  std::ofstream(answers) << "{\"steps\": [" << steps << "]}";
  return testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load", document.string(), "-answers", answers.string(), "-save",
                               (folder / "after.json").string()},
                              folder.string());
}

}  // namespace

// "Shapes" (244) opens the browser (1061078) on the file's shapes, each under the shape its
// path lies in; typing into the filter keeps those whose path holds the text, the shapes of a
// group that does not match moving up in its place.
TEST(ProceduralShapesAnswers, TheBrowserListsTheFilesShapesAndItsFilterKeepsTheMatchingOnes) {
  const RunFolder folder("procedural_shape_browser");
  const auto run = RunOnProcedural(folder.path, R"({"element": "Procedural", "press": 244},
      {"dialog": 1061078, "read": 1001},
      {"dialog": 1061078, "set": 2001, "value": "LEAF"},
      {"dialog": 1061078, "read": 1001},
      {"dialog": 1061078, "press": 2002},
      {"dialog": 1061078, "read": 1001})");
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  const std::string shown = "host: the gadget 1001 of \"Procedural nodes\" (1061078) shows ";
  const std::string all = shown + R"("/ground\n/world\n  /world/leaf_a\n  /world/leaf_b")";
  const std::string filtered = shown + R"("/world/leaf_a\n/world/leaf_b")";
  std::vector<std::string> reads;
  for (const std::string& line : run.lines)
    if (line.rfind(shown, 0) == 0) reads.push_back(line);
  EXPECT_EQ(reads, (std::vector<std::string>{all, filtered, all})) << Joined(run.lines);
}

// The ">" button of override row k (10024 + 100 k) opens the picker (77889977) at the
// pointer; Enter on the chosen shape writes its path into that row's selection (10001 + 100 k)
// and closes the picker.
TEST(ProceduralShapesAnswers, ThePickerWritesTheChosenShapeIntoItsOverrideRow) {
  struct Case {
    int button;
    const char* shape;
    const char* selection;
  };
  const Case cases[] = {{10024, "/world/leaf_b", "10001"}, {10124, "/ground", "10101"}};
  const RunFolder folder("procedural_shape_picker");
  for (const Case& c : cases) {
    const auto run = RunOnProcedural(folder.path, R"({"element": "Procedural", "press": )" + std::to_string(c.button) + R"(},
        {"dialog": 77889977, "tree": 1001, "row": ")" + c.shape + R"(", "click": true},
        {"dialog": 77889977, "key": "Enter", "in": 1001},
        {"dialog": 77889977, "wait": "closed", "timeout": 5})");
    ASSERT_EQ(run.status, 0) << Joined(run.lines);
    std::ifstream in(folder.path / "after.json");
    const json saved = json::parse(in, nullptr, false);
    ASSERT_TRUE(saved.is_object()) << Joined(run.lines);
    const json* procedural = nullptr;
    for (const json& object : saved["objects"])
      if (object["name"] == "Procedural") procedural = &object;
    ASSERT_NE(procedural, nullptr);
    EXPECT_EQ((*procedural)["parameters"].value(c.selection, std::string()), c.shape) << (*procedural)["parameters"].dump();
  }
}

}  // namespace procedural_shapes_answers_test
