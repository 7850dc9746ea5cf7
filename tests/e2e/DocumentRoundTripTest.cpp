// The `host` program's save: every example document, loaded and saved with -save, loads back
// with every value the example states and renders the same picture as the example, pixel by
// pixel (saved again it writes the same document). `host -help` names the options.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "c4d.h"
#include "support/RenderScript.h"
#include "support/TempFolderTree.h"

namespace document_round_trip_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

using testsupport::Joined;
using testsupport::TempPath;

struct BitmapDeleter {
  void operator()(BaseBitmap* bitmap) const { BaseBitmap::Free(bitmap); }
};

json ReadJson(const fs::path& file) {
  std::ifstream in(file);
  return json::parse(in, nullptr, false);
}

// The first place where two documents differ ("objects[2].parameters.1100"), empty when equal.
std::string FirstDifference(const json& a, const json& b, const std::string& where = "document") {
  if (a.type() != b.type()) return where;
  if (a.is_object()) {
    for (const auto& [key, value] : a.items()) {
      if (!b.contains(key)) return where + "." + key;
      const std::string found = FirstDifference(value, b[key], where + "." + key);
      if (!found.empty()) return found;
    }
    return a.size() == b.size() ? std::string() : where + " (keys)";
  }
  if (a.is_array()) {
    if (a.size() != b.size()) return where + " (count)";
    for (std::size_t i = 0; i < a.size(); ++i) {
      const std::string found = FirstDifference(a[i], b[i], where + "[" + std::to_string(i) + "]");
      if (!found.empty()) return found;
    }
    return {};
  }
  return a == b ? std::string() : where;
}

// Whether a value written by hand and the one a save wrote are the same: numbers within
// rounding (a whole number and a float alike), true and 1, a text and {"file": text}.
bool SameValue(const json& original, const json& saved) {
  if (original.is_boolean() && saved.is_number()) return saved == (original.get<bool>() ? 1 : 0);
  if (original.is_number() && saved.is_number()) {
    const double a = original.get<double>(), b = saved.get<double>();
    return std::abs(a - b) <= 1e-6 * std::max(1.0, std::abs(a));
  }
  if (original.is_string() && saved.is_object() && saved.size() == 1 && saved.contains("file")) return saved["file"] == original;
  if (original.is_array() && saved.is_array()) {
    if (original.size() != saved.size()) return false;
    for (std::size_t i = 0; i < original.size(); ++i)
      if (!SameValue(original[i], saved[i])) return false;
    return true;
  }
  if (original.is_object() && saved.is_object()) {  // a matrix may be saved with the parts left at their default
    for (const auto& [key, value] : original.items())
      if (!saved.contains(key) || !SameValue(value, saved[key])) return false;
    return true;
  }
  return original == saved;
}

std::string Lost(const json& original, const json& saved, const std::string& where = "document");

// Elements of a list (objects, tags, materials...) are found by name, unnamed ones by place:
// the saved document may hold more (what the plug-ins made).
std::string LostElements(const json& original, const json& saved, const std::string& where) {
  if (!saved.is_array()) return where + " (not a list)";
  std::vector<bool> taken(saved.size(), false);
  for (std::size_t i = 0; i < original.size(); ++i) {
    const std::string at = where + "[" + std::to_string(i) + "]";
    std::size_t match = saved.size();
    for (std::size_t k = 0; k < saved.size() && match == saved.size(); ++k)
      if (!taken[k] && (original[i].contains("name") ? saved[k].value("name", "") == original[i]["name"] : k == i)) match = k;
    if (match == saved.size()) return at + " (no such element)";
    taken[match] = true;
    const std::string lost = Lost(original[i], saved[match], at);
    if (!lost.empty()) return lost;
  }
  return {};
}

