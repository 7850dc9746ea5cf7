// The material export window (command 1051466) worked through `host` as a user works it: the
// selected materials, or the look of the selected objects, written to a MaterialX file that the
// MaterialX library itself reads; the status line tells what was written, and the window's
// values stay with the saved document.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <string>
#include <utility>
#include <vector>

#include "support/OutsideReaders.h"
#include "support/RenderScript.h"

namespace material_export_window_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

using testsupport::Joined;
using testsupport::RunFolder;

bool Has(const std::vector<std::string>& lines, const std::string& text) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

// examples/materials.json with the materials and objects named selected, as the user picked
// them in the managers before opening the window.
fs::path SelectedDocument(const fs::path& folder, const std::vector<std::string>& selected) {
  std::ifstream in(std::string(TAMRIK_SOURCE_DIR) + "/examples/materials.json");
  json document = json::parse(in);
  for (const char* kind : {"materials", "objects"})
    for (json& element : document[kind])
      if (std::find(selected.begin(), selected.end(), element.value("name", "")) != selected.end()) element["selected"] = true;
  const fs::path path = folder / "materials.json";
  std::ofstream(path) << document.dump(1);
  return path;
}

// `host -load DOC -command 1051466 -answers STEPS -save after.json` in the folder.
testsupport::ProgramRun RunWindow(const fs::path& folder, const fs::path& document, const std::string& steps) {
  std::ofstream(folder / "answers.json") << R"({"steps": [)" << steps << "]}";
  return testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load", document.string(), "-command", "1051466", "-answers",
                               (folder / "answers.json").string(), "-save", (folder / "after.json").string()},
                              folder.string());
}

std::string Status(const std::string& text) {
  return R"(the gadget 208 of "Ostrel Material Export" (1051466) shows ")" + text + "\"";
}

}  // namespace

// Three shader-network materials, each a standard surface of its own base colour, and a host
// material; the user picked Red and Blue.
fs::path NetworkMaterialsDocument(const fs::path& folder) {
  constexpr int kRendererShaderNode = 1033990, kStandardSurface = 314733630, kBaseColor = 1044225467;
  constexpr int kRootSurfacePort = 537905099;
  json materials = json::array();
  for (const auto& [name, colour] : {std::pair{"Red", json::array({0.9, 0.1, 0.1})}, std::pair{"Green", json::array({0.1, 0.9, 0.1})},
                                      std::pair{"Blue", json::array({0.1, 0.1, 0.9})}}) {
    const json surface = {{"type", kRendererShaderNode},
                          {"name", "Surface"},
                          {"position", {300, 100, 0}},
                          {"parameters", {{"200", kStandardSurface}, {std::to_string(kBaseColor), colour}}}};
    json material = {{"type", 1033991},
                     {"name", name},
                     {"graph",
                      {{"nodes", {surface}},
                       {"connections", {{{"from", "Surface"}, {"output", 0}, {"to", nullptr}, {"input", kRootSurfacePort}}}}}}};
    if (std::string(name) != "Green") material["selected"] = true;
    materials.push_back(material);
  }
  materials.push_back({{"type", "material"}, {"name", "Host"}});
  const json document = {{"name", "networks"}, {"fps", 30}, {"frame", 0}, {"objects", json::array()}, {"materials", materials}};
  const fs::path path = folder / "networks.json";
  std::ofstream(path) << document.dump(1);
  return path;
}

