/*
 * Reads a scale and a seeded variation from settings, then applies them to one radius or width at
 * a time. Read or ReadWidth comes first; each Apply with variation draws from the generator, so
 * results depend on call order unless Reseed precedes them.
 */
#include "plugin/objects/RadiusVariation.h"

#include <cmath>

#include "c4d_basecontainer.h"
#include "c4d_customdata.h"
#include "plugin/objects/PointShapes.h"
#include "plugin/util/ids/RendererIds.h"

void RadiusVariation::ReadVariation(const BaseContainer* settings, Int32 variationId, Int32 seedId, Int32 curveId) {
  variation = settings->GetFloat(variationId, 0.0);
  seed = settings->GetInt32(seedId, 0);
  if (variation <= 0.0) return;
  generator.Init(seed);
  curve = static_cast<const SplineData*>(settings->GetCustomDataType(curveId, CUSTOMDATATYPE_SPLINE));
}

void RadiusVariation::Read(const BaseContainer* settings) {
  if (!settings) return;
  scale = settings->GetFloat(POINT_RADIUS_SCALE, 1.0);
  ReadVariation(settings, POINT_RADIUS_VARIATION, POINT_RADIUS_SEED, POINT_RADIUS_CURVE);
}

void RadiusVariation::ReadWidth(const BaseContainer* settings) {
  if (!settings) return;
  scale = 1.0;
  ReadVariation(settings, ParamIds::kCurvesThicknessVariation, ParamIds::kCurvesThicknessSeed, ParamIds::kCurvesThicknessRamp);
}

bool RadiusVariation::IsActive() const { return scale != 1.0 || std::isnan(scale) || variation != 0.0; }

// The curve maps only the size of the draw, and the sign is put back afterwards. Without a curve,
// variation 0.5 and r = -0.4 give -0.2, so x = 10 at scale 2 becomes 16.
Float RadiusVariation::Apply(Float x) {
  if (!HasVariation()) return scale * x;
  const Float r = generator.Get11();
  Float amount = variation * std::fabs(r);
  if (curve) amount = curve->GetPoint(amount).y;
  if (r < 0.0) amount = -amount;
  return x * scale * (1.0 + amount);
}
