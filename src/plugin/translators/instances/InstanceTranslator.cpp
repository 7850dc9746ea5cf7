/*
 * Turns an instance object into renderer nodes. Init walks the references into instanceRecords and
 * then picks instanceMode: 0 refers to the source nodes, with sub translators for further shapes
 * and copies of the lights, 1 evaluates a copy of the object, 2 feeds an instancer. The enabled
 * state, entry name and export all depend on that mode. Records, cloned objects and the light link
 * table are shared by the methods and renewed at each Init, so no pointer into them may be kept
 * across it. Building and collecting materials must search in the same order, from the instanced
 * object outwards to the instance and its parents.
 */
#include "plugin/translators/instances/InstanceTranslator.h"

#include <algorithm>
#include <memory>

#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "c4d_customdata.h"
#include "c4d_hosttypes.h"
#include "c4d_modeling.h"
#include "plugin/display/RenderContext.h"
#include "plugin/translators/lights/AbstractLightTranslator.h"
#include "plugin/translators/instances/InstanceSubTranslator.h"
#include "plugin/translators/geometry/ObjectGeneratorTranslator.h"
#include "plugin/translators/geometry/OstrelInstanceProperties.h"
#include "plugin/translators/geometry/OstrelInstancer.h"
#include "plugin/translators/geometry/ShapeAttributes.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/datatypes/OstrelArrayData.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/maths/MathUtils.h"
#include "plugin/registry/C4DOxParamSet.h"
#include "plugin/util/host/ContainerCustomData.h"
#include "plugin/util/documents/ObjectGeometry.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/translators/framework/TranslationGraph.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/documents/ObjectHierarchy.h"
#include "plugin/util/ids/PluginIds.h"

namespace {

// Object tag booleans: instances follow the referenced object's motion blur only when on;
// two-sided shading of the instance.
constexpr Int32 kInstanceMotionBlurId = 10001;
constexpr Int32 kTwoSidedId = 10000;

struct InstanceNames {
  OtString node{ParamNames::kNode}, inheritXform{"inherit_xform"};
};
// The names are made on the first call and shared by the later ones, so nothing is created while
// the library loads.
const InstanceNames& Names() {
  static const InstanceNames names;
  return names;
}

// One zero axis is enough to make a matrix singular: an object scaled to 0 along X has v1 = (0, 0,
// 0) and no inverse.
bool HasZeroAxis(const Matrix& m) {
  const Vector zero;
  return m.v1 == zero || m.v2 == zero || m.v3 == zero;
}

// The link of an instance object, resolved in a document (null: wherever it lives).
BaseObject* LinkedObject(BaseObject* instance, BaseDocument* doc) {
  const BaseContainer* data = instance->GetDataInstance();
  // The cast below relies on the Obase filter, which turns a link to anything but an object into
  // null.
  BaseList2D* linked = doc ? data->GetLink(INSTANCEOBJECT_LINK, doc, Obase) : data->GetLink(INSTANCEOBJECT_LINK, nullptr, Obase);
  return static_cast<BaseObject*>(linked);
}

// Takes an object out of its document again however the scope ends.
class ScopedInsertion {
public:
  explicit ScopedInsertion(BaseObject* object) : _object(object) {}
  // Remove only unlinks the object. Freeing it stays the job of the code that holds it.
  ~ScopedInsertion() {
    if (_object) _object->Remove();
  }
  ScopedInsertion(const ScopedInsertion&) = delete;
  ScopedInsertion& operator=(const ScopedInsertion&) = delete;

private:
  BaseObject* _object;
};

// Builds the object's cache in the document it was inserted into; what the command returns
// is not needed.
void BuildCacheInDocument(BaseObject* object, BaseDocument* doc) {
  ModelingCommandData command;
  command.doc = doc;
  command.op = object;
  SendModelingCommand(MCOMMAND_CURRENTSTATETOOBJECT, command);
  // The array does not own its objects, so each one is freed before the array itself.
  if (!command.result) return;
  for (Int32 i = 0; i < command.result->GetCount(); ++i) {
    auto* made = static_cast<BaseObject*>(command.result->GetIndex(i));
    if (made) BaseObject::Free(made);
  }
  AtomArray::Free(command.result);
}

}  // namespace

InstanceTranslator::InstanceTranslator(BaseList2D* element, RenderContext* context)
    : AbstractGeometryTranslator("InstanceTranslator", element, context) {}

InstanceTranslator::InstanceTranslator(const char* className, BaseList2D* element, RenderContext* context)
    : AbstractGeometryTranslator("InstanceTranslator", element, context) {
  // A derived class goes by both names. IsA("InstanceTranslator") has to hold for it, because
  // callers cast on that answer.
  AddClassName(className);
}

InstanceTranslator::~InstanceTranslator() { FreeOwnedObjects(false); }

// ---- References ----

BaseObject* InstanceTranslator::GetReferencedObject(bool useOverride) {
  // Takes a single step along the link, so the result may be another instance.
  BaseObject* start = useOverride && GetOverrideObject() ? GetOverrideObject() : GetGeometryObject();
  return start ? LinkedObject(start, start->GetDocument()) : nullptr;
}

// Follows the links to the first object that is not an instance. A chain back to the start returns
// the start itself, which GetInstancedTranslator then rejects. A loop further along gives null:
// for A to B to C to B, visited holds B and C when B turns up again.
BaseObject* InstanceTranslator::GetFinalReferencedObject(bool useOverride) {
  BaseObject* start = useOverride && GetOverrideObject() ? GetOverrideObject() : GetGeometryObject();
  if (!start) return nullptr;
  BaseObject* current = GetReferencedObject(useOverride);
  std::vector<BaseObject*> visited;
  while (current && current->IsInstanceOf(Oinstance) && current != start) {
    if (std::find(visited.begin(), visited.end(), current) != visited.end()) {
      if (!_loopWarned) RendererLogWarning("%s: the instances link each other in a loop", start->GetName().GetUtf8().c_str());
      _loopWarned = true;
      return nullptr;
    }
    visited.push_back(current);
    current = LinkedObject(current, start->GetDocument());
  }
  return current;
}

