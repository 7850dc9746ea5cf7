/*
 * Gives translators of host shaders shared answers about motion blur, material info and the owning
 * network node. Each call asks again, either the render context or the object that GetMain reports
 * as the element's owner, so nothing is cached here that could go stale. A missing context or
 * element leads to false, null or no action.
 */
#include "plugin/translators/shaders/AbstractC4DShaderTranslator.h"

#include "c4d_graphview.h"
#include "plugin/display/RenderContext.h"

namespace {

enum : Int32 { kVideoPostMotionBlur = 1200 };

}  // namespace

AbstractC4DShaderTranslator::AbstractC4DShaderTranslator(const char* className, BaseList2D* element,
                                                         RenderContext* context)
    : AbstractShaderTranslator("AbstractC4DShaderTranslator", element, context) {
  AddClassName(className);
}

AbstractC4DShaderTranslator::AbstractC4DShaderTranslator(const char* className, const maxon::GraphNode& node,
                                                         BaseMaterial* material, RenderContext* context)
    : AbstractShaderTranslator("AbstractC4DShaderTranslator", node, material, context) {
  AddClassName(className);
}

bool AbstractC4DShaderTranslator::IsMotionBlurred() {
  RenderContext* context = GetRenderContext();
  const BaseContainer* settings = context ? context->GetVideoPostSettings() : nullptr;
  return settings && settings->GetBool(kVideoPostMotionBlur);
}

// The caller's info stays untouched when the owner is not a material or the context holds no
// translator for it.
void AbstractC4DShaderTranslator::FillMaterialInfo(void* info) {
  RenderContext* context = GetRenderContext();
  BaseList2D* element = GetElement();
  if (!context || !element) return;
  BaseList2D* owner = element->GetMain();
  if (!owner || !owner->IsInstanceOf(Mbase)) return;
  if (AbstractTranslator* material = context->FindTranslator(owner)) material->FillMaterialInfo(info);
}

BaseList2D* AbstractC4DShaderTranslator::GetGvNode() {
  BaseList2D* element = GetElement();
  BaseList2D* owner = element ? element->GetMain() : nullptr;
  return owner && owner->IsInstanceOf(ID_GV_NODE) ? owner : nullptr;
}
