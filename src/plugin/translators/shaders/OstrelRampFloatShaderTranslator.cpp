/*
 * Writes a host spline onto a float ramp node as three parallel arrays: positions, values and
 * interpolation codes. After the base export, _knots.Begin is given the knot count, the loop fills
 * the arrays either from samples or knot by knot, and _knots.Finish receives them. The entry
 * count, the sample step and the resampling flag are read from _knots, so Begin has to come first.
 */
#include "plugin/translators/shaders/OstrelRampFloatShaderTranslator.h"

#include "plugin/display/ProfileScope.h"
#include "plugin/shader/OstrelShaderNode.h"
#include "plugin/shader/graph/ShaderParamTable.h"
#include "plugin/util/ids/RendererIds.h"

OstrelRampFloatShaderTranslator::OstrelRampFloatShaderTranslator(BaseList2D* element, RenderContext* context)
    : AbstractOstrelShaderTranslator("RampFloatTranslator", element, context) {}

OstrelRampFloatShaderTranslator::OstrelRampFloatShaderTranslator(const maxon::GraphNode& node, BaseMaterial* material,
                                                                 RenderContext* context)
    : AbstractOstrelShaderTranslator("RampFloatTranslator", node, material, context) {}

const char* OstrelRampFloatShaderTranslator::GetNodeEntryName() {
  return IsGraphNode() ? AbstractOstrelShaderTranslator::GetNodeEntryName() : EntryNames::kRampFloat;
}

void OstrelRampFloatShaderTranslator::Export(Int32 step) {
  ProfileScope scope("virtual void OstrelRampFloatShaderTranslator::Export(int)", GetNode());
  AbstractOstrelShaderTranslator::Export(step);
  OtNode* node = GetNode();
  OstrelShaderNode* shader = GetShaderNode();
  // A graph-view ramp also needs its host element, which a node-material ramp does not have to
  // provide. The arrays are written at step 0 only.
  if (!node || !shader || (!IsGraphNode() && !GetElement()) || step > 0) return;
  OwnedSpline curve = shader->GetSpline(ShaderParamTable::ramp_float::SPLINE);
  if (!curve.data) {
    // Without a spline the ramp rises from 0 at position 0 to 1 at position 1, so the loop below
    // has two knots to work on.
    curve = OwnedSpline(SplineData::Alloc(), true);
    curve.data->InsertKnot(0.0, 0.0);
    curve.data->InsertKnot(1.0, 1.0);
  }
  _knots.Begin(*this, node, *shader, EntryNames::kRampFloat, "value", curve.data->GetKnotCount());
  const Int32 count = _knots.GetCount();
  OtArray* positions = OxArrayAllocate(static_cast<uint32_t>(count), 1, OX_TYPE_FLOAT);
  OtArray* values = OxArrayAllocate(static_cast<uint32_t>(count), 1, OX_TYPE_FLOAT);
  OtArray* codes = OxArrayAllocate(static_cast<uint32_t>(count), 1, OX_TYPE_INT);
  Float x = 0.0;
  for (Int32 i = 0; i < count; ++i) {
    const auto index = static_cast<uint32_t>(i);
    // Samples start at 0 and move on by the sample step: with a step of 0.25 they lie at 0, 0.25,
    // 0.5 and so on, all with the same code, whatever the knots use.
    if (_knots.IsResampled()) {
      OxArraySetFlt(positions, index, static_cast<float>(x));
      OxArraySetFlt(values, index, static_cast<float>(curve.data->GetPoint(x).y));
      OxArraySetInt(codes, index, 2);
      x += _knots.GetSampleStep();
    } else {
      const CustomSplineKnot* knot = curve.data->GetKnot(i);
      OxArraySetFlt(positions, index, static_cast<float>(knot->position.x));
      OxArraySetFlt(values, index, static_cast<float>(knot->position.y));
      OxArraySetInt(codes, index, RampCodeOfSplineInterpolation(knot->interpolation));
    }
  }
  _knots.Finish(node, "value", values, positions, codes);
}
