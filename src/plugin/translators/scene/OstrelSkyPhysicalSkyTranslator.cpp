/*
 * Writes a sky element's parameters and world axes to its node in one go on step 0; later steps
 * add nothing. An element that is not an object gets its parameters only.
 */
#include "plugin/translators/scene/OstrelSkyPhysicalSkyTranslator.h"

#include "c4d_baseobject.h"
#include "plugin/util/core/ValueConversions.h"
#include "plugin/util/ids/RendererIds.h"

OstrelSkyPhysicalSkyTranslator::OstrelSkyPhysicalSkyTranslator(BaseList2D* element, RenderContext* context)
    : AbstractTranslator("OstrelSkyPhysicalSkyTranslator", element, context) {}

String OstrelSkyPhysicalSkyTranslator::GetElementPath() {
  // The suffix keeps this path apart from that of the sky translator, which works on the same
  // element.
  return AbstractTranslator::GetElementPath() + String("_physical_sky");
}

void OstrelSkyPhysicalSkyTranslator::Export(Int32 step) {
  OtNode* node = GetNode();
  BaseList2D* element = GetElement();
  if (step != 0 || !node || !element) return;
  ExportAllParameters(node, element, 0);
  if (!element->IsInstanceOf(Obase)) return;
  OtMatrix m;
  // Only rows 0 to 2 are sent, one per axis; the position is left out.
  ConvertMatrixToOx(static_cast<BaseObject*>(element)->GetMg(), m, true, 1.0);
  OxNodeSetVec(node, ParamNames::kX, m[0][0], m[0][1], m[0][2]);
  OxNodeSetVec(node, ParamNames::kY, m[1][0], m[1][1], m[1][2]);
  OxNodeSetVec(node, ParamNames::kZ, m[2][0], m[2][1], m[2][2]);
}