// A node graph: nodes by the document's ids (a node the host named anew by its asset and
// name), ports by path, connections as sets.
std::string LostNodeGraph(const json& original, const json& saved, const std::string& where) {
  std::map<std::string, std::string> ids;  // the hand-written id → the saved one
  std::vector<bool> taken(saved["nodes"].size(), false);
  const json& nodes = original.value("nodes", json::array());
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const json& node = nodes[i];
    const std::string at = where + ".nodes[" + std::to_string(i) + "]";
    std::size_t match = taken.size();
    for (int pass = 0; pass < 2 && match == taken.size(); ++pass)
      for (std::size_t k = 0; k < taken.size() && match == taken.size(); ++k) {
        const json& candidate = saved["nodes"][k];
        const bool same = pass == 0 ? candidate["id"] == node["id"]
                                    : candidate.value("asset", "") == node.value("asset", "") &&
                                          candidate.value("name", "") == node.value("name", "");
        if (!taken[k] && same) match = k;
      }
    if (match == taken.size()) return at + " (no such node)";
    taken[match] = true;
    const json& found = saved["nodes"][match];
    ids[node["id"]] = found["id"];
    for (const char* key : {"asset", "name"})
      if (node.contains(key) && found.value(key, json()) != node[key]) return at + "." + key;
    if (node.value("selected", false) != found.value("selected", false)) return at + ".selected";
    const json ports = node.value("ports", json::object());
    for (const auto& [port, value] : ports.items())
      if (!found.contains("ports") || !found["ports"].contains(port) || !SameValue(value, found["ports"][port]))
        return at + ".ports." + port;
  }
  const json& connections = original.value("connections", json::array());
  for (std::size_t i = 0; i < connections.size(); ++i) {
    json mapped = connections[i];
    for (const char* end : {"from", "to"})
      if (ids.count(mapped[end][0])) mapped[end][0] = ids[mapped[end][0]];
    const json& list = saved["connections"];
    if (std::find(list.begin(), list.end(), mapped) == list.end()) return where + ".connections[" + std::to_string(i) + "]";
  }
  return {};
}

// The first value of the hand-written document that the saved one lost or changed, by its
// place; empty when it holds them all. Keys with a form of their own on saving are mapped:
// type names, the placement (parameters 903 to 905, rotation in radians), marks.
std::string Lost(const json& original, const json& saved, const std::string& where) {
  if (!original.is_object()) return SameValue(original, saved) ? std::string() : where;
  if (!saved.is_object()) return where + " (not an object)";
  const json parameters = saved.value("parameters", json::object());
  for (const auto& [key, value] : original.items()) {
    const std::string at = where + "." + key;
    if (key == "level" || key == "matrix" || (key == "type" && value.is_string())) continue;
    const bool inGraph = where.find(".graph") != std::string::npos;
    if (!inGraph && (key == "position" || key == "rotation" || key == "scale")) {
      json expected = value;
      if (key == "rotation")
        for (json& angle : expected) angle = angle.get<double>() * M_PI / 180.0;
      const char* id = key == "position" ? "903" : key == "rotation" ? "904" : "905";
      // A placement a new object has (at the origin, unturned, of scale 1) is left out.
      const json held = parameters.contains(id) ? parameters[id] : key == "scale" ? json{1, 1, 1} : json{0, 0, 0};
      if (!SameValue(expected, held)) return at;
      continue;
    }
    if (key == "selected" || key == "active" || key == "enabled") {
      const bool fallback = key == "enabled";
      const json& mark = key == "selected" ? saved.value("active", json(false)) : saved.value(key, json(fallback));
      if (mark != value) return at;
      continue;
    }
    if (!saved.contains(key)) return at + " (missing)";
    const json& found = saved[key];
    if (key == "objects" || key == "children" || key == "tags" || key == "materials" || key == "shaders" ||
        key == "videoPosts" || key == "renderData" || (key == "nodes" && inGraph)) {
      const std::string lost = LostElements(value, found, at);
      if (!lost.empty()) return lost;
      continue;
    }
    if (key == "nodeGraphs") {
      if (!found.is_array() || found.size() != value.size()) return at + " (count)";
      for (std::size_t i = 0; i < value.size(); ++i) {
        const std::string lost = LostNodeGraph(value[i], found[i], at + "[" + std::to_string(i) + "]");
        if (!lost.empty()) return lost;
      }
      continue;
    }
    if (key == "segments" && value.is_array()) {
      if (!found.is_array() || found.size() != value.size()) return at;
      for (std::size_t i = 0; i < value.size(); ++i)
        if (found[i]["count"] != (value[i].is_object() ? value[i]["count"] : value[i])) return at + "[" + std::to_string(i) + "]";
      continue;
    }
    if (key == "connections" && inGraph) {
      for (const json& connection : value)
        if (std::none_of(found.begin(), found.end(), [&](const json& c) { return SameValue(connection, c); })) return at;
      continue;
    }
    if (key == "parameters" || key == "settings" || key == "graph") {
      const std::string lost = Lost(value, found, at);
      if (!lost.empty()) return lost;
      continue;
    }
    if (!SameValue(value, found)) return at;
  }
  return {};
}