BaseObject* InstanceTranslator::GetInstancedObject() { return GetFinalReferencedObject(false); }

AbstractTranslator* InstanceTranslator::GetInstancedTranslator() {
  // Looked up anew on each call, so a source translator that was replaced in the meantime leaves
  // no stale pointer here.
  BaseObject* object = GetInstancedObject();
  RenderContext* context = GetRenderContext();
  AbstractTranslator* translator = object && context ? context->FindTranslator(object) : nullptr;
  // A chain that leads back to the instance shows nothing (it would instance itself).
  return translator == this ? nullptr : translator;
}

// A sub translator's global matrix already contains its record's matrix, while the primary
// instance puts the object exactly at its own placement. Without an instanced object the box stays
// as it came in.
void InstanceTranslator::ComputeBounds(BoundingBox& box) {
  BaseObject* instanced = GetInstancedObject();
  if (!instanced) return;
  // The object alone: the further shapes of its hierarchy are translators of their own.
  const Matrix placement = IsPrimaryInstance() ? GetPlacementMatrix() : GetGlobalMatrix();
  box.AddObject(instanced, false, &placement);
}

// The override object takes precedence over the element. An element that is not an object gives
// the identity.
Matrix InstanceTranslator::GetPlacementMatrix() const {
  BaseList2D* object = GetOverrideObject() ? GetOverrideObject() : GetElement();
  return object && object->IsInstanceOf(Obase) ? static_cast<BaseObject*>(object)->GetMg() : Matrix();
}

// Expresses m in the space of q, so that a placement matrix multiplied from the left carries it
// along. Without rotation or scale, a root at x = 100 and m at x = 130 give x = 30.
Matrix InstanceTranslator::RelativeMatrix(const Matrix& m, BaseObject* p, BaseObject* q) {
  const Matrix root = q ? q->GetMg() : Matrix();
  // A root flattened without a zero axis has no inverse: InvertMatrix takes the identity.
  if (!HasZeroAxis(root)) return InvertMatrix(root) * m;
  if (q == p || !p) return Matrix();
  // A flattened root cannot be inverted: the local matrices up to it stand in.
  Matrix product;
  // The walk goes upwards, so each parent's matrix is multiplied from the left: for p below a
  // below q the product is Ml(a) * Ml(p). The matrix of q stays out, and m is not used on this
  // branch.
  for (BaseObject* o = p; o && o != q; o = GetParentObject(o)) product = o->GetMl() * product;
  return product;
}

Matrix InstanceTranslator::ObjectRelativeMatrix(BaseObject* p, BaseObject* q) {
  return RelativeMatrix(p ? p->GetMg() : Matrix(), p, q);
}

// ---- Records ----

void InstanceTranslator::CollectAllInstanceRecords() {
  BaseObject* root = GetReferencedObject(false);
  std::vector<BaseObject*> nestedPath;
  // The instance itself is the first entry, so a referenced hierarchy that contains it is
  // recognised the first time it comes up.
  if (BaseObject* self = GetGeometryObject()) nestedPath.push_back(self);
  CollectInstanceRecords(root, root, Matrix(), {}, true, nestedPath);
}

// Walks depth first. p is the current object, q the root its matrices are relative to, parent the
// place of q within the outermost hierarchy. A nested instance starts a walk of its own with its
// referenced object as both p and q, and its position goes into parent: a nested instance at x =
// 50 whose source has a child at x = 10 gives a record at x = 60, when nothing is rotated or
// scaled.
void InstanceTranslator::CollectInstanceRecords(BaseObject* p, BaseObject* q, const Matrix& parent,
                                                const std::vector<std::pair<BaseObject*, BaseObject*>>& path,
                                                bool children, std::vector<BaseObject*>& nestedPath) {
  if (!p) return;
  if (p->GetType() == Oinstance) {
    // A nested instance that fails this test contributes no records through its link, but the
    // objects below it are still visited.
    if (IsRenderableUpTo(p, q)) {
      // An instance reached again through its own references would never end.
      if (std::find(nestedPath.begin(), nestedPath.end(), p) != nestedPath.end()) {
        if (!_loopWarned) {
          BaseObject* self = GetGeometryObject();
          RendererLogWarning("%s: the instances link each other in a loop", self ? self->GetName().GetUtf8().c_str() : "");
        }
        _loopWarned = true;
        instanceRecords.clear();
        return;
      }
      BaseObject* referenced = LinkedObject(p, nullptr);
      auto nested = path;
      nested.insert(nested.begin(), {p, q});
      nestedPath.push_back(p);
      CollectInstanceRecords(referenced, referenced, parent * ObjectRelativeMatrix(p, q), nested, true, nestedPath);
      // Only instances on the current way down count as visited. Two siblings may refer to the
      // same hierarchy, and a further nested instance inside it is met twice without being a loop.
      nestedPath.pop_back();
      // The flag together with an empty list means that the nested walk ran into a loop, so the
      // objects below this instance are not visited either.
      if (_loopWarned && instanceRecords.empty()) return;
    }
  } else if (AbstractTranslator* t = AcquireLinkedTranslator(p, false)) {
    const Int32 kind = t->GetObjectKind();
    // A translator of the other kind gets no record, yet its parts and the objects below it may
    // still bring some.
    if (kind != kObjectKindOther) {
      InstanceRecord record;
      record.translator = t;
      // Its light groups look at the lights instanced with it.
      t->SetInstanceSource(true);
      BaseList2D* element = t->GetElement();
      BaseObject* elementObject = element && element->IsInstanceOf(Obase) ? static_cast<BaseObject*>(element) : p;
      // A light's record ends up on a cloned object through SetMg, so it is built from the
      // object's matrix. A shape's record ends up in a node's matrix and therefore starts from the
      // translator's global matrix, which may include a scale the object does not have.
      record.matrix = kind == kObjectKindLight ? parent * ObjectRelativeMatrix(p, q)
                                               : parent * RelativeMatrix(t->GetGlobalMatrix(), elementObject, q);
      record.path = path;
      record.path.insert(record.path.begin(), {p, q});
      instanceRecords.push_back(std::move(record));
    }
    t->IsDirty();
    TranslatorList parts;
    t->CollectSubTranslators(parts);
    // Each part is visited for itself and its own parts, without the objects below it, because
    // children is false. Root, parent matrix and path stay the same, as a part belongs to the same
    // hierarchy level.
    for (AbstractTranslator* part : parts) {
      BaseList2D* element = part ? part->GetElement() : nullptr;
      if (element && element->IsInstanceOf(Obase))
        CollectInstanceRecords(static_cast<BaseObject*>(element), q, parent, path, false, nestedPath);
    }
  }
  if (!children) return;
  for (BaseObject* child = p->GetDown(); child; child = child->GetNext())
    CollectInstanceRecords(child, q, parent, path, true, nestedPath);
}

