/*
 * Offers one particle group of the document's particle system for selection and, when instancing
 * is on, fills the object's cache with scaled copies of its children placed on the live particles.
 * The group is stored as an index into the system's group list, so the description code that names
 * the choices and the generator that reads the index must list the groups in the same way.
 * Generation compares the particle system's change value, the object's own data and the dependence
 * list of the children before it rebuilds; otherwise it returns the existing cache.
 */
#include "plugin/objects/OstrelTP.h"

#include <memory>
#include <string>
#include <vector>

#include "c4d_description.h"
#include "plugin/objects/PointShapes.h"
#include "plugin/objects/RadiusVariation.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/util/documents/DocumentServices.h"
#include "plugin/util/documents/RenderSettingsQueries.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

// Multiplies the axes of each copy: a child axis of length 1 becomes 0.01 before the particle's
// own matrix applies.
constexpr Float kInstanceScale = 0.01;

// Descriptions come from Description::Alloc and must go back through Description::Free, which a
// plain delete would bypass.
struct DescriptionDeleter {
  void operator()(Description* description) const { Description::Free(description); }
};

// Registers the object with its whole subtree, so that an edit to a grandchild also forces a
// rebuild. Siblings of the object are left to the caller's loop.
void AddDependenceRecursive(BaseObject* op, const HierarchyHelp* hh, BaseObject* object) {
  op->AddDependence(hh, object);
  for (BaseObject* child = object->GetDown(); child; child = child->GetNext()) AddDependenceRecursive(op, hh, child);
}

}  // namespace

// Memory is freed only for a positive capacity, because in the empty state the pointer is the
// buffer's own address and no allocation. Zeroing the capacity makes a second call, such as the
// destructor's, harmless.
void TPChannelBuffer::Clear() {
  if (capacity > 0) DeleteMem(elements);
  elements = reinterpret_cast<TP_PGroup**>(this);
  count = 0;
  capacity = 0;
}

TP_MasterSystem* GetParticleSystem(const BaseDocument* doc) {
  return static_cast<TP_MasterSystem*>(FindParticleSceneHook(doc));
}

Bool OstrelTP::Init(GeListNode* node, Bool isCloneInit) {
  auto* op = static_cast<BaseObject*>(node);
  BaseContainer* bc = op->GetDataInstance();
  bc->SetInt32(TP_GROUP_INDEX, 0);
  bc->SetString(TP_CHANNELS, String());
  bc->SetBool(TP_INSTANCES, false);
  InitPointShapeDefaults(op);
  InitNodeDefaults(op);
  _lastParticleDirty = 0;
  return ObjectData::Init(node, isCloneInit);
}

void OstrelTP::InitNodeDefaults(BaseObject* op) { SharedTranslatorUtil()->SetObjectDefaults(op, EntryNames::kPoints); }

void OstrelTP::Free(GeListNode*) {}

// The conversion waits until the base class has read successfully and touches only documents of
// level 1000099 or lower.
Bool OstrelTP::Read(GeListNode* node, HyperFile* hf, Int32 level) {
  const Bool result = ObjectData::Read(node, hf, level);
  if (result && level <= 1000099) ConvertLegacyVisibilityParams(*static_cast<BaseList2D*>(node)->GetDataInstance());
  return result;
}

Bool OstrelTP::Message(GeListNode* node, Int32 type, void* data) {
  HandlePointShapeMessage(static_cast<BaseList2D*>(node), type, data);
  return ObjectData::Message(node, type, data);
}

Bool OstrelTP::GetDDescription(const GeListNode* node, Description* description, DESCFLAGS_DESC& flags) const {
  auto* op = static_cast<BaseObject*>(const_cast<GeListNode*>(node));
  std::unique_ptr<Description, DescriptionDeleter> scratch(Description::Alloc());
  if (!description || !scratch->LoadDescription(op->GetType())) return false;
  SharedTranslatorUtil()->BuildEntryDescription(op, scratch.get(), description, EntryNames::kPoints);
  TP_MasterSystem* system = GetParticleSystem(op->GetDocument());
  // The position in this list is the value the parameter stores: picking the second name stores 1.
  // GetVirtualObjects uses it as an index into the same query, so the arguments of both calls must
  // stay alike. Without a particle system the cycle is left as it was.
  if (BaseContainer* item = system ? description->GetParameterI(DescID(TP_GROUP_INDEX)) : nullptr) {
    TPChannelBuffer groups;
    const Int32 count = system->GetParticleGroups(nullptr, &groups, TP_MasterSystem::kAllGroups, true);
    BaseContainer cycle;
    for (Int32 i = 0; i < count && i < groups.count; ++i) cycle.SetString(i, groups.elements[i]->GetName());
    item->SetContainer(DESC_CYCLE, cycle);
  }
  flags = DESCFLAGS_DESC(flags | DESCFLAGS_DESC_LOADED);
  return ObjectData::GetDDescription(node, description, flags);
}

