/*
 * Stores particles, their groups and their data channels, and answers lookups of the particle
 * libraries. A particle's id is its index in the master system's particle array, and groups hold
 * ids rather than particles. Reads through an id that names no particle give a default, and writes
 * through one do nothing. Writes that take effect raise a shared change counter, even when the new
 * value equals the old. Separately, particle group objects carry a plain list of ids, which the
 * library's function table hands out.
 */
#include "c4d_particles.h"

#include <map>

#include "c4d_baseobject.h"
#include "c4d_memory.h"
#include "elements/registry_internal.h"
#include "elements/libraries_internal.h"

Int32 TP_PGroup::GetParticleId(Int32 index) const {
  return index >= 0 && index < GetParticleCount() ? _particles[index] : -1;
}

// Walks the tree depth first by scanning the flat group list for children of `parent`, so a group
// comes before its subgroups. A null parent selects the top-level groups.
void TP_MasterSystem::AppendGroups(const TP_PGroup* parent, std::vector<TP_PGroup*>& out, Int32 type,
                                   Bool subgroups) const {
  for (const auto& group : _groups) {
    if (group->_parent != parent) continue;
    // An empty group is left out under kGroupsWithParticles, but its subgroups are still visited,
    // since they may hold particles.
    if (type != kGroupsWithParticles || group->GetParticleCount() > 0) out.push_back(group.get());
    if (subgroups) AppendGroups(group.get(), out, type, subgroups);
  }
}

// The root itself comes first in the result if it passes the type test. With a null list the call
// only counts.
Int32 TP_MasterSystem::GetParticleGroups(TP_PGroup* root, TP_PGroupArray* list, Int32 type, Bool subgroups) const {
  std::vector<TP_PGroup*> groups;
  if (root && (type != kGroupsWithParticles || root->GetParticleCount() > 0)) groups.push_back(root);
  AppendGroups(root, groups, type, subgroups);
  if (!list) return static_cast<Int32>(groups.size());
  // A capacity above zero marks an array allocated by an earlier call. That one is freed here, so
  // the caller may pass the same list again.
  if (list->capacity > 0) DeleteMem(list->elements);
  // An empty list points at itself, with a capacity of 0 that keeps the next call from freeing
  // that address.
  list->elements = reinterpret_cast<TP_PGroup**>(list);
  list->count = list->capacity = 0;
  if (!groups.empty()) {
    list->elements = NewMemClear<TP_PGroup*>(static_cast<Int>(groups.size()));
    for (size_t i = 0; i < groups.size(); ++i) list->elements[i] = groups[i];
    list->count = list->capacity = static_cast<Int64>(groups.size());
  }
  return static_cast<Int32>(groups.size());
}

// False both for a dead particle and for an id outside the array.
Bool TP_MasterSystem::Alive(Int32 particleId) const {
  return particleId >= 0 && particleId < static_cast<Int32>(_particles.size()) && _particles[particleId].alive;
}

// A dead particle still gives its last matrix, as only the id's range is tested.
Matrix TP_MasterSystem::GetMatrix(Int32 particleId) const {
  return particleId >= 0 && particleId < static_cast<Int32>(_particles.size()) ? _particles[particleId].matrix : Matrix();
}

Bool TP_MasterSystem::CopyInto(C4DAtom* destAtom, Int32 flags, AliasTrans* trans) const {
  if (!BaseSceneHook::CopyInto(destAtom, flags, trans)) return false;
  auto* dest = static_cast<TP_MasterSystem*>(destAtom);
  std::map<const TP_PGroup*, TP_PGroup*> copies;
  // The destination's former groups are destroyed here, so pointers to them end with this call.
  dest->_groups.clear();
  for (const auto& group : _groups) {
    dest->_groups.push_back(std::make_unique<TP_PGroup>(*group));
    copies[group.get()] = dest->_groups.back().get();
  }
  // The copied groups still point at parents in the source system. They are redirected through the
  // map once every copy exists, so the order of the list doesn't matter. A parent from outside
  // this system would make at() throw.
  for (const auto& group : dest->_groups)
    if (group->_parent) group->_parent = copies.at(group->_parent);
  // Ids are indices, so the ids in the copied groups stay valid once the array is copied in the
  // same order.
  dest->_particles = _particles;
  dest->_channels = _channels;
  dest->_changeValue = _changeValue;
  return true;
}

