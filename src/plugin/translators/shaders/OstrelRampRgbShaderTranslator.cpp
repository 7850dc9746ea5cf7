/*
 * Writes a host colour gradient onto a colour ramp node as three parallel arrays: positions,
 * colours and interpolation codes. The base export runs first, _knots.Begin then receives the knot
 * count, the loop samples the gradient or copies its knots, and _knots.Finish takes the arrays.
 * Both ways send their colours through the same conversion, so a resampled ramp and a copied one
 * end up in the same colour space.
 */
#include "plugin/translators/shaders/OstrelRampRgbShaderTranslator.h"

#include <memory>

#include "plugin/colour/OstrelColorManager.h"
#include "plugin/display/ProfileScope.h"
#include "plugin/display/RenderContext.h"
#include "plugin/shader/OstrelShaderNode.h"
#include "plugin/shader/graph/ShaderParamTable.h"
#include "plugin/util/ids/RendererIds.h"

OstrelRampRgbShaderTranslator::OstrelRampRgbShaderTranslator(BaseList2D* element, RenderContext* context)
    : AbstractOstrelShaderTranslator("RampRgbTranslator", element, context) {}

OstrelRampRgbShaderTranslator::OstrelRampRgbShaderTranslator(const maxon::GraphNode& node, BaseMaterial* material,
                                                             RenderContext* context)
    : AbstractOstrelShaderTranslator("RampRgbTranslator", node, material, context) {}

const char* OstrelRampRgbShaderTranslator::GetNodeEntryName() {
  return IsGraphNode() ? AbstractOstrelShaderTranslator::GetNodeEntryName() : EntryNames::kRampRgb;
}

void OstrelRampRgbShaderTranslator::Export(Int32 step) {
  ProfileScope scope("virtual void OstrelRampRgbShaderTranslator::Export(int)", GetNode());
  AbstractOstrelShaderTranslator::Export(step);
  OtNode* node = GetNode();
  OstrelShaderNode* shader = GetShaderNode();
  RenderContext* context = GetRenderContext();
  if (!node || !shader || (!IsGraphNode() && !GetElement()) || step > 0) return;
  OwnedGradient curve = shader->GetGradient(ShaderParamTable::ramp_rgb::GRADIENT);
  if (!curve.data) {
    // Without a gradient the ramp gets a single black knot at position 0, so the arrays are not
    // empty when knots are copied.
    curve = OwnedGradient(Gradient::Alloc(), true);
    GradientKnot black;
    black.col = Vector(0.0);
    black.brightness = 1.0;
    black.pos = 0.0;
    black.bias = 0.5;
    black.interpolation = 2;
    curve.data->InsertKnot(black);
  }
  _knots.Begin(*this, node, *shader, EntryNames::kRampRgb, "color", curve.data->GetKnotCount());
  const Int32 count = _knots.GetCount();
  const Int32 mode = GetProfileConversionMode();
  // The conversion mode is read once, before the loop, so it holds for the whole ramp. Without a
  // render context the colours go out unconverted.
  const auto toRenderer = [&](const Vector& c) {
    const OtRGB rgb{static_cast<float>(c.x), static_cast<float>(c.y), static_cast<float>(c.z)};
    return context ? context->GetColorManager().ConvertRGB(rgb, mode, true) : rgb;
  };
  // The lookup is prepared only for sampling, since copied knots are read directly. The pointer
  // frees it on return, and if none could be prepared the samples come out black.
  std::unique_ptr<GradientRenderData> lookup(_knots.IsResampled() ? curve.data->PrepareRenderData() : nullptr);
  OtArray* positions = OxArrayAllocate(static_cast<uint32_t>(count), 1, OX_TYPE_FLOAT);
  OtArray* colors = OxArrayAllocate(static_cast<uint32_t>(count), 1, OX_TYPE_RGB);
  OtArray* codes = OxArrayAllocate(static_cast<uint32_t>(count), 1, OX_TYPE_INT);
  Float x = 0.0;
  for (Int32 i = 0; i < count; ++i) {
    const auto index = static_cast<uint32_t>(i);
    // The position starts at 0 and grows by the sample step, so a step of 0.5 gives samples at 0,
    // 0.5 and 1.
    if (_knots.IsResampled()) {
      OxArraySetFlt(positions, index, static_cast<float>(x));
      OxArraySetRGB(colors, index, toRenderer(lookup ? lookup->CalcGradientPixel(x) : Vector(0.0)));
      OxArraySetInt(codes, index, 2);
      x += _knots.GetSampleStep();
    } else {
      const GradientKnot knot = curve.data->GetKnot(i);
      OxArraySetFlt(positions, index, static_cast<float>(knot.pos));
      OxArraySetRGB(colors, index, toRenderer(knot.col));  // the knot's brightness is not applied
      OxArraySetInt(codes, index, RampCodeOfGradientInterpolation(knot.interpolation));
    }
  }
  _knots.Finish(node, "color", colors, positions, codes);
}
