#include "plugin/translators/shaders/XparticlesShaderTranslator.h"

#include "plugin/shader/OstrelShaderNode.h"
#include "plugin/shader/graph/OstrelShaderParam.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

const char* const kChannels[] = {"xp_color", "xp_transparency", "xp_velocity", "xp_age",         "xp_life",
                                 "xp_mass",  "xp_speed",        "xp_id",       "xp_density",     "xp_spin",
                                 "xp_distance", "xp_temperature", "xp_fuel",   "xp_fire",        "xp_smoke"};

}  // namespace

XparticlesShaderTranslator::XparticlesShaderTranslator(BaseList2D* element, RenderContext* context)
    : AbstractOstrelShaderTranslator("XparticlesShaderTranslator", element, context) {}

XparticlesShaderTranslator::XparticlesShaderTranslator(const maxon::GraphNode& node, BaseMaterial* material,
                                                       RenderContext* context)
    : AbstractOstrelShaderTranslator("XparticlesShaderTranslator", node, material, context) {}

void XparticlesShaderTranslator::Export(Int32 step) {
  (void)step;
  OtNode* node = GetNode();
  if (!node) return;
  const uint64_t started = OxProfileCounter();
  const Int32 channel = _shaderNode ? _shaderNode->GetInt32(OstrelShaderParam(ParamIds::kXparticlesChannel, "channel")) : -1;
  const bool known = channel >= 0 && channel < static_cast<Int32>(sizeof(kChannels) / sizeof(kChannels[0]));
  OxNodeSetStr(node, OtString(ParamNames::kAttribute), known ? OtString(kChannels[channel]) : OtString());
  // Magenta shows where a particle lacks the channel.
  OxNodeSetRGBA(node, OtString(ParamNames::kDefault), 1.0f, 0.0f, 1.0f, 1.0f);
  const uint64_t ended = OxProfileCounter();
  if (ended != started) OxProfileUpdate(started, ended, "virtual void XparticlesShaderTranslator::Export(int)", node);
}
