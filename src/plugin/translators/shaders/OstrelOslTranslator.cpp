/*
 * Creates the renderer node of an OSL shader and hands it the source text. CreateNode points
 * _oslUtil at the new node, OnUpdated empties its entries, and both then go through SetCode, which
 * blocks until the thread that takes the code has ended.
 */
#include "plugin/translators/shaders/OstrelOslTranslator.h"

#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/shader/OstrelShaderNode.h"
#include "plugin/shader/graph/OstrelShaderParam.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/core/OxThreadJobs.h"
#include "plugin/util/ids/RendererIds.h"

namespace {
const OstrelShaderParam& CodeParam() {
  static const OstrelShaderParam param(ParamIds::kOslCode, "code");
  return param;
}
}  // namespace

OstrelOslTranslator::OstrelOslTranslator(BaseList2D* element, RenderContext* context)
    : AbstractOstrelShaderTranslator("OstrelOslTranslator", element, context) {}

OstrelOslTranslator::OstrelOslTranslator(const maxon::GraphNode& node, BaseMaterial* material, RenderContext* context)
    : AbstractOstrelShaderTranslator("OstrelOslTranslator", node, material, context) {}

OtNode* OstrelOslTranslator::CreateNode() {
  OtNode* node = AbstractOstrelShaderTranslator::CreateNode();
  _oslUtil.SetNode(node);
  OstrelShaderNode* shaderNode = GetShaderNode();
  if (node && shaderNode && shaderNode->IsValid()) SetCode();
  return node;
}

void OstrelOslTranslator::OnUpdated() {
  // New code may have other inputs, so the entries listed for the old code are dropped before it
  // is set.
  _oslUtil.ClearEntries();
  OstrelShaderNode* shaderNode = GetShaderNode();
  if (GetNode() && shaderNode && shaderNode->IsValid()) SetCode();
}

// The core reads the code on a thread of its own; this thread waits for it.
void OstrelOslTranslator::SetCode() {
  // Both callers have checked the node and the shader node, which are used here untested. The job
  // lives on this stack and the thread holds its address, so the wait must come before the return.
  OslCodeJob job;
  job.node = GetNode();
  job.code = StringToStdString(GetShaderNode()->GetString(CodeParam()));
  OtThread* thread = OxThreadCreate(&OslCodeThreadProc, &job, OX_PRIORITY_HIGH);
  if (!thread) return;
  OxThreadWait(thread);
  OxThreadClose(thread);
}