// ---- Init ----

void InstanceTranslator::FreeOwnedObjects(bool refresh) {
  for (BaseObject* object : ownedObjects) BaseObject::Free(object);
  ownedObjects.clear();
  if (!refresh) return;
  // Their elements may have been parts of the copies: they are looked up again (through
  // their links, never through the freed objects).
  if (TranslationGraph* graph = GetGraph())
    for (size_t i = 0; i < graph->Size(); ++i)
      if (graph->At(i)->IsCacheElement()) graph->At(i)->RefreshElement();
}

// The order counts. Old clones and everything derived from them go first, then the walk fills the
// records, and only then can the mode be chosen, since NeedsRenderCopy reads the records. A
// disabled instance stops after the clearing and has no records.
void InstanceTranslator::Init() {
  // The name is made once and survives later calls of Init. The prefix for children is the name
  // without its first character; the test for an empty name matters because substr(1) throws on an
  // empty string.
  if (nodeName.empty()) {
    nodeName = DefaultNodeName();
    childNamePrefix = nodeName.empty() ? std::string() : nodeName.substr(1);
  }
  FreeOwnedObjects(true);
  instanceRecords.clear();
  isMeshLightGeometry = false;
  instancedLightLinks.clear();
  // Cleared before the walk, because the flag both limits the warning to one and tells
  // CollectInstanceRecords that a loop was met.
  _loopWarned = false;
  if (!AbstractGeometryTranslator::IsEnabled()) return;
  CollectAllInstanceRecords();
  AbstractGeometryTranslator::Init();
  BaseObject* object = GetGeometryObject();
  instanceMode = 0;
  // Multi-instances are tested first, so they never get a render copy, whatever their records
  // hold.
  if (object && object->IsInstanceOf(Oinstance) && static_cast<InstanceObject*>(object)->IsMultiInstance()) {
    instanceMode = 2;
    EnsureInstancer();
  } else if (NeedsRenderCopy()) {
    instanceMode = 1;
  }
  // Other methods test the instancer pointer and not the mode, so an object switched back from
  // multi-instances must lose it here.
  if (instanceMode != 2) instancer.reset();
  if (instanceMode == 1) {
    BuildRenderCopy();
    // In this mode the generator translator stands for the whole hierarchy; sub translators and
    // light copies would show it twice.
    return;
  }
  renderCopyGenerator = nullptr;
  if (instanceMode == 2) return;
  AbstractTranslator* referenced = GetInstancedTranslator();
  // Which translator draws each instanced element: mesh-light copies glow through it.
  std::map<BaseList2D*, InstanceTranslator*> instancing;
  // This translator's own node draws the referenced object. Its record is therefore skipped in the
  // loop below and only further geometry gets a sub translator.
  if (referenced) instancing[referenced->GetElement()] = this;
  std::vector<AbstractLightTranslator*> meshLights;
  for (const InstanceRecord& record : instanceRecords) {
    AbstractTranslator* t = record.translator;
    if (!t) continue;
    const Int32 kind = t->GetObjectKind();
    if (kind == kObjectKindGeometry && t != referenced) {
      auto sub = std::make_unique<InstanceSubTranslator>(this, record, GetElement(), GetRenderContext());
      sub->nodeName = nodeName;
      sub->childNamePrefix = childNamePrefix;
      sub->Init();
      instancing[t->GetElement()] = sub.get();
      // The link takes over ownership. The raw pointer put into the map before that stays valid
      // for the mesh-light pass.
      AddLink(sub.release(), true);
    } else if (kind == kObjectKindLight) {
      if (AbstractLightTranslator* meshLight = CopyLight(record)) meshLights.push_back(meshLight);
    }
  }
  // A second pass is needed because a light's record may come before that of its mesh, so the map
  // has to be complete first. A mesh that is not instanced here leaves its light without a source
  // translator.
  for (AbstractLightTranslator* light : meshLights) {
    auto found = instancing.find(light->GetMeshLightObject(false));
    if (found == instancing.end()) continue;
    found->second->isMeshLightGeometry = true;
    light->SetMeshSourceTranslator(found->second);
  }
}

