// The user's round trip through the `host` program: a red host material of a linear-workflow
// document (plain, or displaced by a bitmap) becomes a shader-network material, then a node
// material, then its standard_surface an openpbr_surface; the cube looks the same in every
// step.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "c4d.h"
#include "support/RenderScript.h"

namespace node_material_conversion_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

using testsupport::Joined;

struct BitmapDeleter {
  void operator()(BaseBitmap* bitmap) const { BaseBitmap::Free(bitmap); }
};

const std::string kExamples = std::string(TAMRIK_SOURCE_DIR) + "/examples/";

struct Centre {
  int r = 0, g = 0, b = 0;
};

struct Step {
  const char* what;
  std::vector<std::string> commands;
};

const Step kSteps[] = {
    {"legacy material", {"-command", "1058953"}},
    {"node material", {"-command", "1058953", "-command", "1058941"}},
    {"openpbr_surface", {"-command", "1058953", "-command", "1058941", "-command", "1063479"}},
};

// Renders the example after each step of the round trip; every run is clean and the centre
// of each picture looks like the first.
void ExpectTheRoundTripRendersAlike(const std::string& example) {
  std::vector<Centre> centres;
  for (const Step& step : kSteps) {
    const fs::path image = testsupport::TempPath(example + ".png");
    std::vector<std::string> args{"-plugins", TAMRIK_PLUGINS_DIR};
    args.insert(args.end(), step.commands.begin(), step.commands.end());
    args.insert(args.end(), {"-render", kExamples + example + ".json", "-oimage", image.string()});
    const auto run = testsupport::RunHost(args);
    const std::string text = Joined(run.lines);
    ASSERT_EQ(run.status, 0) << step.what << "\n" << text;
    EXPECT_EQ(text.find("OstrelMaterialConverter |"), std::string::npos) << step.what << "\n" << text;
    // The host stand-in has no material-preview library: the start reports the preview
    // scenes it preloads; nothing else fails.
    for (const std::string& line : run.lines)
      if (line.find("Material preview scene not found") == std::string::npos) {
        EXPECT_EQ(line.find("ERROR"), std::string::npos) << step.what << "\n" << text;
      }
    std::unique_ptr<BaseBitmap, BitmapDeleter> picture(BaseBitmap::Alloc());
    ASSERT_EQ(picture->InitFromFile(Filename(String(image.string()))), IMAGERESULT_OK) << step.what;
    std::uint16_t r = 0, g = 0, b = 0;
    picture->GetPixel(picture->GetBw() / 2, picture->GetBh() / 2, &r, &g, &b);
    centres.push_back({r, g, b});
    fs::remove(image);
    if (step.commands.size() == 6) {
      EXPECT_NE(text.find("Converting 'main' standard_surface to openpbr_surface in material Red"), std::string::npos)
          << "the node material made from the host material holds the surface\n" << text;
    }
  }
  ASSERT_EQ(centres.size(), 3u);
  EXPECT_GT(centres[0].r, 2 * centres[0].g) << "a red cube in the middle";
  for (size_t i = 1; i < centres.size(); ++i) {
    EXPECT_NEAR(centres[i].r, centres[0].r, 1) << kSteps[i].what;
    EXPECT_NEAR(centres[i].g, centres[0].g, 1) << kSteps[i].what;
    EXPECT_NEAR(centres[i].b, centres[0].b, 1) << kSteps[i].what;
  }
}

// The saved document's materials in their order, each as "name: kind" (host, network or node).
std::vector<std::string> SavedMaterials(const fs::path& saved) {
  std::ifstream in(saved);
  const nlohmann::json document = nlohmann::json::parse(in, nullptr, false);
  std::vector<std::string> materials;
  if (!document.is_object() || !document.contains("materials")) return materials;
  constexpr int kNetworkMaterial = 1033991;
  for (const nlohmann::json& material : document["materials"]) {
    const char* kind = material.contains("nodeGraphs")        ? "node"
                       : material.value("type", nlohmann::json()) == kNetworkMaterial ? "network"
                                                                                       : "host";
    materials.push_back(material.value("name", std::string()) + ": " + kind);
  }
  return materials;
}

// The commands that work on the selected materials, after a click on "Red" in the material
// manager (an answers step): each converts or copies the selection, and the cube still looks
// as it did.
TEST(NodeMaterialConversion, TheSelectedMaterialCommandsConvertOrCopyTheSelection) {
  const fs::path select = testsupport::TempPath("select_red.json");
  std::ofstream(select) << R"({ "steps": [ { "select": "Red" } ] })";
  const std::string selectRed = select.string();
  const struct {
    const char* what;
    std::vector<std::string> commands;
    std::vector<std::string> materials;
  } cases[] = {
      {"host material converted in place", {"-answers", selectRed, "-command", "1035713"}, {"Red: network"}},
      {"host material copied and converted", {"-answers", selectRed, "-command", "1035712"}, {"Red: host", "Red: network"}},
      {"network material converted in place",
       {"-command", "1058953", "-answers", selectRed, "-command", "1058942"},
       {"Red: node"}},
      {"network material copied and converted",
       {"-command", "1058953", "-answers", selectRed, "-command", "1058943"},
       {"Red: network", "Red: node"}},
      {"unselected, nothing changes", {"-command", "1035713", "-command", "1058942"}, {"Red: host"}},
  };
  for (const auto& c : cases) {
    const fs::path image = testsupport::TempPath("selected.png"), saved = testsupport::TempPath("selected.json");
    std::vector<std::string> args{"-plugins", TAMRIK_PLUGINS_DIR, "-render", kExamples + "network_material.json"};
    args.insert(args.end(), c.commands.begin(), c.commands.end());
    args.insert(args.end(), {"-save", saved.string(), "-oimage", image.string()});
    const auto run = testsupport::RunHost(args);
    ASSERT_EQ(run.status, 0) << c.what << "\n" << Joined(run.lines);
    EXPECT_EQ(SavedMaterials(saved), c.materials) << c.what;
    std::unique_ptr<BaseBitmap, BitmapDeleter> picture(BaseBitmap::Alloc());
    ASSERT_EQ(picture->InitFromFile(Filename(String(image.string()))), IMAGERESULT_OK) << c.what;
    std::uint16_t r = 0, g = 0, b = 0;
    picture->GetPixel(picture->GetBw() / 2, picture->GetBh() / 2, &r, &g, &b);
    EXPECT_GT(r, 2 * g) << c.what << ": a red cube in the middle";
    fs::remove(image);
    fs::remove(saved);
  }
  fs::remove(select);
}

