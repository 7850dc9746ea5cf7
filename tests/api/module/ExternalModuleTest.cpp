// A real external module beside the plug-in: in process (the plug-in linked into this
// program, the module loaded from its file) and through the `host` program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <ostream>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "c4d.h"
#include "host_testing.h"
#include "hostapp/host.h"
#include "ox_testing.h"
#include "maxon/graph.h"
#include "plugin/entry/Tamrik.h"
#include "plugin/util/core/ModuleManager.h"
#include "plugin/shader/OstrelGraphShaderNetwork.h"
#include "plugin/translators/framework/CreateTranslator.h"
#include "support/ProgramRun.h"
#include "support/ShaderNodeNames.h"
#include "support/TempFolderTree.h"
#include "support/TranslatorFixture.h"

extern "C" Int32 c4d_main(Int32 action, void* p1, void* p2, void* p3);

namespace {

std::vector<std::string> ModuleNames() {
  std::vector<std::string> names;
  for (const auto& module : ModuleManager::GetInstance()) names.push_back(module->GetName().GetUtf8());
  return names;
}

std::vector<std::string> FurLines(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& line : lines)
    if (line.rfind("fur: ", 0) == 0 || line.find("] ERROR | Module") != std::string::npos) out.push_back(line);
  return out;
}

// Each named node's id in a saved node graph.
std::map<std::string, std::string> NodeIdsByName(const nlohmann::json& graph) {
  std::map<std::string, std::string> idOf;
  for (const nlohmann::json& node : graph.value("nodes", nlohmann::json::array()))
    if (node.contains("name")) idOf[node.value("name", "")] = node.value("id", "");
  return idOf;
}

// A fresh host and core with the fur module loaded beside the plug-in and both started; the
// console holds only what the start wrote.
testing::AssertionResult StartBesideFurModule() {
  HostTestResetRegistry();
  hosttest::ResetLibrariesAndPreferences();
  hosttest::ClearConsole();
  hosttest::SetModuleFolder(TAMRIK_PLUGIN_DIR);
  OxTestingReset();
  hostapp::PluginModules& modules = hostapp::PluginModules::Get();
  if (!modules.LoadFile(FUR_MODULE_FILE))
    return testing::AssertionFailure() << "the module " << FUR_MODULE_FILE << " did not load";
  if (!modules.Add("tamrik", TAMRIK_PLUGIN_DIR, c4d_main))
    return testing::AssertionFailure() << "the plug-in was not added";
  modules.StartAll();
  return testing::AssertionSuccess();
}

TEST(ExternalModule, RegistersBeforeMainAndTranslatesThroughTheLibraries) {
  ASSERT_TRUE(StartBesideFurModule());
  hostapp::PluginModules& modules = hostapp::PluginModules::Get();
  EXPECT_TRUE(PluginStarted);

  EXPECT_EQ(FurLines(hosttest::ConsoleLines()),
            (std::vector<std::string>{"fur: registered Fur (interface 1, plug-in 4.7.7.1)"}));
  // Registered during the start-up broadcast: asked before the plug-in's own translators.
  EXPECT_EQ(ModuleNames(), (std::vector<std::string>{"Fur", "main"}));

  {
    // A host light, which "main" translates as well, goes to the module.
    struct Job : translator_fixture::TranslatorTest {
      void TestBody() override {}
      using TranslatorTest::context;
      using TranslatorTest::doc;
      using TranslatorTest::SetUp;
      using TranslatorTest::TearDown;
    } render;
    render.SetUp();
    BaseObject* sun = doc_fixture::AddObject(render.doc, Olight, "Sun");
    sun->SetMg(Matrix(Vector(10, 20, 30), Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1)));
    std::unique_ptr<AbstractTranslator> translator(CreateTranslator(sun, &render.context, true));
    ASSERT_NE(translator, nullptr);
    EXPECT_EQ(translator->GetClassName(), "FurLight");
    EXPECT_TRUE(translator->IsA("ThirdPartyTranslator"));
    translator->EnsureNode();
    ASSERT_NE(translator->GetNode(), nullptr);
    hosttest::ClearConsole();
    translator->Export(0);
    const std::vector<std::string> lines = FurLines(hosttest::ConsoleLines());
    ASSERT_EQ(lines.size(), 1u);
    // The handedness flip: z changes sign on the way to the renderer.
    EXPECT_EQ(lines[0].rfind("fur: exported Sun step 0 at 10 20 -30 color ", 0), 0u) << lines[0];
    OtMatrix matrix = OxNodeGetMatrix(translator->GetNode(), "matrix");
    EXPECT_EQ(matrix[3][2], -30.0f);
    translator.reset();
    render.TearDown();
  }

  // A later registration stands behind "main".
  EXPECT_TRUE(modules.Broadcast(1060100, nullptr));
  EXPECT_EQ(ModuleNames(), (std::vector<std::string>{"Fur", "main", "FurLate"}));
  modules.EndAll();
  EXPECT_TRUE(ModuleNames().empty());  // the end of activity empties the list
  hosttest::EndModule();
}

