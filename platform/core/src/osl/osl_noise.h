#pragma once
// The noises of the language's noise functions: gradient noise (about -1 to 1, 0 at every
// lattice point) and cell noise (one value from 0 to 1 per unit cell), in three dimensions;
// fewer dimensions take 0 for the others. `seed` picks one of several independent fields (the
// components of a colour noise).
namespace ox::osl {

float GradientNoise(float x, float y, float z, int seed);
float CellNoise(float x, float y, float z, int seed);
// As cell noise, but per point rather than per cell.
float HashNoise(float x, float y, float z, int seed);

}  // namespace ox::osl
