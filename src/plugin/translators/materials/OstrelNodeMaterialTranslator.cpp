/*
 * Translates a node material by keeping one shader translator per graph node and no renderer node
 * of its own. The graph is held as two snapshots: Init reads the current one, takes its difference
 * from the previous one and creates, drops or relinks translators to match. Export runs the dirty
 * translators, applies the connection difference to the renderer nodes and then makes the current
 * snapshot the previous one. ComputeDirtyFlags gathers what changed for the next Init, and
 * StoreDirtySnapshot closes the cycle by clearing that state and asking for a new read.
 */
#include "plugin/translators/materials/OstrelNodeMaterialTranslator.h"

#include <map>

#include "c4d_basematerial.h"
#include "maxon/nodesystemmanager.h"
#include "plugin/display/RenderContext.h"
#include "plugin/shader/MaterialRootPorts.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/OstrelShaderPort.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/shader/graph/NodeGraphUtils.h"
#include "plugin/shader/graph/NodeSpaceIds.h"
#include "plugin/translators/shaders/AbstractShaderTranslator.h"
#include "plugin/translators/shaders/GraphShaderTranslatorFactory.h"
#include "plugin/translators/materials/MaterialInfoRecord.h"
#include "plugin/translators/shaders/ReferenceShaderTranslator.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/text/StringUtils.h"
#include "plugin/util/core/ValueConversions.h"
#include "plugin/registry/C4DOxShaders.h"
#include "plugin/util/ids/RendererIds.h"

namespace {
// A shader translator's dirty bit for a change that touches its outputs.
constexpr Int32 kDirtyOutputs = 0x4;

// Negative flags are replaced by 0 before the bits are added. A negative number stays negative
// under OR (-1 | 4 is still -1), so the new bit could not be told from the old state.
void AddDirtyBits(AbstractTranslator* translator, Int32 bits) {
  const Int32 flags = translator->GetDirtyFlags();
  translator->SetDirtyFlags((flags < 0 ? 0 : flags) | bits);
}

std::string Text(const maxon::Id& id) { return id.ToString().GetUtf8(); }

// Links into a "displacement" node are made by that node's own translator.
bool TargetsDisplacementNode(const OstrelGConnection& connection) {
  return ParamIdOfPortIdText(connection.targetNode.ToString().GetUtf8().c_str()) == EntryIds::kDisplacement;
}

ReferenceShaderTranslator* AsReference(AbstractTranslator* translator) {
  return translator && translator->IsA("ReferenceShaderTranslator") ? static_cast<ReferenceShaderTranslator*>(translator)
                                                                   : nullptr;
}

void SetLabel(OtNode* node, const OtString& label, const OtString& value) {
  if (!node) return;
  // Labels are written again on later exports, so the parameter is declared only when the node
  // does not have it yet.
  if (!OxNodeLookUpUserParameter(node, label)) OxNodeDeclare(node, label, "constant STRING");
  OxNodeSetStr(node, label, value);
}

}  // namespace

OstrelNodeMaterialTranslator::OstrelNodeMaterialTranslator(BaseList2D* material, RenderContext* context)
    : AbstractMaterialTranslator("OstrelNodeMaterialTranslator", material, context) {
  if (context) context->CountMaterial(true);
}

OstrelNodeMaterialTranslator::~OstrelNodeMaterialTranslator() { _nodeTranslators.clear(); }

bool OstrelNodeMaterialTranslator::ReadNetwork() {
  auto* material = static_cast<BaseMaterial*>(GetElement());
  OstrelGraphShaderNetwork fresh;
  const maxon::Error error =
      fresh.Read(material, OstrelGraphShaderNetwork::READ_ALL, true, true, true);
  if (error) {
    // A partial snapshot would read as removed nodes and connections: the last good one
    // stays for this cycle.
    RendererLogHostError(error, "Failed to read the shader graph of material %s", material->GetName().GetUtf8().c_str());
    return false;
  }
  // The snapshot is replaced only after a full read, which is why reading goes into a local object
  // first.
  _currentNetwork = std::move(fresh);
  return true;
}