TEST(ExternalModule, BuildsANodeMaterialThroughTheMaterialLibraryAlone) {
  ASSERT_TRUE(StartBesideFurModule());
  hostapp::PluginModules& modules = hostapp::PluginModules::Get();
  hosttest::ClearConsole();

  // Three shaders, two connections and two root connections, then a disconnect, a root
  // disconnect and a removal, all in one transaction; then an edit the module drops.
  EXPECT_TRUE(modules.Broadcast(1060101, nullptr));
  const std::vector<std::string> lines = hosttest::ConsoleLines();
  EXPECT_EQ(FurLines(lines),
            (std::vector<std::string>{"fur: Fur skin has 2 shaders, 1 connections, surface Skin yes, displacement no"}));
  for (const std::string& line : lines) EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;

  BaseMaterial* skin = GetActiveDocument()->GetFirstMaterial();
  while (skin && skin->GetName() != String("Fur skin")) skin = skin->GetNext();
  ASSERT_NE(skin, nullptr);
  OstrelGraphShaderNetwork network;
  ASSERT_FALSE(network.Read(skin, OstrelGraphShaderNetwork::READ_ALL, false, false, false));
  ASSERT_EQ(testsupport::ShaderNodeNames(network), (std::vector<std::string>{"Skin", "Fur map"}));
  const maxon::NodePath surface = network.nodePaths[0];
  const maxon::NodePath map = network.nodePaths[1];
  std::vector<OstrelGConnection> connections;
  network.GetInputConnections(surface, connections);
  ASSERT_EQ(connections.size(), 1u);
  EXPECT_EQ(connections[0].sourceNode, map);
  EXPECT_EQ(connections[0].sourcePort, maxon::Id("output"));
  EXPECT_EQ(connections[0].targetPort, maxon::Id("base_color"));
  EXPECT_EQ(network.GetShaderRootNode(), surface);
  EXPECT_TRUE(network.GetDisplacementRootNode().IsEmpty());

  modules.EndAll();
  hosttest::EndModule();
}

TEST(ExternalModule, HostProgramLoadsItBesideThePlugin) {
  TempFolderTree folders;
  const std::string image = folders.Path("cube.png");
  const testsupport::ProgramRun run = testsupport::RunHost(
      {"-plugins", FUR_PLUGINS_DIR, "-render", std::string(TAMRIK_SOURCE_DIR) + "/examples/cube.json", "-oimage", image});
  EXPECT_EQ(run.status, 0);
  const std::vector<std::string> lines = FurLines(run.lines);
  ASSERT_EQ(lines.size(), 2u) << (lines.empty() ? std::string() : lines.back());
  EXPECT_EQ(lines[0], "fur: registered Fur (interface 1, plug-in 4.7.7.1)");
  EXPECT_EQ(lines[1].rfind("fur: exported Sun step 0 at -300 400 400 color ", 0), 0u) << lines[1];
}

