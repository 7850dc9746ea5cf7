// Document evaluation: expressions of tags and scene hooks, generator caches and deform
// caches.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "c4d_hosttypes.h"
#include "c4d_nodedata.h"
#include "c4d_scenehook.h"
#include "elements/animation_internal.h"
#include "elements/registry_internal.h"
#include "evaluation_internal.h"
#include "particle_emission_internal.h"

class DocumentEvaluator {
public:
  DocumentEvaluator(BaseDocument* doc, BaseThread* thread, EXECUTIONFLAGS flags)
      : _doc(doc), _thread(thread), _flags(flags), _camerasOnly((flags & EXECUTIONFLAGS_CAMERAONLY) != 0) {}

  // Scene hooks run at the priorities they asked for (AddToExecution), in ascending order,
  // those from `from` up to `to`; the tags' expressions run at the expression priority among
  // them.
  void RunExpressions(Int32 from, Int32 to) {
    PriorityList list;
    for (BaseSceneHook* hook = _doc->GetFirstSceneHook(); hook; hook = hook->GetNext())
      if (auto* sd = dynamic_cast<SceneHookData*>(hook->GetNodeData())) sd->AddToExecution(hook, &list);
    std::vector<PriorityList::Entry> entries = list.GetEntries();
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.priority < b.priority; });
    const bool tagsHere = from <= EXECUTIONPRIORITY_EXPRESSION && EXECUTIONPRIORITY_EXPRESSION <= to;
    bool tagsDone = !tagsHere;
    for (const PriorityList::Entry& entry : entries) {
      if (entry.priority < from || entry.priority > to) continue;
      if (!tagsDone && entry.priority > EXECUTIONPRIORITY_EXPRESSION) {
        RunTags(_doc->GetFirstObject());
        tagsDone = true;
      }
      auto* hook = dynamic_cast<BaseSceneHook*>(entry.node);
      if (auto* sd = hook ? dynamic_cast<SceneHookData*>(hook->GetNodeData()) : nullptr)
        sd->Execute(hook, _doc, _thread, entry.priority, _flags);
    }
    if (!tagsDone) RunTags(_doc->GetFirstObject());
  }

  void BuildCaches(BaseObject* op) {
    for (; op; op = op->GetNext()) Build(op);
  }
  void BuildOne(BaseObject* op) { Build(op); }

