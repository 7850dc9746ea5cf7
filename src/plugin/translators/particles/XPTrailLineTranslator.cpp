/*
 * Adds the width and colour of an X-Particles trail to a host line that is exported as curves.
 * PrepareMotionKeys fetches the trail's record pointer and count from the library, and
 * FillChannelValues later reads those records, so it depends on that call having come first.
 * CollectChannels decides which channels there are to fill. The records stay the library's
 * property and are only read here.
 */
#include "plugin/translators/particles/XPTrailLineTranslator.h"

#include "c4d_basetag.h"
#include "plugin/display/RenderContext.h"
#include "plugin/translators/framework/TranslatorHostIds.h"
#include "plugin/translators/particles/XPLibrary.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/ids/XParticlesChannelNames.h"

namespace {
// The channel of the trail lines' particle colours.
constexpr Int32 kXpColorChannel = 2001;
}  // namespace

XPTrailLineTranslator::XPTrailLineTranslator(BaseList2D* element, RenderContext* context)
    : LineTranslator(element, context) {
  AddClassName("XPTrailLineTranslator");
}

void XPTrailLineTranslator::PrepareMotionKeys(Int32 keyCount) {
  BaseObject* line = GetGeometryObject();
  // All three members are set anew on each call, so a line that has lost its tag ends with null
  // and 0 instead of pointers from an earlier export.
  _trailData = line ? line->GetTag(kXpTrailTagId) : nullptr;
  _trailPointCount = _trailData ? XPLibrary::GetTrailPointCount(_trailData) : 0;
  _trailPoints = _trailData ? static_cast<const XPTrailPoint*>(XPLibrary::GetTrailPoints(_trailData)) : nullptr;
  LineTranslator::PrepareMotionKeys(keyCount);
}

void XPTrailLineTranslator::CollectChannels() {
  // With the thickness override set on the tag no radius channel is added here; without a settings
  // container the trail's width is used.
  const BaseContainer* settings = GetHostObjectData();
  if (!settings || !settings->GetBool(ParamIds::kCurvesThicknessOverride, false))
    channels.push_back(std::make_unique<CurveChannel>(CurveChannel::kRadiusChannelKind, "radius", OX_TYPE_FLOAT, true));
  channels.push_back(std::make_unique<CurveChannel>(kXpColorChannel, XParticlesChannelNames::kColor, OX_TYPE_RGB, false));
}

void XPTrailLineTranslator::FillChannelValues(std::vector<std::unique_ptr<CurveChannel>>& list, Int32 step) {
  if (list.empty() || !_trailPoints) return;
  const BaseContainer* settings = GetHostObjectData();
  const Float widthFactor = settings ? settings->GetFloat(ParamIds::kCurvesThicknessMult, 0.0) : 1.0;
  RenderContext* context = GetRenderContext();
  const Float unitScale = context ? context->GetUnitScale() : 1.0;
  OtArray* radius = nullptr;
  OtArray* colors = nullptr;
  for (const auto& channel : list) {
    if (channel->kind == CurveChannel::kRadiusChannelKind) radius = channel->array;
    if (channel->kind == kXpColorChannel) colors = channel->array;
  }
  // Curve points need not match trail records one to one: entry j names the record that output
  // point j takes its values from.
  const std::vector<Int32> mapping = BuildPointIndexMap(NeedsEndPoints());
  const auto n = static_cast<uint32_t>(mapping.size());
  for (uint32_t j = 0; j < n; ++j) {
    const Int32 k = mapping[j];
    // A line with more points than the trail has records would read past the array; such points
    // keep what the channel array already holds.
    if (k < 0 || k >= _trailPointCount) continue;
    const XPTrailPoint& point = _trailPoints[k];
    // The radius is written for the first motion step only, colours for each step. The record
    // holds a full width, hence the half: width 4, factor 1 and unit scale 0.1 give 4 * 0.1 * 0.5
    // = 0.2.
    if (radius && step == 0 && j < OxArrayGetNumElements(radius))
      OxArraySetFlt(radius, j, static_cast<float>(widthFactor * point.width * unitScale * 0.5));
    if (colors) {
      Vector color(point.red / 255.0, point.green / 255.0, point.blue / 255.0);
      if (context) color = context->GetColorManager().ConvertVector(color, GetProfileConversionMode(), true);
      // Steps lie one after another in the array, n values each: with n = 10, point 3 of step 1
      // goes to index 13. The limit is therefore elements times keys.
      const uint32_t index = static_cast<uint32_t>(step) * n + j;
      if (index < OxArrayGetNumElements(colors) * OxArrayGetNumKeys(colors))
        OxArraySetRGB(colors, index, {static_cast<float>(color.x), static_cast<float>(color.y), static_cast<float>(color.z)});
    }
  }
}
