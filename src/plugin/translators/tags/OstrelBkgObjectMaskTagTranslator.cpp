/*
 * Extends the object-mask AOV write with a test for the background. CreateNode adds a state reader
 * feeding a compare node, Export links the compare result into the AOV write, and DisconnectNode
 * destroys both helpers.
 */
#include "plugin/translators/tags/OstrelBkgObjectMaskTagTranslator.h"

#include <string>

#include "plugin/display/RenderContext.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

// Shading-context state of a ray that reaches the background.
constexpr float kBackgroundContext = 2.0f;

}  // namespace

OtNode* OstrelBkgObjectMaskTagTranslator::CreateNode() {
  OtNode* node = OstrelObjectMaskTagTranslator::CreateNode();
  RenderContext* context = GetRenderContext();
  if (!node || !context) return node;
  const std::string name = OxNodeGetName(node).c_str();
  // Each helper is made only while its pointer is null, so a repeated call reuses it.
  if (!_stateNode) {
    _stateNode = OxNode(context->GetUniverse(), EntryNames::kStateInt, OtString((name + "_state").c_str()), nullptr);
    if (_stateNode) OxNodeSetStr(_stateNode, ParamNames::kVariable, "sc");
  }
  if (!_compareNode) {
    _compareNode = OxNode(context->GetUniverse(), EntryNames::kCompare, OtString((name + "_cmp").c_str()), nullptr);
    if (_compareNode) {
      if (_stateNode) OxNodeLink(_stateNode, ParamNames::kInput1, _compareNode);
      // With "sc" equal to 2 the test 2 == 2 holds and the mask is on; another state gives off.
      OxNodeSetFlt(_compareNode, ParamNames::kInput2, kBackgroundContext);
      OxNodeSetStr(_compareNode, "test", "==");
    }
  }
  return node;
}

// The pointers must be cleared here, or the next CreateNode would keep destroyed nodes.
void OstrelBkgObjectMaskTagTranslator::DisconnectNode() {
  OstrelObjectMaskTagTranslator::DisconnectNode();
  if (_stateNode) OxNodeDestroy(_stateNode);
  if (_compareNode) OxNodeDestroy(_compareNode);
  _stateNode = nullptr;
  _compareNode = nullptr;
}

void OstrelBkgObjectMaskTagTranslator::Export(Int32 step) {
  const uint64_t started = OxProfileCounter();
  if (GetNode()) {
    if (GetElement() && step == 0) ExportMask();
    // Needs only the node, so the link is made even when the tag is gone.
    if (step == 0) LinkNodeOutput(_compareNode, "", GetNode(), "aov_input");
  }
  const uint64_t ended = OxProfileCounter();
  if (ended != started)
    OxProfileUpdate(started, ended, "virtual void OstrelBkgObjectMaskTagTranslator::Export(int)", GetNode());
}