Bool OstrelTP::GetDEnabling(const GeListNode* node, const DescID& id, const GeData& data, DESCFLAGS_ENABLE flags,
                            const BaseContainer* itemdesc) const {
  bool handled = false;
  // The point-shape rules answer first and report through handled whether the id was theirs; other
  // ids fall through to the base class.
  const bool enabled = GetPointShapeEnabling(static_cast<const BaseList2D*>(node), id.GetDepth() > 0 ? id[0].id : 0, handled);
  return handled ? enabled : ObjectData::GetDEnabling(node, id, data, flags, itemdesc);
}

BaseObject* OstrelTP::GetVirtualObjects(BaseObject* op, const HierarchyHelp* hh) {
  const BaseContainer* bc = op->GetDataInstance();
  if (!bc->GetBool(TP_INSTANCES)) return nullptr;
  TP_MasterSystem* system = GetParticleSystem(op->GetDocument());
  if (!system) return nullptr;
  TP_PGroup* group = nullptr;
  {
    // The inner scope releases the list early. The chosen group pointer outlives it, since only
    // the array of pointers is freed.
    TPChannelBuffer groups;
    const Int32 count = system->GetParticleGroups(nullptr, &groups, TP_MasterSystem::kAllGroups, true);
    const Int32 index = bc->GetInt32(TP_GROUP_INDEX);
    // A stored index can outlast its group: 3 with two groups left selects nothing, and no objects
    // are generated.
    if (index >= 0 && index < count && index < groups.count) group = groups.elements[index];
  }
  if (!group) return nullptr;

  const bool dirty = op->CheckCache(hh) || op->IsDirty(DIRTYFLAGS_DATA) || _lastParticleDirty != system->GetChangeValue();
  _lastParticleDirty = system->GetChangeValue();
  op->NewDependenceList();
  std::vector<BaseObject*> shapes;
  for (BaseObject* child = op->GetDown(); child; child = child->GetNext()) {
    AddDependenceRecursive(op, hh, child);
    shapes.push_back(child);
  }
  if (shapes.empty()) return nullptr;
  // Even with no other change, an edited, added or removed child shows up in the dependence list
  // and leads to a rebuild.
  if (!dirty) {
    const bool unchanged = op->CompareDependenceList();
    op->TouchDependenceList();
    if (unchanged) return op->GetCache(hh);
  } else {
    op->TouchDependenceList();
  }

  BaseObject* null = BaseObject::Alloc(Onull);
  if (!null) return nullptr;
  null->SetName(op->GetName() + String("_group"));
  RadiusVariation radius;
  radius.Read(bc);
  TPChannelBuffer particleGroups;
  const Int32 groupCount = system->GetParticleGroups(group, &particleGroups, TP_MasterSystem::kGroupsWithParticles, true);
  Int32 live = 0;
  for (Int32 g = 0; g < groupCount && g < particleGroups.count; ++g)
    for (Int32 i = 0; i < particleGroups.elements[g]->GetParticleCount(); ++i)
      if (system->Alive(particleGroups.elements[g]->GetParticleId(i))) ++live;
  ShapePicker picker;
  picker.mode = bc->GetInt32(POINT_SHAPE_PICK_MODE, 0);
  picker.shapeCount = static_cast<Int32>(shapes.size());
  picker.pointCount = live;
  const Int32 seed = bc->GetInt32(POINT_SHAPE_SEED, 1);
  picker.generator.Init(seed);
  picker.ReadWeights(bc);

  Int32 k = 0;
  for (Int32 g = 0; g < groupCount && g < particleGroups.count; ++g) {
    const TP_PGroup* current = particleGroups.elements[g];
    // The counter k also advances for dead particles and runs on across groups, so with the second
    // of three dead the names end in _0 and _2.
    for (Int32 i = 0; i < current->GetParticleCount(); ++i, ++k) {
      const Int32 id = current->GetParticleId(i);
      if (!system->Alive(id)) continue;
      // Reseeding from the particle's id ties its random draws to the particle rather than to the
      // draws made before it.
      picker.Reseed(id, seed);
      const Int32 s = picker.Pick(k);
      if (s < 0 || s >= picker.shapeCount) continue;
      // The shape with its own children: a group instances whole.
      auto* clone = static_cast<BaseObject*>(shapes[s]->GetClone(COPYFLAGS_NO_ANIMATION | COPYFLAGS_NO_BITS));
      if (!clone) continue;
      clone->SetName(shapes[s]->GetName() + String("_") + String::IntToString(k));
      Float r = 1.0;
      if (radius.HasVariation()) {
        radius.Reseed(id);
        r = radius.Apply(1.0);
      }
      const Matrix shape = shapes[s]->GetMg();
      // The child's position is dropped and only its axes are kept. An axis of length 1 with r = 2
      // becomes 1 * 0.01 * 2 = 0.02.
      const Matrix scaled(Vector(), shape.v1 * (kInstanceScale * r), shape.v2 * (kInstanceScale * r),
                          shape.v3 * (kInstanceScale * r));
      // Insertion comes first because SetMg derives the local matrix from the parent the object
      // has at that moment.
      clone->InsertUnderLast(null);
      clone->SetMg(system->GetMatrix(id) * scaled);
    }
  }
  return null;
}
