/*
 * Exports a float curve as the position, value and interpolation arrays of a shader node. Export
 * lets the base class write first, then drops the links of the previous run, reads the curve and
 * the links into its knots, fills the three arrays and links again. _linkedInputs carries the
 * linked input names from one export to the next.
 */
#include "plugin/translators/OstrelRampFloatShaderTranslator.h"

#include <algorithm>

#include "plugin/render/ProfileScope.h"
#include "plugin/shader/OstrelShaderNode.h"
#include "plugin/translators/RampKnotLinks.h"
#include "plugin/util/Logging.h"

namespace {

const OstrelShaderParam kSpline(1100, "spline");
const OstrelShaderParam kSampling(1101, "sampling");
const OstrelShaderParam kSampleRate(1102, "sample_rate");

}  // namespace

OstrelRampFloatShaderTranslator::OstrelRampFloatShaderTranslator(BaseList2D* element, RenderContext* context)
    : AbstractOstrelShaderTranslator("OstrelRampFloatShaderTranslator", element, context) {}

OstrelRampFloatShaderTranslator::OstrelRampFloatShaderTranslator(const maxon::GraphNode& node, BaseMaterial* material,
                                                                 RenderContext* context)
    : AbstractOstrelShaderTranslator("OstrelRampFloatShaderTranslator", node, material, context) {}

// Graph nodes get their entry name from the base class; only scene elements use the fixed name.
const char* OstrelRampFloatShaderTranslator::GetNodeEntryName() {
  return IsGraphNode() ? AbstractOstrelShaderTranslator::GetNodeEntryName() : "ramp_float";
}

void OstrelRampFloatShaderTranslator::Export(Int32 step) {
  ProfileScope scope("virtual void OstrelRampFloatShaderTranslator::Export(int)", GetNode());
  AbstractOstrelShaderTranslator::Export(step);
  OtNode* node = GetNode();
  OstrelShaderNode* shader = GetShaderNode();
  // The curve is written at step 0 only; later motion steps get just what the base class exports.
  if (!node || !shader || (!IsGraphNode() && !GetElement()) || step > 0) return;
  // Old links go before the arrays are replaced, since the new curve may have fewer knots than the
  // one they were made for.
  for (const std::string& input : _linkedInputs) OxNodeUnlink(node, OtString(input));
  _linkedInputs.clear();

  OwnedSpline curve = shader->GetSpline(kSpline);
  // Without a curve, a ramp with knots at (0, 0) and (1, 1) stands in, so the code below has data
  // to read.
  if (!curve.data) {
    curve = OwnedSpline(SplineData::Alloc(), true);
    curve.data->InsertKnot(0.0, 0.0);
    curve.data->InsertKnot(1.0, 1.0);
  }
  std::vector<RampKnotLink> links;
  const std::string error = CollectRampKnotLinks(*this, "value", links);
  // A failure is logged but does not stop the export, which goes on with the links gathered so
  // far.
  if (!error.empty())
    LogError("Failed to read input connections of ramp_float shader '%s': %s", GetElementName().GetUtf8().c_str(),
             error.c_str());
  // A rate below 1 would divide by zero: it counts as 1.
  const bool resample = links.empty() && shader->GetBool(kSampling);
  const Int32 sampleRate = std::max<Int32>(shader->GetInt32(kSampleRate), 1);
  // Both ends are sampled, hence one more than the rate: a rate of 4 gives 5 samples at 0, 0.25,
  // 0.5, 0.75 and 1.
  const Int32 count = resample ? sampleRate + 1 : curve.data->GetKnotCount();

  OtArray* positions = OxArrayAllocate(static_cast<uint32_t>(count), 1, OX_TYPE_FLOAT);
  OtArray* values = OxArrayAllocate(static_cast<uint32_t>(count), 1, OX_TYPE_FLOAT);
  OtArray* codes = OxArrayAllocate(static_cast<uint32_t>(count), 1, OX_TYPE_INT);
  for (Int32 i = 0; i < count; ++i) {
    const auto index = static_cast<uint32_t>(i);
    if (resample) {
      const Float x = static_cast<Float>(i) / sampleRate;
      OxArraySetFlt(positions, index, static_cast<float>(x));
      OxArraySetFlt(values, index, static_cast<float>(curve.data->GetPoint(x).y));
      OxArraySetInt(codes, index, 2);
    } else {
      const CustomSplineKnot* knot = curve.data->GetKnot(i);
      OxArraySetFlt(positions, index, static_cast<float>(knot->position.x));
      OxArraySetFlt(values, index, static_cast<float>(knot->position.y));
      OxArraySetInt(codes, index, RampCodeOfSplineInterpolation(knot->interpolation));
    }
  }
  static const OtString kValue("value"), kPosition("position"), kInterpolation("interpolation");
  OxNodeSetArray(node, kValue, values);
  OxNodeSetArray(node, kPosition, positions);
  OxNodeSetArray(node, kInterpolation, codes);
  // Linking comes after the arrays are set, because the inputs are elements of those arrays. Each
  // name is kept so that the next export can unlink it.
  for (const RampKnotLink& link : links) {
    OxNodeLink(link.source, OtString(link.input), node);
    _linkedInputs.push_back(link.input);
  }
}
