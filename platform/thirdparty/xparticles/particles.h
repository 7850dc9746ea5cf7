// The particles of an emitter at a time, worked out from the emitter's settings: born at
// the birth rate from time 0 on, from a square round the emitter's origin, flying along its
// +z axis at its speed until their life ends. A particle handle is the address of one record
// of the list, so the list of an emitter stays as it is until its time or settings change.
#pragma once
#include <cstddef>
#include <vector>

#include "c4d.h"

struct XPParticle {
  Int32 id = 0;  // 1 for the first born
  Int32 group = 0;
  Vector position;  // global, host units
  Vector velocity;
  Float age = 0.0;
  Float life = 0.0;
  Vector color;
  Float radius = 0.0;
  Float speed = 0.0;
  Matrix matrix;  // the emitter's axes at the particle's place
  Float distance = 0.0;
  Vector uv;  // where in the square it started, 0..1
  const std::vector<XPParticle>* list = nullptr;
  std::size_t index = 0;
};

namespace xparticles {

struct EmitterSettings {
  Float birthRate = 30.0;
  Float speed = 100.0;
  Float radius = 5.0;
  Vector color{1.0, 1.0, 1.0};
  Float life = 10.0;
  Float width = 0.0;
  Int32 group = 0;
  Int32 seed = 0;
};

// The living particles at `seconds`, oldest first, each linked to its place in `out`.
void EmitParticles(const EmitterSettings& settings, const Matrix& emitterMg, Float seconds, std::vector<XPParticle>& out);

}  // namespace xparticles
