// Node graphs written and read back through the node space's import adapter: layer nodes are
// stamped with the plug-in's version when written, and those of older files get the enable
// and mix inputs of later versions when read, with their stored inputs kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "c4d_basematerial.h"
#include "host_testing_nodes.h"
#include "maxon/graph.h"
#include "maxon/serialization.h"
#include "plugin/shader/graph/NodeSpaceIds.h"
#include "plugin/shader/node/OstrelImportAdapter.h"
#include "support/NodeSpaceModule.h"

namespace import_adapter_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

const maxon::Id VERSION("com.quandrel.ostrel.version");

// An input of a stored node with its value.
maxon::SerializationEntry StoredInput(const char* id, const maxon::Data& value) {
  maxon::SerializationEntry input(maxon::NODE_KIND::INPORT, maxon::Id(id));
  input.GetAttributes().Set(maxon::DESCRIPTION_DATA_BASE_DEFAULTVALUE, value);
  return input;
}

// A stored node with the inputs of an older version: the first two layers only.
maxon::SerializationEntry StoredNode(const char* id, const maxon::Id& asset, std::vector<maxon::SerializationEntry> inputs) {
  maxon::SerializationEntry node(maxon::NODE_KIND::NODE, maxon::Id(id), asset);
  maxon::SerializationEntry& list = node.AddChild(maxon::SerializationEntry(maxon::NODE_KIND::INPUTS, maxon::Id("<")));
  for (maxon::SerializationEntry& input : inputs) list.AddChild(std::move(input));
  return node;
}

// The plug-in's own layer, layer_shader and lambert nodes, as its start registers them.
class ImportAdapterTest : public ::testing::Test {
protected:
  void SetUp() override {
    module.emplace(NodeSpaceModule::Nodes::ShaderNodes);
    material = BaseMaterial::Alloc(Mmaterial);
    ASSERT_TRUE(material->AddNodeSpace(NodeSpaceIds::NODESPACE));
    graph = material->GetGraph(NodeSpaceIds::NODESPACE).GetValue();
  }
  void TearDown() override {
    for (BaseMaterial* copy : copies) BaseMaterial::Free(copy);
    graph = {};
    BaseMaterial::Free(material);
    module.reset();
  }
  // A graph with a layer_float in a group (enable2 set to false), a layer_shader and a lambert.
  maxon::SerializationEntry WrittenGraph() {
    maxon::GraphTransaction edit = graph.BeginTransaction().GetValue();
    const maxon::GraphNode group = host_testing::AddGroupNode(graph.GetRoot(), maxon::Id("group"), {}, {}).GetValue();
    const maxon::GraphNode layer =
        host_testing::AddChildNode(group, maxon::Id("layers"), NodeSpaceIds::SHADER_LAYER_FLOAT).GetValue();
    EXPECT_TRUE(layer.GetPortList(maxon::PORT_DIR::INPUT)
                    .FindChild(maxon::Id("enable2"), maxon::NODE_KIND::INPORT)
                    .GetValue()
                    .SetValue(maxon::DESCRIPTION_DATA_BASE_DEFAULTVALUE, maxon::Data(false)));
    EXPECT_TRUE(graph.AddChild(maxon::Id("shaders"), NodeSpaceIds::SHADER_LAYER_SHADER));
    EXPECT_TRUE(graph.AddChild(maxon::Id("lambert"), NodeSpaceIds::SHADER_LAMBERT));
    EXPECT_TRUE(edit.Commit());
    return maxon::WriteGraph(graph).GetValue();
  }
  // The same graph as an older version stored it: layer nodes with the inputs of their first
  // two layers (enable2 false, mix1 0.5), the layer_float stamped with version (none when
  // empty), the layer_shader without a version.
  static maxon::SerializationEntry OlderGraph(const maxon::Data& version) {
    maxon::SerializationEntry root(maxon::NODE_KIND::NODE, maxon::Id());
    maxon::SerializationEntry& group = root.AddChild(maxon::SerializationEntry(maxon::NODE_KIND::NODE, maxon::Id("group")));
    std::vector<maxon::SerializationEntry> inputs;
    inputs.push_back(StoredInput("enable1", maxon::Data(true)));
    inputs.push_back(StoredInput("enable2", maxon::Data(false)));
    inputs.push_back(StoredInput("mix1", maxon::Data(0.5)));
    maxon::SerializationEntry& layer =
        group.AddChild(StoredNode("layers", NodeSpaceIds::SHADER_LAYER_FLOAT, std::move(inputs)));
    if (version.IsPopulated()) layer.GetAttributes().Set(VERSION, version);
    std::vector<maxon::SerializationEntry> shaderInputs;
    shaderInputs.push_back(StoredInput("enable1", maxon::Data(true)));
    root.AddChild(StoredNode("shaders", NodeSpaceIds::SHADER_LAYER_SHADER, std::move(shaderInputs)));
    std::vector<maxon::SerializationEntry> lambertInputs;
    lambertInputs.push_back(StoredInput("Kd", maxon::Data(0.8)));
    root.AddChild(StoredNode("lambert", NodeSpaceIds::SHADER_LAMBERT, std::move(lambertInputs)));
    return root;
  }
  static maxon::SerializationEntry& Child(maxon::SerializationEntry& entry, const char* id) {
    maxon::SerializationEntry* found = entry.FindChild(maxon::Id(id));
    EXPECT_NE(found, nullptr) << id;
    return *found;
  }
  // The data read into a new material's graph.
  maxon::GraphModelRef ReadBack(maxon::SerializationEntry data) {
    BaseMaterial* copy = BaseMaterial::Alloc(Mmaterial);
    copies.push_back(copy);
    EXPECT_TRUE(copy->AddNodeSpace(NodeSpaceIds::NODESPACE));
    const maxon::GraphModelRef read = copy->GetGraph(NodeSpaceIds::NODESPACE).GetValue();
    maxon::GraphTransaction edit = read.BeginTransaction().GetValue();
    const maxon::Result<void> done = maxon::ReadGraph(read, std::move(data));
    EXPECT_TRUE(done) << done.GetError().GetMessage().GetUtf8();
    EXPECT_TRUE(edit.Commit());
    return read;
  }
  // A node's inputs that hold a value of their own, with it, sorted ("enable2=false").
  static std::vector<std::string> OwnValues(const maxon::GraphModelRef& read, const char* path) {
    const maxon::GraphNode node = read.GetNode(maxon::NodePath::FromCString(path));
    EXPECT_TRUE(node.IsValid()) << path;
    std::vector<maxon::GraphNode> inputs;
    node.GetPortList(maxon::PORT_DIR::INPUT).GetChildren(inputs, maxon::NODE_KIND::INPORT);
    std::vector<std::string> texts;
    for (const maxon::GraphNode& port : inputs) {
      const maxon::Data value = port.GetValue(maxon::graph_attributes::VALUE).GetValue();
      if (value.IsEmpty()) continue;
      std::string text = port.GetId().ToString().GetUtf8() + "=";
      if (const auto* b = value.GetTypedPtr<bool>()) text += *b ? "true" : "false";
      else if (const auto* f = value.GetTypedPtr<Float64>()) text += std::to_string(*f);
      else text += "?";
      texts.push_back(text);
    }
    std::sort(texts.begin(), texts.end());
    return texts;
  }
  static std::vector<std::string> Sorted(std::vector<std::string> texts) {
    std::sort(texts.begin(), texts.end());
    return texts;
  }

