// What a user drops onto the shader network editor's graph area, played through `host`
// answers files: another material (a reference node where it lands, which the material
// lists), an object (an object node linking it), a vertex map (a vertex-map shader's node),
// a picture file (an image node reading it), an OSL source file (an OSL node holding its
// code), picture assets dragged from the host's asset browser (image nodes named after them),
// and entries of the editor's node list (a renderer shader, a host shader, a material
// reference); the edited material itself, and a material that already refers to it, are refused.
// A vertex map's node keeps its shader and the shader's vertex map through a save and a fresh load.
#include <gtest/gtest.h>

#include <OpenImageIO/imagebuf.h>
#include <OpenImageIO/imagebufalgo.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "plugin/util/ids/HashName.h"
#include "support/PictureFile.h"
#include "support/RenderScript.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolderTree.h"

namespace shader_network_drops_test {  // this file's helpers and tests, apart from its neighbours'

using json = nlohmann::json;

namespace {

using testsupport::Joined;

constexpr int kRendererShaderNode = 1033990;
constexpr int kReferenceNode = 1035541;
constexpr int kObjectNode = 1055077;
constexpr int kHostShaderNode = 1034190;
constexpr int kVertexMapShader = 1011137;
constexpr const char* kImageFilename = "1737748425";
constexpr const char* kOslCode = "2146591652";
constexpr const char* kObjectLink = "1356912441";

// examples/network_graph.json with a second network material, "Red", beside the edited "Blue".
std::string TwoMaterials(const TempFolderTree& folder) {
  std::ifstream in(std::string(TAMRIK_SOURCE_DIR) + "/examples/network_graph.json");
  json document = json::parse(in);
  json red = document["materials"][0];
  red["name"] = "Red";
  red.erase("active");
  red["graph"]["nodes"][0]["parameters"]["1044225467"] = json::array({0.9, 0.1, 0.1});
  document["materials"].push_back(red);
  for (json& object : document["objects"])
    if (object["name"] == "Cube")
      object["tags"].push_back({{"type", 5682}, {"name", "Weights"}, {"values", {1.0, 0.5, 0.25, 0.1, 1.0, 0.5, 0.25, 0.1}}});
  const std::string path = folder.Path("two_materials.json");
  std::ofstream(path) << document.dump(1);
  return path;
}

struct EditorRun {
  testsupport::ProgramRun run;
  json saved;
};

// The shader network editor opened on "Blue", the steps played, the document saved.
EditorRun DropOnto(TempFolderTree& folder, const std::string& steps) {
  const std::string answers = folder.AddFile("answers.json", "{\"steps\": [" + steps + "]}");
  const std::string saved = folder.Path("after.json");
  std::filesystem::remove(saved);
  EditorRun out;
  out.run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load", TwoMaterials(folder), "-command", "1033989",
                                  "-answers", answers, "-save", saved},
                                 folder.Root());
  std::ifstream in(saved);
  if (in) out.saved = json::parse(in, nullptr, false);
  return out;
}

const json& Material(const json& document, const std::string& name) {
  for (const json& material : document["materials"])
    if (material.value("name", "") == name) return material;
  static const json none;
  return none;
}

std::map<std::string, json> NodesOf(const json& material) {
  std::map<std::string, json> nodes;
  for (const json& node : material["graph"]["nodes"]) nodes[node.value("name", "")] = node;
  return nodes;
}

}  // namespace

