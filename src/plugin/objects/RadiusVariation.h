// Varying radii and widths of generated points and curves: a scale, a variation amount drawn
// per point or curve from a seeded generator, and an optional curve that maps the amount.
// A value type; the curve is borrowed from the host container it was read from.
#pragma once
#include "c4d_types.h"
#include "plugin/util/maths/Units.h"

class BaseContainer;
class SplineData;

class RadiusVariation {
public:
  // Point-shape settings: scale, variation, seed and curve.
  void Read(const BaseContainer* settings);
  // Spline widths: the scale stays 1.
  void ReadWidth(const BaseContainer* settings);
  bool IsActive() const;
  bool HasVariation() const { return variation > 0.0; }
  void Reseed(Int32 index) { generator.Seed(index + seed); }
  // x · scale · (1 ± the drawn amount).
  Float Apply(Float x);

  Float scale = 1.0;
  Float variation = 0.0;
  Int32 seed = 0;

private:
  void ReadVariation(const BaseContainer* settings, Int32 variationId, Int32 seedId, Int32 curveId);

  RandomGenerator generator;
  const SplineData* curve = nullptr;
};
