// Host generators beyond the primitives: subdivision surfaces, level-of-detail objects and
// the generator types whose caches tests install by hand (Python generators, cloners,
// matrix objects).
#include <algorithm>
#include <atomic>
#include <tuple>
#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "c4d_customdata.h"
#include "c4d_hosttypes.h"
#include "c4d_memory.h"
#include "c4d_nodedata.h"
#include "c4d_registry.h"
#include "elements/registry_internal.h"
#include "host_testing_objects.h"
#include "particle_emission_internal.h"
#include "host_types_internal.h"

namespace {

// The polygon form of an object for a generator that reads it: the object itself, or its
// cache when it is a generator.
BaseObject* PolygonSource(BaseObject* op) {
  if (op->IsInstanceOf(Opolygon)) return op;
  // The deform cache is preferred over the plain cache, so a deformed child is read in its
  // deformed shape. The chosen cache must itself be a polygon object: a cache headed by a null
  // group gives nullptr even if polygons lie below it.
  BaseObject* cache = op->GetDeformCache() ? op->GetDeformCache() : op->GetCache();
  return cache && cache->IsInstanceOf(Opolygon) ? cache : nullptr;
}

// A generator that makes nothing by itself; tests give it a cache.
class HandCacheGenerator : public ObjectData {
public:
  static NodeData* Alloc() { return NewObjClear<HandCacheGenerator>(); }
};

// Subdivision surface: a polygon copy of its first polygon child stands in for the
// subdivided mesh.
class SubdivisionSurfaceGenerator : public ObjectData {
public:
  static NodeData* Alloc() { return NewObjClear<SubdivisionSurfaceGenerator>(); }
  BaseObject* GetVirtualObjects(BaseObject* op, const HierarchyHelp*) override {
    // Children without a polygon form are passed over. With a null, a generator holding a polygon
    // cache and a polygon object below it, the result is a copy of the second child's cache, and
    // the third is not looked at.
    for (BaseObject* child = op->GetDown(); child; child = child->GetNext()) {
      BaseObject* source = PolygonSource(child);
      if (!source) continue;
      auto* copy = static_cast<BaseObject*>(source->GetClone(COPYFLAGS_NO_HIERARCHY));
      if (copy) {
        // The source may be a cache with a name and matrix of its own. Giving the copy the child's
        // name and local matrix makes it stand where the child stands, since it is placed relative
        // to this generator once it is the cache.
        copy->SetName(child->GetName());
        copy->SetMl(child->GetMl());
      }
      return copy;
    }
    return nullptr;
  }
};

// Level of detail: copies of the current level's objects (mode 0: the child at that index;
// other modes: every child).
class LodGenerator : public ObjectData {
public:
  static NodeData* Alloc() { return NewObjClear<LodGenerator>(); }
  BaseObject* GetVirtualObjects(BaseObject* op, const HierarchyHelp*) override {
    // The cast is unchecked and relies on Olod being registered with the LodObject element class
    // in RegisterGeneratorTypes.
    auto* lod = static_cast<LodObject*>(op);
    const Int32 mode = op->GetDataInstance()->GetInt32(LODOBJECT_MODE);
    // The level comes back clamped to the children present, so in mode 0 one child matches
    // whenever there are any. With three children and a manual level of 7, level is 2 and the last
    // child is copied.
    const Int32 level = lod->GetCurrentLevel();
    BaseObject* first = nullptr;
    BaseObject* last = nullptr;
    Int32 index = 0;
    for (BaseObject* child = op->GetDown(); child; child = child->GetNext(), ++index) {
      // index advances in the loop header, so it counts skipped children too and stays the child's
      // true position.
      if (mode == 0 && index != level) continue;
      auto* copy = static_cast<BaseObject*>(child->GetClone(COPYFLAGS_NONE));
      if (!copy) continue;
      // The copies are linked as parentless siblings and the head is returned.
      // BaseObject::SetCache accepts such a chain and makes the generator the cache parent of each
      // member.
      if (last)
        copy->InsertAfter(last);
      else
        first = copy;
      last = copy;
    }
    return first;
  }
};

// Instance object: a copy of the referenced object with its children.
class InstanceGenerator : public ObjectData {
public:
  static NodeData* Alloc() { return NewObjClear<InstanceGenerator>(); }
  BaseObject* GetVirtualObjects(BaseObject* op, const HierarchyHelp*) override {
    // Only objects of a document are shown (copies inside caches stay empty), and never an
    // object that holds the instance itself.
    if (!op->GetDocument()) return nullptr;
    BaseList2D* linked = op->GetDataInstance()->GetLink(INSTANCEOBJECT_LINK, op->GetDocument(), Obase);
    if (!linked) return nullptr;
    // The walk starts at op itself, so a link to the instance or to one of its ancestors yields no
    // cache. Cloning an ancestor would put a copy of this instance inside its own cache.
    for (const GeListNode* up = op; up; up = up->GetUp())
      if (up == linked) return nullptr;
    auto* copy = static_cast<BaseObject*>(linked->GetClone(COPYFLAGS_NONE));
    // The unit matrix drops the referenced object's own placement, so the copy sits at the
    // instance's axis. Its children keep their matrices relative to it.
    if (copy) copy->SetMl(Matrix());
    return copy;
  }
};

// Alembic object: the geometry it reads stands as an object the document links under
// ALEMBICOBJECT_SOURCE (copies keep the link); its cache is a copy of that object. It counts
// the messages that prepare a copy for rendering.
std::atomic<Int32> g_alembicPrepareMessages{0};

class AlembicGenerator : public ObjectData {
public:
  static NodeData* Alloc() { return NewObjClear<AlembicGenerator>(); }
  BaseObject* GetVirtualObjects(BaseObject* op, const HierarchyHelp*) override {
    // Unlike the instance, nothing here requires op to belong to a document, so a copy outside one
    // can still build its cache from the link.
    BaseList2D* source = op->GetDataInstance()->GetLink(ALEMBICOBJECT_SOURCE, nullptr, Obase);
    if (!source || source == op) return nullptr;
    auto* copy = static_cast<BaseObject*>(source->GetClone(COPYFLAGS_NONE));
    if (copy) copy->SetMl(Matrix());
    return copy;
  }
  Bool Message(GeListNode* node, Int32 type, void* data) override {
    // The total is shared by all Alembic objects. The message is still handed to the base class
    // afterwards, so counting does not change how it is handled.
    if (type == ALEMBICOBJECT_MSG_PREPARE_COPY) ++g_alembicPrepareMessages;
    return ObjectData::Message(node, type, data);
  }
};

// Fills in what all registrations here share. The caller adds elementClass and initDefaults where
// needed before handing the result to RegisterHostType.
PluginRegistration Generator(Int32 id, const char* name, Int32 info, DataAllocator* allocator) {
  PluginRegistration reg;
  reg.id = id;
  reg.type = PLUGINTYPE_OBJECT;
  reg.name = String(name);
  reg.info = info;
  reg.allocator = allocator;
  return reg;
}

}  // namespace