// One drop of each kind onto Blue's graph: Red lands as a reference node exactly where it
// was let go and enters it in Red's list of references; the cube, the picture, the OSL file
// and the cube's vertex map each become their node, named after what was dropped.
TEST(ShaderNetworkDrops, EachKindOfDropMakesItsNodeInTheEditedNetwork) {
  TempFolderTree folder;
  const std::string picture = folder.AddFile("bricks.png", "");
  const std::string osl = folder.AddFile("stripes.osl", "shader stripes(output color c = 1) { c = color(u, v, 0); }\n");
  const EditorRun run = DropOnto(folder, R"({"dialog": 1033989, "drop": 1002, "element": "Red", "at": [520, 60]},
      {"dialog": 1033989, "drop": 1002, "element": "Cube", "at": [520, 200]},
      {"dialog": 1033989, "drop": 1002, "file": ")" + picture + R"(", "at": [520, 320]},
      {"dialog": 1033989, "drop": 1002, "file": ")" + osl + R"(", "at": [520, 440]},
      {"dialog": 1033989, "drop": 1002, "element": "Weights", "at": [520, 560]})");
  ASSERT_EQ(run.run.status, 0) << Joined(run.run.lines);
  ASSERT_TRUE(run.saved.is_object()) << Joined(run.run.lines);
  std::map<std::string, json> nodes = NodesOf(Material(run.saved, "Blue"));
  ASSERT_EQ(nodes.size(), 6u) << Material(run.saved, "Blue").dump(1);

  ASSERT_TRUE(nodes.count("Red")) << Material(run.saved, "Blue").dump(1);
  EXPECT_EQ(nodes["Red"]["type"], kReferenceNode);
  EXPECT_EQ(nodes["Red"]["position"], json::array({520, 60, 0})) << "a reference node goes where it was let go";
  const json& red = Material(run.saved, "Red");
  EXPECT_EQ(red["parameters"]["300"], 1) << red.dump(1);
  EXPECT_TRUE(red["parameters"].contains("301")) << red.dump(1);

  const auto object = std::find_if(nodes.begin(), nodes.end(), [](const auto& n) { return n.second["type"] == kObjectNode; });
  ASSERT_NE(object, nodes.end()) << Material(run.saved, "Blue").dump(1);
  EXPECT_EQ(object->second["parameters"][kObjectLink], json({{"link", "Cube"}})) << object->second.dump();

  ASSERT_TRUE(nodes.count("bricks")) << Material(run.saved, "Blue").dump(1);
  EXPECT_EQ(nodes["bricks"]["type"], kRendererShaderNode);
  EXPECT_NE(nodes["bricks"]["parameters"][kImageFilename].dump().find("bricks.png"), std::string::npos)
      << nodes["bricks"].dump();

  ASSERT_TRUE(nodes.count("stripes")) << Material(run.saved, "Blue").dump(1);
  EXPECT_EQ(nodes["stripes"]["parameters"][kOslCode], "shader stripes(output color c = 1) { c = color(u, v, 0); }\n");

  ASSERT_TRUE(nodes.count("Weights")) << Material(run.saved, "Blue").dump(1);
  EXPECT_EQ(nodes["Weights"]["type"], kHostShaderNode) << "a vertex map becomes a host vertex-map shader's node";
  EXPECT_EQ(nodes["Weights"]["parameters"]["200"], kVertexMapShader) << nodes["Weights"].dump(1);
}