// Clones the light without its children, places the clone and has it translated like a light of
// the scene. The return value is set only for mesh lights, which Init still has to connect to
// their geometry; null does not mean that no light was made.
AbstractLightTranslator* InstanceTranslator::CopyLight(const InstanceRecord& record) {
  BaseList2D* element = record.translator->GetElement();
  if (!element || !element->IsInstanceOf(Obase)) return nullptr;
  auto* copy = static_cast<BaseObject*>(element->GetClone(COPYFLAGS_NO_HIERARCHY));
  if (!copy) return nullptr;
  // Stored before anything else can return early, so FreeOwnedObjects finds the clone in every
  // case.
  ownedObjects.push_back(copy);
  // Without rotation or scale, a placement at x = 200 and a record at x = 30 put the copy at x =
  // 230.
  copy->SetMg(GetPlacementMatrix() * record.matrix);
  AbstractTranslator* light = AcquireLinkedTranslator(copy, true);
  if (!light) return nullptr;
  // The instance's prefix tells apart the copies that two instances make of one light.
  const std::string name = childNamePrefix + "|" + record.translator->GetElementPath().GetUtf8();
  light->SetExplicitName(name.c_str());
  AbstractLightTranslator* meshLight = nullptr;
  if (light->IsA("AbstractLightTranslator")) {
    auto* copiedLight = static_cast<AbstractLightTranslator*>(light);
    copiedLight->SetInstanced(true);
    if (copiedLight->IsMeshLight()) meshLight = copiedLight;
  }
  RenderContext* context = GetRenderContext();
  CollectInstancedLightLinks(light, context ? context->GetDocument() : nullptr);
  return meshLight;
}

// Moves the links that point into the referenced hierarchy from the light's list into
// instancedLightLinks. They are meant for the instanced shapes, which have no objects of their own
// that the list could name.
void InstanceTranslator::CollectInstancedLightLinks(AbstractTranslator* translator, BaseDocument* doc) {
  if (translator && translator->IsA("AbstractGeometryTranslator")) {
    // A mesh light's geometry: its light translator holds the list.
    AbstractTranslator* light = nullptr;
    for (AbstractTranslator* linked : translator->GetLinkedTranslators())
      if (linked && linked->IsA("AbstractLightTranslator")) {
        light = linked;
        break;
      }
    if (light) translator = light;
  }
  if (!translator || !translator->IsA("AbstractLightTranslator")) return;
  auto* light = static_cast<AbstractLightTranslator*>(translator);
  InExcludeData* list = light->GetLightLinkList();
  if (!list) return;
  BaseObject* root = GetReferencedObject(false);
  InstancedLightLinks links;
  for (Int32 i = 0; i < list->GetObjectCount(); ++i) {
    BaseList2D* element = list->ObjectFromIndex(doc, i);
    if (!element || !element->IsInstanceOf(Obase) || !root) continue;
    auto* object = static_cast<BaseObject*>(element);
    if (!IsSameOrChildOf(object, root)) continue;
    // Only noted here. Deleting at this point would shift the indices the loop runs over. If an
    // object is listed twice, the flags of the later entry stand.
    links[object] = list->GetFlags(i);
  }
  // A light without such links gets no entry, and GetLightLinkFlags leaves it to the base class.
  if (links.empty()) return;
  // The copy's own list keeps only what acts on the rest of the scene.
  for (const auto& [object, flags] : links) list->DeleteObject(object);
  instancedLightLinks[light] = std::move(links);
}

// The result points into the table and is valid until the next Init clears it. Sub translators ask
// their owner through this method, so one table serves all shapes of the instance.
const InstanceTranslator::InstancedLightLinks* InstanceTranslator::GetInstanceLightLinks(AbstractLightTranslator* light) {
  auto found = instancedLightLinks.find(light);
  return found == instancedLightLinks.end() ? nullptr : &found->second;
}

// Answers from the links set aside by CollectInstancedLightLinks, because the copied light's list
// no longer names those objects. Without links for this light, or without an instanced object, the
// base class decides.
bool InstanceTranslator::GetLightLinkFlags(AbstractLightTranslator* light, bool& lit, bool& shadowed, bool& forced) {
  lit = shadowed = forced = false;
  constexpr Int32 kIllumination = 0x1, kShadows = 0x4, kChildren = 0x8;
  const InstancedLightLinks* links = GetInstanceLightLinks(light);
  BaseObject* instanced = GetInstancedObject();
  if (!links || !instanced) return AbstractGeometryTranslator::GetLightLinkFlags(light, lit, shadowed, forced);
  const Int32* matched = nullptr;
  for (const auto& [object, flags] : *links) {
    if (!object) continue;
    // With the children bit a link covers the whole hierarchy below its object, otherwise that
    // object alone. The first match ends the search.
    if ((flags & kChildren) ? IsSameOrChildOf(instanced, object) : instanced == object) {
      matched = &flags;
      break;
    }
  }
  if (!matched) return true;
  const Int32 mode = light->GetLightLinkMode();
  // Mode 0 takes the flags as they are, mode 1 takes their opposite. With flags 0x1, mode 0 gives
  // lit and not shadowed, mode 1 gives not lit but shadowed; forced is set in mode 0 only.
  if (mode == 0) {
    lit = (*matched & kIllumination) != 0;
    shadowed = (*matched & kShadows) != 0;
    forced = true;
  } else if (mode == 1) {
    lit = (*matched & kIllumination) == 0;
    shadowed = (*matched & kShadows) == 0;
  }
  return true;
}

// Decides whether references to the source nodes are enough. A single record whose element is not
// renderable, or is used up by a generator outside the records, asks for an evaluated copy.
bool InstanceTranslator::NeedsRenderCopy() {
  BaseObject* object = GetGeometryObject();
  if (!object) return false;
  for (const InstanceRecord& record : instanceRecords) {
    AbstractTranslator* t = record.translator;
    if (!t || t->IsElementReplaced()) continue;
    BaseList2D* element = t->GetElement();
    if (!element || !element->IsInstanceOf(Obase)) continue;
    auto* e = static_cast<BaseObject*>(element);
    bool renderModeTest = !IsObjectRenderable(e);
    if (!renderModeTest) {
      // A cage consumed by a generator that is not itself instanced cannot be referenced.
      for (BaseObject* up = e->GetUp(); up; up = up->GetUp()) {
        const Int32 info = up->GetInfo();
        // Both bits are required: the parent makes geometry and takes the objects below it as
        // input. A cube under such a generator needs the copy, unless the generator has a record
        // of its own.
        if (!((info & OBJECT_GENERATOR) && (info & OBJECT_INPUT))) continue;
        const bool instanced = std::any_of(instanceRecords.begin(), instanceRecords.end(), [&](const InstanceRecord& r) {
          return r.translator && r.translator->GetElement() == up;
        });
        if (!instanced) {
          renderModeTest = true;
          break;
        }
      }
    }
    if (!renderModeTest) continue;
    // An object explicitly switched off for rendering is no reason for a copy, since it is not
    // meant to show.
    if (e->GetRenderMode() == MODE_OFF) continue;
    return true;
  }
  // A reference shows the source as it is, so a deformation of the instance itself would be lost
  // without a copy.
  return HasDeformCache(object, true, false);
}

