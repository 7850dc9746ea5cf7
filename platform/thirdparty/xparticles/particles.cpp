/*
 * Computes the particles from scratch for a given time, with no simulation state carried from one
 * frame to the next. Birth order alone fixes a particle's id and starting point, so rebuilding at
 * another time finds the same particle further along its path.
 */
#include "particles.h"

#include <cmath>
#include <cstdint>

namespace xparticles {
namespace {

// A number in [0, 1) fixed by the seed and the particle's number.
Float Scatter(Int32 seed, Int32 number, std::uint64_t axis) {
  std::uint64_t z = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(seed)) << 32) ^
                    static_cast<std::uint32_t>(number) ^ (axis * 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  // Dropping 11 bits leaves 53, which a double holds exactly; dividing by 2^53 keeps the result
  // below 1.
  return static_cast<Float>(z >> 11) / 9007199254740992.0;
}

}  // namespace

void EmitParticles(const EmitterSettings& settings, const Matrix& emitterMg, Float seconds, std::vector<XPParticle>& out) {
  out.clear();
  // The negated comparisons also turn away NaN.
  if (!(settings.birthRate > 0.0) || !(seconds >= 0.0) || !(settings.life > 0.0)) return;
  // Births at 0, 1 / rate, 2 / rate, ... up to now; those older than their life are gone.
  const Float born = std::floor(seconds * settings.birthRate + 1e-9) + 1.0;
  // At rate 30 and 1 second, born is 30 + 1 = 31, counting the birth at time 0. The limit also
  // keeps the cast to Int32 in range.
  if (born > 1e6) return;  // more than the plug-in keeps
  const Vector axis = emitterMg.v3.GetNormalized();
  const Vector velocity = axis * settings.speed;
  for (Int32 number = 0; number < static_cast<Int32>(born); ++number) {
    const Float age = seconds - number / settings.birthRate;
    if (age >= settings.life) continue;
    XPParticle p;
    p.id = number + 1;
    p.group = settings.group;
    p.uv = Vector(Scatter(settings.seed, number, 1), Scatter(settings.seed, number, 2), 0.0);
    const Vector start((p.uv.x - 0.5) * settings.width, (p.uv.y - 0.5) * settings.width, 0.0);
    // The emitter's present matrix places every start, so moving the emitter carries its living
    // particles along.
    p.position = emitterMg * start + velocity * age;
    p.velocity = velocity;
    p.age = age;
    p.life = settings.life;
    p.color = settings.color;
    p.radius = settings.radius;
    p.speed = settings.speed;
    p.distance = settings.speed * age;
    p.matrix = Matrix(p.position, emitterMg.v1.GetNormalized(), emitterMg.v2.GetNormalized(), axis);
    out.push_back(p);
  }
  for (std::size_t i = 0; i < out.size(); ++i) {
    // The links hold the vector's address, so records copied into another vector would still point
    // here.
    out[i].list = &out;
    out[i].index = i;
  }
}

}  // namespace xparticles
