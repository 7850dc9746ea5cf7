/*
 * Passes requests for a node on to the translator of the element the "ref" port links. Init
 * acquires that translator, and the later calls look it up again through the render context
 * instead of storing it. Each call that goes on into the target first marks this reference as
 * resolving, so a chain that returns here gets null instead of recursing without end. For
 * dirtiness, the link seen at the last snapshot is compared with the current one, and then the
 * target's own state is asked.
 */
#include "plugin/translators/shaders/ReferenceShaderTranslator.h"

#include "plugin/display/RenderContext.h"
#include "plugin/shader/OstrelShaderNode.h"
#include "plugin/shader/graph/OstrelShaderParam.h"
#include "plugin/translators/framework/AbstractMaterialTranslator.h"
#include "plugin/util/logging/Logging.h"

namespace {

const OstrelShaderParam& RefParam() {
  static const OstrelShaderParam param(200, "ref");
  return param;
}

// Clears the resolving mark when a resolution ends.
class ResolvingScope {
public:
  // The mark is set by EnterResolving, not here. Create the scope only after that call returned
  // true: in a refused nested call its destructor would clear the mark the outer call still needs.
  explicit ResolvingScope(bool& flag) : _flag(flag) {}
  ~ResolvingScope() { _flag = false; }
  ResolvingScope(const ResolvingScope&) = delete;
  ResolvingScope& operator=(const ResolvingScope&) = delete;

private:
  bool& _flag;
};

}  // namespace

ReferenceShaderTranslator::ReferenceShaderTranslator(const maxon::GraphNode& node, BaseMaterial* material,
                                                     RenderContext* context)
    : AbstractOstrelShaderTranslator("ReferenceShaderTranslator", node, material, context) {}

BaseList2D* ReferenceShaderTranslator::GetTarget() const {
  OstrelShaderNode* node = GetShaderNode();
  return node && node->IsValid() ? node->GetLink(RefParam()) : nullptr;
}

AbstractTranslator* ReferenceShaderTranslator::FindTargetTranslator() const {
  BaseList2D* target = GetTarget();
  RenderContext* context = GetRenderContext();
  return target && context ? context->FindTranslator(target) : nullptr;
}

bool ReferenceShaderTranslator::EnterResolving() const {
  // The assignment is intended: it sets the mark and returns true in one step.
  if (!_resolving) return _resolving = true;
  if (!_cycleReported) {
    // This flag is not reset, so later exports of the same cycle stay quiet.
    _cycleReported = true;
    RendererLogWarning("Reference shader %s leads back to itself through the materials it references; it is left "
                       "unconnected",
                       const_cast<ReferenceShaderTranslator*>(this)->GetElementName().GetUtf8().c_str());
  }
  return false;
}

void ReferenceShaderTranslator::Init() {
  BaseList2D* target = GetTarget();
  if (!target || !EnterResolving()) return;
  ResolvingScope scope(_resolving);
  // Acquiring the target can lead into its own set-up and from there back to this reference, so
  // the mark must cover the whole call.
  AcquireLinkedTranslator(target, true);
}

OtNode* ReferenceShaderTranslator::GetNode() const {
  AbstractTranslator* target = FindTargetTranslator();
  // With A → B → A, the first call marks A and asks B, B marks itself and asks A, and A refuses.
  // The null then travels back through B to the first caller.
  if (!target || !EnterResolving()) return nullptr;
  ResolvingScope scope(_resolving);
  return target->GetNode();
}

OtNode* ReferenceShaderTranslator::GetOutputNode(const std::string& portId) const {
  AbstractTranslator* target = FindTargetTranslator();
  if (!target || !EnterResolving()) return nullptr;
  ResolvingScope scope(_resolving);
  if (portId == "displacement" && target->IsA("AbstractMaterialTranslator")) {
    AbstractTranslator* root = static_cast<AbstractMaterialTranslator*>(target)->GetRootShaderTranslator();
    return root ? root->GetNode() : nullptr;
  }
  return target->GetNode();
}

AbstractTranslator* ReferenceShaderTranslator::GetReferencedRootShaderTranslator() const {
  AbstractTranslator* target = FindTargetTranslator();
  // The type test comes before the cast and before the mark, so a target that is not a material
  // returns null without touching the resolving state.
  if (!target || !target->IsA("AbstractMaterialTranslator") || !EnterResolving()) return nullptr;
  ResolvingScope scope(_resolving);
  return static_cast<AbstractMaterialTranslator*>(target)->GetRootShaderTranslator();
}

void ReferenceShaderTranslator::StoreDirtySnapshot() {
  AbstractOstrelShaderTranslator::StoreDirtySnapshot();
  // The stored pointer serves for comparison and is not dereferenced.
  _storedTarget = GetTarget();
}

void ReferenceShaderTranslator::ComputeDirtyFlags() {
  AbstractOstrelShaderTranslator::ComputeDirtyFlags();
  // Negative flags are taken as 0 before a bit is added, since OR-ing into -1, where all bits are
  // set, would change nothing.
  const Int32 flags = GetDirtyFlags() < 0 ? 0 : GetDirtyFlags();
  if (GetTarget() != _storedTarget) {
    SetDirtyFlags(flags | kDirtySelection);
    return;
  }
  AbstractTranslator* target = FindTargetTranslator();
  if (target && target != this && target->IsDirtyFor(kDirtySelection)) SetDirtyFlags(flags | kDirtySelection);
}
