// The float-per-channel, vertex-colour and array gadgets of a renderer shader's parameters
// worked through `host` answers files: the renderer's metadata beside the user's renderer
// plug-ins gives an image node's multiply one of the first two GUIs, a ramp's values take the
// array GUI; the value typed into the gadget is what the saved document holds, and that
// document opens again with the value in the gadget.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "c4d.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "support/ProgramRun.h"
#include "support/RenderScript.h"

namespace data_type_gadgets_answers_test {  // this file's helpers and tests, apart from its neighbours'

using json = nlohmann::json;
namespace fs = std::filesystem;

namespace {

using testsupport::Joined;

constexpr int kRendererShaderNode = 1033990;

// The network example with a renderer shader node "Tex" of the entry; the render settings name the folder of the
// renderer metadata as their plug-in search path.
fs::path Document(const fs::path& folder, const std::string& entry, const std::string& metadata) {
  fs::create_directories(folder / "renderer");
  std::ofstream(folder / "renderer" / "gadgets.mtd") << metadata;
  std::ifstream example(std::string(TAMRIK_SOURCE_DIR) + "/examples/network_graph.json");
  json document = json::parse(example);
  document["materials"][0]["graph"]["nodes"].push_back(
      {{"type", kRendererShaderNode}, {"name", "Tex"}, {"position", {100, 100, 0}}, {"parameters", {{"200", ParamIdHash(entry)}}}});
  document["renderData"][0]["videoPosts"][0]["parameters"][std::to_string(ParamIdHash("options.plugin_searchpath"))] =
      (folder / "renderer").string();
  std::ofstream(folder / "document.json") << document.dump(1);
  return folder / "document.json";
}

// `host -load DOC -answers STEPS [-save SAVED]`.
testsupport::ProgramRun RunSteps(const fs::path& folder, const fs::path& document, const std::string& steps,
                                 const fs::path& saved) {
  std::ofstream(folder / "answers.json") << "{\"steps\": [" + steps + "]}";
  std::vector<std::string> arguments = {"-plugins", TAMRIK_PLUGINS_DIR, "-load", document.string(), "-answers",
                                        (folder / "answers.json").string()};
  if (!saved.empty()) arguments.insert(arguments.end(), {"-save", saved.string()});
  return testsupport::RunHost(arguments, folder.string());
}

// The saved value of the image node's parameter (null when there is none).
json SavedTexValue(const fs::path& saved, const char* parameter) {
  std::ifstream in(saved);
  const json written = in ? json::parse(in, nullptr, false) : json();
  if (!written.is_object()) return json();
  for (const json& node : written["materials"][0]["graph"]["nodes"])
    if (node.value("name", "") == "Tex") return node["parameters"].value(std::to_string(ParamIdHash(parameter)), json());
  return json();
}

std::string Row(const char* parameter) {
  return R"({"attributes": {"element": "Tex", "parameter": )" + std::to_string(ParamIdHash(parameter)) + "}, ";
}

// The bytes of a document's base64 text (a value of a plug-in's data type, as it is saved).
std::string Base64Decoded(const std::string& text) {
  static const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string bytes;
  unsigned bits = 0;
  int count = 0;
  for (const char c : text) {
    const std::size_t digit = digits.find(c);
    if (digit == std::string::npos) break;  // '=' ends it
    bits = (bits << 6) | static_cast<unsigned>(digit);
    if ((count += 6) >= 8) bytes += static_cast<char>((bits >> (count -= 8)) & 0xFF);
  }
  return bytes;
}

bool Shows(const testsupport::ProgramRun& run, int gadget, const std::string& text) {
  const std::string line = "the gadget " + std::to_string(gadget) + " of ";
  for (const std::string& l : run.lines)
    if (l.find(line) != std::string::npos && l.find("shows \"" + text + "\"") != std::string::npos) return true;
  return false;
}

}  // namespace

TEST(DataTypeGadgetsInHost, ATypedValueIsSavedAndSeenAgainWhenTheSavedDocumentOpens) {
  struct Case {
    const char* what;
    const char* entry;
    const char* metadata;
    const char* parameter;
    const char* steps;  // after the row, in the gadget
    int field;          // the number field read back
    const char* shown;
    int dataType;
  };
  const Case cases[] = {
      {"float per channel", "image", "node image\nparam multiply\nc4d_widget STRING \"float_per_channel\"\n", "image.multiply",
       R"("set": 1101, "value": 0.25})", 1101, "0.25", 1055695},
      // Switched to one number per channel, the green one set alone.
      {"float per channel split", "image", "node image\nparam multiply\nc4d_widget STRING \"float_per_channel\"\n",
       "image.multiply", R"("set": 1100, "value": 2}, {ROW"set": 1105, "value": 0.75})", 1105, "0.75", 1055695},
      // Switched to a vector, the value is three plain numbers.
      {"vertex colour", "image", "node image\nparam multiply\nc4d_widget STRING \"vcolor\"\n", "image.multiply",
       R"("set": 1001, "value": "vector"}, {ROW"set": 2001, "value": 0.75})", 2001, "0.75", 1035785},
      // A ramp's values: a second knot, then its value.
      {"array", "ramp_float", "", "ramp_float.value",
       R"("set": 1000, "value": 2}, {ROW"set": 100001, "value": 0.5})", 100001, "0.5", 1035661},
  };
  for (const Case& c : cases) {
    const testsupport::RunFolder folder(std::string("data_type_gadget_") + c.what);
    const fs::path document = Document(folder.path, c.entry, c.metadata);
    std::string steps = Row(c.parameter) + c.steps;
    for (std::size_t at; (at = steps.find("{ROW")) != std::string::npos;) steps.replace(at, 4, Row(c.parameter));
    const fs::path saved = folder.path / "after.json";
    const testsupport::ProgramRun edit = RunSteps(folder.path, document, steps, saved);
    ASSERT_EQ(edit.status, 0) << c.what << "\n" << Joined(edit.lines);
    const json value = SavedTexValue(saved, c.parameter);
    ASSERT_TRUE(value.contains("data")) << c.what << "\n" << value.dump(1);
    EXPECT_EQ(value["data"].value("type", 0), c.dataType) << c.what;

    const testsupport::ProgramRun reopened = RunSteps(
        folder.path, saved, Row(c.parameter) + R"("read": )" + std::to_string(c.field) + "}", fs::path());
    ASSERT_EQ(reopened.status, 0) << c.what << "\n" << Joined(reopened.lines);
    EXPECT_TRUE(Shows(reopened, c.field, c.shown)) << c.what << "\n" << Joined(reopened.lines);
  }
}

// In the attribute manager's expanded layout the vertex-colour gadget edits a colour with the
// large colour chooser; a colour picked there is what the saved document holds.
TEST(DataTypeGadgetsInHost, TheExpandedVertexColourGadgetPicksAColourWithItsChooser) {
  const testsupport::RunFolder folder("data_type_gadget_expanded_colour");
  const fs::path document = Document(folder.path, "image", "node image\nparam multiply\nc4d_widget STRING \"vcolor\"\n");
  const std::string row = Row("image.multiply");
  const fs::path saved = folder.path / "after.json";
  const testsupport::ProgramRun edit = RunSteps(
      folder.path, document, row + R"("layout": "expanded"}, )" + row + R"("set": 1002, "value": [1, 0.5, 0]})", saved);
  ASSERT_EQ(edit.status, 0) << Joined(edit.lines);
  const json value = SavedTexValue(saved, "image.multiply");
  EXPECT_EQ(value["data"].value("type", 0), 1035785) << value.dump();
  // The value's stored form ends in its three components, 64-bit floats.
  const std::string bytes = Base64Decoded(value["data"].value("bytes", ""));
  ASSERT_GE(bytes.size(), 24u) << value.dump();
  double rgb[3];
  std::memcpy(rgb, bytes.data() + bytes.size() - 24, sizeof rgb);
  EXPECT_EQ(rgb[0], 1.0);
  EXPECT_EQ(rgb[1], 0.5);
  EXPECT_EQ(rgb[2], 0.0);
}

}  // namespace data_type_gadgets_answers_test