// Assets dragged from the host's asset browser: the installation's "Studio" database ships the
// picture assets "Brick" and "Stone" and an element asset "Plank". The two pictures, dragged at
// once, land as image nodes side by side, named after the assets and reading their URLs; the
// element is no picture and is refused.
TEST(ShaderNetworkDrops, PictureAssetsFromTheAssetBrowserBecomeImageNodesNamedAfterThem) {
  TempFolderTree folder;
  const std::string studio = "tamrik-host/app/assets/Studio/";
  for (const auto& [id, name] : {std::pair{"tex_brick", "Brick"}, std::pair{"tex_stone", "Stone"}, std::pair{"elem_plank", "Plank"}})
    folder.AddFile(studio + id + ".asset", std::string("tamrik asset 1\nid\t") + id +
                                               "\nversion\t1\ntype\tnet.maxon.assettype.file\nmeta\t"
                                               "net.maxon.object.base.name\tstring\t\t" + name + "\n");
  OIIO::ImageBuf red(OIIO::ImageSpec(4, 4, 3, OIIO::TypeDesc::UINT8));
  OIIO::ImageBufAlgo::fill(red, {1.0f, 0.0f, 0.0f});
  ASSERT_TRUE(red.write(folder.Path(studio + "tex_brick~.png"))) << red.geterror();
  folder.AddFile(studio + "tex_stone~.jpg", "");
  const ScopedEnvironment tmpdir("TMPDIR", folder.Root().c_str());  // the host's installation lies below it
  const auto dropOnto = [&](const std::string& assets) {
    const std::string answers = folder.AddFile(
        "answers.json", R"({"steps": [{"dialog": 1033989, "drop": 1002, "asset": )" + assets + R"(, "at": [520, 60]}]})");
    const std::string saved = folder.Path("after.json");
    std::filesystem::remove(saved);
    // The asset browser opens first: the assets are dragged from its window.
    EditorRun out{testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load", TwoMaterials(folder), "-command", "1054225",
                                        "-command", "1033989", "-answers", answers, "-save", saved},
                                       folder.Root()),
                  json()};
    std::ifstream in(saved);
    if (in) out.saved = json::parse(in, nullptr, false);
    return out;
  };

  const EditorRun pictures = dropOnto(R"(["Brick", "Stone"])");
  ASSERT_EQ(pictures.run.status, 0) << Joined(pictures.run.lines);
  std::map<std::string, json> nodes = NodesOf(Material(pictures.saved, "Blue"));
  ASSERT_EQ(nodes.size(), 3u) << Material(pictures.saved, "Blue").dump(1);
  for (const auto& [name, url] : {std::pair{"Brick", "asset:///tex_brick~.png"}, std::pair{"Stone", "asset:///tex_stone~.jpg"}}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(nodes.count(name)) << Material(pictures.saved, "Blue").dump(1);
    EXPECT_EQ(nodes[name]["type"], kRendererShaderNode);
    EXPECT_EQ(nodes[name]["parameters"]["200"], NameId("image")) << nodes[name].dump();
    EXPECT_NE(nodes[name]["parameters"][kImageFilename].dump().find(url), std::string::npos) << nodes[name].dump();
  }
  EXPECT_NE(nodes["Brick"]["position"], nodes["Stone"]["position"]) << "side by side, not on top of each other";

  // The asset's picture reaches the render: Brick linked into Blue's base colour turns the cube red.
  json linked = pictures.saved;
  for (json& material : linked["materials"])
    if (material.value("name", "") == "Blue")
      material["graph"]["connections"].push_back({{"from", "Brick"}, {"output", 0}, {"to", "Surface"}, {"input", 1044225467}});
  const std::string document = folder.Path("linked.json"), picture = folder.Path("linked.png");
  std::ofstream(document) << linked.dump(1);
  const testsupport::ProgramRun render =
      testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-render", document, "-oimage", picture}, folder.Root());
  ASSERT_EQ(render.status, 0) << Joined(render.lines);
  OIIO::ImageBuf rendered(picture);
  ASSERT_TRUE(rendered.read()) << rendered.geterror();
  const OIIO::ImageBufAlgo::PixelStats stats = OIIO::ImageBufAlgo::computePixelStats(rendered);
  EXPECT_GT(stats.avg[0], 2 * stats.avg[2]) << "red " << stats.avg[0] << ", blue " << stats.avg[2];

  const EditorRun plank = dropOnto(R"("Plank")");
  EXPECT_NE(plank.run.status, 0) << Joined(plank.run.lines);
  EXPECT_NE(Joined(plank.run.lines).find("does not take the asset \"Plank\""), std::string::npos) << Joined(plank.run.lines);
}

// Blue dropped onto its own editor is refused, and so is a file that is neither a picture nor
// OSL source: the run says the area does not take it and saves nothing.
TEST(ShaderNetworkDrops, TheEditedMaterialAndAnUnknownFileAreRefused) {
  TempFolderTree folder;
  const std::string text = folder.AddFile("notes.txt", "not a shader");
  for (const std::string& drop : {std::string(R"("element": "Blue")"), R"("file": ")" + text + "\""}) {
    SCOPED_TRACE(drop);
    const EditorRun run = DropOnto(folder, R"({"dialog": 1033989, "drop": 1002, )" + drop + R"(, "at": [520, 60]})");
    EXPECT_NE(run.run.status, 0) << Joined(run.run.lines);
    EXPECT_NE(Joined(run.run.lines).find("does not take"), std::string::npos) << Joined(run.run.lines);
  }
}