// The system owns the group, and the returned pointer survives later allocations because the list
// holds unique pointers.
TP_PGroup* TP_MasterSystem::AllocParticleGroup(const String& name, TP_PGroup* parent) {
  auto group = std::make_unique<TP_PGroup>();
  group->_name = name;
  group->_parent = parent;
  _groups.push_back(std::move(group));
  ++_changeValue;
  return _groups.back().get();
}

Int32 TP_MasterSystem::AllocParticle(TP_PGroup* group, const Matrix& matrix) {
  if (!group) return -1;
  // The next free index becomes the id: with 5 particles stored, the new one gets id 5.
  const Int32 id = static_cast<Int32>(_particles.size());
  Particle particle;
  particle.alive = true;
  particle.matrix = matrix;
  _particles.push_back(particle);
  group->_particles.push_back(id);
  ++_changeValue;
  return id;
}

// Killing a particle only clears its flag. Its slot and its entry in the group stay, so the other
// ids don't shift.
void TP_MasterSystem::SetAlive(Int32 particleId, Bool alive) {
  if (particleId < 0 || particleId >= static_cast<Int32>(_particles.size())) return;
  _particles[particleId].alive = alive;
  ++_changeValue;
}

void TP_MasterSystem::SetMatrix(Int32 particleId, const Matrix& matrix) {
  if (particleId < 0 || particleId >= static_cast<Int32>(_particles.size())) return;
  _particles[particleId].matrix = matrix;
  ++_changeValue;
}

// The pointer leads into the particle array and must not be held across AllocParticle, which may
// move the storage.
TP_MasterSystem::Particle* TP_MasterSystem::Find(Int32 particleId) {
  return particleId >= 0 && particleId < static_cast<Int32>(_particles.size()) ? &_particles[particleId] : nullptr;
}

const TP_MasterSystem::Particle* TP_MasterSystem::Find(Int32 particleId) const {
  return particleId >= 0 && particleId < static_cast<Int32>(_particles.size()) ? &_particles[particleId] : nullptr;
}

Vector TP_MasterSystem::Velocity(Int32 particleId) const {
  const Particle* p = Find(particleId);
  return p ? p->velocity : Vector();
}
Float TP_MasterSystem::Size(Int32 particleId) const {
  const Particle* p = Find(particleId);
  return p ? p->size : 0.0;
}
Float TP_MasterSystem::Mass(Int32 particleId) const {
  const Particle* p = Find(particleId);
  return p ? p->mass : 0.0;
}
BaseTime TP_MasterSystem::Age(Int32 particleId) const {
  const Particle* p = Find(particleId);
  return p ? p->age : BaseTime();
}
// An unknown particle has scale 1 on each axis, unlike size and mass, which fall back to 0.
Vector TP_MasterSystem::Scale(Int32 particleId) const {
  const Particle* p = Find(particleId);
  return p ? p->scale : Vector(1.0, 1.0, 1.0);
}
Vector TP_MasterSystem::Color(Int32 particleId) const {
  const Particle* p = Find(particleId);
  return p ? p->color : Vector();
}

String TP_MasterSystem::GetDataChannelName(Int32 channel) const {
  return channel >= 0 && channel < GetDataChannelCount() ? _channels[channel].name : String();
}
Int32 TP_MasterSystem::GetDataChannelType(Int32 channel) const {
  return channel >= 0 && channel < GetDataChannelCount() ? _channels[channel].type : 0;
}
GeData TP_MasterSystem::GetData(Int32 particleId, Int32 channel) const {
  const Particle* p = Find(particleId);
  // A particle's data can be shorter than the channel list, because SetData grows it only on
  // demand. A channel never written reads as empty GeData.
  if (!p || channel < 0 || channel >= static_cast<Int32>(p->data.size())) return GeData();
  return p->data[channel];
}

