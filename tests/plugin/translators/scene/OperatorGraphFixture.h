// An "Ostrel Operators" object in a render job in miniature: the operator object and graph
// node registered as the plug-in registers them, the built-in translator factory, and the
// job's export of the object's graph.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "support/TranslatorFixture.h"
#include "c4d_graphview.h"
#include "host_testing_registry.h"
#include "plugin/objects/OstrelOperator.h"
#include "plugin/operator/AssignmentEntries.h"
#include "plugin/operator/OperatorGraphIds.h"
#include "plugin/operator/OstrelOperatorGvOperator.h"
#include "plugin/util/core/ModuleManager.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/translators/factory/BuiltinTranslatorFactory.h"
#include "plugin/translators/framework/CreateTranslator.h"
#include "plugin/translators/scene/OstrelGvOperatorTranslator.h"
#include "plugin/translators/scene/OxOperatorTranslator.h"
#include "plugin/util/ids/HashName.h"

namespace operator_fixture {
using namespace translator_fixture;

// Entry names are turned into ids by hashing. The cast gives the Int32 that a node's container
// stores under OPERATOR_NODE_KIND, so the result may be negative and should only be compared for
// equality.
inline Int32 Kind(const char* entry) { return static_cast<Int32>(HashName(entry)); }

inline std::vector<std::string> Texts(const std::vector<String>& statements) {
  std::vector<std::string> texts;
  for (const String& s : statements) texts.push_back(s.GetUtf8());
  return texts;
}

// A missing array gives an empty vector, because the loop condition tests the pointer before
// asking for the element count.
inline std::vector<std::string> StringArray(const OtNode* node, const char* name) {
  std::vector<std::string> values;
  const OtArray* array = OxNodeGetArray(node, OtString(name));
  for (uint32_t i = 0; array && i < OxArrayGetNumElements(array); ++i) values.emplace_back(OxArrayGetStr(array, i).c_str());
  return values;
}

inline std::string Name(const OtNode* node) { return node ? OxNodeGetName(node).c_str() : "<none>"; }

class OperatorGraphTranslatorTest : public TranslatorTest {
protected:
  // The registry is emptied first so that registrations left by an earlier test cannot clash with
  // these. The object and node types are registered before Add creates the operator object, and
  // the graph master can be asked for only once that object exists.
  void SetUp() override {
    TranslatorTest::SetUp();
    HostTestResetRegistry();
    RegisterTestTypes();
    RegisterObjectPlugin(kOstrelOperatorObjectId, String("Operator"), 0, &OstrelOperator::Alloc, String(), nullptr, 0);
    GvRegisterOperatorPlugin(kOstrelOperatorNodeId, String("Operator Node"), 0, &OstrelOperatorGvOperator::Alloc, String(),
                             kTamrikDataLevel, 0, 0, 0, nullptr);
    auto module = std::make_unique<Module>(maxon::String("builtin"));
    module->SetTranslatorFactory(BuiltinTranslatorFactory, nullptr);
    // release() gives the module up to the manager, which is a process-wide singleton. TearDown
    // has to clear it, or the next test would add a second "builtin" module beside this one.
    ModuleManager::GetInstance().Add(module.release());
    object = Add(kOstrelOperatorObjectId, "Operators");
    master = OstrelShaderNetwork::GetNodeMaster(object);
    ASSERT_NE(master, nullptr);
  }
  void TearDown() override {
    ModuleManager::GetInstance().Clear();
    TranslatorTest::TearDown();
    HostTestResetRegistry();
  }

  GvNode* Node(const char* entry, const char* name) {
    GvNode* node = OstrelShaderNetwork::CreateGvNode(master, kOstrelOperatorNodeId, Kind(entry), 0, 0, nullptr);
    node->SetName(String(name));
    return node;
  }
  // A reference to the node's own container, so tests set parameters by writing through it and
  // read imported ones the same way.
  static BaseContainer& Data(GvNode* node) { return *node->GetOpContainerInstance(); }

  // The render job's export of the object: its translator and its graph's, every node made,
  // then each motion step exported. The graph owns them all, as the job's does.
  OxOperatorTranslator* ExportObject(Int32 keys = 1) {
    // Works in passes over all the children. Every node exists before any export starts, so one
    // child can refer to another's node whatever their order. Steps form the outer loop: with keys
    // = 3 all children export step 0, then step 1, then step 2. Snapshots come last, once the
    // exported state is complete.
    context.SetMotionKeyCount(keys);
    auto* translator = static_cast<OxOperatorTranslator*>(CreateTranslator(object, &context, true));
    graph.AddTranslator(translator);
    for (AbstractTranslator* child : translator->GetChildren()) child->EnsureNode();
    for (AbstractTranslator* child : translator->GetChildren()) child->PrepareMotionKeys(keys);
    for (Int32 step = 0; step < keys; ++step)
      for (AbstractTranslator* child : translator->GetChildren()) child->Export(step);
    for (AbstractTranslator* child : translator->GetChildren()) child->StoreDirtySnapshot();
    translator->StoreDirtySnapshot();
    return translator;
  }
  // Null both for a graph node that has no translator and for a translator that made no node, so
  // callers need not tell the two apart.
  OtNode* NodeOf(GvNode* node) {
    AbstractTranslator* translator = context.FindTranslator(node);
    return translator ? translator->GetNode() : nullptr;
  }

  BaseObject* object = nullptr;
  GvNodeMaster* master = nullptr;
};

}  // namespace operator_fixture