AbstractTranslator* OstrelNodeMaterialTranslator::FindGraphNode(const maxon::NodePath& path) {
  if (path.IsEmpty()) return nullptr;
  auto found = _nodeTranslators.find(path);
  return found == _nodeTranslators.end() ? nullptr : found->second.get();
}

// Finds the graph node afresh from its path and gives null when the material, its node space, the
// graph or the node is missing. Init then leaves that path without a translator, and later lookups
// of it return null. The caller owns the result.
AbstractShaderTranslator* OstrelNodeMaterialTranslator::CreateNodeTranslator(const maxon::NodePath& path) {
  auto* material = static_cast<BaseMaterial*>(GetElement());
  if (!material || !material->HasNodeSpace(NodeSpaceIds::NODESPACE)) return nullptr;
  const maxon::Result<maxon::GraphModelRef> graph = material->GetGraph(NodeSpaceIds::NODESPACE);
  if (!graph) return nullptr;
  const maxon::GraphNode node = graph.GetValue().GetNode(path);
  if (!node.IsValid()) return nullptr;
  return CreateGraphShaderTranslator(node, material, GetRenderContext());
}

void OstrelNodeMaterialTranslator::Init() {
  if (!GetElement()) return;
  if (_nodeName.empty()) {
    _nodeName = DefaultNodeName();
    // The short name is the node name without its first character, as "/mat" becomes "mat". The
    // default name must not be empty, since substr(1) would throw on it. Both names are set once
    // and keep their value over later Inits.
    _shortName = _nodeName.substr(1);
  }
  // HasShaderClassification may have read the graph already, and then this cycle's snapshot is
  // reused. The flag is set even when the read fails, so a graph that cannot be read is tried once
  // per cycle, not at each call.
  if (!_networkRead) {
    ReadNetwork();
    _networkRead = true;
  }
  std::vector<OstrelGConnection> oldConnections;
  // To renew every link, the previous connections are taken out before the comparison, so that all
  // current ones count as added, and are then put in as the removed ones. With a and b before and
  // b and c now, a plain difference removes a and adds c; this one removes a and b and adds b and
  // c.
  if (_relinkAll) {
    oldConnections = std::move(_previousNetwork.connections);
    _previousNetwork.connections.clear();
  }
  _currentNetwork.Diff(_previousNetwork, _diff);
  if (_relinkAll) _diff.removedConnections = std::move(oldConnections);

  // Adds the nodes CollectGraphChanges found to have been edited. A node that has been removed
  // since is left out, because its translator is destroyed just below.
  for (const maxon::GraphNode& node : _changedGraphNodes) {
    const maxon::NodePath path = node.GetPath();
    if (std::find(_diff.removedNodes.begin(), _diff.removedNodes.end(), path) == _diff.removedNodes.end())
      _diff.changedNodes.push_back(path);
  }
  for (const maxon::NodePath& path : _diff.removedNodes) {
    auto found = _nodeTranslators.find(path);
    if (found == _nodeTranslators.end()) continue;
    found->second->DisconnectNode();
    _nodeTranslators.erase(found);
  }
  for (const maxon::NodePath& path : _diff.addedNodes) {
    // The previous snapshot advances only in Export, so a second Init before an export reports the
    // same nodes as added again. Their translators are kept, not replaced.
    if (FindGraphNode(path)) continue;
    AbstractShaderTranslator* translator = CreateNodeTranslator(path);
    if (!translator) continue;
    translator->SetNamePrefix(_shortName);
    _nodeTranslators[path].reset(translator);
    translator->Init();
  }
  for (const maxon::NodePath& path : _diff.changedNodes) {
    if (AbstractTranslator* translator = FindGraphNode(path)) {
      translator->SetLinksValid(false);
      translator->Relink();
    }
  }
  // The material depends on whatever its shaders depend on (objects, textures, other
  // materials), so their changes reach it.
  for (auto& [path, translator] : _nodeTranslators)
    for (AbstractTranslator* linked : translator->GetLinkedTranslators()) AddLink(linked, false);
  AbstractMaterialTranslator::Init();
}

