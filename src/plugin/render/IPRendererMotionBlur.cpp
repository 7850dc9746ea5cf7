// The motion-blur override document of the interactive render: the IPR renders the user's
// live document and must not move its time, so with motion blur on each export clones the
// document, lets the object translators read matrices and geometry from the matching clone
// objects, runs the motion steps on the clone, and frees the clone afterwards. Generated
// (simulated) content is brought to the current frame by evaluating the clone from frame 0.
#include <cmath>

#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "plugin/render/IPRenderer.h"
#include "plugin/translators/framework/AbstractTranslator.h"
#include "plugin/translators/framework/TranslatorHostIds.h"
#include "plugin/util/documents/Collections.h"

namespace {
constexpr Int32 kCloneFlags = 1024;
constexpr BUILDFLAGS kCloneBuildFlags = static_cast<BUILDFLAGS>(4);

void EvaluateClone(BaseDocument* clone) { clone->ExecutePasses(nullptr, true, true, true, kCloneBuildFlags); }
}  // namespace

void IPRenderer::MapObjectTree(BaseObject* source, BaseObject* clone, std::map<BaseList2D*, BaseList2D*>& map) {
  if (!source) return;
  map[source] = clone;
  BaseObject* cloneChild = clone ? clone->GetDown() : nullptr;
  for (BaseObject* child = source->GetDown(); child; child = child->GetNext()) {
    MapObjectTree(child, cloneChild, map);
    cloneChild = cloneChild ? cloneChild->GetNext() : nullptr;
  }
}

BaseObject* IPRenderer::FindOverrideObject(BaseObject* object, const std::map<BaseList2D*, BaseList2D*>& map,
                                           std::map<BaseObject*, std::vector<BaseObject*>>& cache) {
  if (!object) return nullptr;
  BaseObject* parent = object->GetCacheParent();
  if (!parent) {
    const auto found = map.find(object);
    return found == map.end() ? nullptr : static_cast<BaseObject*>(found->second);
  }
  BaseObject* cloneParent = FindOverrideObject(parent, map, cache);
  if (!cloneParent) return nullptr;
  const Int32 index = object->GetDataInstance()->GetInt32(kCacheIndexId, -1);
  if (index < 0) return nullptr;
  auto list = cache.find(parent);
  if (list == cache.end()) {
    ObjectArray objects;
    CollectCacheObjects(cloneParent, objects);
    list = cache.emplace(parent, std::move(objects)).first;
  }
  return static_cast<size_t>(index) < list->second.size() ? list->second[static_cast<size_t>(index)] : nullptr;
}

void IPRenderer::PrepareOverrideDocument() {
  BaseDocument* doc = _context->GetDocument();
  BaseDocument* clone = doc ? static_cast<BaseDocument*>(doc->GetClone(kCloneFlags, nullptr)) : nullptr;
  if (clone) EvaluateClone(clone);
  std::map<BaseList2D*, BaseList2D*> map;
  if (doc && clone) {
    BaseObject* cloneObject = clone->GetFirstObject();
    for (BaseObject* object = doc->GetFirstObject(); object; object = object->GetNext()) {
      MapObjectTree(object, cloneObject, map);
      cloneObject = cloneObject ? cloneObject->GetNext() : nullptr;
    }
  }
  _context->SetLinkedObjects(clone, map);
  std::map<BaseObject*, std::vector<BaseObject*>> cache;
  bool simulate = false;
  for (size_t i = 0; i < _graph.Size(); ++i) {
    AbstractTranslator* translator = _graph.At(i);
    // A generator's cache objects are matched too (by their cache index): skipped, a moving
    // generator's surfaces never had an override and did not blur in the interactive render.
    if (!translator->HasUpdateFlags()) continue;
    BaseList2D* element = translator->GetElement();
    if (!element || !element->IsInstanceOf(Obase)) continue;
    BaseObject* match = FindOverrideObject(static_cast<BaseObject*>(element), _context->GetLinkedObjectMap(), cache);
    if (!match) continue;
    translator->SetOverrideObject(match);
    if (translator->IsGenerated()) simulate = true;
  }
  if (!simulate || !clone) return;
  const Int32 fps = clone->GetFps();
  const BaseTime now = clone->GetTime();
  const Float64 denominator = std::floor(now.GetDenominator());
  // A time without denominator is frame 0: divided by it, the frame overflowed and the
  // simulation below ran on without end.
  const Int32 frame = denominator == 0.0 ? 0 : static_cast<Int32>(std::floor(fps * now.GetNumerator()) / denominator);
  for (Int32 i = 0; i <= frame; ++i) {
    clone->SetTime(BaseTime(i, fps));
    EvaluateClone(clone);
  }
  OnMotionStep();
}

void IPRenderer::OnMotionStep() {
  AbstractRenderer::OnMotionStep();
  std::map<BaseObject*, std::vector<BaseObject*>> cache;
  for (size_t i = 0; i < _graph.Size(); ++i) {
    AbstractTranslator* translator = _graph.At(i);
    if (!translator->HasOverrideObject() || !translator->HasCachedObject()) continue;
    BaseList2D* element = translator->GetElement();
    BaseObject* match = element && element->IsInstanceOf(Obase)
                            ? FindOverrideObject(static_cast<BaseObject*>(element), _context->GetLinkedObjectMap(), cache)
                            : nullptr;
    if (match)
      translator->SetOverrideObject(match);
    else
      translator->ClearOverrideObject();
  }
}

void IPRenderer::ReleaseOverrideDocument() {
  if (_context->GetMotionDocument()) _context->SetLinkedObjects(nullptr, {});
  for (size_t i = 0; i < _graph.Size(); ++i)
    if (_graph.At(i)->HasOverrideObject()) _graph.At(i)->ClearOverrideObject();
}