// A reference that would close a cycle is not made: Red's editor takes Blue (Red now refers to
// Blue), Blue's editor then takes Green but not Red, which already refers to Blue.
TEST(ShaderNetworkDrops, AMaterialThatAlreadyRefersToTheEditedOneGetsNoReferenceNode) {
  TempFolderTree folder;
  json document = json::parse(std::ifstream(TwoMaterials(folder)));
  json green = Material(document, "Red");
  green["name"] = "Green";
  document["materials"].push_back(green);
  const std::string three = folder.Path("three_materials.json");
  std::ofstream(three) << document.dump(1);
  const auto steps = [&](const std::string& name, const std::string& text) { return folder.AddFile(name, "{\"steps\": [" + text + "]}"); };
  const std::string selectRed = steps("select_red.json", R"({"select": "Red"})"),
                    selectBlue = steps("select_blue.json", R"({"select": "Blue"})"),
                    dropBlue = steps("drop_blue.json", R"({"dialog": 1033989, "drop": 1002, "element": "Blue", "at": [520, 60]})");
  const struct {
    const char* drops;
    bool taken;
  } cases[] = {{R"({"dialog": 1033989, "drop": 1002, "element": "Green", "at": [520, 60]})", true},
               {R"({"dialog": 1033989, "drop": 1002, "element": "Green", "at": [520, 60]},
                   {"dialog": 1033989, "drop": 1002, "element": "Red", "at": [520, 200]})",
                false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.drops);
    const std::string saved = folder.Path("after.json");
    std::filesystem::remove(saved);
    const testsupport::ProgramRun run = testsupport::RunHost(
        {"-plugins", TAMRIK_PLUGINS_DIR, "-load", three, "-answers", selectRed, "-command", "1033989", "-answers", dropBlue,
         "-answers", selectBlue, "-command", "1033989", "-answers", steps("drops.json", c.drops), "-save", saved},
        folder.Root());
    if (!c.taken) {
      EXPECT_NE(run.status, 0) << Joined(run.lines);
      EXPECT_NE(Joined(run.lines).find("does not take \"Red\""), std::string::npos) << Joined(run.lines);
      EXPECT_FALSE(std::filesystem::exists(saved));
      continue;
    }
    ASSERT_EQ(run.status, 0) << Joined(run.lines);
    const json after = json::parse(std::ifstream(saved));
    const std::map<std::string, json> red = NodesOf(Material(after, "Red")), blue = NodesOf(Material(after, "Blue"));
    ASSERT_TRUE(red.count("Blue")) << Material(after, "Red").dump(1);
    EXPECT_EQ(red.at("Blue")["type"], kReferenceNode);
    ASSERT_TRUE(blue.count("Green")) << Material(after, "Blue").dump(1);
    EXPECT_EQ(blue.at("Green")["type"], kReferenceNode);
  }
}

// The node list shows the catalogue in its categories; an entry dragged from it lands as its
// node where it is let go: the material reference at the top level, and, once the search
// narrows the list to "noise" (its categories open), the renderer's noise shader and the
// host's noise shader.
TEST(ShaderNetworkDrops, AnEntryOfTheNodeListBecomesItsNodeWhereItLands) {
  TempFolderTree folder;
  const EditorRun run = DropOnto(folder, R"({"dialog": 1033989, "read": 1102},
      {"dialog": 1033989, "drop": 1002, "from": 1102, "row": "Material Reference", "at": [520, 60]},
      {"dialog": 1033989, "set": 1100, "value": "noise"},
      {"dialog": 1033989, "read": 1102},
      {"dialog": 1033989, "drop": 1002, "from": 1102, "row": "noise", "at": [520, 200]},
      {"dialog": 1033989, "drop": 1002, "from": 1102, "row": "C4D Noise", "at": [520, 320]})");
  ASSERT_EQ(run.run.status, 0) << Joined(run.run.lines);
  const std::string tree = "host: the gadget 1102 of \"Ostrel Shader Network Editor\" (1033989) shows \"";
  std::vector<std::string> shown;
  for (const std::string& line : run.run.lines)
    if (line.rfind(tree, 0) == 0) shown.push_back(line.substr(tree.size()));
  ASSERT_EQ(shown.size(), 2u) << Joined(run.run.lines);
  EXPECT_EQ(shown[0].rfind("C4D shaders\\nMaterial Reference\\nOstrel shaders\\n  ", 0), 0u)
      << "only the renderer's category starts open\n" << shown[0];
  EXPECT_NE(shown[1].find("C4D shaders\\n  C4D Noise"), std::string::npos) << "a search opens every category\n" << shown[1];
  EXPECT_NE(shown[1].find("\\n    noise"), std::string::npos) << shown[1];

  std::map<std::string, json> nodes = NodesOf(Material(run.saved, "Blue"));
  ASSERT_EQ(nodes.size(), 4u) << Material(run.saved, "Blue").dump(1);
  const struct {
    const char* name;
    int type;
    int x, y;
  } made[] = {{"Material Reference", kReferenceNode, 520, 60}, {"noise", kRendererShaderNode, 520, 200},
              {"C4D Noise", kHostShaderNode, 520, 320}};
  for (const auto& m : made) {
    SCOPED_TRACE(m.name);
    ASSERT_TRUE(nodes.count(m.name)) << Material(run.saved, "Blue").dump(1);
    EXPECT_EQ(nodes[m.name]["type"], m.type);
    EXPECT_EQ(nodes[m.name]["position"], json::array({m.x, m.y, 0}));
  }
  EXPECT_EQ(nodes["noise"]["parameters"]["200"], NameId("noise")) << nodes["noise"].dump();
}

