/*
 * Exports renderer shader nodes by one of two routes. For a graph-view element the parameters are
 * written here from the element's data; for a graph node the base class has already written them
 * through its exporter. Material info comes from the translator of the material that owns the
 * node.
 */
#include "plugin/translators/shaders/AbstractOstrelShaderTranslator.h"

#include "c4d_basematerial.h"
#include "c4d_graphview.h"
#include "plugin/display/RenderContext.h"
#include "plugin/shader/OstrelGraphShaderNode.h"
#include "plugin/parameters/TranslatorUtil.h"

AbstractOstrelShaderTranslator::AbstractOstrelShaderTranslator(const char* className, BaseList2D* element,
                                                               RenderContext* context)
    : AbstractShaderTranslator("AbstractOstrelShaderTranslator", element, context) {
  AddClassName(className);
}

AbstractOstrelShaderTranslator::AbstractOstrelShaderTranslator(const char* className, const maxon::GraphNode& node,
                                                               BaseMaterial* material, RenderContext* context)
    : AbstractShaderTranslator("AbstractOstrelShaderTranslator", node, material, context) {
  AddClassName(className);
}

BaseMaterial* AbstractOstrelShaderTranslator::GetOwnerMaterial() {
  // The downcast holds because IsGraphNode checks the wrapper's kind first.
  if (IsGraphNode()) return static_cast<OstrelGraphShaderNode*>(GetShaderNode())->GetMaterial();
  BaseList2D* element = GetElement();
  if (!element || !element->IsInstanceOf(ID_GV_NODE)) return nullptr;
  GvNodeMaster* master = static_cast<GvNode*>(element)->GetNodeMaster();
  BaseList2D* owner = master ? master->GetOwner() : nullptr;
  // A node master can also belong to something other than a material, such as an expression tag,
  // so the type is checked before the cast.
  if (!owner || !owner->IsInstanceOf(Mbase)) return nullptr;
  return static_cast<BaseMaterial*>(owner);
}

void AbstractOstrelShaderTranslator::FillMaterialInfo(void* info) {
  BaseMaterial* material = GetOwnerMaterial();
  RenderContext* context = GetRenderContext();
  AbstractTranslator* materialTranslator = material && context ? context->FindTranslator(material) : nullptr;
  if (materialTranslator) materialTranslator->FillMaterialInfo(info);
}

void AbstractOstrelShaderTranslator::PrepareMotionKeys(Int32 keyCount) {
  AbstractShaderTranslator::PrepareMotionKeys(keyCount);
  // The count is narrowed to uint8_t and must stay within 255; 256 would wrap to 0.
  if (TranslatorUtil* util = GetTranslatorUtil())
    util->ExportHostParameters(GetNode(), GetElement(), static_cast<uint8_t>(keyCount));
}

void AbstractOstrelShaderTranslator::Export(Int32 step) {
  AbstractShaderTranslator::Export(step);
  // The base call has already exported a graph node, which has no host element to read.
  if (IsGraphNode()) return;
  OtNode* node = GetNode();
  BaseList2D* element = GetElement();
  if (node && element) ExportAllParameters(node, element, step);
}
