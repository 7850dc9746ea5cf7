/*
 * Forwards each translator stage to the owned OstrelInstancer, mostly along with the geometry
 * base, so that the instancer node follows the same life cycle as the geometry node. Init collects
 * the instanced objects before anything is written, and Export leaves the base out and writes only
 * from the step's properties.
 */
#include "plugin/translators/AbstractInstancerTranslator.h"

#include <vector>

#include "plugin/translators/OstrelInstanceProperties.h"
#include "plugin/translators/OstrelInstancer.h"

AbstractInstancerTranslator::AbstractInstancerTranslator(const char* className, BaseList2D* element,
                                                         RenderContext* context)
    : AbstractGeometryTranslator("AbstractInstancerTranslator", element, context),
      _instancer(std::make_unique<OstrelInstancer>(this)) {
  AddClassName(className);
}

// Defined here because the unique_ptr member needs the complete OstrelInstancer type to delete it.
AbstractInstancerTranslator::~AbstractInstancerTranslator() = default;

void AbstractInstancerTranslator::Init() {
  AbstractGeometryTranslator::Init();
  const Int32 count = GetInstanceCount();
  std::unique_ptr<BaseObject*[]> objects(GetInstanceObjects());
  // The array is already owned at this point, so the early return frees it too.
  if (count <= 0 || !objects) return;
  _instancer->CollectInstanceNodes(count, std::vector<BaseObject*>(objects.get(), objects.get() + count));
}

void AbstractInstancerTranslator::EnsureNode() {
  _instancer->EnsureNode();
  AbstractGeometryTranslator::EnsureNode();
}

void AbstractInstancerTranslator::ComputeDirtyFlags() {
  AbstractGeometryTranslator::ComputeDirtyFlags();
  Int32 dirty = GetDirtyFlags();
  _instancer->ComputeDirtyFlags(dirty, GetInstanceCount());
  SetDirtyFlags(dirty);
}

void AbstractInstancerTranslator::PrepareMotionKeys(Int32 keyCount) {
  AbstractGeometryTranslator::PrepareMotionKeys(keyCount);
  _instancer->SetKeyCount(keyCount);
}

void AbstractInstancerTranslator::Export(Int32 step) {
  std::unique_ptr<OstrelInstanceProperties> properties = GetInstanceProperties(step);
  // A step without properties leaves the instancer node untouched.
  if (properties) _instancer->Export(step, *properties);
}

void AbstractInstancerTranslator::CollectNodes(std::set<OtNode*>* nodes) {
  AbstractGeometryTranslator::CollectNodes(nodes);
  _instancer->CollectNodes(nodes);
}

std::unique_ptr<OstrelInstanceProperties> AbstractInstancerTranslator::GetInstanceProperties(Int32) { return nullptr; }
