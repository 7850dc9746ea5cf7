// The started plug-in with an Ostrel shader-network material "Net" as the active material of
// the active document, and helpers to open the shader network editor as the user does
// (command 1033989), to add and connect nodes and to read the root's sources.
#pragma once
#include <string>
#include <vector>

#include "c4d_graphview.h"
#include "c4d_graphview_gui.h"
#include "host_testing_app.h"
#include "host_testing_dialogs.h"
#include "hostapp/host.h"
#include "plugin/networkeditor/OstrelShaderNetworkEditor.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/util/documents/GraphNodeLayout.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/ids/PluginIds.h"
#include "support/StartedPluginFixture.h"

namespace shader_editor_test {


// Whether the dialog hides its gadget of that id.
inline bool Hidden(const GeDialog& dialog, Int32 id) { return !hosttest::DialogGadget(dialog, id)->visible; }

class ShaderEditorTest : public StartedPluginTest {
protected:
  void SetUp() override {
    StartedPluginTest::SetUp();
    hosttest::ResetDialogs();
    material = AddMaterial("Net");
    doc->SetActiveMaterial(material, SELECTION_NEW);
    master = OstrelShaderNetwork::GetNodeMaster(material);
    ASSERT_NE(master, nullptr);
  }
  void TearDown() override {
    hosttest::ResetDialogs();
    StartedPluginTest::TearDown();
  }

  BaseMaterial* AddMaterial(const char* name) {
    BaseMaterial* added = BaseMaterial::Alloc(kOstrelShaderNetworkMaterialId);
    added->SetName(String(name));
    doc->InsertMaterial(added);
    return added;
  }
  // A node material of the renderer's node space, inserted and made the active material.
  BaseMaterial* AddActiveNodeMaterial(const char* name) {
    BaseMaterial* added = OstrelShaderNetwork::AllocMaterial(0, String(name));
    EXPECT_NE(added, nullptr) << name;
    if (!added) return nullptr;
    doc->InsertMaterial(added);
    doc->SetActiveMaterial(added, SELECTION_NEW);
    return added;
  }
  // The editor as the user opens it: the command 1033989.
  OstrelShaderNetworkEditor* OpenEditor() {
    CommandData* command = Command(kShaderNetworkEditorId);
    EXPECT_NE(command, nullptr);
    if (command) command->Execute(doc, nullptr);
    return OstrelShaderNetworkEditor::GetInstance();
  }
  // A renderer shader node of the entry; null when it cannot be made.
  GvNode* AddNode(const char* entry, const char* name, Int32 x = 0, Int32 y = 0, GvNodeMaster* in = nullptr) {
    GvNode* node = OstrelShaderNetwork::CreateGvShaderNode(in ? in : master, kOstrelShaderNodeId,
                                                           static_cast<Int32>(HashName(entry)), x, y, nullptr);
    EXPECT_NE(node, nullptr) << entry;
    if (node) {
      node->SetName(String(name));
      SetGraphNodeBounds(node, x, y, x + GV_DEFAULT_NODE_WIDTH, y + GV_DEFAULT_NODE_HEIGHT);
    }
    return node;
  }
  static void Connect(GvNode* source, GvNode* destination, Int32 inputId) {
    ASSERT_FALSE(OstrelShaderNetwork::ConnectGvNodes(source, 0, destination, inputId).IsEmpty());
  }
  static void ConnectRoot(GvNode* source, Int32 rootPort = OSTREL_ROOT_PORT_SHADER) {
    ASSERT_FALSE(OstrelShaderNetwork::ConnectToGvRoot(source, 0, rootPort).IsEmpty());
  }
  GvNode* RootSource(Int32 rootPort = OSTREL_ROOT_PORT_SHADER, GvNodeMaster* in = nullptr) {
    return OstrelShaderNetwork::GetGvRootInputNode(in ? in : master, rootPort);
  }
  static void Select(std::initializer_list<GvNode*> nodes) {
    for (GvNode* node : nodes) node->Select();
  }
  std::vector<std::string> NodeNames(GvNodeMaster* in = nullptr) {
    std::vector<GvNode*> nodes;
    OstrelShaderNetwork::CollectGvNodes(in ? in : master, nodes);
    std::vector<std::string> names;
    for (GvNode* node : nodes) names.push_back(node->GetName().GetUtf8());
    return names;
  }
  // Message boxes shown so far, by text.
  static std::vector<std::string> Messages() {
    std::vector<std::string> texts;
    for (const hosttest::DialogRecord& record : hosttest::Dialogs()) texts.push_back(record.text);
    return texts;
  }
  // The host's events, delivered to the open windows.
  static void Deliver(Int32 id, UInt64 p1 = 0, UInt64 p2 = 0) {
    SpecialEventAdd(id, p1, p2);
    hostapp::DeliverSpecialEvents();
  }

  BaseMaterial* material = nullptr;
  GvNodeMaster* master = nullptr;
};

}  // namespace shader_editor_test