// There are three ways to a generator translator: from the object's existing cache, from a copy
// already in the context's helper table, or from a new clone that is evaluated here.
void InstanceTranslator::BuildRenderCopy() {
  BaseObject* object = GetGeometryObject();
  RenderContext* context = GetRenderContext();
  if (!object || !context) return;
  if (object->GetCache()) {
    // The generator is kept as long as its link lasts; RemoveLinked resets the pointer when it
    // goes.
    if (!renderCopyGenerator) {
      auto generator = std::make_unique<ObjectGeneratorTranslator>(object, context);
      generator->SetRegistered(false);
      generator->Init();
      renderCopyGenerator = generator.release();
    }
    AddLink(renderCopyGenerator, true);
    return;
  }
  renderCopyGenerator = nullptr;
  BaseDocument* doc = context->GetDocument();
  auto& copies = context->GetInstanceHelpers();
  BaseObject* copy = nullptr;
  // A copy from the table belongs to whoever entered it, as ResolveNestedInstances does, so it is
  // not added to ownedObjects here.
  if (auto it = copies.find(object); it != copies.end() && it->second) copy = static_cast<BaseObject*>(it->second);
  if (!copy && doc) {
    copy = static_cast<BaseObject*>(object->GetClone(COPYFLAGS_NONE));
    BaseObject* holder = BaseObject::Alloc(Onull);
    // Either allocation can fail alone, so whichever one succeeded is freed before giving up.
    if (!copy || !holder) {
      if (copy) BaseObject::Free(copy);
      if (holder) BaseObject::Free(holder);
      return;
    }
    // Mode and source link are set before the evaluation, because the cache is built from the
    // settings the clone has at that moment.
    copy->GetDataInstance()->SetInt32(INSTANCEOBJECT_MODE, 0);
    copy->GetDataInstance()->SetLink(kSourceObjectLinkId, object);
    {
      // The copy is evaluated in the render document and taken out again on every path.
      doc->InsertObject(holder, nullptr, nullptr);
      // Destructors run in reverse order: the copy leaves the holder first, then the holder leaves
      // the document. Freeing the holder afterwards therefore does not take the copy with it,
      // which is still needed below.
      ScopedInsertion holderInDocument(holder);
      copy->InsertUnder(holder);
      ScopedInsertion copyInDocument(copy);
      BuildCacheInDocument(copy, doc);
      ResolveNestedInstances(copy->GetCache(), doc);
    }
    BaseObject::Free(holder);
    ownedObjects.push_back(copy);
  }
  if (!copy) return;
  // Set for new and reused copies alike, since a copy from the table may have been evaluated in
  // another place.
  copy->SetMg(object->GetMg());
  auto generator = std::make_unique<ObjectGeneratorTranslator>(copy, context);
  generator->Init();
  AddLink(generator.release(), true);
}

// Gives each instance inside a cache an evaluated clone of its own and enters it in the helper
// table under the original object, where BuildRenderCopy looks for it. The clone's cache is
// searched in the same way, so instances within instances are covered too.
void InstanceTranslator::ResolveNestedInstances(BaseObject* object, BaseDocument* doc) {
  if (!object || !doc) return;
  if (object->IsInstanceOf(Oinstance)) {
    auto* copy = static_cast<BaseObject*>(object->GetClone(COPYFLAGS_NONE));
    if (copy) {
      copy->GetDataInstance()->SetInt32(INSTANCEOBJECT_MODE, 0);
      copy->GetDataInstance()->SetLink(kSourceObjectLinkId, object);
      doc->InsertObject(copy, nullptr, nullptr);
      {
        ScopedInsertion inDocument(copy);
        BuildCacheInDocument(copy, doc);
        if (RenderContext* context = GetRenderContext()) context->GetInstanceHelpers()[object] = copy;
        ResolveNestedInstances(copy->GetCache(), doc);
      }
      // The clone has left the document by now but stays in the table, so it has to live on until
      // this instance frees its objects.
      ownedObjects.push_back(copy);
    }
  }
  // Further instances can sit below the object as well as in its cache, so both are searched. A
  // null object ends each branch.
  for (BaseObject* child = object->GetDown(); child; child = child->GetNext()) ResolveNestedInstances(child, doc);
  ResolveNestedInstances(object->GetCache(), doc);
}

// ---- Questions ----

bool InstanceTranslator::IsEnabled() {
  if (!AbstractGeometryTranslator::IsEnabled()) return false;
  // The instancer makes its own node, so the state of the referenced translator does not matter in
  // this mode.
  if (instanceMode == 2) return true;
  // The generator translator of the copy makes the nodes, and a ginstance besides it would be one
  // too many.
  if (instanceMode == 1) return false;
  AbstractTranslator* referenced = GetInstancedTranslator();
  if (!referenced || !referenced->IsEnabled()) return false;
  // A source with an empty entry name has no node of its own that could be referenced.
  const char* entry = referenced->GetNodeEntryName();
  return entry && *entry;
}

