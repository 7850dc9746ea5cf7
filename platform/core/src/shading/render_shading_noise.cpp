/*
 * Builds repeatable gradient, fractal and cellular noise from one integer hash. Hash is the sole
 * source of randomness: Corner takes four of its bits to pick a gradient, CellNoise cuts it into
 * three ten-bit offsets, and HashToUnit scales 24 bits to a fraction. GradientNoise blends the
 * eight corners around a point, and FractalNoise sums it at changing frequency and weight. No
 * state is kept between calls, so a result depends on the arguments alone.
 */
#include "render_shading_noise.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ox::shading {
namespace {

using raycast::Vec3;

// Integer coordinates mixed by large odd constants, then avalanched.
inline uint32_t Hash(int a, int b, int c, int seed) {
  // The casts to unsigned let negative coordinates and overflowing products wrap in a defined way;
  // signed overflow would be undefined.
  uint32_t h = static_cast<uint32_t>(a) * 0x8DA6B343u ^ static_cast<uint32_t>(b) * 0xD8163841u ^
               static_cast<uint32_t>(c) * 0xCB1AB31Fu ^ static_cast<uint32_t>(seed) * 0x165667B1u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  return h ^ (h >> 15);
}

// Runs from 0 to 1 with zero slope at both ends, which hides the cell borders; 0.5 stays 0.5.
float Fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

// The gradient of a lattice corner (one of the twelve cube-edge directions; four of them
// twice, so that sixteen entries cover them) dotted with the offset from it.
inline float Corner(int x, int y, int z, float dx, float dy, float dz, int seed) {
  static constexpr float kGradients[16][3] = {{1, 1, 0}, {-1, 1, 0}, {1, -1, 0}, {-1, -1, 0}, {1, 0, 1},  {-1, 0, 1},
                                              {1, 0, -1}, {-1, 0, -1}, {0, 1, 1}, {0, -1, 1}, {0, 1, -1}, {0, -1, -1},
                                              {1, 1, 0}, {-1, 1, 0}, {0, 1, 1}, {0, -1, 1}};
  const float* g = kGradients[Hash(x, y, z, seed) & 15u];
  return g[0] * dx + g[1] * dy + g[2] * dz;
}

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace

float HashToUnit(int a, int b, int c, int seed) {
  // 24 bits fit a float exactly, and dividing by the largest of them makes both 0 and 1 reachable.
  return static_cast<float>(Hash(a, b, c, seed) & 0xFFFFFFu) / static_cast<float>(0xFFFFFF);
}

float GradientNoise(Vec3 p, int seed) {
  const float fx = std::floor(p.x), fy = std::floor(p.y), fz = std::floor(p.z);
  // The floor comes before the cast, which alone would cut towards zero: -0.25 belongs to cell -1
  // with offset 0.75.
  const int x = static_cast<int>(fx), y = static_cast<int>(fy), z = static_cast<int>(fz);
  const float dx = p.x - fx, dy = p.y - fy, dz = p.z - fz;
  const float u = Fade(dx), v = Fade(dy), w = Fade(dz);
  const float x00 = Lerp(Corner(x, y, z, dx, dy, dz, seed), Corner(x + 1, y, z, dx - 1, dy, dz, seed), u);
  const float x10 = Lerp(Corner(x, y + 1, z, dx, dy - 1, dz, seed), Corner(x + 1, y + 1, z, dx - 1, dy - 1, dz, seed), u);
  const float x01 = Lerp(Corner(x, y, z + 1, dx, dy, dz - 1, seed), Corner(x + 1, y, z + 1, dx - 1, dy, dz - 1, seed), u);
  const float x11 =
      Lerp(Corner(x, y + 1, z + 1, dx, dy - 1, dz - 1, seed), Corner(x + 1, y + 1, z + 1, dx - 1, dy - 1, dz - 1, seed), u);
  return std::clamp(Lerp(Lerp(x00, x10, v), Lerp(x01, x11, v), w), -1.0f, 1.0f);
}

float FractalNoise(Vec3 p, float octaves, float lacunarity, float gain, bool absolute, int seed) {
  octaves = std::clamp(octaves, 0.0f, 16.0f);
  float sum = 0.0f, weight = 1.0f, total = 0.0f, frequency = 1.0f;
  for (int i = 0; static_cast<float>(i) < octaves; ++i) {
    // With 2.5 octaves the shares are 1, 1 and 0.5, so a layer fades in smoothly as the count
    // grows.
    const float share = std::min(octaves - static_cast<float>(i), 1.0f);
    // A seed of its own keeps a layer from repeating the pattern of the one before.
    float n = GradientNoise(p * frequency, seed + i * 131);
    if (absolute) n = std::fabs(n);
    sum += n * weight * share;
    total += weight * share;
    weight *= gain;
    frequency *= lacunarity;
  }
  // Zero octaves skip the loop and leave total at 0, which gives 0 here instead of a division by
  // zero.
  return total > 0.0f ? sum / total : 0.0f;
}

CellSample CellNoise(Vec3 p, float randomness, int seed) {
  const float fx = std::floor(p.x), fy = std::floor(p.y), fz = std::floor(p.z);
  const int x = static_cast<int>(fx), y = static_cast<int>(fy), z = static_cast<int>(fz);
  // Squared distances while searching; one hash places a cell's feature point (ten bits
  // per axis).
  constexpr float kTenBits = 1.0f / 1023.0f;
  float d1 = 1e30f, d2 = 1e30f;
  int nearest[3] = {x, y, z};
  for (int k = -1; k <= 1; ++k)
    for (int j = -1; j <= 1; ++j)
      for (int i = -1; i <= 1; ++i) {
        const int cx = x + i, cy = y + j, cz = z + k;
        const uint32_t h = Hash(cx, cy, cz, seed);
        // Randomness 0 puts the point at the cell's centre, 1 anywhere within the cell.
        const Vec3 feature{static_cast<float>(cx) + 0.5f + randomness * (static_cast<float>(h & 1023u) * kTenBits - 0.5f),
                           static_cast<float>(cy) + 0.5f + randomness * (static_cast<float>((h >> 10) & 1023u) * kTenBits - 0.5f),
                           static_cast<float>(cz) + 0.5f + randomness * (static_cast<float>((h >> 20) & 1023u) * kTenBits - 0.5f)};
        const Vec3 offset = feature - p;
        const float d = raycast::Dot(offset, offset);
        if (d < d1) {
          // The old nearest distance must move to d2 before d1 is overwritten.
          d2 = d1;
          d1 = d;
          nearest[0] = cx, nearest[1] = cy, nearest[2] = cz;
        } else if (d < d2) {
          d2 = d;
        }
      }
  CellSample out;
  out.f1 = std::sqrt(d1);
  out.f2 = std::sqrt(d2);
  const int cx = nearest[0], cy = nearest[1], cz = nearest[2];
  // Seeds apart from the one that placed the point keep value and colour independent of its
  // position.
  out.cell_value = HashToUnit(cx, cy, cz, seed + 3);
  out.cell_colour = {HashToUnit(cx, cy, cz, seed + 4), HashToUnit(cx, cy, cz, seed + 5), HashToUnit(cx, cy, cz, seed + 6)};
  return out;
}

}  // namespace ox::shading