  std::vector<BaseMaterial*> copies;
  std::optional<NodeSpaceModule> module;
  BaseMaterial* material = nullptr;
  maxon::GraphModelRef graph;
};

TEST_F(ImportAdapterTest, LayerNodesAreStampedWhenWrittenOthersAreNot) {
  maxon::SerializationEntry data = WrittenGraph();
  maxon::SerializationEntry& layer = Child(Child(data, "group"), "layers");
  ASSERT_NE(layer.GetAttributes().Find(VERSION), nullptr) << "reached inside the group";
  EXPECT_EQ(*layer.GetAttributes().Find(VERSION), maxon::Data(Int32(1000167)));
  EXPECT_EQ(*Child(data, "shaders").GetAttributes().Find(VERSION), maxon::Data(Int32(1000167)));
  EXPECT_EQ(Child(data, "lambert").GetAttributes().Find(VERSION), nullptr);
  EXPECT_EQ(Child(Child(Child(data, "lambert"), "<"), "Kd").GetAttributes().Find(VERSION), nullptr)
      << "ports are not stamped";
}

TEST_F(ImportAdapterTest, OlderLayerNodesGainTheLaterInputsWhenRead) {
  struct Case {
    const char* name;
    maxon::Data version;  // empty: none stored
    bool upgraded;
  };
  const Case cases[] = {
      {"no version", maxon::Data(), true},
      {"1000160", maxon::Data(Int32(1000160)), true},
      {"1000160 stored as Int64", maxon::Data(Int64(1000160)), true},
      {"1000161", maxon::Data(Int32(1000161)), false},
      {"current", maxon::Data(Int32(1000167)), false},
  };
  const std::vector<std::string> kept = {"enable1=true", "enable2=false", "mix1=0.500000"};
  std::vector<std::string> upgraded = kept;
  // The later layers are switched on and mix nothing in, so an older graph renders as it did.
  for (int n = 3; n <= 8; ++n) upgraded.push_back("enable" + std::to_string(n) + "=true");
  for (int n = 2; n <= 8; ++n) upgraded.push_back("mix" + std::to_string(n) + "=0.000000");
  for (const Case& c : cases)
    EXPECT_EQ(OwnValues(ReadBack(OlderGraph(c.version)), "group/layers"), Sorted(c.upgraded ? upgraded : kept)) << c.name;
}

TEST_F(ImportAdapterTest, AnOldLayerShaderGainsEnableInputsOnlyAndLambertStaysAsItWas) {
  const maxon::GraphModelRef read = ReadBack(OlderGraph(maxon::Data(Int32(1000167))));
  std::vector<std::string> expected = {"enable1=true"};
  for (int n = 2; n <= 8; ++n) expected.push_back("enable" + std::to_string(n) + "=true");
  EXPECT_EQ(OwnValues(read, "shaders"), Sorted(expected));
  EXPECT_EQ(OwnValues(read, "lambert"), std::vector<std::string>{"Kd=0.800000"});
  EXPECT_TRUE(read.GetNode(maxon::NodePath::FromCString("material")).IsValid()) << "the new graph's end node stays";
}

}  // namespace

}  // namespace import_adapter_test