// folder: the program's current folder, where an example's driver and AOV files named
// relative to nothing are written (empty: this process's).
testsupport::ProgramRun Host(std::vector<std::string> args, const std::string& folder = std::string()) {
  args.insert(args.begin(), {"-plugins", TAMRIK_PLUGINS_DIR});
  return testsupport::RunHost(args, folder);
}

// Whether two pictures have the same size and the same pixels (colour and alpha).
std::string PictureDifference(const fs::path& a, const fs::path& b) {
  std::unique_ptr<BaseBitmap, BitmapDeleter> x(BaseBitmap::Alloc()), y(BaseBitmap::Alloc());
  if (x->InitFromFile(Filename(String(a.string()))) != IMAGERESULT_OK || y->InitFromFile(Filename(String(b.string()))) != IMAGERESULT_OK)
    return "a picture could not be read";
  if (x->GetBw() != y->GetBw() || x->GetBh() != y->GetBh()) return "sizes differ";
  for (Int32 row = 0; row < x->GetBh(); ++row)
    for (Int32 column = 0; column < x->GetBw(); ++column) {
      std::uint16_t r1 = 0, g1 = 0, b1 = 0, r2 = 0, g2 = 0, b2 = 0;
      x->GetPixel(column, row, &r1, &g1, &b1);
      y->GetPixel(column, row, &r2, &g2, &b2);
      if (r1 != r2 || g1 != g2 || b1 != b2 || x->GetAlphaPixel(column, row) != y->GetAlphaPixel(column, row))
        return "pixel " + std::to_string(column) + ", " + std::to_string(row) + " differs";
    }
  return {};
}

// The example documents' names, one test each.
std::vector<std::string> ExampleNames() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(fs::path(TAMRIK_SOURCE_DIR) / "examples"))
    if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

class EveryExample : public ::testing::TestWithParam<std::string> {};

