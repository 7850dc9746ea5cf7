/*
 * Stands in for an operator graph without owning a renderer node. Init reads the graph into a
 * snapshot and acquires a translator per graph node; GetNode then looks up the one connected to
 * the root and returns its node. Init has to run before GetNode, which relies on the master in
 * that snapshot.
 */
#include "plugin/translators/scene/OxOperatorTranslator.h"

#include "c4d_graphview.h"
#include "plugin/objects/OstrelOperator.h"
#include "plugin/display/RenderContext.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/translators/scene/OstrelGvOperatorTranslator.h"
#include "plugin/util/documents/ObjectHierarchy.h"

OxOperatorTranslator::OxOperatorTranslator(BaseList2D* element, RenderContext* context)
    : AbstractTranslator("OxOperatorTranslator", element, context) {}

BaseObject* OxOperatorTranslator::GetOperatorObject() const { return static_cast<BaseObject*>(GetElement()); }

bool OxOperatorTranslator::IsEnabled() { return IsObjectRenderable(GetOperatorObject()); }

void OxOperatorTranslator::Init() {
  BaseObject* object = GetOperatorObject();
  if (!object) return;
  // The name is computed once and kept over later Init calls. The stripped form drops the first
  // character, so "/ops" becomes "ops".
  if (nodeName.empty()) {
    nodeName = DefaultNodeName();
    strippedNodeName = nodeName.empty() ? std::string() : nodeName.substr(1);
  }
  // Cleared first, so an object without a node master ends up with no children instead of those of
  // an earlier read.
  snapshot.Clear();
  if (GvNodeMaster* master = OstrelShaderNetwork::GetNodeMaster(object)) snapshot.Read(master);
  children.clear();
  for (GvNode* node : snapshot.nodes) {
    AbstractTranslator* child = AcquireLinkedTranslator(OstrelShaderNetwork::GetGvNodeObject(node), false);
    if (!child) continue;
    if (child->IsA("OstrelGvOperatorTranslator")) {
      auto* graphOperator = static_cast<OstrelGvOperatorTranslator*>(child);
      // Graph operators get this object's name as path suffix, which ties their names to the
      // object they belong to.
      graphOperator->SetPathSuffix(String(strippedNodeName.c_str()));
      graphOperator->SetOwner(this);
    }
    children.push_back(child);
  }
  AbstractTranslator::Init();
}

// Resolved on every call, so the result follows the root connection. A missing root, context or
// translator gives null.
OtNode* OxOperatorTranslator::GetNode() const {
  BaseList2D* root = OstrelShaderNetwork::GetResolvedGvRootInputNode(snapshot.master, kOperatorRootInputPort);
  RenderContext* context = GetRenderContext();
  AbstractTranslator* translator = root && context ? context->FindTranslator(root) : nullptr;
  return translator ? translator->GetNode() : nullptr;
}

void OxOperatorTranslator::ComputeDirtyFlags() {
  AbstractTranslator::ComputeDirtyFlags();
  for (AbstractTranslator* child : children)
    if (child->NeedsRebuild() || child->IsDirty()) {
      // One changed child is enough, so the search stops at the first.
      _dirtyFlags |= kDirtyMatrix;
      break;
    }
}