// An empty name means that this translator needs no ginstance node: either the instancer has its
// own, or the source is missing or is not geometry.
const char* InstanceTranslator::GetNodeEntryName() {
  if (!GetRenderContext()) return EntryNames::kGinstance;
  if (instanceMode == 2) return "";
  AbstractTranslator* referenced = GetInstancedTranslator();
  return referenced && referenced->GetObjectKind() == kObjectKindGeometry ? EntryNames::kGinstance : "";
}

String InstanceTranslator::GetElementName() {
  if (!GetElement()) return String("<null>");
  const String name = AbstractGeometryTranslator::GetElementName();
  BaseObject* instanced = GetInstancedObject();
  // The base's "<null>" is passed on unchanged. Otherwise an instance "Copy" of an object "Tree"
  // is called "Copy / Tree".
  if (name.GetUtf8() == "<null>" || !instanced) return name;
  return String(name.GetUtf8() + " / " + instanced->GetName().GetUtf8());
}

// Until Init has named the node the base path serves. After that the source's path is added to the
// instance's prefix, which keeps two instances of one source apart.
String InstanceTranslator::GetElementPath() {
  if (nodeName.empty()) return AbstractGeometryTranslator::GetElementPath();
  std::string path = childNamePrefix;
  if (AbstractTranslator* instanced = GetInstancedTranslator()) path += "|" + instanced->GetElementPath().GetUtf8();
  return String(path);
}

BaseObject* InstanceTranslator::GetPolygonObject(Int32 index) {
  return renderCopyGenerator ? renderCopyGenerator->GetPolygonObject(index) : nullptr;
}

bool InstanceTranslator::IsVolume() const {
  // The lookup cannot be const, because following the links may set _loopWarned.
  AbstractTranslator* instanced = const_cast<InstanceTranslator*>(this)->GetInstancedTranslator();
  return instanced && instanced->IsVolume();
}

Float InstanceTranslator::GetUnitScale() {
  AbstractTranslator* instanced = GetInstancedTranslator();
  return instanced ? instanced->GetUnitScale() : 1.0;
}

bool InstanceTranslator::IsMotionBlurred() {
  if (!AbstractGeometryTranslator::IsMotionBlurred()) return false;
  BaseTag* tag = GetHostObject(false);
  // Without the tag the base's answer stands, while a tag that lacks the value counts as off.
  return tag ? tag->GetDataInstance()->GetBool(kInstanceMotionBlurId, false) : true;
}

// May return the node of the render copy. Code that writes ginstance parameters therefore asks
// AbstractGeometryTranslator::GetNode, so as not to set them on a node of another type.
OtNode* InstanceTranslator::GetNode() const {
  if (OtNode* own = AbstractGeometryTranslator::GetNode()) return own;
  return renderCopyGenerator ? renderCopyGenerator->GetNode() : nullptr;
}

OtNode* InstanceTranslator::CreateNode() {
  return GetInstancedTranslator() ? AbstractGeometryTranslator::CreateNode() : nullptr;
}

void InstanceTranslator::RemoveLinked(AbstractTranslator* translator) {
  AbstractGeometryTranslator::RemoveLinked(translator);
  // The generator is owned by its link, so keeping the pointer after the link is gone would leave
  // it dangling.
  if (translator == renderCopyGenerator) renderCopyGenerator = nullptr;
}

void InstanceTranslator::CollectSubTranslators(TranslatorList& translators) {
  for (const InstanceRecord& record : instanceRecords) translators.push_back(record.translator);
}

void InstanceTranslator::CollectNodes(std::set<OtNode*>* nodes) {
  AbstractTranslator::CollectNodes(nodes);
  for (AbstractTranslator* linked : GetPropagatingLinked()) linked->CollectNodes(nodes);
  if (instancer) instancer->CollectNodes(nodes);
}

// ---- Multi-instances ----

void InstanceTranslator::EnsureInstancer() {
  // A new instancer is empty. Raising the flag sends the code into the branch below that fills it.
  if (!instancer) {
    instancer = std::make_unique<OstrelInstancer>(this);
    AddUpdateFlags(OstrelInstancer::kRebuildInstances);
  }
  BaseObject* object = GetGeometryObject();
  const Int32 count = object ? static_cast<InstanceObject*>(object)->GetInstanceCount() : 0;
  if (count == 0) return;
  if (GetUpdateFlags() & OstrelInstancer::kRebuildInstances) {
    // Every instance shows the referenced object.
    const std::vector<BaseObject*> prototypes(static_cast<size_t>(count), GetInstancedObject());
    instancer->Reset(false);
    instancer->CollectInstanceNodes(count, prototypes.data());
  } else {
    // The prototypes are unchanged, so the instancer keeps its nodes and only finds its
    // translators again.
    instancer->RelinkTranslators();
  }
}

