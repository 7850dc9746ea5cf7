#pragma once
// Deterministic procedural noises for shading rules: gradient noise, fractal sums of it and
// cellular (Worley) noise. The same point and seed give the same value on every machine.
#include "raycast/raycast_math.h"

namespace ox::shading {

// Gradient noise at `p`, about -1 to 1, 0 at the lattice points.
float GradientNoise(raycast::Vec3 p, int seed);

// A fractal sum of `octaves` layers (a fraction of the last layer for fractional counts),
// each `lacunarity` times finer and `gain` times weaker than the one before; scaled to
// about -1 to 1. `absolute` sums the layers' magnitudes (turbulence) and answers 0 to 1.
float FractalNoise(raycast::Vec3 p, float octaves, float lacunarity, float gain, bool absolute, int seed);

// Cellular noise: the distance to the nearest and second nearest feature point (one per
// unit cell, placed by `randomness`) and a value 0 to 1 that belongs to the nearest cell.
struct CellSample {
  float f1 = 0, f2 = 0;
  float cell_value = 0;
  raycast::Vec3 cell_colour;
};
CellSample CellNoise(raycast::Vec3 p, float randomness, int seed);

// A hash of integers to 0 to 1.
float HashToUnit(int a, int b, int c, int seed);

}  // namespace ox::shading