// Material mode: the two selected materials, and only they, go into the file with their
// surfaces; the library validates it and generates a shader for each.
TEST(MaterialExportWindow, TheSelectedMaterialsGoToAMaterialxFileTheLibraryReads) {
  const RunFolder folder("material_export_window_materials");
  const testsupport::ProgramRun run = RunWindow(folder.path, NetworkMaterialsDocument(folder.path), R"(
      {"dialog": 1051466, "set": 201, "value": "mats.mtlx"},
      {"dialog": 1051466, "set": 210, "value": "MaterialX"},
      {"dialog": 1051466, "set": 212, "value": "Material"},
      {"dialog": 1051466, "press": 1000},
      {"dialog": 1051466, "read": 208})");
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  EXPECT_TRUE(Has(run.lines, Status("2 materials (Red, Blue) exported successfully"))) << Joined(run.lines);
  const fs::path file = folder.path / "mats.mtlx";
  ASSERT_TRUE(fs::exists(file)) << Joined(run.lines);

  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file(file.string().c_str()));
  const pugi::xml_node root = doc.child("materialx");
  std::vector<std::string> names;
  for (pugi::xml_node material : root.children("surfacematerial")) names.push_back(material.attribute("name").value());
  EXPECT_EQ(names, (std::vector<std::string>{"Red", "Blue"})) << Joined(run.lines);
  const pugi::xml_node red = root.find_child_by_attribute("surfacematerial", "name", "Red");
  const pugi::xml_node surface = root.find_child_by_attribute(
      "standard_surface", "name", red.find_child_by_attribute("input", "name", "surfaceshader").attribute("nodename").value());
  float r = -1, g = -1, b = -1;
  ASSERT_EQ(std::sscanf(surface.find_child_by_attribute("input", "name", "base_color").attribute("value").value(), "%f, %f, %f",
                        &r, &g, &b),
            3);
  EXPECT_NEAR(r, 0.9f, 1e-6f);
  EXPECT_NEAR(g, 0.1f, 1e-6f);
  EXPECT_NEAR(b, 0.1f, 1e-6f);

  // The window's values stay in the document's settings (kind 2) under its id.
  std::ifstream saved(folder.path / "after.json");
  const json after = json::parse(saved, nullptr, false);
  const json documentSettings = after.value("settings", json::object()).value("2", json::object());
  const json stored = documentSettings.value("1051466", json::object()).value("container", json::object());
  EXPECT_EQ(stored.value("210", 0), 2) << documentSettings.dump();
  EXPECT_EQ(stored.value("212", 0), 2) << documentSettings.dump();
  EXPECT_EQ(fs::path(stored.value("201", json::object()).value("file", "")), file) << documentSettings.dump();
  EXPECT_FALSE(documentSettings.contains("1051481")) << "the command's options go once the export ran";

  RUN_OUTSIDE_READER(reader, "mtlx_check.mjs", {file.string()});
  const std::string output = Joined(reader.run.lines);
  EXPECT_EQ(reader.run.status, 0) << output;
  EXPECT_TRUE(Has(reader.run.lines, ": valid MaterialX")) << output;
  int shaders = 0;
  for (const std::string& line : reader.run.lines) shaders += line.find(": GLSL pixel shader of") != std::string::npos;
  EXPECT_EQ(shaders, 2) << output;
}

// Look mode: the look of the selected cubes assigns each its material; with no object
// selected, or no look name, the status line asks for it and nothing is written.
TEST(MaterialExportWindow, TheLookOfTheSelectedObjectsAssignsTheirMaterialsAndAMissingChoiceIsAskedFor) {
  const RunFolder folder("material_export_window_look");
  const std::string look = R"(
      {"dialog": 1051466, "set": 201, "value": "look.mtlx"},
      {"dialog": 1051466, "set": 210, "value": "MaterialX"},
      {"dialog": 1051466, "set": 212, "value": "Look"},
      {"dialog": 1051466, "set": 205, "value": false},)";
  const testsupport::ProgramRun run = RunWindow(folder.path, SelectedDocument(folder.path, {"PlainCube", "GlowCube"}),
                                                look + R"({"dialog": 1051466, "press": 1000}, {"dialog": 1051466, "read": 208})");
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  EXPECT_TRUE(Has(run.lines, Status("Look 'look1' exported successfully"))) << Joined(run.lines);
  const fs::path file = folder.path / "look.mtlx";
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file(file.string().c_str())) << Joined(run.lines);
  const pugi::xml_node root = doc.child("materialx");
  std::vector<std::string> geoms;
  for (pugi::xml_node assign : root.find_child_by_attribute("look", "name", "look1").children("materialassign"))
    geoms.push_back(assign.attribute("geom").value());
  std::sort(geoms.begin(), geoms.end());
  // Relative assignments off: the objects' full paths.
  EXPECT_EQ(geoms, (std::vector<std::string>{"/GlowCube", "/PlainCube"})) << Joined(run.lines);
  const fs::path exported = folder.path / "exported.mtlx";
  fs::copy_file(file, exported);

  const struct {
    std::vector<std::string> selected;
    const char* steps;
    const char* status;
  } refusals[] = {
      {{}, R"({"dialog": 1051466, "press": 1000})", "Please select the objects which look you want to export"},
      {{"PlainCube"}, R"({"dialog": 1051466, "set": 203, "value": ""}, {"dialog": 1051466, "press": 1000})",
       "Please set the look name"},
  };
  for (const auto& refusal : refusals) {
    fs::remove(file);
    const testsupport::ProgramRun refused = RunWindow(folder.path, SelectedDocument(folder.path, refusal.selected),
                                                      look + refusal.steps + R"(, {"dialog": 1051466, "read": 208})");
    ASSERT_EQ(refused.status, 0) << Joined(refused.lines);
    EXPECT_TRUE(Has(refused.lines, Status(refusal.status))) << Joined(refused.lines);
    EXPECT_FALSE(fs::exists(file)) << refusal.status;
  }

  RUN_OUTSIDE_READER(reader, "mtlx_check.mjs", {exported.string()});
  EXPECT_EQ(reader.run.status, 0) << Joined(reader.run.lines);
}

}  // namespace material_export_window_test