void OstrelNodeMaterialTranslator::FindRootShader() {
  AbstractTranslator* root = FindGraphNode(_currentNetwork.GetDisplacementRootNode());
  // A reference node stands for a shader kept elsewhere, so the classification below must test the
  // shader it refers to.
  if (ReferenceShaderTranslator* reference = AsReference(root)) root = reference->GetReferencedRootShaderTranslator();
  _rootShaderTranslator = root;
  // A texture is accepted as a displacement root as well as a displacement shader. Any other class
  // is reported and the root is cleared again, so the material then has no root shader.
  if (!root || root->HasShaderClassification(SHADER_CLASS_DISPLACEMENT) || root->HasShaderClassification(SHADER_CLASS_TEXTURE)) return;
  const std::string name = TruncateUtf8(GetElement()->GetName().GetUtf8(), 127);
  RendererLogWarning("%s is not a valid displacement shader", name.c_str());
  _rootShaderTranslator = nullptr;
}

bool OstrelNodeMaterialTranslator::HasShaderClassification(Int32 bits) {
  if (!GetElement()) return false;
  if (!_networkRead) {
    ReadNetwork();
    _networkRead = true;
  }
  // Only a request for exactly the displacement class looks at the displacement root; every other
  // request is answered from the surface root. Flags of 0 count as a match for any class, and so
  // does a generic root shader.
  const Int32 port = bits == SHADER_CLASS_DISPLACEMENT ? OSTREL_ROOT_PORT_DISPLACEMENT : OSTREL_ROOT_PORT_SHADER;
  const Int32 flags = _currentNetwork.GetRootShaderFlags(port, 0);
  return flags == 0 || (flags & (bits | SHADER_CLASS_GENERIC)) != 0;
}

// The material's node is that of the shader connected to the surface root. For a reference it
// depends on the connected port, as one reference can lead to different nodes. Without a
// connection, or without a translator for the source, the result is null.
OtNode* OstrelNodeMaterialTranslator::GetNode() const {
  const OstrelGConnection connection = _currentNetwork.GetShaderRootConnection();
  auto found = connection.sourceNode.IsEmpty() ? _nodeTranslators.end() : _nodeTranslators.find(connection.sourceNode);
  if (found == _nodeTranslators.end()) return nullptr;
  AbstractTranslator* translator = found->second.get();
  if (ReferenceShaderTranslator* reference = AsReference(translator)) return reference->GetOutputNode(Text(connection.sourcePort));
  return translator->GetNode();
}

// Gives the output component a connection takes from its source, as the renderer names it. An
// ordinary shader's port name converts directly. A reference's port belongs to the reference
// itself, so it is first resolved to the port of the shader behind it. The result is empty for a
// null source or a failed lookup.
std::string OstrelNodeMaterialTranslator::SourceComponent(AbstractTranslator* source, const maxon::Id& sourcePort) const {
  if (!source) return {};
  if (!AsReference(source)) return PortNameToParamName(Text(sourcePort).c_str());
  auto* reference = static_cast<AbstractShaderTranslator*>(source);
  maxon::Result<OstrelShaderPort> resolved = OstrelShaderNetwork::ResolveReferenceShader(reference->GetShaderNode(), sourcePort);
  if (!resolved) {
    LogErrorResult(resolved.GetError(), "Failed to read output of reference shader: %s",
                   reference->GetShaderNode() ? reference->GetShaderNode()->GetName().GetUtf8().c_str() : "");
    return {};
  }
  return PortNameToParamName(Text(resolved.GetValue().param.name).c_str());
}

