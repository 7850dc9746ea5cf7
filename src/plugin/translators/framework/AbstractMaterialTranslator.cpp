/*
 * Supplies what material translators share: Init links the shaders and then looks for the
 * displacement root, and GetRootShaderTranslator hands that root out, relinking first when the
 * links are stale.
 */
#include "plugin/translators/framework/AbstractMaterialTranslator.h"

#include "c4d_basematerial.h"
#include "plugin/display/RenderContext.h"
#include "plugin/parameters/ShaderTranslatorUtil.h"

AbstractMaterialTranslator::AbstractMaterialTranslator(const char* className, BaseList2D* material,
                                                       RenderContext* context)
    : AbstractTranslator("AbstractMaterialTranslator", material, context) {
  // Added after the base's name, so IsA matches both and the concrete name is the most derived.
  AddClassName(className);
}

void AbstractMaterialTranslator::Init() {
  // Links come first, because FindRootShader relies on shader translators that already exist.
  AbstractTranslator::Init();
  FindRootShader();
}

TranslatorUtil* AbstractMaterialTranslator::GetTranslatorUtil() { return SharedShaderTranslatorUtil(); }

void AbstractMaterialTranslator::PrepareMotionKeys(Int32 keyCount) { AbstractTranslator::PrepareMotionKeys(keyCount); }

void AbstractMaterialTranslator::Export(Int32 step) { (void)step; }

BaseMaterial* AbstractMaterialTranslator::GetMaterial() const { return static_cast<BaseMaterial*>(GetElement()); }

AbstractTranslator* AbstractMaterialTranslator::GetRootShaderTranslator() {
  if (!AreLinksValid()) Relink();
  return _rootShaderTranslator;
}

AbstractMaterialTranslator* FindMaterialTranslator(RenderContext* context, BaseList2D* material) {
  AbstractTranslator* translator = context && material ? context->FindTranslator(material) : nullptr;
  // The IsA test is what makes the static_cast valid, since a material may be mapped to another
  // kind of translator.
  return translator && translator->IsA("AbstractMaterialTranslator") ? static_cast<AbstractMaterialTranslator*>(translator)
                                                                     : nullptr;
}