namespace hosttest {
// The total runs on across tests and documents, so a caller that wants the count of one operation
// has to reset it first.
Int32 AlembicPrepareMessageCount() { return g_alembicPrepareMessages.load(); }
void ResetAlembicPrepareMessages() { g_alembicPrepareMessages = 0; }
}  // namespace hosttest

Bool InstanceObject::IsMultiInstance() const { return _data.GetInt32(INSTANCEOBJECT_MODE) == 2; }

// An index out of range gives the unit matrix instead of failing.
Matrix InstanceObject::GetInstanceMatrix(Int32 index) const {
  return index >= 0 && index < GetInstanceCount() ? _matrices[static_cast<size_t>(index)] : Matrix();
}

// The bound is the number of colors, not of instances, because SetInstances accepts lists of
// different lengths. With three matrices and one color, index 1 gives white.
Vector InstanceObject::GetInstanceColor(Int32 index) const {
  return index >= 0 && index < static_cast<Int32>(_colors.size()) ? _colors[static_cast<size_t>(index)] : Vector(1.0);
}

void InstanceObject::SetInstances(const std::vector<Matrix>& matrices, const std::vector<Vector>& colors) {
  _matrices = matrices;
  _colors = colors;
  SetDirty(DIRTYFLAGS_DATA);
}

