/*
 * Writes a user-data lookup for one particle channel. Export turns the shader's channel number
 * into an attribute name through kXParticlesShaderChannels and sets the fallback colour; the step
 * is ignored, so each call writes the same values for an unchanged shader.
 */
#include "plugin/translators/shaders/XparticlesShaderTranslator.h"

#include <iterator>

#include "plugin/shader/OstrelShaderNode.h"
#include "plugin/shader/graph/OstrelShaderParam.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/ids/XParticlesChannelNames.h"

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
  // Guards the table index. Without a shader the channel is -1, which fails the test like a number
  // at or past the table's end, and the attribute is then cleared instead of keeping an earlier
  // name.
  const bool known = channel >= 0 && channel < static_cast<Int32>(std::size(kXParticlesShaderChannels));
  OxNodeSetStr(node, OtString(ParamNames::kAttribute), known ? OtString(kXParticlesShaderChannels[channel]) : OtString());
  // Magenta shows where a particle lacks the channel.
  OxNodeSetRGBA(node, OtString(ParamNames::kDefault), 1.0f, 0.0f, 1.0f, 1.0f);
  const uint64_t ended = OxProfileCounter();
  if (ended != started) OxProfileUpdate(started, ended, "virtual void XparticlesShaderTranslator::Export(int)", node);
}
