// Node commands of the renderer's shader nodes: which command is registered on which node,
// failures of registration and of the editor's arguments, and the handlers run as the node
// editor runs them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "NodeMaterialFixture.h"
#include "c4d_baseobject.h"
#include "c4d_customdata.h"
#include "host_testing_app.h"
#include "host_testing_nodesystem.h"
#include "host_testing_registry.h"
#include "plugin/shader/OstrelGraphShaderNode.h"
#include "plugin/shader/OstrelGraphTransaction.h"
#include "plugin/shader/node/NodeCommandHandlers.h"
#include "plugin/shader/node/NodeCommandRegistration.h"
#include "plugin/shader/graph/ShaderParamTable.h"
#include "plugin/shadernodes/OstrelObjectShader.h"
#include "plugin/shader/osl/OslCompilation.h"
#include "plugin/shader/node/NodeSystemObserverRegistry.h"
#include "support/ShaderNetworkDoubles.h"

namespace node_commands_test {  // this file's helpers and tests, apart from its neighbours'

using namespace node_material_test;
namespace fs = std::filesystem;

namespace {

// Checks the shader nodes' commands from both ends. Two plain tests fill a cleared command
// registry and look up its records, while the NodeCommands tests run the handlers on nodes of a
// real graph, through the registry or by direct call with arguments built by hand. Outcomes are
// read back from the graph's ports, the console lines, the file browser requests and the popups.
// That host state is shared and tests compare exact counts of it, so it is cleared before the
// action under test. Graph edits are committed before a command runs on them.
maxon::Id NodeId(const std::string& entry) { return maxon::Id(("com.quandrel.ostrel.shader." + entry).c_str()); }

// Counts lines, not occurrences: each comparison adds 0 or 1, so a line holding the text twice
// still counts once.
int ConsoleCount(const std::string& text) {
  int count = 0;
  for (const std::string& line : hosttest::ConsoleLines()) count += line.find(text) != std::string::npos;
  return count;
}

TEST(NodeCommandRegistration, EveryCommandOnItsNodes) {
  host_testing::ClearNodeCommands();
  EXPECT_EQ(RegisterNodeCommands(), 0);
  // Pairs of node entry and command. A command shared by several nodes needs one pair per node,
  // because records are looked up by both Ids.
  std::vector<std::pair<std::string, std::string>> expected = {
      {"user_data_rgba", "attr_menu"}, {"user_data_rgb", "attr_menu"}, {"user_data_int", "attr_menu"},
      {"user_data_float", "attr_menu"}, {"object", "param_menu"}, {"standard_volume", "density_channel_presets"},
      {"standard_volume", "scatter_channel_presets"}, {"standard_volume", "emission_channel_presets"},
      {"standard_volume", "temperature_channel_presets"}, {"standard_volume", "transparent_channel_presets"},
      {"standard_surface", "convert_to_openpbr"}, {"osl", "open_editor"}, {"image", "reload"}, {"image", "edit"},
      {"image", "locate"}, {"image", "timing_calculate"}, {"image", "add_color_correct"},
      {"image", "remove_color_correct"}, {"toon", "add_filter"}, {"toon", "remove_filter"},
      {"ramp_rgb", "load_textures"}, {"mix_shader", "swap_inputs"}, {"mix_rgba", "swap_inputs"}};
  // Three layer nodes with eight layers and two commands each add 3 * 8 * 2 = 48 pairs to the 23
  // listed above.
  for (const char* layer : {"layer_shader", "layer_rgba", "layer_float"})
    for (int n = 1; n <= 8; ++n) {
      expected.emplace_back(layer, "move_layer" + std::to_string(n));
      expected.emplace_back(layer, "swap_inputs" + std::to_string(n));
    }
  // Guards the table itself, 23 + 48 = 71. The loop below looks up expected pairs only, so a
  // command registered beyond them would not be noticed here; a new command has to be added to the
  // table and to this number.
  ASSERT_EQ(expected.size(), 71u);
  for (const auto& [node, command] : expected) {
    const auto record = host_testing::FindNodeCommand(NodeId(node), maxon::Id(command.c_str()));
    // Must be an ASSERT, since the record is dereferenced right after. The first missing pair
    // therefore ends the test.
    ASSERT_TRUE(record) << node << " " << command;
    EXPECT_EQ(record->category, maxon::Id("nodecore"));
    EXPECT_EQ(record->check(maxon::DataDictionary()), 3) << "available whatever is asked";
    EXPECT_FALSE(record->second);
  }
  // Layer nodes have numbered swap commands and mix nodes the plain one; neither form may turn up
  // on the other kind of node.
  EXPECT_FALSE(host_testing::FindNodeCommand(NodeId("layer_float"), maxon::Id("swap_inputs")));
  EXPECT_FALSE(host_testing::FindNodeCommand(NodeId("mix_rgba"), maxon::Id("swap_inputs1")));
  // One handler per layer number, whatever the layer node.
  const auto shaderRecord = host_testing::FindNodeCommand(NodeId("layer_shader"), maxon::Id("move_layer5"));
  const auto floatRecord = host_testing::FindNodeCommand(NodeId("layer_float"), maxon::Id("move_layer5"));
  ASSERT_TRUE(shaderRecord && floatRecord);
  // target() gives null unless the stored callable has exactly this type, so the ASSERT below also
  // requires that the handler was stored as a plain NodeCommandHandler and not wrapped in a
  // lambda.
  const auto* shaderFive = shaderRecord->execute.target<NodeCommandHandler>();
  const auto* floatFive = floatRecord->execute.target<NodeCommandHandler>();
  ASSERT_TRUE(shaderFive && floatFive);
  EXPECT_EQ(*shaderFive, *floatFive);
  // Holds only if MoveLayerHandler gives an equal handler each time it is asked for the same
  // number.
  EXPECT_EQ(*shaderFive, MoveLayerHandler(5));
}

// Refuses one of the five volume commands. The result is 1 although four commands end up missing,
// so RegisterNodeCommands counts failed functions and not lost commands.
TEST(NodeCommandRegistration, AFailureStopsOnlyItsOwnFunction) {
  host_testing::ClearNodeCommands();
  host_testing::RefuseNodeCommand(NodeId("standard_volume"), maxon::Id("scatter_channel_presets"));
  EXPECT_EQ(RegisterNodeCommands(), 1);
  // The refusal is taken back before the checks, so it is not left behind for tests that register
  // the commands later.
  host_testing::RefuseNodeCommand(NodeId("standard_volume"), maxon::Id("scatter_channel_presets"), false);
  // Registered before the refused one and kept: a failure does not undo what its function has
  // already done.
  EXPECT_TRUE(host_testing::FindNodeCommand(NodeId("standard_volume"), maxon::Id("density_channel_presets")));
  // The refused command itself, then the three that its function did not get to.
  for (const char* later : {"scatter_channel_presets", "emission_channel_presets", "temperature_channel_presets",
                            "transparent_channel_presets"})
    EXPECT_FALSE(host_testing::FindNodeCommand(NodeId("standard_volume"), maxon::Id(later))) << later;
  EXPECT_TRUE(host_testing::FindNodeCommand(NodeId("image"), maxon::Id("reload"))) << "other functions go on";
}

// A material graph with two image nodes and a mix_rgba, the commands registered on a cleared
// registry, and a folder on disk for the files that the handlers look for.
class NodeCommands : public NodeMaterial {
protected:
  void SetUp() override {
    NodeMaterial::SetUp();
    host_testing::ClearNodeCommands();
    RegisterNodeCommands();
    // The process id keeps test processes running side by side apart. Tests within one process
    // share the path, so TearDown has to remove the folder.
    folder = fs::temp_directory_path() / ("tamrik-nodecommands-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    Begin();
    imageNode = Add("image", "picture");
    mixNode = Add("mix_rgba", "mix");
    sourceNode = Add("image", "source");
    Commit();
    // Cleared last, so that whatever registration and graph building recorded does not enter the
    // tests' counts.
    hosttest::ClearConsole();
    hosttest::ClearFileBrowserRequests();
    HostTestClearCommandCalls();
  }
  void TearDown() override {
    // Takes and drops a copy that a test left for the OSL editor while the graph it refers to
    // still exists; the base class is torn down after it.
    TakeOslEditorNode();
    fs::remove_all(folder);
    NodeMaterial::TearDown();
  }

  // The transaction lasts until the closing brace, so the file name is written and the edit over
  // before a test runs a command.
  void SetImageFile(const fs::path& file) {
    OstrelGraphTransaction transaction(graph);
    OstrelGraphShaderNode(imageNode).SetFilename(ShaderParamTable::image::FILENAME, Filename(String(file.string())));
  }
  // The temporary stream closes at the end of the statement, so the file is on disk when this
  // returns.
  void Touch(const char* name) { std::ofstream(folder / name) << "x"; }
  // Reads the first and last frame through a fresh wrapper, so each call sees what the latest
  // command wrote.
  std::pair<Int32, Int32> Timing() {
    const OstrelGraphShaderNode node(imageNode, true);
    return {node.GetInt32(ShaderParamTable::image::TIMING_FROM), node.GetInt32(ShaderParamTable::image::TIMING_TO)};
  }
  maxon::Result<void> Run(const maxon::GraphNode& node, const char* command) {
    return host_testing::RunNodeCommand(node, maxon::Id(command));
  }

  fs::path folder;
  maxon::GraphNode imageNode, mixNode, sourceNode;
};

// The three cases run on one node and expect different values each time, so a command that left
// the ports alone would fail at the next case.
TEST_F(NodeCommands, TimingCalculateScansTheNumberedFiles) {
  for (const char* file : {"seq.0010.exr", "seq.0020.exr", "seq.0040.exr", "other.0005.exr"}) Touch(file);
  // Frame 12 is not on disk; the name only tells which sequence is meant. Of the frames 10, 20 and
  // 40 the lowest and highest are stored, the gaps do not matter, and other.0005 must not pull the
  // start down to 5.
  SetImageFile(folder / "seq.0012.exr");
  ASSERT_TRUE(Run(imageNode, "timing_calculate"));
  EXPECT_EQ(Timing(), std::make_pair(10, 40));

  SetImageFile(folder / "none.0001.exr");
  ASSERT_TRUE(Run(imageNode, "timing_calculate"));
  EXPECT_EQ(Timing(), std::make_pair(-1, -1)) << "no numbered file on disk";

  SetImageFile(fs::path());
  ASSERT_TRUE(Run(imageNode, "timing_calculate"));
  EXPECT_EQ(Timing(), std::make_pair(0, 0)) << "no file name";
  // Neither a missing sequence nor an empty name counts as an error: nothing was logged in any of
  // the three cases.
  EXPECT_TRUE(hosttest::ConsoleLines().empty());
}

// Runs both commands on each file. Edit asks for an image that exists, locate only for a file that
// exists.
TEST_F(NodeCommands, EditOpensOnlyImagesLocateShowsAnyFile) {
  const struct {
    const char* file;
    bool exists;
    const char* edit;    // what edit does
    const char* locate;  // what locate does
  } cases[] = {
      {"picture.exr", true, "opened", "shown"},
      {"script.sh", true, "Not an image file: ", "shown"},
      {"gone.png", false, "File not found: ", "File not found: "},
  };
  for (const auto& c : cases) {
    const fs::path file = folder / c.file;
    if (c.exists) Touch(c.file);
    SetImageFile(file);
    for (const char* command : {"edit", "locate"}) {
      hosttest::ClearConsole();
      hosttest::ClearFileBrowserRequests();
      // Success is expected even where the file is refused or missing; the user learns of it from
      // the console, not from the returned result.
      EXPECT_TRUE(Run(imageNode, command)) << c.file << " " << command;
      const std::string expected = std::string(command) == "edit" ? c.edit : c.locate;
      const auto requests = hosttest::FileBrowserRequests();
      if (expected == "opened" || expected == "shown") {
        ASSERT_EQ(requests.size(), 1u) << c.file << " " << command;
        // The flag of a request tells the two apart: for picture.exr edit must give true (open)
        // and locate false (show).
        EXPECT_EQ(requests[0], std::make_pair(file.string(), expected == "opened"));
      } else {
        EXPECT_TRUE(requests.empty()) << c.file << " " << command;
        // The message must end in the full path and come once, as in "Not an image file: "
        // followed by the path of script.sh.
        EXPECT_EQ(ConsoleCount(expected + file.string()), 1) << c.file << " " << command;
      }
    }
  }
}

TEST_F(NodeCommands, SwapInputsExchangesTheMixInputsOnly) {
  Begin();
  const maxon::ColorA dark{0.1, 0.1, 0.1, 1.0}, light{0.9, 0.9, 0.9, 1.0};
  // input1 gets both a connection and a value of its own, so the test can tell whether the swap
  // moves both.
  Wire(sourceNode, "output", mixNode, "input1");
  OstrelGraphShaderNode(mixNode).SetData(OstrelShaderParam("input1"), maxon::Data(dark));
  OstrelGraphShaderNode(mixNode).SetData(OstrelShaderParam("input2"), maxon::Data(light));
  Commit();
  ASSERT_TRUE(Run(mixNode, "swap_inputs"));
  std::vector<maxon::GraphConnection> first, second;
  ASSERT_TRUE(PortOf(mixNode, "input1").GetConnections(maxon::PORT_DIR::INPUT, first));
  ASSERT_TRUE(PortOf(mixNode, "input2").GetConnections(maxon::PORT_DIR::INPUT, second));
  // The wire has left input1 and sits on input2. A swap that copied it would leave input1
  // connected.
  EXPECT_TRUE(first.empty());
  ASSERT_EQ(second.size(), 1u);
  const OstrelGraphShaderNode mix(mixNode, true);
  EXPECT_EQ(mix.GetData(OstrelShaderParam("input1")), maxon::Data(light));
  EXPECT_EQ(mix.GetData(OstrelShaderParam("input2")), maxon::Data(dark));

  // On any other node the record's handler opens and commits an empty transaction.
  const maxon::Int stamp = graph.GetModificationStamp();
  const auto record = host_testing::FindNodeCommand(NodeId("mix_rgba"), maxon::Id("swap_inputs"));
  // The arguments are put together by hand so that the mix_rgba record can be given the path of an
  // image node.
  maxon::DataDictionary arguments, unused;
  arguments.Set(maxon::ARGUMENTS_GRAPHMODEL, maxon::Data(maxon::GraphModelValue{graph.GetImpl()}));
  arguments.Set(maxon::ARGUMENTS_NODEPATH, maxon::Data(imageNode.GetPath()));
  EXPECT_TRUE(record->execute(arguments, unused));
  EXPECT_EQ(graph.GetModificationStamp(), stamp);
}

// One dictionary lacks the node path; the other has a good path but a number where the graph
// belongs. The handlers are called directly, so they meet these arguments themselves.
TEST_F(NodeCommands, BadArgumentsAreLoggedAndReturned) {
  maxon::DataDictionary withoutPath, wrongType, unused;
  withoutPath.Set(maxon::ARGUMENTS_GRAPHMODEL, maxon::Data(maxon::GraphModelValue{graph.GetImpl()}));
  wrongType.Set(maxon::ARGUMENTS_GRAPHMODEL, maxon::Data(Int64(1)));
  wrongType.Set(maxon::ARGUMENTS_NODEPATH, maxon::Data(imageNode.GetPath()));
  const maxon::Int stamp = graph.GetModificationStamp();
  for (const maxon::DataDictionary* arguments : {&withoutPath, &wrongType}) {
    hosttest::ClearConsole();
    EXPECT_FALSE(OnTimingCalculate(*arguments, unused));
    ASSERT_EQ(hosttest::ConsoleLines().size(), 1u);
    // rfind from position 0 can match only at the start of the line, which makes this a prefix
    // check. The error of the timing handler has no text of its own before the colon, unlike the
    // preset handler's below.
    EXPECT_EQ(hosttest::ConsoleLines()[0].rfind("[tamrik] ERROR | : ", 0), 0u) << hosttest::ConsoleLines()[0];
    hosttest::ClearConsole();
    EXPECT_FALSE(OnLoadPreset(*arguments, unused));
    EXPECT_EQ(ConsoleCount("[tamrik] ERROR | Failed to load shader preset: "), 1);
  }
  EXPECT_EQ(graph.GetModificationStamp(), stamp) << "nothing changed";
}

TEST_F(NodeCommands, TheOslEditorTakesTheNodeCopyHandedToIt) {
  Begin();
  // Made from the image entry like the other one; the handler is called directly and accepts it,
  // so the test needs no osl node.
  const maxon::GraphNode osl = Add("image", "code");
  Commit();
  const maxon::GraphNode nodes[] = {imageNode, osl};
  maxon::DataDictionary unused;
  for (const maxon::GraphNode& node : nodes) {
    maxon::DataDictionary arguments;
    arguments.Set(maxon::ARGUMENTS_GRAPHMODEL, maxon::Data(maxon::GraphModelValue{graph.GetImpl()}));
    arguments.Set(maxon::ARGUMENTS_NODEPATH, maxon::Data(node.GetPath()));
    EXPECT_TRUE(OnOpenOslEditor(arguments, unused));
  }
  const auto calls = HostTestCommandCalls();
  // Each call asks for the editor command again, even though a copy from the first call is still
  // waiting.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), std::make_pair(kOslEditorId, 0)), 2);
  // The first copy was never taken: the second replaced (and freed) it.
  const std::unique_ptr<OstrelShaderNode> taken = TakeOslEditorNode();
  // Taking hands over ownership and empties the slot, which is why the second take at the end must
  // give nothing.
  ASSERT_TRUE(taken);
  const auto* graphNode = dynamic_cast<const OstrelGraphShaderNode*>(taken.get());
  ASSERT_NE(graphNode, nullptr);
  EXPECT_EQ(graphNode->GetGraphNode(), osl);
  EXPECT_FALSE(TakeOslEditorNode());
}

// The ramp's and the object node's buttons run the legacy nodes' own logic on the node.
TEST_F(NodeCommands, LoadTexturesConnectsAnImageOfTheFolderToEveryKnot) {
  // b.png is created before a.png, yet a is expected on the first knot, so the order follows the
  // names. The text file must be passed over.
  for (const char* file : {"b.png", "a.png", "notes.txt"}) Touch(file);
  Begin();
  const maxon::GraphNode rampNode = Add("ramp_rgb", "ramp");
  {
    OstrelGraphShaderNode node(rampNode);
    Gradient gradient;
    // The two knots become the ports gradient/_0 and gradient/_1 that are checked below.
    for (const Float position : {0.0, 1.0}) {
      GradientKnot k;
      k.pos = position;
      gradient.InsertKnot(k);
    }
    node.SetGradient(OstrelShaderParam("gradient"), &gradient);
    node.SetFilename(OstrelShaderParam("texture_folder"), Filename(String(folder.string())));
  }
  Commit();

  ASSERT_TRUE(Run(rampNode, "load_textures"));
  for (const auto& [knotPort, name] : {std::pair{"gradient/_0/color", "a"}, std::pair{"gradient/_1/color", "b"}}) {
    std::vector<maxon::GraphConnection> sources;
    ASSERT_TRUE(PortOf(rampNode, knotPort).GetConnections(maxon::PORT_DIR::INPUT, sources));
    ASSERT_EQ(sources.size(), 1u) << knotPort;
    // The connection names a port of the new image node, so the node itself is found by going up
    // from that port.
    const OstrelGraphShaderNode image(sources[0].port.GetAncestor(maxon::NODE_KIND::NODE).GetValue(), true);
    EXPECT_EQ(image.GetName().GetUtf8(), std::string(name));
    EXPECT_EQ(image.GetFilename(ShaderParamTable::image::FILENAME).GetFile().GetString().GetUtf8(), std::string(name) + ".png");
  }
}

// Runs the menu twice on the same node, first dismissed and then answered, and compares the three
// stored values that describe the choice.
TEST_F(NodeCommands, ParamMenuStoresTheChoiceOrKeepsTheValuesWhenDismissed) {
  shader_doubles::RegisterShaderNetworkDoubles();  // the legacy object node the menu runs on
  BaseObject* cube = BaseObject::Alloc(Ocube);
  // The document owns the cube from here on, so the test does not free it.
  doc->InsertObject(cube, nullptr, nullptr);
  Begin();
  const maxon::GraphNode objectNode = Add("object", "reader");
  {
    OstrelGraphShaderNode node(objectNode);
    node.SetLink(ShaderParamTable::object::REF, cube);
    node.SetInt32(ShaderParamTable::object::PARAM, OBJECT_MENU_GLOBAL_POSITION);
    node.SetString(ShaderParamTable::object::PARAM_NAME, String("Global Position"));
    node.SetInt32(ShaderParamTable::object::PARAM_DATATYPE, 90000);
  }
  Commit();
  // Opens a new wrapper on each call, so the values are read from the graph as it is at that
  // moment.
  const auto choice = [&] {
    const OstrelGraphShaderNode node(objectNode, true);
    return std::tuple(node.GetInt32(ShaderParamTable::object::PARAM), node.GetString(ShaderParamTable::object::PARAM_NAME).GetUtf8(),
                      node.GetInt32(ShaderParamTable::object::PARAM_DATATYPE));
  };

  // With no answer scripted after the reset, the popup counts as dismissed.
  hosttest::ResetUserInterface();
  ASSERT_TRUE(Run(objectNode, "param_menu"));  // dismissed
  EXPECT_EQ(choice(), std::tuple(Int32(OBJECT_MENU_GLOBAL_POSITION), std::string("Global Position"), Int32(90000)));
  // An ASSERT, because back() on an empty list in the next line would be undefined.
  ASSERT_FALSE(hosttest::Popups().empty()) << "the menu was shown";
  EXPECT_GT(hosttest::Popups().back().menu.GetCount(), 0) << "with the cube's parameters";

  // The material's change handler hears nothing of the menu's own writes: no reaction is
  // queued that would write the same ports again.
  RegisterNodeSystemChangedHandler(graph);
  hosttest::ScriptPopupAnswer(OBJECT_MENU_MATRIX);
  ASSERT_TRUE(Run(objectNode, "param_menu"));
  // Has to be checked while the handler is still registered and before any queued job could run.
  EXPECT_EQ(host_testing::GetPendingMainThreadJobCount(), 0);
  UnregisterNodeSystemChangedHandler(graph);
  EXPECT_EQ(std::get<0>(choice()), OBJECT_MENU_MATRIX);
  // The data type follows the choice: the 90000 stored at the start is replaced along with the
  // parameter.
  EXPECT_EQ(std::get<2>(choice()), DTYPE_MATRIX);
  // Leaves no recorded popup or scripted answer to the tests that follow.
  hosttest::ResetUserInterface();
}

}  // namespace

}  // namespace node_commands_test
