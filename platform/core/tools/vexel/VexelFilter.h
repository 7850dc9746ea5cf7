// The edge-preserving filter of the stand-in denoiser: non-local means over patches. Each
// pixel becomes the weighted mean of the pixels in its search window whose surrounding
// patches look alike in the guide planes; patches that differ by more than the noise
// explains get next to no weight, so edges stay sharp while flat noisy areas average out.
#pragma once
#include <vector>

// One image channel, row after row.
using Plane = std::vector<float>;

struct FilterSettings {
  int width = 0;
  int height = 0;
  int patchRadius = 3;
  int searchRadius = 9;
  double strength = 0.5;  // 0.5 filters at the noise level
  int threads = 1;
};

// Estimates the noise variance of a plane from its neighbour differences (median absolute
// difference, robust against edges).
double EstimateNoiseVariance(const Plane& plane, int width, int height);

// Filters the planes in place. The weights come from the guide planes (each scaled by its
// noise variance) and, when given, the per-pixel variance plane of the first guide; every
// plane of values gets the same weights. Non-finite values count as 0.
void FilterPlanes(const FilterSettings& settings, const std::vector<const Plane*>& guides,
                  const std::vector<double>& guideVariances, const Plane* pixelVariance, std::vector<Plane*>& values);