private:
  // A camera-only evaluation runs the expressions of the cameras' tags alone.
  void RunTags(BaseObject* op) {
    for (; op; op = op->GetNext()) {
      for (BaseTag* tag = _camerasOnly && !op->IsInstanceOf(Ocamera) ? nullptr : op->GetFirstTag(); tag; tag = tag->GetNext())
        if (auto* td = dynamic_cast<TagData*>(tag->GetNodeData())) td->Execute(tag, _doc, op, _thread, EXECUTIONPRIORITY_EXPRESSION, _flags);
      RunTags(op->GetDown());
    }
  }

  void Build(BaseObject* op) {
    // Children first: generators that take their children as input read their caches.
    BuildCaches(op->GetDown());
    if (auto* emitter = dynamic_cast<ParticleObject*>(op)) {
      host_scene::EmitParticles(*emitter, *_doc);
      host_scene::BuildEmitterCache(*emitter);
      if (BaseObject* cache = emitter->GetCache()) BuildCaches(cache);
    }
    const Int32 info = op->GetInfo();
    if ((info & OBJECT_GENERATOR) && op->GetDeformMode()) {
      // Plug-in generators are asked on every pass (they keep or rebuild their cache
      // themselves); the host's own generators only when their cache is stale.
      const PluginRegistration* reg = host_registry::FindElementType(op->GetType());
      if ((reg && !reg->byHost) || op->CheckCache()) {
        auto* od = dynamic_cast<ObjectData*>(op->GetNodeData());
        const HierarchyHelp hh(_doc);
        op->SetCache(od ? od->GetVirtualObjects(op, &hh) : nullptr);
      }
      if (BaseObject* cache = op->GetCache()) BuildCaches(cache);
    } else if ((info & OBJECT_GENERATOR) && op->GetCache()) {
      op->SetCache(nullptr);
    }
    Deform(op);
  }

  // A point object (or a generator whose cache is one) below which deformers sit gets a
  // deformed copy as deform cache.
  void Deform(BaseObject* op) {
    BaseObject* target = dynamic_cast<PointObject*>(op) ? op : dynamic_cast<PointObject*>(op->GetCache());
    if (!target) return;
    std::vector<BaseObject*> deformers;
    for (BaseObject* c = op->GetDown(); c; c = c->GetNext())
      if ((c->GetInfo() & OBJECT_MODIFIER) && c->GetDeformMode()) deformers.push_back(c);
    if (deformers.empty()) {
      // The top of a generator's cache is deformed by the generator's own deformers; the
      // generator's pass keeps or clears that deform cache.
      const bool deformedByCacheParent = target == op && op->GetCacheParent() != nullptr;
      if (target->GetDeformCache() && !deformedByCacheParent) target->SetDeformCache(nullptr);
      return;
    }
    // Rebuild only when the source or a deformer changed.
    UInt32 key = target->GetDirty(DIRTYFLAGS_DATA) + op->GetDirty(DIRTYFLAGS_MATRIX);
    for (BaseObject* mod : deformers) key += mod->GetDirty(DIRTYFLAGS_DATA | DIRTYFLAGS_MATRIX);
    if (target->GetDeformCache() && target->_deformStamp == key) return;
    auto* copy = static_cast<BaseObject*>(target->GetClone(COPYFLAGS_NO_HIERARCHY));
    if (!copy) return;
    for (BaseObject* mod : deformers)
      if (auto* od = dynamic_cast<ObjectData*>(mod->GetNodeData()))
        od->ModifyObject(mod, _doc, copy, target->GetMg(), mod->GetMg(), 1.0, 0, _thread);
    target->SetDeformCache(copy);
    target->_deformStamp = key;
  }

  BaseDocument* _doc;
  BaseThread* _thread;
  EXECUTIONFLAGS _flags;
  bool _camerasOnly;
};

namespace {
// The animation pass: every object and tag takes its tracks' values at the document's time.
void AnimateObjects(BaseObject* op, const BaseTime& time) {
  for (; op; op = op->GetNext()) {
    host_animation::AnimateElement(op, time);
    for (BaseTag* tag = op->GetFirstTag(); tag; tag = tag->GetNext()) host_animation::AnimateElement(tag, time);
    AnimateObjects(op->GetDown(), time);
  }
}
}  // namespace

Bool BaseDocument::ExecutePasses(BaseThread* thread, Bool animation, Bool expressions, Bool caches, BUILDFLAGS) {
  ++_executeCount;
  Int32 flags = EXECUTIONFLAGS_NONE;
  if (animation) flags |= EXECUTIONFLAGS_ANIMATION;
  if (expressions) flags |= EXECUTIONFLAGS_EXPRESSION;
  if (caches) flags |= EXECUTIONFLAGS_CACHEBUILDING;
  DocumentEvaluator evaluator(this, thread, EXECUTIONFLAGS(flags));
  if (animation) AnimateObjects(GetFirstObject(), GetTime());
  // Generators build their caches at the generator priority: what runs above it sees them.
  if (expressions) evaluator.RunExpressions(INT32_MIN, EXECUTIONPRIORITY_GENERATOR);
  if (caches) evaluator.BuildCaches(GetFirstObject());
  if (expressions) evaluator.RunExpressions(EXECUTIONPRIORITY_GENERATOR + 1, INT32_MAX);
  return true;
}

namespace host_evaluation {
void BuildObjectCaches(BaseObject* op, BaseDocument* doc) {
  if (!op) return;
  DocumentEvaluator evaluator(doc, nullptr, EXECUTIONFLAGS_CACHEBUILDING);
  evaluator.BuildOne(op);
}

void ExecuteCameraPasses(BaseDocument* doc) {
  if (!doc) return;
  DocumentEvaluator evaluator(
      doc, nullptr, EXECUTIONFLAGS(EXECUTIONFLAGS_EXPRESSION | EXECUTIONFLAGS_CACHEBUILDING | EXECUTIONFLAGS_CAMERAONLY));
  evaluator.RunExpressions(INT32_MIN, INT32_MAX);
}
}  // namespace host_evaluation