TEST(NodeMaterialConversion, TheConvertedNetworkMaterialRendersAsBefore) {
  ExpectTheRoundTripRendersAlike("network_material");
}

// The host material's displacement bitmap becomes an image node feeding the displacement
// node; the node material holds both, with values of its ports' types, and exports them.
TEST(NodeMaterialConversion, TheDisplacementOfAHostMaterialConvertsAndRenders) {
  ExpectTheRoundTripRendersAlike("displaced_material");
}

}  // namespace

// A network saved by an older release: the material "Referring" on the cube has only a
// reference node, which links the green material "Green" (its operator's link 200) and feeds
// the surface port of the root. Converting "Referring" converts "Green" too, and the converted
// reference node links Green's node material: the cube is still green, the saved document
// holds the two node materials and the reference port names "Green".
TEST(NodeMaterialConversion, AReferenceNodeLinksTheNodeMaterialOfTheMaterialItReferred) {
  constexpr int kReferenceNode = 1035541, kRendererNode = 1033990, kSurfaceEntry = 314733630;
  constexpr int kBaseColour = 1044225467, kRootSurface = 537905099;
  std::ifstream in(kExamples + "network_graph.json");
  json document = json::parse(in);
  const auto network = [&](const char* name, const json& node) {
    return json{{"type", 1033991},
                {"name", name},
                {"graph",
                 {{"nodes", json::array({node})},
                  {"connections", json::array({{{"from", node["name"]}, {"output", 0}, {"to", nullptr}, {"input", kRootSurface}}})}}}};
  };
  document["materials"] = json::array(
      {network("Referring", {{"type", kReferenceNode}, {"name", "Ref"}, {"position", {100, 100, 0}}, {"parameters", {{"200", {{"link", "Green"}}}}}}),
       network("Green", {{"type", kRendererNode},
                         {"name", "Surface"},
                         {"position", {300, 100, 0}},
                         {"parameters", {{"200", kSurfaceEntry}, {std::to_string(kBaseColour), {0.1, 0.8, 0.1}}}}})});
  document["materials"][0]["active"] = true;
  document["objects"][2]["tags"][0]["material"] = "Referring";
  const fs::path source = testsupport::TempPath("referring.json");
  std::ofstream(source) << document.dump(1);
  const fs::path select = testsupport::TempPath("select_referring.json");
  std::ofstream(select) << R"({ "steps": [ { "select": "Referring" } ] })";

  const struct {
    const char* what;
    std::vector<std::string> commands;
  } cases[] = {
      {"the selected material", {"-answers", select.string(), "-command", "1058942"}},
      {"every legacy material", {"-command", "1058941"}},
  };
  for (const auto& c : cases) {
    const fs::path image = testsupport::TempPath("referring.png"), saved = testsupport::TempPath("referring_saved.json");
    std::vector<std::string> args{"-plugins", TAMRIK_PLUGINS_DIR, "-render", source.string()};
    args.insert(args.end(), c.commands.begin(), c.commands.end());
    args.insert(args.end(), {"-save", saved.string(), "-oimage", image.string()});
    const auto run = testsupport::RunHost(args);
    ASSERT_EQ(run.status, 0) << c.what << "\n" << Joined(run.lines);
    EXPECT_EQ(SavedMaterials(saved), (std::vector<std::string>{"Referring: node", "Green: node"})) << c.what;
    std::ifstream written(saved);
    const json after = json::parse(written, nullptr, false);
    json link;
    for (const json& node : after["materials"][0]["nodeGraphs"][0]["nodes"])
      if (node.value("asset", "").find("reference") != std::string::npos) link = node["ports"].value("ref", json());
    EXPECT_EQ(link, json({{"link", "Green"}})) << c.what << "\n" << after["materials"][0].dump(1);
    std::unique_ptr<BaseBitmap, BitmapDeleter> picture(BaseBitmap::Alloc());
    ASSERT_EQ(picture->InitFromFile(Filename(String(image.string()))), IMAGERESULT_OK) << c.what;
    std::uint16_t r = 0, g = 0, b = 0;
    picture->GetPixel(picture->GetBw() / 2, picture->GetBh() / 2, &r, &g, &b);
    EXPECT_GT(g, 2 * r) << c.what << ": the green cube in the middle";
    EXPECT_GT(g, 2 * b) << c.what;
    fs::remove(image);
    fs::remove(saved);
  }
  fs::remove(select);
  fs::remove(source);
}

}  // namespace node_material_conversion_test