void TP_MasterSystem::SetVelocity(Int32 particleId, const Vector& velocity) {
  if (Particle* p = Find(particleId)) p->velocity = velocity, ++_changeValue;
}
void TP_MasterSystem::SetSize(Int32 particleId, Float size) {
  if (Particle* p = Find(particleId)) p->size = size, ++_changeValue;
}
void TP_MasterSystem::SetMass(Int32 particleId, Float mass) {
  if (Particle* p = Find(particleId)) p->mass = mass, ++_changeValue;
}
void TP_MasterSystem::SetAge(Int32 particleId, const BaseTime& age) {
  if (Particle* p = Find(particleId)) p->age = age, ++_changeValue;
}
void TP_MasterSystem::SetScale(Int32 particleId, const Vector& scale) {
  if (Particle* p = Find(particleId)) p->scale = scale, ++_changeValue;
}
void TP_MasterSystem::SetColor(Int32 particleId, const Vector& color) {
  if (Particle* p = Find(particleId)) p->color = color, ++_changeValue;
}

// The new channel's index is the old channel count. Existing particles aren't touched and get room
// for it at their first SetData.
Int32 TP_MasterSystem::AddDataChannel(const String& name, Int32 dataType) {
  _channels.push_back({name, dataType});
  ++_changeValue;
  return GetDataChannelCount() - 1;
}

void TP_MasterSystem::SetData(Int32 particleId, Int32 channel, const GeData& value) {
  Particle* p = Find(particleId);
  if (!p || channel < 0 || channel >= GetDataChannelCount()) return;
  // Grows just far enough for this channel: writing channel 2 of a particle without data makes 3
  // entries, the first two empty.
  if (static_cast<Int32>(p->data.size()) <= channel) p->data.resize(static_cast<size_t>(channel) + 1);
  p->data[channel] = value;
  ++_changeValue;
}

void ParticleGroupObject::SetParticleIds(const std::vector<Int32>& ids) {
  _ids = ids;
  SetDirty(DIRTYFLAGS_DATA);
}

// The base class copies first, and its failure leaves the destination's ids as they were.
Bool ParticleGroupObject::CopyInto(C4DAtom* dest, Int32 flags, AliasTrans* trans) const {
  if (!PointObject::CopyInto(dest, flags, trans)) return false;
  static_cast<ParticleGroupObject*>(dest)->_ids = _ids;
  return true;
}

namespace {
// The type is tested before the cast, so null or another kind of object gives a count of 0 and a
// null pointer. The pointer leads into the object's own list, so it holds only until the ids are
// next replaced.
const Int32* GroupParticleIds(const BaseObject* group, Int32* count) {
  const bool isGroup = group && (group->GetType() == Oparticlegroup || group->GetType() == Oparticlemultigroup);
  const auto* ids = isGroup ? &static_cast<const ParticleGroupObject*>(group)->GetParticleIds() : nullptr;
  if (count) *count = ids ? static_cast<Int32>(ids->size()) : 0;
  return ids && !ids->empty() ? ids->data() : nullptr;
}
}  // namespace

C4DLibrary* FindHostLibrary(Int32 id) {
  // Both tables are built once, on the first call, and live until the program ends, so callers may
  // keep the pointers.
  static ParticleLibrary particles = [] {
    ParticleLibrary library;
    library.GetParticleIds = &GroupParticleIds;
    library.size = static_cast<Int32>(sizeof(ParticleLibrary));
    library.version = 1;
    return library;
  }();
  // The Thinking Particles library: installed by the host whenever its particle system is;
  // the master system's calls stand in for its functions.
  static C4DLibrary thinkingParticles = [] {
    C4DLibrary library;
    library.size = static_cast<Int32>(sizeof(C4DLibrary));
    library.version = 1;
    return library;
  }();
  if (id == ID_THINKINGPARTICLES) return &thinkingParticles;
  return id == ID_PARTICLE_LIBRARY ? &particles : nullptr;
}
