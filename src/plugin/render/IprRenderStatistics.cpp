/*
 * Collects the figures of an interactive render and turns them into text. Begin copies the options
 * and stamps the start, End stamps the finish, and the format methods pick the clock or a stored
 * stamp by the running and postProcessing flags. Imager-only updates have their own pair of
 * stamps, so they leave the elapsed time of the render itself alone. All stamps are whole seconds.
 */
#include "plugin/render/IprRenderStatistics.h"

#include <ctime>

#include "ox/ox.h"
#include "plugin/display/RenderContext.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/text/SampleSettingsText.h"
#include "plugin/util/text/StringUtils.h"

namespace {
int64_t Now() { return static_cast<int64_t>(std::time(nullptr)); }
}  // namespace

float CoreMemoryMB() {
  return static_cast<float>(static_cast<double>(OxMsgUtilGetUsedMemory()) / 1024.0 / 1024.0);
}

void IprRenderStatistics::Begin(RenderContext* context) {
  OtUniverse* universe = context ? context->GetUniverse() : nullptr;
  // Without a universe or options the earlier samples and size stay, and the region below is
  // computed from that size.
  if (OtNode* options = universe ? OxUniverseGetOptions(universe) : nullptr) {
    aaSamples = OxNodeGetInt(options, ParamNames::kAASamples);
    diffuseSamples = OxNodeGetInt(options, "GI_diffuse_samples");
    specularSamples = OxNodeGetInt(options, "GI_specular_samples");
    transmissionSamples = OxNodeGetInt(options, "GI_transmission_samples");
    sssSamples = OxNodeGetInt(options, ParamNames::kGISssSamples);
    volumeSamples = OxNodeGetInt(options, "GI_volume_samples");
    width = OxNodeGetInt(options, ParamNames::kXres);
    height = OxNodeGetInt(options, ParamNames::kYres);
  }
  float fractions[4] = {0, 0, 0, 0};
  if (context) context->GetRegionFractions(fractions);
  // The fractions come as x0, x1, y0, y1. Equal ends on either axis mean no region, which also
  // covers a null context, where all four stay 0.
  if (fractions[0] != fractions[1] && fractions[2] != fractions[3]) {
    // Scaling by width - 1 puts fraction 1.0 on the last pixel; the cast cuts the rest. At width
    // 1920, 0.5 gives 959.5 and so 959.
    regionX0 = static_cast<Int32>(fractions[0] * static_cast<float>(width - 1));
    regionX1 = static_cast<Int32>(fractions[1] * static_cast<float>(width - 1));
    regionY0 = static_cast<Int32>(fractions[2] * static_cast<float>(height - 1));
    regionY1 = static_cast<Int32>(fractions[3] * static_cast<float>(height - 1));
    regionSet = true;
  } else {
    regionSet = false;
  }
  frame = context ? context->GetRenderFrame() : 0;
  startTime = Now();
  postProcessing = false;
  running = true;
}

float IprRenderStatistics::End() {
  endTime = Now();
  duration = static_cast<float>(endTime - startTime);
  memory = CoreMemoryMB();
  running = false;
  return memory;
}

void IprRenderStatistics::BeginPostProcessing() {
  postProcessing = true;
  postStartTime = Now();
}

void IprRenderStatistics::EndPostProcessing() {
  postProcessing = false;
  postEndTime = Now();
}

std::string IprRenderStatistics::FormatElapsed() const {
  // While running, endTime still belongs to an earlier render, so the clock is used instead.
  const int64_t until = running ? Now() : endTime;
  return FormatDuration(true, false, static_cast<double>(until - startTime) * 1000.0);
}

std::string IprRenderStatistics::FormatPostElapsed() const {
  if (!postProcessing) return {};
  return FormatDuration(true, false, static_cast<double>(Now() - postStartTime) * 1000.0);
}

std::string IprRenderStatistics::FormatSamples(bool gpu) const {
  return FormatSampleSettings(aaSamples, targetAaSamples, diffuseSamples, specularSamples, transmissionSamples,
                              sssSamples, volumeSamples, gpu);
}
