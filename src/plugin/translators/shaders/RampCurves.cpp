/*
 * Rebuilds host curves from the arrays of a renderer ramp node, one for splines and one for colour
 * gradients. Both functions walk the "position" array, whose length alone decides how many knots
 * come out, and read the value and interpolation arrays beside it by the same index. The finished
 * curve is stored on the shader node wrapper and the local one freed. The small tables translate
 * renderer interpolation codes to host ones.
 */
#include "plugin/translators/shaders/RampCurves.h"

#include "c4d_customdata.h"
#include "plugin/colour/OstrelColorManager.h"
#include "plugin/shader/OstrelShaderNode.h"
#include "plugin/shader/graph/OstrelShaderParam.h"
#include "plugin/shader/graph/ShaderParamTable.h"
#include "plugin/translators/shaders/AbstractShaderTranslator.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

uint32_t Count(const OtArray* array) { return array ? OxArrayGetNumElements(array) : 0; }

// Renderer interpolation → host spline knot interpolation.
Int32 SplineInterpolation(int renderer) {
  // Codes 0 and 1 share host value 1, so a 0 sent back through RampCodeOfSplineInterpolation
  // returns as 1. Code 2 takes the default, 0.
  switch (renderer) {
    case 0:
    case 1: return 1;
    case 3: return 2;
    default: return 0;
  }
}

// Renderer interpolation → host gradient knot interpolation.
Int32 GradientInterpolation(int renderer) {
  static const Int32 kTable[] = {5, 3, 2, 0};
  // Codes outside 0 to 3 would index past the table, so they count as host value 2.
  return renderer >= 0 && renderer < 4 ? kTable[renderer] : 2;
}

}  // namespace

void SetSplineFromRampArrays(const OtNode* node, OstrelShaderNode* shaderNode) {
  if (!node || !shaderNode) return;
  const OtArray* positions = OxNodeGetArray(node, OtString(ParamNames::kPosition));
  const uint32_t count = Count(positions);
  if (count == 0) return;
  const OtArray* values = OxNodeGetArray(node, OtString("value"));
  const OtArray* interpolations = OxNodeGetArray(node, OtString(ParamNames::kInterpolation));
  SplineData* spline = SplineData::Alloc();
  if (!spline) return;
  spline->DeleteAllPoints();
  for (uint32_t i = 0; i < count; ++i) {
    const Float x = OxArrayGetFlt(positions, i);
    // A value array shorter than the positions is no error: the remaining knots sit at 0.0.
    const Float y = i < Count(values) ? OxArrayGetFlt(values, i) : 0.0;
    const Int32 index = spline->InsertKnot(x, y);
    if (CustomSplineKnot* knot = spline->GetKnot(index)) {
      // The knot is changed in a copy and written back through SetKnot at the index InsertKnot
      // gave.
      CustomSplineKnot updated = *knot;
      updated.interpolation = i < Count(interpolations) ? SplineInterpolation(OxArrayGetInt(interpolations, i)) : 0;
      spline->SetKnot(index, updated);
    }
  }
  shaderNode->SetSpline(ShaderParamTable::ramp_float::SPLINE, spline);
  SplineData::Free(spline);
}

void SetGradientFromRampArrays(const OtNode* node, OstrelShaderNode* shaderNode, OstrelColorManager& colorManager) {
  if (!node || !shaderNode) return;
  const OtArray* positions = OxNodeGetArray(node, OtString(ParamNames::kPosition));
  const uint32_t count = Count(positions);
  if (count == 0) return;
  const OtArray* colors = OxNodeGetArray(node, OtString(ParamNames::kColor));
  const OtArray* interpolations = OxNodeGetArray(node, OtString(ParamNames::kInterpolation));
  Gradient* gradient = Gradient::Alloc();
  if (!gradient) return;
  gradient->FlushKnots();
  const Int32 mode = AbstractShaderTranslator::GetColorMode(shaderNode, colorManager);
  for (uint32_t i = 0; i < count; ++i) {
    const OtRGB rgb = i < Count(colors) ? OxArrayGetRGB(colors, i) : OtRGB{};
    // A missing code counts as 2, which the table maps to host value 2.
    const int renderer = i < Count(interpolations) ? OxArrayGetInt(interpolations, i) : 2;
    GradientKnot knot;
    knot.col = colorManager.ConvertVector(Vector(rgb.r, rgb.g, rgb.b), mode, false);
    knot.brightness = 1.0;
    knot.pos = OxArrayGetFlt(positions, i);
    knot.bias = 0.5;
    knot.index = 0;
    knot.interpolation = GradientInterpolation(renderer);
    gradient->InsertKnot(knot);
  }
  shaderNode->SetGradient(ShaderParamTable::ramp_rgb::GRADIENT, gradient);
  Gradient::Free(gradient);
}