TEST_P(EveryExample, SavesAndLoadsBackEqualAndRendersTheSame) {
  // The examples' folder is copied, so that a saved document finds the files the example names
  // relative to its folder; the host runs in the copy, where the files an example's drivers
  // name relative to nothing are written.
  const std::string name = GetParam();
  const fs::path folder = TempPath("round_trip_" + name);
  fs::remove_all(folder);
  fs::copy(fs::path(TAMRIK_SOURCE_DIR) / "examples", folder);
  const fs::path example = folder / (name + ".json");
  // The saved documents keep the example's file name, which an overlay may show.
  fs::copy(fs::path(TAMRIK_SOURCE_DIR) / "examples", folder / "saved");
  fs::create_directories(folder / "again");
  const fs::path first = folder / "saved" / (name + ".json"), second = folder / "again" / (name + ".json");
  const auto save = Host({"-load", example.string(), "-save", first.string()}, folder.string());
  ASSERT_EQ(save.status, 0) << Joined(save.lines);
  const auto again = Host({"-load", first.string(), "-save", second.string()}, folder.string());
  ASSERT_EQ(again.status, 0) << Joined(again.lines);
  // Nothing is left out of the save, and the reloaded document holds every value the
  // original states (as it saves them: a value the save lost would be missing from both
  // saves alike).
  EXPECT_EQ(Joined(save.lines).find("Not saved in the document"), std::string::npos) << Joined(save.lines);
  const json saved = ReadJson(first), savedAgain = ReadJson(second), stated = ReadJson(example);
  ASSERT_FALSE(saved.is_discarded());
  if (!stated.contains("edits")) {  // an edits file is no document
    EXPECT_EQ(Lost(stated, savedAgain), "");
  }
  EXPECT_EQ(FirstDifference(saved, savedAgain), "");

  const fs::path original = folder / (name + ".png"), reloaded = folder / (name + ".saved.png");
  const auto renderOriginal = Host({"-render", example.string(), "-oimage", original.string()}, folder.string());
  const auto renderSaved = Host({"-render", first.string(), "-oimage", reloaded.string()}, folder.string());
  // An example that does not render (the undrawable one) must fail alike when saved.
  EXPECT_EQ(renderOriginal.status, renderSaved.status) << Joined(renderSaved.lines);
  if (renderOriginal.status == 0) { EXPECT_EQ(PictureDifference(original, reloaded), ""); }
  fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(DocumentRoundTrip, EveryExample, ::testing::ValuesIn(ExampleNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

TEST(DocumentRoundTrip, HelpNamesTheOptionsAndASaveThatFailsEndsWithOne) {
  const auto help = testsupport::RunHost({"-help"});
  EXPECT_EQ(help.status, 0);
  const std::string text = Joined(help.lines);
  for (const char* option : {"-load DOC", "-render DOC", "-save OUT.json", "-command ID", "-oimage OUT", "-frame A B"})
    EXPECT_NE(text.find(option), std::string::npos) << option << "\n" << text;
  EXPECT_EQ(text.find("Tamrik started"), std::string::npos) << "the plug-ins are not started";

  TempFolderTree folder;
  const std::string out = folder.MissingPath("out.json");
  const auto failed = Host({"-load", testsupport::kCubeExample, "-save", out});
  EXPECT_EQ(failed.status, 1);
  EXPECT_NE(Joined(failed.lines).find("host: cannot save the document to \"" + out + "\""), std::string::npos)
      << Joined(failed.lines);
}

// The cube example with one replacement in its text.
std::string CubeWith(const std::string& from, const std::string& to) {
  std::ifstream in(testsupport::kCubeExample);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(DocumentRoundTrip, ValuesThatDoNotFitEndTheRunWithTheirLine) {
  std::string deep = "1";
  for (int i = 0; i < 6000; ++i) deep = "{\"container\": {\"1\": " + deep + "}}";
  const struct {
    const char* what;
    std::string text;
    const char* line;
  } cases[] = {
      {"a word for the width", CubeWith("\"5008\": 320", "\"5008\": \"wide\""),
       "renderData[0].parameters.5008: parameter 5008 \"Width\" of \"Ostrel\" takes a number, not \"wide\""},
      {"AA samples of 2e9", CubeWith("{ \"type\": 1029988, \"name\": \"Ostrel\" }",
                                     "{ \"type\": 1029988, \"name\": \"Ostrel\", \"parameters\": { \"554323531\": 2e9 } }"),
       "renderData[0].videoPosts[0].parameters.554323531: parameter 554323531 \"AA samples\" of \"Ostrel\" takes a whole number"},
      // The volume's description names the renderer's array type by its resource word.
      {"a text for the volume's trace sets",
       CubeWith("\"objects\": [", "\"objects\": [{ \"type\": 1033693, \"name\": \"Fog\", \"parameters\": { \"3012\": \"Shadows\" } },"),
       "objects[0].parameters.3012: parameter 3012 \"Trace Sets\" of \"Fog\" takes a value of data type 1035661"},
      {"a container 6000 deep", CubeWith("\"1100\": [200, 200, 200]", "\"1100\": [200, 200, 200], \"7\": " + deep),
       "objects[2].parameters.7.container.1.container.1…: nests deeper than 1024 levels"},
  };
  const fs::path file = TempPath("bad_value.json");
  for (const auto& c : cases) {
    { std::ofstream(file) << c.text; }
    const auto run = Host({"-render", file.string(), "-oimage", TempPath("bad_value.png").string()});
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_NE(Joined(run.lines).find(c.line), std::string::npos) << c.what << "\n" << Joined(run.lines);
  }
  fs::remove(file);
}


// The ports of a node material's closures (a surface's output, the material's shader input)
// carry nothing: a save writes no value for them, the {} that earlier saves wrote loads, and the
// saved graph loads back and saves again the same.
TEST(DocumentRoundTrip, ClosurePortsHoldNoValueInASavedDocument) {
  std::ifstream example(testsupport::kCubeExample);
  json document = json::parse(example, nullptr, false);
  ASSERT_FALSE(document.is_discarded());
  document["materials"].push_back(json::parse(R"({"type": "material", "name": "Node", "nodeGraphs": [
      {"space": "com.quandrel.ostrel.nodespace",
       "nodes": [{"id": "material", "asset": "com.quandrel.ostrel.material", "ports": {"shader": {}}},
                 {"id": "surface", "asset": "com.quandrel.ostrel.shader.standard_surface", "ports": {"base_color": [0.2, 0.4, 0.6]}}],
       "connections": [{"from": ["surface", "output"], "to": ["material", "shader"]}]}]})"));
  TempFolderTree folder;
  const std::string source = folder.Path("closure.json"), once = folder.Path("once.json"), twice = folder.Path("twice.json");
  std::ofstream(source) << document.dump();
  for (const auto& [from, to] : {std::pair{source, once}, std::pair{once, twice}}) {
    const auto run = Host({"-load", from, "-save", to});
    ASSERT_EQ(run.status, 0) << Joined(run.lines);
  }
  const json saved = ReadJson(once), again = ReadJson(twice);
  const auto graphOf = [](const json& doc) {
    for (const json& material : doc.value("materials", json::array()))
      if (material.value("name", "") == "Node") return material.value("nodeGraphs", json::array());
    return json::array();
  };
  const json graphs = graphOf(saved);
  ASSERT_EQ(graphs.size(), 1u) << saved.dump(1);
  for (const json& node : graphs[0]["nodes"]) {
    const json ports = node.value("ports", json::object());
    for (const auto& [port, value] : ports.items()) EXPECT_NE(value, json::object()) << node.value("id", "") << "." << port;
  }
  EXPECT_EQ(graphs[0]["connections"].size(), 1u) << graphs.dump(1);
  EXPECT_EQ(graphOf(again), graphs);
}

// A port its template gives no type (a reroute's input) holds a value of the type the document
// names beside it: a save writes the value so, and the saved graph loads back and saves again
// the same. A plain value there, or a type that does not fit the port, ends the run with its line.
TEST(DocumentRoundTrip, APortOfNoTypeKeepsItsValueWithItsType) {
  const auto withPorts = [](const json& rerouteIn, const json& surfaceColour) {
    std::ifstream example(testsupport::kCubeExample);
    json document = json::parse(example, nullptr, false);
    document["materials"].push_back({{"type", "material"}, {"name", "Node"}, {"nodeGraphs", json::array({{
        {"space", "com.quandrel.ostrel.nodespace"},
        {"nodes", json::array({{{"id", "hop"}, {"asset", "net.maxon.node.reroute"}, {"ports", {{"in", rerouteIn}}}},
                               {{"id", "surface"}, {"asset", "com.quandrel.ostrel.shader.standard_surface"},
                                {"ports", {{"base_color", surfaceColour}}}}})}}})}});
    return document;
  };
  const json colour = {{"dataType", "net.maxon.parametrictype.col<3,float64>"}, {"value", {0.2, 0.4, 0.6}}};
  TempFolderTree folder;
  const std::string source = folder.Path("untyped.json"), once = folder.Path("once.json"), twice = folder.Path("twice.json");
  std::ofstream(source) << withPorts(colour, {0.1, 0.1, 0.1}).dump();
  for (const auto& [from, to] : {std::pair{source, once}, std::pair{once, twice}}) {
    const auto run = Host({"-load", from, "-save", to});
    ASSERT_EQ(run.status, 0) << Joined(run.lines);
  }
  const json saved = ReadJson(once);
  json hop;
  for (const json& material : saved.value("materials", json::array()))
    if (material.value("name", "") == "Node")
      for (const json& node : material["nodeGraphs"][0]["nodes"])
        if (node.value("asset", "") == "net.maxon.node.reroute") hop = node;
  ASSERT_TRUE(hop.is_object()) << saved.dump(1);
  EXPECT_EQ(hop["ports"]["in"], colour) << hop.dump();
  EXPECT_EQ(ReadJson(twice), saved);

  const struct {
    const char* what;
    json rerouteIn, surfaceColour;
    const char* line;
  } refused[] = {
      {"a plain value", {0.2, 0.4, 0.6}, {0.1, 0.1, 0.1},
       "ports.in: the port has no type (the value of a port of no type is given as {\"dataType\": id, \"value\": value})"},
      {"a type that is no text", {{"dataType", 7}, {"value", 1.0}}, {0.1, 0.1, 0.1},
       "ports.in: expected {\"dataType\": a data type's id, \"value\": value}"},
      {"another type than the port's", colour, {{"dataType", "float64"}, {"value", 1.0}},
       "ports.base_color.dataType: the port's type is \"net.maxon.parametrictype.col<3,float64>\", not \"float64\""},
  };
  for (const auto& c : refused) {
    std::ofstream(source) << withPorts(c.rerouteIn, c.surfaceColour).dump();
    const auto run = Host({"-load", source, "-save", once});
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_NE(Joined(run.lines).find(c.line), std::string::npos) << c.what << "\n" << Joined(run.lines);
  }
}
}  // namespace

}  // namespace document_round_trip_test