void OstrelNodeMaterialTranslator::BuildShaderNetwork(OstrelGraphShaderNetwork& current,
                                                      OstrelGraphShaderNetwork& previous, Int32 step) {
  for (auto& [path, translator] : _nodeTranslators)
    if (translator->IsDirty()) translator->Export(step);
  // Links are made once per frame, at the first motion step.
  if (step > 0) return;
  // Removals come before additions. When an input changes from source a to source b, it is in both
  // lists, and unlinking afterwards would cut the new link.
  for (const OstrelGConnection& connection : _diff.removedConnections) {
    if (current.IsInOwnGraph(connection) || TargetsDisplacementNode(connection)) continue;
    AbstractTranslator* target = FindGraphNode(connection.targetNode);
    if (!target || target->NeedsRebuild() || !target->GetNode()) continue;
    const std::string param = Text(connection.targetPort);
    if (!param.empty()) OxNodeUnlink(target->GetNode(), OtString(param.c_str()));
  }
  for (const OstrelGConnection& connection : _diff.addedConnections) {
    if (current.IsInOwnGraph(connection) || TargetsDisplacementNode(connection)) continue;
    AbstractTranslator* source = FindGraphNode(connection.sourceNode);
    if (!source) continue;
    ReferenceShaderTranslator* reference = AsReference(source);
    // Must pick the node the same way GetNode does: a reference yields the node behind the
    // connected port, other shaders their own node.
    OtNode* sourceNode = reference ? reference->GetOutputNode(Text(connection.sourcePort)) : source->GetNode();
    if (!sourceNode) continue;
    const std::string component = SourceComponent(source, connection.sourcePort);
    AbstractTranslator* target = FindGraphNode(connection.targetNode);
    OtNode* targetNode = target ? target->GetNode() : nullptr;
    const std::string param = Text(connection.targetPort);
    if (targetNode && !param.empty())
      OxNodeLinkOutput(sourceNode, OtString(component.c_str()), targetNode, OtString(param.c_str()));
  }
  // Applied once: the next Init computes a new difference from here.
  _diff.removedConnections.clear();
  _diff.addedConnections.clear();
  // A copy, not a move: GetNode, FindRootShader, LabelNodes and FillMaterialInfo go on reading the
  // current snapshot after the export.
  previous = current;
}

void OstrelNodeMaterialTranslator::Export(Int32 step) {
  const uint64_t started = OxProfileCounter();
  if (GetElement()) {
    BuildShaderNetwork(_currentNetwork, _previousNetwork, step);
    RenderContext* context = GetRenderContext();
    if (context && context->GetExportFlag()) LabelNodes();
  }
  const uint64_t ended = OxProfileCounter();
  if (ended != started)
    OxProfileUpdate(started, ended, "virtual void OstrelNodeMaterialTranslator::Export(int)", GetNode());
}

void OstrelNodeMaterialTranslator::LabelNodes() {
  static const OtString kSurface(ParamNames::kMaterialSurface), kVolume(ParamNames::kMaterialVolume),
      kDisplacement("material_displacement"), kParent("parent_material");
  const OtString name = C4DStringToOtString(GetElement()->GetName());
  const auto nodeOf = [&](const maxon::NodePath& path) -> OtNode* {
    AbstractTranslator* translator = FindGraphNode(path);
    return translator ? translator->GetNode() : nullptr;
  };
  const maxon::NodePath surface = _currentNetwork.GetShaderRootNode();
  const maxon::NodePath displacement = _currentNetwork.GetDisplacementRootNode();
  // The surface root is labelled as volume or surface by its shader flags. A node that is both
  // surface and displacement root gets both labels, since they are separate parameters.
  const bool volume = (_currentNetwork.GetRootShaderFlags(OSTREL_ROOT_PORT_SHADER, 0) & SHADER_CLASS_VOLUME) != 0;
  SetLabel(nodeOf(surface), volume ? kVolume : kSurface, name);
  SetLabel(nodeOf(displacement), kDisplacement, name);
  // Collects the other end points of the graph: the nodes on the root ports, each once, and those
  // without outputs. Surface and displacement roots are skipped in the loop below, because they
  // carry their own label already.
  std::vector<maxon::NodePath> ends;
  for (const auto& [rootId, port] : _currentNetwork.rootPorts)
    if (std::find(ends.begin(), ends.end(), port.node) == ends.end()) ends.push_back(port.node);
  _currentNetwork.GetNodesWithoutOutputs(ends);
  for (const maxon::NodePath& path : ends)
    if (!path.IsEmpty() && !(path == surface) && !(path == displacement)) SetLabel(nodeOf(path), kParent, name);
}

