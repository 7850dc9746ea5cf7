/*
 * Writes a gaseous material's smoke, fire and temperature settings onto its renderer node. Init
 * first acquires translators for the shaders in the two texture slots, and Export later links
 * those same slots to the node. Gradients pass through ExportRamp, which flattens each one into
 * three parallel arrays. The fire colour ramp has two sources: the material's own gradient, or a
 * temporary gradient that ExportBlackbodyRamp builds from a bitmap the material draws on request.
 */
#include "plugin/translators/volumes/XPGaseousTranslator.h"

#include <cmath>
#include <memory>

#include "c4d_basematerial.h"
#include "c4d_bitmap.h"
#include "c4d_customdata.h"
#include "c4d_description.h"
#include "plugin/display/RenderContext.h"

namespace {

// Parameters of the gaseous material.
enum : Int32 {
  // Plain float values, such as 7009 or 7027, have no name here; Export passes their ids straight
  // to setFloat.
  kSmokeColor = 7000,
  kSmokeTransparency = 7001,
  kFireColor = 7002,
  kFireTransparency = 7003,
  kSmokeChannel = 7004,
  kFireChannel = 7005,
  kUseBlackbody = 7006,
  kTemperatureChannel = 7007,
  kBlackbodyBitmap = 7040,
  kSmokeTexture = 7043,
  kFireTexture = 7044,
};

// Tied to the 0.1 step in ExportRamp: eleven samples run from 0 to 1 with both ends included, so
// changing one means changing the other.
constexpr Int32 kRampSamples = 11;
// Must stay above 1, because knot positions are divided by this count minus one.
constexpr Int32 kBlackbodyKnots = 50;
// Goes both into the exported interpolation arrays and into the knots of the temporary blackbody
// gradient.
constexpr Int32 kInterpolationLinear = 2;

// Asking for the gradient type by id is what makes the downcast valid. A missing gradient comes
// back as null, which ExportRamp accepts.
const Gradient* GradientOf(const BaseContainer& data, Int32 id) {
  return static_cast<const Gradient*>(data.GetCustomDataType(id, CUSTOMDATATYPE_GRADIENT));
}

}  // namespace

XPGaseousTranslator::XPGaseousTranslator(BaseList2D* element, RenderContext* context)
    : AbstractMaterialTranslator("XPGaseousTranslator", element, context) {}

void XPGaseousTranslator::Init() {
  AbstractMaterialTranslator::Init();
  BaseMaterial* material = GetMaterial();
  RenderContext* context = GetRenderContext();
  if (!material) return;
  // Links are resolved in the render context's document when there is one; Export picks its
  // document the same way, so both find the same shaders.
  BaseDocument* doc = context ? context->GetDocument() : material->GetDocument();
  for (Int32 slot : {kSmokeTexture, kFireTexture})
    if (BaseList2D* shader = material->GetDataInstance()->GetLink(slot, doc)) AcquireLinkedTranslator(shader, false);
}

void XPGaseousTranslator::ExportRamp(const Gradient* gradient, const char* positions, const char* colors,
                                     const char* interpolations) {
  OtNode* node = GetNode();
  RenderContext* context = GetRenderContext();
  OtArray* colorArray = OxArrayAllocate(kRampSamples, 1, OX_TYPE_RGB);
  OtArray* positionArray = OxArrayAllocate(kRampSamples, 1, OX_TYPE_FLOAT);
  OtArray* interpolationArray = OxArrayAllocate(kRampSamples, 1, OX_TYPE_INT);
  // A null gradient leaves this empty, and the loop then writes eleven black samples, so the three
  // arrays still have matching lengths.
  std::unique_ptr<GradientRenderData> samples(gradient ? gradient->PrepareRenderData() : nullptr);
  Float t = 0.0;
  // Repeated addition leaves t a hair under 1.0 at the last sample; the cast to float rounds the
  // stored position to exactly 1.
  for (Int32 i = 0; i < kRampSamples; ++i, t += 0.1) {
    OtRGB color{0.0f, 0.0f, 0.0f};
    if (samples) {
      const Vector c = samples->CalcGradientPixel(t);
      color = {static_cast<float>(c.x), static_cast<float>(c.y), static_cast<float>(c.z)};
    }
    // Conversion happens per sample, after the gradient has been evaluated, so blending between
    // knots takes place in the gradient's own colour values.
    if (context) color = context->GetColorManager().ConvertRGB(color, GetProfileConversionMode(), true);
    OxArraySetRGB(colorArray, static_cast<uint32_t>(i), color);
    OxArraySetFlt(positionArray, static_cast<uint32_t>(i), static_cast<float>(t));
    OxArraySetInt(interpolationArray, static_cast<uint32_t>(i), kInterpolationLinear);
  }
  OxNodeSetArray(node, colors, colorArray);
  OxNodeSetArray(node, positions, positionArray);
  OxNodeSetArray(node, interpolations, interpolationArray);
}

