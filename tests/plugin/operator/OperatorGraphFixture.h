// A document with an "Ostrel Operators" object in a freshly started host: the operator object
// and the operator graph node registered as the plug-in registers them, the registries built
// from the core's entries, and helpers to make graph nodes and talk to them as the host and
// the operator network editor do.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "c4d.h"
#include "c4d_graphview.h"
#include "host_testing.h"
#include "plugin/entry/CustomGuiRegistrations.h"
#include "plugin/customgui/OstrelDataTypes.h"
#include "plugin/entry/PluginRegistrations.h"
#include "plugin/objects/OstrelOperator.h"
#include "plugin/operator/OperatorGraphIds.h"
#include "plugin/operator/OstrelOperatorGvOperator.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/core/RendererSession.h"
#include "support/RegistryFixture.h"

// A description that frees itself.
class OperatorDescription {
public:
  OperatorDescription() : description(Description::Alloc()) {}
  ~OperatorDescription() { Description::Free(description); }
  OperatorDescription(const OperatorDescription&) = delete;
  OperatorDescription& operator=(const OperatorDescription&) = delete;
  Description* operator->() const { return description; }
  operator Description*() const { return description; }
  const BaseContainer* Item(Int32 id) const { return description->GetParameterI(DescID(id)); }
  bool Shown(Int32 id) const {
    const BaseContainer* item = Item(id);
    return item && !item->GetBool(DESC_HIDE);
  }

private:
  Description* description;
};

class OperatorGraphTest : public RegistryTest {
protected:
  void SetUp() override {
    RegistryTest::SetUp();
    hosttest::SetModuleFolder(TAMRIK_PLUGIN_DIR);
    ASSERT_TRUE(g_resource.Init());
    HostTestRegisterForProcess([] {
      RegisterCustomDataTypesAndGuis();
      return RegisterOperatorObject() && RegisterOperatorGvNode();
    });
    doc = BaseDocument::Alloc();
    InsertBaseDocument(doc);
    SetActiveDocument(doc);
    object = BaseObject::Alloc(kOstrelOperatorObjectId);
    ASSERT_NE(object, nullptr);
    object->SetName(String("Operators"));
    doc->InsertObject(object, nullptr, nullptr);
    master = OstrelShaderNetwork::GetNodeMaster(object);
    ASSERT_NE(master, nullptr);
    hosttest::ClearConsole();
  }
  void TearDown() override {
    KillDocument(doc);
    hosttest::ResetEvents();
    RendererSessionState& state = RendererSessionState::Get(false);
    while (state.useCount > 0) EndRendererSession();
    RegistryTest::TearDown();
  }

  // A graph node of that operator entry, made as the network editor makes one.
  GvNode* Node(const char* entry, const char* name = nullptr) {
    GvNode* node = OstrelShaderNetwork::CreateGvNode(master, kOstrelOperatorNodeId, ParamIdHash(entry), 0, 0, nullptr);
    EXPECT_NE(node, nullptr) << entry;
    if (node && name) node->SetName(String(name));
    return node;
  }
  BaseObject* AddObject(Int32 type, const char* name) {
    BaseObject* added = BaseObject::Alloc(type);
    added->SetName(String(name));
    doc->InsertObject(added, nullptr, nullptr);
    return added;
  }
  static OstrelOperatorGvOperator* Op(GvNode* node) { return node->GetNodeData<OstrelOperatorGvOperator>(); }
  static BaseContainer& Data(GvNode* node) { return *node->GetOpContainerInstance(); }
  static Int32 Id(const std::string& name) { return ParamIdHash(name); }
  static bool Describe(GvNode* node, OperatorDescription& description) {
    DESCFLAGS_DESC flags = DESCFLAGS_DESC_NONE;
    return node->GetNodeData()->GetDDescription(node, description, flags);
  }
  static bool Enabled(GvNode* node, Int32 id) {
    return node->GetNodeData()->GetDEnabling(node, DescID(id), GeData(), DESCFLAGS_ENABLE_NONE, nullptr);
  }
  // The user sets a parameter in the attribute manager: the host stores it and tells the node.
  static void SetByUser(GvNode* node, Int32 id, const GeData& value) {
    node->SetParameter(DescID(id), value, DESCFLAGS_SET_NONE);
  }
  static void Connect(GvNode* source, GvNode* dest, Int32 inputId) {
    OstrelShaderNetwork::ConnectGvNodes(source, kOperatorOutput, dest, inputId);
  }
  // The source node of each input port in 10000 to 10099, by port id.
  static std::vector<std::pair<Int32, GvNode*>> Inputs(GvNode* node) {
    std::vector<std::pair<Int32, GvNode*>> inputs;
    for (Int32 i = 0; i < node->GetInPortCount(); ++i) {
      GvPort* port = node->GetInPort(i);
      GvNode* source = nullptr;
      GvPort* sourcePort = nullptr;
      port->GetIncomingSource(source, sourcePort);
      inputs.emplace_back(port->GetMainID(), source);
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
  }

  BaseDocument* doc = nullptr;
  BaseObject* object = nullptr;
  GvNodeMaster* master = nullptr;
};