void OstrelNodeMaterialTranslator::ComputeDirtyFlags() {
  AbstractMaterialTranslator::ComputeDirtyFlags();
  if (GetElement() && GetDirtyFlags() > 0 && (GetDirtyFlags() & kDirtyData)) {
    CollectGraphChanges();
    OstrelGraphShaderNetwork roots;
    // Read returns an error, so the negated call is the branch for success. When the read fails,
    // no change of the roots is reported.
    if (!roots.Read(static_cast<BaseMaterial*>(GetElement()), OstrelGraphShaderNetwork::READ_ROOT_PORTS, true, true, true)) {
      // The sizes are compared first because the loop tests only the end of the first map. Both
      // iterators advance together, so equal sizes keep the second one in range.
      bool changed = roots.rootPorts.size() != _currentNetwork.rootPorts.size();
      for (auto a = roots.rootPorts.begin(), b = _currentNetwork.rootPorts.begin();
           !changed && a != roots.rootPorts.end(); ++a, ++b)
        changed = a->first != b->first || !(a->second.node == b->second.node) || !(a->second.port == b->second.port);
      if (changed) AddDirtyBits(this, kDirtyOutputs);
    }
  }
  // The node translators compute their own state, and what they find is passed up so that the
  // material is updated too. A change of a shader's outputs can affect connections whose ends
  // stayed the same, so it asks the next Init to renew all links.
  for (auto& [path, translator] : _nodeTranslators) {
    translator->ComputeDirtyFlags();
    if (translator->IsDirty()) AddDirtyBits(this, kDirtyData);
    if (translator->IsDirtyFor(kDirtyOutputs)) {
      _relinkAll = true;
      if (_currentNetwork.HasGraph(path)) AddDirtyBits(this, kDirtyOutputs);
    }
  }
}

void OstrelNodeMaterialTranslator::CollectGraphChanges() {
  auto* material = static_cast<BaseMaterial*>(GetElement());
  if (!material || !material->HasNodeSpace(NodeSpaceIds::NODESPACE)) return;
  const maxon::Result<maxon::GraphModelRef> graph = material->GetGraph(NodeSpaceIds::NODESPACE);
  if (!graph) return;
  std::vector<maxon::GraphNode> modified;
  // Every modified element counts, whatever its flags say changed.
  const maxon::Result<bool> answered = maxon::GetModificationsSince(
      graph.GetValue(), _graphStamp,
      [&](const maxon::GraphNode& element, maxon::GraphModelInterface::MODIFIED) -> maxon::Result<bool> {
        modified.push_back(element);
        return true;
      },
      true);
  if (!answered) return;
  // Advanced only after the query has answered. After a failed query the old stamp stays, and the
  // next call asks for the same span again.
  _graphStamp = graph.GetValue().GetModificationStamp();
  if (!answered.GetValue()) return;
  for (const maxon::GraphNode& element : modified) {
    maxon::GraphNode node = element;
    if (element.IsValid() && element.GetKind() != maxon::NODE_KIND::NODE) {
      // A modified element may be a port inside a node. Translators exist per node, so the change
      // is counted for the node that encloses it.
      maxon::Result<maxon::GraphNode> ancestor = element.GetAncestor(maxon::NODE_KIND::NODE);
      if (!ancestor) return;
      node = ancestor.GetValue();
    }
    if (!node.IsValid()) continue;
    bool known = false;
    // Several ports of one node can be reported, and earlier calls in the same cycle may have
    // found it too. Each node is listed once.
    for (const maxon::GraphNode& seen : _changedGraphNodes) known = known || seen.IsSame(node);
    if (known) continue;
    if (AbstractTranslator* translator = FindGraphNode(node.GetPath())) {
      // The cast returns to the type the map holds, as FindGraphNode hands its entries out as the
      // base type. A node without a translator is not listed here; if it is new, Init finds it as
      // an added node.
      static_cast<AbstractShaderTranslator*>(translator)->SetGraphNodeChanged(true);
      _changedGraphNodes.push_back(node);
    }
  }
}