TEST(ExternalModule, HostProgramRefusesModulesOfAnotherInterfaceAndLoadsTheRest) {
  TempFolderTree folders;
  const std::string image = folders.Path("cube.png");
  const testsupport::ProgramRun run = testsupport::RunHost(
      {"-plugins", ABI_PLUGINS_DIR, "-render", std::string(TAMRIK_SOURCE_DIR) + "/examples/cube.json", "-oimage", image});
  auto has = [&](const std::string& text) {
    return std::any_of(run.lines.begin(), run.lines.end(), [&](const std::string& line) { return line == text; });
  };
  std::string console;
  for (const std::string& line : run.lines) console += line + "\n";
  EXPECT_TRUE(has("stale: sent OldFur with interface 0")) << console;
  EXPECT_TRUE(has("[tamrik] ERROR | Module 'OldFur' is not compatible, ignoring. Please update OldFur. (module ABI "
                  "version: 0, Tamrik ABI version: 1, Tamrik version: 4.7.7.1)"))
      << console;
  EXPECT_TRUE(has("[tamrik] ERROR | Module 'NextFur' is not compatible, ignoring. Please update Tamrik. (module ABI "
                  "version: 2, Tamrik ABI version: 1, Tamrik version: 4.7.7.1)"))
      << console;
  // The other module and the plug-in load and render as ever.
  EXPECT_TRUE(has("fur: registered Fur (interface 1, plug-in 4.7.7.1)")) << console;
  EXPECT_TRUE(std::any_of(run.lines.begin(), run.lines.end(),
                          [](const std::string& line) { return line.rfind("fur: exported Sun step 0 at ", 0) == 0; }))
      << console;
  EXPECT_TRUE(std::filesystem::exists(image)) << console;
  EXPECT_EQ(run.status, 1) << "the refusals are errors of the run\n" << console;
}

// The document the host saved after running one of the fur module's commands on a document.
nlohmann::json SavedAfterCommand(TempFolderTree& folders, const nlohmann::json& document, const char* command,
                                 testsupport::ProgramRun& run) {
  const std::string in = folders.AddFile("in.json", document.dump());
  const std::string out = folders.Path("out.json");
  run = testsupport::RunHost({"-plugins", FUR_PLUGINS_DIR, "-load", in, "-command", command, "-save", out});
  std::ifstream saved(out);
  return saved ? nlohmann::json::parse(saved, nullptr, false) : nlohmann::json();
}

nlohmann::json ExampleDocument(const char* name) {
  std::ifstream in(std::string(TAMRIK_SOURCE_DIR) + "/examples/" + name);
  return nlohmann::json::parse(in);
}

nlohmann::json& RendererSettings(nlohmann::json& document) { return document["renderData"][0]["videoPosts"][0]["parameters"]; }