// Sends one motion key to the instancer. Key 0 carries the shape attributes and colours as well as
// the matrices, later keys the matrices alone.
void InstanceTranslator::ExportMultiInstance(Int32 step) {
  if (!instancer) return;
  auto* object = static_cast<InstanceObject*>(GetGeometryObject());
  ShapeAttributes values;
  if (BaseTag* tag = object->GetTag(kOstrelObjectTagId)) {
    const BaseContainer* settings = tag->GetDataInstance();
    C4DOxParamSet* params = SharedTranslatorUtil()->GetEntryParameters(EntryNames::kGinstance);
    if (const C4DOxParam* visibility = params ? params->FindParamByName(OtString(ParamNames::kVisibility)) : nullptr) {
      const Int32 mask = GetEnumValue(tag, visibility, settings);
      // A negative mask means no usable value, and visibility then stays unmarked. The flags tell
      // which attributes were given.
      if (mask >= 0) {
        values.visibility = static_cast<uint8_t>(mask);
        values.flags |= ShapeAttributes::kVisibility;
      }
    }
    // A missing setting reads as false and is still marked as given once the tag exists.
    values.selfShadows = settings->GetBool(ParamIds::kGinstanceSelfShadows, false);
    values.opaque = settings->GetBool(ParamIds::kGinstanceOpaque, false);
    values.matte = settings->GetBool(ParamIds::kGinstanceMatte, false);
    values.flags |= ShapeAttributes::kSelfShadows | ShapeAttributes::kOpaque | ShapeAttributes::kMatte;
    const auto* traceSets = static_cast<const OstrelArrayData*>(GetContainerCustomData(
        *settings, ParamIds::kGinstanceTraceSets, kOstrelArrayDataType));
    if (traceSets && traceSets->enabled) {
      for (const GeData& set : traceSets->values) values.traceSets.push_back(StringToStdString(set.GetString()));
      values.flags |= ShapeAttributes::kTraceSets;
    }
  }
  const Int32 current = object->GetInstanceCount();
  const Int32 stored = instancer->GetInstanceCount();
  if (current != stored)
    RendererLogError("Instance count mismatch in %s (current: %d, stored: %d)", object->GetName().GetUtf8().c_str(),
                     current, stored);
  // The object may have changed since the instancer was filled. With 12 instances now and 10
  // stored, the first 10 are exported, so neither side is read past its end.
  const Int32 count = std::min(current, stored);
  OstrelInstanceProperties properties;
  Matrix* matrices = properties.InitMatrices(static_cast<UInt32>(count));
  Vector* colors = nullptr;
  if (step == 0) {
    properties.AddShapeAttributes(values);
    colors = static_cast<Vector*>(
        properties.AddArray("display_color", static_cast<UInt32>(count), InstancePropertyType::HostColor));
  }
  for (Int32 i = 0; i < count; ++i) {
    matrices[i] = object->GetInstanceMatrix(i);
    if (colors) colors[i] = object->GetInstanceColor(i);
  }
  instancer->Export(step, properties);
}

void InstanceTranslator::EnsureNode() {
  if (instancer) instancer->CreateNode();
  RecreateNode();
}

void InstanceTranslator::ClearLinked() {
  // The instancer is reset before the links go, and only if a rebuild is due; otherwise
  // EnsureInstancer still needs its contents for relinking.
  if (instancer && (GetUpdateFlags() & OstrelInstancer::kRebuildInstances)) instancer->Reset(true);
  AbstractGeometryTranslator::ClearLinked();
}

void InstanceTranslator::PrepareMotionKeys(Int32 keyCount) {
  AbstractGeometryTranslator::PrepareMotionKeys(keyCount);
  if (instancer) instancer->SetMotionKeyCount(keyCount);
}

void InstanceTranslator::CollectNodeIds(std::set<Int32>& ids) {
  AbstractGeometryTranslator::CollectNodeIds(ids);
  if (instancer) instancer->CollectNodeIds(ids);
}

// ---- Shading ----

std::vector<BaseObject*> InstanceTranslator::ChainObjects() {
  std::vector<BaseObject*> chain;
  BaseObject* final = GetFinalReferencedObject(false);
  BaseObject* self = GetGeometryObject();
  // Every object passed, the instance itself included: a chain back to any of them is a loop
  // (reported by the records' walk) and ends here.
  std::vector<BaseObject*> passed{self};
  for (BaseObject* o = GetReferencedObject(false); o;) {
    if (std::find(passed.begin(), passed.end(), o) != passed.end()) break;
    passed.push_back(o);
    if (o != final) chain.push_back(o);
    if (!o->IsInstanceOf(Oinstance)) break;
    o = LinkedObject(o, nullptr);
  }
  return chain;
}

// Searches from the object up to and including root, so a material on a child wins over one on its
// parent. A null object gives false and lets the caller go on.
bool InstanceTranslator::AssignUpTo(BaseObject* object, BaseObject* root, MaterialAssignment& record,
                                    const std::vector<std::string>& names, BaseObject* poly) {
  for (BaseObject* o = object; o; o = GetParentObject(o)) {
    AssignMaterialsFromObject(o, record, names, false, poly);
    if (record.HasAnyShader()) return true;
    if (o == root) break;
  }
  return false;
}

// The last place to look, shared with the sub translators: first the instance object, then its
// ancestors in the order CollectAncestors gives them. Only here is report passed on; the earlier
// levels are searched silently.
void InstanceTranslator::AssignFromInstance(MaterialAssignment& record, const std::vector<std::string>& names,
                                            bool report, BaseObject* poly) {
  AssignMaterialsFromObject(GetGeometryObject(), record, names, report, poly);
  if (record.HasAnyShader()) return;
  std::vector<BaseObject*> ancestors;
  CollectAncestors(ancestors);
  for (BaseObject* ancestor : ancestors) {
    AssignMaterialsFromObject(ancestor, record, names, report, poly);
    if (record.HasAnyShader()) return;
  }
}

void InstanceTranslator::BuildMaterialAssignment(MaterialAssignment& record, bool firstBuild, bool report) {
  (void)firstBuild;
  record.Clear();
  BaseObject* instanced = GetInstancedObject();
  std::vector<std::string> names;
  // Tags at every level are matched against the selections of the instanced object, since that is
  // the geometry they will shade.
  if (instanced) CollectSelectionNames(instanced, names);
  // For a plain instance both objects are the same, so the search covers the referenced object
  // alone and not its parents.
  if (AssignUpTo(instanced, GetFinalReferencedObject(false), record, names, instanced)) return;
  for (BaseObject* chained : ChainObjects()) {
    AssignMaterialsFromObject(chained, record, names, false, instanced);
    if (record.HasAnyShader()) return;
  }
  AssignFromInstance(record, names, report, instanced);
}

