/*
 * Computes repeatable noise without tables or state: integer coordinates and a seed are hashed,
 * and the hash becomes either a value or a gradient. Gradient noise blends the eight corners
 * around a point, while the other two noises scale a single hash to a fraction.
 */
#include "osl_noise.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace ox::osl {
namespace {

// Each step can be undone (the multipliers are odd), so different inputs never give the same
// result. Zero maps to zero.
uint32_t Mix(uint32_t h) {
  h ^= h >> 16;
  h *= 0x7feb352dU;
  h ^= h >> 15;
  h *= 0x846ca68bU;
  h ^= h >> 16;
  return h;
}

uint32_t HashCell(int x, int y, int z, int seed) {
  // The added constant keeps seed 0 from starting at zero, which Mix would leave unchanged.
  uint32_t h = Mix(static_cast<uint32_t>(seed) * 0x9e3779b9U + 0x632be5abU);
  h = Mix(h ^ static_cast<uint32_t>(x));
  h = Mix(h ^ static_cast<uint32_t>(y));
  return Mix(h ^ static_cast<uint32_t>(z));
}

// Keeps the top 24 bits, which a float holds exactly, so the largest result is 16777215/16777216,
// still below 1.
float Unit(uint32_t h) { return static_cast<float>(h >> 8) * (1.0f / 16777216.0f); }

float Fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }

// The dot of the lattice point's gradient (one of twelve cube edges) with the offset.
float Gradient(uint32_t h, float x, float y, float z) {
  static constexpr float kGradients[12][3] = {{1, 1, 0}, {-1, 1, 0}, {1, -1, 0}, {-1, -1, 0}, {1, 0, 1}, {-1, 0, 1},
                                              {1, 0, -1}, {-1, 0, -1}, {0, 1, 1}, {0, -1, 1}, {0, 1, -1}, {0, -1, -1}};
  const float* g = kGradients[h % 12];
  return g[0] * x + g[1] * y + g[2] * z;
}

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// Lattice coordinates of far-out points wrap rather than overflow.
int Cell(float x) {
  // Rounds down, not toward zero: -0.5 belongs to cell -1, where a bare cast would give 0.
  const double f = std::floor(static_cast<double>(x));
  // Written as a negation so that NaN also lands in cell 0.
  if (!(f > -2147483648.0 && f < 2147483647.0)) return 0;
  return static_cast<int>(f);
}

}  // namespace

float GradientNoise(float x, float y, float z, int seed) {
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return 0.0f;
  const int xi = Cell(x), yi = Cell(y), zi = Cell(z);
  const float xf = x - std::floor(x), yf = y - std::floor(y), zf = z - std::floor(z);
  const float u = Fade(xf), v = Fade(yf), w = Fade(zf);
  float corners[8];
  for (int c = 0; c < 8; ++c) {
    // The bits of c choose the corner: c = 5 is dx 1, dy 0, dz 1.
    const int dx = c & 1, dy = (c >> 1) & 1, dz = (c >> 2) & 1;
    corners[c] = Gradient(HashCell(xi + dx, yi + dy, zi + dz, seed), xf - dx, yf - dy, zf - dz);
  }
  const float x00 = Lerp(corners[0], corners[1], u), x10 = Lerp(corners[2], corners[3], u);
  const float x01 = Lerp(corners[4], corners[5], u), x11 = Lerp(corners[6], corners[7], u);
  return Lerp(Lerp(x00, x10, v), Lerp(x01, x11, v), w);
}

float CellNoise(float x, float y, float z, int seed) { return Unit(HashCell(Cell(x), Cell(y), Cell(z), seed)); }

float HashNoise(float x, float y, float z, int seed) {
  uint32_t bits[3];
  std::memcpy(&bits[0], &x, 4);
  std::memcpy(&bits[1], &y, 4);
  std::memcpy(&bits[2], &z, 4);
  return Unit(HashCell(static_cast<int>(bits[0]), static_cast<int>(bits[1]), static_cast<int>(bits[2]), seed));
}

}  // namespace ox::osl