TEST(ExternalModule, AnotherPluginsRequestLinksTheRenderToTheFirstOperatorObjectThatRenders) {
  // The render settings' operator parameter; the example links it to its "Operators" object.
  const std::string kOperatorLink = "931647947";
  const auto withoutLink = [&](nlohmann::json document) {
    RendererSettings(document).erase(kOperatorLink);
    return document;
  };
  const auto operatorsOff = [](nlohmann::json document) {
    for (nlohmann::json& object : document["objects"])
      if (object.value("name", "") == "Operators") object["render"] = "off";
    return document;
  };
  const auto operatorsUnderANull = [](nlohmann::json document) {
    nlohmann::json objects = nlohmann::json::array();
    nlohmann::json rig = {{"type", "null"}, {"name", "Rig"}, {"children", nlohmann::json::array()}};
    for (nlohmann::json& object : document["objects"])
      (object.value("name", "") == "Operators" ? rig["children"] : objects).push_back(object);
    objects.push_back(rig);
    document["objects"] = objects;
    return document;
  };
  const nlohmann::json example = ExampleDocument("operator_graph.json");
  struct Case {
    const char* what;
    nlohmann::json document;
    nlohmann::json link;  // null: the saved settings link nothing
  };
  const std::vector<Case> cases = {
      {"an unlinked operator object is linked", withoutLink(example), {{"link", "Operators"}}},
      {"one below a null is found", operatorsUnderANull(withoutLink(example)), {{"link", "Operators"}}},
      {"a link to an operator object that does not render is cleared", operatorsOff(example), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolderTree folders;
    testsupport::ProgramRun run;
    nlohmann::json saved = SavedAfterCommand(folders, c.document, "1060103", run);
    std::string console;
    for (const std::string& line : run.lines) console += line + "\n";
    ASSERT_EQ(run.status, 0) << console;
    EXPECT_NE(console.find("fur: asks the renderer for the scene's operators"), std::string::npos) << console;
    const nlohmann::json settings = RendererSettings(saved);
    EXPECT_EQ(settings.contains(kOperatorLink) ? settings[kOperatorLink] : nlohmann::json(), c.link) << settings.dump();
  }
}

TEST(ExternalModule, HostProgramSavesTheMaterialsTheModuleBuiltThroughTheMaterialLibrary) {
  TempFolderTree folders;
  testsupport::ProgramRun run;
  const nlohmann::json saved = SavedAfterCommand(folders, ExampleDocument("cube.json"), "1060102", run);
  std::string console;
  for (const std::string& line : run.lines) console += line + "\n";
  ASSERT_EQ(run.status, 0) << console;
  // Once the command returned, the host's material manager renders the swatch of the new
  // shader-network material: its preview scene's light is exported by the module's light
  // translator as in any render.
  EXPECT_EQ(FurLines(run.lines),
            (std::vector<std::string>{"fur: registered Fur (interface 1, plug-in 4.7.7.1)",
                                      "fur: Fur skin has 2 shaders, 1 connections, surface Skin yes, displacement no",
                                      "fur: Fur coat has 2 shaders, 1 connections, surface Coat yes, displacement no",
                                      "fur: exported Front Light step 0 at -200 200 300 color 1 0.5 0.25"}))
      << console;
  const nlohmann::json* skin = nullptr;
  for (const nlohmann::json& material : saved["materials"])
    if (material.value("name", "") == "Fur skin") skin = &material;
  ASSERT_NE(skin, nullptr) << saved.dump();
  ASSERT_EQ(skin->value("nodeGraphs", nlohmann::json::array()).size(), 1u) << skin->dump();
  const nlohmann::json& graph = (*skin)["nodeGraphs"][0];
  std::map<std::string, std::string> idOf = NodeIdsByName(graph);
  ASSERT_TRUE(idOf.count("Skin") && idOf.count("Fur map")) << graph.dump();
  EXPECT_FALSE(idOf.count("Tint") || idOf.count("Stray")) << "removed, and dropped with its edit: " << graph.dump();
  // The map feeds the surface's base colour, and nothing else feeds the surface.
  std::vector<nlohmann::json> intoSkin;
  for (const nlohmann::json& connection : graph.value("connections", nlohmann::json::array()))
    if (connection["to"][0] == idOf["Skin"]) intoSkin.push_back(connection);
  ASSERT_EQ(intoSkin.size(), 1u) << graph.dump();
  EXPECT_EQ(intoSkin[0]["from"], nlohmann::json::array({idOf["Fur map"], "output"})) << graph.dump();
  EXPECT_EQ(intoSkin[0]["to"][1], "base_color") << graph.dump();

  // The legacy network: the map feeds the surface's base colour ("standard_surface.base_color",
  // 1044225467), the surface feeds the material's shader root (537905099), and nothing else is
  // connected.
  const nlohmann::json* coat = nullptr;
  for (const nlohmann::json& material : saved["materials"])
    if (material.value("name", "") == "Fur coat") coat = &material;
  ASSERT_NE(coat, nullptr) << saved.dump();
  EXPECT_EQ(coat->value("type", 0), 1033991);
  std::vector<std::string> coatNodes;
  for (const nlohmann::json& node : (*coat)["graph"].value("nodes", nlohmann::json::array()))
    coatNodes.push_back(node.value("name", ""));
  std::sort(coatNodes.begin(), coatNodes.end());
  EXPECT_EQ(coatNodes, (std::vector<std::string>{"Coat", "Coat map"})) << coat->dump();
  const nlohmann::json connections = {{{"from", "Coat map"}, {"output", 0}, {"to", "Coat"}, {"input", 1044225467}},
                                      {{"from", "Coat"}, {"output", 0}, {"to", nullptr}, {"input", 537905099}}};
  std::vector<nlohmann::json> saw = (*coat)["graph"].value("connections", nlohmann::json::array());
  std::vector<nlohmann::json> want(connections.begin(), connections.end());
  std::sort(saw.begin(), saw.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(saw, want) << coat->dump();
}

// The module's command "Fur convert" over the materials "Fur skin" made (each inserted first, as
// the host inserts a new material): the material library
// tells it each material's kind, and converts the legacy "Fur coat" into a node material of
// the same nodes, which the saved document holds after it; the swatch the host renders after the
// command goes through the module too.
TEST(ExternalModule, HostProgramConvertsTheLegacyMaterialThroughTheMaterialLibrary) {
  TempFolderTree folders;
  testsupport::ProgramRun run;
  const nlohmann::json built = SavedAfterCommand(folders, ExampleDocument("cube.json"), "1060102", run);
  ASSERT_EQ(run.status, 0);
  const nlohmann::json saved = SavedAfterCommand(folders, built, "1060104", run);
  std::string console;
  for (const std::string& line : run.lines) console += line + "\n";
  ASSERT_EQ(run.status, 0) << console;
  EXPECT_EQ(FurLines(run.lines), (std::vector<std::string>{"fur: registered Fur (interface 1, plug-in 4.7.7.1)",
                                                           "fur: interface 1.1, renderer core 7.3.4.1",
                                                           "fur: Fur coat: renderer yes, legacy yes, node no",
                                                           "fur: Fur coat converted, node yes",
                                                           "fur: Fur skin: renderer yes, legacy no, node yes",
                                                           "fur: Red: renderer no, legacy no, node no",
                                                           // The host's idle time after the command renders the
                                                           // converted material's swatch, whose preview scene's
                                                           // light the module translates.
                                                           "fur: exported Front Light step 0 at -200 200 300 color 1 0.5 0.25"}))
      << console;
  std::vector<int> coatTypes;
  const nlohmann::json* converted = nullptr;
  for (const nlohmann::json& material : saved["materials"])
    if (material.value("name", "") == "Fur coat") {
      coatTypes.push_back(material.value("type", 0));
      if (material.value("type", 0) == 5703) converted = &material;
    }
  EXPECT_EQ(coatTypes, (std::vector<int>{1033991, 5703})) << "the legacy material, then its node twin: " << saved.dump();
  ASSERT_NE(converted, nullptr) << saved.dump();
  ASSERT_EQ(converted->value("nodeGraphs", nlohmann::json::array()).size(), 1u) << converted->dump();
  const nlohmann::json& graph = (*converted)["nodeGraphs"][0];
  std::map<std::string, std::string> idOf = NodeIdsByName(graph);
  ASSERT_TRUE(idOf.count("Coat") && idOf.count("Coat map")) << graph.dump();
  bool mapFeedsBaseColour = false;
  for (const nlohmann::json& connection : graph.value("connections", nlohmann::json::array()))
    if (connection["to"][0] == idOf["Coat"] && connection["to"][1] == "base_color" && connection["from"][0] == idOf["Coat map"])
      mapFeedsBaseColour = true;
  EXPECT_TRUE(mapFeedsBaseColour) << graph.dump();
}

// ---- the module's own elements, one translator kind each

// The cube example's camera under a sky, with the fur module's elements side by side: a ball
// shaded by the node of the host material "Red" that it links, a ball wearing the "Fur"
// material, a tuft and a swarm of three red cubes. The document's colours are not linear
// (linear workflow off), so the job converts them from sRGB.
nlohmann::json FurKindsDocument() {
  nlohmann::json document = ExampleDocument("cube.json");
  document["name"] = "fur_kinds";
  document["settings"] = {{"2", {{"2101", false}}}};
  document["materials"].push_back({{"type", 1060111}, {"name", "Fur"}});
  const nlohmann::json camera = document["objects"][0];
  constexpr int kRendererLight = 1030424, kSkyDomeType = 2054857832;  // the type: the hash of "skydome_light"
  document["objects"] = nlohmann::json::array(
      {camera,
       {{"type", kRendererLight}, {"name", "Sky"}, {"parameters", {{"101", kSkyDomeType}}}},
       {{"type", 1060110}, {"name", "Ball"}, {"position", {-180, 50, 0}}, {"parameters", {{"1001", {{"link", "Red"}}}}}},
       {{"type", 1060110}, {"name", "Painted"}, {"position", {-60, 50, 0}},
        {"tags", {{{"type", "texture"}, {"material", "Fur"}}}}},
       {{"type", 1060112}, {"name", "Tuft"}, {"position", {60, 50, 0}}, {"parameters", {{"1000", 40.0}}}},
       {{"type", 1060113}, {"name", "Swarm"}, {"position", {120, 30, 0}}, {"parameters", {{"1000", 3}, {"1001", {45, 0, 0}}}},
        {"children",
         {{{"type", "cube"}, {"name", "Mote"}, {"parameters", {{"1100", {30, 30, 30}}}},
           {"tags", {{{"type", "texture"}, {"material", "Red"}}}}}}}}});
  return document;
}

// An interactive render of the fur kinds document through the edits file `edits`: its pictures
// are ipr.png's numbered frames in `folders`, its console gathered into `console`.
testsupport::ProgramRun FurKindsIpr(TempFolderTree& folders, const char* edits, std::string& console) {
  const std::string document = folders.AddFile("fur_kinds.json", FurKindsDocument().dump());
  const std::string editsFile = folders.AddFile("edits.json", edits);
  testsupport::ProgramRun run = testsupport::RunHost(
      {"-plugins", FUR_PLUGINS_DIR, "-load", document, "-ipr", "-edits", editsFile, "-oimage", folders.Path("ipr.png")});
  for (const std::string& line : run.lines) console += line + "\n";
  return run;
}

float FromSrgb(float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); }

enum class Colour { kRed, kYellow, kBlue, kGrey, kOther };

void PrintTo(Colour colour, std::ostream* out) {
  static const char* const names[] = {"red", "yellow", "blue", "grey", "other"};
  *out << names[static_cast<int>(colour)];
}

// One run of covered pixels along a row of a picture: its mean colour and its width.
struct ColourRun {
  Colour colour;
  int width;
};

// The runs of covered pixels along the row through the fur elements' middles.
std::vector<ColourRun> RowRuns(const std::string& file) {
  std::vector<ColourRun> runs;
  std::unique_ptr<BaseBitmap, void (*)(BaseBitmap*)> picture(BaseBitmap::Alloc(), [](BaseBitmap* b) { BaseBitmap::Free(b); });
  if (picture->InitFromFile(Filename(String(file))) != IMAGERESULT_OK) return runs;
  const Int32 row = picture->GetBh() * 100 / 240;
  double sum[3] = {0, 0, 0};
  int count = 0;
  const auto close = [&] {
    if (count >= 4) {
      const double r = sum[0] / count, g = sum[1] / count, b = sum[2] / count;
      runs.push_back({r > 2 * g && r > 2 * b                                  ? Colour::kRed
                      : r > 2 * b && g > 2 * b                                ? Colour::kYellow
                      : b > 2 * r && b > 2 * g                                ? Colour::kBlue
                      : std::abs(r - g) < 0.1 * r && std::abs(g - b) < 0.1 * g ? Colour::kGrey
                                                                                : Colour::kOther,
                      count});
    }
    sum[0] = sum[1] = sum[2] = 0;
    count = 0;
  };
  for (Int32 x = 0; x < picture->GetBw(); ++x) {
    std::uint16_t r = 0, g = 0, b = 0;
    picture->GetPixel(x, row, &r, &g, &b);
    if (std::max({r, g, b}) > 40) {
      sum[0] += r, sum[1] += g, sum[2] += b;
      ++count;
    } else {
      close();
    }
  }
  close();
  return runs;
}

std::vector<Colour> RowColours(const std::string& file) {
  std::vector<Colour> colours;
  for (const ColourRun& run : RowRuns(file)) colours.push_back(run.colour);
  return colours;
}

// The picture of the fur module's elements, one row across them: from the left a red ball, the
// yellow one, the grey tuft and three red cubes, each the colour its translator kind gave it.
TEST(ExternalModule, HostProgramRendersTheModulesElementsOfEveryTranslatorKind) {
  TempFolderTree folders;
  const std::string document = folders.AddFile("fur_kinds.json", FurKindsDocument().dump());
  const std::string image = folders.Path("fur_kinds.png");
  const testsupport::ProgramRun run = testsupport::RunHost({"-plugins", FUR_PLUGINS_DIR, "-render", document, "-oimage", image});
  std::string console;
  for (const std::string& line : run.lines) console += line + "\n";
  ASSERT_EQ(run.status, 0) << console;
  // The module's folder of renderer plug-ins is the renderer's too.
  for (const std::string& line : {std::string("fur: Ball shaded by the node of Red: yes"), std::string("fur: Tuft renders its cache"),
                                  "[tamrik] Loading renderer plug-ins from " + std::string(FUR_PLUGINS_DIR) + "/fur/shaders"})
    EXPECT_TRUE(std::find(run.lines.begin(), run.lines.end(), line) != run.lines.end()) << line << "\n" << console;
  const std::vector<Colour> runs = RowColours(image);
  EXPECT_EQ(runs, (std::vector<Colour>{Colour::kRed, Colour::kYellow, Colour::kGrey, Colour::kRed, Colour::kRed, Colour::kRed}))
      << console;
}

// The exported scene holds what the ball's translator wrote with the job's services: its
// radius in the renderer's units (the document's centimetres in metres, as the matrix), the
// linked material's node as its shader, its colours from sRGB into the rendering space (alpha
// kept), its direction turned to the renderer's handedness and the document's name; and the
// fur material's colour, converted alike.
TEST(ExternalModule, TheExportedSceneHoldsTheValuesTheModuleWroteThroughTheJobsServices) {
  TempFolderTree folders;
  const std::string document = folders.AddFile("fur_kinds.json", FurKindsDocument().dump());
  const std::string scene = folders.Path("fur_kinds.osc");
  const testsupport::ProgramRun run = testsupport::RunHost(
      {"-plugins", FUR_PLUGINS_DIR, "-ostrelSceneExport", "scene=" + document + ";filename=" + scene + ";asciiOsc"});
  std::string console;
  for (const std::string& line : run.lines) console += line + "\n";
  ASSERT_EQ(run.status, 0) << console;

  OxTestingReset();
  OxBegin();
  OtUniverse* universe = OxUniverse();
  ASSERT_TRUE(OxSceneLoad(universe, scene.c_str(), nullptr)) << console;
  const OtNode* ball = OxNodeLookUpByName(universe, "/Ball");
  const OtNode* fur = OxNodeLookUpByName(universe, "/Fur");
  ASSERT_TRUE(ball && fur) << console;
  EXPECT_NEAR(OxNodeGetFlt(ball, "fur_unit_scale"), 0.01f, 1e-6f);
  EXPECT_NEAR(OxNodeGetFlt(ball, "radius"), 0.5f, 1e-6f) << "50 cm";
  EXPECT_NEAR(OxArrayGetMtx(OxNodeGetArray(ball, "matrix"), 0)[3][0], -1.8f, 1e-5f) << "-180 cm";
  const auto* shader = static_cast<const OtNode*>(OxNodeGetPtr(ball, "shader"));
  ASSERT_NE(shader, nullptr);
  EXPECT_EQ(std::string(OxNodeGetName(shader).c_str()), "/Red|main");
  const OtRGB tint = OxNodeGetRGB(ball, "fur_tint");
  const OtRGBA tintAlpha = OxNodeGetRGBA(ball, "fur_tint_alpha");
  const float expected[3] = {FromSrgb(0.2f), FromSrgb(0.4f), FromSrgb(0.8f)};
  EXPECT_NEAR(tint.r, expected[0], 1e-4f);
  EXPECT_NEAR(tint.g, expected[1], 1e-4f);
  EXPECT_NEAR(tint.b, expected[2], 1e-4f);
  EXPECT_NEAR(tintAlpha.r, expected[0], 1e-4f);
  EXPECT_NEAR(tintAlpha.b, expected[2], 1e-4f);
  EXPECT_NEAR(tintAlpha.a, 0.5f, 1e-6f);
  const OtVector tip = OxNodeGetVec(ball, "fur_tip");
  EXPECT_EQ(std::vector<float>({tip.x, tip.y, tip.z}), std::vector<float>({10.0f, 20.0f, -30.0f}));
  EXPECT_EQ(std::string(OxNodeGetStr(ball, "fur_document").c_str()), "fur_kinds");
  const OtRGB colour = OxNodeGetRGB(fur, "base_color");
  EXPECT_NEAR(colour.r, FromSrgb(0.9f), 1e-4f);
  EXPECT_NEAR(colour.g, FromSrgb(0.8f), 1e-4f);
  EXPECT_NEAR(colour.b, FromSrgb(0.1f), 1e-4f);
  OxUniverseDestroy(universe);
  OxEnd();
}

// The ball moved in an interactive render: the plug-in's change tracking, which the module's
// translator leaves to the geometry base, finds the move, and the ball is exported again where
// it now stands (lower in the picture).
TEST(ExternalModule, AnInteractiveRenderFollowsTheModulesBallWhenItMoves) {
  TempFolderTree folders;
  std::string console;
  const testsupport::ProgramRun run =
      FurKindsIpr(folders, R"({"edits": [{"edit": "move", "object": "Ball", "position": [-180, -60, 0]}]})", console);
  ASSERT_EQ(run.status, 0) << console;
  EXPECT_EQ(console.find("already has a parameter"), std::string::npos) << console;
  // The mean row of what covers the picture's left fifth, where only the ball stands.
  const auto ballRow = [&](const std::string& file) {
    std::unique_ptr<BaseBitmap, void (*)(BaseBitmap*)> picture(BaseBitmap::Alloc(), [](BaseBitmap* b) { BaseBitmap::Free(b); });
    if (picture->InitFromFile(Filename(String(file))) != IMAGERESULT_OK) return -1.0;
    double rows = 0;
    int covered = 0;
    for (Int32 y = 0; y < picture->GetBh(); ++y)
      for (Int32 x = 0; x < picture->GetBw() / 5; ++x) {
        std::uint16_t r = 0, g = 0, b = 0;
        picture->GetPixel(x, y, &r, &g, &b);
        if (std::max({r, g, b}) > 40) rows += y, ++covered;
      }
    return covered > 50 ? rows / covered : -1.0;
  };
  const double before = ballRow(folders.Path("ipr_0000.png")), after = ballRow(folders.Path("ipr_0001.png"));
  ASSERT_GT(before, 0) << console;
  ASSERT_GT(after, 0) << console;
  EXPECT_GT(after, before + 20) << console;
}

// The user edits a parameter of each of the module's other elements in an interactive render,
// then switches the swarm off: the change tracking of the material, generator and instancer
// kinds and the instancer's enabled test, which the module's translators leave to their bases,
// find each edit, and the picture follows it.
TEST(ExternalModule, AnInteractiveRenderFollowsEditsOfTheModulesMaterialTuftAndSwarm) {
  TempFolderTree folders;
  std::string console;
  const testsupport::ProgramRun run = FurKindsIpr(folders, R"({"edits": [
      {"edit": "parameters", "material": "Fur", "parameters": {"1000": [0.1, 0.2, 0.9]}},
      {"edit": "parameters", "object": "Tuft", "parameters": {"1000": 25.0}},
      {"edit": "parameters", "object": "Swarm", "parameters": {"1000": 2}},
      {"edit": "hide", "object": "Swarm"}]})", console);
  ASSERT_EQ(run.status, 0) << console;
  using C = Colour;
  const std::vector<std::vector<Colour>> colours = {
      {C::kRed, C::kYellow, C::kGrey, C::kRed, C::kRed, C::kRed},  // as the document has them
      {C::kRed, C::kBlue, C::kGrey, C::kRed, C::kRed, C::kRed},    // the fur material turned blue
      {C::kRed, C::kBlue, C::kGrey, C::kRed, C::kRed, C::kRed},    // the tuft shrank
      {C::kRed, C::kBlue, C::kGrey, C::kRed, C::kRed},             // the swarm has two copies
      {C::kRed, C::kBlue, C::kGrey}};                              // the swarm switched off
  std::vector<std::vector<ColourRun>> runs;
  for (int i = 0; i < 5; ++i) {
    runs.push_back(RowRuns(folders.Path("ipr_000" + std::to_string(i) + ".png")));
    std::vector<Colour> seen;
    for (const ColourRun& r : runs.back()) seen.push_back(r.colour);
    std::string widths;
    for (const ColourRun& r : runs.back()) widths += std::to_string(r.width) + " ";
    EXPECT_EQ(seen, colours[static_cast<size_t>(i)]) << "picture " << i << ", widths " << widths << "\n" << console;
  }
  ASSERT_EQ(runs[1].size(), 6u) << console;
  ASSERT_EQ(runs[2].size(), 6u) << console;
  // 40 to 25: the tuft's sphere is narrower by more than a quarter; the balls keep their size.
  EXPECT_LT(runs[2][2].width * 4, runs[1][2].width * 3) << console;
  EXPECT_EQ(runs[2][1].width, runs[1][1].width) << console;
}

}  // namespace