// The materials where BuildMaterialAssignment looks for them, in its order: the instanced
// object up to the final referenced object, the chain of instances, then the instance
// itself and its parents. Collected from the instance alone, they would never match the
// referenced object's that shade it, and the instance would count as changed on every pass.
void InstanceTranslator::CollectAssignedMaterials(std::vector<BaseList2D*>& unrestricted,
                                                  std::vector<BaseList2D*>& restricted,
                                                  std::vector<BaseList2D*>* displacement, BaseObject* lastObject) {
  // lastObject ends the collection only if something was found by then. Otherwise the search goes
  // on, finally to the base class, as a level without materials shades nothing.
  const auto found = [&] { return !unrestricted.empty() || !restricted.empty(); };
  BaseObject* final = GetFinalReferencedObject(false);
  for (BaseObject* o = GetInstancedObject(); o; o = GetParentObject(o)) {
    CollectObjectMaterials(o, unrestricted, restricted, displacement);
    if (o == lastObject && found()) return;
    if (o == final) break;
  }
  for (BaseObject* chained : ChainObjects()) {
    CollectObjectMaterials(chained, unrestricted, restricted, displacement);
    if (chained == lastObject && found()) return;
  }
  AbstractGeometryTranslator::CollectAssignedMaterials(unrestricted, restricted, displacement, lastObject);
}

void InstanceTranslator::CollectInheritedShaderTags(std::vector<BaseTag*>& tags) {
  AbstractGeometryTranslator::CollectInheritedShaderTags(tags);
  BaseObject* instanced = GetInstancedObject();
  if (!instanced) return;
  for (BaseTag* tag = instanced->GetFirstTag(); tag; tag = tag->GetNext()) {
    const Int32 type = tag->GetType();
    // Only these two tag types come over from the instanced object. They follow the tags the base
    // class collected, and the search keeps a tag from being listed twice.
    if ((type == kOstrelCustomAovTagId || type == kOstrelObjectMaskTagId) && std::find(tags.begin(), tags.end(), tag) == tags.end())
      tags.push_back(tag);
  }
}

void InstanceTranslator::SetShader() {
  AbstractTranslator* instanced = GetInstancedTranslator();
  // An instance of a procedural gets no shader from here, so what the procedural brings along is
  // not replaced.
  if (instanced && instanced->IsA("OstrelProceduralTranslator")) return;
  AbstractGeometryTranslator::SetShader();
}

void InstanceTranslator::ExportShading() {
  // The mesh of an instanced mesh light takes its shading from the light.
  if (isMeshLightGeometry) return;
  AbstractGeometryTranslator::ExportShading();
}

void InstanceTranslator::ExportUserIds(Int32 key) {
  AbstractGeometryTranslator::ExportUserIds(key);
  BaseObject* object = GetGeometryObject();
  BaseTag* tag = object ? object->GetTag(kOstrelObjectTagId) : nullptr;
  // The tag's two-sided switch (on in every new tag, shown nowhere) off makes the instance
  // one-sided; on, the tag's "sidedness" mask stands, as the user gave it with the entry's
  // other values.
  if (key == 0 && tag && !tag->GetDataInstance()->GetBool(kTwoSidedId, true)) ExportSidedness(tag, kTwoSidedId);
}

// ---- Dirty state and export ----

void InstanceTranslator::ComputeDirtyFlags() {
  AbstractGeometryTranslator::ComputeDirtyFlags();
  Int32 dirty = GetDirtyFlags();
  // A changed source: a move of it moves the instance, anything else rebuilds it.
  const auto addFor = [&](AbstractTranslator* source) {
    if (!source) return false;
    if (source->NeedsRebuild()) {
      dirty |= kDirtyData;
      return true;
    }
    if (!source->IsDirty()) return false;
    const Int32 flags = source->GetDirtyFlags();
    // The flags must match exactly. Matrix alone or matrix with parent remains a move; matrix
    // together with any other bit becomes a data change.
    dirty |= flags == kDirtyMatrix || flags == (kDirtyMatrix | kDirtyParent) ? kDirtyMatrix : kDirtyData;
    return true;
  };
  addFor(GetInstancedTranslator());
  for (const InstanceRecord& record : instanceRecords)
    if (addFor(record.translator)) break;
  if (instancer) {
    BaseObject* object = GetGeometryObject();
    // Testing for a positive value matters because a negative number would pass bit tests by
    // accident: -1 has every bit set. Changed data rebuilds all instances; the instancer is asked
    // for its own changes only if no rebuild is due yet.
    if (dirty > 0 && (dirty & kDirtyData))
      dirty |= OstrelInstancer::kRebuildInstances;
    else if (!(dirty > 0 && (dirty & OstrelInstancer::kRebuildInstances)))
      instancer->ComputeDirtyFlags(dirty, object ? static_cast<InstanceObject*>(object)->GetInstanceCount() : 0);
  }
  SetDirtyFlags(dirty);
}

void InstanceTranslator::PreExport() {
  OtNode* node = AbstractGeometryTranslator::GetNode();
  if (!node) return;
  AbstractTranslator* instanced = GetInstancedTranslator();
  // Written even when there is no source, so the node does not keep a pointer to one that has
  // gone. Sub translators pass through here too, with the translator from their record.
  OxNodeSetPtr(node, Names().node, instanced ? instanced->GetNode() : nullptr);
}

void InstanceTranslator::Export(Int32 step) {
  const uint64_t started = OxProfileCounter();
  OtNode* node = AbstractGeometryTranslator::GetNode();
  if (GetGeometryObject() && instanceMode != 2) {
    AbstractGeometryTranslator::Export(step);
    // The exported matrix is already the complete one, so the source node's own transform must not
    // be added. The value is the same for all motion keys, hence step 0 only.
    if (step == 0 && node) OxNodeSetBool(node, Names().inheritXform, false);
  } else if (GetGeometryObject()) {
    ExportMultiInstance(step);
  }
  const uint64_t ended = OxProfileCounter();
  if (ended != started) OxProfileUpdate(started, ended, "virtual void InstanceTranslator::Export(int)", node);
}
