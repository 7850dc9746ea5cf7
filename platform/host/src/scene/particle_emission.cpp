// The emitter's simulation: the particles of the document's time, reckoned from the
// emitter's settings alone, so that any time can be evaluated in any order and gives the
// same particles every time (as a cached simulation would).
#include "particle_emission_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "c4d_hosttypes.h"
#include "c4d_memory.h"

namespace host_scene {
namespace {

// Particles an emitter holds at most: a birth rate and a time that ask for more are cut.
constexpr double kMaxParticles = 1000000.0;

// A number in [0, 1) for one draw of a particle: the same seed, particle and draw give the
// same number.
double Draw(std::int32_t seed, std::int64_t particle, int draw) {
  std::uint64_t x = static_cast<std::uint64_t>(static_cast<std::uint32_t>(seed)) * 0x9E3779B97F4A7C15ull ^
                    static_cast<std::uint64_t>(particle) * 0xBF58476D1CE4E5B9ull ^ static_cast<std::uint64_t>(draw + 1);
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBull;
  x ^= x >> 31;
  return static_cast<double>(x >> 11) / 9007199254740992.0;  // 2^53
}

// A value varied by up to `share` of itself either way.
double Varied(double value, double share, double draw) {
  return value * (1.0 + std::clamp(share, 0.0, 1.0) * (2.0 * draw - 1.0));
}

// Whether the emitter holds these particles already.
bool Holds(const ParticleObject& emitter, const BaseDocument& doc, const std::vector<UInt32>& flags,
           const std::vector<Matrix>& matrices) {
  const auto* tag = static_cast<const VariableTag*>(emitter.GetTag(Tparticle));
  if (!tag) return flags.empty();  // no particles yet, none born
  if (tag->GetDataCount() != static_cast<Int32>(flags.size())) return false;
  if (!std::equal(flags.begin(), flags.end(), static_cast<const UInt32*>(tag->GetLowlevelDataAddressR()))) return false;
  Float64* records = emitter.GetParticleMatrices(&doc);
  bool same = true;
  for (std::size_t i = 0; same && records && i < matrices.size(); ++i)
    same = Vector(records[i * 13], records[i * 13 + 1], records[i * 13 + 2]) == matrices[i].off;
  DeleteMem(records);
  return same;
}

}  // namespace

void SetEmitterDefaults(ParticleObject& emitter) {
  BaseContainer* bc = emitter.GetDataInstance();
  bc->SetFloat(kEmitterBirthRate, 10.0);
  bc->SetTime(kEmitterStart, BaseTime(0.0));
  bc->SetTime(kEmitterStop, BaseTime(5.0));
  bc->SetInt32(kEmitterSeed, 0);
  bc->SetTime(kEmitterLifetime, BaseTime(20.0));
  bc->SetFloat(kEmitterLifetimeShare, 0.0);
  bc->SetFloat(kEmitterSpeed, 150.0);
  bc->SetFloat(kEmitterSpeedShare, 0.0);
  bc->SetFloat(kEmitterSizeX, 100.0);
  bc->SetFloat(kEmitterSizeY, 100.0);
}

void EmitParticles(ParticleObject& emitter, const BaseDocument& doc) {
  BaseContainer& bc = *emitter.GetDataInstance();
  if (bc.GetBool(kEmitterSetByHand)) return;
  // A switched-off emitter gives birth to nothing.
  const double rate = bc.GetBool(ID_BASEOBJECT_GENERATOR_FLAG, true) ? std::max(bc.GetFloat(kEmitterBirthRate), 0.0) : 0.0;
  const double start = bc.GetTime(kEmitterStart).Get();
  const double now = doc.GetTime().Get();
  const std::int32_t seed = bc.GetInt32(kEmitterSeed);
  // Particle k is born at start + k / rate, while that is before both the time and the stop.
  const double span = std::min(now, bc.GetTime(kEmitterStop).Get()) - start;
  const double born = rate > 0.0 && span > 0.0 ? std::min(std::ceil(span * rate), kMaxParticles) : 0.0;
  const auto count = static_cast<std::int64_t>(born);
  std::vector<UInt32> flags(static_cast<std::size_t>(count), 0);
  std::vector<Matrix> matrices(static_cast<std::size_t>(count));
  for (std::int64_t k = 0; k < count; ++k) {
    const double age = now - (start + static_cast<double>(k) / rate);
    const double lifetime = Varied(bc.GetTime(kEmitterLifetime).Get(), bc.GetFloat(kEmitterLifetimeShare), Draw(seed, k, 0));
    if (age >= lifetime) continue;  // died: listed, neither alive nor visible
    const double travelled = Varied(bc.GetFloat(kEmitterSpeed), bc.GetFloat(kEmitterSpeedShare), Draw(seed, k, 1)) * age;
    matrices[static_cast<std::size_t>(k)].off = Vector((Draw(seed, k, 2) - 0.5) * bc.GetFloat(kEmitterSizeX),
                                                       (Draw(seed, k, 3) - 0.5) * bc.GetFloat(kEmitterSizeY), travelled);
    flags[static_cast<std::size_t>(k)] = PARTICLEFLAGS_ALIVE | PARTICLEFLAGS_VISIBLE;
  }
  if (Holds(emitter, doc, flags, matrices)) return;  // an unchanged simulation leaves the emitter clean
  emitter.SetParticles(flags, matrices);
  bc.RemoveData(kEmitterSetByHand);
}

namespace {

// What the copies of an emitter's cache depend on beside the emitter itself: its children.
constexpr Int32 kCacheChildrenStamp = 1;

UInt32 ChildrenStamp(const BaseObject& emitter) {
  UInt32 stamp = 0;
  for (const BaseObject* c = emitter.GetDown(); c; c = c->GetNext()) stamp += c->GetHDirty(HDIRTYFLAGS_ALL) + c->GetDirty(DIRTYFLAGS_ALL) + 1;
  return stamp;
}

}  // namespace

void BuildEmitterCache(ParticleObject& emitter) {
  const BaseContainer& bc = *emitter.GetDataInstance();
  std::vector<BaseObject*> children;
  for (BaseObject* c = emitter.GetDown(); c; c = c->GetNext()) children.push_back(c);
  if (!bc.GetBool(kEmitterShowObjects) || children.empty()) {
    if (emitter.GetCache()) emitter.SetCache(nullptr);
    return;
  }
  const UInt32 stamp = ChildrenStamp(emitter);
  BaseObject* cache = emitter.GetCache();
  if (cache && !emitter.CheckCache() && cache->GetDataInstance()->GetInt32(kCacheChildrenStamp) == static_cast<Int32>(stamp))
    return;
  BaseObject* group = BaseObject::Alloc(Onull);
  if (!group) return;
  group->SetName(emitter.GetName());
  group->GetDataInstance()->SetInt32(kCacheChildrenStamp, static_cast<Int32>(stamp));
  const auto* tag = static_cast<const VariableTag*>(emitter.GetTag(Tparticle));
  const Int32 count = tag ? tag->GetDataCount() : 0;
  const auto* flags = tag ? static_cast<const UInt32*>(tag->GetLowlevelDataAddressR()) : nullptr;
  Float64* records = emitter.GetParticleMatrices(emitter.GetDocument());
  BaseObject* last = nullptr;
  for (Int32 k = 0; records && k < count; ++k) {
    if ((flags[k] & (PARTICLEFLAGS_ALIVE | PARTICLEFLAGS_VISIBLE)) != (PARTICLEFLAGS_ALIVE | PARTICLEFLAGS_VISIBLE)) continue;
    const BaseObject* child = children[static_cast<std::size_t>(k) % children.size()];
    auto* copy = static_cast<BaseObject*>(child->GetClone(COPYFLAGS_NONE, nullptr));
    if (!copy) continue;
    // The copy keeps the child's own axes and stands at the particle, in the emitter's space.
    Matrix placed = child->GetMl();
    placed.off = Vector(records[k * 13], records[k * 13 + 1], records[k * 13 + 2]);
    copy->SetMl(placed);
    if (last)
      copy->InsertAfter(last);
    else
      copy->InsertUnder(group);
    last = copy;
  }
  DeleteMem(records);
  emitter.SetCache(group);
}

}  // namespace host_scene