// Ends the cycle once Init and Export have used the collected changes. Clearing _networkRead makes
// the next Init or HasShaderClassification read the graph again, and the new stamp keeps edits
// made up to now from being reported twice.
void OstrelNodeMaterialTranslator::StoreDirtySnapshot() {
  AbstractMaterialTranslator::StoreDirtySnapshot();
  _networkRead = false;
  for (auto& [path, translator] : _nodeTranslators) translator->StoreDirtySnapshot();
  _changedGraphNodes.clear();
  _relinkAll = false;
  auto* material = static_cast<BaseMaterial*>(GetElement());
  const maxon::Result<maxon::GraphModelRef> graph =
      material && material->HasNodeSpace(NodeSpaceIds::NODESPACE) ? material->GetGraph(NodeSpaceIds::NODESPACE)
                                                                  : maxon::Result<maxon::GraphModelRef>(maxon::GraphModelRef());
  _graphStamp = graph ? graph.GetValue().GetModificationStamp() : 0;
}

bool OstrelNodeMaterialTranslator::RefreshElement() {
  const bool replaced = AbstractMaterialTranslator::RefreshElement();
  auto* material = static_cast<BaseMaterial*>(GetElement());
  if (replaced && material) {
    // The node translators still refer to the graph of the replaced material, so each is bound to
    // the new one and marked fully dirty. Negative flags are overwritten, not combined, for the
    // reason given at AddDirtyBits.
    for (auto& [path, translator] : _nodeTranslators) {
      translator->RebindGraphNode(material);
      const Int32 flags = translator->GetDirtyFlags();
      translator->SetDirtyFlags(flags < 0 ? kDirtyAll : flags | kDirtyAll);
    }
  }
  return replaced;
}

// Does not call the base: GetNode answers with a node translator's node, so ensuring the nodes of
// the graph is all that is needed.
void OstrelNodeMaterialTranslator::EnsureNode() {
  for (auto& [path, translator] : _nodeTranslators) translator->EnsureNode();
}

void OstrelNodeMaterialTranslator::PrepareMotionKeys(Int32 keyCount) {
  AbstractMaterialTranslator::PrepareMotionKeys(keyCount);
  for (auto& [path, translator] : _nodeTranslators) translator->PrepareMotionKeys(keyCount);
}

void OstrelNodeMaterialTranslator::PropagateUpdateFlags() {
  AbstractMaterialTranslator::PropagateUpdateFlags();
  for (auto& [path, translator] : _nodeTranslators) translator->PropagateUpdateFlags();
}

// The interactive renderer reports an update to the translators of its translation graph
// only; the shader translators of the graph's nodes hear of it through their material, so that
// an OSL node sets its changed code again (and its parameter list follows) before it exports.
void OstrelNodeMaterialTranslator::OnUpdated() {
  AbstractMaterialTranslator::OnUpdated();
  for (auto& [path, translator] : _nodeTranslators)
    if (translator->IsDirty()) translator->OnUpdated();
}

void OstrelNodeMaterialTranslator::OnRemoved() {
  AbstractMaterialTranslator::OnRemoved();
  // Every translator is disconnected before the first is destroyed, so none is disconnected while
  // others in the map are already gone. Afterwards GetNode returns null.
  for (auto& [path, translator] : _nodeTranslators) translator->DisconnectNode();
  _nodeTranslators.clear();
}

// Names the shader on the alpha root as the layer's mask. The pointer must refer to a
// MaterialInfoRecord, since the cast cannot check it. translatorGiven is set even when nothing is
// connected, so that MaterialStackTranslator does not take the material's own translator for the
// mask. useAlpha stays false because the component already names the connected output.
void OstrelNodeMaterialTranslator::FillMaterialInfo(void* info) {
  auto* record = static_cast<MaterialInfoRecord*>(info);
  if (!record || !GetElement()) return;
  record->element = GetElement();
  record->useAlpha = false;
  record->translatorGiven = true;
  const OstrelGConnection alpha = _currentNetwork.GetRootConnection(OSTREL_ROOT_PORT_ALPHA);
  record->translator = FindGraphNode(alpha.sourceNode);
  record->component = SourceComponent(record->translator, alpha.sourcePort);
}