// The node a dropped vertex map makes holds a vertex-map shader of that map, which the node
// links; both are in the saved document. Fed into the surface's colour, the node shows the
// map's weights (grey, not the surface's blue), the same after the document is saved and
// opened again.
TEST(ShaderNetworkDrops, AVertexMapsNodeKeepsItsShaderThroughASaveAndALoad) {
  TempFolderTree folder;
  const EditorRun run = DropOnto(folder, R"({"dialog": 1033989, "drop": 1002, "element": "Weights", "at": [520, 560]})");
  ASSERT_EQ(run.run.status, 0) << Joined(run.run.lines);
  ASSERT_TRUE(run.saved.is_object()) << Joined(run.run.lines);
  std::map<std::string, json> nodes = NodesOf(Material(run.saved, "Blue"));
  ASSERT_TRUE(nodes.count("Weights")) << Material(run.saved, "Blue").dump(1);
  const json& weights = nodes["Weights"];
  ASSERT_EQ(weights["shaders"].size(), 1u) << weights.dump(1);
  const json& shader = weights["shaders"][0];
  EXPECT_EQ(shader["type"], kVertexMapShader);
  // The shader is named after the map, so the map is linked by the id the document gives it: a
  // link by the name would find the shader first.
  json tagId;
  for (const json& object : run.saved["objects"])
    for (const json& tag : object.value("tags", json::array()))
      if (tag.value("name", "") == "Weights") tagId = tag.value("id", json());
  ASSERT_FALSE(tagId.is_null()) << run.saved["objects"].dump(1);
  EXPECT_EQ(shader["parameters"]["1001"], json({{"linkId", tagId}})) << shader.dump(1);
  // The node links its shader: by its name, or by the id the document gives a shader without one.
  EXPECT_EQ(weights["parameters"]["201"],
            shader.contains("id") ? json({{"linkId", shader["id"]}}) : json({{"link", shader["name"]}}))
      << weights.dump(1);
  EXPECT_EQ(Joined(run.run.lines).find("Not saved in the document"), std::string::npos) << Joined(run.run.lines);

  json document = run.saved;
  for (json& material : document["materials"])
    if (material["name"] == "Blue")
      material["graph"]["connections"].push_back({{"from", "Weights"}, {"output", 0}, {"to", "Surface"}, {"input", 1044225467}});
  const std::string fed = folder.Path("fed.json"), saved = folder.Path("saved.json");
  std::ofstream(fed) << document.dump(1);
  // Two places of the cube's front, upper left and lower right, where the weights differ.
  const auto pixels = [](const std::string& image) {
    const testsupport::Picture picture = testsupport::LoadPicture(image);
    EXPECT_TRUE(picture) << image;
    if (!picture) return std::pair<testsupport::Rgb, testsupport::Rgb>();
    const Int32 w = picture->GetBw(), h = picture->GetBh();
    return std::pair(testsupport::PixelAt(picture, w * 3 / 8, h * 5 / 12), testsupport::PixelAt(picture, w * 5 / 8, h * 2 / 3));
  };
  auto render = testsupport::RenderScript(fed, folder.Path("fed.png"), {"-save", saved});
  ASSERT_EQ(render.status, 0) << Joined(render.lines);
  const auto [heavy, light] = pixels(folder.Path("fed.png"));
  EXPECT_LT(std::abs(heavy.r - heavy.b), 10) << "grey weights, not the surface's own blue: " << heavy.r << " " << heavy.b;
  EXPECT_GT(heavy.r, light.r + 20) << "the map's weights vary over the face: " << heavy.r << " and " << light.r;
  render = testsupport::RenderScript(saved, folder.Path("again.png"));
  ASSERT_EQ(render.status, 0) << Joined(render.lines);
  const auto [heavyAgain, lightAgain] = pixels(folder.Path("again.png"));
  EXPECT_EQ(std::tie(heavyAgain.r, heavyAgain.g, lightAgain.r), std::tie(heavy.r, heavy.g, light.r));
}

}  // namespace shader_network_drops_test
