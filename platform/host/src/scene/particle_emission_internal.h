// The emitter's simulation (5109): its settings by id, as documents give them, and the
// evaluation that turns them into the particles of the document's time.
#pragma once
#include "c4d_types.h"

class BaseDocument;
class ParticleObject;

namespace host_scene {

// Particles are born at the birth rate per second from the start until the stop time, each
// at a random place of the emitter's rectangle (size x by size y around its origin, in its
// xy plane), and fly along its +z axis at their speed until their lifetime ends; speed and
// lifetime vary by their share (0 to 1) either way. The seed makes the randomness, so every
// evaluation at a time gives the same particles.
enum : Int32 {
  kEmitterBirthRate = 1001,     // Float, particles per second (10)
  kEmitterStart = 1003,         // BaseTime (0 s)
  kEmitterStop = 1004,          // BaseTime (5 s)
  kEmitterSeed = 1005,          // Int32 (0)
  kEmitterLifetime = 1006,      // BaseTime (20 s)
  kEmitterLifetimeShare = 1007, // Float (0)
  kEmitterSpeed = 1008,         // Float, units per second (150)
  kEmitterSpeedShare = 1009,    // Float (0)
  kEmitterSizeX = 1014,         // Float (100)
  kEmitterSizeY = 1015,         // Float (100)
  // Bool (off): the emitter shows its children at its particles, one copy of a child per
  // live particle in its cache, particle k copying child k modulo the children's count.
  kEmitterShowObjects = 1013,
  // Bool: the particles were set through ParticleObject::SetParticles (a test standing in
  // for the simulation), which the evaluation then keeps.
  kEmitterSetByHand = 1090,
};

// Writes the emitter's defaults into a new emitter's container.
void SetEmitterDefaults(ParticleObject& emitter);
// The particles of the document's time (nothing for an emitter set by hand).
void EmitParticles(ParticleObject& emitter, const BaseDocument& doc);
// The emitter's cache: with "Show Objects" on and children, a null holding the copies of the
// children at the live particles; none otherwise. Rebuilt only when the particles, the
// emitter or its children changed.
void BuildEmitterCache(ParticleObject& emitter);

}  // namespace host_scene