// dest must already be an InstanceObject, as the cast is not checked. The two vectors live outside
// the container and the tags, so the base copy does not bring them along.
Bool InstanceObject::CopyInto(C4DAtom* dest, Int32 flags, AliasTrans* trans) const {
  if (!BaseObject::CopyInto(dest, flags, trans)) return false;
  auto* target = static_cast<InstanceObject*>(dest);
  target->_matrices = _matrices;
  target->_colors = _colors;
  return true;
}

Float64* ParticleObject::GetParticleMatrices(const BaseDocument* doc) const {
  (void)doc;
  const auto* tag = static_cast<const VariableTag*>(GetTag(Tparticle));
  const Int32 count = tag ? tag->GetDataCount() : 0;
  // nullptr stands for no particles, whether the tag is absent or empty, so callers test the
  // result before reading. Otherwise the caller owns the array and frees it with DeleteMem.
  if (count <= 0) return nullptr;
  // Each record is 13 numbers: off, v1, v2 and v3 take the first twelve and the last stays at the
  // zero it was cleared to. Particle 2 starts at 26, its v1 at 29, and 38 is left zero.
  Float64* records = NewMemClear<Float64>(static_cast<Int>(count) * 13);
  for (Int32 i = 0; i < count; ++i) {
    // The tag decides how many records there are. Particles beyond the stored matrices get the
    // unit matrix.
    const Matrix m = i < static_cast<Int32>(_matrices.size()) ? _matrices[static_cast<size_t>(i)] : Matrix();
    Float64* r = records + static_cast<Int>(i) * 13;
    const Vector parts[4] = {m.off, m.v1, m.v2, m.v3};
    for (int p = 0; p < 4; ++p) {
      r[p * 3] = parts[p].x;
      r[p * 3 + 1] = parts[p].y;
      r[p * 3 + 2] = parts[p].z;
    }
  }
  return records;
}

void ParticleObject::SetParticles(const std::vector<UInt32>& flags, const std::vector<Matrix>& matrices) {
  auto* tag = static_cast<VariableTag*>(GetTag(Tparticle));
  if (!tag) tag = static_cast<VariableTag*>(MakeTag(Tparticle));
  if (!tag) return;
  // The resize has to come before the copy, which writes flags.size() entries straight into the
  // tag's memory.
  tag->Resize(static_cast<Int32>(flags.size()));
  std::copy(flags.begin(), flags.end(), static_cast<UInt32*>(tag->GetLowlevelDataAddressW()));
  _matrices = matrices;
  // This mark makes EmitParticles return early, so particles set by a test survive a later
  // evaluation. EmitParticles stores its own result through this method too and removes the mark
  // afterwards.
  GetDataInstance()->SetBool(host_scene::kEmitterSetByHand, true);
  SetDirty(DIRTYFLAGS_DATA);
}

Bool ParticleObject::CopyInto(C4DAtom* dest, Int32 flags, AliasTrans* trans) const {
  if (!BaseObject::CopyInto(dest, flags, trans)) return false;
  // The flags travel with the particle tag, but the matrices are a plain member and must be copied
  // here. Without them the copy's particles would all read as unit matrices.
  static_cast<ParticleObject*>(dest)->_matrices = _matrices;
  return true;
}

Int32 LodObject::GetLevelCount() const {
  // Outside mode 0 the level count is a setting and does not depend on the children. A negative
  // setting counts as zero.
  if (_data.GetInt32(LODOBJECT_MODE) != 0) return std::max<Int32>(_data.GetInt32(LODOBJECT_GROUP_COUNT), 0);
  Int32 count = 0;
  for (BaseObject* child = GetDown(); child; child = child->GetNext()) ++count;
  return count;
}

Int32 LodObject::GetCurrentLevel() const {
  const Int32 count = GetLevelCount();
  // Zero levels are handled apart because std::clamp needs its lower bound not to exceed its upper
  // one, and count - 1 would be -1. With four levels, a setting of -2 gives 0 and 9 gives 3.
  return count == 0 ? 0 : std::clamp<Int32>(_data.GetInt32(LODOBJECT_MANUAL_LEVEL), 0, count - 1);
}

