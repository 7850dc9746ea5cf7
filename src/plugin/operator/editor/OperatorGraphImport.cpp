/*
 * Rebuilds renderer operators as nodes of an operators object's graph, in two passes over one
 * list. The first pass makes a graph node per operator through ImportOperatorNode and stores the
 * pair in a map; the second looks nodes up in that map to wire the inputs, and the universe's
 * target goes on the root last. An operator that cannot be made is logged and left out while the
 * rest goes on, so a true result does not mean that every operator arrived.
 */
#include "plugin/operator/editor/OperatorGraphImport.h"

#include <map>
#include <string>

#include "c4d_graphview.h"
#include "plugin/colour/OstrelColorManager.h"
#include "plugin/objects/OstrelOperator.h"
#include "plugin/operator/OperatorGraphIds.h"
#include "plugin/registry/C4DOxNodeRegistries.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/translators/framework/TranslatorParamImport.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/translators/scene/OperatorNodeSettings.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/logging/Logging.h"

namespace {

constexpr Int32 kImportX = 250;
constexpr Int32 kImportY = 200;

// A null C string becomes an empty one, because building a std::string from null is undefined.
std::string Text(OtString text) { return text.c_str() ? text.c_str() : ""; }
// Empty text maps to 0 rather than to the hash of an empty string, so 0 stands for no choice in
// the list parameters set below.
Int32 TextId(const std::string& text) { return text.empty() ? 0 : static_cast<Int32>(HashName(text.c_str())); }

std::string EntryName(const OtNode* node) {
  const OtNodeEntry* entry = OxNodeGetNodeEntry(node);
  return entry ? Text(OxNodeEntryGetName(entry)) : std::string();
}

}  // namespace

GvNode* ImportOperatorNode(OtNode* node, GvNodeMaster* master, BaseDocument* document, OstrelColorManager* colorManager,
                           Float unitScale) {
  if (!node || !master) return nullptr;
  const std::string entryName = EntryName(node);
  const Int32 kind = TextId(entryName);
  const NodeEntryInfo* info = C4DOxOperators::GetInstance(true)->Find(kind);
  if (!info) return nullptr;
  // An entry without a host id of its own uses the general operator node; kind, passed along with
  // it, then tells which operator the node stands for.
  const Int32 pluginId = info->hostId != 0 ? info->hostId : kOstrelOperatorNodeId;
  GvNode* graphNode = OstrelShaderNetwork::CreateGvNode(master, pluginId, kind, kImportX, kImportY, nullptr);
  if (!graphNode) return nullptr;

  std::string name = Text(OxNodeGetName(node));
  if (name.empty()) name = entryName;
  // Text up to the first bar is dropped: "graph|merge" becomes "merge", and "a|b|c" becomes "b|c".
  // A name without a bar is kept whole.
  const size_t bar = name.find('|');
  graphNode->SetName(String((bar == std::string::npos ? name : name.substr(bar + 1)).c_str()));
  graphNode->SetParameter(DescID(GV_NODE_ENABLE), GeData(OxNodeGetBool(node, OtString(ParamNames::kEnable))),
                          DESCFLAGS_SET_NONE);

  BaseContainer& data = *graphNode->GetOpContainerInstance();
  data.SetInt32(OPERATOR_NODE_SELECTION_TYPE, 0);
  data.SetString(OPERATOR_NODE_SELECTION_EXPR, String(Text(OxNodeGetStr(node, OtString(ParamNames::kSelection))).c_str()));
  // Without a colour manager the parameters are read with conversion mode 0.
  ImportNodeParameters(node, &data, SharedTranslatorUtil(), colorManager,
                       colorManager ? colorManager->GetProfileConversionMode() : 0, unitScale);
  // These two kinds keep a choice twice, as text and as the hash id of that text for the list;
  // both must be set from the same string or they would disagree.
  if (kind == EntryIds::kMaterialx) {
    const std::string look = Text(OxNodeGetStr(node, OtString(ParamNames::kLook)));
    data.SetString(OPERATOR_NODE_LOOK, String(look.c_str()));
    data.SetInt32(OPERATOR_NODE_LOOK_LIST, TextId(look));
  } else if (kind == EntryIds::kIncludeGraph) {
    const std::string target = Text(OxNodeGetStr(node, OtString(ParamNames::kTarget)));
    data.SetString(OPERATOR_NODE_TARGET, String(target.c_str()));
    data.SetInt32(OPERATOR_NODE_TARGET_LIST, TextId(target));
  }
  ImportOperatorNodeSettings(node, graphNode, document, unitScale);
  return graphNode;
}

bool ImportOperatorNodes(const std::vector<OtNode*>& nodes, BaseObject* owner, BaseDocument* document,
                         OstrelColorManager* colorManager, Float unitScale) {
  if (!owner) return false;
  GvNodeMaster* master = OstrelShaderNetwork::GetNodeMaster(owner);
  if (!master) {
    LogError("Operators cannot be imported into %s: it has no operator graph", owner->GetName().GetUtf8().c_str());
    return false;
  }
  if (nodes.empty()) return true;
  // Connections wait until every node was tried, since an operator may name an input that comes
  // later in the list.
  std::map<const OtNode*, GvNode*> graphNodes;
  for (OtNode* node : nodes) {
    GvNode* graphNode = ImportOperatorNode(node, master, document, colorManager, unitScale);
    if (!graphNode) {
      RendererLogError("Failed to import operator %s", Text(OxNodeGetName(node)).c_str());
      continue;
    }
    graphNodes[node] = graphNode;
  }
  const auto graphNodeOf = [&graphNodes](const OtNode* node) -> GvNode* {
    const auto it = graphNodes.find(node);
    return it == graphNodes.end() ? nullptr : it->second;
  };
  for (OtNode* node : nodes) {
    GvNode* graphNode = graphNodeOf(node);
    const OtArray* inputs = OxOpGetInputs(node);
    if (!graphNode || !inputs || OxArrayGetType(inputs) != OX_TYPE_NODE) continue;
    // The port advances only when a connection is attempted, so inputs stay packed: if the second
    // of three sources was not imported, the third takes the second port.
    Int32 port = kOperatorFirstInput;
    // A port past the node's input ids is none of its inputs: the export would leave it out.
    for (uint32_t i = 0; i < OxArrayGetNumElements(inputs) && port < kOperatorFirstInput + kOperatorMaxInputs; ++i)
      if (GvNode* source = graphNodeOf(static_cast<const OtNode*>(OxArrayGetPtr(inputs, i))))
        OstrelShaderNetwork::ConnectGvNodes(source, kOperatorOutput, graphNode, port++);
  }
  // The early return for an empty list is what makes front() valid here. A target that is null or
  // was not imported leaves the root unconnected.
  if (GvNode* target = graphNodeOf(OxOpGetTarget(OxNodeGetUniverse(nodes.front()))))
    OstrelShaderNetwork::ConnectToGvRoot(target, kOperatorOutput, kOperatorRootInputPort);
  return true;
}