// Asks the material for its blackbody bitmap, turns the top pixel row into a 50-knot gradient and
// lets ExportRamp resample that to eleven points. Gradient and bitmap are temporary and are freed
// here once the ramp is written.
void XPGaseousTranslator::ExportBlackbodyRamp() {
  BaseMaterial* material = GetMaterial();
  BaseBitmap* bitmap = BaseBitmap::Alloc();
  DescriptionGetBitmap request;
  request.id = DescID(kBlackbodyBitmap);
  request.bitmap = bitmap;
  if (material) material->Message(MSG_DESCRIPTION_GETBITMAP, &request);
  const Int32 width = bitmap ? bitmap->GetBw() : 0;
  Gradient* gradient = Gradient::Alloc();
  for (Int32 i = 0; i < kBlackbodyKnots; ++i) {
    GradientKnot knot;
    // An empty bitmap (none could be had) gives black.
    if (width > 0 && bitmap->GetBh() > 0) {
      std::uint16_t r = 0, g = 0, b = 0;
      // Columns are spread by integer division: with a width of 100, knot 10 reads column 20 and
      // knot 49 reads column 98, so the index stays below the width.
      bitmap->GetPixel(width * i / kBlackbodyKnots, 0, &r, &g, &b);
      knot.col = Vector(r / 255.0, g / 255.0, b / 255.0);
    }
    // Dividing by 49 puts the first knot at 0 and the last at exactly 1; knot 10 lands at about
    // 0.204.
    knot.pos = static_cast<Float>(i) / (kBlackbodyKnots - 1);
    knot.brightness = 1.0;
    knot.bias = 0.5;
    knot.interpolation = kInterpolationLinear;
    gradient->InsertKnot(knot);
  }
  ExportRamp(gradient, "fire_color_pos", "fire_color_col", "fire_color_int");
  Gradient::Free(gradient);
  BaseBitmap::Free(bitmap);
}

void XPGaseousTranslator::Export(Int32 step) {
  OtNode* node = GetNode();
  BaseMaterial* material = GetMaterial();
  const uint64_t started = OxProfileCounter();
  if (node && material) {
    AbstractMaterialTranslator::Export(step);
    // The values do not vary over motion keys, so they are written once, at the first step.
    if (step == 0) {
      const BaseContainer& data = *material->GetDataInstance();
      RenderContext* context = GetRenderContext();
      BaseDocument* doc = context ? context->GetDocument() : material->GetDocument();
      const auto setFloat = [&](const char* name, Int32 id) { OxNodeSetFlt(node, name, static_cast<float>(data.GetFloat(id))); };
      OxNodeSetInt(node, "smoke_channel", data.GetInt32(kSmokeChannel));
      setFloat("smoke_min", 7027);
      setFloat("smoke_max", 7028);
      ExportRamp(GradientOf(data, kSmokeColor), "smoke_color_pos", "smoke_color_col", "smoke_color_int");
      ExportRamp(GradientOf(data, kSmokeTransparency), "smoke_transparency_pos", "smoke_transparency_col",
                 "smoke_transparency_int");
      LinkElementOutput(data.GetLink(kSmokeTexture, doc), nullptr, node, "smoke_texture");
      setFloat("smoke_anisotropy", 7009);
      setFloat("smoke_opacity", 7010);
      setFloat("smoke_brightness", 7011);
      setFloat("smoke_contrast", 7012);
      setFloat("smoke_gamma", 7013);
      OxNodeSetInt(node, "fire_channel", data.GetInt32(kFireChannel));
      setFloat("fire_min", 7029);
      setFloat("fire_max", 7030);
      OxNodeSetInt(node, ParamNames::kTemperatureChannel, data.GetInt32(kTemperatureChannel));
      setFloat("temperature_min", 7031);
      setFloat("temperature_max", 7032);
      // Stays false even with the material's switch on; in that case the blackbody colours reach
      // the node through the fire colour ramp chosen below.
      OxNodeSetBool(node, "blackbody", false);
      setFloat("blackbody_temp_min", 7033);
      setFloat("blackbody_temp_max", 7034);
      setFloat("blackbody_power", 7018);
      setFloat("blackbody_white_point", 7019);
      // Both branches fill the same three fire_color arrays, so exactly one of them must run.
      if (data.GetBool(kUseBlackbody))
        ExportBlackbodyRamp();
      else
        ExportRamp(GradientOf(data, kFireColor), "fire_color_pos", "fire_color_col", "fire_color_int");
      ExportRamp(GradientOf(data, kFireTransparency), "fire_transparency_pos", "fire_transparency_col",
                 "fire_transparency_int");
      LinkElementOutput(data.GetLink(kFireTexture, doc), nullptr, node, "fire_texture");
      setFloat("fire_opacity", 7014);
      setFloat("fire_brightness", 7015);
      setFloat("fire_contrast", 7016);
      setFloat("fire_gamma", 7017);
      setFloat("fire_red", 7020);
      setFloat("fire_green", 7021);
      setFloat("fire_blue", 7022);
    }
  }
  if (OxProfileCounter() != started)
    OxProfileUpdate(started, OxProfileCounter(), "virtual void XPGaseousTranslator::Export(int)", node);
}
