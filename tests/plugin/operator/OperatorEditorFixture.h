// The started plug-in with an "Ostrel Operators" object as the active object of the active
// document, and a graph-view operator of the test's own whose nodes stand in the graph:
// inputs 10 and 11 take values, input 12 and output 1 carry closures, output 0 values.
#pragma once
#include <string>
#include <vector>

#include "c4d_graphview.h"
#include "c4d_graphview_gui.h"
#include "host_testing_app.h"
#include "host_testing_dialogs.h"
#include "hostapp/host.h"
#include "plugin/objects/OstrelOperator.h"
#include "plugin/operator/editor/OstrelOperatorNetworkEditor.h"
#include "plugin/util/documents/OstrelRequest.h"
#include "plugin/util/documents/GraphNodeLayout.h"
#include "plugin/util/ids/PluginIds.h"
#include "support/StartedPluginFixture.h"

namespace operator_editor_test {

inline constexpr Int32 kTestOperator = 1999611;
// A second kind of node (a different "shader" for replace and move outputs).
inline constexpr Int32 kOtherOperator = 1999612;
inline constexpr Int32 kValueIn = 10, kOtherIn = 11, kClosureIn = 12;
inline constexpr Int32 kValueOut = 0, kClosureOut = 1;
inline constexpr Int32 kClosureType = 1038804;

struct TestOperator : GvOperatorData {
  static NodeData* Alloc() { return NewObjClear<TestOperator>(); }
  Bool GetPortDescription(GvNode*, GvPortIO io, Int32 id, GvPortDescription* pd) override {
    const bool closure = io == GV_PORT_INPUT ? id == kClosureIn : id == kClosureOut;
    const bool known = io == GV_PORT_INPUT ? (id == kValueIn || id == kOtherIn || id == kClosureIn)
                                           : (id == kValueOut || id == kClosureOut);
    if (!known) return false;
    pd->name = String("port");
    pd->data_id = closure ? kClosureType : 400006001;
    return true;
  }
  void GetPortList(GvNode*, GvPortIO io, std::vector<Int32>& ids) override {
    if (io == GV_PORT_OUTPUT) ids.push_back(kValueOut);
  }
  // The inputs that take a value (the request of the editor's port questions): those of
  // inputChoices, under the label "<select NAME input>".
  Bool Message(GeListNode* element, Int32 type, void* data) override {
    if (type == MSG_OSTREL_REQUEST && data) {
      auto* request = static_cast<BaseContainer*>(data);
      if (request->GetInt32(OSTREL_REQUEST_CODE) == OSTREL_REQUEST_INPUT_MENU) {
        BaseContainer menu;
        menu.SetString(2, String("<select input>"));
        for (const auto& [id, label] : inputChoices) menu.SetString(id, String(label.c_str()));
        if (!groupedChoices.empty()) {
          BaseContainer group(kChoiceGroup);
          group.SetString(1, String("Main"));
          for (const auto& [id, label] : groupedChoices) group.SetString(id, String(label.c_str()));
          menu.SetContainer(kChoiceGroup, group);
        }
        request->SetContainer(OSTREL_REQUEST_ANSWER1, menu);
      } else if (request->GetInt32(OSTREL_REQUEST_CODE) == OSTREL_REQUEST_SHADER_TYPE) {
        request->SetString(OSTREL_REQUEST_ANSWER2, String(typeText.c_str()));
      }
    }
    return GvOperatorData::Message(element, type, data);
  }
  static inline std::vector<std::pair<Int32, std::string>> inputChoices;
  // Inputs answered in the sub-menu of their description group, as renderer shader nodes do.
  static constexpr Int32 kChoiceGroup = 9999;
  static inline std::vector<std::pair<Int32, std::string>> groupedChoices;
  static inline std::string typeText;
};

class OperatorEditorTest : public StartedPluginTest {
protected:
  void SetUp() override {
    StartedPluginTest::SetUp();
    hosttest::ResetDialogs();
    GvRegisterOperatorPlugin(kTestOperator, String("Test Operator"), 0, TestOperator::Alloc, String(), 0, 0, 0, 0,
                             nullptr);
    GvRegisterOperatorPlugin(kOtherOperator, String("Other Operator"), 0, TestOperator::Alloc, String(), 0, 0, 0, 0,
                             nullptr);
    TestOperator::inputChoices = {{kValueIn, "value"}};
    TestOperator::groupedChoices.clear();
    TestOperator::typeText.clear();
    op = AddOperatorObject("Operators");
    master = op->GetNodeData<OstrelOperator>()->GetMaster();
  }
  void TearDown() override {
    hosttest::ResetDialogs();
    StartedPluginTest::TearDown();
  }

  BaseObject* AddOperatorObject(const char* name) {
    BaseObject* object = BaseObject::Alloc(kOstrelOperatorObjectId);
    object->SetName(String(name));
    doc->InsertObject(object, nullptr, nullptr);
    doc->SetActiveObject(object, SELECTION_NEW);
    return object;
  }
  // The editor as the user opens it: the command 1040797.
  OstrelOperatorNetworkEditor* OpenEditor() {
    CommandData* command = Command(kOperatorNetworkEditorId);
    EXPECT_NE(command, nullptr);
    if (command) command->Execute(doc, nullptr);
    return GetOperatorNetworkEditor();
  }
  GvNode* AddNode(const char* name, Int32 x = 0, Int32 y = 0, Int32 operatorId = kTestOperator) {
    GvNode* node = master->CreateNode(master->GetRoot(), operatorId, nullptr, x, y);
    node->SetName(String(name));
    node->AddPort(GV_PORT_OUTPUT, kValueOut);
    return node;
  }
  static void Connect(GvNode* source, GvNode* destination, Int32 inPort = kValueIn, Int32 outPort = kValueOut) {
    GvPort* out = source->GetOutPortFirstMainID(outPort);
    if (!out) out = source->AddPort(GV_PORT_OUTPUT, outPort);
    GvPort* in = destination->GetInPortFirstMainID(inPort);
    if (!in) in = destination->AddPort(GV_PORT_INPUT, inPort);
    destination->CreateConnection(source, out, destination, in);
  }
  static void MoveTo(GvNode* node, Int32 x, Int32 y) {
    SetGraphNodeBounds(node, x, y, x + GV_DEFAULT_NODE_WIDTH, y + GV_DEFAULT_NODE_HEIGHT);
  }
  // The node feeding an input port of the node; null when none.
  static GvNode* SourceOf(GvNode* node, Int32 inPort = kValueIn) {
    GvPort* port = node ? node->GetInPortFirstMainID(inPort) : nullptr;
    GvNode* source = nullptr;
    GvPort* sourcePort = nullptr;
    if (port) port->GetIncomingSource(source, sourcePort);
    return source;
  }
  GvNode* RootSource() {
    GvPort* port = master->GetRoot()->GetOutPortFirstMainID(OPERATOR_EDITOR_ROOT_PORT);
    GvNode* source = nullptr;
    GvPort* sourcePort = nullptr;
    if (port) port->GetIncomingSource(source, sourcePort);
    return source;
  }
  // The host's document-changed event, delivered to the open windows.
  static void DocumentChanged() {
    SpecialEventAdd(604);
    hostapp::DeliverSpecialEvents();
  }
  std::vector<std::string> NodeNames() {
    std::vector<std::string> names;
    for (GvNode* node = master->GetRoot()->GetDown(); node; node = node->GetNext())
      names.push_back(node->GetName().GetUtf8());
    return names;
  }

  BaseObject* op = nullptr;
  GvNodeMaster* master = nullptr;
};

}  // namespace operator_editor_test
