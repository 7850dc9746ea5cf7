/*
 * Keeps particles and the tree of groups they belong to. A particle's id is its index in the
 * system's particle table, and groups hold only such ids, so state and matrix are looked up
 * through the system. Groups sit in one flat list and point to their parent; the tree is found by
 * scanning that list. Each change made here raises a shared change counter.
 */
#include "c4d_particles.h"

#include "c4d_memory.h"
#include "registry_internal.h"

Int32 TP_PGroup::GetParticleId(Int32 index) const {
  return index >= 0 && index < GetParticleCount() ? _particles[index] : -1;
}

// Walks depth first, a parent ahead of its subgroups. The particle filter drops a group from the
// result but not its subtree: an empty group with a filled subgroup still yields the subgroup.
void TP_MasterSystem::AppendGroups(const TP_PGroup* parent, std::vector<TP_PGroup*>& out, Int32 type,
                                   Bool subgroups) const {
  for (const auto& group : _groups) {
    if (group->_parent != parent) continue;
    if (type != kGroupsWithParticles || group->GetParticleCount() > 0) out.push_back(group.get());
    if (subgroups) AppendGroups(group.get(), out, type, subgroups);
  }
}

// A null root stands for the top level. Without a list the call only counts.
Int32 TP_MasterSystem::GetParticleGroups(TP_PGroup* root, TP_PGroupArray* list, Int32 type, Bool subgroups) const {
  std::vector<TP_PGroup*> groups;
  if (root && (type != kGroupsWithParticles || root->GetParticleCount() > 0)) groups.push_back(root);
  AppendGroups(root, groups, type, subgroups);
  if (!list) return static_cast<Int32>(groups.size());
  // Capacity, not the pointer, tells whether there is memory to free: an empty list's elements
  // points at the list itself.
  if (list->capacity > 0) DeleteMem(list->elements);
  list->elements = reinterpret_cast<TP_PGroup**>(list);
  list->count = list->capacity = 0;
  if (!groups.empty()) {
    list->elements = NewMemClear<TP_PGroup*>(static_cast<Int>(groups.size()));
    for (size_t i = 0; i < groups.size(); ++i) list->elements[i] = groups[i];
    list->count = list->capacity = static_cast<Int64>(groups.size());
  }
  return static_cast<Int32>(groups.size());
}

Bool TP_MasterSystem::Alive(Int32 particleId) const {
  return particleId >= 0 && particleId < static_cast<Int32>(_particles.size()) && _particles[particleId].alive;
}

Matrix TP_MasterSystem::GetMatrix(Int32 particleId) const {
  return particleId >= 0 && particleId < static_cast<Int32>(_particles.size()) ? _particles[particleId].matrix : Matrix();
}

TP_PGroup* TP_MasterSystem::AllocParticleGroup(const String& name, TP_PGroup* parent) {
  auto group = std::make_unique<TP_PGroup>();
  group->_name = name;
  group->_parent = parent;
  _groups.push_back(std::move(group));
  ++_changeValue;
  return _groups.back().get();
}

// The new id is the table size before the insert, so the first particle gets 0. Without a group
// nothing is made and -1 comes back.
Int32 TP_MasterSystem::AllocParticle(TP_PGroup* group, const Matrix& matrix) {
  if (!group) return -1;
  const Int32 id = static_cast<Int32>(_particles.size());
  _particles.push_back({true, matrix});
  group->_particles.push_back(id);
  ++_changeValue;
  return id;
}

// A particle that is no longer alive keeps its table slot and its place in its group, so other ids
// don't shift.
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