// The ids of the levels are consecutive, so level 3 uses LODOBJECT_SHOW_FIRST + 3. The level is
// not checked against GetLevelCount.
Int32 LodObject::GetShowSwitchId(Int32 level) const { return LODOBJECT_SHOW_FIRST + level; }
Int32 LodObject::GetObjectListId(Int32 level) const { return LODOBJECT_LIST_FIRST + level; }

namespace host_registry {

void RegisterGeneratorTypes() {
  // The later lambdas capture this one by value, so they stay valid after this function has
  // returned, when objects are created.
  const auto enabled = [](BaseList2D* e) { e->GetDataInstance()->SetBool(ID_BASEOBJECT_GENERATOR_FLAG, true); };
  struct Plain {
    Int32 id;
    const char* name;
    Int32 info;
  };
  // OBJECT_INPUT has an effect beyond its meaning as info: CacheKey in objects.cpp adds the
  // children's dirty counts only for types that carry it. A changed child therefore outdates a
  // cloner's cache but not a Python generator's.
  const Plain plainGenerators[] = {{Opython, "Python Generator", OBJECT_GENERATOR},
                                   {Ocloner, "Cloner", OBJECT_GENERATOR | OBJECT_INPUT},
                                   {Omatrix, "Matrix", OBJECT_GENERATOR}};
  for (const auto& [id, name, info] : plainGenerators) {
    auto reg = Generator(id, name, info, &HandCacheGenerator::Alloc);
    reg.initDefaults = enabled;
    RegisterHostType(std::move(reg));
  }
  {
    auto reg = Generator(Oinstance, "Instance", OBJECT_GENERATOR, &InstanceGenerator::Alloc);
    reg.elementClass = HostElementClass::InstanceObject;
    reg.initDefaults = [enabled](BaseList2D* e) {
      enabled(e);
      e->GetDataInstance()->SetInt32(INSTANCEOBJECT_MODE, 0);
    };
    RegisterHostType(std::move(reg));
  }
  {
    auto reg = Generator(Oalembicgenerator, "Alembic", OBJECT_GENERATOR, &AlembicGenerator::Alloc);
    reg.initDefaults = [enabled](BaseList2D* e) {
      enabled(e);
      e->GetDataInstance()->SetBool(ALEMBICOBJECT_PRIVATE_COPY, false);
    };
    RegisterHostType(std::move(reg));
  }
  {
    auto reg = Generator(Osds, "Subdivision Surface", OBJECT_GENERATOR | OBJECT_INPUT, &SubdivisionSurfaceGenerator::Alloc);
    reg.initDefaults = [enabled](BaseList2D* e) {
      enabled(e);
      e->GetDataInstance()->SetInt32(SDSOBJECT_SUBEDITOR, 2);
      e->GetDataInstance()->SetInt32(SDSOBJECT_SUBRAY, 2);
      e->GetDataInstance()->SetInt32(SDSOBJECT_SUBDIVIDE_UV, SDSOBJECT_SUBDIVIDE_UV_STANDARD);
      e->GetDataInstance()->SetInt32(SDSOBJECT_TYPE, SDSOBJECT_TYPE_CATMULLCLARK);
    };
    RegisterHostType(std::move(reg));
  }
  {
    auto reg = Generator(Olod, "LOD", OBJECT_GENERATOR | OBJECT_INPUT, &LodGenerator::Alloc);
    reg.elementClass = HostElementClass::LodObject;
    reg.initDefaults = [enabled](BaseList2D* e) {
      enabled(e);
      BaseContainer* bc = e->GetDataInstance();
      bc->SetInt32(LODOBJECT_MODE, 0);
      bc->SetBool(LODOBJECT_RENDER_FIRST, false);
      bc->SetFloat(LODOBJECT_BLEND, 0.0);
      bc->SetInt32(LODOBJECT_MANUAL_LEVEL, 0);
    };
    RegisterHostType(std::move(reg));
  }
}

}  // namespace host_registry
